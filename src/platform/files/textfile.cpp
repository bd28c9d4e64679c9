#include "platform/files/textfile.h"

#include "platform/files/codepage.h"
#include "platform/files/fileops.h"
#include "platform/files/readfile.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <QStringList>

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

QByteArrayView textBody(const QByteArray &bytes)
{
    QByteArrayView text = QByteArrayView(bytes).first(textSize(bytes));
    while (text.startsWith(utf8Mark))
        text = text.sliced(utf8Mark.size());
    return text;
}

QString unicodeEncoding(const QByteArray &file)
{
    switch (encodingOf(file)) {
    case Encoding::Cp1252:
        return {};
    case Encoding::Utf8:
    case Encoding::Mixed:
        return QStringLiteral("UTF-8");
    case Encoding::Utf16:
        return QStringLiteral("UTF-16");
    case Encoding::Utf32:
        return QStringLiteral("UTF-32");
    }
    return {};
}

QString NotCodePage::text() const
{
    const auto numbers = [](const std::vector<qsizetype> &lines) {
        constexpr std::size_t shown = 20;
        QStringList out;
        for (std::size_t i = 0; i < std::min(lines.size(), shown); ++i)
            out << QString::number(lines[i]);
        QString text = out.join(QStringLiteral(", "));
        if (lines.size() > shown)
            text += QStringLiteral(" e altre %1").arg(lines.size() - shown);
        return text;
    };
    if (!encoding.isEmpty()) {
        QString text = QStringLiteral("è scritto in %1, non nella codifica del distributore (Windows-1252)")
                           .arg(encoding);
        // The lines that are not in the code page, or the mark that says so.
        if (byMark)
            text += QStringLiteral(": lo dice il segno UTF-8 (BOM) all'inizio della riga 1");
        if (!utf8Lines.empty())
            text +=
                (utf8Lines.size() == 1 ? QStringLiteral(", alla riga ") : QStringLiteral(", alle righe ")) +
                numbers(utf8Lines);
        if (!bothLines.empty())
            text += QStringLiteral(" (con le due codifiche nella stessa riga: ") + numbers(bothLines) + u')';
        return text;
    }
    return QStringLiteral("è danneggiato: la riga %1 contiene un carattere nullo (NUL)").arg(nulLine);
}

NotCodePage notCodePage(const QByteArray &file)
{
    NotCodePage out;
    out.encoding = unicodeEncoding(file);
    if (!out.encoding.isEmpty()) {
        const Utf8Lines lines = utf8Lines(file);
        out.utf8Lines = lines.utf8;
        out.bothLines = lines.both;
        out.byMark = lines.byMark;
        return out;
    }
    const QByteArrayView body = textBody(file);
    const qsizetype nul = body.indexOf('\0');
    if (nul < 0)
        return out;
    out.nulLine = 1;
    for (qsizetype at = 0; at < nul;) {
        const qsizetype end = lineEnd(body.first(nul), at);
        if (end >= nul)
            break;
        at = afterLineEnd(body, end);
        ++out.nulLine;
    }
    return out;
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
    if (!files::openToRead(m_file, localPath))
        return false;
    // Holding the whole file lets the caller delete it while reading.
    m_buffer = m_file.readAll();
    const bool ok = m_file.error() == QFileDevice::NoError;
    m_file.close();
    if (!ok)
        m_buffer.clear();
    m_lines.emplace(m_buffer);
    return ok;
}

bool TextFileReader::atEnd() const
{
    return !m_lines || m_lines->atEnd();
}

bool TextFileReader::readLine(QString &line)
{
    textfile::TextLines::Line read;
    if (!m_lines || !m_lines->next(read))
        return false;
    line = read.text();
    m_line = int(read.number);
    if (read.piece.kind == textfile::PieceKind::Both)
        m_both.push_back(m_line);
    return true;
}

void TextFileReader::close()
{
    m_file.close();
    m_lines.reset();
    m_buffer.clear();
    m_line = 0;
    m_both.clear();
}

bool TextFileWriter::open(const QString &localPath, bool append)
{
    m_file.close();
    m_file.setFileName(localPath);
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate);
    return m_file.open(mode);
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

NotCodePage notCodePageFile(const QString &localPath)
{
    QFile f;
    return files::openToRead(f, localPath) ? notCodePage(f.readAll()) : NotCodePage();
}

} // namespace textfile
