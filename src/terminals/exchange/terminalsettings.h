#pragma once

#include <QString>

class Session;

// Installation settings of the terminal windows: places and programs that differ from shop to
// shop. A value never stored is its first value.
namespace terminals::impostazioni {

// The folder shared by the Skorpio terminal's PC, as a program path ending with "\" (a mounted
// folder under the root).
QString cartellaNivela(const Session &session);
void setCartellaNivela(const Session &session, const QString &folder);

// A stored value of the settings file; the first value when none was stored.
QString valore(const Session &session, const QString &key, const QString &firstValue);
void setValore(const Session &session, const QString &key, const QString &value);

} // namespace terminals::impostazioni
