#pragma once

#include "screen/template/TemplateBase.h"

#include <memory>

namespace screen::tmpl {

// The three template types that have no screen. Each construction fails
// with its fixed text, so no screen of them is ever shown: the factory
// answers no template for their models, and the navigator refuses the
// intent as it does for any template that cannot be built.

class TemplateProductAvailability final : public TemplateBase {
public:
    static constexpr const char* ERROR_TEXT = "Not implemented yet";
    explicit TemplateProductAvailability(std::shared_ptr<model::tmpl::ModelTemplateBase> model, double width = NONE,
                                         double height = NONE, double scale = NONE);
};

class TemplateOrderTracking final : public TemplateBase {
public:
    static constexpr const char* ERROR_TEXT = "Not implemented!";
    explicit TemplateOrderTracking(std::shared_ptr<model::tmpl::ModelTemplateBase> model, double width = NONE,
                                   double height = NONE, double scale = NONE);
};

class TemplateNotepad final : public TemplateBase {
public:
    static constexpr const char* ERROR_TEXT = "Not implemented";
    explicit TemplateNotepad(std::shared_ptr<model::tmpl::ModelTemplateBase> model, double width = NONE,
                             double height = NONE, double scale = NONE);
};

} // namespace screen::tmpl
