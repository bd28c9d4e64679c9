#pragma once

#include "core/session.h"
#include "platform/process/processservice.h"

#include <memory>
#include <QPixmap>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

// Opens no document: it notes the files a window asked to show.
class RecordingViewer : public ProcessService
{
public:
    bool openDocument(const QString &file, QString *error,
                      std::function<void(const QString &reason)> notShown) override;
    QStringList opened;
};

// A session on its own temporary root, with scripted messages and a fixed printer list.
// creaDatabase() makes ROOT/tarvek/ with the settings and main databases (base layout, then the
// schema upgrade unless told otherwise) and leaves them open in session().client and .dati.
class CoreTestSession
{
public:
    explicit CoreTestSession(QStringList printers = {QStringLiteral("PDFCreator")},
                             QString defaultPrinter = QStringLiteral("PDFCreator"));
    // A session whose messages go to the given service (the real boxes on screen): messages() is
    // then not to be used, and shown() is empty.
    explicit CoreTestSession(std::unique_ptr<MessageService> messages);
    ~CoreTestSession();

    Session &session() { return *m_session; }
    ScriptedMessageService &messages() { return *m_messages; }
    // Texts of the messages shown so far.
    QStringList shown() const;

    QString root() const { return m_dir.path(); }
    // Local path of a program path ("C:\tarvek\x" -> ROOT/tarvek/x).
    QString local(const QString &programPath) const { return m_session->local(programPath); }
    QString clientPath() const { return local(QStringLiteral("C:\\tarvek\\client.db")); }
    QString datiPath() const { return local(QStringLiteral("C:\\tarvek\\dati.db")); }

    bool creaDatabase(bool upgraded = true);

    // The shop record (clienti row 1) with the given fields; replaces an existing row.
    void inserisciNegozio(const QVariantMap &fields = {});
    // Shop 1 `nome` on price list "01", on 5 March 2024 at 10:30, its data in C:\tarvek\: the
    // database made, the session's settings and the shop record with `fields` over them.
    void negozioDelCinqueMarzo(const QString &nome, const QVariantMap &fields = {});
    // The shop's own delivery site (sedi row codcliente 1, codsede 0).
    void inserisciSede(const QString &dscsede);
    // società row codute 1 with the given main database path (a Null QVariant stores Null).
    void impostaSocieta(const QVariant &database);

    // Writes a file at a program path, making its folders.
    void scriviFile(const QString &programPath, const QByteArray &content = "x");
    bool esiste(const QString &programPath) const;

private:
    void open(std::unique_ptr<MessageService> messages, QStringList printers, QString defaultPrinter);

    QTemporaryDir m_dir;
    ScriptedMessageService *m_messages = nullptr;
    std::unique_ptr<Session> m_session;
};

// Number of different colours in a window's picture: a window that draws its controls has many,
// one that draws nothing has one or two.
int coloriDistinti(const QPixmap &picture);
