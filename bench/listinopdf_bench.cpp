// The printable price list of a 100,000-article catalogue printed to PDF with its group index:
// the time of the whole print and the memory along it (pages are streamed, not held, so the
// resident size stays flat from the first tenth of the list to its end).
//   listinopdf_bench [--articoli N]
#include "bench/listinobench.h"

#include "database/schema.h"
#include "platform/db/database.h"
#include "platform/print/printer.h"
#include "printing/listino.h"

#include <algorithm>
#include <cstdio>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace {

constexpr const char *programma = "listinopdf_bench";

[[noreturn]] void fail(const QString &what)
{
    listinobench::fail(programma, what);
}

// Resident memory in MiB, from the kernel's status of this process.
double residenteMiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const listinodemo::Options options = listinobench::options(programma, argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString dati = dir.filePath(QStringLiteral("dati.db"));
    Database db;
    listinobench::creaDatabase(programma, dati, db);
    // The printable list comes by merchandise group, as the distributor sends it.
    QStringList righe = listinodemo::righe(options);
    std::stable_sort(righe.begin(), righe.end(),
                     [](const QString &a, const QString &b) { return a.mid(147, 3) < b.mid(147, 3); });
    const QString lista = dir.filePath(QStringLiteral("lisdrave.txt"));
    if (!textfile::writeLines(lista, righe))
        fail(QStringLiteral("cannot write the list"));
    righe.clear();
    righe.squeeze();

    const QString pdf = dir.filePath(QStringLiteral("listino.pdf"));
    const double prima = residenteMiB();
    double aUnDecimo = 0, massimo = 0;
    const int decimo = std::max(1, options.articoli / 10);
    QElapsedTimer timer;
    timer.start();
    auto printer = Printer::open(Printer::pdfDeviceName, pdf);
    const printing::EsitoListino esito =
        printing::stampaListino(*printer, db, lista, QString(), QDate::currentDate(), [&](int n) {
            if (n % 1000 == 0) {
                const double r = residenteMiB();
                massimo = std::max(massimo, r);
                if (n == decimo)
                    aUnDecimo = r;
            }
        });
    if (!esito.ok)
        fail(esito.errore);
    if (!printer->endDoc())
        fail(printer->errorString());
    const double secondi = timer.elapsed() / 1000.0;
    std::printf("articles printed   %d\n", esito.articoli);
    std::printf("list pages         %d (and the index)\n", esito.pagine);
    std::printf("PDF                %.1f MiB\n", QFileInfo(pdf).size() / 1048576.0);
    std::printf("time               %.2f s (goal: under 10 s)\n", secondi);
    std::printf("resident memory    %.0f MiB before, %.0f MiB at a tenth, %.0f MiB at most\n", prima,
                aUnDecimo, massimo);

    // The floor: the list file read and each record drawn as one plain text line, into a PDF of as
    // many pages.
    timer.restart();
    {
        const QStringList records = textfile::readLines(lista);
        QPdfWriter floor(dir.filePath(QStringLiteral("pavimento.pdf")));
        floor.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&floor);
        painter.setFont(QFont(QStringLiteral("Liberation Mono"), 7));
        const int height = painter.fontMetrics().height();
        const int perPage = std::max(1, int((records.size() + esito.pagine - 1) / std::max(1, esito.pagine)));
        for (int i = 0; i < records.size(); ++i) {
            if (i > 0 && i % perPage == 0)
                floor.newPage();
            painter.drawText(0, (i % perPage + 1) * height, records.at(i).left(110));
        }
    }
    std::printf("floor              %.2f s (the list's records as plain text lines on as many pages)\n",
                timer.elapsed() / 1000.0);
    return 0;
}
