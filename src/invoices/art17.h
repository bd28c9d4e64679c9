#pragma once

#include "invoices/controllo.h"
#include "invoices/importfattura.h"
#include "platform/ui/form.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class Session;
namespace ui {
class GridView;
class SqlGridModel;
} // namespace ui

// art17: the lines of the imported supplier invoice against the catalogue's costs, the totals and
// margins, the marks, the sale-price recompute, the barcode flags and the back-office file.
class art17 : public Form
{
    Q_OBJECT
public:
    explicit art17(Session &session, QWidget *parent = nullptr);

    // The invoice the window checks (handed over by the invoice window).
    void apri(const invoices::FatturaInMano &fattura);

    ui::SqlGridModel *model() const { return m_model; }
    ui::GridView *grid() const { return m_grid; }
    QString totale(const char *box) const;
    const invoices::VistaControllo &vista() const { return m_vista; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cerca(invoices::Ricerca box, const QString &text);
    void restringi(invoices::Ricerca box, const QString &text);
    void vediSelezioni();
    void invertiTutti();
    void clickCella(int row, int column);
    void eliminaRigaCorrente();
    void ricalcola();
    void inviaBarcode();
    void carico();
    void eliminaDati();
    // Writes the back-office file for partner 1 ("Elabora") or 2 ("Elabora(Rode Gualtresi)").
    void generaFile(int partner);
    void virgolaDecimale();
    void leggi();
    void totali();

    Session &m_session;
    invoices::FatturaInMano m_fattura;
    invoices::VistaControllo m_vista;
    ui::SqlGridModel *m_model = nullptr;
    ui::GridView *m_grid = nullptr;
    QGroupBox *m_ricalcola = nullptr;
    QGroupBox *m_impostazioni = nullptr;
    QLineEdit *m_pricw = nullptr;
    QCheckBox *m_kcos = nullptr;
    QCheckBox *m_kric = nullptr;
    QCheckBox *m_kpre = nullptr;
};
