#include "orders/lists/lists_fixture.h"

#include "app/windowcatalog.h"
#include "catalogue/art06b.h"
#include "catalogue/art06blogic.h"
#include "core/session.h"
#include "core/windownames.h"
#include "download/importlistino.h"
#include "download/listino_support.h"
#include "orders/editor/ord02.h"
#include "orders/editor/orderlinesmodel.h"
#include "orders/lists/art07.h"
#include "orders/lists/art07logic.h"
#include "orders/quantita.h"
#include "platform/ui/sqlgridmodel.h"
#include "promotions/art19.h"
#include "promotions/righe.h"
#include "sending/orderfile.h"
#include "sending/selection.h"
#include "support/controls.h"
#include "support/core_testsession.h"
#include "support/fulldisk.h"
#include "support/ricercaitaliana.h"
#include "support/smalldisk.h"
#include "support/testdata.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <QApplication>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QSet>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QTreeView>

using namespace catalogue::listino;

namespace {

// The price list's messages, word for word as the clerk reads them.
namespace art06bDice {
const QString eanNonEsiste = QStringLiteral("ATTENZIONE !!! Codice Ean non esiste !!!");
const QString quantitaIntera =
    QStringLiteral("ATTENZIONE !!! La quantità è un numero intero da 0 a 99999, senza decimali ...");
const QString nessunaQuantita = QStringLiteral("ATTENZIONE !!! Non è stata inserita  nessuna quantità !!!");
const QString titoloConferma = QStringLiteral("Conferma articoli ");
} // namespace art06bDice

// The lists' fixture (a shop, a catalogue writer, orders) with a sub-group and a supplier on
// every article.
class Art06bTest : public ListsTest
{
protected:
    void SetUp() override
    {
        ListsTest::SetUp();
        app::registerWindows(s);
        s.orderHandOver().makeCurrent(0, 0, s.data_ordine);
        s.nome_cliente = QStringLiteral("BOTTEGA");
        s.tipo_gestione = QStringLiteral("M");
    }
    void TearDown() override { s.windows().unloadAll(); }

    void articolo(qint32 codart, const QVariantMap &campi = {})
    {
        ListsTest::articolo(codart, testdata::over({{QStringLiteral("dessot"), QStringLiteral("SOTTO")},
                                                    {QStringLiteral("desfor"), QStringLiteral("FORNITORE")}},
                                                   campi));
    }
    QVariant colli(qint32 codart)
    {
        return campo(QStringLiteral("SELECT colli FROM articolo WHERE codart = ?"), {codart});
    }
    QList<int> codici(const Query &q)
    {
        QList<int> out;
        QSqlQuery r = s.dati.exec(q.sql(), q.params);
        while (r.next())
            out << r.value(0).toInt();
        return out;
    }
    art06b *apri() { return qobject_cast<art06b *>(s.windows().show(win::art06b)); }
    // A click on "Colli" of the first row, as before typing a quantity; the quantity box.
    QLineEdit *colliDellaPrimaRiga(art06b *w)
    {
        w->flex1()->resize(900, 400);
        controls::clickCell(*w->flex1(), 0, ColColli);
        return box(w, "quanw");
    }
    QLineEdit *box(art06b *w, const char *nome) { return w->controls().get<QLineEdit>(QLatin1String(nome)); }
    // A search: the text typed into its box, then Enter.
    void cerca(art06b *w, const char *casella, const QString &testo)
    {
        controls::type(*w, casella, testo);
        QTest::keyClick(box(w, casella), Qt::Key_Return);
    }
    // A click on a column's title.
    static void clickIntestazione(art06b *w, int colonna)
    {
        QHeaderView *h = w->flex1()->horizontalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                          QPoint(h->sectionViewportPosition(colonna) + 5, h->height() / 2));
    }
    // A click on an entry of the group tree; a sub-group's group is clicked and opened first.
    static void clickAlbero(art06b *w, const QModelIndex &voce)
    {
        auto *tree = w->controls().get<QTreeView>(QStringLiteral("TreeView1"));
        if (voce.parent().isValid()) {
            clickAlbero(w, voce.parent());
            QTest::keyClick(tree, Qt::Key_Right);
        }
        tree->scrollTo(voce);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(voce).center());
    }
    void conferma(art06b *w) { controls::click(*w, "Command1"); }
    int rigaDi(art06b *w, qint32 codart)
    {
        for (int r = 0; r < w->griglia()->rowCount(); ++r)
            if (w->griglia()->value(r, ColCodice).toInt() == codart)
                return r;
        return -1;
    }
};

TEST_F(Art06bTest, OpeningShowsEveryArticleTheTreeAndTheLastUnsentQuantity)
{
    articolo(1, {{QStringLiteral("desart"), QStringLiteral("C")},
                 {QStringLiteral("desgru"), QStringLiteral("A")},
                 {QStringLiteral("dessot"), QStringLiteral("X")},
                 {QStringLiteral("quantiuo"), 9}});
    articolo(2, {{QStringLiteral("desart"), QStringLiteral("A")},
                 {QStringLiteral("desgru"), QStringLiteral("A")},
                 {QStringLiteral("dessot"), QStringLiteral("Y")}});
    articolo(3, {{QStringLiteral("desart"), QStringLiteral("B")},
                 {QStringLiteral("desgru"), QStringLiteral("B")},
                 {QStringLiteral("dessot"), QStringLiteral("Y")},
                 {QStringLiteral("colli"), 4}});
    articolo(4, {{QStringLiteral("desart"), QStringLiteral("D")},
                 {QStringLiteral("desgru"), QStringLiteral("B")},
                 {QStringLiteral("dessot"), QStringLiteral("Z")}});
    articolo(5, {{QStringLiteral("desart"), QStringLiteral("E")},
                 {QStringLiteral("desgru"), QStringLiteral("K")},
                 {QStringLiteral("tipges"), QStringLiteral("D")}});
    testdata::testa(s.dati, 2023, 9);
    testdata::testa(s.dati, 2024, 1);
    testdata::riga(s.dati, 2024, 1, 1, {{QStringLiteral("articoli"), 2}, {QStringLiteral("quantita"), 5}});
    testdata::riga(s.dati, 2023, 9, 1, {{QStringLiteral("articoli"), 2}, {QStringLiteral("quantita"), 3}});
    testdata::riga(
        s.dati, 2024, 1, 2,
        {{QStringLiteral("articoli"), 4}, {QStringLiteral("quantita"), 7}, {QStringLiteral("bflag3"), 1}});
    s.dati.insert(QStringLiteral("listini"), {{QStringLiteral("codlis"), QStringLiteral("01")},
                                              {QStringLiteral("dsclistino"), QStringLiteral("BASE")},
                                              {QStringLiteral("note"), QStringLiteral("01/03/2024")}});

    art06b *w = apri();
    EXPECT_EQ(w->windowTitle(),
              QStringLiteral("Consultazione ListinoBASE Magazzino  valido  dal 01/03/2024 al "));
    EXPECT_EQ(codici(w->query()), (QList<int>{2, 3, 1, 4, 5}));
    // The newest unsent line decides; sent lines and stale values count for nothing (an article
    // that never had a value stays empty).
    const auto ord = [&](qint32 c) { return w->griglia()->text(rigaDi(w, c), ColOrd); };
    EXPECT_EQ(ord(1), QStringLiteral("0"));
    EXPECT_EQ(ord(2), QStringLiteral("5"));
    EXPECT_EQ(ord(4), QString());
    EXPECT_EQ(colli(3).toInt(), 4); // typed earlier, still there
    EXPECT_EQ(w->griglia()->text(rigaDi(w, 2), ColPrezzo), QStringLiteral("1,50"));

    if (const QString grabs = qEnvironmentVariable("TARVEK_GRAB_DIR"); !grabs.isEmpty())
        w->grab().save(grabs + QStringLiteral("/art06b-dati.png"));
    QStandardItemModel *albero = w->albero();
    ASSERT_EQ(albero->rowCount(), 2);
    const auto figli = [&](int g) {
        QStringList out;
        for (int r = 0; r < albero->item(g)->rowCount(); ++r)
            out << albero->item(g)->child(r)->text();
        return out;
    };
    EXPECT_EQ(albero->item(0)->text(), QStringLiteral("A"));
    EXPECT_EQ(figli(0), (QStringList{QStringLiteral("X"), QStringLiteral("Y")}));
    EXPECT_EQ(figli(1), (QStringList{QStringLiteral("Y"), QStringLiteral("Z")}));

    // A sub-group covers every group of the kind; a group click empties the sub-group box.
    clickAlbero(w, albero->indexFromItem(albero->item(0)->child(1)));
    EXPECT_EQ(codici(w->query()), (QList<int>{2, 3}));
    EXPECT_EQ(box(w, "deslisw")->text(), QStringLiteral("A"));
    EXPECT_EQ(box(w, "Deslisw2")->text(), QStringLiteral("Y"));
    clickAlbero(w, albero->indexFromItem(albero->item(1)));
    EXPECT_EQ(codici(w->query()), (QList<int>{3, 4}));
    EXPECT_EQ(box(w, "deslisw")->text(), QStringLiteral("B").leftJustified(20));
    EXPECT_TRUE(box(w, "Deslisw2")->text().isEmpty());
}

