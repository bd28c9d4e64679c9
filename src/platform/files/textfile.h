#pragma once

#include "platform/files/codepage.h"

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>

#include <vector>

// Reads a text file line by line, in the encoding the one rule decides for it (see
// textfile::encodingOf): the Windows code page, UTF-8, or each line by itself in a file joined from
// both. A line ends at CR LF, CR or LF; a last line without an end counts, an empty file has no
// line. A leading UTF-8 byte-order mark is dropped, and so is the padding at the end (see
// textfile::textSize).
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
    textfile::Encoding encoding() const { return m_encoding; }
    const std::vector<int> &bothEncodings() const { return m_both; }
    void close();

private:
    QFile m_file;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    int m_line = 0;
    textfile::Encoding m_encoding = textfile::Encoding::Cp1252;
    bool m_marked = false;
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
// The Unicode encoding a file meant to be Windows-1252 is written in ("UTF-8", "UTF-16", "UTF-32");
// empty for single-byte text. Such a file would be read with its columns shifted. Decided by the
// one rule of every text file (textfile::encodingOf): a file joined from UTF-8 and the code page is
// UTF-8 here, its lines named by NotCodePage; a NUL byte among letters names no encoding.
QString unicodeEncoding(const QByteArray &file);

// Why a file meant to be Windows-1252 is not read: the Unicode encoding it is written in, or a NUL
// byte inside its text, which no text file holds (a damaged file: a disk or a transfer wrote zeros
// into it). NUL padding after the last line is no damage (see textSize).
struct NotCodePage
{
    QString encoding;
    // A file joined from both: its lines in UTF-8, and those holding both encodings at once.
    std::vector<qsizetype> utf8Lines;
    std::vector<qsizetype> bothLines;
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
