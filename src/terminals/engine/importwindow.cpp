#include "terminals/engine/importwindow.h"

#include "core/pdfoutput.h"
#include "core/session.h"
#include "core/windownames.h"
#include "orders/orderstore.h"
#include "platform/db/database.h"
#include "platform/db/takeninput.h"
#include "platform/files/textfile.h"
#include "platform/print/printer.h"
#include "platform/ui/busy.h"
#include "platform/ui/progress.h"
#include "platform/vb/dates.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/notfoundreport.h"
#include "terminals/engine/readingfiles.h"
#include "terminals/engine/sources.h"
#include "terminals/engine/targets.h"
#include "terminals/engine/windowheading.h"

#include <algorithm>
#include <map>
#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShortcut>

namespace terminals {

using namespace readings;

namespace {

const QString fileEsportato = QStringLiteral("c:\\vovu2001\\pdt3100\\output1.dat");

using ui::Kind;

// In tab order; the captions of the terminal options come from the profile.
const ui::Table &controlliImportWindow()
{
    static const ui::Table table = {
        {"Command1", Kind::Button, 4920, 5280, 1815, 855, "Crea nuovo Ordine"},
        {"annow", Kind::Edit, 4440, 3240, 735, 285, "", nullptr, ui::AlignRight, 4},
        {"numerow", Kind::Edit, 5880, 4200, 1095, 285, "", nullptr, ui::AlignRight | ui::ReadOnly, 5},
        {"Annulla", Kind::Button, 5640, 240, 1215, 975, "Uscita"},
        {"datorw", Kind::Edit, 5760, 3240, 1215, 285, "", nullptr, ui::AlignRight, 10},
        {"Check2", Kind::Check, 4320, 4200, 1530, 255, "Primo Libero"},
        {"numulw", Kind::Edit, 5880, 3840, 1095, 285, "", nullptr, ui::AlignRight | ui::ReadOnly, 5},
        {"Frame1", Kind::Group, 120, 3000, 4095, 1455, "Tipo Terminalino"},
        {"zado", Kind::Radio, 120, 600, 1320, 255, "", "Frame1"},
        {"rode", Kind::Radio, 1440, 600, 1320, 255, "", "Frame1"},
        {"coopf", Kind::Radio, 2760, 600, 1320, 255, "", "Frame1"},
        {"Command3", Kind::Button, 2520, 5280, 1815, 855, "Creo file"},
        // Never shown: no order is added to or changed from here.
        {"Command5", Kind::Button, 1680, 1920, 1815, 855, "Modifica Ordine", nullptr, ui::Hidden},
        {"Command2", Kind::Button, 120, 5280, 1815, 855, "Aggiunge a Ordine", nullptr, ui::Hidden},
        {"Label1", Kind::Label, 4440, 3000, 735, 240, "Anno"},
        {"Label10", Kind::Label, 5760, 3000, 1095, 240, "Data Ordine"},
        {"Check1", Kind::Check, 4320, 3840, 1530, 255, "Ultimo ordine", nullptr, ui::Disabled},
        {"ProgressBar1", Kind::Progress, 240, 4680, 6495, 375},
    };
    return table;
}

// The family's table with the profile's changes.
ui::Table tableOf(const WindowProfile &profile)
{
    ui::Table table = profile.controls ? profile.controls() : controlliImportWindow();
    table.insert(table.end(), profile.extraControls.begin(), profile.extraControls.end());
    for (const ControlChange &change : profile.changes) {
        for (ui::Control &c : table) {
            if (qstrcmp(c.name, change.name) != 0)
                continue;
            if (change.place) {
                c.left = (*change.place)[0];
                c.top = (*change.place)[1];
                c.width = (*change.place)[2];
                c.height = (*change.place)[3];
            }
            if (change.caption)
                c.caption = change.caption;
            c.flags = (c.flags | change.addFlags) & ~change.removeFlags;
        }
    }
    // The tab order is the table's: the named controls move to the front, in the profile's order.
    auto front = table.begin();
    for (const char *name : profile.tabOrder) {
        const auto it = std::find_if(front, table.end(),
                                     [name](const ui::Control &c) { return qstrcmp(c.name, name) == 0; });
        if (it != table.end())
            front = std::rotate(front, it, std::next(it)); // just after the one moved
    }
    return table;
}

// The window's label that shows the reading file: framed, in the heading's face, on the window's
// own background.
void styleFileLabel(QLabel *label)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(12);
    font.setBold(true);
    font.setItalic(true);
    label->setFont(font);
    label->setFrameShape(QFrame::Box);
}

template <class W> void setShown(W *w, bool shown)
{
    if (w)
        w->setVisible(shown);
}

} // namespace

