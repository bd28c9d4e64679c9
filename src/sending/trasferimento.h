#pragma once

#include "platform/vb/currency.h"
#include "sending/selection.h"

#include <QDate>
#include <QString>

class Database;

// What the order-transfer windows compute apart from their widgets: the totals of the chosen
// orders, the order-type label and the delivery-date checks of "Crea file Ordine Normale".
namespace sending {

struct TotaliScelti
{
    Currency totale;  // sum of movimenti.totrig
    double colli = 0; // sum of movimenti.quantita (the cartons)

    // One line more.
    void aggiungi(double totrig, double quantita)
    {
        totale += Currency::fromDouble(totrig);
        colli += quantita;
    }

    QString totaleTesto() const; // "###,###,##0.00"
    QString colliTesto() const;  // "###,###,##0"
};

// The lines a selection carries.
TotaliScelti totaliScelti(const Selection &selection);
// The lines a sending takes now: those its file or document is built from.
TotaliScelti totaliScelti(Database &db);

// "GENERICO", "ORTOFRUTTA" for goods type "O", "VOLANTINO" for "V".
QString etichettaTipoOrdine(const QString &tipoMerce);

enum class DataConsegna
{
    Valida,
    NonValida, // not a date, or empty
    Passata    // before today
};
DataConsegna controllaDataConsegna(const QString &datcow, const QDate &oggi);
QString messaggioDataConsegna(DataConsegna esito);

} // namespace sending
