#pragma once

#include "model/base/ModelImage.h"
#include "model/base/ModelIntent.h"
#include "model/base/ModelParameter.h"
#include "model/template/ModelTemplateBase.h"

namespace model::tmpl {

// The loyalty programme ("velmo-tolvo").
class ModelTemplateTolvo final : public ModelTemplateBase {
public:
    // "background-login" and the icons of the context-menu buttons.
    base::Table<base::ModelImage> images;
    // "link-register", "link-lostpassword", "context-reward-shop" and the
    // intents of the context-menu buttons.
    base::Table<base::ModelIntent> intents;
    // "country" and "language" of the programme.
    std::shared_ptr<base::ModelParameterCollection> parameters;
    base::TextTable translations;
};

} // namespace model::tmpl
