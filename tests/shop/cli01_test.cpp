/*
 * Tests for the window that edits the shop's record, run against a database made for each test. A
 * typical test prepares record 1 of clienti, opens the window, types and clicks in it by control
 * name, presses Command4 to save, then compares the table, the session, the keyring or the
 * partners' settings file with what it expects. A window that stays open after Command4 means the
 * save was refused, and the messages collected by the test session say why. Several tests loop
 * over cases in one database, so what one case saves is the starting state of the next.
 */
#include "app/windowcatalog.h"
#include "core/session.h"
#include "core/windownames.h"
#include "invoices/filefa.h"
#include "platform/secrets/keyring.h"
#include "sending/shopmail.h"
#include "shop/cli01.h"
#include "shop/terminali.h"
#include "support/controls.h"
#include "support/core_testsession.h"
#include "support/fulldisk.h"
#include "support/nokeyring.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlRecord>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

// Shared ground for the tests: a session with its database, one shop record and the helpers that
// drive the window. GoogleTest builds a new object for each test, so nothing in the database
// carries over from one test to another; the desktop keyring lies outside it, which is why
// TearDown has to clear it.
class Cli01Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp skips the test body, but TearDown still runs, so TearDown must
        // cope with a session that was only partly set up.
        ASSERT_TRUE(ts.creaDatabase());
        s.unita_disco = QStringLiteral("C:");
        // The factories have to be registered before a window is shown. A test that wants a bare
        // main window registers its own factory for win::Main afterwards, in its own body.
        app::registerWindows(s);
        // Gives the price list code 01 a row to refer to; the save test puts that code in the shop
        // record and expects it back unchanged.
        s.dati.insert(QStringLiteral("listini"), {{QStringLiteral("codlis"), QStringLiteral("01")},
                                                  {QStringLiteral("dsclistino"), QStringLiteral("BASE")}});
        // A mail account of its own, so that parallel runs do not meet in the keyring.
        mittente = QStringLiteral("negozio-%1@example.org").arg(QUuid::createUuid().toString(QUuid::Id128));
        ts.inserisciNegozio({{QStringLiteral("dsccliente"), QStringLiteral("BOTTEGA")},
                             {QStringLiteral("postam"), mittente},
                             {QStringLiteral("server"), QStringLiteral("127.0.0.1")},
                             {QStringLiteral("riferi"), QStringLiteral("TELXON")},
                             {QStringLiteral("distri"), QStringLiteral("AGENTE1")},
                             {QStringLiteral("codpagamento"), 7},
                             {QStringLiteral("super"), 5},
                             {QStringLiteral("cc"), QStringLiteral("MOBY      ")}});
    }

    void TearDown() override
    {
        // Windows hold on to the session, so they go first, while ts and its database still exist;
        // the members are destroyed only after TearDown.
        s.windows().unloadAll();
        QString error;
        // A password saved by a test would outlive the process. Tests that stored none have
        // nothing to remove, so the result is not checked.
        keyring::remove(sending::mailPasswordKey(mittente, QStringLiteral("127.0.0.1")), &error);
    }

    // Opens the window afresh. The unload comes first so that the record is loaded again and a
    // window left open by a refused save does not pass its typed values on to the next case.
    // Pointers from an earlier call must not be used after it. The result is null if the shown
    // window is not a cli01.
    cli01 *apri()
    {
        s.windows().unload(win::cli01);
        return qobject_cast<cli01 *>(s.windows().show(win::cli01));
    }
    // Clicks the tab of the settings.
    void impostazioni(cli01 *w)
    {
        // Index 1 is the second tab. The click goes through the tab bar, as a user's would, and
        // the check on Tab1 proves that the page really came forward. ASSERT_TRUE needs a function
        // returning void, which is why this helper returns nothing.
        QTest::mouseClick(w->schede(), Qt::LeftButton, {}, w->schede()->tabRect(1).center());
        ASSERT_TRUE(ctl(w, "Tab1")->isVisible());
    }
    // Finds a control by its name in the window. W must be the control's real class whenever the
    // test needs more than QWidget offers, such as isChecked or text.
    template <class W = QWidget> W *ctl(cli01 *w, const char *name)
    {
        return w->controls().get<W>(QLatin1String(name));
    }
    // Reads one column of record 1 straight from the table, so a check does not depend on what the
    // window shows. The column name becomes part of the SQL text, since a name cannot be a bound
    // parameter; pass only literal column names. The QVariant lets a test tell null from an empty
    // text.
    QVariant campo(const char *nome)
    {
        return s.dati.scalar(
            QStringLiteral("SELECT %1 FROM clienti WHERE codcliente = 1").arg(QLatin1String(nome)));
    }
    // Changes columns of record 1 behind the window's back. Call it before apri, because the
    // window takes its values from the record as it loads.
    void imposta(const QVariantMap &campi)
    {
        s.dati.update(QStringLiteral("clienti"), campi, QStringLiteral("codcliente = 1"));
    }

    // Must stay declared before s: members are initialised in order of declaration, and s is bound
    // to the session that ts owns.
    CoreTestSession ts;
    Session &s = ts.session();
    QString mittente;
};

