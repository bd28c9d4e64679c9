/*
 * Stores an order's lines and decides whether an order may still take changes. The checks start
 * from the state text that statoOrdine reads: nonPrende turns it into a reason, rifiutoPer into a
 * full sentence, and richiedi into a thrown Refused. A write opens a transaction, checks the state
 * inside it where the order already exists, changes the lines, stores the header's totals, notes
 * the change and commits last, so lines and totals become visible together. Several reads share
 * statements kept with the connection, which is why each is reset before its function ends. Line
 * and LineWriter must agree on the column list, and lines read back are matched by column name.
 */
#include "orders/orderstore.h"

#include "database/barcode.h"
#include "database/ordinisql.h"
#include "orders/ordertotals.h"
#include "platform/db/database.h"
#include "platform/vb/dates.h"
#include "platform/vb/vb.h"

#include <array>
#include <iterator>
#include <QRandomGenerator>
#include <QSqlRecord>
#include <QStringList>
#include <type_traits>

// An order's lines: their numbers and identities, the rules of an order still to send, the one
// reader of its lines, and the writers of a new order, of lines after its last and of a line
// rewritten. The header is in orderstore_testata.cpp.
namespace orders {

namespace {

// The columns of movimenti in the order the line writer binds them.
constexpr const char *lineColumns[] = {
    "bannoc", "bnumer",   "bns",    "bdator", "articoli", "eanrig", "descrizione", "unitam", "imballo",
    "prezzo", "quantita", "colli",  "totrig", "iva",      "desgru", "codgru",      "dessot", "des50",
    "tipoff", "tipart",   "desfor", "note",   "bflag1",   "bflag2", "bflag3",      "sel",    "identita"};

// Builds the INSERT text once, at the first call, from lineColumns. The column names and the
// question marks come from the same list, so their counts cannot drift apart. A new column needs
// its name in the list and a bind at the same position in LineWriter::write.
const QString &lineInsertSql()
{
    static const QString sql = [] {
        QStringList names;
        for (const char *c : lineColumns)
            names << QLatin1String(c);
        // The two-argument arg() fills both places in one pass: the 27 names joined by commas,
        // then 27 question marks.
        return QStringLiteral("INSERT INTO movimenti (%1) VALUES (%2)")
            .arg(names.join(u','), QStringList(names.size(), QStringLiteral("?")).join(u','));
    }();
    return sql;
}

} // namespace

// Reads just the amounts and the identity, so the other fields of the returned Line, its key
// included, keep what lineFromRecord gives for absent columns. It serves to trade amounts in the
// totals, not to write the line back.
std::optional<Line> importiRiga(Database &db, qint32 anno, qint32 numero, qint32 bns)
{
    const auto r = db.first(QStringLiteral("SELECT totrig, iva, quantita, identita FROM movimenti WHERE "
                                           "bannoc = ? AND bnumer = ? AND bns = ?"),
                            {anno, numero, bns});
    if (!r)
        return std::nullopt;
    return lineFromRecord(*r);
}

qint64 nuovaIdentita()
{
    qint64 n = 0;
    // 0 means an unknown identity, so a drawn 0 is thrown away and drawn again. The shift drops
    // one of the 64 bits, which keeps the value within the positive range of qint64.
    while (n == 0)
        n = qint64(QRandomGenerator::global()->generate64() >> 1);
    return n;
}

// The writers here call it before their commit, inside the transaction, so that the note belongs
// to the write it describes.
void noteChange(Database &db, OrderChange change, qint32 anno, qint32 numero, qint32 daRiga)
{
    db.noteChange({int(change), anno, numero, daRiga});
}

QString dateText(const QDate &date)
{
    // Dates are stored as ISO text; a missing date is the date zero.
    return date.isValid() ? vb::toDbText(date) : vb::toDbText(vb::dateZero());
}

// Read at every line a window writes: prepared once.
qint32 ultimaRiga(Database &db, qint32 anno, qint32 numero)
{
    Statement &q =
        keptStatement(db, QStringLiteral("SELECT MAX(bns) FROM movimenti WHERE bannoc = ? AND bnumer = ?"));
    q.bind(0, anno);
    q.bind(1, numero);
    // MAX gives a row even when no line matches, holding NULL, so an order without lines does not
    // take the else branch.
    const qint32 ultima = q.step() ? qint32(q.integer(0)) : 0;
    // The statement outlives this call: the value is copied out first, then the reset ends the
    // read and leaves the statement ready for the next caller.
    q.reset();
    return ultima;
}

// The number is free only as long as nobody else adds a line: with lines up to 7 it gives 8, and
// it reserves nothing. A caller that writes under it must read it in the transaction of the write.
qint32 nextLine(Database &db, qint32 anno, qint32 numero)
{
    return ultimaRiga(db, anno, numero) + 1;
}

bool esisteRiga(Database &db, qint32 anno, qint32 numero, qint32 bns)
{
    // Asked as the quick entry confirms a line: prepared once.
    Statement &q = keptStatement(
        db, QStringLiteral("SELECT 1 FROM movimenti WHERE bannoc = ? AND bnumer = ? AND bns = ?"));
    q.bind(0, anno);
    q.bind(1, numero);
    q.bind(2, bns);
    // One step answers the question, since the query yields a row only when the line is there.
    const bool esiste = q.step();
    q.reset();
    return esiste;
}

qint64 numeroRighe(Database &db, qint32 anno, qint32 numero)
{
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM movimenti WHERE bannoc = ? AND bnumer = ?"),
                {anno, numero})
        .toLongLong();
}

