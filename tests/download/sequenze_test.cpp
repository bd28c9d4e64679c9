#include "app/windowcatalog.h"
#include "catalogue/art06b.h"
#include "catalogue/art06blogic.h"
#include "ftp_support.h"
#include "listino_support.h"
#include "orders/dainviare.h"
#include "orders/editor/orderlinesmodel.h"
#include "orders/lists/art07.h"
#include "orders/lists/art07logic.h"
#include "platform/ui/sqlgridmodel.h"
#include "platform/vb/format.h"
#include "promotions/offerte.h"
#include "promotions/promo_fixture.h"
#include "sending/windows/finestrainvio.h"
#include "spreadsheets/foglio_support.h"
#include "support/controls.h"
#include "support/files_print.h"
#include "support/testdata.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTabWidget>
#include <QTest>

// The catalogue changing under the windows and the orders, run as a shop runs it: lists imported
// from the update window the main window opens (by download from the loopback server and by hand),
// quantities typed in the open lists, barcodes scanned in quick entry, an order file built.

using namespace ftptest;
using namespace listinotest;

namespace {

// The offers records of the promotions' tests.
struct Offerte : PromoTest
{
    using PromoTest::offerta;
};

class SequenzeTest : public FtpDownloadTest
{
protected:
    void SetUp() override
    {
        FtpDownloadTest::SetUp();
        Session &s = t.session();
        s.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(10, 30)); });
        // The shop as the main window reads it: list "01", customer code 123, the article list
        // as the editor's list, and the conversion table applied to prices.
        t.inserisciNegozio({{QStringLiteral("listino"), QStringLiteral("01")},
                            {QStringLiteral("codfat"), QStringLiteral("123")},
                            {QStringLiteral("dsccliente"), QStringLiteral("BOTTEGA DI PROVA")},
                            {QStringLiteral("arro"), 1},
                            {QStringLiteral("applicatabella"), 1}});
        app::registerWindows(s);
        main = s.windows().show(QStringLiteral("Main"));
        ASSERT_NE(main, nullptr);
        s.applica_tabella = 1;
        s.modo_ricerca = 1;
        s.ricarico_sede = 0;
        testdata::testa(s.dati, 2024, 1,
                        {{QStringLiteral("dataor"), QStringLiteral("2024-03-05 00:00:00")},
                         {QStringLiteral("fl3ts"), QStringLiteral("I")},
                         {QStringLiteral("codlis"), QStringLiteral("01")}});
        s.orderHandOver().makeCurrent(2024, 1, QStringLiteral("05/03/2024"));
        t.messages().clear(); // the main window's notice of the shop fields left empty
    }
    void TearDown() override
    {
        t.session().windows().unloadAll();
        // The windows unloaded during the test (quick entry after each scan) go with the session,
        // not in a later test's event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The list file of a download or of a hand import: one record a line, CR/LF.
    static QByteArray listino(const QList<Articolo> &articoli)
    {
        QString testo;
        for (const Articolo &a : articoli)
            testo += riga(a) + QStringLiteral("\r\n");
        return textfile::toCp1252(testo);
    }
    static Articolo art(int codice, const char *prezzo, const char *ean, const char *imballo = "006")
    {
        Articolo a = articolo(codice, QString::fromLatin1(prezzo), QString::fromLatin1(ean));
        a.imballo = QString::fromLatin1(imballo);
        return a;
    }

    // "Agg.Listino Via Internet" on the main window, then a button of the update window; the
    // window is closed again (one OK run per opening).
    void aggiorna(const char *bottone)
    {
        controls::click(*main, "Command7");
        QWidget *w = t.session().windows().find<QWidget>(QStringLiteral("TrxLis"));
        ASSERT_NE(w, nullptr);
        controls::click(*w, bottone);
        t.session().windows().unload(QStringLiteral("TrxLis"));
    }
    void manuale(const QList<Articolo> &articoli)
    {
        t.scriviFile(QStringLiteral("C:\\tarvek\\listarvek.txt"), listino(articoli));
        aggiorna("Command2");
    }

    // Quick entry from the editor: a barcode, Enter, and a quantity on the keypad (in cartons);
    // without a key, 2 typed in the quantity box and Enter (in the article's own unit).
    void scansiona(const QString &ean, const char *tasto = "tasto2")
    {
        Session &s = t.session();
        QWidget *editor = s.windows().show(QStringLiteral("ord02"));
        ASSERT_NE(editor, nullptr);
        controls::click(*editor, "Command5");
        QWidget *veloce = s.windows().find<QWidget>(QStringLiteral("Ord01"));
        ASSERT_NE(veloce, nullptr);
        controls::click(*veloce, "zado");
        controls::type(*veloce, "codarw", ean);
        QTest::keyClick(veloce->findChild<QLineEdit *>(QStringLiteral("codarw")), Qt::Key_Return);
        const bool trovato = t.messages().shown().empty();
        if (trovato && tasto) {
            controls::click(*veloce, tasto);
        } else if (trovato) {
            controls::type(*veloce, "colliw", QStringLiteral("2"));
            QTest::keyClick(veloce->findChild<QLineEdit *>(QStringLiteral("colliw")), Qt::Key_Return);
        }
        s.windows().unload(QStringLiteral("Ord01"));
    }

    // The order's lines: "article|quantity|price|pack".
    QStringList righe(qint32 numero = 1)
    {
        QStringList out;
        QSqlQuery q = t.session().dati.exec(
            QStringLiteral("SELECT articoli, quantita, prezzo, imballo FROM movimenti WHERE bannoc = 2024 "
                           "AND bnumer = ? ORDER BY bns"),
            {numero});
        while (q.next())
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toDouble())
                       .arg(q.value(2).toDouble())
                       .arg(q.value(3).toDouble());
        return out;
    }

    // The offers file of one promotion: article, barcode and cost in thousandths of each offer.
    struct Offerta
    {
        qint32 codice;
        qint64 ean;
        qint64 costo;
    };
    static QByteArray offerte(const QList<Offerta> &righe)
    {
        QString testo;
        for (const Offerta &o : righe)
            testo += promozioni::scriviOfferta(Offerte::offerta(2024, 31, o.codice, o.ean, o.costo)) +
                     QStringLiteral("\r\n");
        return textfile::toCp1252(testo);
    }
    // A download with archives from the loopback server: the list, the participation file and
    // the offers.
    void scaricaConOfferte(const QList<Articolo> &articoli, const QByteArray &offerteFile)
    {
        Session &s = t.session();
        s.tipo_scarico = QStringLiteral("R");
        t.inserisciNegozio({{QStringLiteral("listino"), QStringLiteral("01")},
                            {QStringLiteral("codfat"), QStringLiteral("123")},
                            {QStringLiteral("tiposcarico"), QStringLiteral("R")},
                            {QStringLiteral("arro"), 1}});
        remoto(QStringLiteral("tarvek.it/listarvek.rar"),
               archivio({{QStringLiteral("listarvek.txt"), listino(articoli)}}));
        remoto(QStringLiteral("tarvek.it/darurazavev.rar"),
               archivio({{QStringLiteral("darurazavev.txt"), "202400031000123S\r\n"}}));
        remoto(QStringLiteral("tarvek.it/voriradura.rar"),
               archivio({{QStringLiteral("voriradura.txt"), offerteFile}}));
        aggiorna("Cmd_ric");
    }

    // The price list from the main window and the article list from the editor, both open.
    std::pair<art06b *, art07 *> apriListe()
    {
        Session &s = t.session();
        controls::click(*main, "Command9");
        QWidget *editor = s.windows().show(QStringLiteral("ord02"));
        EXPECT_NE(editor, nullptr);
        if (editor)
            controls::click(*editor, "Command1");
        return {s.windows().find<art06b>(QStringLiteral("art06b")),
                s.windows().find<art07>(QStringLiteral("art07"))};
    }
    // A quantity typed in the "Colli" cell of an article's row, in either list.
    void digita(art06b &lista, qint32 codice, const QString &quantita)
    {
        using namespace catalogue::listino;
        controls::clickCell(*lista.flex1(), rigaDi(lista.griglia(), ColCodice, codice), ColColli);
        controls::type(lista, "quanw", quantita);
    }
    void digita(art07 &lista, qint32 codice, const QString &quantita)
    {
        using namespace orders::articoli;
        controls::clickCell(*lista.flex1(), rigaDi(lista.griglia(), ColCodice, codice), ColColli);
        controls::type(lista, "quanw", quantita);
    }
    // The "Colli" cell of an article in both lists, "price list|article list" ("-" when not listed).
    QString colliMostrati(art06b &prezzi, art07 &articoli, qint32 codice)
    {
        const int p = rigaDi(prezzi.griglia(), catalogue::listino::ColCodice, codice);
        const int a = rigaDi(articoli.griglia(), orders::articoli::ColCodice, codice);
        return (p < 0 ? QStringLiteral("-") : prezzi.griglia()->text(p, catalogue::listino::ColColli)) +
               u'|' + (a < 0 ? QStringLiteral("-") : articoli.griglia()->text(a, orders::articoli::ColColli));
    }

    // The row of an article in a grid, or -1.
    static int rigaDi(ui::SqlGridModel *g, int colonnaCodice, qint32 codice)
    {
        g->fetchAll();
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->value(r, colonnaCodice).toInt() == codice)
                return r;
        return -1;
    }

    QWidget *main = nullptr;
};

} // namespace

