#pragma once

#include "model/base/ModelIntent.h"
#include "platform/core/EventDispatcher.h"

#include <any>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace model::resources {
class ModelNavigationItem;
}

namespace screen {

// A request to show something: a ModelIntent of the content model with a
// free data object. Whoever wants a template, popup, document or link shown
// builds one and calls dispatch(); the screen root decides what happens and
// reports the outcome on the intent itself: "success" (data: the template or
// dialog made for it, as std::shared_ptr<platform::display::DisplayObject>)
// or "error" (no data).
//
// Keys of data: "navigation" (std::shared_ptr<ModelNavigationItem>, the
// navigation entry's item), "title" (std::string, a display title for video
// and web-view popups), "immediate" (bool; only true switches the
// navigator's fades off).
class Intent : public platform::EventDispatcher {
public:
    static constexpr const char* EVENT_SUCCESS = "success";
    static constexpr const char* EVENT_ERROR = "error";

    static constexpr const char* DATA_NAVIGATION = "navigation";
    static constexpr const char* DATA_TITLE = "title";
    static constexpr const char* DATA_IMMEDIATE = "immediate";

    using Data = std::map<std::string, std::any, std::less<>>;

    explicit Intent(std::shared_ptr<model::base::ModelIntent> model);
    ~Intent() override;

    const std::shared_ptr<model::base::ModelIntent>& model() const { return _model; }
    // Starts as an empty object; callers may replace it. None after dispose().
    std::optional<Data> data = Data{};

    // The model exists and its type is a non-empty text.
    bool valid() const;

    // A valid intent goes to the application's screen root, whose answer is
    // returned; an invalid one answers false and nothing happens. False too
    // while there is no app screen root.
    bool dispatch();

    // The typed data values, or none when absent or of another type.
    std::shared_ptr<model::resources::ModelNavigationItem> navigationItem() const;
    std::optional<std::string> title() const;
    // True only for the boolean true under "immediate".
    bool immediate() const;

    // Sees every valid intent that dispatch() would hand to the screen root,
    // before the root does; a value it answers is dispatch()'s answer and
    // the root does not see the intent. For tools and tests that stand in
    // for routes or record what is dispatched. Answers the previous one.
    using DispatchObserver = std::function<std::optional<bool>(Intent&)>;
    static DispatchObserver setDispatchObserver(DispatchObserver observer);

    // Drops the model and the data, then the listeners.
    void dispose() override;

private:
    const std::any* dataValue(const std::string& key) const;
    std::shared_ptr<model::base::ModelIntent> _model;
};

} // namespace screen
