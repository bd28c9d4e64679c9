/*
 * Turns a line of the offers file into a RigaOfferta and back, and answers from the participation
 * records whether a shop takes part in a promotion. leggiOfferta settles the field count and the
 * widths of the first 20 fields before it reads anything by character position, so that order must
 * stay. scriviOfferta has to keep to the same positions. Adesioni fills two sets of packed keys in
 * its constructor and afterwards just looks them up.
 */
#include "promotions/offerte.h"

#include "platform/vb/dates.h"
#include "platform/vb/vb.h"

#include <cmath>
#include <QRegularExpression>

namespace promozioni {

namespace {

// Digits only, blanks around allowed (the barcode field may begin with blanks); a tab or another
// white space is no blank of the layout.
bool cifre(const QString &text, qint64 *value)
{
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first) == u' ')
        ++first;
    while (last > first && text.at(last - 1) == u' ')
        --last;
    const QString t = text.sliced(first, last - first);
    // 18 digits always fit a qint64, so toLongLong cannot overflow; a longer run is refused.
    if (t.size() > 18 || !vb::soloCifre(t))
        return false;
    *value = t.toLongLong();
    return true;
}

// A leading number as Val reads it, held to what an int holds: a field such as "9E99" is no overflow.
qint32 intero(const QString &text)
{
    // The fraction is cut before cLng sees it: 2.7 becomes 2 however cLng rounds.
    return vb::cLng(std::trunc(vb::val(text)));
}

QString zeri(qint64 value, int width)
{
    // rightJustified pads but does not cut: a value wider than width comes out whole and would
    // move the fields after it.
    return QString::number(value).rightJustified(width, u'0');
}

// A sell-in date in any form the import accepts, written "  dd/mm/yy"; blanks when it is none.
// Only the year's last two digits are written, so any day of this century reads them the same.
QString sellIn(const QString &text)
{
    // A blank field comes back as an invalid QDate, a wrong one as nothing; both tests are needed,
    // and either way the field stays 10 characters wide.
    const auto d = dataOfferta(text, QDate(2000, 1, 1));
    return d && d->isValid() ? QStringLiteral("  ") + d->toString(QStringLiteral("dd/MM/yy"))
                             : QString(10, u' ');
}

// Shop (6 digits), year and number (5 digits) in one number.
qint64 chiave(qint64 negozio, qint32 anno, qint32 numero)
{
    // Shop 123, year 2024, number 45 give 123202400045. The remainders hold year and number to
    // their own digits, so that different promotions do not run into each other.
    return (negozio * 10000 + anno % 10000) * 100000 + numero % 100000;
}

} // namespace

std::optional<QDate> dataOfferta(const QString &text, const QDate &oggi)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return QDate();
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{2})-(\d{2})$)"));
    if (const QRegularExpressionMatch m = iso.match(t); m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        // Text shaped like an ISO date but impossible, such as 2024-02-30, ends here and is not
        // handed to cDate.
        return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
    }
    return vb::cDate(t, oggi);
}

int RigaOfferta::reparto() const
{
    return intero(vb::mid(descrizioneLunga, 18, 3));
}

QString RigaOfferta::eanTesto() const
{
    return zeri(ean, 13);
}

