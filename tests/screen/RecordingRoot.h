#pragma once

// The screen root of the tests that notes every intent it is handed. With
// `routes` it then routes the intent as the real root does (pushing its
// popups); without, it only notes it and answers true.

#include "screen/Dispatcher.h"
#include "screen/Intent.h"

#include <optional>
#include <string>
#include <vector>

namespace shelltest {

class RecordingRoot : public screen::Dispatcher {
public:
    using Dispatcher::Dispatcher;
    struct Seen {
        std::string type;
        std::optional<std::string> source;
        std::optional<std::string> title;
        std::size_t dataKeys;
        bool handled;
    };
    std::vector<Seen> seen;
    bool routes = false;

    bool intent(screen::Intent& i) override
    {
        Seen s{*i.model()->type, i.model()->source, i.title(), i.data ? i.data->size() : 0, true};
        if (routes) s.handled = Dispatcher::intent(i);
        seen.push_back(std::move(s));
        return seen.back().handled;
    }
};

} // namespace shelltest
