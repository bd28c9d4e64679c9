/*
 * Exercises the deletion of a range of orders at three levels: the check of the three typed texts,
 * the SQL that counts and deletes, and the window that joins them behind a question. It also
 * covers the run that flags waiting lines as sent. The check needs no database and goes through a
 * table of inputs; the other tests start from orders whose line count is their number mod 3, so
 * expected figures can be worked out by hand. Window tests must script the clerk's answer before
 * the click, because the question is asked and answered while the click is handled.
 */
#include "archive_fixture.h"

#include "orders/archive/ord04.h"
#include "orders/archive/ord04logic.h"
#include "orders/catalog.h"
#include "orders/lists/catalog_lists.h"
#include "support/controls.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// One set of typed texts with the refusal it must produce. The texts are UTF-8 literals and go
// through fromUtf8 where they are used, because messages hold accented letters such as the one in
// "può".
struct CasoVerifica
{
    const char *anno;
    const char *dal;
    const char *al;
    const char *messaggio; // nullptr: accepted
};

// Equal bounds are a valid range of one order, and blanks around a number are tolerated. A sign or
// a decimal comma makes the text no number at all, so "-3" gets the not-a-number message and not
// the one for zero.
const CasoVerifica casiVerifica[] = {
    {"2024", "9", "10", nullptr},
    {"2024", "5", "5", nullptr},
    {" 2023 ", " 1 ", " 99 ", nullptr},
    {"2024", "0", "10", "Il numero iniziale ordini non può essere zero !!!"},
    {"2024", "10", "0", "Il numero finale ordini non può essere zero !!!"},
    {"2024", "10", "9", "Il numero iniziale non può essere maggiore del numero finale !!!"},
    // Compared as numbers, not as texts ("9" > "10" as text).
    {"2024", "9", "100", nullptr},
    {"2024", "", "10", "Il numero iniziale ordini deve essere un numero !!!"},
    {"2024", "abc", "10", "Il numero iniziale ordini deve essere un numero !!!"},
    {"2024", "1", "5 OR 1=1", "Il numero finale ordini deve essere un numero !!!"},
    {"2024", "-3", "10", "Il numero iniziale ordini deve essere un numero !!!"},
    {"2024", "1,5", "10", "Il numero iniziale ordini deve essere un numero !!!"},
    {"", "1", "10", "L'anno degli ordini deve essere un numero !!!"},
    {"20x4", "1", "10", "L'anno degli ordini deve essere un numero !!!"},
};

} // namespace

// The result has two exclusive shapes: a range with an empty message, or a message with no range.
// Both halves are asserted in each branch, so a refusal that still carried a range would fail
// here.
TEST(Ord04Verifica, RefusesWhatIsNoRange)
{
    for (const CasoVerifica &c : casiVerifica) {
        // The first operand is made a std::string so that + concatenates; two const char pointers
        // could not be added.
        SCOPED_TRACE(std::string(c.anno) + "|" + c.dal + "|" + c.al);
        const orders::VerificaIntervallo v = orders::verificaIntervallo(
            QString::fromUtf8(c.anno), QString::fromUtf8(c.dal), QString::fromUtf8(c.al));
        if (c.messaggio) {
            EXPECT_FALSE(v.intervallo.has_value());
            EXPECT_EQ(v.messaggio, QString::fromUtf8(c.messaggio));
        } else {
            // ASSERT and not EXPECT, because the lines below dereference the optional. A failure
            // ends the whole test, so the rows after it are not run.
            ASSERT_TRUE(v.intervallo.has_value());
            // The expected numbers come from the same texts trimmed: " 2023 " must give 2023 and "
            // 99 " must give 99.
            EXPECT_EQ(v.intervallo->anno, QString::fromUtf8(c.anno).trimmed().toInt());
            EXPECT_EQ(v.intervallo->dal, QString::fromUtf8(c.dal).trimmed().toInt());
            EXPECT_EQ(v.intervallo->al, QString::fromUtf8(c.al).trimmed().toInt());
            EXPECT_TRUE(v.messaggio.isEmpty());
        }
    }
}

// GoogleTest builds a new fixture object for each test, so SetUp runs again every time and a test
// may delete or flag rows without undoing it.
class Ord04Test : public ArchiveTest
{
protected:
    // Orders 1 to 12 of 2024 with as many lines as their number mod 3, and 2023/9 with 2 lines.
    void SetUp() override
    {
        // Overriding SetUp replaces the base version, so it has to be called by hand, ahead of the
        // inserts that use what the base provides.
        ArchiveTest::SetUp();
        for (int n = 1; n <= 12; ++n) {
            // Odd orders are still to send ("I") and even ones are sent ("T"). Any range of two or
            // more orders therefore mixes both states.
            testa(2024, n, n % 2 ? QStringLiteral("I") : QStringLiteral("T"));
            for (int b = 1; b <= n % 3; ++b)
                riga(2024, n, qint16(b));
        }
        // Number 9 exists in both years on purpose: a deletion that ignored the year would take
        // this order too.
        testa(2023, 9);
        riga(2023, 9, 1);
        riga(2023, 9, 2);
    }

