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

// The folders that do not exist yet on the way to folder, deepest first.
QStringList missingFolders(const QString &folder)
{
    QStringList missing;
    QDir dir(folder);
    while (!dir.exists()) {
        missing << dir.absolutePath();
        if (!dir.cdUp())
            break;
    }
    return missing;
}

void removeFolders(const QStringList &deepestFirst)
{
    for (const QString &folder : deepestFirst)
        QDir().rmdir(folder); // only while empty
}

bool buildDatabase(const QFileInfo &target, const QString &script, QString *error);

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
        setError(error, QStringLiteral("il file esiste già"));
        return false;
    }
    QString script = baseScript(kind);
    if (script.isEmpty()) {
        setError(error, QStringLiteral("lo schema di base manca dal programma"));
        return false;
    }
    // What this program makes holds no state of the old program's to settle.
    if (kind == Kind::Main)
        script += QStringLiteral("\nPRAGMA user_version = %1;\n").arg(versioneDati);
    // Folders made here go again when the file cannot be made.
    const QStringList made = missingFolders(target.absolutePath());
    if (!QDir().mkpath(target.absolutePath())) {
        setError(error, QStringLiteral("la cartella %1 non si può creare")
                            .arg(QDir::toNativeSeparators(target.absolutePath())));
        removeFolders(made);
        return false;
    }
    const bool done = buildDatabase(target, script, error);
    if (!done)
        removeFolders(made);
    return done;
}

namespace {

bool buildDatabase(const QFileInfo &target, const QString &script, QString *error)
{
    const QString localPath = target.filePath();

    // Built under a temporary name and renamed when complete: a failure leaves no half-made file.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!temp.open()) {
        setError(error, temp.errorString());
        return false;
    }
    temp.close();
    // SQLite's companion files of the temporary database go with it on failure.
    const auto removeCompanions = [&temp] {
        for (const char *suffix : {"-wal", "-shm", "-journal"})
            QFile::remove(temp.fileName() + QLatin1String(suffix));
    };
    {
        Database db;
        db.setLogFile(target.absolutePath() + QStringLiteral("/errori.log"));
        if (!db.open(temp.fileName(), error)) {
            removeCompanions();
            return false;
        }
        try {
            Transaction transaction(db);
            db.execScript(script);
            transaction.commit();
            // Into the main file, so that the rename below moves the whole database.
            db.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        } catch (const DbError &e) {
            setError(error, QString::fromUtf8(e.what()));
            db.close();
            removeCompanions();
            return false;
        }
    }
    removeCompanions();
    // rename() never replaces: a file made meanwhile by someone else is kept.
    if (!QFile::rename(temp.fileName(), target.absoluteFilePath())) {
        setError(error,
                 QStringLiteral("il file %1 non si può creare").arg(QDir::toNativeSeparators(localPath)));
        return false;
    }
    temp.setAutoRemove(false);
    return true;
}

} // namespace

void seedMain(Database &db)
{
    const std::pair<const char *, const char *> listini[] = {
        {"01", "LISTINO NEGOZI"}, {"33", "LISTINO AGENTI"}, {"04", "LISTINO 4"}};
    Transaction transaction(db);
    for (const auto &[codice, descrizione] : listini)
        db.exec(QStringLiteral("INSERT OR IGNORE INTO listini (codlis, dsclistino, note, datafine) "
                               "VALUES (?, ?, '', '')"),
                {QLatin1String(codice), QLatin1String(descrizione)});
    transaction.commit();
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
