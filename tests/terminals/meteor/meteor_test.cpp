#include "core/session.h"
#include "platform/print/recordingprinter.h"
#include "readings/readings.h"
#include "support/controls.h"
#include "support/terminals_support.h"
#include "terminals/engine/importwindow.h"
#include "terminals/meteor/rules.h"

#include <gtest/gtest.h>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

using namespace terminals;
using namespace readings;
using namespace terminalstest;

namespace {

const QString dati1 = QStringLiteral("C:\\meteor\\dati1.dat");
const QString nonTrovato = QStringLiteral("Articolo non Trovato !!!!!!!").leftJustified(35);
const QString barcodeB = QStringLiteral("8001234567897"); // article 1001 in the test shop

// A standard record: article code, quantity, barcode field, filled to its 57 characters as the
// terminal writes it.
QString standard(const char *code, const char *quantity, const QString &barcode)
{
    return (QString::fromLatin1(code) + QString::fromLatin1(quantity) + barcode).leftJustified(57);
}

// A record of shop 463: barcode field, 33 blanks, quantity, article code.
QString record463(const QString &barcode, const char *quantity, const char *code)
{
    return barcode.leftJustified(13) + QString(33, u' ') + QString::fromLatin1(quantity) +
           QString::fromLatin1(code);
}

struct Lettura
{
    const char *layout;
    QString line;
    QString key;
    qint32 article;
    double quantity;
    bool codeValid = true;
    bool quantityValid = true; // false: a fraction, refused
};

void expectLettura(const Lettura &c)
{
    const auto r = readingsOf(layoutNamed(c.layout), QStringList{c.line});
    const std::string what = std::string(c.layout) + " [" + c.line.toStdString() + "]";
    ASSERT_EQ(r.size(), 1u) << what;
    EXPECT_EQ(r[0].barcode, c.key) << what;
    EXPECT_EQ(r[0].articleCode, c.article) << what;
    EXPECT_EQ(r[0].quantity, c.quantity) << what;
    EXPECT_EQ(r[0].codeValid, c.codeValid) << what;
    EXPECT_EQ(r[0].quantityValid, c.quantityValid) << what;
}

} // namespace

// The key rule of the barcode field.
TEST(Meteor, KeyOfTheBarcodeField)
{
    using meteor::chiave;
    EXPECT_EQ(chiave(QStringLiteral("12345        ")), QStringLiteral("012345"));
    EXPECT_EQ(chiave(QStringLiteral("7            ")), QStringLiteral("000007"));
    EXPECT_EQ(chiave(QStringLiteral("12345 789    ")), QStringLiteral("012345"));
    // A blank at the 7th column or later: the field unchanged, trailing blanks kept.
    EXPECT_EQ(chiave(QStringLiteral("80012348     ")), QStringLiteral("80012348     "));
    EXPECT_EQ(chiave(QStringLiteral("123456       ")), QStringLiteral("123456       "));
    EXPECT_EQ(chiave(barcodeB), barcodeB);
    EXPECT_EQ(chiave(QStringLiteral(" 1234567     ")), QStringLiteral(" 1234567     "));
    EXPECT_TRUE(meteor::senzaBarcode(QString(13, u' ')));
    EXPECT_TRUE(meteor::senzaBarcode(QStringLiteral(" 1234567     ")));
    EXPECT_FALSE(meteor::senzaBarcode(QStringLiteral("000007")));
}

