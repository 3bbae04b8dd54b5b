/*
 * Carries a request from its maker to the screen root and reads typed values out of its loose data
 * map. Dispatching checks validity first, then offers the intent to one process-wide observer, and
 * looks up the application's root only when the observer gives no answer. The typed getters share
 * one lookup that treats disposed data and an absent key alike.
 */
#include "screen/Intent.h"

#include "application/core/Application.h"
#include "model/resources/ModelNavigationItem.h"
#include "screen/Dispatcher.h"

#include <utility>

namespace screen {

Intent::Intent(std::shared_ptr<model::base::ModelIntent> model) : _model(std::move(model)) {}

Intent::~Intent() = default;

bool Intent::valid() const
{
    return _model && _model->type && !_model->type->empty();
}

namespace {

Intent::DispatchObserver& observer()
{
    static Intent::DispatchObserver watching;
    return watching;
}

} // namespace

Intent::DispatchObserver Intent::setDispatchObserver(DispatchObserver next)
{
    return std::exchange(observer(), std::move(next));
}

bool Intent::dispatch()
{
    if (!valid()) return false;
    // Called through a local copy, so an observer that installs another one during its call does
    // not destroy the function being run.
    if (const DispatchObserver watching = observer()) {
        auto pin = lifeline().pin();
        if (const auto answer = watching(*this)) return *answer;
    }
    auto* app = application::core::Application::instance();
    if (!app) return false;
    auto root = std::dynamic_pointer_cast<Dispatcher>(app->dispatcher());
    if (!root) return false;
    // The intent may be dropped by whoever listens for its outcome.
    auto pin = lifeline().pin();
    return root->intent(*this);
}

const std::any* Intent::dataValue(const std::string& key) const
{
    if (!data) return nullptr;
    auto it = data->find(key);
    return it == data->end() ? nullptr : &it->second;
}

std::shared_ptr<model::resources::ModelNavigationItem> Intent::navigationItem() const
{
    const std::any* v = dataValue(DATA_NAVIGATION);
    if (!v) return nullptr;
    if (auto* item = std::any_cast<std::shared_ptr<model::resources::ModelNavigationItem>>(v)) return *item;
    return nullptr;
}

std::optional<std::string> Intent::title() const
{
    const std::any* v = dataValue(DATA_TITLE);
    if (!v) return std::nullopt;
    // The stored type must match exactly: a title put in as a string literal is held as const
    // char* and reads as none.
    if (auto* text = std::any_cast<std::string>(v)) return *text;
    return std::nullopt;
}

bool Intent::immediate() const
{
    const std::any* v = dataValue(DATA_IMMEDIATE);
    if (!v) return false;
    const bool* flag = std::any_cast<bool>(v);
    return flag && *flag;
}

void Intent::dispose()
{
    // Without a model valid() is false, so a later dispatch() answers false before it reaches the
    // observer or the root.
    _model.reset();
    data.reset();
    platform::EventDispatcher::dispose();
}

} // namespace screen
