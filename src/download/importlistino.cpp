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

// The run; the list file it takes is in `presa`.
ImportListinoOutcome eseguiListino(Database &db, const ImportListinoJob &job,
                                   std::optional<TakenInput> &presa)
{
    ImportListinoOutcome out;
    listino::Esecuzione run{db, job, out};
    try {
        // The local run's own taking tells a missing file.
        if (job.corsa == Corsa::Scarico && !QFile::exists(job.localPath)) {
            out.status = ImportListinoOutcome::Status::FileMissing;
            return out;
        }
        // Every check before the first write.
        if (job.corsa == Corsa::Scarico) {
            if (!QFile::exists(job.partecipazioneLocal)) {
                run.rifiuta({}, QStringLiteral("File ") + QDir::toNativeSeparators(job.partecipazioneLocal) +
                                    QStringLiteral(" non esiste .Impossibile proseguire\n"
                                                   "Il file arriva con le promozioni: scaricare prima le "
                                                   "promozioni (scarico con archivi, \"Promozioni\"), "
                                                   "poi il listino."));
                return out;
            }
            if (job.codiceCedi == 0) {
                run.rifiuta({}, QStringLiteral(
                                    "Attenzione !!! Codice Cliente  non inserito .Impossibile proseguire"));
                return out;
            }
        }
        const QString nonRiuscita = QStringLiteral("Elaborazione non riuscita,riprovare più tardi ... ");
        // The list read by hand is taken aside first: once its rows are committed it goes, and a run
        // ended between the commit and the deletion does not import it a second time (which would
        // empty the week's changes). A run that stops short puts it back.
        QString percorso = job.localPath;
        if (job.corsa == Corsa::Locale) {
            // The list replaces the catalogue: the newest file is read, an older one a stopped
            // run left aside is set apart and named.
            presa.emplace(TakenInput::take(db, job.localPath, TakenInput::Kind::Replaces));
            if (presa->status() == TakenInput::Status::Missing) {
                out.status = ImportListinoOutcome::Status::FileMissing;
                return out;
            }
            if (!presa->taken()) {
                run.rifiuta(nonRiuscita, QStringLiteral("Impossibile leggere il file ") + job.shownPath +
                                             QStringLiteral(" (") + presa->reason() +
                                             QStringLiteral(") .Listino non aggiornato"));
                return out;
            }
            percorso = presa->path();
        }
        listino::FileListino file;
        if (!listino::leggiFile(percorso, file)) {
            run.rifiuta(nonRiuscita, QStringLiteral("Impossibile leggere il file ") + job.shownPath +
                                         QStringLiteral(" .Listino non aggiornato"));
            return out;
        }
        if (file.diverso) {
            run.rifiuta(nonRiuscita, QStringLiteral("Il file ") + job.shownPath + u' ' + file.diverso.text() +
                                         QStringLiteral(" .Listino non aggiornato"));
            return out;
        }
        if (file.linee == 0) {
            run.rifiuta(nonRiuscita, {});
            return out;
        }
        if (file.interrotto) {
            run.rifiuta(nonRiuscita,
                        QStringLiteral("File ") + job.shownPath +
                            QStringLiteral(" incompleto: la riga %1 è interrotta .Listino non aggiornato")
                                .arg(file.linee));
            out.failedLine = file.linee;
            return out;
        }
        if (file.righe.empty()) {
            run.rifiuta(nonRiuscita, QStringLiteral("Il file ") + job.shownPath +
                                         QStringLiteral(" non contiene articoli .Listino non aggiornato"));
            return out;
        }
        run.importa(file, [&presa] {
            if (presa)
                presa->record();
        });
        if (presa) {
            out.fileDeleted = presa->finish();
            for (const TakenInput::Settled &s : presa->settled())
                out.messoDaParte +=
                    (out.messoDaParte.isEmpty() ? QString() : QStringLiteral("\n")) + s.text();
            if (!out.messoDaParte.isEmpty())
                out.messoDaParte =
                    QStringLiteral("Listino letto dal file %1.\n").arg(job.shownPath) + out.messoDaParte;
        }
        if (!file.ignorate.isEmpty()) {
            constexpr int mostrate = 20;
            out.ignorate = file.ignorate;
            out.riepilogo = (file.ignorate.size() == 1
                                 ? QStringLiteral("1 riga ignorata: ")
                                 : QStringLiteral("%1 righe ignorate: ").arg(file.ignorate.size())) +
                            file.ignorate.mid(0, mostrate).join(QStringLiteral(", "));
            if (file.ignorate.size() > mostrate)
                out.riepilogo += QStringLiteral(" e altre %1").arg(file.ignorate.size() - mostrate);
        }
    } catch (const std::exception &e) {
        const int line = out.failedLine;
        out = ImportListinoOutcome{};
        out.status = ImportListinoOutcome::Status::Failed;
        out.failedLine = line;
        // A failure before the first line or at the commit belongs to no line.
        const QString where = line > 0 ? QStringLiteral("file %1, riga %2").arg(job.shownPath).arg(line)
                                       : QStringLiteral("file %1").arg(job.shownPath);
        out.messaggio =
            QStringLiteral("Aggiornamento del listino non riuscito (%1): %2. Listino non aggiornato.")
                .arg(where, QString::fromUtf8(e.what()));
        return out;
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
