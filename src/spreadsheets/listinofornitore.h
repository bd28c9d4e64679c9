#pragma once

#include "spreadsheets/foglioordine.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <QString>

class Database;
class Office;

// The supplier price list (`foglio_listino_fornitore`): twelve article fields mapped to columns "A"
// to "Y", the mapping kept in the shop record, and the run that replaces the catalogue (articles,
// barcodes, merchandise groups) with the workbook's rows in one transaction.
namespace fogli {

constexpr int campiListino = 12;
constexpr int colonneListino = 25; // "A" to "Y"

// Field numbers (1 to 12) the run reads.
enum Campo
{
    CampoBarcode = 1,
    CampoDescrizione = 2,
    CampoUnita = 3,
    CampoIva = 4,
    CampoImballo = 5,
    CampoPrezzo = 6,
    CampoCodice = 7,
    CampoGruppo = 8,
    CampoPrezzoConsigliato = 11,
};

// Entry k (1 to 12): the 0-based column of field k, nothing when the field is not imported.
using Colonne = std::array<std::optional<int>, campiListino + 1>;

// The mapping as the shop record holds it.
struct Mappatura
{
    bool negozio = false; // the shop record exists
    QString nome;         // its dsccliente
    Colonne colonne;
    std::optional<int> decimali; // dec; nothing when null
};

// The column of a stored posizN: the number it starts with (rounded), nothing when blank.
std::optional<int> colonnaSalvata(const QVariant &posiz);

Mappatura leggiMappatura(Database &db);
// Writes posiz1..posiz12 and dec into the shop record, adding the record when it is missing.
void salvaMappatura(Database &db, const Colonne &colonne, int decimali);
// Deletes supplier 1. True when there was one.
bool eliminaFornitore(Database &db);

// The values a row gave, as the window's result boxes show them (entry k for field k).
using ValoriListino = std::array<QString, campiListino + 1>;

struct RichiestaListino
{
    QString percorso; // the workbook on this machine
    QString mostrato; // its name as messages show it
    int prima = 1;
    int ultima = 10000;
    Colonne colonne; // the fields ticked, with the columns on screen
    int decimali = 0;
    std::shared_ptr<Office> office;
    // Asked once the workbook is read and before anything is deleted; the text says what goes.
    std::function<bool(const QString &domanda)> conferma;
    std::function<void(int conteggio, const ValoriListino &)> mostra;
};

struct EsitoListino
{
    enum class Stato
    {
        Scritto,
        Annullato, // the user said No: nothing changed
        Errore,    // nothing changed; messaggio says why
    };
    Stato stato = Stato::Errore;
    QString messaggio;
    int lette = 0;
    int scritte = 0;
    int ultima = 0; // the range's last row
    int oltre = 0;  // the last row past it that holds a value, never read; 0 when none
    int articoli = 0, barcode = 0, gruppi = 0;
    std::vector<Scartata> scartate;

    QString resoconto() const;
};

// `for2` of for01. Never throws.
EsitoListino importaListino(Database &db, const RichiestaListino &richiesta);

} // namespace fogli
