#include "platform/files/codepage.h"

#include "platform/files/textbytes.h"

#include <algorithm>
#include <cstring>

namespace textfile {

namespace {

// A sequence of UTF-8 bytes at a place of a text.
struct Sequence
{
    enum class Kind
    {
        Ascii,
        Valid,  // a well-formed sequence beyond ASCII
        Cut,    // begun well but cut by the end of the text
        Invalid // bytes that no UTF-8 sequence explains
    };
    Kind kind = Kind::Ascii;
    qsizetype length = 1; // the bytes it takes
    char32_t code = 0;    // the character of a valid sequence
};

Sequence sequenceAt(QByteArrayView bytes, qsizetype i)
{
    const auto lead = uchar(bytes.at(i));
    if (lead < 0x80)
        return {Sequence::Kind::Ascii, 1, lead};
    // The length and the range of the second byte: no overlong form, no surrogate, nothing past
    // U+10FFFF.
    qsizetype length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : low;
        high = lead == 0xED ? 0x9F : high;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : low;
        high = lead == 0xF4 ? 0x8F : high;
    }
    if (length == 0)
        return {Sequence::Kind::Invalid, 1};
    char32_t code = lead & (0x7F >> length);
    qsizetype k = 1;
    for (; k < length && i + k < bytes.size(); ++k) {
        const auto c = uchar(bytes.at(i + k));
        if (c < (k == 1 ? low : 0x80) || c > (k == 1 ? high : 0xBF))
            return {Sequence::Kind::Invalid, k};
        code = (code << 6) | (c & 0x3F);
    }
    if (k < length)
        return {Sequence::Kind::Cut, k};
    return {Sequence::Kind::Valid, length, code};
}

// A character a shop's file may hold: the letters and signs of U+0080 to U+017F (the code page's
// and those of the languages beside Italian), the punctuation, currency and letter-like signs of
// U+2000 to U+214F (the code page's quotes, dashes, "€" and "™"), and what a UTF-8 file itself may
// carry (a mark inside it, the replacement character). Any other is what code-page text reads as
// when its bytes happen to be valid UTF-8: an accented capital before a sign ("È€", C8 80: U+0200),
// an accented small letter before two signs ("è", a no-break space and "€", E8 A0 80: U+8800).
bool shopCharacter(char32_t code)
{
    return code < 0x180 || (code >= 0x2000 && code < 0x2150) || code == 0xFEFF || code == 0xFFFD;
}

// How a text between line ends reads as UTF-8.
struct Utf8Scan
{
    bool invalid = false;   // bytes that no UTF-8 sequence explains
    bool plausible = false; // a sequence of a letter or sign that a shop's file may hold
    bool unlikely = false;  // a sequence of a character that it never holds
    qsizetype cutFrom = -1; // a sequence begun but cut by the end of the text
};

// The place of the first byte beyond ASCII at or after `i`: eight bytes are looked at together,
// since most of a shop's text is ASCII.
qsizetype nextHighByte(QByteArrayView bytes, qsizetype i)
{
    const char *p = bytes.data();
    const qsizetype n = bytes.size();
    constexpr quint64 high = 0x8080808080808080ULL;
    for (; i + 16 <= n; i += 16) {
        quint64 a, b;
        std::memcpy(&a, p + i, 8);
        std::memcpy(&b, p + i + 8, 8);
        if ((a | b) & high)
            break;
    }
    while (i < n && uchar(p[i]) < 0x80)
        ++i;
    return i;
}

// `untilMixed`: stops once the text is known to hold both valid and invalid UTF-8.
Utf8Scan scanUtf8(QByteArrayView bytes, bool untilMixed = false)
{
    Utf8Scan s;
    for (qsizetype i = nextHighByte(bytes, 0); i < bytes.size(); i = nextHighByte(bytes, i)) {
        const Sequence q = sequenceAt(bytes, i);
        switch (q.kind) {
        case Sequence::Kind::Ascii:
            break;
        case Sequence::Kind::Valid:
            (shopCharacter(q.code) ? s.plausible : s.unlikely) = true;
            break;
        case Sequence::Kind::Cut:
            s.cutFrom = i;
            break;
        case Sequence::Kind::Invalid:
            s.invalid = true;
            break;
        }
        if (untilMixed && s.invalid && s.plausible)
            break;
        i += q.length;
    }
    return s;
}

// Where the last character of a UTF-8 text is cut by its end, or -1: only a sequence begun in its
// last three bytes can be.
qsizetype cutAtTheEnd(QByteArrayView bytes)
{
    for (qsizetype k = 1; k <= 3 && k <= bytes.size(); ++k) {
        const auto c = uchar(bytes.at(bytes.size() - k));
        if (c < 0x80 || c >= 0xC0) // not a continuation: the last sequence begins here
            return sequenceAt(bytes, bytes.size() - k).kind == Sequence::Kind::Cut ? bytes.size() - k : -1;
    }
    return -1;
}

// A wide encoding and its byte order.
struct Wide
{
    Encoding encoding = Encoding::Cp1252;
    bool bigEndian = false;
};

// UTF-32 or UTF-16 by the mark or, without one, by the NUL bytes beside the letters: in UTF-32
// every character takes four bytes, its last two (LE) or first two (BE) zero; in UTF-16 most
// letters have a NUL on the same side and hardly any on the other. Only the start of the text is
// looked at. A NUL among letters of the code page fits neither.
Wide wideEncoding(QByteArrayView text)
{
    if (text.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)))
        return {Encoding::Utf32, false};
    if (text.startsWith(QByteArrayView("\0\0\xFE\xFF", 4)))
        return {Encoding::Utf32, true};
    if (text.startsWith("\xFF\xFE"))
        return {Encoding::Utf16, false};
    if (text.startsWith("\xFE\xFF"))
        return {Encoding::Utf16, true};
    const QByteArrayView sample = text.first(std::min<qsizetype>(text.size(), 4096));
    const auto at = [&sample](qsizetype i) { return uchar(sample.at(i)); };
    // UTF-32: each group of four a code point, most of them letters of the basic plane (not NUL,
    // their two high bytes zero): four bytes of text with a NUL among them ("a", CR LF, NUL) are
    // no character of a shop's file.
    const qsizetype groups = sample.size() / 4;
    for (const bool little : {true, false}) {
        qsizetype letters = 0, codePoints = 0;
        for (qsizetype g = 0; g < groups; ++g) {
            const qsizetype b = g * 4;
            const uint value = little ? at(b) | at(b + 1) << 8 | at(b + 2) << 16 | uint(at(b + 3)) << 24
                                      : at(b + 3) | at(b + 2) << 8 | at(b + 1) << 16 | uint(at(b)) << 24;
            codePoints += value <= 0x10FFFF;
            letters += value != 0 && value <= 0xFFFF;
        }
        if (groups >= 1 && codePoints == groups && letters * 2 > groups)
            return {Encoding::Utf32, !little};
    }
    // UTF-16: a NUL beside most letters, always on the same side.
    const qsizetype pairs = sample.size() / 2;
    qsizetype nulFirst = 0, nulSecond = 0;
    for (qsizetype p = 0; p < pairs; ++p) {
        const bool first = at(2 * p) == 0, second = at(2 * p + 1) == 0;
        nulFirst += first && !second;
        nulSecond += second && !first;
    }
    const auto beside = [pairs](qsizetype one, qsizetype other) {
        return one >= 2 && one * 2 >= pairs && other * 16 <= pairs;
    };
    if (beside(nulFirst, nulSecond))
        return {Encoding::Utf16, true};
    if (beside(nulSecond, nulFirst))
        return {Encoding::Utf16, false};
    return {};
}

