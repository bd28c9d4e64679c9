#include "database/schema.h"
#include "database/schemaupgrade.h"
#include "platform/db/database.h"
#include "platform/files/textfile.h"
#include "platform/print/recordingprinter.h"
#include "readings/damage.h"
#include "readings/readings.h"
#include "spreadsheets/foglio_support.h"
#include "support/controls.h"
#include "support/databasetemplate.h"
#include "support/filebytes.h"
#include "support/terminals_support.h"
#include "terminals/engine/dispatcher.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/importwindow.h"
#include "terminals/exchange/terminalsettings.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <QApplication>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QtEndian>
#include <QTest>
#include <set>
#include <string>
#include <tuple>

using namespace terminals;
using namespace readings;
using namespace terminalstest;

namespace {

// One window of every terminal family, with a reading of its layout (code, whole quantity).
struct Family
{
    const char *window;
    const char *file;
    // A reading's record, its quantity as the terminal writes it (fixed fields filled with zeros).
    std::function<QString(const QString &code, const QString &quantity)> recordOf;
    QString notFoundFile; // where the window lists the readings not found, besides messages and print
    bool everyRecordALine = false; // a code not found still gives a line (of the missing article)
    bool listsUnknown = true;      // false: such a line is all the user sees of it
    int stampaNonTrovati = 0;      // the shop's setting: 1 prints codes not found as barcodes
    bool headings = false;         // lines of another record type are headings, passed over unseen
    // The quantity with a fraction that the family keeps (its Part reads a decimal and the line
    // keeps it), as its terminal writes it; none: whole numbers.
    const char *decimals = nullptr;
    // A line of a code alone, shorter than its field too, is a reading of the family's.
    bool shortCode = false;

    QString record(const QString &code, int quantity) const
    {
        return recordOf(code, QString::number(quantity));
    }
};

QString digits(const QString &value, int width)
{
    return value.rightJustified(width, u'0');
}

// A record with its fields at their places (from 1).
QString placed(std::initializer_list<std::pair<int, QString>> fields)
{
    QString text;
    for (const auto &[place, value] : fields)
        text = text.leftJustified(place - 1, u' ') + value;
    return text;
}

const std::vector<Family> &families()
{
    static const std::vector<Family> all = {
        {"trxpdt3100", "C:\\PDT3100\\dati.txt",
         [](const QString &code, const QString &q) { return zadoRecord(code, digits(q, 6)); }},
        {"trxdenso", "C:\\mexalbp\\dati\\pers\\klevo\\klevo.001\\dati.dat",
         [](const QString &code, const QString &q) {
             return placed({{1, code}, {17, digits(q, 5)}});
         }},
        {.window = "trxquim",
         .file = "C:\\tarvek\\movim.dat",
         .recordOf =
             [](const QString &code, const QString &q) {
                 return placed({{1, code}, {30, digits(q, 10)}});
             },
         .decimals = "2.5"},
        {"trxsassovend", "C:\\tuvo\\scambio\\dati.txt",
         [](const QString &code, const QString &q) {
             return placed({{1, code}, {14, digits(q, 5)}});
         }},
        {"trxpdt630", "C:\\archivio.txt",
         [](const QString &code, const QString &q) {
             return placed({{1, code}, {14, digits(q, 8)}});
         }},
        {"trxcoop", "C:\\sm\\inve001.txt",
         [](const QString &code, const QString &q) {
             return placed({{8, code}, {21, digits(q, 5)}});
         }},
        {"trxc8200", "C:\\cipherlab\\2024a.txt",
         [](const QString &code, const QString &q) { return code + QStringLiteral(",A,") + q; }},
        {"trxdsisa", "C:\\programmi\\datalogic\\sisaterm\\dati\\invent.txt",
         [](const QString &code, const QString &q) {
             return placed({{21, code}, {35, digits(q, 6)}});
         }},
        {.window = "trxdl734b",
         .file = "C:\\term\\dati.txt",
         .recordOf = [](const QString &code,
                        const QString &q) { return QStringLiteral("1|A|") + code + u'|' + q; },
         .decimals = "2.5"},
        {.window = "trxtuodi",
         .file = "C:\\cis\\dati.dat",
         .recordOf =
             [](const QString &code, const QString &q) {
                 return placed({{1, code}, {14, digits(q, 5)}});
             },
         .everyRecordALine = true,
         .decimals = "2.5"},
        {.window = "trxmete2",
         .file = "C:\\meteor\\dati1.dat",
         .recordOf =
             [](const QString &code, const QString &q) {
                 return placed({{1, QStringLiteral("000000")}, {7, digits(q, 5)}, {12, code}});
             },
         .everyRecordALine = true,
         .listsUnknown = false,
         .decimals = "2.5"},
        {.window = "Trxtelex",
         .file = "C:\\tarvek\\00604.DAT",
         .recordOf = [](const QString &code,
                        const QString &q) { return code.leftJustified(13) + digits(q, 4); },
         .notFoundFile = QStringLiteral("C:\\tarvek\\telxon_non_trovati.txt"),
         .everyRecordALine = true,
         .decimals = "2.5"},
        // The report forms that draw the code as bars: EAN-8 or EAN-13, EAN-13 when the shop asks
        // for barcodes, EAN-13 of records among headings.
        {.window = "trxhoney3",
         .file = "C:\\cloud\\ordini.txt",
         .recordOf =
             [](const QString &code, const QString &q) {
                 return placed({{1, code}, {18, digits(q, 5)}});
             },
         .shortCode = true},
        {.window = "trxfalcon",
         .file = "C:\\hvterminal\\ordini.txt",
         .recordOf =
             [](const QString &code, const QString &q) {
                 return placed({{1, code}, {15, digits(q, 8)}});
             },
         .stampaNonTrovati = 1},
        {.window = "trxsluma",
         .file = "C:\\ftp_Kd\\ricevuti\\ord001.txt",
         .recordOf =
             [](const QString &code, const QString &q) {
                 return placed({{1, QStringLiteral("2")}, {29, code}, {42, digits(q, 4)}});
             },
         .headings = true},
        {.window = "trxmoby2",
         .file = "C:\\opennet\\rilevaz\\mo01001.ord",
         .recordOf =
             [](const QString &code, const QString &q) {
                 return QStringLiteral("2;1;20240320;A;") + code + QStringLiteral(";B;") + q;
             },
         .decimals = "2,5"},
        // Text between the code and the quantity.
        {.window = "trxhoney",
         .file = "C:\\Documents and settings\\administrator\\documenti\\ID58841A907C my "
                 "documents\\downloadscanning\\ordi.dat",
         .recordOf =
             [](const QString &code, const QString &q) {
                 return placed({{1, code}, {15, QStringLiteral("PZ")}, {23, digits(q, 5)}});
             },
         .shortCode = true},
        {.window = "trxsyp",
         .file = "C:\\tarvek\\psy001.txt",
         .recordOf =
             [](const QString &code, const QString &q) {
                 return placed({{20, code}, {34, digits(q, 5)}});
             }},
        {.window = "trxvessandi",
         .file = "C:\\Documents and Settings\\CASSA\\Desktop\\DATI TERMINALINO\\prodotti.txt",
         .recordOf = [](const QString &code, const QString &q) { return code + u',' + q; }},
        {.window = "trxmemorx3",
         .file = "C:\\prova\\letture.csv",
         .recordOf = [](const QString &code, const QString &q) { return code + u';' + q; }},
    };
    return all;
}

// The terminal type that makes "Acquisizione" open each window; none for a window opened from the
// menu.
const char *tipoOf(const Family &f)
{
    static const std::map<std::string, const char *> tipi = {
        {"trxpdt3100", "PDT3100"},     {"trxdenso", "DENSO"},   {"trxquim", "QUIM"},
        {"trxsassovend", "SASSOVEND"}, {"trxpdt630", "PDT630"}, {"trxcoop", "COOP"},
        {"trxc8200", "C8200"},         {"trxdsisa", "DSISA"},   {"trxdl734b", "DT734B"},
        {"trxtuodi", "TUODI"},         {"trxmete2", "ECO486"},  {"trxhoney3", "HONEY3"},
        {"trxhoney", "HONEY"},         {"trxfalcon", "FALCON"}, {"trxsluma", "LUMA"},
        {"trxmoby2", "MOBY2"},         {"trxsyp", "SYPO"},      {"trxvessandi", "VESSANDI"},
        {"trxmemorx3", "MEMORX3"},
    };
    const auto found = tipi.find(f.window);
    return found == tipi.end() ? nullptr : found->second;
}

// Whether the family's fields are separated (by commas, semicolons or bars), not at fixed places.
bool separated(const Family &f)
{
    const QString record = f.record(QStringLiteral("8001234567897"), 1);
    return record.contains(u',') || record.contains(u';') || record.contains(u'|');
}

const QString good = QStringLiteral("8001234567897"); // article 1001 of the test shop
const QString zeros = QStringLiteral("0000000000000");

QByteArray joined(const QStringList &lines, const char *end)
{
    QByteArray out;
    for (const QString &line : lines)
        out += line.toLatin1() + end;
    return out;
}

// Every family's window on the same small reading files, each imported by "Crea nuovo Ordine".
class EveryFamily : public TerminalWindowsTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(TerminalWindowsTest::SetUp());
        Session &s = t.session();
        s.cartella_dati = QStringLiteral("\\tarvek\\");
        s.codice_cedi = 604352;
        // The catalogue's "no barcode" row, owned by an article nobody scans.
        testdata::articolo(s.dati, {2002, QStringLiteral("SENZA BARCODE"), QStringLiteral("PZ"), 1, 1, 22});
        testdata::ean(s.dati, zeros, 2002);
    }

    // Writes the file, opens the family's window and clicks "Crea nuovo Ordine"; false when the
    // window did not open. Through the dispatcher, the window is opened as the clerk opens it:
    // "Acquisizione" finds the shop's terminal type and its reading file (a window the dispatcher
    // does not open is opened as its menu does).
    bool import(const Family &f, const QByteArray &content, bool throughDispatcher = false)
    {
        Session &s = t.session();
        s.dati.exec(QStringLiteral("DELETE FROM movimenti"));
        s.dati.exec(QStringLiteral("DELETE FROM testa"));
        t.messages().clear();
        s.stampa_non_trovati = f.stampaNonTrovati;
        printers->log()->documents.clear();
        t.scriviFile(QString::fromLatin1(f.file), content);
        TerminalImportWindow *w = nullptr;
        if (const char *tipo = tipoOf(f); throughDispatcher && tipo) {
            s.tipo_terminale = QString::fromLatin1(tipo);
            dispatcher::acquisizione(s);
            w = s.windows().find<TerminalImportWindow>(QString::fromLatin1(f.window));
        } else {
            w = open(f.window);
        }
        if (!w || !w->isVisible())
            return false;
        // Where the window asks whether to print the readings not found, the answer is Yes.
        t.messages().script(msg::Answer::Yes);
        QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
        w->close();
        deleteClosedWindows();
        return true;
    }

    // Everything the user was told of the readings: messages, the printed report, the list file.
    QString reported(const Family &f)
    {
        QString text = t.shown().join(u'|') + u'|' + printed();
        if (!f.notFoundFile.isEmpty()) {
            QFile list(t.local(f.notFoundFile));
            if (list.open(QIODevice::ReadOnly))
                text += u'|' + QString::fromLatin1(list.readAll());
        }
        return text;
    }

    // After an import of three readings (article 1001 × 1, the code unknown × 2, article 1001 × 3):
    // checks the order and what was told, and gives both with the file's fate for a comparison.
    QString outcomeOfThreeReadings(const Family &f, const QString &unknown)
    {
        const QString told = reported(f);
        EXPECT_EQ(lines(), f.everyRecordALine ? 3 : 2) << told.toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE articoli = 1001 AND quantita "
                                       "IN (1, 3)"))
                      .toInt(),
                  2)
            << told.toStdString();
        if (f.listsUnknown) {
            EXPECT_TRUE(told.contains(unknown)) << told.toStdString();
        }
        // The report shows no character of a code page read in place of another.
        EXPECT_FALSE(told.contains(QString::fromUtf8("Ã"))) << told.toStdString();
        return value(QStringLiteral(
                         "SELECT group_concat(articoli || '/' || quantita || '/' || ifnull(eanrig, ''), ' ') "
                         "FROM (SELECT * FROM movimenti ORDER BY rowid)"))
                   .toString() +
               u'|' + told + u'|' + (t.esiste(QString::fromLatin1(f.file)) ? u'K' : u'D');
    }

    // What the window tells of a separated family's last reading read without its line end, and
    // of the file it leaves in place.
    QString unendedNotice(const Family &f, int line)
    {
        return QStringLiteral(
                   "Riga %1: l'ultima lettura non finisce con un a capo: il file può essere stato "
                   "interrotto\n\nIl file %2 resta al suo posto: le sue letture acquisite sono già "
                   "nell'ordine 1, va tolto prima della prossima acquisizione.")
            .arg(line)
            .arg(t.local(QString::fromLatin1(f.file)));
    }

    Database &db() { return t.session().dati; }
    int lines() { return value(QStringLiteral("SELECT COUNT(*) FROM movimenti")).toInt(); }
    double total() { return value(QStringLiteral("SELECT TOTAL(quantita) FROM movimenti")).toDouble(); }
};

TEST_F(EveryFamily, EveryLineEndAndAByteOrderMark)
{
    for (const Family &f : families()) {
        const QStringList three{f.record(good, 1), f.record(good, 2), f.record(good, 3)};
        const struct
        {
            const char *name;
            QByteArray content;
        } cases[] = {
            {"CR LF", joined(three, "\r\n")},
            {"LF", joined(three, "\n")},
            {"CR", joined(three, "\r")},
            {"mixed", three.at(0).toLatin1() + "\n" + three.at(1).toLatin1() + "\r" + three.at(2).toLatin1()},
            {"BOM", "\xEF\xBB\xBF" + joined(three, "\r\n")},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(f.window) + " " + c.name);
            ASSERT_TRUE(import(f, c.content)) << t.shown().join(u'|').toStdString();
            EXPECT_EQ(lines(), 3) << reported(f).toStdString();
            EXPECT_EQ(total(), 6);
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE articoli <> 1001")).toInt(),
                      0);
        }
    }
}

TEST_F(EveryFamily, ZeroCodesAndUnreadableRecordsAreReported)
{
    for (const Family &f : families()) {
        SCOPED_TRACE(f.window);
        ASSERT_TRUE(import(f, crlf({f.record(good, 1), f.record(zeros, 4)})));
        // No line of the article that owns the "no barcode" row.
        EXPECT_EQ(lines(), 1) << reported(f).toStdString();
        EXPECT_EQ(total(), 1);
        EXPECT_TRUE(reported(f).contains(zeros)) << reported(f).toStdString();

        // Too short to hold its fields. A separated one is listed as read, never a line (not even
        // of the missing article), so that the reading can be found again. At fixed places the
        // line is read as filled with blanks: a code that is no number, reported as read, or the
        // line of the missing article where every record is a line.
        const QString unreadable = QStringLiteral("RIGA!");
        ASSERT_TRUE(import(f, crlf({f.record(good, 1), unreadable})));
        const bool fixed = !separated(f);
        EXPECT_EQ(lines(), fixed && f.everyRecordALine ? 2 : 1) << reported(f).toStdString();
        if (fixed && !f.headings) {
            EXPECT_TRUE(!f.listsUnknown || reported(f).contains(unreadable)) << reported(f).toStdString();
        } else if (!f.headings) {
            EXPECT_TRUE(reported(f).contains(QStringLiteral("Riga 2: ") + unreadable))
                << reported(f).toStdString();
        }
    }
}

TEST_F(EveryFamily, AFileThatYieldsNothingIsRefusedAndKept)
{
    for (const Family &f : families()) {
        SCOPED_TRACE(f.window);
        const QString foreign = QStringLiteral("ORDINE DEL GIORNO|NOTE|ALTRO");
        ASSERT_TRUE(import(f, crlf({QString(), foreign, QStringLiteral("FINE|NOTE|ALTRO")})));
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM testa")).toInt(), 0);
        EXPECT_TRUE(t.esiste(QString::fromLatin1(f.file)));
        const QString told = t.shown().join(u'|');
        // The file as the user's system names it.
        EXPECT_TRUE(told.contains(t.local(QString::fromLatin1(f.file)))) << told.toStdString();
        if (!f.headings) {
            EXPECT_TRUE(told.contains(QStringLiteral("Nessuna lettura"))) << told.toStdString();
            // The first line refused, as the layout reads it (a record may be cut to 17 characters).
            EXPECT_TRUE(told.contains(foreign.left(17))) << told.toStdString();
        }
        QFile::remove(t.local(QString::fromLatin1(f.file)));
    }
}

// A code of letters and a blank code holding a quantity: each reported as read, and no bars
// drawn of a code that nobody scanned.
TEST_F(EveryFamily, CodesThatAreNoNumberAreReportedAsReadWithoutBars)
{
    const QString letters = QStringLiteral("ABCDEFGHIJKLM");
    for (const Family &f : families()) {
        SCOPED_TRACE(f.window);
        const QString blank = f.record(QString(13, u' '), 3);
        ASSERT_TRUE(import(f, crlf({f.record(good, 1), f.record(letters, 2), blank})));
        EXPECT_EQ(lines(), f.everyRecordALine ? 3 : 1) << reported(f).toStdString();
        if (f.listsUnknown) {
            EXPECT_TRUE(reported(f).contains(letters)) << reported(f).toStdString();
            EXPECT_TRUE(reported(f).contains(blank.trimmed())) << reported(f).toStdString();
        }
        QStringList bars;
        for (const auto &d : printers->documents())
            for (const auto &page : d.pages)
                for (const PrintOp &op : page.ops)
                    if (op.kind == PrintOp::Kind::Barcode)
                        bars << op.text;
        EXPECT_TRUE(bars.isEmpty()) << bars.join(u'|').toStdString();
    }
}

// Padding after the last line ends the file: a trailing Ctrl-Z, NUL bytes, both. A NUL among the
// readings still refuses the file whole.
TEST_F(EveryFamily, PaddingAtTheEndIsNoReading)
{
    for (const Family &f : families()) {
        const QByteArray two = crlf({f.record(good, 1), f.record(good, 2)});
        const struct
        {
            const char *name;
            QByteArray content;
        } cases[] = {
            {"Ctrl-Z", two + "\x1A"},
            {"Ctrl-Z after a last line without its end", two.chopped(2) + "\x1A"},
            {"NUL padding", two + QByteArray(200, '\0')},
            {"NUL padding and Ctrl-Z", two + QByteArray(3, '\0') + "\x1A" + QByteArray(60, '\0')},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(f.window) + " " + c.name);
            ASSERT_TRUE(import(f, c.content));
            EXPECT_EQ(lines(), 2) << reported(f).toStdString();
            EXPECT_EQ(total(), 3);
            // Nothing reported of a line that is none.
            EXPECT_TRUE(printers->documents().isEmpty()) << reported(f).toStdString();
            EXPECT_FALSE(reported(f).contains(QStringLiteral("Riga"))) << reported(f).toStdString();
        }
        SCOPED_TRACE(std::string(f.window) + " NUL inside");
        ASSERT_TRUE(import(f, f.record(good, 1).toLatin1() + QByteArray("\r\n\0\r\n", 5) +
                                  f.record(good, 2).toLatin1()));
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM testa")).toInt(), 0);
        EXPECT_TRUE(t.esiste(QString::fromLatin1(f.file)));
        QFile::remove(t.local(QString::fromLatin1(f.file)));
    }
}

// A file whose readings are all unknown to the catalogue: no order, the file kept, and every code
// told at once (the report printed after a Yes, or the message).
TEST_F(EveryFamily, AFileOfUnknownCodesTellsEveryOne)
{
    const QStringList unknown{QStringLiteral("8009999999991"), QStringLiteral("8008888888888"),
                              QStringLiteral("8007777777775")};
    for (const Family &f : families()) {
        if (f.everyRecordALine || !f.listsUnknown)
            continue; // they write every reading, as the missing article
        SCOPED_TRACE(f.window);
        QStringList records;
        for (const QString &code : unknown)
            records << f.record(code, 2);
        ASSERT_TRUE(import(f, crlf(records)));
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM testa")).toInt(), 0);
        EXPECT_TRUE(t.esiste(QString::fromLatin1(f.file)));
        for (const QString &code : unknown)
            EXPECT_TRUE(reported(f).contains(code)) << reported(f).toStdString();
        QFile::remove(t.local(QString::fromLatin1(f.file)));
    }
}

// A family that makes the line of every reading itself writes an article whose catalogue row
// lacks a description and a price, with what it has.
TEST_F(EveryFamily, EveryRecordALineWritesAnArticleThatLacksFields)
{
    db().exec(QStringLiteral("UPDATE articolo SET desart = NULL, przart = NULL WHERE codart = 1001"));
    for (const Family &f : families()) {
        if (!f.everyRecordALine)
            continue;
        SCOPED_TRACE(f.window);
        ASSERT_TRUE(import(f, crlf({f.record(good, 2)})));
        EXPECT_EQ(value(QStringLiteral(
                            "SELECT group_concat(articoli || '/' || quantita || '/' || "
                            "trim(ifnull(descrizione, '')) || '/' || CAST(ifnull(prezzo, 0) AS REAL), ' ') "
                            "FROM movimenti"))
                      .toString(),
                  QStringLiteral("1001/2.0//0.0"))
            << reported(f).toStdString();
        EXPECT_FALSE(reported(f).contains(QStringLiteral("desart"))) << reported(f).toStdString();
    }
}

// The record with accented text before, between and after its fields: its blanks become letters
// of the code page (and "€", which UTF-8 writes in three bytes), and a word follows the record,
// as a field of its own where the record has separators.
QString accented(const QString &record)
{
    static const QString letters = QString::fromUtf8("ÈàÉ€ù°ì");
    QString text = record;
    int next = 0;
    for (QChar &c : text) {
        if (c == u' ')
            c = letters.at(next++ % letters.size());
    }
    const auto separator =
        std::find_if(text.begin(), text.end(), [](QChar c) { return c == u',' || c == u';' || c == u'|'; });
    return text + (separator != text.end() ? QString(*separator) : QStringLiteral("  ")) +
           QString::fromUtf8("CAFFÈ €");
}

// The same readings written by a program of the code page and by programs of UTF-8 (with and
// without the byte-order mark): the same order lines in the same order, the same report and
// messages, the same file left behind.
TEST_F(EveryFamily, EveryEncodingGivesTheSameOrderAndReport)
{
    const QString unknown = QStringLiteral("8009999999991");
    for (const Family &f : families()) {
        const QStringList records{accented(f.record(good, 1)), accented(f.record(unknown, 2)),
                                  accented(f.record(good, 3))};
        QByteArray cp1252, utf8;
        for (const QString &line : records) {
            cp1252 += textfile::toCp1252(line) + "\r\n";
            utf8 += line.toUtf8() + "\r\n";
        }
        const struct
        {
            const char *name;
            QByteArray content;
        } cases[] = {
            {"Windows-1252", cp1252},
            {"UTF-8", utf8},
            {"UTF-8 with BOM", "\xEF\xBB\xBF" + utf8},
        };
        QString firstOutcome;
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(f.window) + " " + c.name);
            ASSERT_TRUE(import(f, c.content, true)) << t.shown().join(u'|').toStdString();
            const QString outcome = outcomeOfThreeReadings(f, unknown);
            if (firstOutcome.isEmpty())
                firstOutcome = outcome;
            EXPECT_EQ(outcome, firstOutcome);
            QFile::remove(t.local(QString::fromLatin1(f.file)));
        }
    }
}

