#include "orders/archive/arc03.h"

#include "core/session.h"
#include "orders/archive/arc03files.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

arc03::arc03(Session &session, QWidget *parent) : Form(QStringLiteral("arc03"), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Controllo ordini"));
    setClientTwips(5445, 5490);
    setFixedSize(size());

    auto *label1 = new QLabel(QStringLiteral("Elenco ordini da Trasmettere"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    placeTwips(label1, 240, 120, 4935, 315);

    m_file1 = new QListWidget(this);
    m_file1->setObjectName(QStringLiteral("File1"));
    m_file1->setStyleSheet(QStringLiteral("color: blue; background-color: white; font-weight: bold;"));
    placeTwips(m_file1, 240, 480, 4935, 3975);

    auto *command1 = new QPushButton(QStringLiteral("Elimina tutti"), this);
    command1->setObjectName(QStringLiteral("Command1"));
    placeTwips(command1, 240, 4680, 2055, 495);
    connect(command1, &QPushButton::clicked, this, &arc03::command1Click);

    auto *command2 = new QPushButton(QStringLiteral("Uscita"), this);
    command2->setObjectName(QStringLiteral("Command2"));
    placeTwips(command2, 3120, 4680, 2055, 495);
    connect(command2, &QPushButton::clicked, this, &QWidget::close);

    aggiornaElenco();
    centre();
}

void arc03::aggiornaElenco()
{
    m_file1->clear();
    m_file1->addItems(orders::elencoFileOrdini(m_session.rootMap(), m_session.unita_disco));
}

void arc03::command1Click()
{
    aggiornaElenco();
    QStringList names;
    for (int i = 0; i < m_file1->count(); ++i)
        names << m_file1->item(i)->text();
    if (names.isEmpty()) {
        m_session.messages().inform(QStringLiteral("Nessun ordine da cancellare."), msg::Icon::Information);
        return;
    }
    if (!m_session.messages().askYesNo(
            QStringLiteral("Attenzione  !!  Sei sicuro di voler Cancellare gli ordini da trasmettere ?"),
            msg::Icon::Critical, true, QStringLiteral("Cancellazione Ordine")))
        return;
    const QStringList failed = orders::eliminaFileOrdini(m_session.rootMap(), m_session.unita_disco, names);
    aggiornaElenco();
    if (!failed.isEmpty())
        m_session.messages().inform(QStringLiteral("Impossibile cancellare: ") +
                                        failed.join(QStringLiteral(", ")),
                                    msg::Icon::Exclamation);
}
