#pragma once

#include "download/recordlistino.h"
#include "download/tabellaconversione.h"

#include <functional>
#include <optional>
#include <QString>
#include <QStringList>

class Database;

// The price-list import: makes `articolo`, `codean`, `variazioni` and the shop's `listini` row
// agree with a price-list file. Every check comes first; the marking, the rewrite, the sweep of the
// articles missing from the list and the conversion table then run in one transaction, so a
// refused or failed run changes nothing and a stopped one leaves the list before or converted. A quantity
// typed in the price lists and not confirmed (`colli`) stays on an article the list keeps. A download step
// only has to put the file at `localPath` and call it.
namespace download {

struct ImportListinoJob
{
    Corsa corsa = Corsa::Scarico;
    QString localPath; // the list file on this machine
    QString shownPath; // its name as messages show it
    QString codiceListino;
    // Download run only: the shop's customer code (must not be 0) and the offer-participation file
    // "darurazavev.txt" (must exist).
    qint32 codiceCedi = 0;
    QString partecipazioneLocal;
    QString partecipazioneShown;
    std::function<void(const QString &)> stato; // the status label's texts, in order
    std::function<void(int)> progresso;         // the progress bar's value (0 to 20000)
    // The shop's `applica_tabella`: the barcode conversion table (tabella_conversione) is applied
    // in the import's own transaction, so that no stop leaves the list written and not converted.
    // Unset: the import does not apply it.
    std::optional<int> applicaTabella;
};

struct ImportListinoOutcome
{
    enum class Status
    {
        Done,
        FileMissing, // no list file: nothing said, nothing changed
        Refused,     // a check failed before anything was written
        Failed       // the database refused a step: rolled back
    };
    Status status = Status::Failed;
    QString messaggio; // for a Critical message box; empty when the run shows none
    QString stato;     // the status label's last text
    int record = 0;    // article records read
    int nuovi = 0;
    int variati = 0;                // rows of `variazioni` for re-priced articles
    int eliminati = 0;              // articles swept
    int barcode = 0;                // rows of `codean` written
    ConversioneOutcome conversione; // the conversion table, applied before the commit
    int failedLine = 0;
    bool fileDeleted = false;
    // Lines refused as records ("riga N (reason)"), and the summary the run ends with; an article
    // whose record was refused stays as it was, but for a barcode the list gives to another
    // article: that one follows the list.
    QStringList ignorate;
    QString riepilogo;
    // The file read, and an older list a stopped run left aside that was set apart, named.
    QString messoDaParte;

    bool done() const { return status == Status::Done; }
};

// The price-list import into the catalogue, the conversion table in its own commit: the file read
// whole first (listino::leggiFile), the run's steps in one transaction (listino::Esecuzione), each
// record written by listino::Scritture. Never throws.
ImportListinoOutcome importaListino(Database &db, const ImportListinoJob &job);

// The change in percent of a re-priced article as the list import stores it: the fixed-point
// change, shown as the Italian system shows numbers, cut to six characters and read back (so a
// rise from 2.00 to 2.25 gives 12).
double percentualeVariazione(double prezzoNuovo, double prezzoVecchio);

// The progress bar of the import: N steps of 20000 / N (four decimals) each, back to 0 past 20000.
class Avanzamento
{
public:
    void inizia(qint64 passi);
    // The bar's value after one more step.
    int avanza();

private:
    qint64 m_passo = 0; // ten-thousandths
    qint64 m_valore = 0;
};

} // namespace download
