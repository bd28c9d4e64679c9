#pragma once

#include "core/orderentry.h"
#include "orders/lists/ord01logic.h"
#include "platform/ui/form.h"

#include <optional>

class QComboBox;
class QLineEdit;
class QRadioButton;
class Session;

// Ord01/Ord01b "Gestione Ordini": quick line entry into the current order, by article code,
// barcode, in-store code or article number. Ord01 also rewrites and deletes the line the editor
// opened; Ord01b (terminal type "NIVELA...") writes every article found at once and has no keypad.
// It writes into the order the editor handed it and follows the editor's order: a change of order
// drops the line it had opened. It closes with the editor.
class Ord01 : public Form, public OrderEntry
{
    Q_OBJECT
public:
    Ord01(Session &session, orders::veloce::Variante variante, QWidget *parent = nullptr);

    // A line as the editor's grid shows it.
    struct RigaMostrata
    {
        QString codice, colli, descrizione, um;
    };
    // The editor opens the window on one of its lines (also when the window is already open);
    // the boxes show the line as the editor's grid does when given.
    void apriRiga(qint32 bns, const std::optional<RigaMostrata> &mostrata = std::nullopt);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void invioCodice();      // Enter in codarw
    void clickQuantita();    // click in colliw
    void rileggiArticolo();  // the article shown, after a catalogue import
    void carica();           // "CONFERMA", Enter in colliw or in the unit list
    void sceltaUnita(int n); // Option1..Option5 (1 = "CT" ... 5 = "PD")
    void tasto(int n);       // keypad button n
    void elimina();          // "ELIMINA"
    void doppioClickUm();    // double click on umw
    void sceltaModo(orders::veloce::Modo modo);

    void svuota();
    void ordineCambiato() override;
    void mostraArticolo(const orders::veloce::Articolo &a);
    std::optional<qint32> rigaDaCambiare() const;
    void fineRiga();

    // The line the editor opened for change, bound to its order.
    struct RigaAperta
    {
        qint32 anno = 0, numero = 0, bns = 0;
    };

    Session &m_session;
    orders::veloce::Variante m_variante;
    orders::veloce::Modo m_modo = orders::veloce::Modo::CodiceEan;
    std::optional<RigaAperta> m_rigaAperta;

    QLineEdit *m_codarw = nullptr;
    QLineEdit *m_colliw = nullptr;
    QLineEdit *m_umw = nullptr;
    QLineEdit *m_descrw = nullptr;
    QLineEdit *m_dispw = nullptr;
    QLineEdit *m_notew = nullptr;
    QRadioButton *m_zado = nullptr;
    QList<QRadioButton *> m_unita;
    QComboBox *m_dbcombo2 = nullptr;
    // The buttons that confirm the line with one click (CONFERMA, the unit options).
    QList<QObject *> m_conferme;
};
