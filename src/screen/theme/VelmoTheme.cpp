/*
 * Builds the single living theme and carries it from stage size to usable skins and text formats.
 * create() stores the instance and runs _initialize(), which publishes the scale, fills the
 * formats, defaults and styles, and then queues the picture folders. The load reports to
 * _onProgress(), which at a ratio of 1 turns the loaded textures into the table behind
 * getTexture() and sends "complete". Formats can therefore be looked up earlier than prepared
 * textures. dispose() takes all of this down again and frees the slot, so that a new theme can be
 * made.
 */
#include "screen/theme/VelmoTheme.h"

#include "app/KolApp.h"
#include "application/core/Application.h"
#include "application/core/Boot.h"
#include "application/core/NativeStage.h"
#include "application/screen/Screen.h"
#include "application/utils/ScaleUtil.h"
#include "platform/display/AssetManager.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/NineSliceImage.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"
#include "platform/file/FilePath.h"
#include "platform/ui/StyleProvider.h"
#include "screen/theme/ThemeTextureNames.h"

#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace screen::theme {

using platform::display::TextAlign;
using platform::display::TextFormat;

namespace {

// Returns a reference to the one slot that holds the living theme, so callers can fill or reset it
// as well as read it. An empty slot means that no theme lives.
std::shared_ptr<VelmoTheme>& theInstance()
{
    static std::shared_ptr<VelmoTheme> theme;
    return theme;
}

// round(side / divisor x 10) with halves upward, in tenths: exact in integers
// for a whole number of pixels.
long long tenthsOf(double side, long long divisor)
{
    // The bound of 1e12 keeps px * 20 well inside the range of long long. Fractional sides take
    // the floating-point path below.
    if (side >= 0 && side == std::floor(side) && side < 1e12) {
        const auto px = static_cast<long long>(side);
        // Adding half the divisor before dividing, with both sides doubled, rounds halves upward.
        // For 1152 / 1536 this is (23040 + 1536) / 3072 = 8, so 7.5 tenths become 8.
        return (px * 20 + divisor) / (2 * divisor);
    }
    return static_cast<long long>(std::floor(side * 10 / double(divisor) + 0.5));
}

// The languages whose scripts the embedded typefaces do not cover.
const std::set<std::string, std::less<>>& systemFontLanguages()
{
    // Codes are matched exactly, as three lower-case letters. A code that is not in the set counts
    // as covered by the embedded typefaces.
    static const std::set<std::string, std::less<>> languages = {
        "abk", "ara", "asm", "ava", "ben", "bih", "bod", "cre", "dzo", "fas", "guj", "hin", "hye", "iii", "iku",
        "jpn", "kan", "kas", "kat", "khm", "kor", "kur", "lao", "mal", "mar", "mya", "nep", "ori", "pan", "pli",
        "pus", "rus", "san", "snd", "tam", "tel", "tgk", "tha", "tir", "uig", "urd", "uzb", "yid", "zho"};
    return languages;
}

std::string assetFolder(const char* relative)
{
    // The install directory through its "app:" URL, so that the theme reads
    // where the runtime says the application lies.
    const auto path = platform::file::fromUrl(std::string("app:/") + relative);
    // Without a path for the URL, the relative name is used as it stands.
    return path ? *path : std::string(relative);
}

} // namespace

// Each call makes a new display object that shares the texture. The sliced kinds take the scale in
// their constructor, while a plain image has it set afterwards.
std::shared_ptr<platform::display::DisplayObject> ThemeTexture::makeSkin(double scale) const
{
    using namespace platform::display;
    switch (kind) {
    case Kind::NineSlice: return std::make_shared<NineSliceImage>(texture, centre, scale);
    case Kind::ThreeSlice:
        return std::make_shared<ThreeSliceImage>(texture, direction, firstRegion, middleRegion, scale);
    case Kind::Plain: break;
    }
    auto image = std::make_shared<Image>(texture);
    image->setScale(scale);
    return image;
}