// Every option writes its code, and the code written brings the same option back on load.
TEST_F(Cli01Test, EveryTerminalOptionIsRecognisedAfterItsSave)
{
    // A bare main window: this test is about the record, not the start-up.
    s.windows().registerFactory(win::Main, [] { return new Form(QStringLiteral("Main")); });
    // Goes through the table of the shop code itself, so an option added there is tested without a
    // change here.
    for (const shop::terminali::Tipo &t : shop::terminali::tipi()) {
        SCOPED_TRACE(t.opzione);
        cli01 *w = apri();
        controls::click(*w, t.opzione);
        controls::click(*w, "Command4");
        // Stops the whole test at the first refused save and prints the messages that explain it;
        // the checks below would otherwise compare an old record.
        ASSERT_FALSE(s.windows().isOpen(win::cli01)) << ts.shown().join(u'\n').toStdString();
        // The stored form is padded with blanks to ten characters, as in "GLOBUS    ", so the
        // expected value goes through campo rather than being the bare code.
        EXPECT_EQ(campo("cc").toString(), shop::terminali::campo(QLatin1String(t.codice)));
        cli01 *again = apri();
        EXPECT_TRUE(ctl<QRadioButton>(again, t.opzione)->isChecked());
        EXPECT_EQ(again->valore(QStringLiteral("cc")), shop::terminali::campo(QLatin1String(t.codice)));
    }
}

// Tests the recognition alone, without a window. MOBY2 begins with MOBY too, yet must give moby2,
// while MOBYX has no option of its own and falls back to moby with the code MOBY. DARUV and FERLA
// share the option daruvel but each keeps its own code. Lower case "moby" matches nothing, so the
// code passed as the current one, ATTUALE, comes back.
TEST_F(Cli01Test, StoredCodesSelectTheLastMatchingOption)
{
    const struct
    {
        const char *cc;
        const char *opzione; // nullptr: none
        const char *codice;  // what tipo_terminale holds after the load
    } casi[] = {
        {"MOBY2", "moby2", "MOBY2"},   {"MOBYX", "moby", "MOBY"},     {"HONEY3", "honey3", "HONEY3"},
        {"DARUV", "daruvel", "DARUV"}, {"FERLA", "daruvel", "FERLA"}, {"moby", nullptr, "ATTUALE"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.cc);
        const auto scelta = shop::terminali::riconosci(QLatin1String(c.cc), QStringLiteral("ATTUALE"));
        if (c.opzione)
            EXPECT_STREQ(shop::terminali::tipi()[size_t(scelta.opzione)].opzione, c.opzione);
        else
            EXPECT_EQ(scelta.opzione, -1);
        // The code may come back padded with blanks, so it is trimmed before it is compared with
        // the bare code.
        EXPECT_EQ(scelta.codice.trimmed(), QLatin1String(c.codice));
    }
}

