/*
 * Fills the run configuration and start-up hooks inherited from Boot. The constructor builds three
 * profiles that differ only in their device block, then selects the one named by FAMILY and TYPE.
 * The start-up picture and the screen root are handed over as factories, so neither is made here.
 */
#include "Main.h"

#include "BackgroundInit.h"
#include "screen/Dispatcher.h"
#include "kol/BuildSettings.h"
#include "update/UpdateCheckers.h"

#include <algorithm>
#include <cctype>

platform::Value Main::profile(const char* family, const char* type)
{
    return platform::Value{
        {"application", {{"background-autoremove-disable", true}}},
        {"configuration",
         {{"debug", false},
          {"custom",
           {{"app-api-url", kol::build::APP_API_URL},
            {"tolvo-api-url", kol::build::TOLVO_API_URL},
            {"crypt-key", kol::build::CRYPT_KEY},
            {"preview-key", kol::build::PREVIEW_KEY}}}}},
        {"device", {{"family", family}, {"type", type}, {"aspect", "landscape"}}},
    };
}

std::string Main::profileName(const char* family, const char* type)
{
    std::string name = std::string(family) + "-" + type;
    // The unsigned char parameter matters: std::toupper is undefined for negative values, which a
    // plain char can hold.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    return name;
}

Main::Main(std::shared_ptr<application::core::NativeStage> nativeStage) : Boot(std::move(nativeStage))
{
    _runConfigProfiles["DESKTOP"] = profile("desktop", "desktop");
    _runConfigProfiles["IOS-TABLET"] = profile("ios", "tablet");
    _runConfigProfiles["ANDROID-TABLET"] = profile("android", "tablet");
    _BACKGROUND = BackgroundInit::getBackground();
    // The map must be filled first, because at() throws std::out_of_range for a missing key. A new
    // FAMILY or TYPE therefore needs its own profile above.
    runConfig = _runConfigProfiles.at(profileName(FAMILY, TYPE));
    // The app object's update chains hold the checkers of the update folder.
    update::UpdateCheckers::install();
    // The app's screen root, with the start-up picture of this screen as its splash.
    ScreenDispatcher = [] { return std::make_shared<screen::Dispatcher>(BackgroundInit::getBackground()); };
}
