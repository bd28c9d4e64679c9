#include "platform/files/textfile.h"
#include "support/filebytes.h"
#include "support/files_print.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(Cp1252, EuroAndAccentedLettersRoundTrip)
{
    const QString text = QString::fromUtf8("€ 1,50 àèéìòù ÀÉ ç ° £ “così” – ™ Š œ Ÿ");
    const QByteArray bytes = textfile::toCp1252(text);
    EXPECT_EQ(bytes.size(), text.size());
    EXPECT_EQ(bytes.at(0), char(0x80));
    EXPECT_EQ(bytes.at(7), char(0xE0));
    EXPECT_EQ(bytes.at(8), char(0xE8));
    EXPECT_EQ(bytes.at(9), char(0xE9));
    EXPECT_EQ(bytes.right(1), QByteArray(1, char(0x9F)));
    EXPECT_EQ(textfile::fromCp1252(bytes), text);
}

TEST(Cp1252, EveryByteComesBackUnchanged)
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = textfile::fromCp1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(text.at(0x80), QChar(0x20AC));
    EXPECT_EQ(text.at(0x99), QChar(0x2122));
    EXPECT_EQ(text.at(0xE0), QChar(0xE0));
    EXPECT_EQ(textfile::toCp1252(text), all);
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(textfile::toCp1252(QString::fromUtf8("a漢b😀c")), QByteArray("a?b?c"));
    EXPECT_EQ(textfile::toCp1252(QString(QChar(0x80))), QByteArray("?"));
    EXPECT_EQ(textfile::toCp1252(QString::fromUtf8("Ā")), QByteArray("?"));
}

TEST(TextFileReader, LineEnds)
{
    const struct
    {
        QByteArray bytes;
        QStringList lines;
        QStringList linesLoneLfInLine; // read as a reading file with lone LFs inside lines
    } cases[] = {
        {"", {}, {}},
        {"a", {"a"}, {"a"}},
        {"a\r\n", {"a"}, {"a"}},
        {"a\r", {"a"}, {"a"}},
        {"a\n", {"a"}, {"a\n"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}, {"a", "b", "c\nd"}},
        {"a\r\n\r\n", {"a", ""}, {"a", ""}},
        {"a\r\r\nb", {"a", "", "b"}, {"a", "", "b"}},
        {"\n", {""}, {"\n"}},
        {"a\n\nb\r\n", {"a", "", "b"}, {"a\n\nb"}},
        {"\r\n\r\nx", {"", "", "x"}, {"", "", "x"}},
        // A byte-order mark at the start is dropped; anywhere else it is text.
        {"\xEF\xBB\xBF"
         "a\r\nb",
         {"a", "b"},
         {"a", "b"}},
        {"\xEF\xBB\xBF", {}, {}},
        // (A reading file that is valid UTF-8 reads it as the character it is.)
        {"a\xEF\xBB\xBF", {QString::fromLatin1("a\xEF\xBB\xBF")}, {QStringLiteral("a\uFEFF")}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("dati.txt");
    for (const auto &c : cases) {
        writeBytes(path, c.bytes);
        bool ok = false;
        EXPECT_EQ(textfile::readLines(path, &ok), c.lines) << c.bytes.toPercentEncoding().constData();
        EXPECT_TRUE(ok);
        EXPECT_EQ(textfile::readReadingFile(path, true).lines, c.linesLoneLfInLine)
            << c.bytes.toPercentEncoding().constData();
    }
}

TEST(TextFileReader, CountsLinesAndKeepsItsContentAfterTheFileIsGone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("eacq.dat");
    writeBytes(path, "uno\r\n\x80 due\r\ntre");
    TextFileReader reader;
    ASSERT_TRUE(reader.open(path));
    ASSERT_TRUE(QFile::remove(path));
    QString line;
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, "uno");
    EXPECT_EQ(reader.lineNumber(), 1);
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, QString::fromUtf8("€ due"));
    ASSERT_TRUE(reader.readLine(line));
    EXPECT_EQ(line, "tre");
    EXPECT_EQ(reader.lineNumber(), 3);
    EXPECT_TRUE(reader.atEnd());
    EXPECT_FALSE(reader.readLine(line));
    EXPECT_EQ(reader.lineNumber(), 3);
}

