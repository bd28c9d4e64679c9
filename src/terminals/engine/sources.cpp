/*
 * Builds the sources from which an import takes its rows. Each factory gives a name with a
 * function that is run later on a local path and returns the rows read, a missing status or an
 * error text. The database and workbook sources look for the file first, so an absent one is told
 * apart from one that cannot be read. What a function needs from its factory is captured by value,
 * so a source can outlive the arguments it was made with.
 */
#include "terminals/engine/sources.h"

#include "platform/db/accessreader.h"
#include "platform/workbook/workbook.h"
#include "readings/readingtext.h"

#include <QFileInfo>

namespace terminals::sources {

using namespace readings;

namespace {

SourceRows missing()
{
    SourceRows out;
    out.status = SourceRows::Status::Missing;
    return out;
}

SourceRows failed(const QString &error)
{
    // The status keeps its default here; the error text carries the reason.
    SourceRows out;
    out.error = error;
    return out;
}

} // namespace

SourceRows rowsOf(const ReadingText &text)
{
    SourceRows out;
    out.status = SourceRows::Status::Read;
    out.rows.reserve(text.lines.size());
    auto both = text.bothEncodings.begin();
    // The lines set apart are walked in step with the text, so their numbers must ascend and count
    // from 1: one out of order would hold the iterator back and let those after it through as
    // rows.
    for (qsizetype i = 0; i < text.lines.size(); ++i) {
        const Record row{int(i + 1), text.lines.at(i), {}};
        if (both != text.bothEncodings.end() && *both == row.line) {
            out.bothEncodings.push_back(row);
            ++both;
        } else {
            out.rows.push_back(row);
        }
    }
    out.lastRowUnended =
        text.lastLineUnended && !out.rows.empty() && out.rows.back().line == text.lines.size();
    return out;
}

const ReadingSource &textFile()
{
    // Made once, at the first call, and shared after that, which is why a reference can be
    // returned.
    static const ReadingSource source{
        QStringLiteral("text file"),
        [](const QString &localPath, const Tracciato &layout, const SourceWorking &) {
            const ReadingText text = readReadingFile(localPath, layout.lineEnd == LineEnd::LoneLfInLine);
            // Asked before the refusal, so a file that cannot be read counts as missing, not as
            // refused.
            if (!text.readable)
                return missing();
            // A file that is not text (a PDF, a workbook matched by a pattern) is refused, and
            // so kept, never read as readings. NUL padding after the last line ends the text.
            if (text.refusal != ReadingText::Refusal::None)
                return failed(readingRefused(text));
            return rowsOf(text);
        }};
    return source;
}

ReadingSource accessTable(const QString &table, const QStringList &fields)
{
    return {QStringLiteral("Access table %1").arg(table),
            [table, fields](const QString &localPath, const Tracciato &, const SourceWorking &working) {
                if (!QFileInfo(localPath).isFile())
                    return missing();
                QString error;
                const auto read = AccessReader(localPath).readTable(table, &error);
                if (!read)
                    return failed(QStringLiteral("tabella %1: %2").arg(table, error));
                // Checked before the rows are read, so a table lacking a field fails as a whole,
                // even when it is empty, instead of giving records with a field short.
                for (const QString &field : fields) {
                    if (read->column(field) < 0)
                        return failed(QStringLiteral("la tabella %1 non ha il campo %2").arg(table, field));
                }
                SourceRows out;
                out.status = SourceRows::Status::Read;
                out.rows.reserve(read->rows.size());
                for (qsizetype r = 0; r < read->rows.size(); ++r) {
                    // The callback may be unset. It is told the progress at rows 0, 256, 512 and
                    // so on, not at each row.
                    if (working && r % 256 == 0)
                        working(r, read->rows.size());
                    QStringList row;
                    for (const QString &field : fields)
                        row << read->value(int(r), field).toString();
                    // The line number is the row's place in the table, from 1. The fields go
                    // beside the joined text, which could not be split again where a value holds a
                    // blank.
                    out.rows.push_back({int(r + 1), row.join(u' '), row, true});
                }
                return out;
            }};
}

QString withoutFile(const QString &error, const QString &path)
{
    const QString named = path + QStringLiteral(": ");
    // Only the exact path with its colon and blank is taken off: for the path "a.xls", "a.xls:
    // damaged" gives "damaged". Other texts come back whole.
    return error.startsWith(named) ? error.mid(named.size()) : error;
}

ReadingSource worksheet(int firstRow, const std::vector<int> &columns)
{
    return {QStringLiteral("worksheet"),
            [firstRow, columns](const QString &localPath, const Tracciato &, const SourceWorking &) {
                if (!QFileInfo(localPath).isFile())
                    return missing();
                QString error;
                const auto book = workbook::Workbook::open(localPath, &error);
                if (!book)
                    return failed(withoutFile(error, localPath));
                const workbook::Sheet *sheet = book->sheet(0);
                if (!sheet)
                    return failed(QStringLiteral("la cartella non ha fogli"));
                SourceRows out;
                out.status = SourceRows::Status::Read;
                for (int row = firstRow; row <= sheet->lastRow(); ++row) {
                    QStringList cells;
                    bool empty = true;
                    for (int column : columns) {
                        cells << sheet->shownText(row, column);
                        // Emptiness is asked of the cell, not of its shown text, and one filled
                        // cell among the chosen columns keeps the row.
                        empty = empty && sheet->cell(row, column).isEmpty();
                    }
                    // With rows 2 and 3 filled, 4 empty and 5 filled, only 2 and 3 are read. No
                    // columns given means no rows.
                    if (empty)
                        break;
                    out.rows.push_back({row, cells.join(u' '), cells});
                }
                return out;
            }};
}

ReadingSource fixedRows(std::vector<Record> rows)
{
    return {QStringLiteral("rows"), [rows](const QString &, const Tracciato &, const SourceWorking &) {
                SourceRows out;
                out.status = SourceRows::Status::Read;
                // Copied, not moved, so the same source gives its rows again at the next call.
                out.rows = rows;
                return out;
            }};
}

} // namespace terminals::sources