// The wide encoding of a file, if it is in one: by its mark before the padding at its end is taken
// away (the mark of UTF-32 LE ends in two NUL bytes, all of a file that holds no more), then by its
// text, also behind a UTF-8 mark (a UTF-16 file saved with one in front is UTF-16 all the same).
Wide wideOf(const QByteArray &file)
{
    if (file.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)))
        return {Encoding::Utf32, false};
    for (const QByteArrayView text : {QByteArrayView(file).first(textSize(file)), textBody(file)})
        if (const Wide wide = wideEncoding(text); wide.encoding != Encoding::Cp1252)
            return wide;
    return {};
}

// A text of both encodings, as it can best be shown: its UTF-8 sequences as UTF-8, its other
// bytes in the code page.
QString shownBoth(QByteArrayView bytes)
{
    QString text;
    for (qsizetype i = 0; i < bytes.size();) {
        const Sequence q = sequenceAt(bytes, i);
        const QByteArrayView part = bytes.sliced(i, q.length);
        text += q.kind == Sequence::Kind::Valid && shopCharacter(q.code) ? QString::fromUtf8(part)
                                                                         : fromCp1252(part);
        i += q.length;
    }
    return text;
}

} // namespace

Encoding encodingOf(const QByteArray &file)
{
    if (const Wide wide = wideOf(file); wide.encoding != Encoding::Cp1252)
        return wide.encoding;
    const QByteArrayView whole = QByteArrayView(file).first(textSize(file));
    const QByteArrayView body = textBody(file);
    const Utf8Scan s = scanUtf8(body, true);
    // A mark before text that is no UTF-8 (a code-page file saved once by another program) keeps
    // the code page: decoding it as UTF-8 would lose its accents. A sequence cut by the end of the
    // file (an interrupted transfer) does not make a UTF-8 file another one.
    // A character no shop's file holds tells nothing: its bytes are letters and signs of the code
    // page ("CAFFÈ€", "è €"), so a file of no other such text is read in the code page, also when a
    // program put a mark in front of it.
    if (!s.invalid && (s.plausible || (whole.startsWith(utf8Mark) && !s.unlikely)))
        return Encoding::Utf8;
    return s.plausible ? Encoding::Mixed : Encoding::Cp1252;
}

