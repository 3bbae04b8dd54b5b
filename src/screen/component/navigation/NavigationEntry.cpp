/*
 * Common base of the bar's entries, turning taps and direct calls into intents. A derived class
 * registers its tap target through _registerListener(), whose callback asks _ignoresTap() and then
 * goes to _throwIntent(); dispatch() goes there without asking.
 */
#include "screen/component/navigation/NavigationEntry.h"

#include "model/resources/ModelNavigationItem.h"
#include "screen/Intent.h"
#include "util/TextureManager.h"

#include <utility>

namespace screen::component::navigation {

NavigationEntry::NavigationEntry(Item item, std::shared_ptr<util::TextureManager> textures, double defaultHeight)
    : _model(std::move(item)), _textures(std::move(textures)), _defaultHeight(defaultHeight)
{
    isStart = _model && _model->isStart;
}

NavigationEntry::~NavigationEntry() = default;

void NavigationEntry::activate()
{
    _isActivated = true;
}

void NavigationEntry::deactivate()
{
    _isActivated = false;
}

void NavigationEntry::dispatch(const std::string& linkage)
{
    if (_model && _model->intents && _model->intents->get(linkage)) _throwIntent(_model, linkage);
}

void NavigationEntry::_throwIntent(const Item& item, const std::string& linkage)
{
    if (!item || !item->intents) return;
    auto model = item->intents->get(linkage);
    if (!model) return;
    auto intent = std::make_shared<Intent>(model);
    (*intent->data)[Intent::DATA_NAVIGATION] = item;
    intent->dispatch();
}

void NavigationEntry::_registerListener(platform::EventDispatcher& target, const std::string& linkage)
{
    // An item without an intent of this linkage gets no listener at all; intents added to it later
    // are not noticed.
    if (!_model || !_model->intents || !_model->intents->get(linkage)) return;
    _subscriptions.listen(target, "triggered", platform::guarded(*this, [this, linkage](platform::Event&) {
                              // Asked at each tap and not at registration, since the entry may be
                              // activated in between.
                              if (_ignoresTap()) return;
                              _throwIntent(_model, linkage);
                          }));
}

void NavigationEntry::dispose()
{
    // Listeners go first, so that no tap reaches an entry whose item is already gone.
    _subscriptions.clear();
    if (_model) _model->dispose();
    _model.reset();
    _textures.reset();
    Sprite::dispose();
}

} // namespace screen::component::navigation
