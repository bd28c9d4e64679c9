#pragma once

#include <optional>
#include <QString>
#include <QtGlobal>

class Database;

// The delivery sites of a customer (sedi) as the site list sed02 and the card sed01 keep them.
namespace shop::sedi {

// The list: number, name, address, town and customer, by name.
QString listaSql();

// The card's boxes, as typed.
struct Sede
{
    QString dscsede, indirizzo, cap, citta, provincia, telefono1, telefono2, fax, note;
    QString ric;    // markup in percent
    QString codfat; // the site's own customer code
};

// A new site's number: the customer's highest plus 1 (1 without sites); numbers freed below it
// are not reused. Nothing when the highest number is the last a site can have.
std::optional<qint16> nuovoNumero(Database &db, qint32 cliente);

// The stored site, or nothing; a null field reads as an empty box, a null markup as "0".
std::optional<Sede> leggi(Database &db, qint32 cliente, qint16 codsede);

// The markup as the order entry uses it: the nearest whole number, halves to the even one.
qint16 ricarico(const QString &ric);

// Why a markup or a site's customer code as typed cannot be stored (it would be stored as its
// leading number, or 0): the message, naming the box and the text; empty when it can.
QString ricaricoNonValido(const QString &ric);
QString codiceCediNonValido(const QString &codfat);

// Writes the site under its number (adding the row when it is missing): texts as typed, an
// empty markup or customer code as 0, codpagamento 1.
void scrivi(Database &db, qint32 cliente, qint16 codsede, const Sede &sede);

enum class Eliminazione
{
    Eliminata,
    Negozio,    // site 0 is the shop itself
    Usata,      // orders name it
    NonTrovata, // no such site
};
// Deletes the site unless it is the shop's own or an order names it.
Eliminazione elimina(Database &db, qint32 cliente, qint16 codsede);

extern const QString msgSelezionare;
extern const QString msgConfermaEliminazione;
extern const QString msgNonEliminabile;
extern const QString msgNegozio;
extern const QString msgCliente;
extern const QString msgSede;
extern const QString msgNumeroMassimo;

} // namespace shop::sedi
