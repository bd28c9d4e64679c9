#include "download/agg_software.h"
#include "download/trxlis.h"
#include "download/trxmanuale.h"
#include "download/trxvar.h"
#include "ftp_support.h"
#include "listino_support.h"
#include "support/archivefiles.h"
#include "support/filebytes.h"
#include "support/testdata.h"

#include <algorithm>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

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

// A failed download: no import; what can still be done stays at hand: OK to try again, "Manuale"
// for the list on disk, the exit. "Manuale" without a list file changes nothing and can be
// clicked again.
TEST_F(FinestreTest, TrxLisFailedDownloadAndManualRun)
{
    TrxLis w(t.session());
    int scarichi = 0;
    w.setPassiEsterni({[&](const download::SceltaAggiornamento &) {
                           ++scarichi;
                           return false;
                       },
                       {}});
    QTest::mouseClick(get<QPushButton>(w, "Cmd_ric"), Qt::LeftButton);
    EXPECT_FALSE(get<QPushButton>(w, "Cmd_ric")->isHidden());
    EXPECT_TRUE(get<QPushButton>(w, "Cmd_ric")->isEnabled());
    EXPECT_TRUE(get<QPushButton>(w, "Command2")->isEnabled());
    EXPECT_TRUE(get<QPushButton>(w, "Command1")->isEnabled());
    guarda(w, "TrxLis-scarico-fallito");
    QTest::mouseClick(get<QPushButton>(w, "Cmd_ric"), Qt::LeftButton);
    EXPECT_EQ(scarichi, 2);

    TrxLis locale(t.session());
    locale.show();
    get<QPushButton>(locale, "Command2")->click();
    EXPECT_TRUE(get<QPushButton>(locale, "Command2")->isEnabled());
    EXPECT_TRUE(get<QPushButton>(locale, "Command1")->isEnabled());
    EXPECT_FALSE(get<QLabel>(locale, "Label4")->isVisible());
    // A folder of the list's name is told as one, and left as it is.
    const QString cartella = t.local(QStringLiteral("C:\\tarvek\\listarvek.txt"));
    ASSERT_TRUE(QDir().mkpath(cartella));
    t.messages().clear();
    QTest::mouseClick(get<QPushButton>(locale, "Command2"), Qt::LeftButton);
    ASSERT_EQ(t.shown().size(), 1);
    EXPECT_TRUE(
        t.shown().first().contains(QDir::toNativeSeparators(cartella) + QStringLiteral(" è una cartella")))
        << t.shown().first().toStdString();
    EXPECT_TRUE(QFileInfo(cartella).isDir());
    ASSERT_TRUE(QDir(cartella).removeRecursively());
    listino();
    get<QPushButton>(locale, "Command2")->click();
    EXPECT_EQ(t.session().dati.scalar(QStringLiteral("SELECT COUNT(*) FROM articolo")).toInt(), 1);
}

// A run that breaks (here the database) reaches the guard's message, and the window keeps what can
// still be done: OK again, "Manuale", the exit, no bar left half way.
TEST_F(FinestreTest, TrxLisRunThatBreaksLeavesTheWindowUsable)
{
    TrxLis w(t.session());
    w.show();
    w.setPassiEsterni(
        {[&](const download::SceltaAggiornamento &) -> bool { throw DbError("Il database non risponde"); },
         {}});
    QTest::mouseClick(get<QPushButton>(w, "Cmd_ric"), Qt::LeftButton);
    ASSERT_EQ(t.messages().shown().size(), 1u);
    EXPECT_EQ(t.messages().shown().front().icon, msg::Icon::Critical);
    EXPECT_TRUE(t.shown().first().contains(QStringLiteral("Il database non risponde")));
    EXPECT_TRUE(get<QPushButton>(w, "Cmd_ric")->isEnabled());
    EXPECT_TRUE(get<QPushButton>(w, "Command2")->isEnabled());
    EXPECT_TRUE(get<QPushButton>(w, "Command1")->isEnabled());
    EXPECT_FALSE(get<QProgressBar>(w, "ProgressBar1")->isVisible());

    // The typed quantities cannot be held (their table is gone): neither run starts, and nothing
    // is left disabled.
    t.session().dati.exec(QStringLiteral("DROP TABLE quantita_sospese"));
    for (const char *bottone : {"Cmd_ric", "Command2"}) {
        SCOPED_TRACE(bottone);
        t.messages().clear();
        QTest::mouseClick(get<QPushButton>(w, bottone), Qt::LeftButton);
        ASSERT_EQ(t.messages().shown().size(), 1u);
        EXPECT_TRUE(t.shown().first().contains(QStringLiteral("errore del database")))
            << qPrintable(t.shown().first());
        for (const char *attivo : {"Cmd_ric", "Command2", "Command1"})
            EXPECT_TRUE(get<QPushButton>(w, attivo)->isEnabled()) << attivo;
    }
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
              QStringLiteral("1 riga ignorata: riga 2 (prezzo non numerico)"));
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

