#include "core/backup.h"

#include "core/session.h"
#include "platform/files/readfile.h"

#include <QDir>
#include <QFileInfo>

namespace backup {

namespace {

QString sourcePath(const Session &session)
{
    return session.dati.isOpen() ? session.dati.path() : session.local(session.percorso_database);
}

bool sameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}

// The copy is made beside the target and replaces it in one step: a failed copy leaves an old
// file intact.
bool writeCopy(Session &session, const QString &target, QString *error)
{
    if (session.dati.isOpen())
        return session.dati.backupTo(target, error);
    Database source;
    return source.open(sourcePath(session), error) && source.backupTo(target, error);
}

Result fail(Session &session, const QString &reason)
{
    session.messages().inform(QStringLiteral("Copia di backup non eseguita: ") + reason, msg::Icon::Critical);
    return Result::Failed;
}

} // namespace

QString resolveTarget(const Session &session, const QString &target)
{
    const QString text = target.trimmed();
    if (text.isEmpty())
        return {};
    // A folder of this machine (another volume, a USB stick) is taken as it is; a program path
    // ("C:\\...") stands for its place below the root.
    if (text.startsWith(QLatin1Char('/')))
        return QDir::cleanPath(text);
    return session.local(text);
}

Result copia(Session &session, const QString &target)
{
    const QString file = resolveTarget(session, target);
    if (file.isEmpty())
        return fail(session, QStringLiteral("il percorso del file di backup è vuoto."));
    const QFileInfo info(file);
    if (info.isDir())
        return fail(session, file + QStringLiteral(" è una cartella."));
    if (!info.absoluteDir().exists())
        return fail(session,
                    QStringLiteral("la cartella ") + info.absolutePath() + QStringLiteral(" non esiste."));
    if (!QFileInfo(info.absolutePath()).isWritable())
        return fail(session, QStringLiteral("la cartella ") + info.absolutePath() +
                                 QStringLiteral(" non si può scrivere."));
    if (sameFile(file, sourcePath(session)))
        return fail(session, QStringLiteral("il file di backup coincide con il database."));
    // Nor another database the program has open (the settings one, the inventory), or a log.
    if (files::isHeld(file))
        return fail(session, QStringLiteral("il file di backup ") + file +
                                 QStringLiteral(" è un archivio in uso del programma."));
    if (info.exists() && !session.messages().askYesNo(QStringLiteral("Il file ") + file +
                                                          QStringLiteral(" esiste già. Sovrascrivere ?"),
                                                      msg::Icon::Question, true))
        return Result::Cancelled;

    QString error;
    if (!writeCopy(session, file, &error))
        return fail(session, error.isEmpty() ? QStringLiteral("errore sconosciuto.") : error);
    session.messages().inform(QStringLiteral("Copia di backup eseguita in ") + file, msg::Icon::Information);
    return Result::Done;
}

} // namespace backup
