#include "app/windowcatalog.h"
#include "platform/db/database.h"
#include "platform/print/ean.h"
#include "platform/print/recordingprinter.h"
#include "readings/readings.h"
#include "sending/selection.h"
#include "sending/windows/finestrainvio.h"
#include "support/boundfile.h"
#include "support/filebytes.h"
#include "support/terminals_support.h"
#include "terminals/engine/aggiunge.h"
#include "terminals/engine/dispatcher.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/importwindow.h"
#include "terminals/engine/notfoundreport.h"
#include "terminals/engine/readingimport.h"
#include "terminals/engine/sources.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace terminals;
using namespace readings;
using namespace terminalstest;

namespace {

// The bar's positions over a run of so many lines, every one a reading.
std::vector<int> positions(const char *name, int lines, int readings)
{
    ProgressCounter p(layoutNamed(name).progress, lines, readings);
    std::vector<int> out;
    for (int i = 0; i < readings; ++i)
        out.push_back(p.advance());
    return out;
}

} // namespace

// PDT6100: groups of 22 from character 105; a line of 104 gives none; a group that ends inside
// its code or quantity (one of 105 characters, a line cut inside its heading) is listed, never a
// reading. A refused quantity is -1 below.
TEST(RecordReadings, Pdt6100Groups)
{
    const QString head(104, u'x');
    const struct
    {
        QString line;
        std::vector<std::pair<const char *, double>> readings;
        std::size_t cut = 0;
    } cases[] = {
        {head, {}},
        {head + QStringLiteral("8"), {}, 1},
        {head.left(60), {}, 1},
        // A quantity of letters is listed in its own words, never a reading without a quantity.
        {head + QStringLiteral("8001234567897DUE      ") + QStringLiteral("80000000000010000000  "), {}, 1},
        // A quantity with a fraction is refused.
        {head + QStringLiteral("80012345678970000012  ") + QStringLiteral("80000000000010001.25  ") +
             QStringLiteral("8001234567897000000"),
         {{"8001234567897", 12}, {"8000000000001", -1}},
         1},
        {head + QStringLiteral("800000000000100000,5  "), {{"8000000000001", -1}}},
        // A zero-filled quantity with a blank in its last place: a byte lost in transfer.
        {head + QStringLiteral("80000000000010000,5  "), {}, 1},
        {head + QStringLiteral("800123456789700003"), {}, 1},                    // cut in the quantity
        {head + QStringLiteral("ABC 12345678 0000002"), {{"ABC 12345678 ", 2}}}, // unchanged
    };
    for (const auto &c : cases) {
        std::vector<Record> cut;
        const auto readings = readingsOf(layoutNamed("PDT6100"), {{1, c.line, {}}}, nullptr, &cut);
        EXPECT_EQ(cut.size(), c.cut) << c.line.toStdString();
        ASSERT_EQ(readings.size(), c.readings.size()) << c.line.toStdString();
        for (size_t i = 0; i < readings.size(); ++i) {
            EXPECT_EQ(readings[i].barcode, QLatin1String(c.readings[i].first));
            EXPECT_EQ(readings[i].quantityValid, c.readings[i].second >= 0) << c.line.toStdString();
            if (readings[i].quantityValid) {
                EXPECT_EQ(readings[i].quantity, c.readings[i].second);
            }
        }
    }
}

