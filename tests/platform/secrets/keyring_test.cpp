#include "core/servers.h"
#include "platform/net/serversettings.h"
#include "platform/secrets/keyring.h"
#include "support/nokeyring.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

// These tests run in the D-Bus session with an unlocked gnome-keyring that scripts/test.sh
// (scripts/with-keyring.sh) provides: the real keyring path.

namespace {

QString uniqueKey()
{
    return QStringLiteral("test ") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

TEST(Keyring, SaveReadReplaceRemove)
{
    const QString key = uniqueKey();
    QString error;
    EXPECT_EQ(keyring::read(key, &error), std::nullopt);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString(); // no entry is not a failure

    ASSERT_TRUE(keyring::save(key, QStringLiteral("k7pq2mzw"), &error)) << error.toStdString();
    EXPECT_EQ(keyring::read(key, &error), QStringLiteral("k7pq2mzw"));
    ASSERT_TRUE(keyring::save(key, QStringLiteral("W7kbx4#2 è"), &error));
    EXPECT_EQ(keyring::read(key, &error), QStringLiteral("W7kbx4#2 è"));
    ASSERT_TRUE(keyring::remove(key, &error));
    EXPECT_EQ(keyring::read(key, &error), std::nullopt);
    EXPECT_TRUE(error.isEmpty());
}

// A server's values start as the role's first values; what the installation stores replaces
// them, the password only in the keyring and only for that account.
TEST(ServerSettings, FirstValuesThenStoredOnes)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("server.ini"));
    net::ServerSettings settings(ini);
    net::ServerRole role = servers::aggiornamenti();
    role.name = uniqueKey(); // a role of its own, so parallel runs do not meet in the keyring

    net::Endpoint e;
    QString folder, error;
    ASSERT_TRUE(settings.endpoint(role, &e, &folder, &error)) << error.toStdString();
    EXPECT_EQ(e.host, servers::aggiornamenti().host);
    EXPECT_EQ(e.user, servers::aggiornamenti().user);
    EXPECT_EQ(e.password, QStringLiteral("k7pq2mzw"));
    EXPECT_EQ(folder, servers::aggiornamenti().folder);

    net::ServerRole installed = role;
    installed.host = QStringLiteral("127.0.0.1");
    installed.port = 2121;
    installed.user = QStringLiteral("negozio");
    settings.store(installed);
    ASSERT_TRUE(settings.storePassword(role, QStringLiteral("nuova"), &error)) << error.toStdString();
    ASSERT_TRUE(settings.endpoint(role, &e, &folder, &error));
    EXPECT_EQ(e.host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(e.port, 2121);
    EXPECT_EQ(e.user, QStringLiteral("negozio"));
    EXPECT_EQ(e.password, QStringLiteral("nuova"));

    QFile file(ini);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("nuova")); // never in the settings file

    // The account moved to another port keeps its password: the port is no part of the account.
    installed.port = 2122;
    settings.store(installed);
    ASSERT_TRUE(settings.endpoint(role, &e, &folder, &error));
    EXPECT_EQ(e.port, 2122);
    EXPECT_EQ(e.password, QStringLiteral("nuova"));

    // Another account on the same role does not get that password.
    installed.user = QStringLiteral("altro");
    settings.store(installed);
    ASSERT_TRUE(settings.endpoint(role, &e, &folder, &error));
    EXPECT_EQ(e.password, QStringLiteral("k7pq2mzw"));

    // A password an earlier version kept under the account and its port is still found.
    ASSERT_TRUE(keyring::save(role.name + QStringLiteral(" altro@127.0.0.1:2122"), QStringLiteral("di prima"),
                              &error))
        << error.toStdString();
    ASSERT_TRUE(settings.endpoint(role, &e, &folder, &error));
    EXPECT_EQ(e.password, QStringLiteral("di prima"));
}

// Without a keyring, saving fails with a clear message and nothing is written anywhere else.
// The case runs in a child process of this test binary that has no D-Bus session.
TEST(Keyring, WithoutKeyringSavingFails)
{
    if (inNoKeyringChild()) {
        QString error;
        EXPECT_FALSE(keyring::save(uniqueKey(), QStringLiteral("segreta"), &error));
        EXPECT_TRUE(
            error.startsWith(QStringLiteral("La password non è stata salvata. Il portachiavi del sistema "
                                            "non è disponibile")))
            << error.toStdString();
        return;
    }
    QTemporaryDir home;
    QByteArray out;
    EXPECT_TRUE(runWithoutKeyring("Keyring.WithoutKeyringSavingFails", home.path(), &out))
        << out.toStdString();
    // No clear-text fallback file beside the user's settings.
    QStringList left;
    QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        left << it.next();
    EXPECT_EQ(left, QStringList{});
}
