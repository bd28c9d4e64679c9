// Writes a demo price-list file: listino_demo [--articoli N] [--settimana K] FILE
#include "listinodemo.h"

#include <cstdio>
#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    listinodemo::Options options;
    QString file;
    const QStringList args = app.arguments().mid(1);
    bool ok = true;
    for (int i = 0; ok && i < args.size(); ++i) {
        const QString &arg = args.at(i);
        if ((arg == QLatin1String("--articoli") || arg == QLatin1String("--settimana")) &&
            i + 1 < args.size()) {
            const int value = args.at(++i).toInt(&ok);
            ok = ok && value >= 0;
            (arg == QLatin1String("--articoli") ? options.articoli : options.settimana) = value;
        } else if (file.isEmpty() && !arg.startsWith(QLatin1String("--"))) {
            file = arg;
        } else {
            ok = false;
        }
    }
    if (!ok || file.isEmpty()) {
        std::fprintf(stderr, "usage: listino_demo [--articoli N] [--settimana K] FILE\n");
        return 2;
    }
    if (!listinodemo::scrivi(file, options)) {
        std::fprintf(stderr, "listino_demo: cannot write %s\n", qPrintable(file));
        return 1;
    }
    std::printf("%s: %d articles, week %d\n", qPrintable(file), options.articoli, options.settimana);
    return 0;
}