// The tree reads the catalogue at every opening: an import between two openings shows.
TEST_F(Art06bTest, TheTreeShowsTheGroupsOfTheLastImport)
{
    articolo(1, {{QStringLiteral("desgru"), QStringLiteral("A")},
                 {QStringLiteral("dessot"), QStringLiteral("X")}});
    const auto nodi = [&] {
        art06b *w = apri();
        QStringList out;
        QStandardItemModel *albero = w->albero();
        for (int g = 0; g < albero->rowCount(); ++g)
            for (int r = 0; r < albero->item(g)->rowCount(); ++r)
                out << albero->item(g)->text().trimmed() + u'/' + albero->item(g)->child(r)->text().trimmed();
        EXPECT_TRUE(s.windows().unload(win::art06b));
        return out;
    };
    EXPECT_EQ(nodi(), QStringList{QStringLiteral("A/X")});

    // The list sweeps article 1 and brings two of groups the archive did not have.
    listinotest::Articolo pane =
        listinotest::articolo(7, QStringLiteral("0001000"), QStringLiteral("8001234567895"));
    pane.gruppo = QStringLiteral("PANE");
    listinotest::Articolo olio =
        listinotest::articolo(8, QStringLiteral("0002000"), QStringLiteral("8001234567888"));
    olio.gruppo = QStringLiteral("CONDIMENTI");
    const QString file = ts.root() + QStringLiteral("/listarvek.txt");
    ASSERT_TRUE(textfile::writeLines(file, {listinotest::riga(pane), listinotest::riga(olio)}));
    download::ImportListinoJob job;
    job.corsa = download::Corsa::Locale;
    job.localPath = file;
    job.shownPath = QStringLiteral("C:\\tarvek\\listarvek.txt");
    job.codiceListino = QStringLiteral("01");
    const auto esito = download::importaListino(s.dati, job);
    ASSERT_TRUE(esito.done()) << esito.messaggio.toStdString();

    // A list read from this machine stores no sub-group.
    EXPECT_EQ(nodi(), (QStringList{QStringLiteral("CONDIMENTI/"), QStringLiteral("PANE/")}));
}

// A style whose "Conferma" icon is a red square.
class IconaRossa : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override
    {
        if (icon != SP_DialogApplyButton)
            return QProxyStyle::standardIcon(icon, option, widget);
        QPixmap rosso(16, 16);
        rosso.fill(Qt::red);
        return QIcon(rosso);
    }
};

bool haRosso(const QImage &immagine)
{
    for (int y = 0; y < immagine.height(); ++y)
        for (int x = 0; x < immagine.width(); ++x)
            if (immagine.pixel(x, y) == qRgb(255, 0, 0))
                return true;
    return false;
}

// The buttons show the icons of the style the list opens under: the icons the window keeps from
// one opening to the next show the same, and follow a change of style, both ways.
TEST_F(Art06bTest, ButtonsShowTheIconsOfTheStyleTheListOpensUnder)
{
    const QString stile = QApplication::style()->name();
    // The two buttons as the clerk sees them.
    const auto pulsanti = [&] {
        art06b *w = apri();
        QList<QImage> out;
        for (const char *nome : {"Command1", "Cmdesc"})
            out << w->controls().get<QPushButton>(QLatin1String(nome))->grab().toImage();
        EXPECT_TRUE(s.windows().unload(win::art06b));
        return out;
    };
    const QList<QImage> prima = pulsanti();
    ASSERT_FALSE(prima[0].isNull());
    EXPECT_FALSE(haRosso(prima[0]));
    EXPECT_EQ(pulsanti(), prima);

    QApplication::setStyle(new IconaRossa(stile));
    const QList<QImage> rossa = pulsanti();
    EXPECT_TRUE(haRosso(rossa[0]));
    EXPECT_FALSE(haRosso(rossa[1]));

    QApplication::setStyle(stile);
    EXPECT_EQ(pulsanti(), prima);
}

