#pragma once

#include "model/base/ModelImage.h"
#include "model/base/ModelParameter.h"
#include "model/template/ModelTemplateBase.h"

namespace model::tmpl::faq {

// The FAQ ("faq").
class ModelTemplateFaq final : public ModelTemplateBase {
public:
    // "database": the file URL of the FAQ database (resolved by the reader).
    std::shared_ptr<base::ModelParameterCollection> parameters;
    base::TextTable translations;
    // "teaser".
    base::Table<base::ModelImage> images;
};

// One question and answer, built by the FAQ search from its database.
class ModelFaqEntry {
public:
    std::string question;
    std::string answer;
};

} // namespace model::tmpl::faq
