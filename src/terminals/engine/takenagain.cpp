#include "terminals/engine/takenagain.h"

#include "orders/orderstore.h"
#include "platform/files/readfile.h"
#include "platform/vb/vb.h"
#include "readings/readings.h"

#include <algorithm>
#include <bit>
#include <map>
#include <memory>
#include <QDateTime>
#include <set>
#include <string>

namespace terminals {

using namespace readings;

namespace {

quint64 keyOfText(const QString &written)
{
    fogliimportati::Chiave key;
    key.add(written);
    return key.value();
}

// A reading as the road that read it made it, with a quantity of its own.
quint64 keyAsRead(const Reading &r, double quantity)
{
    fogliimportati::Chiave key;
    key.add(r.barcode);
    key.add(r.articleCode);
    key.add(quantity);
    key.add(r.unit);
    return key.value();
}

// The key of a reading by the values its terminal wrote.
quint64 keyOfValues(const QString &written, int quantityAt)
{
    return keyOfText(writtenValues(written, quantityAt));
}

// The texts a transfer that cut the reading inside its record leaves of it: each beginning of
// what its terminal wrote, by its values (`values`) or as written; none (blanks only) among them
// after other readings (`withNone`): a run of a blank reading alone is no transfer of another
// file's first.
std::vector<quint64> shortFormsWritten(const Reading &r, bool withNone, bool values)
{
    const auto formOf = [&r, values](const QString &text) {
        return values ? writtenValues(text, r.writtenQuantity) : text;
    };
    const QString whole = formOf(r.written);
    std::set<QString> texts;
    for (qsizetype length = withNone ? 0 : 1; length < r.written.size(); ++length)
        if (QString text = formOf(writtenText(QStringView(r.written).left(length))); text != whole)
            texts.insert(std::move(text));
    std::vector<quint64> keys;
    keys.reserve(texts.size());
    for (const QString &text : texts)
        keys.push_back(keyOfText(text));
    return keys;
}

// The quantity a road reads of a quantity field: by its layout's rule (nothing where its layout
// takes no reading of it), or, no layout known, its number, a blank one 0 or 1.
std::vector<double> quantitiesOf(const QString &field, const Tracciato *layout)
{
    if (!layout || !layout->quantityRule) {
        const double value = vb::val(field);
        return value == 0 ? std::vector<double>{0, 1} : std::vector<double>{value};
    }
    ReadingState scratch;
    const std::optional<double> value = layout->quantityRule.apply(field, scratch);
    if (!value || (*value == 0 && layout->zeroQuantity == ZeroQuantity::Skip))
        return {};
    return {*value};
}

// The same as the road read it: the quantities of each beginning of the quantity written, each
// with its key.
std::map<quint64, double> shortFormsAsRead(const Reading &r, const Tracciato *layout)
{
    std::map<quint64, double> keys;
    for (qsizetype length = 0; length <= r.quantityText.size(); ++length)
        for (const double q : quantitiesOf(r.quantityText.left(length), layout))
            keys.emplace(keyAsRead(r, q), q);
    return keys;
}

// The keys of the whole readings, as the road read them, of which a reading cut inside its quantity
// may be the short form: its code, and a quantity up to the most an order line carries whose field
// begins with what the cut left (zero-filled to its width, in a layout of fixed places). Sorted.
// A cut early in the field leaves a hundred thousand fields to read: each is told by its digits
// before it is made a text, and each quantity read is made a key once.
std::vector<quint64> wholeFormsAsRead(const Reading &r, const Tracciato *layout)
{
    constexpr int most = 99999;
    const int width = layout && layout->quantity.column == 0 ? layout->quantity.width : 0;
    // The blanks a layout fills a shorter line with are none of the field's.
    const QString begun = r.quantityText.trimmed();
    const auto longerAndBegun = [&begun](const std::string &field) {
        if (qsizetype(field.size()) <= begun.size())
            return false;
        for (qsizetype i = 0; i < begun.size(); ++i)
            if (begun.at(i) != QLatin1Char(field[size_t(i)]))
                return false;
        return true;
    };
    std::vector<double> quantities;
    quantities.reserve(size_t(most + 1) * (width > 0 ? 2 : 1));
    std::string number;
    std::string padded;
    for (int value = 0; value <= most; ++value) {
        number = std::to_string(value);
        padded =
            number.size() < size_t(width) ? std::string(size_t(width) - number.size(), '0') + number : number;
        for (const std::string *field : {&number, width > 0 ? &padded : nullptr})
            if (field && longerAndBegun(*field))
                for (const double q : quantitiesOf(QString::fromLatin1(*field), layout))
                    quantities.push_back(q);
    }
    // By their bits: the same quantity once (0 and -0 are one key, made below).
    const auto bits = [](double q) { return std::bit_cast<quint64>(q); };
    std::sort(quantities.begin(), quantities.end(),
              [&bits](double a, double b) { return bits(a) < bits(b); });
    quantities.erase(std::unique(quantities.begin(), quantities.end(),
                                 [&bits](double a, double b) { return bits(a) == bits(b); }),
                     quantities.end());
    std::vector<quint64> keys;
    keys.reserve(quantities.size());
    for (const double q : quantities)
        keys.push_back(keyAsRead(r, q));
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    return keys;
}

// Whether a short form a cut left of the reading differs from it only in its quantity: every field
// else is written whole (none lost after the quantity either).
bool onlyTheQuantityCut(const QString &shortForm, const Reading &whole)
{
    if (shortForm.isEmpty() || whole.writtenQuantity < 0)
        return false;
    const QStringList cut = shortForm.split(u'\x1f');
    const QStringList fields = whole.written.split(u'\x1f');
    if (cut.size() > fields.size())
        return false;
    for (qsizetype i = 0; i < fields.size(); ++i)
        if (i != whole.writtenQuantity && (i < cut.size() ? cut.at(i) : QString()) != fields.at(i))
            return false;
    return true;
}

QString readingsWord(size_t n)
{
    return n == 1 ? QStringLiteral("la lettura") : QStringLiteral("le %1 letture").arg(n);
}

// An order as the question names it: its number with its year.
QString orderName(const orders::FoglioImportato &o)
{
    return QStringLiteral("%1/%2").arg(o.numero).arg(o.anno);
}

// What the readings no order holds come to on the road that takes them: those it writes with their
// article, those whose code the catalogue lacks, those it passes over for their quantity.
struct Lacking
{
    size_t written = 0;
    size_t unknown = 0;
    size_t quantity = 0;
};

// Those that lack but the third answer cannot write, named apart; empty when none.
QString notWritten(const Lacking &l)
{
    QStringList why;
    if (l.unknown > 0)
        why << (l.unknown == 1 ? QStringLiteral("1 ha un codice che l'archivio non ha")
                               : QStringLiteral("%1 hanno un codice che l'archivio non ha").arg(l.unknown));
    if (l.quantity > 0)
        why << (l.quantity == 1
                    ? QStringLiteral("1 ha una quantità che non si acquisisce")
                    : QStringLiteral("%1 hanno una quantità che non si acquisisce").arg(l.quantity));
    if (why.isEmpty())
        return {};
    return QStringLiteral("Delle letture che mancano, %1.").arg(why.join(QStringLiteral(" e ")));
}

// What the third answer writes, as the box says it; `inPart`: the readings an order holds perhaps
// only in part, which it leaves as they are; `gone`: why the earlier order takes nothing more.
QString missingText(const Missing &m, const Lacking &lacking, const orders::FoglioImportato &earlier,
                    const QString &gone, size_t inPart)
{
    QStringList what;
    if (const size_t w = lacking.written; w > 0)
        what << QStringLiteral("acquisisce %1 che non %2 in nessun ordine")
                    .arg(readingsWord(w), w == 1 ? QStringLiteral("è") : QStringLiteral("sono"));
    const auto counted = [&m](bool same, bool lineWent, bool cancelled = false) {
        return size_t(std::count_if(m.complete.begin(), m.complete.end(), [&](const Missing::Completion &c) {
            return c.same == same && (same || (c.lineWent == lineWent && c.cancelled == cancelled));
        }));
    };
    if (const size_t c = counted(true, false); c > 0)
        what << (c == 1 ? QStringLiteral("completa la lettura interrotta")
                        : QStringLiteral("completa le %1 letture interrotte").arg(c));
    if (const size_t c = counted(false, false); c > 0)
        what << (c == 1 ? QStringLiteral("sostituisce la lettura interrotta con quella intera")
                        : QStringLiteral("sostituisce le %1 letture interrotte con quelle intere").arg(c));
    if (const size_t c = counted(false, true); c > 0)
        what << (c == 1
                     ? QStringLiteral("acquisisce intera la lettura interrotta, la cui parte letta come un "
                                      "altro articolo è già stata trasmessa")
                     : QStringLiteral("acquisisce intere le %1 letture interrotte, le cui parti lette come "
                                      "altri articoli sono già state trasmesse")
                           .arg(c));
    if (const size_t c = counted(false, true, true); c > 0)
        what << (c == 1
                     ? QStringLiteral("acquisisce intera la lettura interrotta, la cui parte letta come un "
                                      "altro articolo resta nell'ordine annullato")
                     : QStringLiteral("acquisisce intere le %1 letture interrotte, le cui parti lette come "
                                      "altri articoli restano nell'ordine annullato")
                           .arg(c));
    const QString where =
        m.into ? QStringLiteral("nell'ordine %1").arg(orderName(earlier))
               : QStringLiteral("in un nuovo ordine, perché l'ordine %1 %2").arg(orderName(earlier), gone);
    QString text =
        QStringLiteral("%1: %2, %3.").arg(orders::soloCioCheManca, what.join(QStringLiteral(" e ")), where);
    if (const QString apart = notWritten(lacking); !apart.isEmpty())
        text += u' ' + apart;
    if (inPart > 0)
        text += inPart == 1
                    ? QStringLiteral(" La lettura che forse vi è solo in parte resta com'è.")
                    : QStringLiteral(" Le %1 letture che forse vi sono solo in parte restano come sono.")
                          .arg(inPart);
    return text;
}

} // namespace

std::vector<quint64> readingKeys(const std::vector<const Reading *> &taken)
{
    std::vector<quint64> keys;
    keys.reserve(taken.size());
    for (const Reading *r : taken)
        keys.push_back(keyOfValues(r->written, r->writtenQuantity));
    return keys;
}

std::vector<orders::Forma> formsOf(const std::vector<const Reading *> &taken,
                                   const std::vector<quint64> &keys, const std::vector<RoadReadings> &roads)
{
    std::vector<QString> texts;
    texts.reserve(taken.size());
    for (const Reading *r : taken)
        texts.push_back(r->written);
    orders::Forma values{fogliimportati::perValore, keys,
                         [&taken](size_t i) { return shortFormsWritten(*taken[i], i > 0, true); },
                         std::move(texts)};
    // The runs kept by their fields as written, zeros and all, compared by the values of the texts
    // they kept: the quantity as the number it spells, at its place among the input reading's fields.
    orders::Forma written = values;
    written.tipo = fogliimportati::scritte;
    written.modoDi = [&taken](size_t i) { return taken[i]->writtenQuantity; };
    written.chiaveDelTesto = [](const QString &text, int quantityAt) {
        return keyOfValues(text, quantityAt);
    };
    std::vector<orders::Forma> forms{std::move(values), std::move(written)};
    // As each road read them: a road that reads a record as no reading, or reads them as one read
    // before, gives no form of its own.
    const std::vector<RoadReadings> asTaken{{nullptr, taken}};
    for (const RoadReadings &road : roads.empty() ? asTaken : roads) {
        if (road.readings.size() != taken.size() ||
            std::find(road.readings.begin(), road.readings.end(), nullptr) != road.readings.end())
            continue;
        // The forms outlive the roads given.
        const auto read = std::make_shared<const std::vector<const Reading *>>(road.readings);
        const Tracciato *layout = road.layout;
        orders::Forma asRead{fogliimportati::letture,
                             {},
                             [read, layout](size_t i) {
                                 std::vector<quint64> shortKeys;
                                 for (const auto &[key, q] : shortFormsAsRead(*(*read)[i], layout))
                                     shortKeys.push_back(key);
                                 return shortKeys;
                             },
                             {}};
        asRead.breveDiPrima =
            orders::breveLetta([read, layout](size_t i, quint64 key) -> std::optional<double> {
                const std::map<quint64, double> shortForms = shortFormsAsRead(*(*read)[i], layout);
                const auto found = shortForms.find(key);
                return found == shortForms.end() ? std::nullopt : std::optional(found->second);
            });
        // A hundred thousand quantities to try: made once for each reading asked.
        asRead.intere = [read, layout, made = std::make_shared<std::map<size_t, std::vector<quint64>>>()](
                            size_t i) -> const std::vector<quint64> & {
            auto found = made->find(i);
            if (found == made->end())
                found = made->emplace(i, wholeFormsAsRead(*(*read)[i], layout)).first;
            return found->second;
        };
        asRead.chiavi.reserve(read->size());
        for (const Reading *r : *read)
            asRead.chiavi.push_back(keyAsRead(*r, r->quantity));
        const bool before = std::any_of(forms.begin(), forms.end(), [&asRead](const orders::Forma &f) {
            return f.tipo == asRead.tipo && f.chiavi == asRead.chiavi;
        });
        if (!before)
            forms.push_back(std::move(asRead));
    }
    return forms;
}

bool lastCut(const std::vector<const Reading *> &taken, int unendedLine)
{
    return unendedLine > 0 && !taken.empty() && taken.back()->line == unendedLine;
}

size_t Missing::written() const
{
    return size_t(std::count(write.begin(), write.end(), true));
}

namespace {

// The steps of the question: the forms of the runs it reads, each asking the article a reading names
// once; where what the earlier runs lack goes and which of their short forms it completes; what the
// road makes of those lacking; the box's words.

std::vector<orders::Forma> formsAsked(const std::vector<const Reading *> &taken,
                                      const std::vector<quint64> &keys, const std::vector<RoadReadings> &roads,
                                      const RoadNaming &naming, std::vector<std::optional<qint32>> &named)
{
    std::vector<orders::Forma> forms = formsOf(taken, keys, roads);
    // The article each reading names now, looked up once when a run of an earlier version asks it.
    named.assign(taken.size(), std::nullopt);
    for (orders::Forma &form : forms)
        form.articolo = [&taken, &naming, &named](size_t i) {
            if (!named[i])
                named[i] = naming ? naming(*taken[i], false).article : 0;
            return *named[i];
        };
    return forms;
}

// A reading's short form is completed by what the whole one asks beyond it, where it names the
// same article; otherwise it is replaced by the whole one. The short forms left as they are leave
// g.daCompletare.
std::vector<Missing::Completion> completions(Database &db, orders::GiaAcquisito &g,
                                             const std::vector<const Reading *> &taken,
                                             const RoadNaming &naming, bool newOrder)
{
    std::vector<Missing::Completion> complete;
    for (const orders::DaCompletare &d : g.daCompletare) {
        const Reading &whole = *taken[d.lettura];
        bool same = d.soloQuantita || onlyTheQuantityCut(d.scritta, whole);
        if (!same && naming && d.articolo != 0) {
            const Naming n = naming(whole, newOrder);
            same = n.article != 0 && n.article == d.articolo;
        }
        const double rest = whole.quantity - d.breve;
        if (same && rest <= 0)
            continue;
        const bool orderGone = !orders::daInviare(db, d.ordine.anno, d.ordine.numero);
        const bool lineWent = !same && (d.inviata || orderGone);
        // Its line never went: its order was cancelled.
        const bool cancelled =
            lineWent && !d.inviata &&
            orders::statoOrdine(db, d.ordine.anno, d.ordine.numero).value_or(QString()).trimmed() ==
                QLatin1String("A");
        complete.push_back(
            {d.lettura, {d.ordine.anno, d.ordine.numero}, d.riga, d.breve, rest, same, lineWent, cancelled});
    }
    std::erase_if(g.daCompletare, [&complete](const orders::DaCompletare &d) {
        return std::none_of(complete.begin(), complete.end(),
                            [&d](const Missing::Completion &c) { return c.reading == d.lettura; });
    });
    return complete;
}

// What the third answer takes: into the earlier order while it is still to send, the readings no
// order holds (nor may hold), and the short forms completed.
Missing missingOf(Database &db, orders::GiaAcquisito &g, const std::vector<const Reading *> &taken,
                  const RoadNaming &naming)
{
    Missing missing;
    const orders::FoglioImportato &earlier = g.ordini.front().ordine;
    if (orders::daInviare(db, earlier.anno, earlier.numero))
        missing.into = OrderKey{earlier.anno, earlier.numero};
    missing.complete = completions(db, g, taken, naming, !missing.into);
    missing.write.resize(taken.size());
    for (size_t i = 0; i < taken.size(); ++i)
        missing.write[i] = !g.tenute[i] && !g.incerte[i];
    return missing;
}

// The readings lacking as the road that takes them reads them.
Lacking lackingOf(const Missing &missing, const std::vector<const Reading *> &taken, const RoadNaming &naming)
{
    Lacking lacking;
    for (size_t i = 0; i < taken.size(); ++i) {
        if (!missing.write[i])
            continue;
        const Naming n = naming ? naming(*taken[i], !missing.into) : Naming{1, true};
        if (n.writes && n.article != 0)
            ++lacking.written;
        else if (n.leftOut)
            ++lacking.quantity;
        else
            ++lacking.unknown;
    }
    return lacking;
}

// Offered only where it writes something: a reading completed, or one lacking that the road
// writes with its article (a line of a code the catalogue lacks writes no order).
bool writesSome(const Missing &missing, const Lacking &lacking, const std::vector<const Reading *> &taken,
                const RoadNaming &naming)
{
    const auto writes = [&](const Reading &r) {
        if (!naming)
            return true;
        const Naming n = naming(r, !missing.into);
        return n.writes && n.article != 0;
    };
    return lacking.written > 0 ||
           std::any_of(missing.complete.begin(), missing.complete.end(),
                       [&](const Missing::Completion &c) { return c.same || writes(*taken[c.reading]); });
}

// The box: where the readings went, and what each answer writes.
QString questionText(Database &db, const QString &shownPath, const orders::GiaAcquisito &g, size_t readings,
                     const Missing *missing, const Lacking &lacking)
{
    const orders::Nomi nomi{QStringLiteral("lettura"), QStringLiteral("letture"),
                            [](const orders::FoglioImportato &o) {
                                return QStringLiteral("nell'ordine %1 del %2").arg(orderName(o), o.quando);
                            }};
    const orders::FoglioImportato &earlier = g.ordini.front().ordine;
    QString text = QStringLiteral("Il file %1 è già stato acquisito: %2. Acquisirlo di nuovo?\n\n")
                       .arg(shownPath, orders::dove(g, nomi));
    text += readings == 1
                ? QStringLiteral("Sì: acquisisce di nuovo la sua lettura.\n")
                : QStringLiteral("Sì: acquisisce di nuovo tutte le sue %1 letture.\n").arg(readings);
    if (missing)
        text += missingText(*missing, lacking, earlier, orders::nonPiuDaInviare(db, earlier),
                            g.forseInParte.size()) +
                u'\n';
    else if (const QString apart = notWritten(lacking); !apart.isEmpty())
        text += apart + u'\n';
    text += QStringLiteral("No: non acquisisce niente.");
    return text;
}

} // namespace

TakenAgainQuestion takenAgainQuestion(Database &db, const QString &shownPath, const QString &localPath,
                                      const std::vector<const Reading *> &taken,
                                      const std::vector<quint64> &keys, bool cut, const RoadNaming &naming,
                                      const std::vector<RoadReadings> &roads)
{
    std::vector<std::optional<qint32>> named;
    const std::vector<orders::Forma> forms = formsAsked(taken, keys, roads, naming, named);
    orders::GiaAcquisito g =
        orders::giaAcquisito(db, forms, cut, [&localPath] { return files::digestOf(localPath); });
    if (!g.chiede())
        return {};
    Missing missing = missingOf(db, g, taken, naming);
    const Lacking lacking = lackingOf(missing, taken, naming);
    const bool offered = writesSome(missing, lacking, taken, naming);
    TakenAgainQuestion q;
    q.text = questionText(db, shownPath, g, taken.size(), offered ? &missing : nullptr, lacking);
    if (offered)
        q.missing = std::move(missing);
    return q;
}

void recordTaken(Database &db, const QString &shownPath, const QDateTime &quando, const TakenRun &run,
                 const std::vector<NotFound> &notFound, const TargetResult &written)
{
    const std::vector<const Reading *> &taken = run.taken;
    std::set<int> missing;
    for (const NotFound &entry : notFound)
        if (!entry.lineWritten)
            missing.insert(entry.line);
    // The file line of each reading that went into a further order: which one.
    std::map<int, size_t> elsewhere;
    for (size_t o = 0; o < written.othersFileLines.size(); ++o)
        for (const int line : written.othersFileLines[o])
            elsewhere.emplace(line, o + 1);
    // The orders of the run: the one handed over, the further ones, those of the lines completed.
    std::vector<OrderKey> orders{{written.anno, written.numero}};
    for (const qint32 other : written.others)
        orders.push_back({written.anno, other});
    for (const auto &[reading, where] : run.completed)
        if (std::find(orders.begin(), orders.end(), where.first) == orders.end())
            orders.push_back(where.first);
    fogliimportati::Acquisizione kept{fogliimportati::perValore, run.keys, {}, run.leftToRetype, run.cut};
    kept.testi.reserve(taken.size());
    for (const Reading *r : taken)
        kept.testi.push_back(r->written);
    if (!taken.empty())
        kept.ultima = taken.back()->quantity;
    // The order handed over last, as a reader of the orders finds it first.
    for (size_t o = orders.size(); o-- > 0;) {
        kept.nellOrdine.assign(taken.size(), false);
        kept.identita.assign(taken.size(), 0);
        for (size_t i = 0; i < taken.size(); ++i) {
            if (const auto done = run.completed.find(i); done != run.completed.end()) {
                if (done->second.first == orders[o]) {
                    kept.nellOrdine[i] = true;
                    kept.identita[i] = done->second.second;
                }
                continue;
            }
            const int line = taken[i]->line;
            if ((!run.tried.empty() && !run.tried[i]) || missing.count(line))
                continue;
            const auto other = elsewhere.find(line);
            if (other == elsewhere.end() ? o != 0 : other->second != o)
                continue;
            kept.nellOrdine[i] = true;
            if (const auto identity = written.identita.find(line); identity != written.identita.end())
                kept.identita[i] = identity->second;
        }
        orders::registraAcquisizione(db, kept, orders[o].anno, orders[o].numero, shownPath, quando);
    }
}

} // namespace terminals