// B's record is refused (its pack is no number) while the list gives B's barcode to D: the barcode
// goes to D, B keeps its other barcode, and a scan of each finds its own article.
TEST_F(SequenzeTest, ABarcodeMovedAwayFromARefusedRecordFollowsTheList)
{
    Session &s = t.session();
    manuale({art(2, "0030000", "8000000000044"), art(4, "0050000", "8000000000051")});
    // A barcode the shop hooked to B by hand.
    testdata::ean(s.dati, QStringLiteral("8000000000099"), 2);

    Articolo rotto = art(2, "0030000", "8000000000020", "x1z");
    manuale({rotto, art(4, "0050000", "8000000000044")});
    ASSERT_EQ(t.shown(), QStringList{QStringLiteral("1 riga ignorata: riga 1 (imballo non numerico)")});
    t.messages().clear();

    scansiona(QStringLiteral("8000000000044"));
    scansiona(QStringLiteral("8000000000099"));
    EXPECT_TRUE(t.shown().isEmpty()) << qPrintable(t.shown().join(u'\n'));
    EXPECT_EQ(righe(), QStringList({"4|2|5|6", "2|2|3|6"}));
}

// "Manuale" from the main window while the price list (main window) and the article list (editor)
// are open with quantities typed: both lists show the new catalogue, the quantity on the re-priced
// article stays, the one on the removed article is named, and the order gets what the list showed.
TEST_F(SequenzeTest, AListImportedUnderTheOpenListsKeepsWhatTheClerkSees)
{
    Session &s = t.session();
    manuale({art(1, "0075000", "8000000000013"), art(3, "0010000", "8000000000037")});

    controls::click(*main, "Command9");
    auto *listino = s.windows().find<art06b>(QStringLiteral("art06b"));
    ASSERT_NE(listino, nullptr);
    QWidget *editor = s.windows().show(QStringLiteral("ord02"));
    controls::click(*editor, "Command1");
    auto *articoli = s.windows().find<art07>(QStringLiteral("art07"));
    ASSERT_NE(articoli, nullptr);

    using catalogue::listino::ColCodice;
    using catalogue::listino::ColColli;
    using catalogue::listino::ColPrezzo;
    // 5 of the article the list will remove, in the price list; 2 of A at 7,50 in the article list.
    controls::clickCell(*listino->flex1(), rigaDi(listino->griglia(), ColCodice, 3), ColColli);
    controls::type(*listino, "quanw", QStringLiteral("5"));
    const int a = rigaDi(articoli->griglia(), orders::articoli::ColCodice, 1);
    EXPECT_EQ(articoli->griglia()->text(a, orders::articoli::ColPrezzo), QStringLiteral("7,50"));
    controls::clickCell(*articoli->flex1(), a, orders::articoli::ColColli);
    controls::type(*articoli, "quanw", QStringLiteral("2"));
    // The clerk then points at the removed article in the article list.
    controls::clickCell(*articoli->flex1(), rigaDi(articoli->griglia(), orders::articoli::ColCodice, 3),
                        orders::articoli::ColColli);

    manuale({art(1, "0020000", "8000000000013", "012")});
    EXPECT_EQ(t.shown(), QStringList{QStringLiteral(
                             "Il listino è cambiato sotto le quantità digitate e non ancora confermate.\n\n"
                             "Tolte, l'articolo non è più nel listino:\n"
                             "ARTICOLO 3 (cod. 3): quantità 5\n\n"
                             "Cambiate, la quantità resta e va nell'ordine ai valori nuovi:\n"
                             "ARTICOLO 1 (cod. 1): prezzo da 7,50 a 2,00, imballo da 6 a 12")});

    // Both lists show the catalogue as it is: A at 2,00 with its quantity, no article 3.
    for (ui::SqlGridModel *g : {listino->griglia(), articoli->griglia()}) {
        const bool prezzi = g == listino->griglia();
        const int colCodice = prezzi ? int(ColCodice) : int(orders::articoli::ColCodice);
        EXPECT_EQ(rigaDi(g, colCodice, 3), -1);
        const int r = rigaDi(g, colCodice, 1);
        ASSERT_GE(r, 0);
        EXPECT_EQ(g->text(r, prezzi ? int(ColPrezzo) : int(orders::articoli::ColPrezzo)),
                  QStringLiteral("2,00"));
        EXPECT_EQ(g->text(r, prezzi ? int(ColColli) : int(orders::articoli::ColColli)), QStringLiteral("2"));
    }
    if (const QString grabs = qEnvironmentVariable("TARVEK_GRAB_DIR"); !grabs.isEmpty()) {
        listino->grab().save(grabs + QStringLiteral("/art06b-dopo-aggiornamento.png"));
        articoli->grab().save(grabs + QStringLiteral("/art07-dopo-aggiornamento.png"));
    }
    // A key typed for the removed article after the import lands nowhere.
    controls::type(*articoli, "quanw", QStringLiteral("4"));
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT COUNT(*) FROM articolo WHERE colli = 4")).toInt(), 0);

    // A's quantity becomes 3, seen at 2,00 in a pack of 12, and is confirmed.
    const int r = rigaDi(articoli->griglia(), orders::articoli::ColCodice, 1);
    controls::clickCell(*articoli->flex1(), r, orders::articoli::ColColli);
    controls::type(*articoli, "quanw", QStringLiteral("3"));
    controls::click(*articoli, "Command1");
    EXPECT_EQ(righe(), QStringList{"1|3|2|12"});
}

