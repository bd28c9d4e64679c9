#include "core/windownames.h"
#include "platform/db/database.h"
#include "platform/print/recordingprinter.h"
#include "readings/readings.h"
#include "support/controls.h"
#include "support/terminals_support.h"
#include "terminals/engine/dispatcher.h"
#include "terminals/engine/importwindow.h"
#include "terminals/fixed_record/window.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>

using namespace terminals;
using namespace readings;
using namespace terminalstest;

namespace {

const QString masterpos = QStringLiteral("C:\\masterpos\\terminalino\\eacq.dat");
const QString meteor = QStringLiteral("C:\\meteor\\eacq.dat");
const QString tuodi = QStringLiteral("C:\\cis\\dati.dat");

// A record of the EACQ layout: the code field from column 1, the quantity at its place.
QString eacq(const char *code, int quantityAt, const char *quantity)
{
    return at({{1, code}, {quantityAt, quantity}});
}

// Records ended by CR alone, as the till programs write them.
QByteArray crOnly(const QStringList &lines)
{
    return (lines.join(u'\r') + u'\r').toLatin1();
}

class FixedRecord : public TerminalWindowsTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TerminalWindowsTest::SetUp());
        Database &db = t.session().dati;
        // 2002 answers to an 8-digit code; 8009999999990 names an article the catalogue lacks.
        testdata::articolo(db, {2002, QStringLiteral("PANE"), QStringLiteral("PZ"), 1, 2.5, 4});
        testdata::ean(db, QStringLiteral("0000080012345"), 2002);
        testdata::ean(db, QStringLiteral("8009999999990"), 5678);
    }

    TerminalImportWindow *openOn(const char *window, const QString &file, const QByteArray &content)
    {
        t.scriviFile(file, content);
        if (QLatin1String(window) == QLatin1String("trxmetex"))
            t.session().file_acquisizione = file;
        return open(window);
    }

    // The pictures of the test root copied where TARVEK_GRAB_DIR says, to be looked at.
    void keepGrabs(std::initializer_list<const char *> names)
    {
        const QString dir = qEnvironmentVariable("TARVEK_GRAB_DIR");
        if (dir.isEmpty())
            return;
        for (const char *name : names) {
            const QString file = QStringLiteral("/%1.png").arg(QLatin1String(name));
            QFile::remove(dir + file);
            QFile::copy(t.root() + file, dir + file);
        }
    }

    void press(QWidget *w, const char *button) { child<QPushButton>(w, button)->click(); }

    // "Ultimo ordine", then "Aggiunge a Ordine".
    void append(QWidget *w)
    {
        child<QCheckBox>(w, "Check1")->click();
        press(w, "Command2");
    }

    // The order's lines, one text each: bns articoli quantita colli totrig eanrig.
    QStringList lines(int numero = 1)
    {
        QStringList out;
        QSqlQuery q = t.session().dati.exec(
            QStringLiteral("SELECT bns, articoli, quantita, colli, totrig, eanrig FROM movimenti "
                           "WHERE bannoc = 2024 AND bnumer = ? ORDER BY bns"),
            {numero});
        while (q.next())
            out << QStringLiteral("%1 %2 %3 %4 %5 [%6]")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toInt())
                       .arg(q.value(2).toDouble())
                       .arg(q.value(3).toDouble())
                       .arg(q.value(4).toDouble())
                       .arg(q.value(5).toString());
        return out;
    }

    // An order of 2024 in the state given, with lines (bns, barcode, quantity, pack, price).
    void order(qint32 numero, const char *state,
               std::initializer_list<std::tuple<int, const char *, double, double, double>> rows)
    {
        Database &db = t.session().dati;
        testdata::testa(db, 2024, numero, {{QStringLiteral("fl3ts"), QString::fromLatin1(state)}});
        for (const auto &[bns, ean, q, pack, price] : rows)
            testdata::riga(db, 2024, numero, bns,
                           {{QStringLiteral("eanrig"), QString::fromLatin1(ean)},
                            {QStringLiteral("articoli"), 1001},
                            {QStringLiteral("quantita"), q},
                            {QStringLiteral("imballo"), pack},
                            {QStringLiteral("prezzo"), price},
                            {QStringLiteral("colli"), q * pack},
                            {QStringLiteral("totrig"), q * pack * price}});
    }
};

} // namespace

