#pragma once

#include "terminals/engine/readingimport.h"

#include <functional>
#include <QString>
#include <vector>

// Readings kept in a worksheet: the rows of a workbook (.xlsx, or .xls through the office layer),
// or of a ".csv" file, which a spreadsheet program opens as one sheet named after the file with
// each line in a cell of column A.
namespace terminals::sheets {

// The sheet to read, of the file's name ("dati_x.xlsx"); empty: the first sheet.
using SheetName = std::function<QString(const QString &fileName)>;

// Every row of the sheet down to the last one holding a value (every line of a CSV file), each row
// whose column A holds more than blanks a record whose fields are the cells of the columns given
// (from 1): a number cell by its value (point as the decimal separator), any other cell as its
// text. Empty rows in between do not end the sheet, and no row count ends it early: a file that is
// deleted after the import has had every reading read. A missing sheet fails, naming the sheet and
// the file, before anything is written.
ReadingSource rows(SheetName sheet, std::vector<int> columns);

// The text of a number as the rows give it: its value, no thousands separator.
QString numberText(double value);

} // namespace terminals::sheets
