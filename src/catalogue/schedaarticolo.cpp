/*
 * Turns a catalogue row into the texts of the article card, and stores the alternative unit typed
 * on it. leggiScheda() seeks the row by its key and passes it to scheda(), which fills a Scheda
 * field by field; where the row has no value, the struct's initial content usually stays. The
 * derived boxes come from small functions that take plain values and can be called without a row.
 * On the way back, salvaUnitaAlternativa() gets the article from the box's text through
 * codiceArticolo().
 */
#include "catalogue/schedaarticolo.h"

#include "database/articolowriter.h"
#include "platform/db/database.h"
#include "platform/ui/gridview.h"
#include "platform/vb/currency.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"

#include <QSqlRecord>

namespace catalogo {

namespace {

const QString maskPrezzo = QStringLiteral("###,##0.000");

// A field counts when it is neither Null nor the empty text.
bool pieno(const QVariant &v)
{
    // Nothing is trimmed, so a text of spaces counts as filled, and so does the number 0.
    return !v.isNull() && !v.toString().isEmpty();
}

// The text of a stored value as the card shows it: numbers plainly, dates as dd/mm/yyyy.
QString testo(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return vb::numberText(v.toDouble());
    return v.toString();
}

QString testoData(const QVariant &v)
{
    // A value the grid's date format gives no text for is shown as it is stored.
    const QString t = ui::displayText(v, ui::GridColumn{"", 0, ui::Cell::Date});
    return t.isEmpty() ? v.toString() : t;
}

} // namespace

// The change is relative to the list price: from 10 to 8 it is (8 - 10) / 10 * 100 = -20, so a
// reduction is negative. A zero offer means no change to show, and a zero price could not be
// divided by.
QString variazione(double prezzo, double offerta)
{
    if (offerta == 0 || prezzo == 0)
        return QStringLiteral("0");
    return vb::format((offerta - prezzo) / prezzo * 100, QStringLiteral("##0.00"));
}

// The VAT share becomes Currency before the sum, so both terms are already rounded when added: 10
// at 22 gives 2.2, and 12.2 is shown with three decimals.
QString prezzoIvato(double prezzo, double iva)
{
    const Currency base = Currency::fromDouble(prezzo);
    const Currency parte = Currency::fromDouble(base.toDouble() * iva / 100);
    return (base + parte).format(maskPrezzo);
}

QString margine(double pubblico, const QString &iva, double prezzo)
{
    const double netto = pubblico / (vb::unformat(iva) / 100 + 1);
    const double m = (netto - Currency::fromDouble(prezzo).toDouble()) / netto;
    return vb::format(m * 100, QStringLiteral("#0")) + QLatin1Char('%');
}

// Type "V" with number 12 gives "VOLANTINO GR 12"; a type other than "V" and "L" leaves the number
// alone.
QString nomeOfferta(const QString &tipoff, const QString &numoff)
{
    QString nome;
    if (tipoff == QLatin1String("V"))
        nome = QStringLiteral("VOLANTINO GR ");
    else if (tipoff == QLatin1String("L"))
        nome = QStringLiteral("PROMO SETT.NR ");
    return nome + numoff;
}

Scheda scheda(const QSqlRecord &r)
{
    Scheda s;
    s.trovato = true;
    // A column the record lacks comes back as an invalid value, which the tests below treat like
    // Null.
    const auto v = [&r](const char *campo) { return r.value(QLatin1String(campo)); };
    s.codarw = testo(v("codart"));
    s.desarw = testo(v("desart"));
    if (pieno(v("umart")))
        s.umarw = testo(v("umart"));
    // The main unit stands in for the alternative one. This has to follow the reading of umart and
    // precede that of umalt, which replaces it when filled.
    if (s.umaltw.trimmed().isEmpty())
        s.umaltw = s.umarw;
    if (pieno(v("imbart")))
        s.imbarw = testo(v("imbart"));

    const double prezzo = Currency::fromDouble(v("przart").toDouble()).toDouble();
    const double offerta = v("przoff").isNull() ? 0 : v("przoff").toDouble();
    // Dates and offer name depend on the offer price being present, not on its being above 0.
    if (!v("przoff").isNull()) {
        if (!v("data1I").isNull())
            s.data1w = testoData(v("data1I"));
        if (!v("data2I").isNull())
            s.data2w = testoData(v("data2I"));
        if (!v("tipoff").isNull())
            s.Label19 = nomeOfferta(v("tipoff").toString(), testo(v("numoff")));
    }
    s.variaw = variazione(prezzo, offerta);
    s.przarw = vb::format(prezzo, maskPrezzo);
    s.przoffw = vb::format(offerta, maskPrezzo);
    s.ivaarw = testo(v("ivart"));
    s.Przivw = prezzoIvato(prezzo, v("ivart").toDouble());
    s.flag1w = v("fl1art").toDouble() != 0;
    s.magazzino = v("tipges").toString() == QLatin1String("M");
    if (pieno(v("umalt")))
        s.umaltw = testo(v("umalt"));
    if (pieno(v("stato")))
        s.Stato = testo(v("stato"));
    if (pieno(v("ea1art")))
        s.eanw1 = testo(v("ea1art"));
    if (pieno(v("desfor")))
        s.desfow = testo(v("desfor"));
    if (pieno(v("desgru")))
        s.desgrw = testo(v("desgru"));
    if (pieno(v("codgru")))
        s.codgruw = testo(v("codgru"));
    const QVariant pubblico = v("przpub");
    // Without a positive retail price both boxes keep their "0", and margine() is not asked to
    // divide by zero.
    if (!pubblico.isNull() && pubblico.toDouble() > 0) {
        s.przpubw = vb::format(pubblico.toDouble(), QStringLiteral("#0.00"));
        s.Margw = margine(pubblico.toDouble(), s.ivaarw, prezzo);
    }
    return s;
}

Scheda leggiScheda(Database &db, qint32 codart)
{
    if (const auto r = db.seek(QStringLiteral("articolo"), QStringLiteral("primary"), {codart}))
        return scheda(*r);
    return {};
}

std::optional<qint32> codiceArticolo(const QString &testo)
{
    bool ok = false;
    // Read as 64 bits and then checked against the 32-bit range, so "3000000000" gives no code
    // instead of wrapping round to another article's. Spaces at the ends are accepted; "12a" is
    // not.
    const qint64 n = testo.trimmed().toLongLong(&ok);
    if (!ok || n < std::numeric_limits<qint32>::min() || n > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(n);
}

bool salvaUnitaAlternativa(Database &db, const QString &codice, const QString &umalt)
{
    const auto codart = codiceArticolo(codice);
    if (!codart)
        return false;
    // The unit is cut to its first two characters: "CARTONE" is stored as "CA".
    return ArticoloWriter(db).scriviUnitaAlternativa(*codart, vb::left(umalt, 2));
}

} // namespace catalogo
