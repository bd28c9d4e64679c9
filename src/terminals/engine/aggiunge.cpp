#include "terminals/engine/aggiunge.h"

#include "database/barcode.h"
#include "database/barcodeholders.h"
#include "database/catalogue.h"
#include "orders/linetotal.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/vb/currency.h"
#include "platform/vb/vb.h"
#include "terminals/engine/notfoundreport.h"

#include <map>
#include <QHash>
#include <utility>

namespace terminals {

using namespace readings;

namespace {

// A refusal that names the order; the run writes nothing.
[[noreturn]] void refuse(const QString &text)
{
    throw RunRefused{text};
}

// The code an append looks for inside the barcodes: an 8-character one with "00000" in front; a
// blank one names no barcode.
QString appendCode(const Reading &reading)
{
    if (reading.barcode.trimmed().isEmpty())
        return {};
    return reading.barcode.size() == 8 ? QStringLiteral("00000") + reading.barcode : reading.barcode;
}

// The article of a line whose reading the catalogue does not know.
constexpr qint32 articoloNonTrovato = 999999;

// The lines an append adds to: the order's that wait to be sent and those the run makes, each
// barcode's of each article in line order. The order's are kept first, then the run's: a line's index tells
// which it is, and the new lines go to the store as they were made, without a copy.
class RigheAggiunte
{
public:
    void riserva(size_t salvate, size_t nuove)
    {
        m_salvate.reserve(salvate);
        m_cambiata.reserve(salvate);
        m_nuove.reserve(nuove);
        m_seguente.reserve(salvate + nuove);
        m_perEan.reserve(qsizetype(salvate + nuove));
    }

    // A line of the order (`nuova` false; before any of the run's) or one the run makes, under the
    // key of the barcode that finds it (a new line's is the barcode found, which its 13 characters
    // may cut) and its article. A line of the order without one is never added to.
    // Its index (nothing: a line of the order that is never added to).
    std::optional<size_t> tieni(orders::Line line, bool nuova, const QString &barcode)
    {
        Q_ASSERT(nuova || m_nuove.empty());
        const size_t i = m_seguente.size();
        const Chiave chiave{barcode::chiave(barcode), line.articoli};
        if (chiave.first.isEmpty() && !nuova)
            return std::nullopt;
        if (nuova) {
            m_nuove.push_back(std::move(line));
        } else {
            m_salvate.push_back(std::move(line));
            m_cambiata.push_back(false);
        }
        m_seguente.push_back(nessuna);
        if (chiave.first.isEmpty())
            return i;
        auto it = m_perEan.find(chiave);
        if (it == m_perEan.end()) {
            m_perEan.insert(chiave, {i, i});
        } else {
            m_seguente[it->second] = i;
            it->second = i;
        }
        return i;
    }

    // The first line of the barcode and the article the order or the run holds; nothing when none.
    std::optional<size_t> prima(const QString &ean, qint32 articolo) const
    {
        const auto it =
            ean.isEmpty() ? m_perEan.cend() : m_perEan.constFind({barcode::chiave(ean), articolo});
        return it == m_perEan.cend() ? std::nullopt : std::optional(it->first);
    }

