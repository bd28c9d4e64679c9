#pragma once

#include <QByteArray>
#include <QList>

// Archives written byte by byte from their formats, as the distributor's tools write them, for
// tests of what the program unpacks.
namespace archivefiles {

quint32 crc32(const QByteArray &data);

struct Entry
{
    QByteArray name;
    QByteArray content;
    QByteArray hardLinkTo; // RAR 5 only: the entry is a hard link to this path
    bool damaged = false;  // one data byte flipped after its checksum was taken
    bool folder = false;   // a folder of that name (no content, no checksum)
    QByteArray copyOf;     // RAR 5 only: a "file copy" of this entry (no data of its own)
};

// A RAR (format 2.9/4) archive of stored files, as WinRAR writes one with "-m0".
QByteArray rar4(const QList<Entry> &entries);
// A RAR 5 archive of stored files.
QByteArray rar5(const QList<Entry> &entries);
// A zip whose one deflated entry unpacks to `size` zero bytes (1 + a multiple of 258). An honest
// one states that size; the other states its packed size, as a bomb made to pass a check does.
QByteArray zipOfZeros(const QByteArray &name, qint64 size, bool honest);

} // namespace archivefiles
