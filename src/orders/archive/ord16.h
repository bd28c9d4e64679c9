#pragma once

#include "platform/ui/form.h"

#include <QDate>
#include <QList>

class QGroupBox;
class QPushButton;
class Session;
namespace ui {
class GridView;
class SqlGridModel;
} // namespace ui

// ord16 "Controlla ordine inviato DRAVONELLI": compares a sent order with the supplier's invoice under
// check and re-orders the lines the invoice lacks.
class ord16 : public Form
{
    Q_OBJECT
public:
    explicit ord16(Session &session, QWidget *parent = nullptr);

    qint32 numeroScelto() const { return m_numeroScelto; }
    QDate dataScelta() const { return m_dataScelta; }
    // righe_mancanti, "2, 5, 9".
    QString righeMancanti() const;

private:
    // A click on a row of the sent orders (-1: the header row).
    void flex1Click(int row);
    // "Confronta".
    void command1Click();
    // "Crea Ordine".
    void command2Click();
    void pulisciFlex2();

    Session &m_session;
    ui::GridView *m_flex1 = nullptr;
    ui::GridView *m_flex2 = nullptr;
    ui::SqlGridModel *m_data1 = nullptr;
    ui::SqlGridModel *m_data2 = nullptr;
    QGroupBox *m_frameArticoli = nullptr;
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command2 = nullptr;
    qint32 m_numeroScelto = 0;
    qint32 m_annoScelto = 0;
    QDate m_dataScelta;
    QList<qint32> m_righeMancanti;
};
