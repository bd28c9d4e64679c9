#pragma once

#include <QString>

class Session;

// Small routines that windows of several areas share.
namespace helpers {

// The first 10 characters of the text, every '.' among them turned into ',', blank-filled to 10.
QString virgolaDecimale(const QString &text);
// Same, through the module variable numero_testo.
void virgola_decimale(Session &session);

// Checks the typed date in data_digitata and returns it with slashes in data_controllata;
// shows "La data inserita non è corretta !!!" when it is no date. True on success.
bool controllo_data(Session &session);

// Ends this program's own child processes whose image name equals imageName (case-sensitive).
// Never reports a failure.
void chiudo_processo(Session &session, const QString &imageName);

} // namespace helpers
