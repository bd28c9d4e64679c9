/*
 * Runs the program's start against a temporary root and checks what it leaves behind: databases,
 * session paths, settings, window state and messages. A test prepares the root first, with
 * databases, shop records, foreign files or a full disk, then calls startup::run with a session
 * and a MainWindowState and compares both with what the databases hold. The start fills the
 * session's paths, opens the settings database, takes the main database's path from it, and reads
 * the shop record from there, so a failure early on leaves the later values untouched. Several
 * tests start twice on one session, because settings can survive from the load before.
 */
#include "core/settings.h"
#include "core/startup.h"
#include "database/schema.h"
#include "orders/dainviare.h"
#include "orders/orderstore.h"
#include "platform/db/takeninput.h"
#include "support/childprocess.h"
#include "support/core_testsession.h"
#include "support/fulldisk.h"
#include "support/ordinidainviare.h"
#include "support/smalldisk.h"
#include "support/testpaths.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlQuery>
#include <unistd.h>

namespace {

// The order counts: the start numbers the printers from 0 in list order, so "Laser" gets code 0,
// "PDFCreator" 1 and "Etichette" 2.
const QStringList tre = {QStringLiteral("Laser"), QStringLiteral("PDFCreator"), QStringLiteral("Etichette")};

// Reads the printer table in code order, so a test can compare it whole with one list and sees a
// leftover, doubled or misnumbered row as well as a missing one.
QList<QPair<int, QString>> stampanti(Database &client)
{
    QList<QPair<int, QString>> rows;
    QSqlQuery q = client.exec(QStringLiteral("SELECT codice, descrizione FROM stampanti ORDER BY codice"));
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toString()});
    return rows;
}

TEST(Startup, FreshRootGetsItsDatabasesPathsAndPrinters)
{
    // "Etichette" is the last printer of the list and not the first, so the check on
    // stampante_predefinita below cannot pass just because the start took the first name.
    CoreTestSession t(tre, QStringLiteral("Etichette"));
    Session &s = t.session();
    MainWindowState state;

    ASSERT_TRUE(startup::run(s, state)) << t.shown().join('|').toStdString();

    EXPECT_TRUE(t.shown().isEmpty());
    EXPECT_TRUE(QFile::exists(t.root() + QStringLiteral("/tarvek/client.db")));
    EXPECT_TRUE(QFile::exists(t.root() + QStringLiteral("/tarvek/dati.db")));
    EXPECT_TRUE(QFile::exists(t.root() + QStringLiteral("/tarvek/datinv.db")));
    EXPECT_TRUE(s.client.isOpen());
    EXPECT_TRUE(s.dati.isOpen());
    // The price lists the import knows come with the new main database.
    QStringList listini;
    for (QSqlQuery q = s.dati.exec(QStringLiteral("SELECT codlis FROM listini ORDER BY codlis")); q.next();)
        listini << q.value(0).toString();
    EXPECT_EQ(listini, (QStringList{"01", "04", "33"}));

    // Session paths keep the Windows form, with drive letter and backslashes, while the files lie
    // under the test's root with the drive dropped: C:\tarvek\dati.db is <root>/tarvek/dati.db on
    // disk. Code that opens a file has to translate the session's path first, as t.local() does
    // here.
    EXPECT_EQ(s.unita_disco.text(), QStringLiteral("C:"));
    EXPECT_EQ(s.cartella_dati, QStringLiteral("\\tarvek\\"));
    EXPECT_EQ(s.percorso_client, QStringLiteral("C:\\tarvek\\client.db"));
    EXPECT_EQ(s.percorso_database, QStringLiteral("C:\\tarvek\\dati.db"));
    EXPECT_EQ(s.percorso_database2, QStringLiteral("C:\\tarvek\\dati.db"));
    EXPECT_EQ(s.percorso_inventario, QStringLiteral("C:\\tarvek\\datinv.db"));
    EXPECT_EQ(s.percorso_database_esterno, QStringLiteral("C:\\programmi\\fendo\\dati.mdb"));
    EXPECT_EQ(s.file_eacq, QStringLiteral("C:\\tarvek\\eacq.dat"));
    EXPECT_EQ(s.file_azienda, QStringLiteral("C:\\tarvek\\datiazi.txt"));
    EXPECT_EQ(s.file_varart, QStringLiteral("C:\\Telxon\\dati\\varart.txt"));
    EXPECT_EQ(s.batch_tcom, QStringLiteral("C:\\Telxon\\dati\\tcom.bat"));
    EXPECT_EQ(s.programma_scarico, QStringLiteral("C:\\programmi\\RSFTer~1\\RSFTer~1.exe"));
    EXPECT_EQ(s.batch_aggt, QStringLiteral("C:\\tarvek\\aggt.bat"));
    EXPECT_EQ(s.batch_aggo, QStringLiteral("C:\\tarvek\\aggo.bat"));
    EXPECT_EQ(s.stampante_predefinita, QStringLiteral("Etichette"));

    const QList<QPair<int, QString>> expected = {{0, tre[0]}, {1, tre[1]}, {2, tre[2]}};
    EXPECT_EQ(stampanti(s.client), expected);

    // A new root gets a complete shop record: no warning, the boxes show its empty texts.
    const auto negozio = s.dati.first(QStringLiteral("SELECT * FROM clienti WHERE codcliente = 1"));
    ASSERT_TRUE(negozio.has_value());
    for (const char *field : {"listino", "riferi", "codfat", "dsccliente", "cedi", "iper", "distri", "cc",
                              "cash", "automatico", "bofa", "arro", "soloexe"})
        EXPECT_FALSE(negozio->value(QLatin1String(field)).isNull()) << field;
    // "N" is also what a Null soloexe is read as, so a new shop behaves like one whose field was
    // never filled in, but without leaving a Null in the record.
    EXPECT_EQ(negozio->value(QStringLiteral("soloexe")).toString(), QStringLiteral("N"));
    EXPECT_EQ(state.codazw, QString());
    EXPECT_EQ(state.desazw, QString());
    EXPECT_EQ(s.modo_ricerca, 1);
    // A second start reads it again and still warns of nothing.
    MainWindowState again;
    ASSERT_TRUE(startup::run(s, again));
    EXPECT_TRUE(t.shown().isEmpty()) << t.shown().join('|').toStdString();
    EXPECT_EQ(s.codice_cliente, 1);
    EXPECT_EQ(s.codice_sede, 0);
    EXPECT_EQ(s.nome_sede.text(), QString(35, u' '));
    EXPECT_EQ(state.indirw, QStringLiteral("R.  5.0.2 del 16/11/2020"));
    EXPECT_EQ(state.filePattern, QStringLiteral("C:\\tarvek\\xxx*.*"));
    EXPECT_EQ(state.percorso, t.root() + QStringLiteral("/tarvek/dati.db"));
    EXPECT_TRUE(state.tessalVisible);
    EXPECT_FALSE(state.shape1Visible);
}

