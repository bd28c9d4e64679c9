#pragma once

#include "platform/net/smtpsender.h"

#include <QString>

// The mail of an order as the shop sends it, with one attachment.
inline net::Mail mailDiProva(const QString &attachment)
{
    net::Mail m;
    m.from = QStringLiteral("negozio@example.com");
    m.to = {QStringLiteral("ufficio@example.com")};
    m.subject = QStringLiteral("Ordine nr. 42  Alimentari Rossi");
    m.body = QStringLiteral("Questo ordine è stato inviato dal cliente Rossi");
    m.attachments = {attachment};
    return m;
}
