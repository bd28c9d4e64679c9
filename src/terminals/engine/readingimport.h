#pragma once

#include <optional>

#include "core/orderkey.h"
#include "platform/db/takeninput.h"
#include "readings/readings.h"
#include "readings/tracciato.h"

#include <functional>
#include <map>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

class Database;

namespace orders {
struct Intestazione;
struct Line;
} // namespace orders

namespace catalogo {
class Catalogo;
} // namespace catalogo

namespace catalogo::holders {
class Search;
} // namespace catalogo::holders

// The import that turns a reading source into orders: the readings of the layout, each looked up
// by the layout's ladder, written by the job's order target in one durable transaction. A reading
// file that the deletion rule takes is set aside before it is read and deleted only after the
// commit; the readings that give no line come back as lists.
namespace terminals {

using namespace readings;

// The header values of the new order.
struct OrderTarget
{
    qint32 anno = 0;
    qint32 numero = 0; // proposal: the next free number is taken when it is gone by then
    QDate data;
    qint32 cliente = 1;
    QString dsccliente;
    QString codlis;
    qint16 codsede = 0; // the current delivery site, for a target that writes it (the store names it)
    QDate oggi;         // the day of the import, for the targets whose lines carry it

    // Takes the customer, price list, site and day of the session's header (orders::intestazione).
    void intesta(const orders::Intestazione &valori);
};

// What happens to the reading source after a complete import.
struct DeletionRule
{
    QString name;
    bool takesFile = true; // set aside before reading, deleted after the commit
    bool operator==(const DeletionRule &other) const { return takesFile == other.takesFile; }

    static const DeletionRule DeleteFileRead;
    static const DeletionRule Keep; // a terminal program's database, a workbook that stays
};

// The rows a source gives, or why it gives none.
struct SourceRows
{
    enum class Status
    {
        Read,
        Missing,
        Failed
    };
    Status status = Status::Failed;
    std::vector<Record> rows;
    // Lines that hold UTF-8 and the code page in one text: no reading of them keeps its fields in
    // place, so the layout never reads them (their text as it can best be shown).
    std::vector<Record> bothEncodings;
    // The last row is a text line without its line end (nor a Ctrl-Z after it): a transfer may
    // have cut it.
    bool lastRowUnended = false;
    QString error;
};

// How far a source's read of its input is (done of total), told at bounded intervals: a long read
// (a large sheet, a large table) keeps the window alive through it. May be empty.
using SourceWorking = std::function<void(qint64 done, qint64 total)>;

// A reading source: the rows of the file at a local path, as the layout asks for them.
struct ReadingSource
{
    QString name;
    std::function<SourceRows(const QString &localPath, const Tracciato &layout, const SourceWorking &working)>
        read;
};

struct NotFound
{
    enum class Kind
    {
        Barcode, // no article code could be found for the code
        Article  // the article code is not in `articolo`
    };
    Kind kind = Kind::Barcode;
    double quantity = 0;
    QString code; // the code as the report shows it
    int line = 0;
    QString raw;          // the record as read
    QString quantityText; // the quantity as read
    QString description;  // what another program's catalogue says of the code, when asked
    // The reading still gave a line (of the article 999999).
    bool lineWritten = false;
    // No code was read: code holds the record as read.
    bool codeIsRecord = false;
    // Why the record is no reading, when the reading layer listed it so.
    Damage damage = Damage::None;
    // Whether code is a number read from the code field, which a report may draw as a barcode.
    bool drawable() const;
};

// The lines the run made, ready for an order target.
struct TargetInput
{
    const OrderTarget &order;
    std::vector<orders::Line> &lines;
    const std::vector<int> &fileLines;    // the reading-file line of each order line
    std::function<void(int fileLine)> at; // tells which file line is being written (for failures)
    // Every reading of the run, for a target that works the readings itself (the append, a line
    // of every reading).
    const std::vector<Reading> *readings = nullptr;
    // The target's way through its work (the readings it looks up, the lines it writes or merges):
    // done of total, for the bar; each phase fills it again.
    std::function<void(size_t done, size_t total)> working;
    // The order the lines go into in place of the one the target makes or names (the readings an
    // earlier run lacked, into its order): a new order's lines follow its last line.
    std::optional<OrderKey> into = std::nullopt;
    // The orders that take the lines of a target's further orders in their place (by group, from
    // 1; none: a new order), and whether the lines are what an earlier run lacked: then an order
    // that would get no line is neither made nor handed over.
    std::vector<std::optional<OrderKey>> intoFurther = {};
    bool lacking = false;

