#pragma once

#include "orders/orderstore.h"
#include "platform/ui/messages.h"

#include <functional>
#include <memory>
#include <optional>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

class Database;
class Office;

namespace workbook {
struct Cell;
class Sheet;
} // namespace workbook

// The spreadsheet order imports (`foglio_ordine`): one engine that reads a customer's order
// workbook, one article per row, into a new order or into the year's last order, driven by a
// policy per layout. The workbook is read and checked whole before anything is written; the
// order is written in one transaction, never a header without lines.
namespace fogli {

// How a row names its article.
enum class Chiave
{
    Barcode,        // the barcode column, looked up in codean
    CodiceOBarcode, // a numeric code column (0 or not a number: the barcode column)
    NoveCaratteri,  // one column: 9 characters are the article code, anything else a barcode
};

// Unit and pieces of a line.
enum class Unita
{
    Articolo, // the article's unit; "CT" pays quantity x pack, any other unit the quantity
    Parola,   // a unit word column ("PEZZO", "PEDANA", "BLISTER", else "CT"), same pieces rule
    Cartoni,  // always "CT", pieces = quantity x pack
    Pezzi,    // the quantity is pieces; quantity = pieces / pack when the pack is not 0
};

// The barcode written on the line.
enum class BarcodeRiga
{
    Foglio,   // as read from the sheet (or, on the code path, the article's first codean barcode)
    Articolo, // the article's own ea1art
};

struct Politica
{
    QString nome;       // "lis06b", "velnor", ...
    int foglio = 0;     // sheet by position from 0, when nomeFoglio is empty
    QString nomeFoglio; // sheet by name
    int quantita = 1;   // columns, A = 1; 0: not read
    int barcode = 2;
    int codice = 0;                      // Chiave::CodiceOBarcode: the code column
    int parola = 0;                      // Unita::Parola: the unit word column
    int mostrato = 0;                    // a supplier's code shown beside the row, never used for the look-up
    int nome_cliente = 0, indirizzo = 0; // the customer's name and address (client layout)
    Chiave chiave = Chiave::Barcode;
    Unita unita = Unita::Articolo;
    BarcodeRiga barcodeRiga = BarcodeRiga::Foglio;
    bool stampaNonTrovati = true; // the barcodes codean lacks are printed
    int ultimaRiga = 2000;        // the last row the window proposes
};

// The policy of a layout by name; nullptr when none.
const Politica *politica(const QString &nome);
QStringList politiche();

// Cell rules shared by the order imports and the supplier price list.
// A number of the price list's VAT and pack: a number cell's own value, a text's leading number
// read with the decimal comma ("1,5" is 1.5, never 1); empty gives 0. Nothing for an error value.
std::optional<double> numero(const workbook::Cell &cell);
// A quantity: a number cell's own value, a text read the Italian way ("1.000" is a thousand,
// "2,5" two and a half), a unit word after it left aside ("3 pezzi" is 3); empty gives 0.
// Nothing for an error value or a text that is no number ("1.5", "tre pezzi", "3x").
std::optional<double> quantita(const workbook::Cell &cell);
// The last row past `ultima` that holds a value: 0 when the sheet ends within the range.
int ultimaOltre(const workbook::Sheet &sheet, int ultima);
// The summary's line on the rows past "Alla riga" that were not read; empty when none.
QString righeNonLette(int ultima, int oltre);

// A workbook that cannot be read, named once: the workbook layer's reasons name it already
// ("FILE: non è una cartella di lavoro leggibile").
QString nonLeggibile(const QString &mostrato, const QString &percorso, const QString &motivo);
// Why a quantity or price cell cannot be read as one: a date or a percentage shows a number that
// is not the one stored (05/01/2024 holds 45296). Empty when it can.
QString formatoNonNumerico(const workbook::Sheet &sheet, int row, int column, const QString &campo);
// A barcode: the cell as a number with 13 digits (zeros on the left), its first 13 characters; an
// empty cell gives thirteen zeros. Nothing when the cell is no number.
std::optional<QString> barcode(const workbook::Cell &cell);
// The cell's value as text, as the spreadsheet program gives it (a number plainly, "2,5").
QString testo(const workbook::Cell &cell);

// The unit of a unit word.
QString unitaDellaParola(const QString &parola);

// What the window shows of the row being written.
struct RigaMostrata
{
    int conteggio = 0; // rows read so far
    double quantita = 0;
    QString barcode;
    qint32 codice = 0; // the article of this row (0 when not found)
    QString descrizione;
};

struct Richiesta
{
    QString percorso; // the workbook on this machine
    QString mostrato; // its name as messages show it
    int prima = 1;
    int ultima = 2000;
    bool aggiunge = false;  // "Aggiunge a ultimo"
    QDateTime quando;       // the session's clock at the run: the workbook is kept with it
    orders::Header testata; // anno, dataor and the shop's values for a new order
    std::shared_ptr<Office> office;
    std::function<void(const RigaMostrata &)> mostra;
    // Asked when the same file (by its content) already made an order that is still there; the
    // text names the order and what each answer writes, where; `risposte`: the answers offered
    // (YesNo, YesPartNo, PartNo). Yes: every row again; Part: only those no order holds; anything
    // else, or unset: nothing.
    std::function<msg::Answer(const QString &domanda, msg::Buttons risposte)> ancora;
};

struct Scartata
{
    int riga = 0;
    QString motivo;
};

struct Esito
{
    enum class Stato
    {
        Scritto,   // the order is written
        Niente,    // no row gave a line: nothing written
        Rifiutato, // the last order is not open to changes
        Annullato, // the file was imported already and is not imported again
        Errore,    // the workbook could not be read or the writing failed: nothing written
    };
    Stato stato = Stato::Errore;
    QString messaggio; // Rifiutato, Errore: what to tell the user
    bool nuovo = false;
    qint32 anno = 0;
    qint32 numero = 0;
    int ultimaRiga = 0;    // bns of the order's last line
    int lette = 0;         // rows of the range down to the sheet's last value
    int senzaQuantita = 0; // rows read with an empty quantity cell, passed over
    int ultima = 0;        // the range's last row
    int oltre = 0;         // the last row past it that holds a value, never read; 0 when none
    int scritte = 0; // rows that became or joined a line; lette = scritte + scartate + senzaQuantita + gia
    int gia = 0;     // rows an order held already, left out by the clerk's answer
    std::vector<Scartata> scartate;
    // Rows written that met their article's line of another unit: added to it converted, or as a
    // line of their own; named with what was asked.
    std::vector<Scartata> inAltraUnita;
    QStringList nonPresenti; // barcodes for the printed report
    // The customer's name and address of the client layout (first row with a quantity).
    QString cliente, indirizzo;
    // The client layout's rows went into an order not of their client: whose it is ("un ordine del
    // negozio e non di ROSSI"); empty otherwise.
    QString diChi;

    bool scritto() const { return stato == Stato::Scritto; }
    // "Righe lette ..., scritte ..., scartate ...", the rows without a quantity on one line, and
    // the rows refused or met with a line of another unit, one a line.
    QString resoconto() const;
};

// Runs the import on the main database, its steps in turn (fogli::passi): the workbook and its sheet
// opened, the rows read and checked; "già importato" asked (its third answer: only the rows no order
// holds, into the earlier order while it is still to send) and the order picked, new or the year's
// last; each row's article looked up and added to its line by the merge rule of every road
// (orders::destinazione), a line that is no whole quantity set back; the order written. Never throws.
Esito importa(Database &db, const Politica &politica, const Richiesta &richiesta);

// The printed line of a barcode not found.
inline const QString codiceNonPresente = QStringLiteral("Codice non presente :");

} // namespace fogli
