#pragma once

#include "core/currentorder.h"

#include <optional>
#include <QPointer>

class QWidget;
class Session;
class WindowRegistry;

// A window that writes lines into an order (quick entry, the article list, the price list). It
// writes into the order its opener handed it, never into whatever the session holds at the moment
// of writing; while it has an order it follows the current order as the editor that opened it does.
// Without an order it writes a new one of its own. It holds the order it has (the hand-over's
// tieni()): an order its editor left without lines goes only when the window lets it go too.
class OrderEntry
{
public:
    virtual ~OrderEntry();

    void affidaOrdine(std::optional<OrderKey> ordine);
    const std::optional<OrderKey> &ordineAffidato() const { return m_ordine; }
    // The order handed, or an order without number (nothing can be written into it).
    OrderKey ordine() const { return m_ordine.value_or(OrderKey{}); }
    // The order the window was opened for (handed by its opener), whatever it followed since.
    const std::optional<OrderKey> &ordineAperto() const { return m_aperto; }

protected:
    // Until an opener hands one: the session's current order, none when it has no number.
    explicit OrderEntry(Session &session);
    // The current order changed (connected by the window to the hand-over's signal).
    void seguiOrdine(qint32 anno, qint32 numero);
    // The order to write into changed: what was opened of the one before is dropped.
    virtual void ordineCambiato() {}
    // The window closes: it holds its order no more.
    void lasciaOrdine();

private:
    void cambia(std::optional<OrderKey> ordine);

    std::optional<OrderKey> m_ordine;
    std::optional<OrderKey> m_aperto;
    QPointer<CurrentOrderHandOver> m_handOver;
};

// Makes (or finds open) the entry window and hands it the order; the window is not shown yet.
QWidget *caricaPerOrdine(WindowRegistry &windows, const QString &codeName, std::optional<OrderKey> ordine);