// The same readings cut inside their last character (a transfer interrupted), or joined from a
// file of the code page and one of UTF-8: every field of every line in place, so the same order,
// report and messages as the readings written whole in the code page.
TEST_F(EveryFamily, ReadingsCutOrJoinedKeepEveryFieldInPlace)
{
    const QString unknown = QStringLiteral("8009999999991");
    for (const Family &f : families()) {
        const QStringList records{accented(f.record(good, 1)), accented(f.record(unknown, 2)),
                                  accented(f.record(good, 3))};
        const auto cp = [&](int i) { return textfile::toCp1252(records.at(i)) + "\r\n"; };
        const auto u8 = [&](int i) { return records.at(i).toUtf8() + "\r\n"; };
        // The last record ends with "€", three bytes in UTF-8: the cut leaves two of them.
        const QByteArray cut = records.at(2).toUtf8().chopped(1);
        const QByteArray mark = "\xEF\xBB\xBF";
        const struct
        {
            const char *name;
            QByteArray content;
            bool cut = false;
        } cases[] = {
            {"Windows-1252, whole", cp(0) + cp(1) + cp(2)},
            {"UTF-8 cut inside its last character", u8(0) + u8(1) + cut, true},
            {"UTF-8 with BOM cut inside its last character", mark + u8(0) + u8(1) + cut, true},
            {"Windows-1252 joined with UTF-8", cp(0) + cp(1) + u8(2)},
            {"UTF-8 with BOM joined with Windows-1252", mark + u8(0) + cp(1) + cp(2)},
            {"Windows-1252 joined with UTF-8 cut", cp(0) + u8(1) + cut, true},
        };
        QString whole;
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(f.window) + " " + c.name);
            ASSERT_TRUE(import(f, c.content, true)) << t.shown().join(u'|').toStdString();
            QString outcome = outcomeOfThreeReadings(f, unknown);
            // Without its line end, a separated family's last reading (its fields whole) is read
            // and told, and the file kept; a fixed one whose fields are whole reads as ever.
            if (c.cut && separated(f)) {
                const QString notice = unendedNotice(f, 3) + u'|';
                EXPECT_TRUE(outcome.contains(notice)) << outcome.toStdString();
                outcome.remove(notice);
                EXPECT_TRUE(outcome.endsWith(u'K')) << outcome.toStdString();
                outcome.back() = u'D';
            }
            if (whole.isEmpty())
                whole = outcome;
            EXPECT_EQ(outcome, whole);
            QFile::remove(t.local(QString::fromLatin1(f.file)));
        }
    }
}

// The places (from 0) where two records differ: where the field that tells them apart lies.
std::vector<qsizetype> differing(const QString &a, const QString &b)
{
    std::vector<qsizetype> places;
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        if ((i < a.size() ? a.at(i) : QChar()) != (i < b.size() ? b.at(i) : QChar()))
            places.push_back(i);
    }
    return places;
}

// The doors that read reading records: the 20 families' windows by "Crea nuovo Ordine", the
// windows of the layouts with rules of their own that pass readings over, the sheet sources'
// ".csv" files, MEMORX3's reception added to the readings waiting, the Telxon inventory, another
// shop's order file, the readings list converted to the PDT3100 file (then imported) and the
// PDT3100 readings exported by "Creo file".
struct Door
{
    enum class Kind
    {
        Window,     // a terminal's import window: "Acquisizione", then "Crea nuovo Ordine"
        MemorxJoin, // a reception added to the readings waiting, then the import
        Inventory,  // "Crea Inventario"
        ShopOrder,  // another shop's order file chosen from the list
        Converter,  // "Creo file" of the readings list, then the PDT3100 window's import
        Export      // "Creo file" of the PDT3100 window: the readings exported
    };
    // When the door refuses the whole file for one damaged reading.
    enum class Whole
    {
        Never,
        Always,
        WhenUnended // the damaged reading is the last line, without its end
    };
    std::string name;
    Kind kind = Kind::Window;
    const char *window = nullptr;
    const char *tipo = nullptr; // the terminal type "Acquisizione" opens it for; none: its menu
    QString file;
    std::function<QString(const QString &code, int quantity)> record;
    bool separated = false;
    bool deletes = true; // the file read is deleted after a complete import
    Whole refusesWhole = Whole::Never;
    QString notFoundFile;
    QString header; // a line before the readings
    // The terminal writes a code shorter than its field (a short article code, an EAN-8 with no
    // blanks after it) as a record of its own: a record cut inside its code that does not begin
    // with a zero is such a code, looked up and listed as not found when it is none.
    bool shortCode = false;
    // A record that ends after its code (before its quantity's field) is a form of the terminal's
    // own: a blank quantity, read as it says (0 or 1 and a line, or passed over); a record cut
    // there cannot be told from it.
    bool blankQuantity = false;
    // The fields read end past the quantity's digits (0: at the last of them or of the code).
    int fieldsEnd = 0;
    // The door cuts its records at a mark of their own, not at the line end: two records joined
    // are both read.
    bool joinsRead = false;
    bool countsOne = false; // the quantity is not read: every reading counts 1
    // A code not found still gives a line with its quantity: of the missing article (999999), or
    // of the code as read (the inventory).
    bool missingLine = false;
    bool blanksPassed = false; // its numbers are read with blanks anywhere in them passed over
    // A record without its quantity takes the one of the record before it (DL764's form).
    bool carriesQuantity = false;
    // Its quantity counts thousandths: the digits that tell 12 from 99 are not where it ends, and
    // a cut one reads as another number of thousandths (FRIMO's form): in the table of forms only.
    bool thousandths = false;
    // "Aggiunge a Ordine": the readings added to the year's last order (one line of another
    // article) through "Ultimo ordine", in place of "Crea nuovo Ordine".
    bool append = false;
    // The places of its quantity field, where the zeros before it are not all its own (0: they
    // are).
    int quantityWidth = 0;
    qint32 cedi = 0;                        // the shop's code at the distributor, where it picks the layout
    const char *option = nullptr;           // the layout option the clerk picks in the window first
    std::function<void(Session &)> prepare; // the shop's settings the door reads
};

const QString codeA = QStringLiteral("8001234567897"); // article 1001 of the test shop
const QString codeB = QStringLiteral("8002222222224"); // 1002
const QString codeC = QStringLiteral("8003333333335"); // 1003, the reading damaged
const QString codeD = QStringLiteral("8004444444446"); // 1004, the reading received by MEMORX3
const QString ean8 = QStringLiteral("20123456");       // a code of none of them, written as an EAN-8

QString csvRecord(const QString &code, int quantity)
{
    return code + u';' + QString::number(quantity);
}

const std::vector<Door> &doors()
{
    static const std::vector<Door> all = [] {
        std::vector<Door> out;
        for (const Family &f : families()) {
            Door d{f.window, Door::Kind::Window, f.window, tipoOf(f), QString::fromLatin1(f.file)};
            d.record = [f](const QString &code, int quantity) { return f.record(code, quantity); };
            d.separated = separated(f);
            // The Telxon file stays, and so does TuoDi's of this shop.
            d.deletes = qstrcmp(f.window, "Trxtelex") != 0 && qstrcmp(f.window, "trxtuodi") != 0;
            d.notFoundFile = f.notFoundFile;
            // Every family at fixed places reads a shorter line as filled with blanks: a code
            // written shorter, a blank quantity.
            d.shortCode = !d.separated;
            d.blankQuantity = !d.separated;
            d.missingLine = f.everyRecordALine;
            d.blanksPassed = qstrcmp(f.window, "trxmete2") == 0;
            // Meteor's quantity follows its article code: the zeros before it are not all its own.
            if (d.blanksPassed)
                d.quantityWidth = 5;
            // The PDT3100 record ends with "000" after its quantity: the fields end at 39.
            if (qstrcmp(f.window, "trxpdt3100") == 0)
                d.fieldsEnd = 39;
            out.push_back(d);
        }
        const auto add = [&out](Door d) { out.push_back(std::move(d)); };
        add({.name = "BREZZIO",
             .window = "trxbrezzio",
             .tipo = "BREZZIO",
             .file = QStringLiteral("C:\\mc3000\\dati\\a.txt"),
             .record = [](const QString &code, int q) {
                 return placed({{24, code}, {44, digits(QString::number(q), 6)}});
             }});
        // The pieces of NOVIL's lines are cut at "+": a line of two holds both.
        add({.name = "PDT6100",
             .window = "trxpdt6100",
             .tipo = "PDT6100",
             .file = QStringLiteral("C:\\tarvek\\filedati.001"),
             .record = [](const QString &code, int q) {
                 return QString(104, u'H') + code.leftJustified(13) + digits(QString::number(q), 7) +
                        QStringLiteral("  ");
             }});
        add({.name = "NOVIL",
             .window = "trxnovil",
             .tipo = "NOVIL",
             .file = QStringLiteral("C:\\mc-bridge\\ord7.txt"),
             .record =
                 [](const QString &code, int q) {
                     return QStringLiteral("DR  +X") + code.leftJustified(13) +
                            digits(QString::number(q), 6) + QStringLiteral("ABC");
                 },
             .joinsRead = true});
        add({.name = "EXCEL .csv",
             .window = "trxexcel",
             .tipo = "EXCEL",
             .file = QStringLiteral("C:\\areaftp\\dati_negozio.csv"),
             .record = csvRecord,
             .separated = true});
        add({.name = "DL734 dati.csv",
             .window = "trxdl734",
             .tipo = "DL734",
             .file = QStringLiteral("C:\\e-shop\\dwnldf734\\dati.csv"),
             .record = csvRecord,
             .separated = true,
             .deletes = false});
        add({.name = "MEMORX3 reception",
             .kind = Door::Kind::MemorxJoin,
             .window = "trxmemorx3",
             .tipo = "MEMORX3",
             .file = QStringLiteral("C:\\prova\\letture.csv"),
             .record = csvRecord,
             .separated = true,
             .refusesWhole = Door::Whole::WhenUnended});
        add({.name = "Telxon inventory",
             .kind = Door::Kind::Inventory,
             .window = "Trxinvent",
             .file = QStringLiteral("C:\\tarvek\\00123.DAT"),
             .record = [](const QString &code,
                          int q) { return code.leftJustified(13) + digits(QString::number(q), 4); },
             .deletes = false,
             .shortCode = true,
             .blankQuantity = true,
             .missingLine = true});
        add({.name = "another shop's order",
             .kind = Door::Kind::ShopOrder,
             .window = "arc04",
             .file = QStringLiteral("C:\\tarvek\\ordPV.txt"),
             .record = [](const QString &code,
                          int q) { return QStringLiteral("B") + code + digits(QString::number(q), 5); },
             .refusesWhole = Door::Whole::Always,
             .header = QStringLiteral("A15/03/xx0001203").leftJustified(49)});
        add({.name = "XXXXX",
             .window = "trxpdtxxx",
             .tipo = "XXXXX",
             .file = QStringLiteral("C:\\tarvek\\ordine.txt"),
             .record = [](const QString &code,
                          int q) { return QStringLiteral("A ") + code + digits(QString::number(q), 6); },
             .separated = true,
             .shortCode = true,
             .blankQuantity = true});
        add({.name = "DOLC fixed",
             .window = "trxdolcavia",
             .tipo = "DOLC",
             .file = QStringLiteral("C:\\rufopdv\\ff\\ordine\\ORDINE1.txt"),
             .record = [](const QString &code,
                          int q) { return code.leftJustified(13) + digits(QString::number(q), 3); },
             // A last line without its end is told in either form: the window cannot know which.
             .separated = true,
             .shortCode = true,
             .blankQuantity = true,
             .blanksPassed = true});
        add({.name = "DOLC blank-separated",
             .window = "trxdolcavia",
             .tipo = "DOLC",
             .file = QStringLiteral("C:\\rufopdv\\ff\\ordine\\ORDINE1.txt"),
             .record = [](const QString &code, int q) { return code + u' ' + QString::number(q); },
             .separated = true,
             .shortCode = true});
        add({.name = "Meteor shop 463",
             .window = "trxmete2",
             .tipo = "ECO486",
             .file = QStringLiteral("C:\\meteor\\dati1.dat"),
             .record =
                 [](const QString &code, int q) {
                     return placed(
                         {{1, code}, {47, digits(QString::number(q), 5)}, {52, QStringLiteral("000000")}});
                 },
             .shortCode = true,
             .blankQuantity = true,
             .fieldsEnd = 57,
             // The Meteor order writes every record, a code not found as a line of its own.
             .missingLine = true,
             .blanksPassed = true,
             .cedi = 463});
        add({.name = "TPPOS",
             .window = "trxtppos",
             .tipo = "TPPOS",
             .file = QStringLiteral("C:\\tppos\\flussi\\term\\generico.dat"),
             .record = [](const QString &code, int q) { return code + u'|' + QString::number(q); },
             .separated = true});
        add({.name = "WIZARD",
             .window = "trxwizard",
             .tipo = "WIZARD",
             .file = QStringLiteral("C:\\WIZARD\\TEXON.DAT"),
             .record = [](const QString &code, int q) { return code + u'|' + QString::number(q); },
             .separated = true});
        add({.name = "EACQ",
             .window = "trxcrai",
             .tipo = "ZADO",
             .file = QStringLiteral("C:\\tarvek\\eacq01.dat"),
             .record = csvRecord,
             .separated = true});
        add({.name = "DL764",
             .window = "trxdl764",
             .tipo = "DL764",
             .file = QStringLiteral("C:\\draveins\\dati.dat"),
             .record =
                 [](const QString &code, int q) {
                     return placed({{16, code}, {30, QString::number(q) + u'|'}});
                 },
             .separated = true,
             .shortCode = true,
             .blankQuantity = true,
             .fieldsEnd = 32,
             .carriesQuantity = true});
        add({.name = "readings list converted",
             .kind = Door::Kind::Converter,
             .window = "crtpdt3100",
             .file = QStringLiteral("C:\\prova\\letture.csv"),
             .record = csvRecord,
             .separated = true,
             .deletes = false});
        add({.name = "readings exported",
             .kind = Door::Kind::Export,
             .window = "trxpdt3100",
             .tipo = "PDT3100",
             .file = QStringLiteral("C:\\PDT3100\\dati.txt"),
             .record = [](const QString &code,
                          int q) { return zadoRecord(code, digits(QString::number(q), 6)); },
             .deletes = false,
             .refusesWhole = Door::Whole::Always,
             .fieldsEnd = 39});
        return out;
    }();
    return all;
}

// What a door did: the quantities written by code, what the user was told, whether the file is
// still there.
struct DoorOutcome
{
    std::map<QString, QList<double>> written;
    QString told;
    bool kept = false;
};

// How a reading file is damaged: the third reading cut (or the first), by characters or down to
// the zeros before its quantity, with its line end or without; or the whole file by a Ctrl-Z
// before its last reading, or a NUL past its first 64 KiB; or the third reading's quantity field
// holding a byte no terminal writes at one of its places, nothing but what is no digit, or
// 100,000; or the third reading joined to the second.
struct Damage
{
    enum class Kind
    {
        None,
        Cut,
        CtrlZ,
        Nul,
        Joined,    // the damaged reading joined to the one before it, their line end lost
        Replaced,  // a byte of its zero-filled quantity replaced (at place)
        NoDigits,  // its zero-filled quantity field filled with what is no digit (fill, repeated)
        Above,     // its quantity 100,000, where its field has the room
        JoinedEan8 // joined as Joined, the second reading's code an EAN-8
    };
    const char *name;
    Kind kind = Kind::None;
    bool first = false;  // the first reading is damaged, not the last
    int cutBy = 0;       // characters cut; 0: half of them; -1: down to the zeros before the quantity
    bool lineEnd = true; // the last line ends with its line end
    // The byte put in place of one of the quantity's (Replaced), or the fill; Joined: the padding
    // after the first record's fields (0: blanks).
    char byte = 0;
    // Replaced: the place of its field (from 0, its first zero) the byte takes.
    int place = 0;
    int quantity = 12; // Replaced: the damaged reading's quantity before its byte was put in
    int padded = 0;    // Joined: the first record carries blanks after its fields up to this width
};

const Damage damages[] = {
    {"whole", Damage::Kind::None},
    {"whole without its last line end", Damage::Kind::None, false, 0, false},
    {"last cut by 1", Damage::Kind::Cut, false, 1, false},
    {"last cut by 1, then its line end", Damage::Kind::Cut, false, 1, true},
    {"last cut by 2", Damage::Kind::Cut, false, 2, false},
    {"last cut by 2, then its line end", Damage::Kind::Cut, false, 2, true},
    {"last cut by half", Damage::Kind::Cut, false, 0, false},
    {"last cut by half, then its line end", Damage::Kind::Cut, false, 0, true},
    {"last cut to the zeros of its quantity", Damage::Kind::Cut, false, -1, false},
    {"last cut to the zeros of its quantity, then its line end", Damage::Kind::Cut, false, -1, true},
    {"first cut by half", Damage::Kind::Cut, true, 0, true},
    {"a Ctrl-Z, then a reading", Damage::Kind::CtrlZ},
    {"a NUL past 64 KiB", Damage::Kind::Nul},
    {"the last two joined", Damage::Kind::Joined},
    {"the last two joined, the second an EAN-8", Damage::Kind::JoinedEan8},
    {"the last two joined, the first with blanks to 60, the second an EAN-8", Damage::Kind::JoinedEan8, false,
     0, true, 0, 0, 12, 60},
    {"the last two joined, the first with tabs to 60, the second an EAN-8", Damage::Kind::JoinedEan8, false,
     0, true, '\t', 0, 12, 60},
    {"the last two joined, the first with no-break spaces to 60, the second an EAN-8",
     Damage::Kind::JoinedEan8, false, 0, true, '\xA0', 0, 12, 60},
    {"a quantity field of letters", Damage::Kind::NoDigits, false, 0, true, 'O'},
    {"a quantity field of no-break spaces", Damage::Kind::NoDigits, false, 0, true, '\xA0'},
    {"a quantity field of a sign and blanks", Damage::Kind::NoDigits, false, 0, true, '-'},
    {"a quantity of 100,000", Damage::Kind::Above},
};

// The damages of a reading's quantity field, or of its line end between two readings.
bool quantityDamage(const Damage &damage)
{
    return damage.kind == Damage::Kind::Joined || damage.kind == Damage::Kind::JoinedEan8 ||
           damage.kind == Damage::Kind::NoDigits || damage.kind == Damage::Kind::Above;
}

// The bytes put at every place of a zero-filled quantity: a letter, a symbol, a blank, a tab, a
// no-break space, a point and a comma.
const char placedBytes[] = {'O', '#', ' ', '\t', '\xA0', '.', ','};

// Every door on the shop of the damage table: articles 1001-1004 with their barcodes, the Telxon
// inventory's shop and database.
class EveryDoor : public EveryFamily
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EveryFamily::SetUp());
        Session &s = t.session();
        for (const auto &[code, article] :
             {std::pair{codeB, 1002}, std::pair{codeC, 1003}, std::pair{codeD, 1004}}) {
            testdata::articolo(s.dati, {article, QStringLiteral("ARTICOLO %1").arg(article),
                                        QStringLiteral("PZ"), 1, 1, 22});
            testdata::ean(s.dati, code, article);
        }
        s.file_azienda = QStringLiteral("C:\\tarvek\\datiazi.txt");
        s.percorso_inventario = QStringLiteral("C:\\tarvek\\datinv.db");
        t.scriviFile(s.file_azienda, QByteArray("123") + QByteArray(111, ' '));
        ASSERT_TRUE(testdb::create(t.local(s.percorso_inventario), schema::Kind::Inventory));
        ASSERT_TRUE(inventory.open(t.local(s.percorso_inventario)));
    }

    // The shop's settings as the door reads them (its code at the distributor, what it prepares),
    // the shop's own again once it goes.
    class DoorShop
    {
    public:
        DoorShop(Session &s, const Door &d)
            : m_s(s), m_cedi(s.codice_cedi), m_riferimento(s.riferimento_breve)
        {
            if (d.cedi)
                s.codice_cedi = d.cedi;
            if (d.prepare)
                d.prepare(s);
        }
        ~DoorShop()
        {
            m_s.codice_cedi = m_cedi;
            m_s.riferimento_breve = m_riferimento;
        }
        DoorShop(const DoorShop &) = delete;
        DoorShop &operator=(const DoorShop &) = delete;

    private:
        Session &m_s;
        const qint32 m_cedi;
        const QString m_riferimento;
    };

    // The door's window as the clerk opens it, the layout option chosen.
    QWidget *openWindow(const Door &d)
    {
        Session &s = t.session();
        QWidget *w = nullptr;
        if (d.kind == Door::Kind::Converter) {
            // The list converted, then the file made imported as the PDT3100 terminal's.
            if (QWidget *converter = s.windows().show(QString::fromLatin1(d.window));
                converter && converter->isVisible()) {
                QTest::mouseClick(child<QPushButton>(converter, "Command3"), Qt::LeftButton);
                converter->close();
            }
            s.tipo_terminale = QStringLiteral("PDT3100");
            dispatcher::acquisizione(s);
            w = s.windows().find<QWidget>(QStringLiteral("trxpdt3100"));
        } else if (d.kind == Door::Kind::ShopOrder) {
            w = s.windows().show(QString::fromLatin1(d.window));
            if (w)
                controls::clickEntry(*w, "File1", QFileInfo(t.local(d.file)).fileName());
        } else if (d.tipo) {
            s.tipo_terminale = QString::fromLatin1(d.tipo);
            dispatcher::acquisizione(s);
            w = s.windows().find<QWidget>(QString::fromLatin1(d.window));
        } else {
            w = s.windows().show(QString::fromLatin1(d.window));
        }
        if (w && w->isVisible() && d.option)
            controls::click(*w, d.option);
        return w;
    }

    // The file written as the door gets it, then the door's import as the clerk starts it. Taken
    // `again`: on what an earlier run left, the first question answered so.
    DoorOutcome run(const Door &d, const QByteArray &content, std::optional<msg::Answer> again = std::nullopt)
    {
        Session &s = t.session();
        const std::map<int, QString> codeOf{{1001, codeA}, {1002, codeB}, {1003, codeC}, {1004, codeD}};
        const QString received = QStringLiteral("C:\\prova\\ricevi.csv");
        const QString converted = QStringLiteral("C:\\PDT3100\\dati.txt");
        const QString exported = QStringLiteral("C:\\vovu2001\\pdt3100\\output1.dat");
        if (!again) {
            s.dati.exec(QStringLiteral("DELETE FROM movimenti"));
            s.dati.exec(QStringLiteral("DELETE FROM testa"));
            // What the orders removed were made of goes with them, as the clerk's deletion takes it.
            s.dati.exec(QStringLiteral("DELETE FROM fogli_importati"));
        }
        inventory.exec(QStringLiteral("DELETE FROM inventario"));
        t.messages().clear();
        printers->log()->documents.clear();
        std::optional<DoorShop> shop(std::in_place, s, d);
        t.scriviFile(d.file, content);
        if (d.append && !again) {
            testdata::testa(s.dati, 2024, 1, {{QStringLiteral("fl3ts"), QStringLiteral("I")}});
            testdata::riga(s.dati, 2024, 1, 1,
                           {{QStringLiteral("articoli"), 2002}, {QStringLiteral("quantita"), 1}});
        }
        if (d.kind == Door::Kind::MemorxJoin)
            t.scriviFile(received, crlf({d.record(codeD, 7)}));
        // Adding the reception to the readings waiting, printing the readings not found, the
        // orders split.
        if (again)
            t.messages().script(*again);
        for (int i = 0; i < 3; ++i)
            t.messages().script(msg::Answer::Yes);
        QWidget *w = openWindow(d);
        if (w && w->isVisible() && d.append) {
            QTest::mouseClick(child<QCheckBox>(w, "Check1"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(w, "Command2"), Qt::LeftButton);
            w->close();
        } else if (w && w->isVisible()) {
            QTest::mouseClick(child<QPushButton>(w, d.kind == Door::Kind::Export ? "Command3" : "Command1"),
                              Qt::LeftButton);
            w->close();
        }
        deleteClosedWindows();
        shop.reset();
        DoorOutcome out;
        // The export: a line of the code and four digits of quantity for each reading.
        for (const QString &line : textfile::readLines(t.local(exported)))
            out.written[line.left(13)] << line.mid(13).toDouble();
        QSqlQuery q =
            d.kind == Door::Kind::Inventory
                ? inventory.exec(QStringLiteral("SELECT ean, quantita FROM inventario ORDER BY rowid"))
                : s.dati.exec(
                      QStringLiteral("SELECT articoli, quantita FROM movimenti WHERE articoli <> 2002 "
                                     "ORDER BY rowid"));
        while (q.next()) {
            const QString code = d.kind == Door::Kind::Inventory    ? q.value(0).toString()
                                 : codeOf.count(q.value(0).toInt()) ? codeOf.at(q.value(0).toInt())
                                                                    : q.value(0).toString();
            out.written[code] << q.value(1).toDouble();
        }
        out.told = t.shown().join(u'|') + u'|' + printed();
        if (!d.notFoundFile.isEmpty())
            out.told += u'|' + QString::fromLatin1(readBytes(t.local(d.notFoundFile)));
        out.kept = t.esiste(d.file);
        for (const QString &file : {d.file, received, d.notFoundFile, converted, exported})
            if (!file.isEmpty())
                QFile::remove(t.local(file));
        return out;
    }

    static bool named(const QString &told, int line)
    {
        return told.contains(QRegularExpression(QStringLiteral("\\b[Rr]iga:? %1\\b").arg(line)));
    }

    // The questions "già acquisito" asked since the messages were cleared.
    std::vector<Message> asked()
    {
        std::vector<Message> out;
        for (const Message &m : t.messages().shown())
            if (m.text.contains(QStringLiteral("già stato acquisito")))
                out.push_back(m);
        return out;
    }

    Database inventory;
};