// A reading file is decoded once: UTF-8 when it is valid UTF-8 (a character cut by its end aside)
// with letters beyond ASCII or a mark, the code page when it holds no UTF-8 (its accents and "€"
// as before), line by line when it is joined from both; UTF-16 gives no line.
TEST(ReadingFile, DecidesTheEncodingOnceAndKeepsEveryPosition)
{
    using E = textfile::ReadingEncoding;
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
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("dati.txt");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textfile::readingEncoding(c.bytes), c.encoding);
        writeBytes(path, c.bytes);
        const textfile::ReadingText text = textfile::readReadingFile(path);
        EXPECT_TRUE(text.readable);
        EXPECT_EQ(text.encoding, c.encoding);
        EXPECT_EQ(text.lines, c.lines);
        // A file converted whole to UTF-8 (as a reception is joined to the readings waiting)
        // reads as the same lines.
        if (c.encoding != E::Utf16) {
            writeBytes(path, textfile::readingAsUtf8(c.bytes));
            EXPECT_EQ(textfile::readReadingFile(path).lines, c.lines);
        }
    }
    // A line holding both encodings cannot keep its fields in place in either: it is named, and
    // shown with each part as it reads.
    writeBytes(path, "8001\r\nCAFF\xC8 \xE2\x82\xAC 8001\r\nCAFF\xC3\x88");
    const textfile::ReadingText both = textfile::readReadingFile(path);
    EXPECT_EQ(both.encoding, E::Mixed);
    EXPECT_EQ(both.lines, (QStringList{"8001", caffe + "8001", QString::fromUtf8("CAFFÈ")}));
    EXPECT_EQ(both.bothEncodings, std::vector<int>{2});
    // The distributor's readers refuse UTF-8 and take the code page, its last byte a letter too.
    EXPECT_EQ(textfile::unicodeEncoding("CAFF\xC3\x88"), "UTF-8");
    EXPECT_EQ(textfile::unicodeEncoding("CAFF\xC8"), "");
    // Other text files stay in the code page: a UTF-8 file reads as its bytes.
    writeBytes(path, "CAFF\xC3\x88");
    EXPECT_EQ(textfile::readLines(path), QStringList{QString::fromUtf8("CAFFÃˆ")});
    EXPECT_FALSE(textfile::readReadingFile(dir.filePath("missing.txt")).readable);
}

TEST(TextFileReader, MissingFile)
{
    QTemporaryDir dir;
    TextFileReader reader;
    EXPECT_FALSE(reader.open(dir.filePath("missing.txt")));
    QString line;
    EXPECT_FALSE(reader.readLine(line));
    bool ok = true;
    EXPECT_TRUE(textfile::readLines(dir.filePath("missing.txt"), &ok).isEmpty());
    EXPECT_FALSE(ok);
}

TEST(TextFileWriter, EveryLineEndsWithCrLfAndAppendKeepsWhatIsThere)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ordine.txt");
    {
        TextFileWriter writer;
        ASSERT_TRUE(writer.open(path));
        EXPECT_TRUE(writer.writeLine(QString::fromUtf8("Caffè € 2")));
        EXPECT_TRUE(writer.write("senza"));
        EXPECT_TRUE(writer.writeLine(" fine"));
        EXPECT_TRUE(writer.close());
    }
    EXPECT_EQ(readBytes(path), QByteArray("Caff\xe8 \x80 2\r\nsenza fine\r\n"));
    {
        TextFileWriter writer;
        ASSERT_TRUE(writer.open(path, true));
        EXPECT_TRUE(writer.writeLine(""));
        EXPECT_TRUE(writer.writeLine("ultima"));
        EXPECT_TRUE(writer.close());
    }
    EXPECT_EQ(readBytes(path), QByteArray("Caff\xe8 \x80 2\r\nsenza fine\r\n\r\nultima\r\n"));
    EXPECT_EQ(textfile::readLines(path),
              (QStringList{QString::fromUtf8("Caffè € 2"), "senza fine", "", "ultima"}));

    ASSERT_TRUE(textfile::writeLines(path, {"nuovo"}));
    EXPECT_EQ(readBytes(path), QByteArray("nuovo\r\n"));
}

TEST(TextFileWriter, FailuresAreReported)
{
    QTemporaryDir dir;
    TextFileWriter writer;
    EXPECT_FALSE(writer.open(dir.filePath("missing/ordine.txt")));
    EXPECT_FALSE(writer.writeLine("x"));
    EXPECT_FALSE(writer.close());
    EXPECT_FALSE(textfile::writeLines(dir.filePath("missing/ordine.txt"), {"x"}));
}

} // namespace
