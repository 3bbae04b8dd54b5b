#pragma once

#include "model/base/ThemeScale.h"
#include "platform/core/EventDispatcher.h"
#include "platform/display/TextFormat.h"
#include "platform/display/ThreeSliceImage.h"
#include "platform/ui/TextProperties.h"

#include <QRectF>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace platform::display {
class AssetManager;
class DisplayObject;
class Image;
class MovieClip;
class NineSliceImage;
class Quad;
class Stage;
class Texture;
} // namespace platform::display

namespace platform::ui {
class Button;
class Label;
class List;
class ProgressBar;
class Radio;
class TextInput;
} // namespace platform::ui

namespace screen::theme {

class VelmoThemePickerList;

// A texture the theme prepared for its styles and factories: plain, or with
// the regions of a nine-slice skin (the centre rectangle, in texture pixels)
// or of a three-slice skin (direction, first and middle region). The texture
// is the asset store's; nothing is cut from it.
struct ThemeTexture {
    enum class Kind { Plain, NineSlice, ThreeSlice };

    Kind kind = Kind::Plain;
    std::shared_ptr<platform::display::Texture> texture;
    QRectF centre;
    platform::display::SliceDirection direction = platform::display::SliceDirection::Horizontal;
    double firstRegion = 0;
    double middleRegion = 0;

    // A display object of the texture at `scale` units per texture pixel: an
    // image (plain), a nine- or a three-slice image.
    std::shared_ptr<platform::display::DisplayObject> makeSkin(double scale) const;
};

// The app's look: the UI scale and the image definition derived once from the
// stage, the theme's pictures loaded from the install directory's
// "assets/theme/velmo" folders, the colours, fonts and named text formats,
// the named styles of the UI component set and the factories of the styled
// controls the screens use.
//
// One theme lives at a time. instance() makes it (on the application's stage)
// and it starts loading at once: "progress" (data: the ratio, a double below
// 1) while the folders load, then "complete" (no data) once its textures are
// prepared. A "complete" listener added after that makes the theme send
// "complete" again at once, within the add, to every "complete" listener it
// has. No factory may be called before "complete".
//
// While it lives it is the content model's current ThemeScale and the scale
// source of screens made without a scale. dispose() releases everything and
// clears the instance; the next instance() computes and loads anew.
//
// Design sizes are pixels for a 768-pixel short stage side, times scale(),
// rounded with halves upward (application::utils::scaled). Images come at
// their texture's pixel size; callers draw them at definitionScale().
class VelmoTheme final : public platform::EventDispatcher, public model::base::ThemeScale {
public:
    static constexpr const char* EVENT_PROGRESS = "progress";
    static constexpr const char* EVENT_COMPLETE = "complete";

    static constexpr const char* DEFINITION_SD = "sd";
    static constexpr const char* DEFINITION_HD = "hd";

    static constexpr std::uint32_t COLOR_WHITE = 0xFFFFFF;
    static constexpr std::uint32_t COLOR_BLUE_VELMO = 0x002D52;
    static constexpr std::uint32_t COLOR_FONT_BLACK_SMOOTH = 0x575757;
    static constexpr std::uint32_t COLOR_FONT_GRAY = 0xB4B4B4;
    static constexpr std::uint32_t COLOR_FONT_GRAY_SMOOTH = 0x525252;
    static constexpr std::uint32_t COLOR_FONT_GRAY_MEDIUM = 0x666666;
    static constexpr std::uint32_t COLOR_FONT_GRAY_DARK = 0x797979;
    static constexpr std::uint32_t COLOR_FOND_GRAY = 0xF5F5F5;

    // The system font (never embedded) and the embedded typefaces.
    static constexpr const char* FONT_ARIAL = "Arial,_sans,_serif";
    static constexpr const char* FONT_LINO240 = "LinotypeUnivers-240ExThin";
    static constexpr const char* FONT_LINO530 = "LinotypeUnivers-530Medium";
    static constexpr const char* FONT_LINO630 = "LinotypeUnivers-630Bold";
    static constexpr const char* FONT_MONOSPACED = "Arial Monospaced MT";