// The conversion table (A's barcode, six pieces a carton) applies after a download and again after
// "Manuale": the same article keeps one price and its alternative barcode is found.
TEST_F(SequenzeTest, TheConversionTableHoldsAfterADownloadAndAHandImport)
{
    Session &s = t.session();
    s.dati.exec(QStringLiteral("INSERT INTO eanconv (codfor, ean, azione, fatconv, eanalternativo) "
                               "VALUES (1, '8000000000013', 'M', 6, '123')"));
    remoto(QStringLiteral("tarvek.it/listarvek.txt"), listino({art(1, "0012500", "8000000000013")}));
    t.scriviFile(QStringLiteral("C:\\tarvek\\darurazavev.txt"), "202400031000123S\r\n");
    aggiorna("Cmd_ric");
    ASSERT_TRUE(t.shown().isEmpty()) << qPrintable(t.shown().join(u'\n'));
    scansiona(QStringLiteral("8000000000013"));

    aggiorna("Command2"); // the list the download left in the data folder
    ASSERT_TRUE(t.shown().isEmpty()) << qPrintable(t.shown().join(u'\n'));
    scansiona(QStringLiteral("8000000000013"));
    scansiona(QStringLiteral("0000000000123"));
    EXPECT_TRUE(t.shown().isEmpty()) << qPrintable(t.shown().join(u'\n'));
    EXPECT_EQ(righe(), QStringList({"1|2|7.5|6", "1|2|7.5|6", "1|2|7.5|6"}));
}

// A download with offers (archives on the loopback server), then the order file built before
// "Offerte" is ever opened: the promotion line carries its offer's dates and type, and the
// article only the promotion brings is still there to order.
TEST_F(SequenzeTest, ADownloadWithOffersKeepsThemForTheNextSending)
{
    Session &s = t.session();
    scaricaConOfferte({art(1, "0012500", "8000000000013")},
                      offerte({{1, 8000000000013, 900}, {77, 8000000000778, 900}}));
    ASSERT_TRUE(t.shown().isEmpty()) << qPrintable(t.shown().join(u'\n'));

    // Both offer articles are ordered by their barcodes, at their offer price.
    scansiona(QStringLiteral("8000000000013"));
    scansiona(QStringLiteral("8000000000778"));
    ASSERT_TRUE(t.shown().isEmpty()) << qPrintable(t.shown().join(u'\n'));
    EXPECT_EQ(righe(), QStringList({"1|2|0.9|6", "77|2|0.9|12"}));

    s.dati.exec(QStringLiteral("UPDATE testa SET sel = 'X' WHERE anno = 2024 AND numero = 1"));
    s.modo_invio = 3;
    trxordM invio(s);
    invio.show();
    invio.findChild<QLineEdit *>(QStringLiteral("datcow"))->setText(QStringLiteral("12-03-2024"));
    controls::click(invio, "Command1");
    const QString file = invio.findChild<QLineEdit *>(QStringLiteral("nomefile"))->text();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(file);
    const QStringList record = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
    ASSERT_GE(record.size(), 2);
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const QStringList campi = record.at(i).split(u';');
        ASSERT_GE(campi.size(), 14) << qPrintable(record.at(i));
        EXPECT_EQ(campi.mid(11, 3), QStringList({"20/03/2023", "02/04/2023", "L"}))
            << qPrintable(record.at(i));
    }
}

