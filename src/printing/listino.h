#pragma once

#include "platform/vb/currency.h"

#include <functional>
#include <optional>
#include <QDate>
#include <QString>

class Database;
class Printer;

// The printable price list "lisdrave.txt" printed as boxed rows under group headings, with the
// page headers and the index of the groups (table indice).
namespace printing {

// One line of the printable price list, by its columns.
struct RigaListino
{
    QString codice, descrizione, unita, imballo, iva;
    Currency prezzo;
    QString barcode, gruppoDescrizione, sottogruppoDescrizione;
    int gruppo = 0, sottogruppo = 0;
    QString validoDal, validoAl;
    QChar tipo;
    bool offerta = false;
};

// Reads a line; nothing (with the reason) when its price or its dates are unusable. A two-digit
// year of a date is the one nearest oggi.
std::optional<RigaListino> leggiRigaListino(const QString &line, const QDate &oggi,
                                            QString *errore = nullptr);

// The goods-type choices: the code a line must carry in column 182; empty prints every line.
QString codiceTipo(int scelta); // 0 Surgelati, 1 Food Secchi, 2 Food freschi, 3 Non Food, 4 Tutti

struct EsitoListino
{
    bool ok = false;
    QString errore; // the message when the run was refused
    int articoli = 0;
    int pagine = 0; // pages of the list, index excluded
    QDate dal, al;
};

// Prints the list of the file on the printer: every run starts with an empty index and at page 1.
// A missing file or an unusable line refuses the run before anything is printed. contatore is
// told the count of the articles printed.
EsitoListino stampaListino(Printer &printer, Database &dati, const QString &fileLocale,
                           const QString &filtroTipo, const QDate &oggi,
                           const std::function<void(int)> &contatore = {});

// A number as the print shows it: a blank in place of the sign before the digits, a blank after.
QString numeroStampa(qint64 n);

} // namespace printing
