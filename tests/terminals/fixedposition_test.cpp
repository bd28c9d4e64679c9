#include "platform/db/database.h"
#include "support/terminals_support.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/readingimport.h"
#include "terminals/engine/sources.h"
#include "terminals/engine/targets.h"

#include <gtest/gtest.h>

using namespace terminals;
using namespace readings;
using namespace terminalstest;

// The worked examples of the fixed-position and label-printing members: one reading per line.
TEST(FamilyReadings, CodeAndQuantityPerMember)
{
    expectReadings({
        // DENSO: code 1-13, quantity 17-21, record of 40.
        {"DENSO", at({{1, "8001234567897"}, {17, "00012"}}), "8001234567897", true, 12},
        {"DENSO", at({{1, "12345678     "}, {17, "12   "}}), "0000012345678", true, 12},
        {"DENSO", at({{1, "     12345678"}, {17, "   12"}}), "0000012345678", true, 12},
        // "12,5" read with a point would be 12: a fraction, refused.
        {"DENSO", at({{1, "12,5"}, {17, "12,5 "}}), "", false, 0, false},
        {"DENSO", at({{1, "8001234567897"}, {17, "12.5 "}}), "8001234567897", true, 0, false},
        // A comma followed by zeros alone, which no Denso writes: "10,00" may be 10000 or 10.
        {"DENSO", at({{1, "8001234567897"}, {17, "12,00"}}), "", true, 0, true, true},
        {"DENSO", at({{1, "8001 34567897"}, {17, "1    "}}), "", false, 1},
        {"DENSO", at({{1, "8001234567897"}, {17, "123"}, {41, "99"}}), "8001234567897", true, 123},
        {"DENSO", at({{1, "8001234567897"}, {17, "12345"}}), "8001234567897", true, 12345}, // whole
        // DRALI: the whole line, code 33-45, quantity 46-49; no number: sought as read.
        {"DRALI", at({{1, "x"}, {33, "8001234567897"}, {46, "0012"}, {60, "zz"}}), "8001234567897", true, 12},
        {"DRALI", at({{33, "    123456789"}, {46, "  12"}}), "0000123456789", true, 12},
        {"DRALI", at({{33, "12345678ABCDE"}, {46, "1   "}}), "12345678ABCDE", true, 1},
        {"DRALI", at({{33, "             "}, {46, "1   "}}), "             ", false, 1},
        // 45 characters: a blank quantity, 0 (passed over); ending inside its zeros: cut, listed.
        {"DRALI", at({{33, "8001234567897"}}), "8001234567897", true, 0},
        {"DRALI", at({{33, "8001234567897"}, {46, "001"}}), "", true, 0, true, true},
        // PDTIFILE: the whole line, code 26-38, quantity 40-44.
        {"PDTIFILE", at({{26, "8001234567897"}, {40, "00012"}}), "8001234567897", true, 12},
        {"PDTIFILE", at({{26, "8001234567897"}, {40, "12   "}}), "8001234567897", true, 12},
        {"PDTIFILE", at({{26, "12345678     "}, {40, "1    "}, {45, "9999999"}}), "0000012345678", true, 1},
        // OPTICON: code 6-18, quantity 19-22; no number: reported.
        {"OPTICON", at({{6, "8001234567897"}, {19, "0012"}}), "8001234567897", true, 12},
        {"OPTICON", at({{6, "1234567      "}, {19, "3   "}}), "0000001234567", true, 3},
        {"OPTICON", at({{6, "12-45678"}, {19, "3   "}}), "", false, 3},
        {"OPTICON", QString(), "", false, 0},
        // QUIM: code 1-13, quantity 30-39, whole; past what an order line carries, listed.
        {"QUIM", at({{1, "8001234567897"}, {30, "99999     "}}), "8001234567897", true, 99999},
        {"QUIM", at({{1, "8001234567897"}, {30, "123456    "}}), "", true, 0, true, true},
        // TORVEL and ALFACOD.
        {"TORVEL", at({{18, "8001234567897"}, {31, "000012"}}), "8001234567897", true, 12},
        {"ALFACOD", at({{20, "8001234567897"}, {33, "12   "}, {38, "9"}}), "8001234567897", true, 12},
    });
}

