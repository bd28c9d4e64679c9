#pragma once

#include <optional>
#include <QString>

class Database;
class QSqlRecord;

// What the article card shows of one article: the texts of its boxes, worked out from the
// catalogue row (prices with VAT, margin, offer change), apart from the window.
namespace catalogo {

struct Scheda
{
    bool trovato = false;
    QString codarw, desarw, desfow, codgruw, desgrw, umarw;
    QString przpubw = QStringLiteral("0");
    QString Margw = QStringLiteral("0");
    QString imbarw, przarw, ivaarw, Przivw;
    QString eanw1 = QStringLiteral("0");
    QString Stato;
    QString przoffw, variaw = QStringLiteral("0"), data1w, data2w, Label19;
    bool flag1w = false;
    bool magazzino = false; // "Magazzino" selected, else "Delivery"
    QString umaltw;         // the alternative unit (art03 only)
};

// The card of a catalogue row.
Scheda scheda(const QSqlRecord &articolo);
// The card of an article by code; not found: trovato false and every box at its first content.
Scheda leggiScheda(Database &db, qint32 codart);

// The derived values, each as its box shows it.
QString variazione(double prezzo, double offerta);                   // "% Variazione", "##0.00"
QString prezzoIvato(double prezzo, double iva);                      // "###,##0.000"
QString margine(double pubblico, const QString &iva, double prezzo); // "#0%"
QString nomeOfferta(const QString &tipoff, const QString &numoff);   // Label19

// Stores the alternative unit of the article whose code the text holds; false when there is none.
bool salvaUnitaAlternativa(Database &db, const QString &codice, const QString &umalt);

// The article code a box holds: its whole text as a number, or nothing.
std::optional<qint32> codiceArticolo(const QString &testo);

} // namespace catalogo
