#include "platform/files/textfile.h"
#include "readings/readings.h"
#include "readings/tracciato.h"
#include "support/filebytes.h"
#include "support/terminals_support.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/readingfiles.h"

#include "support/fulldisk.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace terminals;
using namespace readings;

TEST(Converter, RecordsOfReadingsLines)
{
    const QDate day(2023, 3, 20);
    const QString prefix = QStringLiteral("0001001230320   0");
    const struct
    {
        const char *line;
        const char *fields; // barcode and quantity of the record; empty: the line is refused
    } cases[] = {
        {"8001234567890;12", "8001234567890000012"},
        {"80012345;3", "0000080012345000003"},
        {"8001234567890;12;7", "8001234567890000012"},
        // The mask rounds a fraction with a point; a comma would cut it: refused.
        {"8001234567890;2,5", ""},
        {"8001234567890;0,5", ""},
        {"8001234567890;12,0", "8001234567890000012"},
        {"8001234567890;2.5", "8001234567890000003"},
        {"8001234567890;12.4", "8001234567890000012"},
        {"8001234567890;", "8001234567890000000"},
        {"8001234567890; 1 2", "8001234567890000012"},
        {"8001234567890;.5", "8001234567890000001"},
        {"8001234567890;abc", ""}, // would become quantity 0, which the import passes over
        {"8001234567890;x12", ""},
        {" 8001234567890 ;1", "8001234567890000001"},
        {"EAN;QTA", ""},
        {"12345678901234;1", ""},
        {"\"8001234567890\";1", ""},
        {"8001234567890", ""},
        {"8001234567890;-1", ""},
        {"8001234567890;-0.4", "8001234567890000000"},
        // The record has six digits, an order line carries five: what the import would list is
        // refused here.
        {"8001234567890;99999", "8001234567890099999"},
        {"8001234567890;99999.4", "8001234567890099999"},
        {"8001234567890;99999.5", ""},
        {"8001234567890;112345", ""},
        {"8001234567890;1000000", ""},
    };
    const Tracciato &zado = *tracciato(QStringLiteral("Tipo Zado"));
    for (const auto &c : cases) {
        const ConvertedLine out = convertLine(QString::fromLatin1(c.line), day);
        if (*c.fields) {
            EXPECT_TRUE(out.reason.isEmpty()) << c.line;
            EXPECT_EQ(out.record, prefix + QString::fromLatin1(c.fields) + QStringLiteral("000")) << c.line;
            EXPECT_EQ(out.record.size(), 39) << c.line;
            // Every record written reads back through the import as one reading of its quantity.
            std::vector<Record> listed;
            const std::vector<Reading> back = readingsOf(zado, {out.record}, nullptr, &listed);
            ASSERT_EQ(back.size(), 1u) << c.line;
            EXPECT_EQ(back[0].quantity, QString::fromLatin1(c.fields).mid(13).toInt()) << c.line;
            EXPECT_TRUE(listed.empty()) << c.line;
        } else {
            EXPECT_FALSE(out.reason.isEmpty()) << c.line;
            EXPECT_TRUE(out.record.isEmpty()) << c.line;
        }
    }
}

TEST(Converter, WritesTheFileAndListsTheLinesItRefused)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("letture.csv"));
    const QString out = dir.filePath(QStringLiteral("pdt3100/dati.txt")); // the folder is made
    ASSERT_TRUE(
        textfile::writeLines(list, {QStringLiteral("EAN;QTA"), QStringLiteral("8001234567890;12"), QString(),
                                    QStringLiteral("12345678901234;1"), QStringLiteral("8001234567890;12")}));
    const Conversion c = convertiLetture(list, out, QDate(2023, 3, 20));
    ASSERT_TRUE(c.ok) << c.error.toStdString();
    EXPECT_EQ(c.records, 2);
    ASSERT_EQ(c.rejected.size(), 2u);
    EXPECT_EQ(c.rejected[0].line, 1);
    EXPECT_EQ(c.rejected[1].line, 4);
    const QString message = rejectedMessage(c.rejected);
    EXPECT_TRUE(message.contains(QStringLiteral("riga 4: 12345678901234;1")));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("0001001230320   08001234567890000012000\r\n"
                                      "0001001230320   08001234567890000012000\r\n"));
    EXPECT_TRUE(QFile::exists(list));

    // An empty list gives an empty file; a missing one writes nothing.
    ASSERT_TRUE(textfile::writeLines(list, {}));
    EXPECT_TRUE(convertiLetture(list, out, QDate(2023, 3, 20)).ok);
    EXPECT_EQ(QFile(out).size(), 0);
    EXPECT_FALSE(convertiLetture(dir.filePath(QStringLiteral("none.csv")), out, QDate(2023, 3, 20)).ok);
}

