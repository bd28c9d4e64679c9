#pragma once

#include <optional>
#include <QString>

namespace catalogo {

// The fields of an article that an order line takes; a field that is null (or a text that is no
// number where a number belongs) is empty.
struct Articolo
{
    qint32 codart = 0;
    std::optional<QString> desart;
    std::optional<QString> umart;
    std::optional<double> imbart;
    std::optional<double> przart;
    std::optional<double> przoff;
    std::optional<double> ivart;
    std::optional<QString> ea1art;
    // What a totalling run copies into the order's lines.
    std::optional<QString> tipoff;
    std::optional<QString> tipart;
    std::optional<QString> desgru;
    std::optional<qint32> codgru;
    std::optional<QString> dessot;
    std::optional<QString> desa50;
};

// What a look-up read of a barcode's article along with the barcode (the article of its first row
// in the index's order): the article, whether the catalogue holds it and what a new line takes of
// it, each only where the look-up read it. It holds while nothing is written: a reading's look-ups
// hand it on at once.
struct ArticoloLetto
{
    std::optional<qint32> codart;
    std::optional<bool> tenuto;
    std::optional<Articolo> perRiga; // read only when the catalogue holds it
};

} // namespace catalogo
