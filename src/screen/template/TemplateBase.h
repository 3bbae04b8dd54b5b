#pragma once

#include "application/screen/Screen.h"
#include "model/base/ModelParameter.h"

#include <memory>
#include <string>

namespace model::tmpl {
class ModelTemplateBase;
}

namespace screen::navigator {
class ContextMenu;
}

namespace screen::tmpl {

// The base of every template the screen navigator stacks: a framework
// screen with its parsed template model, the parameters of the intent that
// opened it, the navigator's context-menu bar, and how that bar shows over
// it.
//
// contextMenuConditional true (the default): the bar shows only when the
// template model lists buttons or more than one template is stacked; false:
// from the start of the template's fade-in. contextMenuBehaviour "overlay"
// (the default): the template lies under the bar; "above": below it. A
// model whose meta says "context" / "force-menu" true makes the template
// unconditional and "above"; subclasses may set both again afterwards.
class TemplateBase : public application::screen::Screen {
public:
    explicit TemplateBase(std::shared_ptr<model::tmpl::ModelTemplateBase> model, double width = NONE,
                          double height = NONE, double scale = NONE);
    ~TemplateBase() override;

    // The model given at construction; null for templates without a file.
    const std::shared_ptr<model::tmpl::ModelTemplateBase>& getModelBase() const { return _model; }

    // Set by the navigator before the template reaches the stage.
    std::shared_ptr<navigator::ContextMenu> contextMenu;
    bool contextMenuConditional = true;
    std::string contextMenuBehaviour = "overlay";
    // The intent model's own collection (not a copy), or null.
    std::shared_ptr<model::base::ModelParameterCollection> parameters;

    // Called by the navigator once the template has been covered by another
    // and has faded out: a template may let go of content it can rebuild
    // (the slide show unloads a condemnable slide). Nothing here.
    virtual void unloadCondemnableContents() {}

    // Drops the model, bar and parameters (disposing none of them: the bar
    // is the navigator's), then disposes the screen.
    void dispose() override;

    // The left column of the search templates: a container holding the
    // theme's fond of that size, whose shadow falls to the right onto what
    // lies beside it (2 x scale, black at 0.15, blur 4).
    static std::shared_ptr<platform::display::Sprite> shadowedColumn(double width, double height, double scale);

protected:
    std::shared_ptr<model::tmpl::ModelTemplateBase> _model;
};

} // namespace screen::tmpl
