/*
 * Opens Access databases directly through AccessFile::open, then lists the tables and asks rows()
 * for chosen fields, comparing the text that comes back. A failed open gives a null pointer and a
 * failed read an empty optional; both can put the reason into an error string the caller may leave
 * out. The databases read here are one in the Jet 4 format and one in Jet 3.
 */
#include "platform/db/accessfile.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

// TARVEK_FIXTURES has to be a string literal set by the build, because it is joined to the next
// literal at compile time.
QString fixture(const char *name)
{
    return QStringLiteral(TARVEK_FIXTURES "/access/") + QString::fromLatin1(name);
}

} // namespace

TEST(AccessFile, ReadsJet4TableByFieldNames)
{
    QString error;
    const auto file = AccessFile::open(fixture("DateTestDatabase.mdb"), &error);
    ASSERT_NE(file, nullptr) << error.toStdString();
    EXPECT_EQ(file->tables(), QStringList{QStringLiteral("DateTest")});
    // Names match without regard to case and come back in the order asked for.
    const auto rows =
        file->rows(QStringLiteral("DateTest"), {QStringLiteral("shorttextcol"), QStringLiteral("IDCol")});
    ASSERT_TRUE(rows.has_value());
    // Stops the test here, before at(0) and at(1) could reach past the end.
    ASSERT_GE(rows->size(), 2u);
    EXPECT_EQ(rows->at(0), (QStringList{QStringLiteral("Hello"), QStringLiteral("1")}));
    EXPECT_EQ(rows->at(1), (QStringList{QStringLiteral("Year 1999"), QStringLiteral("2")}));
}

TEST(AccessFile, ReadsJet3TablesWithBlanksAndAccentsInTheirNames)
{
    const auto file = AccessFile::open(fixture("nwind.mdb"));
    ASSERT_NE(file, nullptr);
    const QStringList tables = file->tables();
    EXPECT_TRUE(tables.contains(QStringLiteral("Order Details")));
    EXPECT_TRUE(tables.contains(QStringLiteral("Umsätze")));
    const auto details = file->rows(QStringLiteral("Order Details"),
                                    {QStringLiteral("ProductID"), QStringLiteral("Quantity")});
    ASSERT_TRUE(details.has_value());
    EXPECT_EQ(details->size(), 2155u);
    EXPECT_EQ(details->front(), (QStringList{QStringLiteral("11"), QStringLiteral("12")}));
    const auto sales = file->rows(QStringLiteral("Umsätze"), {QStringLiteral("ShipCity")});
    ASSERT_TRUE(sales.has_value());
    EXPECT_EQ(sales->front().front(), QStringLiteral("Barquisimeto"));
}

TEST(AccessFile, MissingTablesFieldsAndFilesAreReported)
{
    const auto file = AccessFile::open(fixture("nwind.mdb"));
    ASSERT_NE(file, nullptr);
    QString error;
    EXPECT_FALSE(file->rows(QStringLiteral("tb_ordine"), {QStringLiteral("colli")}, &error).has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("tb_ordine")));
    // One unknown field fails the whole read: Shippers has Phone but no Fax, and the message has
    // to name Fax.
    EXPECT_FALSE(
        file->rows(QStringLiteral("Shippers"), {QStringLiteral("Phone"), QStringLiteral("Fax")}, &error)
            .has_value());
    EXPECT_TRUE(error.contains(QStringLiteral("Fax")));

    QTemporaryDir dir;
    const QString notAccess = dir.filePath(QStringLiteral("dati.mdb"));
    QFile f(notAccess);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("1234567890128;1\r\n");
    // Closed first, so that the text is on disk when open() looks at it. The name ends in .mdb,
    // but the content decides.
    f.close();
    EXPECT_EQ(AccessFile::open(notAccess, &error), nullptr);
    EXPECT_EQ(AccessFile::open(dir.filePath(QStringLiteral("none.mdb")), &error), nullptr);
}
