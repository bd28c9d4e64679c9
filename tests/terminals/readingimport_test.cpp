/*
 * Runs the reading import end to end against a real database and reading files on disk, then
 * checks the outcome, the stored rows and what became of the file. A test puts articles and
 * barcodes in the catalogue, writes a file of terminal records, fills an ImportJob and calls
 * importReadings, whose ImportOutcome is compared with the testa and movimenti tables. The
 * fixture's run() covers the plain new order; tests that append, hook a callback or disturb the
 * disk or database build the job themselves. The order of steps matters there, because the
 * callbacks change files or permissions while the import is under way.
 */
#include "orders/ordertotals.h"
#include "platform/db/database.h"
#include "readings/rules.h"
#include "support/smalldisk.h"
#include "support/terminals_support.h"
#include "terminals/engine/aggiunge.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/readingimport.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace terminals;
using namespace readings;
using namespace terminalstest;

namespace {

// GoogleTest builds a new fixture object for each test, so catalogue, orders and recorded
// positions start afresh. Within one test they accumulate: a second run() adds a further order to
// the same database.
class ReadingImport : public ::testing::Test
{
protected:
    // The expected amounts in the tests rest on these rows: 1001 is sold in cartons of 6 at 0.35 a
    // piece with 22% VAT, 12345 singly at 1.2 with 4%. The barcode of 12345 is its own code padded
    // with zeros to 13 digits, so a short code can be found as a barcode too.
    void SetUp() override
    {
        ASSERT_TRUE(t.creaDatabase());
        testdata::articolo(db(), {1001, QStringLiteral("ACQUA MINERALE"), QStringLiteral("CT"), 6, 0.35, 22});
        testdata::ean(db(), QStringLiteral("8001234567890"), 1001);
        testdata::articolo(db(), {12345, QStringLiteral("PANE"), QStringLiteral("PZ"), 1, 1.2, 4});
        testdata::ean(db(), QStringLiteral("0000000012345"), 12345);
        testdata::ean(db(), QStringLiteral("4006381333931"), 777); // article 777 is not in articolo
    }

    Database &db() { return t.session().dati; }

    // Writes the lines as the reading file and imports them as a new order of 2024. It replaces
    // the file at the fixed path, so a file kept by an earlier run in the same test is not read
    // again. The number given is a request; callers that need the number really used read it from
    // the outcome.
    ImportOutcome run(const char *layout, const QStringList &lines, qint32 numero = 1)
    {
        t.scriviFile(QStringLiteral("C:\\PDT3100\\dati.txt"), crlf(lines));
        ImportJob job;
        job.layout = tracciato(QString::fromLatin1(layout));
        job.localPath = path();
        job.shownPath = QStringLiteral("C:\\PDT3100\\dati.txt");
        job.order = {2024, numero, QDate(2024, 3, 20), 1, QStringLiteral("NEGOZIO"), QStringLiteral("01")};
        job.progress = [this](int p) { positions.push_back(p); };
        // The cases take the same readings again on purpose: the clerk says so.
        job.again = [](const QString &, TakeAgainOffer) { return TakeAgain::All; };
        return importReadings(db(), job);
    }

    QString path() const { return t.local(QStringLiteral("C:\\PDT3100\\dati.txt")); }

    // Looks the row up by bns alone, without the order's year or number, so it suits tests that
    // write a single order. The row has to exist, since the result is dereferenced unchecked.
    QSqlRecord line(int bns)
    {
        return *db().first(QStringLiteral("SELECT * FROM movimenti WHERE bns = ?"), {bns});
    }

    CoreTestSession t;
    // Never cleared: a test that calls run() twice finds the bar positions of both imports here,
    // one after the other.
    std::vector<int> positions;
};

} // namespace

