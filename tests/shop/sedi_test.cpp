/*
 * Exercises the site (sede) list and card windows together with the numbering and deletion
 * functions behind them, against a test database. The tests insert rows, open windows through the
 * session's window manager, type and click as a user would, then check the messages shown, the
 * windows left open and the rows stored. The session carries the state between windows:
 * codice_sede chooses the site a card opens on, and 0 asks for a new one. It must therefore be set
 * before a window is shown. Windows have to be registered before they can be opened by their
 * identifier.
 */
#include "app/windowcatalog.h"
#include "core/session.h"
#include "core/windownames.h"
#include "platform/ui/gridview.h"
#include "platform/ui/sqlgridmodel.h"
#include "shop/sed01.h"
#include "shop/sed02.h"
#include "shop/sedilogic.h"
#include "support/controls.h"
#include "support/core_testsession.h"
#include "support/testdata.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

using namespace shop::sedi;

namespace {

// Shared fixture: each test gets its own session and database, with customer 1 as the current
// shop. The helpers also work on customer 1, so rows and windows agree on whose sites they handle.
class SediTest : public ::testing::Test
{
protected:
    // The ASSERT ends the setup when the database can't be created, and GoogleTest then skips the
    // test body.
    void SetUp() override
    {
        ASSERT_TRUE(ts.creaDatabase());
        app::registerWindows(s);
        s.codice_cliente = 1;
        s.nome_cliente = QStringLiteral("BOTTEGA");
    }
    // Windows go first, while the session they were opened from still exists; ts is destroyed only
    // after this returns.
    void TearDown() override { s.windows().unloadAll(); }

    // Inserts straight into the table, bypassing the card and its checks. Without ric the default
    // QVariant is null, which gives a site with no markup set.
    void sede(qint16 codsede, const QString &nome, const QVariant &ric = QVariant())
    {
        s.dati.insert(QStringLiteral("sedi"), {{QStringLiteral("codcliente"), 1},
                                               {QStringLiteral("codsede"), codsede},
                                               {QStringLiteral("dscsede"), nome},
                                               {QStringLiteral("ric"), ric}});
    }
    // Counts the rows of the whole table, without filtering by customer; the totals are right
    // because these tests insert sites for customer 1 only.
    int sedi() { return s.dati.scalar(QStringLiteral("SELECT COUNT(*) FROM sedi")).toInt(); }
    // Opens the card on the given site, or on a new one for 0. The number goes through the
    // session, so codice_sede is changed as a side effect. The result is null if the window shown
    // isn't a sed01.
    sed01 *scheda(qint16 codsede)
    {
        s.codice_sede = codsede;
        return qobject_cast<sed01 *>(s.windows().show(win::sed01));
    }
    // The static_cast checks nothing: w must really be a Form.
    QLineEdit *box(QWidget *w, const char *nome)
    {
        return static_cast<Form *>(w)->controls().get<QLineEdit>(QLatin1String(nome));
    }

