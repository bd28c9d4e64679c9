// Importing a 100,000-article price list (150,000 barcodes) into a catalogue that already holds the
// previous week's list, against the floor: the sqlite3 shell's .import of the same rows into the
// same tables of a copy of the same database (after emptying them), in one run.
//   listino_bench [--articoli N]
#include "bench/listinobench.h"

#include "database/schema.h"
#include "download/importlistino.h"
#include "platform/db/database.h"

#include <cstdio>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlField>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// Times a catalogue import against the same rows loaded by the sqlite3 shell, and prints both with
// their ratio. main builds a database in a temporary folder, imports a first list, copies the
// database, then times a second import on the original. The resulting tables go out as CSV and are
// loaded into the copy. Any failed step or mismatched count ends the program through fail, so
// figures are printed only for runs that passed the checks.
constexpr const char *programma = "listino_bench";

[[noreturn]] void fail(const QString &what)
{
    listinobench::fail(programma, what);
}

download::ImportListinoJob job(const QTemporaryDir &dir)
{
    download::ImportListinoJob j;
    j.localPath = j.shownPath = dir.filePath(QStringLiteral("listarvek.txt"));
    j.codiceListino = QStringLiteral("01");
    j.codiceCedi = 1;
    j.partecipazioneLocal = j.partecipazioneShown = dir.filePath(QStringLiteral("darurazavev.txt"));
    return j;
}

// The rows of a table as CSV, every text quoted, Null as an empty field.
void esporta(Database &db, const QString &table, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("cannot write ") + path);
    // Declared after the file, so it is destroyed first and flushes its buffer while the file is
    // still open.
    QTextStream out(&f);
    QSqlQuery q = db.exec(QStringLiteral("SELECT * FROM ") + table);
    while (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i) {
            // The comma comes before the Null test, so a skipped value still holds its column: 7,
            // Null, A gives 7,,"A".
            if (i)
                out << ',';
            const QVariant v = r.value(i);
            if (v.isNull())
                continue;
            if (v.typeId() == QMetaType::QString)
                out << '"' << v.toString().replace(QLatin1Char('"'), QLatin1String("\"\"")) << '"';
            else
                out << v.toString();
        }
        out << '\n';
    }
}

} // namespace

