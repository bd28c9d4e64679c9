#include "core/servers.h"
#include "invoices/filefa.h"
#include "support/core_testsession.h"
#include "support/filebytes.h"
#include "support/smalldisk.h"
#include "terminals/exchange/terminalsettings.h"

#include <functional>
#include <gtest/gtest.h>
#include <QDir>
#include <QSettings>

namespace {

// On a disk with a few KB free, every settings file of the shop is written whole or not at all:
// the old file keeps every group, the failure names the file and the cause.
TEST(SettingsFiles, ANearlyFullDiskKeepsEveryGroup)
{
    const struct
    {
        const char *file;
        std::function<bool(const Session &, const QString &, QString *)> store;
    } cases[] = {
        {"partner.ini",
         [](const Session &s, const QString &value, QString *error) {
             return invoices::salvaPartner(s, 1, {value, QStringLiteral("01234567890")}, error);
         }},
        {"terminali.ini",
         [](const Session &s, const QString &value, QString *error) {
             return terminals::impostazioni::setValore(s, QStringLiteral("nivela/cartella"), value, error);
         }},
        {"server.ini",
         [](const Session &s, const QString &value, QString *error) {
             net::ServerRole role = servers::ordini();
             role.host = value;
             return servers::settings(s).store(role, error);
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        CoreTestSession t;
        const QString folder = t.local(QStringLiteral("C:\\tarvek"));
        ASSERT_TRUE(QDir().mkpath(folder));
        SmallDisk disk(folder, 64);
        if (!disk.mounted())
            GTEST_SKIP() << disk.error().toStdString();
        const QString path = folder + QLatin1Char('/') + QLatin1String(c.file);
        // Some 12 KB of groups, as a shop's file grows.
        QByteArray before;
        for (int g = 0; g < 60; ++g)
            before += QStringLiteral("[gruppo%1]\nvalore=\"%2\"\naltro=\"%3\"\n\n")
                          .arg(g)
                          .arg(QString(150, QLatin1Char('a' + g % 26)), QString::number(g))
                          .toUtf8();
        writeBytes(path, before);
        ASSERT_TRUE(c.store(t.session(), QStringLiteral("primo"), nullptr))
            << "room enough: the value is stored";
        const QByteArray whole = readBytes(path);
        ASSERT_GT(whole.size(), before.size());

        disk.leaveFree(6 * 1024);
        ASSERT_LT(disk.freeBytes(), whole.size());
        QString error;
        EXPECT_FALSE(c.store(t.session(), QStringLiteral("secondo"), &error));
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(path)) &&
                    error.contains(QStringLiteral("disco pieno")))
            << error.toStdString();
        EXPECT_EQ(readBytes(path), whole);
        const QSettings ini(path, QSettings::IniFormat);
        EXPECT_EQ(ini.value(QStringLiteral("gruppo59/altro")).toString(), QStringLiteral("59"));
        QStringList expected{QLatin1String(c.file), QStringLiteral("riempimento")};
        expected.sort();
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), expected) << "no temporary left";
    }
}

} // namespace
