#include "terminals/engine/importrun.h"

#include "database/barcodeholders.h"
#include "database/catalogue.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/db/takeninput.h"
#include "platform/files/errorlog.h"
#include "readings/rules.h"
#include "terminals/engine/importrunsteps.h"
#include "terminals/engine/sources.h"
#include "terminals/engine/takenagain.h"

#include <algorithm>
#include <map>
#include <optional>

namespace terminals::importrun {

using namespace readings;

QString shownRecord(const QString &text)
{
    constexpr qsizetype longest = 200;
    const QString shown = text.trimmed();
    return shown.size() > longest ? shown.left(longest) + QChar(0x2026) : shown;
}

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
        // The third answer gives the target only what it decided to write a line of.
        const bool anyToWrite =
            m_missing ? std::any_of(m_lackingFate.begin(), m_lackingFate.end(), writesLine)
                      : std::any_of(writing().begin(), writing().end(),
                                    [this](const Reading &r) { return !leftOut(r, writingLayout()); });
        std::optional<TargetResult> written;
        if (m_missing && !anyToWrite && !completed.empty()) {
            written = completedOnly(completed, target, catalogue, progress, shown);
        } else {
            Lines looked = lookUp(target, catalogue, progress, shown);
            written = write(target, looked, !completed.empty());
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
        recordTaken(m_db, m_job.shownPath, m_job.quando, run, m_out.notFound, *written);
        m_out.letture = int(m_taken.size());
        tx.commit();
        m_out.anno = written->anno;
        m_out.numero = written->numero;
        m_out.righe = written->righe;
        m_out.others = written->others;
        m_out.made = written->made;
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