// One file covers the outcomes a reading can have: found by barcode, found by short code, barcode
// unknown, barcode known but article absent, and quantity 0. The first two become order lines and
// the rest are reported, so five records give two lines.
TEST_F(ReadingImport, WritesHeaderLinesAndListsTheArticlesNotFound)
{
    const ImportOutcome out =
        run("Tipo Zado", {
                             zadoRecord(QStringLiteral("8001234567890"), QStringLiteral("000012")),
                             zadoRecord(QStringLiteral("12345"), QStringLiteral("000002")),
                             zadoRecord(QStringLiteral("9999999999999"), QStringLiteral("000001")),
                             zadoRecord(QStringLiteral("4006381333931"), QStringLiteral("000003")),
                             zadoRecord(QStringLiteral("8001234567890"), QStringLiteral("000000")),
                         });
    ASSERT_TRUE(out.done()) << out.reason.toStdString();
    EXPECT_EQ(out.numero, 1);
    EXPECT_EQ(out.righe, 2);
    // The reading of quantity 0 is listed to type again: the file is put back.
    EXPECT_TRUE(out.fileKept);
    EXPECT_TRUE(QFile::exists(path()));

    // has_value() is asserted before the fields are read, because the checks below dereference the
    // header.
    const auto header = db().first(QStringLiteral("SELECT * FROM testa WHERE anno = 2024 AND numero = 1"));
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->value(QStringLiteral("fl3ts")).toString(), QStringLiteral("I"));
    EXPECT_EQ(header->value(QStringLiteral("codlis")).toString(), QStringLiteral("01"));
    EXPECT_TRUE(header->value(QStringLiteral("fl1ts")).toString().isEmpty()); // no kind of goods
    // Text columns are stored filled with blanks to 35 characters, so the expected value is padded
    // the same way; comparing with the bare name would fail.
    EXPECT_EQ(header->value(QStringLiteral("dsccliente")).toString(),
              QStringLiteral("NEGOZIO").leftJustified(35));
    EXPECT_TRUE(header->value(QStringLiteral("dataor")).toString().startsWith(QStringLiteral("2024-03-20")));

    const QSqlRecord first = line(1);
    EXPECT_EQ(first.value(QStringLiteral("articoli")).toInt(), 1001);
    EXPECT_EQ(first.value(QStringLiteral("eanrig")).toString(), QStringLiteral("8001234567890"));
    EXPECT_EQ(first.value(QStringLiteral("quantita")).toDouble(), 12);
    // In a carton line quantita counts cartons and colli the pieces: 12 x 6 = 72. The price is per
    // piece, so the line total is 72 x 0.35 = 25.2.
    EXPECT_EQ(first.value(QStringLiteral("colli")).toDouble(), 72);
    EXPECT_DOUBLE_EQ(first.value(QStringLiteral("prezzo")).toDouble(), 0.35);
    EXPECT_DOUBLE_EQ(first.value(QStringLiteral("totrig")).toDouble(), 25.2);
    EXPECT_EQ(first.value(QStringLiteral("unitam")).toString(), QStringLiteral("CT"));
    EXPECT_EQ(first.value(QStringLiteral("descrizione")).toString(),
              QStringLiteral("ACQUA MINERALE").leftJustified(35));
    EXPECT_EQ(first.value(QStringLiteral("iva")).toInt(), 22);
    // A short code is an article code; its line barcode is the article's first barcode.
    EXPECT_EQ(line(2).value(QStringLiteral("articoli")).toInt(), 12345);
    EXPECT_EQ(line(2).value(QStringLiteral("eanrig")).toString(), QStringLiteral("0000000012345"));

    // The size is asserted before indexing. The entries keep the file's order and carry its line
    // numbers counted from 1, so the third and fourth records come out as entries 0 and 1.
    ASSERT_EQ(out.notFound.size(), 2u);
    EXPECT_EQ(out.notFound[0].kind, NotFound::Kind::Barcode);
    EXPECT_EQ(out.notFound[0].code, QStringLiteral("9999999999999"));
    EXPECT_EQ(out.notFound[0].line, 3);
    // This barcode is in codean but leads to article 777, which has no row in articolo; the kind
    // therefore names the article as missing, not the barcode.
    EXPECT_EQ(out.notFound[1].kind, NotFound::Kind::Article);
    EXPECT_EQ(out.notFound[1].quantity, 3);
    // The scale of 1200 over 5 lines gives a step of 240. Readings that write no line move the bar
    // as well, hence five positions for two order lines.
    EXPECT_EQ(positions, (std::vector<int>{240, 480, 720, 960, 240})); // 1200 is past 1190
}

