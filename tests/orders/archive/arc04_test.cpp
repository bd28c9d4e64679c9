/*
 * Checks how order files from the shops' readers become orders. leggiOrdinePuntoVendita parses the
 * text lines, rigaPuntoVendita completes each with catalogue data, and
 * acquisisciOrdinePuntoVendita joins the two, writes testa and movimenti and deletes the file. The
 * windows arc04 (import) and arc03 (deletion) are then driven through their controls. Tests on
 * Arc04Test share the session, its database and the C:\tarvek folder, so the order of steps within
 * a test matters: a window reads the file list and the next number when it opens.
 */
#include "archive_fixture.h"

#include "orders/archive/arc03.h"
#include "orders/archive/arc03files.h"
#include "orders/archive/arc04.h"
#include "orders/archive/arc04import.h"
#include "orders/catalog.h"
#include "orders/editor/ord02.h"
#include "orders/editor/orderexport.h"
#include "orders/editor/orderlinesmodel.h"
#include "support/controls.h"
#include "support/files_print.h"

#include <optional>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// The parts make exactly 49 characters: "A", the day and month in columns 2-7, two filler
// characters, the customer in 10-14, the site in 15-16 and 33 blanks. There is no year in the
// record; the reader is given it.
QString testata(const QString &data = QStringLiteral("15/03/"),
                const QString &cliente = QStringLiteral("00012"), const QString &sede = QStringLiteral("03"))
{
    return QStringLiteral("A") + data + QStringLiteral("xx") + cliente + sede + QString(33, QLatin1Char(' '));
}

// A line record is one character of type, thirteen of code and five of quantity, 19 in all.
// Nothing is padded here, so the malformed cases can pass fields as they need them.
QString record(const QString &tipo, const QString &codice, const QString &quantita)
{
    return tipo + codice + quantita;
}

const QString eanPasta = QStringLiteral("8001234567890");
const QString eanSenzaArticolo = QStringLiteral("8000000000002");

} // namespace

TEST(Arc04Lettura, GoodAndMalformedFiles)
{
    struct Caso
    {
        const char *nome;
        QStringList righe;
        int righeOrdine; // -1: refused
        const char *errore;
    };
    const QString b1 = record(QStringLiteral("B"), eanPasta, QStringLiteral("00003"));
    // The quantity may be filled with blanks instead of zeros, on both sides of the digit.
    const QString c1 = record(QStringLiteral("C"), QStringLiteral("0000000000501"), QStringLiteral("  2  "));
    const Caso casi[] = {
        {"tre righe B", {testata(), b1, b1, b1}, 3, nullptr},
        {"testata in fondo", {b1, c1, testata()}, 2, nullptr},
        {"riga vuota saltata", {testata(), QString(), b1, QStringLiteral("   ")}, 1, nullptr},
        // Past 49 nothing is read (a whole second record there is two joined: see below).
        {"oltre 49 caratteri",
         {testata() + QStringLiteral("ZZZZ"), b1 + QString(40, QLatin1Char('Z'))},
         1,
         nullptr},
        {"file vuoto", {}, -1, "il file ordX.txt non contiene il record di testata \"A\""},
        {"senza testata", {b1, b1}, -1, "il file ordX.txt non contiene il record di testata \"A\""},
        {"solo testata", {testata()}, -1, "il file ordX.txt non contiene righe d'ordine"},
        {"seconda testata",
         {testata(), b1, testata()},
         -1,
         "file ordX.txt, riga 3: secondo record di testata"},
        {"data impossibile", {testata(QStringLiteral("32/13/"))}, -1, "file ordX.txt, riga 1: la data"},
        {"data vuota", {b1, testata(QStringLiteral("      "))}, -1, "file ordX.txt, riga 2: la data"},
        {"cliente non numerico",
         {testata(QStringLiteral("15/03/"), QStringLiteral("12A45"))},
         -1,
         "file ordX.txt, riga 1: il codice cliente"},
        {"sede vuota",
         {testata(QStringLiteral("15/03/"), QStringLiteral("00012"), QStringLiteral("  "))},
         -1,
         "file ordX.txt, riga 1: il codice sede"},
        {"quantità non numerica",
         {testata(), b1, record(QStringLiteral("B"), eanPasta, QStringLiteral("  x  "))},
         -1,
         "file ordX.txt, riga 3: la quantità"},
        {"riga corta",
         {testata(), QStringLiteral("B8001")},
         -1,
         "file ordX.txt, riga 2: lettura incompleta: la riga finisce prima della colonna 19"},
        {"due righe unite",
         {testata(), b1 + b1},
         -1,
         "file ordX.txt, riga 2: due letture unite senza a capo"},
        {"una cifra sostituita",
         {testata(), b1, record(QStringLiteral("B"), eanPasta, QStringLiteral("000\t3"))},
         -1,
         "file ordX.txt, riga 3: la quantità ha un carattere che non è una cifra"},
        {"una lettera in fondo alla quantità",
         {testata(), b1, record(QStringLiteral("B"), eanPasta, QStringLiteral("0003O"))},
         -1,
         "file ordX.txt, riga 3: la quantità, scritta con gli zeri davanti, non ha una cifra in ogni posto"},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const orders::LetturaPuntoVendita l =
            orders::leggiOrdinePuntoVendita(c.righe, 2024, QStringLiteral("ordX.txt"));
        // A refused file has to come back without any order, not with the lines read up to the
        // fault, and the message has to name the file.
        if (c.righeOrdine < 0) {
            EXPECT_FALSE(l.ordine.has_value());
            EXPECT_TRUE(l.errore.contains(QString::fromUtf8(c.errore))) << l.errore.toStdString();
        } else {
            ASSERT_TRUE(l.ordine.has_value()) << l.errore.toStdString();
            EXPECT_EQ(int(l.ordine->righe.size()), c.righeOrdine);
            EXPECT_EQ(l.ordine->dataor, QDate(2024, 3, 15));
            EXPECT_EQ(l.ordine->cliente, 12);
            EXPECT_EQ(l.ordine->codsede, 3);
        }
    }
}

