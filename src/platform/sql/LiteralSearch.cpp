#include "platform/sql/LiteralSearch.h"

#include "platform/sql/CaseFold.h"
#include "platform/sql/Utf8Decode.h"

#include <bit>
#include <cstring>

namespace platform::sql::detail {

namespace {

// The bytes that may begin a code point folding to `literal`: its ASCII and
// two-byte preimages, and every lead byte of a longer sequence.
void addStarts(const CaseFold& fold, char32_t literal, auto& ascii, auto& other)
{
    for (unsigned b = 0xE0; b < 0xF5; ++b) other.add(static_cast<unsigned char>(b));
    for (const auto& [folded, c] : fold.smallPreimages(literal)) {
        if (c < 0x80)
            ascii.add(static_cast<unsigned char>(c));
        else
            other.add(static_cast<unsigned char>(0xC0 | (c >> 6)));
    }
}

} // namespace

void LiteralSearch::ByteSet::seal()
{
    std::array<unsigned char, 3> equal{};
    std::size_t below0xE0 = 0;
    bool from0xE0 = false;
    for (unsigned b = 0; b < 256; ++b) {
        if (!_member[b]) continue;
        if (b >= 0xE0)
            from0xE0 = true;
        else if (below0xE0++ < equal.size())
            equal[below0xE0 - 1] = static_cast<unsigned char>(b);
    }
    const bool empty = below0xE0 == 0 && !from0xE0;
    unsigned char mask = 0, value = 0; // with more bytes below 0xE0: every byte
    if (below0xE0 <= equal.size()) {
        // Spare equality tests repeat a byte that the other tests let through.
        for (std::size_t i = below0xE0; i < equal.size(); ++i) equal[i] = below0xE0 ? equal[0] : 0xE0;
        mask = from0xE0 ? 0xE0 : 0xFF;
        value = from0xE0 ? 0xE0 : equal[0];
    }
    const unsigned char enable = empty ? 0 : 0xFF;

    for (std::size_t i = 0; i < equal.size(); ++i) _equalWords[i] = equal[i] * lowBits;
    _maskWord = mask * lowBits;
    _valueWord = value * lowBits;
    _enableWord = enable * lowBits;
#if defined(__GNUC__)
    for (std::size_t i = 0; i < equal.size(); ++i) _equal[i] = Bytes{} + equal[i]; // in every byte
    _mask = Bytes{} + mask;
    _value = Bytes{} + value;
    _enable = Bytes{} + enable;
#endif
}

bool LiteralSearch::canSearch(const CaseFold& fold, char32_t literal)
{
    return literal != fold(replacementCharacter);
}

LiteralSearch::LiteralSearch(const CaseFold& fold, char32_t literal, std::optional<char32_t> next)
    : _literal(literal), _next(next)
{
    addStarts(fold, literal, _asciiFirst, _otherFirst);
    if (next && canSearch(fold, *next))
        addStarts(fold, *next, _second, _second);
    else
        _second.addAll();
    _asciiFirst.seal();
    _otherFirst.seal();
    _second.seal();
}

const unsigned char* LiteralSearch::find(const unsigned char* t, const unsigned char* end) const
{
    // Any byte may be passed over: every candidate is a byte that begins a
    // code point, wherever the search stands.
    for (;;) {
        // A block of bytes and the block one byte further on, while no byte
        // may be a candidate; on a hit, t moves to its first flag (on
        // little-endian machines) and the exact test decides.
        bool hit = false;
#if defined(__GNUC__)
        while (end - t > 16) {
            ByteSet::Bytes v, after;
            std::memcpy(&v, t, sizeof v);
            std::memcpy(&after, t + 1, sizeof after);
            const ByteSet::Bytes flags = (_asciiFirst.test(v) & _second.test(after)) | _otherFirst.test(v);
            std::uint64_t halves[2];
            std::memcpy(halves, &flags, sizeof halves);
            if (halves[0] | halves[1]) {
                if constexpr (std::endian::native == std::endian::little)
                    t += halves[0] ? std::countr_zero(halves[0]) / 8 : 8 + std::countr_zero(halves[1]) / 8;
                hit = true;
                break;
            }
            t += 16;
        }
#endif
        while (!hit && end - t > 8) {
            std::uint64_t word, after;
            std::memcpy(&word, t, sizeof word);
            std::memcpy(&after, t + 1, sizeof after);
            const std::uint64_t flags = (_asciiFirst.test(word) & _second.test(after)) | _otherFirst.test(word);
            if (flags) {
                if constexpr (std::endian::native == std::endian::little) t += std::countr_zero(flags) / 8;
                hit = true;
                break;
            }
            t += 8;
        }
        if (!hit) {
            for (; t < end; ++t)
                if (isCandidate(t, end)) return t;
            return end;
        }
        if (isCandidate(t, end)) return t;
        ++t;
    }
}

} // namespace platform::sql::detail
