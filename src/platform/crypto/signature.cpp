/*
 * Decodes Ed25519 public keys from base64 and checks detached signatures against them.
 */
#include "platform/crypto/signature.h"

#include <sodium.h>

namespace signature {

QByteArray publicKeyFromBase64(const QString &text)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The size test also rejects an empty text, which decodes without error to zero bytes.
    if (!decoded || decoded.decoded.size() != publicKeySize)
        return {};
    return decoded.decoded;
}

bool verify(const QByteArray &message, const QByteArray &sig, const QByteArray &publicKey)
{
    // libsodium takes the key and signature as bare pointers and reads fixed lengths, so both
    // sizes are checked first. sodium_init returns 1 when already initialised, which passes.
    if (sodium_init() < 0 || sig.size() != signatureSize || publicKey.size() != publicKeySize)
        return false;
    return crypto_sign_verify_detached(reinterpret_cast<const unsigned char *>(sig.constData()),
                                       reinterpret_cast<const unsigned char *>(message.constData()),
                                       static_cast<unsigned long long>(message.size()),
                                       reinterpret_cast<const unsigned char *>(publicKey.constData())) == 0;
}

} // namespace signature