    // The folders, below the install directory, in the order they load.
    static constexpr const char* FOLDER_SD = "assets/theme/velmo/sd";
    static constexpr const char* FOLDER_HD = "assets/theme/velmo/hd";
    static constexpr const char* FOLDER_SCALE = "assets/theme/velmo/scale";
    static constexpr const char* FOLDER_FIXED = "assets/theme/velmo/fixed";

    // The standard list item renderer's style names and the picker's own
    // button's (the one the component set gives it).
    static constexpr const char* STYLE_PICKER_BUTTON = "picker-list-button";
    static constexpr const char* STYLE_PICKER_BUTTON_DARKGRAY = "pickerlist-button-darkgray";
    static constexpr const char* STYLE_PICKER_RENDERER = "pickerlist-renderer";
    static constexpr const char* STYLE_PICKER_POPUP_LIST = "picker-list-list";

    struct Metrics {
        double scale = 1;
        std::string definition = DEFINITION_SD;
        double definitionScale = 1;
    };
    // scale: the shorter side / 768 in tenths, halves upward; "hd" from 1.5
    // on, where the images are drawn at the shorter side / 1536 in tenths;
    // in "sd" at scale.
    static Metrics metricsFor(double stageWidth, double stageHeight);

    // The theme; the first call makes it on the application object's stage
    // (std::logic_error without one).
    static std::shared_ptr<VelmoTheme> instance();
    // The theme; the first call makes it on `stage`.
    static std::shared_ptr<VelmoTheme> instance(const platform::display::Stage& stage);
    // The living theme, or null; makes none.
    static std::shared_ptr<VelmoTheme> current();
    // Makes the theme on a stage: std::logic_error "Instance already exists"
    // while one lives, and then nothing changes.
    static std::shared_ptr<VelmoTheme> create(const platform::display::Stage& stage);

    ~VelmoTheme() override;

    // model::base::ThemeScale
    double scale() const override { return _scale; }
    std::string definition() const override { return _definition; }
    double definitionScale() const override { return _definitionScale; }
    // Changes sizes computed afterwards; the named formats keep theirs.
    void setScale(double scale) { _scale = scale; }
    // round(n x scale) with halves upward.
    int scaled(int n) const;

    // Whether the textures are prepared ("complete" has been sent).
    bool isInitialized() const { return _initialized; }

    // The prepared texture of that name; null before "complete" and for a
    // name that is not prepared. The texture stays the theme's.
    const ThemeTexture* getTexture(const std::string& name) const;
    // Any texture of the asset store (loader frames, keyboard skins), or null.
    std::shared_ptr<platform::display::Texture> getAsset(const std::string& name) const;
    // The named text format, or null.
    const platform::display::TextFormat* getTextFormat(const std::string& name) const;

    // Whether texts of the language may be set in the font: always in exactly
    // FONT_ARIAL; in any other font, not in 44 languages whose scripts the
    // embedded typefaces lack. No language: the app's (appLanguage()).
    bool supportsFont(const std::string& font, const std::optional<std::string>& language = std::nullopt) const;
    // The installed catalogue's language, else the device's; the device's
    // before the app object exists.
    static std::string appLanguage();

    // A new text format on the settings, in FONT_ARIAL where the font is
    // not supported; embedFonts unless the font is FONT_ARIAL. No bold or
    // italic: neither; no alignment: left; no leading: none.
    void applyNewFormatOnProperties(platform::ui::TextRendererProperties& properties, bool wordWrap,
                                    const std::string& font, int size, std::uint32_t colour,
                                    std::optional<bool> bold = std::nullopt, std::optional<bool> italic = std::nullopt,
                                    std::optional<platform::display::TextAlign> align = std::nullopt,
                                    std::optional<double> leading = std::nullopt,
                                    const std::optional<std::string>& language = std::nullopt) const;
    // The named format on the settings; false, with nothing changed, for no
    // name, an unknown one, or a font the language refuses.
    bool applyNamedFormatOnProperties(platform::ui::TextRendererProperties& properties, bool wordWrap = false,
                                      const std::optional<std::string>& name = std::nullopt,
                                      const std::optional<std::string>& language = std::nullopt) const;

