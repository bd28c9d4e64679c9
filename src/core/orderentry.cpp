#include "core/orderentry.h"

#include "core/session.h"
#include "platform/ui/windowregistry.h"

OrderEntry::OrderEntry(Session &session) : m_handOver(&session.orderHandOver())
{
    if (session.numero_ordine != 0)
        m_ordine = m_aperto = session.chiave();
    m_handOver->tieni(this, m_ordine);
}

OrderEntry::~OrderEntry()
{
    // A window deleted without closing drops its hold; no database work in a destructor.
    if (m_handOver)
        m_handOver->dimentica(this);
}

void OrderEntry::affidaOrdine(std::optional<OrderKey> ordine)
{
    m_aperto = ordine;
    cambia(ordine);
}

void OrderEntry::cambia(std::optional<OrderKey> ordine)
{
    if (ordine == m_ordine)
        return;
    m_ordine = ordine;
    if (m_handOver)
        m_handOver->tieni(this, m_ordine);
    ordineCambiato();
}

void OrderEntry::seguiOrdine(qint32 anno, qint32 numero)
{
    // A current order cleared (the order list opening) is no order to write into: the one handed
    // stays, and nothing makes a new order the clerk did not ask for.
    if (m_ordine && numero != 0)
        cambia(OrderKey{anno, numero});
}

void OrderEntry::lasciaOrdine()
{
    if (m_handOver)
        m_handOver->tieni(this, std::nullopt);
}

QWidget *caricaPerOrdine(WindowRegistry &windows, const QString &codeName, std::optional<OrderKey> ordine)
{
    QWidget *window = windows.load(codeName);
    if (auto *entry = dynamic_cast<OrderEntry *>(window))
        entry->affidaOrdine(ordine);
    return window;
}