// Each field holds a value that a read one place to either side of it cannot give: the
// customer's digits all differ and fill its field, and so do the site's after them.
TEST(Arc04Lettura, RecordFieldsByPosition)
{
    // The header comes second and the line record first, so rigaFile is 1. The quantity "12,0 " is
    // whole in value and is accepted, and the 999 behind it shows that reading ends at column 19.
    const orders::LetturaPuntoVendita l = orders::leggiOrdinePuntoVendita(
        {record(QStringLiteral("C"), QStringLiteral("        00501"),
                QStringLiteral("12,0 ") + QStringLiteral("999")),
         testata(QStringLiteral("28/11/"), QStringLiteral("12345"), QStringLiteral("67"))},
        2025, QStringLiteral("ordY"));
    ASSERT_TRUE(l.ordine.has_value()) << l.errore.toStdString();
    EXPECT_EQ(l.ordine->dataor, QDate(2025, 11, 28));
    EXPECT_EQ(l.ordine->cliente, 12345);
    EXPECT_EQ(l.ordine->codsede, 67);
    ASSERT_EQ(l.ordine->righe.size(), 1u);
    EXPECT_EQ(l.ordine->righe[0].tipo, QStringLiteral("C"));
    // The code keeps its leading blanks; turning it into an article number is left to the
    // catalogue lookup.
    EXPECT_EQ(l.ordine->righe[0].codice, QStringLiteral("        00501"));
    EXPECT_DOUBLE_EQ(l.ordine->righe[0].quantita, 12);
    EXPECT_EQ(l.ordine->righe[0].rigaFile, 1);
}

TEST(Arc04Lettura, ProgressStep)
{
    // The step is 1000 divided by the number of lines, rounded. Exact halves go to the even
    // number: 16 gives 62.5 and so 62, 2000 gives 0.5 and so 0. No lines at all gives 0 instead of
    // a division by zero.
    const std::pair<int, int> casi[] = {{1, 1000}, {3, 333}, {6, 167}, {8, 125}, {16, 62}, {2000, 0}, {0, 0}};
    for (const auto &[righe, passo] : casi)
        EXPECT_EQ(orders::passoAvanzamento(righe), passo) << righe;
}

class Arc04Test : public ArchiveTest
{
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        // The description is longer than the 35 characters an order line keeps, and the pack of
        // 12, the price of 0.75 and VAT 4 are the figures the line test computes with.
        articolo(501, QStringLiteral("PASTA DI SEMOLA DI GRANO DURO FORMATO SPAGHETTI"), QStringLiteral("CT"),
                 12, 0.75, 4);
        ean(eanPasta, 501);
        // No article 777 is added here, so this barcode is found but leads nowhere.
        ean(eanSenzaArticolo, 777);
    }

    // Lines are joined with CR LF and none follows the last one, so the reader also meets a final
    // line without an end. A file of the same name is written anew.
    void file(const QString &name, const QStringList &lines)
    {
        ts.scriviFile(QStringLiteral("C:\\tarvek\\") + name, lines.join(QStringLiteral("\r\n")).toLatin1());
    }

    bool esiste(const QString &name) { return ts.esiste(QStringLiteral("C:\\tarvek\\") + name); }
};

