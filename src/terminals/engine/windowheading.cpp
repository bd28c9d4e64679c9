#include "terminals/engine/windowheading.h"

#include "platform/ui/form.h"

#include <QFrame>
#include <QLabel>

namespace terminals {

QLabel *addHeading(Form *window, const QString &title)
{
    auto *label = new QLabel(title, window);
    label->setObjectName(QStringLiteral("Label3"));
    QFont titleFont(QStringLiteral("MS Sans Serif"), 12);
    titleFont.setBold(true);
    titleFont.setItalic(true);
    label->setFont(titleFont);
    label->setStyleSheet(QStringLiteral("color: blue; background: transparent;"));
    label->setWordWrap(true);
    Form::placeTwips(label, 120, 240, 5175, 855);

    auto *line = new QFrame(window);
    line->setObjectName(QStringLiteral("Line1"));
    line->setFrameShape(QFrame::HLine);
    Form::placeTwips(line, 0, 1680, 7080, 15);
    return label;
}

} // namespace terminals
