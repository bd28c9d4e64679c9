/*
 * Exercises the supplier barcode conversion table, eanconv, through its three windows: a
 * searchable list, the card opened from it and an editable grid. Each test writes its rows
 * straight to the table, drives the windows with clicks and keys, then compares what they show
 * with what the database holds. Supplier 1 is the one the windows start on, so rows of supplier 2
 * serve to show that lists are filtered and keys are kept per supplier. Messages pile up in the
 * test session, so a test clears them before it counts those of its next step.
 */
#include "catalogue/catalogue_fixture.h"

#include "catalogue/ali01.h"
#include "catalogue/ali02.h"
#include "catalogue/ali03.h"
#include "core/windownames.h"
#include "database/schemaupgrade.h"
#include "platform/ui/gridview.h"
#include "platform/ui/sqlgridmodel.h"
#include "platform/vb/vb.h"
#include "support/controls.h"
#include "support/ricercaitaliana.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

namespace {

class AliListsTest : public CatalogueTest
{
protected:
    // Adds a conversion row with factor 2 and action "M", the starting values later checks rely
    // on. The barcode goes in twice: brought to 13 characters as part of the key, and as given in
    // eanalternativo. A second row with the same supplier and barcode throws DbError while the key
    // index exists.
    void riga(int codfor, const QString &ean, const QString &desart)
    {
        s.dati.insert(QStringLiteral("eanconv"), {{"codfor", codfor},
                                                  {"ean", vb::fixed(ean, 13)},
                                                  {"eanalternativo", ean},
                                                  {"desart", desart},
                                                  {"fatconv", 2},
                                                  {"azione", "M"}});
    }
    // Reads a whole column as the grid shows it. fetchAll comes first so that rowCount covers the
    // full list and not just the rows read so far; trimming drops the padding of fixed-width
    // fields.
    QStringList colonna(ui::SqlGridModel *m, int col)
    {
        QStringList out;
        m->fetchAll();
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->text(r, col).trimmed();
        return out;
    }
    ali02 *lista()
    {
        return qobject_cast<ali02 *>(s.windows().show(QLatin1String(catalogo::finestre::ali02)));
    }
    ali01 *griglia01()
    {
        return qobject_cast<ali01 *>(s.windows().show(QLatin1String(catalogo::finestre::ali01)));
    }
    // The open editor of a grid's cell, if any.
    static QLineEdit *editoreAperto(ui::GridView *g)
    {
        // An editor the view has closed can linger as a hidden child until its deferred deletion
        // runs, so only a visible one counts as open.
        for (QLineEdit *e : g->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    }
    // True only when all three buttons are enabled; a false result therefore says that at least
    // one is disabled, not that all are.
    bool pulsanti(ali02 *w)
    {
        bool tutti = true;
        for (const char *n : {"Command1", "Command2", "Command3"})
            tutti = tutti && w->controls().get(QLatin1String(n))->isEnabled();
        return tutti;
    }
};

// Wildcards and quotes in a search must count as plain characters. Each awkward text below would
// match rows if it reached the query as a pattern or as SQL, and the expected lists tell the two
// apart.
TEST_F(AliListsTest, SearchesByDescriptionAndBarcodeTakeTheTextLiterally)
{
    riga(1, QStringLiteral("8000000000101"), QStringLiteral("MAIONESE"));
    riga(1, QStringLiteral("8000000000200"), QStringLiteral("LATTE 50% MAGRO"));
    riga(1, QStringLiteral("8000000000309"), QStringLiteral("ZUCCHERO"));
    riga(2, QStringLiteral("8000000000408"), QStringLiteral("MAIS"));
    ali02 *w = lista();
    ASSERT_TRUE(w);
    // MAIS belongs to supplier 2 and stays out; the rest is in description order.
    EXPECT_EQ(colonna(w->griglia(), 2), (QStringList{"LATTE 50% MAGRO", "MAIONESE", "ZUCCHERO"}));
    // Typed, then Enter.
    const auto cerca = [&](const char *casella, const QString &testo) {
        controls::type(*w, casella, testo);
        QTest::keyClick(w->controls().get<QLineEdit>(QLatin1String(casella)), Qt::Key_Return);
    };
    // Without Enter the text is a starting point: LATTE sorts before "MA" and drops out, while
    // ZUCCHERO stays although it does not contain it.
    controls::type(*w, "ricw", QStringLiteral("ma"));
    EXPECT_EQ(colonna(w->griglia(), 2), (QStringList{"MAIONESE", "ZUCCHERO"}))
        << "sorting at or after the text";
    // With Enter the text is looked for anywhere: MAGRO brings LATTE back and ZUCCHERO goes.
    QTest::keyClick(w->controls().get<QLineEdit>(QStringLiteral("ricw")), Qt::Key_Return);
    EXPECT_EQ(colonna(w->griglia(), 2), (QStringList{"LATTE 50% MAGRO", "MAIONESE"})) << "containing it";
    // As a wildcard "%" would list all three rows; only one description holds the character.
    cerca("ricw", QStringLiteral("%"));
    EXPECT_EQ(colonna(w->griglia(), 2), QStringList{"LATTE 50% MAGRO"});
    cerca("ricw", QStringLiteral("' OR 1=1 --"));
    EXPECT_TRUE(colonna(w->griglia(), 2).isEmpty());

    // As a pattern, "_" would stand for any character and "0_0" would fit the run of zeros in each
    // barcode.
    cerca("eanw", QStringLiteral("0_0"));
    EXPECT_TRUE(colonna(w->griglia(), 1).isEmpty());
    cerca("eanw", QStringLiteral("0030"));
    EXPECT_EQ(colonna(w->griglia(), 1), QStringList{"8000000000309"});
    // An empty text lifts the filter, and the list is now in barcode order: by description
    // 8000000000200 would come first.
    cerca("eanw", QString());
    EXPECT_EQ(colonna(w->griglia(), 1), (QStringList{"8000000000101", "8000000000200", "8000000000309"}));
}

// Typing lists from where the text stands in description order, Enter the descriptions that
// contain it: both whatever the case of its letters, accented or not.
TEST_F(AliListsTest, DescriptionSearchesIgnoreTheCaseOfAccentedLettersToo)
{
    // The counter gives each description its own barcode, 8000000000101, 8000000000102 and so on,
    // since supplier and barcode together must be unique.
    int ean = 0;
    for (const QString &d : ricercaitaliana::descrizioni)
        riga(1, QStringLiteral("80000000001%1").arg(++ean, 2, 10, QLatin1Char('0')), d);
    ali02 *w = lista();
    ASSERT_TRUE(w);
    ricercaitaliana::cercaOgniInizio(*w, "ricw", *w->griglia(), 2);
    ricercaitaliana::cercaOgniCaso(*w, "ricw", *w->griglia(), 2, true);
}

// The search boxes are light yellow until each gets the focus; then it stays yellow, also while
// the other one has it.
TEST_F(AliListsTest, SearchBoxesStayYellowOnceFocused)
{
    ali02 *w = lista();
    ASSERT_TRUE(w);
    auto *ricw = w->controls().get<QLineEdit>(QStringLiteral("ricw"));
    auto *eanw = w->controls().get<QLineEdit>(QStringLiteral("eanw"));
    // Reads the colour actually painted, from a pixel a little inside the left edge at half
    // height, where the empty box shows its background.
    const auto colore = [](QLineEdit *box) { return box->grab().toImage().pixelColor(4, box->height() / 2); };
    EXPECT_EQ(colore(eanw), QColor(255, 255, 192));
    // Clicked in this order, eanw has had the focus and lost it by the time the colours are read,
    // while ricw still holds it.
    QTest::mouseClick(eanw, Qt::LeftButton);
    QTest::mouseClick(ricw, Qt::LeftButton);
    EXPECT_EQ(colore(ricw), Form::focusColour());
    EXPECT_EQ(colore(eanw), Form::focusColour());
    guarda(w, QStringLiteral("ali02_ricerche"));
}

// Follows one row from the list to its card and back: a row with no barcode is refused, a good one
// opens the card and holds the list's buttons until the card is saved, and a new entry starts from
// an empty card.
TEST_F(AliListsTest, ClickedRowOpensTheCardAndTheButtonsWaitForIt)
{
    articolo(10, {{"desart", "MAIONESE"}});
    ean(QStringLiteral("8000000000101"), 10);
    riga(1, QStringLiteral("8000000000101"), QStringLiteral("MAIONESE"));
    // "AAA" sorts this row with its blank barcode to the top, so it is row 0 and MAIONESE is row
    // 1.
    s.dati.insert(QStringLiteral("eanconv"), {{"codfor", 1}, {"ean", "  "}, {"desart", "AAA SENZA EAN"}});
    ali02 *w = lista();
    ASSERT_TRUE(w);
    auto &flex1 = *w->controls().get<ui::GridView>(QStringLiteral("flex1"));
    controls::clickCell(flex1, 0, 2);
    EXPECT_EQ(ts.shown(), QStringList{"ATTENZIONE !!!. Selezionare prima un Prodotto ..."});
    EXPECT_FALSE(s.windows().isOpen(win::ali03));

    controls::clickCell(flex1, 1, 2);
    auto *card = s.windows().find<ali03>(win::ali03);
    ASSERT_TRUE(card);
    // The list's buttons are held back while the card of an existing row is open.
    EXPECT_FALSE(pulsanti(w));
    EXPECT_EQ(card->box(QStringLiteral("desarw"))->text(), QStringLiteral("MAIONESE"));
    EXPECT_EQ(card->box(QStringLiteral("fatconvw1"))->text(), QStringLiteral("2"));
    EXPECT_EQ(card->box(QStringLiteral("eanaltw1"))->text(), QStringLiteral("8000000000101"));

    // A changed factor saved from the card: the list shows it at once and its buttons come back.
    controls::type(*card, "eanaltw2", QStringLiteral("8000000000507"));
    QTest::keyClick(card->box(QStringLiteral("eanaltw2")), Qt::Key_Return);
    QTest::mouseDClick(card->box(QStringLiteral("MoDi2")), Qt::LeftButton);
    controls::type(*card, "fatconvw2", QStringLiteral("6"));
    guarda(card, QStringLiteral("ali03_riga"));
    guarda(w, QStringLiteral("ali02_righe"));
    controls::type(*card, "fatconvw1", QStringLiteral("4"));
    // Boxes are numbered from 1 and the card's record from 0, so przc1 shows alt[0].
    EXPECT_EQ(card->box(QStringLiteral("przc1"))->text(), card->scheda().b.alt[0].przc);
    controls::click(*card, "Command1");
    QApplication::processEvents();
    EXPECT_FALSE(s.windows().isOpen(win::ali03));
    EXPECT_TRUE(pulsanti(w));
    // Row 0 never had a factor; row 1 shows the 4 just saved in place of the 2 it was created
    // with.
    EXPECT_EQ(colonna(w->griglia(), 3), (QStringList{"", "4"}));

    // "Inserimento": an empty card, the buttons stay enabled.
    controls::type(*w, "eanw", QStringLiteral("123"));
    controls::click(*w, "Command3");
    // Looked up again because the first card was closed by the save and the old pointer no longer
    // stands for an open window.
    card = s.windows().find<ali03>(win::ali03);
    ASSERT_TRUE(card);
    EXPECT_TRUE(pulsanti(w));
    // The "123" typed in the list's search box is not carried over to the card, and the search box
    // itself is emptied. The supplier is filled in.
    EXPECT_TRUE(card->box(QStringLiteral("eanw"))->text().isEmpty());
    EXPECT_EQ(card->box(QStringLiteral("codforw"))->text(), QStringLiteral("1"));
    EXPECT_TRUE(w->controls().get<QLineEdit>(QStringLiteral("eanw"))->text().isEmpty());
}

// The grid has to turn away a row the table could not hold, with a message that names the reason,
// and leave both the table and its own row count as they were. Valid rows, edits and deletions
// then go through the same model to show that the refusals leave it usable.
TEST_F(AliListsTest, EditableGridRefusesRowsTheTableCannotKeep)
{
    riga(1, QStringLiteral("8000000000101"), QStringLiteral("MAIONESE"));
    riga(2, QStringLiteral("8000000000200"), QStringLiteral("MAIS"));
    auto *w = qobject_cast<ali01 *>(s.windows().show(QLatin1String(catalogo::finestre::ali01)));
    ASSERT_TRUE(w);
    conversione::ModelloFiltro *m = w->modello();
    ASSERT_EQ(m->rowCount(), 2) << "the row of supplier 1 and the line for a new one";
    guarda(w, QStringLiteral("ali01_righe"));
    EXPECT_FALSE(w->griglia()->isColumnHidden(m->fieldIndex(QStringLiteral("eanalternativo"))));
    EXPECT_TRUE(w->griglia()->isColumnHidden(m->fieldIndex(QStringLiteral("desart"))));

    // Fills the fields of one row and submits it. setData is expected to accept even bad values,
    // as the checks come at submit; the result is whether the row was written.
    const auto scrivi = [&](int row, const QVariantMap &valori) {
        for (auto it = valori.begin(); it != valori.end(); ++it)
            EXPECT_TRUE(m->setData(m->index(row, m->fieldIndex(it.key())), it.value()))
                << it.key().toStdString();
        return m->submit();
    };
    // One case for each rule: a supplier is required, supplier and barcode must be new, a factor
    // must be a number, and a barcode has at most 13 characters (the last one has 14).
    const struct
    {
        QVariantMap valori;
        const char *messaggio;
    } rifiutate[] = {
        {{{"ean", "8000000000309"}, {"fatconv", 2}}, "Attenzione !!!! Fornitore non inserito ..."},
        {{{"codfor", 1}, {"ean", "8000000000101"}},
         "Attenzione !!!! Il codice Ean 8000000000101 è già presente per il fornitore 1 ..."},
        {{{"codfor", 1}, {"ean", "8000000000309"}, {"fatconv", "abc"}},
         "Attenzione !!!! Valore non valido nel campo fatconv: abc"},
        {{{"codfor", 1}, {"ean", "80000000003091"}},
         "Attenzione !!!! Valore non valido nel campo ean: 80000000003091"},
    };
    for (const auto &r : rifiutate) {
        SCOPED_TRACE(r.messaggio);
        ts.messages().clear();
        // The line for a new row is asked for again on each turn, as its position belongs to the
        // model and not to the test.
        EXPECT_FALSE(scrivi(m->rigaNuova(), r.valori));
        EXPECT_EQ(ts.shown(), QStringList{QString::fromUtf8(r.messaggio)});
        // Still the two rows added at the start, one for each supplier.
        EXPECT_EQ(conta(QStringLiteral("eanconv")), 2);
        EXPECT_EQ(m->rowCount(), 2);
    }
    // A changed row that would take the key of another.
    controls::click(*w, "fo2");
    ts.messages().clear();
    // The grid now lists supplier 2, so row 0 is MAIS. Moving it to supplier 1 with 8000000000101
    // would collide with MAIONESE, and the check below finds it still under supplier 2.
    EXPECT_FALSE(scrivi(0, {{"codfor", 1}, {"ean", "8000000000101"}}));
    EXPECT_EQ(ts.shown().size(), 1);
    EXPECT_EQ(campo(QStringLiteral("SELECT codfor FROM eanconv WHERE desart = 'MAIS'")).toInt(), 2);

    controls::click(*w, "fo1");
    ts.messages().clear();
    // Same barcode as in the refused cases, now with a supplier and a factor that reads as a
    // number, so it is written without a message.
    EXPECT_TRUE(scrivi(m->rigaNuova(), {{"codfor", 1}, {"ean", "8000000000309"}, {"fatconv", "3"}}));
    EXPECT_TRUE(ts.shown().isEmpty());
    EXPECT_EQ(campo(QStringLiteral("SELECT fatconv FROM eanconv WHERE ean = '8000000000309'")).toInt(), 3);
    // Two rows of supplier 1 and a fresh empty line after them.
    EXPECT_EQ(m->rowCount(), 3);
    EXPECT_TRUE(scrivi(0, {{"fatconv", 5}}));
    EXPECT_EQ(campo(QStringLiteral("SELECT fatconv FROM eanconv WHERE ean = '8000000000101'")).toInt(), 5);

    // Delete acts on the current row, so a cell of it is clicked first. Of three rows in the
    // table, 8000000000309 and supplier 2's row remain.
    controls::clickCell(*w->griglia(), 0, m->fieldIndex(QStringLiteral("ean")));
    QTest::keyClick(w->griglia(), Qt::Key_Delete);
    EXPECT_EQ(conta(QStringLiteral("eanconv")), 2);
    EXPECT_FALSE(campo(QStringLiteral("SELECT 1 FROM eanconv WHERE ean = '8000000000101'")).isValid());
}

// The key is the pair of supplier and barcode: a repeat within a supplier is refused, the same
// barcode under another supplier is not. The second half takes the index away to see how the
// upgrade routines treat a table that already holds duplicates.
TEST_F(AliListsTest, ConversionTableHasOneRowPerSupplierAndBarcode)
{
    riga(1, QStringLiteral("8000000000101"), QStringLiteral("A"));
    EXPECT_THROW(riga(1, QStringLiteral("8000000000101"), QStringLiteral("B")), DbError);
    riga(2, QStringLiteral("8000000000101"), QStringLiteral("C"));

    // An older database: the key is added, as every index of the layout, when the table allows it.
    const QString chiave = QStringLiteral("eanconv_chiave");
    s.dati.exec(QStringLiteral("DROP INDEX eanconv_chiave"));
    riga(1, QStringLiteral("8000000000101"), QStringLiteral("B"));
    // With A and B sharing a key the unique index cannot be built, so it is neither reported as
    // missing nor among those the upgrade adds.
    EXPECT_FALSE(schemaupgrade::indiciMancanti(s.dati).contains(chiave));
    EXPECT_FALSE(schemaupgrade::indiciDelloSchema(s.dati).contains(chiave));
    s.dati.exec(QStringLiteral("DELETE FROM eanconv WHERE desart = 'B'"));
    // Once the duplicate is gone the same call builds the index and names it in its result; the
    // column check that follows relies on that having happened.
    EXPECT_TRUE(schemaupgrade::indiciDelloSchema(s.dati).contains(chiave));
    EXPECT_EQ(s.dati.indexColumns(QStringLiteral("eanconv"), QStringLiteral("chiave")),
              (QStringList{"codfor", "ean"}));
    EXPECT_FALSE(schemaupgrade::indiciMancanti(s.dati).contains(chiave));
}

// Goes through the view itself rather than the model: each way of opening an editor is tried with
// real key and mouse events, and the result is read from the database. Together they show that a
// value typed by hand reaches the table by the same rules as one set by code.
TEST_F(AliListsTest, GridIsEditedByDoubleClickF2AndTyping)
{
    riga(1, QStringLiteral("8000000000101"), QStringLiteral("MAIONESE"));
    auto *w = qobject_cast<ali01 *>(s.windows().show(QLatin1String(catalogo::finestre::ali01)));
    ASSERT_TRUE(w);
    ui::GridView *g = w->griglia();
    conversione::ModelloFiltro *m = w->modello();
    // Given a fixed size so that the cells to be clicked have room to lie within the viewport.
    g->resize(800, 400);
    const auto cella = [&](int row, const char *campo) {
        return m->index(row, m->fieldIndex(QLatin1String(campo)));
    };
    // The cell's open editor, if any.
    const auto editore = [g]() -> QLineEdit * {
        for (QLineEdit *e : g->viewport()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    };

    // F2 on a factor: the editor opens, the typed value is written when Enter closes it.
    controls::clickCell(*g, 0, cella(0, "fatconv").column());
    QTest::keyClick(g, Qt::Key_F2);
    QLineEdit *e = editore();
    ASSERT_TRUE(e) << "F2 opens no editor";
    // The old factor is selected so that the 5 replaces the 2 and does not join it as "25".
    e->selectAll();
    QTest::keyClicks(e, QStringLiteral("5"));
    QTest::keyClick(e, Qt::Key_Return);
    // Qt's item delegate commits and closes on Enter through a queued call, so the value reaches
    // the model only once events are processed.
    QApplication::processEvents();
    EXPECT_EQ(campo(QStringLiteral("SELECT fatconv FROM eanconv WHERE desart = 'MAIONESE'")).toInt(), 5);

    // A key typed on a cell opens its editor with that key.
    controls::clickCell(*g, 0, cella(0, "azione").column());
    // The key both opens the editor and replaces its content: the stored action goes from "M" to
    // "D", not "MD".
    QTest::keyClick(g, 'D');
    ASSERT_TRUE(editore());
    QTest::keyClick(editore(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(campo(QStringLiteral("SELECT azione FROM eanconv WHERE desart = 'MAIONESE'")).toString(),
              QStringLiteral("D"));

    // A new row: a double-click on each cell of the empty line, the value typed in.
    const auto doppioClick = [&](int row, const char *campo) {
        // visualRect is in viewport coordinates, and the mouse events are sent to the viewport to
        // match. Press and release come first, as in a real double-click, so that the cell is
        // already current when the double-click arrives.
        const QPoint p = g->visualRect(cella(row, campo)).center();
        QTest::mousePress(g->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseRelease(g->viewport(), Qt::LeftButton, {}, p);
        QMouseEvent doppio(QEvent::MouseButtonDblClick, p, g->viewport()->mapToGlobal(p), Qt::LeftButton,
                           Qt::LeftButton, {});
        QApplication::sendEvent(g->viewport(), &doppio);
        return editore();
    };
    const int nuova = m->rigaNuova();
    // No Enter between the fields: opening the next cell's editor ends the previous one and keeps
    // its value. The row is submitted only by the Enter after the last field, when supplier,
    // barcode and factor are all in.
    for (const auto &[campo, valore] :
         {std::pair{"codfor", "1"}, {"ean", "8000000000309"}, {"fatconv", "3"}}) {
        ASSERT_TRUE(doppioClick(nuova, campo)) << "a double-click opens no editor on " << campo;
        QTest::keyClicks(editore(), QLatin1String(valore));
    }
    QTest::keyClick(editore(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(ts.shown().isEmpty()) << ts.shown().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(campo(QStringLiteral("SELECT fatconv FROM eanconv WHERE codfor = 1 AND ean = '8000000000309'"))
                  .toInt(),
              3);
    EXPECT_EQ(m->rowCount(), 3) << "the two rows and a new empty line";
    guarda(w, QStringLiteral("ali01_modifica"));

    // A barcode the supplier already has: refused with its message, nothing written.
    controls::clickCell(*g, m->rigaNuova(), cella(0, "codfor").column());
    QTest::keyClicks(g, QStringLiteral("1"));
    // Tab closes the supplier's editor and opens the barcode's beside it, so the next call to
    // editore() returns a different box.
    QTest::keyClick(editore(), Qt::Key_Tab);
    QTest::keyClicks(editore(), QStringLiteral("8000000000101"));
    QTest::keyClick(editore(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(ts.shown(),
              QStringList{QStringLiteral(
                  "Attenzione !!!! Il codice Ean 8000000000101 è già presente per il fornitore 1 ...")});
    // MAIONESE and the row entered by double-click; the refused one is not there.
    EXPECT_EQ(conta(QStringLiteral("eanconv")), 2);
}

// With the database held by another program an edited factor stays as typed and a deletion
// leaves the row, and both say why; once the database is free the kept value is written.
TEST_F(AliListsTest, GridTellsAWriteTheDatabaseRefusesAndKeepsTheTypedValue)
{
    riga(1, QStringLiteral("8000000000101"), QStringLiteral("MAIONESE"));
    riga(1, QStringLiteral("8000000000202"), QStringLiteral("SENAPE"));
    ali01 *w = griglia01();
    ASSERT_TRUE(w);
    ui::GridView *g = w->griglia();
    conversione::ModelloFiltro *m = w->modello();
    g->resize(800, 400);
    const QModelIndex fattore = m->index(0, m->fieldIndex(QStringLiteral("fatconv")));
    const auto editore = [g] { return editoreAperto(g); };
    const QString fatconv = QStringLiteral("SELECT fatconv FROM eanconv WHERE desart = 'MAIONESE'");

    // A second connection to the same file stands in for the other program; its exclusive
    // transaction blocks writes from the session's own connection.
    Database altro;
    ASSERT_TRUE(altro.open(ts.datiPath()));
    altro.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    // With no busy timeout SQLite reports the lock at once; otherwise each refused write would
    // first wait for it.
    s.dati.exec(QStringLiteral("PRAGMA busy_timeout = 0"));

    controls::clickCell(*g, fattore.row(), fattore.column());
    QTest::keyClick(g, Qt::Key_F2);
    ASSERT_TRUE(editore());
    editore()->selectAll();
    QTest::keyClicks(editore(), QStringLiteral("9"));
    QTest::keyClick(editore(), Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(ts.shown().size(), 1);
    EXPECT_TRUE(ts.shown().first().contains(QStringLiteral("occupato"))) << ts.shown().first().toStdString();
    EXPECT_EQ(g->model()->data(fattore).toString(), QStringLiteral("9")) << "the typed value stays";

    // Leaving the row tries the kept value again: refused again, and told again.
    controls::clickCell(*g, 1, fattore.column());
    EXPECT_EQ(g->model()->data(fattore).toString(), QStringLiteral("9"));
    // Clears what leaving the row reported, so that the single message counted next is the
    // deletion's.
    ts.messages().clear();
    QTest::keyClick(g, Qt::Key_Delete);
    QApplication::processEvents();
    ASSERT_EQ(ts.shown().size(), 1);
    EXPECT_TRUE(ts.shown().first().contains(QStringLiteral("occupato"))) << ts.shown().first().toStdString();
    // The lock is released before the table is read, since an exclusive transaction can keep
    // readers out as well. Both rows are still there, and the factor is the 2 that riga gave it.
    altro.exec(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(conta(QStringLiteral("eanconv")), 2);
    EXPECT_EQ(campo(fatconv).toInt(), 2);
}

// A price held in single precision must not show its rounding tail: 5.82 as a single is about
// 5.8200002 when widened to a double, yet the boxes have to read "5,82". The article's price and
// the supplier's list price are both stored this way.
TEST_F(AliListsTest, CardShowsASinglePriceAsStored)
{
    articolo(10, {{"desart", "MAIONESE"}, {"przori", vb::toSingle(5.82)}});
    ean(QStringLiteral("8000000000101"), 10);
    s.dati.insert(QStringLiteral("eanconv"), {{"codfor", 1},
                                              {"ean", QStringLiteral("8000000000101")},
                                              {"eanalternativo", QStringLiteral("8000000000101")},
                                              {"fatconv", 1},
                                              {"azione", "M"},
                                              {"przlis", vb::toSingle(5.82)}});
    // Opened directly, without the list, the card finds its row by the supplier and barcode set in
    // the session, so both come before show.
    s.codice_fornitore = 1;
    s.ean_corrente = QStringLiteral("8000000000101");
    auto *card = qobject_cast<ali03 *>(s.windows().show(win::ali03));
    ASSERT_TRUE(card);
    for (const char *nome : {"prezzow", "przca1", "przc1"})
        EXPECT_EQ(card->box(QLatin1String(nome))->text(), QStringLiteral("5,82")) << nome;
    guarda(card, QStringLiteral("ali03_prezzo"));
}

} // namespace