// The two layouts of the 57-character record, as the import and the append read them.
TEST(Meteor, StandardAndShop463Layouts)
{
    const QString b463 = record463(barcodeB, "00012", "000456");
    const Lettura cases[] = {
        {"METEOR", standard("000123", "00005", barcodeB), barcodeB, 123, 5},
        {"METEOR", standard("000123", "00005", QStringLiteral("12345")), QStringLiteral("012345"), 123, 5},
        {"METEOR", standard("000123", "00005", QString()), QString(13, u' '), 123, 5},
        {"METEOR", standard("000123", "12345", QStringLiteral("80012348")), QStringLiteral("80012348     "),
         123, 12345},
        {"METEOR", standard("  12  ", " 1 2 ", barcodeB), barcodeB, 12, 12},
        // One decimal point is accepted and the line's quantity is the number's text: 1.5. The append
        // refuses it (read back with a point it would be cut to 1).
        {"METEOR", standard("000123", "001.5", barcodeB), barcodeB, 123, 1.5},
        // A code with a fraction is sought and never found; the line gets it rounded.
        {"METEOR", standard("0012.5", "00001", barcodeB), barcodeB, 12, 1, false},
        {"METEOR", QString(), QString(13, u' '), 0, 0},
        // Columns past 57 are never seen.
        {"METEOR", standard("000123", "00005", barcodeB) + QString(33, u' ') + QStringLiteral("999999999999"),
         barcodeB, 123, 5},
        {"METEOR 463", b463, barcodeB, 456, 12},
        // The same record in the standard layout: the barcode's first six digits and the next five.
        {"METEOR", b463, QStringLiteral("000097"), 800123, 45678},
        // The append reads the article code strictly and never the barcode field.
        {"METEOR aggiunge", standard("000123", "00005", barcodeB), QString(), 123, 5},
        {"METEOR aggiunge", standard("000123", "001.5", barcodeB), QString(), 123, 0, true, false},
        {"METEOR aggiunge", standard("000123", "12345", barcodeB), QString(), 123, 12345},
        {"METEOR aggiunge", standard(" 123  ", "00002", barcodeB), QString(), 123, 2},
        {"METEOR aggiunge", standard("123.9 ", "00002", barcodeB), QString(), 123, 2},
        {"METEOR aggiunge", standard("      ", "00002", barcodeB), QString(), 0, 2, false},
        {"METEOR aggiunge", standard("12 3  ", "00002", barcodeB), QString(), 0, 2, false},
        {"METEOR aggiunge", standard("12A   ", "00002", barcodeB), QString(), 0, 2, false},
        {"METEOR 463 aggiunge", b463, QString(), 456, 12},
    };
    for (const Lettura &c : cases)
        expectLettura(c);
    // A comma in place of a zero of 00200 is no decimals: listed, never read as 2.
    std::vector<Record> listed;
    EXPECT_TRUE(readingsOf(layoutNamed("METEOR aggiunge"), {{1, standard("000123", "002,0", barcodeB), {}}},
                           nullptr, &listed)
                    .empty());
    EXPECT_EQ(listed.size(), 1u);
}

// The bar: 3 records go 333, 666, 999; at 601 records the step is 2 and record 551 restarts at 0;
// an empty file has step 0 (no division by zero).
TEST(Meteor, ProgressSteps)
{
    const ProgressRule &rule = layoutNamed("METEOR").progress;
    ProgressCounter three(rule, 3, 3);
    EXPECT_EQ(three.advance(), 333);
    EXPECT_EQ(three.advance(), 666);
    EXPECT_EQ(three.advance(), 999);
    ProgressCounter many(rule, 601, 601);
    for (int i = 1; i < 551; ++i)
        many.advance();
    EXPECT_EQ(many.position(), 1100);
    EXPECT_EQ(many.advance(), 0);
    EXPECT_EQ(ProgressCounter(rule, 0, 0).step(), 0);
    EXPECT_EQ(ProgressCounter(rule, 2000, 2000).step(), 0);
}

namespace {

class MeteorWindow : public TerminalWindowsTest
{
protected:
    void SetUp() override
    {
        TerminalWindowsTest::SetUp();
        Database &db = t.session().dati;
        testdata::articolo(db, 456,
                           {{QStringLiteral("desart"), QStringLiteral("PASTA")},
                            {QStringLiteral("umart"), QStringLiteral("PZ")},
                            {QStringLiteral("imbart"), 12},
                            {QStringLiteral("przart"), 1.5},
                            {QStringLiteral("ivart"), 4},
                            {QStringLiteral("desgru"), QStringLiteral("ALIMENTARI")}});
        testdata::ean(db, QStringLiteral("8000000004563"), 456);
        // A barcode whose article the catalogue lacks.
        testdata::ean(db, QStringLiteral("8007770000007"), 777);
        t.session().file_acquisizione = dati1;
        // The order editor stands in as a plain window: the lines stay as the import wrote them.
        t.session().windows().registerFactory(QStringLiteral("ord02"), [] { return new QWidget; });
    }

    TerminalImportWindow *apri(const QStringList &lines)
    {
        t.scriviFile(dati1, crlf(lines));
        return open("trxmete2");
    }

    QString campo(const QString &field, int bns, qint32 numero = 1)
    {
        return value(
                   QStringLiteral("SELECT %1 FROM movimenti WHERE bannoc = 2024 AND bnumer = %2 AND bns = %3")
                       .arg(field)
                       .arg(numero)
                       .arg(bns))
            .toString();
    }

    void click(QWidget *w, const char *name) { child<QAbstractButton>(w, name)->click(); }
};

} // namespace

