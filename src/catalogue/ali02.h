#pragma once

#include "platform/ui/form.h"

#include <QVariantList>

class QLineEdit;
class QPushButton;
class Session;
namespace ui {
class GridView;
class SqlGridModel;
} // namespace ui

// ali02 "Tabella fattori moltiplicatori/divisori": the rows of supplier 1 of the barcode
// conversion table, searched by description or barcode; a click opens the row in the card ali03.
class ali02 : public Form
{
    Q_OBJECT
public:
    explicit ali02(Session &session, QWidget *parent = nullptr);

    ui::SqlGridModel *griglia() const { return m_model; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void caricaFornitore();                     // load, and "Fornitore 1"
    void ricercaDigitata(const QString &testo); // each change of ricw
    void invioDescrizione();                    // Enter in ricw
    void invioEan();                            // Enter in eanw
    void clickRiga(int row);                    // a click on a line of the grid
    void inserimento();                         // "Inserimento"
    // The card's call-backs: the grid queried again, the buttons enabled again.
    void riesegui();
    void abilitaPulsanti(bool on);
    void interroga(const QString &condizione, const QVariantList &params, const QString &ordine);

    Session &m_session;
    ui::GridView *m_flex1 = nullptr;
    ui::SqlGridModel *m_model = nullptr;
    QLineEdit *m_ricw = nullptr;
    QLineEdit *m_eanw = nullptr;
    std::array<QPushButton *, 3> m_pulsanti{};
    QString m_sql;
    QVariantList m_params;
};
