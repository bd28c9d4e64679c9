#include "terminals/engine/importrun.h"

#include "database/barcodeholders.h"
#include "database/catalogue.h"
#include "orders/linetotal.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/db/takeninput.h"
#include "platform/files/errorlog.h"
#include "platform/files/readfile.h"
#include "platform/vb/currency.h"
#include "platform/vb/vb.h"
#include "readings/damage.h"
#include "readings/readingtext.h"
#include "readings/rules.h"
#include "terminals/engine/sources.h"
#include "terminals/engine/takenagain.h"
#include "terminals/engine/targets.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <QDir>
#include <QFile>
#include <set>

namespace terminals::importrun {

using namespace readings;

QString shownRecord(const QString &text)
{
    constexpr qsizetype longest = 200;
    const QString shown = text.trimmed();
    return shown.size() > longest ? shown.left(longest) + QChar(0x2026) : shown;
}

namespace {

// A failure that stops the run at a line of the reading file.
struct LineFailure
{
    QString reason;
};

Match climbLadder(const std::vector<LookupStep> &ladder, const Reading &r, catalogo::Catalogo &catalogue)
{
    Match m;
    m.article = r.articleCode;
    for (const LookupStep &step : ladder)
        step.apply(m, r, catalogue);
    return m;
}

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

// One run of the import, as the steps it goes through in turn (runImport below). A step that
// ends the run returns false, the run's outcome left in `outcome()`.
class ImportRun
{
public:
    ImportRun(Database &db, const ImportJob &job) : m_db(db), m_job(job) {}
    ImportRun(const ImportRun &) = delete;
    ImportRun &operator=(const ImportRun &) = delete;

    bool takeAside(bool &earlier);
    bool decode();
    void check();
    bool askTakenAgain();
    bool writeOrder();
    void keepOrDelete();
    void putBack();
    ImportOutcome outcome() { return std::move(m_out); }

private:
    // The order lines of the readings looked up, and the reading file's line of each (for messages).
    struct Lines
    {
        std::vector<orders::Line> lines;
        std::vector<int> fileLines;
    };

    const Tracciato &layout() const { return *m_job.layout; }
    const TargetRule &jobTarget() const { return m_job.target ? *m_job.target : targets::newOrder(); }
    const TargetRule &newOrderTarget() const
    {
        return m_job.newTarget ? *m_job.newTarget : targets::newOrder();
    }
    const Tracciato &newOrderLayout() const { return m_job.newLayout ? *m_job.newLayout : layout(); }
    // Whether the third answer writes by the window's new order in place of the job's append: what
    // the earlier runs lack goes into a new order, theirs no longer to send.
    bool byNewOrder() const { return m_missing && !m_missing->into && jobTarget().addsToOrder; }
    // The layout the run writes by.
    const Tracciato &writingLayout() const { return byNewOrder() ? newOrderLayout() : layout(); }
    // The reading of the file's record of r (one of m_readings) as the window's new order reads it.
    const Reading &asNewOrderReads(const Reading &r);
    // What a road reads of a reading, by its target's own look-ups or by its layout's ladder.
    Naming namingOf(const TargetRule &target, const Tracciato &reads, const Reading &r);
    // The bar across a phase: done of total up to the bar's top (the layout's scale when none is
    // given).
    int share(qint64 done, qint64 total) const;
    SourceWorking across() const;
    Lines lookUp(const TargetRule &target, catalogo::Catalogo &catalogue, ProgressCounter &progress,
                 int &shown);
    std::optional<TargetResult> write(const TargetRule &target, Lines &looked);
    size_t judgeKept();
    // The readings the run writes: the file's, or, for the third answer, those the earlier runs lack.
    const std::vector<Reading> &writing() const { return m_missing ? m_lacking : m_readings; }
    void takeOnlyWhatIsMissing();
    std::map<size_t, std::pair<OrderKey, qint64>> complete();
    const TargetRule &chosenTarget();

