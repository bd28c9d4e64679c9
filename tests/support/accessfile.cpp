/*
 * Builds in memory a small Jet 4 database of six 4096-byte pages that holds one table and its
 * rows. Each value is turned into column bytes and each row into a record; the records are packed
 * into a data page, while a separate page describes the columns. The pages refer to each other by
 * number, so the numbers in database() must agree: the catalogue row gives the table's definition
 * page, a data page names its definition, and the usage maps name the data page. Nothing spills
 * over to another page, so the definition and the rows must each fit in one.
 */
#include "support/accessfile.h"

#include <array>
#include <cstring>
#include <QtEndian>

namespace accessfile {

namespace {

constexpr int pageSize = 4096;

// The column types of the format.
enum Type : quint8
{
    Int = 0x03,
    LongInt = 0x04,
    Money = 0x05,
    DoubleType = 0x07,
    TextType = 0x0A,
    Ole = 0x0C,
    Numeric = 0x10
};

// One column as both row() and tdefPage() read it; the two must be given the same list, since the
// definition's offsets describe the rows' bytes.
struct Def
{
    QString name;
    quint8 type;
    int size; // bytes of a fixed column, most bytes of a variable one
    int scale = 0;
    bool fixed() const { return type != TextType && type != Ole; }
};

// A window on one page that writes at offsets from the page's start, with no bounds check. It
// keeps a raw pointer into the array, so the array must outlive it and not be resized meanwhile.
class Page
{
public:
    explicit Page(QByteArray &bytes, int number) : m_at(bytes.data() + qsizetype(number) * pageSize) {}
    void u8(int at, quint8 v) { m_at[at] = char(v); }
    void u16(int at, quint16 v) { qToLittleEndian(v, m_at + at); }
    void u32(int at, quint32 v) { qToLittleEndian(v, m_at + at); }
    void bytes(int at, const QByteArray &b) { std::memcpy(m_at + at, b.constData(), size_t(b.size())); }

private:
    char *m_at;
};

// The header's own cipher: RC4 with the format's fixed key.
QByteArray rc4(const QByteArray &data)
{
    const std::array<quint8, 4> key{0xc7, 0xda, 0x39, 0x6b};
    std::array<quint8, 256> s{};
    for (int i = 0; i < 256; ++i)
        s[size_t(i)] = quint8(i);
    // The key schedule: the four key bytes are repeated over the 256 steps.
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[size_t(i)] + key[size_t(i % 4)]) & 255;
        std::swap(s[size_t(i)], s[size_t(j)]);
    }
    QByteArray out = data;
    for (int n = 0, i = 0, j = 0; n < out.size(); ++n) {
        i = (i + 1) & 255;
        j = (j + s[size_t(i)]) & 255;
        std::swap(s[size_t(i)], s[size_t(j)]);
        out[n] = char(quint8(out[n]) ^ s[size_t((s[size_t(i)] + s[size_t(j)]) & 255)]);
    }
    return out;
}

QByteArray ucs2(const QString &text)
{
    QByteArray out;
    for (const QChar c : text) {
        out += char(c.unicode() & 0xff);
        out += char(c.unicode() >> 8);
    }
    return out;
}

// A decimal text as a whole number of 10^-scale units ("258.5" at scale 4: 2585000).
qint64 scaled(const QString &text, int scale)
{
    const QString t = text.trimmed();
    const bool negative = t.startsWith(u'-');
    // The sign is set aside first, so "-0.5" keeps it although its whole part is 0.
    const QString digits = negative ? t.mid(1) : t;
    const qsizetype point = digits.indexOf(u'.');
    const QString whole = point < 0 ? digits : digits.left(point);
    // A short fraction is padded with zeros and a long one is cut below, not rounded: at scale 4,
    // "1.23456" gives 12345.
    const QString fraction = (point < 0 ? QString() : digits.mid(point + 1)).leftJustified(scale, u'0');
    const qint64 value = (whole + fraction.left(scale)).toLongLong();
    return negative ? -value : value;
}

