// Writes a demo price-list file, and beside it the offers file "voriradura.txt" and the participation
// file "darurazavev.txt" of shop code C: listino_demo [--articoli N] [--settimana K] [--cliente C] FILE
#include "listinodemo.h"

#include <cstdio>
#include <QCoreApplication>
#include <QFileInfo>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    listinodemo::Options options;
    QString file;
    int cliente = 1;
    const QStringList args = app.arguments().mid(1);
    bool ok = true;
    for (int i = 0; ok && i < args.size(); ++i) {
        const QString &arg = args.at(i);
        int *target = arg == QLatin1String("--articoli")    ? &options.articoli
                      : arg == QLatin1String("--settimana") ? &options.settimana
                      : arg == QLatin1String("--cliente")   ? &cliente
                                                            : nullptr;
        if (target && i + 1 < args.size()) {
            *target = args.at(++i).toInt(&ok);
            ok = ok && *target >= 0;
        } else if (file.isEmpty() && !arg.startsWith(QLatin1String("--"))) {
            file = arg;
        } else {
            ok = false;
        }
    }
    if (!ok || file.isEmpty()) {
        std::fprintf(stderr, "usage: listino_demo [--articoli N] [--settimana K] [--cliente C] FILE\n");
        return 2;
    }
    if (!listinodemo::scrivi(file, options) ||
        !listinodemo::scriviOfferte(QFileInfo(file).absolutePath(), options, cliente)) {
        std::fprintf(stderr, "listino_demo: cannot write %s\n", qPrintable(file));
        return 1;
    }
    std::printf("%s: %d articles, week %d\n", qPrintable(file), options.articoli, options.settimana);
    return 0;
}
