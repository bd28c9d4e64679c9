#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class Database;

// The quantities typed in the price list and in the editor's article list and not confirmed yet
// (`articolo.colli`), taken before a catalogue import, and what the import did to them: a quantity
// stays on its article while the article is in the catalogue, one whose article left it is gone,
// one whose price or pack changed goes into the order at the new values. The clerk is told of the
// last two before she confirms.
namespace download {

struct QuantitaDigitata
{
    qint32 codart = 0;
    QString descrizione;
    double colli = 0;
    double prezzo = 0; // the line's price: the offer's when there is one
    double imballo = 0;
    QString unita;
};

// The articles with a quantity, by description.
std::vector<QuantitaDigitata> quantitaDigitate(Database &db);

struct EffettoSulleQuantita
{
    QStringList tolte;    // "DESCRIZIONE (cod. N): quantità Q"
    QStringList cambiate; // "DESCRIZIONE (cod. N): prezzo da A a B, imballo da C a D"

    bool vuoto() const { return tolte.isEmpty() && cambiate.isEmpty(); }
    // The message for the clerk; empty when nothing happened to a typed quantity.
    QString messaggio() const;
};

// Puts the quantities `prima` back on their articles still in the catalogue (an import may have
// deleted an article and another written it again: the download sweeps the articles only the
// offers bring, and the offers write them back without a quantity), in one transaction, and says
// what became of the others.
EffettoSulleQuantita riportaQuantita(Database &db, const std::vector<QuantitaDigitata> &prima);

} // namespace download