    // A new frame animation of the "loader_" textures in name order (letter
    // case ignored), 12 a second, looping, untouchable; it runs only while
    // on the stage.
    std::shared_ptr<platform::display::MovieClip> getLoaderAnimation() const;

    // Images of one prepared texture at its pixel size.
    std::shared_ptr<platform::display::Image> getLayerIconError() const;
    std::shared_ptr<platform::display::Image> getSeparatorAlpha() const;
    std::shared_ptr<platform::display::Image> getShadowSeparator() const;
    std::shared_ptr<platform::display::Image> getShadowSeparatorWide() const;
    std::shared_ptr<platform::display::Image> getShadowSeparatorDialogue() const;
    std::shared_ptr<platform::display::Image> getShadowSeparatorDialogueAlpha() const;
    std::shared_ptr<platform::display::Image> getShadowSeparatorTwoThird() const;
    std::shared_ptr<platform::display::Image> getShadowSeparatorFullWidth() const;
    std::shared_ptr<platform::display::Image> getIconClose() const;
    std::shared_ptr<platform::display::Image> getIconVideo() const;
    std::shared_ptr<platform::display::Image> getIconUpdateNotify() const;
    std::shared_ptr<platform::display::Image> getIconArrowDown() const;
    std::shared_ptr<platform::display::Image> getLogo() const;
    std::shared_ptr<platform::display::Image> getBlockIconScrollerFullLeft() const;
    std::shared_ptr<platform::display::Image> getBlockIconScrollerFullRight() const;
    std::shared_ptr<platform::display::Image> getBlockIconScrollerMinLeft() const;
    std::shared_ptr<platform::display::Image> getBlockIconScrollerMinRight() const;
    std::shared_ptr<platform::display::Image> getBlockImageBrochureImageBackground() const;
    std::shared_ptr<platform::display::Image> getBlockImageTolvoIconUser() const;
    std::shared_ptr<platform::display::Image> getBlockImageTolvoContextLogout() const;
    std::shared_ptr<platform::display::Image> getTemplateProductSearchFallback200x200() const;
    std::shared_ptr<platform::display::Image> getTemplateProductSearchIconHintBig() const;
    std::shared_ptr<platform::display::Image> getTemplateProductSearchIconHintSmall() const;

    // Sliced images at definitionScale, and the grey fond.
    std::shared_ptr<platform::display::ThreeSliceImage> getGradientGray() const;
    std::shared_ptr<platform::display::NineSliceImage> getProductSearchTileBackground() const;
    // A quad of COLOR_FOND_GRAY, 100 by 100 stretched to the sizes rounded
    // (halves upward); a side that is not a number stays 100.
    std::shared_ptr<platform::display::Quad> getFond(double width, double height) const;

    // Labels: styled by name, or (the last four) set up at once.
    std::shared_ptr<platform::ui::Label> getLabelHeadlineContent(bool centred = false) const;
    std::shared_ptr<platform::ui::Label> getLabelContentRegular(bool centred = false) const;
    std::shared_ptr<platform::ui::Label> getLabelContentBold(bool centred = false) const;
    std::shared_ptr<platform::ui::Label> getLabelPopupTitle() const;
    std::shared_ptr<platform::ui::Label> getProductSearchTileLabel() const;
    std::shared_ptr<platform::ui::Label> getProductSearchHistoricSmallLabel() const;
    std::shared_ptr<platform::ui::Label> getProductSearchHistoricBigLabel() const;

    // Buttons styled by name: they take their look when first on the stage.
    std::shared_ptr<platform::ui::Button> getButton(bool centred = false) const;
    std::shared_ptr<platform::ui::Button> getButtonBlue() const;
    std::shared_ptr<platform::ui::Button> getButtonBlueSmall() const;
    std::shared_ptr<platform::ui::Button> getButtonRed() const;
    std::shared_ptr<platform::ui::Button> getButtonRedSmall() const;
    std::shared_ptr<platform::ui::Button> getButtonSearch() const;
    std::shared_ptr<platform::ui::Button> getButtonNotepad() const;
    std::shared_ptr<platform::ui::Button> getButtonRoundRight() const;
    std::shared_ptr<platform::ui::Button> getButtonEye() const;
    std::shared_ptr<platform::ui::Button> getButtonShop() const;
    std::shared_ptr<platform::ui::Button> getButtonDownload() const;
    std::shared_ptr<platform::ui::Button> getButtonBack() const;

