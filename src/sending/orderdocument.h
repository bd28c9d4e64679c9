#pragma once

#include "sending/pageheader.h"
#include "sending/selection.h"
#include "sending/sendingstate.h"
#include "sending/status.h"

#include <optional>
#include <QSet>

class Session;
class Printer;

// The order documents printed to the PDF printer as "ORDINE.PDF" in the data folder (unico): the
// department document of trxordM (prices, department totals) and the goods-type document of
// trxordMC (quantities, a page per goods type).
namespace sending {

// What the window's boxes hold.
struct DocumentInput
{
    QString dataw, datcow, annow, numerw;
    QString rigaw, riga2w;      // the two note lines
    QString totordw, totcolliw; // the totals of the chosen orders
    // Only these of the orders a sending takes: a sending that left others out builds again.
    std::optional<QSet<OrderKey>> soltanto;
};

struct DocumentResult
{
    // This run wrote the document: only then may it be sent.
    bool written = false;
    QString nomefile; // program path "C:\tarvek\ORDINE.PDF"
    QString localFile;
    int pages = 0;
    // The chosen orders and the lines the document left out (frozen goods under the minimum,
    // promotion lines): a sending marks only what the document carried.
    Selection selection;
    QSet<LineKey> leftOut;
    QSet<LineKey> inPromozione; // of those, the promotion lines
    QSet<LineKey> senzaTipo;    // and the lines without a goods type (articles not found, mostly)
};

// The expected file of the sending windows: drive C:, the data folder, "ORDINE.PDF".
QString orderPdfPath(const Session &session);

// Prints the document. The old "ORDINE.PDF" is removed first, so the result tells only of this
// run; a PDF that cannot be written is a message.
DocumentResult unico(Session &session, SendingState &state, DocumentKind kind, const DocumentInput &input,
                     const StatusSink &status);

} // namespace sending
