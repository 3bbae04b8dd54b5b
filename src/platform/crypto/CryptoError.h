#pragma once

#include <stdexcept>
#include <string>

namespace platform::crypto {

// A failure inside the cryptographic library (no random bytes, a digest that
// could not be computed), with the library's own error text.
class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace platform::crypto
