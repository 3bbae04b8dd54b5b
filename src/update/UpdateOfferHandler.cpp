/*
 * Turns a found update into a popup on the screen root. The offer is unpacked from its nested
 * std::any, checked together with the root, and shown with a type taken from the checker that
 * found it. Either way `onClose` has its turn: at once when nothing can be shown, otherwise when
 * the popup closes.
 */
#include "update/UpdateOfferHandler.h"

#include "application/core/Application.h"
#include "application/update/Updater.h"
#include "screen/Dispatcher.h"
#include "screen/popup/update/UpdatePopup.h"
#include "update/UpdateContainer.h"
#include "update/VelmoUpdateAppInterface.h"
#include "update/VelmoUpdateBuildInterface.h"

namespace update {

std::shared_ptr<screen::popup::UpdatePopup> handleUpdateOffer(const std::any& found, std::function<void()> onClose)
{
    using application::update::Updater;
    // The pointer form of any_cast gives null for another type where the reference form would
    // throw. The record may be held by value or by shared pointer, so both are tried.
    const auto* offer = std::any_cast<Updater::Found>(&found);
    const UpdateContainer* record = offer ? std::any_cast<UpdateContainer>(&offer->data) : nullptr;
    if (!record) {
        if (const auto* shared = offer ? std::any_cast<std::shared_ptr<UpdateContainer>>(&offer->data) : nullptr)
            record = shared->get();
    }
    auto* app = application::core::Application::instance();
    auto root = app ? std::dynamic_pointer_cast<screen::Dispatcher>(app->dispatcher()) : nullptr;
    if (!record || !record->valid() || !root) {
        // A caller that waits for the popup to close would otherwise wait for one that was not
        // made.
        if (onClose) onClose();
        return nullptr;
    }
    auto popup = std::make_shared<screen::popup::UpdatePopup>(*record);
    // `offer` is not null here, since a record can come only from an offer. If neither checker
    // matches, the popup keeps the type it was made with.
    if (std::dynamic_pointer_cast<VelmoUpdateBuildInterface>(offer->updater)) {
        popup->type = screen::popup::UpdatePopup::TYPE_BUILD;
    } else if (std::dynamic_pointer_cast<VelmoUpdateAppInterface>(offer->updater)) {
        popup->type = screen::popup::UpdatePopup::TYPE_APP;
    }
    if (onClose) {
        // Added before the popup is pushed, so a close during the push is not missed.
        popup->addEventListener(screen::popup::PopupBase::EVENT_CLOSE,
                                platform::makeListener([onClose](platform::Event&) { onClose(); }));
    }
    root->pushPopup(popup);
    return popup;
}

} // namespace update
