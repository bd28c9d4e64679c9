#include "core/main_window.h"
#include "core/session.h"
#include "database/catalogue.h"
#include "orders/editor/ord02.h"
#include "platform/db/database.h"
#include "platform/files/textfile.h"
#include "readings/readings.h"
#include "support/controls.h"
#include "support/terminals_support.h"
#include "telxonrecords.h"
#include "terminals/engine/importwindow.h"
#include "terminals/telxon/ordine.h"
#include "terminals/telxon/record.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>

using namespace terminals;
using namespace readings;
using namespace terminals::telxon;
using namespace terminalstest;

namespace {

// The shop of preparaNegozio with its data folder, its code at the distributor and the catalogue of
// the examples: article 12345 (internal code), 99999 (what a code of no kind used to be booked as),
// 2002 sold by the piece, 3003 whose barcode names no article.
class TelxonTest : public TerminalWindowsTest
{
protected:
    void SetUp() override
    {
        TerminalWindowsTest::SetUp();
        Session &s = t.session();
        s.cartella_dati = QStringLiteral("\\tarvek\\");
        s.codice_cedi = 604352;
        testdata::articolo(s.dati, 12345,
                           {{QStringLiteral("desart"), QStringLiteral("PASTA")},
                            {QStringLiteral("umart"), QStringLiteral("CT")},
                            {QStringLiteral("imbart"), 12},
                            {QStringLiteral("przart"), 0.8},
                            {QStringLiteral("ivart"), 4},
                            {QStringLiteral("ea1art"), QStringLiteral("8000000123450")}});
        testdata::articolo(s.dati, {99999, QStringLiteral("NON QUESTO"), QStringLiteral("PZ"), 1, 9, 22});
        testdata::articolo(s.dati, {2002, QStringLiteral("OLIO"), QStringLiteral("PZ"), 6, 2.5, 4});
        testdata::ean(s.dati, QStringLiteral("8002002000001"), 2002);
        testdata::ean(s.dati, QStringLiteral("8003003000001"), 3003);
    }

    void promozione(const char *ean, const char *dal, const char *al, double prezzo)
    {
        QVariantMap row{{QStringLiteral("eanarp"), QString::fromLatin1(ean)},
                        {QStringLiteral("przarp"), prezzo}};
        if (dal)
            row.insert(QStringLiteral("dalarp"), QString::fromLatin1(dal) + QStringLiteral(" 00:00:00"));
        if (al)
            row.insert(QStringLiteral("allarp"), QString::fromLatin1(al) + QStringLiteral(" 00:00:00"));
        t.session().dati.insert(QStringLiteral("promozioni"), row);
    }

    RigaTelxon riga(const QString &record, QDate data = QDate(2024, 3, 15))
    {
        const auto readings = readingsOf(layoutNamed("Telxon"), QStringList{record});
        EXPECT_EQ(readings.size(), 1u);
        catalogo::Catalogo catalogue(t.session().dati);
        Promozioni promozioni(t.session().dati);
        return rigaTelxon(catalogue, promozioni, readings.at(0), data);
    }

    QString fileTelxon() const { return QStringLiteral("C:\\tarvek\\00604.DAT"); }
    QString fileNonTrovati() const { return QStringLiteral("C:\\tarvek\\telxon_non_trovati.txt"); }
};

} // namespace

