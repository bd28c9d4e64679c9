#pragma once

#include "platform/ui/form.h"
#include "promotions/promozione.h"
#include "promotions/righe.h"

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class Session;
namespace ui {
class GridView;
class SqlGridModel;
} // namespace ui

// art19 "Gestione Promozioni": the lines of the promotion handed over by the offers window, with
// searches, the unit cycle and the quantities to order; from here the chosen lines become an
// order ("Crea Ordine "), the promotion sheet is printed and the two workbooks are written.
class art19 : public Form
{
    Q_OBJECT
public:
    art19(Session &session, const promozioni::Promozione &promozione, std::shared_ptr<qint32> pagine,
          QWidget *parent = nullptr);

    const promozioni::Promozione &promozione() const { return m_promozione; }
    const promozioni::QueryRighe &query() const { return m_query; }
    ui::SqlGridModel *griglia() const { return m_model; }
    ui::GridView *flex1() const { return m_flex1; }
    QLineEdit *quanw() const { return m_quanw; }
    QString deslisw() const;
    QString nrartw() const;
    QComboBox *stampanti() const { return m_stampanti; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Handlers, by model row and column.
    void clickCella(int row, int column);
    void cambioUnita(int row);
    void cellaCorrente(int row, int column);
    // A key on the grid; true when taken.
    bool tastoGriglia(int key, const QString &text);
    // A key in the quantity box; true when taken.
    bool tastoQuantita(int key);
    void quantitaCambiata(const QString &text);
    void cercaDescrizione(const QString &text, bool invio);
    void cercaCodice();
    void cercaEan();
    void creaOrdine();
    void stampa();
    void esporta(bool confronto);
    void esegui(const promozioni::QueryRighe &query);
    void vedo();
    int bns(int row) const;
    void vaiA(int row);
    void svuotaQuantita();

    Session &m_session;
    const promozioni::Promozione m_promozione;
    std::shared_ptr<qint32> m_pagine;
    promozioni::QueryRighe m_query;
    ui::SqlGridModel *m_model = nullptr;
    ui::GridView *m_flex1 = nullptr;
    QLineEdit *m_ricw = nullptr;
    QLineEdit *m_codw = nullptr;
    QLineEdit *m_eanw = nullptr;
    QLineEdit *m_quanw = nullptr;
    QLabel *m_deslisw = nullptr;
    QLineEdit *m_nrartw = nullptr;
    QGroupBox *m_frameStampa = nullptr;
    QComboBox *m_stampanti = nullptr;
    int m_riga = -1; // the grid row being worked on; -1: none
};