// A list left by a download as "LISTARVEK.TXT" with a newer "listarvek.txt" put beside it: "Manuale"
// reads neither, names both with their times and leaves both; with the one to drop removed, the
// other is read.
TEST_F(FinestreTest, ManualRunReadsNoneOfTwoListsWhoseNamesDifferInCase)
{
    Session &s = t.session();
    using namespace listinotest;
    const QString nuova = t.local(QStringLiteral("C:\\tarvek\\listarvek.txt"));
    const QString vecchia = QFileInfo(nuova).dir().filePath(QStringLiteral("LISTARVEK.TXT"));
    const QByteArray righeVecchie =
        textfile::toCp1252(riga(articolo(1, QStringLiteral("0012500"), QStringLiteral("8000000000010"))) +
                           QStringLiteral("\r\n"));
    const QByteArray righeNuove =
        textfile::toCp1252(riga(articolo(2, QStringLiteral("0013500"), QStringLiteral("8000000000027"))) +
                           QStringLiteral("\r\n"));
    const QDateTime ieri(QDate(2026, 12, 14), QTime(8, 0));
    const QDateTime oggi(QDate(2026, 12, 15), QTime(9, 30));
    writeBytes(vecchia, righeVecchie, ieri);
    writeBytes(nuova, righeNuove, oggi);

    TrxLis w(s);
    QTest::mouseClick(get<QPushButton>(w, "Command2"), Qt::LeftButton);
    EXPECT_EQ(t.shown(), QStringList{QStringLiteral("Listino non aggiornato.\n") +
                                     sameNameText({vecchia, QStringLiteral("14/12/2026 08:00"), nuova,
                                                   QStringLiteral("15/12/2026 09:30")})});
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT COUNT(*) FROM articolo")).toInt(), 0);
    EXPECT_EQ(readBytes(vecchia), righeVecchie);
    EXPECT_EQ(readBytes(nuova), righeNuove);

    ASSERT_TRUE(QFile::remove(vecchia));
    t.messages().clear();
    QTest::mouseClick(get<QPushButton>(w, "Command2"), Qt::LeftButton);
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT group_concat(codart) FROM articolo")).toString(),
              QStringLiteral("2"))
        << t.shown().join(u'|').toStdString();
    EXPECT_FALSE(QFile::exists(nuova));
    auto *stato = w.findChild<QLabel *>(QStringLiteral("Label3"));
    ASSERT_TRUE(stato);
    EXPECT_EQ(stato->text(), QStringLiteral("Elaborazione terminata con successo"));

    // Twins again: the status of the run before is no word of this one.
    writeBytes(vecchia, righeVecchie, ieri);
    writeBytes(nuova, righeNuove, oggi);
    t.messages().clear();
    QTest::mouseClick(get<QPushButton>(w, "Command2"), Qt::LeftButton);
    ASSERT_EQ(t.shown().size(), 1);
    EXPECT_TRUE(t.shown().first().startsWith(QStringLiteral("Listino non aggiornato.\n")));
    EXPECT_NE(stato->text(), QStringLiteral("Elaborazione terminata con successo"));
    if (const QString grabs = qEnvironmentVariable("TARVEK_GRAB_DIR"); !grabs.isEmpty())
        w.grab().save(grabs + QStringLiteral("/trxlis_gemelli.png"));
}

