#pragma once

#include "screen/template/TemplateBase.h"

#include <memory>

namespace model::tmpl::slider {
class ModelTemplateSlider;
}

namespace screen::tmpl::slider {

class TemplateSlideNavigator;

// The slide show of a "slider" file: one TemplateSlide per slide that has a
// teaser and a content, hosted by a TemplateSlideNavigator made at the first
// stage add. It does not wait for "ready": the navigator's loading overlay
// covers the teasers' build. A slider without slides is an empty area.
class TemplateSlider final : public TemplateBase {
public:
    using Model = std::shared_ptr<model::tmpl::slider::ModelTemplateSlider>;

    explicit TemplateSlider(Model model, double width = NONE, double height = NONE, double scale = NONE);
    ~TemplateSlider() override;

    Model model() const;
    void setModel(Model model);
    // Null before the first stage add.
    TemplateSlideNavigator* navigator() const { return _navigator.get(); }

    void unloadCondemnableContents() override;
    void draw() override;
    void start() override;
    void stop() override;
    void dispose() override;

protected:
    void _initialize() override;

private:
    std::shared_ptr<TemplateSlideNavigator> _navigator;
};

} // namespace screen::tmpl::slider
