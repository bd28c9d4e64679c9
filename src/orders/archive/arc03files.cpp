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

namespace {

// An order file: a name that begins with "ord", letter case aside, of text records. The program
// keeps documents of its own in the same folder under such names (the editor's
// "Ordine_<anno>_<n>_<ora>.pdf", the workbook "ordine.xls", the sending's "ORDINE.PDF"): no PDF
// or workbook is an order file, so neither window lists or deletes them.
bool formaFileOrdine(const QString &name)
{
    static const QStringList documenti = {QStringLiteral("pdf"), QStringLiteral("xls"),
                                          QStringLiteral("xlsx")};
    return name.startsWith(QLatin1String("ord"), Qt::CaseInsensitive) &&
           !documenti.contains(QFileInfo(name).suffix(), Qt::CaseInsensitive);
}

// The local paths of the order files of the data folder, in name order.
QStringList percorsiInOrdine(const RootMap &map, const QString &unitaDisco)
{
    QStringList paths = map.matches(prefissoOrdine(unitaDisco) + QStringLiteral("*.*"));
    paths.removeIf([](const QString &path) { return !formaFileOrdine(QFileInfo(path).fileName()); });
    return paths;
}

} // namespace

QStringList elencoFileOrdini(const RootMap &map, const QString &unitaDisco)
{
    QStringList names;
    for (const QString &path : percorsiInOrdine(map, unitaDisco))
        names << QFileInfo(path).fileName();
    return names;
}

QHash<QString, QString> percorsiFileOrdini(const RootMap &map, const QString &unitaDisco)
{
    QHash<QString, QString> present;
    for (const QString &path : percorsiInOrdine(map, unitaDisco))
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