// Loads a record with values that no option stands for, checks which options the window falls back
// to, and then checks that the save writes those options' values and not the odd ones it read.
TEST_F(Cli01Test, SaveWritesTheRecordAsTheWindowShowsIt)
{
    // For example arro 3 shows as the option clis and is saved as 2, and soloexe X becomes N. The
    // blank tiposcarico is the contrary case: it must come back as the same single blank.
    imposta({{QStringLiteral("soloexe"), QStringLiteral("X")},
             {QStringLiteral("cash"), 7},
             {QStringLiteral("arro"), 3},
             {QStringLiteral("iper"), 5},
             {QStringLiteral("tiposcarico"), QStringLiteral(" ")},
             {QStringLiteral("tipofilefatture"), QVariant()},
             {QStringLiteral("listino"), QStringLiteral("01")}});
    cli01 *w = apri();
    // With the variable set to a folder, the test also leaves a picture of the settings there. No
    // check depends on it, and normal runs skip it.
    if (const QString grabs = qEnvironmentVariable("TARVEK_GRAB_DIR"); !grabs.isEmpty()) {
        impostazioni(w);
        w->grab().save(grabs + QStringLiteral("/cli01-impostazioni.png"));
    }
    EXPECT_TRUE(ctl<QRadioButton>(w, "pdfexe")->isChecked());
    EXPECT_TRUE(ctl<QRadioButton>(w, "clis")->isChecked());
    EXPECT_TRUE(ctl<QRadioButton>(w, "FtpB")->isChecked());
    EXPECT_TRUE(ctl<QRadioButton>(w, "nuovo")->isChecked());
    EXPECT_TRUE(ctl<QRadioButton>(w, "moby")->isChecked());
    for (const char *n : {"automa", "outlo", "manu", "FTPord", "FTPage", "rarx", "testox"})
        EXPECT_FALSE(ctl<QRadioButton>(w, n)->isChecked()) << n;
    // Two different rules for boxes meet here. The shop code 12 is filled with zeros to 000012,
    // while the emptied Riferw and Distriw must leave TELXON and AGENTE1 in the record.
    controls::type(*w, "codclw", QStringLiteral("12"));
    controls::type(*w, "Riferw", QString());
    controls::type(*w, "Distriw", QString());
    controls::type(*w, "codfiw", QStringLiteral("RSSMRA"));
    controls::click(*w, "tabcon");
    controls::click(*w, "fendo");
    controls::click(*w, "Command4");
    ASSERT_FALSE(s.windows().isOpen(win::cli01)) << ts.shown().join(u'\n').toStdString();
    EXPECT_TRUE(ts.shown().isEmpty());
    EXPECT_EQ(campo("codfat").toString(), QStringLiteral("000012"));
    EXPECT_EQ(campo("smtp").toInt(), 0);
    EXPECT_EQ(campo("riferi").toString(), QStringLiteral("TELXON"));
    EXPECT_EQ(campo("distri").toString(), QStringLiteral("AGENTE1"));
    EXPECT_EQ(campo("codfis").toString(), QStringLiteral("RSSMRA"));
    EXPECT_EQ(campo("indirizzo").toString(), QString()); // an empty box stores an empty text
    // Needed beside the check above: QString treats a null and an empty text as equal, so only
    // isNull shows that an empty text was stored and not a null.
    EXPECT_FALSE(campo("indirizzo").isNull());
    EXPECT_EQ(campo("soloexe").toString(), QStringLiteral("N"));
    EXPECT_EQ(campo("cash").toInt(), 0);
    EXPECT_EQ(campo("arro").toInt(), 2);
    EXPECT_EQ(campo("iper").toInt(), 1);
    EXPECT_EQ(campo("tiposcarico").toString(), QStringLiteral(" "));
    EXPECT_EQ(campo("tipofilefatture").toString(), QStringLiteral("N"));
    EXPECT_EQ(campo("cedi").toInt(), 0);
    EXPECT_EQ(campo("applicatabella").toString(), QStringLiteral("1"));
    EXPECT_EQ(campo("fendof").toInt(), 1);
    // The record began with super 5, so this 0 was written by the save.
    EXPECT_EQ(campo("super").toInt(), 0);
    EXPECT_EQ(campo("superette").toInt(), 0);
    EXPECT_EQ(campo("codpagamento").toInt(), 7);
    EXPECT_EQ(campo("listino").toString(), QStringLiteral("01"));
    EXPECT_EQ(campo("cc").toString(), QStringLiteral("MOBY      "));
}

