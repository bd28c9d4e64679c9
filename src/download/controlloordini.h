#pragma once

#include "platform/net/ftpsession.h"

#include <QStringList>

class Session;

// The shop's order files received by the consortium's order server, as `Trxvar` lists them.
namespace download {

// The line of a received-order file name when it belongs to the customer (code6), else empty.
QString rigaOrdineRicevuto(const QString &nomeFile, const QString &code6);

// `via_ftp`: connects the session (it stays connected) and returns the lines of the current
// customer's files in the server's order, as many as there are. False after the failure message.
bool via_ftp(Session &s, net::FtpSession &ftp, QStringList *righe);

} // namespace download