std::optional<QString> statoOrdine(Database &db, qint32 anno, qint32 numero)
{
    // Read at every line a window writes: prepared once.
    Statement &q = keptStatement(db, QStringLiteral("SELECT fl3ts FROM testa WHERE anno = ? AND numero = ?"));
    q.bind(0, anno);
    q.bind(1, numero);
    // No row (the order has no header) stays distinct from a header whose state is an empty text:
    // the first gives nothing, the second an empty string.
    const std::optional<QString> stato = q.step() ? std::optional(q.text(0)) : std::nullopt;
    q.reset();
    return stato;
}

bool daInviare(const QString &stato)
{
    // Blanks around the state are ignored, so "I " still counts as to send; the comparison is
    // case-sensitive.
    return stato.trimmed() == QLatin1String("I");
}

bool daInviare(Database &db, qint32 anno, qint32 numero)
{
    const auto stato = statoOrdine(db, anno, numero);
    // An order without a header is not to send: a missing state gives false, not an error.
    return stato && daInviare(*stato);
}

QString descrizioneStato(Database &db, qint32 anno, qint32 numero)
{
    const auto stato = statoOrdine(db, anno, numero);
    if (!stato)
        return {};
    const QString s = stato->trimmed();
    if (s == QLatin1String("T"))
        return QStringLiteral("Trasmesso");
    if (s == QLatin1String("A"))
        return QStringLiteral("Annullato");
    // A state other than the three known ones is shown as it stands, trimmed.
    if (s != QLatin1String("I"))
        return s;
    // The lines are looked at only here, since a partial sending is told apart only while the
    // order is still to send.
    return inviatoInParte(db, anno, numero) ? QStringLiteral("Trasmesso in parte")
                                            : QStringLiteral("Da trasmettere");
}

// One flagged line is enough, hence LIMIT 1; it is therefore true also when every line went.
bool inviatoInParte(Database &db, qint32 anno, qint32 numero)
{
    return db
        .first(QStringLiteral("SELECT 1 FROM movimenti WHERE bannoc = ? AND bnumer = ? AND ") +
                   ordinisql::rigaInviata() + QStringLiteral(" LIMIT 1"),
               {anno, numero})
        .has_value();
}

// Differs from rifiuto in two ways: a missing order gives nothing here, where rifiuto says it no
// longer exists, and an order still to send is blocked as soon as one of its lines went. Such an
// order can still take new lines, but its customer, site and price list are fixed.
std::optional<QString> testataBloccata(Database &db, qint32 anno, qint32 numero, const QString &nonFatto)
{
    const auto stato = statoOrdine(db, anno, numero);
    if (!stato)
        return std::nullopt;
    if (!daInviare(*stato))
        return rifiuto(db, anno, numero, nonFatto);
    if (inviatoInParte(db, anno, numero))
        return QStringLiteral("L'ordine %1/%2 è già stato inviato in parte: %3.")
            .arg(numero)
            .arg(anno)
            .arg(nonFatto);
    return std::nullopt;
}

