#pragma once

#include <QString>
#include <QtGlobal>

class Session;

// `tracciato_telxon`: the 17-character reading record of the Telxon hand-held terminal (the code
// in columns 1-13, taken exactly as read, the quantity in columns 14-17) and the names of its files.
namespace terminals::telxon {

// The layout's name in the engine's list of layouts.
inline const QString tracciatoTelxon = QStringLiteral("Telxon");

// The article code that a code carries in the internal form (columns 1-8 worth 0, columns 9-13
// worth more than 0); 0 when the code is in no such form.
qint32 codiceInterno(const QString &codice);

// "00" + the shop code cut or blank-padded to 3 characters + ".DAT": 123456 reads "00123.DAT".
QString nomeFileTelxon(const QString &codiceNegozio);

// The Telxon order file of the shop (the shop's code at the distributor) and the file of its
// readings not found, both in the data folder, as program paths.
QString fileOrdineTelxon(const Session &session);
inline const QString fileNonTrovati = QStringLiteral("{cartella}telxon_non_trovati.txt");

} // namespace terminals::telxon
