// Over libcrypto's own Blowfish routines (BF_set_key, BF_cbc_encrypt). They
// are deprecated in OpenSSL 3 in favour of EVP, but EVP's Blowfish lives in
// the legacy provider and not every path through it takes keys over 56
// bytes, which the full key schedule allows; these routines take up to 72.
#define OPENSSL_SUPPRESS_DEPRECATED

#include "platform/crypto/Blowfish.h"

#include "platform/crypto/CryptoError.h"

#include <openssl/blowfish.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

namespace platform::crypto {

static_assert(BF_BLOCK == Blowfish::BLOCK_SIZE);
// The schedule has 18 subkeys of 4 bytes each: (16 + 2) * 4 = 72 key bytes at most.
static_assert((BF_ROUNDS + 2) * 4 == Blowfish::MAX_KEY_SIZE);

struct Blowfish::Schedule {
    BF_KEY key;
    // OPENSSL_cleanse rather than memset, which a compiler may leave out for memory that is about
    // to be freed.
    ~Schedule() { OPENSSL_cleanse(&key, sizeof key); }
};

namespace {

const unsigned char* bytes(std::string_view s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Guards the copy in cbc(), which writes as many bytes as the vector has into an 8-byte buffer.
void requireVector(std::string_view vector)
{
    if (vector.size() != Blowfish::BLOCK_SIZE)
        throw std::invalid_argument("a Blowfish vector has 8 bytes");
}

// The input must be whole blocks, which both callers ensure: when enciphering, the library writes
// a full last block even for a partial one, and the output has only the input's size.
std::string cbc(const BF_KEY& key, std::string_view input, std::string_view vector, int mode)
{
    // The library overwrites the vector it is given with the chaining value, so it works on a
    // copy.
    unsigned char chain[BF_BLOCK];
    std::copy(vector.begin(), vector.end(), chain);
    std::string output(input.size(), '\0');
    BF_cbc_encrypt(bytes(input), reinterpret_cast<unsigned char*>(output.data()), static_cast<long>(input.size()),
                   &key, chain, mode);
    OPENSSL_cleanse(chain, sizeof chain);
    return output;
}

std::string zeroFilled(std::string_view plain)
{
    std::string filled(plain);
    // Rounds up to whole blocks: 9 bytes give (9 + 7) / 8 * 8 = 16, while 8 stay 8 and 0 stay 0.
    filled.resize((plain.size() + BF_BLOCK - 1) / BF_BLOCK * BF_BLOCK, '\0');
    return filled;
}

} // namespace

Blowfish::Blowfish(std::string_view key) : _schedule(std::make_unique<Schedule>())
{
    if (key.size() < MIN_KEY_SIZE || key.size() > MAX_KEY_SIZE)
        throw std::invalid_argument("a Blowfish key has 1 to 72 bytes, not " + std::to_string(key.size()));
    BF_set_key(&_schedule->key, static_cast<int>(key.size()), bytes(key));
}

// Defaulted here and not in the header because unique_ptr needs the complete Schedule to delete
// it. A moved-from object has no schedule left and can only be assigned to or destroyed.
Blowfish::Blowfish(Blowfish&&) noexcept = default;
Blowfish& Blowfish::operator=(Blowfish&&) noexcept = default;
Blowfish::~Blowfish() = default;

std::string Blowfish::encryptCbc(std::string_view plain, std::string_view vector) const
{
    requireVector(vector);
    std::string filled = zeroFilled(plain);
    std::string cipher = cbc(_schedule->key, filled, vector, BF_ENCRYPT);
    // The filled copy holds the plain text, so it is wiped before its memory is released.
    OPENSSL_cleanse(filled.data(), filled.size());
    return cipher;
}

std::optional<std::string> Blowfish::decryptCbc(std::string_view cipher, std::string_view vector) const
{
    requireVector(vector);
    if (cipher.size() % BF_BLOCK != 0) return std::nullopt;
    return cbc(_schedule->key, cipher, vector, BF_DECRYPT);
}

std::string Blowfish::encrypt(std::string_view plain) const
{
    unsigned char vector[BF_BLOCK];
    if (RAND_bytes(vector, sizeof vector) != 1) {
        char text[256];
        ERR_error_string_n(ERR_get_error(), text, sizeof text);
        throw CryptoError(std::string("no random bytes for the vector: ") + text);
    }
    const std::string_view v(reinterpret_cast<const char*>(vector), sizeof vector);
    std::string output(v);
    // The vector stands in front unenciphered, where decrypt() picks it up: 5 plain bytes become 8
    // + 8 = 16 bytes.
    output += encryptCbc(plain, v);
    return output;
}

std::optional<std::string> Blowfish::decrypt(std::string_view vectorAndCipher) const
{
    // Must come before the substr() calls, which throw when the start lies past the end. Exactly 8
    // bytes are a vector without blocks and give an empty text.
    if (vectorAndCipher.size() < BF_BLOCK) return std::nullopt;
    return decryptCbc(vectorAndCipher.substr(BF_BLOCK), vectorAndCipher.substr(0, BF_BLOCK));
}

std::string stripZeroFill(std::string_view bytes)
{
    // Zero bytes that ended the plain text itself cannot be told from the fill and go with it; a
    // text of zero bytes alone becomes empty.
    const auto end = bytes.find_last_not_of('\0');
    return std::string(end == std::string_view::npos ? std::string_view{} : bytes.substr(0, end + 1));
}

} // namespace platform::crypto