TerminalImportWindow *TerminalImportWindow::create(Session &session, const WindowProfile &profile,
                                                   QWidget *parent)
{
    auto *window = new TerminalImportWindow(session, profile, parent);
    if (!window->load()) {
        delete window;
        return nullptr;
    }
    return window;
}

TerminalImportWindow::TerminalImportWindow(Session &session, const WindowProfile &profile, QWidget *parent)
    : Form(profile.codeName, session.messages(), parent), m_session(session), m_profile(profile)
{
    buildControls();
}

TerminalImportWindow::~TerminalImportWindow() = default;

void TerminalImportWindow::buildControls()
{
    setWindowTitle(m_profile.caption);
    setClientTwips(7080, m_profile.clientHeight);
    if (m_profile.centred)
        centre();
    else
        move(twips(690), twips(1515));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    QLabel *heading =
        terminals::addHeading(this, m_profile.title, m_profile.heading.family, m_profile.heading.italic);
    // The heading is the engine's own control, placed apart from the family's table.
    for (const ControlChange &change : m_profile.changes) {
        if (qstrcmp(change.name, "Label3") == 0 && change.place) {
            const auto &[left, top, width, height] = *change.place;
            placeTwips(heading, left, top, width, height);
        }
    }
    const ui::Controls &c = declare(tableOf(m_profile));
    for (const ControlChange &change : m_profile.changes) {
        QWidget *w = change.background ? c.find(QLatin1String(change.name)) : nullptr;
        if (!w)
            continue;
        QPalette p = w->palette();
        p.setColor(QPalette::Button, *change.background);
        w->setPalette(p);
        w->setAutoFillBackground(true);
    }
    m_fileLabel = m_profile.fileLabel ? c.get<QLabel>(QLatin1String(m_profile.fileLabel)) : nullptr;
    if (m_fileLabel)
        styleFileLabel(m_fileLabel);

    m_annulla = c.get<QPushButton>("Annulla");
    connect(m_annulla, &QPushButton::clicked, this, &QWidget::close);
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, m_annulla, &QPushButton::click);
    m_command5 = qobject_cast<QPushButton *>(c.find(QStringLiteral("Command5"))); // not in every form
    // "Aggiunge a Ordine" only where the window appends; elsewhere the name may be another button's.
    m_command2 = m_profile.append ? c.get<QPushButton>("Command2") : nullptr;
    m_command3 = qobject_cast<QPushButton *>(c.find(QStringLiteral("Command3"))); // not in every form
    if (m_command3) {
        m_command3->setVisible(m_profile.exportButton);
        on(m_command3, &QPushButton::clicked, [this] { creoFile(); });
    }
    m_command1 = c.get<QPushButton>("Command1");
    on(m_command1, &QPushButton::clicked, [this] { creaNuovoOrdine(); });
    for (QPushButton *b : {m_annulla, m_command1, m_command2, m_command3, m_command5})
        if (b)
            b->setAutoDefault(true);

    for (const LayoutOption &option : m_profile.options) {
        auto *radio =
            option.control ? qobject_cast<QRadioButton *>(c.find(QLatin1String(option.control))) : nullptr;
        if (radio) {
            radio->setText(option.caption);
            radio->setVisible(option.visible);
        }
        m_options.push_back(radio);
    }
    m_annow = c.get<QLineEdit>("annow");
    m_datorw = c.get<QLineEdit>("datorw");
    m_check1 = qobject_cast<QCheckBox *>(c.find(QStringLiteral("Check1"))); // not in every form
    m_numulw = qobject_cast<QLineEdit *>(c.find(QStringLiteral("numulw"))); // not in every form
    m_check2 = qobject_cast<QCheckBox *>(c.find(QStringLiteral("Check2"))); // not in every form
    if (m_check2)
        on(m_check2, &QCheckBox::clicked, [this] { primoLibero(); });
    if (auto *button = m_profile.primoLiberoButton
                           ? c.get<QPushButton>(QLatin1String(m_profile.primoLiberoButton))
                           : nullptr)
        on(button, &QPushButton::clicked, [this] { primoLiberoAncora(); });
    if (m_profile.append && m_check1 && m_command2) {
        m_check1->setEnabled(true);
        on(m_check1, &QCheckBox::clicked, [this] { ultimoOrdine(); });
        on(m_command2, &QPushButton::clicked, [this] { aggiungeAOrdine(); });
    }
    m_numerow = c.get<QLineEdit>("numerow");
    m_progress = c.get<QProgressBar>("ProgressBar1");
    m_progress->setRange(0, m_profile.progressMaximum);
    m_progress->setTextVisible(false);
    m_command1->setFocus();
}

