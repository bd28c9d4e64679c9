#include "readings/readingtext.h"

#include "platform/files/readfile.h"
#include "platform/files/textfile.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QLocale>

namespace terminals {

namespace {

const QByteArrayView utf8Mark("\xEF\xBB\xBF");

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
Piece pieceOf(QByteArrayView bytes, ReadingEncoding encoding, bool marked, bool last)
{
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

QString codePageText(QByteArrayView bytes)
{
    return textfile::fromCp1252(bytes.toByteArray());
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
                    : codePageText(part);
        i += q.length;
    }
    return text;
}

QString decodePiece(QByteArrayView bytes, const Piece &piece, bool *both)
{
    switch (piece.kind) {
    case PieceKind::Cp1252:
        return codePageText(bytes);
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

// The lines of a reading file's body, each decoded as its encoding says.
class ReadingLineReader
{
public:
    ReadingLineReader(QByteArrayView body, ReadingEncoding encoding, bool marked, bool loneLfInLine)
        : m_body(body), m_encoding(encoding), m_marked(marked), m_loneLfInLine(loneLfInLine)
    {}

    // The next line without its end, and whether it holds both encodings; false at the end.
    bool next(QString &line, bool &both)
    {
        if (m_pos >= m_body.size())
            return false;
        qsizetype end = m_pos;
        while (end < m_body.size()) {
            const char c = m_body.at(end);
            if (c == '\r' || (c == '\n' && !m_loneLfInLine))
                break;
            ++end;
        }
        // Each text between line ends by its own reading: a lone LF kept in the line ends one too.
        line.clear();
        both = false;
        forEachPiece(m_body.sliced(m_pos, end - m_pos), [&](QByteArrayView bytes, char lf) {
            const bool last = bytes.data() + bytes.size() == m_body.data() + m_body.size();
            line += decodePiece(bytes, pieceOf(bytes, m_encoding, m_marked, last), &both);
            if (lf != '\0')
                line += QChar(u'\n');
        });
        m_pos = textfile::afterLineEnd(m_body, end);
        return true;
    }

private:
    QByteArrayView m_body;
    ReadingEncoding m_encoding;
    bool m_marked;
    bool m_loneLfInLine;
    qsizetype m_pos = 0;
};

QString readingFigure(qint64 value)
{
    return QLocale(QLocale::Italian).toString(value);
}

QString readingFileNamed(const QString &localPath)
{
    return localPath.isEmpty() ? QString() : QDir::toNativeSeparators(localPath) + u' ';
}

} // namespace

ReadingEncoding readingEncoding(const QByteArray &file)
{
    const QByteArrayView whole = QByteArrayView(file).first(textfile::textSize(file));
    const QByteArrayView body = textfile::textBody(file);
    // A UTF-16 file saved with a UTF-8 mark in front is UTF-16 all the same.
    if (utf16Marked(whole) || utf16Marked(body))
        return ReadingEncoding::Utf16;
    const Utf8Scan s = scanUtf8(body);
    // A mark before text that is no UTF-8 (a code-page file saved once by another program) keeps
    // the code page: decoding it as UTF-8 would lose its accents. A sequence cut by the end of the
    // file (an interrupted transfer) does not make a UTF-8 file another one.
    // A character no shop's file holds tells nothing: its two bytes are a capital of the code page
    // before a sign ("CAFFÈ€"), so a file of no other such text is read in the code page.
    if (!s.invalid && (whole.startsWith(utf8Mark) || s.plausible))
        return ReadingEncoding::Utf8;
    return s.plausible ? ReadingEncoding::Mixed : ReadingEncoding::Cp1252;
}

QByteArray readingAsUtf8(const QByteArray &file)
{
    const ReadingEncoding encoding = readingEncoding(file);
    const bool marked = file.startsWith(utf8Mark);
    QByteArray out;
    forEachPiece(textfile::textBody(file), [&](QByteArrayView bytes, char end) {
        const Piece piece = pieceOf(bytes, encoding, marked, end == '\0');
        if (piece.kind == PieceKind::Cp1252)
            out += codePageText(bytes).toUtf8();
        else if (piece.cutFrom >= 0)
            out += bytes.first(piece.cutFrom).toByteArray() + "\xEF\xBF\xBD";
        else
            out += bytes; // UTF-8 already, or both encodings: the import lists it
        if (end != '\0')
            out += end;
    });
    return out;
}

namespace {

// Reads the file's bytes up to the limit; `text` tells whether it could and its size. Memory is
// taken by the file's size, not by the limit.
QByteArray boundedBytes(const QString &localPath, ReadingText &text)
{
    QFile file;
    if (!files::openToRead(file, localPath))
        return {};
    // A file past the limit is refused by its size, unread; one that grows while it is read
    // (or a device without a size) by the bytes past the limit.
    text.size = file.size();
    QByteArray bytes;
    if (text.size <= maxReadingBytes) {
        bytes = file.read(text.size + 1);
        constexpr qint64 chunk = 64 * 1024;
        while (bytes.size() <= maxReadingBytes && file.error() == QFileDevice::NoError) {
            const QByteArray more = file.read(std::min(chunk, maxReadingBytes + 1 - bytes.size()));
            if (more.isEmpty())
                break;
            bytes += more;
        }
    }
    if (file.error() != QFileDevice::NoError)
        return {};
    text.readable = true;
    if (text.size > maxReadingBytes || bytes.size() > maxReadingBytes) {
        text.size = std::max<qint64>(text.size, bytes.size());
        text.refusal = ReadingText::Refusal::TooLarge;
        return {};
    }
    return bytes;
}

// The line (from 1) of a place in the text: the line ends before it counted as the reader counts
// them.
int lineAt(QByteArrayView body, qsizetype place, bool loneLfInLine)
{
    int line = 1;
    for (qsizetype i = 0; i < place; ++i) {
        const char c = body.at(i);
        if (c == '\r' || (c == '\n' && !loneLfInLine && (i == 0 || body.at(i - 1) != '\r')))
            ++line;
    }
    return line;
}

bool blankOrLineEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\x1A' || c == '\0';
}

// The text of the body up to its end: the first Ctrl-Z, when only blanks, line ends and padding
// follow it. Refuses the file (naming the line) for text after a Ctrl-Z or a NUL within the text.
QByteArrayView textUpToTheEnd(QByteArrayView body, bool loneLfInLine, ReadingText &text)
{
    const qsizetype end = body.indexOf('\x1A');
    if (end >= 0) {
        const QByteArrayView after = body.sliced(end);
        const auto more = std::find_if_not(after.begin(), after.end(), blankOrLineEnd);
        if (more != after.end()) {
            text.refusal = ReadingText::Refusal::AfterTheEnd;
            text.refusedLine = lineAt(body, end + (more - after.begin()), loneLfInLine);
            return {};
        }
        body = body.first(end);
    }
    if (const qsizetype nul = body.indexOf('\0'); nul >= 0) {
        text.refusal = ReadingText::Refusal::NotText;
        text.refusedLine = lineAt(body, nul, loneLfInLine);
        return {};
    }
    return body;
}

} // namespace

ReadingText readReadingFile(const QString &localPath, bool loneLfInLine)
{
    QByteArray bytes;
    return readReadingFile(localPath, bytes, loneLfInLine);
}

ReadingText readReadingFile(const QString &localPath, QByteArray &bytes, bool loneLfInLine)
{
    ReadingText text;
    bytes = boundedBytes(localPath, text);
    if (!text.readable || text.refusal != ReadingText::Refusal::None)
        return text;
    text.encoding = readingEncoding(bytes);
    if (text.encoding == ReadingEncoding::Utf16) {
        text.refusal = ReadingText::Refusal::Utf16;
        return text;
    }
    // Byte-order marks and end padding are no text of the first or the last line. A Ctrl-Z after
    // the last line says that its writer ended the file there.
    const QByteArrayView whole = textfile::textBody(bytes);
    const QByteArrayView body = textUpToTheEnd(whole, loneLfInLine, text);
    if (text.refusal != ReadingText::Refusal::None)
        return text;
    text.lastLineUnended = !body.isEmpty() && !body.endsWith('\r') && !body.endsWith('\n') &&
                           body.size() == whole.size() &&
                           !QByteArrayView(bytes).sliced(textfile::textSize(bytes)).contains('\x1A');
    ReadingLineReader reader(body, text.encoding, bytes.startsWith(utf8Mark), loneLfInLine);
    QString line;
    bool both = false;
    int readings = 0;
    while (reader.next(line, both)) {
        const bool blank = line.trimmed().isEmpty();
        if (text.lines.size() == maxReadingFileLines || (!blank && readings == maxReadingLines)) {
            text.refusal = text.lines.size() == maxReadingFileLines ? ReadingText::Refusal::TooManyRows
                                                                    : ReadingText::Refusal::TooManyLines;
            text.lines.clear();
            text.bothEncodings.clear();
            return text;
        }
        readings += blank ? 0 : 1;
        text.lines << line;
        if (both)
            text.bothEncodings.push_back(int(text.lines.size()));
    }
    return text;
}

bool readReadingBytes(const QString &localPath, QByteArray &bytes, QString *refused)
{
    ReadingText text;
    bytes = boundedBytes(localPath, text);
    if (refused)
        *refused = readingRefused(text, localPath);
    return text.readable && text.refusal == ReadingText::Refusal::None;
}

QString unendedLastLine(int line)
{
    return QStringLiteral(
               "Riga %1: l'ultima lettura non finisce con un a capo: il file può essere stato interrotto")
        .arg(line);
}

QString bothEncodingsReason()
{
    return QStringLiteral("testo in due codifiche, UTF-8 e Windows-1252, nella stessa riga");
}

QString readingRefused(const ReadingText &text, const QString &localPath)
{
    switch (text.refusal) {
    case ReadingText::Refusal::None:
        return {};
    case ReadingText::Refusal::Utf16:
        return QStringLiteral(
                   "il file %1è scritto in UTF-16, che non si può leggere: va salvato in UTF-8 o in "
                   "Windows-1252 (ANSI)")
            .arg(readingFileNamed(localPath));
    case ReadingText::Refusal::TooLarge:
        return QStringLiteral("il file %1è di %2 byte: nessun terminalino scrive un file di letture così "
                              "grande (al massimo %3 byte)")
            .arg(readingFileNamed(localPath), readingFigure(text.size), readingFigure(maxReadingBytes));
    case ReadingText::Refusal::TooManyLines:
        return QStringLiteral(
                   "il file %1ha più di %2 righe, più di quante ne possa avere un ordine: dividerlo "
                   "in più file da acquisire uno alla volta")
            .arg(readingFileNamed(localPath), readingFigure(maxReadingLines));
    case ReadingText::Refusal::TooManyRows:
        return QStringLiteral("il file %1ha più di %2 righe, vuote comprese: nessun terminalino scrive un "
                              "file di letture così")
            .arg(readingFileNamed(localPath), readingFigure(maxReadingFileLines));
    case ReadingText::Refusal::NotText:
        return QStringLiteral("il file %1non è un file di testo: alla riga %2 ha un carattere NUL (codice 0)")
            .arg(readingFileNamed(localPath))
            .arg(text.refusedLine);
    case ReadingText::Refusal::AfterTheEnd:
        return QStringLiteral("il file %1ha altro testo dopo il segno di fine file (Ctrl-Z), alla riga %2: "
                              "le letture che seguono il segno non si possono acquisire senza saperlo. "
                              "Togliere il segno, o dividere il file, e acquisirlo di nuovo")
            .arg(readingFileNamed(localPath))
            .arg(text.refusedLine);
    }
    return {};
}

QString bothEncodingsRefused(const ReadingText &text, const QString &localPath)
{
    QStringList lines;
    for (const int line : text.bothEncodings)
        lines << QString::number(line);
    return QStringLiteral(
               "il file %1 ha righe con %2, i cui campi non si possono leggere al loro posto: riga %3")
        .arg(QDir::toNativeSeparators(localPath), bothEncodingsReason(), lines.join(QStringLiteral(", ")));
}

} // namespace terminals