    // Reads the lines by their own year and number without joining the headers, so it also sees
    // lines left behind by a deleted header.
    int righe(qint32 anno, qint32 numero)
    {
        return conta(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE bannoc = ? AND bnumer = ?"),
                     {anno, numero});
    }
};

TEST_F(Ord04Test, DeletesHeadersAndLinesOfTheRangeOnly)
{
    // The orders that must remain are listed for both years, so a case fails when too much is
    // deleted as well as when too little is.
    struct Caso
    {
        orders::IntervalloOrdini intervallo;
        int testate;
        int righe;
        QList<int> restano2024;
        QList<int> restano2023;
    };
    const Caso casi[] = {
        // 9 has no line (9 % 3), 10 has one.
        {{2024, 9, 10}, 2, 1, {1, 2, 3, 4, 5, 6, 7, 8, 11, 12}, {9}},
        {{2024, 5, 5}, 1, 2, {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12}, {9}},
        {{2023, 9, 9}, 1, 2, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {}},
        {{2024, 20, 30}, 0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {9}},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.intervallo.anno * 1000 + c.intervallo.dal);
        // Each case on the same starting data.
        Transaction undo(s.dati);
        // Counting comes before deleting and must announce the same figures, since the clerk
        // confirms on the strength of the count.
        const orders::ConteggioOrdini prima = orders::contaIntervallo(s.dati, c.intervallo);
        EXPECT_EQ(prima.testate, c.testate);
        EXPECT_EQ(prima.righe, c.righe);
        EXPECT_EQ(prima.vuoto(), c.testate == 0 && c.righe == 0);
        const orders::ConteggioOrdini fatto = orders::cancellaIntervallo(s.dati, c.intervallo);
        EXPECT_EQ(fatto.testate, c.testate);
        EXPECT_EQ(fatto.righe, c.righe);
        EXPECT_EQ(numeri(2024), c.restano2024);
        EXPECT_EQ(numeri(2023), c.restano2023);
        // Order numbers stop at 12, so the upper bound is capped there; for the range 20 to 30 the
        // loop does not run at all.
        for (qint32 n = c.intervallo.dal; n <= qMin(c.intervallo.al, 12); ++n)
            EXPECT_EQ(righe(c.intervallo.anno, n), 0);
        // Order 11 lies outside all the ranges above and must keep its 11 % 3 = 2 lines.
        EXPECT_EQ(righe(2024, 11), 2);
    }
}

// Lines are found by the year and number they carry, not through a header. If the count went
// through the headers, such a range would look empty and its stray line could not be removed.
TEST_F(Ord04Test, LinesWithoutHeaderInTheRangeAreCountedAndDeleted)
{
    riga(2024, 15, 1);
    // The headers stop at 12, so the range 14 to 16 holds nothing but the line just added for 15.
    const orders::IntervalloOrdini i{2024, 14, 16};
    const orders::ConteggioOrdini c = orders::contaIntervallo(s.dati, i);
    EXPECT_EQ(c.testate, 0);
    EXPECT_EQ(c.righe, 1);
    EXPECT_FALSE(c.vuoto());
    EXPECT_EQ(orders::cancellaIntervallo(s.dati, i).righe, 1);
    EXPECT_EQ(righe(2024, 15), 0);
}

TEST_F(Ord04Test, FailedDeletionLeavesEverything)
{
    // The header deletion fails after the lines were deleted: the lines must come back.
    s.dati.exec(QStringLiteral(
        "CREATE TRIGGER blocca BEFORE DELETE ON testa BEGIN SELECT RAISE(ABORT, 'bloccato'); END"));
    EXPECT_THROW(orders::cancellaIntervallo(s.dati, {2024, 1, 12}), DbError);
    EXPECT_EQ(numeri(2024).size(), 12);
    // 2 % 3 and 10 % 3 give the original line counts, so these two show that lines were restored
    // and not just headers.
    EXPECT_EQ(righe(2024, 2), 2);
    EXPECT_EQ(righe(2024, 10), 1);
}

