#pragma once

#include "terminals/engine/readingimport.h"

#include <QString>

class Database;

// One run of the reading import, as the steps it goes through in turn: takes the file aside,
// decodes, checks, asks "già acquisito", looks up, writes, keeps or deletes, records the readings,
// puts back the file of a run stopped short.
namespace terminals::importrun {

// A record as a message shows it: a line past any reading (a file that is no reading file) is cut,
// so that the message stays one the clerk can read.
QString shownRecord(const QString &text);

// The run; `earlier`: the file read is one a stopped run left aside. Never throws.
ImportOutcome runImport(Database &db, const ImportJob &job, bool &earlier);

} // namespace terminals::importrun
