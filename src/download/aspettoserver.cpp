/*
 * Styles the labels of a window that waits for the server and switches the wait cursor.
 */
#include "download/aspettoserver.h"

#include "platform/ui/controls.h"

#include <QApplication>
#include <QLabel>

namespace download {

QLabel *aspettoServer(const ui::Controls &controls, const char *testo, bool grassetto, const char *attendere)
{
    controls.get(QStringLiteral("Shape1"))
        ->setStyleSheet(QStringLiteral("#Shape1 { border: 2px solid #404040; border-radius: 12px; }"));
    auto *label = controls.get<QLabel>(QString::fromLatin1(testo));
    QFont font = label->font();
    font.setPointSizeF(18);
    font.setBold(grassetto);
    label->setFont(font);
    auto *attesa = controls.get<QLabel>(QString::fromLatin1(attendere));
    // The same font object goes on to the waiting label, so it keeps the weight set above.
    font.setPointSizeF(24);
    attesa->setFont(font);
    attesa->setStyleSheet(QStringLiteral("color: #FF0000;"));
    return attesa;
}

void mostraSubito(QLabel *label)
{
    label->show();
    // Paints now: a queued update would wait until the blocking work returns to the event loop.
    label->repaint();
}

// Qt stacks override cursors, so each true needs exactly one matching false.
void clessidra(bool accesa)
{
    if (accesa)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace download
