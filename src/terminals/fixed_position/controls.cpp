#include "terminals/fixed_position/controls.h"

namespace terminals::fixed_position {

const ui::Table &controlli()
{
    using ui::Kind;
    // The labels a rule short of the boxes below them; the check boxes moved left so that their
    // captions show whole beside the number boxes.
    static const ui::Table table = {
        {"Command1", Kind::Button, 4920, 5280, 1815, 855, "Crea nuovo Ordine"},
        {"Annulla", Kind::Button, 5640, 240, 1215, 975, "Uscita"},
        {"desclw", Kind::Edit, 4080, 2280, 2895, 285, "", nullptr, ui::None, 35},
        {"annow", Kind::Edit, 4440, 3240, 735, 285, "", nullptr, ui::AlignRight, 4},
        {"datorw", Kind::Edit, 5760, 3240, 1215, 285, "", nullptr, ui::AlignRight, 10},
        {"Check2", Kind::Check, 4320, 4200, 1440, 255, "Primo Libero"},
        {"numerow", Kind::Edit, 5760, 4200, 1215, 285, "", nullptr, ui::AlignRight | ui::ReadOnly, 5},
        {"numulw", Kind::Edit, 5760, 3840, 1215, 285, "", nullptr, ui::AlignRight | ui::ReadOnly, 5},
        {"Check1", Kind::Check, 4320, 3840, 1440, 255, "Ultimo ordine", nullptr, ui::Disabled},
        {"Label1", Kind::Label, 4440, 3000, 735, 240, "Anno"},
        {"Label10", Kind::Label, 5760, 3000, 1095, 240, "Data Ordine"},
        {"ProgressBar1", Kind::Progress, 240, 4680, 6495, 375},
        // Never shown: no order is added to or changed from here.
        {"Command2", Kind::Button, 120, 5280, 1815, 855, "Aggiunge a Ordine", nullptr, ui::Hidden},
        {"Command5", Kind::Button, 2520, 5280, 1815, 855, "Modifica Ordine", nullptr, ui::Hidden},
    };
    return table;
}

WindowProfile window(const QString &codeName, const QString &caption, const QString &title,
                     const QString &layout, ReportGate gate, const QString &readingFile)
{
    WindowProfile w = oneLayoutWindow(codeName, caption, title, layout, &controlli);
    w.gate = gate;
    w.readingFile = readingFile;
    return w;
}

} // namespace terminals::fixed_position