// A value as its column stores it.
QByteArray stored(const Def &d, const QVariant &value)
{
    // Fixed columns get their full width in zeros, which the cases below write into; variable ones
    // start empty and grow.
    QByteArray out(d.fixed() ? d.size : 0, '\0');
    const QString text = value.toString();
    switch (d.type) {
    case Int:
        qToLittleEndian(qint16(text.toInt()), out.data());
        break;
    case LongInt:
        qToLittleEndian(qint32(text.toLong()), out.data());
        break;
    case Money:
        qToLittleEndian(scaled(text, 4), out.data());
        break;
    case DoubleType:
        qToLittleEndian(text.toDouble(), out.data());
        break;
    case Numeric: {
        // A sign byte, then the magnitude as four 32-bit words, the most significant first.
        const qint64 v = scaled(text, d.scale);
        out[0] = v < 0 ? char(0x80) : char(0);
        const quint64 magnitude = quint64(v < 0 ? -v : v);
        // A qint64 fills only the two low words, at 9 and 13; those at 1 and 5 stay zero. Each
        // word is itself little-endian.
        qToLittleEndian(quint32(magnitude >> 32), out.data() + 9);
        qToLittleEndian(quint32(magnitude), out.data() + 13);
        break;
    }
    case TextType:
        out = ucs2(text);
        break;
    default:
        break;
    }
    return out;
}

// A row as the format stores it: the column count, the fixed columns, the variable ones, then
// backwards from the end the null mask, the count of variable columns and their offsets.
QByteArray row(const std::vector<Def> &defs, const std::vector<QVariant> &values)
{
    int fixedSize = 0;
    for (const Def &d : defs)
        if (d.fixed())
            fixedSize += d.size;
    QByteArray out(2 + fixedSize, '\0');
    qToLittleEndian(quint16(defs.size()), out.data());
    QByteArray mask((int(defs.size()) + 7) / 8, '\0');
    std::vector<quint16> offsets;
    int fixedAt = 2;
    for (size_t i = 0; i < defs.size(); ++i) {
        const Def &d = defs[i];
        const bool present = !values[i].isNull();
        // A set bit means the column has a value, column 0 being the lowest bit of the first byte.
        if (present)
            mask[int(i / 8)] = char(quint8(mask[int(i / 8)]) | (1 << (i % 8)));
        if (d.fixed()) {
            if (present)
                out.replace(fixedAt, d.size, stored(d, values[i]));
            // A null fixed column still takes its bytes, left at zero, so the later ones stay at
            // the offsets tdefPage() declares.
            fixedAt += d.size;
        } else {
            // Noted for a null column too: it then starts where the next begins, which makes its
            // length zero.
            offsets.push_back(quint16(out.size()));
            if (present)
                out += stored(d, values[i]);
        }
    }
    if (!offsets.empty()) {
        const auto put16 = [&out](quint16 v) {
            out += char(v & 0xff);
            out += char(v >> 8);
        };
        // Example: a catalogue row named "ABC" has 2 + 10 bytes before its text, so Name starts at
        // 12 and the null LvProp at 18. The trailer is 18, 18, 12, the count 2, then the mask
        // 0x0F.
        put16(quint16(out.size())); // the end of the variable columns
        for (auto it = offsets.rbegin(); it != offsets.rend(); ++it)
            put16(*it);
        put16(quint16(offsets.size()));
    }
    return out + mask;
}

// A data page of the rows, owned by the table defined at tdef.
void dataPage(QByteArray &file, int number, int tdef, const std::vector<QByteArray> &rows)
{
    Page p(file, number);
    p.u8(0, 0x01);
    p.u8(1, 0x01);
    p.u32(4, quint32(tdef));
    p.u16(12, quint16(rows.size()));
    int end = pageSize;
    for (size_t i = 0; i < rows.size(); ++i) {
        // Records stack down from the page's end while their offsets grow up from byte 14; a
        // record ends where the one before it starts.
        end -= int(rows[i].size());
        p.bytes(end, rows[i]);
        p.u16(14 + 2 * int(i), quint16(end));
    }
    // The free space between the two: four 64-byte maps leave 3840 - 14 - 8 = 3818.
    p.u16(2, quint16(end - 14 - 2 * int(rows.size())));
}

