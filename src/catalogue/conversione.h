#pragma once

#include <array>
#include <optional>
#include <QString>

class Database;
class MessageService;

// The barcode conversion card's work, apart from its window: the boxes as texts, the lookups of
// a row and of the catalogue, the computed prices, the save and the deletion.
namespace conversione {

// The distributor named on the card.
inline const QString nomeDistributore = QStringLiteral("DRAVONELLI");

// Messages of the card.
inline const QString msgEanMancante = QStringLiteral(" Attenzione !!!! Codice ean non inserito ...");
inline const QString msgEanErrato = QStringLiteral(" Attenzione !!!! Codice EAN errato o inesistente ...");
inline const QString msgFattore = QStringLiteral(" Attenzione !!!! Fattore conversione errato  ...");
inline const QString msgFattoreIntero =
    QStringLiteral(" Attenzione !!!! Il fattore di conversione deve essere un numero intero ...");
inline const QString msgSostitutivo = QStringLiteral(" Attenzione codice Ean sostitutivo non corretto");
inline const QString msgEliminato = QStringLiteral("Eliminazione eseguita con successo");
inline const QString domandaElimina = QStringLiteral("Sei sicuro di voler cancellare questo Articolo ...");

// A factor as typed: its leading number, the Italian decimal comma read like the point
// ("2,5" -> 2.5, "2x" -> 2, "abc" -> 0).
double fattore(const QString &testo);
// Whether a text holds a number as a whole (either decimal separator).
bool numero(const QString &testo);
// A number read in the regional format ("1,5" -> 1.5); 0 when none.
double regionale(const QString &testo);
// A barcode number written as 13 digits, zero-padded (a fraction rounded).
QString tredici(const QString &testo);
// The computed price of list price P, factor F and action: "M" P x F, otherwise P / F; no value
// (the box keeps its text) when dividing by 0.
std::optional<double> prezzoCalcolato(double listino, double fattore, const QString &azione);

// One alternative row of the card.
struct Alternativa
{
    QString eanalt, des, przca, perc, modi, fatconv, przc;
};

// The card's boxes.
struct Boxes
{
    QString eanw, desarw, umw, imbw, ivaw, prezzow, eansostiw, codartw, codforw, desfow;
    std::array<Alternativa, 4> alt;
};

// A barcode another article holds, which the save would move to this one.
struct Spostamento
{
    QString ean;
    qint32 articolo = 0;
    QString descrizione;
};

// The card: its boxes and the shared values it works with (supplier, current barcode).
class Scheda
{
public:
    Scheda(Database &db, MessageService &messages, qint32 &fornitore, QString &eanCorrente);

    Boxes b;

    void carica();           // load
    void caricoRiga();       // carico_riga
    void dear();             // dear
    void cambioEan();        // a change of eanw
    void invioEan();         // Enter in eanw
    void invioAlternativo(); // Enter in an alternative barcode box
    // The first row takes the card's price at factor 1, marked changed.
    void primaRigaDalPrezzo();
    void calcPrezzo(int k);                                 // calc_prezzo, k = 0..3
    void cambiaAzione(int k);                               // double-click on MoDi(k)
    void articoloScelto(qint32 codice, const QString &ean); // hand-over from the picker
    // "Conferma": true when the row was saved (the card then closes).
    bool conferma();
    // "Elimina": true when the card closes.
    bool elimina();

    // The stored row the card shows: its barcode, or empty when it shows none.
    QString rigaMostrata() const { return m_mostrata ? m_eanMostrato : QString(); }

private:
    bool fattoriValidi(bool conMessaggio);
    Database &m_db;
    MessageService &m_messages;
    qint32 &m_fornitore;
    QString &m_eanCorrente;
    std::optional<qint64> m_mostrata; // rowid of the row shown
    QString m_eanMostrato;
    qint32 m_fornitoreMostrato = 0;
};

} // namespace conversione