    // Every reading of the run; none where it handed the target none.
    const std::vector<Reading> &allReadings() const;
};
// The codes a target that looks the readings up itself seeks inside the barcodes (`seeks` of the
// run's readings; none without it), found together while the search lives; `done` of the readings
// tells the window it is alive.
catalogo::holders::Search
seekTogether(Database &db, const TargetInput &in,
             const std::function<std::vector<QString>(const std::vector<Reading> &)> &seeks,
             const size_t &done);
struct TargetResult
{
    qint32 anno = 0;
    qint32 numero = 0; // the order handed over
    int righe = 0;
    std::vector<qint32> others; // further orders the target made
    // The reading-file lines of each further order's lines, in the order of `others`: the
    // readings that went into it, not into the order handed over.
    std::vector<std::vector<int>> othersFileLines;
    // The orders the target made, the first first (not those it added to).
    std::vector<qint32> made;
    // The readings not found as the target judged them, when it looked them up itself.
    std::optional<std::vector<NotFound>> notFound;
    int written = 0; // readings that gave a line or added to one
    // The identity of the line each reading-file line went into or added to.
    std::map<int, qint64> identita;
    // Notes the identity of each line written beside its reading-file line.
    void noteLines(const std::vector<orders::Line> &lines, const std::vector<int> &fileLines);
};
// What a road reads of a reading: the article its look-ups find (0: none the catalogue holds), and
// whether the reading writes a line (a road that writes a line of every reading writes one of an
// article not found too).
struct Naming
{
    qint32 article = 0;
    bool writes = false;
    bool leftOut = false; // passed over for its quantity (listed, no line)
    // The order, among those the road writes, its line goes into (a split by the article's type; 0:
    // the first).
    size_t group = 0;
};

// Writes the lines inside the import's transaction; throws on failure (the run rolls back).
struct TargetRule
{
    QString name;
    std::function<TargetResult(Database &, TargetInput &)> apply;
    // The target looks each reading up itself (the append, a line of every reading): the run
    // makes no lines by the layout's ladder for it.
    bool readsItself = false;
    // What a target that looks readings up itself reads of one, as it would write it.
    std::function<Naming(Database &, catalogo::Catalogo &, const Reading &)> names;
    // The target adds to the order the job names, never a new one ("Aggiunge a Ordine").
    bool addsToOrder = false;
    // A target that writes a run into several orders (a split by the article's type): the group of
    // an article's line (0: the first order, k: its k-th further one), and the group whose lines an
    // order it wrote before holds (0: the first's, or none told). Unset: one order.
    std::function<size_t(Database &, qint32 article)> groupOf;
    std::function<size_t(Database &, const OrderKey &)> groupOfOrder;
    explicit operator bool() const { return bool(apply); }
};
// A target's refusal of the whole run that no line of the file caused (the order to add to is gone
// or sent): nothing is written, and the message names no line.
struct RunRefused
{
    QString reason;
};

// The clerk's answers to "già acquisito": the whole file again, only what the earlier runs lack (the
// readings in no order, a cut reading completed), or nothing.
enum class TakeAgain
{
    All,
    Missing,
    None
};
// The answers the question offers besides "No": the whole file again where it can be taken (not
// when the order it adds to takes nothing more), only what the earlier runs lack where that writes
// something. Neither: the clerk is told, and nothing is taken.
struct TakeAgainOffer
{
    bool all = true;
    bool missing = false;
};

// Points of a run that an observer is told of (the kill test stops the run there).
enum class ImportStage
{
    Taken,    // the reading file is aside and about to be read
    Committed // the order is committed, the file not yet deleted
};

struct ImportJob
{
    const Tracciato *layout = nullptr;
    QString localPath; // the reading source on this machine
    QString shownPath; // its name as messages show it
    OrderTarget order;
    DeletionRule deletion = DeletionRule::DeleteFileRead;
    const ReadingSource *source = nullptr; // nullptr: the text file of the layout
    const TargetRule *target = nullptr;    // nullptr: a new order
    // The order a target that adds to one adds to, as the window names it before its own checks:
    // the file taken again whole ("Sì") is offered only while that order takes lines.
    std::optional<OrderKey> addsTo;
    // The bar's position after each reading that moves it: the layout's rule, or the share of the
    // readings read where the rule's step comes to nothing.
    std::function<void(int)> progress;
    // The bar's position, on the layout's scale, across each phase of the work (the read of the
    // source, the readings the target looks up itself, the lines it writes or merges): each phase
    // fills it again, up to workingTop.
    std::function<void(int)> working;
    // The top of the bar that working fills; 0: the layout's scale. A layout whose scale is a fixed
    // step ("3 a reading") would leave the bar still at the bottom of the window's bar.
    int workingTop = 0;
    std::function<void(ImportStage)> stage;
    // Asked, with the question's text, when the same content already went into an order that is
    // still there, offering those answers. Unset: it is not taken again.
    std::function<TakeAgain(const QString &question, TakeAgainOffer offered)> again;
    // Where the target adds to an order ("Aggiunge a Ordine"): the window's new order, which takes
    // what the earlier runs lack when their order is no longer to send (nullptr: a plain new order).
    const TargetRule *newTarget = nullptr;
    // The layout the window's other button reads the file by (nullptr: none, or the job's): an
    // earlier version kept a run as the button that took it read it; the append's new order reads by it.
    const Tracciato *otherLayout = nullptr;
    // Called once the file is to be taken, after that question: the window's own questions and
    // checks. False stops the run, nothing written and the file in its place.
    std::function<bool()> proceed;
    // The session's clock when the clerk started the run: the time the run is kept with, which the
    // question of a file taken again names.
    QDateTime quando;
};

struct ImportOutcome
{
    enum class Status
    {
        Done,
        FileMissing,
        Failed,
        // The readings already went into an order and the clerk did not want them again, or the
        // window's own checks stopped the run: nothing written, the file in its place.
        Declined
    };
    Status status = Status::Failed;
    qint32 anno = 0;
    qint32 numero = 0;
    int righe = 0;   // line number of the last order line written (numero_riga)
    int letture = 0; // the file's readings the run took
    std::vector<qint32> others;
    std::vector<qint32> made; // the orders made, not those added to
    std::vector<NotFound> notFound;
    // Readings left out for a zero, blank or non-numeric quantity: the user is told of them.
    std::vector<NotFound> skipped;
    // Lines of the file that the layout could not read as readings (code: the line as read).
    std::vector<NotFound> refused;
    // Lines of the file in two encodings at once, not read (code: the line as shown).
    std::vector<NotFound> bothEncodings;
    // Records that lack part of a field their layout reads (a fixed record that ends inside one,
    // wherever it stands and whatever its line end; a separated one without one): cut by a
    // transfer or damaged, not read (code: the record as read).
    std::vector<NotFound> cut;
    int lastLine = 0; // the last line of the file, which a transfer may have cut
    // The line of a separated layout's last reading, read though it has no line end (0: none).
    int unendedLine = 0;
    // Lines listed that the clerk must type again (not read, or a quantity that is no whole
    // number): the file stays in its place with them.
    bool toRetype = false;
    bool fileDeleted = false;
    // The file read is one a stopped run left aside, read before a newer file of its name, which
    // waits for the next run.
    bool fromEarlierRun = false;
    // The file was left to the clerk after the commit, for lines to type again or an unended last
    // reading.
    bool fileKept = false;
    // Where the run left the file to the clerk: declined at the question whether to take it again,
    // kept, or stopped short and not back under its name. Unset when the run did not leave it so.
    std::optional<TakenInput::Left> left;
    // Failed: the file line and the reason; nothing was written and the file is kept. A run that
    // found no reading in the catalogue still lists them in notFound.
    int failedLine = 0;
    QString reason;
    // What the clerk is told beside the lines written: a cut reading's short form the run could not
    // give back from its line, and why.
    QStringList notes;

