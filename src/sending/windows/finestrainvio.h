#pragma once

#include "platform/ui/form.h"
#include "sending/cartelle.h"
#include "sending/invio.h"

#include <optional>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class Session;

// The order-transfer windows (trxordM, trxordMC, trxordMB): the totals of the chosen orders, the
// build of the document or order file, "Invia Ordine" by the sending mode, and the status box.
// The three differ in captions, in what "Crea file" builds and in how they send (Finestra). After
// every step and activation each shows the totals, number and file of what is there now, and says
// why a build waiting for "Invia" is dropped.
class FinestraInvio : public Form
{
    Q_OBJECT
public:
    FinestraInvio(Session &session, sending::Finestra finestra, QWidget *parent = nullptr);

    // What every activation of the window does: the current order shown, the build offered again
    // and "Invia Ordine" disabled until the build completes.
    void attiva();

    // "Crea file ...", "Crea Aggiunta", "Invia Ordine" and "Uscita".
    void creaFile();
    void creaAggiunta();
    void invia();
    void uscita();

    // Appends one line to the status box (aggiungi_stato).
    void aggiungiStato(const QString &message);

    sending::SendingState &stato() { return m_state; }
    // The outside world of the sending; tests point it at loopback servers.
    void setTransport(sending::Transport transport) { m_transport = std::move(transport); }
    // The .xls converter of the workbook build; tests share one to keep LibreOffice starts few.
    void setOffice(std::shared_ptr<Office> office) { m_office = std::move(office); }
    const sending::CartelleResult &cartelle() const { return m_cartelle; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void carica();
    // The year and number boxes: the order this window builds and sends, else the clerk's.
    void mostraOrdine();
    void creaFileOccupato();
    // What a build does first: a sending cut before its marking settled (Invio::primaDellaCostruzione).
    // False, the status box saying why and the build offered again, when that stopped the build.
    bool interrottoSistemato();
    // Shows the built files' local paths in the path boxes (the second one when given).
    void mostraFile(const QString &nomefile, const std::optional<QString> &nomefileE = std::nullopt);
    // The boxes total what the built file or document carries.
    void mostraTotali(const sending::Selection &selection, const sending::SentOrders &inviati);
    void costruito(const QString &nomefile, bool normale, bool cash, bool gran);
    // A build that stopped: nothing waits to go, and the window shows what is there now.
    void nonCostruito();
    // The build may be tried again, the addition too; "Invia" off.
    void offriCostruzione();
    // Nothing built waits to go: the totals of what a build would carry now, no file, the order the
    // window last sent or settled (else the clerk's).
    void mostraOra();
    // The clerk's order in the boxes, not one of a build that did not go.
    void dimenticaOrdine();
    // "Invia" lit when pressing it sends (sending::spedisce).
    void offriInvio();
    // What this window built cannot go as it is: the build is offered again, "Invia" off.
    void daRifare();
    // The steps of "Invia Ordine": what the window holds, sent by the sending mode; what the window
    // offers after it (the boxes cleared, the same build again, or a new build); the documents still
    // as built offered again where nothing was marked.
    sending::Spedizione spedizione() const;
    sending::Esito spedisci(const sending::Spedizione &spedizione);
    void dopoLInvio(const sending::Esito &esito);
    void offriDiNuovo();
    bool dataConsegnaValida();
    void unicoFtp(bool aggiunta);
    void creaCartelle();

    Session &m_session;
    const sending::Finestra m_finestra;
    sending::SendingState m_state;
    sending::Transport m_transport;
    sending::SentOrders m_inviati;
    // The built file or document without some of its orders (Spedizione::senza).
    std::function<std::optional<sending::Rifatto>(const QSet<OrderKey> &)> m_senza;
    // Each document the last build wrote and its digest then: "Invia" sends only those bytes.
    QHash<QString, QByteArray> m_impronte;
    bool m_aggiunta = false;
    std::shared_ptr<Office> m_office;
    sending::CartelleResult m_cartelle;
    bool m_cartelleFatte = false;
    // A modal box of this window's own handler took the activation: getting it back is no new
    // activation of the window.
    bool m_dopoDialogo = false;

    QLineEdit *m_annow, *m_numerw, *m_dataw, *m_datcow, *m_rigaw, *m_riga2w, *m_totordw, *m_totcolliw;
    QLineEdit *m_nomefile, *m_nomefileE;
    QString m_percorso, m_percorsoE; // program paths of what the boxes show
    QLabel *m_label9;
    QPushButton *m_command1, *m_command2, *m_command3, *m_command4 = nullptr;
    QGroupBox *m_trasmetto;
    QCheckBox *m_nor, *m_cas, *m_gr;
    QPlainTextEdit *m_txtStatus;
    QProgressBar *m_progresso;
};

// "Trasferimento ordine ": the department document (mode 0) or the order record file (modes 3, 4).
class trxordM : public FinestraInvio
{
    Q_OBJECT
public:
    explicit trxordM(Session &session, QWidget *parent = nullptr)
        : FinestraInvio(session, sending::Finestra::Principale, parent)
    {}
};

// "Trasferimento ordine ", PDF only: the goods-type document in every mode.
class trxordMC : public FinestraInvio
{
    Q_OBJECT
public:
    explicit trxordMC(Session &session, QWidget *parent = nullptr)
        : FinestraInvio(session, sending::Finestra::SoloPdf, parent)
    {}
};

// "Trasferimento ordine - Solo Excel": the order workbook and the flyer workbooks.
class trxordMB : public FinestraInvio
{
    Q_OBJECT
public:
    explicit trxordMB(Session &session, QWidget *parent = nullptr)
        : FinestraInvio(session, sending::Finestra::SoloExcel, parent)
    {}
};
