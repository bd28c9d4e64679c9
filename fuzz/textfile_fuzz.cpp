// The text reader and fixed records: bytes come back unchanged through the code page, lines hold no
// line ends, and fields are the characters at their columns.
#include "fuzzsupport.h"

#include "platform/files/fixedrecord.h"
#include "platform/files/textfile.h"
#include "readings/readingtext.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2 || size > 64 * 1024)
        return 0;
    const int start = int(int8_t(data[0]));
    const int width = int(int8_t(data[1]));
    const QByteArray bytes(reinterpret_cast<const char *>(data + 2), qsizetype(size - 2));

    const QString text = textfile::fromCp1252(bytes);
    FUZZ_CHECK(text.size() == bytes.size());
    FUZZ_CHECK(textfile::toCp1252(text) == bytes);

    const QString path = fuzz::scratch() + QStringLiteral("/testo.txt");
    fuzz::writeFile(path, bytes);
    bool ok = false;
    const QStringList lines = textfile::readLines(path, &ok);
    FUZZ_CHECK(ok);
    qsizetype characters = 0;
    for (const QString &line : lines) {
        FUZZ_CHECK(!line.contains(u'\r') && !line.contains(u'\n'));
        characters += line.size();
    }
    // Whatever it was read in, the text written for the one rule reads back in the code page, each
    // line a character a byte.
    QByteArray written;
    for (const QString &line : lines)
        written += textfile::toCp1252AsRead(line) + "\r\n";
    const QString writtenPath = fuzz::scratch() + QStringLiteral("/scritto.txt");
    fuzz::writeFile(writtenPath, written);
    const QStringList readBack = textfile::readLines(writtenPath);
    FUZZ_CHECK(readBack.size() == lines.size());
    for (qsizetype i = 0; i < std::min(readBack.size(), lines.size()); ++i)
        FUZZ_CHECK(textfile::toCp1252(readBack.at(i)) == textfile::toCp1252AsRead(lines.at(i)));
    // A file the one rule reads in the code page: without a leading byte-order mark or trailing
    // padding, every byte but a line end is a character.
    const bool codePage = textfile::encodingOf(bytes) == textfile::Encoding::Cp1252;
    if (codePage && !bytes.startsWith("\xEF\xBB\xBF") && !bytes.endsWith('\x1A') && !bytes.endsWith('\0'))
        FUZZ_CHECK(characters == bytes.size() - bytes.count('\r') - bytes.count('\n'));
    // Byte-order marks more in front (a file saved twice), or Ctrl-Z and NUL padding more at the end,
    // are no text (a mark before text that is UTF-8 whole makes it UTF-8). A file joined from both
    // encodings is decided line by line, its first line with the marks it holds.
    const QByteArray marked = QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF") + bytes + QByteArray("\x1A\0\x1A", 3);
    fuzz::writeFile(path, marked);
    if (textfile::encodingOf(marked) == textfile::encodingOf(bytes) &&
        textfile::encodingOf(bytes) != textfile::Encoding::Mixed)
        FUZZ_CHECK(textfile::readLines(path) == lines);
    // Read in the code page and written back with CR LF ends, the same lines are read (no mark can
    // lead them: all were dropped).
    if (codePage) {
        FUZZ_CHECK(textfile::writeLines(path, lines));
        FUZZ_CHECK(textfile::readLines(path) == lines);
    }

    // Read as a reading file, in its own encoding: no line holds a CR, whether a lone LF ends a
    // line or stays in it.
    // The text ends at its first Ctrl-Z and holds no NUL: a file with more is refused whole, naming
    // the line.
    for (const bool loneLfInLine : {false, true}) {
        const readings::ReadingText reading = readings::readReadingFile(path, loneLfInLine);
        for (const QString &line : reading.lines)
            FUZZ_CHECK(!line.contains(u'\r') && !line.contains(QChar(0)) && !line.contains(QChar(0x1A)));
        using R = readings::ReadingText::Refusal;
        if (reading.refusal == R::NotText || reading.refusal == R::AfterTheEnd)
            FUZZ_CHECK(reading.lines.isEmpty() && reading.refusedLine >= 1);
    }

    for (const QString &line : lines) {
        const QString f = fixedrecord::field(line, start, width);
        FUZZ_CHECK(f.size() <= qMax(width, 0));
        // Columns before the first count but hold nothing.
        const int inside = start < 1 ? width + start - 1 : width;
        FUZZ_CHECK(f == (inside <= 0 ? QString() : line.mid(qMax(start, 1) - 1, inside)));
        const QString t = fixedrecord::text(line, qMax(width, 0));
        FUZZ_CHECK(t.size() == qMax(width, 0));
    }
    return 0;
}
