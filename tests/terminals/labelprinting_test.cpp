#include "app/windowcatalog.h"
#include "orders/editor/ord02.h"
#include "orders/editor/orderlinesmodel.h"
#include "platform/db/database.h"
#include "platform/print/recordingprinter.h"
#include "readings/damage.h"
#include "support/accessfile.h"
#include "support/controls.h"
#include "support/filebytes.h"
#include "support/terminals_support.h"
#include "terminals/engine/dispatcher.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/importwindow.h"
#include "terminals/engine/notfoundreport.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>

using namespace terminals;
using namespace terminalstest;

TEST(LabelForms, FormsAAndB)
{
    const ReportForm &labels = reportForm(*tracciato(QStringLiteral("OPTICON")));
    const QString head = QStringLiteral("Articolo non Trovato !!!!!!!  ->>  ");
    const NotFound formA{NotFound::Kind::Barcode, 12, QStringLiteral("8001234567890"), 1};
    const NotFound formB{NotFound::Kind::Article, 3, QStringLiteral("0000012345678"), 2};
    const NotFound invalid{NotFound::Kind::Barcode, 0, QStringLiteral("12-4"), 3};
    const struct
    {
        NotFound entry;
        bool barcodes;
        QString text; // the pieces of the line, joined
        QString font; // of the last piece
    } cases[] = {
        // Form A, the shop prints barcodes: bars of the first 12 digits, the check digit anew (7, not 0).
        {formA, true, head + QStringLiteral("000012") + QStringLiteral("8AKBMNE*fghijh+"),
         QStringLiteral("Code EAN13")},
        {formA, false, head + QStringLiteral("000012  8001234567890"), QStringLiteral("courier new")},
        // Form B always carries the bars.
        {formB, false, head + QStringLiteral("000003") + QStringLiteral("0AAAABC*defgha+"),
         QStringLiteral("Code EAN13")},
        {invalid, true, head + QStringLiteral("000000  12-4"), QStringLiteral("courier new")},
    };
    for (const auto &c : cases) {
        const auto lines = reportLines(labels, {c.entry}, c.barcodes);
        ASSERT_EQ(lines.size(), 1u);
        QString text;
        for (const ReportSegment &s : lines[0])
            text += s.text;
        EXPECT_EQ(text, c.text) << c.entry.code.toStdString();
        EXPECT_EQ(lines[0].back().font, c.font) << c.entry.code.toStdString();
        EXPECT_EQ(lines[0].front().font, QStringLiteral("courier new"));
        EXPECT_EQ(lines[0].front().size, 12);
    }
    // The fixed-position list shows the code on every line.
    const ReportForm &plain = reportForm(*tracciato(QStringLiteral("DENSO")));
    EXPECT_EQ(reportLines(plain, {formB}, false)[0][0].text, head + QStringLiteral("000003 0000012345678"));
}

namespace {

// The windows of the two groups as the program's catalogue makes them.
using FamilyWindows = TerminalWindowsTest;

} // namespace

TEST_F(FamilyWindows, TheDispatcherOpensEveryWindowOfTheGroups)
{
    Session &s = t.session();
    expectDispatcherOpens(
        t, {
               {"DENSO", "C:\\mexalbp\\dati\\pers\\klevo\\klevo.001\\dati.dat", "trxdenso",
                "Trasferimento Dati da PDT3100"},
               {"DRALI", "C:\\solvane\\movim.dat", "trxdrali", "Trasferimento Dati da DRALI"},
               {"PDTIFILE", "C:\\tarvek\\PDTI.DAT7", "trxPDTI", "Trasferimento Dati da PDTI"},
               {"GLOBUS", "C:\\Programmi\\Globus Term\\Globus Term.mdb", "trxglobus",
                "Trasferimento Dati da PDT3100"},
               {"OPTICON", "C:\\neto32\\download\\inv01.txt", "trxopticon", "Trasferimento Dati da Opticon"},
               {"QUIMX", "C:\\tarvek\\movim.dat", "trxquim", "Trasferimento Dati DATALOGIC QUIM"},
               {"TORVEL", "C:\\symbol\\inventario.txt", "trxtorvel", "Trasferimento Dati da PDT3100"},
               {"TORVE2", "C:\\symbol\\ordine.txt", "trxtorvel2", "Trasferimento Dati da PDT3100"},
               {"ALFACOD", "C:\\F7400\\ordini.txt", "trxalfacod", "Trasferimento Dati da PDT3100"},
               {"VESSANDI", "C:\\Documents and Settings\\CASSA\\Desktop\\DATI TERMINALINO\\prodotti.txt",
                "trxvessandi", "Trasferimento Dati da PDT3100"},
           });
    // No file: the dispatcher's message, no window.
    s.tipo_terminale = QStringLiteral("TORVE2");
    t.scriviFile(QStringLiteral("C:\\symbol\\inventario.txt"));
    dispatcher::acquisizione(s);
    EXPECT_EQ(t.shown(), QStringList{QStringLiteral("File Dati Terminalino non esiste ...")});
    EXPECT_FALSE(s.windows().isOpen(QStringLiteral("trxtorvel2")));
}

