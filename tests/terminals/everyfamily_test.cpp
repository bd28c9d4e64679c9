#include "platform/db/database.h"
#include "platform/files/textfile.h"
#include "platform/print/recordingprinter.h"
#include "support/filebytes.h"
#include "support/terminals_support.h"
#include "terminals/engine/dispatcher.h"
#include "terminals/engine/importwindow.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <QFile>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

using namespace terminals;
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
    // The quantity with a fraction that the family keeps (it takes decimals); none: whole numbers.
    const char *decimals = nullptr;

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
        {"trxquim", "C:\\tarvek\\movim.dat",
         [](const QString &code, const QString &q) {
             return placed({{1, code}, {30, digits(q, 10)}});
         }},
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
        {"trxtuodi",
         "C:\\cis\\dati.dat",
         [](const QString &code, const QString &q) {
             return placed({{1, code}, {14, digits(q, 5)}});
         },
         {},
         true},
        {"trxmete2",
         "C:\\meteor\\dati1.dat",
         [](const QString &code, const QString &q) {
             return placed({{1, QStringLiteral("000000")}, {7, digits(q, 5)}, {12, code}});
         },
         {},
         true,
         false},
        {"Trxtelex", "C:\\tarvek\\00604.DAT",
         [](const QString &code, const QString &q) { return code.leftJustified(13) + digits(q, 4); },
         QStringLiteral("C:\\tarvek\\telxon_non_trovati.txt"), true},
        // The report forms that draw the code as bars: EAN-8 or EAN-13, EAN-13 when the shop asks
        // for barcodes, EAN-13 of records among headings.
        {.window = "trxhoney3",
         .file = "C:\\cloud\\ordini.txt",
         .recordOf =
             [](const QString &code, const QString &q) {
                 return placed({{1, code}, {18, digits(q, 5)}});
             }},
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
             }},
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

        // Too short to hold a code in most layouts: the report shows the record itself.
        const QString unreadable = QStringLiteral("RIGA!");
        ASSERT_TRUE(import(f, crlf({f.record(good, 1), unreadable})));
        EXPECT_EQ(lines(), f.everyRecordALine ? 2 : 1);
        // The record as read, so that the reading can be found again.
        if (f.listsUnknown && !f.headings) {
            EXPECT_TRUE(reported(f).contains(unreadable)) << reported(f).toStdString();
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

// The last reading cut by a transfer, by 1, 2 or half its characters. Without its line end, a
// record at fixed places that ends inside a field it reads is listed as cut and never read; a
// separated one is read and told; either way the file stays in place. With its line end, or
// whole up to its last field, the record reads as its characters show. No line ever has a
// quantity other than the one the file shows.
TEST_F(EveryFamily, ALastReadingCutByATransferIsNeverReadAsAnotherQuantity)
{
    for (const Family &f : families()) {
        const QString last = f.record(good, 12);
        // The places of the quantity's digits, and the end of the fields read.
        const std::vector<qsizetype> quantity = differing(last, f.record(good, 99));
        const std::vector<qsizetype> code = differing(last, f.record(QStringLiteral("8009999999991"), 12));
        ASSERT_FALSE(quantity.empty() || code.empty());
        const qsizetype fieldsEnd = std::max(quantity.back(), code.back()) + 1;
        for (const qsizetype cutBy : {qsizetype(1), qsizetype(2), last.size() / 2}) {
            const QString cut = last.chopped(cutBy);
            QString digits; // the quantity as the cut record shows it
            for (const qsizetype place : quantity)
                digits += place < cut.size() ? QString(cut.at(place)) : QString();
            for (const bool lineEnd : {false, true}) {
                SCOPED_TRACE(std::string(f.window) + " cut by " + std::to_string(cutBy) +
                             (lineEnd ? " with" : " without") + " its line end");
                ASSERT_TRUE(import(f, crlf({f.record(good, 3)}) + cut.toLatin1() + (lineEnd ? "\r\n" : "")));
                const QString told = reported(f);
                QList<double> written;
                QSqlQuery q = db().exec(
                    QStringLiteral("SELECT quantita FROM movimenti WHERE articoli = 1001 ORDER BY rowid"));
                while (q.next())
                    written << q.value(0).toDouble();
                ASSERT_FALSE(written.isEmpty()) << told.toStdString();
                EXPECT_EQ(written.front(), 3) << told.toStdString();
                // (A family where a quantity of 0 counts 1 writes 1 for it.)
                for (qsizetype i = 1; i < written.size(); ++i)
                    EXPECT_TRUE(written.at(i) == digits.toDouble() ||
                                (digits.toDouble() == 0 && written.at(i) == 1))
                        << written.at(i) << " " << told.toStdString();
                const bool kept = t.esiste(QString::fromLatin1(f.file));
                if (!lineEnd && separated(f)) {
                    EXPECT_TRUE(told.contains(unendedNotice(f, 2))) << told.toStdString();
                    EXPECT_TRUE(kept);
                } else if (!lineEnd && cut.size() < fieldsEnd) {
                    // Not read: no line of it, of the article or of a code not found.
                    EXPECT_EQ(lines(), 1) << told.toStdString();
                    EXPECT_TRUE(
                        told.contains(QStringLiteral("Riga 2: ") + cut.trimmed() +
                                      QStringLiteral(" (lettura incompleta, non acquisita: il file può "
                                                     "essere stato interrotto)")))
                        << told.toStdString();
                    EXPECT_TRUE(kept);
                } else {
                    EXPECT_FALSE(told.contains(QStringLiteral("lettura incompleta"))) << told.toStdString();
                    EXPECT_FALSE(told.contains(QStringLiteral("a capo"))) << told.toStdString();
                }
                QFile::remove(t.local(QString::fromLatin1(f.file)));
            }
        }
    }
}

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
// with a UTF-8 mark in front of its own.
TEST_F(EveryFamily, AUtf16FileIsRefusedWithItsReasonAndKept)
{
    for (const Family &f : families()) {
        const QString text = accented(f.record(good, 1)) + QStringLiteral("\r\n") +
                             accented(f.record(good, 2)) + QStringLiteral("\r\n");
        const struct
        {
            const char *name;
            QByteArray content;
        } cases[] = {
            {"with its mark", utf16WithMark(text)},
            {"without a mark", utf16WithMark(text).mid(2)},
            {"after a UTF-8 mark", "\xEF\xBB\xBF" + utf16WithMark(text)},
        };
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(f.window) + " " + c.name);
            ASSERT_TRUE(import(f, c.content, true));
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM testa")).toInt(), 0);
            EXPECT_TRUE(t.esiste(QString::fromLatin1(f.file)));
            EXPECT_TRUE(t.shown().join(u'|').contains(QStringLiteral("UTF-16")))
                << t.shown().join(u'|').toStdString();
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

} // namespace
