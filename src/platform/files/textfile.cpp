#include "platform/files/textfile.h"

#include "platform/files/fileops.h"

#include <algorithm>
#include <array>
#include <QDir>
#include <QStringDecoder>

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

const QByteArrayView utf8Mark("\xEF\xBB\xBF");

bool validUtf8(QByteArrayView bytes)
{
    // The decoder works when its result is taken: only then does it tell an error. Stateless, a
    // sequence cut by the end of the file is an error too (a code-page letter as the last byte).
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return !utf8.hasError();
}

bool allBelow128(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

// A UTF-16 text without its mark: most letters have a NUL byte beside them, always on the same
// side (a letter beyond Latin-1, such as "€", has none).
bool nulBesideTheLetters(QByteArrayView bytes)
{
    const qsizetype n = std::min<qsizetype>(bytes.size(), 256) & ~qsizetype(1);
    if (n < 4)
        return false;
    qsizetype even = 0;
    qsizetype odd = 0;
    for (qsizetype i = 0; i < n; ++i) {
        if (bytes.at(i) == '\0')
            ++(i % 2 == 0 ? even : odd);
    }
    const qsizetype pairs = n / 2;
    const auto beside = [pairs](qsizetype nuls, qsizetype others) {
        return nuls * 2 >= pairs && others * 16 <= pairs;
    };
    return beside(even, odd) || beside(odd, even);
}

bool utf16Marked(QByteArrayView bytes)
{
    return bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || nulBesideTheLetters(bytes);
}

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

// A character no shop's file holds (U+0180 to U+07FF): an accented capital of the code page
// followed by a sign makes one ("È" and a non-breaking blank).
bool foreignToShopText(char32_t code)
{
    return code >= 0x180 && code < 0x800;
}

// How a text between line ends reads as UTF-8.
struct Utf8Scan
{
    bool invalid = false;   // bytes that no UTF-8 sequence explains
    bool plausible = false; // a sequence of a letter or sign that a shop's file may hold
    bool unlikely = false;  // a sequence of a character that it never holds
    qsizetype cutFrom = -1; // a sequence begun but cut by the end of the text
};

Utf8Scan scanUtf8(QByteArrayView bytes)
{
    Utf8Scan s;
    for (qsizetype i = 0; i < bytes.size();) {
        const Sequence q = sequenceAt(bytes, i);
        switch (q.kind) {
        case Sequence::Kind::Ascii:
            break;
        case Sequence::Kind::Valid:
            (foreignToShopText(q.code) ? s.unlikely : s.plausible) = true;
            break;
        case Sequence::Kind::Cut:
            s.cutFrom = i;
            break;
        case Sequence::Kind::Invalid:
            s.invalid = true;
            break;
        }
        i += q.length;
    }
    return s;
}

// Fields are taken by position in characters: a character beyond the basic plane (two UTF-16
// units) becomes one replacement character, so that the fields after it stay in place.
QString oneUnitPerCharacter(QString text)
{
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate())
            text.replace(i, 2, QChar(QChar::ReplacementCharacter));
    }
    return text;
}

// How one text between line ends of a reading file is read. A file that is UTF-8 as a whole, or
// the code page as a whole, reads every text so; a file joined from both decides for each one.
enum class PieceKind
{
    Cp1252,
    Utf8,
    Both // UTF-8 and the code page in one text: no reading keeps its fields in place
};

struct Piece
{
    PieceKind kind = PieceKind::Cp1252;
    qsizetype cutFrom = -1; // UTF-8 cut by the end of the file: one replacement character
};

// `last`: the text ends the file, so that only there a sequence can be cut by a transfer.
Piece pieceOf(QByteArrayView bytes, textfile::ReadingEncoding encoding, bool marked, bool last)
{
    using textfile::ReadingEncoding;
    if (encoding == ReadingEncoding::Cp1252 || encoding == ReadingEncoding::Utf16)
        return {};
    Utf8Scan s = scanUtf8(bytes);
    // Before a line end a lead byte is a letter of the code page ("CAFFÈ" at the end of a line).
    if (s.cutFrom >= 0 && !last) {
        s.cutFrom = -1;
        s.invalid = true;
    }
    if (encoding == ReadingEncoding::Utf8)
        return {PieceKind::Utf8, s.cutFrom};
    if (s.plausible && s.invalid)
        return {PieceKind::Both};
    // A text whose last character a cut took is UTF-8 when the rest of it, or the file's mark,
    // says so; either way the fields before it keep their places.
    if (s.plausible || (marked && s.cutFrom >= 0 && !s.invalid && !s.unlikely))
        return {PieceKind::Utf8, s.cutFrom};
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
        text += q.kind == Sequence::Kind::Valid && !foreignToShopText(q.code)
                    ? oneUnitPerCharacter(QString::fromUtf8(part))
                    : textfile::fromCp1252(part.toByteArray());
        i += q.length;
    }
    return text;
}