VelmoTheme::Metrics VelmoTheme::metricsFor(double stageWidth, double stageHeight)
{
    // The shorter side decides, so portrait and landscape stages of the same size get the same
    // metrics.
    const double side = std::min(stageWidth, stageHeight);
    Metrics m;
    const long long scaleTenths = tenthsOf(side, 768);
    m.scale = double(scaleTenths) / 10.0;
    // The comparison uses the rounded tenths, so "hd" starts a little below a true 1.5. A side of
    // 1114 gives 14.505, rounded to 15, and is "hd"; 1113 gives 14.49, rounded to 14, and stays
    // "sd".
    if (scaleTenths >= 15) {
        m.definition = DEFINITION_HD;
        // The "hd" pictures have twice the pixels, hence the doubled divisor. The quotient is
        // rounded on its own, not taken as half of the scale: a side of 1152 gives scale 1.5 and
        // definitionScale 0.8.
        m.definitionScale = double(tenthsOf(side, 1536)) / 10.0;
    } else {
        m.definition = DEFINITION_SD;
        m.definitionScale = m.scale;
    }
    return m;
}

std::shared_ptr<VelmoTheme> VelmoTheme::instance()
{
    if (auto& theme = theInstance()) return theme;
    // With no theme yet, the stage is reached through the application object. A missing
    // application and a missing stage end in the same exception.
    auto* application = application::core::Application::instance();
    const auto* stage = application ? application->boot().nativeStage().displayStage().get() : nullptr;
    if (!stage) throw std::logic_error("The theme needs the application's stage");
    return create(*stage);
}

std::shared_ptr<VelmoTheme> VelmoTheme::instance(const platform::display::Stage& stage)
{
    // The stage matters only when a theme has to be made; a living theme is returned whatever
    // stage is passed.
    if (auto& theme = theInstance()) return theme;
    return create(stage);
}

std::shared_ptr<VelmoTheme> VelmoTheme::current()
{
    return theInstance();
}

std::shared_ptr<VelmoTheme> VelmoTheme::create(const platform::display::Stage& stage)
{
    // Refused before anything is touched: a second theme must not register
    // or clear styles, defaults or scale sources of the living one.
    if (theInstance()) throw std::logic_error("Instance already exists");
    // The constructor only works out the metrics. The rest waits for _initialize(), because
    // shared_from_this() needs a shared_ptr that already owns the object.
    auto theme = std::make_shared<VelmoTheme>(Token(), stage);
    // The slot is filled before _initialize() runs, so instance() and current() already find this
    // theme during the setup and do not start a second one.
    theInstance() = theme;
    try {
        theme->_initialize();
    } catch (...) {
        // A failed setup is undone through dispose(), which also empties the slot. The caller gets
        // the original exception and may call create() again.
        theme->dispose();
        throw;
    }
    return theme;
}

VelmoTheme::VelmoTheme(Token, const platform::display::Stage& stage) : _stageHeight(stage.stageHeight())
{
    const Metrics m = metricsFor(stage.stageWidth(), stage.stageHeight());
    _scale = m.scale;
    _definition = m.definition;
    _definitionScale = m.definitionScale;
}

VelmoTheme::~VelmoTheme() = default;

void VelmoTheme::_initialize()
{
    auto self = std::static_pointer_cast<VelmoTheme>(shared_from_this());
    model::base::ThemeScale::setCurrent(self);
    // The source holds a plain pointer and no ownership. The lifeline is asked before the pointer
    // is used, and a theme that is gone yields NONE.
    application::screen::Screen::setThemeScaleSource(
        [life = lifeline(), raw = this] { return life.alive() ? raw->scale() : application::screen::Screen::NONE; });

    // The formats are computed from the scale the constructor set, and they do not depend on any
    // picture being loaded.
    _loadTextFormats();
    _setDefaults();
    _registerStyles();

    // Images come at their pixel size (scale 1); callers scale them.
    _assets = std::make_shared<platform::display::AssetManager>(1.0);
    _assets->enqueue(assetFolder(_definition == DEFINITION_HD ? FOLDER_HD : FOLDER_SD));
    _assets->enqueue(assetFolder(FOLDER_SCALE));
    _assets->enqueue(assetFolder(FOLDER_FIXED));
    // Loading starts last, so the formats, defaults and styles are in place before _onProgress()
    // can send "complete".
    _assets->loadQueue(platform::guarded(*this, [this](double ratio) { _onProgress(ratio); }));
}