TEST(FamilyReadings, VessandiLines)
{
    const struct
    {
        const char *line;
        int readings;
        const char *barcode;
        bool codeValid;
        double quantity;
        bool quantityValid;
    } cases[] = {
        {"8001234567897,5", 1, "8001234567897", true, 5, true},
        {" 12345678 , 7 ,x,y", 1, "0000012345678", true, 7, true},
        {"8001234567897,2.5", 1, "8001234567897", true, 0, false}, // a fraction: refused
        {"01234567890123,1", 1, "1234567890123", true, 1, true},   // leading zero passed over
        {"12345678901234,1", 1, "1234567890123", true, 1, true},   // the first 13 digits
        {"ABC,1", 1, "", false, 1, true},                          // reported, no lookup
        {"8001234567897,0", 1, "8001234567897", true, 0, true},
        {"CODICE,QUANTITA", 0, "", true, 0, true}, // a heading: passed over
        {"  ,  ", 0, "", true, 0, true},
        // A code without a number for its quantity is a reading: listed, never passed over.
        {"8001234567897,  ", 1, "8001234567897", true, 0, false},
        {"8001234567897,DUE", 1, "8001234567897", true, 0, false},
        {"8001234567897", 0, "", true, 0, true}, // no comma: listed, no reading
        {"", 1, "", false, 0, false},
        {"8001234567897,                             12", 1, "8001234567897", true, 0, false}, // past 40
    };
    for (const auto &c : cases) {
        const auto r = readingsOf(layoutNamed("VESSANDI"), QStringList{QString::fromLatin1(c.line)});
        ASSERT_EQ(int(r.size()), c.readings) << c.line;
        if (r.empty())
            continue;
        EXPECT_EQ(r[0].barcode, QString::fromLatin1(c.barcode)) << c.line;
        EXPECT_EQ(r[0].codeValid, c.codeValid) << c.line;
        EXPECT_EQ(r[0].quantity, c.quantity) << c.line;
        EXPECT_EQ(r[0].quantityValid, c.quantityValid) << c.line;
    }
}

namespace {

class GlobusImport : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(t.creaDatabase());
        Database &db = t.session().dati;
        testdata::articolo(db, {12345, QStringLiteral("PANE"), QStringLiteral("PZ"), 2, 1.5, 4});
        testdata::ean(db, QStringLiteral("0000000012345"), 12345);
        testdata::ean(db, QStringLiteral("8000000012345"), 12345);
        testdata::articolo(db, {123456789, QStringLiteral("SENZA EAN"), QStringLiteral("CT"), 1, 2, 22});
        testdata::articolo(db, {1001, QStringLiteral("ACQUA"), QStringLiteral("CT"), 6, 0.35, 22});
        testdata::ean(db, QStringLiteral("8001234567897"), 1001);
        testdata::ean(db, QStringLiteral("1234567890"), 1001);
        testdata::ean(db, QStringLiteral("800123456789"), 1001);
    }

    ImportOutcome run(std::vector<Record> rows)
    {
        const WindowProfile &w = windowNamed("trxglobus");
        const ReadingSource source = sources::fixedRows(std::move(rows));
        ImportJob job;
        job.layout = tracciato(QStringLiteral("GLOBUS"));
        job.source = &source;
        job.deletion = w.deletion;
        job.localPath = t.local(QStringLiteral("C:\\Programmi\\Globus Term\\Globus Term.mdb"));
        job.order = {2024, 0, QDate(2024, 3, 20), 1, QStringLiteral("NEGOZIO"), QStringLiteral("01")};
        return importReadings(t.session().dati, job);
    }

    static Record row(const char *code, const char *colli)
    {
        return {0, {}, {QString::fromLatin1(code), QString::fromLatin1(colli)}};
    }

    CoreTestSession t;
};

} // namespace