std::optional<RigaOfferta> leggiOfferta(const QString &line, QString *why)
{
    auto scarta = [why](const QString &reason) -> std::optional<RigaOfferta> {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    const QStringList parti = line.split(u';');
    // Each of the 25 fields is closed by ";", so a good record splits into 26 parts; the last is
    // whatever follows the final ";" and is not read.
    if (parti.size() < 26)
        return scarta(QStringLiteral("meno di 25 campi"));
    if (parti.size() > 26)
        return scarta(QStringLiteral("più di 25 campi"));
    // The loop below would refuse these two widths as well; testing them first gives the reason
    // its own wording.
    if (parti[0].size() != 4 || parti[1].size() != 5)
        return scarta(QStringLiteral("anno o numero della promozione di lunghezza errata"));
    // Fields 3 to 20 are read at fixed places: each must end where the layout puts its ";".
    static constexpr int larghezze[] = {4, 5, 8, 9, 13, 30, 4, 2, 2, 6, 7, 9, 10, 10, 1, 9, 5, 50, 15, 100};
    for (int i = 0; i < 20; ++i) {
        if (parti[i].size() != larghezze[i])
            return scarta(QStringLiteral("campo %1 di lunghezza errata").arg(i + 1));
    }
    // The number itself is dropped: this refuses text that intero would otherwise turn into some
    // number for imballo.
    if (qint64 pezzi = 0; !cifre(parti[6], &pezzi))
        return scarta(QStringLiteral("pezzi per confezione non numerici"));

    RigaOfferta r;
    qint64 n = 0;
    // The width check has already limited year and number to 4 and 5 characters, so the casts to
    // qint32 lose nothing.
    if (!cifre(parti[0], &n) || n == 0)
        return scarta(QStringLiteral("anno non numerico"));
    r.anno = qint32(n);
    if (!cifre(parti[1], &n) || n == 0)
        return scarta(QStringLiteral("numero della promozione non numerico"));
    r.numero = qint32(n);

    // Starts count from 1 and include the separators: field 3 begins at 4 + 1 + 5 + 1 + 1 = 12.
    auto campo = [&line](int start, int length) { return vb::mid(line, start, length); };
    r.dataPromozione = campo(12, 8);
    r.codice = campo(21, 9);
    if (!cifre(r.codice, &n))
        return scarta(QStringLiteral("codice articolo non numerico"));
    if (!cifre(campo(31, 13), &r.ean))
        return scarta(QStringLiteral("EAN non numerico"));
    r.descrizione = campo(45, 30);
    r.imballo = intero(campo(76, 4));
    r.unita = campo(81, 2);
    r.iva = campo(84, 2);
    if (!cifre(campo(102, 9), &r.costo))
        return scarta(QStringLiteral("costo non numerico"));
    // Field 13 begins at 112; its first two characters, which scriviOfferta writes as blanks, are
    // passed over. Field 14 is read likewise.
    r.inizio = campo(114, 8);
    r.fine = campo(125, 8);
    r.tipo = campo(134, 1);
    if (!cifre(campo(136, 9), &r.pubblico))
        return scarta(QStringLiteral("prezzo al pubblico non numerico"));
    r.nome = campo(152, 50);
    r.stato = campo(203, 15);
    r.descrizioneLunga = campo(219, 100);
    // From field 21 on no width is checked, so these come from the split and not from positions.
    r.inizioSellIn = parti[20];
    r.fineSellIn = parti[21];
    r.desgru = parti[22];
    r.gruppo = parti[23];
    r.mostra = parti[24];
    return r;
}

QString scriviOfferta(const RigaOfferta &r)
{
    auto data = [](const QString &d) { return QStringLiteral("  ") + vb::fixed(d, 8); };
    const QStringList campi = {
        zeri(r.anno, 4),
        zeri(r.numero, 5),
        vb::fixed(r.dataPromozione, 8),
        vb::fixed(r.codice, 9),
        r.eanTesto(),
        vb::fixed(r.descrizione, 30),
        zeri(r.imballo, 4),
        vb::fixed(r.unita, 2),
        vb::fixed(r.iva, 2),
        QStringLiteral("000000"),
        QStringLiteral("0000000"),
        zeri(r.costo, 9),
        data(r.inizio),
        data(r.fine),
        vb::fixed(r.tipo, 1),
        zeri(r.pubblico, 9),
        QString(5, u' '),
        vb::fixed(r.nome, 50),
        vb::fixed(r.stato, 15),
        vb::fixed(r.descrizioneLunga, 100),
        sellIn(r.inizioSellIn),
        sellIn(r.fineSellIn),
        vb::fixed(r.desgru, 25),
        vb::fixed(r.gruppo, 4),
        r.mostra,
    };
    // join puts ";" between fields only; the added one closes field 25, and leggiOfferta would
    // refuse the line without it.
    return campi.join(u';') + u';';
}

Adesioni::Adesioni(const QStringList &lines)
{
    for (const QString &line : lines) {
        const QString r = vb::fixed(line, 16);
        qint64 negozio = 0;
        if (!cifre(vb::mid(r, 10, 6), &negozio))
            continue;
        const qint64 k = chiave(negozio, intero(vb::mid(r, 1, 4)), intero(vb::mid(r, 5, 5)));
        // A flagged record goes into both sets. With several records for one key a single "S" is
        // enough, whatever their order.
        m_tutti.insert(k);
        if (vb::mid(r, 16, 1) == QLatin1String("S"))
            m_conFlag.insert(k);
    }
}

bool Adesioni::ammette(qint64 negozio, qint32 anno, qint32 numero) const
{
    const qint64 k = chiave(negozio, anno, numero);
    return numero >= 30 ? m_tutti.contains(k) : m_conFlag.contains(k);
}

} // namespace promozioni
