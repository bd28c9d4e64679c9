#pragma once

#include <QString>
#include <vector>

// The terminal-type codes of the shop record (clienti.cc): one option of the shop-record window
// per type, the code each writes and how a stored code selects its option again.
namespace shop::terminali {

struct Tipo
{
    const char *opzione; // the option's code name
    const char *caption;
    const char *codice; // the code the option writes
};

// The 58 options, in the window's order.
const std::vector<Tipo> &tipi();

// A code as cc and tipo_terminale hold it: left-aligned in 10 characters.
QString campo(const QString &codice);

// What a stored cc selects: the index of the option in tipi() (-1 none) and the code that
// tipo_terminale then holds. Codes are tried in a fixed order on as many leading characters as
// each has, case-sensitively; a later match wins (a stored "MOBY2" is Moby2, not Moby). Every
// code an option writes is recognised. With no match tipo_terminale keeps its value (given).
struct Scelta
{
    int opzione = -1;
    QString codice;
};
Scelta riconosci(const QString &cc, const QString &attuale);

} // namespace shop::terminali
