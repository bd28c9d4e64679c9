#include "app/windowcatalog.h"
#include "core/session.h"
#include "platform/print/recordingprinter.h"
#include "readings/readings.h"
#include "support/filebytes.h"
#include "support/terminals_support.h"
#include "terminals/decimal_quantity/rules.h"
#include "terminals/engine/dispatcher.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/importwindow.h"
#include "terminals/engine/readingimport.h"
#include "terminals/exchange/terminalsettings.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace terminals;
using namespace readings;
using namespace terminalstest;

namespace {

struct Case
{
    const char *layout;
    QString line;
    int readings;
    const char *barcode;
    bool codeValid;
    double quantity;
    bool quantityValid = true;
    qint32 article = 0;
    bool cut = false; // it lacks part of a field: listed, no reading
};

void check(const Case &c)
{
    std::vector<Record> cut;
    const auto r = readingsOf(layoutNamed(c.layout), {{1, c.line, {}}}, nullptr, &cut);
    const std::string what = std::string(c.layout) + " [" + c.line.toStdString() + "]";
    ASSERT_EQ(int(r.size()), c.readings) << what;
    EXPECT_EQ(cut.size(), c.cut ? 1u : 0u) << what;
    if (r.empty())
        return;
    EXPECT_EQ(r[0].barcode, QString::fromLatin1(c.barcode)) << what;
    EXPECT_EQ(r[0].codeValid, c.codeValid) << what;
    EXPECT_FLOAT_EQ(r[0].quantity, c.quantity) << what;
    EXPECT_EQ(r[0].quantityValid, c.quantityValid) << what;
    EXPECT_EQ(r[0].articleCode, c.article) << what;
}

} // namespace