// The list read by hand in the distributor's code page, with a line it refuses: the kept article
// is still found by its barcodes. A list in UTF-8 is refused naming the file where the user finds it,
// also when it is cut inside its last character or joined with lines of the code page; the articles
// and the file stay as they were.
TEST_F(FinestreTest, ManualRunKeepsHeldBarcodesAndNamesTheLocalFile)
{
    Session &s = t.session();
    s.dati.exec(QStringLiteral("INSERT INTO articolo (codart, desart, przart) VALUES (200, 'TENUTO', 2)"));
    s.dati.exec(QStringLiteral("INSERT INTO codean (eanare, codare) VALUES ('8000000000200', 200)"));
    using namespace listinotest;
    Articolo caffe = articolo(1, QStringLiteral("0012500"), QStringLiteral("8000000000010"));
    caffe.descrizione = QStringLiteral("CAFF\u00c8 MOKA \u20ac");
    const QString righe = riga(caffe) + QStringLiteral("\r\n") +
                          riga(articolo(200, QStringLiteral("00A0000"), QStringLiteral("8000000000200"))) +
                          QStringLiteral("\r\n");
    // Written byte by byte in the code page: the accent and the euro sign are one byte each.
    QByteArray bytes = righe.toLatin1();
    bytes.replace('?', '\x80');
    const QString lista = t.local(QStringLiteral("C:\\tarvek\\listarvek.txt"));

    const QByteArray utf8 = righe.toUtf8();
    const struct
    {
        const char *name;
        QByteArray bytes;
        const char *lines; // the lines in UTF-8 that decided it
    } inUtf8[] = {
        {"whole", utf8, ", alla riga 1"},
        {"cut inside its last character", utf8 + utf8.left(utf8.indexOf("\xc3") + 1), ", alla riga 1"},
        {"joined with the code page", bytes + utf8, ", alla riga 3"},
    };
    for (const auto &c : inUtf8) {
        SCOPED_TRACE(c.name);
        t.messages().clear();
        writeBytes(lista, c.bytes);
        TrxLis w(t.session());
        QTest::mouseClick(get<QPushButton>(w, "Command2"), Qt::LeftButton);
        EXPECT_EQ(t.shown(),
                  QStringList{QStringLiteral("Il file ") + QDir::toNativeSeparators(lista) +
                              QStringLiteral(" è scritto in UTF-8, non nella codifica del "
                                             "distributore (Windows-1252)") +
                              QString::fromUtf8(c.lines) + QStringLiteral(" .Listino non aggiornato")});
        EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT group_concat(codart || ':' || desart) FROM articolo"))
                      .toString(),
                  QStringLiteral("200:TENUTO"));
        EXPECT_EQ(readBytes(lista), c.bytes);
    }

    t.messages().clear();
    writeBytes(lista, bytes);
    TrxLis w(t.session());
    QTest::mouseClick(get<QPushButton>(w, "Command2"), Qt::LeftButton);
    EXPECT_EQ(t.shown(), QStringList{QStringLiteral("1 riga ignorata: riga 2 (prezzo non numerico)")});
    EXPECT_EQ(
        s.dati.scalar(QStringLiteral("SELECT desart FROM articolo WHERE codart = 1")).toString().trimmed(),
        QStringLiteral("CAFF\u00c8 MOKA \u20ac"));
    EXPECT_EQ(
        s.dati.scalar(QStringLiteral("SELECT codare FROM codean WHERE eanare = '8000000000200'")).toInt(),
        200);
    EXPECT_FALSE(QFile::exists(lista));
}

