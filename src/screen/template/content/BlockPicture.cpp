/*
 * Loads one picture for a block and owns the texture that arrives. load() starts the request, its
 * answer clears the pending flag and calls `done`, and release(), also run by the destructor, ends
 * either state. Call release() before loading again, since a new load overwrites the ticket and
 * its answer the texture.
 */
#include "screen/template/content/BlockPicture.h"

#include "model/base/ModelImage.h"
#include "platform/core/Disposable.h"
#include "platform/display/Texture.h"

namespace screen::tmpl::content {

using application::utils::BitmapLoader;

BlockPicture::~BlockPicture()
{
    release();
}

bool BlockPicture::load(const platform::Disposable& owner, const std::shared_ptr<model::base::ModelImage>& image,
                        DoneFn done)
{
    const auto detail = image ? image->getSourceDetail() : std::nullopt;
    if (!detail) return false;
    // Set before the request, so that an answer arriving within the call is not overwritten
    // afterwards.
    _pending = true;
    const double scale = detail->scale;
    auto life = owner.lifeline();
    // Both answers come through the owner's lifeline: a disposed block
    // hears nothing even when its answer was already on its way.
    _ticket = BitmapLoader::load(
        detail->source,
        [this, life, done, scale](const BitmapLoader::Bitmap& bitmap) {
            auto pin = life.pin();
            if (!pin) {
                // With the owner gone nobody takes the texture over, so it is disposed here.
                if (bitmap.texture) bitmap.texture->dispose();
                return;
            }
            // The state is updated before `done` runs, so the callback already sees pending()
            // false and texture() filled.
            _pending = false;
            _texture = bitmap.texture;
            done(_texture, scale);
        },
        [this, life, done, scale] {
            auto pin = life.pin();
            if (!pin) return;
            _pending = false;
            done(nullptr, scale);
        },
        true);
    // True means started, not succeeded; a failure is reported through `done`.
    return true;
}

void BlockPicture::release()
{
    // The callbacks hold a bare `this` and pin only the owner, so a picture that goes before its
    // owner relies on this abort.
    if (_pending) BitmapLoader::abort(_ticket);
    _pending = false;
    if (_texture) _texture->dispose();
    _texture.reset();
}

} // namespace screen::tmpl::content
