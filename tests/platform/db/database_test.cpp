/*
 * Exercises the SQLite layer on a fresh database in a temporary folder: opening and creating
 * files, statements with bound values, index seeks, transactions, change stamps, text matching and
 * backup. Most tests write through the fixture's db and read back through scalar(), first() or
 * count(). Several open a second Database on the same file, to see what one connection's writes do
 * to the other's reads, writes and stamps. Failed statements are expected as DbError, while
 * open(), create() and backupTo() return false. Open reads matter throughout: a statement or query
 * left between rows holds the connection to an older state of the data.
 */
#include "platform/db/database.h"
#include "platform/db/statement.h"
#include "platform/db/tablestamp.h"
#include "platform/db/textmatch.h"
#include "support/files_print.h"
#include "support/fulldisk.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <vector>

namespace {

// Gives each test its own folder with a new database and one table t, so no test sees another's
// rows, logs or copies.
class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("dati.db"));
        ASSERT_TRUE(db.create(path));
        // The indexes are named after the table, t_primary and t_byname, and seek() is later asked
        // for them as primary and byname. NOCASE on name is what lets the seek, LIKE and list
        // tests treat b and B as equal keys.
        db.execScript(
            QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT COLLATE NOCASE, n REAL);"
                           "CREATE UNIQUE INDEX t_primary ON t (id);"
                           "CREATE INDEX t_byname ON t (name, n);"));
    }

    // A step that runs the statement on the connection.
    static std::function<void()> run(Database &on, const char *sql)
    {
        // Keeps a reference to the connection and the bare pointer to the text, so both must
        // outlive the step; string literals do. Nothing runs until the step is called.
        return [&on, sql] { on.exec(QString::fromLatin1(sql)); };
    }

    int count(Database &on, const QString &table = QStringLiteral("t"))
    {
        // The table name is joined into the SQL as it stands, which suits the fixed names used in
        // these tests and no text from outside.
        return on.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toInt();
    }

    // Declared before db, so it is destroyed after it: the connection object is gone by the time
    // the folder is removed.
    QTemporaryDir dir;
    QString path;
    Database db;
};

TEST_F(DatabaseTest, OpenRefusesMissingFileWithoutCreatingIt)
{
    Database other;
    QString error;
    const QString missing = dir.filePath(QStringLiteral("nothere.db"));
    EXPECT_FALSE(other.open(missing, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(other.isOpen());
    // SQLite by default creates a file that is not there; open() must not, or a mistyped path
    // would look like an empty database.
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_FALSE(other.open(dir.path(), &error)) << "a folder is no database";
}

TEST_F(DatabaseTest, OpenRefusesAFileThatIsNoDatabaseAndLeavesItAlone)
{
    const QString text = dir.filePath(QStringLiteral("notes.db"));
    // Long enough to hold SQLite's 100-byte header but without its opening signature. SQLite does
    // not read a file merely on opening it, so the refusal means that open() looked inside.
    const QByteArray content(200, 'x');
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    Database other;
    QString error;
    EXPECT_FALSE(other.open(text, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(other.isOpen());
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Byte for byte the same: the refused open wrote no header and cut nothing off.
    EXPECT_EQ(f.readAll(), content);
}

TEST_F(DatabaseTest, CreateRefusesAnExistingFile)
{
    db.exec(QStringLiteral("INSERT INTO t (id, name) VALUES (1, 'a')"));
    Database other;
    EXPECT_FALSE(other.create(path));
    // The row is still there, so the refused create() neither emptied nor replaced the file that
    // db has open.
    EXPECT_EQ(count(db), 1);
}

TEST_F(DatabaseTest, EachObjectHasItsOwnConnectionRemovedOnClose)
{
    Database other;
    ASSERT_TRUE(other.open(path));
    // Both names are taken while the connections are open, because the second one is looked up
    // again after its close.
    const QString first = db.connection().connectionName();
    const QString second = other.connection().connectionName();
    EXPECT_NE(first, second);
    db.exec(QStringLiteral("INSERT INTO t (id, name) VALUES (1, 'a')"));
    // The insert ran outside a transaction and so was committed at once; the other connection sees
    // it without being reopened.
    EXPECT_EQ(count(other), 1);
    other.close();
    EXPECT_FALSE(other.isOpen());
    EXPECT_FALSE(QSqlDatabase::contains(second));
    EXPECT_TRUE(db.isOpen());
}

TEST_F(DatabaseTest, FailuresSayWhatFailedAndLogTheStatementAndDriverText)
{
    struct Case
    {
        QString sql;
        QString user; // in the message
    };
    // The two fail at different points: the first names an unknown column and cannot be prepared,
    // the second prepares well and breaks the unique key when its second row repeats id 1. The
    // user's text differs, the logging must not.
    const Case cases[] = {
        {QStringLiteral("SELECT nosuchcolumn FROM t"), QStringLiteral("errore del database")},
        {QStringLiteral("INSERT INTO t (id, name) VALUES (1, 'a'), (1, 'b')"),
         QStringLiteral("un dato è già presente o non è ammesso")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sql.toStdString());
        try {
            db.exec(c.sql);
            FAIL() << "no error";
        } catch (const DbError &e) {
            // The message is for the user: a plain sentence first, then where the log is. The SQL
            // and the driver's words belong in the log alone.
            const QString what = QString::fromUtf8(e.what());
            EXPECT_TRUE(what.startsWith(c.user)) << what.toStdString();
            EXPECT_TRUE(what.contains(dir.filePath(QStringLiteral("errori.log")))) << what.toStdString();
            EXPECT_FALSE(what.contains(QStringLiteral("SELECT"))) << what.toStdString();
            EXPECT_FALSE(what.contains(QStringLiteral("INSERT"))) << what.toStdString();
            EXPECT_FALSE(what.contains(QStringLiteral("Statement"))) << what.toStdString();
        }
    }
    // No log file was named so far, so the log stands beside the database.
    QFile log(dir.filePath(QStringLiteral("errori.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(log.readAll());
    EXPECT_TRUE(logged.contains(cases[0].sql)) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("nosuchcolumn"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(cases[1].sql)) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QStringLiteral("UNIQUE"))) << logged.toStdString();

    // A log named elsewhere (the data folder).
    db.setLogFile(dir.filePath(QStringLiteral("tarvek.log")));
    EXPECT_THROW(db.exec(QStringLiteral("SELECT 1 FROM nessuna")), DbError);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("tarvek.log"))));

    Database closed;
    // An object that was never opened fails with the same exception type, so callers need one
    // catch for both.
    EXPECT_THROW(closed.exec(QStringLiteral("SELECT 1")), DbError);
}

// A log that cannot be written (a full disk) is not pointed to: the message names the database
// file alone, and no empty log is left behind.
TEST_F(DatabaseTest, AnUnwrittenLogIsNotPointedTo)
{
    const QString log = dir.filePath(QStringLiteral("errori.log"));
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "full disk" : "room on the disk");
        // The pass before may have left a log, and the last check of the loop would then speak of
        // the wrong pass.
        QFile::remove(log);
        // Stays empty if nothing is thrown, and the search for the database path below then fails.
        QString what;
        {
            // A limit of 0 lets no file grow, which acts like a full disk. The object lives for
            // the failing statement alone, so the checks after the block run without it.
            const FileSizeLimit fullDisk(full ? 0 : RLIM_INFINITY);
            try {
                // Fails on the unknown column in both passes; the limit decides only whether the
                // log can be written.
                db.exec(QStringLiteral("SELECT nosuchcolumn FROM t"));
            } catch (const DbError &e) {
                what = QString::fromUtf8(e.what());
            }
        }
        EXPECT_TRUE(what.contains(QDir::toNativeSeparators(path))) << what.toStdString();
        // With room the message must name the log, with a full disk it must not.
        EXPECT_EQ(what.contains(QDir::toNativeSeparators(log)), !full) << what.toStdString();
        EXPECT_EQ(QFile::exists(log), !full);
    }
}