TEST(Startup, PrinterTableIsRebuiltWhateverItHeld)
{
    CoreTestSession t(tre, QStringLiteral("Laser"));
    ASSERT_TRUE(t.creaDatabase());
    // Five old rows with codes 10 to 14 overlap neither in number nor in name with the three
    // printers, so a start that only updated or added rows would leave them to be seen. The second
    // start then shows that the table is not added to either: three rows, not six.
    for (int i = 0; i < 5; ++i)
        t.session().client.insert(QStringLiteral("stampanti"), {{QStringLiteral("codice"), 10 + i},
                                                                {QStringLiteral("descrizione"), "vecchia"}});
    MainWindowState state;
    ASSERT_TRUE(startup::run(t.session(), state));
    MainWindowState again;
    ASSERT_TRUE(startup::run(t.session(), again));

    const QList<QPair<int, QString>> expected = {{0, tre[0]}, {1, tre[1]}, {2, tre[2]}};
    EXPECT_EQ(stampanti(t.session().client), expected);
}

// One content of the path field in the settings database, together with the path the session held
// before the start and the one it must hold after it.
struct SocietaCase
{
    // A QVariant and not a QString, since Null and empty text lead to different paths: empty text
    // gives the default path, Null leaves the previous one standing.
    QVariant database;
    QString previous;
    QString expected;
};

TEST(Startup, MainDatabasePathComesFromSocieta)
{
    // Blank and empty text both mean the default path on the start-up drive, and they win over a
    // previous path: C:\vecchio\dati.db gives way to C:\tarvek\dati.db. A path that is filled in
    // is taken as it stands, on another drive too.
    const SocietaCase cases[] = {
        {QStringLiteral("   "), QString(), QStringLiteral("C:\\tarvek\\dati.db")},
        {QStringLiteral(""), QStringLiteral("C:\\vecchio\\dati.db"), QStringLiteral("C:\\tarvek\\dati.db")},
        {QStringLiteral("D:\\archivio\\negozio.db"), QString(), QStringLiteral("D:\\archivio\\negozio.db")},
        // Null keeps what the previous load left, as a missing row does.
        {QVariant(), QStringLiteral("D:\\archivio\\negozio.db"), QStringLiteral("D:\\archivio\\negozio.db")},
    };
    for (const auto &c : cases) {
        CoreTestSession t;
        ASSERT_TRUE(t.creaDatabase());
        t.impostaSocieta(c.database);
        {
            // The database on D: has to exist before the start, which refuses a main database that
            // is not there instead of making one. The inner block ends the life of this Database
            // object, so the start does not share the file with it.
            Database other;
            QDir().mkpath(t.root() + QStringLiteral("/archivio"));
            ASSERT_TRUE(schema::openOrCreate(other, t.local(QStringLiteral("D:\\archivio\\negozio.db")),
                                             schema::Kind::Main));
        }
        // Set after the databases are made and just before the start, so it stands for what an
        // earlier load left in the session.
        t.session().percorso_database = c.previous;
        MainWindowState state;

        ASSERT_TRUE(startup::run(t.session(), state)) << t.shown().join('|').toStdString();

        EXPECT_EQ(t.session().percorso_database, c.expected);
        EXPECT_EQ(t.session().percorso_database2, c.expected);
        // The window gets the path translated to the local file system, unlike the session's two
        // copies, which stay in the Windows form checked above. For D:\archivio\negozio.db it
        // shows a path under the root without a single backslash.
        EXPECT_EQ(state.percorso, t.local(c.expected));
        EXPECT_FALSE(state.percorso.contains(QLatin1Char('\\')));
        EXPECT_EQ(t.session().dati.path(), t.local(c.expected));
        // The working paths stay on the start-up drive.
        EXPECT_EQ(t.session().file_eacq, QStringLiteral("C:\\tarvek\\eacq.dat"));
        EXPECT_EQ(t.session().percorso_inventario, QStringLiteral("C:\\tarvek\\datinv.db"));
    }
}

// One field of the shop record and what the start-up makes of it.
struct SettingCase
{
    // Only names the case in a failure report; several cases share a field and differ in its value
    // or in the setting read from it.
    const char *name;
    // Laid over a complete record, so a case lists just the fields it is about. An empty map tests
    // a setting that comes out the same for an ordinary record.
    QVariantMap fields;
    // Picks the one setting under test from the session or from the window state, as one field can
    // feed both: codfat fills the window's box, a number and a four-character text.
    std::function<QVariant(const Session &, const MainWindowState &)> read;
    // Its type chooses the comparison: a string is compared as text, blanks included, and anything
    // else as a whole number, so true matches 1.
    QVariant expected;
};

// Turns a session text into a QVariant that holds a plain string. The fixed-width fields convert
// to QString on the way in, and their padding comes along, which is why the expected texts below
// carry trailing blanks.
QVariant v(const QString &text)
{
    return text;
}

