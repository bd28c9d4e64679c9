// The .xlsx reader: the first byte picks what the rest is (the whole package, or one part of a
// small workbook: a sheet, the shared strings, the styles, the workbook part). Opening never
// changes the file; an opened workbook gives every cell, and once a cell is changed and it is
// saved, opens again with the same cells, whatever text they hold.
#include "fuzzsupport.h"

#include "../tests/platform/workbook/xlsxfixture.h"
#include "platform/workbook/workbook.h"

#include <QFile>

#include <algorithm>

using workbook::Cell;

namespace {

const QString parts[] = {
    QStringLiteral("xl/worksheets/sheet1.xml"),
    QStringLiteral("xl/sharedStrings.xml"),
    QStringLiteral("xl/styles.xml"),
    QStringLiteral("xl/workbook.xml"),
};

// Every cell of the first rows of the first `sheets` sheets (all: -1), value and shown text, as a
// text to compare two readings by.
QString cells(workbook::Workbook &book, int sheets = -1)
{
    QString all;
    const int count = sheets < 0 ? book.sheetCount() : std::min(sheets, book.sheetCount());
    for (int s = 0; s < count; ++s) {
        workbook::Sheet *sheet = book.sheet(s);
        if (!sheet) // a sheet that cannot be read is none
            continue;
        const int last = std::min(sheet->lastRow(), 64);
        for (int r = 1; r <= last; ++r) {
            for (int c = 1; c <= 16; ++c) {
                const Cell cell = sheet->cell(r, c);
                if (cell.kind == Cell::Kind::Date)
                    cell.date();
                all += QString::number(int(cell.kind)) + cell.text + QString::number(cell.number) +
                       sheet->shownText(r, c) + u'|';
            }
        }
    }
    return all;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 256 * 1024)
        return 0;
    const unsigned kind = data[0] % 5;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString folder = fuzz::emptyFolder(QStringLiteral("xlsx"));
    const QString path = folder + QStringLiteral("/ordine.xlsx");
    if (kind == 0) {
        fuzz::writeFile(path, bytes);
    } else {
        ZipPackage package = xlsxFixture(fixtureRows);
        package.setEntry(parts[kind - 1], bytes);
        QString error;
        if (!package.write(path, &error))
            std::abort();
    }
    const QByteArray file = fuzz::readFile(path);

    QString error;
    auto book = workbook::Workbook::open(path, &error);
    FUZZ_CHECK(fuzz::readFile(path) == file);
    if (!book) {
        FUZZ_CHECK(!error.isEmpty());
        FUZZ_CHECK(fuzz::entries(folder) == QStringList{QStringLiteral("ordine.xlsx")});
        return 0;
    }
    cells(*book);
    workbook::Sheet *sheet = book->sheet(0);
    if (!sheet)
        return 0;
    // Each text read goes through the writer in its place, a cell is emptied, and the first cell
    // takes the bytes as any UTF-16 text (control characters, lone surrogates, "_x0041_").
    for (int r = 1; r <= std::min(sheet->lastRow(), 64); ++r)
        for (int c = 1; c <= 16; ++c)
            if (sheet->cell(r, c).kind == Cell::Kind::Text)
                sheet->setText(r, c, sheet->cell(r, c).text);
    sheet->setEmpty(2, 1);
    sheet->setText(1, 1,
                   QString(reinterpret_cast<const QChar *>(bytes.constData()),
                           std::min<qsizetype>(bytes.size() / 2, 64)));
    // A fuzzed workbook part may give two sheets one part: the other sheet then reads the part as
    // it was before the change, the copy as it is after. Only the changed sheet is held to the
    // round trip there; a whole package is held to its sheet count only.
    const int compared = kind == 4 ? 1 : -1;
    const QString read = cells(*book, compared);
    const QString copy = folder + QStringLiteral("/copia.xlsx");
    FUZZ_CHECK(book->saveAs(copy, &error));
    auto again = workbook::Workbook::open(copy, &error);
    FUZZ_CHECK(again);
    FUZZ_CHECK(again->sheetCount() == book->sheetCount());
    if (kind != 0)
        FUZZ_CHECK(cells(*again, compared) == read);
    return 0;
}
