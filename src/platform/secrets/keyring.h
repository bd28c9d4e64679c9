#pragma once

#include <optional>
#include <QString>

// Passwords in the system keyring (Secret Service through QtKeychain). There is no other place:
// without a keyring, saving fails with a message and nothing is written in clear anywhere.
namespace keyring {

// The program's entries are kept under this service name.
inline constexpr const char *service = "tarvek";

bool save(const QString &key, const QString &password, QString *error);
// The stored password; nothing when there is no entry (error empty) or the keyring failed
// (error says why).
std::optional<QString> read(const QString &key, QString *error);
bool remove(const QString &key, QString *error);

} // namespace keyring
