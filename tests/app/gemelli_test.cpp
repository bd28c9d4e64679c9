/*
 * Plants two files whose names differ only in case and checks that the program names both and
 * leaves both alone, first through its import, print and settings doors, then at its start. Each
 * Porta entry holds the bytes to plant, a callback that drives the door and, where there is one, a
 * callback that looks for evidence of a read; the first test runs each entry on a fresh Gemelli,
 * which owns the test session and its disk root. Doors with evidence run a second time on the same
 * shop without the twin. The second test runs the start twice on one root, with the twin and
 * without it. Both need a file system that tells case apart, or the two names would be one file.
 */
#include "app/windowcatalog.h"
#include "core/servers.h"
#include "core/session.h"
#include "core/startup.h"
#include "download/listino_support.h"
#include "download/recordlistino.h"
#include "download/trxlis.h"
#include "invoices/filefa.h"
#include "invoices/lis09.h"
#include "orders/archive/arc04import.h"
#include "orders/editor/orderexport.h"
#include "platform/db/database.h"
#include "platform/files/textfile.h"
#include "platform/vb/vb.h"
#include "support/controls.h"
#include "support/core_testsession.h"
#include "support/filebytes.h"
#include "support/terminals_support.h"
#include "support/testservers.h"
#include "terminals/engine/dispatcher.h"
#include "terminals/exchange/terminalsettings.h"

#include <functional>
#include <gtest/gtest.h>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

// Every door that reads a file the clerk names, picks from a list or the program expects, with the
// file beside a second one whose name differs only in case: the clerk reads both names, neither
// file is read, and both stay as they were. Where the file read alone has a trace (an order, a
// file made, a value taken), the twin is then removed and the door reads the other: the trace
// that was missing is the read that did not happen.

using namespace terminalstest;

namespace {

// A shop on a root of its own for each door: what one door left (an order, a file) is no trace
// of another's.
class Gemelli
{
public:
    // Failures are gathered in ok because gtest's fatal assertions cannot be used in a
    // constructor; the test loop looks at ok before it touches the shop.
    Gemelli()
    {
        ok = preparaNegozio(t);
        s.cartella_dati = QStringLiteral("\\tarvek\\");
        // The windows that fetch a workbook when they open find nobody listening.
        for (net::ServerRole role : {servers::aggiornamenti(), servers::consorzio()}) {
            // role is the loop's own copy, so the change reaches the program only through the
            // store below.
            role.host = QStringLiteral("127.0.0.1");
            role.port = closedPort();
            // After a first failure the && skips the remaining stores, and ok stays false.
            ok = ok && servers::settings(s).store(role);
        }
        app::registerWindows(s);
    }

    // The argument is whatever follows FROM, so a caller can add a condition, as in "articolo
    // WHERE codart = 2".
    int conta(const QString &sql)
    {
        return s.dati.scalar(QStringLiteral("SELECT count(*) FROM ") + sql).toInt();
    }

    // The PDF files made under the root.
    QString pdf() const
    {
        // The paths are joined into one text that is empty when no PDF exists, which is the form a
        // trace must have.
        QStringList found;
        for (QDirIterator it(t.root(), {QStringLiteral("*.pdf")}, QDir::Files, QDirIterator::Subdirectories);
             it.hasNext();)
            found << it.next();
        return found.join(u',');
    }

    CoreTestSession t;
    // A reference into t, so t must stay declared above it: members are initialised in the order
    // of their declaration.
    Session &s = t.session();
    bool ok = false;
    QString aperta; // a window a door opened, for its trace
};

// A door: the program path of the file it reads, the spelling of its twin, the file's bytes, what
// drives the door (returning what it told besides the messages) and its trace of a read (empty when
// nothing was read); a door without a trace (no mirror) has none to look for.
struct Porta
{
    const char *nome;
    // A program path with its drive letter; the test turns it into a real path under the shop's
    // root.
    const char *file;
    // A bare file name, placed in the same folder as file.
    const char *gemello;
    QByteArray contenuto;
    // Called twice on one shop when the door has a trace, so it must leave its windows closed and
    // be able to run again.
    std::function<QString(Gemelli &)> apri;
    // Called after apri has returned, when the windows are closed, so it looks at what lasts: a
    // table's rows, a file made, a setting, or a value apri saved in the shop. A nullptr in the
    // table makes an empty function, which the loop tests before calling.
    std::function<QString(Gemelli &)> letto;
};

// The wording is free: the test only compares it with the empty text.
QString ordini(Gemelli &g)
{
    return g.conta(QStringLiteral("testa")) > 0 ? QStringLiteral("un ordine scritto") : QString();
}

QString esiste(Gemelli &g, const char *programPath)
{
    return g.t.esiste(QString::fromLatin1(programPath)) ? QString::fromLatin1(programPath) : QString();
}

QByteArray ini(const char *text)
{
    return QByteArray(text);
}

} // namespace

