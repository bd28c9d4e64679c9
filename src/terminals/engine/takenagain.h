#pragma once

#include "readings/tracciato.h"

#include <QByteArray>
#include <QString>
#include <vector>

class Database;

// A reading file is known by its readings, the code and quantity of each in their order, not by its
// bytes: the same readings saved again with a mark at the start or other line ends, or a file kept
// for a line the clerk then mended in an editor, are the file that went into an order.
namespace terminals {

using namespace readings;

// A key of each reading's code and quantity, in order.
std::vector<quint64> readingKeys(const std::vector<const Reading *> &taken);

// What the order store keeps beside each order a run wrote: the readings the run took and how many
// it left for the clerk to type again.
QByteArray readingsDigest(const std::vector<quint64> &taken, int leftToRetype);

// The question for a file whose readings already went into orders still there, naming how many of
// them went into which order; empty when none did. A file is that of an earlier run when it holds
// every reading that run took, in their order, and beside them no more readings than the lines that
// run left to type again.
QString takenAgainQuestion(Database &db, const QString &shownPath, const std::vector<quint64> &taken);

} // namespace terminals
