#include "platform/files/textfile.h"

#include "platform/files/fileops.h"
#include "platform/files/readfile.h"

#include <algorithm>
#include <array>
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

bool allBelow128(QByteArrayView bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; });
}

// The text without a UTF-8 sequence begun well but cut by its end (a transfer cut inside the
// last character): such a file is UTF-8 when the rest of it is.
QByteArrayView withoutCutSequence(QByteArrayView bytes)
{
    for (qsizetype back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto c = uchar(bytes.at(bytes.size() - back));
        if (c >= 0x80 && c <= 0xBF)
            continue; // a continuation byte: its lead is further back
        const qsizetype length = c >= 0xC2 && c <= 0xDF   ? 2
                                 : c >= 0xE0 && c <= 0xEF ? 3
                                 : c >= 0xF0 && c <= 0xF4 ? 4
                                                          : 0;
        return length > back ? bytes.first(bytes.size() - back) : bytes;
    }
    return bytes;
}

// UTF-32 or UTF-16 by the mark or, without one, by the NUL bytes beside the letters: in UTF-32
// every character takes four bytes, its last two (LE) or first two (BE) zero; in UTF-16 most
// letters have a NUL on the same side and hardly any on the other. Only the start of the text is
// looked at. A NUL among letters of the code page fits neither.
QString wideEncoding(const QByteArray &file)
{
    const QByteArrayView text = QByteArrayView(file).first(textfile::textSize(file));
    if (text.startsWith(QByteArrayView("\xFF\xFE\0\0", 4)) ||
        text.startsWith(QByteArrayView("\0\0\xFE\xFF", 4)))
        return QStringLiteral("UTF-32");
    if (text.startsWith("\xFF\xFE") || text.startsWith("\xFE\xFF"))
        return QStringLiteral("UTF-16");
    const QByteArrayView sample = text.first(std::min<qsizetype>(text.size(), 4096));
    const auto at = [&sample](qsizetype i) { return uchar(sample.at(i)); };
    // UTF-32: each group of four a code point, most of them letters (not NUL).
    const qsizetype groups = sample.size() / 4;
    for (const bool little : {true, false}) {
        qsizetype letters = 0, codePoints = 0;
        for (qsizetype g = 0; g < groups; ++g) {
            const qsizetype b = g * 4;
            const uint value = little ? at(b) | at(b + 1) << 8 | at(b + 2) << 16 | uint(at(b + 3)) << 24
                                      : at(b + 3) | at(b + 2) << 8 | at(b + 1) << 16 | uint(at(b)) << 24;
            codePoints += value <= 0x10FFFF;
            letters += value != 0 && value <= 0x10FFFF;
        }
        if (groups >= 1 && codePoints == groups && letters * 2 > groups)
            return QStringLiteral("UTF-32");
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
    if (beside(nulFirst, nulSecond) || beside(nulSecond, nulFirst))
        return QStringLiteral("UTF-16");
    return {};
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
bool isUtf8(QByteArrayView bytes)
{
    // The decoder works when its result is taken: only then does it tell an error. Stateless, a
    // sequence cut by the end of the file is an error too (a code-page letter as the last byte).
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    return !utf8.hasError();
}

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
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        *out++ = value >= 0x80 && value <= 0x9F ? QChar(kHighControls[value - 0x80]) : QChar(value);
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
    if (const QString wide = wideEncoding(file); !wide.isEmpty())
        return wide;
    const QByteArrayView bytes = withoutCutSequence(QByteArrayView(file).first(textSize(file)));
    if (bytes.startsWith(utf8Mark))
        return QStringLiteral("UTF-8");
    if (allBelow128(bytes))
        return {};
    // Accented letters of the code page are single bytes that seldom form valid UTF-8.
    if (isUtf8(bytes))
        return QStringLiteral("UTF-8");
    // A UTF-8 file cut inside its last character, or joined with lines of the code page, is not
    // valid as a whole: one line that is UTF-8 beyond ASCII tells it all the same.
    for (qsizetype start = 0; start < bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line = bytes.sliced(start, end - start);
        if (!allBelow128(line) && isUtf8(line))
            return QStringLiteral("UTF-8");
        start = end + 1;
    }
    return {};
}

QString NotCodePage::text() const
{
    if (!encoding.isEmpty())
        return QStringLiteral("è scritto in %1, non nella codifica del distributore (Windows-1252)")
            .arg(encoding);
    return QStringLiteral("è danneggiato: la riga %1 contiene un carattere nullo (NUL)").arg(nulLine);
}

NotCodePage notCodePage(const QByteArray &file)
{
    NotCodePage out;
    out.encoding = unicodeEncoding(file);
    if (!out.encoding.isEmpty())
        return out;
    const QByteArrayView body = textBody(file);
    const qsizetype nul = body.indexOf('\0');
    if (nul < 0)
        return out;
    out.nulLine = 1;
    for (qsizetype at = 0; at < nul;) {
        const qsizetype end = std::find_if(body.begin() + at, body.begin() + nul,
                                           [](char c) { return c == '\r' || c == '\n'; }) -
                              body.begin();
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
    while (end < m_buffer.size() && m_buffer.at(end) != '\r' && m_buffer.at(end) != '\n')
        ++end;
    line = textfile::fromCp1252(m_buffer.sliced(m_pos, end - m_pos));
    m_pos = textfile::afterLineEnd(m_buffer, end);
    ++m_line;
    return true;
}

void TextFileReader::close()
{
    m_file.close();
    m_buffer.clear();
    m_pos = 0;
    m_line = 0;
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

NotCodePage notCodePageFile(const QString &localPath)
{
    QFile f;
    return files::openToRead(f, localPath) ? notCodePage(f.readAll()) : NotCodePage();
}

} // namespace textfile
