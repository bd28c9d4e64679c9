/*
 * Offers two outputs of the price list: a PDF printed from a text file and a workbook built from
 * the database. creaPdf takes the goods type from the radio buttons, prints through stampaListino,
 * closes the document and then hands the PDF over, noting its progress in the status box. esporta
 * leaves the goods type aside and reports in a message alone. The window stays open after a PDF
 * but closes after a successful export.
 */
#include "printing/prt02.h"

#include "core/pdfoutput.h"
#include "core/session.h"
#include "platform/files/rootmap.h"
#include "platform/print/printer.h"
#include "platform/ui/busy.h"
#include "printing/listino.h"
#include "printing/listinoworkbook.h"
#include "printing/paths.h"
#include "sending/status.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

namespace {
using ui::Kind;
// The order of the radio buttons carries meaning: their position, from 0 for su to 4 for tu, is
// the number passed to codiceTipo. A button moved or inserted here would change what is printed.
const ui::Table &controlliPrt02()
{
    static const ui::Table table = {
        {"Frame1", Kind::Group, 120, 60, 6975, 675, "Tipo"},
        {"su", Kind::Radio, 120, 300, 1275, 255, "Surgelati", "Frame1"},
        {"fs", Kind::Radio, 1470, 300, 1395, 255, "Food Secchi", "Frame1"},
        {"ff", Kind::Radio, 2940, 300, 1455, 255, "Food freschi", "Frame1"},
        {"nf", Kind::Radio, 4470, 300, 1215, 255, "Non Food", "Frame1"},
        {"tu", Kind::Radio, 5760, 300, 1095, 255, "Tutti", "Frame1"},
        {"Label1", Kind::Label, 120, 840, 1815, 255, "Articoli stampati"},
        {"cntw", Kind::Edit, 1980, 780, 1215, 315, "", nullptr, ui::ReadOnly | ui::AlignRight},
        {"Frame2", Kind::Group, 120, 1200, 6975, 675, "Percorso/Nome File"},
        {"nomefile", Kind::Edit, 120, 270, 6735, 315, "", "Frame2", ui::ReadOnly},
        {"Command1", Kind::Button, 120, 3600, 1815, 495, "Crea Pdf"},
        {"Command3", Kind::Button, 2700, 3600, 1815, 495, "Esporta", nullptr, ui::None, 0,
         "Esporta Ordine in formato EXCEL"},
        {"Command2", Kind::Button, 5280, 3600, 1815, 495, "Annulla"},
    };
    return table;
}
} // namespace

prt02::prt02(Session &session, QWidget *parent)
    : Form(QStringLiteral("prt02"), session.messages(), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Stampa Listino Articoli"));
    setClientTwips(7215, 4215);
    setFixedSize(size());
    const ui::Controls &c = declare(controlliPrt02());
    // The kinds are the table's radio buttons, in its order.
    int i = 0;
    // m_tipi has five places, so the table must hold exactly five radio buttons. i is captured by
    // value, which gives each button its own number.
    for (const ui::Control &k : controlliPrt02()) {
        if (k.kind != Kind::Radio)
            continue;
        m_tipi[i] = c.get<QRadioButton>(QLatin1String(k.name));
        on(m_tipi[i], &QRadioButton::clicked, [this, i] { scegliTipo(i); });
        ++i;
    }
    m_tipi[4]->setChecked(true);
    m_cntw = c.get<QLineEdit>("cntw");
    m_nomefile = c.get<QLineEdit>("nomefile");
    // The status box is not in the table and is placed by hand: from 1980 it reaches 3480, between
    // Frame2, which ends at 1875, and the buttons at 3600. It must exist before the first
    // aggiungiStato.
    m_txtStatus = new QPlainTextEdit(this);
    m_txtStatus->setObjectName(QStringLiteral("txtStatus"));
    m_txtStatus->setReadOnly(true);
    m_txtStatus->setLineWrapMode(QPlainTextEdit::NoWrap);
    placeTwips(m_txtStatus, 120, 1980, 6975, 1500);
    on(c.get<QPushButton>("Command1"), &QPushButton::clicked, [this] { creaPdf(); });
    on(c.get<QPushButton>("Command3"), &QPushButton::clicked, [this] { esporta(); });
    auto *annulla = c.get<QPushButton>("Command2");
    annulla->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(annulla, &QPushButton::clicked, this, &QWidget::close);
    aggiungiStato(QStringLiteral("Programma pronto per eseguire le operazioni desiderate"));
    // The button first: a radio button with the focus takes its siblings out of the tab order.
    c.get<QPushButton>("Command1")->setFocus();
    centre();
}