// The options change the window's values only: leaving without saving leaves the session as it
// was; saving reopens the main window, whose load reads the record into the session.
TEST_F(Cli01Test, OptionsReachTheSessionOnlyThroughTheSave)
{
    // Record and session start from matching values, S and 1, so that any later difference can
    // only come from the window.
    imposta({{QStringLiteral("soloexe"), QStringLiteral("S")}, {QStringLiteral("arro"), 1}});
    s.formato_ordine = QStringLiteral("S");
    s.modo_ricerca = 1;
    s.tipo_terminale = QStringLiteral("MOBY");
    cli01 *w = apri();
    ctl<QRadioButton>(w, "SoloPdf")->click();
    ctl<QRadioButton>(w, "clis")->click();
    ctl<QRadioButton>(w, "globus")->click();
    // Proves that the click did reach the window's own value; without this, the unchanged session
    // below could just mean that the click did nothing.
    EXPECT_EQ(w->valore(QStringLiteral("soloexe")), QStringLiteral("P"));
    // Command6 leaves without saving. The events are processed before the checks so that work
    // queued by the click has been done.
    ctl<QPushButton>(w, "Command6")->click();
    QApplication::processEvents();
    EXPECT_FALSE(s.windows().isOpen(win::cli01));
    EXPECT_EQ(s.formato_ordine, QStringLiteral("S"));
    EXPECT_EQ(s.modo_ricerca, 1);
    EXPECT_EQ(s.tipo_terminale.text().trimmed(), QStringLiteral("MOBY"));
    EXPECT_EQ(campo("soloexe").toString(), QStringLiteral("S"));

    w = apri();
    ctl<QRadioButton>(w, "SoloPdf")->click();
    ctl<QRadioButton>(w, "clis")->click();
    ctl<QRadioButton>(w, "globus")->click();
    ctl<QPushButton>(w, "Command4")->click();
    QApplication::processEvents();
    EXPECT_FALSE(s.windows().isOpen(win::cli01));
    // This test keeps the real main window instead of a bare Form, because it is the main window's
    // load that carries the record into the session: soloexe P arrives as formato_ordine P, and
    // the option clis as modo_ricerca 2.
    EXPECT_TRUE(s.windows().isOpen(win::Main));
    EXPECT_EQ(s.formato_ordine, QStringLiteral("P"));
    EXPECT_EQ(s.modo_ricerca, 2);
    EXPECT_EQ(s.tipo_terminale.text(), QStringLiteral("GLOBUS    "));
}

// The name is checked before anything is written: the codfis typed along with the empty name must
// not reach the table, where it is still null from SetUp.
TEST_F(Cli01Test, AnEmptyNameSavesNothing)
{
    cli01 *w = apri();
    controls::type(*w, "desclw", QString());
    controls::type(*w, "codfiw", QStringLiteral("X"));
    controls::click(*w, "Command4");
    EXPECT_EQ(ts.shown(),
              QStringList{QStringLiteral("La descrizione del Cliente non puo essere blanks....")});
    EXPECT_TRUE(s.windows().isOpen(win::cli01));
    EXPECT_TRUE(campo("codfis").isNull());
}

// With the table emptied, the window must open on blank boxes and the save must insert instead of
// update. The new row has to be number 1, since campo looks for codcliente = 1.
TEST_F(Cli01Test, NoShopRecordOpensEmptyAndTheSaveCreatesIt)
{
    s.dati.remove(QStringLiteral("clienti"), QStringLiteral("1 = 1"));
    cli01 *w = apri();
    EXPECT_TRUE(ctl<QLineEdit>(w, "desclw")->text().isEmpty());
    controls::type(*w, "desclw", QStringLiteral("NUOVA BOTTEGA"));
    controls::click(*w, "Command4");
    ASSERT_FALSE(s.windows().isOpen(win::cli01)) << ts.shown().join(u'\n').toStdString();
    EXPECT_EQ(campo("dsccliente").toString(), QStringLiteral("NUOVA BOTTEGA"));
    EXPECT_EQ(campo("cedi").toInt(), 0);
}

// The mail password goes into the keyring under its account, never into the table.
TEST_F(Cli01Test, MailPasswordLivesInTheKeyring)
{
    // Starts with a password in the table's own column. The window must still show it, and the
    // save must move the password to the keyring and leave the column null.
    imposta({{QStringLiteral("passm"), QStringLiteral("vecchia")}});
    cli01 *w = apri();
    auto *passmw = ctl<QLineEdit>(w, "passmw");
    EXPECT_EQ(passmw->echoMode(), QLineEdit::Password);
    EXPECT_EQ(passmw->text(), QStringLiteral("vecchia"));
    controls::type(*w, "passmw", QStringLiteral("W7kbx4#2"));
    controls::click(*w, "Command4");
    ASSERT_FALSE(s.windows().isOpen(win::cli01)) << ts.shown().join(u'\n').toStdString();
    // The word stands for the keyring in the messages to the user, so its absence shows that the
    // keyring took the password without complaint.
    EXPECT_FALSE(ts.shown().join(u'|').contains(QStringLiteral("portachiavi")));
    EXPECT_TRUE(campo("passm").isNull());
    QString error;
    EXPECT_EQ(keyring::read(sending::mailPasswordKey(mittente, QStringLiteral("127.0.0.1")), &error),
              QStringLiteral("W7kbx4#2"))
        << error.toStdString();
    // The column is null by now, so the text in the reopened window can only have come from the
    // keyring.
    EXPECT_EQ(ctl<QLineEdit>(apri(), "passmw")->text(), QStringLiteral("W7kbx4#2"));
}

