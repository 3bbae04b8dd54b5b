#pragma once

#include "application/core/Boot.h"

#include <memory>

// The app's entry object: the three run-configuration profiles ("DESKTOP",
// "IOS-TABLET", "ANDROID-TABLET"), of which "ANDROID-TABLET" is in effect,
// the start-up picture for the screen, and the screen root.
//
// The endpoints and keys of the "custom" block are build settings
// (kol/BuildSettings.h); they are never logged or shown.
class Main : public application::core::Boot {
public:
    static constexpr const char* FAMILY = "android";
    static constexpr const char* TYPE = "tablet";

    explicit Main(std::shared_ptr<application::core::NativeStage> nativeStage);

    // The profile of one family and device type.
    static platform::Value profile(const char* family, const char* type);
    // "ANDROID-TABLET": family and type upper-cased, joined by "-".
    static std::string profileName(const char* family, const char* type);
};
