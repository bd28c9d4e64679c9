#pragma once

#include "platform/vb/currency.h"

#include <optional>
#include <QDate>
#include <QString>

// The two suppliers' invoice files, read line by line: the first supplier's fixed positions
// (one invoice a file, its number in the file name) and the second supplier's ";" fields with
// the invoice number and date at fixed positions of every line.
namespace invoices {

enum class Fornitore
{
    Dravonelli, // <drive>\tarvek\fatture\, fixed positions
    Vermot      // <drive>\vermot\fatture\, ";" fields
};

// The folder of a supplier's files, on the program's drive (a program path with a trailing "\").
QString cartellaFatture(Fornitore fornitore, const QString &unita);
// The description a supplier's lines carry: "tarvek" or "VERMOT".
QString descrizioneFornitore(Fornitore fornitore);
// The back-office file of an invoice: "C:\rode\extra\FA" or "C:\vermot\fatture\FA", 7 digits, ".TXT".
QString fileUscita(Fornitore fornitore, qint32 numero);

// The invoice a line belongs to.
struct Testata
{
    qint32 numero = 0;
    QDate data;
};

// First supplier: the invoice number is the first 7 characters of the file name, all digits.
std::optional<qint32> numeroDaNomeFile(const QString &fileName);
// First supplier: the date at positions 2-3 (day), 4-5 (month), 8-9 (year's last two digits).
// A two-digit year is read in the century nearest today, as every date the program reads.
std::optional<QDate> dataDrave(const QString &line, const QDate &today);
// Second supplier: the number at 8-12 and the date YYMMDD at 16-21; what fails is told in errore
// ("numero" or "data").
std::optional<Testata> testataVermot(const QString &line, const QDate &today, QString *errore);

// One article line of an invoice.
struct RigaFattura
{
    QString ean;         // 13 characters
    QString descrizione; // as stored in variatil
    double quantita = 0; // with its decimals
    Currency costo;
    int iva = 0;
    int imballo = 1;
    QString codiceFornitore;
    qint32 numero = 0; // the line's own invoice (second supplier); 0 when the file names it
};

// Result of reading a line: no article (blank start), an article, or a fault.
struct LetturaRiga
{
    std::optional<RigaFattura> riga;
    QString errore; // not empty: the line cannot be read
};

LetturaRiga leggiRigaDrave(const QString &line);
LetturaRiga leggiRigaVermot(const QString &line, const QDate &today);

} // namespace invoices
