#pragma once

#include "platform/ui/form.h"
#include "promotions/promozione.h"

#include <memory>

class QLineEdit;
class QProgressBar;
class QRadioButton;
class Session;
namespace ui {
class GridView;
class SqlGridModel;
} // namespace ui

// art16t "Gestione Articoli": the distributor's promotions. Its load rebuilds the promotion tables
// from the offers file (elabora); a row click takes a promotion in hand and its sell-out dates
// into the two date boxes; "Visualizza " shows its lines (art19), "Conferma Offerte" writes it
// back to the offers file.
class art16t : public Form
{
    Q_OBJECT
public:
    // pagine: the page counter of the promotion sheet, shared by every print of the program.
    art16t(Session &session, std::shared_ptr<qint32> pagine, QWidget *parent = nullptr);

    const promozioni::Promozione &promozione() const { return m_promozione; }
    ui::SqlGridModel *griglia() const { return m_model; }
    QLineEdit *data1w() const { return m_data1w; }
    QLineEdit *data2w() const { return m_data2w; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void clickRiga(int row);
    void visualizza();
    void confermaOfferte();
    // Enter in a date box; a text of 4 characters is checked as it is typed.
    void invioData(QLineEdit *box);
    void elabora();
    void controllaData(QLineEdit *box);
    void chiaroDate();
    // The day number of a box after its check; false (with the message) when it holds no date.
    bool giornoDelBox(QLineEdit *box, const QString &errore, qint32 *giorno);

    Session &m_session;
    std::shared_ptr<qint32> m_pagine;
    promozioni::Promozione m_promozione;
    ui::SqlGridModel *m_model = nullptr;
    ui::GridView *m_flex1 = nullptr;
    QProgressBar *m_progress = nullptr;
    QLineEdit *m_codcliw = nullptr;
    QLineEdit *m_data1w = nullptr;
    QLineEdit *m_data2w = nullptr;
    QRadioButton *m_sorv = nullptr;
    // Each box's own last accepted date: a rejected text brings it back.
    QString m_valida1;
    QString m_valida2;
};
