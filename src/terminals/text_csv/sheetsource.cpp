#include "terminals/text_csv/sheetsource.h"

#include "platform/files/readfile.h"
#include "platform/workbook/workbook.h"
#include "readings/readingtext.h"
#include "terminals/engine/sources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace terminals::sheets {

using namespace readings;

QString numberText(double value)
{
    return QString::number(value, 'g', 15);
}

namespace {

SourceRows failed(const QString &error)
{
    SourceRows out;
    out.error = error;
    return out;
}

QString missingSheet(const QString &sheet, const QString &file)
{
    return QStringLiteral("Il foglio \"%1\" non c'è nel file %2").arg(sheet, file);
}

void keep(SourceRows &out, int row, const QStringList &cells)
{
    if (!cells.isEmpty() && !cells.front().trimmed().isEmpty())
        out.rows.push_back({row, cells.front(), cells});
}

// A file the import has set aside (".name.token.taken") under its own name again, in a folder of
// its own: its name gives the sheet, its extension the format.
QString ownName(const QString &fileName)
{
    if (!fileName.startsWith(u'.') || !fileName.endsWith(QStringLiteral(".taken")))
        return fileName;
    QString name = fileName.mid(1, fileName.size() - 1 - 6);
    return name.left(name.lastIndexOf(u'.'));
}

// A line of a CSV file with its quoting taken away: a field that begins with a quote runs to the
// closing one, separators inside it included, and a doubled quote in it is one quote. What a
// spreadsheet program saved quoted reads as it showed in the cell.
QString unquoted(const QString &line)
{
    QString text;
    text.reserve(line.size());
    bool quoted = false;
    bool fieldStart = true;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (quoted) {
            if (c != u'"')
                text += c;
            else if (i + 1 < line.size() && line.at(i + 1) == u'"')
                text += line.at(++i);
            else
                quoted = false;
            continue;
        }
        if (c == u'"' && fieldStart) {
            quoted = true;
            fieldStart = false;
            continue;
        }
        text += c;
        fieldStart = c == u',' || c == u';';
    }
    return text;
}

// The rows of a ".csv" file: its one sheet bears the file's name without the extension, and a
// name that the file's name begins with denotes it. The lines as a reading file gives them: a line
// of both encodings set apart, the last one told when it has no line end.
SourceRows csvRows(const QFileInfo &info, const QString &wanted, const std::vector<int> &columns)
{
    const QString base = info.completeBaseName();
    const bool named = wanted.isEmpty() || wanted.compare(base, Qt::CaseInsensitive) == 0 ||
                       wanted.compare(info.fileName(), Qt::CaseInsensitive) == 0 ||
                       (wanted.size() >= 24 && base.startsWith(wanted, Qt::CaseInsensitive));
    if (!named)
        return failed(missingSheet(wanted, info.fileName()));
    const ReadingText text = readReadingFile(info.filePath());
    if (!text.readable)
        return failed(QStringLiteral("Il file %1 non si può leggere").arg(info.fileName()));
    if (text.refusal != ReadingText::Refusal::None)
        return failed(readingRefused(text));
    const SourceRows lines = sources::rowsOf(text);
    SourceRows out;
    out.status = SourceRows::Status::Read;
    out.bothEncodings = lines.bothEncodings;
    for (const Record &line : lines.rows) {
        QStringList cells;
        for (int column : columns)
            cells << (column == 1 ? unquoted(line.text) : QString());
        keep(out, line.line, cells);
    }
    out.lastRowUnended =
        lines.lastRowUnended && !out.rows.empty() && out.rows.back().line == lines.rows.back().line;
    return out;
}

// A row's cells of the columns, as the sheet holds them: a number as its digits, a text as it is.
QStringList cellsOf(const workbook::Sheet &sheet, int row, const std::vector<int> &columns)
{
    QStringList cells;
    for (int column : columns) {
        const workbook::Cell cell = sheet.cell(row, column);
        switch (cell.kind) {
        case workbook::Cell::Kind::Number:
            cells << numberText(cell.number);
            break;
        case workbook::Cell::Kind::Text:
            cells << cell.text;
            break;
        case workbook::Cell::Kind::Empty:
            cells << QString();
            break;
        default:
            cells << sheet.shownText(row, column);
        }
    }
    return cells;
}

// The rows of a workbook's sheet (`wanted`, else its first) read from `path`. The clerk's file is
// named, by its own name `shown`: never the copy read in its place, nor the name it is set aside
// under while it is read. The sheet's text read is the first half of the bar, its rows the second.
SourceRows workbookRows(const QString &path, const QString &shown, const QString &wanted,
                        const std::vector<int> &columns, const SourceWorking &working)
{
    QString error;
    auto book = workbook::Workbook::open(path, &error);
    if (!book)
        return failed(sources::withoutFile(error, path).replace(path, shown));
    if (working)
        book->setReading([&working](qint64 done, qint64 total) { working(done, 2 * total); });
    const workbook::Sheet *found = wanted.isEmpty() ? book->sheet(0) : book->sheet(wanted);
    if (!found)
        return failed(
            missingSheet(wanted.isEmpty() ? QStringLiteral("1") : wanted, QFileInfo(path).fileName()));
    SourceRows out;
    out.status = SourceRows::Status::Read;
    const int last = found->lastValueRow();
    for (int row = 1; row <= last; ++row) {
        if (working && row % 256 == 0)
            working(last + row, 2 * qint64(last));
        keep(out, row, cellsOf(*found, row, columns));
    }
    return out;
}

} // namespace

ReadingSource rows(SheetName sheet, std::vector<int> columns)
{
    return {QStringLiteral("worksheet rows"),
            [sheet, columns](const QString &localPath, const Tracciato &, const SourceWorking &working) {
                if (!QFileInfo(localPath).isFile()) {
                    SourceRows out;
                    out.status = SourceRows::Status::Missing;
                    return out;
                }
                if (const QString refused = files::notToRead(localPath); !refused.isEmpty())
                    return failed(refused);
                // A file set aside is read under its own name again, from a copy.
                QTemporaryDir copyDir;
                QString path = localPath;
                const QString name = ownName(QFileInfo(localPath).fileName());
                if (name != QFileInfo(localPath).fileName()) {
                    path = copyDir.filePath(name);
                    if (!copyDir.isValid() || !QFile::copy(localPath, path))
                        return failed(QStringLiteral("Il file %1 non si può leggere").arg(name));
                }
                const QFileInfo info(path);
                const QString wanted = sheet ? sheet(info.fileName()) : QString();
                if (info.suffix().compare(QStringLiteral("csv"), Qt::CaseInsensitive) == 0)
                    return csvRows(info, wanted, columns);
                return workbookRows(path, QFileInfo(localPath).dir().filePath(name), wanted, columns,
                                    working);
            }};
}

} // namespace terminals::sheets
