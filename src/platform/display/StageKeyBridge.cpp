#include "platform/display/StageKeyBridge.h"

#include "platform/display/Stage.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace platform::display {

namespace {

// The bridges of the stages: every bridge enters itself when it is made;
// those forStage made are held here. Entries of gone stages and of disposed
// bridges are dropped before every lookup.
struct Entry {
    const Stage* stage;
    Disposable::Lifeline stageLife;
    StageKeyBridge* bridge;
    Disposable::Lifeline bridgeLife;
    std::shared_ptr<StageKeyBridge> owned;
};

std::vector<Entry>& registry()
{
    static std::vector<Entry> entries;
    return entries;
}

void purge()
{
    auto& entries = registry();
    std::vector<std::shared_ptr<StageKeyBridge>> gone;
    for (auto& e : entries) {
        if (!e.stageLife.alive() || !e.bridgeLife.alive()) {
            gone.push_back(std::move(e.owned));
            e.stage = nullptr;
        }
    }
    entries.erase(std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.stage; }),
                  entries.end());
    // `gone` lets go of the bridges made here once the registry is consistent.
}

// The stage's bridge takes the place of any it had.
void enter(const Stage& stage, StageKeyBridge& bridge)
{
    purge();
    auto& entries = registry();
    std::vector<Entry> replaced;
    for (auto it = entries.begin(); it != entries.end();) {
        if (it->stage == &stage) {
            replaced.push_back(std::move(*it));
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
    entries.push_back({&stage, stage.lifeline(), &bridge, bridge.lifeline(), nullptr});
    for (auto& e : replaced) {
        if (e.bridgeLife.alive()) e.bridge->dispose();
    }
}

bool isCurrent(const Runtime& runtime, const Disposable::Lifeline& life)
{
    return life.alive() && Runtime::hasCurrent() && &Runtime::current() == &runtime;
}

// Sends the press to one target; answers whether it went no further.
bool deliver(EventDispatcher& target, KeyEvent& key)
{
    Event event(StageKeyBridge::EVENT_KEY_DOWN, false, &key);
    target.dispatchEvent(event);
    if (event.isPropagationStopped()) key.stopPropagation();
    return key.isPropagationStopped();
}

} // namespace

StageKeyBridge* StageKeyBridge::forStage(Stage& stage)
{
    purge();
    for (const auto& e : registry()) {
        if (e.stage == &stage && isCurrent(e.bridge->_runtime, e.bridge->_runtimeLife)) return e.bridge;
    }
    if (!Runtime::hasCurrent() || stage.isDisposed()) return nullptr;
    auto made = std::make_shared<StageKeyBridge>(stage, Runtime::current());
    for (auto& e : registry()) {
        if (e.bridge == made.get()) e.owned = made;
    }
    return made.get();
}

StageKeyBridge::StageKeyBridge(Stage& stage, Runtime& runtime, int priority)
    : _stage(stage), _stageLife(stage.lifeline()), _runtime(runtime), _runtimeLife(runtime.lifeline()),
      _priority(priority)
{
    _listener = makeKeyListener([life = lifeline(), this](KeyEvent& key) {
        auto pin = life.pin();
        if (pin) onKeyDown(key);
    });
    _runtime.addKeyDownListener(_listener, priority);
    enter(stage, *this);
}

StageKeyBridge::~StageKeyBridge()
{
    if (_listener && _runtimeLife.alive()) _runtime.removeKeyDownListener(_listener);
}

void StageKeyBridge::onKeyDown(KeyEvent& key)
{
    auto stagePin = _stageLife.pin();
    if (!stagePin) return;
    // The layers as they are when the press comes: one a listener adds
    // hears the next press.
    const auto layers = _stage.overlays();
    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
        const auto& layer = *it;
        if (layer->isDisposed() || layer->stage() != &_stage) continue;
        if (deliver(*layer, key)) return;
    }
    if (!_stage.isDisposed()) deliver(_stage, key);
}

void StageKeyBridge::dispose()
{
    if (isDisposed()) return;
    if (_listener && _runtimeLife.alive()) _runtime.removeKeyDownListener(_listener);
    _listener.reset();
    Disposable::dispose();
}

} // namespace platform::display