// Typed and stored texts are values, never SQL: wildcards and apostrophes match themselves.
TEST_F(Art06bTest, SearchesTakeTextsLiterally)
{
    articolo(1, {{QStringLiteral("desart"), QStringLiteral("SCONTO 50% LATTE")}});
    articolo(2, {{QStringLiteral("desart"), QStringLiteral("SCONTO 500 LATTE")}});
    articolo(3, {{QStringLiteral("desart"), QStringLiteral("L'OLIO")},
                 {QStringLiteral("desfor"), QStringLiteral("D'ORO")}});
    articolo(4, {{QStringLiteral("desart"), QStringLiteral("PASTA A_B")},
                 {QStringLiteral("tipges"), QStringLiteral("D")}});
    articolo(5, {{QStringLiteral("desart"), QStringLiteral("PASTA AXB")},
                 {QStringLiteral("dessot"), QStringLiteral("L'ALTRO")}});
    const struct
    {
        const char *testo;
        const char *fornitore;
        QList<int> attesi;
    } casi[] = {{"50%", "", {1}}, {"a_b", "", {4}},     {"l'olio", "", {3}},      {"l'olio", "d'oro", {3}},
                {"%", "", {1}},   {"l'olio", "x'", {}}, {"", "", {3, 4, 5, 1, 2}}};
    for (const auto &c : casi)
        EXPECT_EQ(codici(Query::descrizione(QString::fromUtf8(c.testo), QString::fromUtf8(c.fornitore))),
                  c.attesi)
            << c.testo << " / " << c.fornitore;
    EXPECT_EQ(
        codici(Query::fornitore(QStringLiteral("d'o"), QStringLiteral("M"), QString(), QString(), QString())),
        QList<int>{3});
    EXPECT_EQ(codici(Query::sottogruppo(QStringLiteral("L'ALTRO"), QStringLiteral("M"))), QList<int>{5});

    // The window shows the searched text with its apostrophes doubled, and searches what was typed.
    art06b *w = apri();
    cerca(w, "ricw", QStringLiteral("l'olio"));
    EXPECT_EQ(box(w, "ricw")->text(), QStringLiteral("l''olio"));
    EXPECT_EQ(codici(w->query()), QList<int>{3});
    // The supplier search narrows by the description box, whose doubled apostrophes mean one.
    cerca(w, "forw", QStringLiteral("D'ORO"));
    EXPECT_EQ(codici(w->query()), QList<int>{3});
    EXPECT_TRUE(w->flex1()->isColumnHidden(ColCodice));
}

// "Ricerca alfabetica" finds what an Italian reads as the same words, whatever their case.
TEST_F(Art06bTest, DescriptionSearchIgnoresTheCaseOfAccentedLettersToo)
{
    qint32 codart = 0;
    for (const QString &d : ricercaitaliana::descrizioni)
        articolo(++codart, {{QStringLiteral("desart"), d}});
    art06b *w = apri();
    ricercaitaliana::cercaOgniCaso(*w, "ricw", *w->griglia(), ColDescrizione, true);
}

TEST_F(Art06bTest, CodeAndBarcodeSearches)
{
    articolo(123456);
    articolo(77);
    testdata::ean(s.dati, QStringLiteral("0000080012345"), 77);
    art06b *w = apri();
    // A code typed with its check digit finds the article of the shorter code.
    cerca(w, "codw", QStringLiteral("1234567"));
    EXPECT_EQ(codici(w->query()), QList<int>{123456});
    cerca(w, "codw", QStringLiteral("9999"));
    EXPECT_EQ(w->griglia()->rowCount(), 0);
    cerca(w, "codw", QStringLiteral("abc"));
    EXPECT_EQ(w->griglia()->rowCount(), 0); // ignored

    cerca(w, "gruw", QStringLiteral("80012345"));
    EXPECT_EQ(codici(w->query()), QList<int>{77});
    cerca(w, "gruw", QStringLiteral("80012346"));
    EXPECT_EQ(ts.shown(), QStringList{art06bDice::eanNonEsiste});
    EXPECT_EQ(codici(w->query()), QList<int>{77}); // unchanged
}

TEST_F(Art06bTest, PriceSortTurnsEachTime)
{
    articolo(1, {{QStringLiteral("przart"), 1.0}});
    articolo(2, {{QStringLiteral("przart"), 3.0}});
    articolo(3, {{QStringLiteral("przart"), 2.0}});
    art06b *w = apri();
    clickIntestazione(w, ColPrezzo);
    EXPECT_EQ(codici(w->query()), (QList<int>{2, 3, 1}));
    clickIntestazione(w, ColPrezzo);
    EXPECT_EQ(codici(w->query()), (QList<int>{1, 3, 2}));
}

TEST_F(Art06bTest, UnitsCycleAndQuantitiesAreStoredWhole)
{
    articolo(1, {{QStringLiteral("desart"), QStringLiteral("A")},
                 {QStringLiteral("umart"), QStringLiteral("PD")}});
    articolo(2, {{QStringLiteral("desart"), QStringLiteral("B")},
                 {QStringLiteral("umart"), QStringLiteral("KG")}});
    art06b *w = apri();
    ui::GridView &g = *w->flex1();
    QLineEdit *quanw = box(w, "quanw");
    controls::clickCell(g, 0, ColUM);
    EXPECT_EQ(w->griglia()->text(0, ColUM), QStringLiteral("CT"));
    EXPECT_EQ(campo(QStringLiteral("SELECT umart FROM articolo WHERE codart = 1")).toString(),
              QStringLiteral("CT"));
    controls::clickCell(g, 1, ColUM);
    EXPECT_EQ(campo(QStringLiteral("SELECT umart FROM articolo WHERE codart = 2")).toString(),
              QStringLiteral("KG"));

    // No "Colli" cell chosen yet: nothing is stored.
    QTest::keyClicks(quanw, QStringLiteral("3"));
    EXPECT_TRUE(colli(1).isNull());
    controls::clickCell(g, 0, ColColli);
    EXPECT_TRUE(quanw->text().isEmpty()) << "the box starts empty for the new target";
    QTest::keyClicks(quanw, QStringLiteral("12345"));
    EXPECT_EQ(colli(1).toInt(), 12345);
    EXPECT_EQ(w->griglia()->text(0, ColColli), QStringLiteral("12345"));
    // Five digits fit their columns, in bold.
    QFont grassetto = g.font();
    grassetto.setBold(true);
    for (const int colonna : {int(ColColli), int(ColOrd)})
        EXPECT_GE(g.columnWidth(colonna),
                  QFontMetrics(grassetto).horizontalAdvance(QStringLiteral("99999")) + 6)
            << colonna;
    // Letters cannot be typed: the box, the cell and the article keep the quantity.
    QTest::keyClicks(quanw, QStringLiteral("abc"));
    EXPECT_EQ(quanw->text(), QStringLiteral("12345"));
    EXPECT_EQ(colli(1).toInt(), 12345);
    EXPECT_EQ(w->griglia()->text(0, ColColli), QStringLiteral("12345")) << "the cell shows what is stored";
    QTest::keyClick(quanw, Qt::Key_Down);
    controls::type(*w, "quanw", QStringLiteral("2"));
    EXPECT_EQ(colli(2).toInt(), 2);
    EXPECT_EQ(colli(1).toInt(), 12345);
    QTest::keyClick(quanw, Qt::Key_Down); // the last row: the target stays
    EXPECT_EQ(w->rigaGriglia(), 1);
    controls::type(*w, "quanw", QStringLiteral("5"));
    EXPECT_EQ(colli(2).toInt(), 5);
    EXPECT_EQ(colli(1).toInt(), 12345);
}

