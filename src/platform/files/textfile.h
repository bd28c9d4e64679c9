#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>

// Reads a Windows-1252 text file line by line. A line ends at CR LF, CR or LF; a last line without
// an end counts, an empty file has no line. A leading UTF-8 byte-order mark is dropped, and so is
// the padding at the end (see textfile::textSize).
class TextFileReader
{
public:
    bool open(const QString &localPath);
    bool atEnd() const;
    // The next line without its end; false at the end of the file.
    bool readLine(QString &line);
    // 1-based number of the last line read.
    int lineNumber() const { return m_line; }
    void close();

private:
    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    int m_line = 0;
};

// Writes Windows-1252 text in place (appending to logs and journals); every line ends with CR LF.
// A whole file is written with textfile::writeLines.
class TextFileWriter
{
public:
    bool open(const QString &localPath, bool append = false);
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
// The place after the line end at `at` (CR LF, CR or LF; nothing at the end of the text).
qsizetype afterLineEnd(QByteArrayView text, qsizetype at);
// Characters that Windows-1252 cannot hold become '?'.
QByteArray toCp1252(const QString &text);
QString fromCp1252(const QByteArray &bytes);
// Whether the bytes are whole, valid UTF-8 (a sequence cut by the end is not).
bool isUtf8(QByteArrayView bytes);
// The Unicode encoding a file meant to be Windows-1252 is written in ("UTF-8", "UTF-16", "UTF-32");
// empty for single-byte text. Such a file would be read with its columns shifted. A file that is
// UTF-8 in any of its lines (one cut inside its last character, or joined with lines of the code
// page) is UTF-8. UTF-16 and UTF-32 are told by their mark or, without one, by the NUL bytes beside
// every letter; a NUL byte elsewhere names no encoding (see NotCodePage).
QString unicodeEncoding(const QByteArray &file);

// Why a file meant to be Windows-1252 is not read: the Unicode encoding it is written in, or a NUL
// byte inside its text, which no text file holds (a damaged file: a disk or a transfer wrote zeros
// into it). NUL padding after the last line is no damage (see textSize).
struct NotCodePage
{
    QString encoding;
    qsizetype nulLine = 0; // the line holding the first NUL byte of a damaged file
    explicit operator bool() const { return !encoding.isEmpty() || nulLine > 0; }
    // What follows "Il file NAME ": "è scritto in UTF-16, non nella codifica del distributore
    // (Windows-1252)" or "è danneggiato: la riga 3 contiene un carattere nullo (NUL)".
    QString text() const;
};
NotCodePage notCodePage(const QByteArray &file);
// The same for a file by its local path (nothing for a file that cannot be read).
NotCodePage notCodePageFile(const QString &localPath);
// Every line of a file (empty list when it cannot be read).
QStringList readLines(const QString &localPath, bool *ok = nullptr);
// Writes the lines, each ended by CR LF, replacing the whole file in one step (a failure leaves
// the previous file).
bool writeLines(const QString &localPath, const QStringList &lines, QString *error = nullptr);
} // namespace textfile
