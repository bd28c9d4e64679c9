#pragma once

#include "platform/ui/form.h"
#include "spreadsheets/foglioordine.h"

#include <memory>

class Office;
class QLabel;
class QLineEdit;
class QListWidget;
class QRadioButton;
class Session;

namespace fogli {

// What tells one spreadsheet order window from another.
struct Finestra
{
    const char *codice;    // "lis06b"
    const char *titolo;    // the heading band
    QString cartella;      // the folder listed and read; empty: the data folder on drive C:
    QStringList politiche; // two: the window offers the choice (`nor`, `vqn`)
    // The legend of the columns: per column its letter caption, its caption and the box under it.
    struct Colonna
    {
        const char *lettera, *didascalia, *casella;
    };
    std::vector<Colonna> legenda;
    bool chiude = true; // the end of a run closes the window and shows the order list
};

// The windows by code name; nullptr when none.
const Finestra *finestra(const QString &codice);
QStringList finestre();

// lis06b, lis06c, lis06d, lis06e, lis06f "Elaborazione files Excel": the pending order download at
// load, the workbooks of the window's folder, and the import through the window's policy.
class Lis06 : public Form
{
    Q_OBJECT
public:
    Lis06(Session &session, const Finestra &finestra, QWidget *parent = nullptr);
    ~Lis06() override;

    // The file list's items.
    QStringList elencoFile() const;
    // The result of the last run.
    const Esito &esito() const { return m_esito; }

protected:
    bool event(QEvent *event) override;

private:
    // "Elimina file", "Importa"; a click on the file list.
    void eliminaFile();
    void importa();
    // The workbook read into an order; true when the order was written.
    bool importaFoglio();
    void scegliFile(const QString &nome);
    QString cartella() const;
    void aggiornaElenco();
    void mostra(const RigaMostrata &riga);
    void stampaNonTrovati(const QStringList &barcode);

    Session &m_session;
    const Finestra &m_finestra;
    std::shared_ptr<Office> m_office;
    Esito m_esito;
    QListWidget *m_file1 = nullptr;
    QLineEdit *m_numfatw = nullptr, *m_inizw = nullptr, *m_finew = nullptr, *m_artw = nullptr;
    QLineEdit *m_quaw = nullptr, *m_eanw = nullptr, *m_c3w = nullptr, *m_codartw = nullptr;
    QLabel *m_label3 = nullptr;
    QRadioButton *m_nuovo = nullptr, *m_nor = nullptr, *m_vqn = nullptr;
};

} // namespace fogli
