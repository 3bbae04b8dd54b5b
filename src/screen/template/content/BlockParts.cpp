/*
 * Makes and tears down small display pieces for views that show pictures. The makers return a new
 * object that the caller holds, and the two drop functions take the caller's pointer by reference,
 * dispose the object and clear the pointer, so a second call does nothing.
 */
#include "screen/template/content/BlockParts.h"

#include "platform/core/Disposable.h"
#include "platform/core/Event.h"
#include "model/base/ModelImage.h"
#include "platform/display/Image.h"
#include "platform/display/TapGesture.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollContainer.h"
#include "util/ReadyObserver.h"

namespace screen::tmpl::content::parts {

// Makes the same test as BlockPicture::load, so a view can decide on its layout before it starts a
// load.
bool hasPicture(const std::shared_ptr<model::base::ModelImage>& image)
{
    return image && image->getSourceDetail().has_value();
}

// Takes the pair BlockPicture hands to its callback. A null texture there means a failed load and
// is not checked here, so the caller tests it first.
std::shared_ptr<platform::display::Image> pictureImage(const std::shared_ptr<platform::display::Texture>& texture,
                                                       double scale)
{
    auto image = std::make_shared<platform::display::Image>(texture);
    image->setScale(scale);
    return image;
}

void dropTap(std::shared_ptr<platform::display::TapGesture>& tap)
{
    if (!tap) return;
    // Disposed explicitly because reset() gives up only this reference; another holder would keep
    // the recogniser working.
    tap->dispose();
    tap.reset();
}

std::shared_ptr<util::ReadyObserver> readyBarrier(const platform::Disposable& owner, std::function<void()> fn,
                                                  const char* eventName)
{
    // `eventName` goes to the observer, while fn hangs on the observer's own EVENT_READY, so
    // another name does not change when fn is connected.
    auto barrier = std::make_shared<util::ReadyObserver>(eventName);
    barrier->addEventListener(util::ReadyObserver::EVENT_READY,
                              platform::makeListener(platform::guarded(owner, [fn = std::move(fn)](platform::Event&) {
                                  fn();
                              })));
    return barrier;
}

void dropBarrier(std::shared_ptr<util::ReadyObserver>& barrier)
{
    if (!barrier) return;
    barrier->dispose();
    barrier.reset();
}

std::shared_ptr<platform::ui::ScrollContainer> horizontalStrip(double x, double width, double height)
{
    auto strip = std::make_shared<platform::ui::ScrollContainer>();
    // Only x is set; a strip that belongs lower down is moved by its caller.
    strip->setX(x);
    strip->setSize(width, height);
    strip->setLayout(std::make_shared<platform::ui::HorizontalLayout>());
    strip->setHorizontalScrollPolicy(platform::ui::ScrollPolicy::Auto);
    strip->setVerticalScrollPolicy(platform::ui::ScrollPolicy::Off);
    // Named so that the theme's nameless scroll-container style (which adds
    // scroll bars) does not apply.
    strip->setStyleName("gallery-strip");
    // The Auto policy still lets the strip scroll; the empty factories keep it from getting bars.
    strip->setHorizontalScrollBarFactory({});
    strip->setVerticalScrollBarFactory({});
    return strip;
}

} // namespace screen::tmpl::content::parts