// A quantity typed on an article that only the offers bring stays through a download whose offers
// bring it again (the import sweeps the article, the offers write it back), in the lists and in the
// order; when a later download's offers no longer bring it, the quantity is named as dropped.
TEST_F(SequenzeTest, ADownloadKeepsAQuantityTypedOnAnArticleOnlyTheOffersBring)
{
    Session &s = t.session();
    const QList<Articolo> lista{art(1, "0012500", "8000000000013")};
    const Offerta uno{1, 8000000000013, 900};
    const Offerta settantasette{77, 8000000000778, 900};
    scaricaConOfferte(lista, offerte({uno, settantasette}));
    ASSERT_TRUE(t.shown().isEmpty()) << qPrintable(t.shown().join(u'\n'));

    const auto [prezzi, articoli] = apriListe();
    ASSERT_NE(prezzi, nullptr);
    ASSERT_NE(articoli, nullptr);
    digita(*prezzi, 77, QStringLiteral("4"));
    digita(*articoli, 1, QStringLiteral("3"));

    scaricaConOfferte(lista, offerte({uno, settantasette}));
    EXPECT_TRUE(t.shown().isEmpty()) << qPrintable(t.shown().join(u'\n'));
    EXPECT_EQ(colliMostrati(*prezzi, *articoli, 77), QStringLiteral("4|4"));
    EXPECT_EQ(colliMostrati(*prezzi, *articoli, 1), QStringLiteral("3|3"));

    // The next week's offers leave article 77 out: its quantity goes, and the clerk is told.
    scaricaConOfferte(lista, offerte({uno}));
    EXPECT_EQ(t.shown(), QStringList{QStringLiteral(
                             "Il listino è cambiato sotto le quantità digitate e non ancora confermate.\n\n"
                             "Tolte, l'articolo non è più nel listino:\n"
                             "ARTICOLO 77 (cod. 77): quantità 4")});
    EXPECT_EQ(colliMostrati(*prezzi, *articoli, 77), QStringLiteral("-|-"));
    controls::click(*articoli, "Command1");
    EXPECT_EQ(righe(), QStringList{"1|3|0.9|6"});
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT COUNT(*) FROM articolo WHERE colli <> 0")).toInt(), 0);
}

// The offers imported again ("Offerte" on the main window) under an open article card and the open
// lists: the card that shows the old offer price is closed, the lists show the new one, and the
// quantity typed on the article stays and is named with its change before it is ordered.
TEST_F(SequenzeTest, OffersImportedUnderAnOpenCardCloseItAndNameTheChangedPrice)
{
    Session &s = t.session();
    manuale({art(1, "0075000", "8000000000013")});
    t.scriviFile(QStringLiteral("C:\\tarvek\\darurazavev.txt"), "202400031000123S\r\n");
    const auto apriOfferte = [&](qint64 costo) {
        t.scriviFile(QStringLiteral("C:\\tarvek\\voriradura.txt"), offerte({{1, 8000000000013, costo}}));
        controls::click(*main, "Command4");
        s.windows().unload(QStringLiteral("art16t"));
    };
    apriOfferte(1035);
    ASSERT_TRUE(t.shown().isEmpty()) << qPrintable(t.shown().join(u'\n'));

    const auto [prezzi, articoli] = apriListe();
    ASSERT_NE(prezzi, nullptr);
    ASSERT_NE(articoli, nullptr);
    digita(*prezzi, 1, QStringLiteral("2"));
    controls::doubleClickCell(*prezzi->flex1(), rigaDi(prezzi->griglia(), catalogue::listino::ColCodice, 1),
                              catalogue::listino::ColDescrizione);
    auto *scheda = s.windows().find<QWidget>(QStringLiteral("art03"));
    ASSERT_NE(scheda, nullptr);
    EXPECT_EQ(scheda->findChild<QLineEdit *>(QStringLiteral("przoffw"))->text(), QStringLiteral("1,035"));

    apriOfferte(900);
    EXPECT_FALSE(s.windows().isOpen(QStringLiteral("art03")));
    EXPECT_EQ(t.shown(), QStringList{QStringLiteral(
                             "Il listino è cambiato sotto le quantità digitate e non ancora confermate.\n\n"
                             "Cambiate, la quantità resta e va nell'ordine ai valori nuovi:\n"
                             "ARTICOLO 1 (cod. 1): prezzo da 1,035 a 0,90")});
    const int p = rigaDi(prezzi->griglia(), catalogue::listino::ColCodice, 1);
    const int a = rigaDi(articoli->griglia(), orders::articoli::ColCodice, 1);
    EXPECT_EQ(prezzi->griglia()->text(p, catalogue::listino::ColPrzoff), QStringLiteral("0,90"));
    EXPECT_EQ(articoli->griglia()->value(a, orders::articoli::ColPrzoff).toDouble(), 0.9);
    EXPECT_EQ(colliMostrati(*prezzi, *articoli, 1), QStringLiteral("2|2"));
    if (const QString grabs = qEnvironmentVariable("TARVEK_GRAB_DIR"); !grabs.isEmpty()) {
        prezzi->grab().save(grabs + QStringLiteral("/art06b-dopo-offerte.png"));
        articoli->grab().save(grabs + QStringLiteral("/art07-dopo-offerte.png"));
    }
    controls::click(*articoli, "Command1");
    EXPECT_EQ(righe(), QStringList{"1|2|0.9|6"});
}

