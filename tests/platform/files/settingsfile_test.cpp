#include "platform/files/settingsfile.h"
#include "support/filebytes.h"
#include "support/smalldisk.h"

#include <gtest/gtest.h>
#include <QDir>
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

} // namespace