TEST(RecordReadings, CodesAndQuantities)
{
    const struct
    {
        const char *layout;
        QString line;
        const char *barcode;
        double quantity;
    } cases[] = {
        // LUMA: kind "2", code 29-41, quantity 42-45; 0 is written as 1.
        {"LUMA", QStringLiteral("2") + at(28, QStringLiteral("8001234567897") + QStringLiteral("0000")),
         "8001234567897", 1},
        // A fraction is refused, never 0 nor 1.
        {"LUMA", QStringLiteral("2") + at(28, QStringLiteral("8001234567897") + QStringLiteral("1.5 ")),
         "8001234567897", 0},
        {"LUMA", QStringLiteral("2") + at(28, QStringLiteral("8001234567897") + QStringLiteral("0,5 ")),
         "8001234567897", 0},
        {"LUMA", QStringLiteral("2") + at(28, QStringLiteral("12345678     ") + QStringLiteral("0012")),
         "0000012345678", 12},
        {"LUMA", QStringLiteral("2") + at(28, QStringLiteral("80012A4567897") + QStringLiteral("1   ")),
         "80012A4567897", 1},
        {"LUMA aggiunge",
         QStringLiteral("2") + at(28, QStringLiteral("8001234567897") + QStringLiteral("0000")),
         "8001234567897", 0},
        // BREZZIO: code 24-36 as 13 digits, quantity 44-49.
        {"BREZZIO", at(24, QStringLiteral("12345678     ") + QStringLiteral("            5")),
         "0000012345678", 5},
        // FALCON: 25 characters, code 1-13 by the short codes, quantity 15-22.
        {"FALCON", QStringLiteral("8001234567897x      12"), "8001234567897", 12},
        // PDT630: 25 characters, code 1-13 as 13 digits, quantity 14-21.
        {"PDT630", QStringLiteral("12345678     00000012"), "0000012345678", 12},
        // MEMORX3: fields at ";" in 25 characters.
        {"MEMORX3", QStringLiteral("8001234567897;12"), "8001234567897", 12},
        {"MEMORX3", QStringLiteral("12345678;3;x"), "0000012345678", 3},
    };
    for (const auto &c : cases) {
        const auto readings = readingsOf(layoutNamed(c.layout), QStringList{c.line});
        ASSERT_EQ(readings.size(), 1u) << c.layout << " " << c.line.toStdString();
        EXPECT_EQ(readings[0].barcode, QLatin1String(c.barcode)) << c.layout;
        EXPECT_EQ(readings[0].quantity, c.quantity) << c.layout << " " << c.line.toStdString();
    }
    // BREZZIO: a code whose quantity is blank is a reading, its quantity refused (a line that ends
    // before its quantity too: it has a blank one); one whose quantity is letters, or whose record
    // ends inside the zeros of its quantity (a transfer cut it), is listed, never a reading.
    for (const QString &line : {at(24, QStringLiteral("8001234567897") + QString(13, u' ')),
                                at(24, QStringLiteral("8001234567897"))}) {
        const auto readings = readingsOf(layoutNamed("BREZZIO"), QStringList{line});
        ASSERT_EQ(readings.size(), 1u) << line.toStdString();
        EXPECT_EQ(readings[0].barcode, QStringLiteral("8001234567897"));
        EXPECT_FALSE(readings[0].quantityValid) << line.toStdString();
    }
    std::vector<Record> cutBrezzio;
    EXPECT_TRUE(
        readingsOf(layoutNamed("BREZZIO"),
                   {{1, at(24, QStringLiteral("8001234567897") + QStringLiteral("       DUE   ")), {}}},
                   nullptr, &cutBrezzio)
            .empty());
    EXPECT_EQ(cutBrezzio.size(), 1u);
    cutBrezzio.clear();
    EXPECT_TRUE(readingsOf(layoutNamed("BREZZIO"),
                           {{1, at(24, QStringLiteral("8001234567897") + QStringLiteral("       0001")), {}}},
                           nullptr, &cutBrezzio)
                    .empty());
    EXPECT_EQ(cutBrezzio.size(), 1u);
    // Lines that are no readings: LUMA of another kind, BREZZIO quantity 0,
    // MEMORX3 heading, blank line and code 0 or letters, PDT630 blank record.
    for (const auto &[name, line] : std::initializer_list<std::pair<const char *, QString>>{
             {"LUMA", QStringLiteral("1") + at(28, QStringLiteral("8001234567897"))},
             {"BREZZIO", at(24, QStringLiteral("8001234567897") + QStringLiteral("       000000"))},
             {"MEMORX3", QStringLiteral("Codice;Quantita")},
             {"MEMORX3", QStringLiteral("   ")},
             {"MEMORX3", QStringLiteral("0;5")},
             {"MEMORX3", QStringLiteral("CODICE;QTA")},
             {"PDT630", QStringLiteral("                          x")}})
        EXPECT_TRUE(readingsOf(layoutNamed(name), QStringList{line}).empty())
            << name << " " << line.toStdString();
    // MEMORX3: a quantity that is no number is reported, not taken from before; a line without its
    // quantity field is listed.
    std::vector<Record> cutMemorx;
    const auto memorx = readingsOf(layoutNamed("MEMORX3"),
                                   {{1, QStringLiteral("8001234567897;2"), {}},
                                    {2, QStringLiteral("8001234567897;x"), {}},
                                    {3, QStringLiteral("8001234567897"), {}}},
                                   nullptr, &cutMemorx);
    ASSERT_EQ(memorx.size(), 2u);
    EXPECT_TRUE(memorx[0].quantityValid);
    EXPECT_FALSE(memorx[1].quantityValid);
    ASSERT_EQ(cutMemorx.size(), 1u);
    EXPECT_EQ(cutMemorx[0].line, 3);
}

