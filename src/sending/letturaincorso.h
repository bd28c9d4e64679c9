#pragma once

#include "sending/incorso.h"

#include <optional>
#include <QString>
#include <QStringList>

// The record of a sending in flight read back, as this version and the earlier ones wrote it.
namespace sending {

struct LetturaInCorso
{
    std::optional<InvioInCorso> record;
    // Why a record that is there cannot be read (damaged, empty, a folder, a link to nothing, a
    // file that cannot be read, or named twice in two cases); empty when there is none or it was
    // read.
    QString illeggibile;
    QStringList gemelli; // the twins' local paths
};
// Read through the file layer: a twin or a damaged record, or one not as the program writes it, is
// told, never taken for none. Each earlier version's form of a line is read into today's content,
// marked with what that version lost (FormaRiga), so that the comparison reads one form.
LetturaInCorso leggiInvioInCorso(const QString &localPath);

// The sending with what each carried line carried, read from the record where it was not yet.
SentOrders contenutiLetti(const InvioInCorso &record);

} // namespace sending