// The clerk types with the keys alone: a quantity, Enter, Down, the next one. The box keeps the
// last quantity in sight, and the next digits are the next article's quantity, not added to it.
TEST_F(Art06bTest, AfterDownTheDigitsTypedAreTheNextArticlesQuantity)
{
    for (int i = 1; i <= 3; ++i)
        articolo(i, {{QStringLiteral("desart"), QString(QChar(u'A' + i))}});
    art06b *w = apri();
    QLineEdit *quanw = box(w, "quanw");
    controls::clickCell(*w->flex1(), 0, ColColli);
    QTest::keyClicks(quanw, QStringLiteral("2"));
    QTest::keyClick(quanw, Qt::Key_Return);
    QTest::keyClick(quanw, Qt::Key_Down);
    EXPECT_EQ(quanw->text(), QStringLiteral("2"));
    EXPECT_TRUE(colli(2).isNull()) << "nothing stored before a key";
    QTest::keyClicks(quanw, QStringLiteral("5"));
    QTest::keyClick(quanw, Qt::Key_Return);
    QTest::keyClick(quanw, Qt::Key_Down);
    QTest::keyClicks(quanw, QStringLiteral("12"));
    EXPECT_EQ(colli(1).toInt(), 2);
    EXPECT_EQ(colli(2).toInt(), 5);
    EXPECT_EQ(colli(3).toInt(), 12);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(w->griglia()->text(r, ColColli), QStringList({"2", "5", "12"}).at(r)) << r;
}

TEST_F(Art06bTest, TypedQuantitiesAreStoredAsShownAndOnlyOnTheirRow)
{
    for (int i = 1; i <= 8; ++i)
        articolo(i, {{QStringLiteral("desart"), QString(QChar(u'A' + i))},
                     {QStringLiteral("przart"), 9 - i + 0.1234},
                     {QStringLiteral("przoff"), 2.5}});
    art06b *w = apri();
    ui::GridView *g = w->flex1();
    g->resize(900, 400);
    QLineEdit *quanw = box(w, "quanw");
    const auto clickColli = [&](int row) { controls::clickCell(*g, row, ColColli); };

    EXPECT_EQ(w->griglia()->text(0, ColPrezzo), QStringLiteral("8,1234")) << "the list's four decimals";
    EXPECT_EQ(w->griglia()->text(0, ColPrzoff), QStringLiteral("2,50"));

    clickColli(0);
    QTest::keyClicks(quanw, QStringLiteral("1,"));
    EXPECT_EQ(ts.shown(), QStringList{art06bDice::quantitaIntera}) << "a fraction is refused aloud";
    EXPECT_DOUBLE_EQ(colli(1).toDouble(), 1);
    EXPECT_EQ(w->griglia()->text(0, ColColli), QStringLiteral("1"));
    quanw->clear();
    QTest::keyClicks(quanw, QStringLiteral("2x"));
    EXPECT_EQ(quanw->text(), QStringLiteral("2")) << "a letter cannot be typed";
    EXPECT_DOUBLE_EQ(colli(1).toDouble(), 2);

    // A header click re-sorts the rows: the typed quantity goes to no row.
    clickColli(4);
    clickIntestazione(w, ColPrezzo);
    QTest::keyClicks(quanw, QStringLiteral("7"));
    EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM articolo WHERE colli = 7")).toInt(), 0);

    // The quantity box takes the focus colour; the group and search boxes keep theirs.
    QTest::keyClick(box(w, "ricw"), Qt::Key_Return);
    QMap<QString, QColor> prima;
    for (const char *nome : {"deslisw", "Deslisw2", "ricw", "gruw", "forw", "codw"})
        prima[QLatin1String(nome)] = box(w, nome)->palette().color(QPalette::Base);
    QTest::mouseClick(quanw, Qt::LeftButton);
    QFocusEvent entra(QEvent::FocusIn);
    QApplication::sendEvent(quanw, &entra);
    for (auto it = prima.begin(); it != prima.end(); ++it)
        EXPECT_EQ(box(w, it.key().toLatin1().constData())->palette().color(QPalette::Base), it.value())
            << it.key().toStdString();
    if (const QString grabs = qEnvironmentVariable("TARVEK_GRAB_DIR"); !grabs.isEmpty())
        w->grab().save(grabs + QStringLiteral("/art06b-quantita.png"));
}

// What the quantity box shows is what the order record sends: a fraction or a sixth digit is
// refused with a message, and the key after it goes to that message, not to the box.
TEST_F(Art06bTest, TypedQuantityReachesTheOrderRecordAsTheBoxShowsIt)
{
    for (const char *digitato : {"1,5", "2,5", "0,5", "123456", "7"}) {
        SCOPED_TRACE(digitato);
        s.dati.exec(QStringLiteral("DELETE FROM testa"));
        s.dati.exec(QStringLiteral("DELETE FROM movimenti"));
        s.dati.exec(QStringLiteral("DELETE FROM articolo"));
        articolo(1, {{QStringLiteral("umart"), QStringLiteral("CT")}});
        s.orderHandOver().makeCurrent(s.anno_ordine, 0, s.data_ordine);
        art06b *w = apri();
        QLineEdit *quanw = colliDellaPrimaRiga(w);
        ts.messages().clear();
        for (const QChar tasto : QString::fromLatin1(digitato)) {
            QTest::keyClicks(quanw, QString(tasto));
            if (!ts.shown().isEmpty())
                break;
        }
        const bool intero = QString::fromLatin1(digitato).size() <= orders::cifreQuantita &&
                            !QString::fromLatin1(digitato).contains(u',');
        EXPECT_EQ(ts.shown(), intero ? QStringList() : QStringList{art06bDice::quantitaIntera});
        const QString mostrato = quanw->text();
        EXPECT_EQ(w->griglia()->text(0, ColColli), mostrato);

        ts.messages().script(msg::Answer::Yes);
        conferma(w);
        QApplication::processEvents();
        s.dati.exec(QStringLiteral("UPDATE testa SET sel = 'X'"));
        const sending::Selection scelte = sending::chosenOrders(s.dati, sending::LineOrder::TypeGroup);
        if (mostrato.toInt() == 0) {
            EXPECT_TRUE(scelte.isEmpty()) << "no line of no cartons";
            EXPECT_EQ(ts.shown().last(), art06bDice::nessunaQuantita);
        } else {
            ASSERT_EQ(scelte.lines.size(), 1);
            for (const auto kind : {sending::OrderFileKind::Ord, sending::OrderFileKind::Xxx}) {
                const QStringList campi =
                    sending::orderRecord(kind, {s.today(), 1, s.numero_ordine}, scelte.lines.first())
                        .split(u';');
                EXPECT_EQ(campi.at(10), mostrato.rightJustified(5, u'0'));
            }
        }
        s.windows().unloadAll();
        QApplication::processEvents();
    }
}

