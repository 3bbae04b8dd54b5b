#include "screen/template/content/BlockPicture.h"

#include "model/base/ModelImage.h"
#include "platform/core/Disposable.h"
#include "platform/display/Image.h"
#include "platform/display/Texture.h"

namespace screen::tmpl::content {

using application::utils::BitmapLoader;

BlockPicture::~BlockPicture()
{
    release();
}

bool BlockPicture::usable(const model::base::ModelImage* image)
{
    return image && image->getSourceDetail().has_value();
}

bool BlockPicture::load(const platform::Disposable& owner, const model::base::ModelImage& image, Done done,
                        Failed failed)
{
    const auto detail = image.getSourceDetail();
    if (!detail) return false;
    const double scale = detail->scale;
    _ticket = BitmapLoader::load(
        detail->source,
        platform::guarded(owner,
                          [this, scale, done = std::move(done)](const BitmapLoader::Bitmap& bitmap) {
                              _ticket.reset();
                              _texture = bitmap.texture;
                              bitmap.image->setScale(scale);
                              done(bitmap.image);
                          }),
        platform::guarded(owner, [this, failed = std::move(failed)] {
            _ticket.reset();
            failed();
        }));
    return true;
}

bool BlockPicture::isPending() const
{
    return _ticket && BitmapLoader::isPending(*_ticket);
}

void BlockPicture::release()
{
    if (_ticket) {
        BitmapLoader::abort(*_ticket);
        _ticket.reset();
    }
    if (_texture) {
        _texture->dispose();
        _texture.reset();
    }
}

} // namespace screen::tmpl::content
