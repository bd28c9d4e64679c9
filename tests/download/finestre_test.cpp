#include "download/agg_software.h"
#include "download/trxlis.h"
#include "download/trxmanuale.h"
#include "download/trxvar.h"
#include "ftp_support.h"
#include "listino_support.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>

// The windows of the downloads: their state after load, after a run, and their picture.

using namespace ftptest;

namespace {

class FinestreTest : public FtpDownloadTest
{
protected:
    void SetUp() override
    {
        FtpDownloadTest::SetUp();
        t.inserisciNegozio();
        // The main window of the tests: only whether it is shown again matters.
        t.session().windows().registerFactory(QStringLiteral("Main"), [] { return new QWidget; });
    }
    void guarda(QWidget &w, const char *nome)
    {
        w.show();
        const QPixmap picture = w.grab();
        const QString path = QString::fromLocal8Bit(qgetenv("TARVEK_GRAB_DIR"));
        if (!path.isEmpty())
            picture.save(path + u'/' + QString::fromLatin1(nome) + QStringLiteral(".png"));
        EXPECT_GT(coloriDistinti(picture), 2);
    }
    void listino()
    {
        using namespace listinotest;
        t.scriviFile(QStringLiteral("C:\\tarvek\\darurazavev.txt"), "adesioni\r\n");
        t.scriviFile(
            QStringLiteral("C:\\tarvek\\listarvek.txt"),
            textfile::toCp1252(riga(articolo(1, QStringLiteral("0012500"), QStringLiteral("8000000000010"))) +
                               QStringLiteral("\r\n")));
    }
};

template <class W> W *get(QWidget &w, const char *name)
{
    return w.findChild<W *>(QString::fromLatin1(name));
}

} // namespace

// Loaded: list and promotions ticked, documents not; after the OK run the import's last text,
// OK hidden, "Manuale" disabled and the exit enabled.
TEST_F(FinestreTest, TrxLisOkRun)
{
    TrxLis w(t.session());
    guarda(w, "TrxLis");
    EXPECT_TRUE(get<QCheckBox>(w, "lis")->isChecked());
    EXPECT_TRUE(get<QCheckBox>(w, "pro")->isChecked());
    EXPECT_FALSE(get<QCheckBox>(w, "doc")->isChecked());
    EXPECT_FALSE(get<QLabel>(w, "Label3")->isVisible());
    EXPECT_FALSE(get<QProgressBar>(w, "ProgressBar1")->isVisible());
    EXPECT_EQ(get<QProgressBar>(w, "ProgressBar1")->maximum(), 20100);

    QStringList passi;
    w.setPassiEsterni({[&](const download::SceltaAggiornamento &) {
                           passi << QStringLiteral("listino");
                           listino();
                           return true;
                       },
                       [&] { passi << QStringLiteral("documenti"); }});
    get<QPushButton>(w, "Cmd_ric")->click();
    EXPECT_EQ(passi, QStringList{"listino"});
    EXPECT_EQ(t.session().dati.scalar(QStringLiteral("SELECT COUNT(*) FROM articolo")).toInt(), 1);
    EXPECT_EQ(get<QLabel>(w, "Label3")->text(), QStringLiteral("Elaborazione terminata con successo"));
    EXPECT_FALSE(get<QPushButton>(w, "Cmd_ric")->isVisible());
    EXPECT_FALSE(get<QPushButton>(w, "Command2")->isEnabled());
    EXPECT_TRUE(get<QPushButton>(w, "Command1")->isEnabled());
    EXPECT_FALSE(get<QLabel>(w, "Label4")->isVisible());
    EXPECT_TRUE(t.messages().shown().empty());
    guarda(w, "TrxLis-fine");
}

