/*
 * Builds the control table of one import window from its profile. A base table is copied, the
 * window's extra controls are appended, the profile's changes are applied by control name, and the
 * named controls are moved to the front. The order of these steps matters: changes and tab order
 * can reach the extra controls only because those are already in the table.
 */
#include "terminals/engine/importcontrols.h"

#include <algorithm>
#include <iterator>

namespace terminals {

namespace {

using ui::Kind;

// In tab order; the captions of the terminal options come from the profile.
const ui::Table &controlliImportWindow()
{
    // A radio's place counts from the corner of its frame: coopf ends at 2760 + 1320 = 4080,
    // inside the 4095 of Frame1.
    static const ui::Table table = {
        {"Command1", Kind::Button, 4920, 5280, 1815, 855, "Crea nuovo Ordine"},
        {"annow", Kind::Edit, 4440, 3240, 735, 285, "", nullptr, ui::AlignRight, 4},
        {"numerow", Kind::Edit, 5880, 4200, 1095, 285, "", nullptr, ui::AlignRight | ui::ReadOnly, 5},
        {"Annulla", Kind::Button, 5640, 240, 1215, 975, "Uscita"},
        {"datorw", Kind::Edit, 5760, 3240, 1215, 285, "", nullptr, ui::AlignRight, 10},
        {"Check2", Kind::Check, 4320, 4200, 1530, 255, "Primo Libero"},
        {"numulw", Kind::Edit, 5880, 3840, 1095, 285, "", nullptr, ui::AlignRight | ui::ReadOnly, 5},
        {"Frame1", Kind::Group, 120, 3000, 4095, 1455, "Tipo Terminalino"},
        {"zado", Kind::Radio, 120, 600, 1320, 255, "", "Frame1"},
        {"rode", Kind::Radio, 1440, 600, 1320, 255, "", "Frame1"},
        {"coopf", Kind::Radio, 2760, 600, 1320, 255, "", "Frame1"},
        {"Command3", Kind::Button, 2520, 5280, 1815, 855, "Creo file"},
        // Never shown: no order is added to or changed from here.
        {"Command5", Kind::Button, 1680, 1920, 1815, 855, "Modifica Ordine", nullptr, ui::Hidden},
        {"Command2", Kind::Button, 120, 5280, 1815, 855, "Aggiunge a Ordine", nullptr, ui::Hidden},
        {"Label1", Kind::Label, 4440, 3000, 735, 240, "Anno"},
        {"Label10", Kind::Label, 5760, 3000, 1095, 240, "Data Ordine"},
        {"Check1", Kind::Check, 4320, 3840, 1530, 255, "Ultimo ordine", nullptr, ui::Disabled},
        {"ProgressBar1", Kind::Progress, 240, 4680, 6495, 375},
    };
    return table;
}

} // namespace

ui::Table importWindowTable(const WindowProfile &profile)
{
    // This is a copy, so the changes below never reach the static table that other windows start
    // from.
    ui::Table table = profile.controls ? profile.controls() : controlliImportWindow();
    table.insert(table.end(), profile.extraControls.begin(), profile.extraControls.end());
    for (const ControlChange &change : profile.changes) {
        for (ui::Control &c : table) {
            if (qstrcmp(c.name, change.name) != 0)
                continue;
            if (change.place) {
                c.left = (*change.place)[0];
                c.top = (*change.place)[1];
                c.width = (*change.place)[2];
                c.height = (*change.place)[3];
            }
            // A null caption keeps the table's text, while an empty one clears it.
            if (change.caption)
                c.caption = change.caption;
            // Flags are added before others are removed, so one named in both ends up cleared.
            // Removing Disabled from Check1, for instance, makes it usable.
            c.flags = (c.flags | change.addFlags) & ~change.removeFlags;
        }
    }
    // The tab order is the table's: the named controls move to the front, in the profile's order.
    auto front = table.begin();
    // front marks the end of the controls already placed. With A B C D and the order C, B, the
    // first turn gives C A B D and the second C B A D: the others keep their relative order. A
    // name not found from front onwards is skipped.
    for (const char *name : profile.tabOrder) {
        const auto it = std::find_if(front, table.end(),
                                     [name](const ui::Control &c) { return qstrcmp(c.name, name) == 0; });
        if (it != table.end())
            front = std::rotate(front, it, std::next(it)); // just after the one moved
    }
    return table;
}

} // namespace terminals
