/*
 * Exercises the program's main window from start to exit: its layout and menus, which entries are
 * enabled, what it shows from the database, its timer, and the windows and file clean-ups its
 * commands set off. A test first prepares files, database rows and session fields, then opens Main
 * through the fixture, because loading the window reads that state. Commands are then clicked or
 * triggered by object name, and results are read from the window registry, the message log and the
 * session. Closed windows are deleted later, so tests that check for destruction flush the pending
 * deletions themselves.
 */
#include "app/windowcatalog.h"
#include "catalogue/art06b.h"
#include "core/main_window.h"
#include "core/startup.h"
#include "platform/process/processservice.h"
#include "support/boundfile.h"
#include "support/core_testsession.h"
#include "support/testdata.h"
#include "terminals/engine/dispatcher.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

namespace {

// Deletions requested with deleteLater wait for an event loop, which these tests mostly do not
// run. This carries them out at once for any receiver in the thread.
void runDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Has no SetUp: a test that needs a database creates it before opening Main, and the others run on
// an empty root.
class MainWindowTest : public ::testing::Test
{
protected:
    Session &s() { return t.session(); }

    // Stand-ins for work windows that other areas provide.
    void fakeWindows(const QStringList &names)
    {
        for (const QString &name : names)
            s().windows().registerFactory(name, [name] {
                auto *w = new QWidget;
                w->setObjectName(name);
                return w;
            });
    }

    Main *apri(const QStringList &fakes = {})
    {
        fakeWindows(fakes);
        app::registerWindows(s());
        return qobject_cast<Main *>(s().windows().show(QStringLiteral("Main")));
    }

    template <class W> W *child(Main *main, const char *name)
    {
        W *w = main->findChild<W *>(QString::fromLatin1(name));
        // An ASSERT cannot be used in a function that returns a value, so a missing child is only
        // recorded here and null goes back to the caller.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    QAction *item(Main *main, const char *name) { return child<QAction>(main, name); }

    CoreTestSession t;
};

// One menu entry in a form that can be compared: the path of the menu it sits in, its object name
// and its caption.
struct Flat
{
    QString path;
    QString control;
    QString caption;
    bool operator==(const Flat &o) const = default;
};

// Walks the menus depth first, each entry before its submenu, which is the order the table is
// expected to have. Separators are skipped. With an empty path, an entry captioned X is stored
// under "" and its children under "/X".
void flatten(const QList<QAction *> &actions, const QString &path, std::vector<Flat> &out)
{
    for (QAction *a : actions) {
        if (a->isSeparator())
            continue;
        out.push_back({path, a->objectName(), a->text()});
        if (a->menu())
            flatten(a->menu()->actions(), path + QLatin1Char('/') + a->text(), out);
    }
}

} // namespace

TEST_F(MainWindowTest, OpensWithItsCaptionSizeAndTitleBarOnAnEmptyRoot)
{
    Main *main = apri();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Gestione Ordini "));
    EXPECT_EQ(main->codeName(), QStringLiteral("Main"));
    const Qt::WindowFlags flags = main->windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    // Closing must also destroy the window; the tests that watch a QPointer become null depend on
    // this.
    EXPECT_TRUE(main->testAttribute(Qt::WA_DeleteOnClose));

    QWidget *client = child<QWidget>(main, "client");
    EXPECT_EQ(client->size(), QSize(Form::twips(12000), Form::twips(7875)));
    // Main also carries the menu bar, so it may be taller than its client area but never shorter.
    EXPECT_GE(main->height(), client->height());
    QTimer *timer = main->findChild<QTimer *>(QStringLiteral("Timer1"));
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 1000);
    EXPECT_TRUE(timer->isActive());
}

