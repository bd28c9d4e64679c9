#pragma once

#include "orders/orderstore.h"
#include "terminals/engine/readingimport.h"

#include <functional>
#include <optional>
#include <vector>

namespace catalogo {
class Catalogo;
}

// The order targets of the engine. Each writes inside the import's transaction.
namespace terminals::targets {

using namespace readings;

// A new order: the header (unless the job says not to write it) and the lines numbered 1, 2 ...
const TargetRule &newOrder();

// A new order, whose lines of the article types named (articolo.tipart read as a number) move into
// further new orders, one per type in the order given, numbered after the first.
TargetRule newOrderSplitByType(const std::vector<int> &types);

// The target's lines dated the day of the import (`bdator`), not the order's date.
TargetRule datedToday(TargetRule target);

// The line that a target making a line of every reading gives one reading, and how the reading is
// listed when its article is not found (nothing: not listed).
struct ReadingLine
{
    orders::Line line;
    std::optional<NotFound::Kind> notFound;
    // Whether the catalogue holds the line's article, when the maker read the article: then the
    // run does not read it again.
    std::optional<bool> articleHeld = std::nullopt;
};
using LineOfReading = std::function<ReadingLine(catalogo::Catalogo &, const Reading &, const OrderTarget &)>;
// Made once a run: the line maker may keep what the run's readings share (a prepared query).
using LinesOfRun = std::function<LineOfReading(Database &)>;

// The codes a target's look-ups seek inside the barcodes for the run's readings, named before the
// first so that they are looked for together.
using CodesSought = std::function<std::vector<QString>(const std::vector<Reading> &)>;

// A new order with a line for every reading of the run, not-found ones included, at most 32,767;
// withSite: the header carries the current delivery site. The target looks every reading up
// itself (seeks: the codes its look-ups seek).
TargetRule newOrderEveryReading(const QString &name, LinesOfRun linesOfRun, bool withSite = false,
                                CodesSought seeks = {});

} // namespace terminals::targets
