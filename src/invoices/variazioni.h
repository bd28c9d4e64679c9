#pragma once

#include <optional>
#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

class Database;
class Printer;

// The articles the last price-list import added or re-priced (table variazioni): the searches of
// the window and the three printed lists.
namespace invoices {

enum class RicercaVariazioni
{
    Descrizione, // ricw
    Ean,         // gruw
    Fornitore,   // forw
    Codice       // codw
};

// The rows at or after the text of the box changed last, in that box's order; texts are bound.
struct VistaVariazioni
{
    QString where;
    QVariantList params;
    QString ordine = QStringLiteral(" ORDER BY desart");

    void cerca(RicercaVariazioni box, const QString &text);
    QString sql() const;
};

// One row as the print reads it.
struct RigaVariazione
{
    qint64 codice = 0;
    QString descrizione, ean, gruppo, fornitore;
    QVariant vecchio, nuovo, perc; // Null when empty
};
std::vector<RigaVariazione> righeVariazioni(Database &db, const VistaVariazioni &vista);

// The list printed: '+' increased, '-' decreased, 'N' new.
bool daStampare(const RigaVariazione &riga, QChar modo, double soglia);

// Prints the rows that pass; nothing at all when there are no rows. The printed count.
int stampaVariazioni(Printer &printer, const std::vector<RigaVariazione> &righe, QChar modo, double soglia,
                     const QDate &oggi);

} // namespace invoices
