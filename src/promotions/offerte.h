#pragma once

#include <optional>
#include <QDate>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The distributor's offers file "voriradura.txt" (one record per promoted article, 25 fields each
// followed by ";", fields 3 to 20 at fixed positions) and participation file "darurazavev.txt"
// (16 characters: year, number, shop code, flag).
namespace promozioni {

inline constexpr char fileOfferte[] = "voriradura.txt";
inline constexpr char fileAdesioni[] = "darurazavev.txt";

// One offers record, field by field. Prices in thousandths as the file has them.
struct RigaOfferta
{
    qint32 anno = 0;          // 1
    qint32 numero = 0;        // 2
    QString dataPromozione;   // 3, "dd/mm/yy"
    QString codice;           // 4, 9 characters with leading zeros
    qint64 ean = 0;           // 5; 0: no barcode
    QString descrizione;      // 6, 30 characters
    qint32 imballo = 0;       // 7
    QString unita;            // 8
    QString iva;              // 9, the VAT rate as text
    qint64 costo = 0;         // 12, thousandths
    QString inizio;           // 13, sell-out start "dd/mm/yy"
    QString fine;             // 14, sell-out end
    QString tipo;             // 15, "L" or "V"
    qint64 pubblico = 0;      // 16, thousandths; 0: the cost
    QString nome;             // 18, promotion name, 50 characters
    QString stato;            // 19, offer status, 15 characters
    QString descrizioneLunga; // 20, 100 characters
    QString inizioSellIn;     // 21
    QString fineSellIn;       // 22
    QString desgru;           // 23
    QString gruppo;           // 24
    QString mostra;           // 25, "S": shown in the promotion lines window

    // Positions 236 to 238 of the record: characters 18 to 20 of the long description.
    int reparto() const;
    // The EAN as 13 digits ("0000000000000": none).
    QString eanTesto() const;
    bool operator==(const RigaOfferta &) const = default;
};

// A date field of the file: "dd/mm/yy" (the year nearest oggi), "dd/mm/yyyy" or "yyyy-mm-dd".
// A blank field is no date (an invalid QDate); a field that is no date gives nothing.
std::optional<QDate> dataOfferta(const QString &text, const QDate &oggi);

// Reads a record. A malformed record (fewer than 25 fields, fields 1 and 2 not 4 and 5 wide, so
// that the fixed positions move, a year, number, code, barcode, cost or price that is no number)
// gives nothing and, in why, the reason.
std::optional<RigaOfferta> leggiOfferta(const QString &line, QString *why = nullptr);

// The record in the layout leggiOfferta reads: 8-character dates, every field in its place.
// Fields 10, 11 and 17, which nobody reads, are written as zeros and blanks.
QString scriviOfferta(const RigaOfferta &riga);

// The participation records, read once: which shop takes part in which promotion.
class Adesioni
{
public:
    explicit Adesioni(const QStringList &lines);
    // A promotion numbered below 30 needs the flag "S" in the shop's record; from 30 on a record
    // for the shop is enough. A shop code that is no number belongs to no shop.
    bool ammette(qint64 negozio, qint32 anno, qint32 numero) const;

private:
    QSet<qint64> m_conFlag;
    QSet<qint64> m_tutti;
};

} // namespace promozioni
