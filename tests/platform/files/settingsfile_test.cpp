#include "platform/files/settingsfile.h"
#include "platform/net/serversettings.h"
#include "support/filebytes.h"
#include "support/smalldisk.h"

#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// Whatever a value holds, QSettings reads back what was stored, and every value the file had
// before stays: groups, keys below a group's first level, lists and keys of no group.
TEST(SettingsFile, StoredValuesReadBackAndTheOthersStay)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("terminali.ini"));
    writeBytes(path, "[General]\nversione=3\n\n[ricezione]\nECO486=\\\\PC\\\\04\\\\\nsotto\\livello=a\n"
                     "[elenco]\nvoci=uno, due, tre\n");
    const QList<std::pair<QString, QString>> values{
        {QStringLiteral("nivela/cartella"), QStringLiteral("\\\\PC\\04\\")},
        {QStringLiteral("strani/virgola"), QStringLiteral("Rossi, Mario; via Roma = 3 # interno")},
        {QStringLiteral("strani/virgolette"), QStringLiteral("\"citato\" e 'apice'")},
        {QStringLiteral("strani/accenti"), QStringLiteral("Caffè perché più € 1,50")},
        {QStringLiteral("strani/chiocciola"), QStringLiteral("@Variant(qualcosa)")},
        {QStringLiteral("strani/spazi"), QStringLiteral("  ai lati  ")},
        {QStringLiteral("strani/vuoto"), QString()},
        {QStringLiteral("strani/a capo"), QStringLiteral("riga 1\r\nriga 2\tfine")},
        {QStringLiteral("gruppo con spazio/chiave%"), QStringLiteral("x")},
    };
    const QStringList before{QStringLiteral("versione"), QStringLiteral("ricezione/ECO486"),
                             QStringLiteral("ricezione/sotto/livello"), QStringLiteral("elenco/voci")};
    QVariantList was;
    {
        const QSettings ini(path, QSettings::IniFormat);
        for (const QString &key : before)
            was << ini.value(key);
    }
    ASSERT_EQ(was.at(1).toString(), QStringLiteral("\\PC\\04\\"));
    ASSERT_EQ(was.at(3).toStringList().size(), 3);
    files::SettingValues stored;
    for (const auto &[key, value] : values)
        stored.append({key, value});
    stored.append({QStringLiteral("numeri/porta"), 2121});
    stored.append({QStringLiteral("numeri/diretto"), true});
    QString error;
    ASSERT_TRUE(files::storeSettings(path, stored, &error)) << error.toStdString();

    const QSettings ini(path, QSettings::IniFormat);
    EXPECT_EQ(ini.status(), QSettings::NoError);
    for (const auto &[key, value] : values)
        EXPECT_EQ(ini.value(key).toString(), value) << key.toStdString();
    EXPECT_EQ(ini.value(QStringLiteral("numeri/porta")).toInt(), 2121);
    EXPECT_TRUE(ini.value(QStringLiteral("numeri/diretto")).toBool());
    for (qsizetype i = 0; i < before.size(); ++i)
        EXPECT_EQ(ini.value(before.at(i)), was.at(i)) << before.at(i).toStdString();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("terminali.ini")});
}

// The program reads its settings files as QSettings reads them: files written by QSettings, by the
// program's own writer and by hand (quotes, escapes, lists, comments, "%" keys, a BOM, CR LF).
TEST(SettingsFile, ReadsWhatQSettingsReads)
{
    QTemporaryDir dir;
    const QByteArray files[] = {
        "[General]\nversione=3\n\n[ricezione]\nECO486=\\\\PC\\\\04\\\\\nsotto\\livello=a\n"
        "[elenco]\nvoci=uno, due, tre\n",
        "[server_ordini]\nhost = ftp.example.com \nport=2121\nallow_plain=s\xc3\xac\n; commento=no\n"
        "user=\"  negozio ; uno \"\nfolder=tarvek.it;coda\n",
        "\xef\xbb\xbf[gruppo%20con%20spazio]\r\nchiave%25=\"a\\tb\\x41\\101\\q\"\r\nlista=\"a,b\", c ,\r\n"
        "chiocciola=@@uno\r\nstringa=@String(due)\r\nnulla=@Invalid()\r\n",
        "[a]\nlunga=prima \\\n  seconda\nvuota=\nspazi=  x  y  \ntab=\t\"q\"\t\n[A]\nlunga=maiuscola\n"
        "[a]\naltra=di nuovo\n[%General]\nk=v\n",
        "[U]\n%U00E8=accento\n\xc3\xa8=diretto\n",
    };
    int n = 0;
    for (const QByteArray &bytes : files) {
        SCOPED_TRACE(bytes.constData());
        // A path per file: QSettings keeps the files it read.
        const QString path = dir.filePath(QString::number(++n) + QStringLiteral(".ini"));
        writeBytes(path, bytes);
        const QSettings ini(path, QSettings::IniFormat);
        ASSERT_EQ(ini.status(), QSettings::NoError);
        const files::SettingsFile letto(path);
        EXPECT_TRUE(letto.readable());
        QStringList chiavi;
        for (const auto &[key, value] : letto.values())
            chiavi << key;
        EXPECT_EQ(chiavi, ini.allKeys());
        for (const QString &key : ini.allKeys())
            EXPECT_EQ(letto.value(key), ini.value(key)) << key.toStdString();
    }
    writeBytes(dir.filePath(QStringLiteral("rotto.ini")), "[gruppo\nsenza uguale\n");
    EXPECT_FALSE(files::SettingsFile(dir.filePath(QStringLiteral("rotto.ini"))).readable());
    EXPECT_TRUE(files::SettingsFile(dir.filePath(QStringLiteral("manca.ini"))).readable());
}

// A settings file put back with its old time (a copy restored from a backup) is read as it is now,
// not as the process read it before: same size, same time, other values.
TEST(SettingsFile, AFilePutBackWithItsOldTimeIsReadAsItIs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("server.ini"));
    const QDateTime tempo = QDateTime::currentDateTime().addDays(-3);
    const auto scrivi = [&](const char *host) {
        writeBytes(path, QByteArray("[server_ordini]\nhost=") + host + "\nport=21\n");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(tempo, QFileDevice::FileModificationTime));
    };
    const net::ServerSettings settings(path);
    const net::ServerRole ruolo{QStringLiteral("server_ordini"), QStringLiteral("ordini.tarvek.it"), 21};
    scrivi("uno.example.com");
    EXPECT_EQ(settings.value(ruolo).host, QStringLiteral("uno.example.com"));
    scrivi("due.example.com");
    EXPECT_EQ(settings.value(ruolo).host, QStringLiteral("due.example.com"));
    QString error;
    ASSERT_TRUE(files::storeSettings(
        path, {{QStringLiteral("server_ordini/user"), QStringLiteral("negozio")}}, &error))
        << error.toStdString();
    scrivi("tre.example.com");
    ASSERT_TRUE(
        files::storeSettings(path, {{QStringLiteral("server_ordini/folder"), QStringLiteral("x")}}, &error));
    // The writer keeps what the file holds now, not what it held when last read.
    EXPECT_EQ(settings.value(ruolo).host, QStringLiteral("tre.example.com"));
    EXPECT_EQ(settings.value(ruolo).user, QString());
}

} // namespace
