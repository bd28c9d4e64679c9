#pragma once

#include <optional>
#include <QString>

class Database;
class Printer;
class QSqlRecord;

// The inventory of one month (table inventario of datinv.db) printed as lines of fixed columns
// with page headings and the totals; the first page names the shop from "datiazi.txt".
namespace printing {

// Record 1 of the shop data record file (114 characters a record), fields 1 to 3.
struct RecordAzienda
{
    QString codice;    // 3
    QString nome;      // 35
    QString indirizzo; // 35
};

// Reads record 1 without creating or changing the file; blanks where the file is missing or short.
RecordAzienda leggiAzienda(const QString &fileLocale);

// The year and month typed: nothing (with the message) unless whole numbers, the month 1 to 12.
struct Periodo
{
    int anno = 0, mese = 0;
};
std::optional<Periodo> leggiPeriodo(const QString &anno, const QString &mese, QString *messaggio);

// One print line of an inventory row (118 characters).
QString rigaInventario(const QSqlRecord &row);

struct EsitoInventario
{
    int righe = 0;
    QString totaleGenerale;
};

EsitoInventario stampaInventario(Printer &printer, Database &inventario, const RecordAzienda &azienda,
                                 Periodo periodo);

} // namespace printing