// The worked examples of the Datalogic 734, Wizard and Skorpio lines.
TEST(DecimalQuantity, PointQuantitiesAndBarLines)
{
    const Case cases[] = {
        {"DT734B", QStringLiteral("A|B|8001234|2.5"), 1, "0000008001234", true, 2.5},
        {"DT734B", QStringLiteral("A|B|8001234|0.5"), 1, "0000008001234", true, 1},
        {"DT734B", QStringLiteral("A|B|8001234|1.5"), 1, "0000008001234", true, 1.5},
        // A fraction written with a comma, which the point would cut to 2: refused, never 2.
        {"DT734B", QStringLiteral("A|B|8001234|2,5"), 1, "0000008001234", true, 0, false},
        {"DT734B", QStringLiteral("A|B|8001234|"), 1, "0000008001234", true, 1},
        {"DT734B", QStringLiteral("A|B|8001234|abc"), 1, "0000008001234", true, 1},
        {"DT734B", QStringLiteral("A|B|8001234|-0.25"), 1, "0000008001234", true, 1},
        {"DT734B", QStringLiteral("A|B|8001234|3kg"), 1, "0000008001234", true, 3},
        {"DT734B", QStringLiteral("A|B|  8001234  |2"), 1, "0000008001234", true, 2},
        {"DT734B", QStringLiteral("A|B|8001234X|2"), 1, "", false, 2},
        {"DT734B", QStringLiteral("    "), 0, "", true, 0},
        // Too few fields: listed, never a reading of code 0 (the third field alone: also listed).
        {"DT734B", QStringLiteral("A|B"), 0, "", false, 0, true, 0, true},
        {"DT734B", QStringLiteral("A|B|8001234"), 0, "", false, 0, true, 0, true},
        {"WIZARD", QStringLiteral("8001234567890|2.5"), 1, "8001234567890", true, 2.5},
        {"WIZARD", QStringLiteral("8001234567890|0.5"), 1, "8001234567890", true, 1},
        {"WIZARD", QStringLiteral("8001234567890|12"), 1, "8001234567890", true, 12},
        {"WIZARD", QStringLiteral("12345|3|X|Y"), 1, "0000000012345", true, 3},
        {"WIZARD", QStringLiteral(" 8001234567890 | 2 "), 1, "8001234567890", true, 2},
        {"WIZARD", QStringLiteral("8001234567890|"), 0, "", true, 0},
        {"WIZARD", QStringLiteral("8001234567890|abc"), 0, "", true, 0},
        {"WIZARD", QStringLiteral("8001234567890|3kg"), 0, "", true, 0},
        {"WIZARD", QStringLiteral("8001234567890||2"), 0, "", true, 0},
        {"WIZARD", QStringLiteral("8001234567890 2"), 0, "", true, 0},
        {"WIZARD", QString(50, u' ') + QStringLiteral("|2"), 0, "", true, 0},
        {"WIZARD", QStringLiteral("ABC|2"), 1, "", false, 2},
        {"NIVELA", at({{20, "8001234567890"}, {34, "2.5   "}}), 1, "8001234567890", true, 2.5},
        {"NIVELA", at({{20, "     1234567 "}, {34, "  0.5 "}}), 1, "0000001234567", true, 1},
        {"NIVELA", at({{20, "8001234567890"}, {34, "12"}, {40, "9999"}}), 1, "8001234567890", true, 12},
        {"NIVELA", QString(), 1, "", false, 1},
        // Moby: type "2" exactly, field 5 the barcode, field 7 the Italian quantity.
        {"MOBY", QStringLiteral("2;a;b;c;12345678;x;2"), 1, "0000012345678", true, 2},
        {"MOBY", QStringLiteral("2;a;b;c;12345678;x;0"), 1, "0000012345678", true, 1},
        {"MOBY", QStringLiteral("2;a;b;c;12345678;x;"), 1, "0000012345678", true, 1},
        {"MOBY", QStringLiteral("2;a;b;c;12345678;x;1,5"), 1, "0000012345678", true, 1.5},
        {"MOBY", QStringLiteral("2;a;b;c;12345678;x;0,5"), 1, "0000012345678", true, 1},
        {"MOBY", QStringLiteral("2;a;b;c;12345678;x;1.5"), 1, "0000012345678", true, 15},
        {"MOBY", QStringLiteral("2;a;b;c;12345678;x;abc"), 1, "0000012345678", true, 1},
        {"MOBY", QStringLiteral("2;a;b;c;12345678;x;-2"), 1, "0000012345678", true, -2},
        {"MOBY", QStringLiteral("2;a;b;c;12345678;x;5pz"), 1, "0000012345678", true, 0, false},
        {"MOBY", QStringLiteral("2;a;b;c;01234567890123;x;1"), 1, "1234567890123", true, 1},
        {"MOBY", QStringLiteral("2;a;b;c;ABC;x;1"), 1, "", false, 1},
        {"MOBY", QStringLiteral("1;a;b;c;12345678;x;1"), 0, "", true, 0},
        {"MOBY", QStringLiteral("02;a;b;c;12345678;x;1"), 0, "", true, 0},
        {"MOBY", QStringLiteral(" 2;a;b;c;12345678;x;1"), 0, "", true, 0},
        {"MOBY", QStringLiteral("   "), 0, "", true, 0},
        // Too few fields: listed.
        {"MOBY", QStringLiteral("2;a;b;c;12345678"), 0, "", false, 0, true, 0, true},
        {"EACQ", QStringLiteral("12345678;2"), 1, "0000012345678", true, 2},
        {"EACQ", QStringLiteral("12345678;"), 1, "0000012345678", true, 1},
        {"EACQ", QStringLiteral("12345678;1,5;zz"), 1, "0000012345678", true, 1.5},
        {"EACQ", QStringLiteral("ABC;1"), 1, "", false, 1},
        // No ";": listed.
        {"EACQ", QStringLiteral("12345678"), 0, "", false, 0, true, 0, true},
    };
    for (const Case &c : cases)
        check(c);
}