// The worked examples of the standard layout, through the window: a line for every record, the
// not found ones included, with no report; the delivery site in the header.
TEST_F(MeteorWindow, ImportWritesEveryRecord)
{
    Session &s = t.session();
    s.codice_sede = 3;
    // The header names the site its code names.
    s.dati.insert(QStringLiteral("sedi"), {{QStringLiteral("codcliente"), s.codice_cliente},
                                           {QStringLiteral("codsede"), 3},
                                           {QStringLiteral("dscsede"), QStringLiteral("MAGAZZINO NORD")}});
    t.scriviFile(QStringLiteral("C:\\meteor\\dati1.bak"), "kept");
    auto *w = apri({
        standard("000123", "00005", QStringLiteral("8000000004563")), // codean: article 456
        standard("000123", "00005", QStringLiteral("8009999999990")), // unknown barcode: own code
        standard("000456", "00002", QString()),                       // no barcode: codean by code
        standard("001001", "00003", QStringLiteral("12345")),         // short code 012345, not held
        QString(),                                                    // empty line
    });
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(child<QCheckBox>(w, "Check1")->isHidden());
    controls::type(*w, "datorw", QStringLiteral("18/03/2024"));
    click(w, "Command1");
    // The lines carry the day of the import, the header the typed date.
    EXPECT_EQ(value(QStringLiteral("SELECT DISTINCT bdator FROM movimenti")).toString().left(10),
              QStringLiteral("2024-03-20"));

    EXPECT_EQ(value(QStringLiteral("SELECT codsede FROM testa WHERE numero = 1")).toInt(), 3);
    EXPECT_EQ(value(QStringLiteral("SELECT dscsede FROM testa WHERE numero = 1")).toString(),
              QStringLiteral("MAGAZZINO NORD").leftJustified(35));
    ASSERT_EQ(count(s.dati, QStringLiteral("movimenti")), 5);
    EXPECT_EQ(campo("articoli", 1), QStringLiteral("456"));
    EXPECT_EQ(campo("quantita", 1).toDouble(), 5);
    EXPECT_EQ(campo("eanrig", 1), QStringLiteral("8000000004563"));
    EXPECT_EQ(campo("desgru", 1), QStringLiteral("ALIMENTARI").leftJustified(20));
    EXPECT_EQ(campo("colli", 1).toDouble(), 60);

    EXPECT_EQ(campo("articoli", 2), QStringLiteral("123"));
    EXPECT_EQ(campo("eanrig", 2), QStringLiteral("8009999999990"));
    EXPECT_EQ(campo("descrizione", 2), nonTrovato);
    EXPECT_EQ(campo("unitam", 2), QStringLiteral("00"));
    EXPECT_EQ(campo("desgru", 2), QString(20, u' '));
    EXPECT_EQ(campo("colli", 2).toDouble(), 0);
    EXPECT_EQ(campo("totrig", 2).toDouble(), 0);

    EXPECT_EQ(campo("articoli", 3), QStringLiteral("456"));
    EXPECT_EQ(campo("eanrig", 3), QStringLiteral("8000000004563"));

    EXPECT_EQ(campo("articoli", 4), QStringLiteral("1001"));
    EXPECT_EQ(campo("eanrig", 4), QStringLiteral("0000000012345"));
    EXPECT_EQ(campo("descrizione", 4), QStringLiteral("ACQUA").leftJustified(35));

    EXPECT_EQ(campo("articoli", 5), QStringLiteral("0"));
    EXPECT_EQ(campo("quantita", 5).toDouble(), 0);
    EXPECT_EQ(campo("eanrig", 5), QString()); // no barcode: its 13 blanks are the field's
    EXPECT_EQ(campo("descrizione", 5), nonTrovato);

    EXPECT_TRUE(printers->documents().empty());
    EXPECT_TRUE(t.shown().isEmpty()) << t.shown().join(u'|').toStdString();
    // Only the file read goes, after the commit; another "dati1" file stays.
    EXPECT_FALSE(t.esiste(dati1));
    EXPECT_TRUE(t.esiste(QStringLiteral("C:\\meteor\\dati1.bak")));
    EXPECT_TRUE(s.windows().isOpen(QStringLiteral("ord02")));
}

