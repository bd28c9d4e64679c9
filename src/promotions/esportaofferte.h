#pragma once

#include "promotions/promozione.h"

#include <QDate>
#include <QString>

class Database;

namespace promozioni {

struct EsitoEsporta
{
    bool ok = false;
    int scritte = 0; // records of the promotion written
    QString errore;
};

// "Conferma Offerte": rewrites in the offers file the records of the promotion in hand from its
// lines in locmo, with the sell-out dates given; the records of every other promotion stay as
// they are. The layout is the one the import reads (8-character dates, every field in place);
// the previous file is kept beside it as "voriradura.bak". A line is written only when its
// description is not blank and its barcode is a number of at least 10000 (a blank barcode
// becomes "0000" and the article code). oggi dates the records.
EsitoEsporta esportaOfferte(Database &db, const QString &file, const Promozione &promozione,
                            const QDate &inizio, const QDate &fine, const QDate &oggi);

// The copy of the offers file that the export keeps.
QString copiaOfferte(const QString &file);

} // namespace promozioni
