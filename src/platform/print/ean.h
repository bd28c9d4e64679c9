#pragma once

#include <QString>

// EAN check digits and the strings that draw a barcode in the "Code EAN13" font.

// The check digit of 12 (EAN-13) or 7 (EAN-8) digits; -1 when the text is not exactly that many
// characters "0"-"9".
int ean13CheckDigit(const QString &digits);
int ean8CheckDigit(const QString &digits);

// Appends the check digit to the 12 digits of chaine and returns the 15-character font string;
// an invalid chaine is left unchanged and gives the empty text.
QString ean13(QString &chaine);

// The same for the 7 digits of an EAN-8: an 11-character font string.
QString ean8(QString &chaine);