TEST(TelxonRecord, CodesQuantitiesAndFileNames)
{
    expectReadings({
        {"Telxon", telxonRecord("8001234567897", "  12"), "8001234567897", true, 12},
        // The code as read: neither trimmed nor padded.
        {"Telxon", telxonRecord("12345678", "   3"), "12345678     ", true, 3},
        // A leading sign and one decimal point are accepted; a comma is no separator of its.
        {"Telxon", telxonRecord(" 8001234567", "1.5 "), " 8001234567  ", true, 1.5},
        {"Telxon", telxonRecord(" 8001234567", " -12"), " 8001234567  ", true, -12},
        {"Telxon", telxonRecord(" 8001234567", "02,5"), "", true, 0, true, true},
        {"Telxon", telxonRecord("8001234567897", "    "), "8001234567897", true, 0},
        {"Telxon", telxonRecord("8001234567897", "0000"), "8001234567897", true, 0},
        // The missing columns of a short line read as blanks: a code of ten digits, quantity 0;
        // columns past 17 are never seen.
        {"Telxon", QStringLiteral("8001234567"), "8001234567   ", true, 0, true},
        {"Telxon", telxonRecord("8001234567897", "   29999"), "8001234567897", true, 2},
        {"Telxon", QString(), "             ", true, 0},
    });

    const struct
    {
        const char *code;
        qint32 interno;
    } codes[] = {
        {"0000000012345", 12345}, {"00000000 0012", 12}, {"0000000000000", 0}, {"0000000100001", 0},
        {"12345678     ", 0},     {"             ", 0},  {"00000000-0001", 0}, {"0000000099999", 99999},
    };
    for (const auto &c : codes)
        EXPECT_EQ(codiceInterno(QString::fromLatin1(c.code)), c.interno) << c.code;

    // The bar's step, 1000 / lines to the even half; an empty file gives 0, never a division by 0.
    const struct
    {
        int lines, step, last;
    } bars[] = {{7, 143, 1001}, {400, 2, 800}, {2000, 0, 0}, {3, 333, 999}, {0, 0, 0}};
    for (const auto &b : bars) {
        ProgressCounter bar(layoutNamed("Telxon").progress, b.lines, b.lines);
        EXPECT_EQ(bar.step(), b.step) << b.lines;
        for (int i = 0; i < b.lines; ++i)
            bar.advance();
        EXPECT_EQ(bar.position(), b.last) << b.lines;
    }

    EXPECT_EQ(nomeFileTelxon(QStringLiteral("604352")), QStringLiteral("00604.DAT"));
    EXPECT_EQ(nomeFileTelxon(QStringLiteral("123")), QStringLiteral("00123.DAT"));
    EXPECT_EQ(nomeFileTelxon(QStringLiteral("12")), QStringLiteral("0012 .DAT"));
}

// The worked examples of the lookup: barcode, internal code, nothing of either.
TEST_F(TelxonTest, CodesGiveTheArticleOrTheNotFoundLine)
{
    const struct
    {
        const char *code;
        qint32 articolo;
        const char *eanrig;
        bool trovato;
    } cases[] = {
        {"8001234567897", 1001, "8001234567897", true},
        // Not in codean: the internal code, with the article's own barcode.
        {"0000000012345", 12345, "8000000123450", true},
        // The internal code of no article: the code read stays the barcode.
        {"0000000054321", 999999, "0000000054321", false},
        // Neither a barcode nor an internal code: not found, never article 99999.
        {"0000000000000", 999999, "0000000000000", false},
        {"12345678     ", 999999, "12345678     ", false},
        {"             ", 999999, "             ", false},
        // The barcode of an article the catalogue lacks.
        {"8003003000001", 999999, "8003003000001", false},
    };
    for (const auto &c : cases) {
        const RigaTelxon r = riga(telxonRecord(c.code, "   2"));
        SCOPED_TRACE(c.code);
        EXPECT_EQ(r.line.articoli, c.articolo);
        EXPECT_EQ(r.line.eanrig, QString::fromLatin1(c.eanrig));
        EXPECT_EQ(r.trovato, c.trovato);
        EXPECT_EQ(r.line.quantita, 2);
        if (!c.trovato) {
            EXPECT_EQ(r.line.descrizione, QStringLiteral("Articolo non Trovato !!!!!!!").leftJustified(35));
            EXPECT_EQ(r.line.unitam, QStringLiteral("00"));
            EXPECT_EQ(r.line.imballo, 0);
            EXPECT_EQ(r.line.prezzo, Currency());
            EXPECT_EQ(r.line.totrig, Currency());
        }
    }
    const RigaTelxon pasta = riga(telxonRecord("0000000012345", "   3"));
    EXPECT_EQ(pasta.line.descrizione, QStringLiteral("PASTA").leftJustified(35));
    EXPECT_EQ(pasta.line.colli, 36);
    EXPECT_EQ(pasta.line.iva, 4);
}

