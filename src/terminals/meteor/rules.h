#pragma once

#include "readings/tracciato.h"
#include "terminals/engine/aggiunge.h"
#include "terminals/engine/readingimport.h"

#include <QString>

// The rules of the Meteor 57-character record (`tracciato_meteor`) that the engine does not offer.
namespace terminals::meteor {

using namespace readings;

// The lookup key of the 13-character barcode field: a short code (a blank at the field's columns
// 2 to 6) with zeros in front up to 6 characters, else the field as read, trailing blanks kept.
QString chiave(const QString &barcodeField);
// A key that begins with a blank (or is empty): the reading has no barcode.
bool senzaBarcode(const QString &key);

// The import's code rule: the reading's barcode is the key of the barcode field, its article code
// the numeric value of the article field. A value that is no whole number is never found in the
// catalogue (codeValid false) and the line gets it rounded.
CodeRule chiaveECodice();

// The append's code rule: the article code is the whole part of the article field, which must be
// a number (blanks around it allowed); anything else, a blank field included, is codeValid false.
// The barcode field is not read.
CodeRule codiceStretto();

// The quantity as the append gets it: the value, as the Italian number format writes it, read back
// with a decimal point ("1.5" adds 1).
QuantityRule quantitaAggiunta();

// The import's lookup ladder. A reading without barcode takes the first barcode `codean` holds for
// its article code; any other reading takes the article of its key, when `codean` holds it. The
// line's barcode is the key, zeros in front up to 13.
LookupStep barcodeDelCodiceSeManca();
LookupStep articoloDellaChiave();

// The append's lookup: the first barcode `codean` holds for the article code (none: empty), and the
// article code itself; a code that is no number looks up nothing.
targets::AppendMatch perCodice(Database &db, catalogo::Catalogo &catalogue, const Reading &reading);

// A new order of every reading, an article not found included ("Articolo non Trovato !!!!!!!",
// the article code the ladder ended with, no pack, price nor group): the header also carries the
// delivery site, each line the article's group. Reports nothing.
const TargetRule &nuovoOrdine();

} // namespace terminals::meteor
