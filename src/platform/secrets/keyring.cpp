#include "platform/secrets/keyring.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace keyring {
namespace {

// Runs a keychain job to its end; the keychain answers through the event loop. Not
// QEventLoop::exec(): once the application was asked to quit (during a job, say) it returns at
// once, and the job's answer, the password, would be lost.
bool run(QKeychain::Job &job, const QString &key)
{
    job.setAutoDelete(false);
    job.setInsecureFallback(false);
    job.setKey(key);
    bool finished = false;
    QObject::connect(&job, &QKeychain::Job::finished, &job, [&finished] { finished = true; });
    job.start();
    while (!finished)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return job.error() == QKeychain::NoError;
}

QString unavailable(const QKeychain::Job &job)
{
    return QStringLiteral("Il portachiavi del sistema non è disponibile: ") + job.errorString();
}

} // namespace

bool save(const QString &key, const QString &password, QString *error)
{
    QKeychain::WritePasswordJob job(QString::fromLatin1(service));
    job.setTextData(password);
    if (run(job, key))
        return true;
    if (error)
        *error = QStringLiteral("La password non è stata salvata. ") + unavailable(job);
    return false;
}

std::optional<QString> read(const QString &key, QString *error)
{
    QKeychain::ReadPasswordJob job(QString::fromLatin1(service));
    if (error)
        error->clear();
    if (run(job, key))
        return job.textData();
    if (job.error() != QKeychain::EntryNotFound && error)
        *error = QStringLiteral("La password non è stata letta. ") + unavailable(job);
    return std::nullopt;
}

bool remove(const QString &key, QString *error)
{
    QKeychain::DeletePasswordJob job(QString::fromLatin1(service));
    if (run(job, key) || job.error() == QKeychain::EntryNotFound)
        return true;
    if (error)
        *error = QStringLiteral("La password non è stata cancellata. ") + unavailable(job);
    return false;
}

} // namespace keyring