const std::vector<Door> &formDoors();

// The doors of "Aggiunge a Ordine": every window that adds its readings to the last order.
const std::vector<Door> &appendDoors();

// What each door's Part says of a sign and a decimal in its quantity: the census of the doors, a
// row for each. `forms` is what the door reads of the forms of the quantity table below (a form
// not named is listed); `decimal` the separator of a fraction its line keeps, and `small` how its
// Part counts a quantity under one unit, where a byte put in its zero-filled field makes one.
struct PartReads
{
    enum class Small
    {
        Kept,
        ZeroIsOne,    // a quantity of 0 is written as 1
        UnderOneIsOne // a quantity whose whole part is 0 counts 1
    };
    const char *words; // the Part's rule, in short
    std::map<QString, double> forms;
    char decimal = 0;
    Small small = Small::Kept;
};

const std::map<std::string, PartReads> &partReads()
{
    using S = PartReads::Small;
    // The rules many Parts share.
    const char *pointOpen =
        "a point read as the decimal separator, what a fraction becomes left open; no sign named";
    const char *box =
        "the value's text goes through a box of four characters: a whole quantity passes; no sign named";
    const char *wholePart = "under the decimal comma a fraction keeps only its whole part; no sign named";
    const char *leading =
        "the leading number, a point for decimals, then the value as its text; no sign named";
    const char *signedWhole =
        "a leading sign and one decimal point are accepted, the line takes the value's text";
    const char *group = "read with a decimal point, its decimals kept, -2 stays -2, whole part 0 counts 1";
    const char *meteorAppend =
        "a leading sign read, under the decimal comma a fraction keeps only its whole part";
    const char *textSingle =
        "the field's text as a single-precision number, 0 counting 1; no sign or decimal named";
    static const std::map<std::string, PartReads> rows{
        // The fixed-position family: a number with a point, its fraction left to the program.
        {"trxdenso", {pointOpen}},
        {"DRALI", {pointOpen}},
        {"PDTI", {pointOpen}},
        // The PDT3100 reading files: the value's text cut to four characters.
        {"trxpdt3100", {box}},
        {"Dori Rovu", {box}},
        {"MOTOC", {box}},
        {"Top Sistemi", {box}},
        {"HYPER", {pointOpen}},
        {"readings exported", {box}},
        // The converter writes its record by masks: a sign makes it longer than its fields; it
        // rounds to the mask's whole number.
        {"readings list converted",
         {"an optional sign, a point; masks of whole numbers (a sign breaks the record)", {{" 50.00", 50}}}},
        // The label-printing family.
        {"OPTICON",
         {"a sign and a point are accepted; only a whole quantity passes its box of four characters",
          {{"-12", -12}, {"- 12", -12}}}},
        {"trxquim",
         {"a sign and a point are accepted, the line takes the number whole or with decimals",
          {{" 50.00", 50}, {"-12", -12}, {"- 12", -12}, {".0", 0}},
          '.'}},
        {"TORVEL",
         {"the point the only decimal separator; a quantity below zero is a number, the line goes on",
          {{"-12", -12}, {"- 12", -12}}}},
        {"TORVE2",
         {"read as TORVEL's: a quantity below zero goes on like any other", {{"-12", -12}, {"- 12", -12}}}},
        {"ALFACOD",
         {"taken as TORVEL takes its quantity: below zero goes on like any other",
          {{"-12", -12}, {"- 12", -12}}}},
        {"trxvessandi",
         {"zero or below zero is a number, the line goes on; a fraction keeps only its whole part under the "
          "decimal comma",
          {{"-12", -12}}}},
        // The readings of other shops' programs and terminals of subsystems 17 and 18.
        {"trxsyp", {leading}},
        {"trxsassovend", {leading}},
        {"trxhoney", {leading}},
        {"trxhoney3", {leading}},
        {"trxfalcon", {pointOpen}},
        {"BREZZIO", {pointOpen}},
        {"trxmemorx3", {"field 2 when it reads as a number; neither a sign nor a decimal named"}},
        {"MEMORX3 reception", {"field 2 when it reads as a number; neither a sign nor a decimal named"}},
        {"XXXXX", {pointOpen}},
        {"PDT6100", {pointOpen}},
        {"trxpdt630", {pointOpen}},
        {"trxsluma", {pointOpen}},
        {"trxsluma aggiunge", {pointOpen}},
        // The text and CSV group: the field's text as a number of the regional format, 0 counting 1,
        // and the workbooks' sheets by their masks.
        {"trxcoop", {textSingle}},
        {"EASY", {textSingle}},
        {"VELTRIA", {textSingle}},
        {"DL734 download.txt", {textSingle}},
        {"DL734 dati.csv",
         {"the sheet's number by its mask, negative quantities go on like positive ones",
          {{" 50.00", 50}, {"-12", -12}, {"- 12", -12}}}},
        {"EXCEL .csv", {wholePart}},
        // Subsystems 20 and 21: a point read, the value written in the regional format.
        {"C8001", {wholePart}},
        {"C8000", {wholePart}},
        {"trxc8200", {wholePart}},
        {"trxc8200 aggiunge", {wholePart}},
        {"DLWCE", {box}},
        {"BHT", {wholePart}},
        {"BHT aggiunge", {wholePart}},
        {"DOLC fixed", {wholePart}},
        {"DOLC blank-separated", {wholePart}},
        {"DOLC fixed aggiunge", {wholePart}},
        {"DOLC blank-separated aggiunge", {wholePart}},
        {"TPPOS", {wholePart}},
        {"trxdsisa", {wholePart}},
        {"DSISB", {wholePart}},
        {"DSISC", {wholePart}},
        {"MSY", {wholePart}},
        {"FRIMO",
         {"thousandths read with a point; the line quantity is the whole part (cut): a fraction listed"}},
        // The comma reading of "Aggiunge a Ordine": the number stored "with a leading place for the
        // sign", and 5.5 after the comma gives 5.5.
        {"C8000 aggiunge",
         {"a leading place for the sign, a point: 5.5 after the comma gives 5.5",
          {{" 50.00", 50}, {". 0", 0}, {"-12", -12}, {"- 12", -12}, {".0", 0}}}},
        // The decimal-quantity group.
        {"trxdl734b", {group, {{" 50.00", 50}, {". 0", 1}, {"-12", -12}, {"- 12", -12}, {".0", 1}}}},
        {"WIZARD",
         {"the group's rule after a number test that blanks inside fail: -2 stays -2",
          {{" 50.00", 50}, {"-12", -12}, {".0", 1}}}},
        {"DL764",
         {"the whole text converted by the regional format (a point groups thousands), 0 counting 1: its "
          "sign too",
          {{". 0", 1}, {"-12", -12}, {".0", 1}}}},
        {"NOVIL",
         {"the group's reading, then converted whole by the regional format: a decimal comma, its sign",
          {{"12,5", 12.5}, {"-12", -12}},
          ',',
          S::UnderOneIsOne}},
        {"NIVELA", {group, {{" 50.00", 50}, {"-12", -12}, {"- 12", -12}, {".0", 1}}, '.', S::UnderOneIsOne}},
        {"trxmoby2",
         {"a point groups thousands, a comma marks decimals, a negative quantity keeps its sign",
          {{"12,5", 12.5}, {" 50.00", 5000}, {". 0", 1}, {"-12", -12}, {".0", 1}}}},
        {"EACQ",
         {"the regional format's number, 0 counting 1, decimals and sign kept",
          {{"12,5", 12.5}, {" 50.00", 5000}, {". 0", 1}, {"-12", -12}, {".0", 1}}}},
        // The fixed-record transfers: "a leading sign and one decimal point are accepted", the point
        // "whatever the system's settings".
        {"MASTERPOS", {signedWhole, {{"-12", -12}, {"- 12", -12}, {".0", 0}}, '.'}},
        {"MASTERPOS aggiunge", {signedWhole, {{"-12", -12}, {"- 12", -12}, {".0", 0}}, '.'}},
        {"EACQ Meteor",
         {"2.5 followed by two blanks gives 2.5 whatever the system's separator; a sign accepted; 0 written "
          "as 1",
          {{"-12", -12}, {"- 12", -12}, {".0", 1}},
          '.',
          S::ZeroIsOne}},
        {"EACQ Meteor aggiunge",
         {"the numeric value itself: a sign and a point accepted, 0 stays 0",
          {{"-12", -12}, {"- 12", -12}, {".0", 0}},
          '.'}},
        {"trxtuodi",
         {"2.5 followed by two blanks gives 2.5 whatever the system's separator; a sign accepted; 0 written "
          "as 1",
          {{"-12", -12}, {"- 12", -12}, {".0", 1}},
          '.',
          S::ZeroIsOne}},
        {"trxtuodi aggiunge",
         {"the numeric value itself: a sign and a point accepted, 0 stays 0",
          {{"-12", -12}, {"- 12", -12}, {".0", 0}},
          '.'}},
        {"trxmete2",
         {"a leading sign and one decimal point accepted, blanks ignored; the line's quantity is that "
          "number's text",
          {{". 0", 0}, {"-12", -12}, {"- 12", -12}, {".0", 0}},
          '.'}},
        {"Meteor shop 463",
         {"a leading sign and one decimal point accepted, blanks ignored; the line's quantity is that "
          "number's text",
          {{". 0", 0}, {"-12", -12}, {"- 12", -12}, {".0", 0}},
          '.'}},
        {"trxmete2 aggiunge", {meteorAppend, {{"-12", -12}, {"- 12", -12}}}},
        {"Meteor shop 463 aggiunge", {meteorAppend, {{"-12", -12}, {"- 12", -12}}}},
        {"Trxtelex", {signedWhole, {{"-12", -12}, {"- 12", -12}, {".0", 0}}, '.'}},
        {"Telxon inventory", {signedWhole, {{"-12", -12}, {"- 12", -12}, {".0", 0}}, '.'}},
        // Another shop's program writes its quantities with decimals ("12,0" is 12).
        {"another shop's order",
         {"another shop's quantities with a decimal comma, whole ones kept", {{".0", 0}}}},
    };
    return rows;
}

// The quantity a zero-filled field with a byte put in it reads where its terminal's description
// gives that byte a meaning: the digits left where its numbers are read with their blanks passed
// over; the number of the decimal separator its line keeps with a digit after it, counted as its
// Part counts a small quantity. None: no terminal gives it one.
std::optional<double> meaningOf(const Door &d, const QString &field, char byte)
{
    if (byte == ' ' && d.blanksPassed)
        return QString(field).remove(u' ').toDouble();
    const auto row = partReads().find(d.name);
    const char decimal = row == partReads().end() ? 0 : row->second.decimal;
    const qsizetype at = field.indexOf(QLatin1Char(decimal));
    if (decimal == 0 || byte != decimal || at + 1 >= field.size())
        return std::nullopt;
    const double value = QString(field).replace(QLatin1Char(decimal), u'.').toDouble();
    switch (row->second.small) {
    case PartReads::Small::UnderOneIsOne:
        return value < 1 ? 1 : value;
    case PartReads::Small::ZeroIsOne:
        return value == 0 ? 1 : value;
    case PartReads::Small::Kept:
        break;
    }
    return value;
}

// The words a damaged quantity is listed in: its damage's own, or a fraction's.
bool quantityWords(const QString &told)
{
    for (const readings::Damage d :
         {readings::Damage::NotANumber, readings::Damage::Unfilled, readings::Damage::Beside,
          readings::Damage::NoNumber, readings::Damage::TooLarge, readings::Damage::TooManyDigits,
          readings::Damage::Signed})
        if (told.contains(readings::damageReason(d)))
            return true;
    return told.contains(QStringLiteral("non intera"));
}

// Every door on the damages of its readings (1002 × 5 and 1001 × 3 whole, 1003 × 12 the one
// damaged): no reading is written with a quantity other than the one its line shows without the
// user being told, and none that is not written is lost with its file. A fixed record that ends
// inside a field it reads is listed by its line wherever it stands, whatever its line end, before
// any rule of its layout passes it over; a separated one without its quantity's separator too; a
// separated last line without its end is read and told. A Ctrl-Z before a reading, or a NUL
// anywhere, refuses the file naming the line, and nothing is written. A quantity field that holds
// what no terminal writes there, nothing but what is no digit, or more than an order line carries,
// is listed in its own words (never among the readings without a quantity), its file kept; a byte
// its terminal's description gives a meaning is read as it says.
class DamagedDoor : public EveryDoor, public ::testing::WithParamInterface<char>
{
public:
    // Every door that reads a quantity: DOLPHIN reads none, FRIMO's thousandths have a table of
    // their own.
    static std::vector<Door> allDoors()
    {
        std::vector<Door> all = doors();
        for (const Door &d : formDoors())
            if (!d.thousandths && !d.countsOne)
                all.push_back(d);
        all.insert(all.end(), appendDoors().begin(), appendDoors().end());
        return all;
    }

protected:
    void expectDamaged(const Door &d, const Damage &damage)
    {
        const QString c = d.record(codeC, 12);
        // The places of the quantity's digits, and the end of the fields read.
        const std::vector<qsizetype> quantity = differing(c, d.record(codeC, 99));
        const std::vector<qsizetype> code = differing(c, d.record(codeA, 12));
        ASSERT_FALSE(quantity.empty() || code.empty()) << d.name;
        const qsizetype fieldsEnd =
            d.fieldsEnd > 0 ? d.fieldsEnd : std::max(quantity.back(), code.back()) + 1;
        // Where the quantity's field begins: its zeros before the digits that tell 12 from 99.
        qsizetype quantityStart = quantity.front();
        while (quantityStart > 0 && c.at(quantityStart - 1) == u'0')
            --quantityStart;
        if (d.quantityWidth > 0)
            quantityStart = quantity.back() + 1 - d.quantityWidth;
        const bool zeroFilled = quantityStart < quantity.front();
        const qsizetype width = quantity.back() + 1 - quantityStart;
        const int firstLine = d.header.isEmpty() ? 1 : 2;
        SCOPED_TRACE(d.name + ": " + damage.name + ", " + std::to_string(damage.quantity) + " at " +
                     std::to_string(damage.place));
        QStringList lines;
        if (!d.header.isEmpty())
            lines << d.header;
        QString cut = c;
        int damagedLine = firstLine + 2;
        QByteArray content;
        QString field; // the quantity field as damaged
        switch (damage.kind) {
        case Damage::Kind::None:
        case Damage::Kind::Cut:
            if (damage.kind == Damage::Kind::Cut)
                cut = c.chopped(damage.cutBy > 0    ? damage.cutBy
                                : damage.cutBy == 0 ? c.size() / 2
                                                    : c.size() - quantity.front());
            if (damage.first) {
                lines << cut << d.record(codeA, 3) << d.record(codeB, 5);
                damagedLine = firstLine;
            } else {
                lines << d.record(codeA, 3) << d.record(codeB, 5) << cut;
            }
            content = crlf(lines);
            if (!damage.lineEnd)
                content.chop(2);
            break;
        case Damage::Kind::CtrlZ:
            lines << d.record(codeA, 3) << d.record(codeB, 5);
            content = crlf(lines) + "\x1A" + crlf({c});
            break;
        case Damage::Kind::Joined:
        case Damage::Kind::JoinedEan8:
            // Padding after a record's fields: where its terminal writes lines of no width of their own.
            if (damage.padded > 0 && d.name != "trxcoop" && d.name != "EASY" && d.name != "VELTRIA")
                return;
            lines << d.record(codeA, 3)
                  << d.record(codeB, 5).leftJustified(
                         damage.padded, damage.byte ? QChar::fromLatin1(damage.byte) : QChar(u' ')) +
                         d.record(damage.kind == Damage::Kind::Joined ? codeC : ean8, 12);
            damagedLine = firstLine + 1;
            content = crlf(lines);
            break;
        case Damage::Kind::Replaced:
        case Damage::Kind::NoDigits: {
            // Only a quantity filled with zeros has a byte no terminal writes among its digits.
            if (!zeroFilled || damage.place >= width)
                return;
            // The same reading of another quantity, where its field has the room for it.
            const QString whole = d.record(codeC, damage.quantity);
            field = whole.mid(quantityStart, width);
            if (whole.size() != c.size() || whole.left(quantityStart) != c.left(quantityStart) ||
                !std::all_of(field.begin(), field.end(), [](QChar ch) { return ch.isDigit(); }) ||
                field.toInt() != damage.quantity)
                return;
            if (damage.kind == Damage::Kind::Replaced)
                field[damage.place] = QChar::fromLatin1(damage.byte);
            else
                field = damage.byte == '-' ? QStringLiteral("-").leftJustified(width)
                                           : QString(width, QChar::fromLatin1(damage.byte));
            lines << d.record(codeA, 3) << d.record(codeB, 5);
            QString replaced = whole;
            replaced.replace(quantityStart, width, field);
            content = crlf(lines) + replaced.toLatin1() + "\r\n";
            break;
        }
        case Damage::Kind::Above: {
            // Where the field has the room for it: a separated one, or six places or more. A
            // quantity carried from the line before has no form of six digits.
            if ((zeroFilled && width < 6) || (!zeroFilled && !d.separated) || d.carriesQuantity)
                return;
            lines << d.record(codeA, 3) << d.record(codeB, 5) << d.record(codeC, 100000);
            content = crlf(lines);
            break;
        }
        case Damage::Kind::Nul: {
            const int filler = int(64 * 1024 / c.size()) + 1;
            for (int i = 0; i < filler; ++i)
                lines << d.record(codeA, 3);
            damagedLine = int(lines.size()) + 1;
            QByteArray nul = c.toLatin1();
            nul[quantity.front()] = '\0';
            content = crlf(lines) + nul + "\r\n" + crlf({d.record(codeB, 5)});
            break;
        }
        }
        ASSERT_TRUE(content.size() > 64 * 1024 || damage.kind != Damage::Kind::Nul);
        const DoorOutcome out = run(d, content);
        const std::string told = out.told.toStdString();
        const auto writtenOf = [&](const QString &code) {
            return out.written.count(code) ? out.written.at(code) : QList<double>{};
        };

        // A file refused whole: nothing written, the line named, the file in its place.
        const bool unended = !damage.lineEnd && !damage.first;
        const bool fieldDamage = damage.kind == Damage::Kind::Replaced ||
                                 damage.kind == Damage::Kind::NoDigits || damage.kind == Damage::Kind::Above;
        const bool joined = damage.kind == Damage::Kind::Joined || damage.kind == Damage::Kind::JoinedEan8;
        const bool mayRefuse = damage.kind == Damage::Kind::CtrlZ || damage.kind == Damage::Kind::Nul ||
                               ((damage.kind == Damage::Kind::Cut || joined || fieldDamage) &&
                                d.refusesWhole == Door::Whole::Always) ||
                               (unended && d.refusesWhole == Door::Whole::WhenUnended);
        if (out.written.empty() && mayRefuse) {
            EXPECT_TRUE(named(out.told, damagedLine)) << told;
            EXPECT_TRUE(out.kept) << told;
            EXPECT_TRUE(!fieldDamage || quantityWords(out.told)) << told;
            return;
        }
        EXPECT_FALSE(damage.kind == Damage::Kind::CtrlZ || damage.kind == Damage::Kind::Nul) << told;
        if (joined || fieldDamage) {
            EXPECT_EQ(writtenOf(codeA), QList<double>{3}) << told;
            const QList<double> b = writtenOf(codeB);
            const QList<double> c12 = writtenOf(codeC);
            EXPECT_TRUE(b.isEmpty() || b == QList<double>{5}) << told;
            if (damage.kind == Damage::Kind::JoinedEan8) {
                // Both read where the door cuts its records at marks of their own (the EAN-8
                // reported as not found); otherwise the line is named and its file kept.
                if (d.joinsRead) {
                    EXPECT_EQ(b, QList<double>{5}) << told;
                    EXPECT_TRUE(out.told.contains(ean8)) << told;
                } else {
                    // Both listed, or the first whole in its own place and the rest listed.
                    EXPECT_TRUE(named(out.told, damagedLine)) << told;
                    EXPECT_TRUE(out.kept) << told;
                }
                return;
            }
            if (damage.kind == Damage::Kind::Joined && d.joinsRead) {
                EXPECT_EQ(b, QList<double>{5}) << told;
                EXPECT_EQ(c12, QList<double>{12}) << told;
                return;
            }
            if (joined) {
                EXPECT_TRUE(c12.isEmpty() || c12 == QList<double>{12}) << told;
                // The first of them whole in its own place and the second listed, or both listed.
                EXPECT_FALSE(!b.isEmpty() && !c12.isEmpty()) << told;
                EXPECT_TRUE(named(out.told, damagedLine)) << told;
                EXPECT_TRUE(out.kept) << told;
                return;
            }
            EXPECT_EQ(b, QList<double>{5}) << told;
            if (const std::optional<double> meant =
                    damage.kind == Damage::Kind::Replaced ? meaningOf(d, field, damage.byte) : std::nullopt) {
                // A blank is also DOLC's separator: where it cuts the code off, the line is read in
                // that form, its code as written, and listed as not found.
                if (c12.isEmpty() && d.name.rfind("DOLC", 0) == 0) {
                    EXPECT_TRUE(out.told.contains(codeC)) << told;
                    return;
                }
                EXPECT_EQ(c12, QList<double>{*meant}) << told;
                EXPECT_FALSE(named(out.told, damagedLine) && quantityWords(out.told)) << told;
                return;
            }
            // Not read: named in the words of its damage, never as a reading without a quantity,
            // and its file kept.
            EXPECT_TRUE(c12.isEmpty()) << told;
            EXPECT_TRUE(named(out.told, damagedLine)) << told;
            EXPECT_TRUE(quantityWords(out.told)) << told;
            EXPECT_FALSE(out.told.contains(QStringLiteral("senza quantità"))) << told;
            EXPECT_TRUE(out.kept) << told;
            return;
        }
        // The whole readings, each with its quantity, and nothing else but the damaged one.
        EXPECT_EQ(out.written.count(codeA) ? out.written.at(codeA) : QList<double>{}, QList<double>{3})
            << told;
        EXPECT_EQ(out.written.count(codeB) ? out.written.at(codeB) : QList<double>{}, QList<double>{5})
            << told;
        if (d.kind == Door::Kind::MemorxJoin) {
            EXPECT_EQ(out.written.count(codeD) ? out.written.at(codeD) : QList<double>{}, QList<double>{7})
                << told;
        }
        QString shown; // the quantity as the damaged line shows it
        for (const qsizetype place : quantity)
            shown += place < cut.size() ? QString(cut.at(place)) : QString();
        // A cut that takes only zeros of a number read with its blanks passed over leaves the
        // reading as it was: the same number in its terminal's form.
        const qsizetype lost = fieldsEnd - cut.size();
        const bool zerosOnly = d.blanksPassed && cut.size() > quantity.back() && lost > 0 &&
                               c.mid(cut.size(), lost).count(u'0') == lost;
        const bool whole = cut.size() >= fieldsEnd || zerosOnly;
        // Where a shorter line is read as filled with blanks, a line that ends inside its code
        // (or before it) holds the code as written, or none: the terminal's own record of a
        // short code, which a cut there cannot be told from. Only a code of zeros alone is no
        // code a terminal writes shorter: it was cut.
        const qsizetype codeAt = c.indexOf(codeC);
        const QString given = cut.mid(codeAt, code.back() + 1 - codeAt).trimmed();
        const bool shortened = !whole && d.shortCode && cut.size() <= code.back() &&
                               (given.isEmpty() || given.count(u'0') < given.size());
        // Written beside the whole readings: the short code's line, or the missing article's.
        const size_t others = std::count_if(out.written.begin(), out.written.end(), [&](const auto &w) {
            return w.first != codeA && w.first != codeB && w.first != codeC && w.first != codeD;
        });
        EXPECT_EQ(out.written.size() - out.written.count(codeC) - others,
                  d.kind == Door::Kind::MemorxJoin ? 3u : 2u)
            << told;
        EXPECT_LE(others, shortened ? 1u : 0u) << told;

        const QList<double> damaged = out.written.count(codeC) ? out.written.at(codeC) : QList<double>{};
        if (whole) {
            EXPECT_EQ(damaged, QList<double>{12}) << told;
            // A separated last line without its end is read and told, the file kept; so is one
            // that ends in its fields (a field its door does not read).
            if (unended && (d.separated || zerosOnly)) {
                EXPECT_TRUE(named(out.told, damagedLine)) << told;
                EXPECT_TRUE(out.kept || !d.deletes) << told;
            } else if (unended && named(out.told, damagedLine)) {
                EXPECT_TRUE(out.kept || !d.deletes) << told;
            } else {
                EXPECT_FALSE(named(out.told, damagedLine)) << told;
                EXPECT_NE(out.kept, d.deletes) << told;
            }
        } else if (d.blankQuantity && cut.size() > code.back() && cut.size() <= quantityStart) {
            // Ended after its code: the terminal's own record of a blank quantity, read as
            // such (0 or 1, or passed over).
            EXPECT_TRUE(damaged.isEmpty() || damaged == QList<double>{0} || damaged == QList<double>{1} ||
                        (d.carriesQuantity && damaged == QList<double>{5}))
                << told;
        } else if (!damaged.isEmpty()) {
            // Only a separated reading that keeps its quantity's separator: as its line shows.
            EXPECT_TRUE(d.separated && cut.size() >= quantity.front()) << told;
            ASSERT_EQ(damaged.size(), 1) << told;
            EXPECT_TRUE(damaged.front() == shown.toDouble() ||
                        (shown.toDouble() == 0 && damaged.front() == 1))
                << damaged.front() << " " << told;
            if (unended) {
                EXPECT_TRUE(named(out.told, damagedLine)) << told;
                EXPECT_TRUE(out.kept) << told;
            }
        } else if (shortened) {
            // Read as that code (or none), found as none and reported as read, or written as
            // the missing article where every record is a line.
            const bool reported = given.isEmpty()
                                      ? named(out.told, damagedLine) || out.told.contains(cut.trimmed())
                                      : out.told.contains(given);
            EXPECT_TRUE(reported || (d.missingLine && others == 1)) << told;
            // Without its line end, the last line is told and its file kept.
            if (unended) {
                EXPECT_TRUE(named(out.told, damagedLine)) << told;
                EXPECT_TRUE(out.kept) << told;
            }
        } else {
            // Not read: named by its line, and its file in its place.
            EXPECT_TRUE(named(out.told, damagedLine)) << told;
            EXPECT_TRUE(out.kept) << told;
        }
    }
};

