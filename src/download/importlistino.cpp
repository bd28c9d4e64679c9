#include "download/importlistino.h"

#include "download/esecuzionelistino.h"
#include "download/filelistino.h"
#include "platform/db/database.h"
#include "platform/db/takeninput.h"
#include "platform/vb/currency.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"

#include <optional>
#include <QDir>
#include <QFile>

namespace download {

namespace {

const QString nonRiuscita = QStringLiteral("Elaborazione non riuscita,riprovare più tardi ... ");

// The download run's checks before the first write; false when it is refused (told to `run`).
bool scaricoAmmesso(const ImportListinoJob &job, listino::Esecuzione &run, ImportListinoOutcome &out)
{
    // The local run's own taking tells a missing file.
    if (job.corsa == Corsa::Scarico && !QFile::exists(job.localPath)) {
        out.status = ImportListinoOutcome::Status::FileMissing;
        return false;
    }
    // Every check before the first write.
    if (job.corsa == Corsa::Scarico) {
        if (!QFile::exists(job.partecipazioneLocal)) {
            run.rifiuta({}, QStringLiteral("File ") + QDir::toNativeSeparators(job.partecipazioneLocal) +
                                QStringLiteral(" non esiste .Impossibile proseguire\n"
                                               "Il file arriva con le promozioni: scaricare prima le "
                                               "promozioni (scarico con archivi, \"Promozioni\"), "
                                               "poi il listino."));
            return false;
        }
        if (job.codiceCedi == 0) {
            run.rifiuta(
                {}, QStringLiteral("Attenzione !!! Codice Cliente  non inserito .Impossibile proseguire"));
            return false;
        }
    }
    return true;
}

// The file the run reads: the list read by hand is taken aside first (into `presa`); nothing when
// the run stops (told to `run`).
std::optional<QString> fileDaLeggere(Database &db, const ImportListinoJob &job,
                                     std::optional<TakenInput> &presa, listino::Esecuzione &run,
                                     ImportListinoOutcome &out)
{
    // Once its rows are committed it goes, and a run ended between the commit and the deletion
    // does not import it a second time (which would empty the week's changes). A run that stops
    // short puts it back.
    if (job.corsa != Corsa::Locale)
        return job.localPath;
    // The list replaces the catalogue: the newest file is read, an older one a stopped run left
    // aside is set apart and named.
    presa.emplace(TakenInput::take(db, job.localPath, TakenInput::Kind::Replaces));
    if (presa->status() == TakenInput::Status::Missing) {
        out.status = ImportListinoOutcome::Status::FileMissing;
        return std::nullopt;
    }
    if (!presa->taken()) {
        run.rifiuta(nonRiuscita, presa->status() == TakenInput::Status::DatabaseRefused
                                     ? QStringLiteral("Listino non aggiornato: ") + presa->reason()
                                     : QStringLiteral("Impossibile leggere il file ") + job.shownPath +
                                           QStringLiteral(" (") + presa->reason() +
                                           QStringLiteral(") .Listino non aggiornato"));
        return std::nullopt;
    }
    return presa->path();
}

// The file read holds a whole list of articles; false, told to `run`, when it does not.
bool fileIntero(const listino::FileListino &file, const ImportListinoJob &job, listino::Esecuzione &run,
                ImportListinoOutcome &out)
{
    if (file.diverso) {
        run.rifiuta(nonRiuscita, QStringLiteral("Il file ") + job.shownPath + u' ' + file.diverso.text() +
                                     QStringLiteral(" .Listino non aggiornato"));
        return false;
    }
    if (file.linee == 0) {
        run.rifiuta(nonRiuscita, {});
        return false;
    }
    if (file.interrotto) {
        run.rifiuta(nonRiuscita,
                    QStringLiteral("File ") + job.shownPath +
                        QStringLiteral(" incompleto: la riga %1 è interrotta .Listino non aggiornato")
                            .arg(file.linee));
        out.failedLine = file.linee;
        return false;
    }
    if (file.righe.empty()) {
        run.rifiuta(nonRiuscita, QStringLiteral("Il file ") + job.shownPath +
                                     QStringLiteral(" non contiene articoli .Listino non aggiornato"));
        return false;
    }
    return true;
}

// After the commit: the taken file goes, what was set aside is named, the lines ignored summed up.
void riepilogo(const listino::FileListino &file, const ImportListinoJob &job,
               std::optional<TakenInput> &presa, ImportListinoOutcome &out)
{
    if (presa) {
        out.fileDeleted = presa->finish();
        for (const TakenInput::Settled &s : presa->settled())
            out.messoDaParte += (out.messoDaParte.isEmpty() ? QString() : QStringLiteral("\n")) + s.text();
        if (!out.messoDaParte.isEmpty())
            out.messoDaParte =
                QStringLiteral("Listino letto dal file %1.\n").arg(job.shownPath) + out.messoDaParte;
    }
    if (!file.ignorate.isEmpty()) {
        constexpr int mostrate = 20;
        out.ignorate = file.ignorate;
        out.riepilogo =
            (file.ignorate.size() == 1 ? QStringLiteral("1 riga ignorata: ")
                                       : QStringLiteral("%1 righe ignorate: ").arg(file.ignorate.size())) +
            file.ignorate.mid(0, mostrate).join(QStringLiteral(", "));
        if (file.ignorate.size() > mostrate)
            out.riepilogo += QStringLiteral(" e altre %1").arg(file.ignorate.size() - mostrate);
    }
}

// A run that failed: nothing of it stands but the line it failed at and the words of the failure.
ImportListinoOutcome fallito(const ImportListinoJob &job, int line, const std::exception &e)
{
    ImportListinoOutcome out;
    out.status = ImportListinoOutcome::Status::Failed;
    out.failedLine = line;
    // A failure before the first line or at the commit belongs to no line.
    const QString where = line > 0 ? QStringLiteral("file %1, riga %2").arg(job.shownPath).arg(line)
                                   : QStringLiteral("file %1").arg(job.shownPath);
    out.messaggio = QStringLiteral("Aggiornamento del listino non riuscito (%1): %2. Listino non aggiornato.")
                        .arg(where, QString::fromUtf8(e.what()));
    return out;
}

// The run; the list file it takes is in `presa`.
ImportListinoOutcome eseguiListino(Database &db, const ImportListinoJob &job,
                                   std::optional<TakenInput> &presa)
{
    ImportListinoOutcome out;
    listino::Esecuzione run{db, job, out};
    try {
        if (!scaricoAmmesso(job, run, out))
            return out;
        const std::optional<QString> percorso = fileDaLeggere(db, job, presa, run, out);
        if (!percorso)
            return out;
        listino::FileListino file;
        if (!listino::leggiFile(*percorso, file)) {
            run.rifiuta(nonRiuscita, QStringLiteral("Impossibile leggere il file ") + job.shownPath +
                                         QStringLiteral(" .Listino non aggiornato"));
            return out;
        }
        if (!fileIntero(file, job, run, out))
            return out;
        run.importa(file, [&presa] {
            if (presa)
                presa->record();
        });
        riepilogo(file, job, presa, out);
    } catch (const std::exception &e) {
        return fallito(job, out.failedLine, e);
    }

    out.status = ImportListinoOutcome::Status::Done;
    run.stato(QStringLiteral("Elaborazione terminata con successo"));
    return out;
}

} // namespace

ImportListinoOutcome importaListino(Database &db, const ImportListinoJob &job)
{
    std::optional<TakenInput> presa;
    ImportListinoOutcome out = eseguiListino(db, job, presa);
    // A run that stops short puts its file back; one that cannot go back is told where it waits.
    if (presa) {
        if (const QString fermo = presa->giveBack().text(job.shownPath); !fermo.isEmpty())
            out.messaggio += (out.messaggio.isEmpty() ? QString() : QStringLiteral("\n")) + fermo;
    }
    return out;
}

double percentualeVariazione(double prezzoNuovo, double prezzoVecchio)
{
    const Currency d = Currency::fromDouble(prezzoNuovo - prezzoVecchio);
    const Currency p = Currency::fromDouble(d.toDouble() / prezzoVecchio * 100.0);
    return vb::val(vb::left(vb::formatDecimal(p.toDecimal(), QString()), 6));
}

void Avanzamento::inizia(qint64 passi)
{
    m_valore = 0;
    m_passo = passi > 0 ? Currency::fromDouble(20000.0 / double(passi)).raw() : 0;
}

int Avanzamento::avanza()
{
    m_valore += m_passo;
    if (m_valore > 20000 * Currency::Scale)
        m_valore = 0;
    return int(m_valore / Currency::Scale);
}

} // namespace download
