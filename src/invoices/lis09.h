#pragma once

#include "invoices/importfattura.h"
#include "platform/files/rootmap.h"
#include "platform/ui/form.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QRadioButton;
class Session;
namespace ui {
class GridView;
class SqlGridModel;
} // namespace ui

// lis09 "Controllo Fatture Dravonelli": a supplier's invoice file, its invoices, and the import of
// the chosen one into variatil, handed to the sale-price check window.
class lis09 : public Form
{
    Q_OBJECT
public:
    explicit lis09(Session &session, QWidget *parent = nullptr);

    const invoices::FatturaInMano &fattura() const { return m_fattura; }
    QStringList files() const;

private:
    void scegliFornitore(invoices::Fornitore fornitore);
    void scegliFile(const QString &name);
    RootMap::Found fileScelto() const;
    // A row of the invoice grid; -1: none.
    void scegliFattura(int row);
    void elabora();
    void eliminaFile();
    void elencaFile();
    void leggiGriglia();
    QString cartella() const;

    Session &m_session;
    invoices::FatturaInMano m_fattura;
    QRadioButton *m_drv = nullptr;
    QRadioButton *m_vmt = nullptr;
    QListWidget *m_file1 = nullptr;
    QLineEdit *m_numfatw = nullptr;
    ui::GridView *m_flex1 = nullptr;
    ui::SqlGridModel *m_model = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_label4 = nullptr;
};