TEST_F(FamilyWindows, DensoImportListsTheReadingsNotFoundWhenNothingPrints)
{
    const QString file = QStringLiteral("C:\\mexalbp\\dati\\pers\\klevo\\klevo.001\\dati.dat");
    t.scriviFile(file,
                 crlf({QStringLiteral("8001234567897   00012"), QStringLiteral("9999999999999   00002"),
                       QStringLiteral("8001 34567897   00001"), QStringLiteral("8001234567897   00000")}));
    TerminalImportWindow *w = open("trxdenso");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(child<QLabel>(w, "Label3")->text(),
              QStringLiteral("Programma di acquisizione Dati da terminalino Denso"));
    EXPECT_EQ(child<QLineEdit>(w, "desclw")->text(), QStringLiteral("HAVRIMON").leftJustified(35));
    EXPECT_EQ(child<QLineEdit>(w, "numerow")->text(), QStringLiteral("1"));
    t.messages().script(msg::Answer::No);
    child<QPushButton>(w, "Command1")->click();
    Database &db = t.session().dati;
    EXPECT_EQ(count(db, QStringLiteral("movimenti")), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT quantita FROM movimenti")).toDouble(), 12);
    // The reading listed without its quantity is to type again: the file stays.
    EXPECT_TRUE(t.esiste(file));
    const QStringList shown = t.shown();
    ASSERT_EQ(shown.size(), 3) << shown.join(u'|').toStdString();
    // Nothing printed: the two readings that gave no line are listed, the one of quantity 0 too.
    EXPECT_TRUE(shown[1].contains(QStringLiteral("Riga 4"))) << shown[1].toStdString();
    EXPECT_TRUE(shown[2].contains(QStringLiteral("9999999999999")) &&
                shown[2].contains(QStringLiteral("Riga 3")))
        << shown[2].toStdString();
    EXPECT_TRUE(printers->documents().isEmpty());
    EXPECT_TRUE(t.session().windows().isOpen(QStringLiteral("ord02")));
}

TEST_F(FamilyWindows, OpticonPrintsLabelsAndWritesQuantityZero)
{
    t.scriviFile(QStringLiteral("C:\\neto32\\download\\inv01.txt"),
                 crlf({QStringLiteral("xxxxx80012345678970000"), QStringLiteral("xxxxx80012345678900003")}));
    t.session().stampa_non_trovati = 1;
    TerminalImportWindow *w = open("trxopticon");
    ASSERT_NE(w, nullptr);
    t.messages().script(msg::Answer::Yes);
    child<QPushButton>(w, "Command1")->click();
    Database &db = t.session().dati;
    EXPECT_EQ(count(db, QStringLiteral("movimenti")), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT colli FROM movimenti")).toDouble(), 0);
    ASSERT_EQ(printers->documents().size(), 1);
    // Bars of the first 12 digits read, with their own check digit.
    const QString printed = printers->documents().front().texts().join(u'|');
    EXPECT_TRUE(printed.contains(QStringLiteral("000003")) &&
                printed.contains(QStringLiteral("8001234567897")))
        << printed.toStdString();
}

TEST_F(FamilyWindows, TheDateMessageLeavesTheWindowOpen)
{
    t.scriviFile(QStringLiteral("C:\\tarvek\\movim.dat"), crlf({QStringLiteral("8001234567897")}));
    TerminalImportWindow *w = open("trxquim");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(child<QLineEdit>(w, "desclw")->text(), QStringLiteral("HAVRIMON"));
    controls::type(*w, "datorw", QStringLiteral("31/02/2024"));
    t.messages().script(msg::Answer::No);
    child<QPushButton>(w, "Command1")->click();
    EXPECT_EQ(t.shown().last(), QStringLiteral(" Attenzione !!     Devi Inserire la data dell' Ordine "));
    EXPECT_TRUE(t.session().windows().isOpen(QStringLiteral("trxquim")));
    EXPECT_FALSE(t.session().windows().isOpen(QStringLiteral("ord02")));
    EXPECT_TRUE(t.esiste(QStringLiteral("C:\\tarvek\\movim.dat")));
    EXPECT_EQ(count(t.session().dati, QStringLiteral("testa")), 0);
}

TEST_F(FamilyWindows, PdtiWithoutFileStaysOpenWithUscitaOnly)
{
    TerminalImportWindow *w = open("trxPDTI");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(t.shown(), QStringList{QStringLiteral("Attenzione file non esiste")});
    w->show();
    EXPECT_FALSE(child<QPushButton>(w, "Command1")->isVisible());
    EXPECT_FALSE(child<QCheckBox>(w, "Check2")->isVisible());
    EXPECT_TRUE(child<QPushButton>(w, "Annulla")->isVisible());
    EXPECT_TRUE(child<QLineEdit>(w, "annow")->text().isEmpty());
}

// A heading is passed over; a line without a comma, a reading whose quantity is no number and one
// whose quantity is no whole number are listed.
TEST_F(FamilyWindows, VessandiReportsALineWithoutCommaAndAQuantityThatIsNoNumber)
{
    t.scriviFile(QStringLiteral("C:\\Documents and Settings\\CASSA\\Desktop\\DATI TERMINALINO\\prodotti.txt"),
                 crlf({QStringLiteral("CODICE,QTA"), QStringLiteral("8001234567897,2"),
                       QStringLiteral("8001234567897"), QStringLiteral("8001234567897,DUE"),
                       QStringLiteral("8001234567897,2.5")}));
    TerminalImportWindow *w = open("trxvessandi");
    ASSERT_NE(w, nullptr);
    t.messages().script(msg::Answer::No);
    child<QPushButton>(w, "Command1")->click();
    Database &db = t.session().dati;
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT quantita FROM movimenti")).toDouble(), 2);
    EXPECT_EQ(count(db, QStringLiteral("movimenti")), 1);
    const QString told = t.shown().join(u'|');
    EXPECT_TRUE(told.contains(QStringLiteral("Riga 3"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Riga 4"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("Riga 5: 8001234567897 quantità 2.5"))) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("Riga 1"))) << told.toStdString();
}

// Globus Term's order table as the shop's database holds it, its `colli` a column of each kind of
// number Access has: each row's quantity is the number the column holds, read as a line's quantity
// field is read, and checked as a line's is. 258 is read whatever places the kind prints (a
// Currency's "258.0000"); 258.5 is a fraction and -3 a sign, which no whole quantity of the family
// has: both listed with their row and their words; 0 passed over, as the family's 0.
TEST_F(FamilyWindows, GlobusReadsTheNumberItsTableHoldsAndChecksItAsALine)
{
    using accessfile::Kind;
    const QString path = QStringLiteral("C:\\Programmi\\Globus Term\\Globus Term.mdb");
    for (const Kind kind : {Kind::Long, Kind::Double, Kind::Decimal, Kind::Currency}) {
        SCOPED_TRACE(int(kind));
        Database &db = t.session().dati;
        db.exec(QStringLiteral("DELETE FROM movimenti"));
        db.exec(QStringLiteral("DELETE FROM testa"));
        t.messages().clear();
        // A Long column holds no fraction: its row holds 258 again.
        const QString fraction = kind == Kind::Long ? QStringLiteral("258") : QStringLiteral("258.5");
        writeBytes(t.local(path),
                   accessfile::database(QStringLiteral("tb_ordine"),
                                        {{QStringLiteral("codice aricolo"), Kind::Text},
                                         {QStringLiteral("prezzo"), Kind::Currency},
                                         {QStringLiteral("colli"), kind, 2}},
                                        {{QStringLiteral("8001234567897"), QStringLiteral("1.5"), 258},
                                         {QStringLiteral("8001234567897"), QStringLiteral("1.5"), fraction},
                                         {QStringLiteral("8001234567897"), QStringLiteral("1.5"), -3},
                                         {QStringLiteral("8001234567897"), QStringLiteral("1.5"), 0}}));
        TerminalImportWindow *w = open("trxglobus");
        ASSERT_NE(w, nullptr);
        child<QPushButton>(w, "Command1")->click();
        QStringList lines;
        QSqlQuery q = db.exec(QStringLiteral("SELECT quantita FROM movimenti ORDER BY bns"));
        while (q.next())
            lines << q.value(0).toString();
        const QStringList expected = kind == Kind::Long ? QStringList{"258", "258"} : QStringList{"258"};
        EXPECT_EQ(lines, expected);
        const QString told = t.shown().join(u'|');
        EXPECT_EQ(told.contains(QStringLiteral("Riga 2")), kind != Kind::Long) << told.toStdString();
        EXPECT_EQ(told.contains(QStringLiteral("258.5")), kind != Kind::Long) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("Riga 3")) &&
                    told.contains(readings::damageReason(readings::Damage::Signed)))
            << told.toStdString();
        // Quantity 0: no line, among the readings without a quantity as every 0 of the family.
        EXPECT_TRUE(told.contains(QStringLiteral("Letture senza quantità non acquisite: 1\nRiga 4: "
                                                 "8001234567897\n")))
            << told.toStdString();
        // The shop's database stays as it was.
        EXPECT_TRUE(t.esiste(path));
        w->close();
        deleteClosedWindows();
    }
}
