/*
 * Turns an Access file into a SQLite database by intersecting the two layouts. creaDaAccess builds
 * an empty database under a side name, widens a main one with the upgrade's fields, hands the open
 * connection to copia and renames the finished file into place; messaggio puts the returned counts
 * into words. Failures come as an empty result or as a DbError, and both end as an empty optional
 * with the reason in error.
 */
#include "database/foreignaccess.h"

#include "database/schemaupgrade.h"
#include "platform/db/accessreader.h"
#include "platform/db/database.h"
#include "platform/db/statement.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace foreignaccess {

namespace {

// Doubling an inner quote keeps it part of the identifier: a"b becomes "a""b".
QString quoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
           QLatin1Char('"');
}

// The name as db spells it, or empty.
QString match(const QStringList &names, const QString &name)
{
    for (const QString &n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

bool failed(QString *error, const QString &why)
{
    if (error)
        *error = why;
    return false;
}

} // namespace

qint64 Copia::record() const
{
    qint64 total = 0;
    for (const auto &t : tabelle)
        total += t.second;
    return total;
}

std::optional<Copia> copia(const QString &localMdb, Database &db, QString *error)
{
    const AccessReader reader(localMdb);
    const auto tables = reader.tables(error);
    if (!tables)
        return std::nullopt;
    const QStringList known = db.tables();
    Copia result;
    try {
        // An unreadable table or a DbError leaves this scope before commit(), so the tables
        // already inserted do not stay either.
        Transaction transaction(db);
        for (const QString &table : *tables) {
            const QString target = match(known, table);
            if (target.isEmpty())
                continue;
            const auto data = reader.readTable(table, error);
            if (!data)
                return std::nullopt;
            // Names come from our own layout (matched, never pasted from the file).
            const QStringList targetFields = db.fields(target);
            // Parallel lists: columns[k] is filled from the file's field number sources[k]. With
            // file fields A, X, B and target fields a, b they hold a, b and 0, 2.
            QStringList columns;
            QList<int> sources;
            for (int i = 0; i < data->fields.size(); ++i) {
                const QString field = match(targetFields, data->fields.at(i));
                // Of two file fields that differ only in case the first supplies the column, so
                // that the INSERT names each column once.
                if (!field.isEmpty() && !columns.contains(field)) {
                    columns << field;
                    sources << i;
                }
            }
            // A table with no shared field is left out of the result; one with shared fields but
            // no rows is listed with 0.
            if (columns.isEmpty())
                continue;
            QStringList names;
            for (const QString &c : columns)
                names << quoted(c);
            Statement insert(db, QStringLiteral("INSERT INTO ") + quoted(target) + QStringLiteral(" (") +
                                     names.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                                     QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) +
                                     QLatin1Char(')'));
            for (const QVariantList &row : data->rows) {
                for (int k = 0; k < sources.size(); ++k) {
                    // A row shorter than the field list gives NULL for the fields it lacks.
                    const QVariant v = sources.at(k) < row.size() ? row.at(sources.at(k)) : QVariant();
                    // Bound apart because toString() would turn a null into an empty text.
                    if (v.isNull())
                        insert.bindNull(k);
                    else
                        insert.bind(k, v.toString()); // the column's type turns numbers into numbers
                }
                insert.run();
                // The one prepared statement serves the whole table, so it is reset before the
                // next row is bound.
                insert.reset();
            }
            result.tabelle.append({target, data->rows.size()});
        }
        transaction.commit();
    } catch (const DbError &e) {
        failed(error, QString::fromUtf8(e.what()));
        return std::nullopt;
    }
    return result;
}

std::optional<Copia> creaDaAccess(const QString &localMdb, const QString &localDb, schema::Kind kind,
                                  QString *error)
{
    if (QFileInfo::exists(localDb)) {
        failed(error, QStringLiteral("il file ") + localDb + QStringLiteral(" esiste già"));
        return std::nullopt;
    }
    // Built beside the target and renamed once complete: a failed copy leaves no half database
    // that a later start would take for the shop's own.
    const QString part = localDb + QStringLiteral(".part");
    // A leftover from an interrupted run would make createDatabase refuse the name.
    QFile::remove(part);
    std::optional<Copia> result;
    {
        if (!schema::createDatabase(part, kind, error))
            return std::nullopt;
        // Lives only in this block, so the connection is gone before the file is renamed or
        // removed.
        Database db;
        if (!db.open(part, error)) {
            QFile::remove(part);
            return std::nullopt;
        }
        try {
            if (kind == schema::Kind::Main) {
                // Must come before the copy: copia reads the target's fields as they stand and
                // drops what it does not find there.
                schemaupgrade::inserisco_nuovi_campi(db);
                // The old program's orders: the first start settles them.
                schemaupgrade::segnaDaAssestare(db);
            }
            result = copia(localMdb, db, error);
        } catch (const DbError &e) {
            failed(error, QString::fromUtf8(e.what()));
        }
        db.close();
    }
    // QFile::rename does not overwrite, so a localDb that appeared since the first check is kept
    // and the copy is discarded.
    if (!result || !QFile::rename(part, localDb)) {
        // Without a result the error already holds the reason of the failed step, which this
        // message would replace.
        if (result)
            failed(error, QStringLiteral("il file ") + localDb + QStringLiteral(" non si può creare"));
        QFile::remove(part);
        return std::nullopt;
    }
    return result;
}

QString messaggio(const QString &localMdb, const QString &localDb, const Copia &copia)
{
    // Fixed to Italian so that the counts read alike under any system locale: 12345 becomes
    // 12.345.
    const QLocale it(QLocale::Italian, QLocale::Italy);
    QString text = QStringLiteral("Il database Access ") + localMdb + QStringLiteral(" è stato copiato in ") +
                   localDb + QStringLiteral(": ") + it.toString(copia.tabelle.size()) +
                   QStringLiteral(" tabelle, ") + it.toString(copia.record()) + QStringLiteral(" record.");
    for (const auto &t : copia.tabelle)
        text += QLatin1Char('\n') + t.first + QStringLiteral(": ") + it.toString(t.second);
    return text;
}

} // namespace foreignaccess
