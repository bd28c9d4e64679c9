// Writes a main database of benchmark size: bench_data [--articles N] [--orders M] FILE
#include "bench/benchdata.h"

#include <cstdio>
#include <QCoreApplication>
#include <QElapsedTimer>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchdata::Options options;
    QString file;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        bool ok = true;
        if ((arg == QLatin1String("--articles") || arg == QLatin1String("--orders")) && i + 1 < args.size()) {
            const int value = args.at(++i).toInt(&ok);
            ok = ok && value >= 0;
            (arg == QLatin1String("--articles") ? options.articles : options.orders) = value;
        } else if (file.isEmpty() && !arg.startsWith(QLatin1String("--"))) {
            file = arg;
        } else {
            ok = false;
        }
        if (!ok)
            file.clear(), i = int(args.size());
    }
    if (file.isEmpty()) {
        std::fprintf(stderr, "usage: bench_data [--articles N] [--orders M] FILE\n");
        return 2;
    }
    QElapsedTimer timer;
    timer.start();
    QString error;
    if (!benchdata::generate(file, options, &error)) {
        std::fprintf(stderr, "bench_data: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("%s: %d articles, %d orders of %d lines in %lld ms\n", qPrintable(file), options.articles,
                options.orders, options.linesPerOrder, static_cast<long long>(timer.elapsed()));
    return 0;
}
