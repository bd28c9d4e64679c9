#include "orders/archive/arc03files.h"

#include "platform/files/rootmap.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace orders {

QString prefissoOrdine(const QString &unitaDisco)
{
    return unitaDisco + QStringLiteral("\\tarvek\\ord");
}

QStringList elencoFileOrdini(const RootMap &map, const QString &unitaDisco)
{
    QStringList names;
    for (const QString &path : map.matches(prefissoOrdine(unitaDisco) + QStringLiteral("*.*")))
        names << QFileInfo(path).fileName();
    return names;
}

QHash<QString, QString> percorsiFileOrdini(const RootMap &map, const QString &unitaDisco)
{
    QHash<QString, QString> present;
    for (const QString &path : map.matches(prefissoOrdine(unitaDisco) + QStringLiteral("*.*")))
        present.insert(QFileInfo(path).fileName(), path);
    return present;
}

QStringList eliminaFileOrdini(const RootMap &map, const QString &unitaDisco, const QStringList &names)
{
    // Only names that are order files of the data folder itself are touched.
    const QHash<QString, QString> present = percorsiFileOrdini(map, unitaDisco);
    QStringList failed;
    for (const QString &name : names) {
        const QString path = present.value(name);
        if (path.isEmpty() || !QFile::remove(path))
            failed << name;
    }
    return failed;
}

} // namespace orders
