/*
 * Runs the terminal windows inside a whole session, with the windows registered as the program
 * registers them, to check how they connect to the dispatcher, the main menu and the order editor.
 * Each test writes a reading file where one is needed, opens a window through the session's window
 * registry or the dispatcher, and drives it by click, key or menu action. Results are read back
 * from the session: its open windows, the messages shown and the current order and print fields.
 */
#include "app/windowcatalog.h"
#include "core/main_window.h"
#include "orders/editor/ord02.h"
#include "orders/editor/orderlinesmodel.h"
#include "platform/db/database.h"
#include "platform/print/recordingprinter.h"
#include "support/terminals_support.h"
#include "terminals/engine/converterwindow.h"
#include "terminals/engine/dispatcher.h"
#include "terminals/engine/importwindow.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

using namespace terminals;
using namespace terminalstest;

namespace {

// The terminal windows as the program's own catalogue makes them.
class TerminalWiring : public ::testing::Test
{
protected:
    // A shop that fails to prepare ends SetUp at the assertion, and GoogleTest then skips the test
    // body, so no test runs on a half-built session.
    void SetUp() override
    {
        ASSERT_TRUE(preparaNegozio(t));
        Session &s = t.session();
        s.setPrinterFactory(std::make_unique<RecordingPrinterFactory>());
        app::registerWindows(s);
    }

    // GoogleTest builds a new fixture for each test, so orders, messages and open windows don't
    // carry over from one test to the next.
    CoreTestSession t;
};

} // namespace

// Two terminal types may share one window: PDT3100 and PDTCS both lead to trxpdt3100 and the same
// reading file.
TEST_F(TerminalWiring, AcquisizioneOpensTheWindowOfTheTerminalType)
{
    const struct
    {
        const char *tipo, *file, *window;
    } cases[] = {
        {"PDT3100", "C:\\PDT3100\\dati.txt", "trxpdt3100"},
        {"PDTCS", "C:\\PDT3100\\dati.txt", "trxpdt3100"},
        {"MOTOC", "C:\\tarvek\\dati2024.txt", "trxmotoc"},
        {"TOPSIS", "C:\\opennet\\inputordini\\ordini.txt", "topsistemi"},
    };
    Session &s = t.session();
    for (const auto &c : cases) {
        s.tipo_terminale = QString::fromLatin1(c.tipo);
        t.scriviFile(QString::fromLatin1(c.file),
                     crlf({zadoRecord(QStringLiteral("8001234567897"), QStringLiteral("000001"))}));
        dispatcher::acquisizione(s);
        auto *w = s.windows().find<TerminalImportWindow>(QString::fromLatin1(c.window));
        ASSERT_NE(w, nullptr) << c.tipo;
        EXPECT_TRUE(w->isVisible()) << c.tipo;
        EXPECT_EQ(w->readingFile(), QString::fromLatin1(c.file)) << c.tipo;
        // Closed before the next case: PDTCS looks for the same window name as PDT3100 and must
        // not be satisfied by the window that case opened.
        w->close();
        QFile::remove(t.local(QString::fromLatin1(c.file)));
    }
    // Messages add up over the loop, so this one check covers all four openings.
    EXPECT_TRUE(t.shown().isEmpty()) << t.shown().join(u'|').toStdString();
}

TEST_F(TerminalWiring, TheMainWindowMenuOpensTheConverter)
{
    auto *main = qobject_cast<Main *>(t.session().windows().show(QStringLiteral("Main")));
    ASSERT_NE(main, nullptr);
    QAction *item = main->findChild<QAction *>(QStringLiteral("creamet"));
    ASSERT_NE(item, nullptr);
    // Triggering a disabled QAction does nothing, so this tells a greyed item from one wired to
    // nothing.
    EXPECT_TRUE(item->isEnabled());
    item->trigger();
    auto *w = t.session().windows().find<ConverterWindow>(QStringLiteral("crtpdt3100"));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->readingsList(), QStringLiteral("C:\\prova\\letture.csv"));
}

