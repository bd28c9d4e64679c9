#pragma once

// The command line of the tools and benchmarks in bench/: "--name N" options with a whole number
// and a fixed number of positional arguments. Read before anything is made: "--help" (or "-h")
// prints the usage on standard output and ends the program with 0; an unknown option, a missing
// or wrong value, or a wrong count of arguments prints it on standard error and ends it with 2.

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <QString>
#include <QStringList>

namespace toolargs {

struct Option
{
    const char *name; // "--articoli"
    int *value;
    int minimum = 0;
};

[[noreturn]] inline void usage(const char *text, int code)
{
    std::fprintf(code == 0 ? stdout : stderr, "usage: %s\n", text);
    std::exit(code);
}

// The positional arguments, `positional` of them; the options' values are set as read.
inline QStringList parse(int argc, char **argv, const char *usageText, std::initializer_list<Option> options,
                         int positional)
{
    QStringList rest;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--help") || arg == QLatin1String("-h"))
            usage(usageText, 0);
    }
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (!arg.startsWith(u'-') || arg == QLatin1String("-")) {
            rest << arg;
            continue;
        }
        const Option *known = nullptr;
        for (const Option &o : options) {
            if (arg == QLatin1String(o.name))
                known = &o;
        }
        bool ok = known && i + 1 < argc;
        if (ok) {
            *known->value = QString::fromLocal8Bit(argv[++i]).toInt(&ok);
            ok = ok && *known->value >= known->minimum;
        }
        if (!ok) {
            std::fprintf(stderr, "%s: %s %s\n", argv[0], known ? "wrong value of" : "unknown option",
                         qPrintable(arg));
            usage(usageText, 2);
        }
    }
    if (rest.size() != positional)
        usage(usageText, 2);
    return rest;
}

} // namespace toolargs
