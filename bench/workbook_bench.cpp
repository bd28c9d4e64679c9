// Workbook layer: reading a 10,000-row .xlsx cell by cell (goal: under 300 ms), writing one,
// and the .xls round trip through LibreOffice; each beside its floor: the package unzipped and its
// sheet streamed through Qt's XML reader, the sheet written by Qt's XML writer and zipped, and the
// two conversions alone.
#include "bench/benchsupport.h"
#include "platform/workbook/office.h"
#include "platform/workbook/workbook.h"
#include "tests/platform/workbook/xlsxfixture.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// Times the reading and writing of generated workbooks, pairing each benchmark with a second one
// that does the same job with less code in between. Inputs are made in a temporary folder before
// the timed loop, so their cost stays out of the figures, and a failed setup skips the benchmark.
// The read pair shares one generated sheet, the write pair fills the same grid of values, and the
// .xls pair starts from the same converted file. A pair is comparable only while both halves
// handle the same cells.
constexpr int righe = 10000;
// Nine columns give 90,000 cells: columns 1 and 5 hold text, 20,000 cells, and the other seven
// hold 70,000 numbers.
constexpr int colonne = 9;

// A sheet as a spreadsheet program writes it: texts as shared strings, numbers, a style.
QString righeFoglio()
{
    QString rows;
    // The longest row, number 10000, stays under 400 characters of markup, so the string grows
    // without reallocating.
    rows.reserve(righe * 400);
    for (int r = 1; r <= righe; ++r) {
        rows += QStringLiteral("<row r=\"%1\">").arg(r);
        for (int c = 1; c <= colonne; ++c) {
            const QString ref = workbook::cellReference(r, c);
            // Text cells carry an index into the shared strings, 0 on even rows and 1 on odd ones;
            // numbers are row times column plus a quarter. Row 7 thus has index 1 in columns 1 and
            // 5, and 21.25 in column 3.
            if (c == 1 || c == 5)
                rows += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(r % 2);
            else
                rows += QStringLiteral("<c r=\"%1\" s=\"1\"><v>%2.25</v></c>").arg(ref).arg(r * c);
        }
        rows += QStringLiteral("</row>");
    }
    return rows;
}

// The 10,000-row workbook in the folder; empty, the run skipped, when it cannot be written.
QString grande(const QTemporaryDir &dir, benchmark::State &state)
{
    const QString path = dir.filePath(QStringLiteral("grande.xlsx"));
    QString error;
    if (xlsxFixture(righeFoglio()).write(path, &error))
        return path;
    // The empty path returned after this tells the caller to leave before its timed loop.
    state.SkipWithError(error.toStdString().c_str());
    return {};
}

