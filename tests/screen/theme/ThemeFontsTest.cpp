/*
 * Checks how the theme chooses between its own typefaces and the system font, depending on the
 * language. That language is passed to a theme method, or comes from the app object once a test
 * has called the fixture's appLanguage, or else from the device. A label takes its format when it
 * is made or styled, so the language has to be set before that. The expected formats are written
 * out through the format helper, with sizes and leadings already scaled, or are fetched from the
 * theme by name.
 */
#include "support/screen/ThemeFixture.h"

#include "app/KolApp.h"
#include "application/core/Preferences.h"
#include "application/device/Device.h"
#include "model/build/BuildInstallation.h"
#include "platform/display/FontRegistry.h"
#include "platform/ui/Label.h"

#include <QFontInfo>

using platform::display::TextAlign;
using platform::display::TextFormat;
using platform::ui::TextRendererProperties;
using screen::theme::VelmoTheme;

namespace {

// The theme with an app object whose installed catalogue has a language.
class ThemeFontsTest : public themetest::ThemeFixture {
protected:
    platform::Value runConfig{{"device", {{"family", "desktop"}, {"type", "tablet"}}}};
    // These three are declared in the order of their making. Members are destroyed in reverse, so
    // the app object goes before the preferences and the device it was built with.
    std::unique_ptr<application::device::Device> device;
    std::unique_ptr<application::core::Preferences> preferences;
    // Stays null in a test that does not call appLanguage, and the theme then goes by the device's
    // language.
    std::shared_ptr<app::KolApp> kol;

    void TearDown() override
    {
        // The app object is disposed before the common fixture clears up. Tests that made none
        // skip this step.
        if (kol) kol->dispose();
        ThemeFixture::TearDown();
    }

    // Sets the language that the theme will see. The app object is built at the first call and
    // kept, so later calls in the same test only swap the language in its build data.
    // VelmoTheme::appLanguage is the reading counterpart and takes no argument.
    void appLanguage(const std::string& language)
    {
        if (!kol) {
            device = std::make_unique<application::device::Device>(runConfig, runtime);
            preferences = std::make_unique<application::core::Preferences>(runConfig, *device);
            kol = std::make_shared<app::KolApp>(*device, *preferences, application::core::Version("1.0.0"));
        }
        kol->build()->language = language;
    }

    // The format a label of a style takes on the stage.
    TextRendererProperties styled(const char* styleName)
    {
        // Each call makes a new label, since the style is applied on reaching the stage. The
        // language therefore has to be set before this method is called.
        auto label = std::make_shared<platform::ui::Label>();
        label->setStyleName(styleName);
        show(label);
        return label->textProperties();
    }
};

// Takes every setting as an argument, so a test has to state bold, italic, alignment and leading
// even where they are plain.
TextFormat format(const char* font, int size, std::uint32_t colour, bool bold, bool italic, TextAlign align,
                  double leading)
{
    TextFormat f;
    f.font = font;
    f.size = size;
    f.color = colour;
    f.bold = bold;
    f.italic = italic;
    f.align = align;
    f.leading = leading;
    return f;
}

} // namespace

