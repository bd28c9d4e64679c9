#include "download/trxlis.h"

#include "core/session.h"
#include "core/windownames.h"
#include "download/scaricodocumenti.h"
#include "download/scaricolistino.h"
#include "platform/ui/busy.h"
#include "platform/ui/progress.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>

namespace {

using ui::Kind;

const ui::Table &controlliTrxLis()
{
    static const ui::Table table = {
        {"Frame1", Kind::Group, 240, 120, 3255, 1575, "Selezioni"},
        {"lis", Kind::Check, 240, 360, 2775, 300, "Listino", "Frame1"},
        {"pro", Kind::Check, 240, 720, 2775, 300, "Promozioni", "Frame1"},
        {"doc", Kind::Check, 240, 1080, 2895, 300, "Documenti (Bolle/Fatture)", "Frame1"},
        {"Cmd_ric", Kind::Button, 3840, 180, 1095, 1095, "", nullptr, ui::None, 0, "OK"},
        {"Command1", Kind::Button, 5160, 180, 1095, 1095, "", nullptr, ui::None, 0, "STOP"},
        {"Command2", Kind::Button, 3840, 1380, 2415, 375, "Manuale"},
        {"Label4", Kind::Label, 240, 1920, 6015, 315, "Cliccare su OK per eseguire l'aggiornamento."},
        {"Label3", Kind::Label, 240, 2280, 6015, 615, "Aggiornamento terminato con esito positivo .....",
         nullptr, ui::Hidden | ui::WordWrap},
        {"ProgressBar1", Kind::Progress, 240, 3000, 6015, 315, "", nullptr, ui::Hidden},
    };
    return table;
}

// The pictures of the two buttons: a round "OK" sign and a "STOP" road sign.
QIcon segnale(bool stop, int lato)
{
    QPixmap pixmap(lato, lato);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(2, 2, lato - 4, lato - 4);
    if (stop) {
        QPainterPath ottagono;
        for (int i = 0; i < 8; ++i) {
            const double a = (22.5 + 45.0 * i) * M_PI / 180.0;
            const QPointF punto(r.center().x() + r.width() / 2 * std::cos(a),
                                r.center().y() + r.height() / 2 * std::sin(a));
            i == 0 ? ottagono.moveTo(punto) : ottagono.lineTo(punto);
        }
        ottagono.closeSubpath();
        p.setBrush(QColor(0xC8, 0x10, 0x2E));
        p.setPen(QPen(Qt::white, 2));
        p.drawPath(ottagono);
    } else {
        p.setBrush(QColor(0x1E, 0x8C, 0x2E));
        p.setPen(QPen(Qt::white, 2));
        p.drawEllipse(r);
    }
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(stop ? lato / 4 : lato / 3);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, stop ? QStringLiteral("STOP") : QStringLiteral("OK"));
    return QIcon(pixmap);
}

} // namespace

TrxLis::TrxLis(Session &session, QWidget *parent)
    : Form(win::TrxLis, session.messages(), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Aggiornamento Listini"));
    setClientTwips(6495, 3495);
    setFixedSize(size());
    const ui::Controls &c = declare(controlliTrxLis());
    m_lis = c.get<QCheckBox>("lis");
    m_pro = c.get<QCheckBox>("pro");
    m_doc = c.get<QCheckBox>("doc");
    m_cmdRic = c.get<QPushButton>("Cmd_ric");
    m_command1 = c.get<QPushButton>("Command1");
    m_command2 = c.get<QPushButton>("Command2");
    m_label4 = c.get<QLabel>("Label4");
    m_label3 = c.get<QLabel>("Label3");
    m_bar = c.get<QProgressBar>("ProgressBar1");

    for (QPushButton *b : {m_cmdRic, m_command1}) {
        const int lato = b->height() - 8;
        b->setIcon(segnale(b == m_command1, lato));
        b->setIconSize(QSize(lato, lato));
    }
    m_lis->setChecked(true);
    m_pro->setChecked(true);
    m_doc->setChecked(false);
    m_bar->setRange(0, 20100);
    m_bar->setTextVisible(false);

    m_passi.scaricaListino = [this](const download::SceltaAggiornamento &s) {
        return download::scaricaListino(m_session, s, avvisi());
    };
    m_passi.scaricaDocumenti = [this] { download::scaricaDocumenti(m_session, avvisi().stato); };

    on(m_cmdRic, &QPushButton::clicked, [this] { cmdRicClick(); });
    on(m_command2, &QPushButton::clicked, [this] { command2Click(); });
    connect(m_command1, &QPushButton::clicked, this, &QWidget::close);
    centre();
}

