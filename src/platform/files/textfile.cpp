/*
 * Loads text files whole and hands them out line by line, writes Windows-1252 text back, and
 * explains in an Italian sentence why a file is not in that code page. Readers must be opened
 * before lines come out; a reader not opened, or whose reading failed, acts like one at its end.
 * The diagnosis works on the raw bytes, asking for a Unicode encoding first and looking for a NUL
 * byte only when there is none.
 */
#include "platform/files/textfile.h"

#include "platform/files/fileops.h"
#include "platform/files/readfile.h"

#include <algorithm>
#include <QStringList>

namespace {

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

QString unicodeEncodingName(const QByteArray &file)
{
    const QString name = unicodeEncoding(file);
    // Only these two have a byte order to add; "UTF-8" and the empty name go back as they are.
    if (name != u"UTF-16" && name != u"UTF-32")
        return name;
    return name + (bigEndian(file) ? QStringLiteral(" BE") : QStringLiteral(" LE"));
}

QString NotCodePage::text() const
{
    // Lists at most 20 line numbers and counts the rest: 23 lines give 20 numbers and " e altre
    // 3".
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
    // Trailing NUL padding is already cut off here, so a NUL that is found has text after it.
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
    // An empty list alone does not tell an empty file from a failed one; this flag does.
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
    // Taken before close(), which resets the error when it succeeds. After a failed read the
    // partial bytes are dropped, so no caller sees half a file.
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
    // At the end, `line` and the line number keep their last values.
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
    // QFile must not be given a new name while it is open.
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
    // Compares encoded bytes, not characters. QFile buffers, so a full disk may show only in
    // close().
    return m_file.write(bytes) == bytes.size();
}

bool TextFileWriter::close()
{
    if (!m_file.isOpen())
        return false;
    // Flushed separately because QFile's close() does not return a result; the error checked
    // afterwards adds a failure of the closing itself.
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
