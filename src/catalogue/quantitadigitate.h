#pragma once

#include <QString>
#include <QStringList>

class Database;

// The quantities typed in the price list and in the editor's article list and not confirmed yet
// (`articolo.colli`), through a catalogue import. Before the import they are taken into the table
// `quantita_sospese`, with the article as it stood when they were typed; after it they are given
// back and the table emptied in one transaction. So a stop anywhere in the import loses none: the
// next start, or the next import, gives back what the table holds. A quantity stays only on the
// article it was typed on: one whose article left the catalogue, or whose code now names another
// description or VAT rate, is dropped; one whose price, pack or unit changed goes into the order
// at the new values. The clerk is told of all three before she confirms.
namespace catalogo {

struct EffettoSulleQuantita
{
    QStringList tolte;    // "DESCRIZIONE (cod. N): quantità Q"
    QStringList altre;    // "DESCRIZIONE (cod. N): quantità Q, ora NUOVA DESCRIZIONE, IVA da A a B"
    QStringList cambiate; // "DESCRIZIONE (cod. N): prezzo da A a B, imballo da C a D"

    bool vuoto() const { return tolte.isEmpty() && altre.isEmpty() && cambiate.isEmpty(); }
    // The effect of two give-backs, this one first.
    void aggiungi(const EffettoSulleQuantita &altro);
    // The message for the clerk; empty when nothing happened to a typed quantity.
    QString messaggio() const;
};

// Takes the typed quantities into `quantita_sospese`, in one transaction. Whatever the table
// still holds is given back first (an import stopped before its end): its effect is returned.
EffettoSulleQuantita prendiQuantita(Database &db);

// Gives back the quantities `quantita_sospese` holds onto their articles still in the catalogue
// (an import may have deleted an article and another written it again: the download sweeps the
// articles only the offers bring, and the offers write them back without a quantity; the supplier
// list writes every article again) and empties it, in one transaction; says what became of them.
EffettoSulleQuantita riportaQuantita(Database &db);

} // namespace catalogo