// Datalogic 764: the fields by where "|" stands, short codes and EAN-8, the Italian quantity.
TEST(DecimalQuantity, Datalogic764Probes)
{
    const Case cases[] = {
        // 13 digits, no separator at 18 or 24: sought as a barcode.
        {"DL764", at({{16, "8001234567897"}, {31, "|"}}) + QStringLiteral(""), 1, "8001234567897", true, 1},
        // Six digits then blanks: zeros in front, the article code is their value.
        {"DL764", at({{16, "123456       "}, {29, "3|"}}), 1, "0000000123456", true, 1, true, 123456},
        {"DL764", at({{16, "123456       "}, {30, "3|"}}), 1, "0000000123456", true, 3, true, 123456},
        // In-store EAN-8 before a "|" at 24: digits 2 to 7.
        {"DL764", at({{16, "20012348|"}, {30, "12|"}}), 1, "0000020012348", true, 12, true, 1234},
        // EAN-8 not beginning with 2: a barcode.
        {"DL764", at({{16, "80012348|"}, {30, "5|"}}), 1, "0000080012348", true, 5},
        // "|" at 18 and 24: the code is 19-31.
        {"DL764", at({{18, "|8001234567897"}}) + QString(), 1, "8001234567897", true, 1},
        // "|" at 31 and 33: the later test wins.
        {"DL764", at({{16, "8001234567897"}, {30, "1|2|"}}), 1, "8001234567897", true, 0, false},
        {"DL764", at({{16, "8001234567897"}, {30, "12|"}}), 1, "8001234567897", true, 12},
        {"DL764", at({{16, "8001234567897"}, {51, "|2,5  "}}), 1, "8001234567897", true, 2.5},
        {"DL764", at({{16, "8001234567897"}, {51, "|2.5  "}}), 1, "8001234567897", true, 25},
        {"DL764", at({{16, "8001234567897"}, {51, "|0,5  "}}), 1, "8001234567897", true, 1},
        {"DL764", at({{16, "8001234567897"}, {30, "0|"}}), 1, "8001234567897", true, 1},
        // Six or more zeros in front: an article code; five zeros then a 2: EAN-8.
        {"DL764", at({{16, "0000001234567"}}), 1, "0000001234567", true, 1, true, 1234567},
        {"DL764", at({{16, "0000020012348"}}), 1, "0000020012348", true, 1, true, 1234},
        // A short code with a decimal point: reported, never sought (it would reach SQL with a comma).
        {"DL764", at({{16, "12.5 "}}), 1, "00000000012.5", false, 1},
        // A code beginning with a blank: as read; an empty line: reported.
        {"DL764", at({{16, " 1234"}}), 1, " 1234", true, 1, true, 1234},
        {"DL764", QString(), 1, "", false, 1},
    };
    for (const Case &c : cases)
        check(c);

    // A line with no quantity separator keeps the quantity of the line before.
    const auto r = readingsOf(layoutNamed("DL764"), QStringList{at({{16, "8001234567897"}, {30, "7|"}}),
                                                                at({{16, "8001234567897"}})});
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].quantity, 7);
}

