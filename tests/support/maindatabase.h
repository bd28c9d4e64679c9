#pragma once

#include "platform/db/database.h"
#include "support/databasetemplate.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

// A test with a new, empty main database of its own ("dati.db" in a temporary folder).
class MainDatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("dati.db"));
        ASSERT_TRUE(testdb::create(path, schema::Kind::Main));
        ASSERT_TRUE(db.open(path));
    }

    // A barcode of the article, added after the others.
    void ean(const QString &eanare, qint32 codare)
    {
        db.exec(QStringLiteral("INSERT INTO codean (eanare, codare) VALUES (?, ?)"), {eanare, codare});
    }

    QTemporaryDir dir;
    QString path;
    Database db;
};
