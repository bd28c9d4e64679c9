#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

// The text of the terminals' reading files: how it is decoded, how far it is read, and the words
// that refuse it. Reading files come from many terminals and PC programs: one that is valid UTF-8
// is read as UTF-8 (a character cut by its end too), one without UTF-8 as Windows-1252, one joined
// from both line by line; UTF-16 and UTF-32 cannot be read as lines.
namespace readings {

enum class ReadingEncoding
{
    Cp1252,
    Utf8,
    Mixed,
    Utf16,
    Utf32
};

// What a terminal can hold: the readings of one order, and a size no terminal writes (a thousand
// characters a line). A file past either is refused. Blank lines are no readings (a file of
// "CR CR LF" ends has one after each reading), but a file of more lines than four for each reading
// an order can hold is no reading file.
constexpr int maxReadingLines = 32768;
constexpr int maxReadingFileLines = 4 * maxReadingLines;
constexpr qint64 maxReadingBytes = qint64(maxReadingLines) * 1024;

// The encoding of a reading file: UTF-8 when it is valid UTF-8 past its byte-order marks, but for
// a character cut by its end, and either begins with one or holds bytes above 127; UTF-16 by its
// mark (also after a UTF-8 one) or its NUL bytes beside the letters; Mixed when it holds UTF-8
// among bytes that are no UTF-8 (files of both joined): each text between line ends is then
// decided by itself; UTF-32 by its mark or the NUL bytes around each letter; Windows-1252
// otherwise, so that the code page's accents and "€" still read. The one rule of every text file
// (textfile::encodingOf) decides.
ReadingEncoding readingEncoding(const QByteArray &file);
// The text of a reading file (without marks and end padding) in UTF-8: each text between line
// ends as it reads, a text of both encodings as it stands.
QByteArray readingAsUtf8(const QByteArray &file);

// A reading file as lines, decoded once by its encoding (no line for UTF-16 or UTF-32, nor for a
// file refused whole).
struct ReadingText
{
    enum class Refusal
    {
        None,
        Unicode,      // UTF-16 or UTF-32 (the encoding says which)
        TooLarge,     // more bytes than maxReadingBytes
        TooManyLines, // more readings (lines not blank) than maxReadingLines
        TooManyRows,  // more lines, blank ones too, than maxReadingFileLines
        NotText,      // a NUL byte among the text: the line is refusedLine
        AfterTheEnd   // text after a Ctrl-Z (the end of a text file): the line is refusedLine
    };
    bool readable = false;
    ReadingEncoding encoding = ReadingEncoding::Cp1252;
    Refusal refusal = Refusal::None;
    qint64 size = 0; // the file's bytes, for the refusal of a file too large
    QStringList lines;
    std::vector<int> bothEncodings; // lines (from 1) of both encodings in one text
    // The last line has no line end and no Ctrl-Z follows it: a transfer may have cut it.
    bool lastLineUnended = false;
    int refusedLine = 0; // the line (from 1) of a NUL, or of the text after a Ctrl-Z
};
// Reads at most maxReadingBytes, taking memory by the file's size, and decodes at most
// maxReadingLines readings; some layouts keep a lone LF inside a line (only CR LF and CR end one).
// The text ends at the first Ctrl-Z: the file is refused when anything but blanks and line ends
// follows it, and when a NUL stands anywhere in the text (NUL bytes after it are padding).
ReadingText readReadingFile(const QString &localPath, bool loneLfInLine = false);
// The same, and the bytes it read (none for a file refused by its size), for a caller that works
// on them too without reading the file again.
ReadingText readReadingFile(const QString &localPath, QByteArray &bytes, bool loneLfInLine = false);

// What the clerk is told of a separated last reading read though it has no line end.
QString unendedLastLine(int line);
// The reason of a line that holds both encodings, as the clerk reads it.
QString bothEncodingsReason();
// The reason a reading file is refused whole (UTF-16 or UTF-32, too large, too many lines, a NUL, text after
// a Ctrl-Z), naming the file when given and the line where there is one; empty when it is not.
QString readingRefused(const ReadingText &text, const QString &localPath = {});
// The reason a reading file with lines of both encodings is refused whole, naming the file and
// those lines.
QString bothEncodingsRefused(const ReadingText &text, const QString &localPath);

} // namespace readings