// "Sistema Ordini" takes off the "on order" count only the lines of orders no longer to send (sent,
// cancelled, or without a header): an order still to send keeps its lines waiting, whole, and the
// clerk is told how many it left. A second run finds nothing more to flag.
TEST_F(Ord04Test, SistemaOrdiniFlagsOnlyTheLinesOfOrdersNoLongerToSend)
{
    // Cancelled order with one line, which must be flagged like the lines of sent orders.
    testa(2024, 20, QStringLiteral("A"));
    riga(2024, 20, 1);
    riga(2024, 21, 1); // a line without its header
    // Shared tail of the queries below. The inner join drops the line of 2024/21, which has no
    // header, so that line falls among those to flag.
    const QString daInviare = QStringLiteral(
        "FROM movimenti m JOIN testa t ON t.anno = m.bannoc AND t.numero = m.bnumer WHERE t.fl3ts = 'I'");
    // Orders 1, 5, 7 and 11 of 2024 give 1 + 2 + 1 + 2 lines and 2023/9 gives 2, so 8 lines wait
    // in 5 orders. Orders 3 and 9 of 2024 have no line and do not count.
    const int righeDaInviare = conta(QStringLiteral("SELECT COUNT(*) ") + daInviare);
    // Number and year are joined because a number repeats from year to year; 9 of 2023 and 9 of
    // 2024 are different orders.
    const int ordiniDaInviare =
        conta(QStringLiteral("SELECT COUNT(DISTINCT t.numero || t.anno) ") + daInviare);
    const int altre = conta(QStringLiteral("SELECT COUNT(*) FROM movimenti")) - righeDaInviare;
    // Both groups must hold something, otherwise a run that flagged nothing, or everything, could
    // still match. More than 2 in the second group means that sent orders contribute besides the
    // two lines added above.
    ASSERT_GT(righeDaInviare, 0);
    ASSERT_GT(altre, 2);

    const orders::SistemaOrdini esito = orders::sistemaOrdini(s.dati);
    EXPECT_EQ(esito.righeSegnate, altre);
    EXPECT_EQ(esito.ordiniLasciati, ordiniDaInviare);
    EXPECT_EQ(esito.righeLasciate, righeDaInviare);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE bflag3 = 1")), altre);
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) ") + daInviare + QStringLiteral(" AND m.bflag3 = 0")),
              righeDaInviare);
    // The six odd orders of 2024 and 2023/9 are still "I": the run flags lines and leaves the
    // state of the orders alone.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM testa WHERE fl3ts = 'I'")), 7);

    EXPECT_EQ(orders::sistemaOrdini(s.dati).righeSegnate, 0);
    s.dati.remove(QStringLiteral("movimenti"), QString());
    // Headers still to send remain, yet no order is reported as left, because an order counts
    // through its waiting lines.
    const orders::SistemaOrdini vuoto = orders::sistemaOrdini(s.dati);
    EXPECT_EQ(vuoto.righeSegnate, 0);
    EXPECT_EQ(vuoto.ordiniLasciati, 0);
}

