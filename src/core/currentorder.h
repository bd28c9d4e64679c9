#pragma once

#include "platform/vb/fixedtext.h"

#include <QObject>
#include <QString>

// The current order: the one the editor, quick entry and the lists work on.
struct CurrentOrder
{
    qint32 codice_cliente = 0;
    qint16 codice_sede = 0;
    FixedText<35> nome_sede;
    qint32 anno_ordine = 0;
    qint32 numero_ordine = 0;
    QString data_ordine;
    double ricarico_sede = 0;
    qint32 prima_riga = 0;
    qint32 numero_riga = 0;
    qint32 anno_stampa = 0;
    qint32 numero_stampa = 0;
    QString data_stampa;
};

// The one hand-over of the current order. A window that makes an order current (a list, an
// import, "Nuovo") calls makeCurrent() or, when its logic already set the order, announce(); every
// open window that shows an order follows the signal. Windows never write into each other's boxes.
class CurrentOrderHandOver : public QObject
{
    Q_OBJECT
public:
    explicit CurrentOrderHandOver(CurrentOrder &order) : m_order(order) {}

    // Makes the order current (from its first line, no line chosen) and announces it.
    void makeCurrent(qint32 anno, qint32 numero, const QString &dataOrdine, QObject *by = nullptr);
    // Announces the order the session holds now.
    void announce(QObject *by = nullptr);
    // Announces that a window wrote or deleted lines of an order.
    void announceLines(qint32 anno, qint32 numero) { emit linesChanged(anno, numero); }

signals:
    // Another order became current; by is the window that made it so (it need not follow).
    void currentOrderChanged(qint32 anno, qint32 numero, QObject *by);
    // Lines of the order were written or deleted by another window.
    void linesChanged(qint32 anno, qint32 numero);

private:
    CurrentOrder &m_order;
};