// Inside the loop a failure is recorded without leaving the test, so one bad door does not hide
// the result of those after it.
TEST(Gemelli, EveryDoorNamesBothFilesAndReadsNeither)
{
    // One invoice row whose fields go by position: a blank, an 8-character date, then the barcode
    // from the 10th character, and so on, 83 characters before the line end.
    const QByteArray fattura = textfile::toCp1252(
        QStringLiteral(" ") + vb::fixed(QStringLiteral("15032023"), 8) +
        vb::fixed(QStringLiteral("8001234567897"), 13) + vb::fixed(QStringLiteral("ACQUA"), 25) +
        vb::fixed(QStringLiteral("000001200"), 9) + QStringLiteral(" ") +
        vb::fixed(QStringLiteral("00000123450"), 11) + QStringLiteral(" 22   ") +
        vb::fixed(QStringLiteral("A1"), 9) + QStringLiteral("\r\n"));
    // One article with code 2, the code that the trace of "Listino: Manuale" looks for.
    const QByteArray listino =
        textfile::toCp1252(listinotest::riga(listinotest::articolo(2, QStringLiteral("0013500"),
                                                                   QStringLiteral("8000000000027"))) +
                           QStringLiteral("\r\n"));
    const Porta porte[] = {
        {"Acquisizione: il file del terminalino", "C:\\PDT3100\\dati.txt", "DATI.TXT",
         crlf({zadoRecord(QStringLiteral("8001234567897"), QStringLiteral("000002"))}),
         [](Gemelli &g) {
             // The terminal type must be set before the call, since it is how this door and the
             // next ask the same function for different work.
             g.s.tipo_terminale = QStringLiteral("PDT3100");
             dispatcher::acquisizione(g.s);
             // The acquisition may stop at this window with the import still to be started, so the
             // button is pressed only if the window is there and shows it.
             if (QWidget *w = g.s.windows().find<QWidget>(QStringLiteral("trxpdt3100"))) {
                 auto *importa = w->findChild<QPushButton *>(QStringLiteral("Command1"));
                 if (w->isVisible() && importa && importa->isVisible())
                     importa->click();
                 w->close();
             }
             return QString();
         },
         ordini},
        {"Ricezione del MEMORX3", "C:\\prova\\ricevi.csv", "RICEVI.CSV", "8001234567897;2\r\n",
         [](Gemelli &g) {
             g.s.tipo_terminale = QStringLiteral("MEMORX3");
             dispatcher::acquisizione(g.s);
             g.s.windows().unloadAll();
             return QString();
         },
         [](Gemelli &g) { return esiste(g, "C:\\prova\\letture.csv"); }},
        {"Convertitore del PDT3100", "C:\\prova\\letture.csv", "Letture.CSV", "8001234567897;2\r\n",
         [](Gemelli &g) {
             // The file read here is the one the MEMORX3 door makes, and the dati.txt it makes is
             // the one the first door reads; each is planted directly, so no door depends on
             // another.
             if (QWidget *w = g.s.windows().show(QStringLiteral("crtpdt3100")))
                 controls::click(*w, "Command3");
             g.s.windows().unloadAll();
             return QString();
         },
         [](Gemelli &g) { return esiste(g, "C:\\pdt3100\\dati.txt"); }},
        {"Fatture: il file scelto dall'elenco", "C:\\tarvek\\fatture\\0012345.txt", "0012345.TXT", fattura,
         [](Gemelli &g) {
             auto *w = qobject_cast<lis09 *>(g.s.windows().show(QStringLiteral("lis09")));
             // The listed names count as something the door told, so they join the messages
             // searched for the two paths.
             QString listed = w ? w->files().join(u',') : QStringLiteral("nessuna finestra");
             if (w && !w->files().isEmpty()) {
                 // The first entry is taken whatever its spelling; in the second run one file is
                 // left, so it is that one.
                 controls::clickEntry(*w, "File1", w->files().first());
                 controls::click(*w, "Command1");
             }
             g.s.windows().unloadAll();
             return listed;
         },
         [](Gemelli &g) {
             return g.conta(QStringLiteral("fatsorv")) > 0 ? QStringLiteral("fatture elencate") : QString();
         }},
        {"Listino: Manuale", "C:\\tarvek\\listarvek.txt", "LISTARVEK.TXT", listino,
         [](Gemelli &g) {
             // Built directly on the session instead of through the window catalogue, so it goes
             // away with the end of this function and needs no unloading.
             TrxLis w(g.s);
             QTest::mouseClick(w.controls().get<QPushButton>(QStringLiteral("Command2")), Qt::LeftButton);
             return QString();
         },
         [](Gemelli &g) {
             return g.conta(QStringLiteral("articolo WHERE codart = 2")) ? QStringLiteral("articolo 2")
                                                                         : QString();
         }},
        {"Stampa del listino", "C:\\tarvek\\lisdrave.txt", "LisDrave.txt", listino,
         [](Gemelli &g) {
             if (QWidget *w = g.s.windows().show(QStringLiteral("prt02")))
                 controls::click(*w, "Command1");
             g.s.windows().unloadAll();
             return QString();
         },
         [](Gemelli &g) { return g.pdf(); }},
        {"Offerte", "C:\\tarvek\\voriradura.txt", "Voriradura.TXT", "x\r\n",
         [](Gemelli &g) {
             // Nothing is clicked: opening the window is what starts the read.
             g.s.windows().show(QStringLiteral("art16t"));
             g.s.windows().unloadAll();
             return QString();
         },
         nullptr},
        {"Ordine da un foglio di lavoro", "C:\\tarvek\\ordine cliente.xlsx", "ORDINE CLIENTE.xlsx",
         "PK\x03\x04",
         [](Gemelli &g) {
             if (QWidget *w = g.s.windows().show(QStringLiteral("lis06c"))) {
                 // The name is typed instead of picked from the list, so the door has to notice
                 // the twin from a single spelling.
                 controls::type(*w, "numfatw", QStringLiteral("ordine cliente.xlsx"));
                 controls::click(*w, "Command4");
             }
             g.s.windows().unloadAll();
             return QString();
         },
         nullptr},
        {"Ordine in attesa sul server, scaricato all'apertura", "C:\\tarvek\\000000ordexc.xlsx",
         "000000ORDEXC.XLSX", "PK\x03\x04",
         [](Gemelli &g) {
             // Set before the window opens, because the workbook is looked for during the opening
             // itself.
             g.s.codice_cedi = 0;
             g.s.windows().show(QStringLiteral("lis06b"));
             g.s.windows().unloadAll();
             return QString();
         },
         nullptr},
        {"Listino di un fornitore da un foglio di lavoro", "C:\\tarvek\\fornitore.xlsx", "Fornitore.XLSX",
         "PK\x03\x04",
         [](Gemelli &g) {
             if (QWidget *w = g.s.windows().show(QStringLiteral("for01"))) {
                 // Pages count from 0, so this brings up the second one, whose box and button must
                 // be showing to be typed in and clicked.
                 w->findChild<QTabWidget *>(QStringLiteral("SSTab1"))->setCurrentIndex(1);
                 controls::type(*w, "numfatw", QStringLiteral("fornitore.xlsx"));
                 controls::click(*w, "Command2");
             }
             g.s.windows().unloadAll();
             return QString();
         },
         nullptr},
        {"Ordine di un altro punto vendita", "C:\\tarvek\\ord00001.txt", "ORD00001.TXT", "x\r\n",
         [](Gemelli &g) {
             // No window is involved: the refusal comes back in the result, and returning it lets
             // the test search it like a message.
             return orders::acquisisciOrdinePuntoVendita(g.s, QStringLiteral("ord00001.txt"), OrderKey{}, {})
                 .messaggio;
         },
         nullptr},
        {"Modello del foglio d'ordine", "C:\\tarvek\\origine.xls", "ORIGINE.XLS", "x",
         [](Gemelli &g) {
             orders::creaFoglioOrdine(g.s);
             return QString();
         },
         nullptr},
        {"Inventario del Telxon: i dati del negozio", "C:\\tarvek\\datiazi.txt", "DATIAZI.TXT",
         QByteArray("123") + QByteArray(111, ' '),
         [](Gemelli &g) {
             // The name carries the same 123 that opens the 114 bytes of datiazi.txt. This file
             // has no twin, so a complaint about case can only concern datiazi.txt.
             g.t.scriviFile(QStringLiteral("C:\\tarvek\\00123.DAT"), "x\r\n");
             g.s.windows().show(QStringLiteral("Trxinvent"));
             // Noted before the unloading below, after which the window would count as closed in
             // every case.
             g.aperta =
                 g.s.windows().isOpen(QStringLiteral("Trxinvent")) ? QStringLiteral("Trxinvent") : QString();
             g.s.windows().unloadAll();
             return QString();
         },
         [](Gemelli &g) { return g.aperta; }},
        {"server.ini", "C:\\tarvek\\server.ini", "Server.ini",
         ini("[server_ordini]\r\nhost=ftp.negozio.it\r\n"),
         [](Gemelli &g) {
             net::Endpoint e;
             QString detto;
             if (servers::settings(g.s).endpoint(servers::ordini(), &e, nullptr, &detto))
                 return e.host;
             // The reason for the refusal is handed back in detto, so it is returned for the test
             // to search.
             return detto;
         },
         [](Gemelli &g) {
             net::Endpoint e;
             return servers::settings(g.s).endpoint(servers::ordini(), &e, nullptr, nullptr) ? e.host
                                                                                             : QString();
         }},
        {"partner.ini", "C:\\tarvek\\partner.ini", "PARTNER.INI",
         ini("[partner1]\r\ncodice_mittente=MITT0000000000001X\r\npartita_iva=01234567890\r\n"),
         [](Gemelli &g) {
             g.s.windows().show(QStringLiteral("cli01"));
             g.s.windows().unloadAll();
             return QString();
         },
         [](Gemelli &g) { return invoices::partner(g.s, 1).codiceMittente; }},
        {"terminali.ini", "C:\\tarvek\\terminali.ini", "Terminali.ini",
         ini("[nivela]\r\ncartella=\\\\\\\\NEGOZIO\\\\lettore\\\\\r\n"),
         [](Gemelli &g) { return terminals::impostazioni::cartellaNivela(g.s); },
         [](Gemelli &g) {
             // The function's answer alone does not prove a read, so only a folder holding the
             // planted NEGOZIO counts and any other answer becomes an empty trace.
             const QString cartella = terminals::impostazioni::cartellaNivela(g.s);
             return cartella.contains(QStringLiteral("NEGOZIO")) ? cartella : QString();
         }},
    };
    for (const Porta &p : porte) {
        SCOPED_TRACE(p.nome);
        Gemelli g;
        if (!g.ok) {
            ADD_FAILURE() << "no shop";
            continue;
        }
        const QString file = g.t.local(QString::fromLatin1(p.file));
        const QString gemello = QFileInfo(file).dir().filePath(QString::fromLatin1(p.gemello));
        QByteArray suo = p.contenuto;
        // Contents without this barcode, such as the price list or the workbooks, are left as they
        // are here and differ from the twin only by the blank added next.
        suo.replace("8001234567897", "8009999999999"); // the twin is another file
        suo += ' ';
        writeBytes(file, p.contenuto, QDateTime(QDate(2024, 3, 19), QTime(18, 5)));
        // The twin is dated a day later than the file, so the pair differs in date as well as in
        // bytes.
        writeBytes(gemello, suo, QDateTime(QDate(2024, 3, 20), QTime(9, 0)));
        const QString detto = p.apri(g);
        // Doors tell their refusal either in a message or in what they return, so both are
        // searched as one text.
        const QString tutto = g.t.shown().join(u'\n') + u'\n' + detto;
        // Both full paths must appear in the system's own notation, along with the words that give
        // the reason; naming one file would not tell the clerk which two clash.
        EXPECT_TRUE(tutto.contains(QDir::toNativeSeparators(file)) &&
                    tutto.contains(QDir::toNativeSeparators(gemello)) &&
                    tutto.contains(QStringLiteral("diverso solo per maiuscole e minuscole")))
            << tutto.toStdString();
        if (p.letto) {
            EXPECT_EQ(p.letto(g), QString());
        }
        // Read back under each exact spelling, so a file renamed, deleted or rewritten by the door
        // shows up here too.
        EXPECT_EQ(readBytes(file), p.contenuto);
        EXPECT_EQ(readBytes(gemello), suo);

        // The twin removed, the door reads the other.
        if (!p.letto)
            continue;
        // The removal also fails if the door itself took the twin away, and without a clean
        // removal the second run would prove nothing.
        if (!QFile::remove(gemello)) {
            ADD_FAILURE() << "the twin is gone";
            continue;
        }
        // Emptied so that a failure below prints only what the second run said.
        g.t.messages().clear();
        p.apri(g);
        // The trace was empty after the first run on this same shop, so what is found now comes
        // from the second.
        EXPECT_NE(p.letto(g), QString()) << g.t.shown().join(u'|').toStdString();
    }
}