// The OK run on the archive road with a list archive that must not be unpacked: too large, a link
// to a file outside the data folder, a "file copy" of another entry, a stored list with a damaged
// byte. Each is refused with a
// message, nothing is imported and the list of the last download stays.
TEST_F(FinestreTest, TrxLisRefusesBadListArchivesAndKeepsTheOldList)
{
    Session &s = t.session();
    s.tipo_scarico = QStringLiteral("R");
    s.dati.exec(QStringLiteral("INSERT INTO articolo (codart, desart, przart) VALUES (9, 'DI IERI', 2)"));
    const QString segreto = t.local(QStringLiteral("C:\\segreto.txt"));
    writeBytes(segreto, "riservato");
    const QByteArray lista =
        textfile::toCp1252(listinotest::riga(listinotest::articolo(1, QStringLiteral("0012500"),
                                                                   QStringLiteral("8000000000010"))) +
                           QStringLiteral("\r\n"));
    struct Caso
    {
        const char *nome;
        QByteArray archivio;
        QString motivo;
    } casi[] = {
        {"bomba", archivefiles::zipOfZeros("listarvek.txt", 1 + 258 * qint64(1200000), true),
         QStringLiteral("\"listarvek.txt\" è più grande")},
        {"collegamento", archivefiles::rar5({{"listarvek.txt", {}, QFile::encodeName(segreto)}}),
         QStringLiteral("\"listarvek.txt\" è un collegamento")},
        {"copia",
         archivefiles::rar5({{"leggimi.txt", lista}, {"listarvek.txt", {}, {}, false, false, "leggimi.txt"}}),
         QStringLiteral("listarvek.rar rifiutato: la voce \"listarvek.txt\" è un collegamento")},
        {"dato rovinato", archivefiles::rar4({{"listarvek.txt", lista, {}, true}}),
         QStringLiteral("\"listarvek.txt\" è rovinata")},
    };
    remoto(QStringLiteral("tarvek.it/darurazavev.rar"),
           archivio({{QStringLiteral("darurazavev.txt"), "adesioni"}}));
    remoto(QStringLiteral("tarvek.it/voriradura.rar"),
           archivio({{QStringLiteral("voriradura.txt"), "offerte"}}));
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        t.scriviFile(QStringLiteral("C:\\tarvek\\listarvek.txt"), "vecchio");
        remoto(QStringLiteral("tarvek.it/listarvek.rar"), c.archivio);
        t.messages().clear();
        TrxLis w(t.session());
        QTest::mouseClick(get<QPushButton>(w, "Cmd_ric"), Qt::LeftButton);
        ASSERT_EQ(t.messages().shown().size(), 1u) << qPrintable(t.shown().join(u'\n'));
        EXPECT_TRUE(t.shown().first().contains(c.motivo)) << qPrintable(t.shown().first());
        EXPECT_EQ(t.messages().shown().front().icon, msg::Icon::Critical);
        EXPECT_EQ(leggi(QStringLiteral("C:\\tarvek\\listarvek.txt")), "vecchio");
        EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT group_concat(codart) FROM articolo")).toString(),
                  QStringLiteral("9"));
        EXPECT_TRUE(get<QPushButton>(w, "Cmd_ric")->isEnabled());
    }
    EXPECT_EQ(readBytes(segreto), "riservato");
}

// After "Manuale" the lines still to send are looked over for a code the list now gives to another
// product: the run's bar shows it, from the start again up to its end, and the line is named.
TEST_F(FinestreTest, TheLookOverTheLinesStillToSendMovesTheBarOfTheRun)
{
    Session &s = t.session();
    s.dati.exec(
        QStringLiteral("INSERT INTO articolo (codart, desart, ivart) VALUES (1, 'DETERSIVO PIATTI', 4)"));
    testdata::testa(s.dati, 2024, 7);
    for (int bns = 1; bns <= 3; ++bns)
        testdata::riga(s.dati, 2024, 7, bns,
                       {{QStringLiteral("articoli"), 1},
                        {QStringLiteral("descrizione"), QStringLiteral("DETERSIVO PIATTI")},
                        {QStringLiteral("iva"), 4}});
    listino();
    TrxLis w(t.session());
    w.show();
    auto *bar = get<QProgressBar>(w, "ProgressBar1");
    std::vector<std::pair<int, bool>> visti;
    // Half way through the look, the window as the clerk sees it (saved where TARVEK_GRAB_DIR says).
    bool nelControllo = false, vista = false;
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&](int v) {
        nelControllo = nelControllo || (!visti.empty() && v < visti.back().first);
        visti.push_back({v, bar->isVisible()});
        if (nelControllo && v >= 10000 && !vista) {
            vista = true;
            const QString path = QString::fromLocal8Bit(qgetenv("TARVEK_GRAB_DIR"));
            if (!path.isEmpty())
                w.grab().save(path + QStringLiteral("/TrxLisControlloRighe.png"));
        }
    });
    QTest::mouseClick(get<QPushButton>(w, "Command2"), Qt::LeftButton);
    // The check's part: from the last time the bar went back to its start.
    std::size_t inizio = 0;
    for (std::size_t i = 1; i < visti.size(); ++i)
        if (visti[i].first < visti[i - 1].first)
            inizio = i;
    ASSERT_GT(inizio, 0u) << visti.size();
    EXPECT_LE(visti[inizio].first, 1000);
    EXPECT_GE(visti.back().first, 19000);
    EXPECT_GE(visti.size() - inizio, 10u);
    for (std::size_t i = inizio; i < visti.size(); ++i)
        EXPECT_TRUE(visti[i].second) << visti[i].first;
    EXPECT_FALSE(bar->isVisible());
    const QStringList shown = t.shown();
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString &m) {
        return m.contains(QStringLiteral("7/2024")) && m.contains(QStringLiteral("DETERSIVO PIATTI")) &&
               m.contains(QStringLiteral("ora ARTICOLO 1"));
    })) << shown.join(u'|').toStdString();
}
