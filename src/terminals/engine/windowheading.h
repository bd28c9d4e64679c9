#pragma once

#include <QString>

class Form;
class QLabel;

namespace terminals {

// The heading that the terminal windows share: the blue bold title (italic unless told otherwise)
// in the family's face, and the rule below it.
QLabel *addHeading(Form *window, const QString &title,
                   const QString &family = QStringLiteral("MS Sans Serif"), bool italic = true);

} // namespace terminals
