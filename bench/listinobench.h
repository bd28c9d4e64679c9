#pragma once

// What the two price-list benchmarks share: how they fail, their one argument and the empty main
// database they start from.

#include "bench/listinodemo.h"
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

// The demo list's options from the arguments: 100,000 articles, or "--articoli N".
inline listinodemo::Options options(const char *program, const QStringList &args)
{
    listinodemo::Options options;
    options.articoli = 100000;
    if (args.size() == 2 && args.at(0) == QLatin1String("--articoli"))
        options.articoli = args.at(1).toInt();
    else if (!args.isEmpty())
        fail(program, QStringLiteral("usage: %1 [--articoli N]").arg(QString::fromLatin1(program)));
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
