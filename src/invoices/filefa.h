#pragma once

#include <array>
#include <optional>
#include <QByteArray>
#include <QDate>
#include <QString>
#include <vector>

class Session;

// The back-office invoice file "FAnnnnnnn.TXT": a record A, a record B per line, a record C, each
// of 118 characters and CR LF, in the Windows code page.
namespace invoices {

// A partner firm on whose behalf the file is written: its sender code (18 characters) and VAT
// number (11 digits). Settings of the shop, empty until the shop record sets them.
struct Partner
{
    QString codiceMittente;
    QString partitaIva;
    QString rifiuto; // why partner.ini, there, was not read (its values then are none), or why its
                     // values cannot go into record A (they are then as read)
    bool impostato() const { return !codiceMittente.trimmed().isEmpty() && !partitaIva.trimmed().isEmpty(); }
};
// 1: "Elabora", 2: "Elabora(Rode Gualtresi)".
Partner partner(const Session &session, int quale);
// The reason the values cannot go into record A, or empty: a VAT number of 11 digits, a sender
// code of 18 characters; an empty value leaves the partner unset.
QString controllaPartner(int quale, const Partner &values);
// False with the failure naming the file when it could not be written; the file then keeps the
// partner's values as they were.
bool salvaPartner(const Session &session, int quale, const Partner &values, QString *error = nullptr);
// Both partners in one write: the file takes both or neither.
bool salvaPartner(const Session &session, const std::array<Partner, 2> &values, QString *error = nullptr);

struct TestataFA
{
    qint32 numero = 0;
    QDate data;
    qint32 codiceCedi = 0;
    QString partitaIva; // the shop's
    QDate scritto;      // the day the file is written
    Partner partner;
};

// One invoice line as the file takes it.
struct RigaFA
{
    qint32 numero = 0, bns = 0; // the order of the records B
    QString codiceFornitore, ean, descrizione;
    double quantita = 0;
    double costo = 0;
    int iva = 0;
    double prezzo = 0;
};

// The whole file, records B ordered by invoice number and line; nothing (with the message naming
// the line) when a value has no room in its field: a negative value (a credit line) or too many digits.
std::optional<QByteArray> fileFA(const TestataFA &testata, std::vector<RigaFA> righe, QString *errore);

} // namespace invoices
