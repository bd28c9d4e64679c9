#pragma once

#include "terminals/engine/readingimport.h"

#include <vector>

// The order targets of the engine. Each writes inside the import's transaction.
namespace terminals::targets {

// A new order: the header (unless the job says not to write it) and the lines numbered 1, 2 ...
const TargetRule &newOrder();

// The year's last order: a line whose barcode the order already holds adds its quantity to that
// line, the others are added under the order's next line numbers. A year without orders gets a new
// one.
const TargetRule &lastOrderMerging();

// A new order, whose lines of the article types named (articolo.tipart read as a number) move into
// further new orders, one per type in the order given, numbered after the first.
TargetRule newOrderSplitByType(const std::vector<int> &types);

} // namespace terminals::targets
