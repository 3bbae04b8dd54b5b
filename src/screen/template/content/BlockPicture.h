#pragma once

#include "application/utils/BitmapLoader.h"

#include <functional>
#include <memory>

namespace model::base {
class ModelImage;
}
namespace platform {
class Disposable;
}
namespace platform::display {
class Texture;
}

namespace screen::tmpl::content {

// One picture a block loads: its ticket while the load is pending and the
// texture once it has come. The texture is the block's own; release()
// disposes it and aborts the load if it is still pending (only this one).
class BlockPicture {
public:
    // texture null: the load failed. scale: the source detail's scale.
    using DoneFn = std::function<void(const std::shared_ptr<platform::display::Texture>& texture, double scale)>;

    BlockPicture() = default;
    BlockPicture(const BlockPicture&) = delete;
    BlockPicture& operator=(const BlockPicture&) = delete;
    ~BlockPicture();

    // Starts loading the image's source for the theme's definition (or
    // "sd"); `done` runs once, on the UI thread, only while `owner` lives
    // and is not disposed. False, with nothing started, when the image is
    // missing or has no usable source.
    bool load(const platform::Disposable& owner, const std::shared_ptr<model::base::ModelImage>& image, DoneFn done);
    bool pending() const { return _pending; }
    const std::shared_ptr<platform::display::Texture>& texture() const { return _texture; }
    void release();

private:
    application::utils::BitmapLoader::Ticket _ticket = 0;
    bool _pending = false;
    std::shared_ptr<platform::display::Texture> _texture;
};

} // namespace screen::tmpl::content
