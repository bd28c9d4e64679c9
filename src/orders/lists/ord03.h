#pragma once

#include "core/orderkey.h"
#include "orders/lists/ord03logic.h"
#include "platform/ui/form.h"

class QLineEdit;
class QPushButton;
class QRadioButton;
class Session;
namespace ui {
class GridView;
class SqlGridModel;
} // namespace ui

// Ord03 "Ricerca Ordini": the order list, the orders of the current year by state, the sending
// mark, re-activation, a new order, and the way to the order editor and to the sending window.
class Ord03 : public Form
{
    Q_OBJECT
public:
    explicit Ord03(Session &session, QWidget *parent = nullptr);

    ui::SqlGridModel *griglia() const { return m_model; }
    ui::GridView *flex1() const { return m_flex1; }
    QString ultimoNumero() const;

private:
    // Handlers, by the model's row and column.
    void clickCella(int row, int column);
    void doppioClick(int row);
    void sceltaFiltro(orders::lista::Filtro filtro);
    void nuovo();
    void visualizza();
    void riattivazione();
    void trasmetti();
    void elenca();
    // Another window moved the current order or wrote orders: the list and its last number follow.
    void segui();
    // Lines of an order were written or deleted: its row follows.
    void seguiRighe(qint32 anno, qint32 numero);
    void vedo();
    void mostraEditore();
    bool rigaScelta(int row);

    Session &m_session;
    orders::lista::Filtro m_filtro = orders::lista::Filtro::DaTrasmettere;
    // The order of the row last chosen: the list's buttons act on it, whatever another window
    // made current since.
    std::optional<OrderKey> m_scelto;
    // "Nuovo"'s proposal: the year the list last read and its "Ultimo Numero" + 1.
    OrderKey m_proposta;
    // The orders handed to the sending window: shown, as they stand, until a filter is chosen.
    std::optional<orders::lista::Query> m_inInvio;
    ui::SqlGridModel *m_model = nullptr;
    // The row of the order whose lines were last followed: tried first, as lines come in runs.
    int m_rigaSeguita = -1;
    ui::GridView *m_flex1 = nullptr;
    QLineEdit *m_text4 = nullptr;
    QRadioButton *m_option3 = nullptr;
    QPushButton *m_command5 = nullptr;
};
