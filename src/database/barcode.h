#pragma once

#include <QString>
#include <QStringView>

// The one stored form of a barcode (codean.eanare, articolo.ea1art, movimenti.eanrig): the key that
// every writer stores and every look-up seeks. Some writers pad a barcode with blanks to its
// 13-character field, others store it as read: the key is the barcode without the blanks after it,
// its characters as they are (an EAN-8 keeps its 8 digits, zeros and blanks in front keep their
// place), so that the padding makes no other barcode, and the 13-character field a document prints
// of it is the same whichever writer stored it.
namespace barcode {

QString chiave(QStringView testo);
// The same of a text that is mostly a key already: shared, not copied, when it is.
QString chiave(const QString &testo);
// The same over an SQL expression: SQLite's rtrim() drops those very blanks.
QString chiaveSql(const QString &espressione);
// Whether a stored barcode is not in its key form, in SQL, over a column: what the start's upgrade
// looks for.
QString nonChiaveSql(const QString &colonna);

// The barcode as the 13-character field of the order file and the documents prints it, and as the
// quick entry's code box takes a line's barcode: the key with blanks after it up to 13 characters
// (cut to 13 as the field cuts it); no barcode prints nothing.
QString stampato(QStringView testo);

} // namespace barcode
