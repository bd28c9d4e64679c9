#pragma once

#include <QByteArray>
#include <QString>

// Detached Ed25519 signatures (libsodium): whether a file is exactly what the holder of a key
// signed.
namespace signature {

constexpr int publicKeySize = 32;
constexpr int signatureSize = 64;

// The public key written in base64, or an empty array when the text is no key.
QByteArray publicKeyFromBase64(const QString &text);

// True when `sig` is a valid signature of `message` by the key's holder.
bool verify(const QByteArray &message, const QByteArray &sig, const QByteArray &publicKey);

} // namespace signature
