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
#include <QStringEncoder>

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

// A settings file saved in UTF-16 or UTF-32 (with or without its mark, either byte order) is named
// with its encoding, one with a NUL byte inside as damaged, and none of its values is taken, nor a built-in
// one in their place: no server is reached, no partner is taken for unset, no terminal folder is guessed. The
// same text in UTF-8 and in the Windows code page is read.
TEST(SettingsFiles, AFileInUtf16OrUtf32IsNamedWithItsEncodingAndNothingStandsInForIt)
{
    const struct
    {
        const char *name;
        const char *encoding; // empty: read
        QStringEncoder::Encoding encoder;
        bool mark;
        bool nul = false; // a NUL byte inside the second line: a damaged file
    } encodings[] = {
        {"UTF-16 LE", "UTF-16 LE", QStringEncoder::Utf16LE, true},
        {"UTF-16 BE", "UTF-16 BE", QStringEncoder::Utf16BE, true},
        {"UTF-16 LE senza BOM", "UTF-16 LE", QStringEncoder::Utf16LE, false},
        {"UTF-16 BE senza BOM", "UTF-16 BE", QStringEncoder::Utf16BE, false},
        {"UTF-32 LE", "UTF-32 LE", QStringEncoder::Utf32LE, true},
        {"UTF-32 BE", "UTF-32 BE", QStringEncoder::Utf32BE, true},
        {"UTF-32 LE senza BOM", "UTF-32 LE", QStringEncoder::Utf32LE, false},
        {"UTF-32 BE senza BOM", "UTF-32 BE", QStringEncoder::Utf32BE, false},
        {"UTF-8", "", QStringEncoder::Utf8, false},
        {"UTF-8 con BOM", "", QStringEncoder::Utf8, true},
        {"Windows-1252", "", QStringEncoder::Latin1, false},
        {"Windows-1252 con un NUL", "danneggiato: la riga 2 contiene un carattere nullo",
         QStringEncoder::Latin1, false, true},
    };
    // What each user of a settings file takes from it: empty when it took nothing.
    const struct
    {
        const char *file;
        const char *text;
        const char *value; // what is read from the text
        std::function<QString(CoreTestSession &, QString *)> read;
    } files[] = {
        {"server.ini", "[server_ordini]\r\nhost=ftp.negozio.it\r\nuser=càssa\r\n", "ftp.negozio.it càssa",
         [](CoreTestSession &t, QString *said) {
             net::Endpoint e;
             if (!servers::settings(t.session()).endpoint(servers::ordini(), &e, nullptr, said))
                 return QString();
             return e.host + u' ' + e.user;
         }},
        {"partner.ini", "[partner1]\r\ncodice_mittente=MITT0000000000001X\r\npartita_iva=01234567890\r\n",
         "MITT0000000000001X 01234567890",
         [](CoreTestSession &t, QString *said) {
             const invoices::Partner p = invoices::partner(t.session(), 1);
             *said = p.rifiuto;
             return p.impostato() ? p.codiceMittente + u' ' + p.partitaIva : QString();
         }},
        {"terminali.ini", "[nivela]\r\ncartella=\\\\\\\\PC\\\\più\\\\\r\n", "\\\\PC\\più\\",
         [](CoreTestSession &t, QString *said) {
             const QString folder = terminals::impostazioni::cartellaNivela(t.session());
             *said = t.shown().join(u'|');
             return folder;
         }},
    };
    for (const auto &f : files) {
        for (const auto &e : encodings) {
            SCOPED_TRACE(std::string(f.file) + ", " + e.name);
            CoreTestSession t;
            const QString path = t.local(QStringLiteral("C:\\tarvek\\") + QLatin1String(f.file));
            const QString text = QString::fromUtf8(f.text);
            QStringEncoder encoder(e.encoder, e.mark ? QStringConverter::Flag::WriteBom
                                                     : QStringConverter::Flag::Default);
            QByteArray bytes =
                e.encoder == QStringEncoder::Latin1 ? text.toLatin1() : QByteArray(encoder.encode(text));
            if (e.nul)
                bytes[bytes.indexOf("\r\n") + 4] = '\0';
            writeBytes(path, bytes);
            QString said;
            const QString read = f.read(t, &said);
            if (QLatin1String(e.encoding).isEmpty()) {
                EXPECT_EQ(read, QString::fromUtf8(f.value));
                EXPECT_TRUE(said.isEmpty()) << said.toStdString();
                continue;
            }
            EXPECT_TRUE(read.isEmpty()) << read.toStdString();
            EXPECT_TRUE(said.contains(QDir::toNativeSeparators(path)) &&
                        said.contains(QLatin1String(e.encoding)))
                << said.toStdString();
        }
    }
}

} // namespace
