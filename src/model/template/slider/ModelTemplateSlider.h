#pragma once

#include "model/template/ModelTemplateBase.h"
#include "model/template/content/ModelTemplateContent.h"

namespace model::tmpl::slider {

// One slide of a slide show. Its own type, context menu, file and source stay
// none; its meta is the slide's ("content" / "condemnable").
class ModelTemplateSliderSlide final : public ModelTemplateBase {
public:
    // The title on the slide navigator's ribbon.
    base::Text text;
    // The teaser container, shown first; every slide has one.
    std::shared_ptr<content::ModelTemplateContentBlockContainer> teaser;
    // A content page of the slide's block containers (an empty list when it
    // has none), without context menu or meta.
    std::shared_ptr<content::ModelTemplateContent> content;
};

// A slide show ("slider").
class ModelTemplateSlider final : public ModelTemplateBase {
public:
    // The slides that have a teaser, in document order; none when there is none.
    base::List<ModelTemplateSliderSlide> slides;
};

} // namespace model::tmpl::slider