TEST_F(Arc04Test, LinesFromTheCatalogueOrNotFound)
{
    struct Caso
    {
        const char *nome;
        QString tipo;
        QString codice;
        qint32 articoli;
        QString unitam;
        double imballo;
        double prezzo;
        double colli;
        double totrig;
        qint32 iva;
        QString descrizione;
    };
    const QString pasta = QStringLiteral("PASTA DI SEMOLA DI GRANO DURO FORMA");
    const QString nonTrovato = QStringLiteral("Articolo non Trovato !!!!!!!");
    const QString zero = QStringLiteral("00");
    // The quantity of 3 counts packs: 3 x 12 gives 36 colli, and 36 x 0.75 gives the line total of
    // 27. An article that cannot be found does not drop the line: it gets code 999999, unit "00",
    // zero amounts and a text that says so.
    const Caso casi[] = {
        {"B trovato", QStringLiteral("B"), eanPasta, 501, QStringLiteral("CT"), 12, 0.75, 36, 27, 4, pasta},
        {"C trovato", QStringLiteral("C"), QStringLiteral("0000000000501"), 501, QStringLiteral("CT"), 12,
         0.75, 36, 27, 4, pasta},
        {"B senza articolo", QStringLiteral("B"), eanSenzaArticolo, 999999, zero, 0, 0, 0, 0, 0, nonTrovato},
        {"B sconosciuto", QStringLiteral("B"), QStringLiteral("1111111111111"), 999999, zero, 0, 0, 0, 0, 0,
         nonTrovato},
        {"C sconosciuto", QStringLiteral("C"), QStringLiteral("        00999"), 999999, zero, 0, 0, 0, 0, 0,
         nonTrovato},
        {"C non numerico", QStringLiteral("C"), QStringLiteral("        ABCDE"), 999999, zero, 0, 0, 0, 0, 0,
         nonTrovato},
    };
    ASSERT_EQ(pasta.size(), 35);
    // One catalogue object serves all the cases, so a line not found must not carry over anything
    // from the found ones before it.
    catalogo::Catalogo catalogo(s.dati);
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        // The braces hold the line in the file, the type, the code and the quantity; the quantity
        // is kept even when the article is not found, as the check on 3 below shows.
        const orders::Line l = orders::rigaPuntoVendita(catalogo, {2, c.tipo, c.codice, 3}, s.today());
        EXPECT_EQ(l.bdator, s.today());
        EXPECT_EQ(l.articoli, c.articoli);
        EXPECT_EQ(l.unitam, c.unitam);
        EXPECT_DOUBLE_EQ(l.imballo, c.imballo);
        EXPECT_EQ(l.prezzo, Currency::fromDouble(c.prezzo));
        EXPECT_DOUBLE_EQ(l.quantita, 3);
        EXPECT_DOUBLE_EQ(l.colli, c.colli);
        EXPECT_EQ(l.totrig, Currency::fromDouble(c.totrig));
        EXPECT_EQ(l.iva, c.iva);
        EXPECT_EQ(l.descrizione, c.descrizione);
        // The code field is the barcode of every line record.
        EXPECT_EQ(l.eanrig, c.codice);
        EXPECT_FALSE(l.bflag3);
    }
}

TEST_F(Arc04Test, ImportWritesOneOrderAndDeletesOnlyItsFile)
{
    // Two orders exist already, and the header stands between the line records, so neither the
    // numbering of the order nor that of its lines can be right by accident.
    testa(2024, 1);
    testa(2024, 2);
    file(QStringLiteral("ORD001.TXT"),
         {record(QStringLiteral("B"), eanPasta, QStringLiteral("00001")), testata(),
          record(QStringLiteral("C"), QStringLiteral("        00501"), QStringLiteral("00002")),
          record(QStringLiteral("B"), QStringLiteral("1111111111111"), QStringLiteral("00003"))});
    file(QStringLiteral("ord002.txt"), {testata()});
    file(QStringLiteral("altro.txt"), {testata()});
    // The header names the site its record's customer and site codes name.
    s.dati.insert(QStringLiteral("sedi"), {{QStringLiteral("codcliente"), 12},
                                           {QStringLiteral("codsede"), 3},
                                           {QStringLiteral("dscsede"), QStringLiteral("PUNTO VENDITA TRE")}});

    // The number proposed at opening (3) was taken by another window in the meantime.
    testa(2024, 3);
    QList<int> progresso;
    const qint32 corrente = s.numero_ordine;
    // The number passed in is only a proposal. As 3 is in use by now, the order has to be written
    // as 4 and the caller has to take the number from the result.
    const orders::AcquisizionePuntoVendita e = orders::acquisisciOrdinePuntoVendita(
        s, QStringLiteral("ORD001.TXT"), {2024, 3}, [&](int v) { progresso << v; });
    EXPECT_TRUE(e.scritto);
    EXPECT_TRUE(e.fileCancellato);
    EXPECT_TRUE(e.messaggio.isEmpty()) << e.messaggio.toStdString();
    EXPECT_EQ(e.numero, 4);
    EXPECT_EQ(e.righe, 3);
    // The step comes from the file's four records, header included: 1000 / 4 is 250. The callback
    // runs once per order line, so the last value is 750 and not 1000.
    EXPECT_EQ(progresso, (QList<int>{250, 500, 750}));

    const auto h = s.dati.first(QStringLiteral("SELECT * FROM testa WHERE anno = 2024 AND numero = 4"));
    ASSERT_TRUE(h.has_value());
    // The customer's name is filled with asterisks here, and the import still goes through with
    // the customer's code from the record.
    EXPECT_EQ(h->value(QStringLiteral("dsccliente")).toString(), QStringLiteral("*************"));
    // The site's text is stored padded to 35 characters.
    EXPECT_EQ(h->value(QStringLiteral("dscsede")).toString(),
              QStringLiteral("PUNTO VENDITA TRE").leftJustified(35));
    EXPECT_EQ(h->value(QStringLiteral("cliente")).toInt(), 12);
    EXPECT_EQ(h->value(QStringLiteral("codsede")).toInt(), 3);
    EXPECT_EQ(h->value(QStringLiteral("codlis")).toString(), QStringLiteral("07"));
    EXPECT_EQ(h->value(QStringLiteral("fl3ts")).toString(), QStringLiteral("I"));
    EXPECT_TRUE(h->value(QStringLiteral("dataor")).toString().startsWith(QStringLiteral("2024-03-15")));

    QSqlQuery q = s.dati.exec(
        QStringLiteral("SELECT bns, articoli, quantita FROM movimenti WHERE bannoc = 2024 AND bnumer = 4 "
                       "ORDER BY bns"));
    QList<QList<int>> righe;
    while (q.next())
        righe << QList<int>{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt()};
    // Lines are numbered from 1 in file order, and the header in between takes no number. The
    // unknown barcode is written as a line too, under 999999.
    EXPECT_EQ(righe, (QList<QList<int>>{{1, 501, 1}, {2, 501, 2}, {3, 999999, 3}}));

    // What the window hands over to the editor; the routine itself leaves the current order alone.
    EXPECT_EQ(e.anno, 2024);
    EXPECT_EQ(e.dataOrdine, QStringLiteral("15/03/2024"));
    EXPECT_EQ(e.cliente, 12);
    EXPECT_EQ(e.sede, 3);
    EXPECT_EQ(s.numero_ordine, corrente);

    EXPECT_FALSE(esiste(QStringLiteral("ORD001.TXT")));
    EXPECT_TRUE(esiste(QStringLiteral("ord002.txt")));
    EXPECT_TRUE(esiste(QStringLiteral("altro.txt")));
}