TEST(Startup, ShopRecordFillsTheSettings)
{
    using S = const Session &;
    using M = const MainWindowState &;
    // A QVariant without a value is bound as SQL Null, which the start treats differently from
    // empty text or 0.
    const QVariant null;
    // The reference is split by position, not at its slash: "EACQ01/1234XY" gives its first six
    // characters, skips the seventh and takes the next four, "1234"; "1234567/9" gives "/9" and
    // two blanks. Halves round to the even number, so 2.5 becomes 2 and 3.5 becomes 4. A search
    // mode of Null or "0" falls back to 1, and -1 counts as true for fendof. Texts are cut or
    // padded to their field: forty x become thirty-five, "PDT3100" gets three blanks.
    const SettingCase cases[] = {
        {"listino", {{"listino", "A"}}, [](S s, M) { return v(s.codice_listino); }, "A "},
        {"riferi breve",
         {{"riferi", "EACQ01/1234XY"}},
         [](S s, M) { return v(s.riferimento_breve); },
         "EACQ01"},
        {"riferi sottocodice",
         {{"riferi", "EACQ01/1234XY"}},
         [](S s, M) { return v(s.riferimento_sottocodice); },
         "1234"},
        {"riferi short sottocodice",
         {{"riferi", "ABC"}},
         [](S s, M) { return v(s.riferimento_sottocodice); },
         "    "},
        {"riferi 9 sottocodice",
         {{"riferi", "1234567/9"}},
         [](S s, M) { return v(s.riferimento_sottocodice); },
         "/9  "},
        {"riferi whole", {{"riferi", " 4286 "}}, [](S s, M) { return v(s.riferimento); }, " 4286 "},
        {"codfat box", {{"codfat", "604352"}}, [](S, M m) { return v(m.codazw); }, "604352"},
        {"codfat cedi", {{"codfat", "000123"}}, [](S s, M) { return QVariant(s.codice_cedi); }, 123},
        {"codfat testo", {{"codfat", "604352"}}, [](S s, M) { return v(s.codice_cedi_testo); }, "6043"},
        {"dsccliente box",
         {{"dsccliente", QString(40, u'x')}},
         [](S, M m) { return v(m.desazw); },
         QString(40, u'x')},
        {"dsccliente nome",
         {{"dsccliente", QString(40, u'x')}},
         [](S s, M) { return v(s.nome_cliente); },
         QString(35, u'x')},
        {"cedi", {{"cedi", 1}}, [](S s, M) { return QVariant(s.tipo_file_ordine); }, 1},
        {"cedi half even", {{"cedi", 2.5}}, [](S s, M) { return QVariant(s.tipo_file_ordine); }, 2},
        {"iper", {{"iper", 1}}, [](S s, M) { return QVariant(s.modo_ftp); }, 1},
        {"iper 3.5", {{"iper", 3.5}}, [](S s, M) { return QVariant(s.modo_ftp); }, 4},
        {"distri", {{"distri", "Agente Rossi"}}, [](S s, M) { return v(s.distributore); }, "Agente Rossi"},
        {"cc seven", {{"cc", "PDT3100"}}, [](S s, M) { return v(s.tipo_terminale); }, "PDT3100   "},
        {"cash", {{"cash", "3"}}, [](S s, M) { return QVariant(s.modo_invio); }, 3},
        {"cash blank", {{"cash", " 3"}}, [](S s, M) { return QVariant(s.modo_invio); }, 3},
        {"cash null", {{"cash", null}}, [](S s, M) { return QVariant(s.modo_invio); }, 0},
        {"fendof", {{"fendof", 1}}, [](S s, M) { return QVariant(s.gestionale_esterno); }, true},
        {"fendof -1", {{"fendof", -1}}, [](S s, M) { return QVariant(s.gestionale_esterno); }, true},
        {"automatico", {{"automatico", 1}}, [](S s, M) { return QVariant(s.inserimento_automatico); }, 1},
        {"percorsofatture",
         {{"percorsofatture", "C:\\fatture\\"}},
         [](S s, M) { return v(s.percorso_fatture); },
         "C:\\fatture\\"},
        {"tipofilefatture", {{"tipofilefatture", "E"}}, [](S s, M) { return v(s.tipo_file_fatture); }, "E"},
        {"smtp", {{"smtp", 587}}, [](S s, M) { return QVariant(s.porta_smtp); }, 587},
        {"bofa", {{"bofa", "1"}}, [](S s, M) { return QVariant(s.stampa_non_trovati); }, 1},
        {"bofa null", {{"bofa", null}}, [](S s, M) { return QVariant(s.stampa_non_trovati); }, 0},
        {"piva", {{"piva", "IT123456789012"}}, [](S s, M) { return v(s.partita_iva); }, "IT123456789"},
        {"tiposcarico", {{"tiposcarico", "R"}}, [](S s, M) { return v(s.tipo_scarico); }, "R"},
        {"applicatabella", {{"applicatabella", "1"}}, [](S s, M) { return QVariant(s.applica_tabella); }, 1},
        {"applicatabella empty",
         {{"applicatabella", ""}},
         [](S s, M) { return QVariant(s.applica_tabella); },
         0},
        {"arro", {{"arro", "2"}}, [](S s, M) { return QVariant(s.modo_ricerca); }, 2},
        {"arro null", {{"arro", null}}, [](S s, M) { return QVariant(s.modo_ricerca); }, 1},
        {"arro zero", {{"arro", "0"}}, [](S s, M) { return QVariant(s.modo_ricerca); }, 1},
        {"soloexe", {{"soloexe", "P"}}, [](S s, M) { return v(s.formato_ordine); }, "P"},
        {"soloexe null", {{"soloexe", null}}, [](S s, M) { return v(s.formato_ordine); }, "N"},
        {"soloexe other", {{"soloexe", "X"}}, [](S s, M) { return v(s.formato_ordine); }, "X"},
        {"fileterm",
         {{"fileterm", "\\frimo\\dati.txt"}},
         [](S s, M) { return v(s.file_terminale); },
         "\\frimo\\dati.txt"},
        {"granr", {{"granr", 1}}, [](S s, M) { return QVariant(s.escludi_gran_risparmio); }, 1},
        {"ssedi", {{"ssedi", 1}}, [](S s, M) { return QVariant(s.scarico_sedi); }, 1},
        {"tipo_gestione", {}, [](S s, M) { return v(s.tipo_gestione); }, "M"},
    };
    // Every field read without a Null test holds a value unless the case says otherwise.
    const QVariantMap completo = {{"listino", "01"},         {"riferi", "R"}, {"codfat", "1"},
                                  {"dsccliente", "Bottega"}, {"cedi", 0},     {"iper", 0},
                                  {"distri", "D"},           {"cc", "QUIM"},  {"cash", "2"}};
    // One root for all cases; each case loads on a session of its own, as at program start.
    CoreTestSession base;
    ASSERT_TRUE(base.creaDatabase());
    for (const auto &c : cases) {
        // Starts from the complete record and lets the case's fields replace its values, because a
        // field left out would be Null and bring a warning the case does not expect.
        QVariantMap fields = completo;
        QStringList nulli;
        for (auto it = c.fields.constBegin(); it != c.fields.constEnd(); ++it) {
            fields.insert(it.key(), it.value());
            // Only a Null in one of the fields of completo is warned about. Of the Null cases that
            // is just "cash null"; bofa, arro and soloexe have a default and pass in silence.
            if (it.value().isNull() && completo.contains(it.key()))
                nulli << it.key();
        }
        base.inserisciNegozio(fields);
        auto messages = std::make_unique<ScriptedMessageService>();
        // Taken before the service is moved into the session, which owns it from then on. The
        // reference stays good as long as the session lives, so the messages must be read within
        // the same round of the loop.
        ScriptedMessageService &shown = *messages;
        // A new session per case keeps a setting from leaking into the next one, since some Null
        // fields leave the old value in place. It also ends with the round: a started session
        // still alive on this root would make the next start be refused as a second program.
        Session session(base.root(), std::move(messages), std::make_unique<FixedPrinterList>(tre, tre[0]));
        MainWindowState state;

        ASSERT_TRUE(startup::run(session, state)) << c.name;

        const QVariant got = c.read(session, state);
        // Comparing by the type of the expected value keeps blanks significant: as numbers, "A "
        // and "A" would both be 0 and the padding would go unchecked.
        if (c.expected.typeId() == QMetaType::QString)
            EXPECT_EQ(got.toString(), c.expected.toString()) << c.name;
        else
            EXPECT_EQ(got.toLongLong(), c.expected.toLongLong()) << c.name;
        if (nulli.isEmpty()) {
            EXPECT_TRUE(shown.texts().isEmpty())
                << c.name << qPrintable(shown.texts().join(QLatin1Char('|')));
        } else {
            ASSERT_EQ(shown.texts().size(), 1) << c.name;
            QStringList captions;
            // The expected captions come from the same lookup the program uses, so this checks
            // which fields are named and how the sentence ends. The literal wording of the
            // captions is pinned in the test of the second load.
            for (const QString &field : nulli)
                captions << settings::didascalia(field);
            EXPECT_TRUE(shown.texts().front().endsWith(captions.join(", ") + " (letti come vuoti)"))
                << qPrintable(shown.texts().front());
        }
    }
}