// A failed download: no import, OK stays and may be pressed again at once, the exit enabled. "Manuale"
// without a list file changes nothing and can be clicked again.
TEST_F(FinestreTest, TrxLisFailedDownloadAndManualRun)
{
    TrxLis w(t.session());
    w.setPassiEsterni({[](const download::SceltaAggiornamento &) { return false; }, {}});
    get<QPushButton>(w, "Cmd_ric")->click();
    EXPECT_FALSE(get<QPushButton>(w, "Cmd_ric")->isHidden());
    EXPECT_TRUE(get<QPushButton>(w, "Cmd_ric")->isEnabled());
    EXPECT_TRUE(get<QPushButton>(w, "Command1")->isEnabled());

    TrxLis locale(t.session());
    get<QPushButton>(locale, "Command2")->click();
    EXPECT_TRUE(get<QPushButton>(locale, "Command2")->isEnabled());
    EXPECT_TRUE(get<QPushButton>(locale, "Command1")->isEnabled());
    EXPECT_FALSE(get<QLabel>(locale, "Label4")->isEnabled());
    listino();
    get<QPushButton>(locale, "Command2")->click();
    EXPECT_EQ(t.session().dati.scalar(QStringLiteral("SELECT COUNT(*) FROM articolo")).toInt(), 1);
}

// The OK run without the participation file names it where it really is and says what brings it;
// "Manuale" on a list with a broken record imports the rest and ends with the lines it refused.
TEST_F(FinestreTest, TrxLisTellsWhatIsMissingAndWhatWasRefused)
{
    TrxLis w(t.session());
    w.setPassiEsterni({[&](const download::SceltaAggiornamento &) {
                           listino();
                           QFile::remove(t.local(QStringLiteral("C:\\tarvek\\darurazavev.txt")));
                           return true;
                       },
                       {}});
    get<QPushButton>(w, "Cmd_ric")->click();
    ASSERT_EQ(t.messages().shown().size(), 1u);
    EXPECT_TRUE(t.shown().first().startsWith(QStringLiteral("File ") +
                                             t.local(QStringLiteral("C:\\tarvek\\darurazavev.txt")) +
                                             QStringLiteral(" non esiste .Impossibile proseguire")))
        << qPrintable(t.shown().first());
    EXPECT_TRUE(t.shown().first().contains(QStringLiteral("scaricare prima le promozioni")));

    using namespace listinotest;
    Articolo rotto = articolo(2, QStringLiteral("00ABC00"), QStringLiteral("8000000000027"));
    t.scriviFile(
        QStringLiteral("C:\\tarvek\\listarvek.txt"),
        textfile::toCp1252(riga(articolo(1, QStringLiteral("0012500"), QStringLiteral("8000000000010"))) +
                           QStringLiteral("\r\n") + riga(rotto) + QStringLiteral("\r\n")));
    t.messages().clear();
    TrxLis locale(t.session());
    get<QPushButton>(locale, "Command2")->click();
    EXPECT_EQ(t.session().dati.scalar(QStringLiteral("SELECT COUNT(*) FROM articolo")).toInt(), 1);
    ASSERT_EQ(t.messages().shown().size(), 1u);
    EXPECT_EQ(t.messages().shown().front().text,
              QStringLiteral("1 righe ignorate: riga 2 (prezzo non numerico)"));
    EXPECT_EQ(t.messages().shown().front().icon, msg::Icon::Exclamation);
}

// The received orders on load, every one of them.
TEST_F(FinestreTest, TrxvarListsOnLoad)
{
    for (int i = 0; i < 16; ++i)
        remoto(QStringLiteral("000000000123202403%1%2.txt").arg(10 + i).arg(1000 + i), "o");
    Trxvar w(t.session());
    EXPECT_EQ(w.righe().size(), 16);
    guarda(w, "Trxvar");
}

// Annulla, and an update that fails, bring the main window back; the manual window leaves it.
TEST_F(FinestreTest, UpdateWindowsAndTheMainWindow)
{
    {
        agg_software w(t.session());
        guarda(w, "agg_software");
        get<QPushButton>(w, "Command2")->click();
        EXPECT_TRUE(t.session().windows().isOpen(QStringLiteral("Main")));
    }
    t.session().windows().unloadAll();
    {
        agg_software w(t.session());
        w.setCartellaProgramma(t.root() + QStringLiteral("/programma"));
        t.messages().script(msg::Answer::Yes);
        get<QPushButton>(w, "Command1")->click(); // no release on the server
        EXPECT_TRUE(t.session().windows().isOpen(QStringLiteral("Main")));
    }
    t.session().windows().unloadAll();
    trxManuale m(t.session());
    guarda(m, "trxManuale");
    get<QPushButton>(m, "Command2")->click();
    EXPECT_FALSE(t.session().windows().isOpen(QStringLiteral("Main")));
}