// The joined-line bridge file: readings across line breaks, each of the line it begins on; a piece
// that ends inside its fields is listed, never read.
TEST(DecimalQuantity, NovilJoinedReadings)
{
    const QString reading1 = QStringLiteral("X8001234567897000012ABC");  // 23 characters
    const QString reading2 = QStringLiteral("X0000000123456  1000ABCD"); // quantity over 999
    const QStringList lines{
        QStringLiteral("HEAD whatever"),
        QStringLiteral("DR  ") + QStringLiteral("TOO SHORT+") + reading1.left(9),
        QStringLiteral("dr  ignored+") + reading1,
        QStringLiteral("DC  ") + reading1.mid(9) + QStringLiteral("+") + reading2 + QStringLiteral("+") +
            QStringLiteral("X8001234567897 0,5  ABC"),
        QStringLiteral("DC  +XABCDEFGHIJKLM000003ABC") + QString(80, u'9'),
    };
    std::vector<Record> rows;
    for (qsizetype i = 0; i < lines.size(); ++i)
        rows.push_back({int(i + 1), lines.at(i), {}});
    std::vector<Record> cut;
    const auto r = readingsOf(layoutNamed("NOVIL"), rows, nullptr, &cut);
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_EQ(cut[0].text, QStringLiteral("TOO SHORT"));
    EXPECT_EQ(cut[0].line, 2);
    ASSERT_EQ(r.size(), 4u);
    // The first reading begins on line 2 and ends on line 4.
    EXPECT_EQ(r[0].line, 2);
    EXPECT_EQ(r[1].line, 4);
    EXPECT_EQ(r[0].barcode, QStringLiteral("8001234567897"));
    EXPECT_EQ(r[0].quantity, 12);
    EXPECT_EQ(r[1].barcode, QStringLiteral("0000000123456"));
    EXPECT_EQ(r[1].quantity, 1);  // kept: over 999 is written as 1
    EXPECT_EQ(r[2].quantity, 1);  // leading number 0
    EXPECT_FALSE(r[3].codeValid); // letters: reported, never sought
    EXPECT_EQ(r[3].quantity, 3);
}

TEST(DecimalQuantity, MobyFolderByReference)
{
    using decimal_quantity::cartellaMoby;
    EXPECT_EQ(cartellaMoby(QStringLiteral(" 5873/01 ")),
              QStringLiteral("\\moby\\pv5873\\dev0001\\rx\\doc*.txt"));
    EXPECT_EQ(cartellaMoby(QStringLiteral("5873/02")),
              QStringLiteral("\\moby\\pv5873\\dev0002\\rx\\doc*.txt"));
    EXPECT_EQ(cartellaMoby(QStringLiteral("4286")), QStringLiteral("\\moby\\pv4286\\dev0001\\rx\\doc*.txt"));
    EXPECT_TRUE(cartellaMoby(QStringLiteral("5873/1")).isEmpty());
    EXPECT_TRUE(cartellaMoby(QStringLiteral("5873")).isEmpty());
}

TEST(DecimalQuantity, ItalianNumbers)
{
    using decimal_quantity::italianNumber;
    EXPECT_EQ(italianNumber(QStringLiteral("2,5")), 2.5);
    EXPECT_EQ(italianNumber(QStringLiteral("2.5")), 25);
    EXPECT_EQ(italianNumber(QStringLiteral(" 12 ")), 12);
    EXPECT_EQ(italianNumber(QStringLiteral("1.000,5")), 1000.5);
    EXPECT_FALSE(italianNumber(QStringLiteral("3a")));
    EXPECT_FALSE(italianNumber(QString()));
    EXPECT_FALSE(italianNumber(QStringLiteral("1 2")));
    // The edges of the form: a sign, no whole part, a comma with nothing after it.
    EXPECT_EQ(italianNumber(QStringLiteral(",5")), 0.5);
    EXPECT_EQ(italianNumber(QStringLiteral("-3")), -3);
    EXPECT_EQ(italianNumber(QStringLiteral("+1.2,")), 12);
    for (const char *none : {".", "+", ",", "-,", ".5", "1,2,3", "1,2.3", "\u0663"})
        EXPECT_FALSE(italianNumber(QString::fromUtf8(none))) << none;
}

// The Skorpio folder is a setting whose first value is the shop PC's share.
TEST(DecimalQuantity, NivelaFolderSetting)
{
    CoreTestSession t;
    EXPECT_EQ(impostazioni::cartellaNivela(t.session()), QStringLiteral("\\\\PC\\04\\"));
    impostazioni::setValore(t.session(), QStringLiteral("nivela/cartella"), QStringLiteral("\\skorpio"));
    EXPECT_EQ(impostazioni::cartellaNivela(t.session()), QStringLiteral("\\skorpio\\"));
    const WindowProfile &w = windowNamed("nivela");
    ASSERT_TRUE(w.readingPath);
    EXPECT_EQ(w.readingPath(t.session()), QStringLiteral("\\skorpio\\*.txt"));
}

