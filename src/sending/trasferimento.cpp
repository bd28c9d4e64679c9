/*
 * Computes what the transfer windows display or check, from values passed in or orders read from
 * the database. Totals are added up line by line and formatted only on request, while a delivery
 * date is first classified and then turned into a message.
 */
#include "sending/trasferimento.h"

#include "platform/vb/dates.h"
#include "platform/vb/format.h"

namespace sending {

QString TotaliScelti::totaleTesto() const
{
    return totale.format(QStringLiteral("###,###,##0.00"));
}

QString TotaliScelti::colliTesto() const
{
    return vb::format(colli, QStringLiteral("###,###,##0"));
}

TotaliScelti totaliScelti(const Selection &selection)
{
    TotaliScelti t;
    for (const SelectedLine &l : selection.lines)
        t.aggiungi(l.totrig, l.quantita);
    return t;
}

TotaliScelti totaliScelti(Database &db)
{
    // Reads the chosen orders afresh on each call, so the totals can change between calls.
    return totaliScelti(chosenOrders(db, LineOrder::TypeGroup));
}

QString etichettaTipoOrdine(const QString &tipoMerce)
{
    // The match is exact: a lowercase "o" or an empty type falls through to GENERICO.
    if (tipoMerce == QLatin1String("O"))
        return QStringLiteral("ORTOFRUTTA");
    if (tipoMerce == QLatin1String("V"))
        return QStringLiteral("VOLANTINO");
    return QStringLiteral("GENERICO");
}

DataConsegna controllaDataConsegna(const QString &datcow, const QDate &oggi)
{
    const std::optional<QDate> data = vb::cDate(datcow, oggi);
    if (!data)
        return DataConsegna::NonValida;
    // Today still counts as valid: with oggi on 10 May, 9 May is Passata and 10 May is Valida.
    return *data < oggi ? DataConsegna::Passata : DataConsegna::Valida;
}

QString messaggioDataConsegna(DataConsegna esito)
{
    switch (esito) {
    case DataConsegna::NonValida:
        return QStringLiteral(
            " Attenzione Data consegna non valida o non presente. Inserire una data corretta");
    case DataConsegna::Passata:
        return QStringLiteral(
            " Attenzione Data non valida minore della data attuale. Inserire una data corretta");
    case DataConsegna::Valida:
        break;
    }
    return {};
}

} // namespace sending