TEST_F(ThemeFontsTest, OnlyTheExactSystemFontCountsForEveryLanguage)
{
    loadTheme();
    struct Case {
        const char* font;
        const char* language;
        bool supported;
    };
    // For Russian the theme's own constant passes while the plain name "Arial" is refused, so the
    // exact name counts and not the look of the font. The other typefaces go by the language:
    // refused for rus, kor and zho, accepted for deu, fra and eng.
    const Case cases[] = {
        {VelmoTheme::FONT_LINO240, "rus", false}, {VelmoTheme::FONT_LINO240, "deu", true},
        {VelmoTheme::FONT_ARIAL, "rus", true},    {"Arial", "rus", false},
        {VelmoTheme::FONT_LINO630, "kor", false}, {VelmoTheme::FONT_LINO530, "fra", true},
        {VelmoTheme::FONT_LINO530, "zho", false}, {VelmoTheme::FONT_LINO530, "eng", true},
        {VelmoTheme::FONT_LINO240, "", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(theme->supportsFont(c.font, std::string(c.language)), c.supported) << c.font << " / " << c.language;
    int refused = 0;
    // Each refusal adds 1, because true converts to 1. The list holds 44 codes, so a single
    // accepted language would leave the sum at 43.
    for (const char* l :
         {"abk", "ara", "asm", "ava", "ben", "bih", "bod", "cre", "dzo", "fas", "guj", "hin", "hye", "iii", "iku",
          "jpn", "kan", "kas", "kat", "khm", "kor", "kur", "lao", "mal", "mar", "mya", "nep", "ori", "pan", "pli",
          "pus", "rus", "san", "snd", "tam", "tel", "tgk", "tha", "tir", "uig", "urd", "uzb", "yid", "zho"})
        refused += !theme->supportsFont(VelmoTheme::FONT_LINO240, std::string(l));
    EXPECT_EQ(refused, 44);
}

TEST_F(ThemeFontsTest, WithoutAnAppObjectTheDevicesLanguageDecides)
{
    // No app object is made in this test, so the device's two-letter code is what the theme turns
    // into the three-letter "rus".
    runtime.setSystemLanguage("ru");
    loadTheme();
    EXPECT_EQ(VelmoTheme::appLanguage(), "rus");
    // Without a language argument the check uses the app language, which is Russian at this point.
    EXPECT_FALSE(theme->supportsFont(VelmoTheme::FONT_LINO240));
    const TextRendererProperties p = styled("headline-content");
    EXPECT_EQ(p.textFormat, format(VelmoTheme::FONT_ARIAL, 20, 0x525252, true, false, TextAlign::Left, 5));
    EXPECT_FALSE(p.embedFonts);
    EXPECT_TRUE(p.wordWrap);

    // The theme is not loaded again in between, so the language must be read afresh at each call
    // and not be kept from loading.
    runtime.setSystemLanguage("de");
    EXPECT_EQ(VelmoTheme::appLanguage(), "deu");
}

TEST_F(ThemeFontsTest, HeadlineStylesFallBackToTheBoldSystemFontWhereTheTypefaceIsRefused)
{
    loadTheme(1228, 960);
    // 20 x 1.3 = 26 is the headline size. The leading of 5 becomes 6.5 and is rounded up to the 7
    // expected below.
    ASSERT_EQ(theme->scaled(20), 26);
    struct Case {
        const char* language;
        const char* style;
        TextAlign align;
    };
    const Case cases[] = {{"jpn", "headline-content", TextAlign::Left},
                          {"jpn", "headline-content-centered", TextAlign::Center},
                          {"deu", "headline-content", TextAlign::Left},
                          {"deu", "headline-content-centered", TextAlign::Center}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << " " << c.style);
        appLanguage(c.language);
        const TextRendererProperties p = styled(c.style);
        EXPECT_TRUE(p.wordWrap);
        // The replacement is bold although the named headline format is not, so the expected
        // Japanese result is written out and not fetched by name.
        if (std::string(c.language) == "jpn") {
            EXPECT_EQ(p.textFormat, format(VelmoTheme::FONT_ARIAL, 26, 0x525252, true, false, c.align, 7));
            EXPECT_FALSE(p.embedFonts);
        } else {
            EXPECT_EQ(p.textFormat, *theme->getTextFormat(c.style));
            EXPECT_EQ(p.textFormat.font, VelmoTheme::FONT_LINO240);
            EXPECT_TRUE(p.embedFonts);
        }
    }
    // The copy styles are in the system font for every language.
    appLanguage("jpn");
    // Japanese is still refused the headline typeface, but these styles use named formats in the
    // system font, so they come through unchanged.
    EXPECT_EQ(styled("text-content-bold").textFormat, *theme->getTextFormat("arial-bold-darkgray"));
    EXPECT_EQ(styled("text-content-regular-centered").textFormat,
              *theme->getTextFormat("arial-regular-darkgray-centered"));
}

TEST_F(ThemeFontsTest, ANewFormatKeepsItsSettingsAndSwapsOnlyARefusedFont)
{
    loadTheme();
    struct Case {
        const char* language;
        const char* font;
        bool embedded;
    };
    // The same typeface is asked for both times: kor gets the system font instead and fra keeps
    // it. Embedding follows the font in the result, not the one asked for.
    const Case cases[] = {{"kor", VelmoTheme::FONT_ARIAL, false}, {"fra", VelmoTheme::FONT_LINO630, true}};
    for (const Case& c : cases) {
        TextRendererProperties p;
        // Italic is left unset and must come out as false. Bold is passed in here; it is not
        // something the change of font adds.
        theme->applyNewFormatOnProperties(p, true, VelmoTheme::FONT_LINO630, 17, 0x123456, true, std::nullopt,
                                          TextAlign::Right, 4.0, std::string(c.language));
        EXPECT_EQ(p.textFormat, format(c.font, 17, 0x123456, true, false, TextAlign::Right, 4)) << c.language;
        EXPECT_EQ(p.embedFonts, c.embedded) << c.language;
        EXPECT_TRUE(p.wordWrap);
    }
    // Unset settings: neither bold nor italic, left, no leading; the system
    // font is never embedded.
    TextRendererProperties plain;
    // Both flags start out opposite to the expected result, so a method that left them untouched
    // would be caught.
    plain.wordWrap = true;
    plain.embedFonts = true;
    theme->applyNewFormatOnProperties(plain, false, VelmoTheme::FONT_ARIAL, 11, 0xFF0000);
    EXPECT_EQ(plain.textFormat, format(VelmoTheme::FONT_ARIAL, 11, 0xFF0000, false, false, TextAlign::Left, 0));
    EXPECT_FALSE(plain.embedFonts);
    EXPECT_FALSE(plain.wordWrap);
}

TEST_F(ThemeFontsTest, ARefusedNamedFormatAnswersFalseAndChangesNothing)
{
    loadTheme();
    TextRendererProperties before;
    // These values differ from those of the formats tried below, and word wrap is off while the
    // call asks for it. Even a partly applied format would therefore show in the comparison.
    before.textFormat = format("_serif", 9, 0x010203, false, true, TextAlign::Center, 1);
    before.wordWrap = false;
    before.embedFonts = true;
    struct Case {
        std::optional<std::string> name;
        std::optional<std::string> language;
        bool accepted;
    };
    // A refusal has three causes here: no name, an unknown name, or a font that is refused for the
    // language. Unlike applyNewFormatOnProperties, this method does not swap the font; it answers
    // false and leaves the next step to the caller.
    const Case cases[] = {
        {std::nullopt, std::string("deu"), false},
        {std::string("no-such-format"), std::string("deu"), false},
        {std::string("headline-content"), std::string("kor"), false},
        {std::string("popup-title"), std::string("jpn"), false},
        {std::string("headline-content"), std::string("fra"), true},
        {std::string("arial-bold-gray"), std::string("jpn"), true},
    };
    for (const Case& c : cases) {
        // Each row starts from a fresh copy, so an accepted format cannot carry over into the next
        // case.
        TextRendererProperties p = before;
        EXPECT_EQ(theme->applyNamedFormatOnProperties(p, true, c.name, c.language), c.accepted)
            << c.name.value_or("(none)");
        if (!c.accepted) {
            EXPECT_EQ(p, before);
            continue;
        }
        EXPECT_EQ(p.textFormat, *theme->getTextFormat(*c.name));
        // The flag depends on the font alone: "headline-content" is embedded, "arial-bold-gray" is
        // not.
        EXPECT_EQ(p.embedFonts, p.textFormat.font != VelmoTheme::FONT_ARIAL);
        EXPECT_TRUE(p.wordWrap);
    }
}

TEST_F(ThemeFontsTest, ThePopupTitleIsTheThinTypefaceOrTheBoldSystemFont)
{
    loadTheme();
    // The getter sets up the label itself, so the language must be chosen before each getter call
    // and the labels need no show.
    appLanguage("ara");
    auto arabic = theme->getLabelPopupTitle();
    EXPECT_EQ(arabic->textProperties().textFormat,
              format(VelmoTheme::FONT_ARIAL, 20, 0xFFFFFF, true, false, TextAlign::Center, 0));
    EXPECT_TRUE(arabic->textProperties().wordWrap);
    appLanguage("ita");
    auto italian = theme->getLabelPopupTitle();
    EXPECT_EQ(italian->textProperties().textFormat, *theme->getTextFormat("popup-title"));
    EXPECT_TRUE(italian->textProperties().embedFonts);
}

TEST_F(ThemeFontsTest, TheNamedFormatsKeepTheScaleOfTheirMaking)
{
    loadTheme(2000, 1228);
    // 13 x 1.6 = 20.8 is rounded to 21. In the same way a size of 20 becomes 32 and a leading of 5
    // becomes 8.
    ASSERT_EQ(theme->scaled(13), 21);
    struct Case {
        const char* name;
        TextFormat want;
    };
    const Case cases[] = {
        {"arial-regular-darkgray", format(VelmoTheme::FONT_ARIAL, 21, 0x797979, false, false, TextAlign::Left, 8)},
        {"arial-bold-italic-gray", format(VelmoTheme::FONT_ARIAL, 21, 0xB4B4B4, true, true, TextAlign::Left, 0)},
        {"arial-bold-darkgray-centered",
         format(VelmoTheme::FONT_ARIAL, 21, 0x797979, true, false, TextAlign::Center, 8)},
        {"arial-italic-red-centered", format(VelmoTheme::FONT_ARIAL, 21, 0xE13024, false, true, TextAlign::Center, 0)},
        {"headline-content-centered",
         format(VelmoTheme::FONT_LINO240, 32, 0x525252, false, false, TextAlign::Center, 8)},
        {"popup-title", format(VelmoTheme::FONT_LINO240, 32, 0xFFFFFF, false, false, TextAlign::Center, 0)},
        {"context-menu-button-back", format(VelmoTheme::FONT_ARIAL, 21, 0x333333, true, false, TextAlign::Left, 0)},
        {"arial-blue-bold", format(VelmoTheme::FONT_ARIAL, 21, 0x4E627E, true, false, TextAlign::Left, 0)},
    };
    // The scale changes only after the formats were made. If they were worked out again on
    // reading, 21 and 32 would now be 13 and 20.
    theme->setScale(1.0);
    for (const Case& c : cases) {
        // An unknown name has to stop the test here, before the pointer is followed.
        ASSERT_NE(theme->getTextFormat(c.name), nullptr) << c.name;
        EXPECT_EQ(*theme->getTextFormat(c.name), c.want) << c.name;
    }
}

TEST_F(ThemeFontsTest, TheFourTypefacesAreRegisteredAndTheSystemFontIsNeverAnEmbeddedOne)
{
    // No theme is loaded in this test. The fonts are registered directly, and the checks below
    // mean nothing if that fails.
    ASSERT_TRUE(screen::theme::registerThemeFonts());
    auto& fonts = platform::display::FontRegistry::instance();
    for (const char* name :
         {VelmoTheme::FONT_LINO240, VelmoTheme::FONT_LINO530, VelmoTheme::FONT_LINO630, VelmoTheme::FONT_MONOSPACED}) {
        EXPECT_TRUE(fonts.isRegistered(name)) << name;
        // value(0) gives an empty string for an empty list, so a name without a family fails the
        // check instead of reading past the end.
        EXPECT_TRUE(fonts.families(name).value(0).startsWith("DejaVu")) << name;
    }
    // QFontInfo describes the font that was actually matched, while a QFont repeats what was asked
    // for. The weights checked here are thus those of the faces found.
    EXPECT_LT(QFontInfo(fonts.font(VelmoTheme::FONT_LINO240, 20, false, false, false)).weight(), QFont::Normal);
    EXPECT_GE(QFontInfo(fonts.font(VelmoTheme::FONT_LINO630, 20, false, false, false)).weight(), QFont::Bold);
    EXPECT_TRUE(QFontInfo(fonts.font(VelmoTheme::FONT_MONOSPACED, 20, false, false, false)).fixedPitch());
    // supportsFont tells these two names apart, but as fonts both must resolve to the same family.
    // The test therefore needs Liberation Sans to be available.
    for (const char* system : {VelmoTheme::FONT_ARIAL, "Arial"})
        EXPECT_EQ(QFontInfo(fonts.font(system, 20, false, false, false)).family(), "Liberation Sans") << system;
}
