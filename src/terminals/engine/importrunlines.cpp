#include "terminals/engine/importrunsteps.h"

#include "database/catalogue.h"
#include "orders/linetotal.h"
#include "orders/orderstore.h"
#include "platform/vb/currency.h"
#include "platform/vb/vb.h"
#include "readings/damage.h"
#include "readings/readingtext.h"
#include "terminals/engine/importrun.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace terminals::importrun {

using namespace readings;

Match climbLadder(const std::vector<LookupStep> &ladder, const Reading &r, catalogo::Catalogo &catalogue)
{
    Match m;
    m.article = r.articleCode;
    for (const LookupStep &step : ladder)
        step.apply(m, r, catalogue);
    return m;
}

namespace {

NotFound entryOf(NotFound::Kind kind, const Reading &r)
{
    NotFound entry{kind, r.quantity, r.shown, r.line, r.raw, r.quantityText};
    entry.codeIsRecord = r.shownIsRecord;
    return entry;
}

// An article field the line cannot do without.
template <typename T> T required(const std::optional<T> &field, const char *name, qint32 article)
{
    if (!field)
        throw LineFailure{
            QStringLiteral("l'articolo %1 non ha il campo %2").arg(article).arg(QLatin1String(name))};
    return *field;
}

orders::Line orderLine(const catalogo::Articolo &a, const QString &lineBarcode, double quantity)
{
    orders::Line line;
    line.articoli = a.codart;
    line.descrizione = vb::fixed(required(a.desart, "desart", a.codart), 35);
    line.unitam = vb::fixed(required(a.umart, "umart", a.codart), 2);
    line.imballo = required(a.imbart, "imbart", a.codart);
    // przart is a single; the line carries it as a 4-decimal currency amount.
    line.prezzo = Currency::fromDouble(vb::toSingle(required(a.przart, "przart", a.codart)));
    line.iva = vb::cLng(required(a.ivart, "ivart", a.codart));
    line.quantita = quantity;
    line.colli = orders::pezziRiga(quantity, line.imballo);
    line.totrig = orders::totale::pezzi(quantity, line.imballo, line.prezzo);
    line.eanrig = lineBarcode;
    return line;
}

// A run that gave no line: why, told by the first line of the file that gave none.
// Whether the file holds nothing but blank lines: no reading, nothing to list of it.
bool blankLinesOnly(const ImportOutcome &out, const std::vector<Reading> &readings)
{
    const auto blank = [](const auto &entry) { return entry.raw.trimmed().isEmpty(); };
    const auto allBlank = [&blank](const auto &list) { return std::all_of(list.begin(), list.end(), blank); };
    return allBlank(out.skipped) && allBlank(out.refused) && allBlank(out.bothEncodings) &&
           allBlank(out.cut) && allBlank(readings);
}

LineFailure nothingRead(const ImportOutcome &out, const std::vector<Reading> &readings, int &line)
{
    if (blankLinesOnly(out, readings)) {
        line = 0;
        return {QStringLiteral("Il file non contiene letture.")};
    }
    const NotFound *first = nullptr;
    QString why;
    const auto considerOne = [&](const NotFound &entry, const QString &reason) {
        // A blank line tells nothing of why the file could not be read.
        const bool better = !first || (first->raw.trimmed().isEmpty() && !entry.raw.trimmed().isEmpty()) ||
                            (entry.line < first->line && !entry.raw.trimmed().isEmpty());
        if (better) {
            first = &entry;
            why = reason;
        }
    };
    const auto consider = [&](const std::vector<NotFound> &entries, const QString &reason) {
        for (const NotFound &entry : entries)
            considerOne(entry, reason);
    };
    consider(out.notFound, QStringLiteral("codice non trovato in archivio"));
    for (const NotFound &entry : out.skipped)
        considerOne(entry, hasFraction(entry.quantityText)
                               ? QStringLiteral("quantità non intera")
                               : QStringLiteral("quantità mancante o non valida"));
    consider(out.refused, QStringLiteral("non è una lettura di questo terminalino"));
    consider(out.bothEncodings, bothEncodingsReason());
    for (const NotFound &entry : out.cut)
        considerOne(entry, damageReason(entry.damage));
    // A target that lists nothing wrote only lines of articles the catalogue lacks. Taken last, so
    // that a line the lists above name keeps their own reason.
    const auto told = std::find_if(readings.begin(), readings.end(),
                                   [](const Reading &r) { return !r.raw.trimmed().isEmpty(); });
    const NotFound firstReading =
        readings.empty()
            ? NotFound{}
            : entryOf(NotFound::Kind::Barcode, told != readings.end() ? *told : readings.front());
    if (out.notFound.empty() && !readings.empty())
        considerOne(firstReading, QStringLiteral("codice non trovato in archivio"));
    if (!first) {
        line = 0;
        return {QStringLiteral("Il file non contiene letture.")};
    }
    for (const Reading &r : readings) {
        if (r.line == first->line && !r.codeValid)
            why = QStringLiteral("codice non valido");
    }
    line = first->line;
    return {QStringLiteral("Nessuna lettura si può acquisire dal file; la prima riga rifiutata (%1) è:\n%2")
                .arg(why, shownRecord(first->raw))};
}

} // namespace

