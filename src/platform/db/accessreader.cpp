/*
 * Reads Access tables by running the mdbtools command line programs and parsing what they print.
 * tables and readTable both go through run, which starts one program, waits for it under the time
 * limit and returns its standard output or a reason for failure. readTable passes that output to
 * parseExport, a character by character CSV reader. There the quotes decide how a value is
 * treated: unquoted fields are nulls or numbers, quoted ones texts or dates.
 */
#include "platform/db/accessreader.h"

#include "platform/process/waitprocess.h"

#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <unistd.h>

namespace {

const QString dateFormat = QStringLiteral("%Y-%m-%d %H:%M:%S");

// mdbtools writes a date it cannot convert (before 1900, after its range) as day 0 of 1900.
bool unconvertedDate(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^1900-01-00 \\d\\d:\\d\\d:\\d\\d$"));
    // The plain prefix test comes first, so the pattern runs only on texts that begin with that
    // day.
    return text.startsWith(QLatin1String("1900-01-00")) && pattern.match(text).hasMatch();
}

// A number as its own text form: mdbtools writes a Currency or Decimal column with every place of
// its scale ("258.0000", "-3.00"), which are no part of the number the column holds.
QString numberText(const QString &field)
{
    static const QRegularExpression decimal(QStringLiteral("^-?[0-9]+\\.[0-9]+$"));
    // Handled apart because the pattern below requires a decimal point and would return "-0"
    // unchanged.
    if (field == u"-0")
        return QStringLiteral("0");
    // Whole numbers must leave here: without a point to stop at, the loop below would turn "1200"
    // into "12". Exponent forms also pass unchanged.
    if (!decimal.match(field).hasMatch())
        return field;
    QString text = field;
    // The point stops the loop: "100.00" becomes "100." and then "100", "12.50" becomes "12.5",
    // and "-0.00" ends as "-0", which is returned as "0".
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text == u"-0" ? QStringLiteral("0") : text;
}

} // namespace