// Each line's total and the header, as the readings leave them, are those the editor's totalling
// gives the order when it opens it: a new order and an append (into the lines it holds and as new
// lines), for cartons (a price below the cent), pieces of a pack and a unit of its own.
TEST_F(ReadingImport, LineAndHeaderTotalsAreTheEditorsBeforeAnyWindowOpensTheOrder)
{
    testdata::articolo(db(), {2002, QStringLiteral("UOVA"), QStringLiteral("PZ"), 4, 1.2, 10});
    testdata::ean(db(), QStringLiteral("8002000000002"), 2002);
    testdata::articolo(db(), {3003, QStringLiteral("YOGURT"), QStringLiteral("BS"), 3, 0.8, 4});
    testdata::ean(db(), QStringLiteral("8003000000003"), 3003);
    testdata::articolo(db(), {4004, QStringLiteral("BISCOTTI"), QStringLiteral("CT"), 6, 0.3333, 10});
    testdata::ean(db(), QStringLiteral("8004000000004"), 4004);
    // Reads the lines and the header total from the database at each call, so two calls around the
    // totalling show whether it changed anything. The last entry is the header's total.
    const auto righe = [this] {
        QStringList out;
        QSqlQuery q =
            db().exec(QStringLiteral("SELECT bns, unitam, totrig FROM movimenti WHERE bannoc = 2024 "
                                     "AND bnumer = 1 ORDER BY bns"));
        while (q.next())
            out << QStringLiteral("%1 %2 %3")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toString())
                       .arg(q.value(2).toDouble());
        out << db().scalar(QStringLiteral("SELECT totale FROM testa WHERE anno = 2024 AND numero = 1"))
                   .toString();
        return out;
    };
    const QStringList letture{zadoRecord(QStringLiteral("8002000000002"), QStringLiteral("000003")),
                              zadoRecord(QStringLiteral("8003000000003"), QStringLiteral("000002")),
                              zadoRecord(QStringLiteral("8004000000004"), QStringLiteral("000001"))};
    // The new order has to come first: the second pass appends to order 1, which the first pass
    // made. The append brings the same three readings again, doubling those lines, and a fourth
    // for article 1001.
    for (const bool aggiunta : {false, true}) {
        ImportOutcome out;
        if (aggiunta) {
            // Into the lines the order holds, and a new line of cartons.
            t.scriviFile(QStringLiteral("C:\\PDT3100\\dati.txt"),
                         crlf(letture + QStringList{zadoRecord(QStringLiteral("8001234567890"),
                                                               QStringLiteral("000002"))}));
            // The job is built here because run() sets no target and so makes a new order.
            ImportJob job;
            job.layout = tracciato(QStringLiteral("Tipo Zado"));
            job.target = &targets::aggiungeAOrdine();
            job.localPath = path();
            job.order = {2024, 1, QDate(2024, 3, 20), 1, QStringLiteral("NEGOZIO"), QStringLiteral("01")};
            job.again = [](const QString &, TakeAgainOffer) { return TakeAgain::All; };
            out = importReadings(db(), job);
        } else {
            out = run("Tipo Zado", letture);
        }
        ASSERT_TRUE(out.done()) << out.reason.toStdString();
        // The amounts are captured before totalizza rewrites them. Should the import round
        // differently from the editor, the second reading of the rows would differ from this one.
        const QStringList scritte = righe();
        orders::totalizza(db(), 2024, 1, orders::TotalMode::Full);
        EXPECT_EQ(scritte, righe()) << (aggiunta ? "append" : "new order");
    }
    // Pieces pay their own price; cartons their pieces', to the cent.
    EXPECT_EQ(righe(),
              (QStringList{QStringLiteral("1 PZ 7.2"), QStringLiteral("2 BS 9.6"), QStringLiteral("3 CT 4"),
                           QStringLiteral("4 CT 4.2"), QStringLiteral("27.43")}));
}

// Uses a five-digit quantity, so that a layout or column holding fewer digits would show at once.
// The three imports go into one database, and the queries pick their order by out.numero rather
// than by the number requested.
TEST_F(ReadingImport, QuantityIsCarriedWhole)
{
    for (const char *layout : {"Tipo Zado", "MOTOC"}) {
        const ImportOutcome out =
            run(layout, {zadoRecord(QStringLiteral("8001234567890"), QStringLiteral("012345"))}, 0);
        ASSERT_TRUE(out.done()) << layout;
        const auto l = db().first(
            QStringLiteral("SELECT quantita, colli, totrig FROM movimenti WHERE bnumer = ?"), {out.numero});
        EXPECT_EQ(l->value(0).toDouble(), 12345) << layout;
        EXPECT_EQ(l->value(1).toDouble(), 12345 * 6) << layout;
        // 12345 cartons of 6 are 74070 pieces, at 0.35 each.
        EXPECT_DOUBLE_EQ(l->value(2).toDouble(), 25924.5) << layout;
    }
    // In this layout a piece is "+X", thirteen characters of code and six of quantity, so the
    // digits split into 8001234567890 and 012345.
    const ImportOutcome dori = run("Dori Rovu", {QStringLiteral("+X8001234567890012345")}, 0);
    ASSERT_TRUE(dori.done());
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT quantita FROM movimenti WHERE bnumer = ?"), {dori.numero})
                  .toDouble(),
              12345);
}