TEST_F(DatabaseTest, DurableCommitsAreSwitchedOnOnlyOutsideATransaction)
{
    EXPECT_FALSE(db.durableCommits());
    db.setDurableCommits(true);
    EXPECT_TRUE(db.durableCommits());
    {
        Transaction tx(db);
        db.setDurableCommits(false); // ignored inside a transaction
        // The call above raised nothing, so a caller who must know whether the setting took has to
        // ask durableCommits() afterwards.
        EXPECT_TRUE(db.durableCommits());
        db.exec(QStringLiteral("INSERT INTO t (id) VALUES (1)"));
        tx.commit();
    }
    db.setDurableCommits(false);
    EXPECT_FALSE(db.durableCommits());
    EXPECT_EQ(count(db), 1);
}

TEST_F(DatabaseTest, ValuesAreBoundNeverPasted)
{
    // Joined into a quoted literal, this text would close the literal after x and run the DROP.
    // Bound, it is just a name.
    const QString hostile = QStringLiteral("x'); DROP TABLE t; --");
    db.insert(QStringLiteral("t"), {{QStringLiteral("id"), 1}, {QStringLiteral("name"), hostile}});
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT name FROM t WHERE id = ?"), {1}).toString(), hostile);
    // The new values are bound first and the condition's values after them; swapped, 2.5 would be
    // compared with name and no row would change. The result is the number of rows changed.
    EXPECT_EQ(
        db.update(QStringLiteral("t"), {{QStringLiteral("n"), 2.5}}, QStringLiteral("name = ?"), {hostile}),
        1);
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT n FROM t")).toDouble(), 2.5);
    // No matching row is an empty optional and not an error.
    EXPECT_FALSE(db.first(QStringLiteral("SELECT * FROM t WHERE id = ?"), {2}).has_value());
    EXPECT_EQ(db.remove(QStringLiteral("t"), QStringLiteral("id = ?"), {1}), 1);
    EXPECT_EQ(count(db), 0);
}

