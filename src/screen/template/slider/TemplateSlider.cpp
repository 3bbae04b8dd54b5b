/*
 * Turns a slider model into a navigator filled with slides and passes the template's life cycle
 * calls on to it. The navigator is created in _initialize, so calls that arrive earlier, or after
 * dispose, skip it.
 */
#include "screen/template/slider/TemplateSlider.h"

#include "model/template/slider/ModelTemplateSlider.h"
#include "screen/template/TemplateFactory.h"
#include "screen/template/slider/TemplateSlide.h"
#include "screen/template/slider/TemplateSlideNavigator.h"

namespace screen::tmpl::slider {

TemplateSlider::TemplateSlider(Model model, double width, double height, double scale)
    : TemplateBase(std::move(model), width, height, scale)
{
}

TemplateSlider::~TemplateSlider() = default;

TemplateSlider::Model TemplateSlider::model() const
{
    // Null when no model is set or when it is of another type, which _initialize treats as a show
    // without slides.
    return std::dynamic_pointer_cast<model::tmpl::slider::ModelTemplateSlider>(_model);
}

void TemplateSlider::setModel(Model model)
{
    _model = std::move(model);
}

void TemplateSlider::_initialize()
{
    TemplateSlideNavigator::Options options;
    if (_model && _model->meta) {
        // Left unset when the meta has no such entry, and the navigator then uses elastic edges.
        if (auto elastic = _model->meta->getBool({"settings", "elasticity"})) options.elasticity = *elastic;
    }
    _navigator = std::make_shared<TemplateSlideNavigator>(screenWidth(), screenHeight(), scale(), options);
    addChild(_navigator);
    const auto m = model();
    if (!m || !m->slides) return;
    bool any = false;
    for (const auto& slideModel : *m->slides) {
        // Skipped models take no index: if the second of three lacks a teaser, the first and third
        // become slides 0 and 1.
        if (!slideModel || !slideModel->teaser || !slideModel->content) continue;
        auto slide = std::dynamic_pointer_cast<TemplateSlide>(TemplateFactory::getByModel(slideModel));
        if (!slide) continue;
        slide->contextMenu = contextMenu;
        _navigator->addSlide(slideModel->text.value_or(std::string()), slide);
        any = true;
    }
    // With no usable slide, loading never begins and the overlay stays hidden.
    if (any) _navigator->load(0);
}

void TemplateSlider::unloadCondemnableContents()
{
    if (_navigator) _navigator->unloadCondemnableContents();
}

void TemplateSlider::draw()
{
    if (_isDrawable() && _navigator) _navigator->draw();
}

void TemplateSlider::start()
{
    // The guard covers the navigator too, so the shown slide and this template start together or
    // not at all.
    if (!_isStartable()) return;
    if (_navigator) _navigator->start();
    TemplateBase::start();
}

void TemplateSlider::stop()
{
    if (!_isStopable()) return;
    if (_navigator) _navigator->stop();
    TemplateBase::stop();
}

void TemplateSlider::dispose()
{
    // Dropped before the base class is torn down. The null checks above make later calls skip the
    // navigator.
    _navigator.reset();
    TemplateBase::dispose();
}

} // namespace screen::tmpl::slider
