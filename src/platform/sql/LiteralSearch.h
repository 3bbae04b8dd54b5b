#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace platform::sql::detail {

class CaseFold;

// Finds the places in UTF-8 text where a folded literal that follows "%" in
// a LIKE pattern may begin, passing over the others 16 or 8 bytes at a time
// instead of decoding them. When the pattern has a second literal right
// after the first, a place is only a candidate if the byte after it may
// begin that one too.
//
// Only bytes that always begin a code point (ASCII and lead bytes) are ever
// reported, so a result is a code point boundary however many bytes were
// passed over. Candidates are a superset: the caller still compares.
class LiteralSearch {
public:
    // Not for a literal U+FFFD, which any byte outside ASCII may read as.
    static bool canSearch(const CaseFold& fold, char32_t literal);

    LiteralSearch(const CaseFold& fold, char32_t literal, std::optional<char32_t> next);

    char32_t literal() const { return _literal; }
    const std::optional<char32_t>& next() const { return _next; }

    // The first candidate in [t, end), or end; t must be a code point boundary.
    const unsigned char* find(const unsigned char* t, const unsigned char* end) const;

private:
    // A set of byte values with a quick test over many bytes at once that
    // may let through bytes outside the set, never misses one inside.
    class ByteSet {
    public:
        void add(unsigned char b) { _member[b] = true; }
        void addAll() { _member.fill(true); }
        // Builds the quick tests; after the last add.
        void seal();
        bool has(unsigned char b) const { return _member[b]; }

        // Per byte of a word: the top bit set where the byte may be in the
        // set. Every byte in the set is flagged and the lowest flag is
        // exact; flags above it may be false.
        std::uint64_t test(std::uint64_t word) const
        {
            return (zeroBytes(word ^ _equalWords[0]) | zeroBytes(word ^ _equalWords[1]) |
                    zeroBytes(word ^ _equalWords[2]) | zeroBytes((word & _maskWord) ^ _valueWord)) &
                   _enableWord;
        }
#if defined(__GNUC__)
        using Bytes = unsigned char __attribute__((vector_size(16)));
        // Per byte: all bits set where the byte may be in the set.
        Bytes test(Bytes v) const
        {
            return (is(v == _equal[0]) | is(v == _equal[1]) | is(v == _equal[2]) | is((v & _mask) == _value)) &
                   _enable;
        }
#endif

    private:
        static constexpr std::uint64_t lowBits = 0x0101010101010101ull;
        static constexpr std::uint64_t highBits = 0x8080808080808080ull;
        // The top bit of every zero byte of `v`; a byte above a zero byte
        // may be flagged too.
        static constexpr std::uint64_t zeroBytes(std::uint64_t v) { return (v - lowBits) & ~v & highBits; }

        std::array<bool, 256> _member{};
        // A byte may be in the set if it equals one of _equal or if
        // (byte & _mask) == _value (any byte, for a set of more than three
        // bytes below 0xE0); none is when _enable is zero. Each byte value
        // is repeated over a word and a block.
        std::array<std::uint64_t, 3> _equalWords{};
        std::uint64_t _maskWord = 0, _valueWord = 0, _enableWord = 0;
#if defined(__GNUC__)
        template <typename Comparison>
        static Bytes is(Comparison c)
        {
            return reinterpret_cast<Bytes>(c);
        }
        Bytes _equal[3] = {};
        Bytes _mask = {}, _value = {}, _enable = {};
#endif
    };

    bool isCandidate(const unsigned char* t, const unsigned char* end) const
    {
        // After an ASCII byte the next code point begins at the next byte.
        return _otherFirst.has(*t) || (_asciiFirst.has(*t) && (t + 1 == end || _second.has(t[1])));
    }

    char32_t _literal;
    std::optional<char32_t> _next;
    // Where the literal may begin: at an ASCII byte (then the byte after it
    // must fit `_second`), or at a byte outside ASCII.
    ByteSet _asciiFirst;
    ByteSet _otherFirst;
    ByteSet _second;
};

} // namespace platform::sql::detail
