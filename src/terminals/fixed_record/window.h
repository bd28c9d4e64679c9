#pragma once

#include "terminals/engine/aggiunge.h"
#include "terminals/engine/importprofile.h"

#include <QString>

namespace terminals {
struct ReportForm;
} // namespace terminals

// The fixed-record transfer window that the MasterPos, Meteor and TuoDi transfers share, and the
// pieces its profiles are made of.
namespace terminals::fixed_record {

// The caption of the MasterPos and Meteor transfers (with its trailing blank).
inline const QString trasferimentoMeteor = QStringLiteral("Trasferimento Dati da METEOR ");

// ECO486's windows: the EACQ file's, and the 57-character records' for the other shops.
extern const char eco486Eacq[];
extern const char eco486Altra[];

// The window on the engine's control table: the controls in the places of this window, "Annulla"
// for the exit, the description box, "Ultimo ordine" enabled. Every record of the layout gives a
// line of a new order (article 999999 when the catalogue lacks it), the codes not found always
// print, and "Aggiunge a Ordine" adds the records of appendLayout (empty: the import's layout) to
// the last order of the year. The file read is deleted after the commit, except for the shop that
// keeps its reading files (conservaLetture).
WindowProfile fixedRecordWindow(const QString &codeName, const QString &caption, const QString &title,
                                const QString &layout, const QString &appendLayout = {});

// A new order with a line for every reading of the layout, looked up by its ladder.
TargetRule newOrderEveryRecord(const QString &layout);

// "Aggiunge a Ordine" on the engine's append, each reading looked up by the layout's ladder.
WindowProfile::Append appendByLadder(const QString &layout);

// "Articolo non trovato:  " and the barcode, in the printer's font; an article that `codean`
// knows but `articolo` lacks prints nothing.
const ReportForm &articoloNonTrovato();

} // namespace terminals::fixed_record
