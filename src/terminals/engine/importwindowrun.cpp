#include "terminals/engine/importwindow.h"

#include "core/pdfoutput.h"
#include "core/session.h"
#include "orders/intestazione.h"
#include "orders/orderstore.h"
#include "platform/files/textfile.h"
#include "platform/print/printer.h"
#include "platform/ui/progress.h"
#include "platform/vb/dates.h"
#include "platform/vb/vb.h"
#include "terminals/engine/importcontrols.h"
#include "terminals/engine/notfoundreport.h"
#include "terminals/engine/sources.h"
#include "terminals/engine/takenagain.h"

#include <map>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

// The window's import: the job it gives the engine, what it tells of the outcome, and the readings
// not found described, listed in a file or printed.
namespace terminals {

using namespace readings;

namespace {

// "Sono stati creati Nr. n Ordini", told after the commit with the numbers the orders were written
// under: those the run made (not those it added to, which the question named).
QString ordersMadeText(const std::vector<qint32> &made)
{
    const qint32 first = made.front();
    const qint32 last = made.back();
    const qsizetype count = qsizetype(made.size());
    QString text =
        QStringLiteral("Sono stati creati Nr. ") + QString::number(count) + QStringLiteral(" Ordini");
    if (last - first + 1 == count) {
        text += QStringLiteral(" dal Nr.") + QString::number(first) + QStringLiteral(" al Nr.") +
                QString::number(last);
    } else {
        // Numbers taken meanwhile were passed over: a range would name orders not made here.
        QStringList numbers;
        for (const qint32 numero : made)
            numbers << QStringLiteral("Nr.") + QString::number(numero);
        text += QStringLiteral(": ") + numbers.join(QStringLiteral(", "));
    }
    return text;
}

} // namespace

const Tracciato *TerminalImportWindow::layoutToRead(bool append) const
{
    const Tracciato *layout = chosenLayout();
    if (!layout)
        return nullptr;
    const LayoutOption &option = m_profile.options[size_t(chosenOption())];
    if (append) {
        const QString &name = option.appendLayout.isEmpty() ? m_profile.append->layout : option.appendLayout;
        if (!name.isEmpty())
            layout = tracciato(name);
    }
    return layout;
}

ImportJob TerminalImportWindow::jobFor(const Tracciato *layout, bool append)
{
    const LayoutOption &option = m_profile.options[size_t(chosenOption())];
    ImportJob job;
    job.source = option.source ? &*option.source : m_profile.source ? &*m_profile.source : nullptr;
    job.target = append             ? &m_profile.append->target
                 : option.target    ? &*option.target
                 : m_profile.target ? &*m_profile.target
                                    : nullptr;
    job.layout = layout;
    job.quando = m_session.now();
    job.localPath = readingLocal();
    job.shownPath = readingLocal();
    job.deletion = option.deletion ? *option.deletion : m_profile.deletion;
    if (m_profile.keepsReadingFile && m_profile.keepsReadingFile(m_session))
        job.deletion = DeletionRule::Keep;
    job.progress = [this](int position) { ui::showProgress(m_progress, position); };
    job.working = job.progress;
    job.workingTop = m_progress->maximum();
    job.again = [&messages = m_session.messages()](const QString &question, TakeAgainOffer offered) {
        // Only the answers that can be taken; none: the clerk is told.
        const msg::Buttons buttons = offered.all
                                         ? (offered.missing ? msg::Buttons::YesPartNo : msg::Buttons::YesNo)
                                     : offered.missing ? msg::Buttons::PartNo
                                                       : msg::Buttons::Ok;
        Message m{question, buttons == msg::Buttons::Ok ? msg::Icon::Exclamation : msg::Icon::Question,
                  buttons, buttons == msg::Buttons::Ok ? msg::Answer::Ok : msg::Answer::No};
        m.part = orders::pulsanteSoloCioCheManca;
        switch (messages.show(m)) {
        case msg::Answer::Yes:
            return TakeAgain::All;
        case msg::Answer::Part:
            return TakeAgain::Missing;
        default:
            return TakeAgain::None;
        }
    };
    // What the earlier runs lack goes into a new order of the window's when theirs was sent, read as
    // that order reads the file.
    if (append) {
        job.newTarget = option.target ? &*option.target : m_profile.target ? &*m_profile.target : nullptr;
        // The order "Ultimo ordine" shows, as fillOrder takes it.
        job.addsTo = OrderKey{m_anno, vb::cLng(vb::val(m_numulw ? m_numulw->text() : m_numerow->text()))};
    }
    // Its other button, by which an earlier version may have kept a run of the same file.
    if (m_profile.append)
        job.otherLayout = layoutToRead(!append);
    return job;
}

bool TerminalImportWindow::fillOrder(ImportJob &job, bool appending)
{
    MessageService &messages = m_session.messages();
    const auto date = vb::cDate(m_datorw->text(), m_session.today());
    if (!date) {
        messages.inform(m_profile.messages.missingDate);
        return false;
    }
    const QString number = m_numerow->text().trimmed();
    if (number.isEmpty() || number == u"0") {
        messages.inform(m_profile.messages.missingNumber);
        return false;
    }
    // A new order belongs to the day it is written: a year turned since the window opened takes
    // the day's year and its next free number, not the proposal of the year gone.
    const qint32 annoOggi = m_session.today().year();
    const bool annoPassato = !appending && annoOggi != m_anno;
    job.order.anno = annoPassato ? annoOggi : m_anno;
    // Appending: the order "Ultimo ordine" shows, whatever another window made current since.
    const QString &target = appending && m_numulw ? m_numulw->text() : number;
    job.order.numero = annoPassato ? 0 : vb::cLng(vb::val(target));
    job.order.data = *date;
    job.order.intesta(orders::intestazione(m_session));
    return true;
}

void TerminalImportWindow::tellNotDone(const ImportOutcome &outcome, const Tracciato &layout, bool report,
                                       bool appending)
{
    MessageService &messages = m_session.messages();
    m_progress->hide();
    if (appending)
        setShown(m_command2, true);
    else
        m_command1->show();
    // The clerk chose not to take the file again: he learns where it stands. Stopped by the
    // window's own checks, it was told there.
    if (outcome.status == ImportOutcome::Status::Declined) {
        if (outcome.left)
            messages.inform(outcome.leftMessage(readingLocal()), msg::Icon::Information);
        return;
    }
    if (outcome.status == ImportOutcome::Status::FileMissing) {
        messages.inform(
            QString(m_profile.messages.fileMissing).replace(QStringLiteral("{file}"), readingLocal()),
            msg::Icon::Critical);
        return;
    }
    // Readings that no article matched are reported as after an import, the file kept: under no
    // order's number, none being written.
    const bool told = tellNotFound(layout, report, outcome.notFound, std::nullopt);
    QString text = outcome.failureMessage(readingLocal());
    if (!told && !outcome.notFound.empty())
        text += QStringLiteral("\n\n") + outcome.notFoundMessage();
    if (outcome.fromEarlierRun)
        text += QStringLiteral("\n\n") + outcome.earlierRunMessage(readingLocal());
    messages.inform(text, msg::Icon::Critical);
}

void TerminalImportWindow::tellDone(const ImportOutcome &outcome, const Tracciato &layout, bool report,
                                    bool appending, const ImportJob &job)
{
    MessageService &messages = m_session.messages();
    // Only the order written is made current, with its own date: an order added to keeps the one
    // it was made on.
    const QString dataOrdine = appending ? orders::dataTestata(m_session.dati, outcome.anno, outcome.numero)
                                         : job.order.data.toString(QStringLiteral("dd/MM/yyyy"));
    m_session.orderHandOver().makeCurrent(outcome.anno, outcome.numero, dataOrdine, this);
    m_session.numero_riga = outcome.righe;
    setShown(m_command5, false);
    if (job.deletion.takesFile && !outcome.fileDeleted && !outcome.fileKept)
        messages.inform(
            QStringLiteral("Ordine %1 creato, ma il file %2 non si può cancellare: toglierlo prima "
                           "della prossima acquisizione.")
                .arg(outcome.numero)
                .arg(readingLocal()),
            msg::Icon::Critical);
    QString skipped = outcome.skippedMessage();
    // The clerk learns that the file just arrived is not the one read.
    if (outcome.fromEarlierRun)
        skipped = outcome.earlierRunMessage(readingLocal()) +
                  (skipped.isEmpty() ? QString() : QStringLiteral("\n\n") + skipped);
    if (outcome.fileKept)
        skipped += QStringLiteral("\n\n") + outcome.leftMessage(readingLocal());
    if (const QString notes = outcome.notesMessage(); !notes.isEmpty())
        skipped = notes + (skipped.isEmpty() ? QString() : QStringLiteral("\n\n") + skipped);
    if (!skipped.isEmpty())
        messages.inform(skipped, msg::Icon::Exclamation);
    if (m_profile.ordersMessage && !appending && !outcome.made.empty())
        messages.inform(ordersMadeText(outcome.made), msg::Icon::Information);
    if (!tellNotFound(layout, report, outcome.notFound, OrderKey{outcome.anno, outcome.numero}) &&
        !outcome.notFound.empty())
        // Nothing prints them: the user still learns which readings gave no line.
        messages.inform(outcome.notFoundMessage(), msg::Icon::Exclamation);
    if (!m_profile.messages.completed.isEmpty())
        messages.inform(m_profile.messages.completed);
}

bool TerminalImportWindow::importa(bool append)
{
    if (append && !m_profile.append)
        return false;
    const Tracciato *layout = layoutToRead(append);
    if (!layout)
        return false;
    ImportJob job = jobFor(layout, append);
    // The bar runs from the read of the file on.
    m_progress->setValue(0);
    m_progress->show();
    m_command1->hide();
    setShown(m_command2, false);
    // The window's own question and checks come once the file is known not to be refused: the
    // clerk is never asked to print for a file he then does not take.
    bool report = false;
    job.proceed = [&] {
        report = reportWanted();
        return fillOrder(job, append);
    };
    const ImportOutcome outcome = importReadings(m_session.dati, job);
    if (!outcome.done()) {
        tellNotDone(outcome, *layout, report, append);
        return false;
    }
    tellDone(outcome, *layout, report, append, job);
    return true;
}

bool TerminalImportWindow::tellNotFound(const Tracciato &layout, bool report, std::vector<NotFound> notFound,
                                        std::optional<OrderKey> order)
{
    describe(notFound);
    if (!m_notFoundFile.isEmpty()) {
        writeNotFoundFile(notFound);
        return true;
    }
    if (!report || notFound.empty())
        return false;
    printNotFound(layout, notFound, order);
    return true;
}

bool TerminalImportWindow::reportWanted()
{
    switch (m_profile.gate) {
    case ReportGate::Ask:
        return m_session.messages().show({m_profile.messages.question, msg::Icon::Critical,
                                          msg::Buttons::YesNo, msg::Answer::No,
                                          m_profile.messages.questionTitle},
                                         this) == msg::Answer::Yes;
    case ReportGate::Always:
        return true;
    case ReportGate::WhenSetting:
        return m_session.stampa_non_trovati == 1;
    case ReportGate::Never:
        return false;
    }
    return false;
}

void TerminalImportWindow::printNotFound(const Tracciato &layout, const std::vector<NotFound> &notFound,
                                         std::optional<OrderKey> order)
{
    // With no system printer the report is a PDF of its own in the data folder, named in a message
    // after the order written, or as of no order.
    const QString device =
        m_profile.reportToPdf ? Printer::pdfDeviceName : m_session.printers().defaultName();
    printList(m_session, device,
              order ? QStringLiteral("NonTrovati_%1_%2").arg(order->anno).arg(order->numero)
                    : QStringLiteral("NonTrovati_senza_ordine"),
              reportLines(reportForm(layout), notFound, m_session.stampa_non_trovati == 1),
              QStringLiteral("Stampa degli articoli non trovati non riuscita"));
}

void TerminalImportWindow::writeNotFoundFile(const std::vector<NotFound> &notFound)
{
    QStringList records;
    for (const NotFound &entry : notFound)
        records << entry.raw;
    QString error;
    if (!textfile::writeLines(m_session.local(m_notFoundFile), records, &error))
        m_session.messages().inform(QStringLiteral("Il file degli articoli non trovati ") +
                                        m_session.local(m_notFoundFile) +
                                        QStringLiteral(" non si può scrivere: ") + error,
                                    msg::Icon::Critical);
}

void TerminalImportWindow::describe(std::vector<NotFound> &notFound)
{
    if (m_profile.externalCatalogue.isEmpty() || notFound.empty())
        return;
    // Read only; a missing or unreadable database lends nothing, as when the program is absent.
    static const ReadingSource codean =
        sources::accessTable(QStringLiteral("codean"), {QStringLiteral("eanare"), QStringLiteral("desart")});
    static const Tracciato none;
    const SourceRows rows = codean.read(m_session.local(m_profile.externalCatalogue), none, {});
    std::map<QString, QString> descriptions;
    for (const Record &row : rows.rows)
        if (row.fields.size() >= 2)
            descriptions.try_emplace(row.fields.at(0), row.fields.at(1));
    for (NotFound &entry : notFound) {
        if (entry.kind != NotFound::Kind::Barcode)
            continue;
        if (const auto it = descriptions.find(entry.code); it != descriptions.end())
            entry.description = it->second;
    }
}

} // namespace terminals
