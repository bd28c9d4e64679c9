#include "terminals/engine/readingimport.h"

#include "database/barcodeholders.h"
#include "orders/orderstore.h"
#include "orders/ordertotals.h"
#include "platform/db/takeninput.h"
#include "platform/vb/vb.h"
#include "readings/damage.h"
#include "readings/readingtext.h"
#include "readings/rules.h"
#include "terminals/engine/importrun.h"

#include <algorithm>
#include <QDir>

namespace terminals {

using namespace readings;

std::vector<Reading> readingsOfRows(const Tracciato &layout, const SourceRows &rows, ImportOutcome &out)
{
    std::vector<Record> refused;
    std::vector<Record> cut;
    std::vector<Reading> readings = readingsOf(layout, rows.rows, &refused, &cut);
    const auto listed = [](const Record &record) {
        return NotFound{NotFound::Kind::Barcode, 0, record.text, record.line, record.text, {}};
    };
    for (const Record &record : refused)
        out.refused.push_back(listed(record));
    for (const Record &record : rows.bothEncodings)
        out.bothEncodings.push_back(listed(record));
    for (const Record &record : cut) {
        out.cut.push_back(listed(record));
        out.cut.back().damage = record.damage;
    }
    if (!rows.rows.empty())
        out.lastLine = rows.rows.back().line;
    // A last reading without its line end that ends in its fields cannot tell whether a transfer
    // cut the field it ends in: it is read, and told.
    if (rows.lastRowUnended && mayEndInAField(layout, rows.rows.back()))
        out.unendedLine = rows.rows.back().line;
    return readings;
}

const std::vector<Reading> &TargetInput::allReadings() const
{
    static const std::vector<Reading> none;
    return readings ? *readings : none;
}

catalogo::holders::Search
seekTogether(Database &db, const TargetInput &in,
             const std::function<std::vector<QString>(const std::vector<Reading> &)> &seeks,
             const size_t &done)
{
    const std::vector<Reading> &readings = in.allReadings();
    return catalogo::holders::Search(db, seeks ? seeks(readings) : std::vector<QString>{},
                                     [&in, &readings, &done] {
                                         if (in.working)
                                             in.working(done, readings.size());
                                     });
}

void TargetResult::noteLines(const std::vector<orders::Line> &lines, const std::vector<int> &fileLines)
{
    for (size_t i = 0; i < lines.size() && i < fileLines.size(); ++i)
        identita[fileLines[i]] = lines[i].identita;
}

bool NotFound::drawable() const
{
    return !codeIsRecord && isDigitsField(code);
}

QString ImportOutcome::failureMessage(const QString &shownPath) const
{
    QString text = QStringLiteral("Importazione annullata: nessun ordine scritto.\nFile: %1").arg(shownPath);
    if (failedLine > 0)
        text += QStringLiteral("\nRiga: %1").arg(failedLine);
    if (!reason.isEmpty())
        text += QStringLiteral("\n%1").arg(reason);
    if (left)
        text += u'\n' + leftMessage(shownPath);
    return text;
}

namespace {

// A heading and the entries under it, at most 20 (a longer list would not fit on the screen);
// with quantities, each entry's quantity as read.
QString listed(const QString &heading, const std::vector<NotFound> &entries, bool quantities = false)
{
    constexpr size_t shown = 20;
    QString text = heading.arg(entries.size());
    for (size_t i = 0; i < entries.size() && i < shown; ++i) {
        text +=
            QStringLiteral("\nRiga %1: %2").arg(entries[i].line).arg(importrun::shownRecord(entries[i].code));
        if (quantities)
            text += QStringLiteral(" quantità ") + vb::trim(entries[i].quantityText);
    }
    if (entries.size() > shown)
        text += QStringLiteral("\n... e altre %1").arg(entries.size() - shown);
    return text;
}

} // namespace

QString ImportOutcome::skippedMessage() const
{
    std::vector<NotFound> missing;
    std::vector<NotFound> fractions;
    for (const NotFound &entry : skipped)
        (hasFraction(entry.quantityText) ? fractions : missing).push_back(entry);
    QStringList parts;
    if (!missing.empty())
        parts << listed(QStringLiteral("Letture senza quantità non acquisite: %1"), missing);
    if (!fractions.empty())
        parts << listed(QStringLiteral("Letture con una quantità non intera, non acquisite (una quantità va "
                                       "scritta senza decimali): %1"),
                        fractions, true);
    if (!refused.empty())
        parts << listed(QStringLiteral("Righe del file non lette: %1"), refused);
    if (!bothEncodings.empty())
        parts << listed(QStringLiteral("Righe del file con ") + bothEncodingsReason() +
                            QStringLiteral(", non lette perché i loro campi non si possono leggere al loro "
                                           "posto: %1"),
                        bothEncodings);
    // The last line a transfer may have cut; another one the file holds damaged.
    for (const NotFound &entry : cut) {
        const QString why =
            entry.damage != Damage::Cut ? damageReason(entry.damage) + QStringLiteral(", non acquisita")
            : entry.line == lastLine
                ? QStringLiteral("lettura incompleta, non acquisita: il file può essere stato interrotto")
                : QStringLiteral(
                      "lettura incompleta, non acquisita: i suoi campi finiscono prima del dovuto");
        parts
            << QStringLiteral("Riga %1: %2 (%3)").arg(entry.line).arg(importrun::shownRecord(entry.raw), why);
    }
    if (unendedLine > 0)
        parts << unendedLastLine(unendedLine);
    return parts.join(QStringLiteral("\n\n"));
}

QString ImportOutcome::notFoundMessage() const
{
    if (notFound.empty())
        return {};
    constexpr size_t shown = 20;
    // A target that writes every reading (as article 999999) says so.
    const bool written =
        std::all_of(notFound.begin(), notFound.end(), [](const NotFound &n) { return n.lineWritten; });
    QString text =
        (written ? QStringLiteral("Letture non trovate in archivio, scritte come articolo 999999: %1")
                 : QStringLiteral("Letture non trovate in archivio, nessuna riga scritta: %1"))
            .arg(notFound.size());
    for (size_t i = 0; i < notFound.size() && i < shown; ++i)
        text += QStringLiteral("\nRiga %1: %2 quantità %3")
                    .arg(notFound[i].line)
                    .arg(notFound[i].code.trimmed().isEmpty() ? QStringLiteral("(senza codice)")
                                                              : importrun::shownRecord(notFound[i].code))
                    .arg(vb::trim(notFound[i].quantityText).isEmpty() ? QString::number(notFound[i].quantity)
                                                                      : vb::trim(notFound[i].quantityText));
    if (notFound.size() > shown)
        text += QStringLiteral("\n... e altre %1").arg(notFound.size() - shown);
    return text;
}

void OrderTarget::intesta(const orders::Intestazione &i)
{
    cliente = i.cliente;
    dsccliente = i.dsccliente;
    codlis = i.codlis;
    codsede = i.codsede;
    oggi = i.oggi;
}

const DeletionRule DeletionRule::DeleteFileRead{QStringLiteral("delete the file read"), true};
const DeletionRule DeletionRule::Keep{QStringLiteral("keep"), false};

QString ImportOutcome::notesMessage() const
{
    return notes.join(QStringLiteral("\n\n"));
}

QString ImportOutcome::earlierRunMessage(const QString &shownPath) const
{
    if (!fromEarlierRun)
        return {};
    return QStringLiteral(
               "Letto prima il file %1 lasciato da un'acquisizione interrotta; il file nuovo con lo "
               "stesso nome resta per la prossima acquisizione.")
        .arg(shownPath);
}

QString ImportOutcome::leftMessage(const QString &shownPath) const
{
    if (!left)
        return {};
    using Where = TakenInput::Left::Where;
    const QString apart = QDir::toNativeSeparators(left->path);
    // Its readings taken, as many as they are.
    const QString taken = letture == 1 ? QStringLiteral("la sua lettura acquisita è")
                                       : QStringLiteral("le sue letture acquisite sono");
    if (!fileKept) {
        switch (left->where) {
        case Where::InPlace:
            return QStringLiteral("Il file %1 non è stato acquisito e resta al suo posto.").arg(shownPath);
        case Where::SetApart:
            return QStringLiteral("Il file %1 non è stato acquisito ed è stato messo da parte come %2: il "
                                  "file nuovo con lo stesso nome resta per la prossima acquisizione.")
                .arg(shownPath, apart);
        case Where::Aside:
            return QStringLiteral("Il file %1 non è stato acquisito e non si può rimettere al suo posto: la "
                                  "prossima acquisizione lo riprende.")
                .arg(shownPath);
        }
    }
    switch (left->where) {
    case Where::InPlace:
        break;
    case Where::SetApart:
        return QStringLiteral("Il file letto è stato messo da parte come %1, perché il file nuovo con lo "
                              "stesso nome è al suo posto: %2 già nell'ordine %3.")
            .arg(apart, taken)
            .arg(numero);
    case Where::Aside:
        return QStringLiteral("Il file %1 non si può rimettere al suo posto: %2 "
                              "già nell'ordine %3, la prossima acquisizione lo riprende.")
            .arg(shownPath, taken)
            .arg(numero);
    }
    return QStringLiteral("Il file %1 resta al suo posto: %2 già "
                          "nell'ordine %3, va tolto prima della prossima acquisizione.")
        .arg(shownPath, taken)
        .arg(numero);
}

ImportOutcome importReadings(Database &db, const ImportJob &job)
{
    // Every outcome, a failure's as a success's, tells which file was read.
    bool earlier = false;
    ImportOutcome out = importrun::runImport(db, job, earlier);
    out.fromEarlierRun = earlier;
    return out;
}

} // namespace terminals