// An empty optional means opposite things on the two sides: as the argument it says the order has
// no header, as the result it says the order accepts changes.
std::optional<QString> nonPrende(const std::optional<QString> &stato)
{
    if (!stato)
        return QStringLiteral("non esiste più");
    if (daInviare(*stato))
        return std::nullopt;
    const QString s = stato->trimmed();
    if (s == QLatin1String("T"))
        return QStringLiteral("è già stato trasmesso");
    if (s == QLatin1String("A"))
        return QStringLiteral("è stato annullato");
    return QStringLiteral("non è più da trasmettere");
}

std::optional<QString> nonPrende(Database &db, qint32 anno, qint32 numero)
{
    return nonPrende(statoOrdine(db, anno, numero));
}

namespace {
// Works on a state already read, so a caller that has it, such as appendLines, needs no second
// query. With order 12 of 2024 in state "T" and "nessuna riga aggiunta" it gives "L'ordine 12/2024
// è già stato trasmesso: nessuna riga aggiunta."
std::optional<QString> rifiutoPer(const std::optional<QString> &stato, qint32 anno, qint32 numero,
                                  const QString &nonFatto)
{
    const std::optional<QString> perche = nonPrende(stato);
    if (!perche)
        return std::nullopt;
    // The last two texts go in with one arg() call, so a percent sign followed by a digit in the
    // reason is not taken for a place to fill.
    return QStringLiteral("L'ordine %1/%2 %3: %4.").arg(numero).arg(anno).arg(*perche, nonFatto);
}

// Called inside a write's transaction: the exception leaves before the commit is reached.
void richiedi(const std::optional<QString> &stato, qint32 anno, qint32 numero, const QString &nonFatto)
{
    if (const auto motivo = rifiutoPer(stato, anno, numero, nonFatto))
        throw Refused(motivo->toStdString());
}
} // namespace

std::optional<QString> rifiuto(Database &db, qint32 anno, qint32 numero, const QString &nonFatto)
{
    return rifiutoPer(statoOrdine(db, anno, numero), anno, numero, nonFatto);
}

void richiediDaInviare(Database &db, qint32 anno, qint32 numero, const QString &nonFatto)
{
    richiedi(statoOrdine(db, anno, numero), anno, numero, nonFatto);
}

Line lineFromRecord(const QSqlRecord &r)
{
    // Fields are looked up by name; a name the record does not have gives an invalid QVariant,
    // which converts to 0 or an empty text. That lets one function serve both SELECT * and the
    // four columns of importiRiga.
    auto v = [&r](const char *name) { return r.value(QLatin1String(name)); };
    Line l;
    l.bannoc = v("bannoc").toInt();
    l.bnumer = v("bnumer").toInt();
    // QVariant has no 16-bit conversion, so the number is read as int and narrowed; it fits as
    // long as line numbers stay within righeMassime.
    l.bns = qint16(v("bns").toInt());
    // A date text that cannot be read becomes an invalid QDate, which dateText would store as the
    // date zero.
    l.bdator = vb::fromDbText(v("bdator").toString()).value_or(QDateTime()).date();
    l.articoli = v("articoli").toInt();
    l.eanrig = v("eanrig").toString();
    l.descrizione = v("descrizione").toString();
    l.unitam = v("unitam").toString();
    l.imballo = v("imballo").toDouble();
    l.prezzo = Currency::fromDouble(v("prezzo").toDouble());
    l.quantita = v("quantita").toDouble();
    l.colli = v("colli").toDouble();
    l.totrig = Currency::fromDouble(v("totrig").toDouble());
    l.iva = v("iva").toInt();
    l.desgru = v("desgru").toString();
    l.codgru = v("codgru").toInt();
    l.dessot = v("dessot").toString();
    l.des50 = v("des50").toString();
    l.tipoff = v("tipoff").toString();
    l.tipart = v("tipart").toString();
    l.desfor = v("desfor").toString();
    l.note = v("note").toString();
    l.bflag1 = v("bflag1").toDouble();
    l.bflag2 = v("bflag2").toDouble();
    l.bflag3 = v("bflag3").toInt() != 0;
    l.sel = v("sel").toString();
    l.identita = v("identita").toLongLong();
    return l;
}