TEST_F(Arc04Test, RefusedOrFailedImportWritesNothingAndKeepsTheFile)
{
    const QString b = record(QStringLiteral("B"), eanPasta, QStringLiteral("00001"));
    struct Caso
    {
        const char *nome;
        QString file;
        QStringList righe;
        bool blocca; // the line writing fails
        const char *messaggio;
        bool tenuto = false; // another program holds the database's write
    };
    // Each case stops at another stage: in reading the text, in the middle of writing, or before
    // writing because the database is held. The outcome has to be the same: empty tables and the
    // file still in place.
    const Caso casi[] = {
        {"malformato",
         QStringLiteral("ordA.txt"),
         {testata(), b, QStringLiteral("B800")},
         false,
         "file ordA.txt, riga 3"},
        {"senza testata", QStringLiteral("ordB.txt"), {b, b}, false, "ordB.txt"},
        {"scrittura fallita", QStringLiteral("ordC.txt"), {testata(), b, b}, true, "ordC.txt"},
        // Nothing is taken: the database, not the file, is the cause.
        {"database tenuto da un altro programma",
         QStringLiteral("ordD.txt"),
         {testata(), b},
         false,
         "Ordine non acquisito: il database è occupato da un altro programma",
         true},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        file(c.file, c.righe);
        // The trigger lets the first line in and fails on the second, so the header and one line
        // are already written when the error comes and have to be rolled back. It stays for the
        // cases after it, which is harmless to the last one with its single line.
        if (c.blocca)
            s.dati.exec(QStringLiteral("CREATE TRIGGER blocca BEFORE INSERT ON movimenti WHEN NEW.bns = 2 "
                                       "BEGIN SELECT RAISE(ABORT, 'bloccato'); END"));
        // This second connection is declared before the transaction on it, so that the transaction
        // ends first when both go out of scope.
        Database altro;
        std::optional<Transaction> tenuta;
        if (c.tenuto) {
            ASSERT_TRUE(altro.open(s.dati.path()));
            tenuta.emplace(altro);
        }
        const orders::AcquisizionePuntoVendita e = orders::acquisisciOrdinePuntoVendita(s, c.file, {2024, 1});
        // The lock is released before the checks, so the counts below are read from a database
        // nobody holds.
        tenuta.reset();
        EXPECT_FALSE(e.scritto);
        EXPECT_FALSE(e.fileCancellato);
        EXPECT_TRUE(e.messaggio.contains(QString::fromUtf8(c.messaggio))) << e.messaggio.toStdString();
        // With the database busy, a message about a file that cannot be moved would send the user
        // after the wrong cause.
        EXPECT_FALSE(e.messaggio.contains(QStringLiteral("non si può spostare")))
            << e.messaggio.toStdString();
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM testa")), 0);
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM movimenti")), 0);
        EXPECT_TRUE(esiste(c.file));
    }
}

TEST_F(Arc04Test, OnlyOrderFilesOfTheDataFolderAreTouched)
{
    // The name decides: it must begin with "ord" in upper or lower case, with whatever extension
    // or none. "xord.txt" has the letters in the wrong place, and the last file lies outside the
    // data folder.
    file(QStringLiteral("ORD1.txt"), {QStringLiteral("x")});
    file(QStringLiteral("ord2"), {QStringLiteral("x")});
    file(QStringLiteral("Ordine.x"), {QStringLiteral("x")});
    file(QStringLiteral("altro.txt"), {QStringLiteral("x")});
    file(QStringLiteral("xord.txt"), {QStringLiteral("x")});
    ts.scriviFile(QStringLiteral("C:\\ord9.txt"));

    EXPECT_EQ(orders::elencoFileOrdini(s.rootMap(), s.unita_disco),
              (QStringList{QStringLiteral("ORD1.txt"), QStringLiteral("ord2"), QStringLiteral("Ordine.x")}));

    // The names that were not deleted come back. One refused name does not stop the others:
    // ORD1.txt is gone although the two after it are refused, one for its beginning and one for
    // its path.
    const QStringList failed = orders::eliminaFileOrdini(
        s.rootMap(), s.unita_disco,
        {QStringLiteral("ORD1.txt"), QStringLiteral("altro.txt"), QStringLiteral("../ord9.txt")});
    EXPECT_EQ(failed, (QStringList{QStringLiteral("altro.txt"), QStringLiteral("../ord9.txt")}));
    EXPECT_FALSE(esiste(QStringLiteral("ORD1.txt")));
    EXPECT_TRUE(esiste(QStringLiteral("altro.txt")));
    EXPECT_TRUE(ts.esiste(QStringLiteral("C:\\ord9.txt")));

    // A name from outside the list is never imported.
    const orders::AcquisizionePuntoVendita e =
        orders::acquisisciOrdinePuntoVendita(s, QStringLiteral("altro.txt"), {2024, 1});
    EXPECT_FALSE(e.scritto);
    EXPECT_TRUE(esiste(QStringLiteral("altro.txt")));
}