int main(int argc, char **argv)
{
    listinodemo::Options options = listinobench::options(programma, argc, argv);
    QCoreApplication app(argc, argv);

    QTemporaryDir dir;
    const QString dati = dir.filePath(QStringLiteral("dati.db"));
    const QString pavimento = dir.filePath(QStringLiteral("pavimento.db"));
    Database db;
    listinobench::creaDatabase(programma, dati, db);
    // Code '01' matches codiceListino in job().
    db.exec(QStringLiteral("INSERT INTO listini (codlis, dsclistino) VALUES ('01', 'LISTINO NEGOZI')"));
    textfile::writeLines(dir.filePath(QStringLiteral("darurazavev.txt")), {QStringLiteral("adesioni")});

    // Last week's list is the catalogue already there.
    const download::ImportListinoJob j = job(dir);
    listinodemo::scrivi(j.localPath, options);
    const download::ImportListinoOutcome prima = download::importaListino(db, j);
    if (!prima.done())
        fail(QStringLiteral("first import: ") + prima.messaggio);

    // Week 1 drops the articles with i % 50 == 7, adds articoli / 50 new ones, re-prices those
    // with i % 20 == 3 and moves some second barcodes. The file is rewritten at the same path, so
    // the same job serves both imports.
    options.settimana = 1;
    listinodemo::scrivi(j.localPath, options);
    // Copied before the second import, so both contenders start from the first week's catalogue.
    if (!db.backupTo(pavimento))
        fail(QStringLiteral("cannot copy the database"));

    QElapsedTimer timer;
    // Where the time goes: each status text with the time it appeared.
    QStringList fasi;
    download::ImportListinoJob misurato = j;
    // Captures timer by reference: the times shown count from the start() below.
    misurato.stato = [&](const QString &t) {
        fasi << QStringLiteral("  %1 ms  %2").arg(timer.elapsed(), 5).arg(t);
    };
    timer.start();
    const download::ImportListinoOutcome out = download::importaListino(db, misurato);
    // Read before the counting queries, which must not weigh on the import's time.
    const qint64 msImport = timer.elapsed();
    if (!out.done())
        fail(QStringLiteral("import: ") + out.messaggio);
    const int articoli = db.scalar(QStringLiteral("SELECT count(*) FROM articolo")).toInt();
    const int barcode = db.scalar(QStringLiteral("SELECT count(*) FROM codean")).toInt();
    const int variazioni = db.scalar(QStringLiteral("SELECT count(*) FROM variazioni")).toInt();
    const int marcati =
        db.scalar(QStringLiteral("SELECT count(*) FROM articolo WHERE fl3art <> 'Si'")).toInt();
    // With 100,000 articles the second list lacks 7, 57, ... 99957, so 2,000 must have been swept.
    if (out.eliminati != options.articoli / 50 || marcati != 0)
        fail(QStringLiteral("the old catalogue was not swept"));

    // The floor: the same rows, emptied and imported by the sqlite3 shell in one transaction.
    const QStringList tabelle{QStringLiteral("articolo"), QStringLiteral("codean"),
                              QStringLiteral("variazioni")};
    QString script = QStringLiteral("BEGIN;\n");
    for (const QString &t : tabelle) {
        const QString csv = dir.filePath(t + QStringLiteral(".csv"));
        // Exported after the second import, so the shell loads the final rows.
        esporta(db, t, csv);
        // For codean this gives DELETE FROM codean; and then .import of codean.csv. The
        // two-argument arg() fills both places in one pass, so a % in the path is not taken for a
        // placeholder.
        script += QStringLiteral("DELETE FROM %1;\n.import --csv '%2' %1\n").arg(t, csv);
    }
    script += QStringLiteral("COMMIT;\n");
    db.close();

    QProcess sqlite;
    sqlite.setProgram(QStringLiteral("sqlite3"));
    // -bail stops at the first error, which then shows in the exit code.
    sqlite.setArguments({QStringLiteral("-bail"), pavimento});
    // Restarted before the launch, so the floor includes the shell's start-up.
    timer.restart();
    sqlite.start();
    sqlite.write(script.toUtf8());
    // End of input is what makes the shell finish; without it the wait below would run to its
    // ten-minute limit.
    sqlite.closeWriteChannel();
    if (!sqlite.waitForFinished(600000) || sqlite.exitStatus() != QProcess::NormalExit ||
        sqlite.exitCode() != 0)
        fail(QStringLiteral("sqlite3 failed: ") + QString::fromLocal8Bit(sqlite.readAllStandardError()));
    const qint64 msFloor = timer.elapsed();

    Database check;
    if (!check.open(pavimento) ||
        check.scalar(QStringLiteral("SELECT count(*) FROM articolo")).toInt() != articoli ||
        check.scalar(QStringLiteral("SELECT count(*) FROM codean")).toInt() != barcode)
        fail(QStringLiteral("the floor did not import the same rows"));

    std::printf(
        "price list: %d records, %d articles, %d barcodes, %d changes (%d new, %d re-priced, %d swept)\n",
        out.record, articoli, barcode, variazioni, out.nuovi, out.variati, out.eliminati);
    std::printf("import:           %6lld ms\n", static_cast<long long>(msImport));
    for (const QString &f : fasi)
        std::printf("%s\n", qPrintable(f));
    std::printf("sqlite3 .import:  %6lld ms (floor)\n", static_cast<long long>(msFloor));
    // The floor counts as at least 1 ms, so the division is never by zero; 3000 ms against 2000
    // prints 1.50.
    std::printf("ratio:            %6.2f (goal: at most 2)\n",
                double(msImport) / double(qMax<qint64>(1, msFloor)));
    return 0;
}
