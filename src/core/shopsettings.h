#pragma once

#include "platform/vb/fixedtext.h"

#include <QString>

// The shop's settings: its record (clienti 1) and its own site (sedi 0), read at start-up.
struct ShopSettings
{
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
    // The shop's own site (sedi 0): the site of every order that chooses none.
    FixedText<35> sede_negozio;

    // The distributor's own shop: its terminals' reading files stay where they are, and its ECO486
    // readings are its own program's.
    bool conservaLetture() const { return codice_cedi == 604352; }
};

// Arguments and results of the shared helpers, and working values that windows pass on.
struct SharedValues
{
    QString numero_testo;
    FixedText<10> data_digitata;
    FixedText<10> data_controllata;

    qint32 articolo_scelto = 0;
    qint32 verso_ordinamento = 0;
    QString ean_corrente;
    qint32 codice_fornitore = 0;
};
