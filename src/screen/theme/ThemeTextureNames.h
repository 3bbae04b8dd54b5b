#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The picture vocabulary of the theme: every name its folders supply, with
// the regions of the sliced ones. The theme prepares these names, the asset
// generator draws them and the tests check both against this one list.
// Header only, so that the generator needs nothing else of the app.
namespace screen::theme::names {

// Textures prepared as they are.
inline constexpr std::array<std::string_view, 65> PLAIN = {
    "icon-close", "icon-update-notify", "icon-arrow-down", "logo", "layer-icon-error", "separator-alpha",
    "shadow-separator", "shadow-separator-wide", "shadow-separator-dialogue", "shadow-separator-dialogue-alpha",
    "shadow-separator-two-third", "shadow-separator-full-width", "block-video-button-thumb",
    "block-gallery-full-left-button", "block-gallery-full-right-button", "block-gallery-min-left-button",
    "block-gallery-min-right-button", "block-brochure-image-background", "block-brochure-button-icon",
    "block-brochure-button-icon-down", "block-video-list-button-icon", "block-video-list-button-icon-down",
    "block-faq-button-icon", "block-faq-button-icon-active", "template-tolvo-icon-user",
    "template-tolvo-context-logout", "template-tolvo-icon-register", "template-tolvo-icon-lostpassword",
    "template-productsearch-fallback-200x200", "template-productsearch-icon-hint-big",
    "template-productsearch-icon-hint-small", "radio-gray", "radio-gray-selected", "button-search",
    "button-notepad-icon", "button-rounded-right-icon", "button-rounded-right-icon-down", "button-rounded-right-big",
    "button-eye-icon", "button-eye-icon-down", "button-shop-icon", "button-shop-icon-down", "button-download-icon",
    "button-download-icon-down", "button-arrow-right-icon", "button-arrow-right-icon-down", "button-zoom",
    "button-zoom-down", "pickerlist-button-icon", "callout-arrow-bottom-skin",
    // the navigation bar
    "navigation-item-active", "navigation-item-notepad-bubble-tail",
    // the video popup
    "video-playback-play", "video-playback-play-down", "video-playback-pause", "video-playback-pause-down",
    "video-playback-close", "video-playback-close-down", "video-playback-slider-thumb",
    // the market screen
    "template-market-background", "template-market-image-selection-box", "template-market-image-selection-box-overlay",
    "template-market-button-show-all-icon", "template-market-image-flag-fallback", "button-arrow-right-small-icon"};

// A centre rectangle in "sd" texture pixels; "hd" doubles all four numbers.
struct NineSlice {
    std::string_view name;
    int x, y, width, height;
};

inline constexpr std::array<NineSlice, 15> NINE_SLICE = {{
    {"button-blue", 6, 4, 36, 36},
    {"button-blue-down", 6, 4, 36, 36},
    {"button-blue-small", 6, 4, 22, 22},
    {"button-red", 6, 4, 36, 36},
    {"button-red-down", 6, 4, 36, 36},
    {"button-red-small", 6, 4, 22, 22},
    {"button-white", 7, 6, 24, 24},
    {"button-white-down", 7, 6, 24, 24},
    {"navigation-item-notepad-bubble", 3, 3, 27, 17},
    {"navigation-layer-button-skin", 1, 1, 1, 58},
    {"pickerlist-item-down", 1, 1, 48, 48},
    {"product-search-tile-background", 1, 1, 138, 155},
    {"progressbar-background-skin", 6, 5, 7, 8},
    {"progressbar-fill-skin", 5, 4, 4, 6},
    {"textinput-white", 5, 5, 34, 34},
}};

// First and middle region in "sd" texture pixels along the direction;
// "hd" doubles them unless `sameInBothDefinitions`.
struct ThreeSlice {
    std::string_view name;
    bool vertical;
    int first, middle;
    bool sameInBothDefinitions;
};

inline constexpr std::array<ThreeSlice, 5> THREE_SLICE = {{
    {"button-back", false, 11, 12, false},
    {"vertical-scroll-bar-thumb", true, 5, 14, false},
    {"horizontal-scroll-bar-thumb", false, 5, 14, false},
    {"navigation-shadow", false, 1, 2, false},
    {"gradient-gray", false, 1, 2, true},
}};

// The prefix of the loader animation's frames.
inline constexpr std::string_view LOADER_PREFIX = "loader_";

// The code keyboard's skins: the normal ones (which it needs) and their
// pressed and disabled variants.
inline std::vector<std::string> keyboardKeyStems()
{
    std::vector<std::string> stems;
    for (char c = '0'; c <= '9'; ++c) stems.push_back(std::string("num-") + c);
    for (char c = 'A'; c <= 'Z'; ++c) stems.push_back(std::string("char-") + c);
    stems.push_back("char-HYPHEN");
    for (const char* k : {"LEFT", "RIGHT", "CLOSE", "OK", "DEL"}) stems.push_back(std::string("btn-") + k);
    return stems;
}

inline constexpr std::string_view KEYBOARD_BACKGROUND = "keyboard-background";

inline std::vector<std::string> keyboardNames()
{
    std::vector<std::string> out{std::string(KEYBOARD_BACKGROUND)};
    for (const auto& stem : keyboardKeyStems())
        for (const char* suffix : {"-skin", "-skin-down", "-skin-disabled"}) out.push_back(stem + suffix);
    return out;
}

} // namespace screen::theme::names
