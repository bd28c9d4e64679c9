#pragma once

#include "core/orderkey.h"
#include "platform/db/statement.h"
#include "platform/vb/currency.h"

#include <functional>
#include <map>
#include <optional>
#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <stdexcept>
#include <vector>

class Database;
class QSqlRecord;

// The order store: every write of an order's header (testa) and lines (movimenti) lives here (this
// header, ordertotals.h and the orderstore*.cpp beside them), and each is told to the windows after
// its commit. A creator builds an OrderDraft (or the lines to add to an order) and hands it to
// writeOrder / appendLines, which number it and write it in one transaction.
namespace orders {

// A promotion by its year and number (locte.anno, locte.numero); numero 0: none.
struct ChiavePromozione
{
    qint32 anno = 0;
    qint32 numero = 0;
    bool operator==(const ChiavePromozione &) const = default;
    explicit operator bool() const { return numero != 0; }
};

inline size_t qHash(const ChiavePromozione &k, size_t seed = 0)
{
    return ::qHashMulti(seed, k.anno, k.numero);
}

struct Header
{
    qint32 anno = 0;
    qint32 numero = 0; // 0: allocate the next free number when writing
    QDate dataor;
    qint32 cliente = 1;
    QString dsccliente;
    // The site by its code only: the store writes its name (nomeSede).
    qint16 codsede = 0;
    QString codlis;
    QString fl1ts = QStringLiteral("1");
    QString fl2ts; // null: not written
    QString fl3ts = QStringLiteral("I");
    // A promotion's order: its kind and the promotion's days (null: not written), and the
    // promotion by its number (none: not written).
    QString ordine_tipo;
    QString data1;
    QString data2;
    ChiavePromozione promozione;
    // The client a client-layout workbook names on its rows, kept apart from the header's customer
    // and site, which every later write of the header rewrites (null: not written).
    QString cliente_nome;      // 45 characters
    QString cliente_indirizzo; // 10 characters
    // The order's identity, given by insertHeader (0: unknown, a row written before identities).
    qint64 identita = 0;
};

// One order line (a movimenti row). A null text is stored as NULL.

struct Line
{
    qint32 bannoc = 0;
    qint32 bnumer = 0;
    qint16 bns = 0;
    QDate bdator;
    qint32 articoli = 0;
    QString eanrig = QStringLiteral("0000000000000");
    QString descrizione;
    QString unitam;
    double imballo = 0;
    Currency prezzo;
    double quantita = 0;
    double colli = 0;
    Currency totrig; // by the creator's rule of orders/linetotal.h
    qint32 iva = 0;
    QString desgru;
    qint32 codgru = 0;
    QString dessot;
    QString des50;
    QString tipoff;
    QString tipart;
    QString desfor;
    QString note;
    double bflag1 = 0;
    double bflag2 = 0;
    bool bflag3 = false;
    QString sel;
    // The line's identity, given by the line writer to every line it writes (0: unknown).
    qint64 identita = 0;
};

// An order's own rule refused a write (the order sent, gone, or full); the text says which order
// and why, and nothing was written.
class Refused : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The most lines an order has: its line numbers are 16-bit.
constexpr qint32 righeMassime = 32767;

// Notes what the order store changed, told through the database's change listener once the write
// commits (the session's hand-over announces it to the windows). Lines written from `daRiga` on
// only; 0: any line.
void noteChange(Database &db, OrderChange change, qint32 anno, qint32 numero, qint32 daRiga = 0);

// A new identity of an order or line: 63 random bits, so that no deletion, copy or backup put back
// gives a later order or line the identity of one a sending carried. Drawn from the generator the
// system seeds once: asking the system at every line took a fifth of an import's writing.
qint64 nuovaIdentita();

// A date as the order tables store it: "YYYY-MM-DD 00:00:00" (the date zero when invalid).
QString dateText(const QDate &date);

// The year's highest order number; nothing when the year has no order.
std::optional<qint32> ultimoOrdine(Database &db, qint32 anno);
// The year's highest order number + 1 (1 for the first order of the year).
qint32 nextNumber(Database &db, qint32 anno);
// The date of the order's header as the windows show it (dd/mm/yyyy); empty without a header.
QString dataTestata(Database &db, qint32 anno, qint32 numero);

// The order's last line number, 0 without lines: the one "last line" of every window.
qint32 ultimaRiga(Database &db, qint32 anno, qint32 numero);
// The order's highest line number + 1 (1 for the first line).
qint32 nextLine(Database &db, qint32 anno, qint32 numero);
// The order has the line `bns`.
bool esisteRiga(Database &db, qint32 anno, qint32 numero, qint32 bns);
// How many lines the order has.
qint64 numeroRighe(Database &db, qint32 anno, qint32 numero);

// The kind of a promotion's order (Header::ordine_tipo) of its promotion's offer kind: "L"
// "VOLANTINO CASH", "V" "VUDU ZEZOZUDEV", else none. offertaDellOrdine reads it back ("L", "V" or
// none): the flyer an order's lines were ordered from, whatever offer their articles have now.
QString tipoOrdine(const QString &tipoOfferta);
QString offertaDellOrdine(const QString &ordineTipo);

// The one rule of a header's site name, applied by every write of a header (insertHeader, testata,
// scriviSede): the name of the site `codsede` of the customer `cliente` in the sites table, and
// where the table no longer holds that site the name of the shop's own site (customer 1, site 0),
// as the order file then goes under the shop's code; blank-padded to 35 characters.
QString nomeSede(Database &db, qint32 cliente, qint16 codsede);
// The row of the sites table that rule names: its name (blank-padded to 35 characters), its own
// customer code at the distributor and its address, each null where the row holds none; a
// document names a site by it. Nothing when the table holds neither that site nor the shop's own.
struct SedeNominata
{
    QString nome;
    QVariant codfat, indirizzo, cap, citta, provincia;
};
std::optional<SedeNominata> sedeNominata(Database &db, qint32 cliente, qint16 codsede);

// The order's state (fl3ts) as its header holds it; nothing without a header.
std::optional<QString> statoOrdine(Database &db, qint32 anno, qint32 numero);
// The order's header is there.
inline bool esisteOrdine(Database &db, qint32 anno, qint32 numero)
{
    return statoOrdine(db, anno, numero).has_value();
}
// The one rule of "still to send": only an order in state "I" takes, changes or loses lines.
bool daInviare(const QString &stato);
bool daInviare(Database &db, qint32 anno, qint32 numero);
// The order's state in words: "Da trasmettere", "Trasmesso in parte" (still to send, some of its
// lines already sent), "Trasmesso", "Annullato"; empty without a header.
QString descrizioneStato(Database &db, qint32 anno, qint32 numero);
// A line of the order went to the distributor (whatever the order's state).
bool inviatoInParte(Database &db, qint32 anno, qint32 numero);
// Why an order takes nothing more, as every box says it of its state: "è già stato trasmesso", "è
// stato annullato", "non è più da trasmettere" for another state, "non esiste più" without a header;
// nothing while it is still to send.
std::optional<QString> nonPrende(const std::optional<QString> &stato);
std::optional<QString> nonPrende(Database &db, qint32 anno, qint32 numero);
// Why a write into the order is refused (the order no longer to send, or gone), naming the order,
// its state (nonPrende) and what was not done (`nonFatto`: "nessuna riga aggiunta"); nothing while it is
// still to send.
std::optional<QString> rifiuto(Database &db, qint32 anno, qint32 numero, const QString &nonFatto);
// Throws Refused with that text unless the order is still to send.
void richiediDaInviare(Database &db, qint32 anno, qint32 numero, const QString &nonFatto);
// The same rules spelled in SQL: database/ordinisql.h.

// Why the order's header (customer, site, price list) is not changed: it went to the distributor
// with the order, whole or in part (or the order is cancelled). Nothing while the header may change
// or when there is none.
std::optional<QString> testataBloccata(Database &db, qint32 anno, qint32 numero, const QString &nonFatto);

// The line of a movimenti row read with its column names (SELECT * or any of the columns); a
// missing or null field reads as empty or 0.
Line lineFromRecord(const QSqlRecord &record);
// The stored line with every field; nothing when it is not there.
std::optional<Line> rigaIntera(Database &db, qint32 anno, qint32 numero, qint32 bns);

// What a sending compares of a stored order: its header and, of each line, what an order file
// carries, whether it went, and its identity; what a merge into the order reads of each line
// besides: its barcode, unit, pack, pieces and total.
struct TestataSalvata
{
    QString stato; // fl3ts
    qint16 codsede = 0;
    qint64 identita = 0;
    // What the editor shows and takes of it.
    qint32 cliente = 0;
    QString dsccliente;
    QString dscsede;
    QString codlis;
    QString merce; // fl1ts
    // A promotion's order: its kind, and the promotion it was made from (none for an order written
    // before the number was kept).
    QString ordine_tipo;
    ChiavePromozione promozione;
    // What a re-order copies besides.
    QString fl2ts;
    QString cliente_nome; // null: the header names no client of a workbook
    QString cliente_indirizzo;
};
struct RigaSalvata
{
    qint32 bns = 0;
    qint64 identita = 0;
    bool inviata = false; // flagged as sent
    qint32 articoli = 0;
    double quantita = 0;
    double prezzo = 0;
};
// What a merge into the order reads of a line besides.
struct RigaDaUnire : RigaSalvata
{
    QString eanrig;
    QString unitam;
    double imballo = 0;
    double colli = 0;
    double totrig = 0;