    CoreTestSession ts;
    // Bound to the session inside ts, so ts must stay declared above it: members are initialised
    // in declaration order.
    Session &s = ts.session();
};

// An empty table and one holding only site 0 both give 1. After 1, 2 and 5 the answer is 6: the
// gaps at 3 and 4 are not filled. 32767 is the largest qint16, so there is no next number and the
// result is nullopt rather than a wrapped negative.
TEST_F(SediTest, NewSiteTakesTheHighestNumberPlusOne)
{
    EXPECT_EQ(nuovoNumero(s.dati, 1), 1);
    sede(0, QStringLiteral("NEGOZIO"));
    EXPECT_EQ(nuovoNumero(s.dati, 1), 1);
    for (qint16 n : {1, 2, 5})
        sede(n, QStringLiteral("S%1").arg(n));
    EXPECT_EQ(nuovoNumero(s.dati, 1), 6);
    sede(32767, QStringLiteral("ULTIMA"));
    EXPECT_EQ(nuovoNumero(s.dati, 1), std::nullopt);
}

// The shop's own site and the sites that orders name are never deleted.
TEST_F(SediTest, DeletionRefusesTheShopAndSitesInUse)
{
    sede(0, QStringLiteral("NEGOZIO"));
    sede(1, QStringLiteral("MAGAZZINO"));
    sede(2, QStringLiteral("CHIOSCO"));
    // An order row naming site 1 is what makes that site count as in use; site 2 stays free to
    // delete.
    testdata::testa(s.dati, 2024, 1, {{QStringLiteral("codsede"), 1}, {QStringLiteral("cliente"), 1}});
    EXPECT_EQ(elimina(s.dati, 1, 0), Eliminazione::Negozio);
    EXPECT_EQ(elimina(s.dati, 1, 1), Eliminazione::Usata);
    EXPECT_EQ(elimina(s.dati, 1, 3), Eliminazione::NonTrovata);
    // The three refusals above must leave all three rows in place; only the deletion of site 2
    // brings the count to 2.
    EXPECT_EQ(sedi(), 3);
    EXPECT_EQ(elimina(s.dati, 1, 2), Eliminazione::Eliminata);
    EXPECT_EQ(sedi(), 2);

    // Through the list: "Elimina" right after opening (codice_sede 0) asks, then refuses.
    s.codice_sede = 0;
    auto *lista = qobject_cast<sed02 *>(s.windows().show(win::sed02));
    ASSERT_TRUE(lista);
    // The answer is queued before the click, because the question is asked while the click is
    // being handled.
    ts.messages().script(msg::Answer::Yes);
    controls::click(*lista, "Command2");
    // The order matters: the confirmation comes first, and the refusal only after the Yes.
    EXPECT_EQ(ts.shown(),
              (QStringList{QStringLiteral("Sei sicuro di voler cancellare questa Sede ..."),
                           QStringLiteral("ATTENZIONE !!! La Sede 0 è il Punto vendita stesso e non può "
                                          "essere eliminata ...")}));
    EXPECT_EQ(sedi(), 2);
}

TEST_F(SediTest, ListChoosesAndOpensCards)
{
    sede(0, QStringLiteral("NEGOZIO"));
    sede(2, QStringLiteral("ALFA"));
    s.codice_sede = 0;
    auto *lista = qobject_cast<sed02 *>(s.windows().show(win::sed02));
    ASSERT_EQ(lista->griglia()->rowCount(), 2);
    EXPECT_EQ(lista->griglia()->text(0, 1), QStringLiteral("ALFA")); // by name
    // No row has been chosen and codice_sede is still 0, which the list takes as no selection: it
    // warns and stays open.
    controls::click(*lista, "Command3");
    EXPECT_EQ(ts.shown(), QStringList{QStringLiteral("ATTENZIONE ! ! ! . Selezionare prima una Sede !!!")});
    EXPECT_TRUE(s.windows().isOpen(win::sed02));
    // A double click on site 0 opens the card of a new site.
    auto *grid = lista->findChild<ui::GridView *>(QStringLiteral("flex1"));
    ASSERT_TRUE(grid);
    // Sorted by name, row 0 is ALFA (site 2) and row 1 is NEGOZIO (site 0). The new card gets the
    // highest number plus one, 2 + 1 = 3, and the session follows it.
    controls::doubleClickCell(*grid, 1, 1);
    QApplication::processEvents();
    EXPECT_FALSE(s.windows().isOpen(win::sed02));
    auto *card = s.windows().find<sed01>(win::sed01);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->numero(), 3);
    EXPECT_EQ(s.codice_sede, 3);
}

TEST_F(SediTest, CardShowsTheMarkupAndTheOrderEntryTakesItWhole)
{
    // Stored markup, the text expected in the box with a decimal comma, and the whole number
    // expected in the session. 2.5 gives 2 while 3.5 gives 4, so halves go to the even neighbour;
    // rounding halves away from zero would give 3 for the first.
    const struct
    {
        QVariant ric;
        const char *box;
        qint16 ricarico;
    } casi[] = {{QVariant(), "0", 0}, {2.5, "2,5", 2}, {3.5, "3,5", 4}, {-1.2, "-1,2", -1}};
    qint16 n = 1;
    for (const auto &c : casi) {
        sede(n, QStringLiteral("S"), c.ric);
        // A value no case expects, so the check below passes only if opening the card really wrote
        // ricarico_sede, even for the null markup that gives 0.
        s.ricarico_sede = 99;
        sed01 *card = scheda(n);
        EXPECT_EQ(box(card, "ricw")->text(), QLatin1String(c.box));
        EXPECT_EQ(s.ricarico_sede, c.ricarico);
        // Unloaded so that the next case doesn't find a card already open.
        s.windows().unload(win::sed01);
        ++n;
    }
}

