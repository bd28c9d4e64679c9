#pragma once

#include "platform/vb/fixedtext.h"

#include <array>
#include <QString>
#include <QtGlobal>

// Values that the sending windows' routines share during one showing of a window: the customer
// code of the order files, the delivery site's own code and the flags of the documents built.
namespace sending {

struct SendingState
{
    // Customer code of the order file names and records; 0 when the window loads.
    qint64 codice_file = 0;
    // The delivery site's own customer code at the distributor; 0 when it has none. Every build
    // sets it afresh, so a later sending never carries another site's code.
    qint64 codice_cedi_sede = 0;
    // The order this sending builds and sends (the last one of its selection, then the last one
    // marked sent) and its delivery site. Kept here: the session's current order is the clerk's.
    qint32 anno_ordine = 0;
    qint32 numero_ordine = 0;
    qint16 codice_sede = 0;
    FixedText<35> nome_sede;
    // The shop's distributor as the build read it from the shop's record: the agent's folder of an
    // upload.
    QString distributore;
    // Goods type of the part of a document being printed.
    QString tipo_merce;
    // The normal part of the order document was printed.
    bool fatto_normale = false;
    // Flyer workbooks filled by the workbook build (kept for the run of the program).
    bool fatto_volantino = false;
    std::array<bool, 3> fatto_gr{};
    std::array<QString, 3> nomi_gr;
};

} // namespace sending
