#include "platform/files/codepage.h"
#include "platform/files/settingsfile.h"
#include "platform/files/textfile.h"
#include "readings/readingtext.h"
#include "support/filebytes.h"
#include "support/files_print.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

namespace {

const QByteArray mark = "\xEF\xBB\xBF";

// The file as a settings file: each line the value of a key "vN" (the mark stays in front).
QByteArray asSettings(const QByteArray &file)
{
    const bool marked = file.startsWith(mark);
    QByteArrayList lines = (marked ? file.mid(3) : file).split('\n');
    for (int n = 0; n < lines.size(); ++n)
        lines[n] = "v" + QByteArray::number(n + 1) + "=" + lines[n];
    return (marked ? mark : QByteArray()) + lines.join('\n');
}

} // namespace

// Every reader of a text file decides its encoding by one rule, on the whole file: the price list,
// offers and invoices (which refuse what is not the code page, naming the lines of a file of
// both), the supplier documents and the other line readers, the settings files and the readings.
// A code-page file whose only UTF-8-looking bytes are "È€" (C8 80) stays in the code page.
TEST(CodePage, EveryReaderDecidesTheEncodingByTheOneRule)
{
    using textfile::Encoding;
    const QString caffe = QStringLiteral("CAFFÈ€ SPECIALE");
    const struct
    {
        const char *name;
        QByteArray bytes;
        Encoding encoding;
        QStringList lines;
        std::vector<int> both;    // lines of both encodings at once
        const char *refusedLines; // what the code page's readers add to the refusal
    } cases[] = {
        {"code page: C8 80 among bytes that are no UTF-8",
         "CAFF\xC8\x80 SPECIALE\r\nPASTA \xC8 BUONA\r\n\xC0\xC8\xCC",
         Encoding::Cp1252,
         {caffe, QStringLiteral("PASTA È BUONA"), QStringLiteral("ÀÈÌ")},
         {},
         ""},
        {"code page: C8 80 its only high bytes",
         "CAFF\xC8\x80 SPECIALE\r\n",
         Encoding::Cp1252,
         {caffe},
         {},
         ""},
        {"code page after a UTF-8 mark",
         mark + "CAFF\xC8\r\nPERCH\xC8",
         Encoding::Cp1252,
         {QStringLiteral("CAFFÈ"), QStringLiteral("PERCHÈ")},
         {},
         ""},
        {"UTF-8", "CAFF\xC3\x88 \xE2\x82\xAC\r\n", Encoding::Utf8, {QStringLiteral("CAFFÈ €")}, {}, ""},
        {"UTF-8 by its mark alone", mark + "CAFFE\r\n", Encoding::Utf8, {QStringLiteral("CAFFE")}, {}, ""},
        {"UTF-8 cut inside its last character",
         "CAFF\xC3\x88\r\nPERCH\xC3",
         Encoding::Utf8,
         {QStringLiteral("CAFFÈ"), QStringLiteral("PERCH") + QChar(QChar::ReplacementCharacter)},
         {},
         ""},
        {"files of both joined",
         "CAFF\xC8\r\nCAFF\xC3\x88\r\n",
         Encoding::Mixed,
         {QStringLiteral("CAFFÈ"), QStringLiteral("CAFFÈ")},
         {},
         ", alla riga 2"},
        {"a line of both",
         "PASTA\r\nCAFF\xC3\x88 PERCH\xC8\r\nPERCH\xC8",
         Encoding::Mixed,
         {QStringLiteral("PASTA"), QStringLiteral("CAFFÈ PERCHÈ"), QStringLiteral("PERCHÈ")},
         {2},
         ", alla riga 2 (con le due codifiche nella stessa riga: 2)"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("dati.txt"));
    const QString ini = dir.filePath(QStringLiteral("server.ini"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(textfile::encodingOf(c.bytes), c.encoding);
        writeBytes(path, c.bytes);

        // The distributor's files: the code page read, anything else refused naming its lines.
        const textfile::NotCodePage refused = textfile::notCodePageFile(path);
        EXPECT_EQ(refused.encoding, c.encoding == Encoding::Cp1252 ? QString() : QStringLiteral("UTF-8"));
        if (refused) {
            EXPECT_EQ(
                refused.text(),
                QStringLiteral("è scritto in UTF-8, non nella codifica del distributore (Windows-1252)") +
                    QString::fromUtf8(c.refusedLines));
        }

        // The line readers (supplier documents, the printed list, the offers' and invoices' lines).
        TextFileReader reader;
        ASSERT_TRUE(reader.open(path));
        QStringList lines;
        for (QString line; reader.readLine(line);)
            lines << line;
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(reader.bothEncodings(), c.both);

        // The readings.
        const readings::ReadingText text = readings::readReadingFile(path);
        EXPECT_EQ(text.lines, c.lines);
        EXPECT_EQ(text.bothEncodings, c.both);

        // The settings files.
        writeBytes(ini, asSettings(c.bytes));
        const files::SettingsFile settings(ini);
        ASSERT_TRUE(settings.readable()) << settings.refusal().toStdString();
        for (int i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(settings.value(QStringLiteral("v%1").arg(i + 1)).toString(), c.lines[i]) << i;
    }
}

// Text written in the code page for the program's own readers reads back as it stands: a letter
// whose byte begins a UTF-8 character with the next ones is a '?', "È€" (a character no shop
// writes) and every other letter of the code page stay.
TEST(CodePage, TextWrittenForTheRuleReadsBackInTheCodePage)
{
    const struct
    {
        QString text;
        QString read;
    } cases[] = {
        {QStringLiteral("CAFFÈ€ SPECIALE àèìòù"), QStringLiteral("CAFFÈ€ SPECIALE àèìòù")},
        {QStringLiteral("PERCHÃ¨ Ä€"), QStringLiteral("PERCH?¨ ?€")},
        {QStringLiteral("ï»¿PANE"), QStringLiteral("?»¿PANE")},
        {QStringLiteral("à¸€ ò°°° ÿþ"), QStringLiteral("?¸€ ?°°° ÿþ")},
        {QStringLiteral("Ã"), QStringLiteral("Ã")},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("scritto.txt"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const QByteArray bytes = textfile::toCp1252AsRead(c.text) + "\r\n";
        EXPECT_EQ(bytes, textfile::toCp1252(c.read) + "\r\n");
        EXPECT_EQ(textfile::encodingOf(bytes), textfile::Encoding::Cp1252);
        writeBytes(path, bytes);
        EXPECT_EQ(textfile::readLines(path), QStringList{c.read});
    }
}
