/*
 * Turns the lines of two suppliers' invoice files into one common article row, and gives the
 * folder, description and output name that go with each supplier. For the first supplier, number
 * and date come from numeroDaNomeFile and dataDrave, apart from the article lines; for the second,
 * each article line passes through testataVermot. A line reader has three outcomes: a row, an
 * error text, or neither when the first ten characters are blank. Positions given to vb::mid count
 * from 1.
 */
#include "invoices/fatture.h"

#include "platform/vb/dates.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"

#include <QStringList>
#include <tuple>

namespace invoices {

namespace {

// A VAT or pack field: digits, or blank for 0 as every number the files give.
bool numeroOVuoto(const QString &field)
{
    return field.isEmpty() || vb::soloCifre(field);
}

bool vuotaInizio(const QString &line)
{
    return vb::trim(vb::left(line, 10)).isEmpty();
}

} // namespace

QString cartellaFatture(Fornitore f, const QString &unita)
{
    return unita + (f == Fornitore::Dravonelli ? QStringLiteral("\\tarvek\\fatture\\")
                                               : QStringLiteral("\\vermot\\fatture\\"));
}

QString descrizioneFornitore(Fornitore f)
{
    return f == Fornitore::Dravonelli ? QStringLiteral("tarvek") : QStringLiteral("VERMOT");
}

QString fileUscita(Fornitore f, qint32 numero)
{
    // Number 1234 of the first supplier gives C:\rode\extra\FA0001234.TXT.
    return (f == Fornitore::Dravonelli ? QStringLiteral("C:\\rode\\extra\\FA")
                                       : QStringLiteral("C:\\vermot\\fatture\\FA")) +
           vb::format(numero, QStringLiteral("0000000")) + QStringLiteral(".TXT");
}

std::optional<qint32> numeroDaNomeFile(const QString &fileName)
{
    // "0012345.txt" gives 12345. The length is tested as well, because a shorter name made of
    // digits would pass the digit test alone.
    const QString n = fileName.left(7);
    if (n.size() < 7 || !vb::soloCifre(n))
        return std::nullopt;
    return n.toInt();
}

std::optional<QDate> dataDrave(const QString &line, const QDate &today)
{
    // "X12032024" gives day 12, month 03 and year 24, so 12 March 2024 while that is the nearest
    // century; positions 6-7 are not read.
    const QString g = vb::mid(line, 2, 2), m = vb::mid(line, 4, 2), a = vb::mid(line, 8, 2);
    if (!vb::soloCifre(g) || !vb::soloCifre(m) || !vb::soloCifre(a) || g.size() < 2 || m.size() < 2 ||
        a.size() < 2)
        return std::nullopt;
    const QDate d(vb::nearestYear(a.toInt(), today), m.toInt(), g.toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

std::optional<Testata> testataVermot(const QString &line, const QDate &today, QString *errore)
{
    const QString n = vb::trim(vb::mid(line, 8, 5));
    // The number is tested before the date, so a line with both faults reports "numero".
    if (!vb::soloCifre(n)) {
        *errore = QStringLiteral("numero");
        return std::nullopt;
    }
    const QString d = vb::mid(line, 16, 6);
    // "240312" is 12 March 2024. A short piece, a non-digit or an impossible day such as 240231
    // all leave the date invalid and end in the same error.
    const QDate data = d.size() == 6 && vb::soloCifre(d) ? QDate(vb::nearestYear(d.left(2).toInt(), today),
                                                                 d.mid(2, 2).toInt(), d.mid(4, 2).toInt())
                                                         : QDate();
    if (!data.isValid()) {
        *errore = QStringLiteral("data");
        return std::nullopt;
    }
    return Testata{n.toInt(), data};
}

LetturaRiga leggiRigaDrave(const QString &line)
{
    LetturaRiga l;
    if (vuotaInizio(line))
        return l;
    const QString quantita = vb::mid(line, 48, 9), costo = vb::mid(line, 58, 11),
                  iva = vb::trim(vb::mid(line, 70, 2));
    // The field must be full: a line cut short yields fewer digits, which would otherwise be read
    // as a smaller number.
    if (!vb::soloCifre(quantita) || quantita.size() != 9) {
        l.errore = QStringLiteral("quantità \"%1\" non numerica").arg(quantita);
        return l;
    }
    if (!vb::soloCifre(costo) || costo.size() != 11) {
        l.errore = QStringLiteral("costo \"%1\" non numerico").arg(costo);
        return l;
    }
    if (!numeroOVuoto(iva)) {
        l.errore = QStringLiteral("IVA \"%1\" non numerica").arg(iva);
        return l;
    }
    RigaFattura r;
    r.ean = vb::fixed(vb::mid(line, 10, 13), 13);
    r.descrizione = vb::fixed(vb::mid(line, 23, 25), 25);
    // The last two digits are decimals, so 000001250 is 12.5; the cost has four, so 00000012345 is
    // 1.2345.
    r.quantita = quantita.toLongLong() / 100.0;
    r.costo = Currency::fromScaled(costo.toLongLong(), 4);
    // A blank VAT passed the check above, and toInt() makes it 0.
    r.iva = iva.toInt();
    r.codiceFornitore = vb::fixed(vb::mid(line, 75, 9), 9);
    l.riga = r;
    return l;
}

LetturaRiga leggiRigaVermot(const QString &line150, const QDate &today)
{
    LetturaRiga l;
    // Whatever lies past 150 characters is dropped before the split, so it cannot add or lengthen
    // a field.
    const QString line = line150.left(150);
    if (vuotaInizio(line))
        return l;
    const QStringList f = line.split(QLatin1Char(';'));
    // Must come before the indexing below, which reaches f[9]; fields after the tenth are ignored.
    if (f.size() < 10) {
        l.errore = QStringLiteral("mancano dei campi (%1 invece di 10)").arg(f.size());
        return l;
    }
    const QString imballo = vb::trim(f[6]), quantita = vb::trim(f[7]), costo = vb::trim(f[8]),
                  iva = vb::trim(vb::left(f[9], 2));
    // The last item of each tuple tells whether blank may stand for 0: yes for pack and VAT, no
    // for quantity and cost. The first field that fails gives the error.
    for (const auto &[valore, nome, vuotoZero] :
         {std::tuple{imballo, "imballo", true}, std::tuple{quantita, "quantità", false},
          std::tuple{costo, "costo", false}, std::tuple{iva, "IVA", true}})
        if (vuotoZero ? !numeroOVuoto(valore) : !vb::soloCifre(valore)) {
            l.errore = QStringLiteral("%1 \"%2\" non numerico").arg(QString::fromUtf8(nome), valore);
            return l;
        }
    RigaFattura r;
    // A line whose invoice cannot be told is refused, never left out unseen.
    QString errore;
    // Takes the whole line, not the fields, because number and date are found by position.
    const auto t = testataVermot(line, today, &errore);
    if (!t) {
        l.errore = errore == QLatin1String("numero")
                       ? QStringLiteral("numero fattura \"%1\" non leggibile").arg(vb::mid(line, 8, 5))
                       : QStringLiteral("data fattura \"%1\" non leggibile").arg(vb::mid(line, 16, 6));
        return l;
    }
    r.numero = t->numero;
    r.codiceFornitore = f[3];
    const QString ean = vb::trim(f[4]);
    // An EAN equal to the supplier's code becomes thirteen zeros. One made of digits is filled
    // with zeros on the left, 80012345 becoming 0000080012345; other text is kept from its
    // untrimmed field, at 13 characters.
    if (ean == vb::trim(f[3]))
        r.ean = QStringLiteral("0000000000000");
    else if (vb::soloCifre(ean))
        r.ean = vb::fixed(ean.rightJustified(13, QLatin1Char('0')), 13);
    else
        r.ean = vb::fixed(f[4], 13);
    // Cut at 35 characters but not padded, unlike the 25 fixed characters of the first supplier.
    r.descrizione = vb::left(f[5], 35);
    r.imballo = imballo.toInt();
    r.quantita = quantita.toLongLong() / 100.0;
    r.costo = Currency::fromScaled(costo.toLongLong(), 4);
    r.iva = iva.toInt();
    l.riga = r;
    return l;
}

} // namespace invoices
