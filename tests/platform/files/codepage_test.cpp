#include "database/schema.h"
#include "download/importlistino.h"
#include "download/listino_support.h"
#include "download/release.h"
#include "platform/db/database.h"
#include "platform/files/codepage.h"
#include "platform/files/settingsfile.h"
#include "platform/files/textfile.h"
#include "printing/inventario.h"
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
        {"UTF-8",
         "CAFF\xC3\x88 \xE2\x82\xAC\r\n",
         Encoding::Utf8,
         {QStringLiteral("CAFFÈ €")},
         {},
         ", alla riga 1"},
        {"UTF-8 by its mark alone",
         mark + "CAFFE\r\n",
         Encoding::Utf8,
         {QStringLiteral("CAFFE")},
         {},
         ": lo dice il segno UTF-8 (BOM) all'inizio della riga 1"},
        {"code page after a UTF-8 mark, its only high bytes C8 80",
         mark + "CAFF\xC8\x80\r\n",
         Encoding::Cp1252,
         {QStringLiteral("CAFFÈ€")},
         {},
         ""},
        {"UTF-8 cut inside its last character",
         "CAFF\xC3\x88\r\nPERCH\xC3",
         Encoding::Utf8,
         {QStringLiteral("CAFFÈ"), QStringLiteral("PERCH") + QChar(QChar::ReplacementCharacter)},
         {},
         ", alla riga 1"},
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
// whose byte begins, with the next ones, a UTF-8 character a shop's file may hold is a '?'; "È€",
// "è €", "à¸€" (characters no shop writes) and every other letter of the code page stay.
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
        {QStringLiteral("à¸€ ò°°° è\u00A0€ ÿþ"), QStringLiteral("à¸€ ò°°° è\u00A0€ ÿþ")},
        {QStringLiteral("â€™ Ã©"), QStringLiteral("?€™ ?©")},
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

