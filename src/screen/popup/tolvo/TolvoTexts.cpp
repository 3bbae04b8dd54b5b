/*
 * Looks up the loyalty programme's language and translated texts for the popups, and copes with
 * the programme being absent.
 */
#include "screen/popup/tolvo/TolvoTexts.h"

#include "app/KolApp.h"
#include "app/tolvo/Tolvo.h"

namespace screen::popup::tolvo {

namespace {

std::shared_ptr<app::tolvo::Tolvo> programme()
{
    auto* kol = app::KolApp::instance();
    return kol ? kol->tolvo() : nullptr;
}

} // namespace

std::optional<std::string> tolvoLanguage()
{
    auto t = programme();
    if (!t) return std::nullopt;
    return t->language();
}

std::string tolvoText(const std::string& key)
{
    auto t = programme();
    // The key itself is shown when no translation can be had.
    if (!t || !t->resources()) return key;
    return t->resources()->getTranslation(key, true).value_or(key);
}

} // namespace screen::popup::tolvo