// The draft is changed in place: its header receives the number, and each line its key, total and
// identity. Totals the creator put on the lines are replaced by those of totaleDellaRiga.
qint32 writeOrder(Database &db, OrderDraft &draft, const std::function<void()> &perLine)
{
    // Line numbers are 16 bits: past the bound they would wrap.
    if (qint64(draft.lines.size()) > righeMassime)
        throw Refused(QStringLiteral("Un ordine non può avere più di %1 righe (ne sono state lette %2): "
                                     "nessun ordine scritto.")
                          .arg(righeMassime)
                          .arg(draft.lines.size())
                          .toStdString());
    Transaction tx(db);
    // The header goes first because it may change draft.header.numero (0, or a number taken
    // meanwhile); the lines below copy the number from there.
    insertHeader(db, draft.header);
    LineWriter writer(db);
    // The header's totals are those of its lines from the start: no box, list or stop between the
    // import and the editor shows the order at 0,00.
    SommeRighe totali;
    qint16 bns = 0;
    for (Line &line : draft.lines) {
        line.bannoc = draft.header.anno;
        line.bnumer = draft.header.numero;
        line.bns = ++bns;
        line.bflag3 = false; // a new line has not gone anywhere
        // The total must be set before the line is written and before it is added to the sums, so
        // that the stored line and the header's totals count the same amount.
        line.totrig = totaleDellaRiga(line);
        line.identita = writer.write(line);
        totali.aggiungi(line);
        if (perLine)
            perLine();
    }
    // Stored once after the loop, in the same transaction as the lines, instead of at each line.
    registraTotali(db, draft.header.anno, draft.header.numero, totali);
    noteChange(db, OrderChange::Written, draft.header.anno, draft.header.numero);
    tx.commit();
    return draft.header.numero;
}

// The lines are taken by value because numbering them and giving them identities changes them; the
// caller gets the identities through `identita`.
qint32 appendLines(Database &db, qint32 anno, qint32 numero, std::vector<Line> lines,
                   const std::function<void()> &scriviTestata, std::vector<qint64> *identita)
{
    // Nothing to add returns before any check: the order's state is not read, no Refused is thrown
    // and scriviTestata is not called.
    if (lines.empty())
        return 0;
    Transaction tx(db);
    // The order's rules are read in the write's transaction: a sending that marked the order
    // meanwhile, or lines added by another window, are seen here.
    std::optional<QString> stato = statoOrdine(db, anno, numero);
    // The callback runs only when the header is missing, never to replace one. The state is then
    // read again, so the header just written passes the same check as an existing one; if it still
    // is not there, richiedi refuses.
    if (!stato && scriviTestata) {
        scriviTestata();
        stato = statoOrdine(db, anno, numero);
    }
    richiedi(stato, anno, numero, QStringLiteral("nessuna riga aggiunta"));
    // The header's totals follow by the amounts of the lines written, not by a new run.
    SommeRighe totali = somme(db, anno, numero);
    // accoda gives back the number of the first line added, and the lines carry their identities
    // afterwards. The same number tells the windows where the change begins.
    const qint32 prima = accoda(db, anno, numero, lines, totali);
    registraTotali(db, anno, numero, totali);
    noteChange(db, OrderChange::Lines, anno, numero, prima);
    tx.commit();
    // Filled only after the commit, so a failed write leaves the caller's vector as it was.
    // Identities are appended to what the vector already holds.
    if (identita)
        for (const Line &l : lines)
            identita->push_back(l.identita);
    return prima + qint32(lines.size()) - 1;
}

