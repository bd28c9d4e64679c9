#pragma once

#include <QString>

// The status lines and message parts that more than one road of the sending shares.
namespace sending::testi {

inline const QString nonInviato = QStringLiteral("ATTENZIONE.... L'ORDINE NON E' STATO INVIATO");
inline const QString pdfNonInviato = QStringLiteral("L'ordine PDF NON E STATO INVIATO A ");
inline const QString fendo = QStringLiteral("Fendo");
inline const QString trasmissioneFallita = QStringLiteral("Trasmissione non riuscita,riprovare .... ");
// An upload whose end the server did not confirm: the file may be there, and is not sent again.
inline const QString caricamentoIncerto = QStringLiteral("Trasmissione non confermata dal server: ");

} // namespace sending::testi