namespace {

class DecimalImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(t.creaDatabase());
        testdata::articolo(db(), {123456, QStringLiteral("FORMAGGIO"), QStringLiteral("KG"), 1, 10, 4});
        testdata::ean(db(), QStringLiteral("2123456000007"), 123456);
        testdata::articolo(db(), {1001, QStringLiteral("ACQUA"), QStringLiteral("CT"), 6, 0.5, 22});
        testdata::ean(db(), QStringLiteral("0000008001234"), 1001);
        testdata::articolo(db(), {1234, QStringLiteral("SENZA EAN"), QStringLiteral("PZ"), 2, 1, 22});
    }

    Database &db() { return t.session().dati; }

    ImportOutcome run(const char *layout, const QStringList &lines)
    {
        t.scriviFile(QStringLiteral("C:\\term\\dati.txt"), crlf(lines));
        ImportJob job;
        job.layout = tracciato(QString::fromLatin1(layout));
        job.localPath = t.local(QStringLiteral("C:\\term\\dati.txt"));
        job.order = {2024, 1, QDate(2024, 3, 20), 1, QStringLiteral("NEGOZIO"), QStringLiteral("01")};
        job.progress = [this](int p) { positions.push_back(p); };
        return importReadings(db(), job);
    }

    QStringList lines()
    {
        QSqlQuery q =
            db().exec(QStringLiteral("SELECT articoli, quantita, eanrig FROM movimenti ORDER BY bns"));
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1 %2 [%3]")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toDouble())
                       .arg(q.value(2).toString());
        return out;
    }

    CoreTestSession t;
    std::vector<int> positions;
};

} // namespace

// Datalogic 764: a short code finds its article and the article's first barcode; one without a
// barcode row writes none (its field prints 13 blanks); a short code with a decimal point is reported, never
// sought.
TEST_F(DecimalImport, Datalogic764ShortCodesThroughTheCatalogue)
{
    const ImportOutcome out =
        run("DL764", {at({{16, "123456       "}, {30, "2|"}}), at({{16, "1234         "}, {51, "|1,5  "}}),
                      at({{16, "12.5         "}, {30, "1|"}}), at({{16, "9999999999999"}})});
    ASSERT_TRUE(out.done()) << out.reason.toStdString();
    EXPECT_EQ(lines(),
              (QStringList{QStringLiteral("123456 2 [2123456000007]"), QStringLiteral("1234 1.5 []")}));
    ASSERT_EQ(out.notFound.size(), 2u);
    EXPECT_EQ(out.notFound[0].code, QStringLiteral("00000000012.5"));
    EXPECT_EQ(out.notFound[1].code, QStringLiteral("9999999999999"));
    // Four lines: the step 250, never started again.
    EXPECT_EQ(positions, (std::vector<int>{250, 500, 750, 1000}));
}

// Datalogic 734: a half quantity is 1, decimals are kept, a fraction after a comma is listed;
// blank lines are no readings; the bar counts every line of the file for its step (10 lines, 4
// blank: step 100, ends at 500 after the five readings).
TEST_F(DecimalImport, Datalogic734QuantitiesAndProgress)
{
    QStringList file{QStringLiteral("A|B|8001234|0.5"),
                     QStringLiteral("A|B|8001234|2.5"),
                     QString(),
                     QStringLiteral("  "),
                     QStringLiteral("A|B|8001234|2,5"),
                     QStringLiteral("A|B|555|1"),
                     QString(),
                     QStringLiteral("A|B"),
                     QString(),
                     QStringLiteral("A|B|8001234|3")};
    const ImportOutcome out = run("DT734B", file);
    ASSERT_TRUE(out.done()) << out.reason.toStdString();
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("1001 1 [0000008001234]"),
                                    QStringLiteral("1001 2.5 [0000008001234]"),
                                    QStringLiteral("1001 3 [0000008001234]")}));
    ASSERT_EQ(out.skipped.size(), 1u); // 2,5
    EXPECT_EQ(out.skipped[0].line, 5);
    EXPECT_EQ(out.notFound.size(), 1u); // 555
    ASSERT_EQ(out.cut.size(), 1u);      // the line of too few fields
    EXPECT_EQ(out.cut[0].line, 8);
    EXPECT_EQ(positions.back(), 500);
}

