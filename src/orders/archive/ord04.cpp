/*
 * Deletes the orders of one year within a number range, and from a second button runs a separate
 * pass over the orders. The window collects the text and shows the outcome, while the functions of
 * the orders namespace parse it, count, refuse, delete and word most of the messages. A deletion
 * goes through check, count, refusal and question in that order, and stopping at any of them
 * leaves the boxes as typed for another try. Success replaces the boxes with the result.
 */
#include "orders/archive/ord04.h"

#include "core/session.h"
#include "core/windownames.h"
#include "orders/archive/ord04logic.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

namespace {
using ui::Kind;
// The names are the keys the constructor passes to c.get, so one changed here must change there
// too. Label4 and esito lie over the rows of the year and the first number, hence they start
// hidden and need those rows hidden before they are shown.
const ui::Table &controlliOrd04()
{
    static const ui::Table table = {
        {"Label1", Kind::Label, 120, 60, 4320, 495, "Canncellazione Ordini", nullptr, ui::AlignCenter},
        {"Label5", Kind::Label, 240, 765, 2175, 255, "Anno "},
        {"annow", Kind::Edit, 2520, 720, 1095, 315, "", nullptr, ui::AlignRight},
        {"label2", Kind::Label, 240, 1185, 2175, 255, "Dal Numero Ordine"},
        {"num1w", Kind::Edit, 2520, 1140, 1095, 315, "", nullptr, ui::AlignRight},
        {"Label3", Kind::Label, 240, 1605, 2175, 255, "Al Numero Ordine"},
        {"num2w", Kind::Edit, 2520, 1560, 1095, 315, "", nullptr, ui::AlignRight},
        // Shown in place of the boxes once the deletion ran.
        {"Label4", Kind::Label, 240, 780, 4080, 375, "Operazione eseguita con successo", nullptr,
         ui::AlignCenter | ui::Hidden},
        {"esito", Kind::Label, 240, 1200, 4080, 315, "", nullptr, ui::AlignCenter | ui::Hidden},
        {"Command2", Kind::Button, 240, 2280, 855, 735, "", nullptr, ui::None, 0,
         "Conferma Cancellazione Ordini"},
        {"Command1", Kind::Button, 1320, 2280, 1935, 735, "Sistema Ordini", nullptr, ui::None, 0,
         "Tutti gli ordini precedenti vengono fleggati come trasmessi per il controllo articoli inseriti"},
        {"Command6", Kind::Button, 3480, 2280, 855, 735, "", nullptr, ui::None, 0, "Uscita programma"},
    };
    return table;
}
} // namespace

ord04::ord04(Session &session, QWidget *parent)
    : Form(win::ord04, session.messages(), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Cancella Ordini"));
    setClientTwips(4560, 3495);
    setFixedSize(size());

    const ui::Controls &c = declare(controlliOrd04());
    auto *label1 = c.get<QLabel>("Label1");
    ui::styleTitle(label1, 16);
    m_annow = c.get<QLineEdit>("annow");
    m_num1w = c.get<QLineEdit>("num1w");
    m_num2w = c.get<QLineEdit>("num2w");
    m_label5 = c.get<QLabel>("Label5");
    m_label2 = c.get<QLabel>("label2");
    m_label3 = c.get<QLabel>("Label3");
    m_label4 = c.get<QLabel>("Label4");
    m_label4->setStyleSheet(
        QStringLiteral("color: blue; background-color: #FFFFC0; font-weight: bold; font-style: italic;"));
    m_esito = c.get<QLabel>("esito");
    m_command2 = c.get<QPushButton>("Command2");
    m_command2->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    on(m_command2, &QPushButton::clicked, [this] { command2Click(); });
    m_command1 = c.get<QPushButton>("Command1");
    on(m_command1, &QPushButton::clicked, [this] { command1Click(); });
    auto *command6 = c.get<QPushButton>("Command6");
    command6->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    connect(command6, &QPushButton::clicked, this, &QWidget::close);

    // Both limits start at 0 with the session's current year, so a click without typing passes "0"
    // and "0" to verificaIntervallo.
    m_num1w->setText(QStringLiteral("0"));
    m_num2w->setText(QStringLiteral("0"));
    m_annow->setText(QString::number(session.today().year()));
    centre();
}