TEST(ReadingsExport, OneLinePerReadingLine)
{
    const struct
    {
        QString line;
        const char *exported;
    } cases[] = {
        {terminalstest::zadoRecord(QStringLiteral("8001234567890"), QStringLiteral("000012")),
         "80012345678900012"},
        // Four digits: the export refuses a reading of more (below).
        {terminalstest::zadoRecord(QStringLiteral("8001234567890"), QStringLiteral("012345")),
         "80012345678902345"},
        {QString(), "0000"},
        {QStringLiteral("0001001230320   08001"), "80010000"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(letturaEsportata(c.line), QString::fromLatin1(c.exported)) << c.line.toStdString();

    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("dati.txt"));
    const QString most = terminalstest::zadoRecord(QStringLiteral("8001234567890"), QStringLiteral("009999"));
    ASSERT_TRUE(textfile::writeLines(in, {cases[0].line, QString(), most, QString(), cases[0].line}));
    const QString out = dir.filePath(QStringLiteral("vovu2001/pdt3100/output1.dat"));
    ASSERT_TRUE(esportaLetture(in, out));
    EXPECT_EQ(textfile::readLines(out),
              (QStringList{QStringLiteral("80012345678900012"), QStringLiteral("0000"),
                           QStringLiteral("80012345678909999"), QStringLiteral("0000"),
                           QStringLiteral("80012345678900012")}));
    EXPECT_TRUE(QFile::exists(in));

    // What the four digits would cut, a fraction, and a quantity field holding what no terminal
    // writes there: the export is refused, naming each line and why, and nothing is written.
    ASSERT_TRUE(QFile::remove(out));
    ASSERT_TRUE(textfile::writeLines(
        in, {cases[0].line, cases[1].line,
             terminalstest::zadoRecord(QStringLiteral("8001234567890"), QStringLiteral("0012.5")),
             terminalstest::zadoRecord(QStringLiteral("8001234567890"), QStringLiteral("0O0012")),
             terminalstest::zadoRecord(QStringLiteral("8001234567890"), QStringLiteral("100000"))}));
    QString error;
    EXPECT_FALSE(esportaLetture(in, out, &error));
    EXPECT_FALSE(QFile::exists(out));
    for (const char *why : {"riga 2 (quantità di più di 4 cifre", "riga 3 (quantità non intera)",
                            "riga 4 (la quantità ha un carattere che non è una cifra fra le sue cifre)",
                            "riga 5 (la quantità è più di 99.999"})
        EXPECT_TRUE(error.contains(QString::fromUtf8(why))) << error.toStdString();
    EXPECT_FALSE(error.contains(QStringLiteral("riga 1 "))) << error.toStdString();
}

TEST(Converter, AFullDiskLeavesThePreviousReadingFile)
{
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("letture.csv"));
    const QString out = dir.filePath(QStringLiteral("dati.txt"));
    QStringList readings;
    for (int i = 0; i < 100; ++i)
        readings << QStringLiteral("8001234567890;%1").arg(i + 1);
    ASSERT_TRUE(textfile::writeLines(list, readings));
    ASSERT_TRUE(convertiLetture(list, out, QDate(2023, 3, 20)).ok);
    const QByteArray previous = [&] {
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    ASSERT_EQ(previous.size(), 100 * 41);

    readings << QStringLiteral("8001234567890;999");
    ASSERT_TRUE(textfile::writeLines(list, readings));
    {
        // Room for half of the new file: the converter fails, names the file it could not write,
        // and the old file stays whole.
        const FileSizeLimit fullDisk(2000);
        const Conversion c = convertiLetture(list, out, QDate(2023, 3, 21));
        EXPECT_FALSE(c.ok);
        EXPECT_TRUE(c.error.contains(QDir::toNativeSeparators(out))) << c.error.toStdString();
    }
    {
        // The export says so alike.
        const QString exported = dir.filePath(QStringLiteral("output1.dat"));
        const FileSizeLimit fullDisk(0);
        QString error;
        EXPECT_FALSE(esportaLetture(out, exported, &error));
        EXPECT_TRUE(error.contains(QDir::toNativeSeparators(exported))) << error.toStdString();
    }
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), previous);
}

// The export and the converter read their files as the import does: the same output from the
// code page and from UTF-8 (with or without the mark, or cut inside its last character), accents
// before the fields included; a UTF-16 file is refused with its reason, and so is a line of both
// encodings, which no reading keeps in place.
TEST(ReadingFiles, EveryEncodingGivesTheSameOutputAndUtf16IsRefused)
{
    const QString record = QString::fromUtf8("0001001230320È€à0") + QStringLiteral("8001234567890000012") +
                           QString::fromUtf8("000 CAFFÈ");
    const QString reading = QString::fromUtf8("8001234567890;12;CAFFÈ €");
    const auto encodings = [](const QString &line) {
        return std::vector<QByteArray>{textfile::toCp1252(line) + "\r\n", line.toUtf8() + "\r\n",
                                       "\xEF\xBB\xBF" + line.toUtf8() + "\r\n", line.toUtf8().chopped(1)};
    };
    QTemporaryDir dir;
    const QString in = dir.filePath(QStringLiteral("dati.txt"));
    const QString out = dir.filePath(QStringLiteral("output1.dat"));
    const auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    for (const QByteArray &bytes : encodings(record)) {
        ASSERT_TRUE(write(in, bytes));
        ASSERT_TRUE(esportaLetture(in, out));
        EXPECT_EQ(textfile::readLines(out), QStringList{QStringLiteral("80012345678900012")});
    }
    for (const QByteArray &bytes : encodings(reading)) {
        ASSERT_TRUE(write(in, bytes));
        const Conversion c = convertiLetture(in, out, QDate(2023, 3, 20));
        ASSERT_TRUE(c.ok) << c.error.toStdString();
        EXPECT_EQ(c.records, 1);
        EXPECT_TRUE(c.rejected.empty());
    }

    const QByteArray utf16 = utf16WithMark(reading);
    ASSERT_TRUE(write(in, utf16));
    QString error;
    EXPECT_FALSE(esportaLetture(in, out, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("UTF-16"))) << error.toStdString();
    const Conversion c = convertiLetture(in, out, QDate(2023, 3, 20));
    EXPECT_FALSE(c.ok);
    EXPECT_TRUE(c.error.contains(QStringLiteral("UTF-16"))) << c.error.toStdString();

    ASSERT_TRUE(write(in, "8001234567890;1\r\n" + textfile::toCp1252(record) + record.toUtf8()));
    EXPECT_FALSE(esportaLetture(in, out, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("due codifiche")) && error.endsWith(QStringLiteral("riga 2")))
        << error.toStdString();
}