    // Buttons and a radio set up at once.
    std::shared_ptr<platform::ui::Button> getBlockButtonTolvoRegister() const;
    std::shared_ptr<platform::ui::Button> getBlockButtonTolvoLostpassword() const;
    std::shared_ptr<platform::ui::Button> getBlockButtonBrochureLink() const;
    std::shared_ptr<platform::ui::Button> getBlockButtonVideoListLink() const;
    std::shared_ptr<platform::ui::Button> getBlockButtonFaqLink() const;
    std::shared_ptr<platform::ui::Button> getButtonArrowRight() const;
    std::shared_ptr<platform::ui::Button> getButtonRoundRightBig() const;
    std::shared_ptr<platform::ui::Button> getButtonZoom() const;
    std::shared_ptr<platform::ui::Radio> getRadioGray() const;

    // Lists and inputs.
    std::shared_ptr<platform::ui::List> getNavigationList() const;
    std::shared_ptr<VelmoThemePickerList> getPickerList() const;
    // Sends "enter" at the return key.
    std::shared_ptr<platform::ui::TextInput> getTextInput() const;
    // A text input with a button laid over it that shows `defaultText` until
    // the user types: tapped, it hides and focuses the input; it comes back
    // when the input is left blank. It goes for good the first time the input
    // leaves the stage.
    std::shared_ptr<platform::ui::TextInput> getTextInputWithPreset(const std::string& defaultText) const;
    std::shared_ptr<platform::ui::ProgressBar> getProgressBar() const;

    // Releases the textures, formats, asset store and listeners, clears the
    // instance and the styles; scale sources go back to the standard ones.
    void dispose() override;

protected:
    void listenerAdded(const std::string& type) override;

private:
    class Token {
        friend class VelmoTheme;
        explicit Token() = default;
    };

public:
    // Through create() only.
    VelmoTheme(Token, const platform::display::Stage& stage);

private:
    void _initialize();
    void _prepareTextures();
    void _loadTextFormats();
    void _setDefaults() const;
    void _registerStyles();
    void _onProgress(double ratio);

    // The texture of a name, noting the name once when it is missing.
    std::shared_ptr<platform::display::Texture> _textureOf(const std::string& name) const;
    // A new image of a prepared texture (empty when it is missing).
    std::shared_ptr<platform::display::Image> _image(const std::string& name) const;
    // The same at definitionScale.
    std::shared_ptr<platform::display::Image> _scaledImage(const std::string& name) const;
    // A skin of a prepared texture at definitionScale (null when missing).
    std::shared_ptr<platform::display::DisplayObject> _skin(const std::string& name) const;
    std::shared_ptr<platform::ui::Button> _styledButton(const std::string& styleName) const;
    std::shared_ptr<platform::ui::Label> _styledLabel(const std::string& styleName) const;
    std::shared_ptr<platform::ui::Label> _wrappedLabel(const std::string& formatName) const;
    // Icon (and pressed or selected icon) left of a label, gap, minimum size
    // the icon's, content left and in the middle.
    void _iconLink(platform::ui::Button& button, const std::string& icon, const std::string& format, int gap,
                   bool wrap = false) const;
    void _missing(const std::string& name) const;

    bool _initialized = false;
    double _scale = 1;
    std::string _definition = DEFINITION_SD;
    double _definitionScale = 1;
    double _stageHeight = 0;
    std::shared_ptr<platform::display::AssetManager> _assets;
    std::map<std::string, ThemeTexture, std::less<>> _textures;
    std::map<std::string, platform::display::TextFormat, std::less<>> _formats;
    mutable std::set<std::string, std::less<>> _reportedMissing;
};

} // namespace screen::theme
