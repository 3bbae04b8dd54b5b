/*
 * Keeps one shared theme pointer for the whole process; a reference from current() must not be
 * held across setCurrent(), which may free the old theme.
 */
#include "model/base/ThemeScale.h"

namespace model::base {

namespace {

std::shared_ptr<const ThemeScale>& currentTheme()
{
    static std::shared_ptr<const ThemeScale> theme;
    return theme;
}

} // namespace

const ThemeScale& ThemeScale::current()
{
    static const FixedThemeScale standard;
    const auto& theme = currentTheme();
    return theme ? *theme : standard;
}

void ThemeScale::setCurrent(std::shared_ptr<const ThemeScale> theme)
{
    currentTheme() = std::move(theme);
}

} // namespace model::base
