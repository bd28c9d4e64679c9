// The Windows-1252 text reader and fixed records: bytes come back unchanged through the code page,
// lines hold no line ends, and fields are the characters at their columns.
#include "fuzzsupport.h"

#include "platform/files/fixedrecord.h"
#include "platform/files/textfile.h"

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
    // Every leading UTF-8 byte-order mark is dropped, and trailing Ctrl-Z or NUL padding ends the text.
    const QByteArrayView kept = QByteArrayView(bytes).first(textfile::textSize(bytes));
    qsizetype bom = 0;
    while (kept.sliced(bom).startsWith("\xEF\xBB\xBF"))
        bom += 3;
    FUZZ_CHECK(characters == kept.size() - bom - kept.count('\r') - kept.count('\n'));
    // Written back with CR LF ends, the same lines are read (unless a second mark now leads).
    FUZZ_CHECK(textfile::writeLines(path, lines));
    if (lines.isEmpty() || !lines.first().startsWith(textfile::fromCp1252("\xEF\xBB\xBF")))
        FUZZ_CHECK(textfile::readLines(path) == lines);

    for (const QString &line : textfile::readLinesLoneLfInLine(path))
        FUZZ_CHECK(!line.contains(u'\r'));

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
