#pragma once

#include "catalogue/importcatalogo.h"
#include "download/aggiornamento.h"
#include "platform/ui/form.h"

#include <optional>

class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class Session;

// TrxLis "Aggiornamento Listini": the price-list update. OK downloads the list and the promotion
// files, the supplier documents, imports the list and the offers and applies the EAN conversion;
// "Manuale" imports the list file already in the data folder and applies the conversion. One OK
// run per opening of the window. After a run the open windows that show the catalogue read it again.
class TrxLis : public Form
{
    Q_OBJECT
public:
    explicit TrxLis(Session &session, QWidget *parent = nullptr);

    // The downloads of the OK run; the servers' roads unless a test hands in others.
    void setPassiEsterni(download::PassiEsterni passi) { m_passi = std::move(passi); }

private:
    // "OK" and "Manuale".
    void cmdRicClick();
    void command2Click();

    download::SceltaAggiornamento scelta() const;
    download::Avvisi avvisi();
    void stato(const QString &testo);
    void progresso(int valore);
    void avvia();
    // The end of both runs: the import's message, the buttons as the run leaves them.
    void fine(const download::EsitoAggiornamento *esito);
    void fineAggiornamento(const download::EsitoAggiornamento *esito, bool fallito);

    Session &m_session;
    download::PassiEsterni m_passi;
    // The run under the open windows, from its start to its end.
    std::optional<ImportCatalogo> m_import;
    QCheckBox *m_lis = nullptr;
    QCheckBox *m_pro = nullptr;
    QCheckBox *m_doc = nullptr;
    QPushButton *m_cmdRic = nullptr;
    QPushButton *m_command1 = nullptr;
    QPushButton *m_command2 = nullptr;
    QLabel *m_label4 = nullptr;
    QLabel *m_label3 = nullptr;
    QProgressBar *m_bar = nullptr;
};