TEST_F(Arc04Test, Arc03DeletesEveryOrderFileOnlyOnYes)
{
    file(QStringLiteral("ORD1.txt"), {QStringLiteral("x")});
    file(QStringLiteral("ord2"), {QStringLiteral("x")});
    file(QStringLiteral("altro.txt"), {QStringLiteral("x")});
    // The files are created before the window, whose list is expected to be filled from the start.
    arc03 w(s);
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Controllo ordini"));
    auto *list = w.findChild<QListWidget *>(QStringLiteral("File1"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 2);

    // The answer has to be queued before the click, because the message comes up during it.
    ts.messages().script(msg::Answer::No);
    controls::click(w, "Command1");
    ASSERT_EQ(ts.messages().shown().size(), 1u);
    const Message m = ts.messages().shown().back();
    EXPECT_EQ(m.text,
              QStringLiteral("Attenzione  !!  Sei sicuro di voler Cancellare gli ordini da trasmettere ?"));
    EXPECT_EQ(m.title, QStringLiteral("Cancellazione Ordine"));
    EXPECT_EQ(m.icon, msg::Icon::Critical);
    EXPECT_EQ(m.defaultButton, msg::Answer::No);
    EXPECT_TRUE(esiste(QStringLiteral("ORD1.txt")));

    ts.messages().script(msg::Answer::Yes);
    controls::click(w, "Command1");
    EXPECT_FALSE(esiste(QStringLiteral("ORD1.txt")));
    EXPECT_FALSE(esiste(QStringLiteral("ord2")));
    EXPECT_TRUE(esiste(QStringLiteral("altro.txt")));
    EXPECT_EQ(list->count(), 0);

    // With the list empty no question is asked, only the notice is shown, so no answer is queued
    // here.
    ts.messages().clear();
    controls::click(w, "Command1");
    EXPECT_EQ(ts.shown(), QStringList{QStringLiteral("Nessun ordine da cancellare.")});
}

TEST_F(Arc04Test, Arc04WindowImportsTheChosenFileAndOpensTheEditor)
{
    bool editorAperto = false;
    // A plain widget stands in for the editor, so the test shows that the import opens "ord02"
    // without depending on what the editor does.
    s.windows().registerFactory(QStringLiteral("ord02"), [&] {
        editorAperto = true;
        return new QWidget;
    });
    file(QStringLiteral("ordPV.txt"),
         {testata(), record(QStringLiteral("B"), eanPasta, QStringLiteral("00004"))});

    auto *w = new arc04(s);
    s.windows().adopt(QStringLiteral("arc04"), w);
    w->show();
    // With no orders in the year the last number reads 0 and the proposed one 1.
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("annow"))->text(), QStringLiteral("2024"));
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("numulw"))->text(), QStringLiteral("0"));
    EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("numerow"))->text(), QStringLiteral("1"));

    // Clicked with no file chosen, the button must only ask for a choice; the empty testa shows
    // that nothing was taken from the list on its own.
    controls::click(*w, "Command1");
    EXPECT_EQ(ts.shown(), QStringList{QStringLiteral("Selezionare un ordine dall'elenco.")});
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM testa")), 0);

    // Choosing the entry shows its full path as the shop's drive has it, not the local one of the
    // test.
    controls::clickEntry(*w, "File1", QStringLiteral("ordPV.txt"));
    EXPECT_EQ(w->fileIngresso(), QStringLiteral("C:\\tarvek\\ordPV.txt"));
    controls::click(*w, "Command1");
    EXPECT_EQ(numeri(2024), QList<int>{1});
    // The order written is handed over to the editor.
    EXPECT_EQ(s.anno_ordine, 2024);
    EXPECT_EQ(s.numero_ordine, 1);
    EXPECT_FALSE(esiste(QStringLiteral("ordPV.txt")));
    EXPECT_TRUE(editorAperto);
    EXPECT_TRUE(s.windows().isOpen(QStringLiteral("ord02")));
    s.windows().unloadAll();
}

