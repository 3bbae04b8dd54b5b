#pragma once

#include "platform/core/Value.h"
#include "platform/runtime/Runtime.h"

#include <cstdint>
#include <string>

namespace application::device {

// Platform family and device type (from the run configuration's "device"
// block only), screen size and density, storage folders and system language.
// Everything is read once, at construction.
class Device {
public:
    static constexpr const char* FAMILY_DESKTOP = "desktop";
    static constexpr const char* FAMILY_ANDROID = "android";
    static constexpr const char* FAMILY_IOS = "ios";
    static constexpr const char* TYPE_DESKTOP = "desktop";
    static constexpr const char* TYPE_TABLET = "tablet";
    static constexpr const char* TYPE_PHONE = "phone";

    explicit Device(const platform::Value& runConfig, const platform::Runtime& runtime = platform::Runtime::current());

    bool isIOS() const { return family == FAMILY_IOS; }
    bool isIPhone() const { return type == TYPE_PHONE && isIOS(); }
    bool isIPad() const { return type == TYPE_TABLET && isIOS(); }
    bool isAndroid() const { return family == FAMILY_ANDROID; }
    bool isAndroidPhone() const { return type == TYPE_PHONE && isAndroid(); }
    bool isAndroidTablet() const { return type == TYPE_TABLET && isAndroid(); }
    bool isPhone() const { return type == TYPE_PHONE; }
    bool isTablet() const { return type == TYPE_TABLET; }
    bool isDesktop() const { return type == TYPE_DESKTOP && family == FAMILY_DESKTOP; }
    bool isMobile() const { return isIOS() || isAndroid(); }

    // Dots per inch: 132 on the desktop, else the density in the runtime's
    // capabilities (NaN when it gives none).
    double dpi() const { return _dpi; }
    // Also the density the UI controls measure their distances with (a
    // density that is not a number leaves them on the runtime's).
    void setDpi(double dpi);

    // Whether the longer side of a full screen of that size is at least 5 inches.
    static bool stageIsTablet(double fullScreenWidth, double fullScreenHeight, double screenDpi);
    static bool stageIsPhone(double fullScreenWidth, double fullScreenHeight, double screenDpi)
    {
        return !stageIsTablet(fullScreenWidth, fullScreenHeight, screenDpi);
    }

    // The density in a capabilities text ("key=value" pairs joined by "&",
    // URL-encoded): the value under "DP", NaN when there is none or it is no number.
    static double densityFromCapabilities(const std::string& capabilities);

    std::string family = FAMILY_DESKTOP;
    std::string type = TYPE_DESKTOP;
    // The longer and the shorter screen side; the other way round on phones.
    std::uint32_t resolutionX = 0;
    std::uint32_t resolutionY = 0;
    // The private storage folder (preferences, loyalty token); never one the
    // system may purge.
    std::string storageDirectory;
    // The public folder: on Android the app's external files folder, else a
    // folder named after the application id in the documents directory.
    std::string publicDirectory;
    std::string systemLanguage;
    std::string fallbackLanguage = "en";

private:
    double _dpi = 132;
};

} // namespace application::device
