#pragma once

#include "database/fogliimportati.h"

#include <functional>
#include <optional>
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

class Database;

namespace orders::corse {
struct Coppia;
class Tenuta;
} // namespace orders::corse

// The inputs that went into orders (reading files, workbooks), known by their readings (or rows):
// the code and quantity of each, in order. Each run is kept beside every order it wrote, with the
// identity of the line each reading went into, and goes with the order; an input whose readings
// are an earlier run's is asked about before it is taken.
namespace orders {

// Records, in the import's transaction, the run beside an order it wrote: which of its readings
// went into that order, and into which line. A run without readings leaves nothing. A write of the
// order store's.
void registraAcquisizione(Database &db, const fogliimportati::Acquisizione &run, qint32 anno, qint32 numero,
                          const QString &file, const QDateTime &quando);

// An order (still there) into which an input went.
struct FoglioImportato
{
    qint32 anno = 0;
    qint32 numero = 0;
    QString quando; // dd/mm/yyyy hh:mm
};

// An order that holds readings of the input. Each reading is counted once: in the last order that
// holds it whole, else in the last that holds it in part, else in the last that may hold it.
struct OrdineDelFile
{
    FoglioImportato ordine;
    int letture = 0; // the input's readings counted in it
    // Of those, the ones it holds perhaps only in part (`GiaAcquisito::forseInParte`).
    int forseInParte = 0;
    // Those it may hold: its run, of an earlier version, kept no line of them and the order lost
    // lines since.
    int forse = 0;
    // It holds readings of the input, each counted in a later order.
    bool anche = false;
    // The input, one reading cut inside its record, may be the start of one of its readings.
    bool inizio = false;
    // Known by the digest of the same bytes (a row of an older version): how many it holds is unknown.
    bool stessiByte = false;
};

// A reading of the input of which an earlier run took only the short form a transfer cut left,
// into a line its order still holds.
struct DaCompletare
{
    size_t lettura = 0; // the input's
    FoglioImportato ordine;
    qint64 riga = 0;      // the identity of the line the short form went into
    double breve = 0;     // what the short form gave that line
    QString scritta;      // the short form as written
    qint32 articolo = 0;  // that line's article
    bool inviata = false; // that line went to the distributor
    // The form tells that the short form is the whole but for its quantity (the keys as the road
    // read them): it names the same code.
    bool soloQuantita = false;
};

// The short form a run that kept neither its line nor its quantity took of the input's reading
// (`coppia`), as its order holds it (`tenuta`): the line of the article it went into and what it gave
// it; `nominato`, the article the input's reading names now, asked only where the run kept none.
// Nothing where the order's lines do not tell: the reading is perhaps only in part.
using BreveDiPrima = std::function<std::optional<DaCompletare>(
    const corse::Coppia &coppia, const corse::Tenuta &tenuta, const std::function<qint32()> &nominato)>;

// The hook of a form whose keys are the readings as a road read them: the quantity that road read
// of the short form `key` of the input's reading i (nothing: not one of its short forms) gives the
// line, the order's last of the article that holds that much (one still to send before one that went).
BreveDiPrima breveLetta(std::function<std::optional<double>(size_t i, quint64 key)> quantita);

// An input's readings in one form of keys (the runs of its kind keep them so), and what the form
// tells of a reading a transfer cut.
struct Forma
{
    QString tipo;
    std::vector<quint64> chiavi;
    // The keys of the short forms a transfer that cut the input's reading i may have left of it;
    // unset where the form tells none.
    std::function<std::vector<quint64>(size_t i)> tronche;
    // Each reading as written, where the form has it: an unended last reading of the input is the
    // short form of a run's reading whose text begins with it.
    std::vector<QString> testi;
    // The input is a workbook, never cut between its rows: a run is its rows only whole and at its
    // start, followed by more only when it has rows enough to be a file of its own.
    bool foglio = false;
    // Where the form's keys are the readings as a road read them (an earlier version's runs, which
    // kept no texts, nor the line or the quantity of a short form a cut left): what such a short form
    // of the input's reading gave, and which line of its order took it (breveDiPrima); and the keys
    // of the whole readings of which the input's reading i, cut, may be the short form (sorted; they
    // live as long as the form).
    BreveDiPrima breveDiPrima;
    std::function<const std::vector<quint64> &(size_t i)> intere;
    // Where the runs of the form's kind kept each reading as written but keyed it otherwise (an
    // earlier version's, by its text): the key of such a text in the form, as the input's readings
    // of the way `modo` key theirs (`modoDi(i)`: the way of the input's reading i). Such a run is
    // found by its first text and compared by its texts.
    std::function<int(size_t i)> modoDi;
    std::function<quint64(const QString &testo, int modo)> chiaveDelTesto;
    // The article the input's reading i names now (0: none, or unknown). A run of an earlier version
    // kept neither the identity nor the article of the line each reading went into: the order holds
    // such a reading only while it holds a line of its article.
    std::function<qint32(size_t i)> articolo;
};

// What of an input's readings already went into orders still there.
struct GiaAcquisito
{
    std::vector<OrdineDelFile> ordini; // the last first
    int letture = 0;                   // the input's
    // An earlier run's, in none of its orders (not found then, or its line deleted since), and those
    // in no earlier run: both untold (0) when the same bytes went into an order.
    int fuori = 0;
    int nuove = 0;
    // Whether an order still holds each of the input's readings (whole, or the short form a cut
    // left of it).
    std::vector<bool> tenute;
    // Whether an order may hold each of them (never one an order holds): an earlier version's run
    // kept nothing of its line, and the order lost lines since.
    std::vector<bool> incerte;
    std::vector<DaCompletare> daCompletare;
    // The input's readings an order holds perhaps only in part: an earlier version's run took a
    // short form of each, whose line or quantity it never kept, and the order's lines of its
    // article do not tell (none holds that much). Nothing is written for them but by the clerk's
    // "Sì".
    std::vector<size_t> forseInParte;
    // Whether the clerk is asked: some of them are, or may be, in an order.
    bool chiede() const;
};

// The earlier runs whose readings are the input's: the input holds all of a run's readings in
// their order followed by others or not (a terminal not cleared, a cut transfer done again whole),
// or its readings are all the first of a run's (a cut transfer after a whole one), or it holds all
// of a run's readings with no more others than the lines that run left to type again (a kept file
// mended). A run is found wherever it stands in the input, several runs joined in one input each
// on its own; but a run of fewer than three readings (or the part of one the input holds) only at
// the input's start: a reading or two among others are no transfer of their own. A workbook's rows
// (`Forma::foglio`) are an earlier workbook's only when they are all of them, or all of them
// followed by more where the earlier one has three rows or more: a clerk's list that begins with the
// rows of another is no file taken again, nor is one of its first rows alone. A run's last
// reading taken from an unended line (or by an earlier version, which kept nothing of it) matches
// the input's reading there when it is one of the short forms a cut leaves of it; and the input's
// last (`ultimaTronca`: taken from an unended line) matches a run's reading whose text begins with
// it (in a form without texts: one of the whole readings it may be cut from). A run is read in every
// form the input gives (`forme`: the keys of its kind, and those of the earlier versions');
// `digestOfBytes` gives the digest of the input's bytes, asked only when rows of an older version
// (kept by that digest) are there. A short form taken by a run that kept neither its line nor its
// quantity is completed by its article: the quantity its form tells, into the order's last line of
// that article that holds it; where none does, the reading is perhaps in part. Each earlier run is
// named with its order and how many of the input's readings it holds (OrdineDelFile: each reading
// counted once); a reading whose line, known by its identity, was deleted since is in that order no
// more, and a run that kept neither identities nor articles holds one perhaps (`incerte`) once its
// order lost lines (corse::Tenuta). Its steps are functions of their own: the pairs of each run, the
// count per order, the close.
GiaAcquisito giaAcquisito(Database &db, const std::vector<Forma> &forme, bool ultimaTronca,
                          const std::function<std::optional<QByteArray>()> &digestOfBytes);

// Whether any run of the kind (fogliimportati::letture...) is kept beside an order still there.
bool corseDelTipo(Database &db, const QString &tipo);

// How the question names where the readings went ("le sue 2 letture sono nell'ordine 4 del ..., 1
// è nuova"): the word for one reading and for more, and the words that name an order.
struct Nomi
{
    QString una;
    QString tante;
    std::function<QString(const FoglioImportato &)> ordine;
};
QString dove(const GiaAcquisito &g, const Nomi &nomi);

// Why an earlier order takes nothing more, as the box says it of its state: "è già stato
// trasmesso", "è stato annullato"; "non è più da trasmettere" for another state.
QString nonPiuDaInviare(Database &db, const FoglioImportato &ordine);

// The caption of the question's third answer ("Solo ciò che manca": only what the earlier runs
// lack), as its text names it, and as its button shows it, with its accelerator.
inline const QString soloCioCheManca = QStringLiteral("Solo ciò che manca");
inline const QString pulsanteSoloCioCheManca = QStringLiteral("Solo ciò che &manca");

} // namespace orders