// The program's own files are read by nobody while two of one name stand in its folder: the start
// names them and goes no further, the databases unopened; with one of them removed it starts.
TEST(GemelliPropri, TheStartStopsBeforeReadingEither)
{
    // The twins change the first letter, the part before the extension or the whole name, so a
    // check that tried only the all-capitals spelling would miss Dati.db or DATINV.db.
    const struct
    {
        const char *file;
        const char *gemello;
    } files[] = {
        {"client.db", "CLIENT.DB"},
        {"dati.db", "Dati.db"},
        {"datinv.db", "DATINV.db"},
        {"server.ini", "SERVER.INI"},
        {"partner.ini", "Partner.ini"},
        {"terminali.ini", "TERMINALI.INI"},
        {"invio_in_corso.json", "INVIO_IN_CORSO.json"},
    };
    for (const auto &f : files) {
        SCOPED_TRACE(f.file);
        CoreTestSession t;
        ASSERT_TRUE(t.creaDatabase());
        t.inserisciNegozio({{QStringLiteral("dsccliente"), QStringLiteral("BOTTEGA DI PROVA")}});
        // Both databases are closed before the copy, so that the files on disk are complete and
        // the start below has to open them itself.
        t.session().dati.close();
        t.session().client.close();
        const QString folder = t.local(QStringLiteral("C:\\tarvek"));
        const QString file = folder + u'/' + QLatin1String(f.file);
        const QString gemello = folder + u'/' + QLatin1String(f.gemello);
        // What the shop's setup already made, such as its databases, is kept; a name not there yet
        // gets a few bytes, since the start must stop at the name and not at the contents.
        if (!QFileInfo::exists(file))
            writeBytes(file, "[x]\r\ny=1\r\n");
        // QFile::copy never overwrites, so where the file system ignores case this fails instead
        // of testing one file against itself.
        ASSERT_TRUE(QFile::copy(file, gemello));
        const QByteArray bytes = readBytes(file);

        // The session takes ownership of the service; this plain pointer is only for reading the
        // messages and is valid only while that session lives, hence the block around both.
        auto *messages = new ScriptedMessageService;
        {
            Session s(t.root(), std::unique_ptr<MessageService>(messages));
            MainWindowState state;
            EXPECT_FALSE(startup::run(s, state));
            // A refused start is not enough: an opened database would already have been read.
            EXPECT_FALSE(s.client.isOpen());
            EXPECT_FALSE(s.dati.isOpen());
            const QString said = messages->texts().join(u'\n');
            EXPECT_TRUE(said.contains(QDir::toNativeSeparators(file)) &&
                        said.contains(QDir::toNativeSeparators(gemello)))
                << said.toStdString();
        }
        // The twin is a copy, so one set of bytes taken before the start serves for both.
        EXPECT_EQ(readBytes(file), bytes);
        EXPECT_EQ(readBytes(gemello), bytes);

        ASSERT_TRUE(QFile::remove(gemello));
        auto *again = new ScriptedMessageService;
        Session s(t.root(), std::unique_ptr<MessageService>(again));
        MainWindowState state;
        // Only the twin has gone since the refused start, so success here shows that it was the
        // twin that stopped it and not the rest of the setup.
        EXPECT_TRUE(startup::run(s, state)) << again->texts().join(u'|').toStdString();
    }
}
