#include "core/startup.h"

#include "core/session.h"
#include "core/settings.h"
#include "database/foreignaccess.h"
#include "database/offers.h"
#include "database/schema.h"
#include "database/schemaupgrade.h"
#include "platform/db/takeninput.h"
#include "platform/files/errorlog.h"
#include "platform/files/rootmap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace startup {

namespace {

// The root folder stands for the start-up drive.
const QString drive = QStringLiteral("C:");
const QString dataFolder = QStringLiteral("\\tarvek\\");

bool fail(Session &session, const QString &text)
{
    session.messages().inform(text, msg::Icon::Critical);
    return false;
}

// Messages name the file where it lies on this machine.
QString missingText(const QString &file)
{
    return QStringLiteral("attenzione il file ") + file + QStringLiteral(" non esiste ");
}

// Null settings without a default are read as empty or 0; naming them lets the shop complete
// its record instead of meeting odd settings later.
QString nullText(const QStringList &fields)
{
    QStringList captions;
    for (const QString &field : fields)
        captions << settings::didascalia(field);
    return QStringLiteral("attenzione nei Dati Punto vendita mancano i valori di: ") +
           captions.join(QStringLiteral(", ")) + QStringLiteral(" (letti come vuoti)");
}

// Two files of the program's whose names differ only in case: either could hold the shop's data,
// so neither is opened and the start goes no further.
bool gemelli(Session &session, const QStringList &ambiguous)
{
    return fail(session,
                RootMap::ambiguousText(ambiguous) +
                    QStringLiteral("\nSono file del programma: finché ne resta più di uno il programma "
                                   "non li apre e non si avvia."));
}

// The program's own files, by their program paths: false, with both named, when one of them has
// a twin.
bool senzaGemelli(Session &session, const QStringList &programPaths)
{
    QStringList ambiguous;
    for (const QString &path : programPaths) {
        for (const QString &twin : session.rootMap().find(path).ambiguous)
            if (!ambiguous.contains(twin))
                ambiguous << twin;
    }
    return ambiguous.isEmpty() || gemelli(session, ambiguous);
}

QString unusableText(const QString &file, const QString &reason)
{
    return QStringLiteral("attenzione il file ") + file + QStringLiteral(" non si può usare: ") + reason;
}

// A shop moving from the Windows program has its Access database where ours would be: the
// first start copies it into our file (the Access file is only read). False when the copy
// failed (reported); the start-up then goes no further, so that no empty database takes the
// shop's place.
bool daAccess(Session &session, const QString &programPath, schema::Kind kind)
{
    const QString local = session.local(programPath);
    if (QFileInfo::exists(local))
        return true;
    QString mdbPath = programPath;
    mdbPath.replace(mdbPath.size() - 3, 3, QStringLiteral(".mdb"));
    const RootMap::Found access = session.rootMap().find(mdbPath);
    if (access.isAmbiguous())
        return gemelli(session, access.ambiguous);
    const QString mdb = access.path;
    if (!QFileInfo(mdb).isFile())
        return true;
    QString error;
    const auto copia = foreignaccess::creaDaAccess(mdb, local, kind, &error);
    if (!copia)
        return fail(session, QStringLiteral("attenzione il file ") + mdb +
                                 QStringLiteral(" non si può copiare in ") + local + QStringLiteral(": ") +
                                 error);
    session.messages().inform(foreignaccess::messaggio(mdb, local, *copia), msg::Icon::Information);
    return true;
}

// The first start on a main database settles, once, what the old program left that this one reads
// otherwise: its orders still to send with lines flagged as sent, which it would have sent whole.
// The number of those orders.
int assestaPrimaApertura(Session &s)
{
    if (!schemaupgrade::primaApertura(s.dati))
        return 0;
    Transaction tx(s.dati);
    const int riaperti = schemaupgrade::ordiniRiattivatiVecchi(s.dati);
    schemaupgrade::segnaAperto(s.dati);
    tx.commit();
    return riaperti;
}

// What an older database lacks (the orders' and lines' identities, any index of the base layout) takes
// seconds on a large one: with a way to show it, it is done on a connection of its own while the
// start says what it does.
void aggiornaArchivio(Session &s, const MostraPasso &mostra)
{
    if (mostra && schemaupgrade::archivioDaAggiornare(s.dati)) {
        const QString path = s.dati.path();
        const QString log = s.dati.logFile();
        mostra(QStringLiteral("Aggiornamento dell'archivio…\n\nIl file %1 si prepara per questa versione del "
                              "programma: succede una volta sola.")
                   .arg(QDir::toNativeSeparators(path)),
               [path, log](const std::function<void(int)> &avanzamento) {
                   Database db;
                   db.setLogFile(log);
                   QString error;
                   if (!db.open(path, &error))
                       throw DbError(error.toStdString());
                   schemaupgrade::aggiornaArchivio(db, avanzamento);
               });
    }
    // The old indexes dropped; what is still missing is done here.
    schemaupgrade::aggiornaArchivio(s.dati);
}

QString riapertiText(const QString &file, int ordini)
{
    const QString quanti =
        ordini == 1
            ? QStringLiteral("1 ordine da trasmettere aveva righe segnate come già inviate (il programma "
                             "precedente le segnava così, ma inviava sempre l'ordine intero). Le sue righe "
                             "sono di nuovo da inviare: l'ordine parte intero")
            : QStringLiteral("%1 ordini da trasmettere avevano righe segnate come già inviate (il "
                             "programma precedente le segnava così, ma inviava sempre l'ordine intero). Le "
                             "loro righe sono di nuovo da inviare: gli ordini partono interi")
                  .arg(ordini);
    return QStringLiteral(
               "Il database %1 è aperto per la prima volta da questo programma: %2 con il prossimo "
               "invio.")
        .arg(file, quanti);
}

// Opens a settings or main database. A missing file is made from the base layout only where
// the program keeps its own files (makeWhenMissing); a file named elsewhere must exist.
bool openDatabase(Session &session, Database &db, const QString &programPath, schema::Kind kind,
                  bool makeWhenMissing)
{
    db.close();
    const RootMap::Found found = session.rootMap().find(programPath);
    if (found.isAmbiguous())
        return gemelli(session, found.ambiguous);
    const QString local = found.path;
    // Statements and driver texts of failures go to the data folder's log, not on screen.
    db.setLogFile(session.local(session.unita_disco + session.cartella_dati + QStringLiteral("errori.log")));
    QString error;
    if (!QFileInfo::exists(local)) {
        if (!makeWhenMissing)
            return fail(session, missingText(local));
        if (!schema::openOrCreate(db, local, kind, &error))
            return fail(session, QStringLiteral("attenzione il file ") + local +
                                     QStringLiteral(" non si può creare: ") + error);
        if (kind == schema::Kind::Main)
            schema::seedMain(db);
        return true;
    }
    if (!db.open(local, &error))
        return fail(session, unusableText(local, error));
    return true;
}

// The printer table and the main database path from the settings database.
bool leggiClient(Session &session)
{
    try {
        Transaction transaction(session.client);
        session.client.exec(QStringLiteral("DELETE FROM stampanti"));
        session.stampante_predefinita = session.printers().defaultName();
        const QStringList names = session.printers().names();
        for (int codice = 0; codice < names.size(); ++codice)
            session.client.insert(
                QStringLiteral("stampanti"),
                {{QStringLiteral("codice"), codice}, {QStringLiteral("descrizione"), names.at(codice)}});
        transaction.commit();

        const auto societa =
            session.client.first(QStringLiteral("SELECT * FROM società WHERE codute = ?"), {1});
        // A Null path keeps the previous one, as a missing row does.
        if (societa && !societa->value(QStringLiteral("database")).isNull())
            session.percorso_database = societa->value(QStringLiteral("database")).toString();
    } catch (const DbError &e) {
        session.client.close();
        return fail(session,
                    unusableText(session.local(session.percorso_client), QString::fromUtf8(e.what())));
    }
    return true;
}

void costruisciPercorsi(Session &s)
{
    const QString base = s.unita_disco + s.cartella_dati;
    s.percorso_database_esterno = s.unita_disco + QStringLiteral("\\programmi\\fendo\\dati.mdb");
    s.file_eacq = base + QStringLiteral("eacq.dat");
    s.file_azienda = base + QStringLiteral("datiazi.txt");
    s.file_varart = s.unita_disco + QStringLiteral("\\Telxon\\dati\\varart.txt");
    s.batch_tcom = s.unita_disco + QStringLiteral("\\Telxon\\dati\\tcom.bat");
    s.programma_scarico = s.unita_disco + QStringLiteral("\\programmi\\RSFTer~1\\RSFTer~1.exe");
    s.batch_aggt = base + QStringLiteral("aggt.bat");
    s.batch_aggo = base + QStringLiteral("aggo.bat");
    s.percorso_inventario = base + QStringLiteral("datinv.db");
}

// A fresh machine gets an empty inventory database; the inventory windows report their own
// failures, so a file that cannot be made does not stop the start-up.
void creaInventario(Session &session)
{
    if (!daAccess(session, session.percorso_inventario, schema::Kind::Inventory))
        return;
    const QString local = session.local(session.percorso_inventario);
    if (!QFileInfo::exists(local))
        schema::createDatabase(local, schema::Kind::Inventory);
}

} // namespace

