/*
 * Handles the arrows and the teardown that both gallery blocks share. A block sets the two arrow
 * images itself, then has showArrows tie their taps to its step methods, or dropArrows take them
 * away; release belongs in the block's dispose.
 */
#include "screen/template/content/GalleryParts.h"

#include "platform/core/Disposable.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/Image.h"
#include "platform/display/TapGesture.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/template/content/BlockKit.h"
#include "screen/template/content/BlockParts.h"
#include "screen/template/content/TemplateBlockGallerySliderItem.h"
#include "util/ReadyObserver.h"

namespace screen::tmpl::content {

void GalleryParts::showArrows(platform::display::DisplayObjectContainer& layer, const platform::Disposable& owner,
                              std::function<void()> onLeft, std::function<void()> onRight)
{
    if (!left || !right) return;
    // An arrow that already has a parent is not added again; the selectable strip adds its arrows
    // before it calls this.
    if (!left->parent()) layer.addChild(left);
    if (!right->parent()) layer.addChild(right);
    leftTap = makeTap(*left, platform::guarded(owner, std::move(onLeft)));
    rightTap = makeTap(*right, platform::guarded(owner, std::move(onRight)));
}

void GalleryParts::dropArrows()
{
    parts::dropTap(leftTap);
    parts::dropTap(rightTap);
    if (left) left->removeFromParent(true);
    if (right) right->removeFromParent(true);
    // With the arrows gone, the blocks' stepLeft and stepRight return early.
    left.reset();
    right.reset();
}

void GalleryParts::release()
{
    parts::dropTap(leftTap);
    parts::dropTap(rightTap);
    parts::dropBarrier(barrier);
    left.reset();
    right.reset();
    strip.reset();
    items.clear();
}

} // namespace screen::tmpl::content
