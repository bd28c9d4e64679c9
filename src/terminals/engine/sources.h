#pragma once

#include "terminals/engine/readingimport.h"

#include <QStringList>

namespace readings {
struct ReadingText;
} // namespace readings

namespace terminals {

using namespace readings;
}

// The reading sources of the engine: a text file, a table of an Access database (read only, through
// mdbtools) and a worksheet of a workbook.
namespace terminals::sources {

// The lines of a text file, ended as the layout's line-end rule says.
const ReadingSource &textFile();
// The rows of a reading file's lines; a line of both encodings is set apart, unread.
SourceRows rowsOf(const ReadingText &text);

// The rows of a table of an Access database, the fields taken by name (names may hold blanks) in
// the order given: field 1 of a record is the first name.
ReadingSource accessTable(const QString &table, const QStringList &fields);

// The rows of the first worksheet of a workbook from firstRow on, the cells of the columns given
// (from 1) as fields, as the cells show them; rows whose cells are all empty end the sheet.
ReadingSource worksheet(int firstRow, const std::vector<int> &columns);

// Why a workbook cannot be read, its file's name taken off the front: the message that tells it
// names the file once.
QString withoutFile(const QString &error, const QString &path);

// A source that gives the rows it holds (tests feed a layout through it).
ReadingSource fixedRows(std::vector<Record> rows);

} // namespace terminals::sources