// Whole, cut, a Ctrl-Z or a NUL.
TEST_F(DamagedDoor, ADamagedReadingIsNeverReadAsAnotherQuantityNorLostWithItsFile)
{
    for (const Door &d : allDoors())
        for (const Damage &damage : damages)
            if (!quantityDamage(damage))
                expectDamaged(d, damage);
}

// Two joined, the second's code whole or an EAN-8; a quantity field of what is no digit, or of
// 100,000.
TEST_F(DamagedDoor, AQuantityFieldOfWhatNoTerminalWritesThereIsListedInItsOwnWords)
{
    for (const Door &d : allDoors())
        for (const Damage &damage : damages)
            if (quantityDamage(damage))
                expectDamaged(d, damage);
}

// Every door whose quantity is zero-filled, every place of its field, one byte a terminal may leave
// there at a time (the parameter).
TEST_P(DamagedDoor, AByteAtAnyPlaceOfAZeroFilledQuantityIsListedOrReadAsItsTerminalSays)
{
    const char byte = GetParam();
    // A separator whose next digits are zeros leaves a whole number of another size.
    const bool separator = byte == '.' || byte == ',';
    for (const Door &d : allDoors())
        for (const int quantity : {12, 100, 1000, 10000})
            if (quantity == 12 || separator)
                for (int place = 0; place < 10; ++place)
                    expectDamaged(d, {"a byte in place of one of its quantity's", Damage::Kind::Replaced,
                                      false, 0, true, byte, place, quantity});
}

INSTANTIATE_TEST_SUITE_P(Bytes, DamagedDoor, ::testing::ValuesIn(placedBytes));

// A code-page file joined to a UTF-8 one without a line end between them: the line that holds
// both cannot keep its fields in place either way. It is listed with the reason, never read; the
// other lines are.
TEST_F(EveryFamily, ALineOfBothEncodingsIsListedNeverRead)
{
    for (const Family &f : families()) {
        SCOPED_TRACE(f.window);
        const QByteArray joint =
            textfile::toCp1252(accented(f.record(good, 1))) + accented(f.record(good, 2)).toUtf8();
        ASSERT_TRUE(import(f, joint + "\r\n" + accented(f.record(good, 3)).toUtf8() + "\r\n", true));
        const QString told = reported(f);
        EXPECT_EQ(lines(), 1) << told.toStdString();
        EXPECT_EQ(total(), 3) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("Righe del file con testo in due codifiche")))
            << told.toStdString();
        // Named by its line and shown as it can best be read.
        EXPECT_TRUE(told.contains(QStringLiteral("\nRiga 1: ") + accented(f.record(good, 1)).left(8)))
            << told.toStdString();
    }
}

// A quantity with a fraction, as "2,5" (which the leading number would cut to 2), "2.5" or "0,5"
// (which would be 0, or 1 where 0 counts 1): where quantities are whole numbers the reading is
// listed with its quantity as read and gives no line; a family that takes decimals keeps them.
TEST_F(EveryFamily, AQuantityWithAFractionIsListedWhereQuantitiesAreWhole)
{
    for (const Family &f : families()) {
        const QStringList fractions =
            f.decimals ? QStringList{QString::fromLatin1(f.decimals)} : QStringList{"2,5", "2.5", "0,5"};
        for (const QString &fraction : fractions) {
            const QString record = f.recordOf(good, fraction);
            if (f.record(good, 1).contains(u',') && fraction.contains(u','))
                continue; // the family's fields are separated by commas: no comma can be a decimal one
            SCOPED_TRACE(std::string(f.window) + " " + fraction.toStdString());
            ASSERT_TRUE(import(f, crlf({f.record(good, 1), record, f.record(good, 3)}), true));
            const QString told = reported(f);
            if (f.decimals) {
                EXPECT_EQ(lines(), 3) << told.toStdString();
                EXPECT_DOUBLE_EQ(total(), 6.5) << told.toStdString();
                continue;
            }
            EXPECT_EQ(lines(), 2) << told.toStdString();
            EXPECT_EQ(total(), 4) << told.toStdString();
            EXPECT_TRUE(told.contains(QStringLiteral("Letture con una quantità non intera, non acquisite")))
                << told.toStdString();
            // The reading named by its line, with its quantity as read.
            const QRegularExpression listed(QStringLiteral("\nRiga 2: [^\n]* quantità 0*") +
                                            QRegularExpression::escape(fraction) +
                                            QStringLiteral("(\n|\\||$)"));
            EXPECT_TRUE(told.contains(listed)) << told.toStdString();
        }
    }
}

// A UTF-16 file is refused whole with its reason and kept; nothing is written. So is one without
// its mark whose letters beyond Latin-1 ("€") have no NUL beside them, and one saved once more
// with a UTF-8 mark in front of its own. A UTF-32 file, either byte order, is named as UTF-32 by
// the same rule, not as a file damaged by the NUL bytes around its letters.
TEST_F(EveryFamily, AUtf16OrUtf32FileIsRefusedWithItsReasonAndKept)
{
    const auto utf32 = [](const QString &text, QStringEncoder::Encoding byteOrder, bool mark) {
        QStringEncoder e(byteOrder, mark ? QStringEncoder::Flag::WriteBom : QStringEncoder::Flag::Default);
        return QByteArray(e.encode(text));
    };
    for (const Family &f : families()) {
        const QString text = accented(f.record(good, 1)) + QStringLiteral("\r\n") +
                             accented(f.record(good, 2)) + QStringLiteral("\r\n");
        const struct
        {
            const char *name;
            QByteArray content;
            const char *encoding = "UTF-16";
        } cases[] = {
            {"with its mark", utf16WithMark(text)},
            {"without a mark", utf16WithMark(text).mid(2)},
            {"after a UTF-8 mark", "\xEF\xBB\xBF" + utf16WithMark(text)},
            {"UTF-32 LE with its mark", utf32(text, QStringEncoder::Utf32LE, true), "UTF-32"},
            {"UTF-32 BE without a mark", utf32(text, QStringEncoder::Utf32BE, false), "UTF-32"},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(f.window) + " " + c.name);
            ASSERT_TRUE(import(f, c.content, true));
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM testa")).toInt(), 0);
            EXPECT_TRUE(t.esiste(QString::fromLatin1(f.file)));
            EXPECT_TRUE(
                t.shown().join(u'|').contains(QStringLiteral("è scritto in ") + QLatin1String(c.encoding)))
                << t.shown().join(u'|').toStdString();
            EXPECT_FALSE(t.shown().join(u'|').contains(QStringLiteral("NUL")));
            QFile::remove(t.local(QString::fromLatin1(f.file)));
        }
    }
}

// MEMORX3: the readings received are added to those still to import; a byte-order mark and a
// Ctrl-Z at the end of either file, and two encodings, lose no reading of the joined file.
TEST_F(EveryFamily, Memorx3JoinsFilesWithMarksAndEncodingsKeepingEveryReading)
{
    const auto memorx = std::find_if(families().begin(), families().end(),
                                     [](const Family &f) { return qstrcmp(f.window, "trxmemorx3") == 0; });
    ASSERT_NE(memorx, families().end());
    const QString caffe = QString::fromUtf8(";CAFFÈ €");
    const struct
    {
        const char *name;
        QByteArray waiting, received;
        bool unended = false; // the last reading has no line end: read, told, the file kept
    } cases[] = {
        {"both UTF-8 with BOM", "\xEF\xBB\xBF" + (good + QStringLiteral(";1") + caffe).toUtf8() + "\r\n\x1A",
         "\xEF\xBB\xBF" + (good + QStringLiteral(";2") + caffe).toUtf8() + "\r\n" +
             (good + QStringLiteral(";3")).toUtf8() + "\r\n"},
        {"code page, then UTF-8 with BOM and no last line end",
         textfile::toCp1252(good + QStringLiteral(";1") + caffe) + "\x1A",
         "\xEF\xBB\xBF" + (good + QStringLiteral(";2") + caffe).toUtf8() + "\r\n" +
             (good + QStringLiteral(";3")).toUtf8(),
         true},
        {"UTF-8, then the code page with BOM", (good + QStringLiteral(";1") + caffe).toUtf8() + "\r\n",
         "\xEF\xBB\xBF" +
             textfile::toCp1252(good + QStringLiteral(";2") + caffe + QStringLiteral("\r\n") + good +
                                QStringLiteral(";3\r\n")) +
             "\x1A"},
    };
    Session &s = t.session();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        db().exec(QStringLiteral("DELETE FROM movimenti"));
        db().exec(QStringLiteral("DELETE FROM testa"));
        t.messages().clear();
        t.scriviFile(QString::fromLatin1(memorx->file), c.waiting);
        t.scriviFile(QStringLiteral("C:\\prova\\ricevi.csv"), c.received);
        s.tipo_terminale = QStringLiteral("MEMORX3");
        // Adding the readings received to those waiting.
        t.messages().script(msg::Answer::Yes);
        dispatcher::acquisizione(s);
        auto *w = s.windows().find<TerminalImportWindow>(QStringLiteral("trxmemorx3"));
        ASSERT_NE(w, nullptr) << t.shown().join(u'|').toStdString();
        QTest::mouseClick(child<QPushButton>(w, "Command1"), Qt::LeftButton);
        w->close();
        EXPECT_EQ(lines(), 3) << reported(*memorx).toStdString();
        EXPECT_EQ(total(), 6);
        if (c.unended) {
            EXPECT_TRUE(t.shown().contains(unendedNotice(*memorx, 3))) << reported(*memorx).toStdString();
        } else {
            EXPECT_FALSE(reported(*memorx).contains(QStringLiteral("Riga")))
                << reported(*memorx).toStdString();
        }
        EXPECT_EQ(t.esiste(QString::fromLatin1(memorx->file)), c.unended);
        QFile::remove(t.local(QString::fromLatin1(memorx->file)));
    }
}

// MOBY: a line that is no ";" record among good ones is told, never dropped unseen; records of
// another type are passed over.
TEST_F(EveryFamily, AMobyLineOfNoTypeIsTold)
{
    const auto moby = std::find_if(families().begin(), families().end(),
                                   [](const Family &f) { return qstrcmp(f.window, "trxmoby2") == 0; });
    ASSERT_NE(moby, families().end());
    const QString pipes = QStringLiteral("2|a|b|c|8001234567897|d|5");
    ASSERT_TRUE(import(*moby, crlf({moby->record(good, 1), QStringLiteral("1;TESTATA;20240320"), pipes,
                                    moby->record(good, 2)})));
    EXPECT_EQ(lines(), 2);
    EXPECT_EQ(total(), 3);
    const QString told = reported(*moby);
    EXPECT_TRUE(told.contains(QStringLiteral("Righe del file non lette: 1"))) << told.toStdString();
    EXPECT_TRUE(told.contains(pipes)) << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral("TESTATA"))) << told.toStdString();
}

// The doors of the layouts whose terminals write records of other forms, beside those of the
// damage table: each with its reading file and a record of its layout.
const std::vector<Door> &formDoors()
{
    const auto door = [](const char *name, const char *window, const char *tipo, const char *file,
                         std::function<QString(const QString &, int)> record) {
        // Each of them reads a record that ends before its quantity as a blank one, and (but
        // DRALI's and PDTI's, whose lines are taken whole) a shorter line as filled with blanks.
        const bool whole = qstrcmp(name, "DRALI") == 0 || qstrcmp(name, "PDTI") == 0;
        return Door{.name = name,
                    .window = window,
                    .tipo = tipo,
                    .file = QString::fromLatin1(file),
                    .record = std::move(record),
                    .shortCode = !whole,
                    .blankQuantity = true};
    };
    const auto quantityAt = [](int codeAt, int quantityAt, int width, const char *lead = nullptr) {
        return [=](const QString &code, int q) {
            const QString text = placed({{codeAt, code}, {quantityAt, digits(QString::number(q), width)}});
            return lead ? QString::fromLatin1(lead) + text.mid(1) : text;
        };
    };
    static const std::vector<Door> all = {
        Door{.name = "FRIMO",
             .window = "trxfrimora",
             .tipo = "FRIMO",
             .file = QStringLiteral("C:\\frimo\\ordini.txt"),
             .record =
                 [](const QString &code, int q) {
                     return QStringLiteral("a|RIG|c|d|") + code + QStringLiteral("|f|") +
                            QString::number(q * 1000);
                 },
             .separated = true,
             .thousandths = true,
             .prepare = [](Session &s) { s.file_terminale = QStringLiteral("\\frimo\\ordini.txt"); }},
        door("C8001", "trxc8001", "C8001", "C:\\cipherlab\\8001\\prova.txt", quantityAt(2, 17, 4, "R")),
        door("BHT", "trxcosval", "COSVALDE", "C:\\BHT\\ORDERS\\A.DAT", quantityAt(6, 19, 5)),
        door("DLWCE", "trxwce", "DLWCE", "C:\\term\\movim.txt", quantityAt(1, 21, 6)),
        [&] {
            // The shop of the Meteor EACQ file (not 604352, whose file lies elsewhere).
            Door d = door("EACQ Meteor", "trxmetex", "ECO486", "C:\\meteor\\eacq.dat", quantityAt(1, 36, 5));
            d.cedi = 604353;
            d.prepare = [](Session &s) { s.riferimento_breve = QStringLiteral("EACQ01"); };
            return d;
        }(),
        [door] {
            Door d = door("DOLPHIN", "trxdolphin", "DOLPHIN", "C:\\tarvek\\coe1.txt",
                          [](const QString &code, int) { return u'2' + code + QString(26, u'0'); });
            d.countsOne = true;
            return d;
        }(),
        door("DSISB", "trxdsisb", "DSISB", "C:\\tarvek\\dati\\daticedi.txt", quantityAt(20, 34, 6)),
        door("PDTI", "trxPDTI", "PDTIFILE", "C:\\tarvek\\PDTI.DAT1", quantityAt(26, 40, 5)),
        door("DRALI", "trxdrali", "DRALI", "C:\\solvane\\movim.dat", quantityAt(33, 46, 4)),
        door("EASY", "trxeasy", "EASY", "C:\\easyretailpos\\movim.dat", quantityAt(33, 46, 4)),
        door("TORVEL", "trxtorvel", "TORVEL", "C:\\symbol\\inventario.txt", quantityAt(18, 31, 6)),
        door("TORVE2", "trxtorvel2", "TORVE2", "C:\\symbol\\ordine.txt", quantityAt(18, 31, 6)),
        door("DSISC", "trxdsisac", "DSISC",
             "C:\\programmi\\datalogic\\sisaterm\\dati\\ordini\\04\\daticedi1.txt", quantityAt(20, 34, 6)),
        door("MOTOC", "trxmotoc", "MOTOC", "C:\\tarvek\\dati2024.txt", quantityAt(18, 31, 6)),
        [&] {
            // The readings are the pieces after each "+"; the text before the first is none.
            Door d =
                door("Dori Rovu", "trxpdt3100", "PDT3100", "C:\\PDT3100\\dati.txt",
                     [](const QString &code, int q) {
                         return QStringLiteral("+X") + code.leftJustified(13) + digits(QString::number(q), 6);
                     });
            d.option = "coopf";
            d.joinsRead = true;
            return d;
        }(),
        // Its record type "2" comes first, then the quantity, then the code; its quantity is read
        // with blanks passed over.
        [&] {
            Door d = door("MSY", "trxperva", "PERVA", "C:\\msy\\rilevaz.txt", [](const QString &code, int q) {
                return placed({{1, QStringLiteral("2")}, {3, digits(QString::number(q), 3)}, {6, code}});
            });
            d.blanksPassed = true;
            return d;
        }(),
        [&] {
            Door d = door("NIVELA", "nivela", "NIVELA", "\\skorpio\\letture.txt", quantityAt(20, 34, 6));
            d.prepare = [](Session &s) {
                terminals::impostazioni::setValore(s, QStringLiteral("nivela/cartella"),
                                                   QStringLiteral("\\skorpio\\"));
            };
            return d;
        }(),
        door("ALFACOD", "trxalfacod", "ALFACOD", "C:\\F7400\\ordini.txt", quantityAt(20, 33, 5)),
        door("OPTICON", "trxopticon", "OPTICON", "C:\\neto32\\download\\inv1.txt", quantityAt(6, 19, 4)),
        [&] {
            Door d = door("MASTERPOS", "trxmasterpos", "MASTERPOS", "C:\\MASTERPOS\\TERMINALINO\\EACQ.DAT",
                          quantityAt(1, 34, 5));
            d.deletes = false; // the window leaves its file
            return d;
        }(),
        door("Top Sistemi", "topsistemi", "TOPSIS", "C:\\opennet\\inputordini\\ordini.txt",
             quantityAt(4, 24, 5, "2")),
        door("HYPER", "trxpdt3100HY", "HYPER", "C:\\PDT3100\\dati.txt", quantityAt(18, 31, 6)),
        // Its code is the barcode's first 12 digits.
        door("VELTRIA", "trxveltria", "VELTRIA", "C:\\e-shop\\inventario.txt",
             [](const QString &code, int q) {
                 return code.left(12).leftJustified(12) + digits(QString::number(q), 4);
             }),
    };
    return all;
}

const Door &doorNamed(const std::string &name);

// Each window that adds its readings to the last order, on the records of its new orders. Meteor's
// append reads a record's article code, not its barcode: its records carry the article's.
const std::vector<Door> &appendDoors()
{
    static const std::vector<Door> all = [] {
        const auto articleOf = [](const QString &code) {
            const std::map<QString, QString> articles{{codeA, QStringLiteral("001001")},
                                                      {codeB, QStringLiteral("001002")},
                                                      {codeC, QStringLiteral("001003")}};
            return articles.count(code) ? articles.at(code) : QStringLiteral("000000");
        };
        std::vector<Door> out;
        for (const char *name :
             {"trxc8200", "trxsluma", "trxtuodi", "BHT", "DOLC fixed", "DOLC blank-separated", "EACQ Meteor",
              "MASTERPOS", "trxmete2", "Meteor shop 463"}) {
            Door d = doorNamed(name);
            d.name += " aggiunge";
            d.append = true;
            // Every record is a line of the order, found or not.
            d.missingLine = true;
            if (d.name == "trxmete2 aggiunge") {
                d.record = [articleOf](const QString &code, int q) {
                    return placed({{1, articleOf(code)}, {7, digits(QString::number(q), 5)}, {12, code}});
                };
                d.fieldsEnd = 11; // the fields it reads: its barcode is not among them
            }
            if (d.name == "Meteor shop 463 aggiunge")
                d.record = [articleOf](const QString &code, int q) {
                    return placed({{1, code}, {47, digits(QString::number(q), 5)}, {52, articleOf(code)}});
                };
            out.push_back(std::move(d));
        }
        return out;
    }();
    return all;
}

const Door &doorNamed(const std::string &name)
{
    for (const std::vector<Door> *list : {&doors(), &formDoors()})
        for (const Door &d : *list)
            if (d.name == name)
                return d;
    ADD_FAILURE() << "no door " << name;
    return doors().front();
}

