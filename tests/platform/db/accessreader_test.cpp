/*
 * Reads Access databases through the mdbtools programs and checks what AccessReader makes of their
 * output. A reader is built on a path, optionally with a time limit; tables() and readTable() then
 * return an optional, empty on failure, with the reason in the error string. readTable() gives a
 * table of field names and rows, whose value() looks a cell up by row and field name.
 * parseExport() is tried on literal text, without a file or a tool. The last test changes PATH for
 * the whole process and has to put it back.
 */
#include "platform/db/accessreader.h"
#include "support/testpaths.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

namespace {

QString fixture(const char *name)
{
    return testpaths::fixture(QStringLiteral("access/")) + QLatin1String(name);
}

TEST(AccessReader, ListsTheTablesOfBothFileFormats)
{
    // Without the tools the reads below would fail for a reason that has nothing to do with the
    // reader, so the test stops here and says what to install.
    ASSERT_TRUE(AccessReader::toolsAvailable()) << "mdbtools is installed by scripts/setup.sh";
    const auto jet3 = AccessReader(fixture("nwind.mdb")).tables();
    ASSERT_TRUE(jet3.has_value());
    for (const char *name : {"Order Details", "Orders", "Shippers", "Categories"})
        EXPECT_TRUE(jet3->contains(QLatin1String(name))) << name;
    EXPECT_TRUE(jet3->contains(QStringLiteral("Umsätze"))) << jet3->join('|').toStdString();
    // The database's own system tables are left out of the list.
    EXPECT_FALSE(jet3->contains(QStringLiteral("MSysObjects")));
    // The optional is compared with the list itself, so an empty optional fails here too.
    EXPECT_EQ(AccessReader(fixture("DateTestDatabase.mdb")).tables(),
              QStringList{QStringLiteral("DateTest")});
}

TEST(AccessReader, ReadsRowsByFieldName)
{
    const AccessReader reader(fixture("nwind.mdb"));
    const auto shippers = reader.readTable(QStringLiteral("Shippers"));
    ASSERT_TRUE(shippers.has_value());
    EXPECT_EQ(shippers->fields, (QStringList{"ShipperID", "CompanyName", "Phone"}));
    ASSERT_EQ(shippers->rows.size(), 3);
    // Fields are found without regard to case: companyname reaches CompanyName.
    EXPECT_EQ(shippers->value(1, QStringLiteral("companyname")).toString(), QStringLiteral("United Package"));
    EXPECT_EQ(shippers->value(2, QStringLiteral("ShipperID")).toString(), QStringLiteral("3"));
    // A field the table lacks reads as null and is no error, so a misspelt name looks just like an
    // empty cell.
    EXPECT_TRUE(shippers->value(0, QStringLiteral("Fax")).isNull());

    // A name with a non-ASCII letter, dates in the database's format, NULL apart from "".
    const auto umsatze = reader.readTable(QStringLiteral("Umsätze"));
    ASSERT_TRUE(umsatze.has_value());
    ASSERT_EQ(umsatze->rows.size(), 830);
    EXPECT_EQ(umsatze->value(0, QStringLiteral("OrderDate")).toString(),
              QStringLiteral("1994-11-16 00:00:00"));
    // A Currency column's number, not the four places mdbtools prints.
    EXPECT_EQ(umsatze->value(0, QStringLiteral("Freight")).toString(), QStringLiteral("12.75"));
    EXPECT_EQ(umsatze->value(0, QStringLiteral("ShipAddress")).toString(),
              QStringLiteral("Carrera 52 con Ave. Bolívar #65-98 Llano Largo"));
    EXPECT_TRUE(umsatze->value(1, QStringLiteral("ShipRegion")).isNull());

    const auto details = reader.readTable(QStringLiteral("Order Details"));
    ASSERT_TRUE(details.has_value());
    EXPECT_EQ(details->rows.size(), 2155);

    // Binary fields come as hex, so they cannot break the rows apart.
    const auto categories = reader.readTable(QStringLiteral("Categories"));
    ASSERT_TRUE(categories.has_value());
    EXPECT_EQ(categories->rows.size(), 8);
    EXPECT_TRUE(
        categories->value(0, QStringLiteral("Picture")).toString().startsWith(QStringLiteral("151C2F00")));
}

TEST(AccessReader, MemoLineBreaksStayAndUnconvertibleDatesAreNull)
{
    const auto t = AccessReader(fixture("DateTestDatabase.mdb")).readTable(QStringLiteral("DateTest"));
    ASSERT_TRUE(t.has_value());
    ASSERT_GE(t->rows.size(), 6);
    EXPECT_EQ(t->value(0, QStringLiteral("DateTimeCol")).toString(), QStringLiteral("2021-12-02 00:00:00"));
    // Year 9999 and years before 1900 are beyond mdbtools: no made-up date.
    EXPECT_TRUE(t->value(1, QStringLiteral("DateTimeCol")).isNull());
    EXPECT_EQ(t->value(1, QStringLiteral("LongTextCol")).toString(), QStringLiteral("Year 9999"));
    EXPECT_EQ(t->value(5, QStringLiteral("LongTextCol")).toString(), QStringLiteral("New line\r\nin field"));
    EXPECT_EQ(t->value(5, QStringLiteral("ShortTextCol")).toString(), QStringLiteral("No new line"));
}

TEST(AccessReader, ExportTextIsSplitAsTheToolWritesIt)
{
    // The first row ends in a bare comma, so its third field is there but empty. In the second row
    // the doubled quotes, the comma and the line break stand inside quotes and end neither the
    // field nor the row.
    const auto t = AccessReader::parseExport("a,b,c\n1,\"\",\n2,\"say \"\"hi\"\", ok\",\"x\r\ny\"\n");
    EXPECT_EQ(t.fields, (QStringList{"a", "b", "c"}));
    ASSERT_EQ(t.rows.size(), 2);
    EXPECT_EQ(t.rows[0][0].toString(), QStringLiteral("1"));
    // Quotes with nothing between them are an empty text, nothing at all is NULL. This check tells
    // them apart; the comparison below would accept a null string as well.
    EXPECT_FALSE(t.rows[0][1].isNull());
    EXPECT_EQ(t.rows[0][1].toString(), QString());
    EXPECT_TRUE(t.rows[0][2].isNull());
    EXPECT_EQ(t.rows[1][1].toString(), QStringLiteral("say \"hi\", ok"));
    EXPECT_EQ(t.rows[1][2].toString(), QStringLiteral("x\r\ny"));

    // A number as its own text form, whatever places the tool printed; a text as it stands.
    const auto numbers = AccessReader::parseExport("n,t\n258.0000,\"258.00\"\n-3.00,\"x\"\n258.50,\"\"\n"
                                                   "-0.0000,\"\"\n0.15000001,\"\"\n1e+20,\"\"\n");
    QStringList read;
    for (const QVariantList &row : numbers.rows)
        read << row.at(0).toString();
    // Zeros after the point go, and the point with them: 258.0000 gives 258 and 258.50 gives
    // 258.5. Minus zero loses its sign, digits that count stay, and 1e+20 keeps its exponent.
    EXPECT_EQ(read, (QStringList{"258", "-3", "258.5", "0", "0.15000001", "1e+20"}));
    // Quotes mark a text, so this one keeps the zeros that the bare number beside it loses.
    EXPECT_EQ(numbers.rows[0][1].toString(), QStringLiteral("258.00"));

    // A one-field table: an empty line is a row with NULL.
    const auto one = AccessReader::parseExport("a\n5\n\n7\n");
    // The rows are 5, NULL and 7: the line break after 7 ends that row and does not start a
    // fourth.
    ASSERT_EQ(one.rows.size(), 3);
    EXPECT_TRUE(one.rows[1][0].isNull());
    EXPECT_EQ(one.rows[2][0].toString(), QStringLiteral("7"));
}

TEST(AccessReader, MissingOrDamagedFileGivesTheReason)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("dati.mdb"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(5000, 'z'));
    f.close();
    QString error;
    EXPECT_FALSE(AccessReader(bad).tables(&error).has_value());
    EXPECT_TRUE(error.contains(bad)) << error.toStdString();
    // Cleared before the next call, so that a message left from the last one cannot satisfy the
    // next check.
    error.clear();
    EXPECT_FALSE(AccessReader(dir.filePath(QStringLiteral("no.mdb"))).readTable("x", &error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("non esiste"))) << error.toStdString();
    error.clear();
    // Here the file is good and the table is what is missing; that has to fail with a reason as
    // well, not give a table without rows.
    EXPECT_FALSE(AccessReader(fixture("nwind.mdb")).readTable(QStringLiteral("Nessuna"), &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

// An export that hangs is ended at the time limit, with whatever it started, and the read fails
// with the reason instead of holding the program for good.
TEST(AccessReader, AHungExportIsEndedAtTheLimit)
{
    QTemporaryDir tools;
    const QString standIn = tools.filePath(QStringLiteral("mdb-export"));
    QFile f(standIn);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nsleep 600\n");
    f.close();
    // The search along PATH passes over a file that cannot be executed, and the real tool would
    // run instead.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    // The folder goes in front, so its mdb-export is found before the installed one. The rest of
    // PATH stays, because the script itself needs sleep.
    qputenv("PATH", tools.path().toLocal8Bit() + ':' + path);
    QElapsedTimer clock;
    clock.start();
    QString error;
    const auto table = AccessReader(fixture("nwind.mdb"), std::chrono::seconds(1))
                           .readTable(QStringLiteral("Clienti"), &error);
    // Restored straight after the call and before any check, since later tests in this process
    // need the real tools.
    qputenv("PATH", path);
    EXPECT_FALSE(table.has_value());
    // The limit is 1 second and the script sleeps for 600. Fifteen seconds leave a slow machine
    // room and still prove that the sleep was not waited for.
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_TRUE(error.contains(QStringLiteral("entro 1 secondi"))) << error.toStdString();
}

} // namespace
