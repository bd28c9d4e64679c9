#pragma once

#include "invoices/variazioni.h"
#include "platform/ui/form.h"

class QLineEdit;
class Session;
namespace ui {
class GridView;
class SqlGridModel;
} // namespace ui

// art08 "Nuovi Articoli o con Prezzo Variato": the new and re-priced articles of the last price-list
// import, four searches, the article card, and the lists of increased, decreased and new articles.
class art08 : public Form
{
    Q_OBJECT
public:
    explicit art08(Session &session, QWidget *parent = nullptr);

    ui::SqlGridModel *model() const { return m_model; }

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cerca(invoices::RicercaVariazioni box, const QString &text);
    // "Stampa +", "Stampa -", "Nuovi": the confirmation, then the print.
    void stampa(QChar modo);
    // A character key in the grid: the article card of the current row.
    void schedaArticolo();
    void coloraRicerche(const QColor &colour);
    void leggi();

    Session &m_session;
    invoices::VistaVariazioni m_vista;
    ui::SqlGridModel *m_model = nullptr;
    ui::GridView *m_grid = nullptr;
    QObjectList m_ricerche; // the four search boxes
    QLineEdit *m_sogliaw = nullptr;
};