// The menu bar is the menu table, in its order: each entry under its parent menu, with its name
// and caption (the captions themselves are the table's, not restated here).
TEST_F(MainWindowTest, TheMenuBarHoldsTheMenuTableInOrder)
{
    Main *main = apri();
    QHash<QString, QString> pathOf; // menu control -> its path in the bar
    std::vector<Flat> expected;
    // A parent has to stand before its children in the table. Otherwise the lookup gives an empty
    // path and the entry is expected at the top level.
    for (const mainwindow::MenuEntry &e : mainwindow::menuEntries()) {
        const QString path = e.parent ? pathOf.value(QString::fromLatin1(e.parent)) : QString();
        expected.push_back({path, QString::fromLatin1(e.control), QString::fromUtf8(e.caption)});
        // Only entries that open a menu can be parents, so just these are remembered with their
        // path.
        if (e.action == mainwindow::Action::Menu)
            pathOf.insert(QString::fromLatin1(e.control),
                          path + QLatin1Char('/') + QString::fromUtf8(e.caption));
    }
    std::vector<Flat> actual;
    QMenuBar *bar = main->findChild<QMenuBar *>();
    ASSERT_NE(bar, nullptr);
    flatten(bar->actions(), QString(), actual);
    // Must stop the test on a difference, because the loop below indexes both lists by the
    // expected size.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].path, expected[i].path) << i;
        EXPECT_EQ(actual[i].control, expected[i].control) << i;
        EXPECT_EQ(actual[i].caption, expected[i].caption) << i;
    }
    EXPECT_EQ(bar->actions().size(), 6);
}

// Positions are given in twips relative to the parent and pass through the same conversion as the
// window uses in its size check, so no pixel values are fixed here.
TEST_F(MainWindowTest, ButtonsAndBoxesLieWhereTheTwipsSay)
{
    Main *main = apri();
    struct ButtonCase
    {
        const char *control, *caption, *frame;
        int left, top, width, height;
    };
    const ButtonCase buttons[] = {
        {"Command1", "Ricezione", "Ordini", 480, 600, 1455, 975},
        {"Command2", "Acquisizione", "Ordini", 480, 1800, 1455, 975},
        {"Command3", "Gestione", "Ordini", 480, 3000, 1455, 975},
        {"Command9", "Listino", "Listino", 600, 600, 1455, 975},
        {"Command10", "Variazioni Prezzi", "Listino", 600, 1800, 1455, 975},
        {"Command4", "Offerte", "Listino", 600, 3000, 1455, 975},
        {"Command7", "Agg.Listino Via Internet", "Aggiornamenti", 120, 480, 2055, 1095},
        {"Command6", "Importa Listino da Excel", "Aggiornamenti", 2280, 480, 2055, 1095},
        {"Command5", "Aggiorna Software", "Aggiornamenti", 4440, 480, 1935, 1095},
    };
    for (const ButtonCase &c : buttons) {
        auto *button = child<QPushButton>(main, c.control);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(c.caption)) << c.control;
        // The direct parent must be the group box. A button placed on the window itself would have
        // coordinates measured from another origin.
        auto *frame = qobject_cast<QGroupBox *>(button->parentWidget());
        ASSERT_NE(frame, nullptr) << c.control;
        EXPECT_EQ(frame->title(), QString::fromUtf8(c.frame)) << c.control;
        EXPECT_EQ(button->geometry(), Form::twipsRect(c.left, c.top, c.width, c.height)) << c.control;
    }

    struct Place
    {
        const char *name;
        int left, top, width, height;
    };
    // The parent is not checked for these, so each rectangle is relative to whatever widget holds
    // the control.
    const Place places[] = {
        {"tessal", 2760, 600, 6495, 3975},  {"Picture1", 2760, 600, 6495, 3855},
        {"Picture2", 360, 720, 5655, 2295}, {"Label1", 5760, 240, 495, 255},
        {"Shape1", 5640, 120, 615, 375},    {"File1", 120, 4800, 2535, 1590},
        {"percorso", 120, 6720, 9135, 495}, {"codazw", 0, 7320, 1200, 510},
        {"desazw", 1200, 7320, 4920, 495},  {"indirw", 6120, 7320, 3240, 495},
        {"Text1", 9360, 7320, 2535, 495},
    };
    for (const Place &p : places) {
        QWidget *w = child<QWidget>(main, p.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), Form::twipsRect(p.left, p.top, p.width, p.height)) << p.name;
    }
    for (const char *box : {"codazw", "desazw", "indirw", "Text1"})
        EXPECT_FALSE(child<QLineEdit>(main, box)->isEnabled()) << box;
    EXPECT_EQ(child<QLabel>(main, "Label1")->text(), QStringLiteral("FTP"));

    QStringList frames;
    for (QGroupBox *box : main->findChildren<QGroupBox *>())
        frames << box->title();
    // Sorting makes the comparison independent of the order in which the boxes were created, while
    // still rejecting a missing or additional one.
    frames.sort();
    EXPECT_EQ(frames, QStringList({"Aggiornamenti", "Assistenza", "Listino", "Ordini"}));
}

