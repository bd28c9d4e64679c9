/*
 * Builds a session on a temporary folder and fills it with the databases, rows and files a test
 * needs. Both constructors go through open(), which creates the session but no database;
 * creaDatabase() has to succeed before the helpers that write rows, since they use the session's
 * open connections. Those helpers delete the row under its fixed key before inserting, so a
 * repeated call replaces it.
 */
#include "support/core_testsession.h"

#include "database/schema.h"
#include "database/schemaupgrade.h"
#include "platform/process/processservice.h"
#include "support/databasetemplate.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <stdexcept>

CoreTestSession::CoreTestSession(QStringList printers, QString defaultPrinter)
{
    // The session takes ownership of the service, so the plain pointer is kept first, for
    // messages() and shown(). The other constructor leaves it null, which shown() answers with an
    // empty list.
    auto messages = std::make_unique<ScriptedMessageService>();
    m_messages = messages.get();
    open(std::move(messages), std::move(printers), std::move(defaultPrinter));
}

CoreTestSession::CoreTestSession(std::unique_ptr<MessageService> messages)
{
    open(std::move(messages), {QStringLiteral("PDFCreator")}, QStringLiteral("PDFCreator"));
}

void CoreTestSession::open(std::unique_ptr<MessageService> messages, QStringList printers,
                           QString defaultPrinter)
{
    if (!m_dir.isValid())
        throw std::runtime_error("no temporary folder");
    m_session = std::make_unique<Session>(
        m_dir.path(), std::move(messages),
        std::make_unique<FixedPrinterList>(std::move(printers), std::move(defaultPrinter)));
    // A test opens no viewer on the machine it runs on: the desktop's opener would outlive the
    // test. A test of the opener itself sets the real service.
    m_session->setProcessService(std::make_unique<RecordingViewer>());
}

bool RecordingViewer::openDocument(const QString &file, QString *, std::function<void(const QString &)>)
{
    opened << file;
    return true;
}

CoreTestSession::~CoreTestSession()
{
    // A window a test closed is deleted later, by the event loop: here, while its session lives,
    // not in a later test's event loop after the session is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Both databases are closed before the members go: the session is destroyed first, then m_dir,
    // which deletes the folder holding their files.
    m_session->dati.close();
    m_session->client.close();
}

QStringList CoreTestSession::shown() const
{
    return m_messages ? m_messages->texts() : QStringList();
}

bool CoreTestSession::creaDatabase(bool upgraded)
{
    QDir().mkpath(m_dir.path() + QStringLiteral("/tarvek"));
    Session &s = *m_session;
    // A database the test left there is opened (and upgraded) as it is; a new one is a copy.
    const bool earlier = QFileInfo::exists(datiPath());
    // The settings database is created only when missing, and without regard to `upgraded`, which
    // concerns the main one alone.
    if (!QFileInfo::exists(clientPath()) && !testdb::create(clientPath(), schema::Kind::Settings))
        return false;
    if (!earlier && !testdb::create(datiPath(), schema::Kind::Main, upgraded))
        return false;
    if (!schema::openOrCreate(s.client, clientPath(), schema::Kind::Settings))
        return false;
    if (!schema::openOrCreate(s.dati, datiPath(), schema::Kind::Main))
        return false;
    // A new file already got its layout from testdb::create above, so only one that was there
    // beforehand is upgraded here. That is why `earlier` is read before anything is created.
    if (upgraded && earlier)
        schemaupgrade::inserisco_nuovi_campi(s.dati);
    return true;
}

void CoreTestSession::inserisciNegozio(const QVariantMap &fields)
{
    Database &db = m_session->dati;
    db.remove(QStringLiteral("clienti"), QStringLiteral("codcliente = ?"), {1});
    QVariantMap row = fields;
    // Set after the copy, so a codcliente among the given fields cannot move the record away from
    // row 1.
    row.insert(QStringLiteral("codcliente"), 1);
    db.insert(QStringLiteral("clienti"), row);
}

void CoreTestSession::negozioDelCinqueMarzo(const QString &nome, const QVariantMap &fields)
{
    // A failed assertion returns from this function only; the calling test goes on unless it
    // checks for the failure itself.
    ASSERT_TRUE(creaDatabase());
    Session &s = *m_session;
    s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(10, 30)); });
    s.unita_disco = QStringLiteral("C:");
    s.cartella_dati = QStringLiteral("\\tarvek\\");
    s.codice_cliente = 1;
    s.codice_listino = QStringLiteral("01");
    s.nome_cliente = nome;
    QVariantMap row{{QStringLiteral("listino"), QStringLiteral("01")}, {QStringLiteral("dsccliente"), nome}};
    // Given fields win over the two defaults: with listino "02" the record holds "02", while the
    // session's codice_listino stays "01".
    row.insert(fields);
    inserisciNegozio(row);
}

void CoreTestSession::inserisciSede(const QString &dscsede)
{
    Database &db = m_session->dati;
    db.remove(QStringLiteral("sedi"), QStringLiteral("codcliente = ? AND codsede = ?"), {1, 0});
    db.insert(QStringLiteral("sedi"), {{QStringLiteral("codcliente"), 1},
                                       {QStringLiteral("codsede"), 0},
                                       {QStringLiteral("dscsede"), dscsede}});
}

void CoreTestSession::impostaSocieta(const QVariant &database)
{
    Database &db = m_session->client;
    db.remove(QStringLiteral("società"), QStringLiteral("codute = ?"), {1});
    db.insert(QStringLiteral("società"),
              {{QStringLiteral("codute"), 1}, {QStringLiteral("database"), database}});
}

void CoreTestSession::scriviFile(const QString &programPath, const QByteArray &content)
{
    const QString path = local(programPath);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A short write counts as a failure too, so a test never goes on with a truncated file
    // unnoticed.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write test file");
}

bool CoreTestSession::esiste(const QString &programPath) const
{
    return QFileInfo(local(programPath)).isFile();
}

// Compares whole pixel values, alpha included, so two pixels differing only in transparency count
// as two. A null picture has no pixels and gives 0.
int coloriDistinti(const QPixmap &picture)
{
    const QImage image = picture.toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y));
    return colours.size();
}
