/*
 * Builds the table from which the customer settings window gets its labels, boxes, buttons, radios
 * and panels. A fixed head list comes first, then one radio for each entry of the terminal type
 * list, then a fixed tail list, then the two partner lines. Row order matters because it is the
 * tab order, and a container's row stands before the rows that name it as parent. Positions inside
 * a container count from that container's corner, so moving a frame takes its contents along.
 */
#include "shop/cli01controls.h"

#include "shop/terminali.h"

namespace shop {
namespace {

const char *const tip = "Inserire una delle seguenti stringhe: TELXON o METEOR-EACQ o METEOR-SORV";

} // namespace

// Returns a reference to a static local, which stays valid until the program ends. The terminal
// type list is read on the first call only, so a later change to it would not reach this table.
const ui::Table &controlliCli01()
{
    using ui::Kind;
    // The lambda lets the table grow through push_back and insert while the finished result stays
    // const. C++ runs such an initialiser once, even if two threads arrive here together.
    static const ui::Table t = [] {
        // Rows without a parent end at 5940 (120 + 5820) and the tab panels begin at 6120, so a
        // left frame widened by more than 180 would run under them. Radios of one choice share a
        // frame, as exec, vecchio and nuovo do in Frame1; a radio moved to another frame would
        // join that frame's choice. The list stops at Frame3 because the radios added next name it
        // as their parent.
        ui::Table v = {
            {"Label1", Kind::Label, 120, 120, 1440, 315, "Cliente :"},
            {"desclw", Kind::Edit, 1620, 120, 4320, 315, "", nullptr, ui::None, 45},
            {"Label2", Kind::Label, 120, 480, 1440, 315, "Codice Fiscale:"},
            {"codfiw", Kind::Edit, 1620, 480, 2700, 315, "", nullptr, ui::None, 35},
            {"Label3", Kind::Label, 120, 840, 1440, 315, "Partita IVA"},
            {"pivaw", Kind::Edit, 1620, 840, 2700, 315, "", nullptr, ui::None, 35},
            {"Label4", Kind::Label, 120, 1200, 1440, 315, "Indirizzo:"},
            {"indirw", Kind::Edit, 1620, 1200, 4320, 315},
            {"Label5", Kind::Label, 120, 1560, 1440, 315, "C.A.P."},
            {"capw", Kind::Edit, 1620, 1560, 900, 315},
            {"Label6", Kind::Label, 2640, 1560, 660, 315, "Città"},
            {"cittaw", Kind::Edit, 3360, 1560, 2580, 315, "", nullptr, ui::None, 20},
            {"Label7", Kind::Label, 120, 1920, 1440, 315, "Provincia"},
            {"provw", Kind::Edit, 1620, 1920, 600, 315},
            {"Label8", Kind::Label, 2340, 1920, 900, 315, "Gruppo "},
            {"naziow", Kind::Edit, 3300, 1920, 1200, 315, "", nullptr, ui::None, 20},
            {"faxw", Kind::Edit, 4560, 1920, 1020, 315},
            {"cediw", Kind::Edit, 5640, 1920, 300, 315},
            {"Label9", Kind::Label, 120, 2280, 1440, 315, "Agente"},
            {"Distriw", Kind::Edit, 1620, 2280, 4320, 315},
            {"Label10", Kind::Label, 120, 2640, 1440, 315, "Listino"},
            {"DBCombo3", Kind::Combo, 1620, 2640, 4320, 315},
            {"Label11", Kind::Label, 120, 3000, 1440, 315, "Codice CEDI"},
            {"codclw", Kind::Edit, 1620, 3000, 1080, 315, "", nullptr, ui::None, 6},
            {"Label12", Kind::Label, 2820, 3000, 1140, 315, "Riferimento"},
            {"Riferw", Kind::Edit, 4020, 3000, 1920, 315, "", nullptr, ui::None, 80, tip},
            {"Frame1", Kind::Group, 120, 3420, 5820, 1620, "Impostazioni Fatture elettroniche"},
            {"Label13", Kind::Label, 120, 270, 5580, 285, "Cartelle Fatture (X:\\xxxxxx\\yyyy)", "Frame1"},
            {"percorsofatturew", Kind::Edit, 120, 585, 5580, 315, "", "Frame1", ui::None, 80, tip},
            {"exec", Kind::Radio, 120, 960, 1200, 285, "Excel", "Frame1"},
            {"vecchio", Kind::Radio, 1440, 960, 3000, 285, "Vecchio tracciato Fatt.", "Frame1"},
            {"nuovo", Kind::Radio, 120, 1260, 3000, 285, "Nuovo tracciato Fatt.", "Frame1"},
            {"Frame2", Kind::Group, 120, 5100, 5820, 1860, "Posta Elettronica"},
            {"Label14", Kind::Label, 120, 270, 1200, 315, "Destinatari", "Frame2"},
            {"postadw", Kind::Edit, 1380, 270, 4320, 315, "", "Frame2"},
            {"tel1w", Kind::Edit, 1380, 630, 2100, 315, "", "Frame2"},
            {"tel2w", Kind::Edit, 3600, 630, 2100, 315, "", "Frame2"},
            {"Label15", Kind::Label, 120, 990, 1200, 315, "Mittente", "Frame2"},
            {"postamw", Kind::Edit, 1380, 990, 4320, 315, "", "Frame2"},
            {"Label16", Kind::Label, 120, 1350, 1200, 315, "Server ", "Frame2"},
            {"serverw", Kind::Edit, 1380, 1350, 2100, 315, "", "Frame2"},
            {"Label17", Kind::Label, 3540, 1350, 900, 315, "Password", "Frame2"},
            {"passmw", Kind::Edit, 4500, 1350, 1200, 315, "", "Frame2"},
            {"Command4", Kind::Button, 120, 7020, 1200, 600, "", nullptr, ui::None, 0,
             "Aggiorna dati Cliente"},
            {"Command5", Kind::Button, 2100, 7020, 1800, 600, "Sedi/Clienti", nullptr, ui::None, 0,
             "Gestione Sedi di Consegna"},
            {"Command6", Kind::Button, 4740, 7020, 1200, 600, "", nullptr, ui::None, 0, "Uscita Programma"},
            // The two tabs lie on each other; the tab bar above them shows one at a time.
            {"Tab0", Kind::Panel, 6120, 480, 7800, 7140, "", nullptr, ui::Overlay},
            {"Frame3", Kind::Group, 60, 60, 7680, 6000, "Tipo Terminalino", "Tab0"},
        };
        // Names and captions of these radios come from the terminal list, so a new type there gets
        // its radio without a new row here. Its option name must differ from the other names in
        // the table, since controls are looked up by name.
        const auto &tipi = shop::terminali::tipi();
        // Fills columns of 20, top to bottom, then moves right by 2520. Entry 0 lands at 120, 300;
        // entry 19 at y 5715, ending exactly at Frame3's height of 6000; entry 20 starts the
        // second column at 2640, 300. The third column ends at 7620, inside the width of 7680, so
        // 60 types fit; a fourth column would begin at the frame's right edge.
        for (size_t i = 0; i < tipi.size(); ++i)
            v.push_back({tipi[i].opzione, Kind::Radio, 120 + int(i / 20) * 2520, 300 + int(i % 20) * 285,
                         2460, 285, tipi[i].caption, "Frame3"});
        // The tail is a separate list so that the terminal radios fall between Frame3 and Frame4
        // in the tab order. Tab1 repeats Tab0's rectangle (6120, 480, 7800, 7140) and starts
        // hidden, so a change of size has to be made in both rows. Its frames stand in two
        // columns, the left ending at 3840 and the right starting at 3960, with Frame16 across
        // both at the bottom.
        const ui::Table resto = {
            {"Frame4", Kind::Group, 60, 6120, 7680, 735, "File Terminalino \\xxxx\\xxxx", "Tab0"},
            {"filetermw", Kind::Edit, 120, 300, 7440, 315, "", "Frame4", ui::None, 80, tip},
            {"Tab1", Kind::Panel, 6120, 480, 7800, 7140, "", nullptr, ui::Overlay | ui::Hidden},
            {"Frame5", Kind::Group, 60, 60, 3780, 1020, "Invio ordine", "Tab1"},
            {"automa", Kind::Radio, 120, 270, 1200, 285, "Automatico", "Frame5"},
            {"outlo", Kind::Radio, 1380, 270, 1100, 285, "Outlook", "Frame5"},
            {"manu", Kind::Radio, 2520, 270, 1140, 285, "Manuale", "Frame5"},
            {"FTPord", Kind::Radio, 120, 630, 1200, 285, "FTP", "Frame5"},
            {"FTPage", Kind::Radio, 1380, 630, 1100, 285, "FTP_Ag", "Frame5"},
            {"Frame6", Kind::Group, 60, 1140, 3780, 660, "Tipo File Ordine", "Tab1"},
            {"Option1", Kind::Radio, 120, 270, 1500, 285, "Multi", "Frame6"},
            {"Option2", Kind::Radio, 1740, 270, 1500, 285, "Sing.", "Frame6"},
            {"Frame7", Kind::Group, 60, 1860, 3780, 660, "Tipo FTP", "Tab1"},
            {"FtpI", Kind::Radio, 120, 270, 1600, 285, "Interattivo", "Frame7"},
            {"FtpB", Kind::Radio, 1800, 270, 1500, 285, "Batch", "Frame7"},
            {"Frame8", Kind::Group, 60, 2580, 3780, 660, "Tipo Ricerca prodotti su ordine", "Tab1"},
            {"clis", Kind::Radio, 120, 270, 1800, 285, "Come Listino", "Frame8"},
            {"libe", Kind::Radio, 2000, 270, 1500, 285, "Libera", "Frame8"},
            {"Frame9", Kind::Group, 60, 3300, 3780, 660, "Tipo File di Scarico", "Tab1"},
            {"rarx", Kind::Radio, 120, 270, 1200, 285, "Rar", "Frame9"},
            {"testox", Kind::Radio, 1440, 270, 1200, 285, "Testo", "Frame9"},
            {"Frame10", Kind::Group, 60, 4020, 3780, 1020, "Creazione Ordine", "Tab1"},
            {"SoloPdf", Kind::Radio, 120, 270, 1700, 285, "Solo Pdf", "Frame10"},
            {"soloexe", Kind::Radio, 1900, 270, 1700, 285, "Solo Excel", "Frame10"},
            {"pdfexe", Kind::Radio, 120, 630, 1700, 285, "Pdf+Excel", "Frame10"},
            {"Frame11", Kind::Group, 3960, 60, 3780, 660, "Promo Vudu Zezozudev", "Tab1"},
            {"fgranR", Kind::Check, 120, 270, 3540, 285, "Escludere Gr dalla Creazione Ordini", "Frame11"},
            {"fendo", Kind::Check, 3960, 780, 3780, 285, "Cliente con gestionale Fendo ", "Tab1"},
            {"stant", Kind::Check, 3960, 1140, 3780, 285, "Stampa art. non trovati Barcode/? ", "Tab1"},
            {"Frame12", Kind::Group, 3960, 1500, 3780, 660, "Immissione Veloce", "Tab1"},
            {"automaticow", Kind::Check, 120, 270, 2000, 285, "Automatico", "Frame12"},
            {"Frame13", Kind::Group, 3960, 2220, 3780, 660, "Applica Tabella Conversione", "Tab1"},
            {"tabcon", Kind::Check, 120, 270, 2000, 285, "Abilita", "Frame13"},
            {"Frame14", Kind::Group, 3960, 2940, 3780, 660, "Abilita Scarico Fatture per Sedi", "Tab1"},
            {"SSedi", Kind::Check, 120, 270, 2000, 285, "Abilita", "Frame14"},
            {"Frame15", Kind::Group, 3960, 3660, 3780, 660, "Nr.Porta SMTP", "Tab1"},
            {"smtpw", Kind::Edit, 120, 270, 1500, 315, "", "Frame15"},
            {"Frame16", Kind::Group, 60, 5100, 7680, 1320, "File per il gestionale (Fatture fornitori)",
             "Tab1"},
            {"Label18", Kind::Label, 1800, 270, 2700, 255, "Codice mittente", "Frame16"},
            {"Label19", Kind::Label, 4620, 270, 1800, 255, "Partita IVA", "Frame16"},
        };
        // Has to come before the partner lines, because it brings in Frame16, their parent.
        v.insert(v.end(), resto.begin(), resto.end());
        // These two arrays run parallel to mittenti and partiteIva: the same index means the same
        // partner in all four, so reordering one alone would put a caption beside another
        // partner's boxes.
        static const char *const etichette[] = {"Label20", "Label21"};
        static const char *const partner[] = {"Elabora", "Rode Gualtresi"};
        for (int i = 0; i < 2; ++i) {
            // Lines are 360 apart: the first at 570, the second at 930, ending at 1245 within
            // Frame16's height of 1320. A third would end at 1605, so the frame would have to grow
            // with it.
            const int y = 570 + i * 360;
            v.push_back({etichette[i], Kind::Label, 120, y, 1620, 315, partner[i], "Frame16"});
            // The shared name arrays keep this table and the code that reads the boxes on the same
            // names. Position and width repeat those of the heading Label18 (1800, 2700), as the
            // next row repeats Label19's (4620, 1800).
            v.push_back({mittenti[i], Kind::Edit, 1800, y, 2700, 315, "", "Frame16", ui::None, 18});
            v.push_back({partiteIva[i], Kind::Edit, 4620, y, 1800, 315, "", "Frame16", ui::None, 11});
        }
        return v;
    }();
    return t;
}

} // namespace shop