void VelmoTheme::_onProgress(double ratio)
{
    if (ratio >= 1.0) {
        // The order matters: the table is filled first, then the flag opens getTexture(), and only
        // then are the listeners told, since they may ask for textures at once.
        _prepareTextures();
        _initialized = true;
        dispatchEventWith(EVENT_COMPLETE);
    } else {
        dispatchEventWith(EVENT_PROGRESS, false, ratio);
    }
}

// Before the load has finished nothing is sent from here; the new listener is then served by the
// dispatch in _onProgress().
void VelmoTheme::listenerAdded(const std::string& type)
{
    // A late "complete" listener is answered at once, and with it every
    // "complete" listener still attached.
    if (type == EVENT_COMPLETE && _initialized && !isDisposed()) dispatchEventWith(EVENT_COMPLETE);
}

void VelmoTheme::_prepareTextures()
{
    // The regions are listed in "sd" pixels. In "hd" the centre 6, 4, 36, 36 of "button-blue"
    // becomes 12, 8, 72, 72.
    const double factor = _definition == DEFINITION_HD ? 2.0 : 1.0;
    for (const auto name : names::PLAIN) {
        // A name without a texture gets no entry, so getTexture() later returns null for it and
        // the other names are still prepared.
        if (auto texture = _textureOf(std::string(name))) {
            ThemeTexture t;
            t.texture = std::move(texture);
            _textures.emplace(std::string(name), std::move(t));
        }
    }
    for (const auto& n : names::NINE_SLICE) {
        if (auto texture = _textureOf(std::string(n.name))) {
            ThemeTexture t;
            t.kind = ThemeTexture::Kind::NineSlice;
            t.texture = std::move(texture);
            t.centre = QRectF(n.x * factor, n.y * factor, n.width * factor, n.height * factor);
            _textures.emplace(std::string(n.name), std::move(t));
        }
    }
    for (const auto& n : names::THREE_SLICE) {
        if (auto texture = _textureOf(std::string(n.name))) {
            // "gradient-gray" keeps its regions 1 and 2 in both definitions, while "button-back"
            // goes from 11 and 12 to 22 and 24 in "hd".
            const double f = n.sameInBothDefinitions ? 1.0 : factor;
            ThemeTexture t;
            t.kind = ThemeTexture::Kind::ThreeSlice;
            t.texture = std::move(texture);
            t.direction = n.vertical ? platform::display::SliceDirection::Vertical
                                     : platform::display::SliceDirection::Horizontal;
            t.firstRegion = n.first * f;
            t.middleRegion = n.middle * f;
            _textures.emplace(std::string(n.name), std::move(t));
        }
    }
}

std::shared_ptr<platform::display::Texture> VelmoTheme::_textureOf(const std::string& name) const
{
    auto texture = _assets ? _assets->getTexture(name) : nullptr;
    if (!texture) _missing(name);
    return texture;
}

void VelmoTheme::_missing(const std::string& name) const
{
#ifndef NDEBUG
    // The insert succeeds only the first time a name is seen, which limits the message to one per
    // name. Builds with NDEBUG report nothing.
    if (_reportedMissing.insert(name).second)
        qDebug().noquote() << "Theme picture missing:" << QString::fromStdString(name);
#else
    (void)name;
#endif
}

int VelmoTheme::scaled(int n) const
{
    return application::utils::scaled(n, _scale);
}

const ThemeTexture* VelmoTheme::getTexture(const std::string& name) const
{
    // The flag hides the table while _prepareTextures() is still filling it. The pointer returned
    // leads into the map and is valid until dispose() clears it.
    if (!_initialized) return nullptr;
    auto it = _textures.find(name);
    return it == _textures.end() ? nullptr : &it->second;
}

