#pragma once

#include <QString>

class Form;
class QLabel;

namespace terminals {

// The heading that the terminal windows share: the blue italic title and the rule below it.
QLabel *addHeading(Form *window, const QString &title);

} // namespace terminals