// VELDA: the pieces after the lone LFs, fields at two blanks; a CR LF file gives its lines after
// the heading (it gave none); a piece with fewer than five fields is listed, never read.
TEST(RecordReadings, VeldaPieces)
{
    const QString lf =
        QStringLiteral("CODICE  A  B  C  QTA\n8001234567897  x  y  z  3\n12345678   x  y  z   0\n");
    const auto readings = readingsOf(layoutNamed("VELDA"), QStringList{lf});
    ASSERT_EQ(readings.size(), 2u);
    EXPECT_EQ(readings[0].barcode, QStringLiteral("8001234567897"));
    EXPECT_EQ(readings[0].quantity, 3);
    EXPECT_EQ(readings[1].barcode, QStringLiteral("12345678")); // unchanged, not zero-filled
    EXPECT_EQ(readings[1].quantity, 1);                         // 0 written as 1
    std::vector<Record> cut;
    const auto crlfLines = readingsOf(layoutNamed("VELDA"),
                                      {{1, QStringLiteral("CODICE  A  B  C  QTA"), {}},
                                       {2, QStringLiteral("8001234567897  x  y  z  3"), {}},
                                       {3, QStringLiteral("8001234567897  x  3"), {}}},
                                      nullptr, &cut);
    ASSERT_EQ(crlfLines.size(), 1u);
    EXPECT_TRUE(crlfLines[0].codeValid);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].line, 3);
    // The bar: 1000 after every record of the one text line.
    EXPECT_EQ(positions("VELDA", 1, 3), (std::vector<int>{1000, 1000, 1000}));
}

// XXXXX: the code from the first run of eight digits, the quantity the six after it, the text
// before it printed with the reading; a line with no such run is reported (it crashed). A quantity
// past what an order line carries (a date's run taken for the code, the rest of the barcode for
// the quantity) is listed.
TEST(RecordReadings, XxxxxLine)
{
    std::vector<Record> cut;
    const auto readings = readingsOf(layoutNamed("XXXXX"),
                                     {{1, QStringLiteral("DESCRIZIONE 8001234567890000012"), {}},
                                      {2, QStringLiteral("20240320 8001000012"), {}},
                                      {3, QStringLiteral("NO DIGITS 1234567"), {}},
                                      {4, QStringLiteral("20240320 8001234567890"), {}}},
                                     nullptr, &cut);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].line, 4);
    EXPECT_EQ(cut[0].damage, Damage::TooLarge);
    ASSERT_EQ(readings.size(), 3u);
    EXPECT_EQ(readings[0].barcode, QStringLiteral("8001234567890"));
    EXPECT_EQ(readings[0].quantity, 12);
    EXPECT_EQ(readings[1].barcode, QStringLiteral("20240320 8001")); // kept: a date is a run too
    EXPECT_FALSE(readings[2].codeValid);
    QString twelve = QStringLiteral("800123456789");
    const auto line =
        reportLines(reportForm(layoutNamed("XXXXX")),
                    {{NotFound::Kind::Barcode, 12, readings[0].shown, 1, readings[0].raw}}, false)[0];
    EXPECT_EQ(line.front().text, QStringLiteral("Articolo non Trovato !!!!!!!  ->>  000012DESCRIZIONE "));
    ASSERT_EQ(line.size(), 3u);
    EXPECT_EQ(line.at(1).text, ean13(twelve));
    EXPECT_EQ(line.back().text, QStringLiteral("  8001234567890"));
}

TEST(RecordReadings, Progress)
{
    // MEMORX3: 1200 over every line, back to the step above 1150.
    EXPECT_EQ(positions("MEMORX3", 4, 3), (std::vector<int>{300, 600, 900}));
    EXPECT_EQ(positions("MEMORX3", 10, 10).back(), 120);
    EXPECT_EQ(positions("MEMORX3", 1, 1), (std::vector<int>{1200}));
    EXPECT_EQ(positions("MEMORX3", 2400, 3), (std::vector<int>{0, 0, 0}));
    // XXXXX: 1200 over the lines; past the bar's end it shows 0 to the end of the run.
    EXPECT_EQ(positions("XXXXX", 7, 7), (std::vector<int>{171, 342, 513, 684, 855, 1026, 1197}));
    const auto many = positions("XXXXX", 750, 750);
    EXPECT_EQ(many[599], 1200);
    EXPECT_EQ(many[600], 0);
    EXPECT_EQ(many.back(), 0);
    // PDT6100: one per reading.
    EXPECT_EQ(positions("PDT6100", 1, 3), (std::vector<int>{1, 2, 3}));
}

namespace {

class RecordWindows : public TerminalWindowsTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TerminalWindowsTest::SetUp());
        Database &db = t.session().dati;
        testdata::articolo(db, {1002, QStringLiteral("PANE"), QStringLiteral("PZ"), 2, 1.5, 4});
        testdata::ean(db, QStringLiteral("8002222222222"), 1002);
        testdata::articolo(db, {1003, QStringLiteral("DETERSIVO"), QStringLiteral("PZ"), 3, 2, 22});
        testdata::ean(db, QStringLiteral("8003333333333"), 1003);
    }

    static QString luma(const char *code, const char *quantity)
    {
        return QStringLiteral("2") + at(28, QString::fromLatin1(code).leftJustified(13) +
                                                QString::fromLatin1(quantity).leftJustified(4));
    }
};

} // namespace

