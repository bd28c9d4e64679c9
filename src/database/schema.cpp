#include "database/schema.h"

#include "platform/db/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

// The resources live in the static library: without a reference the linker drops them.
static void initDataResources()
{
    Q_INIT_RESOURCE(data);
}

namespace schema {

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

QString baseScript(Kind kind)
{
    static const bool loaded = (initDataResources(), true);
    Q_UNUSED(loaded);
    const char *name = kind == Kind::Main       ? ":/data/schema.sql"
                       : kind == Kind::Settings ? ":/data/schema_settings.sql"
                                                : ":/data/schema_inventory.sql";
    QFile file(QString::fromLatin1(name));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool createDatabase(const QString &localPath, Kind kind, QString *error)
{
    const QFileInfo target(localPath);
    if (target.exists()) {
        setError(error, QStringLiteral("%1 already exists").arg(localPath));
        return false;
    }
    if (!QDir().mkpath(target.absolutePath())) {
        setError(error, QStringLiteral("cannot create the folder %1").arg(target.absolutePath()));
        return false;
    }
    const QString script = baseScript(kind);
    if (script.isEmpty()) {
        setError(error, QStringLiteral("the base layout is missing from the program"));
        return false;
    }

    // Built under a temporary name and renamed when complete: a failure leaves no half-made file.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!temp.open()) {
        setError(error, QStringLiteral("cannot create %1: %2").arg(localPath, temp.errorString()));
        return false;
    }
    temp.close();
    {
        Database db;
        if (!db.open(temp.fileName(), error))
            return false;
        try {
            Transaction transaction(db);
            db.execScript(script);
            transaction.commit();
        } catch (const DbError &e) {
            setError(error, QString::fromStdString(e.what()));
            return false;
        }
    }
    // rename() never replaces: a file made meanwhile by someone else is kept.
    if (!QFile::rename(temp.fileName(), target.absoluteFilePath())) {
        setError(error, QStringLiteral("cannot create %1").arg(localPath));
        return false;
    }
    temp.setAutoRemove(false);
    return true;
}

bool openOrCreate(Database &db, const QString &localPath, Kind kind, QString *error)
{
    if (!QFileInfo::exists(localPath)) {
        QString reason;
        if (!createDatabase(localPath, kind, &reason) && !QFileInfo::exists(localPath)) {
            setError(error, reason);
            return false;
        }
    }
    return db.open(localPath, error);
}

} // namespace schema
