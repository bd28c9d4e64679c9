#include "readings/readingtext.h"

#include "platform/files/codepage.h"
#include "platform/files/readfile.h"
#include "platform/files/textfile.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QLocale>

namespace readings {

namespace {

const QByteArrayView utf8Mark("\xEF\xBB\xBF");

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

// The file's encoding as the one rule of every text file decides it.
textfile::Encoding textEncoding(ReadingEncoding encoding)
{
    switch (encoding) {
    case ReadingEncoding::Utf8:
        return textfile::Encoding::Utf8;
    case ReadingEncoding::Mixed:
        return textfile::Encoding::Mixed;
    case ReadingEncoding::Utf16:
        return textfile::Encoding::Utf16;
    case ReadingEncoding::Utf32:
        return textfile::Encoding::Utf32;
    case ReadingEncoding::Cp1252:
        break;
    }
    return textfile::Encoding::Cp1252;
}

textfile::Piece pieceOf(QByteArrayView bytes, ReadingEncoding encoding, bool marked, bool last)
{
    return textfile::pieceOf(bytes, textEncoding(encoding), marked, last);
}

QString codePageText(QByteArrayView bytes)
{
    return textfile::fromCp1252(bytes.toByteArray());
}

QString decodePiece(QByteArrayView bytes, const textfile::Piece &piece, bool *both)
{
    if (piece.kind == textfile::PieceKind::Both)
        *both = true;
    return oneUnitPerCharacter(textfile::decodePiece(bytes, piece));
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
    switch (textfile::encodingOf(file)) {
    case textfile::Encoding::Utf8:
        return ReadingEncoding::Utf8;
    case textfile::Encoding::Mixed:
        return ReadingEncoding::Mixed;
    case textfile::Encoding::Utf16:
        return ReadingEncoding::Utf16;
    case textfile::Encoding::Utf32:
        return ReadingEncoding::Utf32;
    case textfile::Encoding::Cp1252:
        break;
    }
    return ReadingEncoding::Cp1252;
}

QByteArray readingAsUtf8(const QByteArray &file)
{
    const ReadingEncoding encoding = readingEncoding(file);
    const bool marked = file.startsWith(utf8Mark);
    QByteArray out;
    forEachPiece(textfile::textBody(file), [&](QByteArrayView bytes, char end) {
        const textfile::Piece piece = pieceOf(bytes, encoding, marked, end == '\0');
        if (piece.kind == textfile::PieceKind::Cp1252)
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
    // Named by its encoding, not by the NUL bytes beside its letters.
    if (text.encoding == ReadingEncoding::Utf16 || text.encoding == ReadingEncoding::Utf32) {
        text.refusal = ReadingText::Refusal::Unicode;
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
    case ReadingText::Refusal::Unicode:
        return QStringLiteral("il file %1è scritto in %2, che non si può leggere: va salvato in UTF-8 o in "
                              "Windows-1252 (ANSI)")
            .arg(readingFileNamed(localPath), text.encoding == ReadingEncoding::Utf32
                                                  ? QStringLiteral("UTF-32")
                                                  : QStringLiteral("UTF-16"));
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

} // namespace readings