// The first reading is good and the second fails, so by the time of the failure the import has
// work to undo. Empty tables afterwards show that header and lines stand or fall together.
TEST_F(ReadingImport, AFailingLineRollsBackAndKeepsTheFile)
{
    // The row is inserted by hand to get a NULL description: the article is found, but its order
    // line cannot be written. The message is expected to name that column, desart.
    db().exec(QStringLiteral("INSERT INTO articolo (codart, desart, umart, imbart, przart, ivart) "
                             "VALUES (555, NULL, 'PZ', 1, 1, 22)"));
    testdata::ean(db(), QStringLiteral("0000000000555"), 555);
    const ImportOutcome out =
        run("Tipo Zado", {
                             zadoRecord(QStringLiteral("8001234567890"), QStringLiteral("000001")),
                             zadoRecord(QStringLiteral("0000000000555"), QStringLiteral("000001")),
                         });
    EXPECT_EQ(out.status, ImportOutcome::Status::Failed);
    EXPECT_EQ(out.failedLine, 2);
    EXPECT_EQ(count(db(), QStringLiteral("testa")), 0);
    EXPECT_EQ(count(db(), QStringLiteral("movimenti")), 0);
    EXPECT_TRUE(QFile::exists(path()));
    const QString message = out.failureMessage(QStringLiteral("C:\\PDT3100\\dati.txt"));
    EXPECT_TRUE(message.contains(QStringLiteral("C:\\PDT3100\\dati.txt")));
    EXPECT_TRUE(message.contains(QStringLiteral("Riga: 2")));
    EXPECT_TRUE(message.contains(QStringLiteral("desart")));
}

TEST_F(ReadingImport, TheNumberIsTakenWhenWriting)
{
    // Number 1 is occupied before the import asks for it. The import has to move on to 2, and the
    // lines must carry the same number as the header or they would belong to the other order.
    db().exec(QStringLiteral("INSERT INTO testa (anno, numero, fl3ts) VALUES (2024, 1, 'I')"));
    const ImportOutcome out =
        run("Tipo Zado", {zadoRecord(QStringLiteral("8001234567890"), QStringLiteral("1"))}, 1);
    ASSERT_TRUE(out.done());
    EXPECT_EQ(out.numero, 2);
    EXPECT_EQ(line(1).value(QStringLiteral("bnumer")).toInt(), 2);
}

// A file that yields nothing is no order: the file stays and the reason is told.
TEST_F(ReadingImport, AnEmptyFileIsRefusedAndKept)
{
    const ImportOutcome out = run("Top Sistemi", {});
    ASSERT_FALSE(out.done());
    EXPECT_EQ(out.reason, QStringLiteral("Il file non contiene letture."));
    EXPECT_EQ(count(db(), QStringLiteral("testa")), 0);
    EXPECT_TRUE(QFile::exists(path()));
}

// The three layouts search for an article in different ways; each part sets up a code that would
// give another count of lines if the wrong step were used.
TEST_F(ReadingImport, LookupLaddersOfTheLayouts)
{
    // TOP: a code that is no number is reported, never looked up as "0000000000000".
    testdata::ean(db(), QStringLiteral("0000000000000"), 1001);
    ImportOutcome top = run("Top Sistemi", {QStringLiteral("2  80012A4567890       00004"),
                                            QStringLiteral("2  12345               00001")});
    ASSERT_TRUE(top.done());
    EXPECT_EQ(top.righe, 1);
    ASSERT_EQ(top.notFound.size(), 1u);
    EXPECT_EQ(top.notFound[0].code, QStringLiteral("80012A4567890"));

    // MOTOC: a barcode unknown to codean falls back on the article code of positions 21-29.
    testdata::articolo(db(), {123456789, QStringLiteral("OLIO"), QStringLiteral("PZ"), 1, 5, 22});
    // The barcode field starts at position 18, so positions 21-29 of 0001234567890 hold 123456789.
    // The two barcodes differ only in their last digit, at position 30, and so lead to the same
    // article.
    ImportOutcome motoc = run("MOTOC",
                              {zadoRecord(QStringLiteral("0001234567890"), QStringLiteral("000001")),
                               zadoRecord(QStringLiteral("0001234567891"), QStringLiteral("000001"))},
                              0);
    ASSERT_TRUE(motoc.done());
    EXPECT_EQ(motoc.righe, 2);
    // Two readings of one article stay two lines in a new order. The line barcode is empty because
    // the article has no row in codean and the code read was not found there.
    EXPECT_EQ(
        db().scalar(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE bnumer = ? AND articoli = 123456789 "
                                   "AND eanrig = ''"),
                    {motoc.numero})
            .toInt(),
        2);

    // Dori Rovu writes a line of quantity 0; codes are searched by barcode only.
    ImportOutcome dori = run("Dori Rovu", {QStringLiteral("+X8001234567890000000+X12345        000000")}, 0);
    ASSERT_TRUE(dori.done());
    EXPECT_EQ(dori.righe, 2);
}

