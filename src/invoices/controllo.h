#pragma once

#include "invoices/filefa.h"
#include "invoices/prezzi.h"

#include <optional>
#include <QString>
#include <QVariantList>
#include <utility>
#include <vector>

class Database;

// The sale-price check of an imported invoice: the view over variatil (searches, narrowing,
// marked rows) and what the window does to the rows of the view.
namespace invoices {

// The search boxes of the check window.
enum class Ricerca
{
    Descrizione, // ricw
    Ean,         // gruw
    Fornitore,   // forw
    Codice       // codw
};

// The rows the window shows: conditions kept as a list and joined with AND, texts bound.
class VistaControllo
{
public:
    // A "from" search: the rows at or after the text in that box's order.
    void cerca(Ricerca box, const QString &text);
    // Enter in a box: the current search narrowed to the rows that contain the text.
    void contiene(Ricerca box, const QString &text);
    // "Vedi selezioni": the current search narrowed to the marked rows.
    void soloSelezionati();
    void azzera();

    QString where() const;
    QVariantList params() const;
    QString ordine() const { return m_ordine; }
    // The view's rows, each with its rowid last.
    QString sql(const QString &select) const;

private:
    std::vector<std::pair<QString, QVariant>> m_condizioni;
    QString m_ordine = QStringLiteral(" ORDER BY numero, bns");
};

// The grid's columns after the selector.
const QString &selectControllo();

// The view's totals; every row of the view gets its margin (margc). Nothing when the view is empty.
struct EsitoTotali
{
    Totali totali;
    qint32 numero = 0;
    QDate data;
};
std::optional<EsitoTotali> caltot(Database &db, const VistaControllo &vista);

// Inverts the mark of every row of the view.
void invertiSelezioni(Database &db, const VistaControllo &vista);
// Inverts one row's mark; the row's new mark.
bool invertiSelezione(Database &db, qint64 rowid);
// New sale prices with the markup for every row of the view, which become marked.
void ricalcolaPrezzi(Database &db, const VistaControllo &vista, double markup);
// Flags the barcodes of the view's rows for the shop's barcode system; the number flagged.
int inviaBarcode(Database &db, const VistaControllo &vista);
// Deletes the rows of the view / the one row shown.
void eliminaVista(Database &db, const VistaControllo &vista);
void eliminaRiga(Database &db, qint64 rowid);
// The user code of the supplier-document tables: the offers import writes 1, and nothing else any other.
inline constexpr qint32 codiceUtente = 1;
// Whether the document was loaded already (table testaof).
bool giaCaricato(Database &db, qint32 codiceUtente, qint32 numero, int anno, qint32 codiceFornitore);
// The view's rows for the back-office file.
std::vector<RigaFA> righeFA(Database &db, const VistaControllo &vista);

} // namespace invoices