bool TerminalImportWindow::load()
{
    setShown(m_command5, false);
    if (!m_options.empty() && m_options.front())
        m_options.front()->setChecked(true);
    if (m_profile.optionOf)
        m_shopOption = m_profile.optionOf(m_session);
    const QDate today = m_session.today();
    m_datorw->setText(vb::formatDate(QDateTime(today, QTime()), QStringLiteral("dd/mm/yyyy")));
    if (auto *desclw = findChild<QLineEdit *>(QStringLiteral("desclw")))
        desclw->setText(m_profile.maker);

    if (const auto shop =
            m_session.dati.first(QStringLiteral("SELECT dsccliente FROM clienti WHERE codcliente = ?"), {1}))
        m_session.nome_cliente = shop->value(0).toString();

    // No reading file: the window closes, or stays with "Uscita" only.
    const auto noFile = [&] {
        if (m_profile.missingAtLoad == MissingAtLoad::Close)
            return false;
        for (QWidget *w : std::initializer_list<QWidget *>{m_command1, m_command2, m_numerow, m_numulw,
                                                           m_check1, m_check2, m_progress})
            setShown(w, false);
        return true;
    };
    const std::optional<QString> given = m_profile.readingPath
                                             ? m_profile.readingPath(m_session)
                                             : m_session.unita_disco.text() + m_profile.readingFile;
    // A place that could not be learnt was told why where it was looked for: nothing more is said.
    if (!given)
        return noFile();
    QString path = expandReadingPath(m_session, *given);
    // Reading files that an interrupted run left aside are waiting under their names again.
    try {
        TakenInput::settle(m_session.dati, QFileInfo(m_session.local(path)).path());
    } catch (const DbError &) {
        // The import itself reports a database that cannot be used.
    }
    const WindowMessages &texts = m_profile.messages;
    const auto missing = [&](QString message) {
        m_session.messages().inform(
            message.replace(QStringLiteral("{file}"), path.isEmpty() ? QString() : m_session.local(path)),
            msg::Icon::Critical);
        return noFile();
    };
    // A path from a setting names a file below the drive, never one outside it.
    if (path.split(QRegularExpression(QStringLiteral("[\\\\/]"))).contains(QStringLiteral("..")))
        return missing(texts.fileMissing);
    if (!m_profile.fallbackFile.isEmpty() && !m_session.rootMap().exists(path)) {
        path = m_session.unita_disco.text() + m_profile.fallbackFile;
        if (m_profile.fallbackOption >= 0 && size_t(m_profile.fallbackOption) < m_options.size() &&
            m_options[size_t(m_profile.fallbackOption)])
            m_options[size_t(m_profile.fallbackOption)]->setChecked(true);
    }
    // A setting that names no place (a reference of no store) names no file.
    if (path.isEmpty())
        return missing(texts.fileMissing);
    QString local = m_session.local(path);
    if (RootMap::hasWildcards(path)) {
        // The match is used as the listing gave it, never mapped again as a program path.
        const bool textOnly =
            !m_profile.source && std::none_of(m_profile.options.begin(), m_profile.options.end(),
                                              [](const LayoutOption &o) { return o.source.has_value(); });
        local = firstReadingFile(m_session.rootMap(), path, textOnly);
        if (local.isEmpty())
            return missing(texts.noMatch.isEmpty() ? texts.fileMissing : texts.noMatch);
        // The program path of the match for messages: its folder as given, its name as found.
        path = path.left(path.lastIndexOf(u'\\') + 1) + QFileInfo(local).fileName();
    }
    // A name that answers two files (differing only in case) takes neither.
    if (const RootMap::Found found = m_session.rootMap().find(path); found.isAmbiguous())
        return missing(RootMap::ambiguousText(found.ambiguous));
    m_readingFile = path;
    m_readingLocal = local;
    if (m_fileLabel)
        m_fileLabel->setText(path);
    if (!QFile::exists(readingLocal()))
        return missing(texts.fileMissing);
    if (!m_profile.notFoundFile.isEmpty()) {
        // Emptied now: what it holds after an import is that import's readings only.
        m_notFoundFile = m_profile.notFoundFile;
        m_notFoundFile.replace(QStringLiteral("{cartella}"), m_session.cartella_dati);
        TextFileWriter empty;
        if (empty.open(m_session.local(m_notFoundFile)))
            empty.close();
    }

    // The numbers are the window's own: the current order moves only when an order is written.
    m_anno = today.year();
    m_annow->setText(QString::number(m_anno));
    const qint32 proposta = orders::nextNumber(m_session.dati, m_anno);
    m_numerow->setText(QString::number(proposta));
    if (m_numulw)
        m_numulw->setText(QString::number(proposta - 1));

    m_progress->hide();
    if (m_check2)
        m_check2->setChecked(true);
    primoLibero();
    return true;
}

