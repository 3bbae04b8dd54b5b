/*
 * Gives the loyalty screens access to the programme, the template model and the popup stack
 * without null tests of their own. A missing link in a chain, be it application, programme, model,
 * table or root, ends in null, none, empty, false or no action.
 */
#include "screen/template/tolvo/TolvoScreenSupport.h"

#include "app/KolApp.h"
#include "app/tolvo/Tolvo.h"
#include "application/core/Application.h"
#include "model/template/ModelTemplateTolvo.h"
#include "screen/Dispatcher.h"
#include "screen/Intent.h"
#include "screen/popup/PopupBase.h"
#include "screen/template/TemplateBase.h"

namespace screen::tmpl::tolvo {

std::shared_ptr<app::tolvo::Tolvo> programme()
{
    auto* kol = app::KolApp::instance();
    return kol ? kol->tolvo() : nullptr;
}

bool hasAccount()
{
    // A user alone is not enough: after endLogin, or with a token no longer valid, this turns
    // false.
    auto t = programme();
    return t && t->user() && t->token() && t->token()->valid();
}

void endLogin()
{
    auto t = programme();
    if (!t) return;
    // The user is cleared even when there is no token.
    if (t->token()) t->token()->destroy();
    t->setUser(nullptr);
}

std::shared_ptr<model::tmpl::ModelTemplateTolvo> tolvoModel(const TemplateBase* owner)
{
    if (!owner) return nullptr;
    // A template with another kind of model gives null, just like a missing owner.
    return std::dynamic_pointer_cast<model::tmpl::ModelTemplateTolvo>(owner->getModelBase());
}

// None means the key is missing; a key with an empty text returns that empty text.
std::optional<std::string> translation(const model::tmpl::ModelTemplateTolvo* model, const std::string& key)
{
    if (!model || !model->translations) return std::nullopt;
    const std::string* text = model->translations->find(key);
    if (!text) return std::nullopt;
    return *text;
}

std::string translationOrEmpty(const model::tmpl::ModelTemplateTolvo* model, const std::string& key)
{
    return translation(model, key).value_or(std::string());
}

bool hasIntent(const model::tmpl::ModelTemplateTolvo* model, const std::string& key)
{
    return model && model->intents && model->intents->get(key) != nullptr;
}

bool dispatchIntent(const model::tmpl::ModelTemplateTolvo* model, const std::string& key)
{
    // Checked first, so that an unknown key creates no Intent.
    if (!hasIntent(model, key)) return false;
    auto intent = std::make_shared<screen::Intent>(model->intents->get(key));
    intent->dispatch();
    return true;
}

bool pushPopup(const std::shared_ptr<screen::popup::PopupBase>& popup)
{
    auto* app = application::core::Application::instance();
    auto root = app ? std::dynamic_pointer_cast<screen::Dispatcher>(app->dispatcher()) : nullptr;
    if (!root) return false;
    root->pushPopup(popup);
    return true;
}

} // namespace screen::tmpl::tolvo
