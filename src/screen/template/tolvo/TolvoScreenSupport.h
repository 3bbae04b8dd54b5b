#pragma once

#include <memory>
#include <optional>
#include <string>

namespace app::tolvo {
class Tolvo;
}
namespace model::tmpl {
class ModelTemplateTolvo;
}
namespace screen::popup {
class PopupBase;
}
namespace screen::tmpl {
class TemplateBase;
}

// What the loyalty screens share: the programme, the template model their
// owner holds, its texts and intents, and the screen root's popup stack.
namespace screen::tmpl::tolvo {

// KolApp::tolvo, or none.
std::shared_ptr<app::tolvo::Tolvo> programme();
// Whether the screens may act on the account: the programme with a user
// and a valid token.
bool hasAccount();
// Drops the login on this device: the token (and its file) and the user.
void endLogin();

// The loyalty model of a template (or of the owner of an inner screen).
std::shared_ptr<model::tmpl::ModelTemplateTolvo> tolvoModel(const TemplateBase* owner);
// A translation of the template file, straight from its table; none when missing.
std::optional<std::string> translation(const model::tmpl::ModelTemplateTolvo* model, const std::string& key);
// The same, the empty text when missing.
std::string translationOrEmpty(const model::tmpl::ModelTemplateTolvo* model, const std::string& key);
// Whether the model holds an intent under the key.
bool hasIntent(const model::tmpl::ModelTemplateTolvo* model, const std::string& key);
// Dispatches the model's intent of that key as a new Intent; false without one.
bool dispatchIntent(const model::tmpl::ModelTemplateTolvo* model, const std::string& key);

// Pushes a popup on the screen root's stack; false without a root.
bool pushPopup(const std::shared_ptr<screen::popup::PopupBase>& popup);

} // namespace screen::tmpl::tolvo
