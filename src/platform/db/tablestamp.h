#pragma once

#include "platform/db/database.h"

#include <optional>
#include <string>
#include <vector>

// The stamps of one table: equal at two moments only when no row of that table was written in
// between, through this connection or any other, and nothing was rolled back or changed in the
// schema. Writes to other tables through this connection leave them as they were, so what a
// caller computed from a table it only reads (the barcodes) outlives the writes of an import.
struct TableStamp
{
    Database::ChangeStamp connection; // its row count left out
    qint64 tableRows = -1;            // rows of the table written through this connection
    qint64 unseen = -1;               // rows written that the count could not name
    bool operator==(const TableStamp &) const = default;
};

// Throws DbError when the database is not open.
TableStamp tableStamp(Database &db, const std::string &table);

// The rowids of the table's rows written through this connection since a stamp of it, each once,
// in order: to bring up to date what was computed from the table by those rows alone. Nothing
// when they cannot all be named: a write through another connection, a rollback or a change of
// schema, rows gone unnamed (a table emptied at once), more than `most` of them, or writes made
// before the table's rowids were first asked for (the first call starts keeping them).
std::optional<std::vector<qint64>> rowsWrittenSince(Database &db, const std::string &table,
                                                    const TableStamp &since, size_t most);
