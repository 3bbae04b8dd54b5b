/*
 * Holds the loyalty state and turns loosely typed reply values into fixed results: codes into
 * login actions, numbers and texts into 64-bit points. Input that cannot be used gives none or 0,
 * not an error. Users are swapped through setUser(), which dispose() calls as well, so a dropped
 * user is disposed in one place.
 */
#include "app/tolvo/Tolvo.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

namespace app::tolvo {

namespace {

// A number within the signed 64-bit range, cut towards zero; else 0.
std::int64_t truncated(double number)
{
    // 2^63 is exactly representable; every double below it fits.
    constexpr double limit = 9223372036854775808.0;
    // Casting a double outside the target range is undefined, so the bounds are checked first.
    // They are uneven because -2^63 fits the type and 2^63 does not.
    if (!std::isfinite(number) || number >= limit || number < -limit) return 0;
    return static_cast<std::int64_t>(std::trunc(number));
}

std::int64_t fromText(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    // from_chars accepts a leading minus but no plus, so "+12" is read as "12".
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return 0;
    const char* end = text.data() + text.size();
    std::int64_t whole = 0;
    // The integer reading comes first to keep digits a double would round, as in 9007199254740993.
    // "12.7" stops at the dot, fails the p == end test, and is read again below as a double that
    // gives 12.
    if (auto [p, ec] = std::from_chars(text.data(), end, whole); ec == std::errc() && p == end) return whole;
    double number = 0;
    auto [p, ec] = std::from_chars(text.data(), end, number, std::chars_format::general);
    if (ec != std::errc() || p != end) return 0;
    return truncated(number);
}

} // namespace

Tolvo::Tolvo(std::string country, std::string language, std::optional<std::string> tokenFile)
    : _country(std::move(country)),
      _language(std::move(language)),
      _token(std::make_shared<TolvoToken>(std::move(tokenFile))),
      _resources(std::make_shared<TolvoResources>())
{
}

std::optional<std::string> Tolvo::codeText(const platform::Value& code)
{
    if (code.is_string()) return code.get<std::string>();
    if (code.is_number()) return code.dump();
    return std::nullopt;
}

std::optional<std::string> Tolvo::analyzeErrorCode(const platform::Value& code)
{
    const auto text = codeText(code);
    if (!text || text->empty()) return std::nullopt;
    if (text->back() == 'Y') return std::string(CODE_ANALYZE_LOGOUT);
    if (text->back() == 'X') return std::string(CODE_ANALYZE_RESET);
    return std::nullopt;
}

std::int64_t Tolvo::toPoints(const platform::Value& value)
{
    if (value.is_number_integer() && value.is_number_unsigned()) {
        const auto n = value.get<std::uint64_t>();
        return n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) ? 0
                                                                                        : static_cast<std::int64_t>(n);
    }
    if (value.is_number_integer()) return value.get<std::int64_t>();
    if (value.is_number_float()) return truncated(value.get<double>());
    if (value.is_string()) return fromText(value.get_ref<const std::string&>());
    return 0;
}

void Tolvo::setUser(std::shared_ptr<TolvoUser> user)
{
    // Without this return, setting the current user again would dispose the very user that is
    // kept.
    if (user == _user) return;
    auto dropped = std::exchange(_user, std::move(user));
    if (dropped) dropped->dispose();
}

void Tolvo::dispose()
{
    if (isDisposed()) return;
    setUser(nullptr);
    _token.reset();
    if (_resources) _resources->dispose();
    _resources.reset();
    platform::Disposable::dispose();
}

} // namespace app::tolvo
