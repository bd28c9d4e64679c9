#pragma once

// What the two price-list benchmarks share: how they fail, their one argument and the empty main
// database they start from.

#include "bench/listinodemo.h"
#include "bench/toolargs.h"
#include "database/schema.h"
#include "platform/db/database.h"

#include <cstdio>
#include <cstdlib>
#include <QString>
#include <QStringList>

namespace listinobench {

[[noreturn]] inline void fail(const char *program, const QString &what)
{
    std::fprintf(stderr, "%s: %s\n", program, qPrintable(what));
    std::exit(1);
}

// The demo list's options from the command line: 100,000 articles, or "--articoli N". Read
// before anything is made (see toolargs).
inline listinodemo::Options options(const char *program, int argc, char **argv)
{
    listinodemo::Options options;
    options.articoli = 100000;
    const QByteArray usage = QByteArray(program) + " [--articoli N]";
    toolargs::parse(argc, argv, usage.constData(), {{"--articoli", &options.articoli, 1}}, 0);
    return options;
}

// A new main database at that path, opened on db.
inline void creaDatabase(const char *program, const QString &path, Database &db)
{
    if (!schema::createDatabase(path, schema::Kind::Main))
        fail(program, QStringLiteral("cannot create the database"));
    if (!db.open(path))
        fail(program, QStringLiteral("cannot open the database"));
}

} // namespace listinobench
