#pragma once

#include "platform/core/Subscriptions.h"
#include "screen/template/TemplateBase.h"
#include "task/kol/ApiResults.h"

#include <memory>

namespace platform::display {
class DisplayObject;
class Gesture;
class Quad;
}
namespace platform::ui {
class Label;
}
namespace screen::component::market {
class MarketLoader;
class MarketSlider;
}

namespace screen::tmpl {

// The screen on which the user picks the market and the language of the
// catalogue to install: the start screen without a valid catalogue (full
// stage), or the navigator's template for a "market-selection" intent. It
// fetches the market list through its loader, then shows the slider, which
// fades in over 0.5 s. While started it holds the app's installation flag
// (set at every start, cleared at every stop), so the update service stays
// away. A double tap on the hidden top-right corner fires
// "mode-toggle-preview"; a label under the logo names the content
// restriction, and a change of the restriction loads the market list again.
//
// "ready": once at the end of the build when the loader shows, and again
// whenever a newly built slider is ready.
class TemplateMarket final : public TemplateBase {
public:
    static constexpr double SLIDER_FADE = 0.5;

    explicit TemplateMarket(double width = NONE, double height = NONE, double scale = NONE);
    ~TemplateMarket() override;

    void draw() override;
    void start() override;
    void stop() override;
    void dispose() override;

    const std::shared_ptr<component::market::MarketLoader>& loader() const { return _loader; }
    const std::shared_ptr<component::market::MarketSlider>& slider() const { return _slider; }
    const std::shared_ptr<platform::ui::Label>& previewLabel() const { return _previewLabel; }
    const std::shared_ptr<platform::ui::Label>& headline() const { return _headline; }
    const std::shared_ptr<platform::ui::Label>& subline() const { return _subline; }
    const std::shared_ptr<platform::display::Quad>& previewCorner() const { return _previewCorner; }
    const std::shared_ptr<platform::display::DisplayObject>& background() const { return _background; }
    const std::shared_ptr<platform::display::DisplayObject>& logo() const { return _logo; }

protected:
    void _initialize() override;

private:
    void _showLoader();
    void _showSlider(const task::kol::MarketList& markets);
    void _onContentRestrictionChange();
    void updatePreviewLabel();
    void disposeLoader();
    void disposeSlider();

    std::shared_ptr<component::market::MarketLoader> _loader;
    std::shared_ptr<component::market::MarketSlider> _slider;
    std::shared_ptr<platform::display::Gesture> _previewModeTouch;
    std::shared_ptr<platform::ui::Label> _previewLabel;
    std::shared_ptr<platform::ui::Label> _headline;
    std::shared_ptr<platform::ui::Label> _subline;
    std::shared_ptr<platform::display::Quad> _previewCorner;
    std::shared_ptr<platform::display::DisplayObject> _background;
    std::shared_ptr<platform::display::DisplayObject> _logo;
    platform::Subscriptions _appSubscriptions;
    platform::Subscriptions _childSubscriptions;
};

} // namespace screen::tmpl
