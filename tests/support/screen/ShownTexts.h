#pragma once

#include "platform/display/DisplayObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "support/screen/FindViews.h"

#include <string>
#include <vector>

namespace testsupport::screen {

// The texts of every visible label and button label under `view` that shows one.
inline std::vector<std::string> texts(platform::display::DisplayObject& view)
{
    std::vector<std::string> out;
    for (const auto& l : findViews<platform::ui::Label>(view))
        if (l->visible() && !l->text().empty()) out.push_back(l->text());
    for (const auto& b : findViews<platform::ui::Button>(view))
        if (b->visible() && !b->label().empty()) out.push_back(b->label());
    return out;
}

// Whether one of those texts holds `text`.
inline bool shows(platform::display::DisplayObject& view, const std::string& text)
{
    for (const auto& t : texts(view))
        if (t.find(text) != std::string::npos) return true;
    return false;
}

} // namespace testsupport::screen