// The code rules and lookup ladder of the MasterPos window, every record a line of a new order.
TEST_F(FixedRecord, MasterPosCodeRules)
{
    const struct
    {
        QString record;
        const char *line;    // bns articoli quantita colli totrig [eanrig]
        const char *printed; // the report line, or nullptr
    } cases[] = {
        // 8 digits and blanks: five zeros in front.
        {eacq("80012345", 34, "  3  "), "1 2002 3 3 7.5 [0000080012345]", nullptr},
        {eacq("8001234567897", 34, "00012"), "2 1001 12 72 25.2 [8001234567897]", nullptr},
        // A blank first: the 13 characters as they stand.
        {eacq(" 800123456789", 34, "1    "), "3 999999 1 0 0 [ 800123456789]",
         "Articolo non trovato:   800123456789"},
        // An empty line: a line of quantity 0.
        // A blank record: its line named, so that it can be found again.
        {QString(), "4 999999 0 0 0 []", "Articolo non trovato:  (riga 4 vuota)"},
        // An internal code that codean holds: its barcode, nothing printed.
        {eacq("1001", 34, "2    "), "5 1001 2 12 4.2 [8001234567897]", nullptr},
        // An internal code codean lacks: a barcode zero-padded on the left.
        {eacq("1999", 34, "1    "), "6 999999 1 0 0 [0000000001999]", "Articolo non trovato:  0000000001999"},
        // codean knows the barcode, articolo not the article: written, not printed.
        {eacq("8009999999990", 34, "2    "), "7 999999 2 0 0 [8009999999990]", nullptr},
        // Five digits kept; five zeros a line of 0; a number with blanks around it; past 40 ignored.
        {eacq("80012345", 34, "12345"), "8 2002 12345 12345 30862.5 [0000080012345]", nullptr},
        {eacq("80012345", 34, "00000"), "9 2002 0 0 0 [0000080012345]", nullptr},
        {eacq("80012345", 34, "  2  "), "10 2002 2 2 5 [0000080012345]", nullptr},
        {eacq("80012345", 34, "    2") + QStringLiteral("99999"), "11 2002 2 2 5 [0000080012345]", nullptr},
        // Letters among the first 10 characters: no internal code, a barcode.
        {eacq("12A4", 34, "1    "), "12 999999 1 0 0 [00000000012A4]",
         "Articolo non trovato:  00000000012A4"},
    };
    QStringList records, expected, report;
    for (const auto &c : cases) {
        records << c.record;
        expected << QString::fromLatin1(c.line);
        if (c.printed)
            report << QString::fromLatin1(c.printed);
    }

    auto *w = openOn("trxmasterpos", masterpos, crOnly(records));
    ASSERT_NE(w, nullptr) << t.shown().join(u'|').toStdString();
    EXPECT_EQ(child<QLineEdit>(w, "desclw")->text(), QStringLiteral("HAVRIMON").leftJustified(35));
    press(w, "Command1");

    EXPECT_EQ(lines(), expected);
    EXPECT_EQ(printed(), report.join(u'|')) << printed().toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT descrizione FROM movimenti WHERE bns = 4")).toString(),
              QStringLiteral("Articolo non Trovato !!!!!!!").leftJustified(35));
    EXPECT_EQ(value(QStringLiteral("SELECT unitam FROM movimenti WHERE bns = 4")).toString(),
              QStringLiteral("00"));
    EXPECT_EQ(value(QStringLiteral("SELECT fl3ts FROM testa WHERE anno = 2024 AND numero = 1")).toString(),
              QStringLiteral("I"));
    EXPECT_FALSE(t.esiste(masterpos));
    EXPECT_EQ(t.session().numero_riga, int(std::size(cases)));
    EXPECT_TRUE(t.session().windows().isOpen(QString::fromLatin1(win::ord02)));
}

