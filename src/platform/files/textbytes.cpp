#include "platform/files/textbytes.h"

#include <array>
#include <cstring>

namespace textfile {

namespace {

// Code points of the bytes 0x80-0x9F. The five bytes Windows leaves undefined map to the C1
// control of the same value, so that they come back unchanged.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char encode(char32_t code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return char(code);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == code)
            return char(0x80 + i);
    }
    return '?';
}

} // namespace

QByteArray toCp1252(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        char32_t code = c.unicode();
        // A character outside the basic plane is one '?', not two.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(c, text.at(i + 1));
            ++i;
        }
        bytes.append(encode(code));
    }
    return bytes;
}

QString fromCp1252(QByteArrayView bytes)
{
    // The code page differs from Latin-1 only in 0x80-0x9F: text without those bytes (most of it)
    // takes Latin-1's fast decoding, and the others are put right after it.
    QString text = QString::fromLatin1(bytes);
    const char *p = bytes.data();
    const qsizetype n = bytes.size();
    QChar *out = text.data();
    for (qsizetype i = 0; i < n;) {
        // ASCII, eight bytes at a time.
        quint64 word = 0;
        if (i + 8 <= n && (std::memcpy(&word, p + i, 8), (word & 0x8080808080808080ULL) == 0)) {
            i += 8;
            continue;
        }
        const auto value = static_cast<unsigned char>(p[i]);
        if (value >= 0x80 && value <= 0x9F)
            out[i] = QChar(kHighControls[value - 0x80]);
        ++i;
    }
    return text;
}

qsizetype textSize(const QByteArray &bytes)
{
    qsizetype size = bytes.size();
    while (size > 0 && (bytes.at(size - 1) == '\x1A' || bytes.at(size - 1) == '\0'))
        --size;
    return size;
}

QByteArrayView textBody(const QByteArray &bytes)
{
    QByteArrayView text = QByteArrayView(bytes).first(textSize(bytes));
    while (text.startsWith(utf8Mark))
        text = text.sliced(utf8Mark.size());
    return text;
}

qsizetype lineEnd(QByteArrayView text, qsizetype from)
{
    const char *p = text.data();
    const qsizetype n = text.size();
    while (from < n && p[from] != '\r' && p[from] != '\n')
        ++from;
    return from;
}

qsizetype afterLineEnd(QByteArrayView text, qsizetype at)
{
    if (at >= text.size())
        return at;
    const bool cr = text.at(at) == '\r';
    ++at;
    if (cr && at < text.size() && text.at(at) == '\n')
        ++at;
    return at;
}

} // namespace textfile
