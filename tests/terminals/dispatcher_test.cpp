/*
 * Checks how a press of dispatcher::acquisizione turns the terminal code held by the session into
 * an opened window, a message, or nothing at all. The fixture replaces the real windows with plain
 * widgets whose factories note their names in a list, and the messages are read back from the test
 * session. A test lays out reading files under the session's root, sets the code and any other
 * session data the choice depends on, presses, then compares the two records. Both records grow
 * from press to press, so tests with several cases empty them and unload the windows between
 * cases.
 */
#include "support/core_testsession.h"
#include "support/filebytes.h"
#include "terminals/engine/dispatcher.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QSet>

namespace {

// A session whose window registry makes a plain widget for every window of the table and
// records which ones were made.
class DispatcherTest : public ::testing::Test
{
protected:
    // A message as shown: the program path between braces becomes the file on this machine.
    QString reale(const char *message) const
    {
        // A text such as "File {C:\a.txt} x" loses its braces and gets the local path in their
        // place; only the first pair is handled.
        QString text = QString::fromUtf8(message);
        const qsizetype open = text.indexOf(u'{');
        const qsizetype close = text.indexOf(u'}');
        // An absent closing brace gives -1, which is below any opening position found, so this one
        // test covers a missing brace on either side.
        if (open < 0 || close < open)
            return text;
        // The bounds leave out both braces: in "{C:\a}" they stand at 0 and 5, so 4 characters are
        // taken from position 1.
        const QString path = text.mid(open + 1, close - open - 1);
        const QString local = t.local(path);
        // A backslash left over would mean that the program path was not translated, and the
        // comparison with the shown message would then rest on a wrong expectation.
        EXPECT_FALSE(local.contains(u'\\')) << qPrintable(local);
        return text.left(open) + local + text.mid(close + 1);
    }

    DispatcherTest()
    {
        // These values are set before a test body runs; a test that needs another reference, shop
        // or file sets it itself before pressing.
        Session &s = t.session();
        s.unita_disco = QStringLiteral("C:");
        s.cartella_dati = QStringLiteral("\\tarvek\\");
        // Only the year is given here; the number and the date are the ones the session already
        // holds.
        s.orderHandOver().makeCurrent(1999, s.numero_ordine, s.data_ordine);
        // A fixed day, because the file looked for by C8200 depends on the date: 2031_05.txt is
        // accepted and 2030_05.txt is not.
        s.setClock([] { return QDateTime(QDate(2031, 5, 6), QTime(10, 0)); });
        // A set, since several codes share one window, as PDTCS and PDT3100 do. trxmete2 is added
        // by hand because ECO486 picks between two windows, while a row carries a single name.
        QSet<QString> names{QStringLiteral("trxmete2")};
        for (const auto &row : dispatcher::rows())
            names.insert(QLatin1String(row.window));
        // The name is captured by value, as the factory runs long after the loop variable is gone.
        for (const QString &name : names)
            s.windows().registerFactory(name, [this, name] {
                // Noted only when the window is made. Bringing an open window to the front adds
                // nothing, so a test that expects a new entry must unload the window first.
                opened << name;
                return new QWidget;
            });
    }

    void premi(const QString &tipo)
    {
        // The code is passed exactly as given, with its case and its trailing blanks, because some
        // cases depend on them.
        t.session().tipo_terminale = tipo;
        dispatcher::acquisizione(t.session());
    }

