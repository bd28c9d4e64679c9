#pragma once

#include <QDate>
#include <QString>

class Database;

// A main database of realistic size for measuring the start-up work: articles with barcodes and
// groups, the shop record and its site, articles on offer (some of them expired) and sent orders.
namespace benchdata {

struct Options
{
    int articles = 100000;
    int orders = 5000;
    int linesPerOrder = 30;
    QDate today = QDate::currentDate();
};

// Writes a new database file at localPath (which must not exist), in one transaction.
bool generate(const QString &localPath, const Options &options, QString *error = nullptr);

// Articles on offer, and of those the ones whose offer ended before options.today.
int offerCount(const Options &options);
int expiredOfferCount(const Options &options);

// Puts the expired offers back as generate() wrote them, so that the expiry has work again.
// Returns the number of articles re-armed.
int rearmExpiredOffers(Database &db, const Options &options);

} // namespace benchdata
