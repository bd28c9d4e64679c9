#include "download/recordlistino.h"

#include "database/barcode.h"
#include "platform/vb/vb.h"

#include <QStringView>

namespace download {

namespace {

bool cifra(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// A field's number as the list is read: blanks are ignored, an optional sign, digits and one
// decimal point are taken, reading stops at the first other character; no digits reads as 0.
double numero(QStringView field)
{
    qsizetype i = 0;
    const qsizetype n = field.size();
    while (i < n && field.at(i) == u' ')
        ++i;
    bool negativo = false;
    if (i < n && (field.at(i) == u'-' || field.at(i) == u'+'))
        negativo = field.at(i++) == u'-';
    qint64 cifre = 0;
    int decimali = 0;
    bool punto = false;
    for (; i < n; ++i) {
        const QChar c = field.at(i);
        if (c == u' ')
            continue;
        if (cifra(c)) {
            if (cifre < (Q_INT64_C(1) << 53) / 10) {
                cifre = cifre * 10 + (c.unicode() - u'0');
                decimali += punto;
            } else if (!punto) {
                return vb::val(field.toString()); // wider than any field of the list
            }
        } else if (c == u'.' && !punto) {
            punto = true;
        } else {
            break;
        }
    }
    double valore = double(cifre);
    for (int d = 0; d < decimali; ++d)
        valore /= 10.0; // exact for the few decimals a field can hold
    return negativo ? -valore : valore;
}

} // namespace

bool formaNumero(QStringView field)
{
    const QStringView t = field.trimmed();
    qsizetype i = 0;
    if (i < t.size() && (t.at(i) == u'-' || t.at(i) == u'+'))
        ++i;
    bool anyDigit = false;
    bool separatore = false;
    for (; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (cifra(c))
            anyDigit = true;
        else if ((c == u'.' || c == u',') && !separatore)
            separatore = true;
        else
            return false;
    }
    return anyDigit;
}

std::optional<RecordListino> leggiRecordListino(const QString &line)
{
    const QStringView riga = QStringView(line).left(larghezzaRiga);
    // A field past the end of a short line counts as blanks.
    const auto vista = [&riga](int start, int length) {
        return start - 1 < riga.size() ? riga.mid(start - 1, length) : QStringView();
    };
    const auto testo = [&vista](int start, int length) {
        const QStringView v = vista(start, length);
        return v.size() == length ? v.toString() : v.toString().leftJustified(length, u' ');
    };
    const auto codice = codiceRecord(riga);
    if (!codice)
        return std::nullopt;
    RecordListino r;
    r.codart = *codice;
    r.desart = testo(10, 30);
    r.umart = testo(40, 2);
    r.imbart = vb::cLng(numero(vista(42, 3)));
    r.ivart = vb::cLng(numero(vista(45, 2)));
    const QStringView prezzo = vista(47, 7);
    r.prezzoNumerico = formaNumero(prezzo);
    r.prezzo = vb::toSingle(numero(prezzo) / 10000.0);
    r.ean = barcode::chiave(vista(54, 13));
    r.desgru = testo(67, 20);
    r.dessot = testo(87, 20);
    r.codgru = vb::cLng(numero(vista(148, 3)));
    r.validoDal = testo(154, 10);
    r.validoAl = testo(164, 10);
    r.tipart = testo(182, 1);
    r.desa50 = testo(193, 50);
    r.ffmd = r.desa50.left(1);
    return r;
}

std::optional<qint32> codiceRecord(QStringView line)
{
    const QStringView codice = line.left(9);
    // A code is a whole number: "000001.50" would be rounded into article 2.
    if (!formaNumero(codice) || codice.contains(u'.') || codice.contains(u','))
        return std::nullopt;
    return vb::cLng(numero(codice));
}

QString fileListino(const QString &codiceListino)
{
    const QString codice = vb::fixed(codiceListino, 2);
    if (codice == QLatin1String("33"))
        return QStringLiteral("agelistarvek.txt");
    if (codice == QLatin1String("04"))
        return QStringLiteral("listarvek4.txt");
    return QStringLiteral("listarvek.txt");
}

} // namespace download
