/*
 * Checks how a device description is derived from a configuration block and the runtime's screen,
 * capabilities, language and folders. The family and type from the block drive the predicates, the
 * order of the screen sides, the density and the public folder. Constructing a device also sets
 * the density shared by the user-interface controls, so the fixture has to reset that state after
 * each test.
 */
#include "application/device/Device.h"
#include "platform/ui/Defaults.h"
#include "support/FakeRuntime.h"

#include <gtest/gtest.h>

#include <cmath>

using application::device::Device;
using platform::Value;

namespace {

Value deviceBlock(const char* family, const char* type)
{
    return Value{{"device", {{"family", family}, {"type", type}}}};
}

class DeviceTest : public testing::Test {
protected:
    DeviceTest()
    {
        runtime.setResolution(1280, 800);
        runtime.setApplication("com.example.cat", "1.0.0");
        runtime.setSystemLanguage("de");
    }
    // The shared control density outlives a device, so without this reset one test's value would
    // leak into the next. The body runs before the runtime member is destroyed.
    ~DeviceTest() override { platform::ui::Defaults::reset(); }
    testsupport::FakeRuntime runtime;
};

} // namespace

TEST_F(DeviceTest, NoDeviceBlockIsADesktop)
{
    runtime.setCapabilities("OS=Test&DP=264");
    // No runtime is passed here, yet the expected values are those the fixture gave its fake one.
    Device d(Value::object());
    EXPECT_EQ(d.family, "desktop");
    EXPECT_EQ(d.type, "desktop");
    EXPECT_TRUE(d.isDesktop());
    EXPECT_FALSE(d.isMobile());
    // The DP=264 entry is ignored for a plain desktop, which gets the fixed 132.
    EXPECT_EQ(d.dpi(), 132);
    EXPECT_EQ(d.resolutionX, 1280u);
    EXPECT_EQ(d.resolutionY, 800u);
    EXPECT_EQ(d.fallbackLanguage, "en");
    EXPECT_EQ(d.systemLanguage, "de");
    EXPECT_EQ(d.storageDirectory, runtime.storageDirectory());
    EXPECT_EQ(d.publicDirectory, runtime.documentsDirectory() + "/com.example.cat");
}

