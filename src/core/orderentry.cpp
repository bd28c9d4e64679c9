#include "core/orderentry.h"

#include "platform/ui/windowregistry.h"

OrderEntry::OrderEntry(const CurrentOrder &corrente)
{
    if (corrente.numero_ordine != 0)
        m_ordine = corrente.chiave();
}

void OrderEntry::affidaOrdine(std::optional<OrderKey> ordine)
{
    if (ordine == m_ordine)
        return;
    m_ordine = ordine;
    ordineCambiato();
}

void OrderEntry::seguiOrdine(qint32 anno, qint32 numero)
{
    // A current order cleared (the order list opening) is no order to write into: the one handed
    // stays, and nothing makes a new order the clerk did not ask for.
    if (m_ordine && numero != 0)
        affidaOrdine(OrderKey{anno, numero});
}

QWidget *caricaPerOrdine(WindowRegistry &windows, const QString &codeName, std::optional<OrderKey> ordine)
{
    QWidget *window = windows.load(codeName);
    if (auto *entry = dynamic_cast<OrderEntry *>(window))
        entry->affidaOrdine(ordine);
    return window;
}
