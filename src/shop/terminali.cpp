/*
 * Turns the terminal code stored in a shop record into an option of the window, and gives the code
 * in its stored form. tipi holds the options; prove derives from it the list of codes to try, and
 * riconosci goes through that whole list and keeps the last match. The order therefore decides the
 * result: a code that begins with another one must come after it. Both tables are built at first
 * use and stay constant.
 */
#include "shop/terminali.h"

#include "platform/vb/vb.h"

namespace shop::terminali {

// A position in this table is what Scelta::opzione returns, so a row added in the middle shifts
// the options after it. MOBY2 must stay below MOBY and HONEY3 below HONEY, as prove takes over
// this order.
const std::vector<Tipo> &tipi()
{
    static const std::vector<Tipo> t = {
        {"eco486", "Meteor Eco-486", "ECO486"},
        {"tuodi", "TuoDi(Eco486)", "TUODI"},
        {"TPPOS", "TPPOS", "TPPOS"},
        {"drali", "Drali", "DRALI"},
        {"dolc", "RUFO", "DOLC"},
        {"TopSistemiF", "Top Sistemi", "TOPSIS"},
        {"luma", "Lumaverde", "LUMA"},
        {"easy", "EasyRetail", "EASY"},
        {"syp", "SYP", "SYPO"},
        {"coop", "Coop", "COOP"},
        {"PDTI", "File PDTI", "PDTIFILE"},
        {"motoc", "Motorola Zado", "MOTOC"},
        {"pdt3100", "Symbol PDT 3100", "PDT3100"},
        {"Velt", "Ean12", "VELTRIA"},
        {"masterpos", "Masterpos", "MASTERPOS"},
        {"cosval", "Cosvalde", "COSVALDE"},
        {"mx3", "Memorx3", "MEMORX3"},
        {"Vessandi", "Vessandi", "VESSANDI"},
        {"novil", "Novil-Pleno", "NOVIL"},
        {"dlwce", "Datalogic WCE", "DLWCE"},
        {"c8000", "CipherLab 8001", "C8000"},
        {"c8200", "CipherLab 8200", "C8200"},
        {"alfacod", "Alfacod", "ALFACOD"},
        {"dsisa", "Datalogic Rode ", "DSISA"},
        {"dsisac", "Datalogic Rode - Skorpio", "DSISC"},
        {"mobile", "Mobile Datalogic", "DSISB"},
        {"perva", "Pervas", "PERVA"},
        {"denso", "Term. Denso", "DENSO"},
        {"frim", "Frimora ", "FRIMO"},
        {"moby", "Moby", "MOBY"},
        {"moby2", "Moby2", "MOBY2"},
        {"hyper", "Pdt3100+HyperT", "HYPER"},
        {"c8001", "CipherLab 8001 Zozu", "C8001"},
        {"daruvel", "Cliente FERLA", "FERLA"},
        {"varsenica", "Carrefour-VELDA", "VELDA"},
        {"dl764", "Datalogic 764", "DL764"},
        {"dl734", "Datalogic 734", "DL734"},
        {"dl734b", "Datalogic 734B", "DT734B"},
        {"wizard", "Datalogic Wizard", "WIZARD"},
        {"torvel", "Torvel Inve", "TORVEL"},
        {"fquim", "Quim", "QUIM"},
        {"nivela", "Datalogic-Skorpio", "NIVELA"},
        {"pdt630", "Gen. Code PDT630", "PDT630"},
        {"falcon", "PSC Falcon PT40", "FALCON"},
        {"dolphin", "Dolphin", "DOLPHIN"},
        {"opt", "Opticon", "OPTICON"},
        {"honey", "Honeywell", "HONEY"},
        {"excel", "Excel", "EXCEL"},
        {"honey3", "Honeywell-HONEY3", "HONEY3"},
        {"honey2", "Honeywell-BHONEY", "BHONEY"},
        {"brezzio", "Brezzio-Rode", "BREZZIO"},
        {"XXXXX", "Cliente XXXXX", "XXXXX"},
        {"sassovend", "Cliente SASSOVEND", "SASSOVEND"},
        {"PDTCS", "PDT CS", "PDTCS"},
        {"fcrai", "Zado", "ZADO"},
        {"globus", "Globus", "GLOBUS"},
        {"torvel2", "Torvel ordine", "TORVE2"},
        {"pdt6100", "Symbol PDT6100", "PDT6100"},
    };
    return t;
}

// "MOBY" becomes "MOBY" and six spaces. The longest codes of tipi have 9 characters, so none is
// cut.
QString campo(const QString &codice)
{
    return vb::fixed(codice, 10);
}

namespace {

// The codes the load tries, in its order, with the option each selects. The option daruvel is
// recognised by "DARUV" (stored by earlier versions) and by "FERLA", which it writes; the last
// four rows recognise the codes that were written but never read back.
struct Prova
{
    const char *codice;
    const char *opzione;
};

// 59 entries: the 58 options less the three skipped, plus the four added at the end. Those four
// repeat codes and names of tipi as literals, so a change there must be made here as well.
const std::vector<Prova> &prove()
{
    static const std::vector<Prova> p = [] {
        std::vector<Prova> v;
        for (const Tipo &t : tipi()) {
            const QLatin1String nome(t.opzione);
            if (nome == QLatin1String("globus") || nome == QLatin1String("torvel2") ||
                nome == QLatin1String("pdt6100"))
                continue;
            // Only pointers are copied; they point to string literals, which last as long as the
            // program.
            v.push_back({nome == QLatin1String("daruvel") ? "DARUV" : t.codice, t.opzione});
        }
        v.push_back({"GLOBUS", "globus"});
        v.push_back({"TORVE2", "torvel2"});
        v.push_back({"PDT6100", "pdt6100"});
        v.push_back({"FERLA", "daruvel"});
        return v;
    }();
    return p;
}

// Compares the text, not the pointers, and minds the case. A name in prove that tipi lacks would
// give -1, the same value as no match.
int indice(const char *opzione)
{
    const std::vector<Tipo> &t = tipi();
    for (size_t i = 0; i < t.size(); ++i)
        if (qstrcmp(t[i].opzione, opzione) == 0)
            return int(i);
    return -1;
}

} // namespace

Scelta riconosci(const QString &cc, const QString &attuale)
{
    Scelta scelta{-1, attuale};
    // No early exit, so that a longer code can replace its prefix: "MOBY2" first matches MOBY
    // (index 29), then MOBY2 (index 30), which stays.
    for (const Prova &p : prove()) {
        const QString codice = QLatin1String(p.codice);
        // What follows the code is ignored, padding included. A cc shorter than the code cannot
        // match, so an empty one keeps attuale and -1. A stored "DARUV" selects daruvel but keeps
        // its own spelling, not "FERLA".
        if (cc.left(codice.size()) == codice)
            scelta = {indice(p.opzione), campo(codice)};
    }
    return scelta;
}

} // namespace shop::terminali