TEST_F(DeviceTest, Predicates)
{
    struct Case {
        const char* family;
        const char* type;
        bool ios, iphone, ipad, android, androidPhone, androidTablet, phone, tablet, desktop, mobile;
    };
    // Mobile follows the family, while phone and tablet follow the type. So desktop/tablet is a
    // tablet but neither desktop nor mobile, and ios/desktop is mobile but neither phone nor
    // tablet.
    const Case cases[] = {
        {"desktop", "desktop", 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
        {"desktop", "tablet", 0, 0, 0, 0, 0, 0, 0, 1, 0, 0},
        {"android", "phone", 0, 0, 0, 1, 1, 0, 1, 0, 0, 1},
        {"android", "tablet", 0, 0, 0, 1, 0, 1, 0, 1, 0, 1},
        {"ios", "phone", 1, 1, 0, 0, 0, 0, 1, 0, 0, 1},
        {"ios", "tablet", 1, 0, 1, 0, 0, 0, 0, 1, 0, 1},
        {"ios", "desktop", 1, 0, 0, 0, 0, 0, 0, 0, 0, 1},
    };
    for (const auto& c : cases) {
        Device d(deviceBlock(c.family, c.type), runtime);
        SCOPED_TRACE(std::string(c.family) + "/" + c.type);
        EXPECT_EQ(d.isIOS(), c.ios);
        EXPECT_EQ(d.isIPhone(), c.iphone);
        EXPECT_EQ(d.isIPad(), c.ipad);
        EXPECT_EQ(d.isAndroid(), c.android);
        EXPECT_EQ(d.isAndroidPhone(), c.androidPhone);
        EXPECT_EQ(d.isAndroidTablet(), c.androidTablet);
        EXPECT_EQ(d.isPhone(), c.phone);
        EXPECT_EQ(d.isTablet(), c.tablet);
        EXPECT_EQ(d.isDesktop(), c.desktop);
        EXPECT_EQ(d.isMobile(), c.mobile);
    }
}

TEST_F(DeviceTest, PhonesPutTheShortSideFirst)
{
    Device phone(deviceBlock("android", "phone"), runtime);
    EXPECT_EQ(phone.resolutionX, 800u);
    EXPECT_EQ(phone.resolutionY, 1280u);
    // Turned to portrait so that the tablet has something to swap: 800x1280 must come out as
    // 1280x800. The phone above swapped the other way.
    runtime.setResolution(800, 1280);
    Device tablet(deviceBlock("android", "tablet"), runtime);
    EXPECT_EQ(tablet.resolutionX, 1280u);
    EXPECT_EQ(tablet.resolutionY, 800u);
}

TEST_F(DeviceTest, DensityComesFromTheCapabilitiesOffTheDesktop)
{
    // The desktop family alone does not fix the density: with type "tablet" the DP entry is used.
    runtime.setCapabilities("OS=Linux%2064&R=1280x800&DP=264");
    EXPECT_EQ(Device(deviceBlock("desktop", "tablet"), runtime).dpi(), 264);
    runtime.setCapabilities("OS=Linux&R=1280x800");
    EXPECT_TRUE(std::isnan(Device(deviceBlock("android", "tablet"), runtime).dpi()));

    struct Case {
        const char* text;
        double dpi; // NaN: none
    };
    // The whole key must match, or "XDP=200" would wrongly yield 200. A missing or unreadable
    // number gives NaN, not zero.
    const Case cases[] = {
        {"A=1&DP=264", 264},
        {"A=1&DP=160&B=2", 160}, // not last: the value ends at the next "&"
        {"DP=320&A=1", 320},
        {"A=1&DP%3D240", 240}, // URL-encoded
        {"A=1&DP=", NAN},
        {"A=1&DP=x", NAN},
        {"A=1&XDP=200", NAN},
        {"", NAN},
    };
    for (const auto& c : cases) {
        const double got = Device::densityFromCapabilities(c.text);
        // NaN is unequal even to itself, so an equality check could not pass for these rows.
        if (std::isnan(c.dpi)) {
            EXPECT_TRUE(std::isnan(got)) << c.text << " gave " << got;
        } else {
            EXPECT_EQ(got, c.dpi) << c.text;
        }
    }
}

TEST_F(DeviceTest, TheDensityIsTheControlsDensityToo)
{
    // Differs from 264, 132 and 200, so the last check can tell the runtime's density from a
    // leftover one.
    runtime.setDpi(100);
    runtime.setCapabilities("OS=Test&DP=264");
    Device tablet(deviceBlock("android", "tablet"), runtime);
    EXPECT_EQ(platform::ui::Defaults::dpi(), 264);
    // The latest device wins: building this one replaces the tablet's 264 with 132.
    Device desktop(Value::object(), runtime);
    EXPECT_EQ(platform::ui::Defaults::dpi(), 132);
    desktop.setDpi(200);
    EXPECT_EQ(platform::ui::Defaults::dpi(), 200);
    // Without a density of its own the controls go by the runtime's.
    runtime.setCapabilities("OS=Test");
    // A device with no known density must also clear the 200 set before it, or the controls would
    // keep a stale value.
    Device unknown(deviceBlock("android", "tablet"), runtime);
    EXPECT_TRUE(std::isnan(unknown.dpi()));
    EXPECT_EQ(platform::ui::Defaults::dpi(), 100);
}

TEST_F(DeviceTest, FoldersByFamily)
{
    Device android(deviceBlock("android", "tablet"), runtime);
    EXPECT_EQ(android.publicDirectory, runtime.documentsDirectory() + "/Android/data/com.example.cat/files");
    EXPECT_EQ(android.storageDirectory, runtime.storageDirectory());
    // Never the cache folder, which the system may purge.
    Device ios(deviceBlock("ios", "tablet"), runtime);
    EXPECT_EQ(ios.storageDirectory, runtime.storageDirectory());
    EXPECT_EQ(ios.publicDirectory, runtime.documentsDirectory() + "/com.example.cat");
}

TEST_F(DeviceTest, FallbackLanguageAndStageSize)
{
    Device d(Value{{"device", {{"fallbackLanguage", "fr"}}}}, runtime);
    EXPECT_EQ(d.fallbackLanguage, "fr");
    // The limit is inclusive: 1280 / 256 is exactly 5, while 1279 / 256 is about 4.996. The
    // diagonal is not what counts, as 1279x800 would measure about 5.9 inches.
    EXPECT_TRUE(Device::stageIsTablet(1280, 800, 256));  // 5 inches
    EXPECT_FALSE(Device::stageIsTablet(1279, 800, 256));
    EXPECT_TRUE(Device::stageIsPhone(800, 1279, 256));
}