// The button looks at the session's codice_cliente at the moment of the click: the same open
// window refuses at 0 and opens the sites at 1.
TEST_F(Cli01Test, SitesNeedACustomer)
{
    cli01 *w = apri();
    s.codice_cliente = 0;
    ctl<QPushButton>(w, "Command5")->click();
    EXPECT_EQ(ts.shown(),
              QStringList{QStringLiteral("ATTENZIONE !!! Occorre prima selezionare un Cliente ....")});
    EXPECT_FALSE(s.windows().isOpen(win::sed02));
    s.codice_cliente = 1;
    ctl<QPushButton>(w, "Command5")->click();
    EXPECT_TRUE(s.windows().isOpen(win::sed02));
}

// The main window's entries of these windows are usable, and its menu item opens the record.
TEST_F(Cli01Test, MainWindowEntriesOpenTheseWindows)
{
    QWidget *main = s.windows().show(win::Main);
    ASSERT_TRUE(main);
    for (const char *name : {"datiazi", "mnuins"}) {
        auto *item = main->findChild<QAction *>(QLatin1String(name));
        ASSERT_TRUE(item) << name;
        EXPECT_TRUE(item->isEnabled()) << name;
    }
    auto *listino = main->findChild<QPushButton *>(QStringLiteral("Command9"));
    ASSERT_TRUE(listino);
    EXPECT_TRUE(listino->isEnabled());
    main->findChild<QAction *>(QStringLiteral("datiazi"))->trigger();
    EXPECT_TRUE(s.windows().isOpen(win::cli01));
    listino->click();
    EXPECT_TRUE(s.windows().isOpen(win::art06b));
    // The button's text follows the life of the price list window: it reads Attendere while that
    // window is open and returns to Listino once it is unloaded, so the unload must come between
    // the two checks.
    EXPECT_EQ(listino->text(), QStringLiteral("Attendere"));
    s.windows().unload(win::art06b);
    EXPECT_EQ(listino->text(), QStringLiteral("Listino"));
}

} // namespace

// The SMTP port is a port, or 0 or nothing for the usual one: anything else is refused with a word.
TEST_F(Cli01Test, SmtpPortIsCheckedBeforeTheSave)
{
    s.windows().registerFactory(win::Main, [] { return new Form(QStringLiteral("Main")); });
    // The cases stand on both sides of the limits: 65535 is stored and 65536 refused, 0 and an
    // empty box both store 0. For refused cases stored is not looked at.
    const struct
    {
        const char *typed;
        bool saved;
        int stored;
    } casi[] = {{"0", true, 0},     {"65536", false, 0}, {"25x", false, 0},     {"-1", false, 0},
                {"587", true, 587}, {"", true, 0},       {"65535", true, 65535}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.typed);
        ts.messages().clear();
        cli01 *w = apri();
        impostazioni(w);
        auto *smtpw = ctl<QLineEdit>(w, "smtpw");
        // keyClicks adds to the text already in the box, and the port saved by an earlier case is
        // loaded again, so the box is emptied first. After 587, for instance, typing 65535 would
        // otherwise give 58765535.
        smtpw->clear();
        QTest::keyClicks(smtpw, QLatin1String(c.typed));
        QTest::mouseClick(ctl<QPushButton>(w, "Command4"), Qt::LeftButton);
        // The box's text is printed on failure because it may differ from what was typed if the
        // box turns keys away.
        EXPECT_EQ(s.windows().isOpen(win::cli01), !c.saved) << smtpw->text().toStdString();
        if (c.saved) {
            EXPECT_TRUE(ts.shown().isEmpty());
            EXPECT_EQ(campo("smtp").toInt(), c.stored);
        } else {
            EXPECT_EQ(ts.shown(),
                      QStringList{QStringLiteral(
                          "ATTENZIONE !!! Il numero della porta SMTP deve essere da 1 a 65535 ....")});
        }
    }
}

