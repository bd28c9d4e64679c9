#include "terminals/engine/targets.h"

#include "database/barcodeholders.h"
#include "database/catalogue.h"
#include "orders/linetotal.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/vb/vb.h"

#include <limits>
#include <map>
#include <QSqlQuery>
#include <set>
#include <stdexcept>

namespace terminals::targets {

using namespace readings;

namespace {

orders::Header headerOf(const OrderTarget &order)
{
    orders::Header h;
    h.anno = order.anno;
    h.numero = order.numero;
    h.dataor = order.data;
    h.cliente = order.cliente;
    h.dsccliente = vb::fixed(order.dsccliente, 35);
    h.codlis = vb::fixed(order.codlis, 2);
    h.fl3ts = QStringLiteral("I");
    h.fl1ts = QString(); // the import gives no kind of goods; the editor then shows none
    return h;
}

// Writes a new order of the lines (or, `into` given, adds them after that order's last line), and
// notes the line each reading-file line went into (`noted`: the lines' reading-file lines, where
// `fileLines` tells a failure none).
qint32 writeNew(Database &db, orders::Header header, std::vector<orders::Line> lines,
                const std::vector<int> &fileLines, TargetInput &in, TargetResult &r,
                const std::optional<OrderKey> &into, const std::vector<int> *noted = nullptr)
{
    if (in.at)
        in.at(fileLines.empty() ? 0 : fileLines.front());
    if (into) {
        std::vector<qint64> identities;
        orders::appendLines(db, into->anno, into->numero, lines, {}, &identities);
        for (size_t i = 0; i < lines.size() && i < identities.size(); ++i)
            lines[i].identita = identities[i];
        r.noteLines(lines, noted ? *noted : fileLines);
        return into->numero;
    }
    orders::OrderDraft draft;
    draft.header = std::move(header);
    draft.lines = std::move(lines);
    size_t written = 0;
    const size_t total = draft.lines.size();
    orders::writeOrder(db, draft, [&] {
        ++written;
        if (in.at)
            in.at(written < fileLines.size() ? fileLines[written] : 0);
        if (in.working)
            in.working(written, total);
    });
    r.noteLines(draft.lines, noted ? *noted : fileLines);
    return draft.header.numero;
}

} // namespace

const TargetRule &newOrder()
{
    static const TargetRule rule{QStringLiteral("new order"), [](Database &db, TargetInput &in) {
                                     TargetResult r;
                                     r.anno = in.into ? in.into->anno : in.order.anno;
                                     r.righe = int(in.lines.size());
                                     r.written = r.righe;
                                     r.numero = writeNew(db, headerOf(in.order), std::move(in.lines),
                                                         in.fileLines, in, r, in.into);
                                     if (in.into)
                                         r.righe = orders::ultimaRiga(db, r.anno, r.numero);
                                     else
                                         r.made.push_back(r.numero);
                                     return r;
                                 }};
    return rule;
}

namespace {

// An article's type (articolo.tipart read as a number).
int typeOf(Database &db, qint32 article)
{
    return int(vb::val(
        db.scalar(QStringLiteral("SELECT tipart FROM articolo WHERE codart = ?"), {article}).toString()));
}

// The group of a type: 0 the first order, k the k-th of the types split.
size_t groupOfType(const std::vector<int> &types, int type)
{
    const auto it = std::find(types.begin(), types.end(), type);
    return it == types.end() ? 0 : size_t(it - types.begin()) + 1;
}

} // namespace

TargetRule newOrderSplitByType(const std::vector<int> &types)
{
    TargetRule rule{
        QStringLiteral("new order split by article type"), [types](Database &db, TargetInput &in) {
            // The lines of each group: the first order's, then each type's.
            std::vector<std::vector<orders::Line>> lines(types.size() + 1);
            std::vector<std::vector<int>> fileLines(types.size() + 1);
            for (size_t i = 0; i < in.lines.size(); ++i) {
                orders::Line &line = in.lines[i];
                const int type = typeOf(db, line.articoli);
                line.bflag1 = type;
                const size_t group = groupOfType(types, type);
                lines[group].push_back(std::move(line));
                fileLines[group].push_back(in.fileLines[i]);
            }
            TargetResult r;
            r.anno = in.into ? in.into->anno : in.order.anno;
            r.written = int(in.lines.size());
            bool handed = false;
            for (size_t group = 0; group < lines.size(); ++group) {
                // The first order is written even without lines; what an earlier run lacked makes
                // no order of none, nor hands one over.
                if (lines[group].empty() && (group > 0 || in.lacking))
                    continue;
                const std::optional<OrderKey> into = group == 0 ? in.into
                                                     : group - 1 < in.intoFurther.size()
                                                         ? in.intoFurther[group - 1]
                                                         : std::nullopt;
                orders::Header h = headerOf(in.order);
                h.fl1ts = QStringLiteral("1"); // the split's orders all carry the kind 1
                if (handed)
                    h.numero = 0; // the next free number
                const size_t count = lines[group].size();
                qint32 numero = 0;
                if (!handed) {
                    numero = writeNew(db, h, std::move(lines[group]), fileLines[group], in, r, into);
                    r.anno = into ? into->anno : in.order.anno;
                    r.numero = numero;
                    r.righe = into ? orders::ultimaRiga(db, into->anno, numero) : int(count);
                    handed = true;
                } else {
                    const std::vector<int> none;
                    numero = writeNew(db, h, std::move(lines[group]), none, in, r, into, &fileLines[group]);
                    r.others.push_back(numero);
                    r.othersFileLines.push_back(std::move(fileLines[group]));
                }
                if (!into)
                    r.made.push_back(numero);
            }
            return r;
        }};
    rule.groupOf = [types](Database &db, qint32 article) { return groupOfType(types, typeOf(db, article)); };
    // A further order holds lines of its type alone, each carrying it.
    rule.groupOfOrder = [types](Database &db, const OrderKey &o) {
        QSqlQuery q =
            db.exec(QStringLiteral(
                        "SELECT DISTINCT coalesce(bflag1, 0) FROM movimenti WHERE bannoc = ? AND bnumer = ?"),
                    {o.anno, o.numero});
        std::set<int> seen;
        while (q.next())
            seen.insert(int(q.value(0).toDouble()));
        return seen.size() == 1 ? groupOfType(types, *seen.begin()) : size_t(0);
    };
    return rule;
}

TargetRule datedToday(TargetRule target)
{
    // What it reads and where it writes stay the target's.
    TargetRule dated = target;
    dated.name = target.name + QStringLiteral(", lines of today");
    dated.apply = [apply = std::move(target.apply)](Database &db, TargetInput &in) {
        for (orders::Line &line : in.lines)
            line.bdator = in.order.oggi;
        return apply(db, in);
    };
    return dated;
}

TargetRule newOrderEveryReading(const QString &name, LinesOfRun linesOfRun, bool withSite, CodesSought seeks)
{
    TargetRule rule{
        name, [linesOfRun, seeks = std::move(seeks), withSite](Database &db, TargetInput &in) {
            catalogo::Catalogo catalogue(db);
            const LineOfReading lineOf = linesOfRun(db);
            const std::vector<Reading> &readings = in.allReadings();
            size_t done = 0;
            const catalogo::holders::Search search = seekTogether(db, in, seeks, done);
            std::vector<orders::Line> lines;
            std::vector<int> fileLines;
            std::vector<NotFound> notFound;
            int written = 0;
            for (const Reading &r : readings) {
                if (in.at)
                    in.at(r.line);
                if (in.working)
                    in.working(++done, readings.size());
                // Line numbers are 16-bit in the order table.
                if (lines.size() == size_t(std::numeric_limits<qint16>::max()))
                    throw std::runtime_error(QStringLiteral("l'ordine non può avere più di %1 righe")
                                                 .arg(lines.size())
                                                 .toStdString());
                // A quantity refused is listed by the run, never written as 0.
                if (!r.quantityValid)
                    continue;
                // A code of zeros names no article, not even the missing one.
                if (r.zeroCode) {
                    notFound.push_back(
                        {NotFound::Kind::Barcode, r.quantity, r.shown, r.line, r.raw, r.quantityText});
                    continue;
                }
                ReadingLine made = lineOf(catalogue, r, in.order);
                // A line of an article the catalogue lacks is written, but reads nothing.
                if (!made.notFound && catalogue.haArticolo(made.line.articoli, {.tenuto = made.articleHeld}))
                    ++written;
                // Listed, it still gave its line: the line holds the reading.
                if (made.notFound)
                    notFound.push_back({*made.notFound, r.quantity, r.shown, r.line, r.raw, r.quantityText,
                                        QString(), true});
                lines.push_back(std::move(made.line));
                fileLines.push_back(r.line);
            }
            orders::Header header = headerOf(in.order);
            if (withSite)
                header.codsede = in.order.codsede;
            TargetResult result;
            result.anno = in.into ? in.into->anno : in.order.anno;
            result.righe = int(lines.size());
            result.written = written;
            result.numero = writeNew(db, std::move(header), std::move(lines), fileLines, in, result, in.into);
            if (in.into)
                result.righe = orders::ultimaRiga(db, result.anno, result.numero);
            else
                result.made.push_back(result.numero);
            result.notFound = std::move(notFound);
            return result;
        }};
    // Its own look-ups stand for the run's: the run makes no line of the layout's ladder for it.
    rule.readsItself = true;
    // Every reading of a quantity gives a line, found or not.
    rule.names = [linesOfRun](Database &db, catalogo::Catalogo &catalogue, const Reading &r) {
        if (!r.quantityValid || r.zeroCode)
            return Naming{.leftOut = !r.quantityValid};
        const ReadingLine made = linesOfRun(db)(catalogue, r, OrderTarget{});
        const bool held =
            !made.notFound && catalogue.haArticolo(made.line.articoli, {.tenuto = made.articleHeld});
        return Naming{held ? made.line.articoli : 0, true};
    };
    return rule;
}

} // namespace terminals::targets