// Two loads on one session tell three kinds of Null field apart: those that keep the earlier
// value, those that go back to a default, and those that become empty and are named in a warning.
TEST(Startup, SecondLoadKeepsWhatNullFieldsWithoutDefaultDoNotSet)
{
    CoreTestSession t;
    ASSERT_TRUE(t.creaDatabase());
    // The values differ from the defaults on purpose: with bofa 1 and soloexe "S" at first, the
    // later 0 and "N" can only come from the second load.
    t.inserisciNegozio({{"percorsofatture", "C:\\fatture\\"},
                        {"smtp", 587},
                        {"piva", "01234567890"},
                        {"fendof", 1},
                        {"automatico", 1},
                        {"bofa", 1},
                        {"soloexe", "S"},
                        {"cash", 3},
                        {"listino", "07"}});
    Session &s = t.session();
    MainWindowState first;
    ASSERT_TRUE(startup::run(s, first));
    // The shape follows the send mode the session held when the start began, not the one the
    // record brings. The record says 3 here, but the session had not read it yet, so the shape
    // stays hidden until the next start.
    EXPECT_FALSE(first.shape1Visible);
    ASSERT_EQ(s.modo_invio, 3);

    // The shop-record editor saved Nulls.
    t.inserisciNegozio({{"cash", 3}});
    MainWindowState second;
    ASSERT_TRUE(startup::run(s, second));

    // This time the session enters the start with modo_invio 3 from the first load, which is why
    // that value was asserted before going on.
    EXPECT_TRUE(second.shape1Visible);
    EXPECT_EQ(s.percorso_fatture, QStringLiteral("C:\\fatture\\"));
    EXPECT_EQ(s.porta_smtp, 587);
    EXPECT_EQ(s.partita_iva.text(), QStringLiteral("01234567890"));
    // Still true although fendof is Null now: like the invoice path, the port and the VAT number,
    // it is only overwritten by a field that holds a value.
    EXPECT_TRUE(s.gestionale_esterno);
    // Fields with a default take it again.
    EXPECT_EQ(s.inserimento_automatico, 0);
    EXPECT_EQ(s.stampa_non_trovati, 0);
    EXPECT_EQ(s.formato_ordine, QStringLiteral("N"));
    // Fields read without a test become empty, and the load names them.
    EXPECT_EQ(s.codice_listino.text(), QStringLiteral("  "));
    ASSERT_FALSE(t.shown().isEmpty());
    // The settings are named by the captions of the shop-record window.
    EXPECT_EQ(t.shown().last(),
              QStringLiteral("attenzione nei Dati Punto vendita mancano i valori di: "
                             "Listino, Riferimento, Codice CEDI, Cliente, Tipo File Ordine, "
                             "Tipo FTP, Agente, Tipo Terminalino (letti come vuoti)"));
    EXPECT_EQ(t.messages().shown().back().icon, msg::Icon::Exclamation);
}

TEST(Startup, NullSiteNameIsReadAsBlanksAndNamed)
{
    CoreTestSession t;
    ASSERT_TRUE(t.creaDatabase());
    // The row for shop 1 and site 0 exists and only its description is Null. The name is read as
    // thirty-five blanks, and the warning has the same form as the one for the shop record.
    t.session().dati.insert(QStringLiteral("sedi"), {{QStringLiteral("codcliente"), 1},
                                                     {QStringLiteral("codsede"), 0},
                                                     {QStringLiteral("dscsede"), QVariant()}});
    MainWindowState state;
    ASSERT_TRUE(startup::run(t.session(), state));
    EXPECT_EQ(t.session().nome_sede.text(), QString(35, u' '));
    EXPECT_EQ(t.shown(), QStringList{QStringLiteral("attenzione nei Dati Punto vendita mancano i valori di: "
                                                    "Descrizione della sede (letti come vuoti)")});
}

TEST(Startup, MissingShopRecordKeepsThePreviousSettings)
{
    CoreTestSession t;
    ASSERT_TRUE(t.creaDatabase());
    t.inserisciNegozio({{"codfat", "604352"}, {"dsccliente", "Bottega"}, {"cc", "QUIM"}, {"arro", "2"}});
    Session &s = t.session();
    MainWindowState first;
    ASSERT_TRUE(startup::run(s, first));
    // Set by hand to show that this setting is cleared even when there is no record to read it
    // from, unlike the values around it.
    s.applica_tabella = 1;

    // Takes away only the row of shop 1. The tables stay, so the start finds a usable database and
    // succeeds, just without a record to read.
    s.dati.remove(QStringLiteral("clienti"), QStringLiteral("codcliente = ?"), {1});
    MainWindowState second;
    ASSERT_TRUE(startup::run(s, second));

    EXPECT_EQ(s.tipo_terminale.text(), QStringLiteral("QUIM      "));
    EXPECT_EQ(s.nome_cliente.text(), QStringLiteral("Bottega").leftJustified(35));
    EXPECT_EQ(s.codice_cedi, 604352);
    EXPECT_EQ(s.modo_ricerca, 2);
    EXPECT_EQ(s.applica_tabella, 0); // set before the record is looked for
    // With no record the window's boxes keep their placeholder texts. The four-character code is
    // still cut from the box, so "codazi" gives "coda", while the numeric code keeps 604352 from
    // the first load. The two can therefore disagree after such a start.
    EXPECT_EQ(second.codazw, QStringLiteral("codazi"));
    EXPECT_EQ(second.desazw, QStringLiteral("ragione sociale"));
    EXPECT_EQ(s.codice_cedi_testo.text(), QStringLiteral("coda"));
}

TEST(Startup, ShopSiteNamesTheSedeAndItsAbsenceBlanksIt)
{
    CoreTestSession t;
    ASSERT_TRUE(t.creaDatabase());
    // Forty letters against a field of thirty-five: the name must be cut at the end and not
    // refused.
    t.inserisciSede(QString(40, u's'));
    Session &s = t.session();
    MainWindowState first;
    ASSERT_TRUE(startup::run(s, first));
    EXPECT_EQ(s.nome_sede.text(), QString(35, u's'));

    // An empty condition removes every row of the table. The name is then blanked rather than
    // kept, in contrast to the shop's settings when their record is gone.
    s.dati.remove(QStringLiteral("sedi"), {});
    // The start puts the site back to 0 before it looks for the name, so a site chosen while the
    // program ran does not outlive a new start.
    s.codice_sede = 4;
    MainWindowState second;
    ASSERT_TRUE(startup::run(s, second));
    EXPECT_EQ(s.nome_sede.text(), QString(35, u' '));
    EXPECT_EQ(s.codice_sede, 0);
}