// "Manuale" writes the unit and type of each article as the download writes them from the same
// list: a piece article and a carton one, scanned after the download and again after "Manuale",
// total the same, their quantities counted in pieces and in cartons as the list says.
TEST_F(SequenzeTest, AHandImportTotalsAScanAsTheDownloadOfTheSameListDoes)
{
    Session &s = t.session();
    Articolo pezzi = art(5, "0079150", "8000000000051", "002");
    pezzi.unita = QStringLiteral("PZ");
    pezzi.tipo = QStringLiteral("2");
    Articolo cartoni = art(6, "0012500", "8000000000068", "006");
    cartoni.unita = QStringLiteral("CT");
    cartoni.tipo = QStringLiteral("1");
    remoto(QStringLiteral("tarvek.it/listarvek.txt"), listino({pezzi, cartoni}));
    t.scriviFile(QStringLiteral("C:\\tarvek\\darurazavev.txt"), "202400031000123S\r\n");
    const auto totali = [&] {
        QStringList out;
        QSqlQuery q = s.dati.exec(QStringLiteral(
            "SELECT m.articoli, m.unitam, m.totrig, a.umart, a.tipart FROM movimenti m JOIN articolo a ON "
            "a.codart = m.articoli WHERE m.bannoc = 2024 AND m.bnumer = 1 ORDER BY m.bns DESC LIMIT 2"));
        while (q.next())
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(q.value(0).toInt())
                       .arg(q.value(1).toString().trimmed(), vb::numberText(q.value(2).toDouble()),
                            q.value(3).toString().trimmed(), q.value(4).toString().trimmed());
        return out;
    };
    aggiorna("Cmd_ric");
    ASSERT_TRUE(t.shown().isEmpty()) << qPrintable(t.shown().join(u'\n'));
    scansiona(QStringLiteral("8000000000051"), nullptr);
    scansiona(QStringLiteral("8000000000068"), nullptr);
    const QStringList dopoScarico = totali();
    // Two pieces at 7,915; two cartons of six at 1,25.
    EXPECT_EQ(dopoScarico, QStringList({"6|CT|15|CT|1", "5|PZ|15,83|PZ|2"}));

    aggiorna("Command2"); // the list the download left in the data folder
    ASSERT_TRUE(t.shown().isEmpty()) << qPrintable(t.shown().join(u'\n'));
    scansiona(QStringLiteral("8000000000051"), nullptr);
    scansiona(QStringLiteral("8000000000068"), nullptr);
    EXPECT_EQ(totali(), dopoScarico);
}

