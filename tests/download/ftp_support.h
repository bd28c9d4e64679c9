#pragma once

// A session whose servers all point at one loopback FTP server, with the account's password in
// the keyring (the tests run under scripts/with-keyring.sh).

#include "core/servers.h"
#include "platform/archive/zippackage.h"
#include "support/core_testsession.h"
#include "support/testservers.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

namespace ftptest {

class FtpDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GT(server.port(), 0) << server.error().toStdString();
        ASSERT_TRUE(t.creaDatabase());
        Session &s = t.session();
        s.unita_disco = QStringLiteral("C:");
        s.cartella_dati = QStringLiteral("\\tarvek\\");
        s.codice_listino = QStringLiteral("01");
        s.codice_cedi = 123;
        s.codice_cliente = 1;
        for (const net::ServerRole *role : {&servers::documenti(), &servers::aggiornamenti(),
                                            &servers::documentiSedi(), &servers::consorzio()})
            punta(*role, server.port());
    }

    // The installation points the role at a loopback port with the test account; the server takes
    // files under their own name at once when diretto.
    void punta(const net::ServerRole &role, int port, bool diretto = false)
    {
        net::ServerRole v = role;
        v.host = QStringLiteral("127.0.0.1");
        v.port = port;
        v.user = FtpTestServer::user();
        v.directUpload = diretto;
        servers::settings(t.session()).store(v);
        allowPlain(t.local(QStringLiteral("C:\\tarvek\\server.ini")), {v.name});
        QString error;
        ASSERT_TRUE(servers::settings(t.session()).storePassword(v, FtpTestServer::password(), &error))
            << error.toStdString();
        if (!v.folder.isEmpty())
            QDir(server.folder()).mkpath(v.folder);
    }

    // A file on the server, below its top folder.
    void remoto(const QString &path, const QByteArray &content)
    {
        const QString full = server.folder() + u'/' + path;
        QDir().mkpath(QFileInfo(full).absolutePath());
        QFile f(full);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    bool remotoEsiste(const QString &path) const { return QFile::exists(server.folder() + u'/' + path); }

    QByteArray leggi(const QString &programPath) const
    {
        QFile f(t.local(programPath));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<manca>");
    }

    FtpTestServer server;
    CoreTestSession t;
    QStringList stati; // the status label's texts, in order
};

// A zip archive (the extractor reads it whatever its name says) of the entries.
inline QByteArray archivio(const QList<std::pair<QString, QByteArray>> &voci)
{
    QTemporaryDir dir;
    ZipPackage p;
    for (const auto &[nome, contenuto] : voci)
        p.setEntry(nome, contenuto);
    QString error;
    const QString path = dir.filePath(QStringLiteral("a.zip"));
    EXPECT_TRUE(p.write(path, &error)) << error.toStdString();
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace ftptest