// Promotions by whole dates: 10 March to 20 April holds 25 March and 5 April.
TEST_F(TelxonTest, PromotionPricesByWholeDates)
{
    promozione("8001234567897", "2024-03-10", "2024-04-20", 0.30);
    promozione("8002002000001", "2024-03-01", "2024-03-31", 1.20);
    promozione("8002002000001", "2024-03-01", "2024-03-31", 1.10); // the first in index order wins
    promozione("8000000123450", "2024-03-25", "2024-04-05", 0.70);
    promozione("8000000123450", nullptr, nullptr, 0.10); // no dates: never
    const struct
    {
        const char *code;
        QDate data;
        const char *prezzo;
    } cases[] = {
        {"8001234567897", QDate(2024, 4, 5), "0.3"},
        {"8001234567897", QDate(2024, 3, 25), "0.3"},
        {"8001234567897", QDate(2024, 3, 9), "0.35"},
        {"8001234567897", QDate(2024, 4, 21), "0.35"},
        {"8001234567897", QDate(2025, 3, 15), "0.35"},
        {"8002002000001", QDate(2024, 3, 15), "1.2"},
        {"8002002000001", QDate(2024, 4, 1), "2.5"},
        // The promotion of the article's own barcode, for a reading by internal code.
        {"0000000012345", QDate(2024, 4, 1), "0.7"},
        {"0000000012345", QDate(2024, 4, 6), "0.8"},
    };
    for (const auto &c : cases) {
        const RigaTelxon r = riga(telxonRecord(c.code, "   1"), c.data);
        EXPECT_EQ(r.line.prezzo, Currency::fromDouble(QString::fromLatin1(c.prezzo).toDouble()))
            << c.code << " " << c.data.toString(Qt::ISODate).toStdString();
    }

    // A promotion price of 0 gives the article's price.
    t.session().dati.exec(QStringLiteral("DELETE FROM promozioni"));
    promozione("8002002000001", "2024-03-01", "2024-03-31", 0);
    EXPECT_EQ(riga(telxonRecord("8002002000001", "   1")).line.prezzo, Currency::fromDouble(2.5));
}

TEST_F(TelxonTest, LineTotalsKeepFourDecimals)
{
    testdata::articolo(t.session().dati, {4004, QStringLiteral("SALE"), QStringLiteral("CT"), 6, 0.3333, 22});
    testdata::ean(t.session().dati, QStringLiteral("8004004000001"), 4004);
    const RigaTelxon r = riga(telxonRecord("8004004000001", "   3"));
    EXPECT_EQ(r.line.colli, 18);
    EXPECT_EQ(r.line.totrig, Currency::fromDouble(5.9994));
}

// The whole run: every reading a line, the readings not found in their file, the Telxon file kept.
TEST_F(TelxonTest, CreaOrdineWritesEveryReadingAndKeepsTheFile)
{
    Session &s = t.session();
    testdata::testa(s.dati, 2024, 7);
    const QStringList records{telxonRecord("8001234567897", "  12"), telxonRecord("0000000000000", "   1"),
                              telxonRecord("0000000012345", "   2"), QStringLiteral("8003003000001   4")};
    t.scriviFile(fileTelxon(), crlf(records));
    t.scriviFile(fileNonTrovati(), "old\r\n");

    auto *w = open("Trxtelex");
    ASSERT_NE(w, nullptr) << t.shown().join(u'|').toStdString();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Trasferimento Dati da Telxon "));
    EXPECT_EQ(w->readingFile(), fileTelxon());
    EXPECT_EQ(child<QLineEdit>(w, "numerow")->text(), QStringLiteral("8"));
    EXPECT_TRUE(child<QPushButton>(w, "Command2")->isVisible());
    w->grab().save(t.root() + QStringLiteral("/Trxtelex.png"));
    // Emptied at load.
    EXPECT_EQ(textfile::readLines(t.local(fileNonTrovati())), QStringList());

    controls::click(*w, "Command1");
    EXPECT_TRUE(t.shown().isEmpty()) << t.shown().join(u'|').toStdString();
    EXPECT_FALSE(s.windows().isOpen(QStringLiteral("Trxtelex")));
    EXPECT_TRUE(s.windows().isOpen(QStringLiteral("ord02")));
    EXPECT_EQ(s.numero_ordine, 8);
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM testa WHERE anno = 2024 AND numero = 8")).toInt(),
              1);
    QSqlQuery q = s.dati.exec(QStringLiteral("SELECT bns, articoli, eanrig, quantita FROM movimenti "
                                             "WHERE bannoc = 2024 AND bnumer = 8 ORDER BY bns"));
    QStringList got;
    while (q.next())
        got << QStringLiteral("%1 %2 %3 %4")
                   .arg(q.value(0).toInt())
                   .arg(q.value(1).toInt())
                   .arg(q.value(2).toString())
                   .arg(q.value(3).toDouble());
    EXPECT_EQ(
        got,
        // A code of zeros names no article: no line, listed with the readings not found.
        (QStringList{QStringLiteral("1 1001 8001234567897 12"), QStringLiteral("2 12345 8000000123450 2"),
                     QStringLiteral("3 999999 8003003000001 4")}));
    EXPECT_EQ(textfile::readLines(t.local(fileNonTrovati())), (QStringList{records[1], records[3]}));
    EXPECT_TRUE(t.esiste(fileTelxon()));
    EXPECT_TRUE(printed().isEmpty());
}