// The quantity fields of the Meteor and TuoDi records: 0 is 1 in their imports, as read in their
// appends; the TuoDi barcode is a number as 13 digits, anything else none.
TEST_F(FixedRecord, QuantitiesAndTuodiBarcodes)
{
    expectReadings({
        {"EACQ Meteor", eacq("8001234567897", 36, "00012"), "8001234567897", true, 12},
        {"EACQ Meteor", eacq("8001234567897", 36, "  7  "), "8001234567897", true, 7},
        // "2.5 followed by two blanks gives 2.5, whatever the system's decimal separator"; a comma
        // is no separator of its: listed, never 1 as a 0 would be.
        {"EACQ Meteor", eacq("8001234567897", 36, "2.5  "), "8001234567897", true, 2.5},
        {"EACQ Meteor", eacq("8001234567897", 36, "0,5  "), "", true, 0, true, true},
        {"EACQ Meteor", eacq("8001234567897", 36, "12345"), "8001234567897", true, 12345},
        {"EACQ Meteor", eacq("8001234567897", 36, "00000"), "8001234567897", true, 1},
        // A record that ends inside its quantity: listed, never read as 0 (or 1).
        // Shorter than 36 characters: a blank quantity, 1; ending inside the zeros of its quantity:
        // cut, listed.
        {"EACQ Meteor", eacq("8001234567897", 34, "12"), "8001234567897", true, 1},
        {"EACQ Meteor", eacq("8001234567897", 36, "000"), "", true, 0, true, true},
        // An EAN-8 alone: the missing columns read as blanks, the code behind five zeros.
        {"EACQ MasterPos", QStringLiteral("80012345"), "0000080012345", true, 0},
        {"EACQ Meteor", QString(), "             ", true, 1},
        {"EACQ Meteor aggiunge", eacq("8001234567897", 36, "     "), "8001234567897", true, 0},
        {"EACQ Meteor aggiunge", eacq("8001234567897", 36, "00000"), "8001234567897", true, 0},
        {"EACQ Meteor aggiunge", eacq("8001234567897", 36, "00003"), "8001234567897", true, 3},
        {"EACQ MasterPos", eacq("8001234567897", 34, "00000"), "8001234567897", true, 0},
        {"TuoDi", eacq("8001234567897", 14, "00012"), "8001234567897", true, 12},
        {"TuoDi", eacq("1234567", 14, "2.5  "), "0000001234567", true, 2.5},
        // A sign is accepted before the number.
        {"TuoDi", eacq("1234567", 14, "  -12"), "0000001234567", true, -12},
        {"TuoDi", eacq("1234567890128", 14, "1    "), "1234567890128", true, 1},
        {"TuoDi", eacq("80012AB", 14, "1    "), "", true, 1},
        {"TuoDi", eacq("", 14, "     "), "", true, 1},
        // A record shorter than 14 characters has a blank quantity: 1; one that ends inside the zeros
        // of its quantity was cut: listed.
        {"TuoDi", QStringLiteral("8001234567897"), "8001234567897", true, 1},
        {"TuoDi", QStringLiteral("800123456789700"), "", true, 0, true, true},
        {"TuoDi aggiunge", eacq("8001234567897", 14, "     "), "8001234567897", true, 0},
    });
}