// A quantity typed while the disk is full is not lost unseen: the message is the one the order's
// confirmation gives on the same disk, and the cell does not show a quantity that was not stored.
TEST_F(Art06bTest, AQuantityTypedOnAFullDiskIsTold)
{
    articolo(1);
    art06b *w = apri();
    QLineEdit *quanw = colliDellaPrimaRiga(w);
    QTest::keyClicks(quanw, QStringLiteral("2"));
    ASSERT_EQ(colli(1).toInt(), 2);
    {
        const FileSizeLimit discoPieno(0);
        QTest::keyClicks(quanw, QStringLiteral("4"));
    }
    ASSERT_EQ(ts.shown().size(), 1) << "the failed write is told";
    EXPECT_EQ(colli(1).toInt(), 2);
    EXPECT_EQ(w->griglia()->text(0, ColColli), QStringLiteral("2")) << "the cell shows what is stored";

    // "Conferma" on the same full disk says the same.
    const QString scrittura = ts.shown().first();
    ts.messages().clear();
    ts.messages().script(msg::Answer::Yes);
    {
        const FileSizeLimit discoPieno(0);
        conferma(w);
    }
    ASSERT_EQ(ts.shown().size(), 2);
    EXPECT_EQ(ts.shown().last(), scrittura);
    EXPECT_TRUE(scrittura.contains(QStringLiteral("disco"))) << scrittura.toStdString();
}

// The shop's folder on a small filesystem of its own, mounted before the databases are made; its
// fixture's SetUp runs after it (skipped where nothing can be mounted).
template <class Fixture> class SuDiscoPiccolo : public Fixture
{
protected:
    void SetUp() override
    {
        const QString folder = this->ts.local(QStringLiteral("C:\\tarvek"));
        ASSERT_TRUE(QDir().mkpath(folder));
        disk = std::make_unique<SmallDisk>(folder, 2048);
        if (!disk->mounted())
            GTEST_SKIP() << disk->error().toStdString();
        Fixture::SetUp();
    }
    std::unique_ptr<SmallDisk> disk;
};
using Art06bSmallDiskTest = SuDiscoPiccolo<Art06bTest>;

// On a real filesystem with no room left, a typed quantity that cannot be stored says so, naming
// the database and the cause, and its cell stays as stored; with room again the same keys store it.
TEST_F(Art06bSmallDiskTest, AQuantityTypedOnAFullFilesystemIsTold)
{
    articolo(1);
    art06b *w = apri();
    QLineEdit *quanw = colliDellaPrimaRiga(w);
    disk->leaveFree(0);
    QTest::keyClicks(quanw, QStringLiteral("4"));
    ASSERT_EQ(ts.shown().size(), 1) << "the failed write is told";
    const QString detto = ts.shown().first();
    EXPECT_TRUE(detto.contains(QStringLiteral("il disco è pieno")) &&
                detto.contains(QDir::toNativeSeparators(ts.datiPath())))
        << detto.toStdString();
    EXPECT_TRUE(colli(1).isNull()) << colli(1).toString().toStdString();
    EXPECT_EQ(w->griglia()->text(0, ColColli), QString()) << "the cell shows what is stored";

    ASSERT_TRUE(QFile::remove(ts.local(QStringLiteral("C:\\tarvek")) + QStringLiteral("/riempimento")));
    quanw = colliDellaPrimaRiga(w);
    QTest::keyClicks(quanw, QStringLiteral("4"));
    EXPECT_EQ(ts.shown().size(), 1);
    EXPECT_EQ(colli(1).toInt(), 4);
    EXPECT_EQ(w->griglia()->text(0, ColColli), QStringLiteral("4"));
}

// A disk that fills while the clerk types, from no room to a little: each digit typed is stored, or
// told in the database's words (the full disk) with the cell showing what is stored; none is
// dropped unseen. The digit after Down goes to the next article alike.
TEST_F(Art06bSmallDiskTest, EachDigitTypedAsTheDiskFillsIsStoredOrTold)
{
    articolo(1);
    articolo(2);
    const QString riempimento = ts.local(QStringLiteral("C:\\tarvek")) + QStringLiteral("/riempimento");
    for (const qint64 libero : {qint64(0), qint64(4096), qint64(16384), qint64(65536)}) {
        SCOPED_TRACE(libero);
        s.dati.exec(QStringLiteral("UPDATE articolo SET colli = NULL"));
        art06b *w = apri();
        QLineEdit *quanw = colliDellaPrimaRiga(w);
        const qint32 primo = w->griglia()->text(0, ColCodice).toInt();
        const qint32 secondo = w->griglia()->text(1, ColCodice).toInt();
        disk->leaveFree(libero);
        const struct
        {
            const char *tasto;
            qint32 articolo;
            int riga;
        } tasti[] = {{"4", primo, 0}, {"5", primo, 0}, {nullptr, secondo, 1}, {"7", secondo, 1}};
        for (const auto &t : tasti) {
            if (!t.tasto) {
                QTest::keyClick(quanw, Qt::Key_Down);
                continue;
            }
            ts.messages().clear();
            QTest::keyClicks(quanw, QString::fromLatin1(t.tasto));
            const QString memorizzato = colli(t.articolo).isNull() ? QString() : colli(t.articolo).toString();
            if (memorizzato != quanw->text()) {
                ASSERT_EQ(ts.shown().size(), 1) << t.tasto << ": the digit not stored is told";
                EXPECT_TRUE(ts.shown().first().contains(QStringLiteral("il disco è pieno")))
                    << ts.shown().first().toStdString();
            } else {
                EXPECT_TRUE(ts.shown().isEmpty()) << ts.shown().join(u'|').toStdString();
            }
            EXPECT_EQ(w->griglia()->text(t.riga, ColColli), memorizzato) << t.tasto;
        }
        s.windows().unloadAll();
        ASSERT_TRUE(QFile::remove(riempimento));
    }
}

// Every cell where the clerk types a quantity that is written: the price list's "Colli", the
// editor's article list, the promotion's lines, the editor's grid and the quick entry, each with
// what it writes into and what it shows.
class CelleDelleQuantita : public Art06bTest
{
protected:
    struct Cella
    {
        const char *nome;
        std::function<QLineEdit *()> apri; // the cursor in the cell: the box the keys go to
        QString salvato;                   // the statement of what is stored
        QString togli;                     // the statement that takes it away under the window
        std::function<QString()> mostrato; // what the cell shows
    };

    // Articles 1 to 3; order 2024/1, current, with a line of article 3; promotion 2023/45 with
    // two lines.
    void SetUp() override
    {
        Art06bTest::SetUp();
        for (qint32 codart : {1, 2, 3})
            articolo(codart);
        testdata::testa(s.dati, 2024, 1);
        testdata::riga(s.dati, 2024, 1, 1,
                       {{QStringLiteral("articoli"), 3},
                        {QStringLiteral("unitam"), QStringLiteral("CT")},
                        {QStringLiteral("quantita"), 2},
                        {QStringLiteral("imballo"), 6},
                        {QStringLiteral("descrizione"), QStringLiteral("ARTICOLO 3")}});
        for (int bns : {1, 2})
            s.dati.insert(QStringLiteral("locmo"),
                          {{QStringLiteral("bannoc"), 2023},
                           {QStringLiteral("bnumer"), 45},
                           {QStringLiteral("bns"), bns},
                           {QStringLiteral("articoli"), QString::number(bns)},
                           {QStringLiteral("descrizione"), QStringLiteral("RIGA %1").arg(bns)},
                           {QStringLiteral("vedosoloquesto"), QStringLiteral("S")}});
        s.orderHandOver().makeCurrent(2024, 1, QStringLiteral("05/03/2024"));
        s.codice_cliente = 1;
        s.codice_listino = QStringLiteral("01");
    }
    void TearDown() override
    {
        Art06bTest::TearDown();
        promozione.reset();
    }

