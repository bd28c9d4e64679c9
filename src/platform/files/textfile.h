#pragma once

#include "platform/files/codepage.h"
#include "platform/files/textbytes.h"

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// Reads a text file line by line, by the one rule of every text file (textfile::TextLines): in the
// encoding it decides (the Windows code page, UTF-8, or each line by itself in a file joined from
// both), without the marks in front and the padding at the end, a line ended by CR LF, CR or LF.
class TextFileReader
{
public:
    bool open(const QString &localPath);
    bool atEnd() const;
    // The next line without its end; false at the end of the file.
    bool readLine(QString &line);
    // 1-based number of the last line read.
    int lineNumber() const { return m_line; }
    // The file's encoding, and the lines read so far that hold both encodings at once.
    textfile::Encoding encoding() const { return m_lines ? m_lines->encoding() : textfile::Encoding::Cp1252; }
    const std::vector<int> &bothEncodings() const { return m_both; }
    void close();

private:
    QFile m_file;
    QByteArray m_buffer;
    std::optional<textfile::TextLines> m_lines;
    int m_line = 0;
    std::vector<int> m_both;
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
// The Unicode encoding a file meant to be Windows-1252 is written in ("UTF-8", "UTF-16", "UTF-32");
// empty for single-byte text. Such a file would be read with its columns shifted. Decided by the
// one rule of every text file (textfile::encodingOf): a file joined from UTF-8 and the code page is
// UTF-8 here, its lines named by NotCodePage; a NUL byte among letters names no encoding.
QString unicodeEncoding(const QByteArray &file);
// The same with the byte order of UTF-16 and UTF-32 ("UTF-32 LE", "UTF-16 BE").
QString unicodeEncodingName(const QByteArray &file);

// Why a file meant to be Windows-1252 is not read: the Unicode encoding it is written in, or a NUL
// byte inside its text, which no text file holds (a damaged file: a disk or a transfer wrote zeros
// into it). NUL padding after the last line is no damage (see textSize).
struct NotCodePage
{
    QString encoding;
    // A file joined from both: its lines in UTF-8, and those holding both encodings at once.
    // The lines that decided a file in UTF-8 (its letters beyond ASCII), or a file joined from both:
    // its lines in UTF-8, and those holding both encodings at once. A UTF-8 file with no such line
    // is UTF-8 by its mark.
    std::vector<qsizetype> utf8Lines;
    std::vector<qsizetype> bothLines;
    bool byMark = false;
    qsizetype nulLine = 0; // the line holding the first NUL byte of a damaged file
    explicit operator bool() const { return !encoding.isEmpty() || nulLine > 0; }
    // What follows "Il file NAME ": "è scritto in UTF-8, non nella codifica del distributore
    // (Windows-1252), alla riga 3" or "è danneggiato: la riga 3 contiene un carattere nullo (NUL)".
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