TEST_F(RecordWindows, TheDispatcherOpensEveryWindow)
{
    expectDispatcherOpens(
        t, {
               {"FALCON", "C:\\hvterminal\\ordini.txt", "trxfalcon", "Trasferimento Dati da PSC"},
               {"VELDA", "C:\\tarvek\\ordine01.txt", "varsenica", "Trasferimento Dati "},
               {"BREZZIO", "C:\\MC3000\\dati\\a.txt", "trxbrezzio", "Trasferimento Dati da Brezzio-Rode"},
               {"MEMORX3", "C:\\prova\\letture.csv", "trxmemorx3", "Trasferimento Dati da MEMORX3"},
               {"XXXXX", "C:\\tarvek\\ordine.txt", "trxpdtxxx", "Trasferimento Dati "},
               {"PDT6100", "C:\\tarvek\\filedati.001", "trxpdt6100", "Trasferimento Dati da PDT3100"},
               {"PDT630", "C:\\archivio.txt", "trxpdt630", "Trasferimento Dati da PDT630"},
               {"LUMA", "C:\\ftp_Kd\\ricevuti\\ord1.txt", "trxsluma", "Trasferimento Dati da Symbol"},
           });
}

// MEMORX3: newly received readings are added after the ones not yet imported (they were lost).
TEST_F(RecordWindows, MemorxReceivedReadingsAreAppended)
{
    Session &s = t.session();
    s.tipo_terminale = QStringLiteral("MEMORX3");
    t.scriviFile(QStringLiteral("C:\\prova\\letture.csv"), "8001234567897;1\r\n");
    t.scriviFile(QStringLiteral("C:\\prova\\ricevi.csv"), "8002222222222;2\r\n");
    // The same reception arriving twice would double the order: the user chooses before anything
    // is added. "No" leaves both files as they were.
    for (const msg::Answer answer : {msg::Answer::No, msg::Answer::Yes}) {
        t.messages().clear();
        t.messages().script(answer);
        dispatcher::acquisizione(s);
        ASSERT_FALSE(t.messages().shown().empty());
        const Message &asked = t.messages().shown().front();
        EXPECT_EQ(asked.buttons, msg::Buttons::YesNo);
        EXPECT_TRUE(
            asked.text.contains(QStringLiteral("1 letture ricevute e 1 letture ancora da importare di ") +
                                t.local(QStringLiteral("C:\\prova\\letture.csv"))))
            << asked.text.toStdString();
        QFile f(t.local(QStringLiteral("C:\\prova\\letture.csv")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        if (answer == msg::Answer::No) {
            EXPECT_EQ(f.readAll(), QByteArray("8001234567897;1\r\n"));
            EXPECT_TRUE(t.esiste(QStringLiteral("C:\\prova\\ricevi.csv")));
        } else {
            EXPECT_EQ(f.readAll(), QByteArray("8001234567897;1\r\n8002222222222;2\r\n"));
            EXPECT_FALSE(t.esiste(QStringLiteral("C:\\prova\\ricevi.csv")));
        }
    }
}

// A reception whose file cannot be removed once its readings are copied says so: left there, the
// next reception would bring the same readings in again.
TEST_F(RecordWindows, MemorxReceptionThatCannotRemoveItsFileSaysSo)
{
    Session &s = t.session();
    s.tipo_terminale = QStringLiteral("MEMORX3");
    t.scriviFile(QStringLiteral("C:\\prova\\ricevi.csv"), "8001234567897;2\r\n");
    const QString ricevi = t.local(QStringLiteral("C:\\prova\\ricevi.csv"));
    const BoundFile held(ricevi);
    if (!held.held())
        GTEST_SKIP() << held.error().toStdString();
    dispatcher::acquisizione(s);
    EXPECT_EQ(readBytes(t.local(QStringLiteral("C:\\prova\\letture.csv"))),
              QByteArray("8001234567897;2\r\n"));
    EXPECT_TRUE(QFileInfo::exists(ricevi));
    const QString said = t.shown().join(u'|');
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(ricevi) + QStringLiteral(" non si può eliminare")))
        << said.toStdString();
    s.windows().unloadAll();
}

// PDT630 opens centred on the screen; the others of its frame at their fixed place.
TEST_F(RecordWindows, Pdt630IsCentred)
{
    t.scriviFile(QStringLiteral("C:\\archivio.txt"), crlf({at(1, "8001234567897")}));
    t.scriviFile(QStringLiteral("C:\\tarvek\\filedati.001"), crlf({at(1, "8001234567897")}));
    for (const char *name : {"trxpdt630", "trxpdt6100"}) {
        TerminalImportWindow *w = open(name);
        ASSERT_NE(w, nullptr) << name;
        w->show();
        const QPoint middle = w->screen()->availableGeometry().center();
        const QPoint centre = w->frameGeometry().center();
        const bool centred = (centre - middle).manhattanLength() <= 4;
        EXPECT_EQ(centred, qstrcmp(name, "trxpdt630") == 0) << name << " " << centre.x() << "," << centre.y();
        w->close();
    }
}

