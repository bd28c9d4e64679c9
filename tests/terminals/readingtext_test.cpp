#include "readings/readingtext.h"
#include "support/filebytes.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace readings;

namespace {

// A reading file's lines end at CR LF, CR or LF, or, where a layout keeps a lone LF inside a
// record, only at CR LF and CR; whether its last line has its end (a Ctrl-Z after it says the
// writer ended the file; NUL padding does not).
TEST(ReadingFile, LineEndsAndTheLastLineUnended)
{
    const struct
    {
        QByteArray bytes;
        QStringList lines;
        QStringList linesLoneLfInLine;
        bool unended;
    } cases[] = {
        {"", {}, {}, false},
        {"a", {"a"}, {"a"}, true},
        {"a\r\n", {"a"}, {"a"}, false},
        {"a\r", {"a"}, {"a"}, false},
        {"a\n", {"a"}, {"a\n"}, false},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}, {"a", "b", "c\nd"}, true},
        {"a\r\n\r\n", {"a", ""}, {"a", ""}, false},
        {"a\r\r\nb", {"a", "", "b"}, {"a", "", "b"}, true},
        {"\n", {""}, {"\n"}, false},
        {"a\n\nb\r\n", {"a", "", "b"}, {"a\n\nb"}, false},
        {"\r\n\r\nx", {"", "", "x"}, {"", "", "x"}, true},
        {"a\r\nb\x1A", {"a", "b"}, {"a", "b"}, false},
        {QByteArray("a\r\nb\0\0", 7), {"a", "b"}, {"a", "b"}, true},
        {QByteArray("a\r\n\0\x1A\0", 6), {"a"}, {"a"}, false},
        // A byte-order mark at the start is dropped; anywhere else a valid UTF-8 file reads it
        // as the character it is.
        {"\xEF\xBB\xBF"
         "a\r\nb",
         {"a", "b"},
         {"a", "b"},
         true},
        {"\xEF\xBB\xBF", {}, {}, false},
        {"a\xEF\xBB\xBF", {QStringLiteral("a\uFEFF")}, {QStringLiteral("a\uFEFF")}, true},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("dati.txt");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.toPercentEncoding().constData());
        writeBytes(path, c.bytes);
        const ReadingText text = readReadingFile(path);
        EXPECT_EQ(text.lines, c.lines);
        EXPECT_EQ(text.lastLineUnended, c.unended);
        EXPECT_EQ(readReadingFile(path, true).lines, c.linesLoneLfInLine);
    }
}

// The text ends at its first Ctrl-Z: blanks, line ends and padding after it are none, anything
// else refuses the file, which names the line it stands on; so does a NUL anywhere in the text,
// however far, while NUL padding at the end is none. Nothing after the Ctrl-Z is ever a line.
TEST(ReadingFile, TheTextEndsAtItsFirstCtrlZAndHoldsNoNul)
{
    using R = ReadingText::Refusal;
    const QByteArray far = QByteArray("8001234567897;1\r\n").repeated(5000); // 85,000 bytes
    const struct
    {
        const char *name;
        QByteArray bytes;
        R refusal;
        int line; // the line refused, or the lines read
        bool unended = false;
    } cases[] = {
        {"Ctrl-Z after the last line", "a\r\nb\r\n\x1A", R::None, 2},
        {"Ctrl-Z, then line ends and blanks", "a\r\nb\r\n\x1A\r\n  \r\n\x1A", R::None, 2},
        {"Ctrl-Z ending the last line", "a\r\nb\x1A \r\n", R::None, 2},
        {"Ctrl-Z, then a reading",
         "a\r\nb\r\n\x1A"
         "c\r\n",
         R::AfterTheEnd, 3},
        {"Ctrl-Z, a line end, then a reading", "a\r\n\x1A\r\nc\r\n", R::AfterTheEnd, 3},
        {"Ctrl-Z inside a line",
         "a\r\nb\x1A"
         "c\r\n",
         R::AfterTheEnd, 2},
        {"a reading after a Ctrl-Z far into the file",
         far + "\x1A"
               "8001234567897;2",
         R::AfterTheEnd, 5001},
        {"NUL padding", QByteArray("a\r\nb\r\n\0\0\0", 9), R::None, 2},
        {"NUL padding after a last line without its end", QByteArray("a\r\nb\0\0", 6), R::None, 2, true},
        {"a NUL in the second line", QByteArray("a\r\nb\0c\r\n", 8), R::NotText, 2},
        {"a NUL line", QByteArray("a\r\n\0\r\nb", 7), R::NotText, 2},
        {"a NUL past 64 KiB", far + QByteArray("8001234567897;\0\r\n8001234567897;3\r\n", 34), R::NotText,
         5001},
        {"a NUL after a Ctrl-Z, then a reading", QByteArray("a\r\n\x1A\0b", 6), R::AfterTheEnd, 2},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("dati.txt");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        writeBytes(path, c.bytes);
        const ReadingText text = readReadingFile(path);
        EXPECT_TRUE(text.readable);
        EXPECT_EQ(text.refusal, c.refusal);
        if (c.refusal == R::None) {
            EXPECT_EQ(text.lines.size(), c.line);
            EXPECT_EQ(text.lastLineUnended, c.unended);
            continue;
        }
        EXPECT_TRUE(text.lines.isEmpty());
        EXPECT_EQ(text.refusedLine, c.line);
        const QString why = readingRefused(text, path);
        EXPECT_TRUE(why.contains(QDir::toNativeSeparators(path)) &&
                    why.contains(QStringLiteral("alla riga %1").arg(c.line)))
            << why.toStdString();
    }
}

