// Writes a demo price-list file, and beside it the offers file "voriradura.txt" and the participation
// file "darurazavev.txt" of shop code C: listino_demo [--articoli N] [--settimana K] [--cliente C] FILE
#include "listinodemo.h"
#include "toolargs.h"

#include <cstdio>
#include <QCoreApplication>
#include <QFileInfo>

int main(int argc, char **argv)
{
    listinodemo::Options options;
    int cliente = 1;
    const QString file =
        toolargs::parse(
            argc, argv, "listino_demo [--articoli N] [--settimana K] [--cliente C] FILE",
            {{"--articoli", &options.articoli}, {"--settimana", &options.settimana}, {"--cliente", &cliente}},
            1)
            .first();
    QCoreApplication app(argc, argv);
    if (!listinodemo::scrivi(file, options) ||
        !listinodemo::scriviOfferte(QFileInfo(file).absolutePath(), options, cliente)) {
        std::fprintf(stderr, "listino_demo: cannot write %s\n", qPrintable(file));
        return 1;
    }
    std::printf("%s: %d articles, week %d\n", qPrintable(file), options.articoli, options.settimana);
    return 0;
}