void TerminalImportWindow::primoLiberoAncora()
{
    // An order written since the load moves the number on; a year still without orders keeps it.
    const qint32 next = orders::nextNumber(m_session.dati, m_anno);
    if (next > 1)
        m_numerow->setText(QString::number(next));
    primoLibero();
}

void TerminalImportWindow::primoLibero()
{
    if (m_check1)
        m_check1->setChecked(false);
    m_command1->show();
    setShown(m_command2, false);
}

int TerminalImportWindow::chosenOption() const
{
    if (m_shopOption >= 0 && size_t(m_shopOption) < m_options.size())
        return m_shopOption;
    // Checked last to first: "Dori Rovu" is tested before the other two.
    for (size_t i = m_options.size(); i-- > 0;) {
        if (!m_options[i] || m_options[i]->isChecked())
            return int(i);
    }
    return -1;
}

const Tracciato *TerminalImportWindow::chosenLayout() const
{
    const int option = chosenOption();
    return option < 0 ? nullptr : tracciato(m_profile.options[size_t(option)].layout);
}

void TerminalImportWindow::ultimoOrdine()
{
    if (m_check2)
        m_check2->setChecked(false);
    m_command1->hide();
    setShown(m_command2, true);
}

void TerminalImportWindow::creaNuovoOrdine()
{
    run(false);
}

void TerminalImportWindow::aggiungeAOrdine()
{
    run(true);
}

void TerminalImportWindow::run(bool append)
{
    bool scritto = false;
    {
        // A click or key made while the import runs goes nowhere, until its last message.
        BusyScope busy;
        scritto = importa(append);
    }
    if (!scritto)
        return;
    close();
    m_session.windows().show(win::ord02);
}