// The bridge file: a quantity over 999 writes 1 (kept); the bar starts again at the step.
TEST_F(DecimalImport, NovilOverNineHundredNinetyNine)
{
    const ImportOutcome out =
        run("NOVIL", {QStringLiteral("DR  X0000008001234  1000ABC+X0000008001234   999ABC")});
    ASSERT_TRUE(out.done()) << out.reason.toStdString();
    EXPECT_EQ(lines(), (QStringList{QStringLiteral("1001 1 [0000008001234]"),
                                    QStringLiteral("1001 999 [0000008001234]")}));
    EXPECT_EQ(positions, (std::vector<int>{1000, 1000})); // past 1200: the step again
}

namespace {

using GroupWindows = TerminalWindowsTest;

} // namespace

// Every terminal code of the group opens its window on its file.
TEST_F(GroupWindows, TheDispatcherOpensEveryWindowOfTheGroup)
{
    Session &s = t.session();
    s.riferimento = QStringLiteral(" 5873/02 ");
    impostazioni::setValore(s, QStringLiteral("nivela/cartella"), QStringLiteral("\\skorpio\\"));
    expectDispatcherOpens(
        t, {
               {"DT734B", "C:\\term\\dati.txt", "trxdl734b", "Trasferimento Dati Datalogic 764"},
               {"WIZARD", "C:\\wizard\\texon.dat", "trxwizard", "Trasferimento Dati Datalogic 764"},
               {"DL764", "C:\\draveins\\dati.dat", "trxdl764", "Trasferimento Dati Datalogic 764"},
               {"NOVIL", "C:\\mc-bridge\\ord7.txt", "trxnovil", "Trasferimento Dati PDT3100-Gruppo PLENO"},
               {"NIVELA", "\\skorpio\\letture.txt", "nivela", "Datalogic Skorpio"},
               {"MOBY2", "C:\\opennet\\rilevaz\\mo01001.ord", "trxmoby2", "Trasferimento Dati MOBY OPEN"},
               {"MOBY", "C:\\moby\\pv5873\\dev0002\\rx\\DOC7.TXT", "trxmoby",
                "Trasferimento Dati Datalogic 764"},
               {"ZADO", "C:\\tarvek\\eacq01.dat", "trxcrai", "Trasferimento Dati Datalogic 764"},
           });
}

