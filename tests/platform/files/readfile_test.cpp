#include "platform/db/database.h"
#include "platform/files/readfile.h"
#include "platform/workbook/office.h"
#include "support/filebytes.h"

#include <gtest/gtest.h>
#include <optional>
#include <QFile>
#include <QTemporaryDir>

namespace {

// What leads to an open database, its journals or the lock is never opened to be read, whatever
// its name or the link in front of it; a copy of it, or the database once closed, is a file like
// any other.
TEST(ReadFile, WhatTheProgramHoldsIsNeverOpened)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dati = dir.filePath(QStringLiteral("dati.db"));
    Database db;
    ASSERT_TRUE(db.create(dati));
    db.exec(QStringLiteral("CREATE TABLE t (x)"));
    db.exec(QStringLiteral("INSERT INTO t VALUES (1)"));
    const QString lock = dir.filePath(QStringLiteral("tarvek.lock"));
    writeBytes(lock, "1234");
    std::optional<files::HeldFile> lockHeld(std::in_place, lock, files::HeldFile::Kind::Lock);
    ASSERT_TRUE(QFile::link(dati, dir.filePath(QStringLiteral("listino marzo.xlsx"))));
    ASSERT_TRUE(QFile::link(dati + QStringLiteral("-wal"), dir.filePath(QStringLiteral("volantino"))));
    ASSERT_TRUE(QFile::copy(dati, dir.filePath(QStringLiteral("copia.db"))));
    writeBytes(dir.filePath(QStringLiteral("altro.db-wal")), "x");

    const struct
    {
        const char *name;
        bool held;
    } cases[] = {
        {"dati.db", true},     {"dati.db-wal", true},        {"dati.db-shm", true},
        {"tarvek.lock", true}, {"listino marzo.xlsx", true}, {"volantino", true},
        {"copia.db", false},   {"altro.db-wal", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        ASSERT_TRUE(QFile::exists(path));
        EXPECT_EQ(files::isHeld(path), c.held);
        QFile file;
        QString reason;
        EXPECT_EQ(files::openToRead(file, path, &reason), !c.held) << reason.toStdString();
        EXPECT_EQ(file.isOpen(), !c.held);
        EXPECT_EQ(reason.contains(QStringLiteral("in uso del programma")), c.held) << reason.toStdString();
        // Not even a look at its first bytes.
        if (c.held) {
            EXPECT_EQ(workbookKind(path), WorkbookKind::Other);
        }
    }

    db.close();
    lockHeld.reset();
    for (const char *name : {"dati.db", "tarvek.lock", "listino marzo.xlsx"})
        EXPECT_FALSE(files::isHeld(dir.filePath(QString::fromLatin1(name)))) << name;
}

} // namespace