TEST_F(DatabaseTest, ScriptSplitsOnlyAtStatementEnds)
{
    // Semicolons stand in a line comment, in a text and in a block comment, and none of these may
    // end a statement. The last one stands alone and makes an empty statement, which has to be
    // passed over. Two inserts remain. SQLite takes "c" in double quotes as text here, because no
    // column of that name is in reach.
    db.execScript(QStringLiteral("-- a comment; with a semicolon\n"
                                 "INSERT INTO t (id, name) VALUES (1, 'a;b');\n"
                                 "/* block; comment */ INSERT INTO t (id, name) VALUES (2, \"c\");\n\n;"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT name FROM t WHERE id = 1")).toString(), QStringLiteral("a;b"));
    EXPECT_EQ(count(db), 2);
}

TEST_F(DatabaseTest, NamesMatchWithoutCase)
{
    // Blanks around the name are dropped and case is ignored.
    EXPECT_TRUE(db.hasTable(QStringLiteral(" T ")));
    EXPECT_FALSE(db.hasTable(QStringLiteral("u")));
    // The list gives the name as it was created, and without any of SQLite's own tables.
    EXPECT_EQ(db.tables(), QStringList{QStringLiteral("t")});
    EXPECT_EQ(db.fields(QStringLiteral("T")),
              (QStringList{QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("n")}));
}

TEST_F(DatabaseTest, SeekUsesTheNamedIndex)
{
    // Rows 5 and 3 have equal names under NOCASE, so n, the index's second column, decides their
    // order: 1 for row 3 comes before 2 for row 5.
    db.execScript(QStringLiteral("INSERT INTO t VALUES (5, 'b', 2); INSERT INTO t VALUES (3, 'B', 1);"
                                 "INSERT INTO t VALUES (4, 'c', 0);"));
    EXPECT_EQ(db.indexColumns(QStringLiteral("t"), QStringLiteral("byname")),
              (QStringList{QStringLiteral("name"), QStringLiteral("n")}));
    // One key value per leading index column; a shorter key, as in the next seek, leaves the later
    // columns free.
    auto row = db.seek(QStringLiteral("t"), QStringLiteral("primary"), {4});
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->value(QStringLiteral("name")).toString(), QStringLiteral("c"));
    // First in index order among equal keys; the text key ignores case.
    row = db.seek(QStringLiteral("t"), QStringLiteral("byname"), {QStringLiteral("b")});
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->value(QStringLiteral("id")).toInt(), 3);
    // A key that is not found gives an empty optional, while an unknown index throws: the first is
    // ordinary data, the second a mistake in the call.
    EXPECT_FALSE(db.seek(QStringLiteral("t"), QStringLiteral("primary"), {9}).has_value());
    EXPECT_THROW(db.seek(QStringLiteral("t"), QStringLiteral("nosuch"), {1}), DbError);
    // The index is remembered, but a changed schema is read again.
    db.exec(QStringLiteral("DROP INDEX t_byname"));
    db.exec(QStringLiteral("CREATE INDEX t_byname ON t (n)"));
    // The index of that name now stands on n, and 0 is the n of row 4. With the old columns still
    // remembered, 0 would be looked for among the names and nothing found.
    row = db.seek(QStringLiteral("t"), QStringLiteral("byname"), {0});
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->value(QStringLiteral("id")).toInt(), 4);
    // The failed lookup must not be remembered either: the same seek has to work as soon as the
    // index exists.
    EXPECT_THROW(db.seek(QStringLiteral("t"), QStringLiteral("late"), {QStringLiteral("c")}), DbError);
    db.exec(QStringLiteral("CREATE INDEX t_late ON t (name)"));
    EXPECT_TRUE(db.seek(QStringLiteral("t"), QStringLiteral("late"), {QStringLiteral("c")}).has_value());
}

TEST_F(DatabaseTest, TransactionRollsBackUnlessCommitted)
{
    {
        // Left without commit(), so the end of the block undoes the insert.
        Transaction tx(db);
        db.exec(QStringLiteral("INSERT INTO t (id) VALUES (1)"));
    }
    EXPECT_EQ(count(db), 0);
    try {
        Transaction tx(db);
        db.exec(QStringLiteral("INSERT INTO t (id) VALUES (1)"));
        // Throws before commit() is reached. The exception destroys tx on its way out of the
        // block, and that takes back the first insert too.
        db.exec(QStringLiteral("INSERT INTO t (id) VALUES (1)")); // duplicate key
        tx.commit();
    } catch (const DbError &) {
    }
    EXPECT_EQ(count(db), 0) << "a failing run leaves nothing behind";
    {
        Transaction tx(db);
        db.exec(QStringLiteral("INSERT INTO t (id) VALUES (1)"));
        tx.commit();
    }
    EXPECT_EQ(count(db), 1);
}