// MEMORX3 and XXXXX: every line is dated the day of the import, whatever the order's date.
TEST_F(RecordWindows, LinesDatedTheDayOfTheImport)
{
    const struct
    {
        const char *window, *file;
        QString line;
    } cases[] = {
        {"trxmemorx3", "C:\\prova\\letture.csv", QStringLiteral("8001234567897;2")},
        {"trxpdtxxx", "C:\\tarvek\\ordine.txt", QStringLiteral("A 8001234567897000002")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.window);
        // The same reading in another order still there would be the clerk's question.
        t.session().dati.exec(QStringLiteral("DELETE FROM movimenti"));
        t.session().dati.exec(QStringLiteral("DELETE FROM testa"));
        t.scriviFile(QString::fromLatin1(c.file), crlf({c.line}));
        TerminalImportWindow *w = open(c.window);
        ASSERT_NE(w, nullptr);
        auto *date = child<QLineEdit>(w, "datorw");
        date->selectAll();
        QTest::keyClicks(date, QStringLiteral("15/03/2024"));
        QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
        EXPECT_TRUE(
            value(QStringLiteral("SELECT bdator FROM movimenti")).toString().startsWith(u"2024-03-20"))
            << value(QStringLiteral("SELECT bdator FROM movimenti")).toString().toStdString();
    }
}

// VELDA without a file: the message names the pattern looked for.
TEST_F(RecordWindows, VeldaMissingFileNamesThePattern)
{
    EXPECT_EQ(open("varsenica"), nullptr);
    EXPECT_EQ(t.shown(), QStringList{QStringLiteral("File  %1 Dati Terminalino non esiste ...")
                                         .arg(t.local(QStringLiteral("C:\\tarvek\\ordine*.*")))});
}

// VELDA: a CR LF file without a heading keeps its first reading; a heading is still passed over.
TEST_F(RecordWindows, VeldaFirstLineIsAReadingUnlessAHeading)
{
    const QString reading = QStringLiteral("8001234567897  A  B  C  3");
    const struct
    {
        QStringList lines;
        double total;
    } cases[] = {
        {{reading, QStringLiteral("8001234567897  A  B  C  2")}, 5},
        {{QStringLiteral("CODICE  A  B  C  QTA"), reading}, 3},
    };
    for (const auto &c : cases) {
        // The order goes whole: the next file's reading is the first of this one's.
        t.session().dati.exec(QStringLiteral("DELETE FROM movimenti"));
        t.session().dati.exec(QStringLiteral("DELETE FROM testa"));
        t.scriviFile(QStringLiteral("C:\\tarvek\\ordine01.txt"), crlf(c.lines));
        TerminalImportWindow *w = open("varsenica");
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
        EXPECT_EQ(value(QStringLiteral("SELECT TOTAL(quantita) FROM movimenti")).toDouble(), c.total);
    }
}

// LUMA and BREZZIO with no file matching: the message, then "Uscita" only.
TEST_F(RecordWindows, NoMatchingFileLeavesUscitaOnly)
{
    for (const char *name : {"trxsluma", "trxbrezzio"}) {
        TerminalImportWindow *w = open(name);
        ASSERT_NE(w, nullptr) << name;
        w->show();
        EXPECT_FALSE(child<QPushButton>(w, "Command1")->isVisible()) << name;
        EXPECT_FALSE(child<QCheckBox>(w, "Check1")->isVisible()) << name;
        EXPECT_TRUE(child<QPushButton>(w, "Annulla")->isVisible()) << name;
        w->close();
    }
    EXPECT_EQ(t.shown(), (QStringList{QStringLiteral("File Dati Terminalino non esiste ..."),
                                      QStringLiteral(" Attenzione !! File terminalino non esiste ")}));
}

// The split of XXXXX: none, type 3 only, both; each order is numbered when it is written, so a
// number taken since the window loaded is passed over, and the message comes after the commit.
TEST_F(RecordWindows, XxxxxOrderSplit)
{
    Database &db = t.session().dati;
    db.exec(QStringLiteral("UPDATE articolo SET tipart = '2' WHERE codart = 1002"));
    db.exec(QStringLiteral("UPDATE articolo SET tipart = '3' WHERE codart = 1003"));
    testdata::testa(db, 2024, 14);
    const QString file = QStringLiteral("C:\\tarvek\\ordine.txt");
    const struct
    {
        QStringList lines;
        bool takeNumber; // another order takes a number after the window loaded
        const char *message;
        int orders;
    } cases[] = {
        {{QStringLiteral("A 8001234567897000001")},
         false,
         "Sono stati creati Nr. 1 Ordini dal Nr.15 al Nr.15",
         1},
        {{QStringLiteral("A 8001234567897000001"), QStringLiteral("C 8003333333333000002")},
         false,
         "Sono stati creati Nr. 2 Ordini dal Nr.16 al Nr.17",
         2},
        {{QStringLiteral("A 8001234567897000001"), QStringLiteral("B 8002222222222000003"),
          QStringLiteral("C 8003333333333000002")},
         false,
         "Sono stati creati Nr. 3 Ordini dal Nr.18 al Nr.20",
         3},
        {{QStringLiteral("B 8002222222222000003"), QStringLiteral("C 8003333333333000002")},
         true,
         "Sono stati creati Nr. 3 Ordini: Nr.21, Nr.23, Nr.24",
         3},
    };
    for (const auto &c : cases) {
        t.scriviFile(file, crlf(c.lines));
        TerminalImportWindow *w = open("trxpdtxxx");
        ASSERT_NE(w, nullptr);
        if (c.takeNumber)
            testdata::testa(db, 2024, 22);
        const int before = count(db, QStringLiteral("testa"));
        // A file that begins with the readings of the one before is asked about: taken again.
        t.messages().clear();
        t.messages().script(msg::Answer::Yes);
        child<QPushButton>(w, "Command1")->click();
        EXPECT_EQ(t.shown().last(), QLatin1String(c.message));
        EXPECT_EQ(count(db, QStringLiteral("testa")) - before, c.orders);
    }
    // Moved lines carry their type and are numbered from 1 in their order.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT bflag1 FROM movimenti WHERE bnumer = 19")).toInt(), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT bns FROM movimenti WHERE bnumer = 20")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE bnumer = 21")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT fl1ts FROM testa WHERE numero = 21")).toString(),
              QStringLiteral("1"));
}