// Shop 463 reads its own columns; an empty file is refused, with no division by zero.
TEST_F(MeteorWindow, Shop463AndEmptyFile)
{
    Session &s = t.session();
    s.codice_cedi = 463;
    auto *w = apri({record463(QStringLiteral("8009999999990"), "00012", "000456")});
    ASSERT_NE(w, nullptr);
    click(w, "Command1");
    EXPECT_EQ(campo("articoli", 1), QStringLiteral("456"));
    EXPECT_EQ(campo("quantita", 1).toDouble(), 12);
    EXPECT_EQ(campo("eanrig", 1), QStringLiteral("8009999999990"));

    s.windows().unloadAll();
    t.scriviFile(dati1, QByteArray());
    w = open("trxmete2");
    ASSERT_NE(w, nullptr);
    click(w, "Command1");
    // An empty file yields nothing: no order, the file kept, the reason told.
    EXPECT_EQ(count(s.dati, QStringLiteral("testa")), 1);
    EXPECT_TRUE(t.esiste(dati1));
    EXPECT_TRUE(t.shown().join(u'|').contains(QStringLiteral("Il file non contiene letture.")))
        << t.shown().join(u'|').toStdString();
}

// No reading file at load: the message, then "Annulla" only.
TEST_F(MeteorWindow, MissingFileLeavesAnnullaOnly)
{
    auto *w = open("trxmete2");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(t.shown(), QStringList{QStringLiteral("File Dati Terminalino non esiste ...")});
    for (const char *name : {"Command1", "Command2", "Check1", "Check2", "numulw", "numerow"})
        EXPECT_TRUE(child<QWidget>(w, name)->isHidden()) << name;
    EXPECT_FALSE(child<QPushButton>(w, "Annulla")->isHidden());
    EXPECT_TRUE(child<QLineEdit>(w, "annow")->text().isEmpty());
}

// The dispatcher's ECO486 row opens the window on dati1.dat for a shop whose reference is no EACQ.
TEST_F(MeteorWindow, DispatcherOpensTheWindow)
{
    expectDispatcherOpens(t,
                          {{"ECO486", "C:\\meteor\\dati1.dat", "trxmete2", "Trasferimento Dati da METEOR "}});
}

namespace {

// The year's last order, 2024/1, with lines 1 to 7; line 3 holds article 1001's barcode.
class MeteorAppend : public MeteorWindow
{
protected:
    void SetUp() override
    {
        MeteorWindow::SetUp();
        Database &db = t.session().dati;
        testdata::testa(db, 2024, 1);
        for (int bns : {1, 2, 4, 5, 6, 7})
            testdata::riga(db, 2024, 1, bns);
        testdata::riga(db, 2024, 1, 3,
                       {{QStringLiteral("eanrig"), barcodeB},
                        {QStringLiteral("articoli"), 1001},
                        {QStringLiteral("quantita"), 2},
                        {QStringLiteral("colli"), 12},
                        {QStringLiteral("imballo"), 6},
                        {QStringLiteral("prezzo"), 0.30}});
    }

    // Opens the window on the lines, clicks "Ultimo ordine" and "Aggiunge a Ordine".
    void aggiungi(const QStringList &lines)
    {
        auto *w = apri(lines);
        ASSERT_NE(w, nullptr);
        click(w, "Check1");
        ASSERT_FALSE(child<QPushButton>(w, "Command2")->isHidden());
        EXPECT_TRUE(child<QPushButton>(w, "Command1")->isHidden());
        // The window as the append finds it, for a look when TARVEK_GRAB_DIR names a folder.
        if (const QString dir = qEnvironmentVariable("TARVEK_GRAB_DIR"); !dir.isEmpty())
            w->grab().save(QDir(dir).filePath(QStringLiteral("trxmete2-aggiunge.png")));
        click(w, "Command2");
    }
};

} // namespace