// A quantity with a fraction, with a comma or a point, is never stored cut or rounded: the window
// refuses the file listing every such line, writes nothing and leaves the file to be corrected.
TEST_F(Arc04Test, Arc04WindowRefusesAQuantityWithAFractionAndKeepsTheFile)
{
    for (const char *quantita : {"002,5", "002.5"}) {
        SCOPED_TRACE(quantita);
        ts.messages().clear();
        file(QStringLiteral("ordPV.txt"),
             {testata(), record(QStringLiteral("B"), eanPasta, QStringLiteral("00004")),
              record(QStringLiteral("C"), QStringLiteral("0000000000501"), QString::fromLatin1(quantita)),
              record(QStringLiteral("B"), eanPasta, QStringLiteral(" 0,5 "))});
        // A new window for each turn: the file list and the messages start again, and unloadAll at
        // the end closes it before the next one is adopted under the same name.
        auto *w = new arc04(s);
        s.windows().adopt(QStringLiteral("arc04"), w);
        w->show();
        controls::clickEntry(*w, "File1", QStringLiteral("ordPV.txt"));
        controls::click(*w, "Command1");
        EXPECT_EQ(ts.shown(),
                  QStringList{QStringLiteral("Ordine non acquisito: il file ordPV.txt ha righe con una "
                                             "quantità non intera (una quantità va scritta senza "
                                             "decimali):\nriga 3: 0000000000501 quantità %1\n"
                                             "riga 4: 8001234567890 quantità 0,5")
                                  .arg(QString::fromLatin1(quantita))});
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM testa")), 0);
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM movimenti")), 0);
        EXPECT_TRUE(esiste(QStringLiteral("ordPV.txt")));
        // The import can be tried again once the file is corrected.
        EXPECT_TRUE(w->findChild<QPushButton *>(QStringLiteral("Command1"))->isVisible());
        s.windows().unloadAll();
    }
}

TEST_F(Arc04Test, Arc04WindowShowsTheNextNumberOfTheYear)
{
    // The order of 2023 has the higher number but must not count: numbering starts again each
    // year, so 2024 goes on from 7 to 8.
    testa(2024, 7);
    testa(2023, 40);
    const OrderKey corrente = s.chiave();
    arc04 w(s);
    EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("numulw"))->text(), QStringLiteral("7"));
    EXPECT_EQ(w.findChild<QLineEdit *>(QStringLiteral("numerow"))->text(), QStringLiteral("8"));
    // The proposed number is the window's own: the current order is not moved by opening it.
    EXPECT_EQ(s.chiave(), corrente);
}

// The window opened on 31 December shows last year's next number; run after midnight, the import
// writes order 1 of the new year, never the old proposal under the new year. Run the same day, the
// proposal stands.
TEST_F(Arc04Test, Arc04WindowRunAfterMidnightOfNewYearsEveWritesTheNewYearsFirstOrder)
{
    // The first date is the clock when the window opens, the second when the import runs, and the
    // last member is the key the order must end up with.
    const struct
    {
        const char *caso;
        QDateTime aperta, eseguita;
        OrderKey scritto;
    } casi[] = {
        {"dopo mezzanotte",
         {QDate(2025, 12, 31), QTime(23, 58)},
         {QDate(2026, 1, 1), QTime(0, 2)},
         {2026, 1}},
        {"stesso giorno",
         {QDate(2025, 12, 31), QTime(23, 58)},
         {QDate(2025, 12, 31), QTime(23, 59)},
         {2025, 3}},
    };
    s.windows().registerFactory(QStringLiteral("ord02"), [] { return new QWidget; });
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        // Both cases start from the same two orders of 2025; without this the order written by the
        // first case could change the number the second one expects.
        s.dati.remove(QStringLiteral("testa"), QString());
        s.dati.remove(QStringLiteral("movimenti"), QString());
        testa(2025, 1);
        testa(2025, 2);
        file(QStringLiteral("ordPV.txt"),
             {testata(), record(QStringLiteral("B"), eanPasta, QStringLiteral("00004"))});
        QDateTime adesso = c.aperta;
        // The clock reads the variable by reference, so assigning to adesso later moves the
        // session's time while the window is open.
        s.setClock([&adesso] { return adesso; });
        auto *w = new arc04(s);
        s.windows().adopt(QStringLiteral("arc04"), w);
        w->show();
        // Checked before the time is moved: the proposal of 3 for 2025 has to be on display, or
        // the case after midnight would prove nothing.
        EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("annow"))->text(), QStringLiteral("2025"));
        EXPECT_EQ(w->findChild<QLineEdit *>(QStringLiteral("numerow"))->text(), QStringLiteral("3"));
        adesso = c.eseguita;
        controls::clickEntry(*w, "File1", QStringLiteral("ordPV.txt"));
        controls::click(*w, "Command1");
        EXPECT_EQ(s.chiave(), c.scritto) << ts.shown().join('|').toStdString();
        // In 2025 the new order joins the two that were there; in 2026 it is alone.
        EXPECT_EQ(numeri(c.scritto.anno).size(), c.scritto.anno == 2025 ? 3 : 1);
        EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE bannoc = ? AND bnumer = ?"),
                        {c.scritto.anno, c.scritto.numero}),
                  1);
        // The order's date is of the year it went into.
        EXPECT_TRUE(s.dati
                        .scalar(QStringLiteral("SELECT dataor FROM testa WHERE anno = ? AND numero = ?"),
                                {c.scritto.anno, c.scritto.numero})
                        .toString()
                        .startsWith(QString::number(c.scritto.anno)));
        s.windows().unloadAll();
    }
}