// A read this connection left open keeps it on the database as it was when the read began: after
// another connection's write, a write of its own meets SQLite's BUSY_SNAPSHOT. Every road of a
// write (a statement alone, a transaction, a prepared statement) ends a read a prepared statement
// holds and goes (the statement says so at its next step, until reset); a read of the generic
// query layer, which cannot be told, is left alone and the write fails as busy until the read is
// let go. A write the other connection still holds fails as busy, naming the other program.
TEST_F(DatabaseTest, AWriteBehindAnotherConnectionsEndsTheReadsAndGoesOnce)
{
    db.exec(QStringLiteral("INSERT INTO t (id, name, n) VALUES (1, 'a', 0), (2, 'b', 0), (3, 'c', 0)"));
    Database altro;
    ASSERT_TRUE(altro.open(path));
    // Three ways to make the same change. Each has its own path to the write lock, so each has to
    // deal with the old read by itself; both halves of the test go through all three.
    const std::pair<const char *, std::function<void()>> scritture[] = {
        {"a statement alone",
         [this] { db.exec(QStringLiteral("UPDATE t SET name = 'scritto' WHERE id = 1")); }},
        {"a transaction",
         [this] {
             Transaction tx(db);
             db.exec(QStringLiteral("UPDATE t SET name = 'scritto' WHERE id = 1"));
             tx.commit();
         }},
        {"a prepared statement",
         [this] { keptStatement(db, QStringLiteral("UPDATE t SET name = 'scritto' WHERE id = 1")).run(); }},
    };
    // The write fails, naming a program that holds the database.
    const auto occupato = [](const std::function<void()> &scrivi) {
        try {
            scrivi();
            return false;
        } catch (const DbError &e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
                QStringLiteral("il database è occupato da un altro programma")))
                << e.what();
            return true;
        }
    };
    for (const auto &[via, scrivi] : scritture) {
        for (const bool preparata : {false, true}) {
            SCOPED_TRACE(std::string(via) +
                         (preparata ? ", read by a prepared statement" : ", read by a query"));
            // Puts the old name back, so that finding scritto at the end proves this pass's write
            // and not an earlier one.
            db.exec(QStringLiteral("UPDATE t SET name = 'a' WHERE id = 1"));
            std::optional<QSqlQuery> query;
            // Made in every pass but stepped only in the prepared ones; a statement that was not
            // stepped holds no read.
            Statement lettura(db, QStringLiteral("SELECT id FROM t ORDER BY id"));
            if (preparata)
                ASSERT_TRUE(lettura.step());
            else
                query = db.exec(QStringLiteral("SELECT id FROM t ORDER BY id"));
            // Makes sure that exactly one read is open. Without it the other connection's write
            // would get in nobody's way and the test would prove nothing.
            ASSERT_EQ(db.openReads().size(), 1);
            // From here on the read of db stands on an older state than the file, and SQLite
            // refuses to turn such a read into a write.
            altro.exec(QStringLiteral("UPDATE t SET n = n + 1"));
            if (preparata) {
                EXPECT_NO_THROW(scrivi());
                // The write ended this read. Stepping on without an error would begin it afresh
                // and hand out row 1 a second time.
                EXPECT_THROW(lettura.step(), DbError) << "the read would start again";
                // With the reset the caller accepts a new start, so the next step gives row 1
                // again, this time on purpose.
                lettura.reset();
                ASSERT_TRUE(lettura.step());
                EXPECT_EQ(lettura.integer(0), 1);
                lettura.reset();
            } else {
                EXPECT_TRUE(occupato(scrivi)) << "the write went under a read that would start again";
                EXPECT_EQ(db.openReads().size(), 1) << "the query's read is left alone";
                // Destroying the query ends its read; the very same write then goes, so the read
                // was all that stood in its way.
                query.reset();
                EXPECT_NO_THROW(scrivi());
            }
            EXPECT_EQ(db.scalar(QStringLiteral("SELECT name FROM t WHERE id = 1")).toString(),
                      QStringLiteral("scritto"));
            // A read left open here would spoil the next pass.
            EXPECT_EQ(db.openReads(), QStringList());
        }
    }

    // The other connection holds a write of its own: the write waits no more than it is told and
    // fails, naming a program that holds the database.
    db.exec(QStringLiteral("PRAGMA busy_timeout = 0"));
    // Declared after altro, so it is rolled back before that connection goes. The update that
    // follows makes sure the write lock is really held, and it stays held until the test ends.
    Transaction tenuta(altro);
    altro.exec(QStringLiteral("UPDATE t SET n = 0"));
    for (const auto &[via, scrivi] : scritture) {
        SCOPED_TRACE(via);
        EXPECT_TRUE(occupato(scrivi)) << "the write went";
    }
}

// A loop that reads rows and writes between them, while another connection writes the database
// after the loop's first row: whatever holds the read and whichever road the loop's write takes,
// no row is done twice. The loop either goes to its end or fails with a message that says why.
TEST_F(DatabaseTest, ALoopThatWritesBetweenItsRowsNeverDoesARowTwiceAfterAnotherConnectionsWrite)
{
    // The column has no unique key on purpose: a row done twice has to be stored twice to be
    // noticed, not stopped by a constraint.
    db.exec(QStringLiteral("CREATE TABLE fatto (id INTEGER)"));
    Database altro;
    ASSERT_TRUE(altro.open(path));
    const std::pair<const char *, std::function<void(qint64)>> scritture[] = {
        {"a statement alone",
         [this](qint64 id) { db.exec(QStringLiteral("INSERT INTO fatto (id) VALUES (?)"), {id}); }},
        {"a transaction",
         [this](qint64 id) {
             Transaction tx(db);
             db.exec(QStringLiteral("INSERT INTO fatto (id) VALUES (?)"), {id});
             tx.commit();
         }},
        {"a prepared statement",
         [this](qint64 id) {
             Statement &insert = keptStatement(db, QStringLiteral("INSERT INTO fatto (id) VALUES (?)"));
             insert.bind(0, id);
             insert.run();
         }},
    };
    const QString lettura = QStringLiteral("SELECT id FROM t ORDER BY id");
    const int righe = 4;
    for (const auto &[via, scrivi] : scritture) {
        for (const bool preparata : {false, true}) {
            // The other connection writes before the loop's first write, or after it.
            for (int dopo = 0; dopo < 2; ++dopo) {
                SCOPED_TRACE(std::string(via) +
                             (preparata ? ", read by a prepared statement" : ", read by a query") +
                             ", the other writes after " + std::to_string(dopo) + " of the loop's writes");
                db.exec(QStringLiteral("DELETE FROM t"));
                db.exec(QStringLiteral("DELETE FROM fatto"));
                for (int id = 1; id <= righe; ++id)
                    db.exec(QStringLiteral("INSERT INTO t (id, n) VALUES (?, 0)"), {id});
                // One of the two is filled per pass. As optionals they can be emptied after the
                // loop, which ends the query's read.
                std::optional<QSqlQuery> query;
                std::optional<Statement> statement;
                if (preparata)
                    statement.emplace(db, lettura);
                else
                    query = db.exec(lettura);
                // Gives the next id, or nothing at the end, whichever of the two holds the read,
                // so the loop below is written once.
                const auto riga = [&]() -> std::optional<qint64> {
                    if (preparata)
                        return statement->step() ? std::optional<qint64>(statement->integer(0))
                                                 : std::nullopt;
                    return query->next() ? std::optional<qint64>(query->value(0).toLongLong()) : std::nullopt;
                };
                int passi = 0;
                QString errore;
                try {
                    while (const std::optional<qint64> id = riga()) {
                        // The count is compared before it goes up. With dopo 0 the other
                        // connection writes after the first row is read and before the loop
                        // writes; with dopo 1 the loop has written row 1 and the other comes in at
                        // row 2.
                        if (passi++ == dopo)
                            altro.exec(QStringLiteral("UPDATE t SET n = n + 1"));
                        scrivi(*id);
                        // Ends the test on a fifth row; a read that keeps starting again would
                        // otherwise loop without end.
                        ASSERT_LE(passi, righe) << "the read started again";
                    }
                } catch (const DbError &e) {
                    errore = QString::fromUtf8(e.what());
                }
                // Both reads are let go before counting: while one is open, the connection's other
                // reads see the same old state.
                if (statement)
                    statement->reset();
                query.reset();
                const int fatte = count(db, QStringLiteral("fatto"));
                // As many different ids as rows means that none was entered twice.
                EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(DISTINCT id) FROM fatto")).toInt(), fatte)
                    << "a row was done twice";
                if (errore.isEmpty()) {
                    // No error means all four rows were done; stopping short is allowed only with
                    // a message.
                    EXPECT_EQ(fatte, righe) << "the loop ended early without a word";
                } else {
                    EXPECT_TRUE(
                        errore.startsWith(QStringLiteral("il database è occupato da un altro programma")) ||
                        errore.startsWith(QStringLiteral("la lettura è stata interrotta")))
                        << errore.toStdString();
                    // With no id twice, a highest id equal to the count leaves only the ids from 1
                    // up to it: after two rows, 1 and 2. If the very first write failed the table
                    // is empty, and coalesce turns the NULL into 0.
                    EXPECT_EQ(db.scalar(QStringLiteral("SELECT coalesce(max(id), 0) FROM fatto")).toInt(),
                              fatte)
                        << "the rows done are the loop's first ones";
                }
                EXPECT_EQ(db.openReads(), QStringList());
            }
        }
    }
}

