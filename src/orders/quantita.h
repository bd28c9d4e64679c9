#pragma once

#include <optional>
#include <QString>

class MessageService;
class QLineEdit;

// What a quantity box takes. The order record carries a line's quantity as five whole digits:
// a box takes a whole number from 0 to 99999 and nothing else, so that what the clerk typed is
// what the order file sends.
namespace orders {

inline constexpr int cifreQuantita = 5;
inline constexpr qint32 quantitaMassima = 99999;

extern const QString msgQuantitaIntera;

// A typed quantity: digits only, blanks around them allowed; nothing for a fraction, a sign, a
// letter or a number above quantitaMassima.
std::optional<qint32> quantitaIntera(const QString &testo);
// The same where a line may take goods back (quick entry): a quantity, or "-" right before one.
std::optional<qint32> quantitaConSegno(const QString &testo);

// A stored quantity with a fraction (a decimal terminal keeps one): no exit that carries the order
// out (the order file, the exported workbook) takes it until the line is corrected.
bool conFrazione(double quantita);
// Such a line as the clerk reads it: order, line, article and quantity ("2,5").
QString rigaConFrazione(qint32 anno, qint32 numero, qint32 bns, qint32 articoli, const QString &descrizione,
                        double quantita);

// The box takes only such quantities; a key that would make its text something else is refused
// and says why ("1,5" never becomes 15, nor 1, unseen).
void casellaQuantita(QLineEdit *box, MessageService &messages);

} // namespace orders
