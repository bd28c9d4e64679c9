#pragma once

#include <optional>
#include <QSqlRecord>
#include <QString>
#include <QVariantMap>
#include <utility>
#include <vector>

class Database;

// The shop record (a clienti row) as the windows that edit it (cli01, for01) load and save it.
namespace shop::cliente {

// The price lists for the choice: code and description, by code.
std::vector<std::pair<QString, QString>> listini(Database &db);

// The customer's record, or nothing.
std::optional<QSqlRecord> leggi(Database &db, qint32 codcliente);

// The stored code of the price list with this code, or nothing when there is none.
std::optional<QString> listino(Database &db, const QString &codice);

// Writes the record's fields in one transaction, adding the row when the customer has none.
void scrivi(Database &db, qint32 codcliente, QVariantMap campi);

} // namespace shop::cliente