TEST_F(Arc04Test, ListingNamesAreNeverMappedAgainAsPaths)
{
    // On this file system "\\" and ".." are plain characters of a name.
    ts.scriviFile(QStringLiteral("C:\\shop\\keep.txt"), "da tenere");
    // Read as a path once more, this would lead from C:\tarvek\ordX two levels up and down to
    // C:\shop\keep.txt, a file outside the data folder, although it begins with "ord" like an
    // order file.
    const QString trap = QStringLiteral("ordX\\..\\..\\shop\\keep.txt");
    {
        // The local folder and the name are joined by hand, because sending the whole through the
        // mapping would turn the backslashes into folders. The content is a valid order, so a
        // refusal can only be due to the name.
        QFile f(ts.local(QStringLiteral("C:\\tarvek")) + u'/' + trap);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(testata().toLatin1() + "\r\n" +
                record(QStringLiteral("B"), eanPasta, QStringLiteral("00001")).toLatin1());
    }
    EXPECT_FALSE(orders::elencoFileOrdini(s.rootMap(), s.unita_disco).contains(trap));
    const orders::AcquisizionePuntoVendita e = orders::acquisisciOrdinePuntoVendita(s, trap, {2024, 1});
    EXPECT_FALSE(e.scritto);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM testa")), 0);
    EXPECT_TRUE(ts.esiste(QStringLiteral("C:\\shop\\keep.txt")));
    // The deletion reports the name as not deleted, and the file it would point to has to survive
    // both calls.
    EXPECT_TRUE(orders::eliminaFileOrdini(s.rootMap(), s.unita_disco, {trap}).contains(trap));
    EXPECT_TRUE(ts.esiste(QStringLiteral("C:\\shop\\keep.txt")));
}

TEST_F(Arc04Test, AFileWrittenUnderTheNameDuringTheImportWaitsForTheNext)
{
    const QString b = record(QStringLiteral("B"), eanPasta, QStringLiteral("00001"));
    file(QStringLiteral("ord1.txt"), {testata(), b, b});
    bool scritto = false;
    // The callback plays another program that delivers a new file while the lines are being
    // written. It does so on the first call only, so the new file is not rewritten for the second
    // line.
    const orders::AcquisizionePuntoVendita e =
        orders::acquisisciOrdinePuntoVendita(s, QStringLiteral("ord1.txt"), {2024, 1}, [&](int) {
            if (!scritto)
                file(QStringLiteral("ord1.txt"), {testata(QStringLiteral("16/03/")), b});
            scritto = true;
        });
    ASSERT_TRUE(e.scritto) << e.messaggio.toStdString();
    // This refers to the file that was read. Deleting by name at the end would have removed the
    // new one instead and lost its order.
    EXPECT_TRUE(e.fileCancellato);
    // Both lines come from the first file; the new one has a single line, which brings the total
    // to 3 after the second import.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM movimenti")), 2);
    // The new file is there, whole, and the next take-over imports it (once).
    EXPECT_EQ(orders::elencoFileOrdini(s.rootMap(), s.unita_disco), QStringList{QStringLiteral("ord1.txt")});
    const orders::AcquisizionePuntoVendita next =
        orders::acquisisciOrdinePuntoVendita(s, QStringLiteral("ord1.txt"), {2024, 2});
    ASSERT_TRUE(next.scritto) << next.messaggio.toStdString();
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM movimenti")), 3);
    EXPECT_TRUE(orders::elencoFileOrdini(s.rootMap(), s.unita_disco).isEmpty());
}

TEST_F(Arc04Test, MoreLinesThanAnOrderCanNumberAreRefusedCleanly)
{
    const QString b = record(QStringLiteral("B"), eanPasta, QStringLiteral("00001"));
    // Together with the header the file has 32769 lines, one more than the message allows.
    QStringList righe(32768, b);
    righe.prepend(testata());
    file(QStringLiteral("ordGrande.txt"), righe);
    const orders::AcquisizionePuntoVendita e =
        orders::acquisisciOrdinePuntoVendita(s, QStringLiteral("ordGrande.txt"), {2024, 1});
    EXPECT_FALSE(e.scritto);
    // Refused as any reading file past what an order holds.
    EXPECT_TRUE(e.messaggio.contains(QStringLiteral("ordGrande.txt ha più di 32.768 righe")))
        << e.messaggio.toStdString();
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM testa")), 0);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM movimenti")), 0);
    EXPECT_TRUE(esiste(QStringLiteral("ordGrande.txt")));

    // One line fewer is an order.
    righe.removeLast();
    file(QStringLiteral("ordGrande.txt"), righe);
    EXPECT_TRUE(orders::acquisisciOrdinePuntoVendita(s, QStringLiteral("ordGrande.txt"), {2024, 1}).scritto);
    EXPECT_EQ(conta(QStringLiteral("SELECT MIN(bns) FROM movimenti")), 1);
    EXPECT_EQ(conta(QStringLiteral("SELECT MAX(bns) FROM movimenti")), 32767);
}

