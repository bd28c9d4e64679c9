/*
 * Keeps the one current order in step with the windows that show it, announcing by signal when it
 * changes and when stored orders are written or deleted. Both ways of changing it end in
 * announce(), which copies the key into the print fields before the signal goes out. Apart from
 * that, it tracks which window holds which order and puts off a removal until the last hold is
 * gone.
 */
#include "core/currentorder.h"

void CurrentOrderHandOver::makeCurrent(qint32 anno, qint32 numero, const QString &dataOrdine, QObject *by)
{
    m_order.anno_ordine = anno;
    m_order.numero_ordine = numero;
    m_order.data_ordine = dataOrdine;
    m_order.prima_riga = 0;
    m_order.numero_riga = 0;
    announce(by);
}

void CurrentOrderHandOver::restore(const CurrentOrder &order, QObject *by)
{
    m_order = order;
    announce(by);
}

void CurrentOrderHandOver::announce(QObject *by)
{
    // The order made current is the one printed: its number and date head the print.
    m_order.anno_stampa = m_order.anno_ordine;
    m_order.numero_stampa = m_order.numero_ordine;
    m_order.data_stampa = m_order.data_ordine.get().left(10);
    emit currentOrderChanged(m_order.anno_ordine, m_order.numero_ordine, by);
}

void CurrentOrderHandOver::announceStored(int change, qint32 anno, qint32 numero, qint32 daRiga)
{
    switch (OrderChange(change)) {
    case OrderChange::Lines:
        emit linesChanged(anno, numero, daRiga);
        break;
    case OrderChange::Written:
        emit orderWritten(anno, numero);
        break;
    case OrderChange::Deleted:
        emit orderDeleted(anno, numero);
        if (m_order.anno_ordine == anno && m_order.numero_ordine == numero)
            makeCurrent(anno, 0, QString());
        break;
    }
}

void CurrentOrderHandOver::tieni(const void *finestra, std::optional<OrderKey> ordine)
{
    // The window's old hold is taken out before tenuto() is asked, so only another window can
    // still keep that order from its waiting removal.
    const std::optional<OrderKey> prima =
        m_tenuti.contains(finestra) ? std::optional(m_tenuti.take(finestra)) : std::nullopt;
    if (ordine && ordine->numero != 0)
        m_tenuti.insert(finestra, *ordine);
    if (!prima || prima == ordine || tenuto(*prima))
        return;
    // The last window let it go: what waited for that runs now.
    if (std::function<void()> togli = m_daTogliere.take(*prima))
        togli();
}

void CurrentOrderHandOver::quandoLasciato(const OrderKey &ordine, std::function<void()> togli)
{
    if (tenuto(ordine)) {
        m_daTogliere.insert(ordine, std::move(togli));
        return;
    }
    // A hold dropped through dimentica() can leave a removal waiting with no holder; it is
    // discarded so that it cannot run after this one.
    m_daTogliere.remove(ordine);
    togli();
}

bool CurrentOrderHandOver::tenuto(const OrderKey &ordine) const
{
    for (const OrderKey &k : m_tenuti)
        if (k == ordine)
            return true;
    return false;
}
