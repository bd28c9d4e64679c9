#pragma once

#include "platform/db/database.h"

#include <string>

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