TEST_F(TelxonTest, PrimoLiberoTakesTheNumberAfterAnOrderWrittenMeanwhile)
{
    Session &s = t.session();
    t.scriviFile(fileTelxon(), crlf({telxonRecord("8001234567897", "   1")}));
    auto *w = open("Trxtelex");
    ASSERT_NE(w, nullptr);
    auto *numerow = child<QLineEdit>(w, "numerow");
    EXPECT_EQ(numerow->text(), QStringLiteral("1"));
    // A year still without orders keeps its number.
    controls::click(*w, "Command2");
    EXPECT_EQ(numerow->text(), QStringLiteral("1"));
    testdata::testa(s.dati, 2024, 1);
    const qint32 corrente = s.numero_ordine;
    controls::click(*w, "Command2");
    EXPECT_EQ(numerow->text(), QStringLiteral("2"));
    // The window keeps the number it shows; the current order moves only with an order written.
    EXPECT_EQ(s.numero_ordine, corrente);
    controls::click(*w, "Command1");
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE bnumer = 2")).toInt(), 1);
}

TEST_F(TelxonTest, AMissingFileClosesTheWindowAndAnEmptyOneIsRefused)
{
    Session &s = t.session();
    EXPECT_EQ(open("Trxtelex"), nullptr);
    EXPECT_EQ(t.shown(), QStringList{QStringLiteral("File Dati Terminalino non esiste ...")});
    EXPECT_FALSE(s.windows().isOpen(QStringLiteral("Trxtelex")));

    t.messages().clear();
    t.scriviFile(fileTelxon(), "");
    auto *w = open("Trxtelex");
    ASSERT_NE(w, nullptr);
    controls::click(*w, "Command1");
    // An empty file yields nothing: no order, the reason told.
    EXPECT_TRUE(t.shown().join(u'|').contains(QStringLiteral("Il file non contiene letture.")))
        << t.shown().join(u'|').toStdString();
    EXPECT_EQ(count(s.dati, QStringLiteral("testa")), 0);
    EXPECT_FALSE(s.windows().isOpen(QStringLiteral("ord02")));
}

TEST_F(TelxonTest, TheMenuItemsOpenTheTelxonWindows)
{
    // One file for both: the shop data record names the same shop code.
    t.scriviFile(fileTelxon(), crlf({telxonRecord("8001234567897", "   1")}));
    t.scriviFile(QStringLiteral("C:\\tarvek\\datiazi.txt"), "604ALIMENTARI ROSSI");
    auto *main = qobject_cast<Main *>(t.session().windows().show(QStringLiteral("Main")));
    ASSERT_NE(main, nullptr);
    // The start-up has read the settings again: the shop of this test once more.
    Session &s = t.session();
    s.cartella_dati = QStringLiteral("\\tarvek\\");
    s.codice_cedi = 604352;
    s.file_azienda = QStringLiteral("C:\\tarvek\\datiazi.txt");
    for (const char *item : {"trxtlx", "mnacqconinv"}) {
        QAction *action = main->findChild<QAction *>(QLatin1String(item));
        ASSERT_NE(action, nullptr) << item;
        EXPECT_TRUE(action->isEnabled()) << item;
        action->trigger();
    }
    EXPECT_TRUE(s.windows().isOpen(QStringLiteral("Trxtelex"))) << t.shown().join(u'|').toStdString();
    EXPECT_TRUE(s.windows().isOpen(QStringLiteral("Trxinvent"))) << t.shown().join(u'|').toStdString();
}