// The Meteor window: the quantity at 36-40, 0 written as 1; only the file read is deleted, after
// the commit.
TEST_F(FixedRecord, MeteorDeletesOnlyTheFileRead)
{
    t.scriviFile(QStringLiteral("C:\\meteor\\eacq2.dat"), "8001234567897                      00005\r");
    auto *w =
        openOn("trxmetex", meteor, crOnly({eacq("8001234567897", 36, "00000"), eacq("1001", 36, "    3")}));
    ASSERT_NE(w, nullptr) << t.shown().join(u'|').toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Trasferimento Dati da METEOR "));
    press(w, "Command1");
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("1 1001 1 6 2.1 [8001234567897]"),
                                    QStringLiteral("2 1001 3 18 6.3 [8001234567897]")}));
    EXPECT_FALSE(t.esiste(meteor));
    EXPECT_TRUE(t.esiste(QStringLiteral("C:\\meteor\\eacq2.dat")));
}

// The shop 604352 keeps its reading file after the import and after the append.
TEST_F(FixedRecord, Shop604352KeepsTheFile)
{
    t.session().codice_cedi = 604352;
    const QString ovu = QStringLiteral("C:\\acuclient\\ovu\\dati.dat");
    auto *w = openOn("trxmetex", ovu, crOnly({eacq("8001234567897", 36, "00002")}));
    ASSERT_NE(w, nullptr);
    press(w, "Command1");
    EXPECT_EQ(lines(), QStringList{QStringLiteral("1 1001 2 12 4.2 [8001234567897]")});
    EXPECT_TRUE(t.esiste(ovu));

    // The file kept holds readings already in the order: added again only when the clerk says so.
    for (const msg::Answer answer : {msg::Answer::No, msg::Answer::Yes}) {
        w = open("trxmetex");
        ASSERT_NE(w, nullptr);
        t.messages().clear();
        t.messages().script(answer);
        append(w);
        ASSERT_FALSE(t.shown().isEmpty());
        EXPECT_TRUE(t.shown().first().contains(
            QStringLiteral("è già stato acquisito: la sua lettura è nell'ordine 1/2024 del")))
            << t.shown().join(u'|').toStdString();
        if (answer == msg::Answer::No) {
            EXPECT_EQ(
                t.shown().last(),
                QStringLiteral("Il file %1 non è stato acquisito e resta al suo posto.").arg(t.local(ovu)));
        }
        EXPECT_EQ(lines(), QStringList{answer == msg::Answer::Yes
                                           ? QStringLiteral("1 1001 4 24 8.4 [8001234567897]")
                                           : QStringLiteral("1 1001 2 12 4.2 [8001234567897]")});
        EXPECT_TRUE(t.esiste(ovu));
    }
}

// An empty reading file: step 0; it yields nothing, so no order, the file kept and a message; the
// steps of a few counts.
TEST_F(FixedRecord, EmptyFileAndProgressSteps)
{
    const ProgressRule &rule = layoutNamed("EACQ MasterPos").progress;
    for (const auto &[count, step] : {std::pair{3, 333}, {7, 143}, {2000, 0}, {0, 0}, {1, 1000}})
        EXPECT_EQ(ProgressCounter(rule, count, count).step(), step) << count;

    auto *w = openOn("trxmasterpos", masterpos, QByteArray());
    ASSERT_NE(w, nullptr);
    press(w, "Command1");
    EXPECT_EQ(count(t.session().dati, QStringLiteral("testa")), 0);
    EXPECT_TRUE(t.esiste(masterpos));
    EXPECT_TRUE(t.shown().join(u'|').contains(QStringLiteral("Il file non contiene letture.")))
        << t.shown().join(u'|').toStdString();
}

