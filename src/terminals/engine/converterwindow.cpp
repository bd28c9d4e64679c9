/*
 * Turns a list of readings into a data file through a small form. The constructor builds the
 * controls, then load() works out the list's path from the shop's drive setting and warns when the
 * list is missing. The conversion waits for "Creo file": creoFile() looks the list up afresh, has
 * it converted, reports what the conversion returned and closes the window. Both files are named
 * by program paths, which the session maps to real ones when they are needed.
 */
#include "terminals/engine/converterwindow.h"

#include "core/session.h"
#include "core/settings.h"
#include "core/windownames.h"
#include "platform/vb/format.h"
#include "readings/readingtext.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/readingfiles.h"
#include "terminals/engine/windowheading.h"

#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

namespace terminals {

using namespace readings;

namespace {
using ui::Kind;
const ui::Table &controlliConverterWindow()
{
    static const ui::Table table = {
        {"Annulla", Kind::Button, 5040, 5280, 1935, 975, "Uscita"},
        {"Label10", Kind::Label, 4920, 3000, 1095, 240, "Data "},
        {"datorw", Kind::Edit, 4920, 3240, 1215, 285, "", nullptr, ui::AlignRight, 10},
        {"ProgressBar1", Kind::Progress, 0, 4680, 6975, 375},
        {"Command3", Kind::Button, 120, 5280, 1935, 975, "Creo file"},
    };
    return table;
}
} // namespace

ConverterWindow::ConverterWindow(Session &session, QWidget *parent)
    : Form(win::crtpdt3100, session.messages(), parent), m_session(session)
{
    // The controls must exist first: load() writes to the date box and hides the progress bar
    // through pointers that are null until buildControls() sets them.
    buildControls();
    load();
}

QString ConverterWindow::outputFile()
{
    return QStringLiteral("c:\\pdt3100\\dati.txt");
}

void ConverterWindow::buildControls()
{
    setWindowTitle(QStringLiteral("Trasferimento Dati da PDT3100"));
    setClientTwips(7080, 6315);
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);

    terminals::addHeading(this,
                          QStringLiteral("Programma di acquisizione Dati da terminalino SYMBOL  PDT3100"));

    const ui::Controls &c = declare(controlliConverterWindow());
    m_datorw = c.get<QLineEdit>("datorw");
    m_progress = c.get<QProgressBar>("ProgressBar1");
    m_progress->setTextVisible(false);
    m_progress->setValue(0);
    m_command3 = c.get<QPushButton>("Command3");
    m_command3->setAutoDefault(true);
    on(m_command3, &QPushButton::clicked, [this] { creoFile(); });
    m_annulla = c.get<QPushButton>("Annulla");
    m_annulla->setAutoDefault(true);
    connect(m_annulla, &QPushButton::clicked, this, &QWidget::close);
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape clicks the button rather than closing the window itself, so both ways out follow one
    // path.
    connect(esc, &QShortcut::activated, m_annulla, &QPushButton::click);
    m_annulla->setFocus();
}

void ConverterWindow::load()
{
    // QTime() is an invalid time, which QDateTime turns into midnight when the date is valid; only
    // the date is shown.
    m_datorw->setText(vb::formatDate(QDateTime(m_session.today(), QTime()), QStringLiteral("dd/mm/yyyy")));
    settings::rileggiNomeNegozio(m_session);
    // Kept by the window itself: the list is never confused with the file it writes.
    m_readingsList = m_session.unita_disco.text() + QStringLiteral("\\prova\\letture.csv");
    // A missing list neither closes the window nor disables "Creo file", which searches for it
    // again when pressed. The progress bar is hidden only when the list is found here.
    if (!QFile::exists(m_session.local(m_readingsList)))
        m_session.messages().inform(fileMancante, msg::Icon::Critical);
    else
        m_progress->hide();
}

void ConverterWindow::creoFile()
{
    // Of two lists whose names differ only in case neither is converted.
    const RootMap::Found list = m_session.rootMap().find(m_readingsList);
    if (list.isAmbiguous()) {
        m_session.messages().inform(RootMap::ambiguousText(list.ambiguous), msg::Icon::Critical);
        return;
    }
    // The records carry the system date; the date box is not read.
    const Conversion c = convertiLetture(list.path, m_session.local(outputFile()), m_session.today());
    // A failure leaves the window open, so the button can be pressed again. The two notes after it
    // do not stop the run: both may appear before the final message names the file.
    if (!c.ok) {
        m_session.messages().inform(c.error, msg::Icon::Critical);
        return;
    }
    if (!c.rejected.empty())
        m_session.messages().inform(rejectedMessage(c.rejected), msg::Icon::Exclamation);
    if (c.unendedLine > 0)
        m_session.messages().inform(unendedLastLine(c.unendedLine), msg::Icon::Exclamation);
    m_session.messages().inform(QStringLiteral("File creato ") + m_session.local(outputFile()),
                                msg::Icon::Information);
    close();
}

} // namespace terminals