TEST_F(Arc04Test, ImportWhileTheEditorShowsAnotherOrderReloadsIt)
{
    // The real editor is registered here, unlike in the window tests above, since its reloading is
    // what is checked.
    registerOrd02(s.windows(), s);
    testa(2024, 1);
    s.dati.exec(
        QStringLiteral("INSERT INTO movimenti (bannoc, bnumer, bns, descrizione, quantita, unitam) "
                       "VALUES (2024, 1, 1, 'ORDINE A', 1, 'CT'), (2024, 1, 2, 'ORDINE A', 1, 'CT')"));
    // The order must be current before the editor is shown, as that is the order it loads; the two
    // rows confirm it did.
    s.orderHandOver().makeCurrent(2024, 1, s.data_ordine);
    s.codice_cliente = 1;
    auto *editor = qobject_cast<ord02 *>(s.windows().show(QStringLiteral("ord02")));
    ASSERT_TRUE(editor);
    ASSERT_EQ(editor->righe()->rowCount(), 2);

    file(QStringLiteral("ordPV.txt"),
         {testata(), record(QStringLiteral("B"), eanPasta, QStringLiteral("00004"))});
    auto *w = new arc04(s);
    s.windows().adopt(QStringLiteral("arc04"), w);
    w->show();
    controls::clickEntry(*w, "File1", QStringLiteral("ordPV.txt"));
    controls::click(*w, "Command1");
    // The editor already open is used again, not a second one, so the pointer stays valid and the
    // checks below see its new content.
    EXPECT_EQ(s.windows().find<ord02>(QStringLiteral("ord02")), editor);
    EXPECT_EQ(s.numero_ordine, 2);
    EXPECT_EQ(editor->findChild<QLineEdit *>(QStringLiteral("numerw"))->text(), QStringLiteral("2"));
    // Order 1 had two lines and the new one has one, so rows left over from the old order would
    // show here.
    ASSERT_EQ(editor->righe()->rowCount(), 1);
    EXPECT_EQ(editor->righe()->cellText(0, OrderLinesModel::Descrizione).left(5), QStringLiteral("PASTA"));
    // The number and date used for printing must follow the new order too, or a print from the
    // editor would still refer to order 1.
    EXPECT_EQ(s.numero_stampa, 2);
    EXPECT_EQ(s.data_stampa, s.data_ordine);
    EXPECT_FALSE(s.data_stampa.trimmed().isEmpty());
    s.windows().unloadAll();
}

// The documents the program keeps in the data folder (the editor's PDF, the order workbook, the
// sending's PDF) begin with "ord" too but are no order files: neither window lists them, and
// "Elimina tutti" leaves them, while the order files beside them are listed and deleted.
TEST_F(Arc04Test, TheProgramsOwnDocumentsAreNoOrderFiles)
{
    // The data folder and the printer are set before the editor opens and prints, so its PDF ends
    // up beside the order files.
    s.cartella_dati = QStringLiteral("\\tarvek\\");
    s.stampante_predefinita = QStringLiteral("PDFCreator");
    registerOrd02(s.windows(), s);
    testa(2024, 1);
    riga(2024, 1, 1);
    s.orderHandOver().makeCurrent(2024, 1, s.data_ordine);
    s.codice_cliente = 44;
    QWidget *editor = s.windows().show(QStringLiteral("ord02"));
    ASSERT_TRUE(editor);
    // "Stampa" on the PDF printer: the editor's PDF in the data folder.
    QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("Command4")), Qt::LeftButton);
    s.windows().unloadAll();
    const QDir cartella(ts.local(QStringLiteral("C:\\tarvek")));
    // The PDF's name is read from the disk and not assumed. This has to happen before ORDINE.PDF
    // is written below, since the filter ignores case and would count that one as well.
    const QStringList documenti = cartella.entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(documenti.size(), 1) << ts.shown().join(u'|').toStdString();
    ts.scriviFile(orders::percorsoFoglioOrdine(s), "\xD0\xCF\x11\xE0");
    ts.scriviFile(QStringLiteral("C:\\tarvek\\ORDINE.PDF"), "%PDF-1.4");
    // Printing may have shown messages; they are cleared so that the count at the end covers the
    // deletion alone.
    ts.messages().clear();

    // The content is no order at all and the file is still expected in both lists: listing goes by
    // name and leaves judging the content to the import.
    file(QStringLiteral("ORD000123202403051030000001.TXT"), {QStringLiteral("x")});
    file(QStringLiteral("ordPV.txt"),
         {testata(), record(QStringLiteral("B"), eanPasta, QStringLiteral("00004"))});
    const QStringList ordini = {QStringLiteral("ORD000123202403051030000001.TXT"),
                                QStringLiteral("ordPV.txt")};
    // Works for both windows, since each calls its list File1. A missing list gives no names,
    // which the comparisons with ordini would show as a failure.
    const auto elenco = [](QWidget &w) {
        QStringList names;
        auto *list = w.findChild<QListWidget *>(QStringLiteral("File1"));
        for (int i = 0; list && i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    };

    arc04 acquisizione(s);
    EXPECT_EQ(elenco(acquisizione), ordini);

    arc03 controllo(s);
    EXPECT_EQ(elenco(controllo), ordini);
    // One Yes covers the whole deletion: the single message counted at the end is this question,
    // with no report of files that could not be deleted.
    ts.messages().script(msg::Answer::Yes);
    QTest::mouseClick(controllo.findChild<QPushButton *>(QStringLiteral("Command1")), Qt::LeftButton);
    EXPECT_TRUE(elenco(controllo).isEmpty());
    for (const QString &name : ordini)
        EXPECT_FALSE(esiste(name)) << name.toStdString();
    for (const QString &name :
         documenti + QStringList{QStringLiteral("ordine.xls"), QStringLiteral("ORDINE.PDF")})
        EXPECT_TRUE(esiste(name)) << name.toStdString();
    EXPECT_EQ(ts.shown().size(), 1);
}
