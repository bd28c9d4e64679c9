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
#include <tuple>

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
// once; the earlier order of each group the road writes and where its lines go; what the third
// answer does with each reading, which completions it makes; the box's words, made of that.

std::vector<orders::Forma> formsAsked(const std::vector<const Reading *> &taken,
                                      const std::vector<quint64> &keys,
                                      const std::vector<RoadReadings> &roads, const RoadNaming &naming,
                                      std::vector<std::optional<qint32>> &named)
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

Fate fateOf(const Naming &n)
{
    if (n.leftOut)
        return Fate::Quantity;
    if (!n.writes)
        return Fate::Unknown;
    return n.article != 0 ? Fate::Article : Fate::NotFoundLine;
}

// The earlier orders of the file by the group of lines each holds (the last first of each group),
// and where the third answer writes each group: its earlier order while it is still to send.
struct Earlier
{
    std::vector<std::optional<orders::FoglioImportato>> ofGroup;

    Earlier(const orders::GiaAcquisito &g, const QuestionRoad &road)
    {
        for (const orders::OrdineDelFile &o : g.ordini) {
            const size_t group = road.groupOfOrder ? road.groupOfOrder({o.ordine.anno, o.ordine.numero}) : 0;
            if (ofGroup.size() <= group)
                ofGroup.resize(group + 1);
            if (!ofGroup[group])
                ofGroup[group] = o.ordine;
        }
        if (ofGroup.empty())
            ofGroup.resize(1);
    }
    std::optional<orders::FoglioImportato> of(size_t group) const
    {
        return group < ofGroup.size() ? ofGroup[group] : std::nullopt;
    }
    std::optional<OrderKey> into(Database &db, size_t group) const
    {
        const std::optional<orders::FoglioImportato> o = of(group);
        if (o && orders::daInviare(db, o->anno, o->numero))
            return OrderKey{o->anno, o->numero};
        return std::nullopt;
    }
};

// What the third answer does with the readings no order holds (nor may hold), as the road writes
// them, and the group of each.
void fatesOf(Missing &missing, const orders::GiaAcquisito &g, const std::vector<const Reading *> &taken,
             const RoadNaming &naming)
{
    missing.write.resize(taken.size());
    missing.fate.assign(taken.size(), Fate::Held);
    missing.group.assign(taken.size(), 0);
    for (size_t i = 0; i < taken.size(); ++i) {
        missing.write[i] = !g.tenute[i] && !g.incerte[i];
        if (!missing.write[i])
            continue;
        const Naming n = naming ? naming(*taken[i], !missing.into) : Naming{1, true};
        missing.fate[i] = fateOf(n);
        missing.group[i] = n.group;
    }
}

// A reading's short form is completed by what the whole one asks beyond it, where it names the
// same article; otherwise it is replaced by the whole one, where the road writes a line of that.
// One the road writes none of stays as it is (`leftAsIs`, by what the road makes of it); the short
// forms neither completed nor left so leave g.daCompletare.
void completions(Database &db, orders::GiaAcquisito &g, const std::vector<const Reading *> &taken,
                 const RoadNaming &naming, Missing &missing, std::vector<Fate> &leftAsIs)
{
    const bool newOrder = !missing.into;
    std::set<size_t> kept;
    for (const orders::DaCompletare &d : g.daCompletare) {
        const Reading &whole = *taken[d.lettura];
        const Naming n = naming ? naming(whole, newOrder) : Naming{1, true};
        bool same = d.soloQuantita || onlyTheQuantityCut(d.scritta, whole);
        if (!same && naming && d.articolo != 0)
            same = n.article != 0 && n.article == d.articolo;
        const double rest = whole.quantity - d.breve;
        if (same && rest <= 0)
            continue;
        if (!same && !writesLine(fateOf(n))) {
            leftAsIs.push_back(fateOf(n));
            kept.insert(d.lettura);
            continue;
        }
        const bool orderGone = !orders::daInviare(db, d.ordine.anno, d.ordine.numero);
        const bool lineWent = !same && (d.inviata || orderGone);
        // Its line never went: its order was cancelled.
        const bool cancelled =
            lineWent && !d.inviata &&
            orders::statoOrdine(db, d.ordine.anno, d.ordine.numero).value_or(QString()).trimmed() ==
                QLatin1String("A");
        missing.complete.push_back(
            {d.lettura, {d.ordine.anno, d.ordine.numero}, d.riga, d.breve, rest, same, lineWent, cancelled});
        missing.fate[d.lettura] = same ? Fate::Article : fateOf(n);
        missing.group[d.lettura] = n.group;
        kept.insert(d.lettura);
    }
    std::erase_if(g.daCompletare, [&kept](const orders::DaCompletare &d) { return !kept.count(d.lettura); });
}