// The LEFT JOIN keeps a line whose header is missing, so its own flag still decides.
std::optional<QString> rigaInviata(Database &db, qint32 anno, qint32 numero, qint32 bns,
                                   const QString &nonFatto)
{
    // Flagged by the sending, or in an order sent whole.
    const QVariant flag = db.scalar(
        QStringLiteral("SELECT %1 OR %2 = 'T' FROM movimenti m LEFT JOIN testa t ON t.anno = m.bannoc AND "
                       "t.numero = m.bnumer WHERE m.bannoc = ? AND m.bnumer = ? AND m.bns = ?")
            .arg(ordinisql::rigaInviata(QStringLiteral("m")), ordinisql::stato(QStringLiteral("t"))),
        {anno, numero, bns});
    // An invalid value means the line is not there, which is answered like a line that waits:
    // nothing. A caller that must tell the two apart has to look for the line itself, as rewrite
    // does first.
    if (!flag.isValid() || flag.toInt() == 0)
        return std::nullopt;
    return QStringLiteral("La riga %1 dell'ordine %2/%3 è già stata inviata: %4.")
        .arg(bns)
        .arg(numero)
        .arg(anno)
        .arg(nonFatto);
}

// SELECT * works with lineFromRecord whatever the order of the table's columns, since it reads
// them by name.
std::optional<Line> rigaIntera(Database &db, qint32 anno, qint32 numero, qint32 bns)
{
    const auto r =
        db.first(QStringLiteral("SELECT * FROM movimenti WHERE bannoc = ? AND bnumer = ? AND bns = ?"),
                 {anno, numero, bns});
    return r ? std::optional(lineFromRecord(*r)) : std::nullopt;
}

namespace {

// The one reader of an order's lines: what a sending compares, and for a merge (RigaDaUnire) what
// it reads besides.
template <typename Riga> std::vector<Riga> leggiRighe(Database &db, qint32 anno, qint32 numero)
{
    // The row type picks the query: the merge reads five columns more. The two SQL texts differ,
    // so each type asks for its own kept statement.
    constexpr bool unione = std::is_same_v<Riga, RigaDaUnire>;
    Statement &q = keptStatement(
        db, QStringLiteral("SELECT bns, identita, %1 AS inviata, articoli, quantita, prezzo%2 FROM movimenti "
                           "WHERE bannoc = ? AND bnumer = ? ORDER BY bns")
                .arg(ordinisql::rigaInviata(),
                     unione ? QStringLiteral(", eanrig, unitam, imballo, colli, totrig") : QString()));
    q.bind(0, anno);
    q.bind(1, numero);
    std::vector<Riga> righe;
    // A NULL number reads as 0.
    const auto numero0 = [&q](int c) { return q.number(c).value_or(0.0); };
    try {
        const auto c = [&q](const char *campo) { return q.column(campo); };
        // Column positions are looked up once before the loop rather than by name at every row.
        const int bns = c("bns"), identita = c("identita"), inviata = c("inviata"), articoli = c("articoli"),
                  quantita = c("quantita"), prezzo = c("prezzo");
        std::array<int, 5> unisce{}; // what a merge reads besides
        // These names exist only in the merge query, and the fields only in RigaDaUnire, so both
        // this lookup and the assignments below are compiled for that type alone. The order of the
        // five here must match the indexes 0 to 4 used in the loop.
        if constexpr (unione)
            unisce = {c("eanrig"), c("unitam"), c("imballo"), c("colli"), c("totrig")};
        while (q.step()) {
            Riga &r = righe.emplace_back();
            r.bns = qint32(q.integer(bns));
            r.identita = q.integer(identita);
            r.inviata = q.integer(inviata) != 0;
            r.articoli = qint32(q.integer(articoli));
            r.quantita = numero0(quantita);
            r.prezzo = numero0(prezzo);
            if constexpr (unione) {
                r.eanrig = q.text(unisce[0]);
                r.unitam = q.text(unisce[1]);
                r.imballo = numero0(unisce[2]);
                r.colli = numero0(unisce[3]);
                r.totrig = numero0(unisce[4]);
            }
        }
    } catch (...) {
        // The statement stays with the connection after an exception, so it is reset on this path
        // too before the error goes on.
        q.reset();
        throw;
    }
    q.reset();
    return righe;
}

} // namespace

std::vector<RigaSalvata> righeSalvate(Database &db, qint32 anno, qint32 numero)
{
    return leggiRighe<RigaSalvata>(db, anno, numero);
}

std::vector<RigaDaUnire> righeDaUnire(Database &db, qint32 anno, qint32 numero)
{
    return leggiRighe<RigaDaUnire>(db, anno, numero);
}

