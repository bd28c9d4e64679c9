#pragma once

#include "core/currentorder.h"

#include <optional>

class QWidget;
class WindowRegistry;

// A window that writes lines into an order (quick entry, the article list, the price list). It
// writes into the order its opener handed it, never into whatever the session holds at the moment
// of writing; while it has an order it follows the current order as the editor that opened it does.
// Without an order it writes a new one of its own.
class OrderEntry
{
public:
    virtual ~OrderEntry() = default;

    void affidaOrdine(std::optional<OrderKey> ordine);
    const std::optional<OrderKey> &ordineAffidato() const { return m_ordine; }
    // The order handed, or an order without number (nothing can be written into it).
    OrderKey ordine() const { return m_ordine.value_or(OrderKey{}); }

protected:
    // Until an opener hands one: the session's current order, none when it has no number.
    explicit OrderEntry(const CurrentOrder &corrente);
    // The current order changed (connected by the window to the hand-over's signal).
    void seguiOrdine(qint32 anno, qint32 numero);
    // The order to write into changed: what was opened of the one before is dropped.
    virtual void ordineCambiato() {}

private:
    std::optional<OrderKey> m_ordine;
};

// Makes (or finds open) the entry window and hands it the order; the window is not shown yet.
QWidget *caricaPerOrdine(WindowRegistry &windows, const QString &codeName, std::optional<OrderKey> ordine);
