#pragma once

#include "core/orderkey.h"
#include "orders/acquisizioni.h"
#include "readings/tracciato.h"
#include "terminals/engine/readingimport.h"

#include <functional>
#include <map>
#include <optional>
#include <QString>
#include <vector>

class Database;

// A reading file is known by its readings, each by the values its terminal wrote (its record's code
// and quantity fields as written, the quantity as the number it spells, before any rule of the
// button that reads it), in their order, not by its bytes: the same readings saved again with a mark
// at the start or other line ends, taken by either button of a window, a file kept for a line the
// clerk then mended in an editor, a terminal's readings taken again with more after them, or only
// their first ones, or cut anywhere by a transfer, are the file that went into an order.
namespace terminals {

using namespace readings;

// A key of each reading by the values its terminal wrote (Reading::written, its quantity as the
// number it spells: "0004" and "4" are one), in order.
std::vector<quint64> readingKeys(const std::vector<const Reading *> &taken);

// The readings taken as a road reads them: its layout, and its reading of the record of each one
// taken, in their order.
struct RoadReadings
{
    const Tracciato *layout = nullptr;
    std::vector<const Reading *> readings;
};

// The forms in which the question reads the runs kept: the readings by their values (`keys`:
// readingKeys), with the short forms a cut leaves of each; the same for the runs kept before by
// their fields as written, zeros and all, each compared by the values of the texts it kept; and as
// a road that read them made them (barcode,
// article, quantity and unit), the form in which earlier versions kept theirs: as each of `roads`
// reads them (the window's buttons: an earlier version kept a run as the button that took it read
// it), or, none given, as they were taken.
std::vector<orders::Forma> formsOf(const std::vector<const Reading *> &taken,
                                   const std::vector<quint64> &keys,
                                   const std::vector<RoadReadings> &roads = {});

// Whether the last reading taken is the one read from a last line without its line end (its
// line, 0: none): a transfer may have cut it to a short form of its own.
bool lastCut(const std::vector<const Reading *> &taken, int unendedLine);

// What the third answer does with a reading of the file, as the road that takes it writes it: one
// decision, which the box's words count and the run writes.
enum class Fate
{
    Held,         // an order holds it, or may hold it: nothing
    Article,      // a line of its article
    NotFoundLine, // a line of an article the catalogue lacks ("Articolo non Trovato"), as the road writes one
    Unknown,      // its code names no article the catalogue has: listed, no line
    Quantity,     // passed over for its quantity: listed, no line
};
inline bool writesLine(Fate f)
{
    return f == Fate::Article || f == Fate::NotFoundLine;
}

// What the third answer takes: each reading of the file that no order holds, and each reading an
// earlier run took only the short form of, completed, into the earlier order while it is still to
// send, else into a new order (a road that splits its lines into orders by group: each group into
// the earlier order of that group, else a new one). A short form that names the whole reading's
// article (its code, any of its barcodes, or the record's own article code the ladder falls back
// to), whatever field the cut lost, gives its line the rest, wherever the line is (a line already
// sent: the rest as a line of its own; its order no longer to send: the rest into the new order).
// One of another article, or none, is given back from its line and the whole reading written; a
// line that went keeps it, and the box says so. One whose whole reading the road writes no line of
// stays as it is.
struct Missing
{
    std::vector<bool> write;   // by reading taken: no order holds it, nor may hold it
    std::vector<Fate> fate;    // by reading taken
    std::vector<size_t> group; // by reading taken: the order among those the road writes
    struct Completion
    {
        size_t reading = 0; // among those taken
        OrderKey order;
        qint64 line = 0;        // the line's identity
        double shortForm = 0;   // what the short form gave the line
        double rest = 0;        // what the line lacks of the whole reading
        bool same = false;      // the short form names the whole reading's article: the line takes the rest
        bool lineWent = false;  // of another article, its line went: it stays as it went
        bool cancelled = false; // its line never went: its order was cancelled, where it stays
    };
    std::vector<Completion> complete;
    std::optional<OrderKey> into;                     // the first group's order
    std::vector<std::optional<OrderKey>> intoFurther; // each further group's, from 1
    size_t written() const;
};

// What the road that takes what the earlier runs lack reads of a reading: the window's button, or,
// `newOrder`, the window's new order where the earlier order is no longer to send.
using RoadNaming = std::function<Naming(const Reading &, bool newOrder)>;

// The road the question asks for: what it reads of a reading (`naming`; unset: every reading a line
// of an article), the window's buttons as they read the file, the one taking it first (formsOf),
// the group of an order it wrote before (unset: the first), and the order it adds the file to,
// where it adds to one ("Sì" is offered only while that order takes lines).
struct QuestionRoad
{
    RoadNaming naming;
    std::vector<RoadReadings> roads;
    std::function<size_t(const OrderKey &)> groupOfOrder;
    std::optional<OrderKey> addsTo;
};

// The question for a file whose readings already went into orders still there, naming how many of
// them went into which order (with its year) and how many are new, and what each answer writes;
// empty when none did. `localPath`: the file as read, whose bytes name it in the rows of an older
// version. `cut`: the last reading may be cut. The third answer is offered only when it writes a
// reading of an article on the road that takes it, or completes one; it writes nothing of a
// reading an order perhaps holds (an earlier version's run kept too little to tell), which the box
// names.
struct TakenAgainQuestion
{
    QString text;
    bool all = true; // "Sì" is offered
    // What the third answer takes; none when it would write nothing (it is not offered).
    std::optional<Missing> missing;
};
TakenAgainQuestion takenAgainQuestion(Database &db, const QString &shownPath, const QString &localPath,
                                      const std::vector<const Reading *> &taken,
                                      const std::vector<quint64> &keys, bool cut,
                                      const QuestionRoad &road = {});

// What a run took, as it is kept beside each order it wrote.
struct TakenRun
{
    const std::vector<const Reading *> &taken;
    const std::vector<quint64> &keys; // readingKeys
    // Whether each reading taken went to the target (empty: every one).
    std::vector<bool> tried;
    // The readings completed in their own lines: the order and the identity of the line that holds
    // each now, by reading taken.
    std::map<size_t, std::pair<OrderKey, qint64>> completed;
    int leftToRetype = 0;
    bool cut = false;
};

// Keeps, beside each order the run wrote, the readings it took (their keys and texts), which of
// them went into that order (a reading not found went into none) and into which line, how many
// lines it left for the clerk to type again, and whether its last reading may be cut; `quando`, the
// session's time of the run. In the run's transaction.
void recordTaken(Database &db, const QString &shownPath, const QDateTime &quando, const TakenRun &run,
                 const std::vector<NotFound> &notFound, const TargetResult &written);

} // namespace terminals
