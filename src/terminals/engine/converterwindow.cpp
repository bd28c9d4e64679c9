#include "terminals/engine/converterwindow.h"

#include "core/session.h"
#include "platform/vb/format.h"
#include "terminals/engine/importprofile.h"
#include "terminals/engine/readingfiles.h"
#include "terminals/engine/windowheading.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>

namespace terminals {

ConverterWindow::ConverterWindow(Session &session, QWidget *parent)
    : Form(QStringLiteral("crtpdt3100"), parent), m_session(session)
{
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

    auto *dateLabel = new QLabel(QStringLiteral("Data "), this);
    dateLabel->setObjectName(QStringLiteral("Label10"));
    placeTwips(dateLabel, 4920, 3000, 1095, 255);
    m_datorw = new QLineEdit(this);
    m_datorw->setObjectName(QStringLiteral("datorw"));
    m_datorw->setMaxLength(10);
    m_datorw->setAlignment(Qt::AlignRight);
    placeTwips(m_datorw, 4920, 3240, 1215, 285);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBar1"));
    m_progress->setTextVisible(false);
    m_progress->setValue(0);
    placeTwips(m_progress, 0, 4680, 6975, 375);

    m_command3 = new QPushButton(QStringLiteral("Creo file"), this);
    m_command3->setObjectName(QStringLiteral("Command3"));
    m_command3->setAutoDefault(true);
    placeTwips(m_command3, 120, 5280, 1935, 975);
    connect(m_command3, &QPushButton::clicked, this, &ConverterWindow::creoFile);

    m_annulla = new QPushButton(QStringLiteral("Uscita"), this);
    m_annulla->setObjectName(QStringLiteral("Annulla"));
    m_annulla->setAutoDefault(true);
    placeTwips(m_annulla, 5040, 5280, 1935, 975);
    connect(m_annulla, &QPushButton::clicked, this, &QWidget::close);
    auto *esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, m_annulla, &QPushButton::click);

    setTabOrder(m_annulla, m_datorw);
    setTabOrder(m_datorw, m_command3);
    m_annulla->setFocus();
}

void ConverterWindow::load()
{
    m_datorw->setText(vb::formatDate(QDateTime(m_session.today(), QTime()), QStringLiteral("dd/mm/yyyy")));
    if (const auto shop =
            m_session.dati.first(QStringLiteral("SELECT dsccliente FROM clienti WHERE codcliente = ?"), {1}))
        m_session.nome_cliente = shop->value(0).toString();
    // Kept by the window itself: the list is never confused with the file it writes.
    m_readingsList = m_session.unita_disco.text() + QStringLiteral("\\prova\\letture.csv");
    if (!QFile::exists(m_session.local(m_readingsList)))
        m_session.messages().inform(fileMancante, msg::Icon::Critical);
    else
        m_progress->hide();
}

void ConverterWindow::creoFile()
{
    // The records carry the system date; the date box is not read.
    const Conversion c =
        convertiLetture(m_session.local(m_readingsList), m_session.local(outputFile()), m_session.today());
    if (!c.ok) {
        m_session.messages().inform(c.error == fileMancante ? c.error : c.error + outputFile(),
                                    msg::Icon::Critical);
        return;
    }
    if (!c.rejected.empty())
        m_session.messages().inform(rejectedMessage(c.rejected), msg::Icon::Exclamation);
    m_session.messages().inform(QStringLiteral("File creato ") + outputFile(), msg::Icon::Information);
    close();
}

} // namespace terminals
