/*
 * Shows the order files waiting in the data folder and deletes them all once the user agrees. The
 * list widget is the only record of the names: each refresh fills it from the folder, and the
 * deletion takes its names from it.
 */
#include "orders/archive/arc03.h"

#include "core/session.h"
#include "core/windownames.h"
#include "orders/archive/arc03files.h"

#include <QListWidget>
#include <QPushButton>

namespace {
using ui::Kind;
const ui::Table &controlliArc03()
{
    // Static because the function returns a reference to it. Command2 ends at 3120 + 2055 = 5175,
    // as the list does at 240 + 4935.
    static const ui::Table table = {
        {"Label1", Kind::Label, 240, 120, 4935, 315, "Elenco ordini da Trasmettere"},
        {"File1", Kind::List, 240, 480, 4935, 3975},
        {"Command1", Kind::Button, 240, 4680, 2055, 495, "Elimina tutti"},
        {"Command2", Kind::Button, 3120, 4680, 2055, 495, "Uscita"},
    };
    return table;
}
} // namespace

arc03::arc03(Session &session, QWidget *parent)
    : Form(win::arc03, session.messages(), parent), m_session(session)
{
    setWindowTitle(QStringLiteral("Controllo ordini"));
    setClientTwips(5445, 5490);
    setFixedSize(size());

    const ui::Controls &c = declare(controlliArc03());
    m_file1 = c.get<QListWidget>("File1");
    m_file1->setStyleSheet(QStringLiteral("color: blue; background-color: white; font-weight: bold;"));
    on(c.get<QPushButton>("Command1"), &QPushButton::clicked, [this] { command1Click(); });
    connect(c.get<QPushButton>("Command2"), &QPushButton::clicked, this, &QWidget::close);

    // Needs m_file1, so it comes after the controls are declared.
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
    // Read again so that the names taken below are those in the folder now, not those at opening.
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
    // The names were fixed before the question: a file that arrived meanwhile stays, and one that
    // has gone since comes back as failed.
    const QStringList failed = orders::eliminaFileOrdini(m_session.rootMap(), m_session.unita_disco, names);
    aggiornaElenco();
    if (!failed.isEmpty())
        m_session.messages().inform(QStringLiteral("Impossibile cancellare: ") +
                                        failed.join(QStringLiteral(", ")),
                                    msg::Icon::Exclamation);
}
