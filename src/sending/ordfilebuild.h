#pragma once

#include "sending/marking.h"
#include "sending/selection.h"
#include "sending/sendingstate.h"
#include "sending/status.h"

#include <optional>

class Session;

// Building the ORD order record file of the chosen orders (unico_FTP of the sending window).
namespace sending {

struct OrdBuildInput
{
    QString datcow;          // the delivery-date box as typed
    QString annow;           // the order-year box
    bool aggiunta = false;   // the file is an addition to the last normal order
    Avanzamento avanzamento; // the build's progress, in percent
};

struct OrdBuildResult
{
    enum class Outcome
    {
        InvalidDate,  // "La data inserita non è corretta !!!" shown; nothing else changed
        NoLines,      // no chosen line: no file, no message
        FrozenTooFew, // frozen goods under the minimum: message, no file
        WriteFailed,  // the file could not be written: message, no file
        Built
    };
    Outcome outcome = Outcome::NoLines;
    QString datcow;    // the box's text after the "-" are turned into "/"
    QString nomefile;  // program path of the file (unita_disco + "\tarvek\ORD...")
    QString localFile; // the same on this machine
    // What the file holds; the marking after a successful upload takes these orders and no other.
    Selection selection;
};

// The frozen minimum of an order file, in units of the frozen lines.
inline constexpr qint32 minimoSurgelati = 15;

// Builds the file: the delivery date checked, the lines chosen, the shop's earlier files removed,
// the frozen goods' minimum, the file written under a number no file sent had. Writes
// clienti.ultimoordine after a normal build; leaves the order sent and its
// site in the state for the sending; the session is not written.
OrdBuildResult buildOrdFile(Session &session, SendingState &state, const OrdBuildInput &input,
                            const StatusSink &status);

// The built file (at the program path `nomefile`, holding the records of `selection` in its order)
// rewritten without the records of these orders: what it carries then. Its number follows what it
// carries: when that changes, the file takes the name of its new number, in `nomefile`, and a
// normal file's number becomes clienti.ultimoordine. Nothing when it cannot be read or written
// (the reason goes to errori.log), or when its frozen goods would fall under the minimum (said in
// `sotto`).
std::optional<SentOrders> senzaOrdini(Session &session, QString *nomefile, const Selection &selection,
                                      const QSet<OrderKey> &esclusi, QString *sotto = nullptr);

// The earlier ORD files of this shop in the data folder, as local paths.
QStringList ownOrderFiles(Session &session, qint64 codiceFile);

// Deletes this shop's earlier ORD files of the data folder (single-file mode); other files whose
// name begins with "ord", other shops' order files among them, stay. The number deleted.
int removeOwnOrderFiles(Session &session, qint64 codiceFile);

} // namespace sending
