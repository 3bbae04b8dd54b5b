#pragma once

#include "application/utils/BitmapLoader.h"

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class Disposable;
}
namespace platform::display {
class Image;
class Texture;
} // namespace platform::display
namespace model::base {
class ModelImage;
}

namespace screen::tmpl::content {

// One picture a block view loads for itself: the ticket of its pending load
// and the texture it owns once the picture has arrived. release() aborts
// only this load, when it is still pending, and disposes the texture; the
// callbacks are tied to the owner's life, so nothing reaches a disposed
// view.
class BlockPicture {
public:
    using Done = std::function<void(std::shared_ptr<platform::display::Image>)>;
    using Failed = std::function<void()>;

    BlockPicture() = default;
    BlockPicture(const BlockPicture&) = delete;
    BlockPicture& operator=(const BlockPicture&) = delete;
    ~BlockPicture();

    // Whether the image has a source for the theme's definition (or "sd").
    static bool usable(const model::base::ModelImage* image);

    // Starts the load of the image's source; the picture arrives as an image
    // already scaled by the source's scale. False (nothing started) without
    // a usable source.
    bool load(const platform::Disposable& owner, const model::base::ModelImage& image, Done done, Failed failed);
    bool isPending() const;
    // Aborts the pending load and disposes the texture.
    void release();

private:
    std::optional<application::utils::BitmapLoader::Ticket> _ticket;
    std::shared_ptr<platform::display::Texture> _texture;
};

} // namespace screen::tmpl::content
