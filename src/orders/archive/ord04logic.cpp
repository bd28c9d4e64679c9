/*
 * Turns the three typed boxes of the deletion into a checked range of orders, and words the
 * question and the reports shown around the work. verificaIntervallo() hands back either a range
 * or a message, so the range is set exactly when the message is empty. The counts in the texts
 * come from the caller; nothing here reads or writes the database.
 */
#include "orders/archive/ord04logic.h"

#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/vb/vb.h"

namespace orders {

namespace {

// A box holds a whole number when it has digits only (blanks around them aside).
std::optional<qint32> numeroIntero(const QString &text)
{
    const QString t = text.trimmed();
    // Nine digits at most keep toInt() inside 32 bits: 999999999 fits, while ten digits could pass
    // 2147483647. Leading zeros count towards the nine, outer blanks do not.
    if (t.size() > 9 || !vb::soloCifre(t))
        return std::nullopt;
    return t.toInt();
}

} // namespace

VerificaIntervallo verificaIntervallo(const QString &anno, const QString &dal, const QString &al)
{
    VerificaIntervallo esito;
    const std::optional<qint32> primo = numeroIntero(dal);
    const std::optional<qint32> ultimo = numeroIntero(al);
    const std::optional<qint32> annoNumero = numeroIntero(anno);
    // The first failing test decides the message. The order matters: a number is dereferenced only
    // after an earlier test has ruled out an empty optional. From 10 to 5 stops at the fifth test
    // whatever the year is; from 5 to 5 passes as a range of one number.
    if (!primo)
        esito.messaggio = QStringLiteral("Il numero iniziale ordini deve essere un numero !!!");
    else if (*primo == 0)
        esito.messaggio = QStringLiteral("Il numero iniziale ordini non può essere zero !!!");
    else if (!ultimo)
        esito.messaggio = QStringLiteral("Il numero finale ordini deve essere un numero !!!");
    else if (*ultimo == 0)
        esito.messaggio = QStringLiteral("Il numero finale ordini non può essere zero !!!");
    else if (*primo > *ultimo)
        esito.messaggio = QStringLiteral("Il numero iniziale non può essere maggiore del numero finale !!!");
    else if (!annoNumero || *annoNumero == 0 || *annoNumero > 9999)
        esito.messaggio = QStringLiteral("L'anno degli ordini deve essere un numero !!!");
    else
        esito.intervallo = IntervalloOrdini{*annoNumero, *primo, *ultimo};
    return esito;
}

QString domandaCancellazione(const IntervalloOrdini &intervallo, const ConteggioOrdini &conteggio)
{
    // Each arg() fills the lowest marker still left, so the calls must follow the order %1 to %5.
    return QStringLiteral("Sei sicuro di voler cancellare %1 ordini (%2 righe) dell'anno %3, dal numero %4 "
                          "al numero %5 ?")
        .arg(conteggio.testate)
        .arg(conteggio.righe)
        .arg(intervallo.anno)
        .arg(intervallo.dal)
        .arg(intervallo.al);
}

QString esitoCancellazione(const ConteggioOrdini &conteggio)
{
    return QStringLiteral("Cancellati %1 ordini e %2 righe").arg(conteggio.testate).arg(conteggio.righe);
}

QString esitoSistemaOrdini(const SistemaOrdini &esito)
{
    return QStringLiteral("Sistema Ordini: %1 righe degli ordini già trasmessi o annullati segnate come "
                          "trasmesse. %2 ordini da trasmettere (%3 righe) restano da trasmettere: le loro "
                          "righe partono con il prossimo invio e contano ancora come ordinate.")
        .arg(esito.righeSegnate)
        .arg(esito.ordiniLasciati)
        .arg(esito.righeLasciate);
}

} // namespace orders