// The VAT rate is among the fields not read and stays 0 here. The result suits rewriteQuantity,
// which leaves the stored rate alone, but not rewriteEntry, which would write that 0 and the empty
// texts over the line.
Line RigaDaUnire::riga(const OrderKey &ordine) const
{
    Line l;
    l.bannoc = ordine.anno;
    l.bnumer = ordine.numero;
    l.bns = qint16(bns);
    l.articoli = articoli;
    l.eanrig = eanrig;
    l.unitam = unitam;
    l.imballo = imballo;
    l.prezzo = Currency::fromDouble(prezzo);
    l.quantita = quantita;
    l.colli = colli;
    l.totrig = Currency::fromDouble(totrig);
    l.bflag3 = inviata;
    l.identita = identita;
    return l;
}

namespace {

// What rewrite does with a line that already went. In both cases the order itself must still be to
// send.
enum class Riscrittura
{
    Riga,     // the line replaced: refused on a line already sent
    Quantita, // a quantity merged into the line: on a line already sent, a new line
};

// Rewrites fields of a stored line; the header's totals trade its old amounts (VAT rate, total,
// quantity) for those it has after the rewrite. The identity of the line that holds the rewrite (a
// line already sent: the new line of what it gained); nothing when the line is not there.
std::optional<qint64> rewrite(Database &db, const Line &l, const QVariantMap &values, bool withVat,
                              Riscrittura come)
{
    Transaction tx(db);
    // The old amounts are read inside the transaction, before any change: they are what the totals
    // must give back, and their absence shows that the line is gone.
    const auto before = importiRiga(db, l.bannoc, l.bnumer, l.bns);
    if (!before) {
        tx.commit();
        return std::nullopt;
    }
    // A sending that marked the order meanwhile is seen here, as by appendLines.
    const QString nonCambiata = QStringLiteral("la riga %1 non è stata cambiata").arg(l.bns);
    // The order's refusal does not name the line, so the text passed here does; the one from
    // rigaInviata already names it and needs only the ending.
    richiediDaInviare(db, l.bannoc, l.bnumer, nonCambiata);
    if (const auto inviata =
            rigaInviata(db, l.bannoc, l.bnumer, l.bns, QStringLiteral("non è stata cambiata"))) {
        if (come == Riscrittura::Riga)
            throw Refused(inviata->toStdString());
        // A line already sent stays as it went: what it gained waits as a new line.
        std::map<qint32, qint64> aggiunte;
        // With no `andata`, the amounts now stored count as what went, and `l` is the whole line.
        // If 10 went and `l` holds 15, line `l.bns` keeps 10 and a new line takes 5. dividiRighe
        // also sees to the totals, so the trade below is skipped.
        dividiRighe(db, l.bannoc, l.bnumer, {{l.bns, std::nullopt, l}}, &aggiunte);
        tx.commit();
        // No entry for this line means that nothing was gained and no line added, so the sent line
        // itself is the answer.
        return aggiunte.count(l.bns) ? aggiunte.at(l.bns) : before->identita;
    }
    // Taken before the update, while the sums still contain the line's old amounts that togli
    // removes below.
    SommeRighe totali = somme(db, l.bannoc, l.bnumer);
    db.update(QStringLiteral("movimenti"), values, QStringLiteral("bannoc = ? AND bnumer = ? AND bns = ?"),
              {l.bannoc, l.bnumer, l.bns});
    Line after = *before;
    after.quantita = l.quantita;
    after.totrig = l.totrig;
    // When the rewrite does not store a VAT rate, the amounts must stay under the stored one. A
    // line from RigaDaUnire::riga has rate 0: using it would move the total of a line stored at 22
    // into the sums of rate 0.
    if (withVat)
        after.iva = l.iva;
    totali.togli(*before);
    totali.aggiungi(after);
    registraTotali(db, l.bannoc, l.bnumer, totali);
    noteChange(db, OrderChange::Lines, l.bannoc, l.bnumer, l.bns);
    tx.commit();
    return before->identita;
}

} // namespace

