/*
 * Gives a test its own database file by copying a template kept for the rest of the process.
 * create() looks the template up by kind and upgrade, makes it on a miss, and then copies it in
 * either case.
 */
#include "support/databasetemplate.h"

#include "database/schemaupgrade.h"
#include "platform/db/database.h"

#include <map>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <utility>

namespace testdb {

namespace {

// The databases made so far in this process, by kind and upgrade.
struct Templates
{
    QTemporaryDir dir;
    std::map<std::pair<int, bool>, QString> made;
};

Templates &templates()
{
    // The folder appears at the first call and is removed with the templates when the process
    // exits.
    static Templates all;
    return all;
}

} // namespace

bool create(const QString &localPath, schema::Kind kind, bool upgraded)
{
    if (QFileInfo::exists(localPath))
        return false;
    Templates &all = templates();
    // The upgrade counts for the main kind alone, so another kind has one template whether or not
    // it is asked for.
    const std::pair<int, bool> key{int(kind), upgraded && kind == schema::Kind::Main};
    auto found = all.made.find(key);
    if (found == all.made.end()) {
        if (!all.dir.isValid())
            return false;
        const QString made = all.dir.filePath(QStringLiteral("%1-%2.db").arg(key.first).arg(key.second));
        if (!schema::createDatabase(made, kind))
            return false;
        if (key.second) {
            Database db;
            if (!db.open(made))
                return false;
            schemaupgrade::inserisco_nuovi_campi(db);
        }
        // Recorded after making and upgrading succeeded, so a failed attempt leaves no entry.
        found = all.made.emplace(key, made).first;
    }
    // QFile::copy makes no folders and refuses an existing target, hence mkpath first.
    return QDir().mkpath(QFileInfo(localPath).absolutePath()) && QFile::copy(found->second, localPath);
}

} // namespace testdb