// "Aggiunge a Ordine": order with A and B, readings A, C, C: A grows, C one new line with both.
TEST_F(RecordWindows, LumaAddsToTheLastOrder)
{
    Database &db = t.session().dati;
    testdata::testa(db, 2024, 7);
    testdata::riga(db, 2024, 7, 1,
                   {{QStringLiteral("articoli"), 1001},
                    {QStringLiteral("eanrig"), QStringLiteral("8001234567897")},
                    {QStringLiteral("quantita"), 2},
                    {QStringLiteral("imballo"), 6},
                    {QStringLiteral("colli"), 12}});
    testdata::riga(db, 2024, 7, 2,
                   {{QStringLiteral("articoli"), 1002},
                    {QStringLiteral("eanrig"), QStringLiteral("8002222222222")},
                    {QStringLiteral("quantita"), 1}});
    t.scriviFile(
        QStringLiteral("C:\\ftp_Kd\\ricevuti\\ord1.txt"),
        crlf({luma("8001234567897", "0003"), QStringLiteral("1 other kind"), luma("8003333333333", "0001"),
              luma("8003333333333", "0002"), luma("9'9", "0001"), luma("", "0001")}));
    TerminalImportWindow *w = open("trxsluma");
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(child<QLineEdit>(w, "desclw")->isVisibleTo(w));
    EXPECT_EQ(child<QLineEdit>(w, "numulw")->text(), QStringLiteral("7"));
    // The window keeps the number it shows; the current order moves only with an order written.
    const qint32 corrente = t.session().numero_ordine;
    child<QCheckBox>(w, "Check1")->click();
    EXPECT_EQ(t.session().numero_ordine, corrente);
    w->grab().save(t.root() + QStringLiteral("/trxsluma_aggiunge.png"));
    EXPECT_FALSE(child<QPushButton>(w, "Command1")->isVisibleTo(w));
    child<QPushButton>(w, "Command2")->click();

    EXPECT_EQ(count(db, QStringLiteral("testa")), 1);
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT quantita FROM movimenti WHERE bnumer = 7 AND bns = 1")).toDouble(),
        5);
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT colli FROM movimenti WHERE bnumer = 7 AND bns = 1")).toDouble(), 30);
    // C read twice: one new line with both quantities.
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT quantita FROM movimenti WHERE bnumer = 7 AND bns = 3")).toDouble(),
        3);
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT articoli FROM movimenti WHERE bnumer = 7 AND bns = 3")).toInt(),
        1003);
    // A quote and an empty code are not found: lines of the article 999999, each its own.
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE bnumer = 7 AND articoli = 999999"))
            .toInt(),
        2);
    EXPECT_EQ(count(db, QStringLiteral("movimenti")), 5);
    ASSERT_EQ(printers->documents().size(), 1);
    const QStringList printed = printers->documents().front().texts();
    EXPECT_TRUE(
        printed.join(u'|').contains(luma("9'9", "0001").left(40) + QStringLiteral(" Articolo non Trovato ")))
        << printed.join(u'|').toStdString();
    EXPECT_TRUE(t.session().windows().isOpen(QStringLiteral("ord02")));
}

