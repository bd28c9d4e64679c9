#pragma once

#include "platform/vb/fixedtext.h"

#include <QString>

// The session's paths and start-up values: the drive, the databases and the files the start-up
// reads from the settings.
struct SessionPaths
{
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
};
