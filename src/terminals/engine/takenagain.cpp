#include "terminals/engine/takenagain.h"

#include "orders/orderstore.h"

#include <algorithm>
#include <optional>
#include <QStringList>
#include <QtEndian>
#include <set>

namespace terminals {

using namespace readings;

namespace {

const QByteArray prefix = QByteArrayLiteral("letture:");

// FNV-1a over 64 bits: a key of its own, the same on every machine and version, cheap enough for a
// file of 30,000 readings.
class Key
{
public:
    void add(const void *data, size_t size)
    {
        const auto *bytes = static_cast<const unsigned char *>(data);
        for (size_t i = 0; i < size; ++i) {
            m_value ^= bytes[i];
            m_value *= 1099511628211ULL;
        }
    }
    void add(const QString &text)
    {
        const QString shown = text.trimmed();
        add(shown.constData(), size_t(shown.size()) * sizeof(QChar));
        add("\x1f", 1);
    }
    quint64 value() const { return m_value; }

private:
    quint64 m_value = 14695981039346656037ULL;
};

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
        return all == 1 ? QStringLiteral("la sua lettura è")
                        : QStringLiteral("le sue %1 letture sono").arg(all);
    return QStringLiteral("%1 delle sue %2 letture %3").arg(some).arg(all).arg(some == 1 ? u"è" : u"sono");
}

} // namespace

std::vector<quint64> readingKeys(const std::vector<const Reading *> &taken)
{
    std::vector<quint64> keys;
    keys.reserve(taken.size());
    for (const Reading *r : taken) {
        Key key;
        key.add(r->barcode);
        key.add(&r->articleCode, sizeof r->articleCode);
        // 0 and -0 are one quantity.
        const double quantity = r->quantity == 0 ? 0.0 : r->quantity;
        key.add(&quantity, sizeof quantity);
        key.add(r->unit);
        keys.push_back(key.value());
    }
    return keys;
}

QByteArray readingsDigest(const std::vector<quint64> &keys, int leftToRetype)
{
    QByteArray packed(qsizetype(keys.size()) * 8, Qt::Uninitialized);
    qsizetype at = 0;
    for (const quint64 key : keys) {
        qToBigEndian(key, packed.data() + at);
        at += 8;
    }
    return prefix + QByteArray::number(leftToRetype) + ':' + packed.toBase64();
}

QString takenAgainQuestion(Database &db, const QString &shownPath, const std::vector<quint64> &file)
{
    if (file.empty())
        return {};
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