// The order to add to must exist and still be open ("I"): otherwise nothing is written.
TEST_F(RecordWindows, AddingRefusesAMissingOrSentOrder)
{
    Database &db = t.session().dati;
    const QString file = QStringLiteral("C:\\ftp_Kd\\ricevuti\\ord1.txt");
    const auto run = [&] {
        t.scriviFile(file, crlf({luma("8001234567897", "0001")}));
        TerminalImportWindow *w = open("trxsluma");
        child<QCheckBox>(w, "Check1")->click();
        child<QPushButton>(w, "Command2")->click();
        w->close();
    };
    run(); // a year without orders: the number is 0
    EXPECT_TRUE(t.shown().last().contains(QStringLiteral("non esiste"))) << t.shown().last().toStdString();
    testdata::testa(db, 2024, 3, {{QStringLiteral("fl3ts"), QStringLiteral("S")}});
    run();
    // Its state named as it is.
    EXPECT_TRUE(t.shown().last().contains(
        QStringLiteral("L'ordine 3/2024 non è più da trasmettere: nessuna lettura aggiunta.")))
        << t.shown().last().toStdString();
    EXPECT_EQ(count(db, QStringLiteral("movimenti")), 0);
    EXPECT_TRUE(t.esiste(file));
}

// A record's own barcode search: the code bound, its wildcards taken literally.
TEST_F(RecordWindows, AddingSeeksTheCodeLiterally)
{
    Database &db = t.session().dati;
    testdata::testa(db, 2024, 1);
    // Unescaped, both would match 8001234567897.
    std::vector<Record> rows{{1, luma("80012345678%%", "1"), {}},
                             {2, luma("800_234567897", "1"), {}},
                             {3, luma("8001234567897", "1"), {}}};
    const ReadingSource source = sources::fixedRows(rows);
    ImportJob job;
    job.layout = &layoutNamed("LUMA aggiunge");
    job.source = &source;
    job.deletion = DeletionRule::Keep;
    job.target = &targets::aggiungeAOrdine();
    job.order.anno = 2024;
    job.order.numero = 1;
    const ImportOutcome out = importReadings(db, job);
    ASSERT_TRUE(out.done()) << out.reason.toStdString();
    EXPECT_EQ(out.notFound.size(), 2u);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE articoli = 999999")).toInt(), 2);
}

// "Aggiunge a Ordine" on a partly sent order: the line already sent stays as it went and the pieces
// read for it go as a new line, which the next sending carries; the waiting line takes its own.
TEST_F(RecordWindows, LumaAddsToALineAlreadySentAsANewLine)
{
    Database &db = t.session().dati;
    testdata::testa(db, 2024, 7, {{QStringLiteral("sel"), QStringLiteral("X")}});
    testdata::riga(db, 2024, 7, 1,
                   {{QStringLiteral("articoli"), 1001},
                    {QStringLiteral("eanrig"), QStringLiteral("8001234567897")},
                    {QStringLiteral("quantita"), 2},
                    {QStringLiteral("imballo"), 6},
                    {QStringLiteral("colli"), 12},
                    {QStringLiteral("bflag3"), 1}});
    testdata::riga(db, 2024, 7, 2,
                   {{QStringLiteral("articoli"), 1002},
                    {QStringLiteral("eanrig"), QStringLiteral("8002222222222")},
                    {QStringLiteral("quantita"), 1},
                    {QStringLiteral("sel"), QStringLiteral("P")}});
    t.scriviFile(QStringLiteral("C:\\ftp_Kd\\ricevuti\\ord1.txt"),
                 crlf({luma("8001234567897", "0003"), luma("8002222222222", "0002")}));
    TerminalImportWindow *w = open("trxsluma");
    ASSERT_NE(w, nullptr);
    child<QCheckBox>(w, "Check1")->click();
    child<QPushButton>(w, "Command2")->click();

    const auto quantita = [&db](int bns) {
        return db.scalar(QStringLiteral("SELECT quantita FROM movimenti WHERE bnumer = 7 AND bns = ?"), {bns})
            .toDouble();
    };
    EXPECT_EQ(quantita(1), 2);
    EXPECT_EQ(quantita(2), 3);
    EXPECT_EQ(quantita(3), 3);
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT articoli FROM movimenti WHERE bnumer = 7 AND bns = 3")).toInt(),
        1001);
    QList<qint32> vanno;
    for (const sending::SelectedLine &l : sending::chosenOrders(db, sending::LineOrder::Group).lines)
        vanno << l.key.bns;
    std::sort(vanno.begin(), vanno.end());
    EXPECT_EQ(vanno, (QList<qint32>{2, 3}));
}