TEST_F(MainWindowTest, EntriesWithoutTheirWindowAreDisabledForNow)
{
    Main *main = apri({QStringLiteral("Ord03")});
    EXPECT_TRUE(child<QPushButton>(main, "Command3")->isEnabled());
    EXPECT_TRUE(item(main, "mnugestord")->isEnabled());
    // The price changes' window is built.
    EXPECT_TRUE(child<QPushButton>(main, "Command10")->isEnabled());
    // The Telxon inventory window is built; "Modifica " has none.
    EXPECT_TRUE(item(main, "mnacqconinv")->isEnabled());
    EXPECT_FALSE(item(main, "mnstna")->isEnabled());
    // The price-list update, the order-server check, the program update and the manual are built.
    for (const char *name : {"mnupcsart", "agsw", "sca_vund"})
        EXPECT_TRUE(item(main, name)->isEnabled()) << name;
    EXPECT_TRUE(child<QPushButton>(main, "Command7")->isEnabled());
    EXPECT_TRUE(item(main, "mnubak")->isEnabled());
    // A new shop has no terminal yet: nothing for "Acquisizione" to open.
    EXPECT_FALSE(child<QPushButton>(main, "Command2")->isEnabled());
    for (const char *name : {"mnuext", "mnurr"})
        EXPECT_TRUE(item(main, name)->isEnabled()) << name;
    // The inventory change has no window at all: it is not offered.
    EXPECT_FALSE(item(main, "mnstna")->isEnabled());
    // The spreadsheet order imports and the supplier price list are built.
    for (const char *name : {"imp_ord_ex", "fostr", "imp_pan", "imp_cash", "zepa_email"})
        EXPECT_TRUE(item(main, name)->isEnabled()) << name;
    EXPECT_TRUE(child<QPushButton>(main, "Command6")->isEnabled());
}

// Opens Main twice with the same shop and terminal. Only the set of registered windows differs, so
// the change in Command2 can come from nothing else.
TEST_F(MainWindowTest, AcquisizioneIsEnabledOnlyWhenTheTerminalsWindowIsBuilt)
{
    ASSERT_TRUE(t.creaDatabase());
    // The shop's terminal, with only the main window registered: its import window is missing.
    const dispatcher::Row &row = dispatcher::rows().front();
    const QString code = QString::fromLatin1(row.code);
    t.inserisciNegozio({{QStringLiteral("cc"), code}});
    // Registers Main by hand with the dispatcher's functions, leaving the rest of the catalogue
    // out, so the terminal has no window to open.
    s().windows().registerFactory(QStringLiteral("Main"), [this] {
        return new Main(s(), {&dispatcher::disponibile, &dispatcher::acquisizione});
    });
    auto *main = qobject_cast<Main *>(s().windows().show(QStringLiteral("Main")));
    ASSERT_NE(main, nullptr);
    EXPECT_FALSE(child<QPushButton>(main, "Command2")->isEnabled()) << code.toStdString();
    // The first Main must be gone before the next one opens, since showing a window that is still
    // open returns the same object with its old state.
    s().windows().unloadAll();
    runDeferredDeletes();
    // With every window registered, as the program starts.
    EXPECT_TRUE(child<QPushButton>(apri(), "Command2")->isEnabled()) << code.toStdString();
}

