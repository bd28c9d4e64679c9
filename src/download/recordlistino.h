#pragma once

#include <optional>
#include <QString>

// The downloaded price list: one fixed-position article record per line (columns 1-242 of the
// line's first 256 characters). Lines whose first nine columns are no number are not records.
namespace download {

// The two runs of the price-list import: after a download, and from a file already on disk.
enum class Corsa
{
    Scarico,
    Locale
};

struct RecordListino
{
    qint32 codart = 0;
    QString desart; // 30 characters, blanks kept
    QString umart;  // 2
    qint32 imbart = 0;
    qint32 ivart = 0;
    double prezzo = 0; // single precision, already divided by 10000
    bool prezzoNumerico = false;
    QString ean;    // columns 54-66 as the barcode's key (database/barcode.h)
    QString desgru; // 20
    QString dessot; // 20
    qint32 codgru = 0;
    QString validoDal; // 10
    QString validoAl;  // 10
    QString tipart;    // 1
    QString ffmd;      // 1
    QString desa50;    // 50
};

// Width of the part of a line that is read.
constexpr int larghezzaRiga = 256;

// The record of a line, or nothing when columns 1-9 do not form a number.
std::optional<RecordListino> leggiRecordListino(const QString &line);

// The article code of a line (its columns 1-9, a whole number), or nothing when the line is no
// article record.
std::optional<qint32> codiceRecord(QStringView line);

// True when the field, blanks around it allowed, is a signed number with at most one decimal
// separator.
bool formaNumero(QStringView field);

// The list file of a price-list code: "agelistarvek.txt" for "33", "listarvek4.txt" for "04",
// "listarvek.txt" for every other code.
QString fileListino(const QString &codiceListino);

} // namespace download