// A record as each terminal's own description gives it (a record that ends before its quantity
// or inside it, a blank field, a number written shorter, a code alone), read as that description
// says: the quantity of its line, or no line where the record is passed over. None is listed as
// damaged, and the file goes as after any whole import. Beside the damage table above, which
// lists what no terminal writes on the same doors.
TEST_F(EveryDoor, EachTerminalsOwnFormsAreReadAsItsTerminalWritesThem)
{
    const QString a = codeA; // article 1001
    const struct
    {
        const char *door;
        const char *form;
        QString line;
        std::optional<double> quantity; // none: the reading gives no line
        // Given no line, it is listed all the same (a quantity missing) and the file kept, where
        // the terminal's description passes it over unseen: nothing is lost unseen.
        bool listed = false;
    } forms[] = {
        {"trxpdt3100", "a line that ends after its code: a blank quantity, passed over", zadoRecord(a, {}),
         std::nullopt},
        {"trxquim", "a line of its code alone: quantity 0 and a line", a, 0},
        {"trxquim", "12 with its eight blanks taken away", placed({{1, a}, {30, QStringLiteral("12")}}), 12},
        {"trxsassovend", "a line of its code alone: quantity 0 and a line", a, 0},
        {"trxpdt630", "a code, five blanks and 12", placed({{1, a}, {14, QStringLiteral("     12")}}), 12},
        {"trxpdt630", "a line of its code alone: quantity 0 and a line", a, 0},
        {"trxdsisa", "a line that ends after its code: quantity 0 and a line", placed({{21, a}}), 0},
        {"trxdsisa", "a line that ends inside its quantity: the digits there",
         placed({{21, a}, {35, QStringLiteral("12")}}), 12},
        {"trxtuodi", "a record shorter than 14 characters: a blank quantity, 1", a, 1},
        {"Trxtelex", "a line of its code alone: quantity 0 and a line", a, 0},
        {"trxhoney3", "a line of its code alone: quantity 0 and a line", a, 0},
        {"trxhoney", "a line of its code alone: quantity 0 and a line", a, 0},
        {"trxfalcon", "a line of 14 characters or fewer: quantity 0 and a line", a, 0},
        {"trxfalcon", "six blanks and 12", placed({{1, a}, {15, QStringLiteral("      12")}}), 12},
        {"trxsyp", "a line shorter than 34 characters: quantity 0 and a line", placed({{20, a}}), 0},
        {"trxmoby2", "an empty field 7: quantity 1",
         QStringLiteral("2;1;20240320;A;") + a + QStringLiteral(";B;"), 1},
        {"BREZZIO", "a line shorter than 44 characters: no quantity", placed({{24, a}}), std::nullopt, true},
        {"XXXXX", "a line that ends after its code: quantity 0", QStringLiteral("A ") + a, 0},
        {"XXXXX", "a quantity written shorter", QStringLiteral("A ") + a + QStringLiteral("12"), 12},
        {"DOLC fixed", "the barcode alone: quantity 1", a, 1},
        {"DOLC fixed", "two blanks and 12: the fixed form, 1 (the 2 is past column 16)",
         a + QStringLiteral("  12"), 1},
        {"DOLC blank-separated", "one blank and 0: quantity 1", a + QStringLiteral(" 0"), 1},
        {"TPPOS", "an empty quantity field: 0 and a line", a + u'|', 0},
        {"TPPOS", "an 11-character quantity: its first 10 count", a + QStringLiteral("|00000000012"), 1},
        {"TPPOS", "text after the number ends it", a + QStringLiteral("|3 pezzi"), 3},
        {"WIZARD", "a quantity field that is no number: no line", a + u'|', std::nullopt, true},
        {"WIZARD", "a quantity whose whole part is 0: 1", a + QStringLiteral("|0.5"), 1},
        {"EACQ", "a barcode, a ';' and nothing after it: 1", a + u';', 1},
        {"FRIMO", "thousandths: the whole part", QStringLiteral("a|RIG|c|d|") + a + QStringLiteral("|f|1500"),
         1},
        {"FRIMO", "under one unit, hundredths", QStringLiteral("a|RIG|c|d|") + a + QStringLiteral("|f|500"),
         5},
        {"DL764", "a bar at 31 and no quantity before it: 1", placed({{16, a}, {31, QStringLiteral("|")}}),
         1},
        {"C8001", "a line that ends after its code: quantity 0 and a line", u'R' + a, 0},
        {"BHT", "five blanks: quantity 1", placed({{6, a}}), 1},
        {"DLWCE", "a line of its code alone: quantity 0 and a line", a, 0},
        {"DLWCE", "four blanks and 12", placed({{1, a}, {21, QStringLiteral("    12")}}), 12},
        {"EACQ Meteor", "a record shorter than 36 characters: a blank quantity, 1", a, 1},
        {"DOLPHIN", "a record of 14 characters: quantity 1", u'2' + a, 1},
        {"DOLPHIN", "a short article code: quantity 1", QStringLiteral("21001"), 1},
        {"DSISB", "a line that ends after its code: quantity 0 and a line", placed({{20, a}}), 0},
        {"PDTI", "a line of 41 characters ending in 12 at 40-41",
         placed({{26, a}, {40, QStringLiteral("12")}}), 12},
        {"PDTI", "a line of 39 characters or fewer: quantity 0, passed over", placed({{26, a}}),
         std::nullopt},
        {"DRALI", "a line too short to reach its quantity: passed over", placed({{33, a}}), std::nullopt},
        {"EASY", "a line that ends after its code: a blank quantity, 1", placed({{33, a}}), 1},
        {"TORVEL", "a line shorter than 36 characters: quantity 0 and a line", placed({{18, a}}), 0},
        {"TORVE2", "a line shorter than 36 characters: quantity 0 and a line", placed({{18, a}}), 0},
        {"DSISC", "a line that ends after its code: quantity 0 and a line", placed({{20, a}}), 0},
        {"MOTOC", "a line that ends after its code: a blank quantity, passed over", placed({{18, a}}),
         std::nullopt},
        {"Dori Rovu", "a piece that ends after its code: quantity 0 and a line", QStringLiteral("+X") + a, 0},
        {"Dori Rovu", "a line that ends with \"+\": its blank piece skipped",
         QStringLiteral("+X") + a + QStringLiteral("000012+"), 12},
        {"MSY", "three blanks: quantity 0 and a line", placed({{1, QStringLiteral("2")}, {6, a}}), 0},
        {"MSY", "005: quantity 5", placed({{1, QStringLiteral("2")}, {3, QStringLiteral("005")}, {6, a}}), 5},
        {"NIVELA", "a line that ends after its code: quantity 1", placed({{20, a}}), 1},
        {"NIVELA", "2.5 with blanks around it", placed({{20, a}, {34, QStringLiteral(" 2.5")}}), 2.5},
        {"ALFACOD", "a line of 32 characters or fewer: quantity 0 and a line", placed({{20, a}}), 0},
        {"OPTICON", "a line of 22 characters or fewer: quantity 0 and a line", placed({{6, a}}), 0},
        {"MASTERPOS", "a line shorter than 34 characters: quantity 0 and a line", a, 0},
        {"Top Sistemi", "a line of 23 characters or fewer: a blank quantity, passed over",
         placed({{1, QStringLiteral("2")}, {4, a}}), std::nullopt},
    };
    const QRegularExpression damaged(QStringLiteral("Riga 2: [^\n]*\\((lettura incompleta|due letture|la "
                                                    "quantità ha)"));
    for (const auto &f : forms) {
        const Door &d = doorNamed(f.door);
        SCOPED_TRACE(std::string(f.door) + ": " + f.form);
        QStringList lines;
        if (!d.header.isEmpty())
            lines << d.header;
        lines << d.record(codeB, 5) << f.line;
        const DoorOutcome out = run(d, crlf(lines));
        const std::string told = out.told.toStdString();
        EXPECT_EQ(out.written.count(codeB) ? out.written.at(codeB) : QList<double>{},
                  QList<double>{d.countsOne ? 1.0 : 5.0})
            << told;
        EXPECT_EQ(out.written.count(codeA) ? out.written.at(codeA) : QList<double>{},
                  f.quantity ? QList<double>{*f.quantity} : QList<double>{})
            << told;
        EXPECT_FALSE(out.told.contains(damaged)) << told;
        if (f.listed) {
            EXPECT_TRUE(named(out.told, 2)) << told;
            EXPECT_TRUE(out.kept) << told;
        } else {
            // A reading passed over is told without its quantity: the file stays to type it again.
            EXPECT_EQ(out.kept, !d.deletes || !f.quantity) << told;
        }
    }
}

// DOLC's blank-separated form is taken only where its second field reads as the number it looks
// like: after a no-break space or a figure space the quantity would read 0, so 1, where the till
// wrote 12. The line is read in the fixed form, which lists that byte in its quantity: the reading
// listed, no line, the file kept; in the code page and in UTF-8. Where the number reads whole (the
// byte after it, a tab before it, which the quantity's reading passes over) it is read as written.
TEST_F(EveryDoor, ADolcQuantityIsBlankSeparatedOnlyWhereItReadsAsThatNumber)
{
    const Door &d = doorNamed("DOLC blank-separated");
    const QString a = codeA; // article 1001
    const struct
    {
        const char *nome;
        QString quantita;               // after the code and one blank
        bool utf8;                      // the file in UTF-8 with its mark, else in the code page
        std::optional<double> quantity; // none: listed, no line
    } righe[] = {
        {"a no-break space before", QStringLiteral("\u00a012"), false, std::nullopt},
        {"a no-break space before, UTF-8", QStringLiteral("\u00a012"), true, std::nullopt},
        {"a figure space before, UTF-8", QStringLiteral("\u200712"), true, std::nullopt},
        {"a no-break space and a digit", QStringLiteral("\u00a01"), false, std::nullopt},
        {"a no-break space after", QStringLiteral("12\u00a0"), false, 12},
        {"a figure space after, UTF-8", QStringLiteral("12\u2007"), true, 12},
        {"a tab before", QStringLiteral("\t12"), false, 12},
        {"a tab after", QStringLiteral("12\t"), false, 12},
        {"the number alone", QStringLiteral("12"), false, 12},
    };
    for (const auto &r : righe) {
        SCOPED_TRACE(r.nome);
        const QStringList lines{d.record(codeB, 5), a + u' ' + r.quantita};
        const QByteArray content =
            r.utf8 ? QByteArray("\xEF\xBB\xBF") +
                         (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8()
                   : crlf(lines);
        const DoorOutcome out = run(d, content);
        const std::string told = out.told.toStdString();
        EXPECT_EQ(out.written.count(codeB) ? out.written.at(codeB) : QList<double>{}, QList<double>{5.0})
            << told;
        EXPECT_EQ(out.written.count(codeA) ? out.written.at(codeA) : QList<double>{},
                  r.quantity ? QList<double>{*r.quantity} : QList<double>{})
            << told;
        EXPECT_EQ(named(out.told, 2), !r.quantity) << told;
        EXPECT_EQ(out.kept, !r.quantity) << told;
    }
}

// Every door whose terminal's line is read as filled with blanks when shorter, on the forms of such
// a line: the code alone, an EAN-8 or a short article code with the line ending there, a quantity
// written shorter. Each is the last line, with its line end and without, saved by an editor that
// drops the trailing blanks and padded to the record's length. None is listed as damaged: the code
// alone gives the quantity the terminal's description gives a blank one (0 or 1 and a line, or
// passed over), the short quantity 12, and a short code is read as that code (found, or reported
// as read). A last line without its line end that ends in its fields is told and its file kept;
// one padded past them is whole.
TEST_F(EveryDoor, AShorterLineIsReadFromTheBlanksThatFillIt)
{
    // What a blank quantity gives (none: the reading is passed over), from each terminal's own
    // description.
    const std::map<std::string, std::optional<double>> blank = {
        {"trxpdt3100", std::nullopt},
        {"trxdenso", std::nullopt},
        {"trxquim", 0},
        {"trxsassovend", 0},
        {"trxpdt630", 0},
        {"trxcoop", 1},
        {"trxdsisa", 0},
        {"trxtuodi", 1},
        {"trxmete2", {}}, // its code is last: the quantity is before it, whole
        {"Trxtelex", 0},
        {"trxhoney3", 0},
        {"trxfalcon", 0},
        {"trxsluma", 1},
        {"trxhoney", 0},
        {"trxsyp", 0},
        {"Telxon inventory", 0},
        {"Meteor shop 463", 0},
        {"C8001", 0},
        {"BHT", 1},
        {"DLWCE", 0},
        {"EACQ Meteor", 1},
        {"DSISB", 0},
        {"TORVEL", 0},
        {"TORVE2", 0},
        {"DSISC", 0},
        {"MOTOC", std::nullopt},
        {"Dori Rovu", 0},
        {"MSY", 0},
        {"NIVELA", 1},
        {"ALFACOD", 0},
        {"OPTICON", 0},
        {"MASTERPOS", 0},
        {"Top Sistemi", std::nullopt},
        {"HYPER", 0},
        {"VELTRIA", 1},
        {"EASY", 1},
    };
    const QRegularExpression damaged(QStringLiteral("Riga 2: [^\n]*\\((lettura incompleta|due letture|la "
                                                    "quantità ha)"));
    const QString unended = QStringLiteral("Riga 2: l'ultima lettura non finisce con un a capo");
    std::vector<Door> all = doors();
    all.insert(all.end(), formDoors().begin(), formDoors().end());
    int tried = 0;
    for (const Door &d : all) {
        if (d.separated || !d.shortCode || d.countsOne || d.kind != Door::Kind::Window)
            continue;
        const auto found = blank.find(d.name);
        ASSERT_NE(found, blank.end()) << d.name;
        const QString c = d.record(codeA, 12);
        const std::vector<qsizetype> quantity = differing(c, d.record(codeA, 99));
        const std::vector<qsizetype> code = differing(c, d.record(codeB, 12));
        const qsizetype codeStart = c.indexOf(codeA.left(12));
        qsizetype quantityStart = quantity.front();
        while (quantityStart > 0 && c.at(quantityStart - 1) == u'0')
            --quantityStart;
        const bool codeFirst = code.back() < quantity.front();
        const QString head = c.left(codeStart);
        const struct
        {
            const char *name;
            QString line;
            std::optional<double> quantity; // of article 1001; none: no line of it
        } forms[] = {
            {"the code alone", c.left(code.back() + 1), found->second},
            {"a quantity written shorter", c.left(quantityStart) + QStringLiteral("12"), 12},
            {"an EAN-8 alone", head + QStringLiteral("20123456"), std::nullopt},
            {"a short article code alone", head + QStringLiteral("1001"), std::nullopt},
            {"a short code beginning with 0 alone", head + QStringLiteral("01234565"), std::nullopt},
        };
        for (const auto &f : forms) {
            // Where the code comes after the quantity, only a code written shorter is a shorter line.
            const bool shortCode =
                QByteArray(f.name).endsWith(" alone") && qstrcmp(f.name, "the code alone") != 0;
            if (!codeFirst && !shortCode)
                continue;
            for (const bool padded : {false, true}) {
                for (const bool lineEnd : {true, false}) {
                    SCOPED_TRACE(d.name + ": " + f.name + (padded ? ", padded" : ", trimmed") +
                                 (lineEnd ? "" : ", without its line end"));
                    const QString line =
                        padded ? f.line.leftJustified(std::max<qsizetype>(40, c.size())) : f.line;
                    QByteArray content = crlf({d.record(codeB, 5), line});
                    if (!lineEnd)
                        content.chop(2);
                    const DoorOutcome out = run(d, content);
                    ++tried;
                    const std::string told = out.told.toStdString();
                    EXPECT_EQ(out.written.count(codeB) ? out.written.at(codeB) : QList<double>{},
                              QList<double>{5})
                        << told;
                    EXPECT_FALSE(out.told.contains(damaged)) << told;
                    const QList<double> a =
                        out.written.count(codeA) ? out.written.at(codeA) : QList<double>{};
                    if (f.quantity) {
                        EXPECT_EQ(a, QList<double>{*f.quantity}) << told;
                    } else if (!shortCode) {
                        EXPECT_TRUE(a.isEmpty()) << told;
                    } else if (found->second || !codeFirst) {
                        // A short code is read as that code: its article's line, or reported as
                        // read (or the line of the missing article).
                        const QString written = f.line.mid(codeStart).trimmed();
                        EXPECT_TRUE(!a.isEmpty() || out.told.contains(written) ||
                                    out.written.size() > 1 + out.written.count(codeA))
                            << told;
                    }
                    // Ended inside its fields without its line end: told, the file kept. A
                    // reading told without its quantity is one to type again: the file kept too.
                    const bool inFields = !padded && !lineEnd && line.size() < c.size();
                    EXPECT_EQ(out.told.contains(unended), inFields) << told;
                    const bool toTypeAgain = out.told.contains(QStringLiteral("senza quantità"));
                    EXPECT_TRUE(inFields || toTypeAgain ? out.kept : out.kept != d.deletes) << told;
                }
            }
        }
    }
    EXPECT_GT(tried, 0);
}

// Every door whose terminal's line is read as filled with blanks when shorter, "Aggiunge a Ordine"
// too: each form of a shorter line (the code alone, an EAN-8, a short code, one beginning with 0, a
// code of zeros, a quantity written shorter, a zero-filled quantity cut) gives the same order lines,
// the same words and the same file left, trimmed by an editor or padded to the record's length.
TEST_F(EveryDoor, AShorterLineReadsTheSameTrimmedOrPadded)
{
    std::vector<Door> all = doors();
    all.insert(all.end(), formDoors().begin(), formDoors().end());
    all.insert(all.end(), appendDoors().begin(), appendDoors().end());
    int tried = 0;
    for (const Door &d : all) {
        if (d.separated || !d.shortCode || d.countsOne || d.kind != Door::Kind::Window)
            continue;
        const QString c = d.record(codeA, 12);
        const std::vector<qsizetype> quantity = differing(c, d.record(codeA, 99));
        const std::vector<qsizetype> code = differing(c, d.record(codeB, 12));
        if (code.back() > quantity.front())
            continue; // the code after the quantity: only the code ends the line early, as above
        qsizetype quantityStart = quantity.front();
        while (quantityStart > 0 && c.at(quantityStart - 1) == u'0')
            --quantityStart;
        const QString head = c.left(c.indexOf(codeA.left(12)));
        for (const QString &line :
             {c.left(code.back() + 1), head + QStringLiteral("20123456"), head + QStringLiteral("1001"),
              head + QStringLiteral("01234565"), head + QStringLiteral("000000"),
              c.left(quantityStart) + QStringLiteral("12"), c.left(quantityStart) + QStringLiteral("0001")}) {
            SCOPED_TRACE(d.name + ": \"" + line.toStdString() + "\"");
            const DoorOutcome trimmed = run(d, crlf({d.record(codeB, 5), line}));
            const DoorOutcome padded =
                run(d, crlf({d.record(codeB, 5), line.leftJustified(std::max<qsizetype>(40, c.size()))}));
            ++tried;
            EXPECT_EQ(trimmed.written, padded.written) << trimmed.told.toStdString();
            EXPECT_EQ(trimmed.kept, padded.kept) << trimmed.told.toStdString();
            EXPECT_EQ(named(trimmed.told, 2), named(padded.told, 2)) << trimmed.told.toStdString();
            EXPECT_EQ(quantityWords(trimmed.told), quantityWords(padded.told)) << trimmed.told.toStdString();
        }
    }
    EXPECT_GT(tried, 150);
}

} // namespace

