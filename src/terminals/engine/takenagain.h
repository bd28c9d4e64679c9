#pragma once

#include "core/orderkey.h"
#include "orders/acquisizioni.h"
#include "readings/tracciato.h"
#include "terminals/engine/readingimport.h"

#include <map>
#include <optional>
#include <QString>
#include <vector>

class Database;

// A reading file is known by its readings, each by what its terminal wrote (its record's code and
// quantity fields as written, before any rule of the button that reads it), in their order, not by
// its bytes: the same readings saved again with a mark at the start or other line ends, taken by
// either button of a window, a file kept for a line the clerk then mended in an editor, a
// terminal's readings taken again with more after them, or only their first ones, or cut anywhere
// by a transfer, are the file that went into an order.
namespace terminals {

using namespace readings;

// A key of each reading by what its terminal wrote (Reading::written), in order.
std::vector<quint64> readingKeys(const std::vector<const Reading *> &taken);

// The forms in which the question reads the runs kept: the readings as their terminal wrote them
// (`keys`: readingKeys), with the short forms a cut leaves of each; and as the road that read them
// made them (barcode, article, quantity and unit), the form in which earlier versions kept theirs.
std::vector<orders::Forma> formsOf(const std::vector<const Reading *> &taken,
                                   const std::vector<quint64> &keys);

// Whether the last reading taken is the one read from a last line without its line end (its
// line, 0: none): a transfer may have cut it to a short form of its own.
bool lastCut(const std::vector<const Reading *> &taken, int unendedLine);

// The caption of the question's third answer.
inline const QString soloCioCheManca = QStringLiteral("Solo ciò che manca");

// What the third answer takes: each reading of the file that no order holds, and each reading an
// earlier run took only the short form of, completed, into the earlier order while it is still to
// send, else into a new order. A short form cut inside its quantity gives its line the rest (a line
// already sent: the rest as a line of its own); one cut inside a code named another product, or
// none: it is given back from its line (unless the line went) and the whole reading is written.
struct Missing
{
    std::vector<bool> write; // by reading taken
    struct Completion
    {
        size_t reading = 0; // among those taken
        OrderKey order;
        qint64 line = 0;          // the line's identity
        double shortForm = 0;     // what the short form gave the line
        double rest = 0;          // what the line lacks of the whole reading
        bool quantityCut = false; // the short form lacks only part of the quantity
    };
    std::vector<Completion> complete;
    std::optional<OrderKey> into;
    size_t written() const;
};

// The question for a file whose readings already went into orders still there, naming how many of
// them went into which order and how many are new, and what each answer writes; empty when none
// did. `localPath`: the file as read, whose bytes name it in the rows of an older version. `cut`:
// the last reading may be cut.
struct TakenAgainQuestion
{
    QString text;
    // What the third answer takes; none when the earlier runs lack nothing (it is not offered).
    std::optional<Missing> missing;
};
TakenAgainQuestion takenAgainQuestion(Database &db, const QString &shownPath, const QString &localPath,
                                      const std::vector<const Reading *> &taken,
                                      const std::vector<quint64> &keys, bool cut);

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
// lines it left for the clerk to type again, and whether its last reading may be cut. In the run's
// transaction.
void recordTaken(Database &db, const QString &shownPath, const TakenRun &run,
                 const std::vector<NotFound> &notFound, const TargetResult &written);

} // namespace terminals
