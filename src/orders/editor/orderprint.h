#pragma once

#include "orders/editor/ordermodel.h"

#include <functional>
#include <optional>
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

class Printer;
class PrinterFactory;
class Session;

// The order print of the editor: a fixed-width listing in "courier new" with page headers,
// one row per line with its price-change mark, and the totals.
namespace orders {

// Position of the installed printer whose device name equals the name without regard to case;
// 0 when none matches (also the position of the first printer).
qint32 indice_stampante(const QStringList &installed, const QString &name);

// What the page headers show.
struct IntestazioneStampa
{
    qint32 codiceCliente = 0;
    QString nomeCliente;
    QString nomeSede;
    qint32 anno = 0;
    qint32 numero = 0;
    QString dataStampa;
    QDate oggi;
};

// The percent price change of an article at the last price-list import, if any.
using VariazionePrezzo = std::function<std::optional<double>(qint32 codart)>;

// Rows per page before a page break.
constexpr int righePerFoglio = 65;

// The printed text of one line: fixed-width pieces with the mark between price and amount.
QString rigaStampa(const LineRow &row, const QString &mark);
// The price-change mark of a row: a rise or a new article prints the row bold with the percent
// as a whole number (which may print nothing for a rise below one half).
struct MarcaVariazione
{
    bool grassetto = false;
    QString testo;
};
MarcaVariazione marcaVariazione(std::optional<double> perc);

// Prints the rows with page headers and totals and ends the document. righeOrdine: the lines of
// the whole order; when the rows are fewer (a later page, a search) a line beside the totals says
// how many of them the document holds.
void stampa2(Printer &printer, const IntestazioneStampa &intestazione, const std::vector<LineRow> &rows,
             const VariazionePrezzo &variazione, std::optional<qint64> righeOrdine = std::nullopt);

// The header from the session's module variables (customer, site, order, data_stampa, today).
IntestazioneStampa intestazioneDa(Session &session);
// Looks the change up in the main database's table variazioni.
VariazionePrezzo variazioniDa(Session &session);

// The printer choice of the editor: the installed printer at indice_stampante(name), made by
// the factory. Prints the rows of the current order on it, with the notice window on screen
// meanwhile. On the PDF printer
// the file is new in the data folder; `apri` opens it in the viewer, otherwise a message names it.
void stampaOrdine(Session &session, PrinterFactory &factory, const QString &stampanteScelta,
                  const std::vector<LineRow> &rows, bool apri = false);

} // namespace orders