// "Aggiunge a Ordine": equal barcodes of one article summed into the order's first line of that
// barcode and article at the catalogue's pack and price now, new ones numbered after the last line;
// every lookup bound.
TEST_F(FixedRecord, AppendToTheLastOrder)
{
    order(1, "I",
          {{1, "8001234567897", 2, 6, 0.25},
           {2, "8001234567897", 1, 6, 0.25},
           {12, "8009999999990", 1, 6, 1.5}});
    const QStringList records = {
        eacq("8001234567897", 34, "    3"), // into line 1 at the new price
        eacq("80012345", 34, "    2"),      // new: line 13
        eacq("80012345", 34, "    1"),      // summed into line 13
        eacq("8009999999990", 34, "    4"), // article gone: line 14 of the missing article, not 12
        eacq("1001", 34, "    1"),          // internal code: line 1 again
        eacq("7777777777777", 34, "    1"), // not found: line 14, printed
        eacq("7777777777777", 34, "    2"), // summed into 14, printed again
        eacq("8001234567897", 34, "    0"), // 0 adds nothing
        QString(),                          // blank code: a line, reported
        eacq("8'1 OR 1=1", 34, "    1"),    // a quote is a character of the code
    };
    auto *w = openOn("trxmasterpos", masterpos, crOnly(records));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(child<QLineEdit>(w, "numulw")->text(), QStringLiteral("1"));
    append(w);
    EXPECT_EQ(lines(), (QStringList{
                           QStringLiteral("1 1001 6 36 12.6 [8001234567897]"),
                           QStringLiteral("2 1001 1 6 1.5 [8001234567897]"),
                           QStringLiteral("12 1001 1 6 9 [8009999999990]"),
                           QStringLiteral("13 2002 3 3 7.5 [0000080012345]"),
                           QStringLiteral("14 999999 4 0 0 [8009999999990]"),
                           QStringLiteral("15 999999 3 0 0 [7777777777777]"),
                           QStringLiteral("16 999999 0 0 0 []"),
                           QStringLiteral("17 999999 1 0 0 [00000000008'1]"),
                       }));
    EXPECT_EQ(printed(), QStringLiteral("Articolo non trovato:  7777777777777|Articolo non trovato:  "
                                        "7777777777777|Articolo non trovato:  (riga 9 vuota)|"
                                        "Articolo non trovato:  00000000008'1"))
        << printed().toStdString();
    // The price of line 1 stays the one it was written with; added lines carry no date.
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT prezzo FROM movimenti WHERE bns = 1")).toDouble(), 0.25);
    EXPECT_EQ(value(QStringLiteral("SELECT bdator FROM movimenti WHERE bns = 13")).toString().left(10),
              QStringLiteral("1899-12-30")); // the date zero: no date
    EXPECT_EQ(count(t.session().dati, QStringLiteral("testa")), 1);
    EXPECT_EQ(t.session().numero_riga, 17);
    EXPECT_FALSE(t.esiste(masterpos));
}

// The append refuses an order that does not exist or was sent, and numbers the lines of an order
// without lines from 1.
TEST_F(FixedRecord, AppendRefusesAndNumbersFromOne)
{
    const QByteArray file = crOnly({eacq("8001234567897", 34, "    2")});
    const struct
    {
        const char *state; // nullptr: no order 1
        bool written;
    } cases[] = {{nullptr, false}, {"T", false}, {"I", true}};
    for (const auto &c : cases) {
        t.session().dati.exec(QStringLiteral("DELETE FROM testa"));
        t.session().dati.exec(QStringLiteral("DELETE FROM movimenti"));
        if (c.state)
            order(1, c.state, {});
        else
            order(2, "I", {}); // the year's last order, then gone before the append
        auto *w = openOn("trxmasterpos", masterpos, file);
        ASSERT_NE(w, nullptr);
        if (!c.state)
            t.session().dati.exec(QStringLiteral("DELETE FROM testa"));
        t.messages().clear();
        append(w);
        if (c.written) {
            EXPECT_EQ(lines(), QStringList{QStringLiteral("1 1001 2 12 4.2 [8001234567897]")});
            EXPECT_FALSE(t.esiste(masterpos));
        } else {
            EXPECT_EQ(count(t.session().dati, QStringLiteral("movimenti")), 0) << c.state;
            EXPECT_TRUE(t.esiste(masterpos));
            // The refusal names the order; no line of the file caused it.
            const QString told = t.shown().join(u'|');
            EXPECT_TRUE(told.contains(QStringLiteral("L'ordine %1/2024 ").arg(c.state ? 1 : 2)) &&
                        told.contains(QStringLiteral("nessuna lettura aggiunta")))
                << told.toStdString();
            EXPECT_FALSE(told.contains(QStringLiteral("Riga"))) << told.toStdString();
            w->close();
        }
    }
}

