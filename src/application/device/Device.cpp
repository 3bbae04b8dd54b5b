/*
 * Builds the device description in one pass from the run configuration and the runtime. Family and
 * type are read first, because the screen orientation, the public folder and the density are
 * chosen through isPhone(), isAndroid() and isDesktop(). The density goes through setDpi, which
 * also passes it on to the UI defaults.
 */
#include "application/device/Device.h"

#include "platform/ui/Defaults.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace application::device {

namespace {

void readText(const platform::Value& block, const char* key, std::string& into)
{
    const platform::Value& v = platform::member(block, key);
    // A value that is not a string leaves the target alone, so the member's initial value stays in
    // force.
    if (v.is_string()) into = v.get<std::string>();
}

std::string urlDecode(const std::string& text)
{
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(text)).toStdString();
}

std::string_view trim(std::string_view s)
{
    const char* blanks = " \t\n\r\f\v";
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

} // namespace

Device::Device(const platform::Value& runConfig, const platform::Runtime& runtime)
{
    const platform::Value& block = platform::member(runConfig, "device");
    readText(block, "family", family);
    readText(block, "type", type);
    readText(block, "fallbackLanguage", fallbackLanguage);

    // Negative sizes are raised to 0 before the cast; -1 would otherwise become 4294967295.
    const auto x = static_cast<std::uint32_t>(std::max(0, runtime.screenResolutionX()));
    const auto y = static_cast<std::uint32_t>(std::max(0, runtime.screenResolutionY()));
    const std::uint32_t longSide = std::max(x, y);
    const std::uint32_t shortSide = std::min(x, y);
    // A screen of 1920 by 1080 gives 1080 by 1920 on a phone and 1920 by 1080 elsewhere, however
    // the runtime reports its sides.
    resolutionX = isPhone() ? shortSide : longSide;
    resolutionY = isPhone() ? longSide : shortSide;

    // The runtime's private storage on every family: the cache folder the
    // iOS build once used here may be purged by the system, and the
    // preferences and the loyalty token must survive.
    storageDirectory = runtime.storageDirectory();
    if (isAndroid()) {
        // The runtime adds no package prefix to the application id.
        publicDirectory = runtime.documentsDirectory() + "/Android/data/" + runtime.applicationId() + "/files";
    } else {
        publicDirectory = runtime.documentsDirectory() + "/" + runtime.applicationId();
    }
    systemLanguage = runtime.systemLanguage();
    // isDesktop() needs both family and type to be "desktop"; with any other pair the capabilities
    // decide, and the density may be NaN.
    setDpi(isDesktop() ? 132 : densityFromCapabilities(runtime.capabilities()));
}

void Device::setDpi(double dpi)
{
    _dpi = dpi;
    platform::ui::Defaults::setDpi(dpi);
}

bool Device::stageIsTablet(double fullScreenWidth, double fullScreenHeight, double screenDpi)
{
    // Pixels divided by dots per inch give inches: 2048 / 264 is about 7.8, a tablet; 1136 / 326
    // is about 3.5, a phone. With a NaN density the comparison is false, so the answer is phone.
    return std::max(fullScreenWidth, fullScreenHeight) / screenDpi >= 5;
}

double Device::densityFromCapabilities(const std::string& capabilities)
{
    const std::string text = urlDecode(capabilities);
    // The entry may stand anywhere, also first; its value ends at the next "&".
    std::size_t at = std::string::npos;
    // Matching at the start or after "&" keeps a longer key that merely ends in "DP" from being
    // taken. In "A=1&DP=160&B=2" the value starts right after "&DP=" and is cut to "160".
    if (text.rfind("DP=", 0) == 0) {
        at = 3;
    } else if (auto p = text.find("&DP="); p != std::string::npos) {
        at = p + 4;
    }
    if (at == std::string::npos) return NAN;
    std::string_view value(text);
    value = value.substr(at);
    value = trim(value.substr(0, value.find('&')));
    double number = NAN;
    if (value.empty()) return NAN;
    auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The number must fill the whole value: "160dpi" gives NaN, not 160.
    if (ec != std::errc() || ptr != value.data() + value.size()) return NAN;
    return number;
}

} // namespace application::device
