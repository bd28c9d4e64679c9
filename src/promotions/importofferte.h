#pragma once

#include "promotions/promozione.h"

#include <functional>
#include <optional>
#include <QDate>
#include <QString>
#include <vector>

class Database;

// The offers import (elabora): rebuilds the promotion tables locte and locmo from the offers file,
// keeping the promotions the shop takes part in, and brings the promoted articles into the
// catalogue (new barcodes and articles, offer price and dates of the known ones).
namespace promozioni {

struct Scarto
{
    int riga = 0; // 1-based line of the offers file
    QString motivo;
};

struct EsitoImport
{
    bool fileMancante = false; // nothing was changed
    // A file that is there but cannot be read, or is no text of the distributor's code page:
    // the message; nothing was changed.
    QString illeggibile;
    int righe = 0;      // lines of the offers file
    int importate = 0;  // promotion lines written
    int promozioni = 0; // promotion headers written
    qint64 negozio = 0; // the shop's code at the distributor (0: every promotion)
    std::vector<Scarto> scartate;
    // The promotion of the last line imported, with its sell-out dates: the one in hand until
    // the user picks another.
    std::optional<Promozione> ultima;

    // The message that lists the malformed lines, naming the file.
    QString messaggioScarti(const QString &file) const;
};

inline constexpr char msgOfferteMancanti[] =
    "ATTENZIONE !!! Le offerte non sono state scaricate.Occorre prima scaricare le offerte dal sito";

// Reads and checks both files first, then empties and refills both tables and updates the
// catalogue in one transaction; a malformed line is skipped and listed, it does not stop the
// import. Each promotion numbers its lines from 1, whatever lines of others stand between them.
// A missing or unreadable file changes nothing. ricarico (the site's markup) becomes 25 when it is 0 and is
// written into every line. avanzamento gets the count of lines handled now and then. A two-digit
// year is the one nearest oggi; a line with a date that cannot be read is skipped and listed.
// Throws DbError (nothing changed) when the database fails.
EsitoImport elabora(Database &db, const QString &offerte, const QString &adesioni, double &ricarico,
                    const QDate &oggi, const std::function<void(int)> &avanzamento = {});

// The margin of a line in percent, two decimals half to even; nothing when the price is 0.
std::optional<double> margine(double costo, double pubblico, double iva);

} // namespace promozioni