TEST_F(Ord04Test, WindowAsksWithTheCountAndDeletesOnlyOnYes)
{
    ord04 w(s);
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Cancella Ordini"));
    auto *annow = w.findChild<QLineEdit *>(QStringLiteral("annow"));
    auto *num1w = w.findChild<QLineEdit *>(QStringLiteral("num1w"));
    auto *num2w = w.findChild<QLineEdit *>(QStringLiteral("num2w"));
    auto *label4 = w.findChild<QLabel *>(QStringLiteral("Label4"));
    auto *command2 = w.findChild<QPushButton *>(QStringLiteral("Command2"));
    // findChild returns null when no child has that name and type, so this stops the test before
    // the pointers are used.
    ASSERT_TRUE(annow && num1w && num2w && label4 && command2);
    EXPECT_EQ(annow->text(), QStringLiteral("2024"));
    // The number boxes open at 0, a value the check refuses, so a click made before typing
    // anything cannot delete.
    EXPECT_EQ(num1w->text(), QStringLiteral("0"));
    EXPECT_EQ(num2w->text(), QStringLiteral("0"));
    EXPECT_TRUE(label4->isHidden());

    // The boxes as they open: refused.
    controls::click(w, "Command2");
    ASSERT_EQ(ts.messages().shown().size(), 1u);
    EXPECT_EQ(ts.messages().shown().back().text,
              QStringLiteral("Il numero iniziale ordini non può essere zero !!!"));
    EXPECT_EQ(ts.messages().shown().back().icon, msg::Icon::Information);

    controls::type(w, "num1w", QStringLiteral("9"));
    controls::type(w, "num2w", QStringLiteral("10"));
    // Clearing the earlier message lets the size check below count what this click alone shows.
    ts.messages().clear();
    ts.messages().script(msg::Answer::No);
    controls::click(w, "Command2");
    ASSERT_EQ(ts.messages().shown().size(), 1u);
    const Message domanda = ts.messages().shown().back();
    EXPECT_EQ(domanda.buttons, msg::Buttons::YesNo);
    // No is the default button, so confirming by reflex deletes nothing.
    EXPECT_EQ(domanda.defaultButton, msg::Answer::No);
    // Orders 9 and 10 hold 0 and 1 lines, hence 2 orders and 1 line.
    EXPECT_TRUE(domanda.text.contains(QStringLiteral("2 ordini (1 righe)")));
    EXPECT_EQ(numeri(2024).size(), 12);
    EXPECT_FALSE(command2->isHidden());

    // After No the boxes still hold 9 and 10, so the second click asks about the same range
    // without retyping.
    ts.messages().clear();
    ts.messages().script(msg::Answer::Yes);
    controls::click(w, "Command2");
    EXPECT_EQ(numeri(2024), (QList<int>{1, 2, 3, 4, 5, 6, 7, 8, 11, 12}));
    // Once the deletion is done the inputs and the button give way to the result, so the same
    // window cannot start a second deletion.
    EXPECT_TRUE(command2->isHidden());
    EXPECT_TRUE(num1w->isHidden());
    EXPECT_TRUE(annow->isHidden());
    EXPECT_FALSE(label4->isHidden());
    auto *esito = w.findChild<QLabel *>(QStringLiteral("esito"));
    ASSERT_TRUE(esito);
    EXPECT_EQ(esito->text(), QStringLiteral("Cancellati 2 ordini e 1 righe"));
}

TEST_F(Ord04Test, WindowReportsAnEmptyRangeAndKeepsItsBoxes)
{
    ord04 w(s);
    w.show();
    controls::type(w, "annow", QStringLiteral("2022"));
    controls::type(w, "num1w", QStringLiteral("1"));
    controls::type(w, "num2w", QStringLiteral("50"));
    controls::click(w, "Command2");
    // A single message proves that no question came before or after it: with nothing to delete the
    // clerk is not asked to confirm.
    ASSERT_EQ(ts.messages().shown().size(), 1u);
    EXPECT_EQ(ts.messages().shown().back().text,
              QStringLiteral("Nessun ordine da cancellare nell'intervallo indicato."));
    EXPECT_FALSE(w.findChild<QPushButton *>(QStringLiteral("Command2"))->isHidden());
    EXPECT_TRUE(w.findChild<QLabel *>(QStringLiteral("Label4"))->isHidden());
    EXPECT_EQ(numeri(2024).size(), 12);
}

