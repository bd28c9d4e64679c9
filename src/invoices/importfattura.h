#pragma once

#include "invoices/fatture.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

class Database;

// A supplier invoice file into the tables: its invoices into fatsorv (the scan) and the lines of
// the chosen invoice into variatil (the import), each in one transaction.
namespace invoices {

// The invoice a window has in hand: each window keeps its own.
struct FatturaInMano
{
    Fornitore fornitore = Fornitore::Dravonelli;
    qint32 anno = 0;
    qint32 numero = 0; // 0: none chosen
    QDate data;
    QString descrizioneFornitore = QStringLiteral("tarvek");
    qint32 codiceFornitore = 0;
    QString fileUscita;
};

struct EsitoScansione
{
    std::vector<Testata> fatture; // in the order found, each once
    QString errore;               // the message that stopped the scan
};

// Empties fatsorv and lists the invoices of the file in it. nomeFile is the file's own name; today
// places the two-digit years.
EsitoScansione scansiona(Database &dati, Fornitore fornitore, const QString &fileLocale,
                         const QString &nomeFile, const QDate &today);

struct EsitoImport
{
    bool ok = false;
    QString errore;       // the message when nothing was imported
    int righe = 0;        // variatil rows written
    QList<int> costiZero; // file lines whose cost is 0 (kept 0, marked)
};

// Empties variatil and fills it with the lines of the invoice in hand, looked up in the catalogue.
// A line that cannot be read refuses the whole import, naming it; the table is then left as it was.
EsitoImport importa(Database &dati, const QString &fileLocale, const FatturaInMano &fattura,
                    const QDate &today);

// The note of a line whose cost is 0.
inline const QString notaCostoZero = QStringLiteral("COSTO 0");

} // namespace invoices