// What the third answer takes: into the earlier order of each group while it is still to send, the
// readings no order holds (nor may hold), and the short forms completed.
Missing missingOf(Database &db, orders::GiaAcquisito &g, const Earlier &earlier,
                  const std::vector<const Reading *> &taken, const RoadNaming &naming,
                  std::vector<Fate> &leftAsIs)
{
    Missing missing;
    missing.into = earlier.into(db, 0);
    fatesOf(missing, g, taken, naming);
    completions(db, g, taken, naming, missing, leftAsIs);
    size_t groups = 1;
    for (size_t i = 0; i < taken.size(); ++i)
        if (missing.fate[i] != Fate::Held)
            groups = std::max(groups, missing.group[i] + 1);
    for (size_t k = 1; k < groups; ++k)
        missing.intoFurther.push_back(earlier.into(db, k));
    return missing;
}

// Offered only where it writes a reading with its article or completes one: a run whose lines are
// all of codes the catalogue lacks writes no order.
bool writesSome(const Missing &missing)
{
    for (size_t i = 0; i < missing.fate.size(); ++i)
        if (missing.write[i] && missing.fate[i] == Fate::Article)
            return true;
    return std::any_of(missing.complete.begin(), missing.complete.end(),
                       [&missing](const Missing::Completion &c) {
                           return c.same || missing.fate[c.reading] == Fate::Article;
                       });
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

// How many readings lacking the road passes over: those whose code the catalogue lacks, and those
// it leaves out for their quantity.
struct Apart
{
    size_t unknown = 0;
    size_t quantity = 0;

    // `written`: the third answer is offered, and writes the lines of the codes the catalogue lacks
    // that its road writes; else they are none either.
    void count(Fate f, bool written = true)
    {
        unknown += f == Fate::Unknown || (f == Fate::NotFoundLine && !written);
        quantity += f == Fate::Quantity;
    }
};

Apart apartOf(const Missing &m, const std::vector<Fate> &leftAsIs, bool offered)
{
    Apart apart;
    for (size_t i = 0; i < m.fate.size(); ++i)
        if (m.write[i])
            apart.count(m.fate[i], offered);
    for (const Fate f : leftAsIs)
        apart.count(f);
    return apart;
}

// Those that lack but the third answer cannot write, named apart; empty when none.
QString notWritten(const Apart &a)
{
    QStringList why;
    if (a.unknown > 0)
        why << (a.unknown == 1 ? QStringLiteral("1 ha un codice che l'archivio non ha")
                               : QStringLiteral("%1 hanno un codice che l'archivio non ha").arg(a.unknown));
    if (a.quantity > 0)
        why << (a.quantity == 1
                    ? QStringLiteral("1 ha una quantità che non si acquisisce")
                    : QStringLiteral("%1 hanno una quantità che non si acquisisce").arg(a.quantity));
    if (why.isEmpty())
        return {};
    return QStringLiteral("Delle letture che mancano, %1.").arg(why.join(QStringLiteral(" e ")));
}

// What the third answer writes, as the box says it: each deed counted, and where.
QStringList deeds(const Missing &m)
{
    size_t written = 0;
    size_t notFound = 0;
    for (size_t i = 0; i < m.fate.size(); ++i) {
        written += m.write[i] && m.fate[i] == Fate::Article;
        notFound += m.write[i] && m.fate[i] == Fate::NotFoundLine;
    }
    QStringList what;
    if (written > 0)
        what << QStringLiteral("acquisisce %1 che non %2 in nessun ordine")
                    .arg(readingsWord(written), written == 1 ? QStringLiteral("è") : QStringLiteral("sono"));
    if (notFound > 0)
        what << (written > 0 ? QString() : QStringLiteral("acquisisce ")) +
                    (notFound == 1 ? QStringLiteral("la lettura di un codice che l'archivio non ha, scritta "
                                                    "come articolo non trovato")
                                   : QStringLiteral("le %1 letture di codici che l'archivio non ha, scritte "
                                                    "come articoli non trovati")
                                         .arg(notFound));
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
    return what;
}

// Where the third answer writes: each order it adds to, or the new order of a group, with how many
// of its deeds go there.
QString places(Database &db, const Missing &m, const Earlier &earlier)
{
    // An order it adds to by its key; a new one by its group (after every order).
    std::map<std::tuple<bool, qint32, qint32, size_t>, size_t> counts;
    const auto intoOf = [&m](size_t group) {
        return group == 0                         ? m.into
               : group - 1 < m.intoFurther.size() ? m.intoFurther[group - 1]
                                                  : std::nullopt;
    };
    const auto count = [&](const std::optional<OrderKey> &order, size_t group) {
        ++counts[order ? std::tuple{false, order->anno, order->numero, size_t(0)}
                       : std::tuple{true, qint32(0), qint32(0), group}];
    };
    for (size_t i = 0; i < m.fate.size(); ++i)
        if (m.write[i] && writesLine(m.fate[i]))
            count(intoOf(m.group[i]), m.group[i]);
    for (const Missing::Completion &c : m.complete) {
        // A line still to send takes the rest; else it goes with those lacking.
        if (c.same && orders::daInviare(db, c.order.anno, c.order.numero))
            count(c.order, 0);
        else
            count(intoOf(m.group[c.reading]), m.group[c.reading]);
    }
    QStringList where;
    for (const auto &[place, n] : counts) {
        const auto &[isNew, anno, numero, group] = place;
        QString words;
        if (!isNew)
            words = QStringLiteral("nell'ordine %1/%2").arg(numero).arg(anno);
        else if (const std::optional<orders::FoglioImportato> o = earlier.of(group))
            words = QStringLiteral("in un nuovo ordine, perché l'ordine %1 %2")
                        .arg(orderName(*o), orders::nonPiuDaInviare(db, *o));
        else
            words = QStringLiteral("in un nuovo ordine");
        where << (counts.size() == 1 ? words : QStringLiteral("%1 %2").arg(n).arg(words));
    }
    if (where.size() == 1)
        return QStringLiteral(", ") + where.front();
    const QString last = where.takeLast();
    return QStringLiteral(": ") + where.join(QStringLiteral(", ")) + QStringLiteral(" e ") + last;
}

// The third answer's line; `inPart`: the readings an order holds perhaps only in part, which it
// leaves as they are.
QString missingText(Database &db, const Missing &m, const Earlier &earlier, const Apart &apart, size_t inPart)
{
    QString text =
        QStringLiteral("%1: %2%3.")
            .arg(orders::soloCioCheManca, deeds(m).join(QStringLiteral(" e ")), places(db, m, earlier));
    if (const QString words = notWritten(apart); !words.isEmpty())
        text += u' ' + words;
    if (inPart > 0)
        text += inPart == 1
                    ? QStringLiteral(" La lettura che forse vi è solo in parte resta com'è.")
                    : QStringLiteral(" Le %1 letture che forse vi sono solo in parte restano come sono.")
                          .arg(inPart);
    return text;
}

// Why the file cannot be added again whole to the order the road adds to; empty while it can.
QString notAgain(Database &db, const QuestionRoad &road, size_t readings)
{
    if (!road.addsTo)
        return {};
    const std::optional<QString> why = orders::nonPrende(db, road.addsTo->anno, road.addsTo->numero);
    if (!why)
        return {};
    return (readings == 1 ? QStringLiteral("Di nuovo la sua lettura non si può aggiungere")
                          : QStringLiteral("Di nuovo tutte le sue %1 letture non si possono aggiungere")
                                .arg(readings)) +
           QStringLiteral(": l'ordine %1/%2 %3.").arg(road.addsTo->numero).arg(road.addsTo->anno).arg(*why);
}

// The box: where the readings went, and what each answer offered writes.
QString questionText(const QString &shownPath, const orders::GiaAcquisito &g, size_t readings,
                     const QString &cannotAgain, const QString &third, const QString &apart)
{
    const orders::Nomi nomi{
        QStringLiteral("lettura"), QStringLiteral("letture"), [](const orders::FoglioImportato &o) {
            // A run kept without its time (made by a tool) names none.
            return o.quando.isEmpty() ? QStringLiteral("nell'ordine %1").arg(orderName(o))
                                      : QStringLiteral("nell'ordine %1 del %2").arg(orderName(o), o.quando);
        }};
    QString text =
        QStringLiteral("Il file %1 è già stato acquisito: %2.").arg(shownPath, orders::dove(g, nomi));
    if (cannotAgain.isEmpty())
        text += QStringLiteral(" Acquisirlo di nuovo?");
    else if (!third.isEmpty())
        text += QStringLiteral(" Acquisire solo ciò che manca?");
    text += QStringLiteral("\n\n");
    if (cannotAgain.isEmpty())
        text += readings == 1
                    ? QStringLiteral("Sì: acquisisce di nuovo la sua lettura.\n")
                    : QStringLiteral("Sì: acquisisce di nuovo tutte le sue %1 letture.\n").arg(readings);
    else
        text += cannotAgain + u'\n';
    if (!third.isEmpty())
        text += third + u'\n';
    else if (!apart.isEmpty())
        text += apart + u'\n';
    if (cannotAgain.isEmpty() || !third.isEmpty())
        text += QStringLiteral("No: non acquisisce niente.");
    else
        text.chop(1);
    return text;
}

} // namespace

TakenAgainQuestion takenAgainQuestion(Database &db, const QString &shownPath, const QString &localPath,
                                      const std::vector<const Reading *> &taken,
                                      const std::vector<quint64> &keys, bool cut, const QuestionRoad &road)
{
    std::vector<std::optional<qint32>> named;
    const std::vector<orders::Forma> forms = formsAsked(taken, keys, road.roads, road.naming, named);
    orders::GiaAcquisito g =
        orders::giaAcquisito(db, forms, cut, [&localPath] { return files::digestOf(localPath); });
    if (!g.chiede())
        return {};
    const Earlier earlier(g, road);
    std::vector<Fate> leftAsIs;
    Missing missing = missingOf(db, g, earlier, taken, road.naming, leftAsIs);
    const bool offered = writesSome(missing);
    const Apart apart = apartOf(missing, leftAsIs, offered);
    TakenAgainQuestion q;
    const QString cannotAgain = notAgain(db, road, taken.size());
    q.all = cannotAgain.isEmpty();
    q.text =
        questionText(shownPath, g, taken.size(), cannotAgain,
                     offered ? missingText(db, missing, earlier, apart, g.forseInParte.size()) : QString(),
                     notWritten(apart));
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