// The two partners of the back-office file are set in the shop record and come back on load.
TEST_F(Cli01Test, BackOfficePartnersAreSettingsOfTheShop)
{
    s.windows().registerFactory(win::Main, [] { return new Form(QStringLiteral("Main")); });
    cli01 *w = apri();
    impostazioni(w);
    if (const QString grabs = qEnvironmentVariable("TARVEK_GRAB_DIR"); !grabs.isEmpty())
        w->grab().save(grabs + QStringLiteral("/cli01-partner.png"));
    for (const char *nome : {"mitt1w", "piva1w", "mitt2w", "piva2w"})
        EXPECT_TRUE(ctl<QLineEdit>(w, nome)->text().isEmpty()) << nome;
    QTest::keyClicks(ctl<QLineEdit>(w, "mitt1w"), QStringLiteral("MITT0000000000001X"));
    // Twelve digits are typed on purpose: the box must keep only the first eleven, as the check
    // after the save shows.
    QTest::keyClicks(ctl<QLineEdit>(w, "piva1w"), QStringLiteral("012345678901"));
    QTest::keyClicks(ctl<QLineEdit>(w, "mitt2w"), QStringLiteral("RODE00000000000002"));
    QTest::mouseClick(ctl<QPushButton>(w, "Command4"), Qt::LeftButton);
    ASSERT_FALSE(s.windows().isOpen(win::cli01));
    EXPECT_EQ(invoices::partner(s, 1).codiceMittente, QStringLiteral("MITT0000000000001X"));
    EXPECT_EQ(invoices::partner(s, 1).partitaIva, QStringLiteral("01234567890")) << "eleven digits";
    // The second partner has a sender code but no VAT number. That does not block the save and the
    // code comes back on load, but such a partner does not count as set.
    EXPECT_FALSE(invoices::partner(s, 2).impostato());
    w = apri();
    EXPECT_EQ(ctl<QLineEdit>(w, "mitt1w")->text(), QStringLiteral("MITT0000000000001X"));
    EXPECT_EQ(ctl<QLineEdit>(w, "mitt2w")->text(), QStringLiteral("RODE00000000000002"));
}

