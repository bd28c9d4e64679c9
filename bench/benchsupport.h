#pragma once

// What every benchmark of the program shares: the generated main database and the main().

#include "bench/benchdata.h"
#include "core/session.h"

#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <QApplication>
#include <QTemporaryDir>
#include <stdexcept>
#include <vector>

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
// A session on the generated database, its main database open.
inline std::unique_ptr<Session> openSession(const GeneratedDatabase &data)
{
    auto session = std::make_unique<Session>(data.dir.path());
    QString error;
    if (!session->dati.open(data.path, &error))
        throw std::runtime_error(error.toStdString());
    return session;
}

// What the benchmarks set up once; destroyed before the application, whose objects (databases,
// windows) they hold.
inline std::vector<std::function<void()>> &teardowns()
{
    static std::vector<std::function<void()>> list;
    return list;
}

template <typename T> T &fixture()
{
    static T *shared = nullptr;
    if (!shared) {
        shared = new T;
        teardowns().push_back([] {
            delete shared;
            shared = nullptr;
        });
    }
    return *shared;
}

inline int run(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto it = teardowns().rbegin(); it != teardowns().rend(); ++it)
        (*it)();
    teardowns().clear();
    return 0;
}

} // namespace benchsupport