    // Each case on a clean root holding only its files (program paths after "C:").
    void premiSuRadicePulita(const char *tipo, const std::vector<const char *> &files)
    {
        // A window left open by the case before would be brought forward instead of made, and the
        // list of opened windows would stay empty.
        t.session().windows().unloadAll();
        opened.clear();
        t.messages().clear();
        // Without NoDotAndDotDot the list would hold "..", and the removal would climb out of the
        // test root.
        for (const QString &dir : QDir(t.root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            QDir(t.root() + u'/' + dir).removeRecursively();
        // The share path of NIVELA gets the drive in front too. Its case relies on that landing in
        // the same local folder as the bare share path the dispatcher searches.
        for (const char *file : files)
            t.scriviFile(QStringLiteral("C:") + QString::fromUtf8(file));
        premi(QString::fromUtf8(tipo));
    }

    // googletest builds a new fixture for each test, so session, messages and opened windows do
    // not pass from one test to the next.
    CoreTestSession t;
    QStringList opened;
};

// Codes are matched by their beginning, so the table must leave no doubt about which row a setting
// belongs to.
TEST_F(DispatcherTest, TableHasTheFiftyEightRowsInOrder)
{
    const auto &rows = dispatcher::rows();
    ASSERT_EQ(rows.size(), 58u);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i].number, int(i) + 1);
    // Only MOBY and HONEY require the whole setting; no other code begins another.
    for (const auto &a : rows) {
        // These two are themselves the beginning of other codes, MOBY2 and HONEY3, and would catch
        // those settings if a prefix were enough.
        EXPECT_EQ(a.wholeSetting, QLatin1String(a.code) == QLatin1String("MOBY") ||
                                      QLatin1String(a.code) == QLatin1String("HONEY"));
        // With no code beginning another, the order of the rows cannot change which one matches.
        // The addresses are compared because a code always begins with itself, while the same code
        // in two rows must still fail.
        for (const auto &b : rows)
            if (&a != &b && !a.wholeSetting) {
                EXPECT_FALSE(QString::fromLatin1(b.code).startsWith(QLatin1String(a.code)))
                    << a.code << " " << b.code;
            }
    }
}

// One press and its expected result. When window and message are both null, the press must pass in
// silence.
struct Caso
{
    const char *tipo;
    std::vector<const char *> files; // program paths after "C:"
    const char *window;              // expected window, or nullptr
    const char *message;             // expected message text, or nullptr
};

TEST_F(DispatcherTest, OpensTheWindowOfTheCodeWhenItsReadingFileIsThere)
{
    // Beyond the plain codes, the rows cover a longer setting (DENSOXYZ finds DENSO), trailing
    // blanks after HONEY, file names differing in case, and the two files either of which is
    // enough for DL734. MOBY2 has the file of MOBY beside its own and must still open its own
    // window.
    const Caso casi[] = {
        {"DENSO", {"\\mexalbp\\dati\\pers\\klevo\\klevo.001\\dati.dat"}, "trxdenso", nullptr},
        {"DENSOXYZ", {"\\mexalbp\\dati\\pers\\klevo\\klevo.001\\dati.dat"}, "trxdenso", nullptr},
        {"MOBY2",
         {"\\opennet\\rilevaz\\mo01001.ord", "\\moby\\pv4286\\dev0001\\rx\\doc1.txt"},
         "trxmoby2",
         nullptr},
        {"HONEY3", {"\\cloud\\ordini.txt"}, "trxhoney3", nullptr},
        {"HONEY     ",
         {"\\Documents and settings\\administrator\\documenti\\ID58841A907C my "
          "documents\\downloadscanning\\ordi.dat"},
         "trxhoney",
         nullptr},
        {"PDTCS", {"\\PDT3100\\dati.txt"}, "trxpdt3100", nullptr},
        {"PDT3100", {"\\pdt3100\\DATI.TXT"}, "trxpdt3100", nullptr},
        {"HYPER", {"\\PDT3100\\dati.txt"}, "trxpdt3100HY", nullptr},
        {"SYPO", {"\\tarvek\\qualsiasi.bin"}, "trxsyp", nullptr},
        {"COSVALDE", {"\\BHT\\ORDERS\\A1.DAT"}, "trxcosval", nullptr},
        {"DL734", {"\\e-shop\\dwnldf734\\dati.csv"}, "trxdl734", nullptr},
        {"DL734", {"\\e-shop\\dwnldf734\\download.txt"}, "trxdl734", nullptr},
        {"DOLPHIN", {"\\tarvek\\coe01.txt"}, "trxdolphin", nullptr},
        {"NIVELA", {"\\\\PC\\04\\letture.txt"}, "nivela", nullptr},
        {"C8200", {"\\cipherlab\\2031_05.txt"}, "trxc8200", nullptr},
        {"QUIM", {"\\tarvek\\movim.dat"}, "trxquim", nullptr},
        {"SASSOVEND", {"\\tuvo\\scambio\\dati.txt"}, "trxsassovend", nullptr},
    };
    for (const auto &c : casi) {
        premiSuRadicePulita(c.tipo, c.files);

        // Comparing the whole list also rules out a second window opened by the same press.
        EXPECT_EQ(opened, QStringList{QString::fromUtf8(c.window)}) << c.tipo;
        EXPECT_TRUE(t.shown().isEmpty()) << c.tipo << " " << t.shown().join('|').toStdString();
    }
}

TEST_F(DispatcherTest, MissingReadingFileShowsTheRowsMessageAndOpensNothing)
{
    // Several rows hold a file that nearly fits. MOBY finds only the file of MOBY2, HONEY only
    // that of HONEY3, NIVELA a .csv, and C8200 files with another year, another beginning or
    // another extension.
    const Caso casi[] = {
        {"QUIM", {}, nullptr, "File Dati Terminalino {C:\\tarvek\\movim.dat} non esiste ..."},
        {"DL734", {}, nullptr, "File Dati Terminalino {C:\\e-shop\\dwnldf734\\dati.csv} non esiste ..."},
        {"MOBY", {"\\opennet\\rilevaz\\mo01001.ord"}, nullptr, "File Dati Terminalino non esiste ..."},
        {"HONEY",
         {"\\cloud\\ordini.txt"},
         nullptr,
         "File {C:\\Documents and settings\\administrator\\documenti\\ID58841A907C my "
         "documents\\downloadscanning\\ordi.dat} dati terminalino non esiste ..."},
        {"DSISA",
         {},
         nullptr,
         "File Dati Terminalino non esiste ...{C:\\programmi\\datalogic\\sisaterm\\dati\\invent.txt}"},
        {"NIVELA",
         {"\\\\PC\\04\\letture.csv"},
         nullptr,
         "File Dati Terminalino non esiste ...{\\\\PC\\04\\*.txt}"},
        {"C8200",
         {"\\cipherlab\\2030_05.txt", "\\cipherlab\\x2031.txt", "\\cipherlab\\2031.csv"},
         nullptr,
         "File Dati Terminalino non esiste ..."},
        {"PDT6100", {}, nullptr, "File {C:\\tarvek\\filedati.001} dati terminalino non esiste ..."},
        // Case matters: "pdtcs" is no code.
        {"pdtcs", {"\\PDT3100\\dati.txt"}, nullptr, nullptr},
        {"NONE", {}, nullptr, nullptr},
    };
    for (const auto &c : casi) {
        premiSuRadicePulita(c.tipo, c.files);

        EXPECT_TRUE(opened.isEmpty()) << c.tipo;
        // A row with no message stands for a setting that matches no code: the press neither opens
        // nor says anything.
        if (c.message) {
            // An ASSERT, since the lines below take the front of the list, which must not be
            // empty.
            ASSERT_EQ(t.messages().shown().size(), 1u) << c.tipo;
            EXPECT_EQ(t.messages().shown().front().text, reale(c.message)) << c.tipo;
            EXPECT_EQ(t.messages().shown().front().icon, msg::Icon::Critical);
            EXPECT_EQ(t.messages().shown().front().buttons, msg::Buttons::Ok);
        } else {
            EXPECT_TRUE(t.shown().isEmpty()) << c.tipo;
        }
    }
}

// A press opens a window or says why not; the current order moves only when an order is written.
TEST_F(DispatcherTest, APressLeavesTheCurrentOrderAlone)
{
    Session &s = t.session();
    // An order other than the fixture's, so that a press that moved it would show in the key
    // compared at the end.
    s.orderHandOver().makeCurrent(1999, 5, QStringLiteral("01/02/1999"));
    premi(QStringLiteral("coop"));
    EXPECT_TRUE(t.shown().isEmpty());
    premi(QStringLiteral("C8000"));
    // The missing file gives a message, and the same press succeeds below once the file exists;
    // neither may touch the order.
    EXPECT_EQ(t.messages().shown().size(), 1u);

    t.scriviFile(QStringLiteral("C:\\cipherlab\\dati.txt"));
    premi(QStringLiteral("C8000"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("trxc8000")});
    EXPECT_EQ(s.chiave(), (OrderKey{1999, 5}));
}

// Readings not yet imported stay: the new ones are added after them (they were copied over).
TEST_F(DispatcherTest, Memorx3AddsTheNewReadingsToTheReadFile)
{
    // letture.csv holds the waiting readings and ricevi.csv the newly received ones; the window
    // reads the first.
    t.scriviFile(QStringLiteral("C:\\prova\\letture.csv"), "vecchio\r\n");
    t.scriviFile(QStringLiteral("C:\\prova\\ricevi.csv"), "nuovo;1\r\n");
    // Asked first: adding them is the answer Yes.
    t.messages().script(msg::Answer::Yes);

    premi(QStringLiteral("MEMORX3"));

    // The received file must go once joined, or the next press would find the same readings and
    // offer them again.
    EXPECT_FALSE(t.esiste(QStringLiteral("C:\\prova\\ricevi.csv")));
    QFile letture(t.local(QStringLiteral("C:\\prova\\letture.csv")));
    ASSERT_TRUE(letture.open(QIODevice::ReadOnly));
    // The waiting text already ends with a line break, so nothing is put between the two parts.
    EXPECT_EQ(letture.readAll(), QByteArray("vecchio\r\nnuovo;1\r\n"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("trxmemorx3")});
}

// The join holds no mark nor end padding of either file among the readings, and one encoding:
// UTF-8 when either file is in it.
TEST_F(DispatcherTest, Memorx3JoinDropsMarksAndPaddingAndKeepsOneEncoding)
{
    // In the second case the byte C8 of the code page becomes C3 88, because the other file is in
    // UTF-8, and a line break is added where the first file ended without one. In the third, both
    // files keep their bytes. The literals are split after the mark because a hex escape takes in
    // any hex digits that follow, so "\xBF" joined to "2;1" would be read as one longer escape.
    const struct
    {
        const char *name;
        QByteArray waiting, received, joined;
    } cases[] = {
        {"marks and Ctrl-Z",
         "\xEF\xBB\xBF"
         "1;1\r\n\x1A",
         "\xEF\xBB\xBF"
         "2;1\x1A",
         "1;1\r\n2;1"},
        {"code page, then UTF-8", "1;1;CAFF\xC8\x1A",
         "\xEF\xBB\xBF"
         "2;1;\xE2\x82\xAC\r\n",
         "1;1;CAFF\xC3\x88\r\n2;1;\xE2\x82\xAC\r\n"},
        {"both in the code page", "1;1;CAFF\xC8\r\n", "2;1;\x80\r\n", "1;1;CAFF\xC8\r\n2;1;\x80\r\n"},
    };
    for (const auto &c : cases) {
        // Puts the name of the case into any failure reported below.
        SCOPED_TRACE(c.name);
        opened.clear();
        t.scriviFile(QStringLiteral("C:\\prova\\letture.csv"), c.waiting);
        t.scriviFile(QStringLiteral("C:\\prova\\ricevi.csv"), c.received);
        t.messages().script(msg::Answer::Yes);
        premi(QStringLiteral("MEMORX3"));
        QFile letture(t.local(QStringLiteral("C:\\prova\\letture.csv")));
        ASSERT_TRUE(letture.open(QIODevice::ReadOnly));
        EXPECT_EQ(letture.readAll(), c.joined);
        EXPECT_EQ(opened, QStringList{QStringLiteral("trxmemorx3")});
        // The next case expects the window to be made again, which happens only if it is no longer
        // open.
        t.session().windows().unloadAll();
    }
}

// A reception in UTF-16, also behind a UTF-8 mark, cannot be added: said with its reason and the
// file's name before anything is asked, and neither file changes.
TEST_F(DispatcherTest, Memorx3SaysWhyAUtf16ReceptionIsNotAdded)
{
    const QByteArray waiting = "8001234567897;1\r\n";
    // The text itself is an ordinary reading, so only its encoding can be the cause of the
    // refusal.
    const QByteArray utf16 = utf16WithMark(QStringLiteral("8001234567897;2\r\n"));
    const QString ricevi = QStringLiteral("C:\\prova\\ricevi.csv");
    const QString letture = QStringLiteral("C:\\prova\\letture.csv");
    for (const QByteArray &received : {utf16, QByteArray("\xEF\xBB\xBF") + utf16}) {
        opened.clear();
        t.messages().clear();
        t.scriviFile(letture, waiting);
        t.scriviFile(ricevi, received);
        // No answer is prepared, and exactly one message is expected: the error comes in place of
        // the question, not after it.
        premi(QStringLiteral("MEMORX3"));
        EXPECT_TRUE(opened.isEmpty());
        ASSERT_EQ(t.messages().shown().size(), 1u) << t.shown().join(u'|').toStdString();
        EXPECT_EQ(t.messages().shown().front().icon, msg::Icon::Critical);
        EXPECT_TRUE(t.shown().front().contains(t.local(ricevi) + QStringLiteral(" è scritto in UTF-16")))
            << t.shown().front().toStdString();
        // Compared as raw bytes, so that even a dropped mark or a changed line ending would be
        // noticed.
        EXPECT_EQ(readBytes(t.local(ricevi)), received);
        EXPECT_EQ(readBytes(t.local(letture)), waiting);
    }
}

TEST_F(DispatcherTest, Memorx3CopyThatFailsIsSaidAndImportsNothing)
{
    // No usable read file exists here, so the press has only the received one to work from.
    t.scriviFile(QStringLiteral("C:\\prova\\ricevi.csv"), "nuovo;1\r\n");
    // A folder where the read file goes: the copy cannot be made.
    t.scriviFile(QStringLiteral("C:\\prova\\letture.csv\\dentro.txt"));

    premi(QStringLiteral("MEMORX3"));

    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(t.messages().shown().size(), 1u);
    // Only the beginning and the file's name are compared; the text that follows them is left
    // open.
    EXPECT_TRUE(t.shown().front().startsWith(QStringLiteral("Impossibile copiare le letture ") +
                                             t.local(QStringLiteral("C:\\prova\\ricevi.csv"))))
        << t.shown().front().toStdString();
    EXPECT_EQ(t.messages().shown().front().icon, msg::Icon::Critical);
    // The new readings stay where they were.
    EXPECT_TRUE(t.esiste(QStringLiteral("C:\\prova\\ricevi.csv")));
}

TEST_F(DispatcherTest, Memorx3WithNoFileNamesTheReadFile)
{
    // With neither file there, the message names letture.csv, the one the window reads, and not
    // the reception.
    premi(QStringLiteral("MEMORX3"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(t.shown(), QStringList{reale("File Dati Terminalino {C:\\prova\\letture.csv} non esiste ...")});
}

// The short reference and the shop code together decide which file is looked for and which window
// opens on it.
struct EcoCaso
{
    const char *riferimento;
    qint32 cedi;
    const char *file;
    const char *window;
};

TEST_F(DispatcherTest, Eco486ChoosesItsFileAndWindowByReferenceAndShop)
{
    // The first two rows differ only in the shop code, which changes the file but not the window.
    // The first and the last differ only in the reference, which changes both.
    const EcoCaso casi[] = {
        {"EACQ01", 604352, "C:\\acuclient\\ovu\\dati.dat", "trxmetex"},
        {"EACQ01", 604353, "C:\\meteor\\eacq.dat", "trxmetex"},
        {"EAC", 604352, "C:\\meteor\\dati1.dat", "trxmete2"},
    };
    Session &s = t.session();
    for (const auto &c : casi) {
        // Two rows share trxmetex, so it must be closed for the second to make it again.
        s.windows().unloadAll();
        s.riferimento_breve = QString::fromUtf8(c.riferimento);
        s.codice_cedi = c.cedi;

        // Missing: message B, and the path is set all the same.
        opened.clear();
        t.messages().clear();
        // Files of earlier rows are still on disk, so the message also shows that the choice does
        // not fall back on another row's file.
        premi(QStringLiteral("ECO486"));
        // The path is set before the file is known to exist, so it can be read from the session
        // even after a failed press.
        EXPECT_EQ(s.file_acquisizione, QString::fromUtf8(c.file));
        EXPECT_EQ(t.shown(), QStringList{QStringLiteral("File Dati Terminalino non esiste ...")});
        EXPECT_TRUE(opened.isEmpty());

        t.scriviFile(QString::fromUtf8(c.file));
        // The message of the failed press must go, or the check for silence below would find it.
        t.messages().clear();
        premi(QStringLiteral("ECO486"));
        EXPECT_EQ(opened, QStringList{QString::fromUtf8(c.window)}) << c.riferimento;
        EXPECT_TRUE(t.shown().isEmpty());
    }
}

TEST_F(DispatcherTest, MobyFolderFollowsTheTrimmedReference)
{
    Session &s = t.session();
    s.riferimento = QStringLiteral("  5873/02 ");
    // A file in the folder of device 0001, while the reference ends in /02 and so points to
    // dev0002: it must not be taken.
    t.scriviFile(QStringLiteral("C:\\moby\\pv5873\\dev0001\\rx\\doc1.txt"));
    premi(QStringLiteral("MOBY"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(t.messages().shown().size(), 1u);

    t.messages().clear();
    // The upper-case name must fit the lower-case pattern doc*.txt, whatever the file system of
    // the test machine does with case.
    t.scriviFile(QStringLiteral("C:\\moby\\pv5873\\dev0002\\rx\\DOC7.TXT"));
    premi(QStringLiteral("MOBY"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("trxmoby")});
    EXPECT_TRUE(t.shown().isEmpty());
}

TEST_F(DispatcherTest, FrimoLooksForTheShopsFileAfterTheDrive)
{
    // The setting holds no drive: the session's "C:" goes in front and gives C:\frimo\letture.txt.
    t.session().file_terminale = QStringLiteral("\\frimo\\letture.txt");
    premi(QStringLiteral("FRIMO"));
    EXPECT_EQ(t.shown(), QStringList{reale("File Dati Terminalino non esiste ...{C:\\frimo\\letture.txt}")});

    t.messages().clear();
    t.scriviFile(QStringLiteral("C:\\frimo\\letture.txt"));
    premi(QStringLiteral("FRIMO"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("trxfrimora")});
}

// Without the shop's terminal file the path would be the drive's folder: the message says where
// to set the file instead of naming a folder.
TEST_F(DispatcherTest, FrimoWithoutTheShopsFileSaysWhereToSetIt)
{
    // Blanks alone count as no file set, just as an empty setting would.
    t.session().file_terminale = QStringLiteral("  ");
    premi(QStringLiteral("FRIMO"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(t.shown(),
              QStringList{QStringLiteral(
                  "File Dati Terminalino non indicato: va scritto nei dati del punto vendita (menu "
                  "\"Utiliy\", \"Dati Punto vendita\", riquadro \"File Terminalino\").")});
    EXPECT_EQ(t.messages().shown().front().icon, msg::Icon::Critical);
}

TEST_F(DispatcherTest, WindowNotYetAvailableIsSaidInsteadOfOpened)
{
    // A session of its own, since the fixture's has a factory for every window. The drive must be
    // set again here, because the constructor set it only on the other session.
    CoreTestSession bare;
    Session &s = bare.session();
    s.unita_disco = QStringLiteral("C:");
    // The reading file is there, so the press gets past the file check and stops only at the
    // window that cannot be made.
    bare.scriviFile(QStringLiteral("C:\\PDT3100\\dati.txt"));
    s.tipo_terminale = QStringLiteral("PDT3100");
    dispatcher::acquisizione(s);
    ASSERT_EQ(bare.messages().shown().size(), 1u);
    EXPECT_EQ(bare.messages().shown().front().text,
              QStringLiteral("Questa funzione non è ancora disponibile."));
    // An information and not an error, unlike the message for a missing file.
    EXPECT_EQ(bare.messages().shown().front().icon, msg::Icon::Information);
}

TEST_F(DispatcherTest, SecondPressBringsTheOpenWindowToTheFront)
{
    t.scriviFile(QStringLiteral("C:\\PDT3100\\dati.txt"));
    premi(QStringLiteral("PDTCS"));
    premi(QStringLiteral("PDTCS"));
    // One entry after two presses: the second found the window open and did not run the factory
    // again.
    EXPECT_EQ(opened, QStringList{QStringLiteral("trxpdt3100")});
    EXPECT_TRUE(t.session().windows().isOpen(QStringLiteral("trxpdt3100")));
}

} // namespace