// A program stopped while a window held an empty order left it behind: the next start removes it,
// no window holding it yet; an order with lines stays.
TEST_F(MainWindowTest, AnEmptyOrderLeftByAStoppedProgramGoesAtStart)
{
    ASSERT_TRUE(t.creaDatabase());
    t.inserisciNegozio({});
    // Order 1 gets a header and no line; order 2 gets one line further down and so must survive.
    testdata::testa(s().dati, 2024, 1);
    testdata::testa(s().dati, 2024, 2);
    testdata::riga(s().dati, 2024, 2, 1, {});
    ASSERT_NE(apri(), nullptr);
    // Joins the remaining numbers into one text: "1,2" would mean nothing was removed, an empty
    // text that both orders were.
    EXPECT_EQ(s().dati.scalar(QStringLiteral("SELECT group_concat(numero) FROM testa")).toString(),
              QStringLiteral("2"));
    s().windows().unloadAll();
}

// Contrast ratio of two colours as the web accessibility guidelines define it.
static double contrasto(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        // Turns a gamma-encoded channel between 0 and 1 into linear light, which the weighted sum
        // needs.
        const auto channel = [](double v) {
            return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a), lb = luminance(b);
    // Taking the larger luminance first makes the argument order irrelevant. Equal colours give 1,
    // black on white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Requires 4.5, the guidelines' minimum for text of normal size, using the palette colours and not
// painted pixels.
TEST_F(MainWindowTest, TheFtpMarkReadsOnTheWindow)
{
    Main *main = apri();
    auto *label1 = child<QLabel>(main, "Label1");
    EXPECT_EQ(label1->text(), QStringLiteral("FTP"));
    EXPECT_GE(
        contrasto(label1->palette().color(QPalette::WindowText), main->palette().color(QPalette::Window)),
        4.5);
}

TEST_F(MainWindowTest, AFailedStartLeavesOnlyWhatWorksWithoutTheDatabases)
{
    // A damaged main database: the start-up stops after its message.
    t.scriviFile(QStringLiteral("C:\\tarvek\\dati.db"), QByteArray(4096, 'z'));
    Main *main = apri({QStringLiteral("Ord03"), QStringLiteral("back01"), QStringLiteral("agg_software")});
    // One message in total: the start-up reports the damage once and opening Main adds nothing to
    // it.
    ASSERT_EQ(t.messages().shown().size(), 1u);
    for (const char *name : {"Command1", "Command2", "Command3", "Command9"})
        EXPECT_FALSE(child<QPushButton>(main, name)->isEnabled()) << name;
    for (const char *name : {"mnugestord", "mnubak", "mnstna"})
        EXPECT_FALSE(item(main, name)->isEnabled()) << name;
    EXPECT_TRUE(child<QPushButton>(main, "Command5")->isEnabled());
    for (const char *name : {"mnuext", "mnurr", "agsw"})
        EXPECT_TRUE(item(main, name)->isEnabled()) << name;
    // The menus themselves still open.
    EXPECT_TRUE(item(main, "mnuordini")->isEnabled());
}

TEST_F(MainWindowTest, ShowsWhatTheStartUpLeft)
{
    ASSERT_TRUE(t.creaDatabase());
    t.inserisciNegozio({{QStringLiteral("codfat"), QStringLiteral("123456")},
                        {QStringLiteral("dsccliente"), QStringLiteral("Bottega di prova")}});
    // Two names begin with xxx and one does not. File1 must list the first two, in this order, and
    // leave out yyy.txt.
    t.scriviFile(QStringLiteral("C:\\tarvek\\xxx1.txt"));
    t.scriviFile(QStringLiteral("C:\\tarvek\\xxx2.dat"));
    t.scriviFile(QStringLiteral("C:\\tarvek\\yyy.txt"));
    Main *main = apri();

    EXPECT_EQ(child<QLineEdit>(main, "codazw")->text(), QStringLiteral("123456"));
    EXPECT_EQ(child<QLineEdit>(main, "desazw")->text().trimmed(), QStringLiteral("Bottega di prova"));
    // The text is compared whole, so changing it in the program means changing it here as well.
    EXPECT_EQ(child<QLineEdit>(main, "indirw")->text(), QStringLiteral("R.  5.0.2 del 16/11/2020"));
    // The database where it lies on this machine, not the "C:\..." form.
    EXPECT_EQ(child<QLabel>(main, "percorso")->text(), t.datiPath());
    EXPECT_FALSE(child<QWidget>(main, "tessal")->isHidden());
    QStringList files;
    auto *file1 = child<QListWidget>(main, "File1");
    for (int i = 0; i < file1->count(); ++i)
        files << file1->item(i)->text();
    EXPECT_EQ(files, QStringList({"xxx1.txt", "xxx2.dat"}));
}

TEST_F(MainWindowTest, TimerBlinksTheFtpMarkOnlyWhenSendingByFtp)
{
    Main *main = apri();
    QWidget *shape1 = child<QWidget>(main, "Shape1");
    // The window's timer beats every second; here it beats at once, and each wait sees one tick.
    auto *timer1 = main->findChild<QTimer *>(QStringLiteral("Timer1"));
    ASSERT_NE(timer1, nullptr);
    EXPECT_TRUE(timer1->isActive());
    EXPECT_EQ(timer1->interval(), 1000);
    // Shortens the wait to a millisecond; the real interval has been checked just above.
    timer1->setInterval(1);
    QSignalSpy ticks(timer1, &QTimer::timeout);
    // Waiting runs the event loop until the next timeout, so the window's own reaction happens
    // inside it. A failed ASSERT leaves only the lambda, not the test.
    const auto tick = [&ticks] { ASSERT_TRUE(ticks.wait()); };
    s().modo_invio = 0;
    EXPECT_TRUE(shape1->isHidden());
    // The odd number of ticks matters: if the mark blinked, three changes would leave it shown,
    // whereas two would bring it back to hidden unnoticed.
    tick();
    tick();
    tick();
    EXPECT_TRUE(shape1->isHidden());

    s().modo_invio = 3;
    // In mode 3 each tick flips the mark: shown, hidden, shown again.
    tick();
    EXPECT_FALSE(shape1->isHidden());
    tick();
    EXPECT_TRUE(shape1->isHidden());
    tick();
    EXPECT_FALSE(shape1->isHidden());

    // Another mode leaves the mark as it is.
    s().modo_invio = 4;
    tick();
    EXPECT_FALSE(shape1->isHidden());
    // One tick per wait, none unseen.
    EXPECT_EQ(ticks.size(), 7);
}

TEST_F(MainWindowTest, ASecondLoadStartsWithTheMarkOfThePreviousSendingMode)
{
    // The mode is set before the window loads and no tick is awaited, so the mark must come from
    // the load itself.
    s().modo_invio = 3;
    Main *main = apri();
    EXPECT_FALSE(child<QWidget>(main, "Shape1")->isHidden());
}

// Exit takes Ord01 and Trxtelex down with Main but leaves ord02 open, so it must not be replaced
// by closing all windows.
TEST_F(MainWindowTest, ExitUnloadsMainAndItsDependentsOnly)
{
    Main *main = apri({"Ord01", "Trxtelex", "ord02"});
    for (const char *name : {"Ord01", "Trxtelex", "ord02"})
        s().windows().show(QString::fromLatin1(name));
    // A QPointer becomes null when its object is destroyed, so the end of Main can be checked
    // without touching freed memory.
    QPointer<Main> guard = main;

    item(main, "mnuext")->trigger();
    EXPECT_FALSE(s().windows().isOpen("Main"));
    EXPECT_FALSE(s().windows().isOpen("Ord01"));
    EXPECT_FALSE(s().windows().isOpen("Trxtelex"));
    EXPECT_TRUE(s().windows().isOpen("ord02"));
    // The registry forgets Main at once, but the object lives until its deferred deletion runs.
    runDeferredDeletes();
    EXPECT_TRUE(guard.isNull());
}

TEST_F(MainWindowTest, UpdateOpensItsWindowAndThenExits)
{
    Main *main = apri({"agg_software"});
    auto *command5 = child<QPushButton>(main, "Command5");
    ASSERT_TRUE(command5->isEnabled());
    // Main closes during this click, so neither it nor the button is used afterwards.
    command5->click();
    EXPECT_TRUE(s().windows().isOpen("agg_software"));
    EXPECT_FALSE(s().windows().isOpen("Main"));
}

TEST_F(MainWindowTest, PulisceMemoriaClosesEveryWindowAndEndsNoOtherProgram)
{
    Main *main = apri({"ord02"});
    s().windows().show(QStringLiteral("ord02"));
    ProcessService &processes = s().processes();
    // Needs a machine that has /bin/sleep. Ten seconds are meant to outlast the checks, so the
    // count below still finds it running.
    ASSERT_TRUE(processes.start(QStringLiteral("/bin/sleep"), {QStringLiteral("10")}));

    item(main, "mnurr")->trigger();

    EXPECT_TRUE(s().windows().openNames().isEmpty());
    // Only copies of this program that it started itself would end; a helper program stays.
    EXPECT_EQ(processes.runningCount(), 1);
    // Ends the helper here so that it does not run on after the test.
    processes.terminate(QStringLiteral("sleep"));
    EXPECT_TRUE(t.shown().isEmpty());
}

TEST_F(MainWindowTest, AnUnloadedMainIsMadeAnewAndItsLoadRunsAgain)
{
    ASSERT_TRUE(t.creaDatabase());
    t.inserisciNegozio({{QStringLiteral("codfat"), QStringLiteral("111111")}});
    QPointer<Main> first = apri();
    EXPECT_EQ(child<QLineEdit>(first, "codazw")->text(), QStringLiteral("111111"));

    // Changes the shop's data under the open window; the box keeps 111111 until Main is loaded
    // again.
    t.inserisciNegozio({{QStringLiteral("codfat"), QStringLiteral("222222")}});
    // Shown while open: to the front unchanged.
    EXPECT_EQ(s().windows().show("Main"), first.data());
    EXPECT_EQ(child<QLineEdit>(first, "codazw")->text(), QStringLiteral("111111"));

    s().windows().unload("Main");
    // The second Main is made while the first still awaits deletion, so unloading must already
    // have removed the old one from the registry.
    auto *second = qobject_cast<Main *>(s().windows().show("Main"));
    ASSERT_NE(second, nullptr);
    runDeferredDeletes();
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(child<QLineEdit>(second, "codazw")->text(), QStringLiteral("222222"));
}

TEST_F(MainWindowTest, RicezioneDeletesTheMeteorReadingsUnlessTheShopKeepsThem)
{
    struct Case
    {
        qint32 cedi;
        int deleted;
    };
    // Codes 0 and 604353 delete both readings and 604352 keeps them, so the exception holds for
    // that exact code and not for its neighbour.
    for (const Case c : {Case{0, 2}, Case{604352, 0}, Case{604353, 2}}) {
        // A fresh session per case keeps files deleted in one from affecting the count of the
        // next.
        CoreTestSession local;
        for (const char *f : {"C:\\meteor\\eacq01.dat", "C:\\meteor\\eacq.txt", "C:\\meteor\\altro.dat"})
            local.scriviFile(QString::fromLatin1(f));
        local.session().unita_disco = QStringLiteral("C:");
        local.session().codice_cedi = c.cedi;
        EXPECT_EQ(mainwindow::cancellaLetture(local.session()), c.deleted) << c.cedi;
        EXPECT_TRUE(local.esiste(QStringLiteral("C:\\meteor\\altro.dat")));
        // The reading must still exist exactly when nothing was counted as deleted, which ties the
        // returned number to the disk.
        EXPECT_EQ(local.esiste(QStringLiteral("C:\\meteor\\eacq01.dat")), c.deleted == 0) << c.cedi;
    }

    // No reading at all: the launcher opens without a message.
    Main *main = apri({"Ord06"});
    // Counted after opening, so messages from the start-up do not matter.
    const size_t before = t.messages().shown().size();
    child<QPushButton>(main, "Command1")->click();
    EXPECT_TRUE(s().windows().isOpen("Ord06"));
    EXPECT_EQ(t.messages().shown().size(), before);
}

// Old readings that cannot be deleted stop "Ricezione" and are named: the reception would bring
// them in again with the new ones. The others are deleted all the same.
TEST_F(MainWindowTest, RicezioneNamesTheOldReadingsItCannotDelete)
{
    t.scriviFile(QStringLiteral("C:\\meteor\\eacq01.dat"));
    t.scriviFile(QStringLiteral("C:\\meteor\\eacq02.dat"));
    // Keeps eacq01.dat undeletable for as long as this object lives, which is until the test ends.
    const BoundFile held(t.local(QStringLiteral("C:\\meteor\\eacq01.dat")));
    // Where the file cannot be held the situation cannot be produced, so the test is skipped and
    // not failed.
    if (!held.held())
        GTEST_SKIP() << held.error().toStdString();
    Main *main = apri({"Ord06"});
    // Drops what the start-up said, leaving the click as the source of the one message expected.
    t.messages().clear();
    child<QPushButton>(main, "Command1")->click();
    EXPECT_FALSE(s().windows().isOpen("Ord06"));
    ASSERT_EQ(t.messages().texts().size(), 1);
    const QString said = t.messages().texts().first();
    EXPECT_TRUE(said.contains(QDir::toNativeSeparators(t.local(QStringLiteral("C:\\meteor\\eacq01.dat")))))
        << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("eacq02"))) << said.toStdString();
    EXPECT_FALSE(t.esiste(QStringLiteral("C:\\meteor\\eacq02.dat")));
}

