#pragma once

#include <QDate>
#include <QString>
#include <vector>

// The files the engine writes besides orders: the readings export of "Creo file"
// (`letture_esportate`) and the PDT3100 reading file made from a readings list (`tracciato_pdt3100`).
class RootMap;
class Session;

namespace terminals {

// The first file in name order that a reading-file pattern matches, as a local path; empty when
// none. The program's own PDF outputs are never readings; with textOnly, nor are workbooks (the
// order sheets the program writes in the same folder).
QString firstReadingFile(const RootMap &root, const QString &pattern, bool textOnly);

// A reading-file path with "{anno}" (the current year), "{cartella}" (the data folder) and
// "{file_terminale}" (the shop's terminal file) put in.
QString expandReadingPath(const Session &session, QString path);
// Why a reading-file path names no file: it is the shop's terminal file, which is not set (the
// path would name the drive's folder). Empty when it names one.
QString readingFileUnset(const Session &session, const QString &path);

// One line of `letture_esportate`: characters 18-30 of the reading line as they stand and the
// value of characters 33-36 as four digits.
QString letturaEsportata(const QString &readingLine);

// Writes the export of every line of the reading file, replacing outLocal (its folder is made).
// False with the reason when the reading file cannot be read, holds a reading the record check
// lists (one that ends inside the characters exported, a quantity whose field holds what no
// terminal writes there), a quantity that is no whole number or one of more than the four digits
// exported (naming its lines), or the export cannot be written (naming the file).
bool esportaLetture(const QString &readingLocal, const QString &outLocal, QString *error = nullptr);

// The 39-character `tracciato_pdt3100` record of a reading.
QString recordPdt3100(const QDate &date, const QString &barcode, qint64 quantity);

// A line of the readings list that gives no record, and why.
struct RejectedLine
{
    int line = 0;
    QString text;
    QString reason;
};

// One line of `letture.csv` ("code;quantity"): the record, or the reason it cannot become one.
struct ConvertedLine
{
    QString record;
    QString reason; // empty when the record was made
};
ConvertedLine convertLine(const QString &line, const QDate &date);

struct Conversion
{
    bool ok = false;
    QString error; // when the list cannot be read or the output cannot be written
    int records = 0;
    std::vector<RejectedLine> rejected;
    int unendedLine = 0; // the last line, converted though it has no line end (0: none)
};

// Converts the readings list into the PDT3100 reading file, replacing it (its folder is made).
// Blank lines carry no reading and are passed over; lines that give no record are listed.
Conversion convertiLetture(const QString &listLocal, const QString &outLocal, const QDate &date);

// The message that lists the rejected lines (at most `shown` of them, then how many more).
QString rejectedMessage(const std::vector<RejectedLine> &rejected, int shown = 20);

} // namespace terminals
