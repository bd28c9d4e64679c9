/*
 * Puts the shared title label and rule on a form and returns the label for further changes.
 */
#include "terminals/engine/windowheading.h"

#include "platform/ui/form.h"

#include <QFont>
#include <QLabel>

namespace terminals {

QLabel *addHeading(Form *window, const QString &title, const QString &family, bool italic)
{
    using ui::Kind;
    static const ui::Table heading = {
        {"Label3", Kind::Label, 120, 240, 5175, 855, "", nullptr, ui::WordWrap},
        {"Line1", Kind::Line, 0, 1680, 7080, 15},
    };
    auto *label = window->declare(heading).get<QLabel>(QStringLiteral("Label3"));
    label->setText(title);
    ui::styleTitle(label);
    // Copied after styleTitle so that its other font settings stay; only family and slant are
    // replaced.
    QFont font = label->font();
    font.setFamily(family);
    font.setItalic(italic);
    label->setFont(font);
    return label;
}

} // namespace terminals