QString decodePiece(QByteArrayView bytes, const Piece &piece, bool *both)
{
    switch (piece.kind) {
    case PieceKind::Cp1252:
        return textfile::fromCp1252(bytes.toByteArray());
    case PieceKind::Utf8:
        if (piece.cutFrom >= 0)
            return oneUnitPerCharacter(QString::fromUtf8(bytes.first(piece.cutFrom))) +
                   QChar(QChar::ReplacementCharacter);
        return oneUnitPerCharacter(QString::fromUtf8(bytes));
    case PieceKind::Both:
        *both = true;
        return shownBoth(bytes);
    }
    return {};
}

// Calls piece(text, end) for every text of the body between line ends, end the line-end byte
// after it (0 after the last).
template <typename F> void forEachPiece(QByteArrayView body, F piece)
{
    qsizetype from = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        if (body.at(i) == '\r' || body.at(i) == '\n') {
            piece(body.sliced(from, i - from), body.at(i));
            from = i + 1;
        }
    }
    piece(body.sliced(from), '\0');
}

QStringList remainingLines(TextFileReader &reader)
{
    QStringList lines;
    QString line;
    while (reader.readLine(line))
        lines << line;
    return lines;
}

} // namespace

namespace textfile {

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

QString fromCp1252(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        text.append(value >= 0x80 && value <= 0x9F ? QChar(kHighControls[value - 0x80]) : QChar(value));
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

QString unicodeEncoding(const QByteArray &file)
{
    const QByteArrayView bytes = QByteArrayView(file).first(textSize(file));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QStringLiteral("UTF-8");
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") || bytes.contains('\0'))
        return QStringLiteral("UTF-16");
    if (allBelow128(bytes))
        return {};
    // Accented letters of the code page are single bytes that seldom form valid UTF-8.
    return validUtf8(bytes) ? QStringLiteral("UTF-8") : QString();
}

ReadingEncoding readingEncoding(const QByteArray &file)
{
    const QByteArrayView whole = QByteArrayView(file).first(textSize(file));
    const QByteArrayView body = textBody(file);
    // A UTF-16 file saved with a UTF-8 mark in front is UTF-16 all the same.
    if (utf16Marked(whole) || utf16Marked(body))
        return ReadingEncoding::Utf16;
    const Utf8Scan s = scanUtf8(body);
    // A mark before text that is no UTF-8 (a code-page file saved once by another program) keeps
    // the code page: decoding it as UTF-8 would lose its accents. A sequence cut by the end of the
    // file (an interrupted transfer) does not make a UTF-8 file another one.
    // A character no shop's file holds tells UTF-8 only in a file that is UTF-8 throughout.
    if (!s.invalid && (whole.startsWith(utf8Mark) || s.plausible || (s.unlikely && s.cutFrom < 0)))
        return ReadingEncoding::Utf8;
    return s.plausible ? ReadingEncoding::Mixed : ReadingEncoding::Cp1252;
}

QByteArray readingAsUtf8(const QByteArray &file)
{
    const ReadingEncoding encoding = readingEncoding(file);
    const bool marked = file.startsWith(utf8Mark);
    QByteArray out;
    forEachPiece(textBody(file), [&](QByteArrayView bytes, char end) {
        const Piece piece = pieceOf(bytes, encoding, marked, end == '\0');
        if (piece.kind == PieceKind::Cp1252)
            out += fromCp1252(bytes.toByteArray()).toUtf8();
        else if (piece.cutFrom >= 0)
            out += bytes.first(piece.cutFrom).toByteArray() + "\xEF\xBF\xBD";
        else
            out += bytes; // UTF-8 already, or both encodings: the import lists it
        if (end != '\0')
            out += end;
    });
    return out;
}

ReadingText readReadingFile(const QString &localPath, bool loneLfInLine)
{
    TextFileReader reader;
    reader.setReadingFile(true);
    reader.setLoneLfInLine(loneLfInLine);
    ReadingText text;
    text.readable = reader.open(localPath);
    text.encoding = reader.encoding();
    QString line;
    while (reader.readLine(line)) {
        text.lines << line;
        if (reader.lineInBothEncodings())
            text.bothEncodings.push_back(reader.lineNumber());
    }
    return text;
}

QString utf16Refused(const QString &localPath)
{
    return QStringLiteral("il file %1è scritto in UTF-16, che non si può leggere: va salvato in UTF-8 o in "
                          "Windows-1252 (ANSI)")
        .arg(localPath.isEmpty() ? QString() : QDir::toNativeSeparators(localPath) + u' ');
}

QString bothEncodingsRefused(const ReadingText &text, const QString &localPath)
{
    QStringList lines;
    for (const int line : text.bothEncodings)
        lines << QString::number(line);
    return QStringLiteral(
               "il file %1 ha righe con testo in due codifiche (UTF-8 e Windows-1252) nella stessa "
               "riga, i cui campi non si possono leggere al loro posto: riga %2")
        .arg(QDir::toNativeSeparators(localPath), lines.join(QStringLiteral(", ")));
}

QStringList readLines(const QString &localPath, bool *ok)
{
    TextFileReader reader;
    const bool opened = reader.open(localPath);
    if (ok)
        *ok = opened;
    return remainingLines(reader);
}

bool writeLines(const QString &localPath, const QStringList &lines, QString *error)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += toCp1252(line) + "\r\n";
    return files::writeWhole(localPath, bytes, error);
}

} // namespace textfile