void ord04::command2Click()
{
    const orders::VerificaIntervallo verifica =
        orders::verificaIntervallo(m_annow->text(), m_num1w->text(), m_num2w->text());
    // An empty intervallo means the text gave no usable range; messaggio then holds the reason,
    // and the database has not been touched.
    if (!verifica.intervallo) {
        m_session.messages().inform(verifica.messaggio, msg::Icon::Information);
        return;
    }
    const orders::IntervalloOrdini intervallo = *verifica.intervallo;

    try {
        // Counting comes first because the question quotes these figures and an empty range needs
        // no question.
        const orders::ConteggioOrdini trovati = orders::contaIntervallo(m_session.dati, intervallo);
        if (trovati.vuoto()) {
            m_session.messages().inform(
                QStringLiteral("Nessun ordine da cancellare nell'intervallo indicato."),
                msg::Icon::Information);
            return;
        }
        // A range the deletion would refuse is refused before the question, which would count its
        // orders among those to delete.
        if (const QString rifiuto = orders::rifiutoIntervallo(m_session.dati, intervallo);
            !rifiuto.isEmpty()) {
            m_session.messages().inform(QStringLiteral("Cancellazione non eseguita: ") + rifiuto,
                                        msg::Icon::Critical);
            return;
        }
        // Answering no ends here without a message, with nothing deleted and the window still
        // ready for use.
        if (!m_session.messages().askYesNo(orders::domandaCancellazione(intervallo, trovati),
                                           msg::Icon::Question, true, windowTitle()))
            return;
        // The result shown uses the counts the deletion returns, not those taken before the
        // question, since the orders may have changed while it was open.
        const orders::ConteggioOrdini cancellati = orders::cancellaIntervallo(m_session.dati, intervallo);
        m_esito->setText(orders::esitoCancellazione(cancellati));
    } catch (const std::exception &e) {
        // Catches a failure of the counting and of the refusal check as well as of the deletion.
        // The return skips the hiding below, so the range can be tried again.
        m_session.messages().inform(QStringLiteral("Cancellazione non eseguita: ") +
                                        QString::fromUtf8(e.what()),
                                    msg::Icon::Critical);
        return;
    }
    // One deletion per opening.
    for (QWidget *w :
         {static_cast<QWidget *>(m_annow), static_cast<QWidget *>(m_num1w), static_cast<QWidget *>(m_num2w),
          static_cast<QWidget *>(m_label5), static_cast<QWidget *>(m_label2),
          static_cast<QWidget *>(m_label3), static_cast<QWidget *>(m_command2)})
        w->hide();
    // Command1 and Command6 are not in the hidden list: the other pass and the exit stay available
    // after a deletion.
    m_label4->show();
    m_esito->show();
}

// Runs sistemaOrdini at once, independently of the year and numbers typed in the boxes.
void ord04::command1Click()
{
    try {
        const orders::SistemaOrdini esito = orders::sistemaOrdini(m_session.dati);
        // A message appears only when some orders were left; otherwise the vanishing button is the
        // only sign that the pass ran.
        if (esito.ordiniLasciati > 0)
            m_session.messages().inform(orders::esitoSistemaOrdini(esito), msg::Icon::Information);
    } catch (const std::exception &e) {
        m_session.messages().inform(QStringLiteral("Sistema Ordini non eseguito: ") +
                                        QString::fromUtf8(e.what()),
                                    msg::Icon::Critical);
        return;
    }
    // Reached also when orders were left, so the pass cannot be repeated from this window; only an
    // exception keeps the button for another try.
    m_command1->hide();
}
