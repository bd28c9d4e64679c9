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
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
        {"a\r\n\r\n", {"a", ""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"\n", {""}},
        {"a\n\nb\r\n", {"a", "", "b"}},
        {"\r\n\r\nx", {"", "", "x"}},
        // A byte-order mark at the start is dropped; anywhere else it is text.
        {"\xEF\xBB\xBF"
         "a\r\nb",
         {"a", "b"}},
        {"\xEF\xBB\xBF", {}},
        {"a\xEF\xBB\xBF", {QString::fromLatin1("a\xEF\xBB\xBF")}},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("dati.txt");
    for (const auto &c : cases) {
        writeBytes(path, c.bytes);
        bool ok = false;
        EXPECT_EQ(textfile::readLines(path, &ok), c.lines) << c.bytes.toPercentEncoding().constData();
        EXPECT_TRUE(ok);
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

// The distributor's readers refuse UTF-8 and take the code page, its last byte a letter too; other
// text files stay in the code page.
TEST(TextFile, OnlyTheCodePageIsRead)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("dati.txt");
    EXPECT_EQ(textfile::unicodeEncoding("CAFF\xC3\x88"), "UTF-8");
    EXPECT_EQ(textfile::unicodeEncoding("CAFF\xC8"), "");
    // One line whose last character a transfer cut: UTF-8 when the rest of it is, the code page
    // when nothing else is beyond ASCII.
    EXPECT_EQ(textfile::unicodeEncoding("CAFF\xC3\x88 1,50 \xE2\x82"), "UTF-8");
    EXPECT_EQ(textfile::unicodeEncoding("CAFF\xC3\x88 PERCH\xC3"), "UTF-8");
    EXPECT_EQ(textfile::unicodeEncoding("CAFF\xC8 PERCH\xC8"), "");
    EXPECT_EQ(textfile::unicodeEncoding("1,50 \xE2\x82"), "");
    // A UTF-8 file reads as its bytes.
    writeBytes(path, "CAFF\xC3\x88");
    EXPECT_EQ(textfile::readLines(path), QStringList{QString::fromUtf8("CAFFÃˆ")});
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
        EXPECT_TRUE(writer.write(QString::fromUtf8("Caffè € 2\r\n")));
        EXPECT_TRUE(writer.write("senza"));
        EXPECT_TRUE(writer.write(" fine\r\n"));
        EXPECT_TRUE(writer.close());
    }
    EXPECT_EQ(readBytes(path), QByteArray("Caff\xe8 \x80 2\r\nsenza fine\r\n"));
    {
        TextFileWriter writer;
        ASSERT_TRUE(writer.open(path, true));
        EXPECT_TRUE(writer.write("\r\nultima\r\n"));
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
    EXPECT_FALSE(writer.write("x"));
    EXPECT_FALSE(writer.close());
    EXPECT_FALSE(textfile::writeLines(dir.filePath("missing/ordine.txt"), {"x"}));
}

} // namespace
