#pragma once

// What every benchmark of the program shares: the generated main database and the main().

#include "bench/benchdata.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QTemporaryDir>
#include <stdexcept>

namespace benchsupport {

// A generated main database in a temporary folder that lives as long as this object.
struct GeneratedDatabase
{
    QTemporaryDir dir;
    QString path;

    explicit GeneratedDatabase(const benchdata::Options &options = {})
        : path(dir.filePath(QStringLiteral("dati.db")))
    {
        QString error;
        if (!benchdata::generate(path, options, &error))
            throw std::runtime_error(error.toStdString());
    }
};

// Runs the registered benchmarks inside a Qt application (offscreen: windows may be made).
inline int run(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace benchsupport