// The import moves the file aside before reading it, which frees the name for the terminal.
// Deleting by name at the end would lose the readings that arrived meanwhile; the test shows that
// just the file taken is deleted.
TEST_F(ReadingImport, ReadingsWrittenDuringTheImportWaitForTheNextRun)
{
    const QString first = zadoRecord(QStringLiteral("8001234567890"), QStringLiteral("000001"));
    const QString later = zadoRecord(QStringLiteral("0000000012345"), QStringLiteral("000007"));
    t.scriviFile(QStringLiteral("C:\\PDT3100\\dati.txt"), crlf({first, first}));
    ImportJob job;
    job.layout = tracciato(QStringLiteral("Tipo Zado"));
    job.localPath = path();
    job.order = {2024, 1, QDate(2024, 3, 20), 1, QStringLiteral("NEGOZIO"), QStringLiteral("01")};
    std::vector<ImportStage> stages;
    job.stage = [&](ImportStage s) { stages.push_back(s); };
    // The terminal writes a new file under the name while the import runs.
    job.progress = [&](int) {
        // The name is free at the first call, since the file has already been taken. From then on
        // the new file occupies it, so the check makes the write happen once.
        if (!QFile::exists(path()))
            t.scriviFile(QStringLiteral("C:\\PDT3100\\dati.txt"), crlf({later}));
    };
    const ImportOutcome out = importReadings(db(), job);
    ASSERT_TRUE(out.done()) << out.reason.toStdString();
    EXPECT_TRUE(out.fileDeleted);
    EXPECT_EQ(out.righe, 2);
    EXPECT_EQ(stages, (std::vector<ImportStage>{ImportStage::Taken, ImportStage::Committed}));
    // The caller goes on using this connection, so durable commits must not be left switched on
    // after the import.
    EXPECT_FALSE(db().durableCommits());

    // The new readings wait under the name and are imported next, once.
    ASSERT_TRUE(QFile::exists(path()));
    // Without this reset the callback would write the file again during the second import, and the
    // third call below would find readings instead of FileMissing.
    job.progress = {};
    job.order.numero = 2;
    const ImportOutcome next = importReadings(db(), job);
    ASSERT_TRUE(next.done()) << next.reason.toStdString();
    EXPECT_EQ(next.righe, 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT articoli FROM movimenti WHERE bnumer = 2")).toInt(), 12345);
    EXPECT_EQ(importReadings(db(), job).status, ImportOutcome::Status::FileMissing);
    EXPECT_EQ(count(db(), QStringLiteral("testa")), 2);
}

TEST_F(ReadingImport, AFileThatCannotBeTakenStopsTheRun)
{
    // Its hidden name aside would be longer than a file name may be.
    const QString local = t.local(QStringLiteral("C:\\PDT3100")) + u'/' + QString(240, u'd');
    QDir().mkpath(QFileInfo(local).path());
    QFile f(local);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(crlf({zadoRecord(QStringLiteral("8001234567890"), QStringLiteral("000001"))}));
    f.close();
    ImportJob job;
    job.layout = tracciato(QStringLiteral("Tipo Zado"));
    job.localPath = local;
    job.order = {2024, 1, QDate(2024, 3, 20), 1, QStringLiteral("NEGOZIO"), QStringLiteral("01")};
    const ImportOutcome out = importReadings(db(), job);
    EXPECT_EQ(out.status, ImportOutcome::Status::Failed);
    EXPECT_TRUE(
        out.failureMessage(QStringLiteral("C:\\PDT3100\\x")).contains(QStringLiteral("non si può spostare")));
    EXPECT_TRUE(QFile::exists(local));
    EXPECT_EQ(count(db(), QStringLiteral("testa")), 0);
}

// The disk that holds the data folder is full when a reading file is taken: the run stops before
// it reads a line, telling the full disk, not a file held by another program; the file stays.
TEST(ReadingImportOnAFullDisk, TheTakingTellsTheFullDisk)
{
    // The order of the set-up matters: the folder exists before the small disk is mounted on it,
    // the disk is mounted before the database is created there, and the articles and the reading
    // file are written while there is still room.
    CoreTestSession t;
    const QString tarvek = t.local(QStringLiteral("C:\\tarvek"));
    ASSERT_TRUE(QDir().mkpath(tarvek));
    SmallDisk disk(tarvek, 2048);
    // Mounting can be refused by the machine that runs the tests; the test is then skipped, not
    // failed.
    if (!disk.mounted())
        GTEST_SKIP() << disk.error().toStdString();
    ASSERT_TRUE(t.creaDatabase());
    Database &db = t.session().dati;
    testdata::articolo(db, {1001, QStringLiteral("ACQUA MINERALE"), QStringLiteral("CT"), 6, 0.35, 22});
    testdata::ean(db, QStringLiteral("8001234567890"), 1001);
    t.scriviFile(QStringLiteral("C:\\PDT3100\\dati.txt"),
                 crlf({zadoRecord(QStringLiteral("8001234567890"), QStringLiteral("000001"))}));
    disk.leaveFree(0);
    ImportJob job;
    job.layout = tracciato(QStringLiteral("Tipo Zado"));
    job.localPath = t.local(QStringLiteral("C:\\PDT3100\\dati.txt"));
    job.order = {2024, 1, QDate(2024, 3, 20), 1, QStringLiteral("NEGOZIO"), QStringLiteral("01")};
    const ImportOutcome out = importReadings(db, job);
    const QString message = out.failureMessage(QStringLiteral("C:\\PDT3100\\dati.txt"));
    EXPECT_EQ(out.status, ImportOutcome::Status::Failed);
    EXPECT_TRUE(message.contains(QStringLiteral("il disco è pieno"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("altro programma"))) << message.toStdString();
    EXPECT_TRUE(QFile::exists(job.localPath));
    // Locals are destroyed in reverse order, so the disk goes before the session. Closing the
    // database first leaves no file of it open on the disk when that happens.
    db.close();
}

// Another program holds the database when a reading file is taken: the run stops before it reads
// a line, naming the database as the cause, not the file; the file stays.
TEST_F(ReadingImport, TheTakingTellsTheDatabaseAnotherProgramHolds)
{
    t.scriviFile(QStringLiteral("C:\\PDT3100\\dati.txt"),
                 crlf({zadoRecord(QStringLiteral("8001234567890"), QStringLiteral("000001"))}));
    // A second connection to the same database file plays the other program. The transaction lives
    // until the end of the test, so the lock is held for the whole import.
    Database altro;
    ASSERT_TRUE(altro.open(db().path()));
    Transaction tenuta(altro); // the write lock, held
    ImportJob job;
    job.layout = tracciato(QStringLiteral("Tipo Zado"));
    job.localPath = path();
    job.order = {2024, 1, QDate(2024, 3, 20), 1, QStringLiteral("NEGOZIO"), QStringLiteral("01")};
    const ImportOutcome out = importReadings(db(), job);
    const QString message = out.failureMessage(QStringLiteral("C:\\PDT3100\\dati.txt"));
    EXPECT_EQ(out.status, ImportOutcome::Status::Failed);
    EXPECT_TRUE(message.contains(QStringLiteral("il database è occupato da un altro programma")))
        << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("non si può spostare"))) << message.toStdString();
    EXPECT_TRUE(QFile::exists(path()));
}

