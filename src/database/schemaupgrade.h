#pragma once

#include <functional>
#include <QString>
#include <QStringList>
#include <vector>

class Database;

// The schema upgrade of the main database: a fixed list of (table, field, type word, size)
// entries; missing tables are created with their first entry, missing fields added.
namespace schemaupgrade {

struct Entry
{
    const char *table;
    const char *field;
    const char *type; // "text", "single", "long", "int", "date"
    const char *size; // "(n)" for text, "" otherwise
};

// The 134 entries in processing order.
const std::vector<Entry> &entries();

// Brings the database to the layout of the list. Returns the statements it executed.
// Throws DbError when a statement fails.
QStringList inserisco_nuovi_campi(Database &db);

// The program's own tables a database made before them lacks (the imported workbooks' digests,
// the numbers of the order files sent, the quantities held through a catalogue import), and its
// own columns of the shared tables (colonneProprie), as a new database has them.
void tabelleProprie(Database &db);
// The program's own columns of the shop's headers (testa.cliente_nome, cliente_indirizzo: a
// client-layout workbook's client; anno_promozione, numero_promozione: the promotion the order was
// made from), added to a database made before them, whole or absent; a start that finds them
// takes no write lock (tabelleProprie runs it).
void colonneProprie(Database &db);
// What an earlier version wrote in the headers that this one keeps elsewhere, at the first start,
// whole or absent (tabelleProprie runs it): a client-layout workbook's client, which a version
// without the client's own fields (and the old program) wrote as the header's customer and site
// (customer 1, a name not the shop's, no client of its own), moves into cliente_nome and
// cliente_indirizzo, the header taking the shop's name and its site's while it is still to send; a
// database whose headers had those fields is left as it is. A GR order of no promotion number takes
// the number of the one GR promotion its sell-out dates name. Once, whole or absent with its mark
// (table `assestamenti`) and the own columns it adds (colonneProprie); a start after it takes no
// write lock.
void testateDiPrima(Database &db);
// The columns and indexes by which `fogli_importati` finds a run's readings, on a table made
// before them; the rows that kept a reading file's keys in their digest get them; with the column
// `identita_allora`, the runs that kept neither their lines' identities nor their articles get those
// of their order's lines as they are then. Whole or absent, at every start (tabelleProprie runs it);
// a start with nothing to do takes no write lock.
void chiaviDeiFogli(Database &db);

// From here to aggiornaArchivio: the long upgrade of an older database (archiveupgrade.cpp).

// How far a long step went, in thousandths; told from the thread that runs the step, or from one
// beside it while the step waits on a write that tells nothing.
using Avanzamento = std::function<void(int millesimi)>;

// The identity of each order and line (testa.identita, movimenti.identita), at every start: a
// database made before it gets the column, and every row without one (of such a database, of the
// old program's Access file, of any writer) gets one. Column, identities and the index of the rows
// without one go in one transaction: a stop or a failure leaves the database as it was, for the
// next start to do again. Through that index, which holds only rows without an identity, a start
// that finds none reads nothing else. On a large older database this takes seconds.
void identitaMancanti(Database &db, const Avanzamento &avanzamento = {});
// Whether identitaMancanti has work: a column, that index or an identity missing.
bool identitaDaFare(Database &db);

// Every barcode of the catalogue and of the order lines (codean.eanare, articolo.ea1art,
// movimenti.eanrig) in its one stored form (barcode.h), at every start: the rows some writer left
// otherwise (a database of the previous version, the old program's Access file) are put in it, and
// the index of such rows made, in one transaction; through that index a start that finds none reads
// nothing else.
void barcodeNellaChiave(Database &db, const Avanzamento &avanzamento = {});
// Whether barcodeNellaChiave has work: such a row, or that index missing.
bool barcodeDaFare(Database &db);

// Every index the base layout (data/schema.sql) names, read from it, made on a database made before
// it when its table has the columns the index reads (a unique one only when no key stands twice in
// its rows); those of the identities and the barcodes' stored form are identitaMancanti's and
// barcodeNellaChiave's. Returns the names of the indexes it
// created, in the layout's order. On a large older database this takes seconds: `avanzamento` is
// told as the building goes on.
QStringList indiciDelloSchema(Database &db, const Avanzamento &avanzamento = {});
// The names of those indexes the database lacks and can hold.
QStringList indiciMancanti(Database &db);

// The long upgrade of an older database, one bar for the whole: the identities, the barcodes' stored
// form, then the indexes of the base layout. archivioDaAggiornare says whether it has work; the start
// then runs it on a connection of its own while "Aggiornamento dell'archivio…" shows the bar
// (ui::runInBackground).
void aggiornaArchivio(Database &db, const Avanzamento &avanzamento = {});
bool archivioDaAggiornare(Database &db);

// The mark a start of this program leaves in a main database once it has settled it (SQLite's
// user_version, schema::versioneDati): without it the database was never opened by this program
// (the old program's, copied from its Access file), and what this program reads differently from
// the old one is settled once. A database this program makes has the mark from birth, so that
// its own orders, partly sent ones included, are never settled as the old program's.
bool primaApertura(Database &db);
void segnaAperto(Database &db);
// The mark taken away: the database holds the old program's data (the copy of its Access file).
void segnaDaAssestare(Database &db);

// The old program had no partly sent order: its sending sent every line of an order still to send
// and flagged them all, and flagged lines of an order still to send came of its "Riattivazione"
// (the header only), of "Crea Ordine" (lines copied from a sent order with their flag) and of
// "Sistema Ordini" (every line of every order), new lines added after any of them waiting beside
// them. Every order still to send with a flagged line gets every line back to send, so that it
// goes whole as the old program would have sent it. Run once, at the first opening, in the
// caller's transaction. The number of such orders.
int ordiniRiattivatiVecchi(Database &db);

} // namespace schemaupgrade