namespace {

// DOLPHIN's record is "2" and a code; its characters 15 to 40 are not read, so a record cut
// there is whole. What no DOLPHIN terminal writes is listed by its line and its file kept: a code
// cut inside its zeros, a quantity's place holding a whole second record (two joined).
TEST_F(EveryDoor, DolphinListsWhatNoDolphinWritesAndReadsTheRest)
{
    const Door &d = doorNamed("DOLPHIN");
    const struct
    {
        const char *name;
        QString line;
        bool listed;
    } cases[] = {
        {"whole, 40 characters", u'2' + codeC + QString(26, u' '), false},
        {"cut in its unread characters", u'2' + codeC + QStringLiteral("   "), false},
        {"a code cut inside its zeros", QStringLiteral("2000000"), true},
        {"two records joined", u'2' + codeB + u'2' + codeC, true},
        {"a record of an EAN-8 joined", u'2' + codeB + u'2' + ean8, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const DoorOutcome out = run(d, crlf({u'2' + codeA, c.line}));
        const std::string told = out.told.toStdString();
        EXPECT_EQ(out.written.count(codeA) ? out.written.at(codeA) : QList<double>{}, QList<double>{1})
            << told;
        if (c.listed) {
            EXPECT_EQ(out.written.size(), 1u) << told;
            EXPECT_TRUE(named(out.told, 2)) << told;
            EXPECT_TRUE(out.kept) << told;
        } else {
            EXPECT_EQ(out.written.count(codeC) ? out.written.at(codeC) : QList<double>{}, QList<double>{1})
                << told;
            EXPECT_FALSE(out.kept) << told;
        }
    }
}

// A transfer of four readings cut at every character of its first record (the file is what is left
// of it) or of its last, and between the two characters of its line end, taken on every door by a
// new order or by "Aggiunge a Ordine"; then the same transfer whole (or whole first, then cut). The
// second is asked about, and "No" writes nothing and keeps its file; a cut file that holds no
// reading is refused unasked. After the cut one, the third answer takes only what it lacked: every
// reading is then in the orders once, at its whole quantity.
class CutTransfer : public EveryDoor, public ::testing::WithParamInterface<std::tuple<size_t, bool>>
{
public:
    static std::vector<Door> windowDoors()
    {
        std::vector<Door> all;
        for (const Door &d : DamagedDoor::allDoors())
            if (d.kind == Door::Kind::Window)
                all.push_back(d);
        return all;
    }

protected:
    // What a door wrote, each code's lines in the order of their quantities.
    static std::map<QString, QList<double>> lines(const DoorOutcome &out)
    {
        std::map<QString, QList<double>> sorted = out.written;
        for (auto &[code, quantities] : sorted)
            std::sort(quantities.begin(), quantities.end());
        return sorted;
    }

    // Both files taken, the first by "Sì" to what the door asks, the second by "No" to the
    // question; false when the first wrote no order, which leaves nothing to ask about. After the
    // cut one, either nothing is lacking (the whole file's readings are in the orders as the whole
    // file alone writes them, `whole`) or the third answer is offered, and writes just that.
    bool pair(const Door &d, const QByteArray &first, const QByteArray &second, bool cutFirst,
              const DoorOutcome &whole, const std::string &what)
    {
        SCOPED_TRACE(d.name + ", " + what);
        const DoorOutcome taken = run(d, first);
        if (taken.written.empty())
            return false;
        const DoorOutcome again = run(d, second, msg::Answer::No);
        const std::string told = again.told.toStdString();
        const std::vector<Message> questions = asked();
        EXPECT_EQ(again.written, taken.written) << told;
        EXPECT_TRUE(again.kept) << told;
        // A cut file of no reading is refused, unasked.
        if (!cutFirst && questions.empty() && !again.told.contains(QStringLiteral("codice non trovato")) &&
            (again.told.contains(QStringLiteral("Nessuna lettura si può acquisire")) ||
             again.told.contains(QStringLiteral("non contiene letture"))))
            return true;
        EXPECT_EQ(questions.size(), 1u) << taken.told.toStdString() << " || " << told;
        if (questions.size() != 1)
            return true;
        EXPECT_EQ(questions.front().defaultButton, msg::Answer::No);
        const std::string asked = taken.told.toStdString() + " || " + questions.front().text.toStdString();
        if (!cutFirst || questions.front().buttons == msg::Buttons::YesNo) {
            // Nothing lacking: a cut after whole, or the cut left the readings whole.
            EXPECT_EQ(questions.front().buttons, msg::Buttons::YesNo) << asked;
            if (cutFirst) {
                EXPECT_EQ(lines(taken), lines(whole)) << asked;
            }
            return true;
        }
        EXPECT_EQ(questions.front().buttons, msg::Buttons::YesPartNo) << asked;
        const DoorOutcome completed = run(d, second, msg::Answer::Part);
        EXPECT_EQ(lines(completed), lines(whole)) << completed.told.toStdString();
        return true;
    }
};

TEST_P(CutTransfer, ACutTransferAndTheSameWholeAreOneTransferInEitherOrder)
{
    const std::vector<Door> all = windowDoors();
    const auto [door, inFirst] = GetParam();
    ASSERT_LT(door, all.size());
    const Door &d = all[door];
    const QStringList records{d.record(codeA, 3), d.record(codeC, 5), d.record(codeD, 12),
                              d.record(codeB, 18)};
    const QByteArray header =
        d.header.isEmpty() ? QByteArray() : (d.header + QStringLiteral("\r\n")).toLatin1();
    const QByteArray wholeFile = header + crlf(records);
    // What the whole file alone writes: each reading once, at its whole quantity.
    const DoorOutcome whole = run(d, wholeFile);
    ASSERT_EQ(whole.written.size(), 4u) << whole.told.toStdString();
    // The record cut, and what comes before it.
    const QByteArray cutOne = (inFirst ? records.front() : records.back()).toLatin1();
    const QByteArray before = inFirst ? header : wholeFile.left(wholeFile.size() - cutOne.size() - 2);
    int pairs = 0;
    for (qsizetype at = inFirst ? 1 : 0; at <= cutOne.size() + 1; ++at) {
        // At its size plus one: the carriage return kept, the line feed lost.
        const QByteArray cut = before + cutOne.left(at) + (at > cutOne.size() ? "\r" : "");
        const std::string what = (inFirst ? "first cut at " : "last cut at ") + std::to_string(at);
        pairs += pair(d, cut, wholeFile, true, whole, what + ", then whole");
        pairs += pair(d, wholeFile, cut, false, whole, "whole, then " + what);
    }
    EXPECT_GT(pairs, cutOne.size()) << d.name;
}

INSTANTIATE_TEST_SUITE_P(Doors, CutTransfer,
                         ::testing::Combine(::testing::Range<size_t>(0, CutTransfer::windowDoors().size()),
                                            ::testing::Bool()));

// Every window whose two buttons both read its file, "Crea nuovo Ordine" and "Aggiunge a Ordine", on
// the records of its append (Meteor's carry the article code its append reads beside the barcode
// its new order reads): C8000 and C8002 beside the append doors of the damage table.
class TwoButtons : public EveryDoor, public ::testing::WithParamInterface<size_t>
{
public:
    static const std::vector<Door> &doors()
    {
        static const std::vector<Door> all = [] {
            std::vector<Door> out;
            const auto comma = [](const QString &code, int q) { return code + u',' + QString::number(q); };
            out.push_back({.name = "trxc8000",
                           .window = "trxc8000",
                           .tipo = "C8000",
                           .file = QStringLiteral("C:\\cipherlab\\dati.txt"),
                           .record = comma,
                           .separated = true});
            out.push_back({.name = "trxc8002",
                           .window = "trxc8002",
                           .file = QStringLiteral("C:\\trm\\dati.txt"),
                           .record = comma,
                           .separated = true});
            for (Door d : appendDoors()) {
                d.name.resize(d.name.size() - std::string(" aggiunge").size());
                d.append = false;
                out.push_back(std::move(d));
            }
            return out;
        }();
        return all;
    }
};

// The table is every window the profiles give an append: a window that gains one gains a row.
TEST_F(EveryDoor, EveryWindowOfTwoButtonsHasItsRow)
{
    std::set<QString> appending;
    for (const WindowProfile &w : importWindowProfiles())
        if (w.append)
            appending.insert(w.codeName);
    std::set<QString> rows;
    for (const Door &d : TwoButtons::doors())
        rows.insert(QString::fromLatin1(d.window));
    EXPECT_EQ(rows, appending);
}

// A reading is known by what its terminal wrote, whichever button read it: one file taken by either
// button and then by the other, with a record of quantity 0 (the new order reads 1 where the append
// adds 0), one ended after its code, an EAN-8 and a code no article has, is asked about, and "No"
// writes nothing and keeps the file.
TEST_P(TwoButtons, EitherButtonKnowsTheOthersRun)
{
    const Door &base = doors().at(GetParam());
    Door append = base;
    append.append = true;
    // Ended right after its first code (Meteor's article code, or the barcode).
    const auto endedAfterItsCode = [](const QString &record) {
        const qsizetype barcode = record.indexOf(codeC);
        const qsizetype article = record.indexOf(QStringLiteral("001003"));
        const qsizetype end = article >= 0 && (barcode < 0 || article < barcode) ? article + 6 : barcode + 13;
        return record.left(end);
    };
    const struct
    {
        const char *what;
        QString record;
    } forms[] = {
        {"a quantity of 0", base.record(codeC, 0)},
        {"ended after its code", endedAfterItsCode(base.record(codeC, 7))},
        {"an EAN-8", base.record(ean8, 2)},
        {"a code of no article", base.record(QStringLiteral("8009999999991"), 4)},
    };
    for (const auto &form : forms) {
        const QByteArray file = crlf({base.record(codeA, 3), form.record, base.record(codeB, 5)});
        for (const bool appendFirst : {false, true}) {
            SCOPED_TRACE(base.name + ", " + form.what +
                         (appendFirst ? ", the append first" : ", the new order first"));
            const DoorOutcome taken = run(appendFirst ? append : base, file);
            ASSERT_FALSE(taken.written.empty()) << taken.told.toStdString();
            const DoorOutcome again = run(appendFirst ? base : append, file, msg::Answer::No);
            const std::vector<Message> questions = asked();
            EXPECT_EQ(questions.size(), 1u) << taken.told.toStdString() << " || " << again.told.toStdString();
            if (!questions.empty()) {
                EXPECT_EQ(questions.front().defaultButton, msg::Answer::No);
            }
            EXPECT_EQ(again.written, taken.written) << again.told.toStdString();
            EXPECT_TRUE(again.kept || !base.deletes) << again.told.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, TwoButtons, ::testing::Range<size_t>(0, TwoButtons::doors().size()));

// The state the earlier order is left in before the whole transfer comes again.
struct EarlierState
{
    const char *what;
    const char *sql; // run on the orders; nullptr: the order stays to send
    bool went;       // a short form of another article stays where it went
};
const EarlierState earlierStates[] = {
    {"its order to send", nullptr, false},
    {"its order sent", "UPDATE testa SET fl3ts = 'T'", true},
    {"its lines sent", "UPDATE movimenti SET bflag3 = 1", true},
    {"its order cancelled", "UPDATE testa SET fl3ts = 'A'", true},
};

// Each code's total quantity over every order a door wrote.
std::map<std::string, double> totals(const DoorOutcome &out)
{
    std::map<std::string, double> sums;
    for (const auto &[code, quantities] : out.written)
        for (const double q : quantities)
            sums[code.toStdString()] += q;
    return sums;
}

// What of the orders went to the distributor or was cancelled: each such line as
// "order:line:article×quantity".
QString whatWent(Database &db)
{
    return db
        .scalar(QStringLiteral(
            "SELECT group_concat(l, ' ') FROM (SELECT m.bnumer || ':' || m.bns || ':' || m.articoli || '×' "
            "|| "
            "m.quantita AS l FROM movimenti m WHERE coalesce(m.bflag3, 0) <> 0 OR EXISTS (SELECT 1 FROM "
            "testa t "
            "WHERE t.anno = m.bannoc AND t.numero = m.bnumer AND t.fl3ts <> 'I') ORDER BY m.bnumer, m.bns)"))
        .toString();
}

// A transfer cut inside each field of its last record (in the middle of each run of places where the
// record differs from another article's or another quantity's: Meteor's article code, quantity and
// barcode), taken on every door; its order then left to send, sent, its lines sent or cancelled; the
// whole transfer taken again by the same button (the append alone too) or, the second parameter, by
// the window's other button each way, and "Solo ciò che manca" answered. Each article's total over
// every order is then the whole transfer's: a short form of the same article (by its code, a barcode
// of it, or the record's article code the ladder falls back to) completed by the rest wherever its
// line is, one of another article given back, or, where its line went, kept beside the whole
// reading. What went or was cancelled is never changed.
TEST_P(CutTransfer, TheThirdAnswerCompletesACutReadingWhereverItsOrderStands)
{
    const auto [door, otherButton] = GetParam();
    std::vector<std::pair<Door, Door>> roads; // the cut transfer's button, the whole's
    if (!otherButton) {
        const std::vector<Door> all = windowDoors();
        ASSERT_LT(door, all.size());
        roads.emplace_back(all[door], all[door]);
    } else {
        if (door >= TwoButtons::doors().size())
            GTEST_SKIP() << "no window of two buttons";
        Door append = TwoButtons::doors()[door];
        append.append = true;
        roads.emplace_back(TwoButtons::doors()[door], append);
        roads.emplace_back(append, TwoButtons::doors()[door]);
    }
    Database &db = t.session().dati;
    for (const auto &[d, again] : roads) {
        const QStringList records{d.record(codeA, 3), d.record(codeC, 5), d.record(codeD, 12),
                                  d.record(codeB, 18)};
        const QByteArray header =
            d.header.isEmpty() ? QByteArray() : (d.header + QStringLiteral("\r\n")).toLatin1();
        const QByteArray wholeFile = header + crlf(records);
        const std::map<std::string, double> whole = totals(run(d, wholeFile));
        ASSERT_EQ(whole.size(), 4u) << d.name;
        const QString last = records.back();
        std::set<qsizetype> cuts;
        for (const std::vector<qsizetype> &places :
             {differing(last, d.record(codeA, 18)), differing(last, d.record(codeB, 99))})
            for (size_t i = 0; i < places.size();) {
                size_t j = i;
                while (j + 1 < places.size() && places[j + 1] == places[j] + 1)
                    ++j;
                cuts.insert(places[i] + qsizetype(j - i + 1) / 2);
                i = j + 1;
            }
        const QByteArray before = wholeFile.left(wholeFile.size() - last.size() - 2);
        for (const qsizetype at : cuts) {
            for (const EarlierState &state : earlierStates) {
                SCOPED_TRACE(d.name + (d.append ? " aggiunge" : "") + " then " +
                             (again.append ? "aggiunge" : "new order") + ", cut at " + std::to_string(at) +
                             ", " + state.what);
                const DoorOutcome first = run(d, before + last.left(at).toLatin1());
                if (first.written.empty()) {
                    ADD_FAILURE() << first.told.toStdString();
                    continue;
                }
                if (state.sql)
                    db.exec(QString::fromLatin1(state.sql));
                const QString went = whatWent(db);
                // Where the cut run already wrote the whole transfer nothing lacks: the box offers no
                // third answer, and the clerk answers "No".
                const bool lacks = totals(first) != whole;
                const DoorOutcome completed =
                    run(again, wholeFile, lacks ? msg::Answer::Part : msg::Answer::No);
                EXPECT_EQ(asked().size(), 1u) << completed.told.toStdString();
                // What the short form wrote, the first run's beside the whole's first three readings.
                const std::string b = codeB.toStdString();
                std::map<std::string, double> shortForm = totals(first);
                for (const auto &[code, q] : whole)
                    if ((shortForm[code] -= code == b ? q - 18 : q) == 0)
                        shortForm.erase(code);
                std::map<std::string, double> expected = whole;
                const bool another = std::any_of(shortForm.begin(), shortForm.end(),
                                                 [&b](const auto &written) { return written.first != b; });
                if (state.went && another)
                    for (const auto &[code, q] : shortForm)
                        expected[code] += q;
                EXPECT_EQ(totals(completed), expected)
                    << first.told.toStdString() << " || " << completed.told.toStdString();
                EXPECT_EQ(whatWent(db), went);
            }
        }
    }
}

// One quantity in each form its terminal may write it at fixed places: its field zero-filled, the
// number bare (the record ending after it, where its layout reads a shorter line as filled with
// blanks), filled with blanks on its right or on its left. Every
// layout reads them as one number: a file taken again with the reading in another of its forms is
// the same file, asked about, and "No" writes nothing.
TEST_F(EveryDoor, AQuantityInAnyOfItsWrittenFormsIsTheSameReading)
{
    for (const Door &d : DamagedDoor::allDoors()) {
        if (d.kind != Door::Kind::Window || d.separated)
            continue;
        const QString c = d.record(codeC, 12);
        const std::vector<qsizetype> digitsOf = differing(c, d.record(codeC, 99));
        ASSERT_FALSE(digitsOf.empty()) << d.name;
        // The quantity's field: its zeros before the digits that tell 12 from 99.
        qsizetype start = digitsOf.front();
        while (start > 0 && c.at(start - 1) == u'0')
            --start;
        if (d.quantityWidth > 0)
            start = digitsOf.back() + 1 - d.quantityWidth;
        const qsizetype width = digitsOf.back() + 1 - start;
        const QString after = c.mid(start + width);
        std::vector<std::pair<const char *, QString>> forms{
            {"filled with blanks on its right",
             c.left(start) + QStringLiteral("12").leftJustified(width) + after},
            {"filled with blanks on its left",
             c.left(start) + QStringLiteral("12").rightJustified(width) + after}};
        // Where its layout reads a shorter line as filled with blanks.
        if (d.blankQuantity && after.trimmed().isEmpty())
            forms.emplace_back("bare", c.left(start) + QStringLiteral("12"));
        const auto file = [&d](const QString &reading) {
            return crlf({d.record(codeA, 3), reading, d.record(codeB, 5)});
        };
        for (const auto &[what, form] : forms) {
            for (const bool zerosFirst : {true, false}) {
                SCOPED_TRACE(d.name + ": " + what +
                             (zerosFirst ? ", after the zeros" : ", before the zeros"));
                const DoorOutcome taken = run(d, file(zerosFirst ? c : form));
                ASSERT_EQ(taken.written.size(), 3u) << taken.told.toStdString();
                const DoorOutcome again = run(d, file(zerosFirst ? form : c), msg::Answer::No);
                EXPECT_EQ(asked().size(), 1u) << again.told.toStdString();
                EXPECT_EQ(again.written, taken.written) << again.told.toStdString();
            }
        }
    }
}

// A file of blank lines holds no reading through any import window: nothing is written and no list
// of codes not found is printed or told.
TEST_F(EveryDoor, AFileOfBlankLinesListsNothingAndIsRefused)
{
    for (const Door &d : DamagedDoor::allDoors()) {
        if (d.kind != Door::Kind::Window && d.kind != Door::Kind::Converter)
            continue;
        SCOPED_TRACE(d.name);
        const DoorOutcome out = run(d, "   \r\n\r\n     \r\n");
        const std::string told = out.told.toStdString();
        EXPECT_TRUE(out.written.empty()) << told;
        // The window may ask before its import whether to print them; none is listed.
        EXPECT_FALSE(out.told.contains(QStringLiteral("Articolo non Trovato"), Qt::CaseInsensitive) ||
                     out.told.contains(QStringLiteral("NonTrovati")))
            << told;
        EXPECT_EQ(printers->log()->documents.size(), 0u) << told;
    }
}

} // namespace

namespace {

// What an earlier version of the program kept beside an order of a file it took, on the day the shop
// upgrades with that order still there: each form in which a version kept it (oldest first), written
// here as that version's writer wrote it, copied from it.
enum class CorsaDiPrima
{
    // The digest of the file's bytes (SHA-256, in hex): nothing of its readings.
    Byte,
    // "letture:" and the lines left to type again, then the key of each reading as the road that read
    // it made it (its barcode, article code, quantity and unit) in base64; the start gives them
    // their columns.
    ChiaviInTesto,
    // Those keys in columns of their own: the first, how many, the lines left, the key of them all,
    // the first 64 and all of them packed, a bit a reading saying whether it went into the order.
    Chiavi,
    // ... whether the last reading came from a line without its end, and the article of the line
    // each reading went into (the previous landed version).
    Tronca,
    // Each reading by its fields as written, the identity of the line it went into, its text, the
    // quantity of the last.
    Scritte,
};

const char *nomeDi(CorsaDiPrima forma)
{
    switch (forma) {
    case CorsaDiPrima::Byte:
        return "i byte";
    case CorsaDiPrima::ChiaviInTesto:
        return "le chiavi in testo";
    case CorsaDiPrima::Chiavi:
        return "le chiavi";
    case CorsaDiPrima::Tronca:
        return "le chiavi e gli articoli";
    case CorsaDiPrima::Scritte:
        return "le letture scritte";
    }
    return "";
}

// The next step of this version on the run an earlier one kept.
enum class Poi
{
    // The same file by the window's other button (a record of quantity 0, which the new order
    // reads as 1 and the append as 0): asked, "No" writes nothing.
    AltroPulsante,
    // The same bytes again: asked, "No" writes nothing.
    StessiByte,
    // The run took a transfer cut inside its last quantity (18 read as 1); the whole by the third
    // answer: each article once, at the whole quantity.
    Completata,
    // The run took a transfer cut inside its first record's quantity (173 read as 1): the same.
    PrimaCompletata,
    // As Completata (185 read as 18), the line of that article lowered to 10 since: the box says
    // the reading is perhaps only in part and offers no third answer for it.
    ForseInParte,
    // The run took a transfer cut inside its last record's code, which that version read as a code
    // of its own; the whole by the third answer: what the order lacks is taken, and a reading the
    // cut one perhaps is, is named.
    TagliataNelCodice,
    // The run took the whole transfer; a copy cut inside its first record comes (173 as 17): asked,
    // "No" writes nothing.
    CopiaTagliata,
    // A line of its order deleted since; the same file by the third answer: what the order no longer
    // holds is taken, what it perhaps holds is not.
    RigaCancellata,
    // A line added to its order since, none deleted: the same file is asked, "No" writes nothing.
    RigaAggiunta,
    // The same values with other zeros: the quantities zero-filled then and bare now, at a fixed
    // door written shorter, in a workbook as numbers (or the reverse): asked, "No" writes nothing.
    AltriZeri,
};

// A row of the census: the run's form, the doors that took the file then and take it now (or the
// workbook door, "Crea nuovo" then and "Aggiunge a ultimo" or not now), the next step, what is done
// to the orders before it.
struct CorsaCensita
{
    std::string nome;
    CorsaDiPrima forma;
    Poi poi;
    std::optional<Door> prima; // none: the workbook door
    std::optional<Door> dopo;
    bool foglioAggiunge = false;
    const char *stato = nullptr;
    bool zeriPrima = true; // AltriZeri: the quantities were zero-filled then, bare now
};

// A key as every earlier version made it: FNV-1a over 64 bits of each value in turn, a text without
// the blanks around it and a U+001F after it, a code's four bytes, a quantity's eight (-0 as 0), a
// key's eight from the most significant.
class ChiaveDiPrima
{
public:
    ChiaveDiPrima &byte(const void *data, size_t size)
    {
        for (size_t i = 0; i < size; ++i) {
            m_valore ^= static_cast<const unsigned char *>(data)[i];
            m_valore *= 1099511628211ULL;
        }
        return *this;
    }
    ChiaveDiPrima &testo(const QString &text)
    {
        const QString t = text.trimmed();
        return byte(t.constData(), size_t(t.size()) * sizeof(QChar)).byte("\x1f", 1);
    }
    ChiaveDiPrima &codice(qint32 c) { return byte(&c, sizeof c); }
    ChiaveDiPrima &quantita(double q)
    {
        const double v = q == 0 ? 0.0 : q;
        return byte(&v, sizeof v);
    }
    ChiaveDiPrima &chiave(quint64 k)
    {
        unsigned char b[8];
        qToBigEndian(k, b);
        return byte(b, sizeof b);
    }
    quint64 valore() const { return m_valore; }

private:
    quint64 m_valore = 14695981039346656037ULL;
};

template <typename T> QByteArray impaccati(const std::vector<T> &values, size_t n)
{
    QByteArray out(qsizetype(n * sizeof(T)), Qt::Uninitialized);
    for (size_t i = 0; i < n; ++i)
        qToBigEndian(values[i], out.data() + qsizetype(i * sizeof(T)));
    return out;
}

// A reading (or a workbook's row) as the road that took it then read it, with the line it went into.
struct LettaAllora
{
    QString barcode;
    qint32 codice = 0; // the article code read (a workbook: the row's own)
    double quantita = 0;
    QString unita; // a workbook: the row's unit word
    QString scritta;
    qint32 articolo = 0;    // the article of the line it went into
    qint64 identita = 0;    // that line's identity
    bool nellOrdine = true; // it went into the order (not found, it did not)
};

// The row `forma`'s version wrote of a run of `lette` (`foglio`: a workbook's rows) beside order
// 1/2024, as its writer wrote it; `tronca`: its last reading came from a line without its end.
void scriviComeAllora(Database &db, CorsaDiPrima forma, bool foglio, const QByteArray &bytes,
                      const std::vector<LettaAllora> &lette, bool tronca)
{
    const QString quando = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    QVariantList valori{2024, 1, QStringLiteral("C:\\prova\\dati.txt"), quando};
    if (forma == CorsaDiPrima::Byte) {
        db.exec(QStringLiteral("INSERT INTO fogli_importati (impronta, anno, numero, file, quando) VALUES "
                               "(?, ?, ?, ?, ?)"),
                QVariantList{QString::fromLatin1(
                    QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex())} +
                    valori);
        return;
    }
    std::vector<quint64> chiavi;
    for (const LettaAllora &l : lette)
        chiavi.push_back(forma == CorsaDiPrima::Scritte && !foglio ? ChiaveDiPrima().testo(l.scritta).valore()
                                                                   : ChiaveDiPrima()
                                                                         .testo(l.barcode)
                                                                         .codice(l.codice)
                                                                         .quantita(l.quantita)
                                                                         .testo(l.unita)
                                                                         .valore());
    const size_t n = chiavi.size();
    if (forma == CorsaDiPrima::ChiaviInTesto) {
        db.exec(QStringLiteral("INSERT INTO fogli_importati (impronta, anno, numero, file, quando) VALUES "
                               "(?, ?, ?, ?, ?)"),
                QVariantList{QStringLiteral("letture:0:") +
                             QString::fromLatin1(impaccati(chiavi, n).toBase64())} +
                    valori);
        return;
    }
    ChiaveDiPrima tutte;
    for (const quint64 k : chiavi)
        tutte.chiave(k);
    QByteArray bits(qsizetype((n + 7) / 8), '\0');
    for (size_t i = 0; i < n; ++i)
        if (lette[i].nellOrdine)
            bits[qsizetype(i / 8)] =
                char(static_cast<unsigned char>(bits[qsizetype(i / 8)]) | (1u << (i % 8)));
    QString colonne = QStringLiteral("primo, quante, sinistra, intera, inizio, nellordine, chiavi");
    valori << qint64(chiavi.front()) << qint64(n) << 0 << qint64(tutte.valore())
           << impaccati(chiavi, std::min<size_t>(n, 64)) << bits << impaccati(chiavi, n);
    std::vector<qint32> articoli;
    std::vector<qint64> identita;
    QString testi;
    for (const LettaAllora &l : lette) {
        articoli.push_back(l.articolo);
        identita.push_back(l.identita);
        testi += l.scritta + QChar(0x1e);
    }
    if (forma == CorsaDiPrima::Tronca) {
        // Its workbook door kept no articles.
        colonne += QStringLiteral(", tronca, articoli");
        valori << int(tronca) << (foglio ? QVariant() : QVariant(impaccati(articoli, n)));
    } else if (forma == CorsaDiPrima::Scritte) {
        colonne += QStringLiteral(", tronca, identita");
        valori << int(tronca) << impaccati(identita, n);
        if (!foglio) {
            colonne += QStringLiteral(", testi, primotesto, ultima");
            valori << qCompress(testi.toUtf8()) << lette.front().scritta << lette.back().quantita;
        }
    }
    const QString tipo = foglio                           ? QStringLiteral("righe:")
                         : forma == CorsaDiPrima::Scritte ? QStringLiteral("scritte:")
                                                          : QStringLiteral("letture:");
    db.exec(QStringLiteral(
                "INSERT INTO fogli_importati (impronta, anno, numero, file, quando, %1) VALUES (?, %2)")
                .arg(colonne,
                     QStringList(qsizetype(valori.size()), QStringLiteral("?")).join(QStringLiteral(", "))),
            QVariantList{tipo} + valori);
}

// The census: every form of run of every earlier version on every door that reads one (each window's
// two buttons either way, the workbook door), and the next steps that meet what it lacks.
const std::vector<CorsaCensita> &censimento()
{
    static const std::vector<CorsaCensita> all = [] {
        using F = CorsaDiPrima;
        std::vector<CorsaCensita> out;
        const auto conAggiunge = [](Door d) {
            d.append = true;
            return d;
        };
        const F tutte[] = {F::Byte, F::ChiaviInTesto, F::Chiavi, F::Tronca, F::Scritte};
        const F diLettura[] = {F::ChiaviInTesto, F::Chiavi, F::Tronca, F::Scritte};
        for (const Door &d : TwoButtons::doors()) {
            for (const F forma : tutte) {
                out.push_back({d.name + ", nuovo ordine poi aggiunge, " + nomeDi(forma), forma,
                               Poi::AltroPulsante, d, conAggiunge(d)});
                out.push_back({d.name + ", aggiunge poi nuovo ordine, " + nomeDi(forma), forma,
                               Poi::AltroPulsante, conAggiunge(d), d});
            }
            for (const F forma : {F::Tronca, F::Scritte})
                for (const bool aggiunge : {false, true})
                    out.push_back(
                        {d.name + (aggiunge ? " aggiunge" : "") + ", tagliata nel codice, " + nomeDi(forma),
                         forma, Poi::TagliataNelCodice, aggiunge ? conAggiunge(d) : d,
                         aggiunge ? conAggiunge(d) : d});
            if (!d.separated)
                continue;
            for (const F forma : diLettura)
                for (const auto &[stato, sql] : {std::pair<const char *, const char *>{"", nullptr},
                                                 {", l'ordine inviato", "UPDATE testa SET fl3ts = 'T'"},
                                                 {", le righe inviate", "UPDATE movimenti SET bflag3 = 1"}}) {
                    out.push_back({d.name + ", tagliata, completata dall'aggiunge, " + nomeDi(forma) + stato,
                                   forma, Poi::Completata, d, conAggiunge(d), false, sql});
                    out.push_back({d.name + " aggiunge, tagliata, completata dal nuovo ordine, " +
                                       nomeDi(forma) + stato,
                                   forma, Poi::Completata, conAggiunge(d), d, false, sql});
                }
        }
        const Door c8000 = TwoButtons::doors().front();
        // What becomes of the order after the start: a line deleted, in the middle or the last (whose
        // number a new line takes again), and a line added.
        const char *const cancellaC = "DELETE FROM movimenti WHERE articoli = 1003";
        const char *const cancellaUltima = "DELETE FROM movimenti WHERE articoli = 1002";
        const char *const aggiungi =
            "INSERT INTO movimenti (bannoc, bnumer, bns, articoli, quantita, identita) "
            "SELECT 2024, 1, max(bns) + 1, 2002, 1, abs(random()) FROM movimenti "
            "WHERE bannoc = 2024 AND bnumer = 1";
        static const std::string cancellaUltimaPoiAggiungi = std::string(cancellaUltima) + ";" + aggiungi;
        const std::tuple<const char *, Poi, const char *> dopoLaPartenza[] = {
            {"riga cancellata", Poi::RigaCancellata, cancellaC},
            {"ultima riga cancellata", Poi::RigaCancellata, cancellaUltima},
            {"ultima riga cancellata, poi una nuova", Poi::RigaCancellata, cancellaUltimaPoiAggiungi.c_str()},
            {"riga aggiunta", Poi::RigaAggiunta, aggiungi}};
        for (const F forma : diLettura) {
            for (const auto &[nome, poi, sql] : dopoLaPartenza)
                out.push_back(
                    {std::string(nome) + ", " + nomeDi(forma), forma, poi, c8000, c8000, false, sql});
            out.push_back({std::string("prima lettura tagliata, ") + nomeDi(forma), forma,
                           Poi::PrimaCompletata, c8000, c8000});
            out.push_back({std::string("prima lettura tagliata, l'aggiunge poi, ") + nomeDi(forma), forma,
                           Poi::PrimaCompletata, c8000, conAggiunge(c8000)});
            out.push_back({std::string("copia tagliata nella prima lettura, ") + nomeDi(forma), forma,
                           Poi::CopiaTagliata, c8000, c8000});
            out.push_back({std::string("copia tagliata nella prima lettura, dall'aggiunge, ") + nomeDi(forma),
                           forma, Poi::CopiaTagliata, conAggiunge(c8000), c8000});
        }
        for (const F forma : {F::ChiaviInTesto, F::Chiavi, F::Tronca})
            out.push_back({std::string("forse in parte, ") + nomeDi(forma), forma, Poi::ForseInParte, c8000,
                           c8000, false, "UPDATE movimenti SET quantita = 10 WHERE articoli = 1002"});
        out.push_back({"foglio, i byte", F::Byte, Poi::StessiByte});
        // The previous version's runs by the fields as written: one door of each way a fixed family
        // ends its quantity (the record's last field; a field with others after it, blanks read as
        // none), and the workbook's.
        for (const char *name : {"trxcoop", "trxtuodi", "Trxtelex", "trxmete2"})
            for (const bool zeri : {true, false}) {
                const Door &d = doorNamed(name);
                out.push_back({std::string(name) + (zeri ? ", zeri poi senza, " : ", senza poi zeri, ") +
                                   nomeDi(F::Scritte),
                               F::Scritte, Poi::AltriZeri, d, d, false, nullptr, zeri});
            }
        for (const bool zeri : {true, false})
            out.push_back({std::string("foglio") + (zeri ? ", zeri poi senza, " : ", senza poi zeri, ") +
                               nomeDi(F::Scritte),
                           F::Scritte, Poi::AltriZeri, std::nullopt, std::nullopt, false, nullptr, zeri});
        for (const F forma : {F::Chiavi, F::Tronca, F::Scritte})
            for (const bool aggiunge : {false, true})
                for (const auto &[nome, poi, sql] : dopoLaPartenza)
                    out.push_back({std::string("foglio, ") + nome + ", " + nomeDi(forma) +
                                       (aggiunge ? ", aggiunge a ultimo" : ""),
                                   forma, poi, std::nullopt, std::nullopt, aggiunge, sql});
        return out;
    }();
    return all;
}

class EarlierRuns : public EveryDoor, public ::testing::WithParamInterface<size_t>
{
protected:
    // The layout the door's button reads its file by, as its window chooses it.
    const Tracciato *layoutOf(const Door &d, const QByteArray &content)
    {
        const DoorShop shop(t.session(), d);
        t.scriviFile(d.file, content);
        QWidget *w = openWindow(d);
        auto *window = qobject_cast<TerminalImportWindow *>(w);
        const Tracciato *layout = window ? window->layoutToRead(d.append) : nullptr;
        if (w)
            w->close();
        QFile::remove(t.local(d.file));
        return layout;
    }

    // The workbook of the rows (a quantity, a barcode) through "Creazione Ordine da file Excel",
    // "Crea nuovo" or "Aggiunge a ultimo"; taken `again`: on what an earlier run left, the first
    // question answered so.
    void foglio(const std::vector<std::pair<QString, int>> &righe, bool aggiunge,
                std::optional<msg::Answer> again = std::nullopt, bool write = true, bool zeri = false)
    {
        Session &s = t.session();
        if (!again)
            for (const char *table : {"movimenti", "testa", "fogli_importati"})
                s.dati.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        foglitest::Foglio sheet{QStringLiteral("Foglio1"), {}};
        for (const auto &[code, q] : righe)
            sheet.righe.push_back(
                {zeri ? QVariant(QString::number(q).rightJustified(5, u'0')) : foglitest::n(q),
                 foglitest::n(code.toDouble())});
        QString error;
        QDir().mkpath(t.local(QStringLiteral("C:\\tarvek")));
        if (write) {
            ASSERT_TRUE(
                foglitest::scriviXlsx(t.local(QStringLiteral("C:\\tarvek\\ordine.xlsx")), {sheet}, &error))
                << error.toStdString();
        }
        t.messages().clear();
        if (again)
            t.messages().script(*again);
        auto *w = s.windows().show(QStringLiteral("lis06b"));
        ASSERT_TRUE(w);
        controls::clickEntry(*w, "File1", QStringLiteral("ordine.xlsx"));
        QTest::mouseClick(child<QRadioButton>(w, "nor"), Qt::LeftButton);
        if (aggiunge)
            QTest::mouseClick(child<QRadioButton>(w, "aggiunge"), Qt::LeftButton);
        QTest::mouseClick(child<QPushButton>(w, "Command4"), Qt::LeftButton);
        s.windows().unloadAll();
        QApplication::processEvents();
    }

    // Each article's total over every order, but the append's line of another article and the lines of
    // codes the catalogue lacks.
    std::map<qint32, double> totali()
    {
        std::map<qint32, double> out;
        QSqlQuery q =
            t.session().dati.exec(QStringLiteral("SELECT articoli, SUM(quantita) FROM movimenti WHERE "
                                                 "articoli <> 2002 AND articoli IN (SELECT codart "
                                                 "FROM articolo) GROUP BY articoli"));
        while (q.next())
            out[q.value(0).toInt()] = q.value(1).toDouble();
        return out;
    }
};

// The record with its quantity bare: its number at the start of the field, blanks for the rest, the
// blanks at the line's end dropped as its terminal drops them.
QString senzaZeri(const QString &record, int quantity, const Tracciato &layout)
{
    const int from = layout.quantity.start - 1;
    const int width = layout.quantity.width;
    QString bare =
        record.left(from) + QString::number(quantity).leftJustified(width) + record.mid(from + width);
    while (bare.endsWith(u' '))
        bare.chop(1);
    return bare;
}

const std::map<QString, qint32> articoloDelCodice{{codeA, 1001}, {codeB, 1002}, {codeC, 1003}, {codeD, 1004}};

// The run an earlier version kept of a file, on every door that reads one, met by this version's
// next step on the day the shop upgrades: a run of the other button is known, a cut one completed by
// its article or named as perhaps in part, a whole one met by a copy cut inside its first record, a
// workbook's or an earlier version's whose order lost lines counted as perhaps there, never as held.
// Each row is written as its version wrote it, the start of this version run on it, then the next
// step through the real window.
TEST_P(EarlierRuns, ARunOfAnEarlierVersionIsReadAsItWroteIt)
{
    const CorsaCensita &c = censimento().at(GetParam());
    SCOPED_TRACE(c.nome);
    Database &db = t.session().dati;
    // The files: the one taken then, as bytes of the door's records (a workbook's rows), and the one now.
    using Righe = std::vector<std::pair<QString, int>>;
    Righe prima, dopo;
    int taglio = 0; // characters a transfer cut off the end of the file taken then, its line end among them
    bool copia = false; // the file now is the first record of the one then, cut inside its quantity
    switch (c.poi) {
    case Poi::AltroPulsante:
        prima = dopo = {{codeA, 3}, {codeC, 0}, {codeB, 5}};
        break;
    case Poi::StessiByte:
        prima = dopo = {{codeA, 3}, {codeC, 5}, {codeB, 18}};
        break;
    case Poi::Completata:
        prima = dopo = {{codeA, 3}, {codeC, 5}, {codeD, 12}, {codeB, 18}};
        taglio = 3;
        break;
    case Poi::ForseInParte:
        prima = dopo = {{codeA, 3}, {codeC, 5}, {codeD, 12}, {codeB, 185}};
        taglio = 3;
        break;
    case Poi::TagliataNelCodice: {
        prima = dopo = {{codeA, 3}, {codeC, 5}, {codeB, 18}};
        // Inside the code its window reads: Meteor's append reads the article code before it.
        const QString last = c.prima->record(codeB, 18);
        const qsizetype article = last.indexOf(QStringLiteral("001002"));
        taglio = int(last.size() + 2 - (article >= 0 ? article + 3 : last.indexOf(codeB) + 7));
        break;
    }
    case Poi::PrimaCompletata:
        prima = {{codeA, 173}};
        dopo = {{codeA, 173}, {codeC, 5}, {codeD, 12}, {codeB, 18}};
        taglio = 4;
        break;
    case Poi::CopiaTagliata:
        prima = {{codeA, 173}, {codeC, 5}, {codeD, 12}, {codeB, 18}};
        copia = true;
        break;
    case Poi::RigaCancellata:
    case Poi::RigaAggiunta:
    case Poi::AltriZeri:
        prima = dopo = {{codeA, 258}, {codeC, 7}, {codeB, 36}};
        break;
    }
    // AltriZeri: the door's records with their quantities bare, then or now.
    const Tracciato *fisso = c.poi == Poi::AltriZeri && c.prima
                                 ? layoutOf(*c.prima, crlf({c.prima->record(codeA, 258)}))
                                 : nullptr;
    // Both forms are the terminal's own: its layout reads each whole, at the same quantity.
    for (const auto &[code, q] : fisso ? prima : Righe{})
        for (const QString &record :
             {c.prima->record(code, q), senzaZeri(c.prima->record(code, q), q, *fisso)}) {
            std::vector<Record> cut;
            const std::vector<Reading> read = readingsOf(*fisso, QStringList{record}, nullptr, &cut);
            ASSERT_TRUE(read.size() == 1 && cut.empty() && !leftOut(read.front(), *fisso))
                << record.toStdString();
            ASSERT_EQ(read.front().quantity, q) << record.toStdString();
        }
    const auto bytesOf = [&](const Door &d, const Righe &righe, bool senza = false) {
        QStringList records;
        for (const auto &[code, q] : righe)
            records << (senza ? senzaZeri(d.record(code, q), q, *fisso) : d.record(code, q));
        return crlf(records);
    };
    // Then: the file taken by this version's door, its run kept as the earlier version kept it.
    std::vector<LettaAllora> lette;
    QByteArray then;
    if (!c.prima) {
        ASSERT_NO_FATAL_FAILURE(
            foglio(prima, false, std::nullopt, true, c.poi == Poi::AltriZeri && c.zeriPrima));
        for (const auto &[code, q] : prima)
            lette.push_back({code, 0, double(q)});
    } else {
        then = bytesOf(*c.prima, prima, fisso && !c.zeriPrima).chopped(taglio);
        const Tracciato *layout = layoutOf(*c.prima, then);
        ASSERT_TRUE(layout);
        const DoorOutcome taken = run(*c.prima, then);
        ASSERT_FALSE(taken.written.empty()) << taken.told.toStdString();
        for (const Reading &r :
             readingsOf(*layout, QString::fromLatin1(then).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)))
            if (!leftOut(r, *layout))
                lette.push_back({r.barcode, r.articleCode, r.quantity, r.unit, r.written});
    }
    // Which reading went into which line: as this version's run recorded it of the same readings.
    const auto made = db.first(QStringLiteral("SELECT quante, nellordine, identita FROM fogli_importati"));
    ASSERT_TRUE(made);
    ASSERT_EQ(made->value(0).toULongLong(), lette.size());
    const QByteArray bits = made->value(1).toByteArray();
    const QByteArray lines = made->value(2).toByteArray();
    for (size_t i = 0; i < lette.size(); ++i) {
        LettaAllora &l = lette[i];
        l.nellOrdine = (static_cast<unsigned char>(bits.at(qsizetype(i / 8))) >> (i % 8) & 1) != 0;
        l.identita = qFromBigEndian<qint64>(lines.constData() + i * 8);
        l.articolo =
            db.scalar(QStringLiteral("SELECT articoli FROM movimenti WHERE identita = ?"), {l.identita})
                .toInt();
    }
    db.exec(QStringLiteral("DELETE FROM fogli_importati"));
    // The table as every earlier version had it: the start keeps what the orders of such runs held.
    db.exec(QStringLiteral("ALTER TABLE fogli_importati DROP COLUMN identita_allora"));
    QByteArray bytes = then;
    if (!c.prima) {
        QFile book(t.local(QStringLiteral("C:\\tarvek\\ordine.xlsx")));
        ASSERT_TRUE(book.open(QIODevice::ReadOnly));
        bytes = book.readAll();
    }
    scriviComeAllora(db, c.forma, !c.prima, bytes, lette, taglio > 0);
    // The first start of this version, then what became of the order.
    schemaupgrade::tabelleProprie(db);
    if (c.stato)
        db.execScript(QString::fromLatin1(c.stato));
    const std::map<qint32, double> before = totali();
    const QString went = whatWent(db);
    // Now: what the box says and offers, and what its answer writes.
    QString said;
    msg::Answer answer = msg::Answer::No;
    bool third = false;
    const bool letture = c.forma == CorsaDiPrima::ChiaviInTesto || c.forma == CorsaDiPrima::Chiavi;
    switch (c.poi) {
    case Poi::AltroPulsante:
        said = c.forma == CorsaDiPrima::Byte ? QStringLiteral("tale e quale nell'ordine 1/2024")
                                             : QStringLiteral("le sue 3 letture sono nell'ordine 1/2024");
        break;
    case Poi::StessiByte:
        said = QStringLiteral("tale e quale nell'ordine n. 1/2024");
        break;
    case Poi::Completata:
    case Poi::PrimaCompletata:
        // The reading in part is counted among those its order holds.
        said = c.poi == Poi::Completata
                   ? QStringLiteral(
                         "le sue 4 letture sono nell'ordine 1/2024 del %1, di cui 1 solo in parte (un "
                         "trasferimento l'aveva interrotta). ")
                   : QStringLiteral("1 delle sue 4 letture è nell'ordine 1/2024 del %1, solo in parte (un "
                                    "trasferimento l'aveva interrotta), 3 sono nuove. ");
        answer = msg::Answer::Part;
        third = true;
        break;
    case Poi::ForseInParte:
        said = QStringLiteral("le sue 4 letture sono nell'ordine 1/2024 del %1, di cui 1 forse solo in parte "
                              "(un trasferimento l'aveva interrotta). ");
        break;
    case Poi::CopiaTagliata:
        said = QStringLiteral(
            "la sua lettura, interrotta, può essere l'inizio di una lettura nell'ordine 1/2024");
        break;
    case Poi::TagliataNelCodice:
        // That version listed the cut record, or read it as a code of its own. Of no article the shop
        // has: the whole reading is taken (the line the identity kept given back). Of the whole
        // reading's article: completed by what its line lacks, as the identity and quantity kept
        // tell; where the run kept neither, perhaps in part.
        said = QStringLiteral("2 delle sue 3 letture sono nell'ordine 1/2024 del %1, 1 ");
        third = true;
        if (lette.size() < 3) {
            said += QStringLiteral("è nuova. ");
        } else if (!lette.back().nellOrdine || lette.back().articolo != 1002) {
            said += c.forma == CorsaDiPrima::Scritte && lette.back().nellOrdine
                        ? QStringLiteral("solo in parte")
                        : QStringLiteral("non è in nessun ordine. ");
            if (said.contains(QStringLiteral("in parte")))
                said =
                    QStringLiteral("le sue 3 letture sono nell'ordine 1/2024 del %1, di cui 1 solo in parte");
        } else if (c.forma == CorsaDiPrima::Tronca) {
            said = QStringLiteral(
                "le sue 3 letture sono nell'ordine 1/2024 del %1, di cui 1 forse solo in parte");
            third = false;
        } else {
            const bool whole = db.scalar(QStringLiteral("SELECT quantita FROM movimenti WHERE identita = ?"),
                                         {lette.back().identita})
                                   .toDouble() >= 18;
            said = QStringLiteral("le sue 3 letture sono nell'ordine 1/2024 del %1") +
                   (whole ? QStringLiteral(". ") : QStringLiteral(", di cui 1 solo in parte"));
            third = !whole;
        }
        answer = third ? msg::Answer::Part : msg::Answer::No;
        break;

    case Poi::RigaCancellata: {
        // A run that kept neither the lines' identities nor their articles.
        const bool forse = c.prima ? letture : c.forma != CorsaDiPrima::Scritte;
        const QString parola = c.prima ? QStringLiteral("letture") : QStringLiteral("righe");
        said =
            (forse ? QStringLiteral(
                         "2 delle sue 3 %1 forse sono nell'ordine %2, che da allora ha perso delle righe")
                   : QStringLiteral("2 delle sue 3 %1 sono nell'ordine %2"))
                .arg(parola, c.prima ? QStringLiteral("1/2024 del %1") : QStringLiteral("n. 1/2024 (%1)")) +
            QStringLiteral(", 1 non è in nessun ordine");
        answer = msg::Answer::Part;
        third = true;
        break;
    }
    case Poi::RigaAggiunta:
    case Poi::AltriZeri:
        said = c.prima ? QStringLiteral("le sue 3 letture sono nell'ordine 1/2024 del %1")
                       : QStringLiteral("le sue 3 righe sono nell'ordine n. 1/2024 (%1)");
        break;
    }
    const QString quando = db.scalar(QStringLiteral("SELECT quando FROM fogli_importati")).toString();
    if (said.contains(QStringLiteral("%1")))
        said = said.arg(quando);
    DoorOutcome now;
    if (!c.dopo) {
        // The same bytes: the workbook as it was.
        ASSERT_NO_FATAL_FAILURE(foglio(dopo, c.foglioAggiunge, answer, c.poi != Poi::StessiByte,
                                       c.poi == Poi::AltriZeri && !c.zeriPrima));
    } else {
        now = run(*c.dopo,
                  copia ? bytesOf(*c.dopo, prima).left(c.dopo->record(codeA, 173).size() - 1)
                        : bytesOf(*c.dopo, dopo, fisso && c.zeriPrima),
                  answer);
    }
    std::vector<Message> questions;
    for (const Message &m : t.messages().shown())
        if (m.text.contains(QStringLiteral("già stato acquisito")) ||
            m.text.contains(QStringLiteral("già stato importato:")))
            questions.push_back(m);
    ASSERT_EQ(questions.size(), 1u) << now.told.toStdString() << t.shown().join(u'|').toStdString();
    const Message &q = questions.front();
    EXPECT_TRUE(q.text.section(u'\n', 0, 0).contains(said))
        << q.text.toStdString() << "\n  " << said.toStdString();
    // Added to order 1 where it takes nothing more: "Sì" is not offered.
    const bool addsToNone =
        c.dopo && c.dopo->append &&
        db.scalar(QStringLiteral("SELECT fl3ts FROM testa WHERE anno = 2024 AND numero = 1"))
                .toString()
                .trimmed() != QLatin1String("I");
    EXPECT_EQ(q.buttons, addsToNone ? (third ? msg::Buttons::PartNo : msg::Buttons::Ok)
                                    : (third ? msg::Buttons::YesPartNo : msg::Buttons::YesNo))
        << q.text.toStdString();
    EXPECT_EQ(q.defaultButton, addsToNone && !third ? msg::Answer::Ok : msg::Answer::No);
    if (answer == msg::Answer::No) {
        EXPECT_EQ(totali(), before) << now.told.toStdString();
        EXPECT_TRUE(!c.dopo || now.kept || !c.dopo->deletes) << now.told.toStdString();
    } else {
        // Each article of the file once, at its whole quantity, over every order.
        std::map<qint32, double> whole;
        for (const auto &[code, q] : dopo)
            whole[articoloDelCodice.at(code)] += q;
        EXPECT_EQ(totali(), whole) << now.told.toStdString() << t.shown().join(u'|').toStdString();
    }
    EXPECT_EQ(whatWent(db), went);
}

INSTANTIATE_TEST_SUITE_P(Census, EarlierRuns, ::testing::Range<size_t>(0, censimento().size()));

// Every separated and fixed door on the quantities its terminal cannot mean whole: a decimal comma
// ("12,5", which a comma-separated record cuts into two columns), decimals where quantities are
// whole (" 50.00", ". 0", ".0"), a sign (-12, "- 12"). Each door reads them as its row of the census
// says its Part reads them (a sign kept where the Part reads one, decimals where the line keeps
// them, MOBY's and EACQ's point grouping thousands); every other form is listed with its line,
// gives no line, and the file stays. A form wider than a door's fixed field is none of that door's.
TEST_F(EveryDoor, AQuantityTheDoorCannotReadWholeIsListedWithItsLineAndTheFileKept)
{
    const QStringList forms{"12,5", " 50.00", ". 0", "-12", "- 12", ".0"};
    std::vector<Door> all = DamagedDoor::allDoors();
    all.push_back(doorNamed("FRIMO"));
    // CipherLab 8000's comma records, into a new order and added to the last one.
    Door c8000{.name = "C8000",
               .window = "trxc8000",
               .tipo = "C8000",
               .file = QStringLiteral("C:\\cipherlab\\dati.txt"),
               .record = [](const QString &code, int q) { return code + u',' + QString::number(q); },
               .separated = true};
    all.push_back(c8000);
    c8000.name = "C8000 aggiunge";
    c8000.append = true;
    c8000.missingLine = true;
    all.push_back(c8000);
    // DL734's text file: its quantity's four places, as it reads "  .0".
    all.push_back({.name = "DL734 download.txt",
                   .window = "trxdl734",
                   .tipo = "DL734",
                   .file = QStringLiteral("C:\\e-shop\\dwnldf734\\download.txt"),
                   .record = [](const QString &code, int q) {
                       return code.leftJustified(13) + digits(QString::number(q), 4);
                   }});
    std::set<std::pair<std::string, QString>> met;
    std::set<std::string> doorsMet;
    for (const Door &d : all) {
        // Every door has its row: a door added without its Part's rule fails here.
        const auto row = partReads().find(d.name);
        ASSERT_NE(row, partReads().end()) << "no row of the census for " << d.name;
        doorsMet.insert(d.name);
        const QString c = d.record(codeA, 12);
        // The quantity's digits, its zeros before them, and where it ends (FRIMO's in thousandths).
        const std::vector<qsizetype> digitsOf = differing(c, d.record(codeA, 99));
        qsizetype start = digitsOf.front();
        while (start > 0 && c.at(start - 1) == u'0')
            --start;
        if (d.quantityWidth > 0)
            start = digitsOf.back() + 1 - d.quantityWidth;
        const qsizetype end = digitsOf.back() + 1 + (d.thousandths ? 3 : 0);
        const bool fixed = start < digitsOf.front();
        for (const QString &form : forms) {
            // DL764's quantity before its bar has three places; DOLC reads a blank after the code
            // as its other form, whose code with a point is a code not found.
            if ((fixed && form.size() > end - start) || (d.carriesQuantity && form.size() > 3) ||
                (d.name.starts_with("DOLC fixed") && form.contains(u' ')))
                continue;
            // After a blank that separates the fields, the form is written without its own.
            const bool afterBlank = !fixed && c.at(digitsOf.front() - 1) == u' ';
            const QString line =
                fixed ? c.left(start) + form.rightJustified(end - start) + c.mid(end)
                      : c.left(digitsOf.front()) + (afterBlank ? form.trimmed() : form) + c.mid(end);
            SCOPED_TRACE(d.name + " [" + line.toStdString() + "]: " + row->second.words);
            QStringList lines;
            if (!d.header.isEmpty())
                lines << d.header;
            lines << d.record(codeB, 5) << line;
            const DoorOutcome out = run(d, crlf(lines));
            const std::string told = out.told.toStdString();
            const std::map<QString, double> &read = row->second.forms;
            const auto found = read.find(form);
            if (found != read.end())
                met.insert({d.name, form});
            const QList<double> expected =
                found != read.end() ? QList<double>{found->second} : QList<double>{};
            EXPECT_EQ(out.written.count(codeA) ? out.written.at(codeA) : QList<double>{}, expected) << told;
            // A door that refuses the whole file for one such reading writes none.
            const bool whole = found == read.end() && d.refusesWhole == Door::Whole::Always;
            EXPECT_EQ(out.written.count(codeB) ? out.written.at(codeB) : QList<double>{},
                      whole ? QList<double>{} : QList<double>{d.countsOne ? 1.0 : 5.0})
                << told;
            if (found == read.end()) {
                EXPECT_TRUE(named(out.told, int(lines.size()))) << told;
                EXPECT_TRUE(out.kept) << told;
            }
        }
    }
    // Every form a row reads was met, and every row is a door's.
    size_t read = 0;
    for (const auto &[name, row] : partReads()) {
        EXPECT_TRUE(doorsMet.count(name)) << name;
        read += row.forms.size();
    }
    EXPECT_EQ(met.size(), read);
}

// Every order line as "order:article×quantity", by order and line.
QStringList linesOfEveryOrder(Database &db)
{
    QStringList out;
    QSqlQuery q =
        db.exec(QStringLiteral("SELECT bnumer, articoli, quantita FROM movimenti ORDER BY bnumer, bns"));
    while (q.next())
        out << QStringLiteral("%1:%2×%3")
                   .arg(q.value(0).toInt())
                   .arg(q.value(1).toInt())
                   .arg(q.value(2).toDouble());
    return out;
}

// The third answer ("Solo ciò che manca") on every road that reads a reading file into an order:
// each window's "Crea nuovo Ordine" under the option its door picks, and each window's "Aggiunge a
// Ordine". An earlier transfer of two readings went into order 1; the whole transfer comes again
// with what lacks (a reading of an article, that and a code the catalogue lacks, or the unknown code
// alone), the earlier order still to send, sent or cancelled, and the clerk answers "Solo ciò che
// manca". The box offers only what can be taken, its words are what the run writes: every line
// added (its article, quantity and order) is one the words count, in the place they name, and
// nothing else changes.
class ThirdAnswer : public EveryDoor, public ::testing::WithParamInterface<size_t>
{
public:
    static const std::vector<Door> &roads()
    {
        static const std::vector<Door> all = [] {
            std::vector<Door> out;
            for (const Door &d : doors())
                if (d.kind == Door::Kind::Window)
                    out.push_back(d);
            out.insert(out.end(), formDoors().begin(), formDoors().end());
            // The windows that share another's layout, or read a file only a setting names.
            out.push_back({.name = "trxhoney2",
                           .window = "trxhoney2",
                           .file = QStringLiteral("C:\\hvordini\\ordini.txt"),
                           .record = [](const QString &code, int q) {
                               return placed({{1, code}, {18, digits(QString::number(q), 5)}});
                           }});
            out.push_back(
                {.name = "VELDA",
                 .window = "varsenica",
                 .tipo = "VELDA",
                 .file = QStringLiteral("C:\\tarvek\\ordine01.txt"),
                 .record = [](const QString &code,
                              int q) { return code + QStringLiteral("  A  B  C  ") + QString::number(q); },
                 .separated = true});
            out.push_back({.name = "Tipo Rode",
                           .window = "trxpdt3100",
                           .tipo = "PDT3100",
                           .file = QStringLiteral("C:\\PDT3100\\dati.txt"),
                           .record =
                               [](const QString &code, int q) {
                                   return placed({{20, code}, {33, digits(QString::number(q), 6)}});
                               },
                           .option = "rode"});
            Door motocDori = doorNamed("Dori Rovu");
            motocDori.name = "MOTOC Dori Rovu";
            motocDori.window = "trxmotoc";
            motocDori.tipo = "MOTOC";
            motocDori.file = QStringLiteral("C:\\tarvek\\dati2024.txt");
            out.push_back(std::move(motocDori));
            out.push_back({.name = "DL734 testo",
                           .window = "trxdl734",
                           .tipo = "DL734",
                           .file = QStringLiteral("C:\\e-shop\\dwnldf734\\download.txt"),
                           .record = [](const QString &code, int q) {
                               return code.leftJustified(13) + digits(QString::number(q), 4);
                           }});
            out.push_back({.name = "MOBY",
                           .window = "trxmoby",
                           .tipo = "MOBY",
                           .file = QStringLiteral("C:\\moby\\pv5873\\dev0002\\rx\\DOC7.TXT"),
                           .record =
                               [](const QString &code, int q) {
                                   return QStringLiteral("2;1;20240320;A;") + code + QStringLiteral(";B;") +
                                          QString::number(q);
                               },
                           .separated = true,
                           .prepare = [](Session &s) { s.riferimento = QStringLiteral("5873/02"); }});
            for (const Door &d : TwoButtons::doors()) {
                if (d.name == "trxc8000" || d.name == "trxc8002")
                    out.push_back(d);
                Door append = d;
                append.name += " aggiunge";
                append.append = true;
                out.push_back(std::move(append));
            }
            return out;
        }();
        return all;
    }

protected:
    QStringList allLines() { return linesOfEveryOrder(t.session().dati); }
};

// The catalogue's articles of the shop of the table.
bool inCatalogue(int article)
{
    return (article >= 1001 && article <= 1004) || article == 2002;
}

// How many readings the third answer's words say it writes of each kind, and where.
struct Said
{
    int known = 0;
    int notFound = 0;
    QString place; // "nell'ordine 1/2024" or "in un nuovo ordine..."
};

Said saidBy(const QString &third)
{
    Said said;
    const auto countOf = [&third](const QString &one, const QString &many) {
        if (third.contains(one))
            return 1;
        const QRegularExpressionMatch m = QRegularExpression(many).match(third);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    said.known = countOf(QStringLiteral("la lettura che non è in nessun ordine"),
                         QStringLiteral("le (\\d+) letture che non sono in nessun ordine"));
    said.notFound = countOf(
        QStringLiteral("la lettura di un codice che l'archivio non ha, scritta come articolo non trovato"),
        QStringLiteral(
            "le (\\d+) letture di codici che l'archivio non ha, scritte come articoli non trovati"));
    // The place ends its sentence.
    QString sentence = third.left(third.indexOf(QStringLiteral(". Delle")));
    if (sentence.endsWith(u'.'))
        sentence.chop(1);
    qsizetype at = sentence.lastIndexOf(QStringLiteral(", nell'ordine "));
    if (at < 0)
        at = sentence.indexOf(QStringLiteral(", in un nuovo ordine"));
    said.place = at < 0 ? QString() : sentence.mid(at + 2);
    return said;
}

TEST_P(ThirdAnswer, WritesEveryLineItsWordsCountWhereTheyNameIt)
{
    const Door &d = roads().at(GetParam());
    const QString unknown = QStringLiteral("8009999999991");
    const struct
    {
        const char *what;
        bool known;
        bool unknown;
    } lacks[] = {{"a reading of an article", true, false},
                 {"a reading of an article and a code the catalogue lacks", true, true},
                 {"a code the catalogue lacks alone", false, true}};
    const struct
    {
        const char *what;
        const char *sql;
        const char *why; // the earlier order no longer takes lines
    } states[] = {{"to send", nullptr, nullptr},
                  {"sent", "UPDATE testa SET fl3ts = 'T'", "è già stato trasmesso"},
                  {"cancelled", "UPDATE testa SET fl3ts = 'A'", "è stato annullato"}};
    Database &db = t.session().dati;
    const QByteArray header =
        d.header.isEmpty() ? QByteArray() : (d.header + QStringLiteral("\r\n")).toLatin1();
    const QStringList earlier{d.record(codeA, 3), d.record(codeB, 5)};
    const double q = d.countsOne ? 1 : 7;
    // The earlier transfer taken once; each row starts from what it left.
    const char *tables[] = {"testa", "movimenti", "fogli_importati"};
    const DoorOutcome first = run(d, header + crlf(earlier));
    ASSERT_FALSE(first.written.empty()) << first.told.toStdString();
    for (const char *table : tables)
        db.exec(QStringLiteral("CREATE TEMP TABLE prima_%1 AS SELECT * FROM %1").arg(QLatin1String(table)));
    for (const auto &lack : lacks) {
        QStringList later = earlier;
        if (lack.known)
            later << d.record(codeC, 7);
        if (lack.unknown)
            later << d.record(unknown, 9);
        for (const auto &state : states) {
            SCOPED_TRACE(d.name + ": " + lack.what + ", the earlier order " + state.what);
            for (const char *table : tables) {
                db.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
                db.exec(QStringLiteral("INSERT INTO %1 SELECT * FROM prima_%1").arg(QLatin1String(table)));
            }
            if (state.sql)
                db.exec(QString::fromLatin1(state.sql));
            const QStringList before = allLines();
            // The clerk answers "Solo ciò che manca" where it can be: with only an unknown code lacking,
            // the box offers no third answer, and "No".
            const DoorOutcome again =
                run(d, header + crlf(later), lack.known ? msg::Answer::Part : msg::Answer::No);
            const std::vector<Message> questions = asked();
            ASSERT_EQ(questions.size(), 1u) << again.told.toStdString();
            const Message &box = questions.front();
            const std::string told = box.text.toStdString() + " || " + again.told.toStdString();

            // What the road does with the unknown code: where the order added to takes nothing
            // more, the window's new order writes.
            const bool intoEarlier = !state.sql;
            const bool newOrder = !d.append || !intoEarlier;
            const WindowProfile &profile = windowNamed(d.window);
            // The append writes a line of every reading; a new order where its target does.
            const bool notFoundLines =
                newOrder ? profile.target && profile.target->readsItself : profile.append->target.readsItself;
            const bool yes = !d.append || intoEarlier; // the order the append adds to is order 1
            const QString place = intoEarlier
                                      ? QStringLiteral("nell'ordine 1/2024")
                                      : QStringLiteral("in un nuovo ordine, perché l'ordine 1/2024 %1")
                                            .arg(QString::fromUtf8(state.why));
            QString third;
            if (lack.known) {
                third =
                    QStringLiteral("Solo ciò che manca: acquisisce la lettura che non è in nessun ordine");
                if (lack.unknown && notFoundLines)
                    third += QStringLiteral(" e la lettura di un codice che l'archivio non ha, scritta come "
                                            "articolo non trovato");
                third += QStringLiteral(", %1.").arg(place);
            }
            const QString apart =
                lack.unknown && (!notFoundLines || !lack.known)
                    ? QStringLiteral("Delle letture che mancano, 1 ha un codice che l'archivio non ha.")
                    : QString();
            if (!third.isEmpty() && !apart.isEmpty())
                third += u' ' + apart;
            // Only the answers that can be taken.
            EXPECT_EQ(box.buttons, yes ? (lack.known ? msg::Buttons::YesPartNo : msg::Buttons::YesNo)
                                       : (lack.known ? msg::Buttons::PartNo : msg::Buttons::Ok))
                << told;
            QString tail = QStringLiteral("\n\n");
            tail +=
                yes ? QStringLiteral("Sì: acquisisce di nuovo tutte le sue %1 letture.\n").arg(later.size())
                    : QStringLiteral("Di nuovo tutte le sue %1 letture non si possono aggiungere: l'ordine "
                                     "1/2024 %2.\n")
                          .arg(later.size())
                          .arg(QString::fromUtf8(state.why));
            tail += !third.isEmpty() ? third + u'\n' : !apart.isEmpty() ? apart + u'\n' : QString();
            if (yes || lack.known)
                tail += QStringLiteral("No: non acquisisce niente.");
            else
                tail.chop(1);
            const QString asks = yes          ? QStringLiteral(" Acquisirlo di nuovo?")
                                 : lack.known ? QStringLiteral(" Acquisire solo ciò che manca?")
                                              : QString();
            EXPECT_TRUE(box.text.startsWith(QStringLiteral("Il file ")) &&
                        box.text.endsWith(u'.' + asks + tail))
                << told;

            // Every line added is one the words count, into the place they name; nothing else changed.
            const QString boxThird = box.text.section(u'\n', 0, -1, QString::SectionSkipEmpty)
                                         .split(u'\n')
                                         .filter(QRegularExpression(QStringLiteral("^Solo ciò che manca:")))
                                         .join(QString());
            const Said said = saidBy(boxThird);
            EXPECT_EQ(said.place, boxThird.isEmpty() ? QString() : place) << told;
            QStringList added = allLines();
            for (const QString &line : before)
                EXPECT_TRUE(added.removeOne(line)) << line.toStdString() << " changed || " << told;
            QStringList known, notFound;
            std::set<int> orders;
            for (const QString &line : added) {
                const int order = line.section(u':', 0, 0).toInt();
                const int article = line.section(u':', 1).section(u'×', 0, 0).toInt();
                orders.insert(order);
                (inCatalogue(article) ? known : notFound) << line.section(u':', 1);
            }
            EXPECT_EQ(known.size(), said.known) << told;
            EXPECT_EQ(notFound.size(), said.notFound) << told;
            if (said.known > 0) {
                EXPECT_EQ(known, QStringList{QStringLiteral("1003×%1").arg(q)}) << told;
            }
            for (const QString &line : notFound)
                EXPECT_EQ(line.section(u'×', 1).toDouble(), d.countsOne ? 1 : 9) << told;
            // One place: order 1, or one new order (2).
            if (!added.isEmpty()) {
                EXPECT_EQ(orders, (std::set<int>{intoEarlier ? 1 : 2})) << told;
            }
            EXPECT_EQ(count(db, QStringLiteral("testa")), added.isEmpty() || intoEarlier ? 1 : 2) << told;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, ThirdAnswer, ::testing::Range<size_t>(0, ThirdAnswer::roads().size()));

// The table is every import window's: each layout a window's options read by "Crea nuovo Ordine",
// and by "Aggiunge a Ordine" where it adds to the last order, has its road, found by the layout the
// window itself takes for the door's file and shop.
TEST_F(EveryDoor, EveryImportWindowHasItsRoadsOfTheThirdAnswer)
{
    std::set<QString> covered;
    for (const Door &d : ThirdAnswer::roads()) {
        DoorShop shop(t.session(), d);
        t.scriviFile(d.file, crlf({d.record(codeA, 3)}));
        auto *w = qobject_cast<TerminalImportWindow *>(openWindow(d));
        ASSERT_TRUE(w && w->isVisible()) << d.name;
        const Tracciato *layout = w->layoutToRead(d.append);
        ASSERT_TRUE(layout) << d.name;
        covered.insert(w->objectName() + (d.append ? QStringLiteral(" aggiunge ") : QStringLiteral(" ")) +
                       layout->name);
        w->close();
        deleteClosedWindows();
        QFile::remove(t.local(d.file));
    }
    // Their inputs are another program's database and a workbook, which a door of the table does
    // not write as bytes; past the read, theirs is the same road.
    const std::set<QString> notBytes{QStringLiteral("trxglobus"), QStringLiteral("trxexcel2")};
    QStringList missing;
    for (const WindowProfile &w : importWindowProfiles()) {
        if (notBytes.count(w.codeName))
            continue;
        for (const LayoutOption &o : w.options) {
            if (!covered.count(w.codeName + u' ' + o.layout))
                missing << w.codeName + u' ' + o.layout;
            const QString appended = !w.append                     ? QString()
                                     : !o.appendLayout.isEmpty()   ? o.appendLayout
                                     : !w.append->layout.isEmpty() ? w.append->layout
                                                                   : o.layout;
            if (!appended.isEmpty() && !covered.count(w.codeName + QStringLiteral(" aggiunge ") + appended))
                missing << w.codeName + QStringLiteral(" aggiunge ") + appended;
        }
    }
    missing.removeDuplicates();
    EXPECT_EQ(missing, QStringList{});
}

// XXXXX splits a run's lines into orders by the article's type (fresh "2", non-food "3"). Its third
// answer writes each reading lacking into the earlier order of its type while that one is still to
// send, else into a new order, and its box names each place; no order is made, or handed over,
// without a line; the closing message counts the orders made.
TEST_F(EveryDoor, TheSplitsThirdAnswerWritesEachTypeWhereItsBoxSays)
{
    Database &db = t.session().dati;
    db.exec(QStringLiteral("UPDATE articolo SET tipart = '2' WHERE codart = 1002"));
    db.exec(QStringLiteral("UPDATE articolo SET tipart = '3' WHERE codart = 1003"));
    const Door &d = doorNamed("XXXXX");
    const QStringList earlier{d.record(codeA, 3), d.record(codeB, 5)};
    const struct
    {
        const char *what;
        const char *sql; // the earlier orders' state before the file comes again
        QStringList lacking;
        const char *third;  // the box's line of the third answer
        const char *made;   // the closing message; nullptr: none
        const char *lines;  // every order's lines afterwards, as "order:article×quantity"
        const char *handed; // the order the editor then shows
    } cases[] = {
        {"both to send",
         nullptr,
         {d.record(codeD, 4), d.record(codeC, 7), d.record(codeB, 6)},
         "acquisisce le 3 letture che non sono in nessun ordine: 1 nell'ordine 1/2024, 1 nell'ordine 2/2024 "
         "e 1 "
         "in un nuovo ordine",
         "Sono stati creati Nr. 1 Ordini dal Nr.3 al Nr.3",
         "1:1001×3 1:1004×4 2:1002×5 2:1002×6 3:1003×7",
         "1"},
        {"both sent",
         "UPDATE testa SET fl3ts = 'T'",
         {d.record(codeD, 4), d.record(codeC, 7), d.record(codeB, 6)},
         "acquisisce le 3 letture che non sono in nessun ordine: 1 in un nuovo ordine, perché l'ordine "
         "1/2024 è "
         "già stato trasmesso, 1 in un nuovo ordine, perché l'ordine 2/2024 è già stato trasmesso e 1 in un "
         "nuovo ordine",
         "Sono stati creati Nr. 3 Ordini dal Nr.3 al Nr.5",
         "1:1001×3 2:1002×5 3:1004×4 4:1002×6 5:1003×7",
         "3"},
        {"the first sent, nothing lacking of its types",
         "UPDATE testa SET fl3ts = 'T' WHERE numero = 1",
         {d.record(codeC, 7), d.record(codeB, 6)},
         "acquisisce le 2 letture che non sono in nessun ordine: 1 nell'ordine 2/2024 e 1 in un nuovo ordine",
         "Sono stati creati Nr. 1 Ordini dal Nr.3 al Nr.3",
         "1:1001×3 2:1002×5 2:1002×6 3:1003×7",
         "2"},
        {"the fresh order cancelled, only fresh goods lacking",
         "UPDATE testa SET fl3ts = 'A' WHERE numero = 2",
         {d.record(codeB, 6)},
         "acquisisce la lettura che non è in nessun ordine, in un nuovo ordine, perché l'ordine 2/2024 è "
         "stato "
         "annullato",
         "Sono stati creati Nr. 1 Ordini dal Nr.3 al Nr.3",
         "1:1001×3 2:1002×5 3:1002×6",
         "3"},
        {"only the first's types lacking, both to send",
         nullptr,
         {d.record(codeD, 4)},
         "acquisisce la lettura che non è in nessun ordine, nell'ordine 1/2024",
         nullptr,
         "1:1001×3 1:1004×4 2:1002×5",
         "1"},
    };
    const auto lines = [&db] { return linesOfEveryOrder(db).join(u' '); };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const DoorOutcome first = run(d, crlf(earlier));
        ASSERT_EQ(lines(), QStringLiteral("1:1001×3 2:1002×5")) << first.told.toStdString();
        if (c.sql)
            db.exec(QString::fromLatin1(c.sql));
        const DoorOutcome again = run(d, crlf(earlier + c.lacking), msg::Answer::Part);
        const std::vector<Message> questions = asked();
        ASSERT_EQ(questions.size(), 1u) << again.told.toStdString();
        EXPECT_TRUE(questions.front().text.contains(
            QStringLiteral("\nSolo ciò che manca: %1.\n").arg(QString::fromUtf8(c.third))))
            << questions.front().text.toStdString();
        EXPECT_EQ(lines(), QString::fromUtf8(c.lines)) << again.told.toStdString();
        // Every order made carries the split's kind; none is left without a line.
        EXPECT_EQ(
            value(QStringLiteral("SELECT COUNT(*) FROM testa t WHERE NOT EXISTS (SELECT 1 FROM movimenti m "
                                 "WHERE m.bannoc = t.anno AND m.bnumer = t.numero)"))
                .toInt(),
            0);
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM testa WHERE fl1ts <> '1'")).toInt(), 0);
        const QStringList told = t.shown();
        const QStringList made = told.filter(QStringLiteral("Sono stati creati"));
        EXPECT_EQ(made, c.made ? QStringList{QString::fromUtf8(c.made)} : QStringList{})
            << again.told.toStdString();
        EXPECT_EQ(QString::number(qint32(t.session().numero_ordine)), QString::fromLatin1(c.handed));
    }
}

} // namespace