TEST_F(ReadingImport, SkippedReadingsAreListedNotDropped)
{
    const ImportOutcome out =
        run("Tipo Zado", {
                             zadoRecord(QStringLiteral("8001234567890"), QStringLiteral("000000")),
                             zadoRecord(QStringLiteral("8001234567890"), QStringLiteral("      ")),
                             zadoRecord(QStringLiteral("8001234567890"), QStringLiteral("ABCDEF")),
                             zadoRecord(QStringLiteral("8001234567890"), QStringLiteral("000002")),
                         });
    ASSERT_TRUE(out.done()) << out.reason.toStdString();
    EXPECT_EQ(out.righe, 1);
    ASSERT_EQ(out.skipped.size(), 2u);
    EXPECT_EQ(out.skipped[0].line, 1);
    EXPECT_EQ(out.skipped[1].line, 2);
    // Letters are no quantity the terminal left blank: listed in their own words.
    ASSERT_EQ(out.cut.size(), 1u);
    EXPECT_EQ(out.cut[0].line, 3);
    const QString text = out.skippedMessage();
    // The count in the opening covers the two skipped readings and leaves out the cut one, which
    // follows with its whole record quoted.
    EXPECT_TRUE(text.startsWith(QStringLiteral("Letture senza quantità non acquisite: 2")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Riga 2: 8001234567890"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Riga 3: ") +
                              zadoRecord(QStringLiteral("8001234567890"), QStringLiteral("ABCDEF")) +
                              QStringLiteral(" (la quantità non è un numero")))
        << text.toStdString();
    // With nothing to report the message is empty, so a caller can test it to decide whether to
    // show anything.
    EXPECT_TRUE(ImportOutcome{}.skippedMessage().isEmpty());
}