// The workbook templates the program ships are laid in the data folder once; a template the
// shop has replaced there is kept, one that cannot be laid is written to errori.log.
void posaModelli(const Session &s)
{
    const QString cartella = s.local(QStringLiteral("C:") + s.cartella_dati);
    QDir().mkpath(cartella);
    const QDir modelli(QStringLiteral(":/data/templates"));
    for (const QString &nome : modelli.entryList(QDir::Files)) {
        if (!nome.endsWith(QLatin1String(".xls"), Qt::CaseInsensitive))
            continue;
        const QString target = QDir(cartella).filePath(nome);
        if (QFileInfo::exists(target))
            continue;
        QFile modello(modelli.filePath(nome));
        if (!modello.copy(target)) {
            // The start goes on: the window that wants the workbook says it is missing, the log why.
            appendErrorLog(s.local(s.unita_disco + s.cartella_dati + QStringLiteral("errori.log")),
                           QStringLiteral("modello ") + nome, modello.errorString(),
                           QDir::toNativeSeparators(target));
            continue;
        }
        QFile::setPermissions(target,
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
}

bool prendiRadice(Session &s)
{
    // One program on a root at a time (a second one would send the same orders again): the lock
    // lies beside the settings database.
    const QString cartella = s.local(drive + dataFolder);
    if (s.holdInstanceLock(QDir(cartella).filePath(QStringLiteral("tarvek.lock"))))
        return true;
    return fail(s,
                QStringLiteral("Il programma è già aperto sulla cartella ") +
                    QDir::toNativeSeparators(QDir::cleanPath(cartella)) +
                    QStringLiteral(": si usa un programma alla volta. Chiudere l'altro e avviare di nuovo."));
}

namespace {

// The start's own state: the FTP mark follows the previous load's sending mode; the drive and the
// data folder.
void avviaStato(Session &s, MainWindowState &state)
{
    s.modo_ftp = 0;
    state.shape1Visible = s.modo_invio == 3;
    s.cartella_dati = dataFolder;
    s.unita_disco = drive;
}

// The program's own files, named twice in two cases, stop the start before either is read.
bool fileDelProgrammaUnici(Session &s)
{
    return senzaGemelli(s, {s.unita_disco + s.cartella_dati + QStringLiteral("client.db"),
                            s.unita_disco + s.cartella_dati + QStringLiteral("dati.db"),
                            s.unita_disco + s.cartella_dati + QStringLiteral("datinv.db"),
                            s.unita_disco + s.cartella_dati + QStringLiteral("server.ini"),
                            s.unita_disco + s.cartella_dati + QStringLiteral("partner.ini"),
                            s.unita_disco + s.cartella_dati + QStringLiteral("terminali.ini"),
                            s.unita_disco + s.cartella_dati + QStringLiteral("invio_in_corso.json")});
}

// Settings database: printer table and main database path; the root taken.
bool apriImpostazioni(Session &s)
{
    s.percorso_client = s.unita_disco + QStringLiteral("\\tarvek\\client.db");
    if (!daAccess(s, s.percorso_client, schema::Kind::Settings))
        return false;
    if (!openDatabase(s, s.client, s.percorso_client, schema::Kind::Settings, true))
        return false;
    if (!prendiRadice(s)) {
        s.client.close();
        return false;
    }
    return leggiClient(s);
}

// Working paths, the inventory database and the workbook templates; the main database's path by
// default.
QString percorsiDiLavoro(Session &s)
{
    const QString datiDefault = s.unita_disco + s.cartella_dati + QStringLiteral("dati.db");
    if (s.percorso_database.trimmed().isEmpty())
        s.percorso_database = datiDefault;
    s.percorso_database2 = s.percorso_database;
    costruisciPercorsi(s);
    creaInventario(s);
    posaModelli(s);
    return datiDefault;
}

// Main database opened (made when missing: nuovo).
bool apriArchivio(Session &s, const QString &datiDefault, bool &nuovo)
{
    // The path is a setting (società): one that steps up a folder names no database.
    if (RootMap::climbs(s.percorso_database))
        return fail(s, RootMap::climbText(s.percorso_database));
    const bool isDefault = s.local(s.percorso_database) == s.local(datiDefault);
    if (isDefault && !daAccess(s, s.percorso_database, schema::Kind::Main))
        return false;
    nuovo = !QFileInfo::exists(s.local(s.percorso_database));
    // The record of a sending in flight lies beside the main database, wherever it is.
    if (const RootMap::Found inCorso = RootMap::listed(
            QFileInfo(s.local(s.percorso_database)).dir().filePath(QStringLiteral("invio_in_corso.json")));
        inCorso.isAmbiguous())
        return gemelli(s, inCorso.ambiguous);
    return openDatabase(s, s.dati, s.percorso_database, schema::Kind::Main, isDefault);
}

// Main database brought to the current layout, then the input files a stopped run left aside
// settled (into lasciati); the orders put back to send at the first opening of the old program's
// database. Throws DbError.
int aggiornaSchema(Session &s, const MostraPasso &mostra, std::vector<TakenInput::Settled> &lasciati)
{
    schemaupgrade::inserisco_nuovi_campi(s.dati);
    aggiornaArchivio(s, mostra);
    schemaupgrade::tabelleProprie(s.dati);
    const int riaperti = assestaPrimaApertura(s);
    TakenInput::settleAll(s.dati, s.rootMap().root(), lasciati);
    return riaperti;
}

// Shop record and the shop's own delivery site; the settings read as empty for want of a value.
// Throws DbError.
QStringList leggiNegozio(Session &s, MainWindowState &state)
{
    s.codice_cliente = 1;
    s.codice_sede = 0;
    s.applica_tabella = 0;
    const auto negozio =
        s.dati.first(QStringLiteral("SELECT * FROM clienti WHERE codcliente = ?"), {s.codice_cliente});
    QStringList nulli;
    if (negozio)
        nulli = settings::leggi(s, *negozio, state);

    // The shop's own delivery site.
    state.tessalVisible = true;
    const auto sede = s.dati.first(QStringLiteral("SELECT * FROM sedi WHERE codcliente = ? AND codsede = ?"),
                                   {s.codice_cliente, s.codice_sede});
    nulli += settings::leggiSede(s, sede ? &*sede : nullptr);
    s.codice_cedi_testo = state.codazw;
    return nulli;
}

// Main window texts (the program holds no file open here).
void testiFinestra(const Session &s, MainWindowState &state)
{
    state.filePattern = s.unita_disco + s.cartella_dati + QStringLiteral("xxx*.*");
    state.indirw = releaseText;
    // The file where it lies on this machine, not the program's drive-letter form.
    state.percorso = s.local(s.percorso_database);
}

} // namespace

bool run(Session &session, MainWindowState &state, const MostraPasso &mostra)
{
    Session &s = session;
    avviaStato(s, state);
    if (!fileDelProgrammaUnici(s) || !apriImpostazioni(s))
        return false;
    const QString datiDefault = percorsiDiLavoro(s);
    bool nuovo = false;
    if (!apriArchivio(s, datiDefault, nuovo))
        return false;
    // Input files a stopped run left aside, settled before any window takes a file; named also
    // when the start stops after them (an outside program holding the database).
    std::vector<TakenInput::Settled> lasciati;
    const auto nominaLasciati = [&s, &lasciati] {
        for (const TakenInput::Settled &lasciato : lasciati)
            s.messages().inform(lasciato.text(), msg::Icon::Exclamation);
        lasciati.clear();
    };
    try {
        const int riaperti = aggiornaSchema(s, mostra, lasciati);
        // A new shop starts from a complete record, to be filled in its own window.
        if (nuovo)
            s.dati.insert(QStringLiteral("clienti"), settings::negozioNuovo());
        const QStringList nulli = leggiNegozio(s, state);
        testiFinestra(s, state);
        // Expired offers.
        offers::controllo_art(s.dati, s.today());

        nominaLasciati();
        if (riaperti > 0)
            s.messages().inform(riapertiText(s.local(s.percorso_database), riaperti), msg::Icon::Information);
        if (!nulli.isEmpty())
            s.messages().inform(nullText(nulli), msg::Icon::Exclamation);
    } catch (const DbError &e) {
        nominaLasciati();
        s.dati.close();
        return fail(s, unusableText(s.local(s.percorso_database), QString::fromUtf8(e.what())));
    }
    return true;
}

} // namespace startup
