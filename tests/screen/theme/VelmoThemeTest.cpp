/*
 * Checks how a VelmoTheme derives its figures from the stage, loads its pictures asynchronously,
 * hands out textures and controls, and withdraws them on disposal. Stage size and picture folders
 * are set before the theme is made, because its figures are fixed at creation and loading follows
 * from it; most checks then run the event loop until the complete event arrives. A living theme is
 * also the process-wide source of scale and styles, and a second cannot be created beside it, so a
 * test that needs a fresh one disposes the old one first.
 */
#include "support/screen/ThemeFixture.h"

#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/TextField.h"
#include "platform/display/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextInput.h"
#include "screen/theme/ThemeTextureNames.h"

#include <QtGlobal>

#include <cmath>
#include <mutex>
#include <vector>

using screen::theme::ThemeTexture;
using screen::theme::VelmoTheme;

namespace {

class VelmoThemeTest : public themetest::ThemeFixture {};

struct MetricsCase {
    double width, height;
    double scale;
    const char* definition;
    // Scale at which the definition's own pictures are drawn. The "hd" pictures are twice as
    // large, so 2048 x 1536 has scale 2.0 but draws them at 1.0.
    double definitionScale;
};

// Compared in tenths, the unit the figures are computed in.
long long tenths(double v)
{
    return std::llround(v * 10);
}

} // namespace

TEST(VelmoThemeMetricsTest, ScaleDefinitionAndDrawingScaleFollowTheShorterSide)
{
    // The figures fit the shorter side divided by 768 and rounded to tenths, in either
    // orientation: 1113 gives 1.449, so 1.4 and "sd", while 1114 gives 1.4505, so 1.5 and "hd".
    // For "hd" the drawing scale fits the unrounded value halved: 1114 / 1536 is 0.725, so 0.7,
    // whereas halving the rounded 1.5 would give 0.8.
    const MetricsCase cases[] = {
        {1024, 600, 0.8, "sd", 0.8},  {1024, 768, 1.0, "sd", 1.0},  {1280, 800, 1.0, "sd", 1.0},
        {1280, 960, 1.3, "sd", 1.3},  {1920, 1080, 1.4, "sd", 1.4}, {1113, 1900, 1.4, "sd", 1.4},
        {1980, 1114, 1.5, "hd", 0.7}, {2048, 1152, 1.5, "hd", 0.8}, {1920, 1200, 1.6, "hd", 0.8},
        {2048, 1536, 2.0, "hd", 1.0}, {2560, 1600, 2.1, "hd", 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        const auto m = VelmoTheme::metricsFor(c.width, c.height);
        EXPECT_EQ(tenths(m.scale), tenths(c.scale));
        EXPECT_EQ(m.definition, c.definition);
        EXPECT_EQ(tenths(m.definitionScale), tenths(c.definitionScale));
    }
}

TEST_F(VelmoThemeTest, ComputesItsFiguresFromTheStageItIsMadeOn)
{
    useStage(1980, 1114);
    theme = VelmoTheme::create(*stage);
    EXPECT_EQ(tenths(theme->scale()), 15);
    EXPECT_EQ(theme->definition(), "hd");
    EXPECT_EQ(tenths(theme->definitionScale()), 7);
    // A later change of the stage is not followed.
    stage->setSize(1024, 768);
    // Following the stage would give 1.0 here, since the shorter side is now 768.
    EXPECT_EQ(tenths(theme->scale()), 15);
}

TEST_F(VelmoThemeTest, LoadingReportsProgressBelowOneThenOneCompleteWithoutData)
{
    useStage(1024, 768);
    theme = VelmoTheme::create(*stage);
    std::vector<double> ratios;
    int completes = 0;
    bool completeHadData = false;
    theme->addEventListener(VelmoTheme::EVENT_PROGRESS,
                            platform::makeListener([&](platform::Event& e) { ratios.push_back(*e.dataAs<double>()); }));
    theme->addEventListener(VelmoTheme::EVENT_COMPLETE, platform::makeListener([&](platform::Event& e) {
                                ++completes;
                                completeHadData = e.data().has_value();
                            }));
    // Nothing is prepared while the folders load.
    EXPECT_EQ(theme->getTexture("button-blue"), nullptr);
    ASSERT_TRUE(testsupport::pumpUntil([&] { return completes > 0; }));
    // Another round of events gives a wrongly repeated complete event time to arrive before the
    // count is checked.
    testsupport::pumpPending();

    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(completeHadData);
    ASSERT_FALSE(ratios.empty());
    for (double r : ratios) {
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 1.0);
    }
    // Equal neighbours pass, so a repeated ratio is allowed but a step back is not.
    EXPECT_TRUE(std::is_sorted(ratios.begin(), ratios.end()));
}