    // A stored number as the cells show it; empty for none.
    QString numero(const QString &sql)
    {
        const QVariant v = s.dati.scalar(sql);
        return v.isNull() ? QString() : QString::number(v.toDouble());
    }
    static int rigaDelCodice(const ui::SqlGridModel *m, int colCodice, qint32 codart)
    {
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->value(r, colCodice).toInt() == codart)
                return r;
        return -1;
    }

    std::vector<Cella> celle()
    {
        namespace lista = orders::articoli;
        return {
            {"Listino, Colli",
             [this] {
                 art06b *w = apri();
                 w->flex1()->resize(900, 400);
                 controls::clickCell(*w->flex1(), rigaDi(w, 1), catalogue::listino::ColColli);
                 return box(w, "quanw");
             },
             QStringLiteral("SELECT colli FROM articolo WHERE codart = 1"),
             QStringLiteral("DELETE FROM articolo WHERE codart = 1"),
             [this] {
                 auto *w = s.windows().find<art06b>(win::art06b);
                 return w->griglia()->text(rigaDi(w, 1), catalogue::listino::ColColli);
             }},
            {"Immissione Ordine, Colli",
             [this] {
                 auto *w = qobject_cast<art07 *>(s.windows().show(QStringLiteral("art07")));
                 w->flex1()->resize(900, 400);
                 controls::clickCell(*w->flex1(), rigaDelCodice(w->griglia(), lista::ColCodice, 2),
                                     lista::ColColli);
                 return w->findChild<QLineEdit *>(QStringLiteral("quanw"));
             },
             QStringLiteral("SELECT colli FROM articolo WHERE codart = 2"),
             QStringLiteral("DELETE FROM articolo WHERE codart = 2"),
             [this] {
                 auto *w = s.windows().find<art07>(QStringLiteral("art07"));
                 return w->griglia()->text(rigaDelCodice(w->griglia(), lista::ColCodice, 2), lista::ColColli);
             }},
            {"Gestione Promozioni, Qta",
             [this] {
                 promozione = std::make_unique<art19>(s, promozioni::Promozione{2023, 45, 0, 0}, nullptr);
                 promozione->show();
                 controls::clickCell(*promozione->flex1(), 0, promozioni::ColQta);
                 return promozione->findChild<QLineEdit *>(QStringLiteral("quanw"));
             },
             QStringLiteral("SELECT sel FROM locmo WHERE bns = 1"),
             QStringLiteral("DELETE FROM locmo WHERE bns = 1"),
             [this] { return promozione->griglia()->text(0, promozioni::ColQta); }},
            {"Gestione Ordini, Colli",
             [this] {
                 auto *w = qobject_cast<ord02 *>(s.windows().show(QStringLiteral("ord02")));
                 controls::clickCell(*w->findChild<QTableView *>(QStringLiteral("flex1")), 0,
                                     OrderLinesModel::Colli);
                 return w->findChild<QLineEdit *>(QStringLiteral("quanw"));
             },
             QStringLiteral("SELECT quantita FROM movimenti WHERE bns = 1"),
             QStringLiteral("DELETE FROM movimenti WHERE bns = 1"),
             [this] {
                 const OrderLinesModel *m = s.windows().find<ord02>(QStringLiteral("ord02"))->righe();
                 return m->rowCount() > 0 ? m->cellText(0, OrderLinesModel::Colli) : QString();
             }},
            {"Inserimento Veloce, Quantità",
             [this] {
                 s.numero_riga = 0; // no line of the editor opened for change: a new line
                 QWidget *w = s.windows().show(QStringLiteral("Ord01"));
                 controls::click(*w, "Sorv");
                 controls::type(*w, "codarw", QStringLiteral("3"));
                 QTest::keyClick(w->findChild<QLineEdit *>(QStringLiteral("codarw")), Qt::Key_Return);
                 auto *colliw = w->findChild<QLineEdit *>(QStringLiteral("colliw"));
                 colliw->clear();
                 return colliw;
             },
             QStringLiteral("SELECT quantita FROM movimenti WHERE bns = 2"),
             QStringLiteral("DELETE FROM articolo WHERE codart = 3"),
             // No cell: the line it writes.
             [this] { return numero(QStringLiteral("SELECT quantita FROM movimenti WHERE bns = 2")); }},
        };
    }
    // "6", "9" and Enter in the cell.
    static void digita(QLineEdit *box)
    {
        QTest::keyClicks(box, QStringLiteral("69"));
        QTest::keyClick(box, Qt::Key_Return);
    }

    std::unique_ptr<art19> promozione;
};

// What the cell writes into taken away under the open window (a line deleted, an article gone):
// the keys store nothing and say so; the cell shows nothing stored.
TEST_F(CelleDelleQuantita, AQuantityTypedForWhatIsGoneIsTold)
{
    const QStringList detti[] = {
        {orders::articoli::msgArticoloNonPiu.arg(1)},
        {orders::articoli::msgArticoloNonPiu.arg(2)},
        {promozioni::msgRigaNonPiu.arg(1)},
        {QStringLiteral("La riga 1 non è più nell'ordine: non è stata cambiata.")},
        {QStringLiteral("ATTENZIONE !!!! Articolo inesistente ...")},
    };
    const std::vector<Cella> tutte = celle();
    for (size_t i = 0; i < tutte.size(); ++i) {
        const Cella &c = tutte[i];
        SCOPED_TRACE(c.nome);
        ts.messages().clear();
        QLineEdit *box = c.apri();
        ASSERT_TRUE(box);
        const QString prima = c.mostrato();
        s.dati.exec(c.togli);
        digita(box);
        const QStringList shown = ts.shown();
        ASSERT_FALSE(shown.isEmpty()) << "the write that found nothing is told";
        EXPECT_EQ(QSet<QString>(shown.begin(), shown.end()), QSet<QString>(detti[i].begin(), detti[i].end()));
        EXPECT_EQ(numero(c.salvato), QString()) << "nothing stored";
        const QString mostrato = c.mostrato();
        EXPECT_TRUE(mostrato == prima || mostrato.isEmpty())
            << "the cell shows nothing new: " << mostrato.toStdString();
        s.windows().unloadAll();
        promozione.reset();
    }
}

using CelleSuDiscoPiccolo = SuDiscoPiccolo<CelleDelleQuantita>;