std::shared_ptr<platform::display::Texture> VelmoTheme::getAsset(const std::string& name) const
{
    // This reads the store directly and does not wait for "complete"; after dispose() the store is
    // gone and the result is null.
    return _assets ? _assets->getTexture(name) : nullptr;
}

const TextFormat* VelmoTheme::getTextFormat(const std::string& name) const
{
    // The pointer leads into the map of formats and must not be kept beyond dispose().
    auto it = _formats.find(name);
    return it == _formats.end() ? nullptr : &it->second;
}

std::string VelmoTheme::appLanguage()
{
    // The theme is made before the app object: then the device's language.
    if (auto* kolApp = app::KolApp::instance()) return kolApp->getLanguage();
    return app::KolApp::getAlpha3SystemLanguage();
}

bool VelmoTheme::supportsFont(const std::string& font, const std::optional<std::string>& language) const
{
    // The whole string has to equal FONT_ARIAL. Any other name, even another system font, is
    // judged by the language.
    if (font == FONT_ARIAL) return true;
    const std::string lang = language ? *language : appLanguage();
    return systemFontLanguages().count(lang) == 0;
}

void VelmoTheme::applyNewFormatOnProperties(platform::ui::TextRendererProperties& properties, bool wordWrap,
                                            const std::string& font, int size, std::uint32_t colour,
                                            std::optional<bool> bold, std::optional<bool> italic,
                                            std::optional<TextAlign> align, std::optional<double> leading,
                                            const std::optional<std::string>& language) const
{
    // An unsupported font is replaced, not refused: FONT_LINO240 with "jpn" ends up as FONT_ARIAL
    // with embedFonts false.
    const std::string face = supportsFont(font, language) ? font : std::string(FONT_ARIAL);
    properties.embedFonts = face != FONT_ARIAL;
    properties.wordWrap = wordWrap;
    TextFormat format;
    format.font = face;
    // The size is taken as given, so a caller with a design size has to pass it through scaled()
    // first.
    format.size = size;
    format.color = colour;
    format.bold = bold.value_or(false);
    format.italic = italic.value_or(false);
    format.align = align.value_or(TextAlign::Left);
    format.leading = leading.value_or(0);
    properties.textFormat = format;
}

bool VelmoTheme::applyNamedFormatOnProperties(platform::ui::TextRendererProperties& properties, bool wordWrap,
                                              const std::optional<std::string>& name,
                                              const std::optional<std::string>& language) const
{
    if (!name) return false;
    const TextFormat* format = getTextFormat(*name);
    // Both checks come before the first assignment, which leaves the properties untouched on
    // failure. Unlike applyNewFormatOnProperties(), no other font is put in place of a refused
    // one.
    if (!format || !supportsFont(format->font, language)) return false;
    properties.embedFonts = format->font != FONT_ARIAL;
    properties.wordWrap = wordWrap;
    properties.textFormat = *format;
    return true;
}