// A number outside 0 to 4 is ignored. setChecked does not emit clicked, so the handler that calls
// this is not started again.
void prt02::scegliTipo(int scelta)
{
    if (scelta >= 0 && scelta < 5)
        m_tipi[scelta]->setChecked(true);
}

QString prt02::stato() const
{
    return m_txtStatus->toPlainText();
}

// The whole text is replaced each time, which sends the view back to the top, so the scroll bar is
// moved to the end to keep the newest message in sight.
void prt02::aggiungiStato(const QString &message)
{
    m_txtStatus->setPlainText(
        sending::aggiungiStato(m_txtStatus->toPlainText(), message, m_session.now().time()));
    m_txtStatus->verticalScrollBar()->setValue(m_txtStatus->verticalScrollBar()->maximum());
}

void prt02::creaPdf()
{
    // A click or key made while the list prints, its PDF is written and handed over goes nowhere:
    // a second click would print the whole list again.
    BusyScope busy;
    Session &s = m_session;
    // Tutti stands if no button is checked.
    int scelta = 4;
    for (int i = 0; i < 5; ++i)
        if (m_tipi[i]->isChecked())
            scelta = i;
    // A name that answers two files (differing only in case) prints neither.
    const RootMap::Found listino = s.rootMap().find(printing::suC(s, QStringLiteral("lisdrave.txt")));
    if (listino.isAmbiguous()) {
        const QString text = RootMap::ambiguousText(listino.ambiguous);
        aggiungiStato(text);
        s.messages().inform(text, msg::Icon::Critical);
        return;
    }
    QElapsedTimer timer;
    timer.start();
    // The name is fixed and shown before printing starts, so the box also names the PDF of a run
    // that then fails.
    const QString pdf = pdfoutput::nuovoFile(s, QStringLiteral("listino"));
    m_nomefile->setText(QDir::toNativeSeparators(pdf));
    m_cntw->clear();
    aggiungiStato(QStringLiteral("Inizio creazione pdf ..."));
    std::unique_ptr<Printer> printer = s.printing().create(Printer::pdfDeviceName, pdf);
    // setText alone waits for the event loop, which does not run during the print. The repaint at
    // 500, 1000 and so on draws the count at once without slowing down every article.
    const printing::EsitoListino esito = printing::stampaListino(
        *printer, s.dati, listino.path, printing::codiceTipo(scelta), s.today(), [this](int n) {
            m_cntw->setText(QString::number(n));
            if (n % 500 == 0)
                m_cntw->repaint();
        });
    // A refused run drops the document with killDoc and never reaches endDoc, so no PDF is handed
    // over.
    if (!esito.ok) {
        printer->killDoc();
        aggiungiStato(esito.errore);
        s.messages().inform(esito.errore, msg::Icon::Critical);
        return;
    }
    // Sets the final count, which the last repaint may not have shown: with 1230 articles that one
    // came at 1000.
    m_cntw->setText(QString::number(esito.articoli));
    if (!printer->endDoc()) {
        const QString text = QStringLiteral("Error[1]: ") + printer->errorString();
        aggiungiStato(text);
        s.messages().inform(text, msg::Icon::Critical);
        return;
    }
    // Whole seconds, cut and not rounded: 2900 ms are shown as 2.
    aggiungiStato(u'"' + QDir::toNativeSeparators(pdf) + QStringLiteral("\" was created! (") +
                  QString::number(timer.elapsed() / 1000) + QStringLiteral(" seconds)"));
    pdfoutput::consegna(s, pdf, true);
}

// Both files are named on drive C: and then turned into local paths, which serve for the work and,
// with native separators, for the messages. After a failure the window stays open.
void prt02::esporta()
{
    Session &s = m_session;
    const QString modello = printing::suC(s, QStringLiteral("origine.xls"));
    const QString cartella = printing::suC(s, QStringLiteral("LISTINO tarvek .xls"));
    // Messages name the files where the user finds them.
    const printing::EsitoEsporta esito = printing::esportaListino(
        s.dati, s.local(modello), s.local(cartella), QDir::toNativeSeparators(s.local(modello)),
        QDir::toNativeSeparators(s.local(cartella)));
    s.messages().inform(esito.messaggio, esito.ok ? msg::Icon::Information : msg::Icon::Critical);
    if (esito.ok)
        close();
}
