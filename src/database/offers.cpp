/*
 * Ends expired offers, tells whether any remain, and keeps a mark in offerte_tolte, where a row
 * means offers were cleared and not yet put back. The table is created with the first mark, so the
 * other functions check that it exists before touching it.
 */
#include "database/offers.h"

#include "database/articolowriter.h"
#include "platform/db/database.h"

namespace offers {

int controllo_art(Database &db, const QDate &today)
{
    return catalogo::ArticoloWriter(db).togliOfferteFinite(today);
}

namespace {

const QString tabellaTolte = QStringLiteral("offerte_tolte");

} // namespace

bool ciSonoOfferte(Database &db)
{
    return db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM articolo WHERE fl1art = 1 OR przoff > 0)"))
        .toBool();
}

void segnaOfferteTolte(Database &db)
{
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS offerte_tolte (quando TEXT)"));
    // Emptied first, so repeated calls still leave a single row.
    db.exec(QStringLiteral("DELETE FROM offerte_tolte"));
    db.exec(QStringLiteral("INSERT INTO offerte_tolte (quando) VALUES (datetime('now'))"));
}

void offerteRiprese(Database &db)
{
    if (db.hasTable(tabellaTolte))
        db.exec(QStringLiteral("DELETE FROM offerte_tolte"));
}

bool offerteRimasteTolte(Database &db)
{
    if (!db.hasTable(tabellaTolte) ||
        !db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM offerte_tolte)")).toBool())
        return false;
    // Asking consumes the mark: a second call returns false.
    offerteRiprese(db);
    return true;
}

} // namespace offers
