#pragma once

#include "download/filelistino.h"
#include "download/importlistino.h"
#include "download/scritturelistino.h"

#include <functional>
#include <QHash>
#include <QSet>
#include <QString>
#include <utility>
#include <vector>

class Database;

// The price-list import's run: the catalogue made to agree with the list read, in one transaction,
// step by step.
namespace download::listino {

// What the rewrite knows as it goes.
struct Riscrittura
{
    // The articles before the import by code with their prices (a price the list writes replaces
    // the old one), and their codes.
    QHash<qint32, QVariant> prezzi;
    QSet<qint32> esistenti;
    // The list's last record of each code: the article row is written once, from it.
    QHash<qint32, int> ultimo;
    // The articles kept though the list does not write them: their record was refused, or only the
    // offers bring them ("Manuale").
    QSet<qint32> trattenuti;
    QSet<qint32> soloOfferte;
    QSet<QString> eanVisti;      // the barcodes written, case-folded
    QSet<QString> eanTrattenuti; // the barcodes the kept articles still hold, case-folded
    std::vector<std::pair<qint32, QString>> spostati; // kept articles and the barcodes taken from them
    QSet<qint32> variazioniFatte;                     // the articles with their row of `variazioni`
    Avanzamento bar;
};

// One run: its status texts and refusals, and the import once every check has passed.
struct Esecuzione
{
    Database &db;
    const ImportListinoJob &job;
    ImportListinoOutcome &out;

    void stato(const QString &text)
    {
        out.stato = text;
        if (job.stato)
            job.stato(text);
    }

    void rifiuta(const QString &label, const QString &messaggio)
    {
        out.status = ImportListinoOutcome::Status::Refused;
        out.messaggio = messaggio;
        if (!label.isEmpty())
            stato(label);
    }

    // The import in one transaction, step by step.
    void importa(const FileListino &file, const std::function<void()> &registra);
    Riscrittura preparaRiscrittura(const FileListino &file);
    void scriviRecord(const FileListino &file, Riscrittura &r);
    void scriviBarcode(const RecordListino &record, Riscrittura &r, Scritture &s);
    void annotaVariazione(const RecordListino &record, const Valori &v, Riscrittura &r, Scritture &s);
    void scriviArticolo(const RecordListino &record, const Valori &v, const Riscrittura &r, Scritture &s);
    void ridaiBarcodePrincipali(const Riscrittura &r);
    void segnaValidita(const FileListino &file);
    void pulisciCatalogo(const Riscrittura &r);

    QSet<QString> ripulisciBarcode(const QSet<qint32> &trattenuti);
    QSet<qint32> articoliDelleOfferte(const QHash<qint32, int> &nellaLista);
};

} // namespace download::listino
