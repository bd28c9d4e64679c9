#include "terminals/engine/importwindow.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/windownames.h"
#include "platform/db/database.h"
#include "platform/db/takeninput.h"
#include "platform/files/textfile.h"
#include "platform/ui/busy.h"
#include "platform/vb/format.h"
#include "platform/vb/vb.h"
#include "terminals/engine/importcontrols.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/readingfiles.h"
#include "terminals/engine/targets.h"
#include "terminals/engine/windowheading.h"

#include <algorithm>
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
#include <QShortcut>

namespace terminals {

using namespace readings;

namespace {

const QString fileEsportato = QStringLiteral("c:\\vovu2001\\pdt3100\\output1.dat");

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
    const ui::Controls &c = declare(importWindowTable(m_profile));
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
    chooseOptions();
    const QDate today = m_session.today();
    showHeading(today);
    if (!findReadingFile())
        return withoutReadingFile();
    emptyNotFoundFile();
    proposeNumbers(today);
    return true;
}

void TerminalImportWindow::chooseOptions()
{
    setShown(m_command5, false);
    if (!m_options.empty() && m_options.front())
        m_options.front()->setChecked(true);
    if (m_profile.optionOf)
        m_shopOption = m_profile.optionOf(m_session);
}

void TerminalImportWindow::showHeading(const QDate &today)
{
    m_datorw->setText(vb::formatDate(QDateTime(today, QTime()), QStringLiteral("dd/mm/yyyy")));
    if (auto *desclw = findChild<QLineEdit *>(QStringLiteral("desclw")))
        desclw->setText(m_profile.maker);
    settings::rileggiNomeNegozio(m_session);
}

bool TerminalImportWindow::withoutReadingFile()
{
    if (m_profile.missingAtLoad == MissingAtLoad::Close)
        return false;
    for (QWidget *w : std::initializer_list<QWidget *>{m_command1, m_command2, m_numerow, m_numulw, m_check1,
                                                       m_check2, m_progress})
        setShown(w, false);
    return true;
}

bool TerminalImportWindow::findReadingFile()
{
    const std::optional<QString> given = m_profile.readingPath
                                             ? m_profile.readingPath(m_session)
                                             : m_session.unita_disco.text() + m_profile.readingFile;
    // A place that could not be learnt was told why where it was looked for: nothing more is said.
    if (!given)
        return false;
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
            message.replace(QStringLiteral("{file}"),
                            path.isEmpty() ? QString() : m_session.rootMap().named(path)),
            msg::Icon::Critical);
        return false;
    };
    // A path a setting gives that steps up a folder names no file.
    if (RootMap::climbs(path))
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
    return true;
}

void TerminalImportWindow::emptyNotFoundFile()
{
    if (!m_profile.notFoundFile.isEmpty()) {
        // Emptied now: what it holds after an import is that import's readings only.
        m_notFoundFile = m_profile.notFoundFile;
        m_notFoundFile.replace(QStringLiteral("{cartella}"), m_session.cartella_dati);
        TextFileWriter empty;
        if (empty.open(m_session.local(m_notFoundFile)))
            empty.close();
    }
}

void TerminalImportWindow::proposeNumbers(const QDate &today)
{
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
