#include "platform/db/database.h"
#include "platform/ui/sqlgridmodel.h"

#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
#include <QMap>
#include <QTemporaryDir>

// The SQL grid under Qt's model checker: a result longer than one fetch, fetched as a view
// scrolls and then whole, a changed cell, and a new run with other parameters.
TEST(SqlGridModel, KeepsTheModelContractWhileFetchingChangingAndRerunning)
{
    QTemporaryDir dir;
    Database db;
    ASSERT_TRUE(db.create(dir.filePath(QStringLiteral("grid.db"))));
    db.exec(QStringLiteral("CREATE TABLE t (n INTEGER, d TEXT, p REAL)"));
    {
        Transaction tx(db);
        for (int i = 1; i <= 600; ++i)
            db.exec(QStringLiteral("INSERT INTO t VALUES (?, ?, ?)"),
                    {i, QStringLiteral("R%1").arg(i), i * 0.5});
        tx.commit();
    }
    ui::SqlGridModel model({{"Numero", 600, ui::Cell::Number},
                            {"Descrizione", -1},
                            {"Prezzo", 900, ui::Cell::Amount, "#,##0.00"}});
    const QString sql = QStringLiteral("SELECT n, d, p FROM t WHERE n >= ? ORDER BY n");
    ASSERT_TRUE(model.run(db, sql, {1}));
    EXPECT_EQ(model.columnCount(), 3);
    ASSERT_TRUE(model.canFetchMore());
    const int first = model.rowCount();
    // Watched from here: Qt 6.4's checker fetches more rows from inside the reset of a result
    // longer than one fetch and then blames the model for it. It fetches as a view does.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_GT(model.rowCount(), first);
    model.fetchAll();
    EXPECT_EQ(model.rowCount(), 600);
    EXPECT_EQ(model.text(599, 2), QStringLiteral("300,00"));

    model.setCellValue(0, 1, QStringLiteral("SEGNATO"));
    EXPECT_EQ(model.text(0, 1), QStringLiteral("SEGNATO"));
    EXPECT_EQ(model.text(1, 1), QStringLiteral("R2"));

    ASSERT_TRUE(model.run(db, sql, {590}));
    model.fetchAll();
    EXPECT_EQ(model.rowCount(), 11);
    EXPECT_EQ(model.text(0, 1), QStringLiteral("R590")); // the changed cell went with the old run
}

// A window reads a row's values by their names in the query: a column added before them changes
// nothing it reads; a changed cell is read by name as by place; a name the query lacks gives none.
TEST(SqlGridModel, ValuesAreReadByTheirNamesInTheQuery)
{
    QTemporaryDir dir;
    Database db;
    ASSERT_TRUE(db.create(dir.filePath(QStringLiteral("grid.db"))));
    db.exec(QStringLiteral("CREATE TABLE t (n INTEGER, d TEXT)"));
    db.exec(QStringLiteral("INSERT INTO t VALUES (7, 'SETTE')"));
    ui::SqlGridModel model;
    for (const char *sql : {"SELECT n AS Codice, d AS Descrizione FROM t",
                            "SELECT 'altro' AS Prima, d AS Descrizione, n AS Codice FROM t"}) {
        SCOPED_TRACE(sql);
        ASSERT_TRUE(model.run(db, QString::fromLatin1(sql)));
        EXPECT_EQ(model.value(0, QStringLiteral("Codice")).toInt(), 7);
        EXPECT_EQ(model.value(0, QStringLiteral("Descrizione")).toString(), QStringLiteral("SETTE"));
        EXPECT_FALSE(model.value(0, QStringLiteral("Manca")).isValid());
    }
    model.setCellValue(0, 2, 8);
    EXPECT_EQ(model.value(0, QStringLiteral("Codice")).toInt(), 8);
}

// A grid reads a page and ends its statement: while it stands, scrolled or not, the connection holds
// no read, so a write of its own after another connection's goes through. A write of the window that
// moves a row to the other side of the rows read shifts the rest: the next page goes on from the
// last row shown, none of the others shown twice or left out. A query with a LIMIT of its own keeps
// it.
TEST(SqlGridModel, HoldsNoReadBetweenPagesAndGoesOnFromTheLastRowShown)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grid.db"));
    Database db;
    ASSERT_TRUE(db.create(path));
    db.exec(QStringLiteral("CREATE TABLE t (n INTEGER PRIMARY KEY, k INTEGER)"));
    db.exec(QStringLiteral("WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 5000) "
                           "INSERT INTO t SELECT i, 0 FROM c"));
    Database altro;
    ASSERT_TRUE(altro.open(path));
    const QString sql = QStringLiteral("SELECT n, k FROM t ORDER BY k DESC, n");
    const struct
    {
        const char *caso;
        int spostata; // the row whose k the window changes after the first page
        int k;
    } casi[] = {{"a row shown moves below the rows read", 10, -1},
                {"a row not read yet moves above them", 4000, 1},
                {"nothing moves", 0, 0}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        db.exec(QStringLiteral("UPDATE t SET k = 0"));
        ui::SqlGridModel model;
        ASSERT_TRUE(model.run(db, sql));
        ASSERT_TRUE(model.canFetchMore());
        EXPECT_EQ(db.openReads(), QStringList());
        model.fetchMore();
        EXPECT_EQ(db.openReads(), QStringList());
        const int lette = model.rowCount();
        altro.exec(QStringLiteral("UPDATE t SET k = 0 WHERE n = 1"));
        if (c.spostata)
            db.exec(QStringLiteral("UPDATE t SET k = ? WHERE n = ?"), {c.k, c.spostata});
        model.fetchAll();
        EXPECT_EQ(db.openReads(), QStringList());
        QMap<int, int> volte;
        for (int row = 0; row < model.rowCount(); ++row)
            ++volte[model.value(row, 0).toInt()];
        for (int n = 1; n <= 5000; ++n)
            if (n != c.spostata) {
                EXPECT_EQ(volte.value(n), 1) << n << " of " << lette << " read before";
            }
    }
    ui::SqlGridModel limitata;
    ASSERT_TRUE(limitata.run(db, QStringLiteral("SELECT n FROM t ORDER BY n LIMIT 300 OFFSET 1")));
    limitata.fetchAll();
    EXPECT_EQ(limitata.rowCount(), 300);
    EXPECT_EQ(limitata.value(299, 0).toInt(), 301);
}
