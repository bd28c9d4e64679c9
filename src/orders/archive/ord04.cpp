#include "orders/archive/ord04.h"

#include "core/session.h"
#include "orders/archive/ord04logic.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

ord04::ord04(Session &session, QWidget *parent) : Form(QStringLiteral("ord04"), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Cancella Ordini"));
    setClientTwips(4560, 3495);
    setFixedSize(size());

    auto *label1 = new QLabel(QStringLiteral("Canncellazione Ordini"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    QFont titleFont(QStringLiteral("MS Sans Serif"), 18);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    label1->setFont(titleFont);
    label1->setStyleSheet(QStringLiteral("color: blue;"));
    label1->setAlignment(Qt::AlignCenter);
    placeTwips(label1, 120, 60, 4320, 495);

    auto box = [this](const QString &name, const QString &caption, int top, QLabel *&label,
                      QLineEdit *&edit) {
        label = new QLabel(caption, this);
        label->setObjectName(name);
        placeTwips(label, 240, top + 45, 2175, 255);
        edit = new QLineEdit(this);
        placeTwips(edit, 2520, top, 1095, 315);
        edit->setAlignment(Qt::AlignRight);
    };
    box(QStringLiteral("Label5"), QStringLiteral("Anno "), 720, m_label5, m_annow);
    m_annow->setObjectName(QStringLiteral("annow"));
    box(QStringLiteral("label2"), QStringLiteral("Dal Numero Ordine"), 1140, m_label2, m_num1w);
    m_num1w->setObjectName(QStringLiteral("num1w"));
    box(QStringLiteral("Label3"), QStringLiteral("Al Numero Ordine"), 1560, m_label3, m_num2w);
    m_num2w->setObjectName(QStringLiteral("num2w"));

    m_label4 = new QLabel(QStringLiteral("Operazione eseguita con successo"), this);
    m_label4->setObjectName(QStringLiteral("Label4"));
    m_label4->setStyleSheet(
        QStringLiteral("color: blue; background-color: #FFFFC0; font-weight: bold; font-style: italic;"));
    m_label4->setAlignment(Qt::AlignCenter);
    placeTwips(m_label4, 240, 780, 4080, 375);
    m_label4->hide();

    // What the deletion removed, under the success label.
    m_esito = new QLabel(this);
    m_esito->setObjectName(QStringLiteral("esito"));
    m_esito->setAlignment(Qt::AlignCenter);
    placeTwips(m_esito, 240, 1200, 4080, 315);
    m_esito->hide();

    m_command2 = new QPushButton(this);
    m_command2->setObjectName(QStringLiteral("Command2"));
    m_command2->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    m_command2->setToolTip(QStringLiteral("Conferma Cancellazione Ordini"));
    placeTwips(m_command2, 240, 2280, 855, 735);
    connect(m_command2, &QPushButton::clicked, this, &ord04::command2Click);

    m_command1 = new QPushButton(QStringLiteral("Sistema Ordini"), this);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setToolTip(
        QStringLiteral("Tutti gli ordini precedenti vengono fleggati come trasmessi per il "
                       "controllo articoli inseriti"));
    placeTwips(m_command1, 1320, 2280, 1935, 735);
    connect(m_command1, &QPushButton::clicked, this, &ord04::command1Click);

    auto *command6 = new QPushButton(this);
    command6->setObjectName(QStringLiteral("Command6"));
    command6->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    command6->setToolTip(QStringLiteral("Uscita programma"));
    placeTwips(command6, 3480, 2280, 855, 735);
    connect(command6, &QPushButton::clicked, this, &QWidget::close);

    m_num1w->setText(QStringLiteral("0"));
    m_num2w->setText(QStringLiteral("0"));
    m_annow->setText(QString::number(session.today().year()));
    centre();
}

void ord04::command2Click()
{
    const orders::VerificaIntervallo verifica =
        orders::verificaIntervallo(m_annow->text(), m_num1w->text(), m_num2w->text());
    if (!verifica.intervallo) {
        m_session.messages().inform(verifica.messaggio, msg::Icon::Information);
        return;
    }
    const orders::IntervalloOrdini intervallo = *verifica.intervallo;
    m_session.anno_ordine = intervallo.anno;

    try {
        const orders::ConteggioOrdini trovati = orders::contaIntervallo(m_session.dati, intervallo);
        if (trovati.vuoto()) {
            m_session.messages().inform(
                QStringLiteral("Nessun ordine da cancellare nell'intervallo indicato."),
                msg::Icon::Information);
            return;
        }
        if (!m_session.messages().askYesNo(orders::domandaCancellazione(intervallo, trovati),
                                           msg::Icon::Question, true, windowTitle()))
            return;
        const orders::ConteggioOrdini cancellati = orders::cancellaIntervallo(m_session.dati, intervallo);
        m_esito->setText(orders::esitoCancellazione(cancellati));
    } catch (const std::exception &e) {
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
    m_label4->show();
    m_esito->show();
}

void ord04::command1Click()
{
    try {
        orders::sistemaOrdini(m_session.dati);
    } catch (const std::exception &e) {
        m_session.messages().inform(QStringLiteral("Sistema Ordini non eseguito: ") +
                                        QString::fromUtf8(e.what()),
                                    msg::Icon::Critical);
        return;
    }
    m_command1->hide();
}