download::SceltaAggiornamento TrxLis::scelta() const
{
    download::SceltaAggiornamento s;
    s.listino = m_lis->isChecked();
    s.promozioni = m_pro->isChecked();
    s.documenti = m_doc->isChecked();
    return s;
}

download::Avvisi TrxLis::avvisi()
{
    download::Avvisi a;
    a.stato = [this](const QString &testo) { stato(testo); };
    a.progresso = [this](int valore) { progresso(valore); };
    return a;
}

void TrxLis::stato(const QString &testo)
{
    // Shown at once: the next step blocks the window.
    m_label3->setText(testo);
    m_label3->show();
    m_label3->repaint();
}

void TrxLis::progresso(int valore)
{
    if (!m_bar->isVisible())
        m_bar->show();
    ui::showProgress(m_bar, valore);
}

void TrxLis::avvia()
{
    // First: when the quantities cannot be taken, the run does not start and the window stays usable.
    m_import.emplace(m_session);
    m_cmdRic->setEnabled(false);
    m_command1->setEnabled(false);
    // What the last run said is no word of this one (a list refused before its first step).
    m_label3->clear();
}

void TrxLis::fine(const download::EsitoAggiornamento *esito)
{
    // Also after a run that broke: part of it may have been written. The look over the lines
    // still to send moves the bar from the start again.
    const QString quantita =
        m_import ? m_import->fine([this](int millesimi) { progresso(millesimi * 20000 / 1000); }) : QString();
    m_import.reset();
    // The run is over before its messages are read: no bar left half way.
    m_bar->hide();
    if (esito) {
        using S = download::ImportListinoOutcome::Status;
        const download::ImportListinoOutcome &importazione = esito->importazione;
        if (esito->importato) {
            if (!importazione.messaggio.isEmpty())
                m_session.messages().inform(importazione.messaggio, msg::Icon::Critical);
            if (!importazione.riepilogo.isEmpty())
                m_session.messages().inform(importazione.riepilogo, msg::Icon::Exclamation);
            if (!importazione.messoDaParte.isEmpty())
                m_session.messages().inform(importazione.messoDaParte, msg::Icon::Exclamation);
            // Past its checks the import hides the OK button.
            if (importazione.status == S::Done || importazione.status == S::Failed || importazione.record > 0)
                m_cmdRic->hide();
        }
        for (const QString &avviso : esito->avvisi())
            m_session.messages().inform(avviso, msg::Icon::Exclamation);
    }
    if (!quantita.isEmpty())
        m_session.messages().inform(quantita, msg::Icon::Exclamation);
    m_command1->setEnabled(true);
}

void TrxLis::cmdRicClick()
{
    avvia();
    m_label4->hide();
    m_command2->setEnabled(false);
    BusyScope busy;
    download::EsitoAggiornamento esito;
    try {
        esito = download::aggiornaListino(m_session, scelta(), m_passi, avvisi());
    } catch (...) {
        // The guard tells what broke; the import rolled back, so the run can be tried again.
        fineAggiornamento(nullptr, true);
        throw;
    }
    fineAggiornamento(&esito, esito.scaricoFallito);
}

void TrxLis::fineAggiornamento(const download::EsitoAggiornamento *esito, bool fallito)
{
    fine(esito);
    // A failed download changed nothing: it can be tried again, or the list on disk read by hand.
    if (fallito) {
        m_cmdRic->setEnabled(true);
        m_command2->setEnabled(true);
    }
}

void TrxLis::command2Click()
{
    avvia();
    m_label4->hide();
    BusyScope busy;
    std::optional<download::EsitoAggiornamento> esito;
    try {
        esito = download::importaListinoLocale(m_session, m_lis->isChecked(), avvisi());
    } catch (...) {
        fine(nullptr);
        throw;
    }
    fine(esito ? &*esito : nullptr);
}
