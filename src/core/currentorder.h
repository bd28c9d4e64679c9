#pragma once

#include "core/orderkey.h"
#include "platform/vb/fixedtext.h"

#include <functional>
#include <optional>
#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>

class CurrentOrderHandOver;
struct CurrentOrder;

// A field of the current order that everyone reads and only the hand-over writes: a write anywhere
// else does not compile, so no window can move the current order without announcing it.
template <typename T> class HandedOver
{
public:
    HandedOver() = default;
    HandedOver(const HandedOver &) = default;
    operator const T &() const { return m_value; }
    operator QVariant() const { return QVariant::fromValue(m_value); }
    const T &get() const { return m_value; }

private:
    friend class CurrentOrderHandOver;
    friend struct CurrentOrder;
    HandedOver &operator=(const HandedOver &) = default;
    HandedOver &operator=(const T &value)
    {
        m_value = value;
        return *this;
    }
    T m_value{};
};

// The current order: the one the editor, quick entry and the lists work on. Its key and date are
// written only by CurrentOrderHandOver.
struct CurrentOrder
{
    CurrentOrder() = default;
    CurrentOrder(const CurrentOrder &) = default;

    qint32 codice_cliente = 0;
    qint16 codice_sede = 0;
    FixedText<35> nome_sede;
    HandedOver<qint32> anno_ordine;
    HandedOver<qint32> numero_ordine;
    HandedOver<QString> data_ordine;
    double ricarico_sede = 0;
    qint32 prima_riga = 0;
    qint32 numero_riga = 0;
    qint32 anno_stampa = 0;
    qint32 numero_stampa = 0;
    QString data_stampa;

    OrderKey chiave() const { return {anno_ordine, numero_ordine}; }

private:
    friend class CurrentOrderHandOver;
    CurrentOrder &operator=(const CurrentOrder &) = default;
};

// The one hand-over of the current order. A window that makes an order current (a list, an
// import, "Nuovo") calls makeCurrent(); every open window that shows an order follows the signal.
// What the order store writes or deletes is announced here, so that open windows follow. Windows
// never write into each other's boxes.
class CurrentOrderHandOver : public QObject
{
    Q_OBJECT
public:
    explicit CurrentOrderHandOver(CurrentOrder &order) : m_order(order) {}

    // Makes the order current (from its first line, no line chosen) and announces it.
    void makeCurrent(qint32 anno, qint32 numero, const QString &dataOrdine, QObject *by = nullptr);
    // Makes an order current again as a window kept it (customer, site and lines included) and
    // announces it.
    void restore(const CurrentOrder &order, QObject *by = nullptr);
    // Announces what the order store noted (an OrderChange) once its write committed. The current
    // order deleted is current no more: after orderDeleted, the hand-over makes order 0 of its year
    // current (by nobody), so that nothing writes it back.
    void announceStored(int change, qint32 anno, qint32 numero, qint32 daRiga);

    // Windows hold the order they show or write into (the editor, quick entry, the lists): an order
    // its editor leaves without lines is not removed under a window that still holds it. tieni()
    // takes a window's hold on an order, or with none drops it.
    void tieni(const void *finestra, std::optional<OrderKey> ordine);
    // Drops the hold of a window that goes without closing; nothing waiting for it runs.
    void dimentica(const void *finestra) { m_tenuti.remove(finestra); }
    // Runs `togli` once no window holds the order: at once when none does, else when the last one
    // lets it go.
    void quandoLasciato(const OrderKey &ordine, std::function<void()> togli);

signals:
    // Another order became current; by is the window that made it so (it need not follow).
    void currentOrderChanged(qint32 anno, qint32 numero, QObject *by);
    // Lines of the order were written or deleted: those from daRiga on, or any when it is 0. Year
    // and number 0: lines of every order (all of them marked as sent).
    void linesChanged(qint32 anno, qint32 numero, qint32 daRiga);
    // An order was written whole or its header changed (marked as sent), or deleted with its lines.
    void orderWritten(qint32 anno, qint32 numero);
    void orderDeleted(qint32 anno, qint32 numero);

private:
    void announce(QObject *by);
    bool tenuto(const OrderKey &ordine) const;

    CurrentOrder &m_order;
    QHash<const void *, OrderKey> m_tenuti;
    QHash<OrderKey, std::function<void()>> m_daTogliere;
};
