#pragma once

#include "core/orderkey.h"
#include "platform/ui/form.h"
#include "terminals/engine/importprofile.h"

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QDate;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class PrinterFactory;
class Session;

namespace terminals {

using namespace readings;

// The import window of every terminal family (code name and caption from its profile): the profile
// gives the controls, captions, reading file, layouts offered, messages and the report's gate; the
// engine does the import and the new order is handed over as the current one.
class TerminalImportWindow : public Form
{
    Q_OBJECT
public:
    // Runs the load; nullptr (after its message) when the reading file is not there.
    static TerminalImportWindow *create(Session &session, const WindowProfile &profile,
                                        QWidget *parent = nullptr);
    ~TerminalImportWindow() override;

    // The reading file of this window, as a program path and on this machine.
    const QString &readingFile() const { return m_readingFile; }
    const QString &readingLocal() const { return m_readingLocal; }
    // The layout "Crea nuovo Ordine" (or, `append`, "Aggiunge a Ordine") reads the file by, under
    // the option chosen; nullptr where none.
    const Tracciato *layoutToRead(bool append) const;

private:
    // "Crea nuovo Ordine", "Creo file", "Primo Libero".
    void creaNuovoOrdine();
    void creoFile();
    void primoLibero();
    // The profile's "Primo libero" button: the year's next free number read again.
    void primoLiberoAncora();
    // "Ultimo ordine" and "Aggiunge a Ordine", where the profile has an append.
    void ultimoOrdine();
    void aggiungeAOrdine();

    TerminalImportWindow(Session &session, const WindowProfile &profile, QWidget *parent);
    bool load();
    // Its steps: the first option and the shop's; the window's date, maker and the shop's name; the
    // reading file found (false, told where there is something to tell, when it is not there); the
    // list of the readings not found emptied; the year's numbers proposed, "Primo Libero" chosen.
    void chooseOptions();
    void showHeading(const QDate &today);
    bool findReadingFile();
    void emptyNotFoundFile();
    void proposeNumbers(const QDate &today);
    // No reading file: the window closes (false), or stays with "Uscita" only.
    bool withoutReadingFile();
    void buildControls();
    int chosenOption() const;
    const Tracciato *chosenLayout() const;
    // The import under one BusyScope, then the editor on the order written.
    void run(bool append);
    // True when the order was written.
    bool importa(bool append);
    // Its steps: the job for the engine, the order's header values from the window's boxes (false,
    // told, when a box is wrong), what the clerk is told of a run that wrote nothing and of one that
    // wrote.
    ImportJob jobFor(const Tracciato *layout, bool append);
    bool fillOrder(ImportJob &job, bool appending);
    void tellNotDone(const ImportOutcome &outcome, const Tracciato &layout, bool report, bool appending);
    void tellDone(const ImportOutcome &outcome, const Tracciato &layout, bool report, bool appending,
                  const ImportJob &job);
    void describe(std::vector<NotFound> &notFound);
    // Reports the readings not found by the window's list file or, when wanted, its printed
    // report (named after the order written, none where the run wrote none); false when neither
    // told them.
    bool tellNotFound(const Tracciato &layout, bool report, std::vector<NotFound> notFound,
                      std::optional<OrderKey> order);
    bool reportWanted();
    void writeNotFoundFile(const std::vector<NotFound> &notFound);
    void printNotFound(const Tracciato &layout, const std::vector<NotFound> &notFound,
                       std::optional<OrderKey> order);

    Session &m_session;
    const WindowProfile &m_profile;
    QString m_readingFile;  // as messages show it
    QString m_readingLocal; // the file on this machine, as the folder listing gave it
    QString m_notFoundFile; // program path; empty: the readings not found are reported otherwise
    qint32 m_anno = 0;      // the year of the orders written, set at load

    QPushButton *m_command1 = nullptr; // "Crea nuovo Ordine"
    QPushButton *m_command2 = nullptr; // "Aggiunge a Ordine", never shown
    QPushButton *m_command3 = nullptr; // "Creo file"
    QPushButton *m_command5 = nullptr; // "Modifica Ordine", never shown
    QPushButton *m_annulla = nullptr;
    std::vector<QRadioButton *> m_options; // by the profile's options; nullptr: no button
    int m_shopOption = -1;                 // the option the shop's settings chose
    QLineEdit *m_annow = nullptr;
    QLineEdit *m_datorw = nullptr;
    QLineEdit *m_numulw = nullptr;
    QLineEdit *m_numerow = nullptr;
    QCheckBox *m_check1 = nullptr; // "Ultimo ordine", disabled unless the profile appends
    QCheckBox *m_check2 = nullptr; // "Primo Libero"
    QProgressBar *m_progress = nullptr;
    QLabel *m_fileLabel = nullptr; // shows the reading file, where the window has one
};

} // namespace terminals
