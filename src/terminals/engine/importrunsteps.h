#pragma once

#include "readings/tracciato.h"
#include "terminals/engine/readingimport.h"
#include "terminals/engine/takenagain.h"
#include "terminals/engine/targets.h"

#include <map>
#include <optional>
#include <QString>
#include <set>
#include <utility>
#include <vector>

namespace catalogo {
class Catalogo;
} // namespace catalogo

// The run of the reading import as its steps, for the sources that hold them: the file taken,
// read and kept or deleted, and the order's transaction (importrun.cpp); the readings looked up
// and written by the target (importrunlines.cpp); "già acquisito" and its third answer
// (importrunagain.cpp).
namespace terminals::importrun {

// A failure that stops the run at a line of the reading file.
struct LineFailure
{
    QString reason;
};

// The article a reading's code leads to by a layout's ladder of look-ups.
Match climbLadder(const std::vector<LookupStep> &ladder, const Reading &r, catalogo::Catalogo &catalogue);

// One run of the import, as the steps it goes through in turn (runImport, importrun.cpp). A step that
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
    const Tracciato &newOrderLayout() const
    {
        return jobTarget().addsToOrder && m_job.otherLayout ? *m_job.otherLayout : layout();
    }
    // Whether the third answer writes by the window's new order in place of the job's append: what
    // the earlier runs lack goes into a new order, theirs no longer to send.
    bool byNewOrder() const { return m_missing && !m_missing->into && jobTarget().addsToOrder; }
    // The layout the run writes by.
    const Tracciato &writingLayout() const { return byNewOrder() ? newOrderLayout() : layout(); }
    // The reading of the file's record of r (one of m_readings) as the window's other button reads
    // it; r itself where that button reads it by the same layout, and nothing where it reads none.
    const Reading *asOtherButtonReads(const Reading &r);
    // As the window's new order reads it, where the job's target adds to an order: r itself
    // where it reads none.
    const Reading &asNewOrderReads(const Reading &r);
    // What a road reads of a reading, by its target's own look-ups or by its layout's ladder.
    Naming namingOf(const TargetRule &target, const Tracciato &reads, const Reading &r);
    // The bar across a phase: done of total up to the bar's top (the layout's scale when none is
    // given).
    int share(qint64 done, qint64 total) const;
    SourceWorking across() const;
    Lines lookUp(const TargetRule &target, catalogo::Catalogo &catalogue, ProgressCounter &progress,
                 int &shown);
    std::optional<TargetResult> write(const TargetRule &target, Lines &looked, bool completedAny);
    size_t judgeKept();
    // The readings the run writes: the file's, or, for the third answer, those the earlier runs lack.
    const std::vector<Reading> &writing() const { return m_missing ? m_lacking : m_readings; }
    void takeOnlyWhatIsMissing();
    std::map<size_t, std::pair<OrderKey, qint64>> complete();
    // The third answer with no line for the target to write: the readings completed only, those it
    // passes over listed.
    TargetResult completedOnly(const std::map<size_t, std::pair<OrderKey, qint64>> &completed,
                               const TargetRule &target, catalogo::Catalogo &catalogue,
                               ProgressCounter &progress, int &shown);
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
    std::vector<Fate> m_lackingFate; // what the third answer makes of each of m_lacking
    std::set<size_t> m_restsWritten; // readings taken whose rest goes as a reading of its own
    // The order a target makes in place of the job's (the third answer's new order).
    std::optional<OrderTarget> m_order;
    // The file's readings as the window's other button reads them, and the one of each of
    // m_readings (by its index; -1: none), read once when asked.
    std::optional<std::vector<Reading>> m_otherReadings;
    std::vector<qsizetype> m_otherOf;
    int m_current = 0; // the reading file's line at work, for a failure
    bool m_keepFile = false;
};

} // namespace terminals::importrun