    // Adds a reading's quantity of the article (nothing: not found) to the line of the barcode
    // (from its first line, `prima`) that the merge rule gives it, at the catalogue's pack and
    // price: that line's index; nothing when it goes to none.
    std::optional<size_t> aggiungi(size_t prima, double q, const std::optional<catalogo::Articolo> &a)
    {
        m_sue.clear();
        for (size_t i = prima; i != nessuna; i = m_seguente[i])
            m_sue.push_back(i);
        // Asked in the unit a new line of the article takes.
        const double imballo = a ? a->imbart.value_or(0) : 0;
        const Currency prezzo = a ? Currency::fromDouble(vb::toSingle(a->przart.value_or(0))) : Currency();
        orders::Chiesta chiesta;
        chiesta.unita = a ? vb::fixed(a->umart.value_or(QString()), 2) : QStringLiteral("00");
        chiesta.quantita = q;
        chiesta.pezzi = orders::pezziDellUnita(chiesta.unita, q, imballo);
        const orders::Destinazione d =
            orders::destinazione(chiesta, m_sue.size(), [this](size_t i) -> orders::UnitaRiga {
                const orders::Line &l = riga(m_sue[i]);
                return {l.unitam, l.imballo};
            });
        if (!d.riga)
            return std::nullopt;
        const size_t into = m_sue[*d.riga];
        orders::Line &l = riga(into);
        if (d.convertita) {
            // In the line's own unit and pack: the total as a quantity typed into it.
            l.quantita += *d.convertita;
            l.colli += orders::pezziRiga(*d.convertita, l.imballo);
            l.totrig = orders::totale::veloce(l.unitam, l.quantita, l.imballo, prezzo);
        } else {
            // The line takes the pieces at the catalogue's pack and price, as a new one would.
            l.quantita += q;
            l.colli += orders::pezziRiga(q, imballo);
            l.totrig = orders::totale::pezzi(l.quantita, imballo, prezzo);
        }
        if (into < m_salvate.size())
            m_cambiata[into] = true;
        return into;
    }

    // The order's lines added to, in line order, and the new ones in the order the run made them.
    // What each line index names once they are written is kept: identita() tells it.
    std::pair<std::vector<orders::Line>, std::vector<orders::Line>> daScrivere()
    {
        std::vector<orders::Line> cambiate;
        m_chiavi.reserve(m_salvate.size());
        for (size_t i = 0; i < m_salvate.size(); ++i) {
            m_chiavi.emplace_back(m_salvate[i].bns, m_salvate[i].identita);
            if (m_cambiata[i])
                cambiate.push_back(std::move(m_salvate[i]));
        }
        return {std::move(cambiate), std::move(m_nuove)};
    }

    // The identity of the line of index i once the merge wrote them: an order's line its own (or,
    // when it went to the distributor, the new line of what it gained); a new one what it got.
    qint64 identita(size_t i, const orders::Unione &scritte) const
    {
        if (i < m_chiavi.size()) {
            const auto &[bns, identity] = m_chiavi[i];
            const auto divisa = scritte.divise.find(bns);
            return divisa != scritte.divise.end() ? divisa->second : identity;
        }
        i -= m_chiavi.size();
        return i < scritte.nuove.size() ? scritte.nuove[i] : 0;
    }

private:
    static constexpr size_t nessuna = size_t(-1);
    // A barcode's key and an article: a line takes only readings of its own article.
    using Chiave = std::pair<QString, qint32>;

    orders::Line &riga(size_t i)
    {
        return i < m_salvate.size() ? m_salvate[i] : m_nuove[i - m_salvate.size()];
    }