// A refused check keeps the card open with what was typed; a good save goes back to the list.
TEST_F(SediTest, CardKeepsWhatWasTypedWhenTheCheckFails)
{
    // The table is empty, so the new card takes number 1.
    sed01 *card = scheda(0);
    ASSERT_EQ(card->numero(), 1);
    controls::type(*card, "indirw", QStringLiteral("VIA ROMA 1"));
    // The number can't be changed by typing: the row is looked up further down as site 1, not 77.
    controls::type(*card, "codsedw", QStringLiteral("77")); // ignored
    card->controls().get<QPushButton>(QStringLiteral("Command4"))->click();
    QApplication::processEvents();
    EXPECT_EQ(ts.shown(), QStringList{QStringLiteral("Il campo Sede deve essere inserito !!!")});
    // An ASSERT, because the same card pointer is used again below and the window must still
    // exist.
    ASSERT_TRUE(s.windows().isOpen(win::sed01));
    EXPECT_EQ(box(card, "indirw")->text(), QStringLiteral("VIA ROMA 1"));
    EXPECT_EQ(sedi(), 0);

    // A name of exactly 45 characters has to come back uncut.
    const QString nome = QStringLiteral("SEDE DAL NOME LUNGO QUARANTACINQUE CARATTERI!");
    ASSERT_EQ(nome.size(), 45);
    controls::type(*card, "desedew", nome);
    card->note()->setPlainText(QStringLiteral("riga 1\nriga 2"));
    card->controls().get<QPushButton>(QStringLiteral("Command4"))->click();
    QApplication::processEvents();
    EXPECT_FALSE(s.windows().isOpen(win::sed01));
    EXPECT_TRUE(s.windows().isOpen(win::sed02));
    const auto row = s.dati.first(QStringLiteral("SELECT * FROM sedi WHERE codcliente = 1 AND codsede = 1"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(QStringLiteral("dscsede")).toString(), nome);
    EXPECT_EQ(row->value(QStringLiteral("indirizzo")).toString(), QStringLiteral("VIA ROMA 1"));
    EXPECT_EQ(row->value(QStringLiteral("note")).toString(), QStringLiteral("riga 1\nriga 2"));
    // Boxes never filled in are stored as values: 0 for the markup and the code, 1 for
    // codpagamento.
    EXPECT_EQ(row->value(QStringLiteral("ric")).toDouble(), 0);
    EXPECT_EQ(row->value(QStringLiteral("codfat")).toInt(), 0);
    EXPECT_EQ(row->value(QStringLiteral("codpagamento")).toInt(), 1);
    EXPECT_EQ(row->value(QStringLiteral("cap")).toString(), QString());
    // The comparison above would pass for NULL too, since a null value also converts to an empty
    // string. This check tells the two apart: an empty cap is stored as empty text.
    EXPECT_FALSE(row->value(QStringLiteral("cap")).isNull());
}

TEST_F(SediTest, SaveChangesTheRowOfTheCardsNumber)
{
    sede(4, QStringLiteral("VECCHIO"), 1.0);
    // Set to 9 so that the final check shows saving writes codpagamento back to 1 on an existing
    // site as well.
    s.dati.update(QStringLiteral("sedi"), {{QStringLiteral("codpagamento"), 9}},
                  QStringLiteral("codsede = 4"));
    sed01 *card = scheda(4);
    s.codice_sede = 8; // the card keeps its own number
    controls::type(*card, "desedew", QStringLiteral("NUOVO"));
    controls::type(*card, "ricw", QStringLiteral("2,5"));
    controls::type(*card, "codclicliw", QStringLiteral("123456"));
    controls::click(*card, "Command4");
    ASSERT_FALSE(s.windows().isOpen(win::sed01)) << ts.shown().join(u'|').toStdString();
    const auto row = s.dati.first(QStringLiteral("SELECT * FROM sedi WHERE codsede = 4"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(QStringLiteral("dscsede")).toString(), QStringLiteral("NUOVO"));
    EXPECT_DOUBLE_EQ(row->value(QStringLiteral("ric")).toDouble(), 2.5);
    EXPECT_EQ(row->value(QStringLiteral("codfat")).toInt(), 123456);
    EXPECT_EQ(row->value(QStringLiteral("codpagamento")).toInt(), 1);
    // Still one row: the save updated site 4 and did not add a site 8.
    EXPECT_EQ(sedi(), 1);
}

// A number box holding no number ("12ab" would be stored as 12) is refused with its reason: the card
// stays open with what was typed and nothing is stored.
TEST_F(SediTest, CardRefusesANumberBoxThatHoldsNoNumber)
{
    // The code box takes digits only, so a decimal or a minus sign is refused there; the markup
    // box allows both but not letters or a doubled comma.
    const struct
    {
        const char *box;
        const char *testo;
        const char *messaggio;
    } casi[] = {
        {"codclicliw", "12ab", "Il campo Codice Cedi deve essere un numero intero: \"12ab\" non lo è !!!"},
        {"codclicliw", "12,5", "Il campo Codice Cedi deve essere un numero intero: \"12,5\" non lo è !!!"},
        {"codclicliw", "-12", "Il campo Codice Cedi deve essere un numero intero: \"-12\" non lo è !!!"},
        {"ricw", "12ab", "Il campo % Lis +/- deve essere un numero (come 2,5 o -1): \"12ab\" non lo è !!!"},
        {"ricw", "2,,5", "Il campo % Lis +/- deve essere un numero (come 2,5 o -1): \"2,,5\" non lo è !!!"},
    };
    sed01 *card = scheda(0);
    controls::type(*card, "desedew", QStringLiteral("SEDE NORD"));
    for (const auto &c : casi) {
        SCOPED_TRACE(std::string(c.box) + " " + c.testo);
        // One card serves all the cases, so messages and both boxes are emptied each time;
        // otherwise the previous case's bad text could cause the refusal.
        ts.messages().clear();
        box(card, "codclicliw")->clear();
        box(card, "ricw")->clear();
        // Real key events, so whatever the box does while being typed in takes part in the test.
        QTest::keyClicks(box(card, c.box), QString::fromUtf8(c.testo));
        QTest::mouseClick(card->controls().get<QPushButton>(QStringLiteral("Command4")), Qt::LeftButton);
        EXPECT_EQ(ts.shown(), QStringList{QString::fromUtf8(c.messaggio)});
        ASSERT_TRUE(s.windows().isOpen(win::sed01));
        EXPECT_EQ(box(card, c.box)->text(), QString::fromUtf8(c.testo));
        EXPECT_EQ(sedi(), 0);
    }
    // Corrected, the card is stored and closes.
    ts.messages().clear();
    box(card, "codclicliw")->clear();
    // Spaces around the number are accepted and 12 is stored.
    QTest::keyClicks(box(card, "codclicliw"), QStringLiteral(" 12 "));
    box(card, "ricw")->clear();
    QTest::keyClicks(box(card, "ricw"), QStringLiteral("-1,5"));
    QTest::mouseClick(card->controls().get<QPushButton>(QStringLiteral("Command4")), Qt::LeftButton);
    EXPECT_TRUE(ts.shown().isEmpty()) << ts.shown().join(u'|').toStdString();
    EXPECT_FALSE(s.windows().isOpen(win::sed01));
    const auto row =
        s.dati.first(QStringLiteral("SELECT codfat, ric FROM sedi WHERE codcliente = 1 AND codsede = 1"));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->value(QStringLiteral("codfat")).toInt(), 12);
    EXPECT_DOUBLE_EQ(row->value(QStringLiteral("ric")).toDouble(), -1.5);
}

// Every box of the card goes to its own column and comes back into the same box.
TEST_F(SediTest, EveryBoxKeepsItsOwnField)
{
    // Box, column, text typed and text read back from the column. The values differ from box to
    // box, so two swapped fields, such as the phones and the fax, would show. Only the markup
    // changes form: "2,5" typed, 2.5 stored. The cap keeps its leading zeros.
    const struct
    {
        const char *box;
        const char *colonna;
        const char *scritto;
        const char *salvato;
    } campi[] = {{"desedew", "dscsede", "SEDE NORD", "SEDE NORD"},
                 {"indirw", "indirizzo", "VIA ROMA 1", "VIA ROMA 1"},
                 {"capw", "cap", "00100", "00100"},
                 {"cittaw", "citta", "ROMA", "ROMA"},
                 {"provw", "provincia", "RM", "RM"},
                 {"tel1w", "telefono1", "0611", "0611"},
                 {"tel2w", "telefono2", "0622", "0622"},
                 {"faxw", "fax", "0633", "0633"},
                 {"codclicliw", "codfat", "123456", "123456"},
                 {"ricw", "ric", "2,5", "2.5"}};
    sed01 *card = scheda(0);
    for (const auto &c : campi) {
        // Emptied first, because keyClicks adds to whatever the box already holds.
        box(card, c.box)->clear();
        QTest::keyClicks(box(card, c.box), QString::fromUtf8(c.scritto));
    }
    card->note()->setPlainText(QStringLiteral("nota"));
    controls::click(*card, "Command4");
    ASSERT_FALSE(s.windows().isOpen(win::sed01)) << ts.shown().join(u'|').toStdString();
    const auto row = s.dati.first(QStringLiteral("SELECT * FROM sedi WHERE codcliente = 1 AND codsede = 1"));
    ASSERT_TRUE(row);
    for (const auto &c : campi)
        EXPECT_EQ(row->value(QLatin1String(c.colonna)).toString(), QString::fromUtf8(c.salvato)) << c.colonna;
    EXPECT_EQ(row->value(QStringLiteral("note")).toString(), QStringLiteral("nota"));

    s.windows().unload(win::sed01);
    // Runs pending deleteLater deletions now, so that the card opened next is filled from the
    // stored row and not left over from the typing.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    card = scheda(1);
    for (const auto &c : campi)
        EXPECT_EQ(box(card, c.box)->text(), QString::fromUtf8(c.scritto)) << c.box;
    EXPECT_EQ(card->note()->toPlainText(), QStringLiteral("nota"));
}

// The site boxes and the note turn yellow when clicked, one at a time; the codes and numbers
// never do. The list opens with no row marked.
TEST_F(SediTest, OnlyTheSiteBoxesAndTheNoteAreHighlighted)
{
    sed01 *card = scheda(0);
    ASSERT_TRUE(card);
    card->show();
    const QColor giallo = Form::focusColour();
    // The highlight is read from the palette's Base colour, the background of text fields.
    const auto base = [](QWidget *w) { return w->palette().color(QPalette::Base); };
    QTest::mouseClick(box(card, "codclicliw"), Qt::LeftButton);
    EXPECT_NE(base(box(card, "codclicliw")), giallo) << "Codice Cedi";
    // A QPlainTextEdit receives mouse events on its viewport, so the click has to be sent there.
    QTest::mouseClick(card->note()->viewport(), Qt::LeftButton);
    EXPECT_EQ(base(card->note()), giallo);
    QTest::mouseClick(box(card, "indirw"), Qt::LeftButton);
    EXPECT_EQ(base(box(card, "indirw")), giallo);
    EXPECT_NE(base(card->note()), giallo) << "one box at a time";
    s.windows().unload(win::sed01);

    sede(2, QStringLiteral("ALFA"));
    auto *lista = qobject_cast<sed02 *>(s.windows().show(win::sed02));
    ASSERT_TRUE(lista);
    // The list is made the active window and events are run first, so that the check also covers
    // what happens to the grid when the window gets focus.
    lista->activateWindow();
    QApplication::setActiveWindow(lista);
    QApplication::processEvents();
    auto *grid = lista->findChild<ui::GridView *>(QStringLiteral("flex1"));
    ASSERT_TRUE(grid);
    EXPECT_FALSE(grid->currentIndex().isValid()) << "no cell framed";
}

} // namespace
