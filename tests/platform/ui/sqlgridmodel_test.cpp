#include "platform/db/database.h"
#include "platform/ui/sqlgridmodel.h"

#include <gtest/gtest.h>
#include <QAbstractItemModelTester>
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