void VelmoTheme::_loadTextFormats()
{
    struct Row {
        const char* name;
        const char* font;
        int size;
        std::uint32_t colour;
        bool bold;
        bool italic;
        TextAlign align;
        int leading;
    };
    constexpr auto L = TextAlign::Left;
    constexpr auto C = TextAlign::Center;
    // Sizes and leadings in this table are design sizes and are scaled in the loop below.
    const Row rows[] = {
        {"arial-regular-darkgray", FONT_ARIAL, 13, 0x797979, false, false, L, 5},
        {"arial-regular-darkgray-centered", FONT_ARIAL, 13, 0x797979, false, false, C, 5},
        {"arial-bold-black-smooth", FONT_ARIAL, 13, 0x575757, true, false, L, 0},
        {"arial-bold-gray", FONT_ARIAL, 13, 0xB4B4B4, true, false, L, 0},
        {"arial-bold-italic-gray", FONT_ARIAL, 13, 0xB4B4B4, true, true, L, 0},
        {"arial-bold-gray-centered", FONT_ARIAL, 13, 0xB4B4B4, true, false, C, 0},
        {"arial-bold-darkgray", FONT_ARIAL, 13, 0x797979, true, false, L, 5},
        {"arial-bold-darkgray-centered", FONT_ARIAL, 13, 0x797979, true, false, C, 5},
        {"arial-bold-gray-medium", FONT_ARIAL, 13, 0x666666, true, false, L, 0},
        {"arial-bold-white", FONT_ARIAL, 13, 0xFFFFFF, true, false, L, 0},
        {"arial-bold-white-centered", FONT_ARIAL, 13, 0xFFFFFF, true, false, C, 0},
        {"arial-italic-red-centered", FONT_ARIAL, 13, 0xE13024, false, true, C, 0},
        {"headline-content", FONT_LINO240, 20, 0x525252, false, false, L, 5},
        {"headline-content-centered", FONT_LINO240, 20, 0x525252, false, false, C, 5},
        {"popup-title", FONT_LINO240, 20, 0xFFFFFF, false, false, C, 0},
        {"context-menu-button", FONT_ARIAL, 13, 0xFFFFFF, true, false, L, 0},
        {"context-menu-button-back", FONT_ARIAL, 13, 0x333333, true, false, L, 0},
        {"arial-blue", FONT_ARIAL, 13, 0x4E627E, false, false, L, 0},
        {"arial-blue-bold", FONT_ARIAL, 13, 0x4E627E, true, false, L, 0},
    };
    for (const Row& r : rows) {
        TextFormat f;
        f.font = r.font;
        // At scale 1.5 a size of 13 gives 19.5 and becomes 20, and a leading of 5 gives 7.5 and
        // becomes 8. The result is stored, so a later setScale() does not reach these formats.
        f.size = scaled(r.size);
        f.color = r.colour;
        f.bold = r.bold;
        f.italic = r.italic;
        f.align = r.align;
        f.leading = r.leading ? scaled(r.leading) : 0;
        _formats.emplace(r.name, f);
    }
}

std::shared_ptr<platform::display::MovieClip> VelmoTheme::getLoaderAnimation() const
{
    auto frames = _assets ? _assets->getTextures(std::string(names::LOADER_PREFIX))
                          : std::vector<std::shared_ptr<platform::display::Texture>>{};
    // Missing frames are reported under "loader_*", but the caller still gets a clip, made from an
    // empty list, and not null.
    if (frames.empty()) _missing(std::string(names::LOADER_PREFIX) + "*");
    auto clip = std::make_shared<platform::display::MovieClip>(std::move(frames), 12);
    clip->setLoop(true);
    clip->setTouchable(false);
    return clip;
}

void VelmoTheme::dispose()
{
    if (isDisposed()) return;
    // The pin is held to the end of the method. Step 5 gives up the reference kept in the slot,
    // and the lines after it still use this object.
    auto pin = lifeline().pin();
    // 1. The prepared table; its textures are the store's.
    _textures.clear();
    // 2. The formats.
    _formats.clear();
    // 3. The store, with every texture it loaded.
    if (_assets) _assets->dispose();
    _assets.reset();
    // With the flag down, getTexture() returns null again and listenerAdded() no longer answers
    // with "complete".
    _initialized = false;
    // 4. The listeners (the event source's own dispose).
    EventDispatcher::dispose();
    // 5. The instance, and what the theme made known while it lived.
    if (theInstance().get() == this) theInstance().reset();
    // The addresses are compared as ThemeScale, the base the content model knows. If another scale
    // has been made current meanwhile, it stays.
    if (&model::base::ThemeScale::current() == static_cast<const model::base::ThemeScale*>(this))
        model::base::ThemeScale::setCurrent(nullptr);
    // The source set by _initialize() is replaced by one that returns NONE and refers to no theme.
    application::screen::Screen::setThemeScaleSource([] { return application::screen::Screen::NONE; });
    // 6. The styles.
    platform::ui::StyleProvider::global().clear();
}

} // namespace screen::theme
