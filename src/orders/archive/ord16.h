#pragma once

#include "platform/ui/form.h"

#include <QDate>
#include <QList>

class QGroupBox;
class QIdentityProxyModel;
class QPushButton;
class QSqlQueryModel;
class QTableView;
class Session;

// "Controlla ordine inviato DRAVONELLI": compares a sent order with the supplier's invoice under
// check and re-orders the lines the invoice lacks.
class ord16 : public Form
{
    Q_OBJECT
public:
    explicit ord16(Session &session, QWidget *parent = nullptr);

    // A click on a row of the sent orders (-1: the header row).
    void flex1Click(int row);
    qint32 numeroScelto() const { return m_numeroScelto; }
    QDate dataScelta() const { return m_dataScelta; }
    // righe_mancanti, "2, 5, 9".
    QString righeMancanti() const;

public slots:
    // "Confronta".
    void command1Click();
    // "Crea Ordine".
    void command2Click();

private:
    void pulisciFlex2();

    Session &m_session;
    QTableView *m_flex1 = nullptr;
    QTableView *m_flex2 = nullptr;
    QSqlQueryModel *m_data1 = nullptr;
    QSqlQueryModel *m_data2 = nullptr;
    QIdentityProxyModel *m_vista1 = nullptr;
    QIdentityProxyModel *m_vista2 = nullptr;
    QGroupBox *m_frameArticoli = nullptr;
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command2 = nullptr;
    qint32 m_numeroScelto = 0;
    qint32 m_annoScelto = 0;
    QDate m_dataScelta;
    QList<qint32> m_righeMancanti;
};