namespace {

// Two lines of a text as bytes, and as the one rule reads them.
struct Contenuto
{
    const char *name;
    QByteArray first, second;
    QString firstRead, secondRead;
};

QString letti(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace

// The census of the readers of text files, each on the same files: every line end (CR LF, LF, CR),
// no mark, one or two UTF-8 marks in front, and texts that read alike in both encodings (ASCII),
// only in the code page, in the code page though their bytes happen to be UTF-8 ("È€" C8 80; "è",
// a no-break space and "€" E8 A0 80), in UTF-8, and joined from both. The line readers (supplier
// documents, the printed list, the offers' and invoices' lines), the readings, the settings files,
// the shop data record, the release's manifest read every line as the rule decides; the
// distributor's readers (the price list, the offers, the invoices) take the code page, with no
// record lost to a mark, and refuse anything else naming the lines that decided it.
TEST(CodePage, EveryReaderOfTheCensusReadsByTheOneRule)
{
    const Contenuto contenuti[] = {
        {"ASCII", "PASTA DI SEMOLA", "OLIO DI OLIVA", letti("PASTA DI SEMOLA"), letti("OLIO DI OLIVA")},
        {"code page", "CAFF\xC8 MOKA", "PERCH\xC9 NO", letti("CAFFÈ MOKA"), letti("PERCHÉ NO")},
        {"code page, C8 80", "CAFF\xC8\x80 SPECIALE", "PASTA FRESCA", letti("CAFFÈ€ SPECIALE"),
         letti("PASTA FRESCA")},
        {"code page, E8 A0 80", "OLIO \xE8\xA0\x80 EXTRA", "PASTA", letti("OLIO è\u00A0€ EXTRA"),
         letti("PASTA")},
        {"UTF-8", "CAFF\xC3\x88 MOKA", "PERCH\xC3\x89 NO", letti("CAFFÈ MOKA"), letti("PERCHÉ NO")},
        {"both joined", "CAFF\xC8 MOKA", "PERCH\xC3\x89 NO", letti("CAFFÈ MOKA"), letti("PERCHÉ NO")},
    };
    const QByteArray mark = "\xEF\xBB\xBF";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("testo.txt"));
    Database db;
    ASSERT_TRUE(schema::createDatabase(dir.filePath(QStringLiteral("dati.db")), schema::Kind::Main));
    ASSERT_TRUE(db.open(dir.filePath(QStringLiteral("dati.db"))));
    for (const Contenuto &c : contenuti) {
        for (const int marks : {0, 1, 2}) {
            for (const QByteArray &end : {QByteArray("\r\n"), QByteArray("\n"), QByteArray("\r")}) {
                SCOPED_TRACE(QStringLiteral("%1, %2 marks, line end %3")
                                 .arg(QLatin1String(c.name))
                                 .arg(marks)
                                 .arg(QString::fromLatin1(end.toHex()))
                                 .toStdString());
                const QByteArray front = mark.repeated(marks);
                const auto file = [&](const QByteArray &a, const QByteArray &b) {
                    return front + a + end + b + end;
                };
                const QByteArray bytes = file(c.first, c.second);
                const QStringList lines{c.firstRead, c.secondRead};
                // What the rule decides, and what a reader of the code page alone says of it.
                const textfile::Encoding encoding = textfile::encodingOf(bytes);
                QString refused;
                if (QByteArray(c.name) == "UTF-8")
                    refused = QStringLiteral("è scritto in UTF-8, non nella codifica del distributore "
                                             "(Windows-1252), alle righe 1, 2");
                else if (QByteArray(c.name) == "both joined")
                    refused = QStringLiteral("è scritto in UTF-8, non nella codifica del distributore "
                                             "(Windows-1252), alla riga 2");
                else if (QByteArray(c.name) == "ASCII" && marks > 0)
                    refused = QStringLiteral("è scritto in UTF-8, non nella codifica del distributore "
                                             "(Windows-1252): lo dice il segno UTF-8 (BOM) all'inizio della "
                                             "riga 1");
                EXPECT_EQ(encoding == textfile::Encoding::Cp1252, refused.isEmpty());
                const textfile::NotCodePage found = textfile::notCodePage(bytes);
                EXPECT_EQ(bool(found), !refused.isEmpty());
                if (found) {
                    EXPECT_EQ(found.text(), refused);
                }

                // The line readers.
                writeBytes(path, bytes);
                EXPECT_EQ(textfile::readLines(path), lines);
                // The readings.
                EXPECT_EQ(readings::readReadingFile(path).lines, lines);
                // The settings files.
                writeBytes(path, file("v1=" + c.first, "v2=" + c.second));
                const files::SettingsFile settings(path);
                ASSERT_TRUE(settings.readable()) << settings.refusal().toStdString();
                EXPECT_EQ(settings.value(QStringLiteral("v1")).toString(), c.firstRead);
                EXPECT_EQ(settings.value(QStringLiteral("v2")).toString(), c.secondRead);
                // The shop data record: its code and the shop's name on the first line.
                writeBytes(path, file("123" + c.first, c.second));
                const printing::RecordAzienda azienda = printing::leggiAzienda(path);
                EXPECT_EQ(azienda.codice, QStringLiteral("123"));
                EXPECT_EQ(azienda.nome.trimmed(), c.firstRead);
                // The release's manifest.
                QString manifesto;
                const auto voci =
                    download::leggiManifesto(file("0644 " + c.first, "0755 " + c.second), &manifesto);
                ASSERT_TRUE(voci) << manifesto.toStdString();
                ASSERT_EQ(voci->size(), 2);
                EXPECT_EQ(voci->at(0).nome, c.firstRead);
                EXPECT_EQ(voci->at(1).modo, 0755);

                // The price list: each line the description of a record. No record is lost to a
                // mark, so neither article is swept as gone from the list.
                db.exec(QStringLiteral("DELETE FROM articolo"));
                for (const int codice : {1, 2})
                    db.exec(QStringLiteral("INSERT INTO articolo (codart, desart) VALUES (?, 'PRIMA')"),
                            {codice});
                const auto record = [](int codice, const QByteArray &descrizione) {
                    QByteArray r = textfile::toCp1252(listinotest::riga(listinotest::articolo(
                        codice, QStringLiteral("0012500"), QStringLiteral("800000000001%1").arg(codice))));
                    return r.replace(
                        9, 30, descrizione + QByteArray(qMax<qsizetype>(0, 30 - descrizione.size()), ' '));
                };
                writeBytes(path, file(record(1, c.first), record(2, c.second)));
                download::ImportListinoJob job;
                job.corsa = download::Corsa::Locale;
                job.localPath = path;
                job.shownPath = QStringLiteral("LISTINO");
                job.codiceListino = QStringLiteral("01");
                const download::ImportListinoOutcome out = download::importaListino(db, job);
                QStringList descrizioni;
                for (QSqlQuery q =
                         db.exec(QStringLiteral("SELECT trim(desart) FROM articolo ORDER BY codart"));
                     q.next();)
                    descrizioni << q.value(0).toString();
                if (refused.isEmpty()) {
                    EXPECT_TRUE(out.done()) << out.messaggio.toStdString();
                    EXPECT_EQ(out.record, 2);
                    EXPECT_EQ(out.eliminati, 0);
                    EXPECT_EQ(descrizioni, lines);
                } else {
                    EXPECT_EQ(out.messaggio, QStringLiteral("Il file LISTINO ") + refused +
                                                 QStringLiteral(" .Listino non aggiornato"));
                    EXPECT_EQ(descrizioni, QStringList({QStringLiteral("PRIMA"), QStringLiteral("PRIMA")}));
                }
            }
        }
    }
}
