#pragma once

#include <QString>
#include <QtGlobal>
#include <QVariant>

class Session;

namespace sending {

struct Selection;

// The customer a sending's documents name: the shop and the delivery site its lines go to. Read
// once per build, the shop's part from its record and its settings, the site from the sites table
// by the store's rule (orders::sedeNominata: a site deleted since is named as the shop's own);
// nothing of it is written into the session.
//
// Where the documents' own rules differ, each says it here:
// - the order file carries the site's own customer code, else the code of the shop's record as it
//   stands (codiceFile); the PDF documents and the workbooks print the site's own, else the shop's
//   code as the settings hold it (codiceStampato);
// - the PDF documents print the site's name for an order of a site and the shop's name for the
//   shop's own orders (site 0: nomeDocumenti); the workbooks print the site's name whenever it has
//   one (nomeCartelle);
// - only the PDF documents print an address: the shop's, each part the site's where the site's row
//   holds one.
struct ClienteInvio
{
    // The shop: its record (clienti row 1) found, its distributor, the code and the order file
    // count of its record, its code at the distributor and its name as the settings hold them.
    bool negozioTrovato = false;
    QString distributore;
    qint64 codiceNegozio = 0;
    QVariant ultimoOrdine;
    qint64 codiceCedi = 0;
    QString nomeNegozio; // 35 characters

    // The site: its code, its name (35 characters) and its own code at the distributor (0: none).
    qint16 codiceSede = 0;
    QString nomeSede;
    qint64 codiceCediSede = 0;

    // The delivery address.
    QString indirizzo, cap, citta, provincia;

    qint64 codiceFile() const { return codiceCediSede != 0 ? codiceCediSede : codiceNegozio; }
    qint64 codiceStampato() const { return codiceCediSede != 0 ? codiceCediSede : codiceCedi; }
    // `codiceSede`: the site of the line the document prints the header of.
    QString nomeDocumenti(qint16 codiceSede) const { return codiceSede == 0 ? nomeNegozio : nomeSede; }
    QString nomeCartelle() const;
};

// The customer of a sending to the site `codiceSede`.
ClienteInvio clienteInvio(Session &session, qint16 codiceSede);

// The site a sending's documents go to: the site of its first line (of the year `anno`, when given);
// the shop's own (0) without one.
qint16 sedeDellInvio(const Selection &selection, qint32 anno = 0);

} // namespace sending
