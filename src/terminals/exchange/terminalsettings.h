#pragma once

#include <optional>
#include <QString>

class Session;

// Installation settings of the terminal windows: places and programs that differ from shop to
// shop. A value never stored is its first value.
namespace terminals::impostazioni {

// The folder shared by the Skorpio terminal's PC, as a program path ending with "\" (a mounted
// folder under the root); empty when the settings file cannot be read.
QString cartellaNivela(const Session &session);

// A stored value of the settings file; the first value when none was stored. None when the file
// is there but cannot be read: the clerk is told why, and no first value stands in for the shop's.
std::optional<QString> valore(const Session &session, const QString &key, const QString &firstValue);
// Stores a value; false with the failure naming the file when the file could not be written
// (it then keeps every value it had).
bool setValore(const Session &session, const QString &key, const QString &value, QString *error = nullptr);

} // namespace terminals::impostazioni