TEST_F(TerminalWiring, EnterOnTheOpenedWindowImportsAndTheEditorShowsTheNewOrder)
{
    Session &s = t.session();
    // Order 4 of 2024 is already there, so the import must number its own 4 + 1 = 5.
    s.dati.exec(QStringLiteral("INSERT INTO testa (anno, numero, fl3ts) VALUES (2024, 4, 'I')"));
    t.scriviFile(QStringLiteral("C:\\PDT3100\\dati.txt"),
                 crlf({zadoRecord(QStringLiteral("8001234567897"), QStringLiteral("000012"))}));
    auto *w = qobject_cast<TerminalImportWindow *>(s.windows().show(QStringLiteral("trxpdt3100")));
    ASSERT_NE(w, nullptr);
    QApplication::setActiveWindow(w);
    // The key goes to whichever widget has the focus, so Enter imports only if the window opens
    // with the focus on this button.
    ASSERT_EQ(QApplication::focusWidget(), w->findChild<QPushButton *>(QStringLiteral("Command1")));

    // The answer must be queued before the key: sendEvent returns only after the import has run
    // and asked its question.
    t.messages().script(msg::Answer::No);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &enter);

    EXPECT_EQ(t.shown(), QStringList{QStringLiteral(" Vuoi Stampare gli articoli non trovati ?")});
    EXPECT_FALSE(s.windows().isOpen(QStringLiteral("trxpdt3100")));
    auto *editor = s.windows().find<ord02>(QStringLiteral("ord02"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(s.anno_ordine, 2024);
    EXPECT_EQ(s.numero_ordine, 5);
    ASSERT_NE(editor->righe(), nullptr);
    EXPECT_EQ(editor->righe()->rowCount(), 1);
}

TEST_F(TerminalWiring, AnImportWhileTheEditorShowsAnotherOrderReloadsIt)
{
    Session &s = t.session();
    s.dati.exec(
        QStringLiteral("INSERT INTO testa (anno, numero, fl3ts, dscsede) VALUES (2024, 4, 'I', 'X')"));
    // Two lines here against the single reading imported below: the row count falling from 2 to 1
    // shows that the editor dropped the old order's lines.
    s.dati.exec(
        QStringLiteral("INSERT INTO movimenti (bannoc, bnumer, bns, descrizione, quantita, unitam) "
                       "VALUES (2024, 4, 1, 'ORDINE A', 1, 'CT'), (2024, 4, 2, 'ORDINE A', 1, 'CT')"));
    s.orderHandOver().makeCurrent(2024, 4, s.data_ordine);
    // Emptied so that the date found after the import can only have been set by it.
    s.data_stampa.clear();
    auto *editor = qobject_cast<ord02 *>(s.windows().show(QStringLiteral("ord02")));
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->righe()->rowCount(), 2);

    t.scriviFile(QStringLiteral("C:\\PDT3100\\dati.txt"),
                 crlf({zadoRecord(QStringLiteral("8001234567897"), QStringLiteral("000012"))}));
    auto *w = qobject_cast<TerminalImportWindow *>(s.windows().show(QStringLiteral("trxpdt3100")));
    ASSERT_NE(w, nullptr);
    t.messages().script(msg::Answer::No);
    w->findChild<QPushButton *>(QStringLiteral("Command1"))->click();

    // The same object as before: the open editor is reloaded in place, not replaced by a second
    // one.
    EXPECT_EQ(s.windows().find<ord02>(QStringLiteral("ord02")), editor);
    EXPECT_EQ(s.numero_ordine, 5);
    EXPECT_EQ(editor->righe()->rowCount(), 1);
    EXPECT_EQ(editor->findChild<QLineEdit *>(QStringLiteral("numerw"))->text(), QStringLiteral("5"));
    // The print date is the new order's.
    EXPECT_EQ(s.numero_stampa, 5);
    EXPECT_EQ(s.data_stampa, s.data_ordine);
    // Two blank dates would also compare equal, so the date must be shown to be filled in.
    EXPECT_FALSE(s.data_stampa.trimmed().isEmpty());
    s.windows().unloadAll();
}