// Readings of codes the catalogue does not know, added to an order: each line keeps the code read,
// and "Crea file" leaves the order out, naming every such line, until the clerk deletes them.
TEST_F(RecordWindows, UnknownCodesAddedToAnOrderHoldItAtCreaFile)
{
    Session &s = t.session();
    Database &db = s.dati;
    testdata::testa(db, 2024, 7, {{QStringLiteral("sel"), QStringLiteral("X")}});
    testdata::riga(db, 2024, 7, 1,
                   {{QStringLiteral("articoli"), 1002},
                    {QStringLiteral("eanrig"), QStringLiteral("8002222222222")},
                    {QStringLiteral("descrizione"), QStringLiteral("PANE")},
                    {QStringLiteral("iva"), 4},
                    {QStringLiteral("quantita"), 1}});
    t.scriviFile(QStringLiteral("C:\\ftp_Kd\\ricevuti\\ord1.txt"),
                 crlf({luma("8002222222222", "0002"), luma("8009999999991", "0001"), luma("", "0003")}));
    TerminalImportWindow *w = open("trxsluma");
    ASSERT_NE(w, nullptr);
    child<QCheckBox>(w, "Check1")->click();
    child<QPushButton>(w, "Command2")->click();
    ASSERT_EQ(
        db.scalar(QStringLiteral("SELECT eanrig FROM movimenti WHERE bnumer = 7 AND bns = 2")).toString(),
        QStringLiteral("8009999999991"));

    s.modo_invio = 3;
    const auto creaFile = [&] {
        t.messages().clear();
        trxordM invio(s);
        invio.show();
        child<QLineEdit>(&invio, "datcow")->setText(QStringLiteral("12-03-2024"));
        QTest::mouseClick(child<QPushButton>(&invio, "Command1"), Qt::LeftButton);
        return child<QLineEdit>(&invio, "nomefile")->text();
    };
    EXPECT_TRUE(creaFile().isEmpty());
    ASSERT_EQ(t.messages().shown().size(), 1u);
    const QString detto = t.messages().shown().front().text;
    for (const char *riga :
         {"Ordine 7/2024, riga 2, articolo 999999, codice letto 8009999999991: Articolo non "
          "Trovato !!!!!!!",
          "Ordine 7/2024, riga 3, articolo 999999, codice letto (nessuno): Articolo non "
          "Trovato !!!!!!!"})
        EXPECT_TRUE(detto.contains(QString::fromUtf8(riga))) << detto.toStdString();
    EXPECT_TRUE(detto.contains(QStringLiteral("il loro ordine NON viene inviato"))) << detto.toStdString();

    db.exec(QStringLiteral("DELETE FROM movimenti WHERE articoli = 999999"));
    EXPECT_FALSE(creaFile().isEmpty());
    EXPECT_TRUE(t.messages().shown().empty());
}

// VELDA: the program's own ORDINE.PDF and order sheet beside the reading file are not readings; a
// file of the pattern that is not text is refused and kept.
TEST_F(RecordWindows, VeldaTakesOnlyReadingFiles)
{
    Session &s = t.session();
    const QByteArray pdf("%PDF-1.4\n\0\0binary", 18);
    t.scriviFile(QStringLiteral("C:\\tarvek\\ORDINE.PDF"), pdf);
    s.tipo_terminale = QStringLiteral("VELDA");
    dispatcher::acquisizione(s);
    EXPECT_FALSE(s.windows().isOpen(QStringLiteral("varsenica")));

    t.scriviFile(QStringLiteral("C:\\tarvek\\ordine.xls"), pdf);
    t.scriviFile(QStringLiteral("C:\\tarvek\\ordine01.txt"),
                 crlf({QStringLiteral("8001234567897  A  B  C  3")}));
    TerminalImportWindow *w = open("varsenica");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->readingFile(), QStringLiteral("C:\\tarvek\\ordine01.txt"));
    w->close();

    QFile::remove(t.local(QStringLiteral("C:\\tarvek\\ordine01.txt")));
    t.scriviFile(QStringLiteral("C:\\tarvek\\ordine00.dat"), pdf);
    w = open("varsenica");
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
    EXPECT_EQ(count(s.dati, QStringLiteral("testa")), 0);
    EXPECT_TRUE(t.esiste(QStringLiteral("C:\\tarvek\\ordine00.dat")));
    EXPECT_TRUE(t.esiste(QStringLiteral("C:\\tarvek\\ORDINE.PDF")));
    EXPECT_TRUE(t.shown().join(u'|').contains(QStringLiteral("non è un file di testo")))
        << t.shown().join(u'|').toStdString();
}

// PDT630: a code the catalogue lacks is printed whatever its quantity, 0 (eight zeros or none)
// included; a known code read with 0 gives a line of 0.
TEST_F(RecordWindows, Pdt630NotFoundWithQuantityZeroIsPrinted)
{
    t.session().stampa_non_trovati = 1;
    t.scriviFile(QStringLiteral("C:\\archivio.txt"),
                 crlf({QStringLiteral("800123456789700000000"), QStringLiteral("800999999999100000000"),
                       QStringLiteral("8008888888882        "), QStringLiteral("12345678     00000003")}));
    TerminalImportWindow *w = open("trxpdt630");
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
    // The barcodes as printed: EAN-13 of the first twelve digits, EAN-8 after five zeros.
    // Beside them, the code as read.
    EXPECT_EQ(printed(),
              QStringLiteral("Articolo non Trovato !!!!!!!  ->>  000000|8009999999991|  8009999999991|"
                             "Articolo non Trovato !!!!!!!  ->>  000000|8008888888880|  8008888888882|"
                             "Articolo non Trovato !!!!!!!  ->>  000003|12345670|  0000012345678"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE quantita = 0")).toInt(), 1);
}
