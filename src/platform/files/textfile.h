#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

namespace textfile {
// How a reading file is decoded. Reading files come from many terminals and PC programs: one that
// is valid UTF-8 is read as UTF-8 (a character cut by its end too), one without UTF-8 as
// Windows-1252, one joined from both line by line; UTF-16 cannot be read as lines.
enum class ReadingEncoding
{
    Cp1252,
    Utf8,
    Mixed,
    Utf16
};
} // namespace textfile

// Reads a Windows-1252 text file line by line. A line ends at CR LF, CR or LF; a last line without
// an end counts, an empty file has no line. A leading UTF-8 byte-order mark is dropped, and so is
// the padding at the end (see textfile::textSize).
class TextFileReader
{
public:
    bool open(const QString &localPath);
    // A reading file: its encoding is decided once at open (textfile::readingEncoding); a UTF-16
    // file opens with no line.
    void setReadingFile(bool readingFile) { m_readingFile = readingFile; }
    textfile::ReadingEncoding encoding() const { return m_encoding; }
    bool atEnd() const;
    // The next line without its end; false at the end of the file.
    bool readLine(QString &line);
    // Whether the last line read holds UTF-8 and the code page in one text, which no reading
    // keeps in place (it is shown as well as it can be).
    bool lineInBothEncodings() const { return m_both; }
    // 1-based number of the last line read.
    int lineNumber() const { return m_line; }
    void close();

    // Some reading files carry a lone LF inside a record: then only CR LF and CR end a line.
    void setLoneLfInLine(bool inLine) { m_loneLfInLine = inLine; }
    bool loneLfInLine() const { return m_loneLfInLine; }

private:
    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    int m_line = 0;
    bool m_loneLfInLine = false;
    bool m_readingFile = false;
    textfile::ReadingEncoding m_encoding = textfile::ReadingEncoding::Cp1252;
    bool m_marked = false; // a UTF-8 byte-order mark in front
    bool m_both = false;
};

// Writes Windows-1252 text in place (appending to logs and journals); every line ends with CR LF.
// A whole file is written with textfile::writeLines.
class TextFileWriter
{
public:
    bool open(const QString &localPath, bool append = false);
    bool writeLine(const QString &line);
    // Writes text as is, without a line end.
    bool write(const QString &text);
    bool close();
    QString errorString() const { return m_file.errorString(); }

private:
    QFile m_file;
};

namespace textfile {
// The size of the text without the padding at its end: trailing Ctrl-Z (the DOS end-of-file mark)
// and NUL bytes, which some terminals write after the last line, end the text.
qsizetype textSize(const QByteArray &bytes);
// The text of a file: without that padding and without the UTF-8 byte-order marks in front (Notepad
// writes one; a file saved twice may carry two).
QByteArrayView textBody(const QByteArray &bytes);
// Characters that Windows-1252 cannot hold become '?'.
QByteArray toCp1252(const QString &text);
QString fromCp1252(const QByteArray &bytes);
// The Unicode encoding a file meant to be Windows-1252 is written in ("UTF-8", "UTF-16"); empty for
// single-byte text. Such a file would be read with its columns shifted.
QString unicodeEncoding(const QByteArray &file);
// The same for a file by its local path (empty for a file that cannot be read).
QString codificaUnicode(const QString &localPath);
// The encoding of a reading file: UTF-8 when it is valid UTF-8 past its byte-order marks, but for
// a character cut by its end, and either begins with one or holds bytes above 127; UTF-16 by its
// mark (also after a UTF-8 one) or its NUL bytes beside the letters; Mixed when it holds UTF-8
// among bytes that are no UTF-8 (files of both joined): each text between line ends is then
// decided by itself; Windows-1252 otherwise, so that the code page's accents and "€" still read.
ReadingEncoding readingEncoding(const QByteArray &file);
// The text of a reading file (without marks and end padding) in UTF-8: each text between line
// ends as it reads, a text of both encodings as it stands.
QByteArray readingAsUtf8(const QByteArray &file);
// A reading file as lines, decoded once by its encoding (no line for UTF-16).
struct ReadingText
{
    bool readable = false;
    ReadingEncoding encoding = ReadingEncoding::Cp1252;
    QStringList lines;
    std::vector<int> bothEncodings; // lines (from 1) of both encodings in one text
};
ReadingText readReadingFile(const QString &localPath, bool loneLfInLine = false);
// The reason a UTF-16 reading file is refused, as the clerk reads it (naming the file when given).
QString utf16Refused(const QString &localPath = {});
// The reason a reading file with lines of both encodings is refused whole, naming the file and
// those lines.
QString bothEncodingsRefused(const ReadingText &text, const QString &localPath);
// Every line of a file (empty list when it cannot be read).
QStringList readLines(const QString &localPath, bool *ok = nullptr);
// Writes the lines, each ended by CR LF, replacing the whole file in one step (a failure leaves
// the previous file).
bool writeLines(const QString &localPath, const QStringList &lines, QString *error = nullptr);
} // namespace textfile