// 5a. Each reading the run takes by the layout's ladder of look-ups, as an order line; those it
// leaves out and those not found are listed. A target that reads the readings itself gets none.
ImportRun::Lines ImportRun::lookUp(const TargetRule &target, catalogo::Catalogo &catalogue,
                                   ProgressCounter &progress, int &shown)
{
    Lines looked;
    const std::vector<Reading> &readings = writing();
    looked.lines.reserve(readings.size());
    looked.fileLines.reserve(readings.size());
    size_t done = 0;
    for (const Reading &r : readings) {
        m_current = r.line;
        const int position = progress.advance();
        // A rule whose step rounds to nothing for so many readings would leave the bar still.
        shown = progress.step() == 0 ? share(qint64(++done), qint64(readings.size())) : position;
        if (m_job.progress)
            m_job.progress(shown);
        if (leftOut(r, writingLayout())) {
            m_out.skipped.push_back(entryOf(NotFound::Kind::Barcode, r));
            continue;
        }
        if (!r.lookedUp()) {
            m_out.notFound.push_back(entryOf(NotFound::Kind::Barcode, r));
            continue;
        }
        if (target.readsItself)
            continue;
        const Match m = climbLadder(writingLayout().ladder, r, catalogue);
        if (m.article == 0) {
            m_out.notFound.push_back(entryOf(NotFound::Kind::Barcode, r));
            continue;
        }
        const auto article = catalogue.perRiga(m.article, m.letto);
        if (!article) {
            m_out.notFound.push_back(entryOf(NotFound::Kind::Article, r));
            // The barcode the code led to tells the article better than the code as read.
            if (m.lineBarcodeSet && !m.lineBarcode.trimmed().isEmpty())
                m_out.notFound.back().code = m.lineBarcode;
            continue;
        }
        if (looked.lines.size() == size_t(std::numeric_limits<qint16>::max()))
            throw LineFailure{
                QStringLiteral("l'ordine non può avere più di %1 righe: dividere il file in più "
                               "file da acquisire uno alla volta")
                    .arg(looked.lines.size())};
        orders::Line line = orderLine(*article, m.lineBarcode, r.quantity);
        line.articoli = m.article;
        if (!r.unit.isEmpty())
            line.unitam = vb::fixed(r.unit, 2);
        line.bdator = m_job.order.data;
        looked.lines.push_back(std::move(line));
        looked.fileLines.push_back(r.line);
    }
    return looked;
}

// 5a'. The third answer whose readings lacking give no line (the catalogue lacks their codes, or
// their quantity is passed over): the readings completed are all it writes, the others listed as
// the look-ups list them.
TargetResult ImportRun::completedOnly(const std::map<size_t, std::pair<OrderKey, qint64>> &completed,
                                      const TargetRule &target, catalogo::Catalogo &catalogue,
                                      ProgressCounter &progress, int &shown)
{
    lookUp(target, catalogue, progress, shown);
    if (target.readsItself)
        for (size_t i = 0; i < m_lacking.size(); ++i)
            if (m_lackingFate[i] == Fate::Unknown && m_lacking[i].lookedUp())
                m_out.notFound.push_back(entryOf(NotFound::Kind::Barcode, m_lacking[i]));
    TargetResult written;
    const OrderKey &order = completed.begin()->second.first;
    written.anno = order.anno;
    written.numero = order.numero;
    written.righe = orders::ultimaRiga(m_db, order.anno, order.numero);
    written.written = int(completed.size());
    return written;
}

// 5b. The target writes the lines (a new order, the append, a split by type). A run that wrote
// nothing ends here, the file kept: the readings unknown to the catalogue are all handed back, so
// that the clerk learns every one of them at once.
std::optional<TargetResult> ImportRun::write(const TargetRule &target, Lines &looked, bool completedAny)
{
    TargetInput in{m_order ? *m_order : m_job.order,          looked.lines, looked.fileLines,
                   [this](int line) { m_current = line; },    &writing(),   across(),
                   m_missing ? m_missing->into : std::nullopt};
    if (m_missing) {
        in.intoFurther = m_missing->intoFurther;
        in.lacking = true;
    }
    TargetResult written = target.apply(m_db, in);
    if (written.notFound)
        m_out.notFound = *written.notFound;
    // The third answer's readings completed are written whatever else it wrote.
    if (written.written == 0 && !completedAny) {
        const LineFailure why = nothingRead(m_out, writing(), m_current);
        std::vector<NotFound> unknown = std::move(m_out.notFound);
        if (blankLinesOnly(m_out, writing()))
            unknown.clear();
        // Nor is any line of the missing article that a target would have written for them.
        for (NotFound &entry : unknown)
            entry.lineWritten = false;
        m_out = ImportOutcome{};
        m_out.failedLine = m_current;
        m_out.reason = why.reason;
        m_out.notFound = std::move(unknown);
        return std::nullopt;
    }
    m_current = 0;
    return written;
}

} // namespace terminals::importrun
