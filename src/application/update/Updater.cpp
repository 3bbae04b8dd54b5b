/*
 * Walks the checkers by index with one question open at a time. ask() subscribes to a checker and
 * starts it; answered() drops the subscriptions, then asks the next one or pauses with the offer.
 * _waiting marks the pause, since the state's text cannot.
 */
#include "application/update/Updater.h"

#include <algorithm>

namespace application::update {

void Updater::add(const std::shared_ptr<UpdateImplementation>& checker)
{
    if (!checker || isDisposed()) return;
    _updates.push_back(checker);
}

bool Updater::hasCommunicationErrors() const
{
    return std::any_of(_updates.begin(), _updates.end(), [](const auto& u) { return u->communicationError; });
}

void Updater::check()
{
    if (isDisposed() || _state != STATE_IDLE) return;
    if (_updates.empty()) {
        dispatchEventWith(EVENT_COMPLETE);
        return;
    }
    _state = STATE_BUSY;
    ask(0);
}

void Updater::resume()
{
    if (isDisposed() || !_waiting) return;
    _waiting = false;
    _state = STATE_BUSY;
    // _active still names the checker that offered: after an offer from index 0, index 1 is asked.
    ask(_active + 1);
}

void Updater::ask(std::size_t index)
{
    if (index >= _updates.size()) {
        // Idle before the event goes out, so that a "complete" listener can start a new check at
        // once.
        _active = 0;
        _state = STATE_IDLE;
        dispatchEventWith(EVENT_COMPLETE);
        return;
    }
    _active = index;
    // Held for the call: an answer within check() may end in a dispose of the chain.
    auto checker = _updates[index];
    // Subscribed before check(), because a checker may answer within that call.
    _subscriptions.listen(*checker, HAS_UPDATE, platform::guarded(*this, [this, index](platform::Event& e) {
                              answered(index, true, e);
                          }));
    _subscriptions.listen(*checker, NO_UPDATE, platform::guarded(*this, [this, index](platform::Event& e) {
                              answered(index, false, e);
                          }));
    checker->check();
}

void Updater::answered(std::size_t index, bool offer, const platform::Event& event)
{
    // One answer per question: a second one finds nobody listening.
    _subscriptions.clear();
    if (!offer) {
        ask(index + 1);
        return;
    }
    // Set before the event, so that a listener can call resume() from inside it.
    _waiting = true;
    _state = STATE_WAITING;
    dispatchEventWith(HAS_UPDATE, false, Found{_updates[index], event.data()});
}

void Updater::dispose()
{
    if (isDisposed()) return;
    _subscriptions.clear();
    // Moved out first, so that anything a checker's dispose() sets off finds an empty chain.
    auto checkers = std::move(_updates);
    _updates.clear();
    _state = STATE_IDLE;
    _waiting = false;
    for (const auto& checker : checkers) checker->dispose();
    platform::EventDispatcher::dispose();
}

} // namespace application::update
