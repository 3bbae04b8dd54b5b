#pragma once

#include "application/utils/BitmapLoader.h"
#include "platform/display/Sprite.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace platform::display {
class DisplayObject;
class Image;
class MovieClip;
class Texture;
}

namespace screen::component::productsearch {

// The product picture of a tile, a list row or the detail view: the loading
// animation while the file loads, the picture scaled by the UI scale and
// shrunk (never enlarged) into its box, or the theme's fallback picture at
// the definition scale when there is no file or it fails. The owner places
// what shows; every callback is tied to the host's life, and dispose()
// cancels a pending load and releases the picture's texture.
class ProductPicture final {
public:
    using Place = std::function<void(platform::display::DisplayObject&)>;

    struct Options {
        double maxWidth = 0;
        double maxHeight = 0;
        double loaderWidth = 0;
        double loaderHeight = 0;
        Place placeLoader;
        Place placePicture;
        // After a loaded picture is placed (not after the fallback).
        std::function<void(platform::display::Image&)> loaded;
    };

    ProductPicture() = default;
    ProductPicture(const ProductPicture&) = delete;
    ProductPicture& operator=(const ProductPicture&) = delete;
    ~ProductPicture();

    // Adds what shows to `host`: the fallback at once without a URL, else
    // the animation and a load.
    void show(platform::display::Sprite& host, const std::optional<std::string>& url, double scale, Options options);

    bool isLoading() const { return _ticket.has_value(); }
    bool isFallback() const { return _fallback; }
    const std::shared_ptr<platform::display::Image>& picture() const { return _picture; }
    const std::shared_ptr<platform::display::MovieClip>& loader() const { return _loader; }

    void dispose();

private:
    void showFallback(platform::display::Sprite& host);
    void removeLoader();

    Options _options;
    std::optional<application::utils::BitmapLoader::Ticket> _ticket;
    std::shared_ptr<platform::display::MovieClip> _loader;
    std::shared_ptr<platform::display::Image> _picture;
    std::shared_ptr<platform::display::Texture> _texture;
    bool _fallback = false;
};

} // namespace screen::component::productsearch