    bool done() const { return status == Status::Done; }
    // The message of a failed run, naming the file and the line, and where the file waits when it
    // could not go back under its name.
    QString failureMessage(const QString &shownPath) const;
    // The message listing the skipped readings (a quantity missing, or with a fraction), the
    // lines not read and a last reading that may be cut; empty when there are none.
    QString skippedMessage() const;
    // The message listing the readings not found, for a run that prints no report; empty when none.
    QString notFoundMessage() const;
    // The notes, one a paragraph; empty when there are none.
    QString notesMessage() const;
    // The message naming the file read when a stopped run left it aside; empty otherwise.
    QString earlierRunMessage(const QString &shownPath) const;
    // The message saying where the file the run left to the clerk stands, by the name the system
    // shows; empty when the run did not leave it so.
    QString leftMessage(const QString &shownPath) const;
};

// The readings of a source's rows, before any is looked up, and the rows that give none listed in
// the outcome (refused by the layout, of two encodings, lacking part of a field, a separated last
// line without its end): the one check of every road from a reading file to readings.
std::vector<Reading> readingsOfRows(const Tracciato &layout, const SourceRows &rows, ImportOutcome &out);

// Runs the import on the main database: the steps of ImportRun in turn (importrun::runImport): the
// file taken aside, decoded and checked, "già acquisito" asked and its third answer taken
// (importrunagain.cpp), the readings looked up and written (importrunlines.cpp), the file kept or
// deleted, the readings recorded, the file of a run stopped short put back. Never throws.
ImportOutcome importReadings(Database &db, const ImportJob &job);

} // namespace terminals