// Adding a complete listener to a loaded theme dispatches the event again to everybody registered,
// not just to the newcomer. Handlers therefore have to bear being called more than once.
TEST_F(VelmoThemeTest, ALateCompleteListenerIsAnsweredAtOnceAndEarlierOnesHearItAgain)
{
    loadTheme();
    int early = 0, late = 0;
    auto earlyListener = platform::makeListener([&](platform::Event&) { ++early; });
    theme->addEventListener(VelmoTheme::EVENT_COMPLETE, earlyListener);
    EXPECT_EQ(early, 1);
    theme->addEventListener(VelmoTheme::EVENT_COMPLETE, platform::makeListener([&](platform::Event&) { ++late; }));
    EXPECT_EQ(late, 1);
    EXPECT_EQ(early, 2);
    // A removed listener hears nothing more.
    theme->removeEventListener(VelmoTheme::EVENT_COMPLETE, earlyListener);
    theme->addEventListener(VelmoTheme::EVENT_COMPLETE, platform::makeListener([](platform::Event&) {}));
    EXPECT_EQ(early, 2);
    EXPECT_EQ(late, 2);
}

TEST_F(VelmoThemeTest, PreparesEveryNameWithItsRegionsInBothDefinitions)
{
    for (const bool hd : {false, true}) {
        SCOPED_TRACE(hd ? "hd" : "sd");
        if (theme) theme->dispose();
        loadTheme(hd ? 2048 : 1024, hd ? 1536 : 768);
        // The name tables hold nine-slice centres in "sd" pixels; the "hd" pictures are twice the
        // size, so the centres have to double with them.
        const double f = hd ? 2 : 1;
        for (const auto name : screen::theme::names::PLAIN) {
            const ThemeTexture* t = theme->getTexture(std::string(name));
            ASSERT_NE(t, nullptr) << name;
            EXPECT_EQ(t->kind, ThemeTexture::Kind::Plain);
        }
        for (const auto& n : screen::theme::names::NINE_SLICE) {
            const ThemeTexture* t = theme->getTexture(std::string(n.name));
            ASSERT_NE(t, nullptr) << n.name;
            EXPECT_EQ(t->kind, ThemeTexture::Kind::NineSlice);
            EXPECT_EQ(t->centre, QRectF(n.x * f, n.y * f, n.width * f, n.height * f)) << n.name;
        }
        for (const auto& n : screen::theme::names::THREE_SLICE) {
            const ThemeTexture* t = theme->getTexture(std::string(n.name));
            ASSERT_NE(t, nullptr) << n.name;
            EXPECT_EQ(t->kind, ThemeTexture::Kind::ThreeSlice);
        }
        // The figures as they stand for the two definitions.
        const ThemeTexture* blue = theme->getTexture("button-blue");
        EXPECT_EQ(blue->centre, hd ? QRectF(12, 8, 72, 72) : QRectF(6, 4, 36, 36));
        const ThemeTexture* gradient = theme->getTexture("gradient-gray");
        // These are not multiplied by f: they stay 1 and 2 in both definitions, unlike
        // button-back, which goes from 11 and 12 to 22 and 24.
        EXPECT_EQ(gradient->firstRegion, 1);
        EXPECT_EQ(gradient->middleRegion, 2);
        const ThemeTexture* back = theme->getTexture("button-back");
        EXPECT_EQ(back->firstRegion, 11 * f);
        EXPECT_EQ(back->middleRegion, 12 * f);
        EXPECT_EQ(theme->getTexture("vertical-scroll-bar-thumb")->direction,
                  platform::display::SliceDirection::Vertical);
        // Images come at their pixel size, twice as large in "hd".
        EXPECT_EQ(blue->texture->width(), 48 * f);
    }
}

TEST_F(VelmoThemeTest, AssetsAnswerEveryStoredTextureButOnlyPreparedNamesAreTextures)
{
    loadTheme();
    // The two lookups differ: getAsset finds a picture by its stored name, while getTexture needs
    // the name to have been prepared with a kind and regions. Null from getTexture therefore does
    // not mean that the picture is absent.
    for (const char* name : {"keyboard-background", "num-7-skin", "char-HYPHEN-skin-down", "btn-OK-skin-disabled"}) {
        EXPECT_NE(theme->getAsset(name), nullptr) << name;
        EXPECT_EQ(theme->getTexture(name), nullptr) << name;
    }
    EXPECT_NE(theme->getAsset("button-blue"), nullptr);
    EXPECT_EQ(theme->getAsset("no-such-picture"), nullptr);
    EXPECT_EQ(theme->getTexture("no-such-picture"), nullptr);
    EXPECT_NE(theme->getTextFormat("popup-title"), nullptr);
    EXPECT_EQ(theme->getTextFormat("no-such-format"), nullptr);
}

