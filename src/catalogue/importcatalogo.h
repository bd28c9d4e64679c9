#pragma once

#include "catalogue/quantitadigitate.h"
#include "orders/dainviare.h"

#include <functional>
#include <QList>
#include <QString>

class Session;

// A catalogue import under the open windows: the one end of every import that writes the
// catalogue (the price-list update, its download and "Manuale", the offers and the supplier's
// workbook). Made before the import: the windows that show one article or one promotion as it
// stands (the article card, the conversion card, the offers and a promotion's lines) are closed, and the
// quantities typed in the lists and not confirmed are taken into the database, where a stop anywhere in the
// import keeps them. fine() after it, whatever its outcome (part of it may have been written): the
// quantities go back on the articles they were typed on, the open lists read the catalogue again,
// the text for the clerk names the quantities dropped and those whose price or pack changed, and
// the lines still to send whose article code this import made name another product: a line held
// before it for the same change is not named again (empty when none).
class ImportCatalogo
{
public:
    explicit ImportCatalogo(Session &session);

    // `avanzamento` (0 to 1000), when given, follows the look over the lines still to send, which
    // can be long: the window's bar moves, and the windows paint, between its statements.
    QString fine(const std::function<void(int)> &avanzamento = {});

private:
    Session &m_session;
    // What an import stopped before its end had left, given back as this one began.
    catalogo::EffettoSulleQuantita m_rimaste;
    // The lines held as another product before the import, each with what changed.
    QList<orders::RigaDiAltroProdotto> m_fermePrima;
};

// At the start of the program: the quantities an import stopped before its end still holds go
// back on their articles; the text for the clerk (empty when nothing happened to them).
QString riportaQuantitaSospese(Session &session);
