#pragma once

#include "platform/ui/form.h"
#include "terminals/engine/importprofile.h"

#include <array>
#include <memory>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class PrinterFactory;
class Session;

namespace terminals {

// trxpdt3100/trxmotoc/topsistemi (caption from the profile): the import window of a terminal; its
// profile gives the captions, the reading file and the layouts offered; the engine does the import
// and the new order is handed over as the current one.
class TerminalImportWindow : public Form
{
    Q_OBJECT
public:
    // Runs the load; nullptr (after its message) when the reading file is not there.
    static TerminalImportWindow *create(Session &session, const ImportWindowProfile &profile,
                                        QWidget *parent = nullptr);
    ~TerminalImportWindow() override;

    // Where the report of the articles not found is printed; the system printers by default.

    // The reading file of this window, as a program path and on this machine.
    const QString &readingFile() const { return m_readingFile; }
    QString readingLocal() const;

    // "Crea nuovo Ordine", "Creo file", "Primo Libero".
    void creaNuovoOrdine();
    void creoFile();
    void primoLibero();

private:
    TerminalImportWindow(Session &session, const ImportWindowProfile &profile, QWidget *parent);
    bool load();
    void buildControls();
    const Tracciato *chosenLayout() const;
    void printNotFound(const Tracciato &layout, const std::vector<NotFound> &notFound);

    Session &m_session;
    const ImportWindowProfile &m_profile;
    QString m_readingFile;

    QPushButton *m_command1 = nullptr; // "Crea nuovo Ordine"
    QPushButton *m_command2 = nullptr; // "Aggiunge a Ordine", never shown
    QPushButton *m_command3 = nullptr; // "Creo file"
    QPushButton *m_command5 = nullptr; // "Modifica Ordine", never shown
    QPushButton *m_annulla = nullptr;
    std::array<QRadioButton *, 3> m_options{};
    QLineEdit *m_annow = nullptr;
    QLineEdit *m_datorw = nullptr;
    QLineEdit *m_numulw = nullptr;
    QLineEdit *m_numerow = nullptr;
    QCheckBox *m_check1 = nullptr; // "Ultimo ordine", always disabled
    QCheckBox *m_check2 = nullptr; // "Primo Libero"
    QProgressBar *m_progress = nullptr;
};

} // namespace terminals
