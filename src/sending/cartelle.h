#pragma once

#include "orders/orderstore.h"
#include "sending/marking.h"
#include "sending/selection.h"
#include "sending/sendingstate.h"
#include "sending/status.h"
#include "sending/trasferimento.h"

#include <map>
#include <memory>
#include <QSet>
#include <QStringList>
#include <vector>

class Office;
class Session;

// The order workbooks of the workbook-only sending (trxordMB): "ordine.xls" with the lines of no
// promotion of the chosen orders, and the distributor's flyer workbooks in the data folder filled
// in place with the quantities of the promotion lines. Every line goes to exactly one workbook; a
// line that can go nowhere is listed with why and what the clerk can do, and waits with its order.
namespace sending {

using ChiavePromozione = orders::ChiavePromozione;

// What the build knows of a line's promotions.
struct PromozioniRiga
{
    // The kind ("L", "V") of the promotion the line's order was made from; of an order written
    // before the number was kept, the kind its header keeps alone.
    QString tipoOrdine;
    bool numeroOrdine = false;    // the order keeps the number of its promotion
    bool nellaPromozione = false; // the line's article is on a line of that promotion
    bool inPromozione = false;    // the line's article is on a line of any promotion
};

// Where a line is looked for.
struct Destino
{
    enum class Via
    {
        Normale,    // "ordine.xls"
        Promozione, // the form of the promotion its order was made from, and no other
        Volantini   // the first flyer that lists it: the cash one, then the Gran Risparmio ones
    };
    Via via = Via::Normale;
    // Volantini: the kind whose flyers are looked in first (an order of the previous version);
    // none: in their own order.
    QString primi;
    // Volantini: the line was ordered at the list's terms (its order is not of its promotion), so
    // "ordine.xls" takes it where no flyer lists it.
    bool altrimentiNormale = false;
    bool operator==(const Destino &) const = default;
};
// A line of an article in no promotion goes on "ordine.xls"; one of its order's promotion on that
// promotion's form (frozen goods, not on the cash flyer, on "ordine.xls"); one of another promotion
// where the look-up in every flyer puts it, and, when no flyer lists it and its order is not of its
// promotion, on "ordine.xls".
Destino destino(const SelectedLine &line, const PromozioniRiga &promozioni);

struct CartelleInput
{
    QString datcow;             // delivery date, ends the title
    QString totordw, totcolliw; // the totals shown, for the totals line
};

// One workbook written and the lines it carries.
struct CartellaFatta
{
    QString programPath; // "C:\tarvek\ordine.xls"
    QList<LineKey> lines;
};

struct CartelleResult
{
    bool built = false; // there were lines and every workbook that received some was written
    QString nomefile;   // program path of "ordine.xls"
    QString nomefileE;  // program path of the cash-flyer workbook, when there is one
    Selection selection;
    // The lines that landed in no workbook, and why.
    std::map<QString, QString> nowhere; // "anno/numero/bns" -> reason
    std::vector<CartellaFatta> fatte;   // the workbooks written, with their orders
    QStringList lockedCells;            // "file!B12" of the cells that could not be written
    int conversions = 0;                // LibreOffice runs of this build
    qint64 conversionMs = 0;            // and their time
};

// "Crea file Excel": the build. office: the .xls converter (one of its own when none).
CartelleResult creaCartelle(Session &session, SendingState &state, const CartelleInput &input,
                            const StatusSink &status, std::shared_ptr<Office> office = {});

// What a sending marks: every chosen order, the lines of the workbooks mailed as gone, every
// other line (in a workbook not mailed, or in none) waiting with its order. Nothing when no
// workbook went.
SentOrders ordiniDaMarcare(const CartelleResult &result, const QStringList &mailed);

} // namespace sending