// A partner value record A cannot carry, or a settings file that cannot be written, is told and
// keeps the window open; nothing is taken for saved.
TEST_F(Cli01Test, PartnerValuesAndTheirFileAreChecked)
{
    s.windows().registerFactory(win::Main, [] { return new Form(QStringLiteral("Main")); });
    // The valid pair must stay last. The refused cases expect partner 1 to be still unset, and the
    // blocks below start from the 01234567890 that the last case saves.
    const struct
    {
        const char *mittente, *piva;
        bool valido;
    } casi[] = {{"ABC", "01234567890", false},
                {"MITT0000000000001X", "12AB", false},
                {"MITT0000000000001X", "0123456789", false},
                {"MITT0000000000001X", "01234567890", true}};
    for (const auto &c : casi) {
        SCOPED_TRACE(std::string(c.mittente) + " " + c.piva);
        ts.messages().clear();
        cli01 *w = apri();
        // No clearing is needed here: the cases before saved nothing, so each newly opened window
        // has empty partner boxes.
        QTest::keyClicks(ctl<QLineEdit>(w, "mitt1w"), QLatin1String(c.mittente));
        QTest::keyClicks(ctl<QLineEdit>(w, "piva1w"), QLatin1String(c.piva));
        QTest::mouseClick(ctl<QPushButton>(w, "Command4"), Qt::LeftButton);
        EXPECT_EQ(s.windows().isOpen(win::cli01), !c.valido);
        EXPECT_EQ(ts.shown().size(), c.valido ? 0 : 1) << ts.shown().join(u'|').toStdString();
        EXPECT_EQ(invoices::partner(s, 1).impostato(), c.valido);
    }

    // A full disk: the partners' file keeps what it had, and the message says where.
    {
        ts.messages().clear();
        cli01 *w = apri();
        // Taken before the save so that the record can be compared afterwards. The partners' file
        // and the record have to stand or fall together: when the file cannot be written, codfis
        // must not change either.
        const QVariant codfis = campo("codfis");
        controls::type(*w, "piva1w", QStringLiteral("98765432109"));
        controls::type(*w, "codfiw", QStringLiteral("RSSMRA"));
        {
            // The limit holds only while this object lives. The inner block ends it right after
            // the click, so the checks that follow run under normal conditions.
            const FileSizeLimit discoPieno(0);
            QTest::mouseClick(ctl<QPushButton>(w, "Command4"), Qt::LeftButton);
        }
        EXPECT_TRUE(s.windows().isOpen(win::cli01));
        EXPECT_EQ(invoices::partner(s, 1).partitaIva, QStringLiteral("01234567890"));
        EXPECT_EQ(campo("codfis").toString(), codfis.toString()) << "the record stays as it was";
        ASSERT_EQ(ts.shown().size(), 1) << ts.shown().join(u'|').toStdString();
        EXPECT_TRUE(ts.shown().first().contains(QStringLiteral("partner.ini")))
            << ts.shown().first().toStdString();
    }

    // Room for the first partner's new values but not for both: the file keeps both as they were.
    {
        ts.messages().clear();
        // Turns the path as the program writes it, with its drive letter, into the real place of
        // the file on the test machine.
        const QString ini = ts.local(QStringLiteral("C:\\tarvek\\partner.ini"));
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray prima = file.readAll();
        file.close();
        cli01 *w = apri();
        controls::type(*w, "piva1w", QStringLiteral("98765432109"));
        controls::type(*w, "mitt2w", QStringLiteral("RODE00000000000002"));
        controls::type(*w, "piva2w", QStringLiteral("11223344556"));
        {
            // The first partner's value keeps its length: the file only grows with the second.
            const FileSizeLimit discoQuasiPieno(rlim_t(prima.size()));
            QTest::mouseClick(ctl<QPushButton>(w, "Command4"), Qt::LeftButton);
        }
        EXPECT_TRUE(s.windows().isOpen(win::cli01));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Compares the bytes and not just the values, so a file cut short or rewritten in part is
        // noticed too.
        EXPECT_EQ(file.readAll(), prima) << "neither partner changes";
        EXPECT_EQ(invoices::partner(s, 1).partitaIva, QStringLiteral("01234567890"));
        ASSERT_EQ(ts.shown().size(), 1) << ts.shown().join(u'|').toStdString();
        EXPECT_TRUE(ts.shown().first().contains(QDir::toNativeSeparators(ini)))
            << ts.shown().first().toStdString();
        // Named once, by the reason.
        EXPECT_EQ(ts.shown().first().count(QStringLiteral("partner.ini")), 1)
            << ts.shown().first().toStdString();
    }

    // The file's place is taken by a folder: the write fails and says where.
    const QString ini = ts.local(QStringLiteral("C:\\tarvek\\partner.ini"));
    ASSERT_TRUE(QFile::remove(ini));
    // mkpath makes a folder with the file's own name, which can be neither read nor written as a
    // file. The file has to be removed first, or the folder could not be made.
    ASSERT_TRUE(QDir().mkpath(ini));
    ts.messages().clear();
    cli01 *w = apri();
    // Said as the window opens: its empty partner boxes are no partners unset.
    ASSERT_EQ(ts.shown().size(), 1);
    EXPECT_TRUE(ts.shown().first().contains(QDir::toNativeSeparators(ini)))
        << ts.shown().first().toStdString();
    // Drops the message given on opening, so that the single message counted below is the one from
    // the save.
    ts.messages().clear();
    const QVariant codfis = campo("codfis");
    QTest::keyClicks(ctl<QLineEdit>(w, "mitt1w"), QStringLiteral("MITT0000000000001X"));
    QTest::keyClicks(ctl<QLineEdit>(w, "piva1w"), QStringLiteral("01234567890"));
    controls::type(*w, "codfiw", QStringLiteral("RSSMRA"));
    QTest::mouseClick(ctl<QPushButton>(w, "Command4"), Qt::LeftButton);
    EXPECT_TRUE(s.windows().isOpen(win::cli01));
    EXPECT_EQ(campo("codfis").toString(), codfis.toString()) << "the record stays as it was";
    ASSERT_EQ(ts.shown().size(), 1);
    EXPECT_TRUE(ts.shown().first().contains(QDir::toNativeSeparators(ini)))
        << ts.shown().first().toStdString();
}