TEST_F(Ord04Test, SistemaOrdiniButtonHidesItself)
{
    ord04 w(s);
    w.show();
    auto *command1 = w.findChild<QPushButton *>(QStringLiteral("Command1"));
    ASSERT_TRUE(command1);
    EXPECT_EQ(command1->text(), QStringLiteral("Sistema Ordini"));
    controls::click(w, "Command1");
    EXPECT_TRUE(command1->isHidden());
    // The orders still to send keep their lines waiting, and the clerk reads how many.
    const int attesa = conta(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE bflag3 = 0"));
    const QString daInviare = QStringLiteral(
        "FROM movimenti m JOIN testa t ON t.anno = m.bannoc AND t.numero = m.bnumer WHERE t.fl3ts = 'I'");
    // After the run the lines still waiting must be exactly those of orders to send, 8 with the
    // starting data.
    EXPECT_EQ(attesa, conta(QStringLiteral("SELECT COUNT(*) ") + daInviare));
    // With the starting data the text reads 6 lines flagged, 5 orders left and 8 lines left. The
    // total can be read after the click because the run adds and removes no line.
    EXPECT_EQ(
        ts.shown(),
        QStringList{QStringLiteral("Sistema Ordini: %1 righe degli ordini già trasmessi o annullati segnate "
                                   "come trasmesse. %2 ordini da trasmettere (%3 righe) restano da "
                                   "trasmettere: le loro righe partono con il prossimo invio e contano "
                                   "ancora come ordinate.")
                        .arg(conta(QStringLiteral("SELECT COUNT(*) FROM movimenti")) - attesa)
                        .arg(conta(QStringLiteral("SELECT COUNT(DISTINCT t.numero || t.anno) ") + daInviare))
                        .arg(attesa)});
}

// The range deleted holds the order the editor and its quick entry are open on: the editor says so
// and closes with its quick entry, so nothing typed goes into a deleted order or brings it back.
TEST_F(Ord04Test, DeletingTheOrderTheEditorShowsLeavesNothingToWriteInto)
{
    articolo(100, QStringLiteral("PASTA"), QStringLiteral("CT"), 6, 1.5, 10);
    ean(QStringLiteral("8000000000100"), 100);
    // The windows are opened by name further down, so their registration has to come first.
    registerOrd02(s.windows(), s);
    registerListWindows(s.windows(), s);
    // Order 5 is made current before the editor opens, since that is the order the editor must
    // show.
    s.orderHandOver().makeCurrent(2024, 5, QStringLiteral("05/03/2024"));
    s.codice_cliente = 44;
    QWidget *editor = s.windows().show(QStringLiteral("ord02"));
    ASSERT_TRUE(editor);
    controls::click(*editor, "Command5");
    QWidget *quick = s.windows().find(QStringLiteral("Ord01"));
    ASSERT_TRUE(quick);

    ord04 w(s);
    w.show();
    controls::type(w, "num1w", QStringLiteral("5"));
    controls::type(w, "num2w", QStringLiteral("6"));
    ts.messages().script(msg::Answer::Yes);
    controls::click(w, "Command2");
    // Stops here if the deletion did not happen, as the checks on the editor would mean nothing.
    ASSERT_EQ(numeri(2024), (QList<int>{1, 2, 3, 4, 7, 8, 9, 10, 11, 12}));

    // The editor is told and closes, and its quick entry with it: nothing is left to type into.
    EXPECT_EQ(ts.shown().back(), QStringLiteral("L'ordine 5/2024 è stato eliminato: la finestra si chiude."));
    EXPECT_FALSE(s.windows().isOpen(QStringLiteral("ord02")));
    // Reads the quick entry through the pointer taken earlier, so the window object must outlive
    // its closing.
    EXPECT_FALSE(quick->isVisible());
    EXPECT_EQ(s.numero_ordine, 0);
    // The same list is checked again after the editor has closed, because a save on closing could
    // have put order 5 back.
    EXPECT_EQ(numeri(2024), (QList<int>{1, 2, 3, 4, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE bannoc = 2024 AND bnumer = 5")), 0);
    s.windows().unloadAll();
}

// A range holding orders still to send one of whose lines went is refused whole, naming them: the
// clerk reads why, nothing of the range is deleted and the boxes stay for another range. The sent
// orders of a range go as ever.
TEST_F(Ord04Test, WindowRefusesARangeHoldingPartlySentOrders)
{
    // 5 and 7 still to send with a line that went; 4, 6 and 8 sent.
    for (const qint32 n : {5, 7})
        s.dati.exec(
            QStringLiteral("UPDATE movimenti SET bflag3 = 1 WHERE bannoc = 2024 AND bnumer = ? AND bns = 1"),
            {n});
    ord04 w(s);
    w.show();
    // Order 7 has a single line and that one went, so an order counts as partly sent even when
    // none of its lines is waiting.
    controls::type(w, "num1w", QStringLiteral("4"));
    controls::type(w, "num2w", QStringLiteral("8"));
    // Yes is scripted although no question is expected: if one were asked, it would appear in the
    // list of messages below.
    ts.messages().script(msg::Answer::Yes);
    controls::click(w, "Command2");
    // Refused before the question, which would have counted them among the orders to delete.
    EXPECT_EQ(ts.shown(),
              QStringList{QStringLiteral(
                  "Cancellazione non eseguita: Gli ordini 5/2024, 7/2024 sono già stati inviati in "
                  "parte: nessun ordine è stato eliminato. Le righe non ancora inviate si eliminano "
                  "una per una.")});
    EXPECT_EQ(numeri(2024).size(), 12);
    EXPECT_EQ(righe(2024, 5), 2);
    // The flagged lines are those of 5 and 7 alone. The lines of the sent orders carry 0 here, so
    // order 4 can be deleted further down on the state of its header.
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE bflag3 = 1")), 2);
    EXPECT_FALSE(w.findChild<QPushButton *>(QStringLiteral("Command2"))->isHidden());
    EXPECT_TRUE(w.findChild<QLabel *>(QStringLiteral("Label4"))->isHidden());

    // Without them the range goes, the sent order 4 with it.
    ts.messages().clear();
    controls::type(w, "num1w", QStringLiteral("4"));
    controls::type(w, "num2w", QStringLiteral("4"));
    ts.messages().script(msg::Answer::Yes);
    controls::click(w, "Command2");
    EXPECT_EQ(numeri(2024), (QList<int>{1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(righe(2024, 4), 0);
}
