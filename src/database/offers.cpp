#include "database/offers.h"

#include "platform/db/database.h"

namespace offers {

int controllo_art(Database &db, const QDate &today)
{
    // Dates are ISO texts: "before the start of today" is a text below today's "yyyy-MM-dd"
    // (a stored day alone, "yyyy-MM-dd", of today is not below it). An empty data2I keeps its offer.
    const QString startOfToday = today.toString(QStringLiteral("yyyy-MM-dd"));
    // No offer dates (NULL), as the price-list download leaves them: the order file writes blanks
    // for them, where the zero date would print as "30/12/1899".
    QSqlQuery query =
        db.exec(QStringLiteral("UPDATE articolo SET fl1art = 0, przoff = 0, data1 = NULL, "
                               "data2 = NULL, data1I = NULL, data2I = NULL, tipoff = ?, "
                               "numoff = 0 WHERE numoff <> 0 AND trim(data2I) <> '' AND data2I < ?"),
                {QStringLiteral(" "), startOfToday});
    return query.numRowsAffected();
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
    offerteRiprese(db);
    return true;
}

} // namespace offers
