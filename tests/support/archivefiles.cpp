#include "support/archivefiles.h"

namespace archivefiles {

namespace {

void put16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xFF)).append(char(v >> 8));
}
void put32(QByteArray &b, quint32 v)
{
    put16(b, quint16(v & 0xFFFF));
    put16(b, quint16(v >> 16));
}

QByteArray stored(const Entry &e)
{
    QByteArray data = e.content;
    if (e.damaged && !data.isEmpty())
        data[0] = char(data[0] ^ 1);
    return data;
}

// A RAR 4 block: header CRC over the rest of the header.
QByteArray block4(const QByteArray &afterCrc)
{
    QByteArray b;
    put16(b, quint16(crc32(afterCrc) & 0xFFFF));
    return b + afterCrc;
}

QByteArray vint(quint64 v)
{
    QByteArray out;
    do {
        const char low = char(v & 0x7F);
        v >>= 7;
        out.append(v ? char(low | 0x80) : low);
    } while (v);
    return out;
}

// A RAR 5 header: its CRC over the size and the header, the size, the header.
QByteArray header5(const QByteArray &header)
{
    const QByteArray sized = vint(quint64(header.size())) + header;
    QByteArray b;
    put32(b, crc32(sized));
    return b + sized;
}

// Bits of a deflate stream, first bit in the lowest place.
class Bits
{
public:
    void put(quint32 value, int count)
    {
        for (int i = 0; i < count; ++i)
            bit((value >> i) & 1);
    }
    // A Huffman code goes most significant bit first.
    void code(quint32 value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            bit((value >> i) & 1);
    }
    QByteArray bytes() const { return m_fill ? m_bytes + char(m_last) : m_bytes; }

private:
    void bit(quint32 b)
    {
        m_last |= uchar(b << m_fill);
        if (++m_fill == 8) {
            m_bytes.append(char(m_last));
            m_last = 0;
            m_fill = 0;
        }
    }
    QByteArray m_bytes;
    uchar m_last = 0;
    int m_fill = 0;
};

} // namespace

quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char byte : data) {
        crc ^= static_cast<quint8>(byte);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray rar4(const QList<Entry> &entries)
{
    QByteArray rar("Rar!\x1A\x07\x00", 7);
    QByteArray main;
    main.append(char(0x73));
    put16(main, 0);
    put16(main, 13);
    put16(main, 0);
    put32(main, 0);
    rar += block4(main);
    for (const Entry &e : entries) {
        QByteArray h;
        h.append(char(0x74));
        put16(h, e.folder ? 0x80E0 : 0x8000); // a folder's dictionary bits are all set
        put16(h, quint16(32 + e.name.size()));
        put32(h, quint32(e.content.size()));
        put32(h, quint32(e.content.size()));
        h.append(char(2)); // Windows
        put32(h, e.folder ? 0 : crc32(e.content));
        put32(h, 0x58650000); // 2024-03-05 as a DOS date
        h.append(char(20));
        h.append(char(0x30)); // stored
        put16(h, quint16(e.name.size()));
        put32(h, e.folder ? 0x10 : 0x20); // Windows attributes: a folder, a file to archive
        h += e.name;
        rar += block4(h) + stored(e);
    }
    QByteArray end;
    end.append(char(0x7B));
    put16(end, 0x4000);
    put16(end, 7);
    return rar + block4(end);
}

QByteArray rar5(const QList<Entry> &entries)
{
    QByteArray rar("Rar!\x1A\x07\x01\x00", 8);
    rar += header5(vint(1) + vint(0) + vint(0)); // main header, no flags
    for (const Entry &e : entries) {
        QByteArray extra;
        // File system redirection (record 5): a hard link (4) or a file copy (5) of the named file,
        // as WinRAR writes with -oh and -oi.
        const auto redirection = [&extra](quint64 type, const QByteArray &target) {
            const QByteArray record = vint(5) + vint(type) + vint(0) + vint(quint64(target.size())) + target;
            extra = vint(quint64(record.size())) + record;
        };
        if (!e.hardLinkTo.isEmpty())
            redirection(4, e.hardLinkTo);
        if (!e.copyOf.isEmpty())
            redirection(5, e.copyOf);
        QByteArray h = vint(2) + vint(extra.isEmpty() ? 0x2 : 0x3);
        if (!extra.isEmpty())
            h += vint(quint64(extra.size()));
        h += vint(quint64(e.content.size()));   // data size
        h += vint(e.folder ? 0x1 : 0x4);        // file flags: a folder, or a CRC follows
        h += vint(quint64(e.content.size()));   // unpacked size
        h += vint(e.folder ? 040755 : 0100644); // attributes
        if (!e.folder) {
            QByteArray crc;
            put32(crc, crc32(e.content));
            h += crc;
        }
        h += vint(0); // stored
        h += vint(1); // Unix
        h += vint(quint64(e.name.size())) + e.name + extra;
        rar += header5(h) + stored(e);
    }
    return rar + header5(vint(5) + vint(0) + vint(0));
}

QByteArray zipOfZeros(const QByteArray &name, qint64 size, bool honest)
{
    // One fixed-Huffman block: a literal 0, then matches of 258 bytes at distance 1.
    Bits bits;
    bits.put(1, 1); // last block
    bits.put(1, 2); // fixed codes
    bits.code(0x30, 8);
    for (qint64 done = 1; done + 258 <= size; done += 258) {
        bits.code(0xC5, 8); // length 258
        bits.code(0, 5);    // distance 1
    }
    bits.code(0, 7); // end of block
    const QByteArray data = bits.bytes();

    // The zero bytes' checksum is not worked out: the sizes alone are what the tests are about.
    const quint32 crc = 0;
    const auto stated = quint32(honest ? size : data.size());
    const auto header = [&](QByteArray &b) {
        put16(b, 0);
        put16(b, 8); // deflate
        put32(b, 0x58650000);
        put32(b, crc);
        put32(b, quint32(data.size()));
        put32(b, stated);
        put16(b, quint16(name.size()));
        put16(b, 0);
    };
    QByteArray zip;
    put32(zip, 0x04034B50);
    put16(zip, 20);
    header(zip);
    zip += name + data;
    const auto centralAt = quint32(zip.size());
    QByteArray central;
    put32(central, 0x02014B50);
    put16(central, 20);
    put16(central, 20);
    header(central);
    put16(central, 0);
    put16(central, 0);
    put16(central, 0);
    put32(central, 0);
    put32(central, 0);
    central += name;
    zip += central;
    put32(zip, 0x06054B50);
    put16(zip, 0);
    put16(zip, 0);
    put16(zip, 1);
    put16(zip, 1);
    put32(zip, quint32(central.size()));
    put32(zip, centralAt);
    put16(zip, 0);
    return zip;
}

} // namespace archivefiles
