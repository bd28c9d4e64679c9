#pragma once

#include "orders/lists/ord01logic.h"
#include "platform/ui/form.h"

#include <optional>

class QComboBox;
class QLineEdit;
class QRadioButton;
class Session;

// "Gestione Ordini": quick line entry into the order open in the editor, by article code, barcode,
// in-store code or article number. Ord01 also rewrites and deletes the line the editor opened;
// Ord01b (terminal type "NIVELA...") writes every article found at once and has no keypad.
class Ord01 : public Form
{
    Q_OBJECT
public:
    Ord01(Session &session, orders::veloce::Variante variante, QWidget *parent = nullptr);

    // The editor opens the window on one of its lines (also when the window is already open).
    void apriRiga(qint32 bns);

    // Handlers (tests call them as the controls do).
    void invioCodice();      // Enter in codarw
    void clickQuantita();    // click in colliw
    void carica();           // "CONFERMA", Enter in colliw or in the unit list
    void sceltaUnita(int n); // Option1..Option5 (1 = "CT" ... 5 = "PD")
    void tasto(int n);       // keypad button n
    void elimina();          // "ELIMINA"
    void doppioClickUm();    // double click on umw
    void sceltaModo(orders::veloce::Modo modo);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void svuota();
    void mostraArticolo(const orders::veloce::Articolo &a);
    std::optional<qint32> rigaDaCambiare() const;

    Session &m_session;
    orders::veloce::Variante m_variante;
    orders::veloce::Modo m_modo = orders::veloce::Modo::CodiceEan;
    std::optional<qint32> m_rigaAperta;

    QLineEdit *m_codarw = nullptr;
    QLineEdit *m_colliw = nullptr;
    QLineEdit *m_umw = nullptr;
    QLineEdit *m_descrw = nullptr;
    QLineEdit *m_dispw = nullptr;
    QLineEdit *m_notew = nullptr;
    QRadioButton *m_zado = nullptr;
    QList<QRadioButton *> m_unita;
    QComboBox *m_dbcombo2 = nullptr;
};