// A kept statement is prepared once per connection and comes back reset, also when its last
// caller left it between rows; it reads what was written since, and goes with its connection.
TEST_F(DatabaseTest, KeptStatementsComeBackReadyAndGoWithTheirConnection)
{
    db.exec(QStringLiteral("INSERT INTO t (id, name) VALUES (1, 'uno'), (2, 'due')"));
    const QString sql = QStringLiteral("SELECT name FROM t WHERE id >= ? ORDER BY id");
    Statement &first = keptStatement(db, sql);
    // Places are counted from 0 for bound values and for columns alike.
    first.bind(0, 1);
    ASSERT_TRUE(first.step());
    EXPECT_EQ(first.text(0), QStringLiteral("uno")); // left between rows

    // Written on the same connection while the statement above is still between rows, which is the
    // state the next caller must not inherit.
    db.exec(QStringLiteral("UPDATE t SET name = 'UNO' WHERE id = 1"));
    Statement &again = keptStatement(db, sql);
    // The same text on the same connection gives the same object. The two names are one statement,
    // so two loops over the same SQL cannot run side by side.
    EXPECT_EQ(&again, &first);
    again.bind(0, QVariant(1));
    ASSERT_TRUE(again.step());
    // Starts at the first row and shows the new name; carried on from where it stood, it would
    // have given due.
    EXPECT_EQ(again.text(0), QStringLiteral("UNO"));
    ASSERT_TRUE(again.step());
    EXPECT_EQ(again.text(0), QStringLiteral("due"));
    EXPECT_FALSE(again.step());

    // Values bound as the generic layer binds them.
    Statement &insert = keptStatement(db, QStringLiteral("INSERT INTO t (id, name, n) VALUES (?, ?, ?)"));
    insert.bind(0, QVariant(3));
    // An empty QVariant is bound as NULL, which the query below tells apart from an empty text.
    insert.bind(1, QVariant());
    insert.bind(2, QVariant(2.5));
    insert.run();
    const auto row = db.first(QStringLiteral("SELECT typeof(id), name IS NULL, n FROM t WHERE id = 3"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(0).toString(), QStringLiteral("integer"));
    EXPECT_TRUE(row->value(1).toBool());
    EXPECT_DOUBLE_EQ(row->value(2).toDouble(), 2.5);

    // The references taken above end with this connection and must not be used from here on. The
    // same text asked for after the reopening gives a statement that works on the new one.
    db.close();
    ASSERT_TRUE(db.open(path));
    Statement &reopened = keptStatement(db, sql);
    reopened.bind(0, 2);
    ASSERT_TRUE(reopened.step());
    EXPECT_EQ(reopened.text(0), QStringLiteral("due"));
}

// A column is found by the name its statement gives it, whatever stands before it; a name the
// result lacks is told, never read as another column.
TEST_F(DatabaseTest, AStatementsColumnsAreFoundByName)
{
    db.exec(QStringLiteral("INSERT INTO t (id, name, n) VALUES (1, 'uno', 2.5)"));
    // The order differs from the table's: n is column 0, Codice 1 and name 2, so a lookup by the
    // table's places would give wrong values.
    Statement q(db, QStringLiteral("SELECT n, id AS Codice, name FROM t"));
    ASSERT_TRUE(q.step());
    EXPECT_EQ(q.text(q.column("name")), QStringLiteral("uno"));
    EXPECT_EQ(q.integer(q.column("codice")), 1);
    // number() gives an optional, so a NULL would become 0 here and fail the check.
    EXPECT_DOUBLE_EQ(q.number(q.column("N")).value_or(0), 2.5);
    // The table has an id, but the result calls it Codice; what counts is the name in the result.
    EXPECT_THROW(q.column("id"), DbError);
}

// What a caller computed from one table holds while its stamp stays: each step, in turn, either
// leaves the stamp of t or changes it.
TEST_F(DatabaseTest, TableStampMovesOnlyWithWhatItsTableMayHold)
{
    db.execScript(QStringLiteral("CREATE TABLE other (x INTEGER);"
                                 "INSERT INTO t (id, name) VALUES (1, 'uno'), (2, 'due');"));
    // The stamp is taken on db, and one step writes through this connection: a change that db did
    // not make itself has to show as well.
    Database second;
    ASSERT_TRUE(second.open(path));
    struct Step
    {
        const char *what;
        std::function<void()> act;
        // Whether the stamp of t has to differ after the step.
        bool moves;
    };
    // The order matters, as every step finds what the earlier ones left: row 3 is added before it
    // is changed, and the temporary table comes last because it hides t from then on. The
    // rolled-back row counts as a change though the data is as before: a needless move costs a new
    // computation, a missed one would leave a stale result in use.
    const std::vector<Step> steps = {
        {"a row of another table", run(db, "INSERT INTO other VALUES (1)"), false},
        {"a row of another table deleted", run(db, "DELETE FROM other WHERE x = 1"), false},
        {"a CREATE of what is there", run(db, "CREATE TABLE IF NOT EXISTS other (x INTEGER)"), false},
        {"a row added", run(db, "INSERT INTO t (id) VALUES (3)"), true},
        {"a row changed", run(db, "UPDATE t SET name = 'tre' WHERE id = 3"), true},
        {"an update of no row", run(db, "UPDATE t SET name = 'x' WHERE id = 99"), false},
        {"the table emptied at once", run(db, "DELETE FROM t"), true},
        {"a row through another connection", run(second, "INSERT INTO t (id) VALUES (4)"), true},
        {"a row added and rolled back",
         [this] {
             Transaction tx(db);
             db.exec(QStringLiteral("INSERT INTO t (id) VALUES (5)"));
         },
         true},
        {"a table created", run(db, "CREATE TABLE third (y INTEGER)"), true},
        {"a temporary table hiding it", run(db, "CREATE TEMP TABLE t (id INTEGER)"), true},
    };
    for (const Step &step : steps) {
        // Taken anew before every step, so each is judged alone and not by what came before it.
        const TableStamp before = tableStamp(db, "t");
        step.act();
        EXPECT_EQ(tableStamp(db, "t") != before, step.moves) << step.what;
    }
}

// The rows of a table written through the connection since a stamp of it are named, each once,
// while every one of them was told: a write through another connection, a rollback, a table
// emptied at once or more rows than asked for leave them unnamed; rows of other tables are none.
TEST_F(DatabaseTest, RowsWrittenSinceAStampAreNamedWhileAllWereTold)
{
    db.execScript(QStringLiteral("CREATE TABLE other (x INTEGER);"
                                 "INSERT INTO t (id, name) VALUES (1, 'uno'), (2, 'due'), (3, 'tre');"));
    Database second;
    ASSERT_TRUE(second.open(path));
    using Rows = std::optional<std::vector<qint64>>;
    struct Step
    {
        const char *what;
        std::function<void()> act;
        // An empty list means that nothing in t was written; no list at all means it cannot be
        // said, and a caller has to read the whole table again.
        Rows named;
        // The most rows a caller wants named; beyond this number it gets no list.
        size_t most = 100;
    };
    // The ids come in ascending order, so 7 and 5 are named as 5, 7, and row 2, changed twice,
    // appears once. The update of n touches rows 2, 3, 5 and 7, four where two were asked for, and
    // so names none.
    const std::vector<Step> steps = {
        {"rows added", run(db, "INSERT INTO t (id) VALUES (7), (5)"), std::vector<qint64>{5, 7}},
        {"a row changed twice, another deleted",
         [this] {
             db.exec(QStringLiteral("UPDATE t SET name = 'x' WHERE id = 2"));
             db.exec(QStringLiteral("UPDATE t SET name = 'y' WHERE id = 2"));
             db.exec(QStringLiteral("DELETE FROM t WHERE id = 1"));
         },
         std::vector<qint64>{1, 2}},
        {"a row of another table", run(db, "INSERT INTO other VALUES (1)"), std::vector<qint64>{}},
        {"more rows than asked for", run(db, "UPDATE t SET n = 1"), std::nullopt, 2},
        {"a row through another connection", run(second, "INSERT INTO t (id) VALUES (9)"), std::nullopt},
        {"a row added and rolled back",
         [this] {
             Transaction tx(db);
             db.exec(QStringLiteral("INSERT INTO t (id) VALUES (10)"));
         },
         std::nullopt},
        {"the table emptied at once", run(db, "DELETE FROM t"), std::nullopt},
        {"a row added after all that", run(db, "INSERT INTO t (id) VALUES (11)"), std::vector<qint64>{11}},
    };
    // The first call starts naming them.
    EXPECT_EQ(rowsWrittenSince(db, "t", tableStamp(db, "t"), 0), Rows(std::vector<qint64>{}));
    for (const Step &step : steps) {
        // With a new stamp, a step whose rows could not be named does not spoil the next: the last
        // one names row 11 again after three that failed.
        const TableStamp before = tableStamp(db, "t");
        step.act();
        EXPECT_EQ(rowsWrittenSince(db, "t", before, step.most), step.named) << step.what;
    }
}

TEST_F(DatabaseTest, NestedTransactionRollsBackOnlyItsOwnWrites)
{
    {
        Transaction outer(db);
        db.exec(QStringLiteral("INSERT INTO t (id) VALUES (1)"));
        {
            // Not committed: row 2 goes at the end of this block, while row 1 of the outer
            // transaction stays.
            Transaction inner(db);
            db.exec(QStringLiteral("INSERT INTO t (id) VALUES (2)"));
        }
        {
            Transaction inner(db);
            db.exec(QStringLiteral("INSERT INTO t (id) VALUES (3)"));
            // Keeps row 3 for the outer transaction, whose own commit then makes it lasting.
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(
        db.scalar(QStringLiteral("SELECT group_concat(id) FROM (SELECT id FROM t ORDER BY id)")).toString(),
        QStringLiteral("1,3"));
    {
        Transaction again(db); // the depth was restored: this is a real BEGIN again
        db.exec(QStringLiteral("DELETE FROM t"));
    }
    // The delete was undone, so rows 1 and 3 are both back.
    EXPECT_EQ(count(db), 2);
}

// A text as a user types it, a stored name, and whether a search for names beginning with that
// text should find it.
struct LikeCase
{
    const char *typed;
    const char *stored;
    bool matches;
};

TEST_F(DatabaseTest, EscapeLikeMatchesTheTypedTextLiterally)
{
    // Unescaped, 50% would also find 500 off, and a_b would find axb. The backslash is the escape
    // sign itself: left as typed, c:\d would be read as c:d and find the wrong one of the two
    // paths.
    const LikeCase cases[] = {
        {"50%", "50% off", true},     {"50%", "500 off", false},  {"a_b", "a_b", true},
        {"a_b", "axb", false},        {"c:\\d", "c:\\dir", true}, {"c:\\d", "c:d", false},
        {"tonno", "TONNO rio", true},
    };
    int id = 0;
    for (const LikeCase &c : cases) {
        // The table holds just the one name of the case, so the count is 0 or 1.
        db.exec(QStringLiteral("DELETE FROM t"));
        db.exec(QStringLiteral("INSERT INTO t (id, name) VALUES (?, ?)"),
                {++id, QString::fromUtf8(c.stored)});
        // The last % is added after the escaping and is the one wildcard in the pattern; it makes
        // this a search by beginning.
        const int found = db.scalar(QStringLiteral("SELECT count(*) FROM t WHERE name LIKE ? ESCAPE '\\'"),
                                    {escapeLike(QString::fromUtf8(c.typed)) + QStringLiteral("%")})
                              .toInt();
        EXPECT_EQ(found == 1, c.matches) << c.typed << " vs " << c.stored;
    }
}

// LIKE ignores case by Unicode's folding, character by character; wildcards and ESCAPE keep
// their meaning, accents count.
TEST_F(DatabaseTest, LikeIgnoresTheCaseOfAccentedLettersToo)
{
    // SQLite's built-in LIKE folds only the 26 ASCII letters, so the accented cases need the
    // connection's own. An underscore takes one character, however many bytes it has: È matches _
    // but not two of them. In caff_moka it takes the È, and the m then meets the blank. A pattern
    // that ends in a lone escape sign matches nothing.
    const struct
    {
        const char *pattern;
        const char *stored;
        bool matches;
    } cases[] = {
        {"%caffè%", "CAFFÈ MOKA", true},
        {"%CAFFÈ%", "caffè moka", true},
        {"%però%", "BISCOTTI PERÒ", true},
        {"%œ%", "Œ", true},
        {"%caffe%", "CAFFÈ MOKA", false},
        {"%caffè%", "CAFFE' MOKA", false},
        {"caff_ moka", "CAFFÈ MOKA", true},
        {"caff_moka", "CAFFÈ MOKA", false},
        {"caffè", "CAFFÈ MOKA", false},
        {"caffè%", "CAFFÈ MOKA", true},
        {"%moka", "CAFFÈ MOKA", true},
        {"%ò%à%", "PERÒ E GIÀ", true},
        {"%à%ò%", "PERÒ E GIÀ", false},
        {"%50\\%%", "SCONTO 50% LATTE", true},
        {"%50\\%%", "SCONTO 500", false},
        {"%a\\_b%", "PASTA A_B", true},
        {"%a\\_b%", "PASTA AXB", false},
        {"%b\\", "PASTA A_B", false},
        {"%kg%", "1 \u212AG", true},
        // The first character found wherever a text may hold it: another letter that folds to it,
        // after accented ones.
        {"%\u212Ag%", "1 KG", true},
        {"%succo%", "PERÒ \u017FUCCO", true},
        {"%SUCCO%", "\u017Fucco", true},
        {"%\u017Fucco%", "GIÀ SUCCO", true},
        {"%succo%", "SUCC\u00D2", false},
        {"%ècco%", "GIÀ ÈCCO", true},
        {"%òcco%", "ÓCCO ÈCCO", false},
        {"%œuf%", "Œuf", true},
        {"%%", "", true},
        {"_", "È", true},
        {"__", "È", false},
    };
    for (const auto &c : cases) {
        // Runs without a table: the text stands left of LIKE and the pattern right, both bound, so
        // no quoting comes between the case and the matcher.
        const QVariant found = db.scalar(QStringLiteral("SELECT ? LIKE ? ESCAPE '\\'"),
                                         {QString::fromUtf8(c.stored), QString::fromUtf8(c.pattern)});
        EXPECT_EQ(found.toInt() == 1, c.matches) << c.pattern << " vs " << c.stored;
    }
    // A pattern that changes from row to row is read afresh for each.
    db.exec(QStringLiteral("INSERT INTO t (id, name) VALUES (1, '%è%'), (2, '%ò%'), (3, NULL)"));
    // Here the column is the pattern. PERÒ fits the one of row 2; row 3 has a NULL pattern, which
    // is no match. A pattern kept from row 1 would lose the result.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT group_concat(id) FROM t WHERE ? LIKE name"),
                        {QStringLiteral("PERÒ")})
                  .toString(),
              QStringLiteral("2"));
    // NULL on either side gives NULL and not false, as in SQL generally.
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT NULL LIKE '%'")).isNull());
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT 'a' LIKE NULL")).isNull());
    // The escape has to be a single character; anything longer is an error and not silently cut.
    EXPECT_THROW(db.scalar(QStringLiteral("SELECT 'a' LIKE 'a' ESCAPE 'ab'")), DbError);
}

// The start of a list by a NOCASE column: the first spelling of the typed text, bound as a value,
// so the column's index still serves the search.
TEST_F(DatabaseTest, ListsStartWhereTheTypedTextStandsWhateverItsCase)
{
    // NOCASE treats ASCII letters as equal but compares the others by their bytes, and È comes
    // before è. So the accented letters are put in capitals, while the ASCII ones can stay as
    // typed.
    EXPECT_EQ(textmatch::firstSpelling(QStringLiteral("caffè però")), QStringLiteral("caffÈ perÒ"));
    // A null string would be bound as NULL, and name >= NULL is true for no row: the list would be
    // empty instead of starting at the top.
    EXPECT_FALSE(textmatch::firstSpelling(QString()).isNull());
    int id = 0;
    for (const char *name : {"CAFFE' ARABICA", "CAFFÈ MOKA", "caffè d'orzo", "PERÒ", "ZUCCHERO"})
        db.exec(QStringLiteral("INSERT INTO t (id, name) VALUES (?, ?)"), {++id, QString::fromUtf8(name)});
    const QString from =
        QStringLiteral("SELECT group_concat(id) FROM (SELECT id FROM t WHERE name >= ? ORDER BY name)");
    // In index order the names stand as ids 1 to 5, because a plain e comes before any accented
    // one. Starting from caffè in small letters would skip row 2, CAFFÈ MOKA.
    EXPECT_EQ(db.scalar(from, {textmatch::firstSpelling(QStringLiteral("caffè"))}).toString(),
              QStringLiteral("2,3,4,5"));
    EXPECT_EQ(db.scalar(from, {textmatch::firstSpelling(QStringLiteral("però"))}).toString(),
              QStringLiteral("4,5"));
    QSqlQuery plan =
        db.exec(QStringLiteral("EXPLAIN QUERY PLAN SELECT id FROM t WHERE name >= ? ORDER BY name"),
                {textmatch::firstSpelling(QStringLiteral("caffè"))});
    QString steps;
    while (plan.next())
        steps += plan.value(3).toString() + QLatin1Char('\n');
    // SEARCH means that the index is entered at the bound value and not read from its beginning.
    // It is covering because id is the row's own key, which every index entry carries.
    EXPECT_TRUE(steps.contains(QStringLiteral("SEARCH t USING COVERING INDEX t_byname (name>?)")))
        << steps.toStdString();
}

TEST_F(DatabaseTest, BackupCopiesCommittedStateWhileOpen)
{
    db.exec(QStringLiteral("INSERT INTO t (id, name) VALUES (1, 'kept')"));
    const QString target = dir.filePath(QStringLiteral("copia.db"));
    {
        QFile old(target);
        // The target already exists and is no database; the backup has to replace it and not
        // refuse it or write into it.
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older copy");
    }
    // An open statement and an unfinished transaction on the source do not disturb the copy.
    QSqlQuery reading = db.exec(QStringLiteral("SELECT * FROM t"));
    ASSERT_TRUE(reading.next());
    // Still open during the backup, so row 2 is on its way but not committed and must not reach
    // the copy.
    Transaction tx(db);
    db.exec(QStringLiteral("INSERT INTO t (id, name) VALUES (2, 'uncommitted')"));
    QString error;
    ASSERT_TRUE(db.backupTo(target, &error)) << error.toStdString();

    Database copy;
    ASSERT_TRUE(copy.open(target, &error)) << error.toStdString();
    EXPECT_EQ(count(copy), 1);
    EXPECT_EQ(copy.scalar(QStringLiteral("SELECT name FROM t")).toString(), QStringLiteral("kept"));
    // The indexes come along with the rows: byname still has its two columns, name and n.
    EXPECT_EQ(copy.indexColumns(QStringLiteral("t"), QStringLiteral("byname")).size(), 2);
    // Closed before the folder is listed, since an open SQLite database can have side files that
    // begin with the same name.
    copy.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral("copia")),
              QStringList{QStringLiteral("copia.db")})
        << "no temporary file is left";
}

TEST_F(DatabaseTest, BackupIntoAMissingFolderFailsCleanly)
{
    QString error;
    EXPECT_FALSE(db.backupTo(dir.filePath(QStringLiteral("no/such/folder/copia.db")), &error));
    EXPECT_FALSE(error.isEmpty());
    Database closed;
    // A database that is not open gives false here and does not throw, unlike exec(); the error
    // string can be left out.
    EXPECT_FALSE(closed.backupTo(dir.filePath(QStringLiteral("x.db"))));
    db.exec(QStringLiteral("INSERT INTO t (id) VALUES (1)"));
    // The same file as path but spelled with ./ in it, so comparing the two texts alone would not
    // notice. The row added above shows that the database was not overwritten.
    EXPECT_FALSE(db.backupTo(dir.filePath(QStringLiteral("./dati.db")), &error)) << "never onto itself";
    EXPECT_EQ(count(db), 1);
}

} // namespace