TEST_F(VelmoThemeTest, LoaderAnimationShowsTheLoaderFramesInNameOrderIgnoringCase)
{
    // The folders must be filled and installed before loadTheme reads them. The names mix case and
    // folders because plain character order would put loader_C before loader_b, and frames from
    // "fixed" have to be merged with those from "sd".
    themetest::FixtureFolders folders;
    folders.picture("sd", "loader_b", 8, 8, 0xFF0000FF);
    folders.picture("sd", "loader_A", 8, 8, 0xFF00FF00);
    folders.picture("fixed", "loader_C", 8, 8, 0xFFFF0000);
    // No underscore follows "loader", so this one must not become a fourth frame.
    folders.picture("sd", "loaderless", 8, 8);
    runtime.setInstallDirectory(folders.root());
    loadTheme();

    auto clip = theme->getLoaderAnimation();
    ASSERT_EQ(clip->numFrames(), 3);
    EXPECT_FALSE(clip->touchable());
    EXPECT_TRUE(clip->loop());
    EXPECT_EQ(clip->fps(), 12);
    EXPECT_EQ(clip->texture(), theme->getAsset("loader_A"));
    // Only on the stage does time move it on: 1/12 s a frame.
    clock.advance(1000);
    EXPECT_EQ(clip->currentFrame(), 0);
    root->addChild(clip);
    // At 12 frames a second, six steps must end between 1/12 and 2/12 s, showing the second
    // picture; five more must pass 2/12 s and show the third.
    for (int i = 0; i < 6; ++i) frame();
    EXPECT_EQ(clip->texture(), theme->getAsset("loader_b"));
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(clip->texture(), theme->getAsset("loader_C"));
    // Each call makes a new animation over the theme's own frames.
    auto other = theme->getLoaderAnimation();
    EXPECT_NE(other, clip);
    EXPECT_EQ(other->texture(), theme->getAsset("loader_A"));
    clip->removeFromParent(true);
    // Removing one clip must leave the shared frames intact, because the other clip still shows
    // them and later calls build on them.
    EXPECT_FALSE(theme->getAsset("loader_A")->image().isNull());
}

TEST_F(VelmoThemeTest, MissingAndUndecodablePicturesStillCompleteAndAreNotedOnceEach)
{
    themetest::FixtureFolders folders;
    folders.picture("sd", "button-blue", 48, 48);
    folders.picture("sd", "logo", 200, 60);
    // Two kinds of damage: text under a picture's name, and next a bare PNG signature with no
    // image behind it.
    folders.bytes("sd", "icon-close.png", "this is no picture");
    folders.bytes("sd", "textinput-white.png", QByteArray("\x89PNG\r\n\x1a\n", 8));
    runtime.setInstallDirectory(folders.root());

    // Static because a lambda converted to Qt's plain function pointer cannot capture locals. The
    // mutex is there because messages may come from other threads, and the list is cleared since
    // it outlives a single run of the test.
    static std::mutex m;
    static std::vector<std::string> notes;
    notes.clear();
    const auto previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
        std::lock_guard<std::mutex> lock(m);
        notes.push_back(text.toStdString());
    });
    loadTheme();
    auto logo = theme->getLogo();
    auto close = theme->getIconClose();
    auto input = theme->getTextInput();
    auto button = theme->getButtonRed();
    // The same missing picture is asked for twice so that the count below can prove one note, not
    // one per request.
    auto second = theme->getButtonRed();
    show(button);
    show(second);
    qInstallMessageHandler(previous);

    EXPECT_TRUE(theme->isInitialized());
    EXPECT_NE(theme->getTexture("button-blue"), nullptr);
    EXPECT_EQ(theme->getTexture("icon-close"), nullptr);
    EXPECT_EQ(theme->getTexture("textinput-white"), nullptr);
    EXPECT_EQ(theme->getTexture("button-red"), nullptr);
    // The controls are made without the missing pictures.
    EXPECT_EQ(logo->width(), 200);
    EXPECT_EQ(close->texture(), nullptr);
    EXPECT_EQ(input->backgroundSkin(), nullptr);
    EXPECT_EQ(button->skinFor(platform::ui::ButtonState::Up), nullptr);
    EXPECT_EQ(button->minWidth(), 48);
#ifndef NDEBUG
    auto count = [](const std::string& name) {
        int n = 0;
        // Each exact match adds 1 through the bool. An undecodable picture is expected under the
        // same text as an absent one.
        for (const auto& note : notes) n += note == "Theme picture missing: " + name;
        return n;
    };
    EXPECT_EQ(count("icon-close"), 1);
    EXPECT_EQ(count("button-red"), 1);
    EXPECT_EQ(count("textinput-white"), 1);
    EXPECT_EQ(count("button-blue"), 0);
