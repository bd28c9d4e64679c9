#pragma once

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

// The order workbooks of the workbook-only sending (trxordMB): "ordine.xls" with the normal lines
// of the chosen orders, and the distributor's flyer workbooks in the data folder filled in place
// with the quantities of the promotion lines. Every line goes to exactly one workbook; a line that
// can go nowhere is listed and waits, and so does its order.
namespace sending {

// Where a line belongs by its offer kind: that of the promotion its order was made from
// (`offertaOrdine`, orders::offertaDellOrdine) where it has one, else the line's own.
enum class Destino
{
    Normale, // "ordine.xls"
    Cash,    // the cash-flyer workbook ("L", not frozen)
    Gr       // a Gran Risparmio workbook ("V")
};
Destino destino(const SelectedLine &line, const QString &offertaOrdine = {});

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
