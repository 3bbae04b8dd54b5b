#pragma once

#include <any>
#include <functional>
#include <memory>

namespace screen::popup {
class UpdatePopup;
}

namespace update {

// What the update service and the start-up sequence both do with one offer
// of an update chain (the data of the chain's "has-update", an
// application::update::Updater::Found): an offer record with a "default"
// intent opens in an UpdatePopup of type "app" (app checker) or "build"
// (catalogue checker), pushed on the app's screen root, and `onClose` runs
// when the dialog closes; anything else runs `onClose` at once, so the chain
// goes on without a dialog. Answers the dialog pushed, or null.
//
// `onClose` is called from the dialog's "close": the caller guards it with
// its own lifeline when it may be gone by then.
std::shared_ptr<screen::popup::UpdatePopup> handleUpdateOffer(const std::any& found, std::function<void()> onClose);

} // namespace update