// On a real filesystem with no room left, "6", "9" and Enter in every cell that writes a typed
// quantity are refused in the database's words (the full disk, the file), nothing is stored, and
// the cell shows what is stored; with room again the same keys store 69.
TEST_F(CelleSuDiscoPiccolo, EveryCellThatWritesATypedQuantityTellsAFullFilesystem)
{
    const QString riempimento = ts.local(QStringLiteral("C:\\tarvek")) + QStringLiteral("/riempimento");
    for (const Cella &c : celle()) {
        SCOPED_TRACE(c.nome);
        ts.messages().clear();
        const QString prima = numero(c.salvato);
        QLineEdit *box = c.apri();
        ASSERT_TRUE(box);
        disk->leaveFree(0);
        digita(box);
        ASSERT_FALSE(ts.shown().isEmpty()) << "the failed write is told";
        for (const QString &detto : ts.shown())
            EXPECT_TRUE(detto.contains(QStringLiteral("il disco è pieno")) &&
                        detto.contains(QDir::toNativeSeparators(ts.datiPath())))
                << detto.toStdString();
        EXPECT_EQ(numero(c.salvato), prima) << "nothing stored";
        EXPECT_EQ(c.mostrato(), prima) << "the cell shows what is stored";

        ASSERT_TRUE(QFile::remove(riempimento));
        ts.messages().clear();
        digita(c.apri());
        EXPECT_TRUE(ts.shown().isEmpty()) << ts.shown().join(u'|').toStdString();
        EXPECT_EQ(numero(c.salvato), QStringLiteral("69"));
        EXPECT_EQ(c.mostrato(), QStringLiteral("69"));
        s.windows().unloadAll();
        promozione.reset();
    }
}

TEST_F(Art06bTest, CtrlEndReachesTheLastOfAHundredThousandArticlesAtOnce)
{
    articolo(1, {{QStringLiteral("desart"), QStringLiteral("ART 000000")}});
    QStringList colonne;
    for (QSqlQuery q = s.dati.exec(QStringLiteral("PRAGMA table_info(articolo)")); q.next();)
        colonne << q.value(1).toString();
    QStringList valori = colonne;
    valori[int(colonne.indexOf(QStringLiteral("codart")))] = QStringLiteral("codart + n.i");
    valori[int(colonne.indexOf(QStringLiteral("desart")))] = QStringLiteral("printf('ART %06d', n.i)");
    s.dati.exec(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 99999) "
                       "INSERT INTO articolo (%1) SELECT %2 FROM articolo, n")
            .arg(colonne.join(QLatin1Char(',')), valori.join(QLatin1Char(','))));
    art06b *w = apri();
    ui::GridView *g = w->flex1();
    controls::clickCell(*g, 0, ColDescrizione);
    QTest::keyClick(g, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(g->currentIndex().row(), 99999);
    EXPECT_EQ(w->griglia()->text(g->currentIndex().row(), ColDescrizione), QStringLiteral("ART 099999"));
}

class ConfermaTest : public Art06bTest
{
protected:
    void SetUp() override
    {
        Art06bTest::SetUp();
        articolo(1, {{QStringLiteral("desart"), QStringLiteral("BISCOTTI AL BURRO E CIOCCOLATO FONDENTE")},
                     {QStringLiteral("colli"), 2},
                     {QStringLiteral("przoff"), 2.1},
                     {QStringLiteral("przart"), 2.5}});
        articolo(2, {{QStringLiteral("desart"), QStringLiteral("ACQUA")},
                     {QStringLiteral("umart"), QStringLiteral("PZ")},
                     {QStringLiteral("colli"), 2},
                     {QStringLiteral("tipges"), QStringLiteral("D")}});
        articolo(3, {{QStringLiteral("desart"), QStringLiteral("ZERO")}, {QStringLiteral("colli"), 0}});
        articolo(4, {{QStringLiteral("desart"), QStringLiteral("NEGATIVO")}, {QStringLiteral("colli"), -1}});
    }
    std::optional<QSqlRecord> linea(qint32 anno, qint32 numero, int bns)
    {
        return s.dati.first(
            QStringLiteral("SELECT * FROM movimenti WHERE bannoc = ? AND bnumer = ? AND bns = ?"),
            {anno, numero, bns});
    }
};

TEST_F(ConfermaTest, NoOrNothingToOrderChangesNothing)
{
    art06b *w = apri();
    ts.messages().script(msg::Answer::No);
    conferma(w);
    EXPECT_EQ(colli(1).toInt(), 2);
    EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM testa")).toInt(), 0);

    s.dati.exec(QStringLiteral("UPDATE articolo SET colli = 0 WHERE colli > 0"));
    ts.messages().script(msg::Answer::Yes);
    conferma(w);
    EXPECT_EQ(ts.shown().last(), art06bDice::nessunaQuantita);
    EXPECT_TRUE(s.windows().isOpen(win::art06b));
}

// With no current order: a new order of the year, its lines in description order.
TEST_F(ConfermaTest, NewOrderFromTheQuantities)
{
    testdata::testa(s.dati, 2024, 4);
    testdata::testa(s.dati, 2023, 9);
    s.orderHandOver().makeCurrent(0, 0, s.data_ordine);
    art06b *w = apri();
    ts.messages().script(msg::Answer::Yes);
    conferma(w);
    QApplication::processEvents();
    EXPECT_EQ(ts.messages().shown().at(0).title, art06bDice::titoloConferma);
    EXPECT_EQ(s.anno_ordine, 2024);
    EXPECT_EQ(s.numero_ordine, 5);
    EXPECT_EQ(s.numero_riga, 2);
    EXPECT_EQ(s.data_ordine, QStringLiteral("05/03/2024"));
    const auto testa = s.dati.first(QStringLiteral("SELECT * FROM testa WHERE anno = 2024 AND numero = 5"));
    ASSERT_TRUE(testa);
    EXPECT_EQ(testa->value(QStringLiteral("fl3ts")).toString(), QStringLiteral("I"));
    EXPECT_EQ(testa->value(QStringLiteral("dsccliente")).toString(),
              QStringLiteral("BOTTEGA").leftJustified(35));
    EXPECT_EQ(testa->value(QStringLiteral("codlis")).toString(), QStringLiteral("01"));
    EXPECT_EQ(testa->value(QStringLiteral("dataor")).toString(), QStringLiteral("2024-03-05 00:00:00"));

    const auto acqua = linea(2024, 5, 1); // "ACQUA" first, of the other list kind too
    ASSERT_TRUE(acqua);
    EXPECT_EQ(acqua->value(QStringLiteral("articoli")).toInt(), 2);
    EXPECT_EQ(acqua->value(QStringLiteral("colli")).toDouble(), 2); // PZ: pieces are the quantity
    EXPECT_DOUBLE_EQ(acqua->value(QStringLiteral("totrig")).toDouble(), 3.0);
    const auto biscotti = linea(2024, 5, 2);
    ASSERT_TRUE(biscotti);
    EXPECT_EQ(biscotti->value(QStringLiteral("quantita")).toDouble(), 2);
    EXPECT_EQ(biscotti->value(QStringLiteral("colli")).toDouble(), 12); // CT: quantity x pack
    EXPECT_DOUBLE_EQ(biscotti->value(QStringLiteral("prezzo")).toDouble(), 2.1);
    EXPECT_DOUBLE_EQ(biscotti->value(QStringLiteral("totrig")).toDouble(), 25.2);
    EXPECT_EQ(biscotti->value(QStringLiteral("descrizione")).toString().size(), 35);
    EXPECT_EQ(righe(2024, 5), 2);

    EXPECT_TRUE(colli(1).isNull());
    EXPECT_TRUE(colli(2).isNull());
    EXPECT_EQ(colli(3).toInt(), 0);
    EXPECT_EQ(colli(4).toInt(), -1);
    EXPECT_FALSE(s.windows().isOpen(win::art06b));
    auto *editor = s.windows().find<ord02>(win::ord02);
    ASSERT_TRUE(editor);
    EXPECT_TRUE(editor->isEnabled());
}