    // The line of the order `ordine` with these fields, as a merge rewrites it (rewriteQuantity,
    // unisciRighe); the fields not read stay empty.
    Line riga(const OrderKey &ordine) const;
};
// The order's header; nothing when it is not there.
std::optional<TestataSalvata> testataSalvata(Database &db, qint32 anno, qint32 numero);
// The order's lines by line number, read in one statement by the one reader of an order's lines
// for every area: what a sending compares (it reads no more: it reads every line it carried), and
// what the appends of readings and workbooks merge into.
std::vector<RigaSalvata> righeSalvate(Database &db, qint32 anno, qint32 numero);
std::vector<RigaDaUnire> righeDaUnire(Database &db, qint32 anno, qint32 numero);

// A new order as its creator built it: the header and its lines in order.
struct OrderDraft
{
    Header header;
    std::vector<Line> lines;
};

// Writes a new order in one transaction: the header under header.numero, or the year's next free
// number when that is 0 or taken by then (header.numero then holds the number written), and the
// lines numbered 1, 2, ... under it, the header's totals those of the lines; each line of the draft
// gets the number and identity it was written under. perLine is called after each line written.
// Returns the number; throws DbError (nothing written) on failure, Refused for more than
// righeMassime lines.
qint32 writeOrder(Database &db, OrderDraft &draft, const std::function<void()> &perLine = {});

// Adds lines to an existing order in one transaction, under its next free line numbers whoever
// added lines meanwhile; the header's totals take the lines' amounts. Only an order still to send
// takes lines, and only up to righeMassime: otherwise throws Refused, writing nothing. An order
// without a header is refused too, unless `scriviTestata` is given: it is called in the
// transaction to write the header first. Returns the number of the last line written (0 when none);
// `identita`, when given, receives the identity each line was written under, in their order.
qint32 appendLines(Database &db, qint32 anno, qint32 numero, std::vector<Line> lines,
                   const std::function<void()> &scriviTestata = {}, std::vector<qint64> *identita = nullptr);

// The amounts of a stored line that its order's totals count (totrig, iva, quantita); nothing
// when the line is not there.
std::optional<Line> importiRiga(Database &db, qint32 anno, qint32 numero, qint32 bns);

// Rewrites what quick entry sets of an existing line (bdator, article, unit, pack, price,
// quantity, pieces, total, description, VAT, barcode, note, the catalogue's fields tipoff,
// tipart, desgru, codgru, dessot, des50); the rest of the line stays, and the
// header's totals trade the line's old amounts for its new ones. False when the line is not there;
// Refused, changing nothing, when the order is no longer to send or the line was already sent.
bool rewriteEntry(Database &db, const Line &line);

// Rewrites the quantity, pieces and total of an existing line (a reading or row merged into it);
// the rest of the line stays, the header's totals follow. A line already sent stays as it went:
// the quantity added goes as a new line (a smaller one is refused). The identity of the line that
// holds what was added (the line's own, or the new line's); nothing when the line is not there;
// Refused, changing nothing, when the order is no longer to send.
std::optional<qint64> rewriteQuantity(Database &db, const Line &line);

// A reading a transfer had cut, whose short form went into a line: the order's line of that
// identity takes `aggiunta` more of its unit (the rest of the reading), its pieces and total with it,
// by rewriteQuantity's rule (a line already sent keeps what went, the rest waits as a new line). The
// identity of the line that holds the rest; nothing when the order has no line of that identity;
// Refused, changing nothing, when the order is no longer to send.
std::optional<qint64> completaRiga(Database &db, qint32 anno, qint32 numero, qint64 identita,
                                   double aggiunta);
// The short form a cut left of a reading given back from its line (it named another code than the
// whole reading): the line takes `breve` less of its unit, and a line left with nothing is deleted.
// False when the order has no line of that identity; Refused, changing nothing, when the order is
// no longer to send or the line went.
bool togliLettura(Database &db, qint32 anno, qint32 numero, qint64 identita, double breve);

// A line split into what went to the distributor and what waits: `andata`, the quantity, pieces
// and total that went (nothing: those the line holds, as a line already sent holds them);
// `intera`, those of the whole line as it stands now.
struct Divisione
{
    qint32 bns = 0;
    std::optional<Line> andata;
    Line intera;
};

// The one rule of a line that went: it is never changed, and what it gained waits as a new line.
// Splits lines of an order in one transaction: each keeps the amounts that went (rewritten to
// them when it holds others; a line already sent is never rewritten), and what the whole line
// holds beyond them, a larger quantity, follows the order's last line as the line's copy with the
// difference, not sent. A whole no larger adds nothing; smaller than what a line already holds
// as sent (`andata` nothing), it is refused. Only an order still to send, and only lines that are
// there: otherwise throws Refused, writing nothing. The header's totals follow. Returns the
// number of the last line added (0 when none); `aggiunte`, when given, receives the identity of the
// line each split line's rest went into, by the split line's number.
qint32 dividiRighe(Database &db, qint32 anno, qint32 numero, const std::vector<Divisione> &divisioni,
                   std::map<qint32, qint64> *aggiunte = nullptr);

// Merges readings or rows into an existing order in one transaction: the lines `cambiate` (by their
// bns) take their new quantity, pieces and total, the lines `nuove` follow the order's last line,
// and the header's totals are stored once. A line already sent is split by dividiRighe. Only an order still
// to send takes it, and only up to righeMassime lines: otherwise throws Refused, writing nothing. perLine is
// called after each line rewritten or added. Returns the number of the last line written (0 when no line was
// added) and the identities the lines were written under.
struct Unione
{
    qint32 ultima = 0;
    std::vector<qint64> nuove; // of each new line, in their order
    // Of the line that holds what a line already sent gained, by the sent line's number: the others
    // keep their own.
    std::map<qint32, qint64> divise;
};
Unione unisciRighe(Database &db, qint32 anno, qint32 numero, const std::vector<Line> &cambiate,
                   std::vector<Line> nuove, const std::function<void()> &perLine = {});

// Writes a new header as given, its site's name by nomeSede: the number allocation of writeOrder;
// the windows are told after the commit. Throws DbError on failure.
void insertHeader(Database &db, Header &header);

// Writes new lines (bannoc, bnumer, bns as given) through one prepared statement.
class LineWriter
{
public:
    explicit LineWriter(Database &db);
    // The identity the line was written under, a new one. Throws DbError on failure.
    qint64 write(const Line &line);

private:
    // The last line's date and its text, kept with the connection: one conversion per day, not
    // per line.
    struct LastDate
    {
        QDate date;
        QString text;
    };

