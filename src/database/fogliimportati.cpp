/*
 * Builds 64-bit keys from the fields of a reading or row, and converts a run between its vectors
 * and the column values kept for it. Each packing function has a reader that undoes it, so the two
 * must change together. valori gathers the packed columns in the order colonne names them, and
 * parametri gives as many placeholders. daImprontaVecchia fills the same Acquisizione from a text
 * digest instead.
 */
#include "database/fogliimportati.h"

#include <algorithm>
#include <QStringList>
#include <QtEndian>
#include <QVariant>

namespace fogliimportati {

void Chiave::add(const QString &text)
{
    const QString shown = text.trimmed();
    add(shown.constData(), size_t(shown.size()) * sizeof(QChar));
    // Without an end mark, the fields "12", "3" and "1", "23" would feed the same characters and
    // share a key.
    add("\x1f", 1);
}

void Chiave::add(double quantity)
{
    // The two zeros compare equal but differ in their bytes, and the key is made from the bytes.
    const double q = quantity == 0 ? 0.0 : quantity;
    add(&q, sizeof q);
}

void Chiave::addKey(quint64 key)
{
    // A fixed byte order keeps a key of keys independent of the machine's own.
    unsigned char bytes[8];
    qToBigEndian(key, bytes);
    add(bytes, sizeof bytes);
}

namespace {

// Numbers packed as the table keeps them, each from its most significant byte.
template <typename T> QByteArray packed(const T *values, size_t n)
{
    // May start uninitialized because the loop writes all n * sizeof(T) bytes.
    QByteArray bytes(qsizetype(n * sizeof(T)), Qt::Uninitialized);
    for (size_t i = 0; i < n; ++i)
        qToBigEndian(values[i], bytes.data() + qsizetype(i * sizeof(T)));
    return bytes;
}

template <typename T> std::vector<T> unpacked(std::string_view bytes)
{
    // The division drops a incomplete value at the end: 20 bytes give two 8-byte keys, the last 4
    // bytes ignored.
    std::vector<T> values(bytes.size() / sizeof(T));
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = qFromBigEndian<T>(bytes.data() + i * sizeof(T));
    return values;
}

} // namespace

QByteArray impacca(const quint64 *keys, size_t n)
{
    return packed(keys, n);
}

std::vector<quint64> spacchetta(std::string_view packed)
{
    return unpacked<quint64>(packed);
}

quint64 chiaveDi(const quint64 *keys, size_t n)
{
    Chiave all;
    for (size_t i = 0; i < n; ++i)
        all.addKey(keys[i]);
    return all.value();
}

QByteArray impaccaArticoli(const std::vector<qint32> &articles)
{
    return packed(articles.data(), articles.size());
}

std::vector<qint32> articoliDi(std::string_view packed)
{
    return unpacked<qint32>(packed);
}

QByteArray impaccaIdentita(const std::vector<qint64> &identities)
{
    return packed(identities.data(), identities.size());
}

std::vector<qint64> identitaDi(std::string_view packed)
{
    return unpacked<qint64>(packed);
}

namespace {

// Between two readings' texts: no field holds it (a text's fields are apart by U+001F).
constexpr char16_t traTesti = 0x1e;

} // namespace

QByteArray impaccaTesti(const std::vector<QString> &texts)
{
    // Each text gets a separator after it, the last one too, so empty texts keep their place: "a"
    // and "" are joined as a, mark, mark, which testiDi splits in three before dropping the last
    // piece.
    QString all;
    for (const QString &text : texts) {
        all += text;
        all += QChar(traTesti);
    }
    return qCompress(all.toUtf8());
}

std::vector<QString> testiDi(const QByteArray &packed)
{
    std::vector<QString> texts;
    if (packed.isEmpty())
        return texts;
    const QString all = QString::fromUtf8(qUncompress(packed));
    for (const QStringView text : QStringView(all).split(QChar(traTesti)))
        texts.push_back(text.toString());
    // The last separator ends the last text.
    if (!texts.empty())
        texts.pop_back();
    return texts;
}

// Bits count from the lowest of each byte: key 10 is bit 2 of byte 1. An index past the stored
// bytes counts as not in the order.
bool nellOrdine(std::string_view bits, size_t i)
{
    const size_t at = i / 8;
    return at < bits.size() && (static_cast<unsigned char>(bits[at]) >> (i % 8) & 1) != 0;
}

QVariantList valori(const Acquisizione &a)
{
    const size_t n = a.chiavi.size();
    // Rounded up to whole bytes, so 10 keys take 2; keys beyond the end of the flags keep a zero
    // bit.
    QByteArray bits(qsizetype((n + 7) / 8), '\0');
    for (size_t i = 0; i < n && i < a.nellOrdine.size(); ++i)
        if (a.nellOrdine[i])
            bits[qsizetype(i / 8)] =
                char(static_cast<unsigned char>(bits[qsizetype(i / 8)]) | (1u << (i % 8)));
    // Positions must match colonne. An empty vector becomes NULL, which keeps "unknown" apart from
    // a stored value, and a run without keys has a NULL first key.
    return {n > 0 ? QVariant(primo(a.chiavi.front())) : QVariant(),
            qint64(n),
            a.sinistra,
            primo(chiaveDi(a.chiavi.data(), n)),
            impacca(a.chiavi.data(), std::min(n, inizio)),
            bits,
            impacca(a.chiavi.data(), n),
            a.tronca ? QVariant(int(*a.tronca)) : QVariant(),
            a.articoli.empty() ? QVariant() : QVariant(impaccaArticoli(a.articoli)),
            a.identita.empty() ? QVariant() : QVariant(impaccaIdentita(a.identita)),
            a.testi.empty() ? QVariant() : QVariant(impaccaTesti(a.testi)),
            a.testi.empty() ? QVariant() : QVariant(a.testi.front()),
            a.ultima ? QVariant(*a.ultima) : QVariant()};
}

QString parametri()
{
    // One more than the commas: 12 commas in colonne give 13 placeholders.
    return QStringList(colonne.count(u',') + 1, QStringLiteral("?")).join(QStringLiteral(", "));
}

std::optional<Acquisizione> daImprontaVecchia(const QString &impronta)
{
    if (!impronta.startsWith(letture))
        return std::nullopt;
    // Searched from past the prefix, which ends in a colon of its own.
    const qsizetype colon = impronta.indexOf(u':', letture.size());
    if (colon < 0)
        return std::nullopt;
    bool ok = false;
    Acquisizione a;
    a.tipo = letture;
    a.sinistra = impronta.mid(letture.size(), colon - letture.size()).toInt(&ok);
    const QByteArray packed = QByteArray::fromBase64(impronta.mid(colon + 1).toLatin1());
    // A size that is not a multiple of 8 is refused here, since spacchetta would silently shorten
    // it.
    if (!ok || packed.isEmpty() || packed.size() % 8 != 0)
        return std::nullopt;
    a.chiavi = spacchetta(std::string_view(packed.constData(), size_t(packed.size())));
    a.nellOrdine.assign(a.chiavi.size(), true);
    // That version kept nothing of a cut last reading: it may have been one.
    a.tronca = std::nullopt;
    return a;
}

} // namespace fogliimportati