TEST_F(GlobusImport, CodesOfNineAndTenDigits)
{
    // Article code (its first barcode); 9 digits: article code without barcode; 10 digits: a
    // barcode as it stands; 12 digits: found only as written; quantity 0: passed over; found
    // nowhere; short and no whole number: reported, never sought; empty; article missing; a value
    // that would be SQL.
    const ImportOutcome out =
        run({row("12345", "3"), row("123456789", "1"), row("1234567890", "2"), row("800123456789", "4"),
             row("8001234567897", "0"), row("8001234567897", "5"), row("9999999999999", "1"), row("12A", "1"),
             row("", "1"), row("55555", "1"), row("1' OR '1'='1", "1")});
    ASSERT_TRUE(out.done()) << out.reason.toStdString();
    Database &db = t.session().dati;
    QSqlQuery q = db.exec(QStringLiteral("SELECT articoli, quantita, eanrig FROM movimenti ORDER BY bns"));
    QStringList lines;
    while (q.next())
        lines << QStringLiteral("%1 %2 [%3]")
                     .arg(q.value(0).toInt())
                     .arg(q.value(1).toDouble())
                     .arg(q.value(2).toString());
    EXPECT_EQ(lines,
              (QStringList{QStringLiteral("12345 3 [0000000012345]"), QStringLiteral("123456789 1 []"),
                           QStringLiteral("1001 2 [1234567890]"), QStringLiteral("1001 4 [800123456789]"),
                           QStringLiteral("1001 5 [8001234567897]")}));
    QStringList notFound;
    for (const NotFound &n : out.notFound)
        notFound << n.code;
    // A row without a code is named by its place.
    EXPECT_EQ(notFound, (QStringList{QStringLiteral("9999999999999"), QStringLiteral("12A"),
                                     QStringLiteral("(riga 0 vuota)"), QStringLiteral("55555"),
                                     QStringLiteral("1' OR '1'='1")}));
    EXPECT_EQ(out.skipped.size(), 1u);
    // The source stays as it was.
    EXPECT_FALSE(out.fileDeleted);
    EXPECT_TRUE(out.notFoundMessage().contains(QStringLiteral("12A")));
}

TEST_F(GlobusImport, AccessTableThroughTheSource)
{
    // A real Access table read by field names (nwind's order lines: product and quantity).
    Database &db = t.session().dati;
    testdata::articolo(db, {11, QStringLiteral("QUESO"), QStringLiteral("PZ"), 1, 14, 4});
    const ReadingSource source = sources::accessTable(
        QStringLiteral("Order Details"), {QStringLiteral("ProductID"), QStringLiteral("quantity")});
    ImportJob job;
    job.layout = tracciato(QStringLiteral("GLOBUS"));
    job.source = &source;
    job.deletion = DeletionRule::Keep;
    job.localPath = QStringLiteral(TARVEK_FIXTURES "/access/nwind.mdb");
    job.order = {2024, 0, QDate(2024, 3, 20), 1, QStringLiteral("NEGOZIO"), QStringLiteral("01")};
    const ImportOutcome out = importReadings(db, job);
    ASSERT_TRUE(out.done()) << out.reason.toStdString();
    EXPECT_GT(out.righe, 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT quantita FROM movimenti WHERE bns = 1")).toDouble(), 12);
    EXPECT_EQ(out.righe + out.notFound.size() + out.skipped.size(), 2155u);

    // A row without a code is told so, never by its other fields joined (the quantity as a code).
    // nwind's employees of the UK have no region. Another table of the same database: taken again.
    job.again = [](const QString &, TakeAgainOffer) { return TakeAgain::All; };
    const ReadingSource noCode = sources::accessTable(
        QStringLiteral("Employees"), {QStringLiteral("Region"), QStringLiteral("EmployeeID")});
    job.source = &noCode;
    const ImportOutcome employees = importReadings(db, job);
    const QString told = employees.notFoundMessage();
    EXPECT_TRUE(told.contains(QStringLiteral("\nRiga 5: (senza codice) quantità 5"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("\nRiga 1: WA quantità 1"))) << told.toStdString();

    job.source = nullptr;
    const ReadingSource missing =
        sources::accessTable(QStringLiteral("tb_ordine"), {QStringLiteral("colli")});
    job.source = &missing;
    const ImportOutcome failed = importReadings(db, job);
    EXPECT_FALSE(failed.done());
    EXPECT_TRUE(failed.reason.contains(QStringLiteral("tb_ordine")));
}

namespace {

// The order targets on a small catalogue, fed through the DENSO layout.
class Targets : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(t.creaDatabase());
        Database &db = t.session().dati;
        testdata::articolo(db, 1001,
                           {{QStringLiteral("desart"), QStringLiteral("ACQUA")},
                            {QStringLiteral("umart"), QStringLiteral("CT")},
                            {QStringLiteral("imbart"), 6},
                            {QStringLiteral("przart"), 0.5},
                            {QStringLiteral("ivart"), 22},
                            {QStringLiteral("tipart"), QStringLiteral("1")}});
        testdata::articolo(db, 2002,
                           {{QStringLiteral("desart"), QStringLiteral("LATTE")},
                            {QStringLiteral("umart"), QStringLiteral("PZ")},
                            {QStringLiteral("imbart"), 1},
                            {QStringLiteral("przart"), 1},
                            {QStringLiteral("ivart"), 4},
                            {QStringLiteral("tipart"), QStringLiteral("2")}});
        testdata::articolo(db, 3003,
                           {{QStringLiteral("desart"), QStringLiteral("SAPONE")},
                            {QStringLiteral("umart"), QStringLiteral("PZ")},
                            {QStringLiteral("imbart"), 2},
                            {QStringLiteral("przart"), 2},
                            {QStringLiteral("ivart"), 22},
                            {QStringLiteral("tipart"), QStringLiteral("3")}});
        testdata::ean(db, QStringLiteral("0000000001001"), 1001);
        testdata::ean(db, QStringLiteral("0000000002002"), 2002);
        testdata::ean(db, QStringLiteral("0000000003003"), 3003);
    }

    ImportOutcome run(const TargetRule &target, const QStringList &lines)
    {
        const QString path = t.local(QStringLiteral("C:\\letture.txt"));
        t.scriviFile(QStringLiteral("C:\\letture.txt"), crlf(lines));
        ImportJob job;
        job.layout = tracciato(QStringLiteral("DENSO"));
        job.target = &target;
        job.localPath = path;
        job.order = {2024, 0, QDate(2024, 3, 20), 1, QStringLiteral("NEGOZIO"), QStringLiteral("01")};
        return importReadings(t.session().dati, job);
    }

    QStringList lines(qint32 numero)
    {
        QSqlQuery q = t.session().dati.exec(
            QStringLiteral(
                "SELECT bns, articoli, quantita, colli, totrig FROM movimenti WHERE bannoc = 2024 AND "
                "bnumer = ? ORDER BY bns"),
            {numero});
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1:%2x%3=%4/%5")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toInt())
                       .arg(q.value(2).toDouble())
                       .arg(q.value(3).toDouble())
                       .arg(q.value(4).toDouble());
        return out;
    }

    CoreTestSession t;
};

} // namespace