    Statement &m_insert; // prepared once per connection
    LastDate &m_date;
};

// A line already sent (flagged by a sending, or of an order sent whole): why it is not changed, naming the
// line and what was not done; nothing when it waits to be sent, or is not there.
std::optional<QString> rigaInviata(Database &db, qint32 anno, qint32 numero, qint32 bns,
                                   const QString &nonFatto);

// Line changes of the editor's grid; each returns the stored line total, or nothing when the line
// is not in the order. A line already sent is not changed, nor a quantity that is not a whole
// number the order record carries (quantitaIntera): Refused, with the reason.
std::optional<Currency> cambiaUnita(Database &db, qint32 anno, qint32 numero, qint32 bns,
                                    const QString &unit);
std::optional<Currency> cambiaQuantita(Database &db, qint32 anno, qint32 numero, qint32 bns,
                                       const QString &typed);

// Orders of one year, from `dal` to `al` (one order: the same number twice).
struct IntervalloOrdini
{
    qint32 anno = 0;
    qint32 dal = 0;
    qint32 al = 0;
};

// Headers and lines of a range.
struct ConteggioOrdini
{
    int testate = 0;
    int righe = 0;
    bool vuoto() const { return testate == 0 && righe == 0; }
};

// The deletions: each takes, in one transaction, the lines, the headers, what points at them (a
// workbook's digest) and tells the windows after the commit.
// "Elimina Ordine": the whole order, refused (Refused, nothing deleted) when it was sent or
// cancelled meanwhile, or when a line of it went (its other lines are deleted one by one).
void eliminaOrdine(Database &db, qint32 anno, qint32 numero);
// Why eliminaOrdine would refuse the order, in its words; empty when it would not. Asked before the
// clerk is asked to delete.
QString rifiutoEliminazione(Database &db, qint32 anno, qint32 numero);
// An order left without lines: its header, only while it has no line. True when it was deleted.
bool eliminaTestataVuota(Database &db, qint32 anno, qint32 numero);
// Every order of the range, whatever its state, but none while an order of it still to send has a
// line that went: Refused, naming those orders, nothing deleted. Throws DbError (nothing deleted)
// on failure.
ConteggioOrdini cancellaIntervallo(Database &db, const IntervalloOrdini &intervallo);
// Headers and lines of the range, as they stand: what cancellaIntervallo would delete.
ConteggioOrdini contaIntervallo(Database &db, const IntervalloOrdini &intervallo);
// Why cancellaIntervallo would refuse the range (its orders sent in part, named); empty when it
// would not. Asked before the clerk is asked to delete.
QString rifiutoIntervallo(Database &db, const IntervalloOrdini &intervallo);
// At start, when no window holds an order: every order still to send that has no line. The
// number of orders deleted.
int eliminaOrdiniVuoti(Database &db);

// The site of an existing order (the editor's choice), its name by nomeSede. False when the order
// has no header; Refused, changing nothing, when its header went to the distributor
// (testataBloccata).
bool scriviSede(Database &db, qint32 anno, qint32 numero, qint16 codsede);

// The verbs below move an order between the states its header and lines stand in, as the table of
// orders/transizioni.h declares: which verb moves which, from which states, and why it refuses.

// The sending mark of an order still to send, toggled and saved ("X" or an empty text). The new
// mark, or nothing when the order is not to send or does not exist.
std::optional<QString> cambiaSelezione(Database &db, qint32 anno, qint32 numero);

// "Riattivazione": an order sent or cancelled back to send, in one transaction, with every line of
// it: it goes whole again; its mark and totals stay. False when it does not exist. Any other order
// (still to send, partly sent) changes nothing: Refused says why.
bool riattiva(Database &db, qint32 anno, qint32 numero);

// What a sending did to one order, as the store records it: the lines that went, the lines of the
// order that wait, and whether the order is now sent.
struct EsitoInvio
{
    int andate = 0;
    int inAttesa = 0;
    bool inviato = false;
};

// Records in the sending's transaction (std::logic_error outside one) what a sending did to one
// order: the lines it carried (`andate`) went and are flagged (with `perCopia` also marked "X" for
// the mail's copy); when any went, the order's lines that still wait are marked `segnoAttesa`. An
// order none of whose lines waits any more is closed as sent (chiudiSeInviato). `flaggate`, when
// given, hears now and then how many carried lines were flagged, between statements.
EsitoInvio registraInvio(Database &db, qint32 anno, qint32 numero, const QList<qint32> &andate, bool perCopia,
                         const QString &segnoAttesa, const std::function<void(qsizetype)> &flaggate = {});
// The one closing of an order, wherever its last waiting line goes (a sending, a deletion): an
// order still to send that has lines, none of which waits, is sent ("T", not chosen any more). True
// when it closed. In the caller's transaction.
bool chiudiSeInviato(Database &db, qint32 anno, qint32 numero);
// The lines of a mail's copy that is on the site, each by its order and line number: their copy mark
// goes (a line marked since for another copy is one of these only by its number). In the caller's
// transaction.
void segnaCopiate(Database &db, const QList<std::pair<OrderKey, qint32>> &righe);

// "Sistema Ordini": the lines of every order no longer to send count as sent, so that no line of
// theirs counts as on order; an order still to send keeps its lines waiting (it would never go).
struct SistemaOrdini
{
    int righeSegnate = 0;
    int ordiniLasciati = 0; // orders still to send, their lines left waiting
    int righeLasciate = 0;
};
SistemaOrdini sistemaOrdini(Database &db);

} // namespace orders