// A table definition: its columns, its row count, and where its usage maps are (rows of page 1).
void tdefPage(QByteArray &file, int number, bool system, const std::vector<Def> &defs, int rows, int mapRow)
{
    Page p(file, number);
    p.u8(0, 0x02);
    p.u8(1, 0x01);
    p.u32(16, quint32(rows));
    p.u8(40, system ? 0x53 : 0x4e);
    int vars = 0;
    for (const Def &d : defs)
        vars += d.fixed() ? 0 : 1;
    p.u16(41, quint16(defs.size()));
    p.u16(43, quint16(vars));
    p.u16(45, quint16(defs.size()));
    // A row pointer has the page in the upper bytes and the row in the lowest: row 2 of page 1 is
    // 0x102.
    p.u32(55, quint32(1 << 8 | mapRow));
    p.u32(59, quint32(1 << 8 | (mapRow + 1)));
    int at = 63;
    // Counted from after the row's two-byte column count, hence 0 here where row() starts at 2.
    int fixedAt = 0;
    int varIndex = 0;
    for (size_t i = 0; i < defs.size(); ++i) {
        const Def &d = defs[i];
        p.u8(at, d.type);
        p.u16(at + 5, quint16(i));
        // Numbers the variable columns alone, in the order in which row() collects their offsets.
        p.u16(at + 7, quint16(d.fixed() ? 0 : varIndex++));
        p.u16(at + 9, quint16(i));
        if (d.type == Numeric) {
            p.u8(at + 11, 18);
            p.u8(at + 12, quint8(d.scale));
        } else if (d.type == TextType) {
            p.u16(at + 11, 0x409);
            p.u8(at + 16, 0x01);
        }
        p.u8(at + 15, quint8((d.fixed() ? 0x01 : 0) | 0x02));
        p.u16(at + 21, quint16(d.fixed() ? fixedAt : 0));
        p.u16(at + 23, quint16(d.size));
        if (d.fixed())
            fixedAt += d.size;
        at += 25;
    }
    // The names follow all the 25-byte column entries, in the same order, each preceded by its
    // length in bytes, not characters.
    for (const Def &d : defs) {
        const QByteArray name = ucs2(d.name);
        p.u16(at, quint16(name.size()));
        p.bytes(at + 2, name);
        at += 2 + int(name.size());
    }
    p.u32(8, quint32(at - 8));
    p.u16(2, quint16(pageSize - at - 8));
}

// A usage map of one page: the map's kind (0: the bits here), its first page, then a bit per page.
QByteArray usageMap(int page)
{
    QByteArray map(64, '\0');
    // The bits start after the kind byte and the four-byte first page, which is 0: page 5 sets
    // 0x20 in byte 5.
    map[5 + page / 8] = char(1 << (page % 8));
    return map;
}

} // namespace

// Each row needs a value for every column, in column order; a null QVariant stores a null.
QByteArray database(const QString &table, const std::vector<Column> &columns, const std::vector<Row> &rows)
{
    // Page 0 the database, 1 the usage maps, 2 and 3 the catalogue's definition and rows, 4 and 5
    // the table's.
    QByteArray file(6 * pageSize, '\0');
    Page header(file, 0);
    header.u32(0, 0x100);
    header.bytes(4, QByteArrayLiteral("Standard Jet DB"));
    header.u32(0x14, 1); // Jet 4
    QByteArray plain(128, '\0');
    // The ciphered block starts at 0x18 of the page, so that is taken off the header offsets.
    qToLittleEndian(quint16(1252), plain.data() + 0x3c - 0x18);
    qToLittleEndian(quint32(0x409), plain.data() + 0x6e - 0x18);
    header.bytes(0x18, rc4(plain));

    // Two maps for each table, both naming its single data page: rows 0 and 1 for the catalogue, 2
    // and 3 for the table.
    dataPage(file, 1, 0, {usageMap(3), usageMap(3), usageMap(5), usageMap(5)});

    const std::vector<Def> catalogue{{QStringLiteral("Id"), LongInt, 4},
                                     {QStringLiteral("Type"), Int, 2},
                                     {QStringLiteral("Flags"), LongInt, 4},
                                     {QStringLiteral("Name"), TextType, 510},
                                     {QStringLiteral("LvProp"), Ole, 0}};
    tdefPage(file, 2, true, catalogue, 1, 0);
    // The Id, 4, is the page of the table's definition, written below.
    dataPage(file, 3, 2, {row(catalogue, {4, 1, 0, table, QVariant()})});

    std::vector<Def> defs;
    for (const Column &c : columns) {
        switch (c.kind) {
        case Kind::Text:
            defs.push_back({c.name, TextType, 510});
            break;
        case Kind::Long:
            defs.push_back({c.name, LongInt, 4});
            break;
        case Kind::Double:
            defs.push_back({c.name, DoubleType, 8});
            break;
        case Kind::Currency:
            defs.push_back({c.name, Money, 8});
            break;
        case Kind::Decimal:
            defs.push_back({c.name, Numeric, 17, c.scale});
            break;
        }
    }
    std::vector<QByteArray> stored;
    for (const Row &r : rows)
        stored.push_back(row(defs, r));
    tdefPage(file, 4, false, defs, int(rows.size()), 2);
    dataPage(file, 5, 4, stored);
    return file;
}

} // namespace accessfile