// The columns left out of the map (desfor, the three flags, sel, identita) keep their stored
// values. The barcode passes through barcode::chiave as in LineWriter::write, so a rewritten line
// holds it in the same form as a new one.
bool rewriteEntry(Database &db, const Line &l)
{
    return rewrite(db, l,
                   {
                       {QStringLiteral("bdator"), dateText(l.bdator)},
                       {QStringLiteral("articoli"), l.articoli},
                       {QStringLiteral("unitam"), l.unitam},
                       {QStringLiteral("imballo"), l.imballo},
                       {QStringLiteral("prezzo"), l.prezzo.toDouble()},
                       {QStringLiteral("quantita"), l.quantita},
                       {QStringLiteral("colli"), l.colli},
                       {QStringLiteral("totrig"), l.totrig.toDouble()},
                       {QStringLiteral("descrizione"), l.descrizione},
                       {QStringLiteral("iva"), l.iva},
                       {QStringLiteral("eanrig"), barcode::chiave(l.eanrig)},
                       {QStringLiteral("note"), l.note},
                       {QStringLiteral("tipoff"), l.tipoff},
                       {QStringLiteral("tipart"), l.tipart},
                       {QStringLiteral("desgru"), l.desgru},
                       {QStringLiteral("codgru"), l.codgru},
                       {QStringLiteral("dessot"), l.dessot},
                       {QStringLiteral("des50"), l.des50},
                   },
                   true, Riscrittura::Riga)
        .has_value();
}

// The values in `l` are the new whole amounts, not what is added: for 10 pieces plus 5 it must
// carry 15, with pieces and total to match.
std::optional<qint64> rewriteQuantity(Database &db, const Line &l)
{
    return rewrite(db, l,
                   {
                       {QStringLiteral("quantita"), l.quantita},
                       {QStringLiteral("colli"), l.colli},
                       {QStringLiteral("totrig"), l.totrig.toDouble()},
                   },
                   false, Riscrittura::Quantita);
}

// Both members refer to objects kept with the connection, so writers on the same Database share
// the statement and the last date, and none may outlive it.
LineWriter::LineWriter(Database &db)
    : m_insert(keptStatement(db, lineInsertSql())), m_date(db.kept<LastDate>())
{}

qint64 LineWriter::write(const Line &l)
{
    // The check for a null text covers the first use: a fresh QDate equals an invalid bdator, and
    // comparing the dates alone would bind the text before it was ever made.
    if (l.bdator != m_date.date || m_date.text.isNull()) {
        m_date.date = l.bdator;
        m_date.text = dateText(l.bdator);
    }
    // The binds follow lineColumns position by position; swapping two of them would put values
    // into the wrong columns without an error here.
    int i = 0;
    m_insert.bind(i++, l.bannoc);
    m_insert.bind(i++, l.bnumer);
    m_insert.bind(i++, int(l.bns));
    m_insert.bind(i++, m_date.text);
    m_insert.bind(i++, l.articoli);
    m_insert.bind(i++, barcode::chiave(l.eanrig));
    m_insert.bind(i++, l.descrizione);
    m_insert.bind(i++, l.unitam);
    m_insert.bind(i++, l.imballo);
    m_insert.bind(i++, l.prezzo.toDouble());
    m_insert.bind(i++, l.quantita);
    m_insert.bind(i++, l.colli);
    m_insert.bind(i++, l.totrig.toDouble());
    m_insert.bind(i++, l.iva);
    m_insert.bind(i++, l.desgru);
    m_insert.bind(i++, l.codgru);
    m_insert.bind(i++, l.dessot);
    m_insert.bind(i++, l.des50);
    m_insert.bind(i++, l.tipoff);
    m_insert.bind(i++, l.tipart);
    m_insert.bind(i++, l.desfor);
    m_insert.bind(i++, l.note);
    m_insert.bind(i++, l.bflag1);
    m_insert.bind(i++, l.bflag2);
    // The sent flag is written as the line holds it: a caller writing a line that has not gone
    // must clear it first, as writeOrder does.
    m_insert.bind(i++, l.bflag3 ? 1 : 0);
    m_insert.bind(i++, l.sel);
    // Every line written is a new one, also when it copies another (what a sent line gained).
    const qint64 identita = nuovaIdentita();
    m_insert.bind(i++, identita);
    // Checks, in debug builds, that there are as many binds as columns; it does not check their
    // order.
    Q_ASSERT(i == int(std::size(lineColumns)));
    m_insert.run();
    return identita;
}

} // namespace orders
