#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::crypto {

// Blowfish in CBC mode with zero fill: the plain bytes are extended with zero
// bytes to a whole number of 8-byte blocks (no fill when they already are),
// and no other padding is added. Byte strings are held in std::string.
//
// Keys of 1 to 72 bytes are used whole by Blowfish's own key schedule (the
// key bytes taken cyclically over the 72 bytes of subkeys), so a key longer
// than 56 bytes enciphers as any implementation of the full schedule does.
class Blowfish {
public:
    static constexpr std::size_t BLOCK_SIZE = 8;
    static constexpr std::size_t MIN_KEY_SIZE = 1;
    static constexpr std::size_t MAX_KEY_SIZE = 72;

    // Runs the key schedule; std::invalid_argument for a key shorter than 1
    // or longer than 72 bytes (longer keys would be cut silently).
    explicit Blowfish(std::string_view key);
    Blowfish(Blowfish&&) noexcept;
    Blowfish& operator=(Blowfish&&) noexcept;
    Blowfish(const Blowfish&) = delete;
    Blowfish& operator=(const Blowfish&) = delete;
    // Wipes the key schedule.
    ~Blowfish();

    // A fresh random 8-byte vector followed by the enciphered blocks of the
    // zero-filled plain bytes: 8 + 8n bytes. CryptoError when the library has
    // no random bytes to give.
    std::string encrypt(std::string_view plain) const;
    // The zero-filled plain bytes of a vector followed by whole blocks (see
    // stripZeroFill); none when the input is shorter than a vector or not a
    // whole number of blocks. A wrong key yields other bytes, not an error.
    std::optional<std::string> decrypt(std::string_view vectorAndCipher) const;

    // CBC under a given 8-byte vector, the vector not in the output
    // (std::invalid_argument for a vector of another size). One block under a
    // zero vector is the plain block cipher.
    std::string encryptCbc(std::string_view plain, std::string_view vector) const;
    // None when the cipher bytes are not a whole number of blocks.
    std::optional<std::string> decryptCbc(std::string_view cipher, std::string_view vector) const;

private:
    struct Schedule;
    std::unique_ptr<Schedule> _schedule;
};

// The bytes without the zero bytes at their end (the fill of a deciphered text).
std::string stripZeroFill(std::string_view bytes);

} // namespace platform::crypto