bool bigEndian(const QByteArray &file)
{
    return wideOf(file).bigEndian;
}

Piece pieceOf(QByteArrayView bytes, Encoding encoding, bool marked, bool last)
{
    if (encoding != Encoding::Utf8 && encoding != Encoding::Mixed)
        return {};
    // The whole of a UTF-8 file decodes: only its last text can end inside a character.
    if (encoding == Encoding::Utf8)
        return {PieceKind::Utf8, last ? cutAtTheEnd(bytes) : -1};
    Utf8Scan s = scanUtf8(bytes);
    // Before a line end a lead byte is a letter of the code page ("CAFFÈ" at the end of a line).
    if (s.cutFrom >= 0 && !last) {
        s.cutFrom = -1;
        s.invalid = true;
    }
    if (s.plausible && s.invalid)
        return {PieceKind::Both};
    // A text whose last character a cut took is UTF-8 when the rest of it, or the file's mark,
    // says so; either way the fields before it keep their places.
    if (s.plausible || (marked && s.cutFrom >= 0 && !s.invalid && !s.unlikely))
        return {PieceKind::Utf8, s.cutFrom};
    return {};
}

QString decodePiece(QByteArrayView bytes, const Piece &piece)
{
    switch (piece.kind) {
    case PieceKind::Cp1252:
        return fromCp1252(bytes);
    case PieceKind::Utf8:
        if (piece.cutFrom >= 0)
            return QString::fromUtf8(bytes.first(piece.cutFrom)) + QChar(QChar::ReplacementCharacter);
        return QString::fromUtf8(bytes);
    case PieceKind::Both:
        return shownBoth(bytes);
    }
    return {};
}

QByteArray toCp1252AsRead(const QString &text)
{
    QByteArray bytes = toCp1252(text);
    for (qsizetype i = 0; i < bytes.size();) {
        const Sequence q = sequenceAt(bytes, i);
        if (q.kind == Sequence::Kind::Valid && shopCharacter(q.code)) {
            // The bytes after it are continuations, no sequence of their own.
            bytes[i++] = '?';
            continue;
        }
        i += q.length;
    }
    return bytes;
}

Utf8Lines utf8Lines(const QByteArray &file)
{
    Utf8Lines out;
    TextLines lines(file);
    if (lines.encoding() != Encoding::Utf8 && lines.encoding() != Encoding::Mixed)
        return out;
    for (TextLines::Line line; lines.next(line);) {
        if (line.piece.kind == PieceKind::Both)
            out.both.push_back(line.number);
        // Of a UTF-8 file every line decodes: those holding a shop's letter decided it.
        if (lines.encoding() == Encoding::Mixed ? line.piece.kind != PieceKind::Cp1252
                                                : scanUtf8(line.bytes).plausible)
            out.utf8.push_back(line.number);
    }
    out.byMark = lines.encoding() == Encoding::Utf8 && out.utf8.empty();
    return out;
}

TextLines::TextLines(const QByteArray &file)
    : m_text(textBody(file)), m_encoding(encodingOf(file)), m_marked(file.startsWith(utf8Mark))
{}

bool TextLines::next(Line &line)
{
    if (m_pos >= m_text.size())
        return false;
    const qsizetype end = lineEnd(m_text, m_pos);
    const qsizetype after = afterLineEnd(m_text, end);
    line.bytes = m_text.sliced(m_pos, end - m_pos);
    line.end = m_text.sliced(end, after - end);
    line.number = ++m_line;
    line.piece = pieceOf(line.bytes, m_encoding, m_marked, end == m_text.size());
    m_pos = after;
    return true;
}

} // namespace textfile
