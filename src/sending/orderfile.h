#pragma once

#include "sending/selection.h"

#include <optional>
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// The order record file sent to the distributor (tracciato_ordine): one ";"-ended record of 18
// fields per order line, Windows-1252, CR LF. The ORD file closes with the delivery date and
// "FINE FILE"; the XXX copy written after a mail sending has neither and leaves the catalogue
// fields empty.
namespace sending {

enum class OrderFileKind
{
    Ord,
    Xxx
};

// What every record of one file shares.
struct RecordContext
{
    QDate oggi;                  // fields 1 and 4
    qint64 codiceFile = 0;       // field 2
    qint64 numeroOrdine = 0;     // field 3
    bool aggiunta = false;       // field 17 "A"
    qint64 ordinePrecedente = 0; // field 18 of an addition
};

// One record line (without its line end).
QString orderRecord(OrderFileKind kind, const RecordContext &context, const SelectedLine &line);

// What a record read back carries, as orderRecord writes it: the year (field 1), the code (2), the
// number (3), the article (5), the quantity (11) and the price in ten-thousandths (15); the
// last two counted from the record's end, past any ";" an older file let into a description. And
// how it names and packs its product: the barcode (6), the description (7), the pack (8), the unit
// (9) and the VAT rate (10), as the file prints them.
struct RecordLetto
{
    qint32 anno = 0;
    qint64 codice = 0;
    qint64 numero = 0;
    qint64 articoli = 0;
    qint64 quantita = 0;
    qint64 prezzo = 0;
    QString ean, descrizione, unita, iva;
    qint64 imballo = 0;
};

// The record line (with or without its line end) read back; nothing when it is no record.
std::optional<RecordLetto> recordLetto(QByteArray line);

// "ORD" (or "XXX"), the code as "000000", the number as "00000", yyyymmddhhnn and ".TXT".
QString orderFileName(OrderFileKind kind, qint64 codiceFile, qint64 numeroOrdine, const QDateTime &when);

// The name under which an order file is stored on a server: the file name without its "ORD"
// prefix, so that the whole customer code stays in it and shops do not collide.
QString remoteOrderName(const QString &fileName);

// The first name from remoteName on that the server does not hold, nor holds as a file in flight
// ("NAME.part"): the same code and number with the minute of the name moved on one at a time, so
// the distributor reads it as any order file. Case is ignored, as on the distributor's servers.
// Empty when the name carries no minute to move.
QString nomeLibero(const QString &remoteName, const QStringList &onServer);
// Whether two names are one file's (nomeLibero): the same, or the same but for their minute.
bool nomeDelloStessoFile(const QString &name, const QString &other);

// Writes an ORD file whole, as writeRecordFile does: the records of the lines as they come, the
// delivery date and "FINE FILE".
bool writeOrdFile(const QString &localPath, const RecordContext &context, const QList<SelectedLine> &lines,
                  const QString &dataConsegna, QString *error = nullptr);

// Writes the lines as Windows-1252 with CR LF after each, replacing the file only once it is
// complete. False (with the reason) on failure.
bool writeRecordFile(const QString &localPath, const QStringList &lines, QString *error = nullptr);

} // namespace sending