TEST(Startup, MissingOrDamagedMainDatabaseIsReportedAndStops)
{
    {
        CoreTestSession t;
        ASSERT_TRUE(t.creaDatabase());
        // Points the settings at a file that was never made, while the settings database itself is
        // in order. The start therefore gets as far as the main database and stops there.
        t.impostaSocieta(QStringLiteral("D:\\nessuno\\dati.db"));
        MainWindowState state;
        EXPECT_FALSE(startup::run(t.session(), state));
        ASSERT_EQ(t.messages().shown().size(), 1u);
        EXPECT_EQ(t.messages().shown().front().text, QStringLiteral("attenzione il file ") +
                                                         t.local(QStringLiteral("D:\\nessuno\\dati.db")) +
                                                         QStringLiteral(" non esiste "));
        EXPECT_EQ(t.messages().shown().front().icon, msg::Icon::Critical);
        EXPECT_FALSE(t.session().dati.isOpen());
        // SQLite creates a missing file when it opens it for writing, so an open without a check
        // beforehand would leave an empty database here and hide the wrong path from the shop.
        EXPECT_FALSE(QFile::exists(t.root() + QStringLiteral("/nessuno/dati.db")));
        EXPECT_TRUE(state.percorso.isEmpty());
    }
    {
        CoreTestSession t;
        // The file exists but lacks the header of an SQLite database, so the message has to say
        // that it cannot be used, followed by a reason, and not that it is missing. The session's
        // database stays closed.
        t.scriviFile(QStringLiteral("C:\\tarvek\\dati.db"), QByteArray(4096, 'z'));
        MainWindowState state;
        EXPECT_FALSE(startup::run(t.session(), state));
        ASSERT_EQ(t.messages().shown().size(), 1u);
        EXPECT_TRUE(t.messages().shown().front().text.startsWith(
            QStringLiteral("attenzione il file ") + t.datiPath() + QStringLiteral(" non si può usare: ")))
            << t.shown().join('|').toStdString();
        EXPECT_EQ(t.messages().shown().front().icon, msg::Icon::Critical);
        EXPECT_FALSE(t.session().dati.isOpen());
        EXPECT_FALSE(state.tessalVisible);
    }
}

TEST(Startup, SettingsDatabaseThatCannotBeMadeStopsAfterItsMessage)
{
    CoreTestSession t;
    // A plain file where the data folder should be.
    t.scriviFile(QStringLiteral("C:\\tarvek"));
    Session &s = t.session();
    // Needed for the check on the shape below: the start decides that from the mode already in the
    // session, even when it stops before reading any record.
    s.modo_invio = 3;
    MainWindowState state;
    EXPECT_FALSE(startup::run(s, state));
    ASSERT_EQ(t.shown().size(), 1);
    EXPECT_TRUE(t.shown().front().startsWith(QStringLiteral("attenzione il file ") + t.clientPath() +
                                             QStringLiteral(" non si può creare: ")))
        << t.shown().front().toStdString();
    // The real reason, not "missing".
    EXPECT_TRUE(t.shown().front().contains(QStringLiteral("la cartella"))) << t.shown().front().toStdString();
    EXPECT_FALSE(t.shown().front().contains(QStringLiteral("non esiste"))) << t.shown().front().toStdString();
    EXPECT_EQ(t.messages().shown().front().icon, msg::Icon::Critical);
    EXPECT_TRUE(state.shape1Visible);
    EXPECT_EQ(s.percorso_client, QStringLiteral("C:\\tarvek\\client.db"));
    // The settings database would have given this path, so it stays empty, whereas percorso_client
    // is built from drive and folder alone and is already there.
    EXPECT_TRUE(s.percorso_database.isEmpty());
}

// How long the expiry takes on a catalogue of realistic size: bench/startup_bench.
TEST(Startup, ExpiredOffersAreClearedOnACatalogue)
{
    CoreTestSession t;
    Session &s = t.session();
    s.setClock([] { return QDateTime(QDate(2031, 5, 6), QTime(10, 0)); });
    MainWindowState first;
    // The first start makes the databases, so the articles below go into a catalogue with the
    // program's own tables. The second start is the one under test.
    ASSERT_TRUE(startup::run(s, first));
    t.inserisciNegozio({{"cc", "QUIM"}});
    // 10,000 articles; every tenth on offer, one offer in ten of those ended yesterday.
    {
        // One transaction around all the inserts spares a commit to disk for each of the 10,000
        // rows, which would make the test slow.
        Transaction tx(s.dati);
        QSqlQuery q(s.dati.connection());
        q.prepare(
            QStringLiteral("INSERT INTO articolo (codart, desart, numoff, przoff, data2I, tipoff, fl1art) "
                           "VALUES (?, 'articolo', ?, 1.5, ?, 'L', 1)"));
        for (int i = 0; i < 10000; ++i) {
            q.addBindValue(i);
            // Numbers divisible by 10 carry offer 7, which makes 1,000 offers; the remaining 9,000
            // articles have 0 and are not on offer.
            q.addBindValue(i % 10 == 0 ? 7 : 0);
            // The clock stands at 2031-05-06. An offer that ended on the 5th at 23:59:59 is over,
            // and one dated the 6th at midnight still runs, so the last day belongs to the offer.
            q.addBindValue(i % 100 == 0 ? QStringLiteral("2031-05-05 23:59:59")
                                        : QStringLiteral("2031-05-06 00:00:00"));
            ASSERT_TRUE(q.exec());
        }
        tx.commit();
    }

    MainWindowState state;
    ASSERT_TRUE(startup::run(s, state));

    // Of 1,000 offers the 100 with numbers divisible by 100 have ended, which leaves 900. A higher
    // count means offers missed, a lower one means running offers cleared.
    EXPECT_EQ(s.dati.scalar(QStringLiteral("SELECT COUNT(*) FROM articolo WHERE numoff <> 0")).toInt(), 900);
    // Article 100 is one of the ended offers: its number goes to 0 and its end date to Null, so
    // the expiry clears the offer's fields and not just its number.
    const auto cleared = s.dati.first(QStringLiteral("SELECT * FROM articolo WHERE codart = 100"));
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->value(QStringLiteral("numoff")).toInt(), 0);
    EXPECT_TRUE(cleared->value(QStringLiteral("data2I")).isNull());
    EXPECT_EQ(s.tipo_terminale.text(), QStringLiteral("QUIM      "));
}

} // namespace

namespace {

// Lists everything below a folder, hidden entries and subfolders included, so two lists are equal
// only if nothing was added or removed. It is sorted because the iterator promises no order. Names
// are compared, not contents.
QStringList tree(const QString &root)
{
    QStringList all;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        all << it.next();
    all.sort();
    return all;
}

} // namespace

TEST(Startup, FullDiskGivesTheReasonAndRemovesWhatItMade)
{
    CoreTestSession t;
    Session &s = t.session();
    MainWindowState state;
    const QStringList before = tree(t.root());
    {
        // A limit of 0 bytes lets files be created but not grow, much as a full disk does. The
        // inner block lifts it again before the checks, which would otherwise run under the same
        // limit.
        const FileSizeLimit fullDisk(0);
        EXPECT_FALSE(startup::run(s, state));
    }
    ASSERT_EQ(t.shown().size(), 1);
    const QString shown = t.shown().front();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("attenzione il file ") + t.clientPath() +
                                 QStringLiteral(" non si può creare: ")))
        << shown.toStdString();
    // The reason is given in terms of the disk, and no SQL statement that happened to fail may
    // reach the clerk.
    EXPECT_TRUE(shown.contains(QStringLiteral("disco"))) << shown.toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("PRAGMA"))) << shown.toStdString();
    // The start had made at least a folder or an empty file by the time it failed. Equal lists
    // prove that it cleaned up, so the next start finds a fresh root and not half a database.
    EXPECT_EQ(tree(t.root()), before);
}