// Every import that writes the catalogue ends alike under the open windows: the download and
// "Manuale" of the update window, the offers and the supplier's workbook ("Importa Listino da
// Excel"). Before each, the clerk has both lists open with quantities typed, the card of an
// article open, the conversion card of B's barcode and quick entry showing B. Each road re-prices
// A from 3,00 to 9,99; the list roads also give B's code another description and C's another VAT
// rate. After each: both cards are closed (the conversion card's "Conferma" would store B's old
// values), quick entry shows B as it is now, both lists show 9,99, A's quantity stays and is named
// with its new price, B's and C's are dropped and named with what changed, and the order gets what
// the lists show.
TEST_F(SequenzeTest, EveryCatalogueImportEndsAlikeUnderTheOpenWindows)
{
    Session &s = t.session();
    // Pack 6, VAT 4: A at 3,00, B "DETERSIVO PIATTI" at 2,00, C "OLIO" at 5,00.
    const auto catalogo = [](bool nuovo) {
        Articolo a = art(1, nuovo ? "0099900" : "0030000", "8000000000013");
        Articolo b = art(2, "0020000", "8000000000020");
        b.descrizione = QString::fromLatin1(nuovo ? "AMMORBIDENTE LAVANDA 3L" : "DETERSIVO PIATTI");
        Articolo c = art(3, "0050000", "8000000000037");
        c.descrizione = QStringLiteral("OLIO");
        c.iva = QString::fromLatin1(nuovo ? "22" : "04");
        return QList<Articolo>{a, b, c};
    };
    const auto scarico = [&] {
        remoto(QStringLiteral("tarvek.it/listarvek.txt"), listino(catalogo(true)));
        t.scriviFile(QStringLiteral("C:\\tarvek\\darurazavev.txt"), "202400031000123S\r\n");
        aggiorna("Cmd_ric");
    };
    const auto aMano = [&] { manuale(catalogo(true)); };
    const auto offerteNuove = [&] {
        t.scriviFile(QStringLiteral("C:\\tarvek\\darurazavev.txt"), "202400031000123S\r\n");
        t.scriviFile(QStringLiteral("C:\\tarvek\\voriradura.txt"), offerte({{1, 8000000000013, 9990}}));
        controls::click(*main, "Command4");
        s.windows().unload(QStringLiteral("art16t"));
    };
    // The supplier's workbook: barcode, description, unit, VAT, pack, price, code.
    const auto foglio = [&] {
        using foglitest::n;
        std::vector<foglitest::Riga> righe;
        for (const Articolo &a : catalogo(true))
            righe.push_back({n(a.ean.toDouble()), a.descrizione, a.unita, n(a.iva.toDouble()), n(6),
                             n(a.prezzo.toDouble() / 10000), n(a.codice.toDouble())});
        QString errore;
        ASSERT_TRUE(foglitest::scriviXlsx(t.local(QStringLiteral("C:\\tarvek\\listino.xlsx")),
                                          {{QStringLiteral("L"), righe}}, &errore))
            << qPrintable(errore);
        s.dati.exec(
            QStringLiteral("UPDATE clienti SET posiz1 = '0', posiz2 = '1', posiz3 = '2', posiz4 = '3', "
                           "posiz5 = '4', posiz6 = '5', posiz7 = '6', dec = 0 WHERE codcliente = 1"));
        controls::click(*main, "Command6");
        QWidget *w = s.windows().find<QWidget>(QStringLiteral("for01"));
        ASSERT_NE(w, nullptr);
        w->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
        controls::type(*w, "numfatw", QStringLiteral("listino.xlsx"));
        t.messages().script(msg::Answer::Yes);
        controls::click(*w, "Command2");
        s.windows().unload(QStringLiteral("for01"));
    };
    const QString cambiata = QStringLiteral("Cambiate, la quantità resta e va nell'ordine ai valori nuovi:\n"
                                            "ARTICOLO 1 (cod. 1): prezzo da 3,00 a 9,99");
    const QString avviso =
        QStringLiteral("Il listino è cambiato sotto le quantità digitate e non ancora confermate.\n\n");
    const QString tolte =
        QStringLiteral("Tolte, l'articolo del codice è cambiato:\n"
                       "DETERSIVO PIATTI (cod. 2): quantità 5, ora AMMORBIDENTE LAVANDA 3L\n"
                       "OLIO (cod. 3): quantità 2, IVA da 4 a 22\n\n");
    const struct
    {
        const char *strada;
        std::function<void()> importa;
        bool offerta;      // the new price is the offer's
        int altriMessaggi; // the road's own messages before the quantities' one (its question too)
    } strade[] = {
        {"download", scarico, false, 0},
        {"Manuale", aMano, false, 0},
        {"offerte", offerteNuove, true, 0},
        {"listino fornitore", foglio, false, 2},
    };
    // B's barcode in the conversion table, as the card shows it.
    s.dati.insert(QStringLiteral("eanconv"), {{"codfor", 1},
                                              {"ean", QStringLiteral("8000000000020")},
                                              {"eanalternativo", QStringLiteral("8000000000020")},
                                              {"fatconv", 1},
                                              {"azione", "M"}});
    for (const auto &strada : strade) {
        SCOPED_TRACE(strada.strada);
        // Each road from the same start: the offers leave the site's markup at 25.
        for (const char *tabella : {"articolo", "codean", "locte", "locmo", "movimenti"})
            s.dati.exec(QStringLiteral("DELETE FROM ") + QLatin1String(tabella));
        s.ricarico_sede = 0;
        manuale(catalogo(false));
        // Quick entry first: the editor waits while its article list is open.
        controls::click(*s.windows().show(QStringLiteral("ord02")), "Command5");
        QWidget *veloce = s.windows().find<QWidget>(QStringLiteral("Ord01"));
        ASSERT_NE(veloce, nullptr) << qPrintable(t.shown().join(u'\n'));
        controls::click(*veloce, "zado");
        controls::type(*veloce, "codarw", QStringLiteral("8000000000020"));
        QTest::keyClick(veloce->findChild<QLineEdit *>(QStringLiteral("codarw")), Qt::Key_Return);
        const auto mostrataDaVeloce = [veloce] {
            return veloce->findChild<QLineEdit *>(QStringLiteral("descrw"))->text().trimmed();
        };
        EXPECT_EQ(mostrataDaVeloce(), QStringLiteral("DETERSIVO PIATTI"));
        const auto [prezzi, articoli] = apriListe();
        ASSERT_NE(prezzi, nullptr);
        ASSERT_NE(articoli, nullptr);
        digita(*prezzi, 2, QStringLiteral("5"));
        digita(*articoli, 1, QStringLiteral("4"));
        digita(*articoli, 3, QStringLiteral("2"));
        controls::doubleClickCell(*prezzi->flex1(),
                                  rigaDi(prezzi->griglia(), catalogue::listino::ColCodice, 1),
                                  catalogue::listino::ColDescrizione);
        ASSERT_TRUE(s.windows().isOpen(QStringLiteral("art03")));
        s.codice_fornitore = 1;
        s.ean_corrente = QStringLiteral("8000000000020");
        QWidget *conversione = s.windows().show(QStringLiteral("ali03"));
        ASSERT_NE(conversione, nullptr);
        EXPECT_EQ(conversione->findChild<QLineEdit *>(QStringLiteral("desarw"))->text().trimmed(),
                  QStringLiteral("DETERSIVO PIATTI"));
        t.messages().clear();

        strada.importa();
        EXPECT_FALSE(s.windows().isOpen(QStringLiteral("art03")));
        EXPECT_FALSE(s.windows().isOpen(QStringLiteral("ali03")));
        EXPECT_EQ(mostrataDaVeloce(), strada.offerta ? QStringLiteral("DETERSIVO PIATTI")
                                                     : QStringLiteral("AMMORBIDENTE LAVANDA 3L"));
        s.windows().unload(QStringLiteral("Ord01"));
        const QStringList mostrati = t.shown();
        ASSERT_EQ(mostrati.size(), strada.altriMessaggi + 1) << qPrintable(mostrati.join(u'\n'));
        EXPECT_EQ(mostrati.last(), avviso + (strada.offerta ? QString() : tolte) + cambiata);

        // Both lists show A at 9,99 with its quantity; B and C keep theirs only unchanged.
        const int p = rigaDi(prezzi->griglia(), catalogue::listino::ColCodice, 1);
        const int a = rigaDi(articoli->griglia(), orders::articoli::ColCodice, 1);
        ASSERT_GE(p, 0);
        ASSERT_GE(a, 0);
        EXPECT_EQ(prezzi->griglia()->text(p, strada.offerta ? int(catalogue::listino::ColPrzoff)
                                                            : int(catalogue::listino::ColPrezzo)),
                  QStringLiteral("9,99"));
        EXPECT_FLOAT_EQ(articoli->griglia()
                            ->value(a, strada.offerta ? int(orders::articoli::ColPrzoff)
                                                      : int(orders::articoli::ColPrezzo))
                            .toFloat(),
                        9.99f);
        EXPECT_EQ(colliMostrati(*prezzi, *articoli, 1), QStringLiteral("4|4"));
        const QString altri = strada.offerta ? QString() : QStringLiteral("|");
        EXPECT_EQ(colliMostrati(*prezzi, *articoli, 2), strada.offerta ? QStringLiteral("5|5") : altri);
        EXPECT_EQ(colliMostrati(*prezzi, *articoli, 3), strada.offerta ? QStringLiteral("2|2") : altri);

        controls::click(*articoli, "Command1");
        const QStringList ordinate = righe();
        ASSERT_EQ(ordinate.size(), strada.offerta ? 3 : 1) << qPrintable(ordinate.join(u' '));
        EXPECT_EQ(ordinate.first(), QStringLiteral("1|4|9.99|6"));
        EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT COUNT(*) FROM quantita_sospese")).toInt(), 0);
    }
}

