#pragma once

#include "core/orderkey.h"
#include "database/fogliimportati.h"
#include "orders/acquisizioni.h"
#include "orders/orderstore.h"
#include "spreadsheets/foglioordine.h"

#include <memory>
#include <optional>
#include <QByteArray>
#include <QHash>
#include <QString>
#include <utility>
#include <vector>

class Database;

namespace workbook {
class Sheet;
class Workbook;
} // namespace workbook

// The steps of the workbook order import, in the order `importa` runs them. A step that ends the
// run says so (nothing, or false) and leaves the reason in the outcome.
namespace fogli::passi {

// Thirteen zeros: the barcode of an empty barcode cell.
inline const QString zeri = QStringLiteral("0000000000000");
inline const QString ct = QStringLiteral("CT");

// A text that is a number in either notation ("8001234567890", "2,5").
std::optional<double> numeroDelTesto(const QString &text);
bool intero(double v);
// A sum of typed quantities with every digit.
QString somma(double v);
// The run ends on an error the user is told.
Esito &errore(Esito &e, const QString &messaggio);

// A row as read from the sheet, before the look-ups.
struct RigaLetta
{
    int riga = 0;
    double quantita = 0;
    QString barcode;              // 13 characters
    std::optional<qint32> codice; // the article code the row names itself
    QString parola;
    qint32 mostrato = 0;
};

// A line of the order as the run builds it: one the last order holds (its bns set), or a new one.
struct RigaOrdine
{
    orders::Line line;
    orders::Line originale; // as the last order holds it
    bool esistente = false;
    bool cambiata = false;
    bool scartata = false; // a new line set back
};

// The order's lines, each article's in order: the last order's by line number, then the new ones.
struct Righe
{
    std::vector<RigaOrdine> righe;
    QHash<qint32, std::vector<size_t>> perArticolo;

    void carica(Database &db, qint32 anno, qint32 numero);
    // The article's lines, as indexes of `righe`.
    std::vector<size_t> dellArticolo(qint32 articolo) const;
    // The line takes the new quantity.
    void cambia(size_t i, orders::Line line);
    // A new line; its index.
    size_t aggiungi(orders::Line line);
    // The line goes back to what the order held before the run; a new one is not written.
    void ripristina(size_t i);
    bool cambiataQualcuna() const;
    // The lines the last order holds.
    size_t esistenti() const;
    // The new lines not set back.
    std::vector<orders::Line> daScrivere();
};

// The lines the run made or joined, in the order of their first row, with their rows.
struct Toccati
{
    std::vector<size_t> righe;
    QHash<size_t, std::vector<int>> righeDi;
};

// The workbook opened.
struct Libro
{
    std::unique_ptr<workbook::Workbook> book;
};

// 1. Opens the workbook of the request.
std::optional<Libro> apri(const Richiesta &req, Esito &e);
// 2. The layout's sheet.
workbook::Sheet *foglio(workbook::Workbook &book, const Politica &p, const Richiesta &req, Esito &e);
// 3. Reads and checks every row of the range, down to the sheet's last value: rows without a
// quantity are counted, rows that cannot be used are listed.
std::vector<RigaLetta> leggiRighe(const workbook::Sheet &sheet, const Politica &p, const Richiesta &req,
                                  Esito &e);
// 4. The workbook as its rows read (the code and quantity of each, in order), with the rows listed
// so far (left to mend).
fogliimportati::Acquisizione impronta(const std::vector<RigaLetta> &righe, const Esito &e);
// Where a run's rows go, decided once: the box names it with these words and step 6 writes there.
struct Posto
{
    std::optional<OrderKey> ordine; // an order still to send; none: a new order
    // As the box names it: "in un nuovo ordine", "nell'ordine n. 13/2026", "nell'ultimo ordine
    // dell'anno, n. 14/2026", with whose order it is when a client layout's rows go into an order
    // of the shop or of another client.
    QString parole;
    // Set: the rows go nowhere, and why ("l'ultimo ordine dell'anno, n. 14/2026, è già stato
    // trasmesso").
    QString rifiuto;
    // A client layout's rows in an order not of their client: whose it is ("un ordine del negozio e
    // non di ROSSI").
    QString diChi;

    bool preso() const { return rifiuto.isEmpty(); }
};
// The window's option for every row: a new order with "Crea nuovo" or in a year without orders;
// with "Aggiunge a ultimo" the year's last order while it is still to send, else nowhere.
Posto postoDellOpzione(Database &db, const Politica &p, const Richiesta &req, const QString &cliente);
// The third answer's: the earlier order while it is still to send; else the option's, said with why.
Posto postoDelleMancanti(Database &db, const Politica &p, const Richiesta &req, const QString &cliente,
                         const orders::FoglioImportato &prima);

// What the third answer takes of a workbook whose rows went into orders: the rows no order holds
// (by their place among the rows read).
struct SoloMancanti
{
    std::vector<bool> righe;
};
// 5. True when the rows already went into an order that is still there (or the same bytes did, for
// an older version) and the user does not want them again (the outcome is Annullato); `solo` set
// when he wants only those no order holds (offered where steps 6 to 8 would write one of them, and
// named with how many they write and why the others cannot be). `posto` comes in as the option's
// place and leaves as the one the answer writes into; an answer whose place takes nothing is not
// offered, and with no answer to offer nothing is asked (step 6 then refuses).
bool giaImportato(Database &db, const workbook::Sheet &sheet, const Politica &p, const Richiesta &req,
                  const std::vector<RigaLetta> &righe, const fogliimportati::Acquisizione &impronta, Esito &e,
                  std::optional<SoloMancanti> &solo, Posto &posto);
// 6. The place decided: a new order, or an order still to send (its lines loaded); false when it
// takes nothing, or no longer (the outcome is Rifiutato).
bool scegliOrdine(Database &db, const Posto &posto, Righe &ordine, Esito &e);
// 7. Looks up each row's article and adds to its line of the unit the row asks in, or to one that
// takes the row's pieces whole in its own unit (named); else the row makes a line of its own.
Toccati componiRighe(Database &db, const workbook::Sheet &sheet, const Politica &p, const Richiesta &req,
                     const std::vector<RigaLetta> &righe, Righe &ordine, Esito &e);
// 8. A line is judged on its sum: one that is no whole positive quantity keeps what it had and
// its rows are listed; the list goes in row order.
void scartaNonIntere(const Politica &p, const Toccati &toccati, Righe &ordine, Esito &e);
// 9. Writes the order, its header's totals and the workbook's rows beside it (which of them went
// into it, and into which line), in the caller's transaction; false when there is nothing to write (Niente)
// or the order would hold too many lines.
bool scrivi(Database &db, const Politica &p, const Richiesta &req, fogliimportati::Acquisizione impronta,
            const std::vector<RigaLetta> &righe, const Toccati &toccati, Righe &ordine, Esito &e);

} // namespace fogli::passi