bool TerminalImportWindow::importa(bool append)
{
    if (append && !m_profile.append)
        return false;
    const Tracciato *layout = chosenLayout();
    if (!layout)
        return false;
    const LayoutOption &option = m_profile.options[size_t(chosenOption())];
    if (append) {
        const QString &name = option.appendLayout.isEmpty() ? m_profile.append->layout : option.appendLayout;
        if (!name.isEmpty())
            layout = tracciato(name);
        if (!layout)
            return false;
    }
    MessageService &messages = m_session.messages();
    const bool appending = append;
    ImportJob job;
    job.source = option.source ? &*option.source : m_profile.source ? &*m_profile.source : nullptr;
    job.target = append             ? &m_profile.append->target
                 : option.target    ? &*option.target
                 : m_profile.target ? &*m_profile.target
                                    : nullptr;
    job.layout = layout;
    job.localPath = readingLocal();
    job.shownPath = readingLocal();
    job.deletion = option.deletion ? *option.deletion : m_profile.deletion;
    if (m_profile.keepsReadingFile && m_profile.keepsReadingFile(m_session))
        job.deletion = DeletionRule::Keep;
    job.progress = [this](int position) { ui::showProgress(m_progress, position); };
    job.working = job.progress;
    job.workingTop = m_progress->maximum();
    job.again = [&messages](const QString &question) { return messages.askYesNo(question); };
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
        job.order.oggi = m_session.today();
        job.order.cliente = m_session.codice_cliente;
        job.order.dsccliente = m_session.nome_cliente;
        job.order.codlis = m_session.codice_listino;
        job.order.codsede = m_session.codice_sede;
        job.order.dscsede = m_session.nome_sede;
        return true;
    };
    const ImportOutcome outcome = importReadings(m_session.dati, job);

    if (!outcome.done()) {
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
            return false;
        }
        if (outcome.status == ImportOutcome::Status::FileMissing) {
            messages.inform(
                QString(m_profile.messages.fileMissing).replace(QStringLiteral("{file}"), readingLocal()),
                msg::Icon::Critical);
            return false;
        }
        // Readings that no article matched are reported as after an import, the file kept.
        const bool told = tellNotFound(*layout, report, outcome.notFound, {job.order.anno, job.order.numero});
        QString text = outcome.failureMessage(readingLocal());
        if (!told && !outcome.notFound.empty())
            text += QStringLiteral("\n\n") + outcome.notFoundMessage();
        if (outcome.fromEarlierRun)
            text += QStringLiteral("\n\n") + outcome.earlierRunMessage(readingLocal());
        messages.inform(text, msg::Icon::Critical);
        return false;
    }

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
    if (!skipped.isEmpty())
        messages.inform(skipped, msg::Icon::Exclamation);
    if (m_profile.ordersMessage && !appending) {
        // Told after the commit, with the numbers the orders were written under.
        const qint32 last = outcome.others.empty() ? outcome.numero : outcome.others.back();
        const qsizetype made = qsizetype(outcome.others.size()) + 1;
        QString text =
            QStringLiteral("Sono stati creati Nr. ") + QString::number(made) + QStringLiteral(" Ordini");
        if (last - outcome.numero + 1 == made) {
            text += QStringLiteral(" dal Nr.") + QString::number(outcome.numero) + QStringLiteral(" al Nr.") +
                    QString::number(last);
        } else {
            // Numbers taken meanwhile were passed over: a range would name orders not made here.
            QStringList numbers{QStringLiteral("Nr.") + QString::number(outcome.numero)};
            for (const qint32 other : outcome.others)
                numbers << QStringLiteral("Nr.") + QString::number(other);
            text += QStringLiteral(": ") + numbers.join(QStringLiteral(", "));
        }
        messages.inform(text, msg::Icon::Information);
    }
    if (!tellNotFound(*layout, report, outcome.notFound, {outcome.anno, outcome.numero}) &&
        !outcome.notFound.empty())
        // Nothing prints them: the user still learns which readings gave no line.
        messages.inform(outcome.notFoundMessage(), msg::Icon::Exclamation);
    if (!m_profile.messages.completed.isEmpty())
        messages.inform(m_profile.messages.completed);
    return true;
}

bool TerminalImportWindow::tellNotFound(const Tracciato &layout, bool report, std::vector<NotFound> notFound,
                                        OrderKey order)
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
                                         OrderKey order)
{
    // With no system printer the report is a PDF of its own in the data folder, named in a message.
    const QString device =
        m_profile.reportToPdf ? Printer::pdfDeviceName : m_session.printers().defaultName();
    const QString pdf =
        Printer::isPdfDevice(device)
            ? pdfoutput::nuovoFile(m_session,
                                   QStringLiteral("NonTrovati_%1_%2").arg(order.anno).arg(order.numero))
            : QString();
    const std::unique_ptr<Printer> printer = m_session.printing().create(device, pdf);
    if (!printer)
        return;
    const auto lines = reportLines(reportForm(layout), notFound, m_session.stampa_non_trovati == 1);
    if (!printReport(*printer, lines))
        m_session.messages().inform(QStringLiteral("Stampa degli articoli non trovati non riuscita: ") +
                                        printer->errorString(),
                                    msg::Icon::Critical);
    else if (!pdf.isEmpty())
        pdfoutput::consegna(m_session, pdf, false);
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

void TerminalImportWindow::creoFile()
{
    QString error;
    if (!esportaLetture(readingLocal(), m_session.local(fileEsportato), &error)) {
        m_session.messages().inform(error, msg::Icon::Critical);
        return;
    }
    m_session.messages().inform(QStringLiteral("File creato"), msg::Icon::Information);
    close();
}

} // namespace terminals