TEST_F(MeteorAppend, AddsByArticleCode)
{
    t.scriviFile(QStringLiteral("C:\\meteor\\dati1.txt"), "kept");
    aggiungi({
        standard("001001", "00003", QStringLiteral("8000000004563")), // barcode field plays no part
        standard("000456", "001.5", barcodeB),                        // a fraction: listed, no line
        standard("000456", "00002", QString()),                       // new: line 8
        standard("000777", "00001", QString()),                       // barcode known, article not
        standard("000888", "00004", QString()),                       // nowhere
        standard("      ", "00006", QString()),                       // blank code: reported
    });
    Database &db = t.session().dati;
    EXPECT_EQ(count(db, QStringLiteral("testa")), 1);
    EXPECT_EQ(campo("quantita", 3).toDouble(), 5);
    EXPECT_EQ(campo("colli", 3).toDouble(), 30);
    EXPECT_DOUBLE_EQ(campo("totrig", 3).toDouble(), 10.5); // the catalogue price now

    EXPECT_EQ(campo("articoli", 8), QStringLiteral("456"));
    EXPECT_EQ(campo("eanrig", 8), QStringLiteral("8000000004563"));
    EXPECT_EQ(campo("quantita", 8).toDouble(), 2);
    EXPECT_EQ(campo("colli", 8).toDouble(), 24);

    EXPECT_EQ(campo("articoli", 9), QStringLiteral("999999"));
    EXPECT_EQ(campo("eanrig", 9), QStringLiteral("8007770000007"));
    EXPECT_EQ(campo("descrizione", 9), nonTrovato);
    EXPECT_EQ(campo("articoli", 10), QStringLiteral("999999"));
    EXPECT_EQ(campo("eanrig", 10), QString());
    EXPECT_EQ(campo("articoli", 11), QStringLiteral("999999"));
    EXPECT_EQ(campo("quantita", 11).toDouble(), 6);
    EXPECT_EQ(count(db, QStringLiteral("movimenti")), 11);

    EXPECT_TRUE(printers->documents().empty());
    const QString shown = t.shown().join(u'|');
    EXPECT_TRUE(shown.contains(QStringLiteral("scritte come articolo 999999: 3"))) << shown.toStdString();
    // A reading without an article code is shown as read.
    EXPECT_TRUE(shown.contains(QStringLiteral("Riga 6: 00006"))) << shown.toStdString();
    // Read back with a point the fraction would be cut to 1: listed with the quantity as read.
    EXPECT_TRUE(shown.contains(QStringLiteral("quantità non intera")) &&
                shown.contains(QStringLiteral("Riga 2: 000456 quantità 001.5")))
        << shown.toStdString();
    // The reading to type again stays in its file, which stays in its place.
    EXPECT_TRUE(shown.contains(QStringLiteral("resta al suo posto"))) << shown.toStdString();
    EXPECT_TRUE(t.esiste(dati1));
    EXPECT_TRUE(t.esiste(QStringLiteral("C:\\meteor\\dati1.txt")));
    EXPECT_TRUE(t.session().windows().isOpen(QStringLiteral("ord02")));
}

// Keys that are all unknown add nothing: the order stays as it was, and no line of the missing
// article is said to be written.
TEST_F(MeteorAppend, UnknownKeysAddNothingAndSaySo)
{
    aggiungi({standard("000881", "00001", QString()), standard("000882", "00002", QString()),
              standard("000883", "00003", QString()), standard("000884", "00004", QString())});
    const QString shown = t.shown().join(u'|');
    EXPECT_TRUE(shown.contains(QStringLiteral("nessun ordine scritto"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Letture non trovate in archivio, nessuna riga scritta: 4")))
        << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("999999"))) << shown.toStdString();
    EXPECT_EQ(count(t.session().dati, QStringLiteral("movimenti")), 7);
    EXPECT_TRUE(t.esiste(dati1));
}

TEST_F(MeteorAppend, Shop463Columns)
{
    t.session().codice_cedi = 463;
    aggiungi({record463(QStringLiteral("8000000004563"), "00004", "001001")});
    EXPECT_EQ(campo("quantita", 3).toDouble(), 6);
    EXPECT_EQ(count(t.session().dati, QStringLiteral("movimenti")), 7);
}

// An order that is not there or not in state "I" takes nothing; one without lines numbers from 1.
TEST_F(MeteorAppend, RefusedOrdersAndAnOrderWithoutLines)
{
    Database &db = t.session().dati;
    const QStringList lines{standard("000456", "00002", QString())};

    db.exec(QStringLiteral("UPDATE testa SET fl3ts = 'T'"));
    aggiungi(lines);
    EXPECT_TRUE(t.shown().join(u'|').contains(
        QStringLiteral("L'ordine 1/2024 è già stato trasmesso: nessuna lettura aggiunta.")))
        << t.shown().join(u'|').toStdString();
    EXPECT_EQ(count(db, QStringLiteral("movimenti")), 7);
    EXPECT_TRUE(t.esiste(dati1));

    t.session().windows().unloadAll();
    db.exec(QStringLiteral("DELETE FROM testa"));
    db.exec(QStringLiteral("DELETE FROM movimenti"));
    t.messages().clear();
    aggiungi(lines); // the year has no order: "Ultimo ordine" names order 0
    EXPECT_TRUE(t.shown().join(u'|').contains(QStringLiteral("non esiste")))
        << t.shown().join(u'|').toStdString();
    EXPECT_EQ(count(db, QStringLiteral("movimenti")), 0);
    EXPECT_TRUE(t.esiste(dati1));

    t.session().windows().unloadAll();
    testdata::testa(db, 2024, 1);
    aggiungi(lines);
    EXPECT_EQ(campo("articoli", 1), QStringLiteral("456"));
    EXPECT_EQ(count(db, QStringLiteral("movimenti")), 1);
}
