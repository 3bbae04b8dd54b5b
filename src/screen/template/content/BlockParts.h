#pragma once

#include <functional>
#include <memory>

namespace platform {
class Disposable;
}
namespace platform::display {
class Image;
class TapGesture;
class Texture;
} // namespace platform::display
namespace model::base {
class ModelImage;
}
namespace platform::ui {
class ScrollContainer;
}
namespace util {
class ReadyObserver;
}

// Pieces the gallery, tile and slide-show views make alike.
namespace screen::tmpl::content::parts {

// Whether the image has a source for the theme's definition (or "sd").
bool hasPicture(const std::shared_ptr<model::base::ModelImage>& image);
// A picture that arrived (texture and the source's scale) as an image.
std::shared_ptr<platform::display::Image> pictureImage(const std::shared_ptr<platform::display::Texture>& texture,
                                                       double scale);

// Disposes the recogniser (its listeners go with it) and forgets it.
void dropTap(std::shared_ptr<platform::display::TapGesture>& tap);

// A barrier on "ready" with the standard 5000 ms limit whose "ready" runs fn
// while `owner` lives.
std::shared_ptr<util::ReadyObserver> readyBarrier(const platform::Disposable& owner, std::function<void()> fn,
                                                  const char* eventName = "ready");
// Disposes the barrier and forgets it.
void dropBarrier(std::shared_ptr<util::ReadyObserver>& barrier);

// A horizontal strip of items side by side at (x, 0), width by height: no
// vertical scrolling, horizontal scrolling when the items are wider, no
// scroll bars.
std::shared_ptr<platform::ui::ScrollContainer> horizontalStrip(double x, double width, double height);

} // namespace screen::tmpl::content::parts