    Database &m_db;
    const ImportJob &m_job;
    ImportOutcome m_out;
    std::optional<TakenInput> m_input;
    QString m_readPath;
    SourceRows m_rows;
    std::vector<Reading> m_readings;
    std::vector<const Reading *> m_taken; // into m_readings
    std::vector<quint64> m_takenKeys;
    // The third answer: what it takes, and the readings it writes (copies of the file's).
    std::optional<Missing> m_missing;
    std::vector<Reading> m_lacking;
    std::set<size_t> m_restsWritten; // readings taken whose rest goes as a reading of its own
    // The order a target makes in place of the job's (the third answer's new order).
    std::optional<OrderTarget> m_order;
    // The file's readings as the window's new order reads them, and the one of each of m_readings
    // (by its index; -1: none), read once when asked.
    std::optional<std::vector<Reading>> m_newReadings;
    std::vector<qsizetype> m_newOf;
    int m_current = 0; // the reading file's line at work, for a failure
    bool m_keepFile = false;
};

int ImportRun::share(qint64 done, qint64 total) const
{
    const qint64 scale = m_job.workingTop > 0 ? m_job.workingTop : layout().progress.scale;
    return int(done * scale / total);
}

SourceWorking ImportRun::across() const
{
    return [this](qint64 done, qint64 total) {
        if (m_job.working && total > 0)
            m_job.working(share(std::min(done, total), total));
    };
}

// 1. A file that is deleted after the import is taken aside first: what a terminal writes under
// its name meanwhile waits for the next run, and a taken file is never imported twice.
bool ImportRun::takeAside(bool &earlier)
{
    if (!m_job.layout) {
        m_out.status = ImportOutcome::Status::FileMissing;
        return false;
    }
    m_readPath = m_job.localPath;
    if (!m_job.deletion.takesFile)
        return true;
    m_input.emplace(TakenInput::take(m_db, m_job.localPath, TakenInput::Kind::Adds));
    if (m_input->status() == TakenInput::Status::Missing) {
        m_out.status = ImportOutcome::Status::FileMissing;
        return false;
    }
    if (!m_input->taken()) {
        // The system's own words (in English) go to the log, not to the user.
        appendErrorLog(m_db.logFile(), m_job.localPath, m_input->detail());
        // The database's refusal names the database, not the file.
        m_out.reason =
            m_input->status() == TakenInput::Status::DatabaseRefused
                ? m_input->reason()
                : QStringLiteral("il file non si può spostare per la lettura: ") + m_input->reason();
        return false;
    }
    m_readPath = m_input->path();
    earlier = m_input->fromEarlierRun();
    if (m_job.stage)
        m_job.stage(ImportStage::Taken);
    return true;
}

// 2. The file's rows through the layout's source, and their readings by its record rules: the
// records refused or cut are listed.
bool ImportRun::decode()
{
    // The window is served before each long step of the run: the read, the look-ups, the write.
    if (m_job.working)
        m_job.working(0);
    const ReadingSource &source = m_job.source ? *m_job.source : sources::textFile();
    m_rows = source.read(m_readPath, layout(), across());
    if (m_rows.status == SourceRows::Status::Missing) {
        m_out.status = ImportOutcome::Status::FileMissing;
        return false;
    }
    if (m_rows.status == SourceRows::Status::Failed) {
        m_out.reason = m_rows.error;
        return false;
    }
    m_readings = readingsOfRows(layout(), m_rows, m_out);
    return true;
}

// 3. The readings the run takes, those it leaves out for their quantity aside, and their keys:
// the file is known by them.
void ImportRun::check()
{
    m_taken.reserve(m_readings.size());
    for (const Reading &r : m_readings)
        if (!leftOut(r, layout()))
            m_taken.push_back(&r);
    m_takenKeys = readingKeys(m_taken);
}

// 4. Readings that already went into an order still there are taken again only when the clerk
// says so, before the window asks anything of its own.
bool ImportRun::askTakenAgain()
{
    try {
        // The road that would take what the earlier runs lack: the button's, or the window's new
        // order where their order is no longer to send. Its codes sought inside the barcodes are
        // found together at its first look-up.
        std::optional<catalogo::holders::Search> search;
        const RoadNaming naming = [this, &search](const Reading &r, bool newOrder) {
            const bool swap = newOrder && jobTarget().addsToOrder;
            const TargetRule &target = swap ? newOrderTarget() : jobTarget();
            const Tracciato &reads = swap ? newOrderLayout() : layout();
            const Reading &read = swap ? asNewOrderReads(r) : r;
            if (!search)
                search.emplace(m_db,
                               target.readsItself
                                   ? std::vector<QString>{}
                                   : lookup::codesSought(reads.ladder, swap && m_newReadings ? *m_newReadings
                                                                                             : m_readings));
            return namingOf(target, reads, read);
        };
        TakenAgainQuestion question =
            takenAgainQuestion(m_db, m_job.shownPath, m_readPath, m_taken, m_takenKeys,
                               lastCut(m_taken, m_out.unendedLine), naming);
        search.reset();
        const TakeAgain answer = question.text.isEmpty() ? TakeAgain::All
                                 : m_job.again ? m_job.again(question.text, question.missing.has_value())
                                               : TakeAgain::None;
        const bool declined =
            answer == TakeAgain::None || (answer == TakeAgain::Missing && !question.missing);
        if (answer == TakeAgain::Missing && question.missing)
            m_missing = std::move(question.missing);
        if (!declined && !(m_job.proceed && !m_job.proceed())) {
            if (m_missing)
                takeOnlyWhatIsMissing();
            return true;
        }
        m_out = ImportOutcome{};
        m_out.status = ImportOutcome::Status::Declined;
        // Declined, it must not come first again before a newer file of its name. Stopped by the
        // window's checks, it was not declined: it comes first again at the next try.
        if (declined)
            m_out.left = m_input ? m_input->leave() : TakenInput::Left{TakenInput::Left::Where::InPlace, {}};
        return false;
    } catch (const std::exception &e) {
        m_out = ImportOutcome{};
        m_out.reason = QString::fromLocal8Bit(e.what());
        return false;
    }
}

// 5. Looks the readings up, has the target write them, judges whether the file is kept and
// records the readings beside the orders written, in one transaction: the catalogue cannot change
// under the run, and a run that fails writes nothing.
bool ImportRun::writeOrder()
{
    if (m_job.working)
        m_job.working(0);
    ProgressCounter progress(layout().progress, int(m_rows.rows.size()), int(m_readings.size()));
    try {
        Transaction tx(m_db);
        // The connection's own: what the look-ups inside the barcodes read of an article serves the
        // line's read of it.
        catalogo::Catalogo &catalogue = catalogo::catalogoDi(m_db);
        const TargetRule &target = chosenTarget();
        int shown = 0; // the bar's last position
        // The codes the ladder looks for inside the barcodes, found together; a long pass over the
        // barcodes keeps the bar where it is, and the window alive.
        const catalogo::holders::Search search(m_db,
                                               target.readsItself
                                                   ? std::vector<QString>{}
                                                   : lookup::codesSought(writingLayout().ladder, writing()),
                                               [this, &shown] {
                                                   if (m_job.working)
                                                       m_job.working(shown);
                                               });
        // The third answer: the readings completed in their lines first; the rest of one whose line
        // cannot take it goes with the readings lacking.
        const std::map<size_t, std::pair<OrderKey, qint64>> completed =
            m_missing ? complete() : std::map<size_t, std::pair<OrderKey, qint64>>{};
        const bool anyToWrite = std::any_of(writing().begin(), writing().end(), [this](const Reading &r) {
            return !leftOut(r, writingLayout());
        });
        std::optional<TargetResult> written;
        if (m_missing && !anyToWrite) {
            // Only readings completed: nothing for the target to write.
            written.emplace();
            const OrderKey &order = completed.begin()->second.first;
            written->anno = order.anno;
            written->numero = order.numero;
            written->righe = orders::ultimaRiga(m_db, order.anno, order.numero);
            written->written = int(completed.size());
        } else {
            Lines looked = lookUp(target, catalogue, progress, shown);
            written = write(target, looked);
        }
        if (!written)
            return false;
        const size_t leftToRetype = judgeKept();
        // Kept or not, its readings went into the orders written: noted with them.
        TakenRun run{m_taken,   m_takenKeys,       {},
                     completed, int(leftToRetype), lastCut(m_taken, m_out.unendedLine)};
        if (m_missing) {
            run.tried = m_missing->write;
            for (const size_t i : m_restsWritten)
                run.tried[i] = true;
        }
        recordTaken(m_db, m_job.shownPath, run, m_out.notFound, *written);
        tx.commit();
        m_out.anno = written->anno;
        m_out.numero = written->numero;
        m_out.righe = written->righe;
        m_out.others = written->others;
    } catch (const RunRefused &f) {
        m_out = ImportOutcome{};
        m_out.reason = f.reason;
        return false;
    } catch (const LineFailure &f) {
        m_out = ImportOutcome{};
        m_out.failedLine = m_current;
        m_out.reason = f.reason;
        return false;
    } catch (const std::exception &e) {
        m_out = ImportOutcome{};
        m_out.failedLine = m_current;
        m_out.reason = QString::fromLocal8Bit(e.what());
        return false;
    }
    m_out.status = ImportOutcome::Status::Done;
    if (m_job.stage)
        m_job.stage(ImportStage::Committed);
    return true;
}

// 4a. The third answer takes the file's readings that no order holds, and lists again those it
// leaves out for their quantity (lines to type again, in no order either): as the road that writes
// them reads them.
void ImportRun::takeOnlyWhatIsMissing()
{
    std::set<const Reading *> lacking;
    for (size_t i = 0; i < m_taken.size(); ++i)
        if (m_missing->write[i])
            lacking.insert(m_taken[i]);
    for (const Reading &r : m_readings) {
        const Reading &read = byNewOrder() ? asNewOrderReads(r) : r;
        if (leftOut(read, writingLayout()) || lacking.count(&r))
            m_lacking.push_back(read);
    }
}

// 5. (the third answer) Each reading an earlier run took only the short form of, that form naming
// the reading's article: its line, in an order still to send, takes the rest (the store splits a
// line already sent); otherwise the rest goes as a reading of its own with those lacking, the whole
// reading where its line is gone. A short form of another article is given back from its line unless it
// went, and the whole reading goes with those lacking; a refusal the box could not foresee (the
// line sent meanwhile) is told. The line that holds each reading completed, by reading taken.
std::map<size_t, std::pair<OrderKey, qint64>> ImportRun::complete()
{
    std::map<size_t, std::pair<OrderKey, qint64>> completed;
    for (const Missing::Completion &c : m_missing->complete) {
        const bool toSend = orders::daInviare(m_db, c.order.anno, c.order.numero);
        const Reading &taken = *m_taken[c.reading];
        Reading whole = byNewOrder() ? asNewOrderReads(taken) : taken;
        if (c.same) {
            if (const std::optional<qint64> line =
                    toSend ? orders::completaRiga(m_db, c.order.anno, c.order.numero, c.line, c.rest)
                           : std::nullopt) {
                completed[c.reading] = {c.order, *line};
                continue;
            }
            // The order went: the rest as a line of its own; the line is gone: the whole reading.
            if (!toSend)
                whole.quantity = c.rest;
        } else if (toSend && !c.lineWent) {
            try {
                orders::togliLettura(m_db, c.order.anno, c.order.numero, c.line, c.shortForm);
            } catch (const orders::Refused &refused) {
                m_out.notes << QStringLiteral("Riga %1 del file: la parte della lettura interrotta resta "
                                              "nell'ordine %2/%3 e la lettura intera è stata acquisita. %4")
                                   .arg(taken.line)
                                   .arg(c.order.numero)
                                   .arg(c.order.anno)
                                   .arg(QString::fromUtf8(refused.what()));
            }
        }
        m_lacking.push_back(std::move(whole));
        m_restsWritten.insert(c.reading);
    }
    return completed;
}

// The target the run writes with: the job's, or, for the third answer whose earlier order is no
// longer to send, where the job's adds to an order, the window's new order under the next number.
const TargetRule &ImportRun::chosenTarget()
{
    if (!byNewOrder())
        return jobTarget();
    m_order = m_job.order;
    m_order->numero = 0;
    return newOrderTarget();
}

const Reading &ImportRun::asNewOrderReads(const Reading &r)
{
    const std::less<const Reading *> before;
    const bool ofTheFile = !m_readings.empty() && !before(&r, m_readings.data()) &&
                           before(&r, m_readings.data() + m_readings.size());
    if (!m_job.newLayout || m_job.newLayout == m_job.layout || !ofTheFile)
        return r;
    const size_t at = size_t(&r - m_readings.data());
    if (!m_newReadings) {
        // The readings of each record by both layouts, met by the record's line and their order in it.
        ImportOutcome scratch;
        m_newReadings = readingsOfRows(*m_job.newLayout, m_rows, scratch);
        std::map<std::pair<int, int>, qsizetype> byPlace;
        std::map<int, int> seen;
        for (qsizetype i = 0; i < qsizetype(m_newReadings->size()); ++i) {
            const int line = (*m_newReadings)[size_t(i)].line;
            byPlace.emplace(std::pair{line, seen[line]++}, i);
        }
        seen.clear();
        m_newOf.reserve(m_readings.size());
        for (const Reading &read : m_readings) {
            const auto found = byPlace.find({read.line, seen[read.line]++});
            m_newOf.push_back(found == byPlace.end() ? -1 : found->second);
        }
    }
    const qsizetype other = m_newOf[at];
    return other < 0 ? r : (*m_newReadings)[size_t(other)];
}

Naming ImportRun::namingOf(const TargetRule &target, const Tracciato &reads, const Reading &r)
{
    if (leftOut(r, reads))
        return {};
    catalogo::Catalogo &catalogue = catalogo::catalogoDi(m_db);
    if (target.readsItself)
        return target.names ? target.names(m_db, catalogue, r) : Naming{0, !r.zeroCode};
    if (!r.lookedUp())
        return {};
    const Match m = climbLadder(reads.ladder, r, catalogue);
    if (m.article == 0 || !catalogue.perRiga(m.article, m.letto))
        return {};
    return {m.article, true};
}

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

// 5b. The target writes the lines (a new order, the append, a split by type). A run that wrote
// nothing ends here, the file kept: the readings unknown to the catalogue are all handed back, so
// that the clerk learns every one of them at once.
std::optional<TargetResult> ImportRun::write(const TargetRule &target, Lines &looked)
{
    TargetInput in{m_order ? *m_order : m_job.order,          looked.lines, looked.fileLines,
                   [this](int line) { m_current = line; },    &writing(),   across(),
                   m_missing ? m_missing->into : std::nullopt};
    TargetResult written = target.apply(m_db, in);
    if (written.notFound)
        m_out.notFound = *written.notFound;
    if (written.written == 0) {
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

// 5c. Lines the clerk must type again (a reading listed without its quantity among them, whatever
// its terminal wrote there) stay in the file, which stays in its place: so does a last reading
// that may be cut. A file kept is not noted as imported: were the run cut after the commit, the
// next one puts it back in its place as well. How many lines are left to type again.
size_t ImportRun::judgeKept()
{
    const size_t leftToRetype =
        m_out.skipped.size() + m_out.cut.size() + m_out.refused.size() + m_out.bothEncodings.size();
    m_out.toRetype = leftToRetype > 0;
    m_keepFile = m_out.toRetype || m_out.unendedLine > 0;
    if (m_input && !m_keepFile)
        m_input->record();
    return leftToRetype;
}

// 6. After the commit, the file taken aside is kept where the clerk finds it to type its lines
// again (never hidden aside, never over a newer file), or deleted.
void ImportRun::keepOrDelete()
{
    if (m_input && m_keepFile) {
        m_out.left = m_input->leave();
        m_out.fileKept = true;
    } else if (m_input) {
        m_out.fileDeleted = m_input->finish();
    }
}

// 7. A run that stopped short puts its file back; one that cannot go back is told where it waits.
void ImportRun::putBack()
{
    if (!m_input)
        return;
    if (const TakenInput::Left back = m_input->giveBack(); back.where != TakenInput::Left::Where::InPlace)
        m_out.left = back;
}

} // namespace

ImportOutcome runImport(Database &db, const ImportJob &job, bool &earlier)
{
    ImportRun run(db, job);
    if (run.takeAside(earlier) && run.decode()) {
        run.check();
        if (run.askTakenAgain() && run.writeOrder())
            run.keepOrDelete();
    }
    run.putBack();
    return run.outcome();
}

} // namespace terminals::importrun