bool TextFileReader::open(const QString &localPath)
{
    close();
    m_file.setFileName(localPath);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    // Reading files are small; holding the whole file lets the caller delete it while reading.
    m_buffer = m_file.readAll();
    const bool ok = m_file.error() == QFileDevice::NoError;
    m_file.close();
    if (!ok)
        m_buffer.clear();
    m_encoding = m_readingFile ? textfile::readingEncoding(m_buffer) : textfile::ReadingEncoding::Cp1252;
    m_marked = m_buffer.startsWith(utf8Mark);
    if (m_encoding == textfile::ReadingEncoding::Utf16)
        m_buffer.clear();
    // Byte-order marks and end padding are no text of the first or the last line.
    m_buffer = textfile::textBody(m_buffer).toByteArray();
    return ok;
}

bool TextFileReader::atEnd() const
{
    return m_pos >= m_buffer.size();
}

bool TextFileReader::readLine(QString &line)
{
    if (atEnd())
        return false;
    qsizetype end = m_pos;
    while (end < m_buffer.size()) {
        const char c = m_buffer.at(end);
        if (c == '\r' || (c == '\n' && !m_loneLfInLine))
            break;
        ++end;
    }
    // Each text between line ends by its own reading: a lone LF kept in the line ends one too.
    line.clear();
    m_both = false;
    forEachPiece(QByteArrayView(m_buffer).sliced(m_pos, end - m_pos), [&](QByteArrayView bytes, char lf) {
        const bool last = bytes.data() + bytes.size() == m_buffer.constData() + m_buffer.size();
        line += decodePiece(bytes, pieceOf(bytes, m_encoding, m_marked, last), &m_both);
        if (lf != '\0')
            line += QChar(u'\n');
    });
    m_pos = end;
    if (m_pos < m_buffer.size()) {
        const bool cr = m_buffer.at(m_pos) == '\r';
        ++m_pos;
        if (cr && m_pos < m_buffer.size() && m_buffer.at(m_pos) == '\n')
            ++m_pos;
    }
    ++m_line;
    return true;
}

void TextFileReader::close()
{
    m_file.close();
    m_buffer.clear();
    m_pos = 0;
    m_line = 0;
    m_encoding = textfile::ReadingEncoding::Cp1252;
    m_marked = false;
    m_both = false;
}

bool TextFileWriter::open(const QString &localPath, bool append)
{
    m_file.close();
    m_file.setFileName(localPath);
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate);
    return m_file.open(mode);
}

bool TextFileWriter::writeLine(const QString &line)
{
    return write(line + QStringLiteral("\r\n"));
}

bool TextFileWriter::write(const QString &text)
{
    if (!m_file.isOpen())
        return false;
    const QByteArray bytes = textfile::toCp1252(text);
    return m_file.write(bytes) == bytes.size();
}

bool TextFileWriter::close()
{
    if (!m_file.isOpen())
        return false;
    const bool flushed = m_file.flush();
    m_file.close();
    return flushed && m_file.error() == QFileDevice::NoError;
}

namespace textfile {

QString codificaUnicode(const QString &localPath)
{
    QFile f(localPath);
    return f.open(QIODevice::ReadOnly) ? unicodeEncoding(f.readAll()) : QString();
}

} // namespace textfile
