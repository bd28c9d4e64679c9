#pragma once

#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>

class Session;
struct MainWindowState;

// The shop's settings: the shop record (clienti row 1) and its own delivery site (sedi row 0)
// copied into the session's module variables.
namespace settings {

// How a field of the shop record becomes its module variable.
enum class Conversion
{
    Text,         // the field's text
    Number,       // the field's value rounded half-even to a whole number
    NumberOfText, // the leading number of the field's text, rounded half-even
    Truth         // non-zero is true
};

// What a Null field does.
enum class NullRule
{
    Empty,  // read as an empty text or 0 (the original read these without a test)
    Keep,   // the variable keeps its value
    Default // the default is stored before the field is read and stays
};

// The whole number of a value under a conversion (Number or NumberOfText); Null gives 0.
double numero(const QVariant &value, Conversion conversion);

// Copies the shop record into the module variables in the fixed order, with their defaults,
// then corrects modo_ricerca 0 to 1 and sets tipo_gestione to "M". The texts of codfat and
// dsccliente go to the main window's boxes codazw and desazw. Returns the fields without a
// default that were Null (read as empty or 0), once each, in the order of reading.
QStringList leggi(Session &session, const QSqlRecord &clienti, MainWindowState &state);

// Sets nome_sede from the shop's site row, or codice_sede 0 and 35 blanks when there is none.
// Returns "dscsede" when the row's name is Null (read as blanks).
QStringList leggiSede(Session &session, const QSqlRecord *sede);

// The shop's name read again from its record (clienti row 1) into nome_cliente, for the windows
// that show it as they open; without the record it stays as it was.
void rileggiNomeNegozio(Session &session);

// The caption under which the shop-record window shows a field, for messages.
QString didascalia(const QString &field);

// The shop record a new main database starts with: every field the load reads has a value (its
// default, an empty text or 0), so a new shop meets no warning about missing values.
QVariantMap negozioNuovo();

} // namespace settings
