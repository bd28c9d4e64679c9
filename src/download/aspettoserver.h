#pragma once

#include "platform/ui/busy.h"

#include <functional>

class QLabel;
namespace ui {
class Controls;
}

// What the program-update and manual windows share: the text in a rounded frame ("Shape1"), the
// red "Attendere..." shown once the user agreed, and the hourglass while the server works.
namespace download {

// Styles the frame, the text (18 points) and the waiting label (red, 24 points, bold as the text);
// returns the waiting label.
QLabel *aspettoServer(const ui::Controls &controls, const char *testo, bool grassetto, const char *attendere);

void mostraSubito(QLabel *label);
void clessidra(bool accesa);

// Runs the work under the hourglass, back to the normal pointer however it ends; the work calls
// the function it is given once the user agreed, which shows the waiting label at once. A click or
// key made while it works goes nowhere (its questions and messages take their answers).
template <class R>
R conClessidra(const std::function<R(const std::function<void()> &)> &lavoro, QLabel *attendere)
{
    struct Guardia
    {
        Guardia() { clessidra(true); }
        ~Guardia() { clessidra(false); }
    } guardia;
    BusyScope busy;
    return lavoro([attendere] { mostraSubito(attendere); });
}

} // namespace download