// Opening the workbook is inside the loop, so each iteration pays for unpacking and parsing as
// well as for the 90,000 cell look-ups.
void leggiXlsx(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = grande(dir, state);
    if (path.isEmpty())
        return;
    QString error;
    for (auto _ : state) {
        auto book = workbook::Workbook::open(path, &error);
        workbook::Sheet *sheet = book->sheet(0);
        double sum = 0;
        for (int r = 1; r <= righe; ++r)
            for (int c = 1; c <= colonne; ++c) {
                const workbook::Cell cell = sheet->cell(r, c);
                // Number and text length are both added whatever the cell's kind, so both fields
                // are used without a branch.
                sum += cell.number + cell.text.size();
            }
        // Without a use of the sum the compiler could drop the work that produces it.
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(leggiXlsx)->Unit(benchmark::kMillisecond);

// Its floor: the values of every cell as the XML holds them, shared strings looked up.
void leggiXlsxFloor(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = grande(dir, state);
    if (path.isEmpty())
        return;
    QString error;
    for (auto _ : state) {
        ZipPackage package;
        if (!package.read(path, &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        QStringList shared;
        QXmlStreamReader strings(package.entry(QStringLiteral("xl/sharedStrings.xml")));
        while (!strings.atEnd()) {
            // Each "si" opens a new entry, even one that stays empty, so that list positions match
            // the indexes in the cells. The other branch relies on the readNext made here and
            // appends, which joins a string split over several "t" elements into one entry.
            if (strings.readNext() == QXmlStreamReader::StartElement && strings.name() == QLatin1String("si"))
                shared << QString();
            else if (strings.isStartElement() && strings.name() == QLatin1String("t") && !shared.isEmpty())
                shared.last() += strings.readElementText();
        }
        QXmlStreamReader sheet(package.entry(QStringLiteral("xl/worksheets/sheet1.xml")));
        double sum = 0;
        bool text = false;
        while (!sheet.atEnd()) {
            if (sheet.readNext() != QXmlStreamReader::StartElement)
                continue;
            // The cell's type is an attribute of "c" but its value comes later, in the nested "v",
            // so the flag carries the type from one element to the other.
            if (sheet.name() == QLatin1String("c"))
                text = sheet.attributes().value(QLatin1String("t")) == QLatin1String("s");
            else if (sheet.name() == QLatin1String("v")) {
                const QString v = sheet.readElementText();
                // An index outside the list yields an empty string and adds 0.
                sum += text ? shared.value(v.toInt()).size() : v.toDouble();
            }
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(leggiXlsxFloor)->Unit(benchmark::kMillisecond);

// The model is written once, untimed. Each iteration opens it again and saves under another name,
// so no run starts from cells filled by the one before.
void scriviXlsx(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString modello = dir.filePath(QStringLiteral("modello.xlsx"));
    QString error;
    xlsxFixture(QString()).write(modello, &error);
    for (auto _ : state) {
        auto book = workbook::Workbook::open(modello, &error);
        workbook::Sheet *sheet = book->sheet(0);
        for (int r = 1; r <= righe; ++r)
            for (int c = 1; c <= colonne; ++c) {
                // The same split of columns as in the generated sheet: row 7 gets text in columns
                // 1 and 5, and 21.25 in column 3.
                if (c == 1 || c == 5)
                    sheet->setText(r, c, QStringLiteral("ARTICOLO %1").arg(r));
                else
                    sheet->setNumber(r, c, r * c + 0.25);
            }
        if (!book->saveAs(dir.filePath(QStringLiteral("scritto.xlsx")), &error))
            state.SkipWithError(error.toStdString().c_str());
    }
}
BENCHMARK(scriviXlsx)->Unit(benchmark::kMillisecond);

// Its floor: the same cells written into the sheet's XML (texts inline), the package zipped.
void scriviXlsxFloor(benchmark::State &state)
{
    QTemporaryDir dir;
    QString error;
    for (auto _ : state) {
        // Built anew in each iteration, so making the package counts in the time.
        ZipPackage package = xlsxFixture(QString());
        QByteArray xml;
        QXmlStreamWriter w(&xml);
        w.writeStartDocument();
        w.writeStartElement(QStringLiteral("worksheet"));
        // Called after the start of "worksheet", so the declaration lands on that element and
        // covers everything nested in it.
        w.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main"));
        w.writeStartElement(QStringLiteral("sheetData"));
        for (int r = 1; r <= righe; ++r) {
            w.writeStartElement(QStringLiteral("row"));
            w.writeAttribute(QStringLiteral("r"), QString::number(r));
            for (int c = 1; c <= colonne; ++c) {
                w.writeStartElement(QStringLiteral("c"));
                w.writeAttribute(QStringLiteral("r"), workbook::cellReference(r, c));
                if (c == 1 || c == 5) {
                    // An inline string keeps its text inside the cell, so the shared strings entry
                    // needs no change.
                    w.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
                    w.writeStartElement(QStringLiteral("is"));
                    w.writeTextElement(QStringLiteral("t"), QStringLiteral("ARTICOLO %1").arg(r));
                    w.writeEndElement();
                } else {
                    w.writeTextElement(QStringLiteral("v"), QString::number(r * c + 0.25));
                }
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        // Also closes "sheetData" and "worksheet", still open here.
        w.writeEndDocument();
        package.setEntry(QStringLiteral("xl/worksheets/sheet1.xml"), xml);
        if (!package.write(dir.filePath(QStringLiteral("scritto.xlsx")), &error))
            state.SkipWithError(error.toStdString().c_str());
    }
}
BENCHMARK(scriviXlsxFloor)->Unit(benchmark::kMillisecond);

// The small workbook as an .xls ("modello.xls") in the folder, through LibreOffice; nothing, the run
// skipped, when it cannot be made.
std::shared_ptr<Office> modelloXls(const QTemporaryDir &dir, benchmark::State &state)
{
    QString error;
    auto office = std::make_shared<Office>();
    const QString modello = dir.filePath(QStringLiteral("modello.xlsx"));
    // The conversion runs only once the .xlsx is on disk; its result takes the same base name in
    // the same folder.
    if (xlsxFixture(QString()).write(modello, &error) &&
        office->convert({modello}, QStringLiteral("xls:MS Excel 97"), dir.path(), &error))
        return office;
    state.SkipWithError(error.toStdString().c_str());
    return {};
}

// Open an .xls (LibreOffice to .xlsx), write a cell, save as .xls (LibreOffice back): two starts.
void giroXls(benchmark::State &state)
{
    QTemporaryDir dir;
    const std::shared_ptr<Office> office = modelloXls(dir, state);
    if (!office)
        return;
    QString error;
    for (auto _ : state) {
        // The Office made during setup is passed in, so creating it is not timed.
        auto book = workbook::Workbook::createFromTemplate(dir.filePath(QStringLiteral("modello.xls")),
                                                           dir.filePath(QStringLiteral("ordine.xls")), &error,
                                                           office);
        if (!book) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        book->sheet(0)->setNumber(1, 1, 42);
        if (!book->save(&error))
            state.SkipWithError(error.toStdString().c_str());
    }
}
BENCHMARK(giroXls)->Unit(benchmark::kMillisecond)->Iterations(3);

// Its floor: the two conversions alone, .xls to .xlsx and back.
void giroXlsFloor(benchmark::State &state)
{
    // Separate folders for each direction: the converted files keep the base name "modello", so a
    // shared folder would let them overwrite the source.
    QTemporaryDir dir, andata, ritorno;
    const std::shared_ptr<Office> office = modelloXls(dir, state);
    if (!office)
        return;
    QString error;
    for (auto _ : state) {
        // The second conversion reads what the first wrote, and is not tried if the first fails.
        if (!office->convert({dir.filePath(QStringLiteral("modello.xls"))}, QStringLiteral("xlsx"),
                             andata.path(), &error) ||
            !office->convert({andata.filePath(QStringLiteral("modello.xlsx"))},
                             QStringLiteral("xls:MS Excel 97"), ritorno.path(), &error)) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
    }
}
BENCHMARK(giroXlsFloor)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

// The BENCHMARK lines register their functions during static initialisation, before main starts.
int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
