#pragma once

#include "readings/tracciato.h"

#include <optional>
#include <QString>

// The rules of the decimal-quantity group that the engine does not offer.
namespace terminals::decimal_quantity {

using namespace readings;

// A number as the Italian number format reads it whatever the machine: "," marks the decimals,
// "." groups digits and is skipped ("2,5" 2.5, "2.5" 25), blanks around it allowed. Nothing when
// the text is no such number as a whole ("3a", empty).
std::optional<double> italianNumber(const QString &text);

// The quantity read with a decimal point; a value whose whole part is 0 (0, 0.5, empty, letters)
// counts as 1. A fraction written with a comma ("2,5", which the point would cut to 2) is nothing.
QuantityRule wholePartZeroIsOne();

// A record with fewer fields than the layout reads is reported (after the barcode rule).
CodeRule fieldsAtLeast(int count);

// Datalogic 764: code and quantity found by where the "|" stands; a line without a quantity
// separator keeps the quantity text of the line before.
Splitter dl764Fields();
// The code cut at its first blank and zero-padded to 13; a short code or an in-store EAN-8 gives
// the article code. A short code that is no whole number is reported, never sought.
CodeRule dl764Code();
// Empty or leading number 0: 1; otherwise the whole text by the Italian number format.
QuantityRule dl764Quantity();

// The joined-line bridge file: characters 5-80 of the "DR" and "DC" lines joined, cut at "+";
// every piece that is not blank is a record of the line it begins on.
Splitter novilReadings();
// Leading number 0: 1; otherwise the text by the Italian number format; above 999 (up to what an
// order line carries): 1. A number whose point stands before a fraction ("0000.2") is nothing.
QuantityRule novilQuantity();

// Moby: only a record whose first field is exactly "2" is a reading.
Selection mobyReading();
// Moby: false for a record of another type (";" fields, the first one not "2"), which is passed
// over; a line without ";" has no type and goes on to be told as a line not read.
Selection mobyNotOtherType();

// The Moby receiving folder and file pattern by the shop's reference (trimmed, exact); empty for
// a reference of no store.
QString cartellaMoby(const QString &riferimento);

} // namespace terminals::decimal_quantity