// A reading whose code the layout refuses is listed without a look-up by the append as by a new
// order, though the catalogue holds a barcode of that code: the append writes it as the missing
// article.
TEST_F(ReadingImport, ACodeTheLayoutRefusesIsListedUnsoughtByTheAppendAsByANewOrder)
{
    // A layout made for this test: code and quantity are separated by semicolons, and a line with
    // three fields has its code marked invalid. The job keeps a pointer to it, so it has to
    // outlive both imports.
    const Tracciato layout{
        .name = QStringLiteral("a third field refuses the code"),
        .splitter = split::separated(u';'),
        .barcode = {.column = 1},
        .quantity = {.column = 2},
        .code = {{QStringLiteral("as read, refused by a third field"),
                  [](Reading &r, const QString &field, const Record &record, const Tracciato &) {
                      r.barcode = field;
                      r.shown = field;
                      r.codeValid = record.fields.size() < 3;
                  }}},
        .ladder = {lookup::articleOfBarcode()}};
    t.scriviFile(QStringLiteral("C:\\PDT3100\\dati.txt"),
                 crlf({QStringLiteral("8001234567890;2"), QStringLiteral("8001234567890;3;RIFIUTATO")}));
    ImportJob job;
    job.layout = &layout;
    job.localPath = path();
    // The file stays in place after the first import, which lets the append below read the very
    // same lines.
    job.deletion = DeletionRule::Keep;
    job.order = {2024, 1, QDate(2024, 3, 20), 1, QStringLiteral("NEGOZIO"), QStringLiteral("01")};
    const auto linesAndListed = [this](const ImportOutcome &out) {
        QStringList told;
        QSqlQuery q = db().exec(QStringLiteral("SELECT articoli, quantita FROM movimenti ORDER BY bns"));
        while (q.next())
            told << QStringLiteral("%1 x%2").arg(q.value(0).toInt()).arg(q.value(1).toDouble());
        for (const NotFound &n : out.notFound)
            told << QStringLiteral("riga %1 %2").arg(n.line).arg(n.code);
        return told;
    };
    const ImportOutcome asNew = importReadings(db(), job);
    ASSERT_TRUE(asNew.done()) << asNew.reason.toStdString();
    EXPECT_EQ(linesAndListed(asNew),
              (QStringList{QStringLiteral("1001 x2"), QStringLiteral("riga 2 8001234567890")}));

    job.target = &targets::aggiungeAOrdine();
    // The same file added to the order it made, as the clerk says so.
    job.again = [](const QString &, TakeAgainOffer) { return TakeAgain::All; };
    const ImportOutcome appended = importReadings(db(), job);
    ASSERT_TRUE(appended.done()) << appended.reason.toStdString();
    // The accepted reading adds 2 to the 2 already there. The refused one is written under article
    // 999999 with its quantity of 3 and is still listed; had its barcode been looked up, article
    // 1001 would show 7.
    EXPECT_EQ(linesAndListed(appended), (QStringList{QStringLiteral("1001 x4"), QStringLiteral("999999 x3"),
                                                     QStringLiteral("riga 2 8001234567890")}));
}

// A file that is no reading file, one line of thousands of characters: the message quotes the
// line cut, so that it stays one the clerk can read.
TEST_F(ReadingImport, ARefusedLineIsQuotedCutInTheMessage)
{
    const ImportOutcome out = run("VELDA", {u'1' + QString(5000, u'x')});
    ASSERT_FALSE(out.done());
    EXPECT_TRUE(out.reason.startsWith(QStringLiteral("Nessuna lettura si può acquisire dal file")))
        << out.reason.toStdString();
    // The quotation holds 200 characters, the leading 1 and 199 of the 5000 x, followed by an
    // ellipsis.
    EXPECT_TRUE(out.reason.endsWith(QStringLiteral(":\n1") + QString(199, u'x') + QChar(0x2026)))
        << out.reason.toStdString();
}