#endif
}

TEST_F(VelmoThemeTest, AnEmptyScaleFolderAndAMissingFolderStillComplete)
{
    themetest::FixtureFolders folders;
    folders.picture("sd", "button-blue", 48, 48);
    // With this whole folder gone, loading still has to reach its complete event and keep what the
    // other folder gave.
    QDir(folders.path("fixed")).removeRecursively();
    runtime.setInstallDirectory(folders.root());
    loadTheme();
    EXPECT_NE(theme->getTexture("button-blue"), nullptr);
}

TEST_F(VelmoThemeTest, WhileItLivesItIsTheModelsThemeScaleAndTheScreensScaleSource)
{
    useStage(2048, 1536);
    theme = VelmoTheme::create(*stage);
    // The cast yields the address of the theme's base part, so equality means the very same object
    // rather than one with equal figures.
    EXPECT_EQ(&model::base::ThemeScale::current(), static_cast<const model::base::ThemeScale*>(theme.get()));
    EXPECT_EQ(model::base::ThemeScale::current().definition(), "hd");
    EXPECT_EQ(tenths(std::make_shared<application::screen::Screen>()->scale()), 20);
    theme->setScale(1.6);
    EXPECT_EQ(tenths(model::base::ThemeScale::current().scale()), 16);
    EXPECT_EQ(tenths(std::make_shared<application::screen::Screen>()->scale()), 16);

    theme->dispose();
    EXPECT_EQ(VelmoTheme::current(), nullptr);
    // The stage is still 2048 x 1536, so these are fallback figures, not recomputed ones.
    EXPECT_EQ(model::base::ThemeScale::current().scale(), 1.0);
    EXPECT_EQ(model::base::ThemeScale::current().definition(), "sd");
    EXPECT_EQ(std::make_shared<application::screen::Screen>()->scale(), 1.0);
}

TEST_F(VelmoThemeTest, AfterDisposeTheNextInstanceComputesAndLoadsAgain)
{
    loadTheme(1024, 768);
    // Holding on to the first theme shows that dispose itself empties it, and keeps its address in
    // use so that the comparison with the next instance cannot match by chance.
    auto first = theme;
    first->dispose();
    EXPECT_EQ(first->getTexture("button-blue"), nullptr);
    EXPECT_EQ(first->getTextFormat("popup-title"), nullptr);
    EXPECT_EQ(first->getAsset("button-blue"), nullptr);
    EXPECT_FALSE(platform::ui::StyleProvider::global().hasStyle<platform::ui::Button>("button-blue"));

    useStage(2048, 1536);
    theme = VelmoTheme::instance(*stage);
    EXPECT_NE(theme, first);
    EXPECT_EQ(VelmoTheme::instance(*stage), theme);
    EXPECT_EQ(theme->definition(), "hd");
    int completes = 0;
    theme->addEventListener(VelmoTheme::EVENT_COMPLETE, platform::makeListener([&](platform::Event&) { ++completes; }));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return completes > 0; }));
    EXPECT_EQ(theme->getTexture("button-blue")->texture->pixelWidth(), 96);
    EXPECT_TRUE(platform::ui::StyleProvider::global().hasStyle<platform::ui::Button>("button-blue"));
}

TEST_F(VelmoThemeTest, ARefusedSecondConstructionChangesNothing)
{
    loadTheme(1024, 768);
    // What the living theme set, changed a little to see that it stays.
    theme->setScale(1.2);
    auto marker = [] { return std::make_shared<platform::display::TextField>(); };
    platform::ui::Defaults::setTextRendererFactory(marker);
    platform::ui::Defaults::setCalloutStagePadding(3);
    auto& styles = platform::ui::StyleProvider::global();
    styles.setStyle<platform::ui::Label>("probe", [](platform::ui::Label&) {});

    platform::display::Stage other(2048, 1536);
    try {
        VelmoTheme::create(other);
        FAIL() << "a second theme was made";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Instance already exists");
    }
    // A refused construction must leave global state as it was, or the living theme would lose its
    // scale, styles or defaults to an object that never came to be.
    EXPECT_EQ(VelmoTheme::current(), theme);
    EXPECT_EQ(&model::base::ThemeScale::current(), static_cast<const model::base::ThemeScale*>(theme.get()));
    EXPECT_EQ(tenths(std::make_shared<application::screen::Screen>()->scale()), 12);
    EXPECT_EQ(platform::ui::Defaults::calloutStagePadding(), 3);
    EXPECT_TRUE(styles.hasStyle<platform::ui::Label>("probe"));
    EXPECT_TRUE(styles.hasStyle<platform::ui::Button>("button-blue"));
    EXPECT_NE(theme->getTexture("button-blue"), nullptr);
}
