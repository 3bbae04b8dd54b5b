#pragma once

#include <functional>
#include <memory>

namespace platform {
class Disposable;
}
namespace platform::display {
class DisplayObject;
class TapGesture;
} // namespace platform::display
namespace platform::ui {
class ScrollContainer;
}
namespace util {
class ReadyObserver;
}

// Pieces the gallery, tile and slide-show views make alike.
namespace screen::tmpl::content::parts {

// A single-tap recogniser on the target that runs fn while `owner` lives;
// null where no gesture manager exists (nothing could be tapped).
std::shared_ptr<platform::display::TapGesture> onTap(platform::display::DisplayObject& target,
                                                     const platform::Disposable& owner, std::function<void()> fn);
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
