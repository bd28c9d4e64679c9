#include "terminals/engine/windowheading.h"

#include "platform/ui/form.h"

#include <QLabel>

namespace terminals {

QLabel *addHeading(Form *window, const QString &title)
{
    using ui::Kind;
    static const ui::Table heading = {
        {"Label3", Kind::Label, 120, 240, 5175, 855, "", nullptr, ui::WordWrap},
        {"Line1", Kind::Line, 0, 1680, 7080, 15},
    };
    auto *label = window->declare(heading).get<QLabel>(QStringLiteral("Label3"));
    label->setText(title);
    return ui::styleTitle(label);
}

} // namespace terminals