// TuoDi: 13 digits, 7 digits zero-padded, a "1" first still a barcode, letters no barcode (a
// report line with nothing after it); a blank quantity gives 1. The file alone is deleted.
TEST_F(FixedRecord, TuodiImport)
{
    t.scriviFile(QStringLiteral("C:\\cis\\altro.dat"), "x");
    const QStringList records = {
        eacq("8001234567897", 14, "00012"),
        eacq("80012345", 14, "     "),
        eacq("1001", 14, "2    "),
        eacq("ABCDEF", 14, "1    "),
    };
    auto *w = openOn("trxtuodi", tuodi, crOnly(records));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Trasferimento Dati da METEOR - TUODI"));
    EXPECT_EQ(child<QLineEdit>(w, "desclw")->text().size(), 16);
    EXPECT_EQ(child<QLabel>(w, "Label3")->geometry(), Form::twipsRect(120, 360, 5175, 855));
    // The header takes the typed date, the lines the day of the import.
    controls::type(*w, "datorw", QStringLiteral("18/03/2024"));
    press(w, "Command1");
    EXPECT_EQ(value(QStringLiteral("SELECT dataor FROM testa")).toString().left(10),
              QStringLiteral("2024-03-18"));
    EXPECT_EQ(value(QStringLiteral("SELECT DISTINCT bdator FROM movimenti")).toString().left(10),
              QStringLiteral("2024-03-20"));
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("1 1001 12 72 25.2 [8001234567897]"),
                                    QStringLiteral("2 2002 1 1 2.5 [0000080012345]"),
                                    QStringLiteral("3 999999 2 0 0 [0000000001001]"),
                                    QStringLiteral("4 999999 1 0 0 []")}));
    // A record without a code is printed as read.
    EXPECT_EQ(printed(),
              QStringLiteral("Articolo non trovato:  0000000001001|Articolo non trovato:  ABCDEF       1"))
        << printed().toStdString();
    EXPECT_FALSE(t.esiste(tuodi));
    EXPECT_TRUE(t.esiste(QStringLiteral("C:\\cis\\altro.dat")));
}

// TuoDi without its file at load: the message, then only "Annulla".
TEST_F(FixedRecord, TuodiFileMissingAtLoad)
{
    auto *w = open("trxtuodi");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(t.shown(), QStringList{QStringLiteral("File Dati Terminalino non esiste ...")});
    for (const char *hidden : {"Command1", "Command2"})
        EXPECT_TRUE(child<QPushButton>(w, hidden)->isHidden()) << hidden;
    EXPECT_FALSE(child<QPushButton>(w, "Annulla")->isHidden());
    EXPECT_TRUE(child<QLineEdit>(w, "numerow")->isHidden());
    w->grab().save(t.root() + QStringLiteral("/trxtuodi-missing.png"));
    keepGrabs({"trxtuodi-missing"});
}

// The dispatcher opens the three windows (ECO486 by an EACQ reference), each grabbed.
TEST_F(FixedRecord, DispatcherOpensTheWindows)
{
    Session &s = t.session();
    s.riferimento_breve = QStringLiteral("EACQ01");
    expectDispatcherOpens(
        t, {
               {"MASTERPOS", "C:\\MASTERPOS\\TERMINALINO\\EACQ.DAT", "trxmasterpos",
                "Trasferimento Dati da METEOR "},
               {"TUODI", "C:\\CIS\\DATI.DAT", "trxtuodi", "Trasferimento Dati da METEOR - TUODI"},
               {"ECO486", "C:\\meteor\\eacq.dat", "trxmetex", "Trasferimento Dati da METEOR "},
           });
    keepGrabs({"trxmasterpos", "trxtuodi", "trxmetex"});
}
