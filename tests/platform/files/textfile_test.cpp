#include "platform/files/textfile.h"
#include "support/filebytes.h"
#include "support/files_print.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QStringEncoder>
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
        // A byte-order mark at the start is dropped; anywhere else it is text (a UTF-8 character).
        {"\xEF\xBB\xBF"
         "a\r\nb",
         {"a", "b"}},
        {"\xEF\xBB\xBF", {}},
        {"a\xEF\xBB\xBF", {QStringLiteral("a") + QChar(0xFEFF)}},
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
    // A reader that does not refuse it reads a UTF-8 file as UTF-8, by the one rule.
    writeBytes(path, "CAFF\xC3\x88");
    EXPECT_EQ(textfile::readLines(path), QStringList{QString::fromUtf8("CAFFÈ")});
}

// What a file meant for the code page is found to be: the encoding it is written in, with or
// without its mark, or a damaged file with the line that holds its first NUL. NUL padding after
// the last line, Ctrl-Z and the code page's letters are no cause.
TEST(TextFile, NotCodePageNamesTheCauseFound)
{
    const QString testo = QStringLiteral("8001234567890 CAFFÈ MOKA 250G   2,50 €\r\nPERCHÉ NO 1\r\n");
    const QByteArray cp = textfile::toCp1252(testo);
    const auto encoded = [&testo](QStringEncoder::Encoding e, bool mark) {
        QStringEncoder enc(e, mark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
        return QByteArray(enc.encode(testo));
    };
    const auto nulAt = [](QByteArray bytes, qsizetype at) {
        bytes[at] = '\0';
        return bytes;
    };
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *encoding;
        qsizetype nulLine;
    } cases[] = {
        {"code page", cp, "", 0},
        {"code page, NUL padding and Ctrl-Z", cp + QByteArray(300, '\0') + "\x1A", "", 0},
        {"code page, a NUL in the first line", nulAt(cp, 3), "", 1},
        {"code page, a NUL in the second line", nulAt(cp, cp.indexOf("NO")), "", 2},
        {"code page, a run of NULs inside", cp.left(20) + QByteArray(512, '\0') + cp.mid(20), "", 1},
        {"code page, CR line ends, a NUL in the third line", QByteArray("uno\rdue\rtr") + '\0' + "e\r", "",
         3},
        {"code page, a NUL right after a CR LF", QByteArray("uno\r\n") + '\0' + "due", "", 2},
        {"UTF-8", testo.toUtf8(), "UTF-8", 0},
        {"UTF-16 LE with its mark", encoded(QStringEncoder::Utf16LE, true), "UTF-16", 0},
        {"UTF-16 BE with its mark", encoded(QStringEncoder::Utf16BE, true), "UTF-16", 0},
        {"UTF-16 LE without a mark", encoded(QStringEncoder::Utf16LE, false), "UTF-16", 0},
        {"UTF-16 BE without a mark", encoded(QStringEncoder::Utf16BE, false), "UTF-16", 0},
        {"UTF-32 LE with its mark", encoded(QStringEncoder::Utf32LE, true), "UTF-32", 0},
        {"UTF-32 BE with its mark", encoded(QStringEncoder::Utf32BE, true), "UTF-32", 0},
        {"UTF-32 LE without a mark", encoded(QStringEncoder::Utf32LE, false), "UTF-32", 0},
        {"UTF-32 BE without a mark", encoded(QStringEncoder::Utf32BE, false), "UTF-32", 0},
        // The mark of UTF-32 LE ends in NUL bytes, which the padding at the end does not take.
        {"UTF-32 LE, its mark alone", QByteArray("\xFF\xFE\0\0", 4), "UTF-32", 0},
        {"UTF-32 LE, its mark and NUL padding", QByteArray("\xFF\xFE\0\0\0\0\0\0", 8), "UTF-32", 0},
        {"UTF-32 BE, its mark alone", QByteArray("\0\0\xFE\xFF", 4), "UTF-32", 0},
        {"UTF-32 LE, one letter after its mark", QByteArray("\xFF\xFE\0\0A\0\0\0", 8), "UTF-32", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const textfile::NotCodePage found = textfile::notCodePage(c.bytes);
        EXPECT_EQ(found.encoding, QString::fromLatin1(c.encoding));
        EXPECT_EQ(found.nulLine, c.nulLine);
        // A wide encoding is named with its byte order too, by the same rule.
        const QByteArray nome(c.name);
        if (nome.startsWith("UTF-16") || nome.startsWith("UTF-32")) {
            EXPECT_EQ(textfile::unicodeEncodingName(c.bytes),
                      QString::fromLatin1(c.encoding) +
                          (nome.contains(" BE") ? QStringLiteral(" BE") : QStringLiteral(" LE")));
        }
        EXPECT_EQ(bool(found), *c.encoding != 0 || c.nulLine != 0);
        if (c.nulLine != 0) {
            EXPECT_EQ(
                found.text(),
                QStringLiteral("è danneggiato: la riga %1 contiene un carattere nullo (NUL)").arg(c.nulLine));
        } else if (*c.encoding != 0) {
            // UTF-8 names the lines its letters decided it by; a wide encoding is the whole file's.
            EXPECT_EQ(found.text(),
                      QStringLiteral("è scritto in %1, non nella codifica del distributore (Windows-1252)%2")
                          .arg(QString::fromLatin1(c.encoding),
                               QLatin1String(QByteArray(c.encoding) == "UTF-8" ? ", alle righe 1, 2" : "")));
        }
    }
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