int AccessReader::Table::column(const QString &field) const
{
    for (int i = 0; i < fields.size(); ++i)
        if (fields.at(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// An unknown field, a row out of range and a row shorter than the header all give an invalid
// QVariant, the same as a NULL in the table; column tells whether the field exists.
QVariant AccessReader::Table::value(int row, const QString &field) const
{
    const int c = column(field);
    if (c < 0 || row < 0 || row >= rows.size() || c >= rows.at(row).size())
        return {};
    return rows.at(row).at(c);
}

AccessReader::AccessReader(QString localPath, std::chrono::seconds timeLimit)
    : m_path(std::move(localPath)), m_timeLimit(timeLimit)
{}

// Both are needed: tables runs the first and readTable the second.
bool AccessReader::toolsAvailable()
{
    return !QStandardPaths::findExecutable(QStringLiteral("mdb-tables")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("mdb-export")).isEmpty();
}

std::optional<QByteArray> AccessReader::run(const QString &program, const QStringList &arguments,
                                            QString *error) const
{
    auto failed = [&](const QString &why) -> std::optional<QByteArray> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!QFileInfo(m_path).isFile())
        return failed(QStringLiteral("il file ") + m_path + QStringLiteral(" non esiste"));
    const QString executable = QStandardPaths::findExecutable(program);
    if (executable.isEmpty())
        return failed(QStringLiteral("manca il programma ") + program + QStringLiteral(" (mdbtools)"));

    QProcess process;
    // Numbers with '.', texts in UTF-8, whatever the user's locale.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    // Its own session, so that a hung export is ended with whatever it started.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start(executable, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return failed(program + QStringLiteral(": ") + process.errorString());
    // Nothing is sent to the program, so its input is closed and it sees end of file instead of
    // waiting.
    process.closeWriteChannel();
    const process::Wait end = process::waitFor(
        process, m_timeLimit, QStringLiteral("Lettura dell'archivio ") + m_path + QStringLiteral("..."),
        QStringLiteral("Lettura archivio"));
    // Both giving up and running out of time leave the program running, so its group is ended
    // before process goes out of scope.
    if (end != process::Wait::Finished) {
        process::endGroup(process);
        return failed(end == process::Wait::GivenUp
                          ? QStringLiteral("lettura del file ") + m_path + QStringLiteral(" interrotta")
                          : QStringLiteral("%1 non ha finito di leggere il file %2 entro %3 secondi")
                                .arg(program, m_path)
                                .arg(m_timeLimit.count()));
    }
    const QByteArray out = process.readAllStandardOutput();
    // The exit code means something only after a normal exit, so a crash is tested for separately.
    // Whatever the program wrote to standard error is added to the reason.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString detail = QString::fromUtf8(process.readAllStandardError()).trimmed();
        return failed(QStringLiteral("il file ") + m_path + QStringLiteral(" non si può leggere") +
                      (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail));
    }
    return out;
}

// The -1 option prints one name per line. The line break after the last name leaves an empty
// piece, which is dropped.
std::optional<QStringList> AccessReader::tables(QString *error) const
{
    const auto out = run(QStringLiteral("mdb-tables"), {QStringLiteral("-1"), m_path}, error);
    if (!out)
        return std::nullopt;
    QStringList names;
    for (const QString &line : QString::fromUtf8(*out).split(QLatin1Char('\n'))) {
        const QString name = line.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

// -D and -T get the same format, so dates with and without a time arrive in the one form that
// unconvertedDate recognises.
std::optional<AccessReader::Table> AccessReader::readTable(const QString &table, QString *error) const
{
    // Binary fields as hex keep the CSV free of stray quotes and line breaks.
    const auto out = run(QStringLiteral("mdb-export"),
                         {QStringLiteral("-D"), dateFormat, QStringLiteral("-T"), dateFormat,
                          QStringLiteral("-b"), QStringLiteral("hex"), m_path, table},
                         error);
    if (!out)
        return std::nullopt;
    return parseExport(*out);
}

AccessReader::Table AccessReader::parseExport(const QByteArray &csv)
{
    Table table;
    const QString text = QString::fromUtf8(csv);
    QVariantList row;
    QString field;
    bool quoted = false;   // the field started with a quote
    bool inQuotes = false; // inside the quotes now
    bool header = true;
    bool lineHasData = false;

    // Only unquoted values go through numberText, so a quoted text such as "1.50" keeps its zeros.
    // The header is taken literally, whether quoted or not.
    auto endField = [&] {
        if (header)
            table.fields << field;
        else if (!quoted && field.isEmpty())
            row << QVariant();
        else if (!quoted)
            row << QVariant(numberText(field));
        else
            row << (unconvertedDate(field) ? QVariant() : QVariant(field));
        field.clear();
        quoted = false;
    };
    // An empty line is a row only of a one-field table (its NULL).
    auto endLine = [&] {
        if (!lineHasData && (header || table.fields.size() != 1))
            return;
        endField();
        if (!header)
            table.rows << row;
        row.clear();
        header = false;
        lineHasData = false;
    };

    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Inside quotes, commas and line breaks belong to the value, so this branch comes before
        // the separators are looked at.
        if (inQuotes) {
            if (c == QLatin1Char('"')) {
                // A doubled quote stands for one: "5"" pipe" is read as 5" pipe. The second is
                // skipped so that it does not close the field.
                if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                    field += c;
                    ++i;
                } else {
                    inQuotes = false;
                }
            } else {
                field += c;
            }
            continue;
        }
        // A quote opens a field only at its very start; anywhere else outside quotes it is kept as
        // an ordinary character.
        if (c == QLatin1Char('"') && field.isEmpty() && !quoted) {
            quoted = inQuotes = lineHasData = true;
        } else if (c == QLatin1Char(',')) {
            lineHasData = true;
            endField();
        } else if (c == QLatin1Char('\n')) {
            endLine();
        } else if (c != QLatin1Char('\r') || quoted) {
            field += c;
            lineHasData = true;
        }
    }
    // Ends a last line that has no line break. The test keeps output that does end in one from
    // adding a false NULL row to a one-field table.
    if (lineHasData)
        endLine();
    return table;
}
