#include "database/foreignaccess.h"
#include "database/schema.h"
#include "database/schemaupgrade.h"
#include "platform/db/database.h"
#include "support/testpaths.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

const QString nwind = testpaths::fixture(QStringLiteral("access/nwind.mdb"));

// Tables and fields spelled in another case than the file's, a field the file lacks, and
// tables of the file that the layout does not know.
const char *layout = "CREATE TABLE shippers (shipperid INTEGER PRIMARY KEY, companyname TEXT, fax TEXT);"
                     "CREATE TABLE \"order details\" (orderid INTEGER, productid INTEGER, unitprice REAL);"
                     "CREATE TABLE vuota (x INTEGER);";

TEST(ForeignAccess, CopiesTheTablesAndFieldsTheLayoutKnowsByName)
{
    QTemporaryDir dir;
    Database db;
    ASSERT_TRUE(db.create(dir.filePath(QStringLiteral("t.db"))));
    db.execScript(QString::fromLatin1(layout));

    QString error;
    const auto copia = foreignaccess::copia(nwind, db, &error);
    ASSERT_TRUE(copia.has_value()) << error.toStdString();
    const QList<QPair<QString, qint64>> expected = {{QStringLiteral("order details"), 2155},
                                                    {QStringLiteral("shippers"), 3}};
    EXPECT_EQ(copia->tabelle, expected);
    EXPECT_EQ(copia->record(), 2158);

    EXPECT_EQ(db.scalar(QStringLiteral("SELECT companyname FROM shippers WHERE shipperid = 2")).toString(),
              QStringLiteral("United Package"));
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT fax FROM shippers WHERE shipperid = 2")).isNull());
    // Numbers are stored as numbers.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT typeof(unitprice) FROM \"order details\" LIMIT 1")).toString(),
              QStringLiteral("real"));
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT SUM(unitprice * 10000) FROM \"order details\" "
                                              "WHERE orderid = 10248"))
                         .toDouble(),
                     (14.0 + 9.8 + 34.8) * 10000);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM vuota")).toInt(), 0);

    const QString text = foreignaccess::messaggio(nwind, QStringLiteral("/x/t.db"), *copia);
    EXPECT_TRUE(text.contains(nwind) && text.contains(QStringLiteral("/x/t.db"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2 tabelle, 2.158 record"))) << text.toStdString();
}

TEST(ForeignAccess, AFailedCopyLeavesNothing)
{
    QTemporaryDir dir;
    {
        // A row the layout refuses: the tables copied before it are undone too.
        Database db;
        ASSERT_TRUE(db.create(dir.filePath(QStringLiteral("t.db"))));
        db.execScript(QStringLiteral("CREATE TABLE \"order details\" (orderid INTEGER);"
                                     "CREATE TABLE shippers (shipperid INTEGER CHECK (shipperid < 3));"));
        QString error;
        EXPECT_FALSE(foreignaccess::copia(nwind, db, &error).has_value());
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"order details\"")).toInt(), 0);
    }
    {
        // A damaged file: no database appears, not even half of one.
        const QString mdb = dir.filePath(QStringLiteral("dati.mdb"));
        QFile f(mdb);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5000, 'z'));
        f.close();
        const QString target = dir.filePath(QStringLiteral("dati.db"));
        QString error;
        EXPECT_FALSE(foreignaccess::creaDaAccess(mdb, target, schema::Kind::Main, &error).has_value());
        EXPECT_TRUE(error.contains(mdb)) << error.toStdString();
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_FALSE(QFile::exists(target + QStringLiteral(".part")));
    }
}

// A main database this program makes holds its own orders from birth: its first start settles
// nothing. The copy of the old program's Access file holds the old program's: its first start
// settles them, once.
TEST(ForeignAccess, OnlyTheOldProgramsCopyIsSettledAtItsFirstStart)
{
    QTemporaryDir dir;
    const struct
    {
        const char *name;
        schema::Kind kind;
        bool copia;
        bool daAssestare;
    } cases[] = {
        {"main database made here", schema::Kind::Main, false, false},
        {"main database copied from Access", schema::Kind::Main, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = dir.filePath(QLatin1String(c.name) + QStringLiteral(".db"));
        QString error;
        if (c.copia)
            ASSERT_TRUE(foreignaccess::creaDaAccess(nwind, target, c.kind, &error).has_value())
                << error.toStdString();
        else
            ASSERT_TRUE(schema::createDatabase(target, c.kind, &error)) << error.toStdString();
        Database db;
        ASSERT_TRUE(db.open(target));
        EXPECT_EQ(schemaupgrade::primaApertura(db), c.daAssestare);
        // The old program's headers are settled at the first start too; a new database's need not.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM assestamenti")).toInt(),
                  c.daAssestare ? 0 : 1);
        schemaupgrade::segnaAperto(db);
        EXPECT_FALSE(schemaupgrade::primaApertura(db));
    }
}

} // namespace
