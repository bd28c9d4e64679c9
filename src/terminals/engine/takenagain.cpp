#include "terminals/engine/takenagain.h"

#include "orders/orderstore.h"

#include <QCryptographicHash>
#include <QStringList>
#include <algorithm>
#include <optional>
#include <QtEndian>
#include <set>

namespace terminals {

namespace {

const QByteArray prefix = QByteArrayLiteral("letture:");

// Eight bytes of a reading's code and quantity: enough to tell readings apart within a shop's files.
quint64 keyOf(const Reading &r)
{
    const QString text = QStringLiteral("%1\x1f%2\x1f%3\x1f%4")
                             .arg(r.barcode.trimmed())
                             .arg(r.articleCode)
                             .arg(r.quantity, 0, 'g', 17)
                             .arg(r.unit.trimmed());
    const QByteArray hash = QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha1);
    return qFromBigEndian<quint64>(hash.constData());
}

std::vector<quint64> keysOf(const std::vector<const Reading *> &taken)
{
    std::vector<quint64> keys;
    keys.reserve(taken.size());
    for (const Reading *r : taken)
        keys.push_back(keyOf(*r));
    return keys;
}

struct Earlier
{
    int left = 0;
    std::vector<quint64> keys;
};

std::optional<Earlier> earlierOf(const QByteArray &digest)
{
    if (!digest.startsWith(prefix))
        return std::nullopt;
    const qsizetype colon = digest.indexOf(':', prefix.size());
    if (colon < 0)
        return std::nullopt;
    bool ok = false;
    Earlier e;
    e.left = digest.mid(prefix.size(), colon - prefix.size()).toInt(&ok);
    const QByteArray packed = QByteArray::fromBase64(digest.mid(colon + 1));
    if (!ok || packed.size() % 8 != 0)
        return std::nullopt;
    e.keys.reserve(size_t(packed.size() / 8));
    for (qsizetype at = 0; at < packed.size(); at += 8)
        e.keys.push_back(qFromBigEndian<quint64>(packed.constData() + at));
    return e;
}

// Whether the file's readings are those of the earlier run: each of its readings, in order, with
// no more besides than the lines it left to type again.
bool sameReadings(const Earlier &earlier, const std::vector<quint64> &file)
{
    if (earlier.keys.empty() || file.size() < earlier.keys.size() ||
        file.size() - earlier.keys.size() > size_t(std::max(0, earlier.left)))
        return false;
    size_t matched = 0;
    for (size_t i = 0; i < file.size() && matched < earlier.keys.size(); ++i)
        if (file[i] == earlier.keys[matched])
            ++matched;
    return matched == earlier.keys.size();
}

QString howMany(size_t some, size_t all)
{
    if (some == all)
        return all == 1 ? QStringLiteral("la sua lettura è") : QStringLiteral("le sue %1 letture sono").arg(all);
    return QStringLiteral("%1 delle sue %2 letture %3").arg(some).arg(all).arg(some == 1 ? u"è" : u"sono");
}

} // namespace

QByteArray readingsDigest(const std::vector<const Reading *> &taken, int leftToRetype)
{
    QByteArray packed(qsizetype(taken.size()) * 8, Qt::Uninitialized);
    qsizetype at = 0;
    for (const quint64 key : keysOf(taken)) {
        qToBigEndian(key, packed.data() + at);
        at += 8;
    }
    return prefix + QByteArray::number(leftToRetype) + ':' + packed.toBase64();
}

QString takenAgainQuestion(Database &db, const QString &shownPath, const std::vector<const Reading *> &taken)
{
    if (taken.empty())
        return {};
    const std::vector<quint64> file = keysOf(taken);
    QStringList where;
    std::set<std::pair<qint32, qint32>> named;
    for (const orders::ImprontaImportata &row : orders::improntePer(db, prefix)) {
        const std::optional<Earlier> earlier = earlierOf(row.impronta);
        if (!earlier || !sameReadings(*earlier, file) ||
            !named.insert({row.ordine.anno, row.ordine.numero}).second)
            continue;
        const QString order =
            QStringLiteral("nell'ordine %1 del %2").arg(row.ordine.numero).arg(row.ordine.quando);
        where << (where.isEmpty() ? howMany(earlier->keys.size(), file.size()) + u' ' + order
                                  : QStringLiteral("%1 %2").arg(earlier->keys.size()).arg(order));
    }
    if (where.isEmpty())
        return {};
    return QStringLiteral("Il file %1 è già stato acquisito: %2. Acquisirlo di nuovo?")
        .arg(shownPath, where.join(QStringLiteral(", ")));
}

} // namespace terminals