// Both lists open side by side: a quantity typed in either shows at once in the other, also one
// changed or emptied, and the article list's "Confermi" orders what both show.
TEST_F(SequenzeTest, AQuantityTypedInEitherListShowsInTheOther)
{
    manuale({art(1, "0030000", "8000000000013"), art(2, "0020000", "8000000000020"),
             art(3, "0050000", "8000000000037")});
    const auto [prezzi, articoli] = apriListe();
    ASSERT_NE(prezzi, nullptr);
    ASSERT_NE(articoli, nullptr);
    digita(*prezzi, 1, QStringLiteral("3"));
    EXPECT_EQ(colliMostrati(*prezzi, *articoli, 1), QStringLiteral("3|3"));
    digita(*articoli, 2, QStringLiteral("4"));
    EXPECT_EQ(colliMostrati(*prezzi, *articoli, 2), QStringLiteral("4|4"));
    digita(*prezzi, 2, QStringLiteral("7"));
    EXPECT_EQ(colliMostrati(*prezzi, *articoli, 2), QStringLiteral("7|7"));
    digita(*articoli, 3, QStringLiteral("5"));
    digita(*articoli, 3, QStringLiteral("0"));
    EXPECT_EQ(colliMostrati(*prezzi, *articoli, 3), QStringLiteral("0|0"));

    controls::click(*articoli, "Command1");
    EXPECT_EQ(righe(), QStringList({"1|3|3|6", "2|7|2|6"}));
}

// A line still to send whose code this week's list gives to another product, by download and by
// "Manuale": the import's end names it, "Crea file" names it again and builds the file without
// its order while the other order goes (the same list imported again names them no more), and once
// the clerk types the line again in the editor it takes the article as it is now and its order
// goes. A description changed only in case and spacing names the same product; a VAT rate changed
// does not.
TEST_F(SequenzeTest, ALineWhoseCodeNowNamesAnotherProductHoldsItsOrderUntilTypedAgain)
{
    Session &s = t.session();
    const auto catalogo = [](bool nuovo) {
        Articolo a = art(1, "0030000", "8000000000013");
        Articolo b = art(2, "0020000", "8000000000020");
        b.descrizione = QString::fromLatin1(nuovo ? "DETERSIVO PIATTI LIMONE 1L" : "COLA ALPINA 500G");
        Articolo c = art(3, "0050000", "8000000000037");
        c.descrizione = QString::fromLatin1(nuovo ? "olio  extra Vergine" : "OLIO EXTRA VERGINE");
        Articolo d = art(4, "0050000", "8000000000044");
        d.iva = QString::fromLatin1(nuovo ? "22" : "04");
        return QList<Articolo>{a, b, c, d};
    };
    const auto scarico = [&] {
        remoto(QStringLiteral("tarvek.it/listarvek.txt"), listino(catalogo(true)));
        t.scriviFile(QStringLiteral("C:\\tarvek\\darurazavev.txt"), "202400031000123S\r\n");
        aggiorna("Cmd_ric");
    };
    const auto aMano = [&] { manuale(catalogo(true)); };
    // "Crea file Ordine Normale" for orders 1 and 2: the records of the file built.
    s.modo_invio = 3;
    const auto creaFile = [&] {
        s.dati.exec(QStringLiteral("UPDATE testa SET sel = 'X'"));
        trxordM invio(s);
        invio.show();
        invio.findChild<QLineEdit *>(QStringLiteral("datcow"))->setText(QStringLiteral("12-03-2024"));
        controls::click(invio, "Command1");
        QFile f(invio.findChild<QLineEdit *>(QStringLiteral("nomefile"))->text());
        QStringList record;
        if (f.open(QIODevice::ReadOnly))
            record = QString::fromLatin1(f.readAll()).split(QStringLiteral("\r\n"));
        // The order lines, without the file's closing lines.
        return record.filter(QStringLiteral(";"));
    };
    const QString nominate =
        QStringLiteral(
            "Queste righe da inviare hanno un codice che il listino dà ora a un altro prodotto: il "
            "loro ordine NON viene inviato finché la riga non è ribattuta o cancellata. ") +
        orders::comeSbloccare +
        QStringLiteral(
            "\nOrdine 1/2024, riga 2, articolo 2 COLA ALPINA 500G: ora DETERSIVO PIATTI LIMONE 1L\n"
            "Ordine 1/2024, riga 4, articolo 4 ARTICOLO 4: IVA da 4 a 22");
    testdata::testa(s.dati, 2024, 2,
                    {{QStringLiteral("dataor"), QStringLiteral("2024-03-05 00:00:00")},
                     {QStringLiteral("fl3ts"), QStringLiteral("I")},
                     {QStringLiteral("codlis"), QStringLiteral("01")}});
    const struct
    {
        const char *strada;
        std::function<void()> importa;
    } strade[] = {{"download", scarico}, {"Manuale", aMano}};
    for (const auto &strada : strade) {
        SCOPED_TRACE(strada.strada);
        for (const char *tabella : {"articolo", "codean", "movimenti"})
            s.dati.exec(QStringLiteral("DELETE FROM ") + QLatin1String(tabella));
        manuale(catalogo(false));
        t.messages().clear();
        // Order 1 orders A, B, C and D; order 2 orders A.
        for (const char *ean : {"8000000000013", "8000000000020", "8000000000037", "8000000000044"})
            scansiona(QString::fromLatin1(ean));
        s.orderHandOver().makeCurrent(2024, 2, QStringLiteral("05/03/2024"));
        scansiona(QStringLiteral("8000000000013"));
        s.orderHandOver().makeCurrent(2024, 1, QStringLiteral("05/03/2024"));
        ASSERT_TRUE(t.shown().isEmpty()) << qPrintable(t.shown().join(u'\n'));
        ASSERT_EQ(righe(1).size(), 4);

        strada.importa();
        EXPECT_EQ(t.shown(), QStringList{nominate});
        // Named once for the change: the same list again names nothing.
        t.messages().clear();
        aMano();
        EXPECT_TRUE(t.shown().isEmpty()) << qPrintable(t.shown().join(u'\n'));

        t.messages().clear();
        const QStringList soloIlSecondo = creaFile();
        EXPECT_EQ(t.shown(), QStringList{nominate});
        ASSERT_EQ(soloIlSecondo.size(), 1) << qPrintable(soloIlSecondo.join(u'\n'));
        EXPECT_TRUE(soloIlSecondo.first().contains(QStringLiteral(";000000001;8000000000013;")))
            << qPrintable(soloIlSecondo.first());

        // The clerk types lines 2 and 4 again in the editor: they take the articles as they are now.
        for (const auto &[riga, ean] : {std::pair{1, "8000000000020"}, std::pair{3, "8000000000044"}}) {
            QWidget *editor = s.windows().show(QStringLiteral("ord02"));
            ASSERT_NE(editor, nullptr);
            controls::clickCell(*editor->findChild<QTableView *>(QStringLiteral("flex1")), riga,
                                OrderLinesModel::CodiceEan);
            QWidget *veloce = s.windows().find<QWidget>(QStringLiteral("Ord01"));
            ASSERT_NE(veloce, nullptr);
            controls::click(*veloce, "zado");
            controls::type(*veloce, "codarw", QString::fromLatin1(ean));
            QTest::keyClick(veloce->findChild<QLineEdit *>(QStringLiteral("codarw")), Qt::Key_Return);
            controls::click(*veloce, "tasto2");
            s.windows().unload(QStringLiteral("Ord01"));
        }
        ASSERT_EQ(righe(1).size(), 4);
        t.messages().clear();
        const QStringList tutti = creaFile();
        EXPECT_TRUE(t.shown().isEmpty()) << qPrintable(t.shown().join(u'\n'));
        EXPECT_EQ(tutti.size(), 5) << qPrintable(tutti.join(u'\n'));
        for (const char *codice : {";000000002;", ";000000004;"})
            EXPECT_EQ(tutti.filter(QLatin1String(codice)).size(), 1) << qPrintable(tutti.join(u'\n'));
        s.windows().unload(QStringLiteral("ord02"));
    }
}