// A list opened on New Year's Eve and confirmed after midnight: the new order is the new year's
// first, dated the day it is written, whatever year the list read when it opened.
TEST_F(ConfermaTest, ANewOrderAfterMidnightIsTheNewYearsFirst)
{
    testdata::testa(s.dati, 2024, 4);
    s.setClock([] { return QDateTime(QDate(2024, 12, 31), QTime(23, 59)); });
    s.orderHandOver().makeCurrent(2024, 0, QString());
    art06b *w = apri();
    s.setClock([] { return QDateTime(QDate(2025, 1, 1), QTime(0, 1)); });
    ts.messages().script(msg::Answer::Yes);
    conferma(w);
    EXPECT_EQ(s.anno_ordine, 2025);
    EXPECT_EQ(s.numero_ordine, 1);
    EXPECT_EQ(campo(QStringLiteral("SELECT dataor FROM testa WHERE anno = 2025 AND numero = 1")).toString(),
              QStringLiteral("2025-01-01 00:00:00"));
}

// The main window's "Listino" hands the list no order: its lines make a new order even while the
// current one is still to transmit, and that one gets none of them.
TEST_F(ConfermaTest, MainWindowsListinoWritesANewOrderBesideTheCurrentOne)
{
    // An order with a line: an empty one would go as the main window starts.
    testdata::testa(s.dati, 2024, 4);
    testdata::riga(s.dati, 2024, 4, 1, {});
    s.orderHandOver().makeCurrent(2024, 4, QStringLiteral("01/03/2024"));
    QWidget *main = s.windows().show(win::Main);
    ASSERT_TRUE(main);
    controls::click(*main, "Command9");
    auto *w = s.windows().find<art06b>(win::art06b);
    ASSERT_TRUE(w);
    ts.messages().script(msg::Answer::Yes);
    conferma(w);
    QApplication::processEvents();
    EXPECT_EQ(righe(2024, 4), 1);
    EXPECT_EQ(righe(2024, 5), 2);
    EXPECT_EQ(s.numero_ordine, 5);
    EXPECT_EQ(s.data_ordine, QStringLiteral("05/03/2024"));
}

// Lines go to the open order only while it is still to transmit; a sent order is refused aloud,
// and no new order stands in for it.
TEST_F(ConfermaTest, AppendsOnlyToAnOrderStillToTransmit)
{
    const struct
    {
        const char *stato;
        bool aggiunge;
    } casi[] = {{"I", true}, {"T", false}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.stato);
        s.dati.exec(QStringLiteral("DELETE FROM testa"));
        s.dati.exec(QStringLiteral("DELETE FROM movimenti"));
        s.dati.exec(QStringLiteral("UPDATE articolo SET colli = 2 WHERE codart IN (1, 2)"));
        testdata::testa(s.dati, 2023, 7, {{QStringLiteral("fl3ts"), QLatin1String(c.stato)}});
        for (int bns = 1; bns <= 7; ++bns)
            testdata::riga(s.dati, 2023, 7, bns,
                           {{QStringLiteral("articoli"), 3}, {QStringLiteral("bflag3"), 1}});
        s.orderHandOver().makeCurrent(2023, 7, QStringLiteral("02/01/2023"));
        art06b *w = apri();
        ts.messages().script(msg::Answer::Yes);
        conferma(w);
        QApplication::processEvents();
        if (c.aggiunge) {
            EXPECT_EQ(righe(2023, 7), 9);
            EXPECT_TRUE(linea(2023, 7, 9).has_value());
            EXPECT_EQ(s.numero_riga, 9);
            EXPECT_EQ(s.data_ordine, QStringLiteral("02/01/2023"));
            EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM testa")).toInt(), 1);
        } else {
            EXPECT_EQ(righe(2023, 7), 7);
            EXPECT_EQ(s.numero_ordine, 7);
            EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM testa")).toInt(), 1);
            EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM articolo WHERE colli = 2")).toInt(), 2)
                << "the quantities wait";
            ASSERT_FALSE(ts.shown().isEmpty());
            EXPECT_TRUE(ts.shown().last().contains(
                QStringLiteral("L'ordine 7/2023 è già stato trasmesso: nessuna riga aggiunta.")))
                << ts.shown().last().toStdString();
        }
        s.windows().unloadAll();
        QApplication::processEvents();
    }
}

// One transaction: a failure on the second line leaves no header, no line and every quantity.
TEST_F(ConfermaTest, AFailureWritesNothing)
{
    s.dati.exec(QStringLiteral("CREATE TRIGGER guasto BEFORE INSERT ON movimenti WHEN NEW.bns = 2 "
                               "BEGIN SELECT RAISE(ABORT, 'disco pieno'); END"));
    s.orderHandOver().makeCurrent(s.anno_ordine, 0, s.data_ordine);
    art06b *w = apri();
    ts.messages().script(msg::Answer::Yes);
    conferma(w);
    QApplication::processEvents();
    EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM testa")).toInt(), 0);
    EXPECT_EQ(campo(QStringLiteral("SELECT COUNT(*) FROM movimenti")).toInt(), 0);
    EXPECT_EQ(colli(1).toInt(), 2);
    EXPECT_EQ(colli(2).toInt(), 2);
    EXPECT_EQ(s.numero_ordine, 0);
}

// The editor gives itself up while its price list is open and is back when the list closes.
TEST_F(ConfermaTest, EditorIsLockedWhileTheListIsOpen)
{
    s.modo_ricerca = 2;
    testdata::testa(s.dati, 2024, 1);
    s.orderHandOver().makeCurrent(2024, 1, s.data_ordine);
    auto *editor = qobject_cast<ord02 *>(s.windows().show(win::ord02));
    ASSERT_TRUE(editor);
    controls::click(*editor, "Command1");
    ASSERT_TRUE(s.windows().isOpen(win::art06b));
    EXPECT_FALSE(editor->isEnabled());
    controls::click(*s.windows().find<art06b>(win::art06b), "Cmdesc");
    QApplication::processEvents();
    EXPECT_TRUE(editor->isEnabled());
    EXPECT_EQ(editor->controls().get<QPushButton>(QStringLiteral("Command1"))->text(),
              QStringLiteral("Listino"));
}

} // namespace
