// Writes a main database of benchmark size: bench_data [--articles N] [--orders M] FILE
#include "bench/benchdata.h"
#include "bench/toolargs.h"

#include <cstdio>
#include <QCoreApplication>
#include <QElapsedTimer>

// Writes a generated main database to the file named on the command line, the two optional
// switches overriding the article and order counts that Options starts with. The time printed
// covers the whole of benchdata::generate; when that fails, its message goes to stderr and the
// exit code is 1.
int main(int argc, char **argv)
{
    benchdata::Options options;
    const QString file =
        toolargs::parse(argc, argv, "bench_data [--articles N] [--orders M] FILE",
                        {{"--articles", &options.articles}, {"--orders", &options.orders}}, 1)
            .first();
    QCoreApplication app(argc, argv);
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