    std::vector<orders::Line> m_salvate; // the order's, then
    std::vector<char> m_cambiata;        // whether each was added to
    std::vector<orders::Line> m_nuove;   // the run's
    std::vector<size_t> m_seguente;      // each line's next of its barcode and article, by index
    // Each barcode and article's first and last line.
    QHash<Chiave, std::pair<size_t, size_t>> m_perEan;
    std::vector<size_t> m_sue; // the barcode's lines, for the reading being added
    // The number and identity of the order's lines, once handed to the write.
    std::vector<std::pair<qint32, qint64>> m_chiavi;
};

} // namespace

namespace targets {

orders::Line catalogueLine(const std::optional<catalogo::Articolo> &a, qint32 article, const QString &ean)
{
    orders::Line line;
    if (a) {
        line.articoli = article;
        line.descrizione = vb::fixed(a->desart.value_or(QString()), 35);
        line.unitam = vb::fixed(a->umart.value_or(QString()), 2);
        line.imballo = a->imbart.value_or(0);
        line.prezzo = Currency::fromDouble(vb::toSingle(a->przart.value_or(0)));
        line.iva = vb::cLng(a->ivart.value_or(0));
    } else {
        line.articoli = articoloNonTrovato;
        line.descrizione = vb::fixed(QStringLiteral("Articolo non Trovato !!!!!!!"), 35);
        line.unitam = QStringLiteral("00");
    }
    line.eanrig = vb::fixed(ean, 13);
    return line;
}

const TargetRule &aggiungeAOrdine()
{
    // The code sought as part of a barcode: the first barcode added that holds it, as the new
    // orders' ladders find it.
    static const TargetRule rule = aggiungeAOrdine(
        [](Database &db, catalogo::Catalogo &catalogue, const Reading &reading) {
            AppendMatch m;
            const QString code = appendCode(reading);
            if (code.isEmpty())
                return m;
            if (const auto found = catalogo::holders::firstBarcodeHolding(db, code)) {
                m.ean = found->barcode;
                m.article =
                    catalogue.articoloDelBarcode(found->barcode, found->article, &m.letto).value_or(0);
            }
            return m;
        },
        [](const std::vector<Reading> &readings) {
            std::vector<QString> codes;
            for (const Reading &r : readings)
                if (QString code = appendCode(r); r.lookedUp() && !code.isEmpty())
                    codes.push_back(std::move(code));
            return codes;
        });
    return rule;
}

namespace {

// The steps of an append: the order's lines it may add to, read once the order takes readings (a
// refusal writes nothing); each reading added to one of them or made a line of its own; the lines
// written in one pass of the store, each reading-file line given the identity of its line.
RigheAggiunte righeDellOrdine(Database &db, const TargetInput &in, TargetResult &r)
{
    r.anno = in.into ? in.into->anno : in.order.anno;
    r.numero = in.into ? in.into->numero : in.order.numero;
    if (const auto motivo = orders::rifiuto(db, r.anno, r.numero, QStringLiteral("nessuna lettura aggiunta")))
        refuse(*motivo);

    // The order's lines by barcode, each reading added to the first of them in the unit it
    // asks in (the article's), or to the first that takes its pieces whole in its own unit;
    // else it makes a line of its own. A line already sent stays as it went: the pieces
    // read for it go as a new line. The quantities are added up here and written once
    // every reading is read: the order's lines rewritten, the new ones added after its
    // highest line number, in the order the readings first name them.
    RigheAggiunte lines;
    const std::vector<orders::RigaDaUnire> salvate = orders::righeDaUnire(db, r.anno, r.numero);
    lines.riserva(salvate.size(), in.readings ? in.readings->size() : 0);
    for (const orders::RigaDaUnire &riga : salvate) {
        r.righe = riga.bns;
        if (!riga.inviata)
            lines.tieni(riga.riga({r.anno, r.numero}), false, riga.eanrig);
    }
    return lines;
}

// The line each reading-file line went into, by its index among the lines.
using LineeDelFile = std::map<int, size_t>;

LineeDelFile aggiungiLetture(Database &db, TargetInput &in, const AppendLookup &lookup,
                             const AppendSeeks &seeks, RigheAggiunte &lines, TargetResult &r)
{
    // The connection's own, its statements prepared once for every run.
    catalogo::Catalogo &catalogue = catalogo::catalogoDi(db);
    const std::vector<Reading> &readings = in.allReadings();
    size_t done = 0;
    const catalogo::holders::Search search = seekTogether(db, in, seeks, done);
    std::vector<NotFound> notFound;
    LineeDelFile lineOf;
    for (const Reading &reading : readings) {
        if (in.working)
            in.working(++done, readings.size());
        if (!reading.quantityValid)
            continue;
        if (in.at)
            in.at(reading.line);
        if (reading.zeroCode) {
            notFound.push_back({NotFound::Kind::Barcode, reading.quantity, reading.shown, reading.line,
                                reading.raw, reading.quantityText});
            continue;
        }
        // A code that is no number is listed, as the new orders list it, unsought.
        const AppendMatch match = reading.lookedUp() ? lookup(db, catalogue, reading) : AppendMatch{};
        const QString &ean = match.ean;
        const qint32 article = match.article;
        // The article as its look-up read it along, else read by its code.
        const auto found = article ? catalogue.perRiga(article, match.letto) : std::nullopt;
        // Added only to a line of the article it makes a line of.
        const std::optional<size_t> held = lines.prima(ean, found ? article : articoloNonTrovato);
        if (found)
            ++r.written;
        else
            notFound.push_back({article ? NotFound::Kind::Article : NotFound::Kind::Barcode, reading.quantity,
                                reading.shown, reading.line, reading.raw, reading.quantityText, QString(),
                                true});
        const double q = reading.quantity;
        if (const std::optional<size_t> into = held ? lines.aggiungi(*held, q, found) : std::nullopt) {
            lineOf[reading.line] = *into;
            continue;
        }
        // A reading the catalogue does not know keeps its code on its line, for the clerk.
        orders::Line line =
            catalogueLine(found, article, ean.isEmpty() ? barcode::chiave(reading.barcode) : ean);
        line.quantita = q;
        line.colli = orders::pezziRiga(q, line.imballo);
        line.totrig = orders::totale::pezzi(q, line.imballo, line.prezzo);
        if (const std::optional<size_t> into = lines.tieni(std::move(line), true, ean))
            lineOf[reading.line] = *into;
    }
    r.notFound = std::move(notFound);
    return lineOf;
}

void scriviAggiunte(Database &db, TargetInput &in, RigheAggiunte &lines, const LineeDelFile &lineOf,
                    TargetResult &r)
{
    // The order's lines added to and the new ones, in one pass of the store.
    auto [merged, fresh] = lines.daScrivere();
    const size_t toWrite = merged.size() + fresh.size();
    size_t written = 0;
    const orders::Unione scritte = orders::unisciRighe(db, r.anno, r.numero, merged, std::move(fresh), [&] {
        if (in.working)
            in.working(++written, toWrite);
    });
    if (scritte.ultima)
        r.righe = scritte.ultima;
    for (const auto &[fileLine, i] : lineOf)
        r.identita[fileLine] = lines.identita(i, scritte);
}

} // namespace

TargetRule aggiungeAOrdine(AppendLookup lookup, AppendSeeks seeks)
{
    auto apply = [lookup, seeks](Database &db, TargetInput &in) {
        TargetResult r;
        RigheAggiunte lines = righeDellOrdine(db, in, r);
        const LineeDelFile lineOf = aggiungiLetture(db, in, lookup, seeks, lines, r);
        scriviAggiunte(db, in, lines, lineOf, r);
        return r;
    };
    // Every reading of a quantity gives a line, of the article 999999 where none is found.
    auto names = [lookup](Database &db, catalogo::Catalogo &catalogue, const Reading &reading) {
        if (!reading.quantityValid || reading.zeroCode)
            return Naming{.leftOut = !reading.quantityValid};
        const AppendMatch m = reading.lookedUp() ? lookup(db, catalogue, reading) : AppendMatch{};
        const bool held = m.article != 0 && catalogue.perRiga(m.article, m.letto).has_value();
        return Naming{held ? m.article : 0, true};
    };
    return TargetRule{.name = QStringLiteral("added to the order"),
                      .apply = std::move(apply),
                      .readsItself = true,
                      .names = std::move(names),
                      .addsToOrder = true};
}

} // namespace targets

namespace forms {

const ReportForm &recordNonTrovato()
{
    static const ReportForm form{
        QStringLiteral("record, not found"), [](const NotFound &n, bool) {
            return std::vector<ReportLine>{
                {{vb::fixed(n.raw, 40) + QStringLiteral(" Articolo non Trovato "), QString(), 0}}};
        }};
    return form;
}

} // namespace forms

} // namespace terminals
