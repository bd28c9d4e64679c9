#pragma once

#include "platform/db/database.h"
#include "platform/files/rootmap.h"
#include "platform/print/printerlist.h"
#include "platform/ui/messages.h"
#include "platform/ui/windowregistry.h"
#include "platform/vb/fixedtext.h"

#include <functional>
#include <memory>
#include <QDate>
#include <QDateTime>

class ProcessService;
class PrinterFactory;

// The program's one shared state: the module variables that every window reads and writes,
// the open databases and the services (messages, printers, clock, windows, processes).
// The program makes one; every test makes its own on a temporary root.
class Session
{
public:
    explicit Session(const QString &root, std::unique_ptr<MessageService> messages = nullptr,
                     std::unique_ptr<PrinterList> printers = nullptr);
    ~Session();
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    // Services.
    const RootMap &rootMap() const { return m_root; }
    MessageService &messages() { return *m_messages; }
    const PrinterList &printers() const { return *m_printers; }
    WindowRegistry &windows() { return m_windows; }
    ProcessService &processes() { return *m_processes; }
    // Makes the printer objects of reports; tests put a recording factory here.
    PrinterFactory &printing() { return *m_printing; }
    void setPrinterFactory(std::unique_ptr<PrinterFactory> factory);

    // The local path of a program path such as unita_disco + "\tarvek\dati.db".
    QString local(const QString &programPath) const { return m_root.local(programPath); }

    // The clock; tests may fix it.
    QDateTime now() const { return m_clock ? m_clock() : QDateTime::currentDateTime(); }
    QDate today() const { return now().date(); }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // Databases: the main one (percorso_database) and the settings one (percorso_client).
    Database dati;
    Database client;

    // --- Module variables: paths and start-up ---------------------------------------------
    FixedText<2> unita_disco;
    QString cartella_dati;
    QString percorso_client;
    QString percorso_database;
    QString percorso_database2;
    QString percorso_database_esterno;
    QString percorso_inventario;
    QString file_eacq;
    QString file_azienda;
    QString file_varart;
    QString batch_tcom;
    QString programma_scarico;
    QString batch_aggt;
    QString batch_aggo;
    QString stampante_predefinita;
    QString file_acquisizione;
    QString titolo_configurazione;

    // --- Shop settings (shop record clienti 1 and its site 0) -----------------------------
    FixedText<2> codice_listino;
    FixedText<6> riferimento_breve;
    FixedText<4> riferimento_sottocodice;
    qint32 codice_cedi = 0;
    FixedText<4> codice_cedi_testo;
    qint16 tipo_file_ordine = 0;
    qint16 modo_ftp = 0;
    FixedText<35> nome_cliente;
    QString distributore;
    FixedText<10> tipo_terminale;
    qint16 modo_invio = 0;
    QString riferimento;
    bool gestionale_esterno = false;
    qint16 inserimento_automatico = 0;
    QString percorso_fatture;
    QString tipo_file_fatture;
    qint32 porta_smtp = 0;
    qint16 stampa_non_trovati = 0;
    FixedText<11> partita_iva;
    FixedText<1> tipo_scarico;
    qint16 applica_tabella = 0;
    qint16 modo_ricerca = 0;
    QString formato_ordine;
    QString file_terminale;
    qint16 escludi_gran_risparmio = 0;
    qint16 scarico_sedi = 0;
    FixedText<1> tipo_gestione;

    // --- Current order hand-over ------------------------------------------------------------
    qint32 codice_cliente = 0;
    qint16 codice_sede = 0;
    FixedText<35> nome_sede;
    qint32 anno_ordine = 0;
    qint32 numero_ordine = 0;
    QString data_ordine;
    double ricarico_sede = 0;
    qint32 prima_riga = 0;
    qint32 numero_riga = 0;
    qint32 anno_stampa = 0;
    qint32 numero_stampa = 0;
    QString data_stampa;

    // --- Shared helpers' arguments and results -------------------------------------------------
    QString numero_testo;
    FixedText<10> data_digitata;
    FixedText<10> data_controllata;

    // --- Working values shared between windows ----------------------------------------------
    qint32 articolo_scelto = 0;
    qint32 verso_ordinamento = 0;
    QString ean_corrente;
    qint32 codice_fornitore = 0;

private:
    RootMap m_root;
    std::unique_ptr<MessageService> m_messages;
    std::unique_ptr<PrinterList> m_printers;
    std::unique_ptr<ProcessService> m_processes;
    std::unique_ptr<PrinterFactory> m_printing;
    WindowRegistry m_windows;
    std::function<QDateTime()> m_clock;
};