TEST_F(Targets, ANewOrderSplitByArticleType)
{
    const TargetRule split = targets::newOrderSplitByType({2, 3});
    const ImportOutcome out =
        run(split, {QStringLiteral("1001            00001"), QStringLiteral("2002            00002"),
                    QStringLiteral("3003            00003"), QStringLiteral("1001            00004")});
    ASSERT_TRUE(out.done()) << out.reason.toStdString();
    EXPECT_EQ(out.numero, 1);
    EXPECT_EQ(out.others, (std::vector<qint32>{2, 3}));
    EXPECT_EQ(lines(1), (QStringList{QStringLiteral("1:1001x1=6/3"), QStringLiteral("2:1001x4=24/12")}));
    EXPECT_EQ(lines(2), QStringList{QStringLiteral("1:2002x2=2/2")});
    // Pieces at their price, as the editor totals them.
    EXPECT_EQ(lines(3), QStringList{QStringLiteral("1:3003x3=6/6")});
    // Nothing of a type: no order for it.
    const ImportOutcome plain = run(split, {QStringLiteral("1001            00001")});
    EXPECT_TRUE(plain.others.empty());
}

TEST_F(Targets, ABlankCodeNeverMeetsANoBarcodeRow)
{
    // A catalogue row for "no barcode": a blank or non-numeric code must not land on it.
    testdata::ean(t.session().dati, QStringLiteral("0000000000000"), 1001);
    const ImportOutcome out = run(targets::newOrder(), {QStringLiteral("                00002"),
                                                        QStringLiteral("ABC             00001"),
                                                        QStringLiteral("1001            00001")});
    ASSERT_TRUE(out.done());
    EXPECT_EQ(out.righe, 1);
    EXPECT_EQ(out.notFound.size(), 2u);
}