TEST_F(MainWindowTest, MemorX3DeletesTheOldArticleFileAndSetsTheTitle)
{
    const QString file = QStringLiteral("C:\\Telxon\\dati\\articoli.dat");
    const QString title = QStringLiteral("Configurazione del terminalino per la Gestione Ordini..");
    // False stands for no old file to delete; the title is set even then.
    EXPECT_FALSE(mainwindow::preparaMemorX3(s()));
    EXPECT_EQ(s().titolo_configurazione, title);

    // Emptied so that the later check proves the menu item sets the title itself and does not find
    // the earlier one.
    s().titolo_configurazione.clear();
    t.scriviFile(file);
    Main *main = apri({"Ord06a"});
    item(main, "mnudb")->trigger();
    EXPECT_FALSE(t.esiste(file));
    EXPECT_EQ(s().titolo_configurazione, title);
    EXPECT_TRUE(s().windows().isOpen("Ord06a"));
}

// Reaches the same list in two ways: the menu hands it the current order 9, the button hands it
// none and marks itself as waiting.
TEST_F(MainWindowTest, ListinoStartsANewOrderAndWaitsInYellow)
{
    Main *main = apri({"art06b"});
    auto *command9 = child<QPushButton>(main, "Command9");
    // Kept from before the click, because the waiting state must not leave a changed font behind.
    const QFont font = command9->font();
    s().orderHandOver().makeCurrent(s().anno_ordine, 9, s().data_ordine);
    item(main, "mnuins")->trigger();
    EXPECT_EQ(s().numero_ordine, 9);
    auto *list = s().windows().find<art06b>(QStringLiteral("art06b"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ordineAffidato(), (OrderKey{s().anno_ordine, 9}));
    EXPECT_EQ(command9->text(), QStringLiteral("Listino"));

    // The list is already open, so the click has to reuse it and take back the order it was given.
    command9->click();
    // The list is handed no order (it writes a new one); the current order stays.
    EXPECT_EQ(s().windows().find<art06b>(QStringLiteral("art06b")), list);
    EXPECT_FALSE(list->ordineAffidato().has_value());
    EXPECT_EQ(s().numero_ordine, 9);
    EXPECT_EQ(command9->text(), QStringLiteral("Attendere"));
    EXPECT_EQ(command9->palette().color(QPalette::Button), QColor(0xFF, 0xFF, 0x00));

    // The list closed: the button shows its caption again.
    list->close();
    EXPECT_EQ(command9->text(), QStringLiteral("Listino"));
    EXPECT_NE(command9->palette().color(QPalette::Button), QColor(0xFF, 0xFF, 0x00));
    EXPECT_EQ(command9->font(), font) << command9->font().toString().toStdString();
}

TEST_F(MainWindowTest, MenuItemsOpenTheirWindow)
{
    Main *main = apri({"ali02", "Trxvar"});
    // The Telxon order window opens on the Telxon file of the shop.
    s().cartella_dati = QStringLiteral("\\tarvek\\");
    s().codice_cedi = 604352;
    t.scriviFile(QStringLiteral("C:\\tarvek\\00604.DAT"));
    item(main, "conv_ean")->trigger();
    item(main, "trxtlx")->trigger();
    EXPECT_TRUE(s().windows().isOpen("ali02"));
    EXPECT_TRUE(s().windows().isOpen("Trxtelex"));
    item(main, "mnubak")->trigger();
    EXPECT_TRUE(s().windows().isOpen("back01"));

    QAction *unnamed = nullptr;
    // The entry has no name to search for, so the loop simply ends on the last action of the menu;
    // an empty menu leaves null.
    for (QAction *a : child<QMenu>(main, "mnuper")->actions())
        unnamed = a;
    ASSERT_NE(unnamed, nullptr);
    unnamed->trigger();
    EXPECT_TRUE(s().windows().isOpen("Trxvar"));
    // "Modifica " has no window: nothing opens and nothing is said.
    const QStringList open = s().windows().openNames();
    const size_t messages = t.messages().shown().size();
    item(main, "mnstna")->trigger();
    EXPECT_EQ(s().windows().openNames(), open);
    EXPECT_EQ(t.messages().shown().size(), messages);
}

// The shop is filled in before opening, so the picture shows the boxes with text in them.
TEST_F(MainWindowTest, DrawsItsControls)
{
    ASSERT_TRUE(t.creaDatabase());
    t.inserisciNegozio({{QStringLiteral("codfat"), QStringLiteral("123456")},
                        {QStringLiteral("dsccliente"), QStringLiteral("Bottega di prova")}});
    Main *main = apri();
    const QPixmap picture = main->grab();
    // Pixmap sizes are in device pixels, so the equality expects a device pixel ratio of 1.
    EXPECT_EQ(picture.size(), main->size());
    EXPECT_GT(coloriDistinti(picture), 20);
    const QString target = qEnvironmentVariable("TARVEK_SCREENSHOT");
    // Saving is optional and depends on a variable of its own, separate from the one for the
    // backup window.
    if (!target.isEmpty()) {
        EXPECT_TRUE(picture.save(target));
    }
}