// "Manuale" and the download of the same list and offers leave the same catalogue, the articles
// only the offers bring included. From the same start (a download of last week's list and the
// offers: A on offer, the offers' own articles 77 and 88), this week's list comes by download,
// then, from the start again, by "Manuale"; it re-prices B and gives 88's barcode to C, so 88 is
// no longer the offers' to bring. Only what "Manuale" writes by design differs (the sub-group
// and the download's own fields).
TEST_F(SequenzeTest, AHandImportLeavesTheCatalogueTheDownloadOfTheSameListAndOffersLeaves)
{
    Session &s = t.session();
    const QList<Articolo> prima{art(1, "0012500", "8000000000013"), art(2, "0020000", "8000000000020"),
                                art(3, "0030000", "8000000000037")};
    QList<Articolo> dopo = prima;
    dopo[1].prezzo = QStringLiteral("0024000");
    dopo << art(3, "0030000", "8000000000891");
    const QByteArray promozioni =
        offerte({{1, 8000000000013, 900}, {77, 8000000000778, 1500}, {88, 8000000000891, 700}});
    const auto catalogo = [&] {
        return righeDi(s.dati,
                       QStringLiteral("SELECT codart, trim(desart), umart, imbart, ivart, przart, przori, "
                                      "przoff, fl1art, data1, data2, data1I, data2I, tipoff, numoff, "
                                      "ea1art, tipart, tipges, stato, fl3art, colli FROM articolo ORDER "
                                      "BY codart")) +
               righeDi(s.dati,
                       QStringLiteral("SELECT eanare, codare, statoe FROM codean ORDER BY eanare, codare"));
    };
    scaricaConOfferte(prima, promozioni);
    ASSERT_EQ(s.dati.scalar(QStringLiteral("SELECT group_concat(codart) FROM articolo")).toString(),
              QStringLiteral("1,2,3,77,88"));
    scaricaConOfferte(dopo, promozioni);
    ASSERT_TRUE(t.shown().isEmpty()) << qPrintable(t.shown().join(u'\n'));
    const QStringList scaricato = catalogo();
    ASSERT_EQ(s.dati.scalar(QStringLiteral("SELECT group_concat(codart) FROM articolo")).toString(),
              QStringLiteral("1,2,3,77"));

    scaricaConOfferte(prima, promozioni);
    manuale(dopo);
    ASSERT_TRUE(t.shown().isEmpty()) << qPrintable(t.shown().join(u'\n'));
    EXPECT_EQ(catalogo(), scaricato);

    // The offers' article is ordered by its barcode after "Manuale", at its offer price.
    scansiona(QStringLiteral("8000000000778"));
    scansiona(QStringLiteral("8000000000891"));
    EXPECT_TRUE(t.shown().isEmpty()) << qPrintable(t.shown().join(u'\n'));
    EXPECT_EQ(righe(), QStringList({"77|2|1.5|12", "3|2|3|6"}));
}
