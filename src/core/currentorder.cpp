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
        break;
    }
}
