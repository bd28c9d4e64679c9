#pragma once

#include <QString>
#include <string>
#include <string_view>

struct sqlite3;

// How the database compares what the user types with stored text: without regard to case, for
// accented letters as for plain ones ("caffè" finds "CAFFÈ", "però" finds "PERÒ"). Accents, and
// the apostrophe the distributor writes for one, still count: "caffe" does not find "CAFFÈ", nor
// "caffè" "CAFFE'".
namespace textmatch {

// Makes LIKE on the connection ignore case by Unicode's simple case folding, where SQLite's own
// folds ASCII letters only. Wildcards and ESCAPE keep SQLite's meaning. False, with SQLite's
// reason, when it cannot be defined.
bool install(sqlite3 *db, QString *error = nullptr);

// A stored text (UTF-8) as LIKE compares it: each character folded, a byte that begins no
// character standing for itself. A LIKE pattern of literal characters holds a text when its
// folded form stands anywhere in the text's.
std::u32string folded(std::string_view utf8);

// Of the spellings of a text that differ from it only in case, the one that sorts first in a
// NOCASE column: "desart >= ?" bound to it lists from "CAFFÈ" on for "caffè" as for "CAFFÈ",
// through the column's index. Never null (a null text would bind NULL).
QString firstSpelling(const QString &text);

} // namespace textmatch
