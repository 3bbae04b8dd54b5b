/*
 * Computes a SHA-1 digest with a single OpenSSL call and passes the raw bytes to hexEncode() for
 * the text form.
 */
#include "platform/crypto/Digest.h"

#include "platform/crypto/Codec.h"
#include "platform/crypto/CryptoError.h"

#include <openssl/err.h>
#include <openssl/evp.h>

namespace platform::crypto {

std::string sha1Hex(std::string_view bytes)
{
    // Has room for the largest digest OpenSSL knows; length then says that 20 bytes are used.
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha1(), nullptr) != 1) {
        char text[256];
        ERR_error_string_n(ERR_get_error(), text, sizeof text);
        throw CryptoError(std::string("SHA-1 failed: ") + text);
    }
    return hexEncode(std::string_view(reinterpret_cast<const char*>(digest), length));
}

} // namespace platform::crypto