// A reading file is decoded once: UTF-8 when it is valid UTF-8 (a character cut by its end aside)
// with letters beyond ASCII or a mark, the code page when it holds no UTF-8 (its accents and "€"
// as before), line by line when it is joined from both; UTF-16 gives no line.
TEST(ReadingFile, DecidesTheEncodingOnceAndKeepsEveryPosition)
{
    using E = ReadingEncoding;
    const QString caffe = QString::fromUtf8("CAFFÈ € ");
    const struct
    {
        const char *name;
        QByteArray bytes;
        E encoding;
        QStringList lines;
    } cases[] = {
        {"ASCII", "12345\r\nabc", E::Cp1252, {"12345", "abc"}},
        {"code page accents and euro",
         "CAFF\xC8 \x80 8001\r\n\xE0",
         E::Cp1252,
         {caffe + "8001", QString::fromUtf8("à")}},
        {"UTF-8",
         "CAFF\xC3\x88 \xE2\x82\xAC 8001\r\n\xC3\xA0",
         E::Utf8,
         {caffe + "8001", QString::fromUtf8("à")}},
        {"UTF-8 with BOM",
         "\xEF\xBB\xBF"
         "CAFF\xC3\x88 \xE2\x82\xAC 8001\x1A",
         E::Utf8,
         {caffe + "8001"}},
        // A character beyond the basic plane counts as one, as it does in the code page's "?".
        {"UTF-8 beyond the basic plane",
         "\xF0\x9F\x98\x80 8001 \xC3\xA0",
         E::Utf8,
         {QStringLiteral("\uFFFD 8001 \u00E0")}},
        {"BOM before ASCII",
         "\xEF\xBB\xBF"
         "8001\r\n",
         E::Utf8,
         {"8001"}},
        // A mark before code-page text: its accents stay.
        {"BOM before the code page",
         "\xEF\xBB\xBF"
         "CAFF\xC8 \x80 8001",
         E::Cp1252,
         {caffe + "8001"}},
        // Valid UTF-8 but for a character cut by the end (an interrupted transfer): the cut
        // character is one, so that the fields before it stay in place.
        {"UTF-8 cut inside its last character",
         "CAFF\xC3\x88 8001\r\n\xC3\xA9t\xE2\x82",
         E::Utf8,
         {QString::fromUtf8("CAFFÈ 8001"), QStringLiteral("\u00E9t\uFFFD")}},
        {"UTF-8 with BOM cut inside its only accent",
         "\xEF\xBB\xBF"
         "8001 CAFF\xC3",
         E::Utf8,
         {QStringLiteral("8001 CAFF\uFFFD")}},
        // Without UTF-8 before it, a last letter of the code page stays one.
        {"code page letter as the last byte", "8001 CAFF\xC8", E::Cp1252, {"8001 CAFF\u00C8"}},
        // A capital of the code page before a sign makes a character no shop's file holds.
        {"code page capital before a non-breaking blank",
         "CAFF\xC8\xA0 8001\r\n\xE0",
         E::Cp1252,
         {QStringLiteral("CAFF\u00C8\u00A0 8001"), QString::fromUtf8("à")}},
        // The same before the euro, and alone in the file: nothing in it tells UTF-8.
        {"code page capital before the euro, alone",
         "8001;CAFF\xC8\x80",
         E::Cp1252,
         {QStringLiteral("8001;CAFF\u00C8\u20AC")}},
        // Files of both joined: each line by its own encoding.
        {"code page, then UTF-8",
         "CAFF\xC8 \x80 8001\r\nCAFF\xC3\x88 \xE2\x82\xAC 8001\r\n",
         E::Mixed,
         {caffe + "8001", caffe + "8001"}},
        {"UTF-8 with BOM, then the code page, cut",
         "\xEF\xBB\xBF"
         "CAFF\xC3\x88 \xE2\x82\xAC 8001\r\nCAFF\xC8 \x80 8001\r\n8001 CAFF\xC3\x88 \xE2",
         E::Mixed,
         {caffe + "8001", caffe + "8001", QStringLiteral("8001 CAFF\u00C8 \uFFFD")}},
        // Before a line end a lead byte is the code page's letter, not UTF-8 cut by a transfer.
        {"UTF-8 with BOM, then a code-page line ending in an accent",
         "\xEF\xBB\xBF"
         "CAFF\xC3\x88 \xE2\x82\xAC 8001\r\nCAFF\xC8 \x80 8001\r\n8001 CAFF\xC8\r\n",
         E::Mixed,
         {caffe + "8001", caffe + "8001", QString::fromUtf8("8001 CAFFÈ")}},
        {"UTF-16 LE with its mark",
         "\xFF\xFE"
         "8\0"
         "0\0"
         "0\0"
         "1\0",
         E::Utf16,
         {}},
        {"UTF-16 BE with its mark",
         "\xFE\xFF"
         "\0"
         "8\0"
         "0\0"
         "0\0"
         "1",
         E::Utf16,
         {}},
        {"UTF-16 LE without a mark",
         QByteArray("8\0"
                    "0\0"
                    "0\0"
                    "1\0"
                    "\r\0\n\0",
                    12),
         E::Utf16,
         {}},
        {"UTF-16 LE without a mark, a euro among the first letters",
         QByteArray("8\0"
                    "0\0"
                    "\xAC "
                    "1\0"
                    ";\0"
                    "2\0"
                    "\r\0\n\0",
                    16),
         E::Utf16,
         {}},
        // A UTF-16 file saved once more with a UTF-8 mark in front.
        {"UTF-16 after a UTF-8 mark",
         QByteArray("\xEF\xBB\xBF\xFF\xFE"
                    "8\0"
                    "0\0"
                    "1\0",
                    11),
         E::Utf16,
         {}},
        {"UTF-32 LE with its mark",
         QByteArray("\xFF\xFE\0\0"
                    "8\0\0\0"
                    "0\0\0\0"
                    "1\0\0\0",
                    16),
         E::Utf32,
         {}},
        {"UTF-32 BE without a mark",
         QByteArray("\0\0\0"
                    "8\0\0\0"
                    "0\0\0\0"
                    "1\0\0\0\r\0\0\0\n",
                    20),
         E::Utf32,
         {}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("dati.txt");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(readingEncoding(c.bytes), c.encoding);
        writeBytes(path, c.bytes);
        const ReadingText text = readReadingFile(path);
        EXPECT_TRUE(text.readable);
        EXPECT_EQ(text.encoding, c.encoding);
        EXPECT_EQ(text.lines, c.lines);
        // A wide file is refused naming its encoding; any other converted whole to UTF-8 (as a
        // reception is joined to the readings waiting) reads as the same lines.
        if (c.encoding == E::Utf16 || c.encoding == E::Utf32) {
            EXPECT_EQ(text.refusal, ReadingText::Refusal::Unicode);
            EXPECT_TRUE(readingRefused(text).contains(c.encoding == E::Utf32 ? QStringLiteral("UTF-32")
                                                                             : QStringLiteral("UTF-16")))
                << readingRefused(text).toStdString();
        } else {
            writeBytes(path, readingAsUtf8(c.bytes));
            EXPECT_EQ(readReadingFile(path).lines, c.lines);
        }
    }
    // A line holding both encodings cannot keep its fields in place in either: it is named, and
    // shown with each part as it reads.
    writeBytes(path, "8001\r\nCAFF\xC8 \xE2\x82\xAC 8001\r\nCAFF\xC3\x88");
    const ReadingText both = readReadingFile(path);
    EXPECT_EQ(both.encoding, E::Mixed);
    EXPECT_EQ(both.lines, (QStringList{"8001", caffe + "8001", QString::fromUtf8("CAFFÈ")}));
    EXPECT_EQ(both.bothEncodings, std::vector<int>{2});
    EXPECT_FALSE(readReadingFile(dir.filePath("missing.txt")).readable);
}

// A file is read only as far as a terminal can write one: past its lines of an order, or past a
// size no terminal writes, it is refused with its line count or size, and no line is kept.
TEST(ReadingFile, AFilePastWhatATerminalHoldsIsRefusedUnread)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("dati.txt");
    const QByteArray line = "8001234567897;12\r\n";
    writeBytes(path, line.repeated(32768));
    ReadingText text = readReadingFile(path);
    EXPECT_EQ(text.refusal, ReadingText::Refusal::None);
    EXPECT_EQ(text.lines.size(), 32768);

    // Blank lines are no readings: 32,768 readings each followed by one (ended "CR CR LF").
    writeBytes(path, QByteArray("8001234567897;12\r\r\n").repeated(32768));
    text = readReadingFile(path);
    EXPECT_EQ(text.refusal, ReadingText::Refusal::None);
    EXPECT_EQ(text.lines.size(), 65536);
    // But four blank lines for each reading an order holds are no reading file.
    writeBytes(path, line + QByteArray("\r\n").repeated(maxReadingFileLines));
    text = readReadingFile(path);
    EXPECT_EQ(text.refusal, ReadingText::Refusal::TooManyRows);
    EXPECT_TRUE(text.lines.isEmpty());
    EXPECT_TRUE(readingRefused(text).contains(QStringLiteral("più di 131.072 righe")))
        << readingRefused(text).toStdString();

    // One reading more, even without its end.
    writeBytes(path, line.repeated(32768) + "8001234567897;1");
    text = readReadingFile(path);
    EXPECT_TRUE(text.readable);
    EXPECT_EQ(text.refusal, ReadingText::Refusal::TooManyLines);
    EXPECT_TRUE(text.lines.isEmpty());
    EXPECT_EQ(readingRefused(text, path),
              QStringLiteral("il file %1 ha più di 32.768 righe, più di quante ne possa avere un ordine: "
                             "dividerlo in più file da acquisire uno alla volta")
                  .arg(QDir::toNativeSeparators(path)));

    // A file of 200 MB (its blocks unwritten) is refused by its size, at once.
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_TRUE(file.resize(200'000'000));
    }
    text = readReadingFile(path);
    EXPECT_TRUE(text.readable);
    EXPECT_EQ(text.refusal, ReadingText::Refusal::TooLarge);
    EXPECT_EQ(readingRefused(text),
              QStringLiteral("il file è di 200.000.000 byte: nessun terminalino scrive un file "
                             "di letture così grande (al massimo 33.554.432 byte)"));
    // Nor are its bytes taken into memory for a caller that works on them too.
    QByteArray bytes;
    text = readReadingFile(path, bytes);
    EXPECT_EQ(text.refusal, ReadingText::Refusal::TooLarge);
    EXPECT_TRUE(bytes.isEmpty());
    const QString why = readingRefused(text, path);
    EXPECT_TRUE(why.contains(QStringLiteral("200.000.000 byte"))) << why.toStdString();

    // Just at the size: read.
    writeBytes(path, QByteArray(33554432 - 2, 'x') + "\r\n");
    text = readReadingFile(path);
    EXPECT_EQ(text.refusal, ReadingText::Refusal::None);
    EXPECT_EQ(text.lines.size(), 1);
    text = readReadingFile(path, bytes);
    EXPECT_EQ(text.refusal, ReadingText::Refusal::None);
    EXPECT_EQ(bytes.size(), 33554432);
}

} // namespace
