#pragma once

#include "catalogue/quantitadigitate.h"

#include <QString>
#include <vector>

class Session;

// A catalogue import under the open windows, as every window that runs one lives it (the price-list
// update, its download and "Manuale", and the offers). Made before the import: the windows that
// show one article or one promotion as it stands (the article card, the offers and a promotion's
// lines) are closed, and the quantities typed in the lists and not confirmed are taken. fine() after
// it, whatever its outcome (part of it may have been written): the quantities go back on every
// article still in the catalogue, the open lists read it again, and the text for the clerk names
// the quantities dropped and those whose price or pack changed (empty when none).
class ImportCatalogo
{
public:
    explicit ImportCatalogo(Session &session);

    QString fine();

private:
    Session &m_session;
    std::vector<download::QuantitaDigitata> m_digitate;
};