// The Skorpio window without a file on the share: the message ending with the pattern, then
// "Uscita" only. With a file, `Label2` shows it.
TEST_F(GroupWindows, NivelaNamesThePatternOrTheFile)
{
    Session &s = t.session();
    impostazioni::setValore(s, QStringLiteral("nivela/cartella"), QStringLiteral("\\skorpio"));
    auto *w = qobject_cast<TerminalImportWindow *>(s.windows().show(QStringLiteral("nivela")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(t.shown(), QStringList{QStringLiteral("File Dati Terminalino non esiste ...") +
                                     t.local(QStringLiteral("\\skorpio\\*.txt"))});
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(w->findChild<QPushButton *>(QStringLiteral("Command1"))->isVisible());
    EXPECT_TRUE(w->findChild<QPushButton *>(QStringLiteral("Annulla"))->isVisible());
    ASSERT_NE(child<QLabel>(w, "Label2"), nullptr);
    EXPECT_EQ(child<QLabel>(w, "Label2")->text(), QString());
    QTest::mouseClick(child<QPushButton>(w, "Annulla"), Qt::LeftButton);
    EXPECT_FALSE(s.windows().isOpen(QStringLiteral("nivela")));

    t.scriviFile(QStringLiteral("\\skorpio\\letture.txt"), "8001234567897\r\n");
    w = open("nivela");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(child<QLabel>(w, "Label2")->text(), QStringLiteral("\\skorpio\\letture.txt"));
}

// A settings file that cannot be read names no Skorpio folder: the clerk is told why once, by the
// window as by "Acquisizione", and no missing reading file is said after it.
TEST_F(GroupWindows, NivelaWithUnreadableSettingsSaysWhyOnce)
{
    Session &s = t.session();
    const QString ini = t.local(QStringLiteral("C:\\tarvek\\terminali.ini"));
    writeBytes(ini, utf16WithMark(QStringLiteral("[nivela]\r\ncartella=\\\\skorpio\r\n")));
    t.scriviFile(QStringLiteral("\\skorpio\\letture.txt"), "8001234567897\r\n");
    const auto toldOnce = [&] {
        ASSERT_EQ(t.shown().size(), 1) << t.shown().join(u'|').toStdString();
        EXPECT_TRUE(t.shown().front().contains(QDir::toNativeSeparators(ini)) &&
                    t.shown().front().contains(QStringLiteral("UTF-16")))
            << t.shown().front().toStdString();
    };

    auto *w = qobject_cast<TerminalImportWindow *>(s.windows().show(QStringLiteral("nivela")));
    ASSERT_NE(w, nullptr);
    toldOnce();
    // The window stays with "Uscita" only, as without a reading file.
    EXPECT_TRUE(w->isVisible());
    EXPECT_FALSE(child<QPushButton>(w, "Command1")->isVisible());
    QTest::mouseClick(child<QPushButton>(w, "Annulla"), Qt::LeftButton);
    EXPECT_FALSE(s.windows().isOpen(QStringLiteral("nivela")));

    t.messages().clear();
    s.tipo_terminale = QStringLiteral("NIVELA");
    dispatcher::acquisizione(s);
    toldOnce();
    EXPECT_FALSE(s.windows().isOpen(QStringLiteral("nivela")));
}

// MOBY with a reference of no store: no folder, so no file (never the folder itself).
TEST_F(GroupWindows, MobyWithAnUnknownReferenceFindsNoFile)
{
    Session &s = t.session();
    s.riferimento = QStringLiteral("5873");
    s.windows().show(QStringLiteral("trxmoby"));
    EXPECT_FALSE(s.windows().isOpen(QStringLiteral("trxmoby")));
    EXPECT_EQ(t.shown(), QStringList{QStringLiteral("File Dati Terminalino non esiste ...")});
}

// A code not found prints the arrow and the 13 digits right after it, no quantity, in the
// printer's own font.
TEST_F(GroupWindows, NotFoundLineIsTheArrowAndTheCode)
{
    t.scriviFile(QStringLiteral("C:\\term\\dati.txt"),
                 crlf({QStringLiteral("1|A|8001234567897|2"), QStringLiteral("1|A|12345|3.5")}));
    auto *w = open("trxdl734b");
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
    ASSERT_EQ(printers->documents().size(), 1);
    EXPECT_EQ(printers->documents().front().texts(),
              QStringList{QStringLiteral("Articolo non Trovato !!!!!!!  ->>0000000012345")});
}

// A line the layout cannot read among good ones is counted and named after the import.
TEST_F(GroupWindows, LinesNotReadAreCounted)
{
    t.scriviFile(QStringLiteral("C:\\WIZARD\\TEXON.DAT"),
                 crlf({QStringLiteral("8001234567897|2"), QStringLiteral("8001234567897;3"), QString()}));
    auto *w = open("trxwizard");
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
    EXPECT_EQ(count(t.session().dati, QStringLiteral("movimenti")), 1);
    const QString told = t.shown().join(u'|');
    EXPECT_TRUE(told.contains(QStringLiteral("Righe del file non lette: 1\nRiga 2: 8001234567897;3")))
        << told.toStdString();
}