// Without a keyring the record is saved all the same; the password is not kept, and the user is
// told so in plain words. Runs in a child process of this binary that has no D-Bus session.
TEST_F(Cli01Test, WithoutAKeyringEverythingButThePasswordIsSaved)
{
    // This body runs twice. The parent skips the block and starts the same test again in a child
    // process; the child does the real checks here and returns, so that it does not start a child
    // of its own.
    if (inNoKeyringChild()) {
        s.windows().registerFactory(win::Main, [] { return new Form(QStringLiteral("Main")); });
        cli01 *w = apri();
        controls::type(*w, "codfiw", QStringLiteral("RSSMRA"));
        controls::type(*w, "passmw", QStringLiteral("segreta"));
        QTest::mouseClick(ctl<QPushButton>(w, "Command4"), Qt::LeftButton);
        EXPECT_FALSE(s.windows().isOpen(win::cli01));
        EXPECT_EQ(campo("codfis").toString(), QStringLiteral("RSSMRA"));
        // The password must not fall back into the table when the keyring is out of reach: the
        // column stays null and the one message is all that tells of it.
        EXPECT_TRUE(campo("passm").isNull());
        ASSERT_EQ(ts.shown().size(), 1);
        EXPECT_TRUE(ts.shown()[0].contains(QStringLiteral("richiede il portachiavi del desktop")))
            << ts.shown()[0].toStdString();
        // The user must read about the desktop's keyring and not about the technical name of the
        // service behind it.
        EXPECT_FALSE(ts.shown()[0].contains(QStringLiteral("dbus"), Qt::CaseInsensitive));
        return;
    }
    QTemporaryDir home;
    QByteArray out;
    // The name given here must match this test's suite and name, so renaming the test means
    // changing the text too. The child's output is kept so that its failures can be read in the
    // parent's report.
    EXPECT_TRUE(
        runWithoutKeyring("Cli01Test.WithoutAKeyringEverythingButThePasswordIsSaved", home.path(), &out))
        << out.toStdString();
}

// The shop's code goes into every order file's name: one that is no whole number is refused aloud,
// as the site card refuses it, and the record keeps its code; an empty box keeps it silently.
TEST_F(Cli01Test, ACodiceCediThatIsNoNumberIsRefusedAloud)
{
    s.windows().registerFactory(win::Main, [] { return new Form(QStringLiteral("Main")); });
    const struct
    {
        const char *typed;
        const char *stored; // null: refused
    } casi[] = {{"12", "000012"},  {"12A", nullptr}, {"1,5", nullptr}, {"-3", nullptr},
                {" 7 ", "000007"}, {"", "000007"},   {"A", nullptr}};
    // Holds the code that the record should have after each case, and changes only when a case is
    // saved. So 12 gives 000012, which outlasts the refusals of 12A, 1,5 and -3; " 7 " then gives
    // 000007, which the empty box keeps and the refused A does not touch.
    QString atteso = campo("codfat").toString();
    for (const auto &c : casi) {
        SCOPED_TRACE(c.typed);
        ts.messages().clear();
        cli01 *w = apri();
        auto *codclw = ctl<QLineEdit>(w, "codclw");
        codclw->clear();
        QTest::keyClicks(codclw, QLatin1String(c.typed));
        QTest::mouseClick(ctl<QPushButton>(w, "Command4"), Qt::LeftButton);
        // A null stored means a refusal, so the window must be open in just those cases.
        EXPECT_EQ(s.windows().isOpen(win::cli01), c.stored == nullptr);
        if (c.stored) {
            EXPECT_TRUE(ts.shown().isEmpty()) << ts.shown().join(u'|').toStdString();
        } else {
            EXPECT_EQ(ts.shown(),
                      QStringList{QStringLiteral("Il campo Codice Cedi deve essere un numero intero: "
                                                 "\"%1\" non lo è !!!")
                                      .arg(QLatin1String(c.typed))});
            // After the refusal the cursor must be back in the faulty box, so the user can correct
            // it at once.
            EXPECT_EQ(w->focusWidget(), codclw);
            s.windows().unload(win::cli01);
        }
        if (c.stored)
            atteso = QString::fromLatin1(c.stored);
        EXPECT_EQ(campo("codfat").toString(), atteso);
    }
}
