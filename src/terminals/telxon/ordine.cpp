/*
 * Builds the order line of each Telxon reading and gives the import engine the rule that puts
 * those lines in a new order. The rule makes one Promozioni for its database and keeps it for all
 * the readings, so the query is prepared once. For each reading rigaTelxon finds the article, by
 * barcode or else by internal code, then takes the promotion price of the order date or the
 * article's own.
 */
#include "terminals/telxon/ordine.h"

#include "database/catalogue.h"
#include "orders/linetotal.h"
#include "platform/db/statement.h"
#include "platform/vb/dates.h"
#include "platform/vb/vb.h"
#include "terminals/engine/targets.h"
#include "terminals/telxon/record.h"

namespace terminals::telxon {

using namespace readings;

namespace {

constexpr qint32 articoloMancante = 999999;

// Drops the time of day, so the last day of a promotion counts whole. Text that gives no date
// gives nothing, and prezzo passes over that row.
std::optional<QDate> giorno(const QString &text)
{
    const auto value = vb::fromDbText(text);
    if (!value)
        return std::nullopt;
    return value->date();
}

} // namespace

Promozioni::Promozioni(Database &db)
    : m_rows(std::make_unique<Statement>(
          db,
          QStringLiteral("SELECT dalarp, allarp, przarp FROM promozioni WHERE eanarp = ? ORDER BY rowid")))
{}

Promozioni::~Promozioni() = default;

std::optional<Currency> Promozioni::prezzo(const QString &barcode, const QDate &data)
{
    m_rows->reset();
    const ResetAtEnd letto(*m_rows);
    m_rows->bind(0, barcode);
    while (m_rows->step()) {
        const auto dal = giorno(m_rows->text(0));
        const auto al = giorno(m_rows->text(1));
        // Whole dates: 10 March to 20 April holds 5 April.
        if (dal && al && *dal <= data && data <= *al)
            return Currency::fromDouble(m_rows->number(2).value_or(0));
    }
    return std::nullopt;
}

RigaTelxon rigaTelxon(catalogo::Catalogo &catalogue, Promozioni &promozioni, const Reading &reading,
                      const QDate &dataOrdine)
{
    const QString codice = reading.barcode;
    RigaTelxon riga;
    orders::Line &line = riga.line;
    line.quantita = reading.quantity;

    // A code that is neither a barcode of the catalogue nor an internal code names no article.
    qint32 articolo = catalogue.articoloDelBarcode(codice).value_or(0);
    QString barcode = codice;
    bool segnaposto = false;
    // Tried only after the barcode lookup, so a catalogue barcode that happens to have the
    // internal shape keeps its own article.
    if (articolo == 0 && (articolo = codiceInterno(codice)) != 0)
        segnaposto = true; // the article's own barcode replaces the code
    const auto a = articolo != 0 ? catalogue.articolo(articolo) : std::nullopt;
    if (!a) {
        line.articoli = articoloMancante;
        line.descrizione = vb::fixed(QStringLiteral("Articolo non Trovato !!!!!!!"), 35);
        line.unitam = QStringLiteral("00");
        line.eanrig = vb::fixed(codice, 13);
        return riga;
    }
    riga.trovato = true;
    // Must come before eanrig is filled: both the line and the promotion lookup then use the
    // article's barcode instead of the internal code.
    if (segnaposto)
        barcode = a->ea1art.value_or(QString());
    line.articoli = articolo;
    line.descrizione = vb::fixed(a->desart.value_or(QString()), 35);
    line.unitam = vb::fixed(a->umart.value_or(QString()), 2);
    line.imballo = a->imbart.value_or(0);
    line.iva = vb::cLng(a->ivart.value_or(0));
    line.eanrig = vb::fixed(barcode, 13);
    // przart is a single; the line carries it as a 4-decimal currency amount.
    const Currency prezzoArticolo = Currency::fromDouble(vb::toSingle(a->przart.value_or(0)));
    // Looks up eanrig, the barcode brought to 13 characters, not the code as read. A promotion
    // priced 0 counts as none, and the article's price stands.
    const Currency promozione = promozioni.prezzo(line.eanrig, dataOrdine).value_or(Currency());
    line.prezzo = promozione != Currency() ? promozione : prezzoArticolo;
    // Pieces and total come last because they need imballo, and the total also needs the price
    // chosen above.
    line.colli = orders::pezziRiga(line.quantita, line.imballo);
    line.totrig = orders::totale::pezzi(line.quantita, line.imballo, line.prezzo);
    return riga;
}

const TargetRule &ordineTelxon()
{
    static const TargetRule rule = targets::newOrderEveryReading(
        QStringLiteral("Telxon order"), [](Database &db) -> targets::LineOfReading {
            // Shared ownership keeps this closure copyable; a unique_ptr capture would make it
            // move-only.
            return [promozioni = std::make_shared<Promozioni>(db)](
                       catalogo::Catalogo &catalogue, const Reading &r, const OrderTarget &order) {
                RigaTelxon riga = rigaTelxon(catalogue, *promozioni, r, order.data);
                riga.line.bdator = order.data;
                // Only the line is moved out, so trovato can still be read afterwards. A missing
                // article adds a notice but does not drop the line.
                return targets::ReadingLine{std::move(riga.line),
                                            riga.trovato ? std::nullopt
                                                         : std::optional(NotFound::Kind::Article)};
            };
        });
    return rule;
}

} // namespace terminals::telxon
