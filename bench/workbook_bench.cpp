// Workbook layer: reading a 10,000-row .xlsx cell by cell (goal: under 300 ms), writing one,
// and the .xls round trip through LibreOffice.
#include "bench/benchsupport.h"
#include "platform/workbook/office.h"
#include "platform/workbook/workbook.h"
#include "tests/platform/workbook/xlsxfixture.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QTemporaryDir>

namespace {

constexpr int righe = 10000;
constexpr int colonne = 9;

// A sheet as a spreadsheet program writes it: texts as shared strings, numbers, a style.
QString righeFoglio()
{
    QString rows;
    rows.reserve(righe * 400);
    for (int r = 1; r <= righe; ++r) {
        rows += QStringLiteral("<row r=\"%1\">").arg(r);
        for (int c = 1; c <= colonne; ++c) {
            const QString ref = workbook::cellReference(r, c);
            if (c == 1 || c == 5)
                rows += QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(r % 2);
            else
                rows += QStringLiteral("<c r=\"%1\" s=\"1\"><v>%2.25</v></c>").arg(ref).arg(r * c);
        }
        rows += QStringLiteral("</row>");
    }
    return rows;
}

void leggiXlsx(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grande.xlsx"));
    QString error;
    if (!xlsxFixture(righeFoglio()).write(path, &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        auto book = workbook::Workbook::open(path, &error);
        workbook::Sheet *sheet = book->sheet(0);
        double sum = 0;
        for (int r = 1; r <= righe; ++r)
            for (int c = 1; c <= colonne; ++c) {
                const workbook::Cell cell = sheet->cell(r, c);
                sum += cell.number + cell.text.size();
            }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(leggiXlsx)->Unit(benchmark::kMillisecond);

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

// Open an .xls (LibreOffice to .xlsx), write a cell, save as .xls (LibreOffice back): two starts.
void giroXls(benchmark::State &state)
{
    QTemporaryDir dir;
    QString error;
    auto office = std::make_shared<Office>();
    const QString modello = dir.filePath(QStringLiteral("modello.xlsx"));
    xlsxFixture(QString()).write(modello, &error);
    if (!office->convert({modello}, QStringLiteral("xls:MS Excel 97"), dir.path(), &error)) {
        state.SkipWithError(error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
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

} // namespace

int main(int argc, char **argv)
{
    return benchsupport::run(argc, argv);
}
