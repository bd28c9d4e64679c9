#pragma once

#include "readings/tracciato.h"
#include "terminals/engine/readingimport.h"

#include <QString>
#include <vector>

class Database;

// A reading file is known by its readings, the code and quantity of each in their order, not by its
// bytes: the same readings saved again with a mark at the start or other line ends, a file kept
// for a line the clerk then mended in an editor, a terminal's readings taken again with more after
// them, or only their first ones, are the file that went into an order.
namespace terminals {

using namespace readings;

// A key of each reading's code and quantity, in order.
std::vector<quint64> readingKeys(const std::vector<const Reading *> &taken);

// Whether the last reading taken is the one read from a last line without its line end (its
// line, 0: none): a transfer may have cut it to a short form of its own.
bool lastCut(const std::vector<const Reading *> &taken, int unendedLine);

// The question for a file whose readings already went into orders still there, naming how many of
// them went into which order and how many are new; empty when none did. `localPath`: the file as
// read, whose bytes name it in the rows of an older version. `cut`: the last reading may be cut.
QString takenAgainQuestion(Database &db, const QString &shownPath, const QString &localPath,
                           const std::vector<quint64> &taken, bool cut);

// Keeps, beside each order the run wrote, the readings it took (their keys), which of them went
// into that order (a reading not found went into none) and how many lines it left for the clerk to
// type again, and whether its last reading may be cut. In the run's transaction.
void recordTaken(Database &db, const QString &shownPath, const std::vector<const Reading *> &taken,
                 const std::vector<quint64> &keys, int leftToRetype, bool cut,
                 const std::vector<NotFound> &notFound, const TargetResult &written);

} // namespace terminals