namespace {

// Returns the whole file, or nothing when it cannot be opened. A missing file and an empty one
// look the same, so callers that compare contents have to make sure they are not comparing two
// empty results.
QByteArray leggi(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// A shipped template that cannot be laid (the disk is full) stops nothing and is in errori.log,
// with the file it was to become; the next start lays it.
TEST(Startup, ATemplateThatCannotBeLaidIsLogged)
{
    CoreTestSession t;
    Session &s = t.session();
    // No start has run on this session, so the drive and the folder that the templates are laid in
    // are set by hand before posaModelli is called.
    s.unita_disco = QStringLiteral("C:");
    s.cartella_dati = QStringLiteral("\\tarvek\\");
    const QString modello = QStringLiteral("C:\\tarvek\\origine.xls");
    {
        // Room for the log's lines, not for the workbook.
        const FileSizeLimit quasiPieno(2048);
        startup::posaModelli(s);
    }
    // A workbook cut off at the limit must not stay under its final name, as the next call could
    // take it for one already laid.
    EXPECT_FALSE(t.esiste(modello));
    const QString log = QString::fromUtf8(leggi(t.local(QStringLiteral("C:\\tarvek\\errori.log"))));
    EXPECT_TRUE(log.contains(QStringLiteral("origine.xls"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QDir::toNativeSeparators(t.local(modello)))) << log.toStdString();
    startup::posaModelli(s);
    EXPECT_TRUE(t.esiste(modello));
}

TEST(Startup, AccessDatabasesOfTheWindowsProgramAreCopiedOnce)
{
    const QByteArray mdb = leggi(testpaths::fixture(QStringLiteral("access/nwind.mdb")));
    // Stops the test when the fixture cannot be read. Otherwise three empty files would be set up
    // and the later comparison of contents would hold between two empty results.
    ASSERT_FALSE(mdb.isEmpty());
    CoreTestSession t;
    for (const char *name : {"C:\\tarvek\\dati.mdb", "C:\\tarvek\\client.mdb", "C:\\tarvek\\datinv.mdb"})
        t.scriviFile(QLatin1String(name), mdb);
    Session &s = t.session();
    MainWindowState state;
    ASSERT_TRUE(startup::run(s, state)) << t.shown().join('|').toStdString();

    // One message per file, naming both files and the counts.
    ASSERT_EQ(t.shown().size(), 3) << t.shown().join('|').toStdString();
    for (const char *name : {"client", "datinv", "dati"}) {
        const QString from =
            t.local(QStringLiteral("C:\\tarvek\\") + QLatin1String(name) + QStringLiteral(".mdb"));
        const QString to =
            t.local(QStringLiteral("C:\\tarvek\\") + QLatin1String(name) + QStringLiteral(".db"));
        EXPECT_TRUE(QFile::exists(to)) << name;
        EXPECT_EQ(leggi(from), mdb) << name; // only read
        // The filter wants both names in one sentence, in the right direction. The extension in
        // the name keeps dati.mdb from also matching the message about datinv.mdb.
        EXPECT_EQ(t.shown().filter(from + QStringLiteral(" è stato copiato in ") + to).size(), 1) << name;
    }
    EXPECT_TRUE(t.shown().join('|').contains(QStringLiteral("tabelle,")));
    // The upgrade ran on the copy as on any main database.
    EXPECT_TRUE(s.dati.fields(QStringLiteral("clienti")).contains(QStringLiteral("telefono1")));

    // Done once: the next start opens our own files.
    t.messages().clear();
    MainWindowState again;
    ASSERT_TRUE(startup::run(s, again));
    EXPECT_TRUE(t.shown().isEmpty()) << t.shown().join('|').toStdString();
}

// The old program had no partly sent order: it sent every line of an order still to send and
// flagged them all. Its flagged lines of an order still to send came of its "Riattivazione" (the
// header alone), of "Crea Ordine" (lines copied from a sent order, flag and all) and of "Sistema
// Ordini" (every line of every order), with the lines added since waiting beside them. Opened the
// first time, such a database has every order still to send going whole, and the clerk reads how
// many; a sent order, one without lines, one whose lines all wait stay as they are. The same orders
// in a database this program made are its own: a partly sent one stays so, and nothing is said.
// Either way it is done once.
TEST(Startup, TheOldProgramsOrdersStillToSendGoWholeAfterTheFirstOpening)
{
    // The same ten orders serve both runs. A line's flag is 1 when it counts as sent and 0 when it
    // waits; the state in fl3ts says whether the order as a whole is still to send.
    const struct
    {
        qint32 numero;
        const char *fl3ts;
        QList<int> bflag3;  // one per line, as stored
        QList<int> vecchio; // after the first start on the old program's database
    } ordini[] = {
        {1, "I", {1, 1}, {0, 0}},             // reactivated by the old program
        {2, "I", {1, 1, 1, 0}, {0, 0, 0, 0}}, // reactivated, then given a line
        {3, "I ", {1}, {0}},                  // reactivated, its state padded as Access kept it
        {4, "I", {1, 1}, {0, 0}},             // copied from a sent order by "Crea Ordine"
        {5, "I", {1, 1, 0}, {0, 0, 0}},       // copied, then given a line
        {6, "I", {1, 0}, {0, 0}},             // passed over by "Sistema Ordini", then given a line
        {7, "T", {1, 1}, {1, 1}},             // sent
        {8, "T", {1, 0}, {1, 0}},             // sent, a line flagged back by hand: not to send
        {9, "I", {}, {}},                     // nothing to send
        {10, "I", {0, 0}, {0, 0}},            // still to send, every line waiting
    };
    // The two rounds differ only in the database's mark, so a difference in the result can only
    // come from it. A new session per round keeps them apart.
    for (const bool vecchio : {true, false}) {
        SCOPED_TRACE(vecchio ? "the old program's database" : "this program's database");
        CoreTestSession t;
        ASSERT_TRUE(t.creaDatabase());
        Session &s = t.session();
        // The copy of the old program's Access file carries no mark of this program's.
        if (vecchio)
            s.dati.exec(QStringLiteral("PRAGMA user_version = 0"));
        for (const auto &o : ordini) {
            s.dati.insert(QStringLiteral("testa"), {{QStringLiteral("anno"), 2019},
                                                    {QStringLiteral("numero"), o.numero},
                                                    {QStringLiteral("fl3ts"), QLatin1String(o.fl3ts)},
                                                    {QStringLiteral("sel"), QStringLiteral("X")}});
            // Lines are numbered from 1 in bns, and a flag's place in the list is that number less
            // one. Order 9 has no flags, so it gets a header without lines.
            for (int b = 0; b < o.bflag3.size(); ++b)
                s.dati.insert(QStringLiteral("movimenti"), {{QStringLiteral("bannoc"), 2019},
                                                            {QStringLiteral("bnumer"), o.numero},
                                                            {QStringLiteral("bns"), b + 1},
                                                            {QStringLiteral("quantita"), 1},
                                                            {QStringLiteral("bflag3"), o.bflag3.at(b)}});
        }
        // Order 2 as stored, {1, 1, 1, 0}: the later update of its first two lines changes nothing
        // in it, so it is also what the second start must leave in this program's own database.
        const QList<int> o2 = ordini[1].bflag3;
        // Reads an order's flags from the database in line order, as the lists above are written.
        // It queries anew on each call, so it can be used before and after a change.
        const auto flags = [&s](qint32 numero) {
            QList<int> f;
            for (QSqlQuery q = s.dati.exec(
                     QStringLiteral(
                         "SELECT bflag3 FROM movimenti WHERE bannoc = 2019 AND bnumer = ? ORDER BY bns"),
                     {numero});
                 q.next();)
                f << q.value(0).toInt();
            return f;
        };

        MainWindowState state;
        ASSERT_TRUE(startup::run(s, state)) << t.shown().join('|').toStdString();
        // The six are orders 1 to 6: still to send and with at least one flagged line. Order 10 is
        // still to send but has none, order 9 has no lines, and 7 and 8 are sent, so none of these
        // four is counted.
        const QStringList detto =
            vecchio ? QStringList{QStringLiteral(
                                      "Il database %1 è aperto per la prima volta da questo programma: 6 "
                                      "ordini da trasmettere avevano righe segnate come già inviate (il "
                                      "programma precedente le segnava così, ma inviava sempre l'ordine "
                                      "intero). Le loro righe sono di nuovo da inviare: gli ordini partono "
                                      "interi con il prossimo invio.")
                                      .arg(t.datiPath())}
                    : QStringList{};
        EXPECT_EQ(t.shown(), detto);
        for (const auto &o : ordini) {
            EXPECT_EQ(flags(o.numero), vecchio ? o.vecchio : o.bflag3) << o.numero;
            // An order of the old program still to send is no partly sent one.
            if (vecchio && !o.bflag3.isEmpty() && orders::daInviare(QLatin1String(o.fl3ts))) {
                // Without the reset, order 2 with three lines flagged and one waiting would be
                // described as partly sent, a state the old program did not know. Orders without
                // lines are left out of this check.
                EXPECT_EQ(orders::descrizioneStato(s.dati, 2019, o.numero), QStringLiteral("Da trasmettere"))
                    << o.numero;
            }
        }
        // The orders the next sending takes: every one still to send of the old program's; of this
        // program's, those with a line waiting.
        const QList<OrderKey> prossimo = vecchio
                                             ? QList<OrderKey>{{2019, 1}, {2019, 2}, {2019, 3}, {2019, 4},
                                                               {2019, 5}, {2019, 6}, {2019, 10}}
                                             : QList<OrderKey>{{2019, 2}, {2019, 5}, {2019, 6}, {2019, 10}};
        EXPECT_EQ(orders::ordiniDaInviare(s.dati), prossimo);

        // Once: a later start leaves the flags as it finds them.
        s.dati.exec(QStringLiteral("UPDATE movimenti SET bflag3 = 1 WHERE bnumer = 2 AND bns < 3"));
        t.messages().clear();
        MainWindowState again;
        ASSERT_TRUE(startup::run(s, again));
        EXPECT_TRUE(t.shown().isEmpty()) << t.shown().join('|').toStdString();
        EXPECT_EQ(flags(2), vecchio ? (QList<int>{1, 1, 0, 0}) : o2);
    }
}

TEST(Startup, AnAccessDatabaseThatCannotBeReadStopsWithoutMakingItsTwin)
{
    CoreTestSession t;
    // Only the main database is given in Access form, and its bytes are no Access file. The
    // settings database can still be made, so the one message is about the copy.
    t.scriviFile(QStringLiteral("C:\\tarvek\\dati.mdb"), QByteArray(5000, 'z'));
    MainWindowState state;
    EXPECT_FALSE(startup::run(t.session(), state));
    ASSERT_EQ(t.shown().size(), 1);
    EXPECT_TRUE(t.shown().front().startsWith(QStringLiteral("attenzione il file ") +
                                             t.local(QStringLiteral("C:\\tarvek\\dati.mdb")) +
                                             QStringLiteral(" non si può copiare in ") + t.datiPath()))
        << t.shown().front().toStdString();
    // Neither the finished copy nor its .part file may remain. An existing dati.db is opened as
    // the shop's own from then on, so a broken one would keep the Access data from being copied
    // once it can be read.
    EXPECT_FALSE(QFile::exists(t.datiPath()));
    EXPECT_FALSE(QFile::exists(t.datiPath() + QStringLiteral(".part")));
    EXPECT_FALSE(t.session().dati.isOpen());
}

// One program works on a root: a second start on it is refused in plain words and opens nothing;
// the first one starts again as it likes.
TEST(Startup, SecondProgramOnTheRootIsRefused)
{
    CoreTestSession primo(tre, QStringLiteral("Etichette"));
    MainWindowState state;
    ASSERT_TRUE(startup::run(primo.session(), state)) << primo.shown().join('|').toStdString();
    // The same session starts again while it already holds the root, so the lock must not count
    // its own holder as another program.
    ASSERT_TRUE(startup::run(primo.session(), state)) << primo.shown().join('|').toStdString();
    const QString root = primo.root();

    // A plain pointer is kept because the session takes ownership on the next line. It may be used
    // only while secondo lives, and must not be deleted here.
    auto *messaggi = new ScriptedMessageService;
    // The first session is still alive and started at this point, which is what makes this one a
    // second program on the root.
    Session secondo(root, std::unique_ptr<MessageService>(messaggi),
                    std::make_unique<FixedPrinterList>(tre, QStringLiteral("Etichette")));
    MainWindowState altro;
    EXPECT_FALSE(startup::run(secondo, altro));
    ASSERT_EQ(messaggi->texts().size(), 1);
    EXPECT_EQ(messaggi->texts().first(),
              QStringLiteral("Il programma è già aperto sulla cartella ") +
                  QDir::toNativeSeparators(root + QStringLiteral("/tarvek")) +
                  QStringLiteral(": si usa un programma alla volta. Chiudere l'altro e avviare di nuovo."));
    // Both databases are still closed, so the refusal comes before anything in the root is opened,
    // and the first program's files are not touched.
    EXPECT_FALSE(secondo.dati.isOpen());
    EXPECT_FALSE(secondo.client.isOpen());
}

// A program killed while it ran leaves its lock file behind: the next start takes the root over.
TEST(Startup, LockLeftByAKilledProgramDoesNotKeepTheShopOut)
{
    CoreTestSession t(tre, QStringLiteral("Etichette"));
    MainWindowState ucciso;
    // The start runs in a child process that ends without giving the root back. What it changes in
    // the session stays in the child, so this process has not started yet, and exit code 0 means
    // that the start succeeded there.
    ASSERT_EQ(exitCodeInChild([&] { return startup::run(t.session(), ucciso) ? 0 : 1; }), 0);
    // Makes sure that the lock file really is there; without it the start below would succeed on a
    // free root and prove nothing.
    ASSERT_TRUE(QFile::exists(t.root() + QStringLiteral("/tarvek/tarvek.lock")));

    MainWindowState state;
    EXPECT_TRUE(startup::run(t.session(), state)) << t.shown().join('|').toStdString();
}

// Runs stopped before their commit left a reading file and the price list aside, and newer files
// came under both names. The start settles both before any window: the readings wait, first and
// named; the older list is set apart, named, so the next "Manuale" reads the newer one. A start
// that then stops on a database another program is writing names them all the same.
TEST(Startup, FilesAStoppedRunLeftAsideAreSettledByTheirDoorsKind)
{
    for (const bool esterno : {false, true}) {
        SCOPED_TRACE(esterno ? "another program writes in the database" : "the start goes on");
        CoreTestSession t;
        ASSERT_TRUE(t.creaDatabase());
        const QString letture = t.local(QStringLiteral("C:\\PDT3100\\dati.txt"));
        const QString listino = t.local(QStringLiteral("C:\\tarvek\\listarvek.txt"));
        t.scriviFile(QStringLiteral("C:\\PDT3100\\dati.txt"), "letture vecchie");
        t.scriviFile(QStringLiteral("C:\\tarvek\\listarvek.txt"), "listino vecchio");
        const QString dati = t.datiPath();
        // The child stands in for the stopped run. It exits with 2 when the database does not open
        // and with 3 when a file could not be taken, so the parent can tell a failed preparation
        // from the case it wants.
        const int code = exitCodeInChild([&] {
            Database own;
            if (!own.open(dati))
                return 2;
            TakenInput a = TakenInput::take(own, letture, TakenInput::Kind::Adds);
            TakenInput b = TakenInput::take(own, listino, TakenInput::Kind::Replaces);
            // _exit ends the process without running destructors, so the two taken files are
            // neither settled nor put back. An ordinary return would let the objects clean up and
            // leave nothing aside for the start to find.
            _exit(a.taken() && b.taken() ? 0 : 3);
        });
        ASSERT_EQ(code, 0);
        // New files arrive under the names the taken ones had. From here two versions of each
        // exist, and the start must keep both without laying the older over the newer.
        t.scriviFile(QStringLiteral("C:\\PDT3100\\dati.txt"), "letture nuove");
        t.scriviFile(QStringLiteral("C:\\tarvek\\listarvek.txt"), "listino nuovo");
        Database altro;
        ASSERT_TRUE(altro.open(dati));
        // BEGIN IMMEDIATE takes SQLite's write lock at once, without a change being made. The
        // start can open the database but not write in it, so it fails; in the other round this
        // connection is open and idle.
        if (esterno)
            altro.exec(QStringLiteral("BEGIN IMMEDIATE"));

        MainWindowState state;
        EXPECT_EQ(startup::run(t.session(), state), !esterno) << t.shown().join('|').toStdString();
        // Gives the write lock back before the results are looked at, so the open transaction does
        // not outlast the start it was meant to block.
        if (esterno)
            altro.exec(QStringLiteral("ROLLBACK"));
        const QStringList shown = t.shown();
        // Looks for the file's name and the words in one and the same message. Searching the
        // joined text instead would also accept the name from one message and the words from
        // another.
        const auto told = [&shown](const QString &file, const QString &words) {
            return std::any_of(shown.begin(), shown.end(),
                               [&](const QString &m) { return m.contains(file) && m.contains(words); });
        };
        EXPECT_TRUE(
            told(QDir::toNativeSeparators(letture), QStringLiteral("attende la prossima acquisizione")))
            << shown.join('|').toStdString();
        // Hidden files are listed too, because a file set aside under a hidden name would
        // otherwise escape the count. Exactly two must be there: the new list under its own name
        // and the older one under another.
        const QStringList tarvek =
            QDir(QFileInfo(listino).path())
                .entryList({QStringLiteral("*listarvek*")}, QDir::Files | QDir::Hidden);
        ASSERT_EQ(tarvek.size(), 2) << tarvek.join('|').toStdString();
        EXPECT_TRUE(tarvek.contains(QStringLiteral("listarvek.txt")));
        // Takes whichever of the two entries is not the plain name, so the test does not depend on
        // how the file set aside is called or where it sorts.
        const QString daParte = QFileInfo(listino).dir().filePath(
            tarvek.at(tarvek.at(0) == QStringLiteral("listarvek.txt") ? 1 : 0));
        EXPECT_TRUE(told(QDir::toNativeSeparators(daParte), QStringLiteral("si legge il più recente")))
            << shown.join('|').toStdString();
        QFile nuovo(listino);
        ASSERT_TRUE(nuovo.open(QIODevice::ReadOnly));
        // The newer list still lies under its own name with its content whole, so the older one
        // was neither put back over it nor joined to it.
        EXPECT_EQ(nuovo.readAll(), "listino nuovo");
        if (esterno) {
            // The message about the busy database comes last, after those about the files: they
            // are settled and named before the start gives up.
            EXPECT_TRUE(shown.last().contains(QStringLiteral("occupato"))) << shown.join('|').toStdString();
        }
        t.session().dati.close();
        t.session().client.close();
    }
}

// A start on a data folder whose disk has next to no room left names the full disk, whatever
// write of the start met it first (a real small file system, filled).
TEST(Startup, AStartOnAFullDiskNamesTheFullDisk)
{
    // With 64 KB the start may still fit; when it does not, the disk is named all the same.
    for (const qint64 free : {qint64(0), qint64(16 * 1024), qint64(64 * 1024)}) {
        SCOPED_TRACE(free);
        CoreTestSession t;
        const QString tarvek = t.local(QStringLiteral("C:\\tarvek"));
        ASSERT_TRUE(QDir().mkpath(tarvek));
        SmallDisk disk(tarvek, 4096);
        // Mounting a file system may not be permitted where the tests run. The skip leaves the
        // whole test, not just this round, and gives the reason.
        if (!disk.mounted())
            GTEST_SKIP() << disk.error().toStdString();
        // The databases are made while there is still room, and only then is the disk filled. The
        // start therefore fails while working on existing files and not while creating them.
        ASSERT_TRUE(t.creaDatabase());
        disk.leaveFree(free);
        MainWindowState state;
        const bool started = startup::run(t.session(), state);
        const QString shown = t.shown().join(u'|');
        if (free < 64 * 1024) {
            EXPECT_FALSE(started);
        }
        // The full disk is named exactly when the start failed: a failure without the reason
        // breaks the test, and so does the reason after a start that succeeded.
        EXPECT_EQ(shown.contains(QStringLiteral("il disco è pieno")), !started) << shown.toStdString();
        // SQLite can report a full disk as a general input or output error at some writes. That
        // wording would send the shop looking for a broken disk, so it must not appear.
        EXPECT_FALSE(shown.contains(QStringLiteral("errore di lettura o scrittura"))) << shown.toStdString();
        // Locals are destroyed in reverse order, so the small disk goes before the session. The
        // databases are closed first, because files still open on a mounted file system keep it
        // busy.
        t.session().dati.close();
        t.session().client.close();
    }
}