// A file larger than any terminal writes is refused by its size before it is read, named by the
// import's message, and stays where it was.
TEST_F(ReadingImport, AFileLargerThanATerminalWritesIsRefusedAndKept)
{
    // Writing an empty file first creates it at its place; it is then stretched to size without
    // writing any data.
    t.scriviFile(QStringLiteral("C:\\PDT3100\\dati.txt"), QByteArray());
    {
        // The block closes the file before the import, which has to move it.
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(200'000'000)); // its blocks unwritten
    }
    ImportJob job;
    job.layout = tracciato(QStringLiteral("Tipo Zado"));
    job.localPath = path();
    job.order = {2024, 1, QDate(2024, 3, 20), 1, QStringLiteral("NEGOZIO"), QStringLiteral("01")};
    const ImportOutcome out = importReadings(db(), job);
    ASSERT_FALSE(out.done());
    EXPECT_EQ(
        out.failureMessage(QStringLiteral("C:\\PDT3100\\dati.txt")),
        QStringLiteral("Importazione annullata: nessun ordine scritto.\nFile: C:\\PDT3100\\dati.txt\n"
                       "il file è di 200.000.000 byte: nessun terminalino scrive un file di letture così "
                       "grande (al massimo 33.554.432 byte)"));
    // The unchanged size shows that the file under the name is still the one refused, neither
    // emptied nor replaced.
    EXPECT_EQ(QFileInfo(path()).size(), 200'000'000);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM testa")).toInt(), 0);
}

// The reading file's folder turns read-only while the run reads: the run fails (no reading is in
// the catalogue) and its file cannot go back under its name. The clerk reads where it waits, and
// the next run, the folder writable again, takes it.
TEST(ReadingImportOnAReadOnlyFolder, AFileThatCannotGoBackIsTold)
{
    CoreTestSession t;
    const QString cartella = t.local(QStringLiteral("C:\\PDT3100"));
    ASSERT_TRUE(QDir().mkpath(cartella));
    // The small disk is mounted on the folder of the reading file, not on the database's, so
    // turning it read-only hinders the moving of the file and leaves the database writable.
    SmallDisk disk(cartella, 64);
    if (!disk.mounted())
        GTEST_SKIP() << disk.error().toStdString();
    ASSERT_TRUE(t.creaDatabase());
    Database &db = t.session().dati;
    t.scriviFile(QStringLiteral("C:\\PDT3100\\dati.txt"),
                 crlf({zadoRecord(QStringLiteral("8001234567890"), QStringLiteral("000001"))}));
    ImportJob job;
    job.layout = tracciato(QStringLiteral("Tipo Zado"));
    job.localPath = t.local(QStringLiteral("C:\\PDT3100\\dati.txt"));
    job.order = {2024, 1, QDate(2024, 3, 20), 1, QStringLiteral("NEGOZIO"), QStringLiteral("01")};
    // The folder turns read-only from inside the run, because the file must first be moved aside.
    // Were it read-only from the start, the taking itself would fail and nothing would be left
    // aside.
    job.working = [&disk](int) { disk.setReadOnly(true); };
    const ImportOutcome out = importReadings(db, job);
    EXPECT_EQ(out.status, ImportOutcome::Status::Failed);
    // Asserted before use, since the next line reads through the optional.
    ASSERT_TRUE(out.left.has_value());
    EXPECT_EQ(out.left->where, TakenInput::Left::Where::Aside);
    const QString message = out.failureMessage(QStringLiteral("C:\\PDT3100\\dati.txt"));
    EXPECT_TRUE(
        message.contains(QStringLiteral("Il file C:\\PDT3100\\dati.txt non è stato acquisito e non si "
                                        "può rimettere al suo posto")))
        << message.toStdString();
    EXPECT_FALSE(QFile::exists(job.localPath));

    ASSERT_TRUE(disk.setReadOnly(false)) << disk.error().toStdString();
    // Adding the article removes the cause of the first failure, so the second run can write its
    // line.
    testdata::articolo(db, {1001, QStringLiteral("ACQUA MINERALE"), QStringLiteral("CT"), 6, 0.35, 22});
    testdata::ean(db, QStringLiteral("8001234567890"), 1001);
    // Left in place, the callback would make the folder read-only again and the second run could
    // not delete the file it took.
    job.working = {};
    // Nothing stands under localPath at this point; the run has to find the file left aside by the
    // failed one and import that.
    const ImportOutcome again = importReadings(db, job);
    ASSERT_TRUE(again.done()) << again.reason.toStdString();
    EXPECT_EQ(again.righe, 1);
    EXPECT_TRUE(again.fileDeleted);
    db.close();
}
