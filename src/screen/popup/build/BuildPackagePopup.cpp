/*
 * Moves a dialog between a loading, an error and an offer screen, driven by the events of one API
 * task that the constructor wires up and _initialize starts. A task event first clears the present
 * screen and then builds the next one inside _content, so the optional view structs also record
 * what is showing. Retry runs the same task again, and its run event brings the loading screen
 * back. On the offer screen the list's change event updates the total and the Download button, and
 * download() turns the current choice into an intent.
 */
#include "screen/popup/build/BuildPackagePopup.h"

#include "app/KolApp.h"
#include "application/task/Task.h"
#include "application/utils/ScaleUtil.h"
#include "model/base/ModelIntent.h"
#include "model/base/ModelParameter.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/Intent.h"
#include "screen/ScreenMath.h"
#include "screen/component/market/BuildPackageList.h"
#include "screen/component/market/MarketText.h"
#include "screen/popup/InstallationFlag.h"
#include "screen/theme/VelmoTheme.h"
#include "task/kol/ApiPackageTask.h"
#include "util/StaticTranslator.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace screen::popup {

using application::utils::ScaleUtil;
using application::utils::scaled;
using screen::component::market::BuildPackageList;
using screen::component::market::LabelStyle;
using screen::component::market::makeLabel;
using screen::component::market::setLabelText;
using screen::theme::VelmoTheme;
using task::kol::ApiPackageTask;

namespace {

// A blue button in the container (on the stage, so that its style has
// given it its skin and height).
std::shared_ptr<platform::ui::Button> blueButton(platform::display::Sprite& into, const std::string& label,
                                                 double width)
{
    // Without a current theme a plain button stands in. validate() follows addChild because the
    // callers read height() straight after this returns, to place whatever comes beneath.
    auto theme = VelmoTheme::current();
    auto button = theme ? theme->getButtonBlue() : std::make_shared<platform::ui::Button>();
    button->setWidth(width);
    button->setLabel(label);
    into.addChild(button);
    button->validate();
    return button;
}

// The width is set before the layout is forced, so height() is already usable for stacking when
// the label is returned.
std::shared_ptr<platform::ui::Label> regularLabel(platform::display::Sprite& into, const std::string& text,
                                                  double width)
{
    auto theme = VelmoTheme::current();
    auto label = theme ? theme->getLabelContentRegular(true) : std::make_shared<platform::ui::Label>();
    label->setWidth(width);
    label->setText(text);
    into.addChild(label);
    label->validate();
    return label;
}

} // namespace

BuildPackagePopup::BuildPackagePopup(model::base::Text market, model::base::Text language, double popupWidth,
                                     double popupHeight, double scale)
    : DialogPopup(popupWidth, popupHeight, scale)
{
    // Must stay ahead of the dereferences below. Just a missing value is refused; the content of
    // the two texts is not looked at.
    if (!market || !language) throw std::invalid_argument("Parameter market and language cannot be null");
    _market = *market;
    _language = *language;
    _forceSizeByPopupHeight = true;
    paddingLeft = paddingRight = paddingTop = paddingBottom = 20;
    _task = application::task::Task::create<ApiPackageTask>(_market, _language);
    // The listeners are attached here while the task first runs in _initialize, so the events of
    // that first run already find their handlers.
    auto on = [this](const char* type, auto fn) {
        _task->addEventListener(type, platform::makeListener(platform::guarded(*this, fn)));
    };
    on(ApiPackageTask::EVENT_COMPLETE, [this](platform::Event& e) { _onTaskComplete(e.data()); });
    on(ApiPackageTask::EVENT_ERROR, [this](platform::Event&) { _onTaskError(); });
    on(ApiPackageTask::EVENT_RUN, [this](platform::Event&) { _onTaskRun(); });
}

BuildPackagePopup::~BuildPackagePopup() = default;

std::string BuildPackagePopup::globalText(const std::string& key) const
{
    return screen::component::market::globalText(key, _language);
}

// The pointer form of any_cast yields null instead of throwing when the data holds another type,
// and no offer screen is built then.
void BuildPackagePopup::_onTaskComplete(const std::any& data)
{
    _clearScreens();
    if (const auto* offer = std::any_cast<task::kol::PackageOffer>(&data)) _showPackageScreen(*offer);
}

void BuildPackagePopup::_onTaskError()
{
    _clearScreens();
    _showErrorScreen();
}

void BuildPackagePopup::_onTaskRun()
{
    _clearScreens();
    _showLoadingScreen();
}

void BuildPackagePopup::_initialize()
{
    // NaN marks a width the caller did not give. The longer side of the stage is used, so portrait
    // and landscape lead to the same width.
    if (std::isnan(popupWidth) && stage())
        popupWidth = scaledBy(WIDTH_OF_STAGE, std::max(stage()->stageWidth(), stage()->stageHeight()));
    DialogPopup::_initialize();
    // The width left for content, which the screens lay out against: a popupWidth of 502 with
    // paddings of 20 gives 462.
    _innerWidth = roundHalfUp(popupWidth - paddingLeft - paddingRight);
    // The result is kept so that dispose() gives the flag back only if this dialog took it.
    _swapInstallationContext = takeInstallationFlag();
    // Comes last because the run handler builds the loading screen, which needs _innerWidth and
    // the initialized base.
    _task->run();
}

// Takes down whichever screen exists. A container that still has a parent leaves through it, while
// one without a parent is disposed directly. The resets afterwards matter too: onListChange() and
// download() take an empty _packageContainer as the sign that no offer is showing.
void BuildPackagePopup::_clearScreens()
{
    auto drop = [](const std::shared_ptr<platform::display::Sprite>& container) {
        if (!container) return;
        if (container->parent()) {
            container->removeFromParent(true);
        } else {
            container->dispose();
        }
    };
    if (_loadingContainer) drop(_loadingContainer->container);
    if (_errorContainer) drop(_errorContainer->container);
    if (_packageContainer) drop(_packageContainer->container);
    _loadingContainer.reset();
    _errorContainer.reset();
    _packageContainer.reset();
}

void BuildPackagePopup::fitToContent(const platform::display::DisplayObject& view)
{
    popupHeight = std::ceil(view.height() + paddingTop + paddingBottom);
    draw();
}

void BuildPackagePopup::_showLoadingScreen()
{
    LoadingView view;
    view.container = std::make_shared<platform::display::Sprite>();
    _content->addChild(view.container);
    view.text = regularLabel(*view.container, globalText("tpl-market-loading"), _innerWidth);
    auto loader = screen::component::market::loaderAnimation(scale * 0.5);
    // Centred below the text, whose height is known because regularLabel() has validated it.
    loader->setPosition(roundHalfUp((_innerWidth - loader->width()) / 2),
                        roundHalfUp(view.text->height() + scaledBy(30, scale)));
    view.container->addChild(loader);
    _loadingContainer = view;
    fitToContent(*view.container);
}

void BuildPackagePopup::_showErrorScreen()
{
    ErrorView view;
    view.container = std::make_shared<platform::display::Sprite>();
    _content->addChild(view.container);
    view.text = regularLabel(*view.container, globalText("tpl-market-error"), _innerWidth);
    // Both buttons take half the width and are centred: an _innerWidth of 462 gives w = 231 and x
    // = 115.5, rounded up to 116.
    const double w = roundHalfUp(_innerWidth / 2);
    const double x = roundHalfUp((_innerWidth - w) / 2);
    view.retry = blueButton(*view.container, " " + globalText("dialogue-button-retry") + " ", w);
    view.retry->setPosition(x, roundHalfUp(view.text->height() + scaledBy(40, scale)));
    view.abort = blueButton(*view.container, " " + globalText("dialogue-button-abort") + " ", w);
    view.abort->setPosition(x, roundHalfUp(view.retry->y() + view.retry->height() + scaledBy(10, scale)));
    view.retry->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                                 platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                                     // dispose() empties _task, so the pointer is tested before a
                                     // new run. The run event then clears this error screen,
                                     // including the button that was pressed.
                                     if (_task) _task->run();
                                 })));
    view.abort->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                                 platform::makeListener(platform::guarded(*this, [this](platform::Event&) { close(); })));
    _errorContainer = view;
    fitToContent(*view.container);
}

void BuildPackagePopup::_showPackageScreen(const task::kol::PackageOffer& offer)
{
    if (offer.updateNotification) {
        if (auto* app = app::KolApp::instance()) app->setHasUpdate(true);
    }
    // Texts about the offer come from the translations delivered with it, while the Abort caption
    // comes from globalText() as on the error screen.
    const util::StaticTranslator server(std::make_shared<const util::StaticTranslator::Table>(offer.translations));
    auto* app = app::KolApp::instance();
    const bool validBuild = app && app->build() && app->build()->isValid();
    const double stageHeight = stage() ? stage()->stageHeight() : 768;
    // The height for content when the dialog fills 90 % of the stage. With the fallback of 768 and
    // paddings of 20 it is 691.2 - 40 = 651.2, rounded to 651.
    const double target = roundHalfUp(stageHeight * 0.9 - paddingTop - paddingBottom);
    const double w = _innerWidth;

    PackageView view;
    view.container = std::make_shared<platform::display::Sprite>();
    _content->addChild(view.container);
    auto& c = *view.container;

    LabelStyle head{VelmoTheme::FONT_LINO240, scaled(20, scale), VelmoTheme::COLOR_FONT_GRAY_SMOOTH};
    head.language = _language;
    LabelStyle copy{VelmoTheme::FONT_ARIAL, scaled(13, scale), VelmoTheme::COLOR_FONT_GRAY_DARK};
    copy.language = _language;
    view.headline = makeLabel(head, server.get("headline") + " ", w);
    c.addChild(view.headline);
    double y = roundHalfUp(view.headline->height() + scaledBy(5, scale));
    view.copy = makeLabel(copy, server.get("copy"), w);
    view.copy->setY(y);
    c.addChild(view.copy);
    y = roundHalfUp(y + view.copy->height() + scaledBy(20, scale));
    if (validBuild) {
        view.removalHint = makeLabel(copy, server.get("removal-hint"), w);
        view.removalHint->setY(y);
        c.addChild(view.removalHint);
        y = roundHalfUp(y + view.removalHint->height() + scaledBy(20, scale));
    }
    // The bottom of the head including its gap, and thus the top of the list. It moves down when
    // the removal hint is present.
    const double h1 = y;

    LabelStyle total{VelmoTheme::FONT_ARIAL, scaled(18, scale), VelmoTheme::COLOR_FONT_GRAY_SMOOTH, true};
    total.language = _language;
    total.align = platform::display::TextAlign::Right;
    total.wordWrap = false;
    // A first text that gives the label a width to measure; the change event sent at the end of
    // this method replaces it.
    view.totalValue = makeLabel(total, " 0 MB ");
    LabelStyle caption = total;
    caption.wordWrap = true;
    view.totalCaption = makeLabel(caption, server.get("total-size"), std::max(0.0, w - view.totalValue->width() - scaledBy(10, scale)));
    const double labelHeight = std::max(view.totalValue->height(), view.totalCaption->height());
    // The shares 0.31 and 0.69 add up to the full width, and the 10 taken off both leaves the gap.
    // At scale 1 and w = 462 the buttons are 133 and 309 wide, with 20 between them.
    view.abort = blueButton(c, globalText("dialogue-button-abort"), roundHalfUp(w * 0.31 - scaledBy(10, scale)));
    view.download = blueButton(c, server.get("button-download"), roundHalfUp(w * 0.69 - scaledBy(10, scale)));
    view.download->setEnabled(false);
    const double buttonHeight = std::max(view.abort->height(), view.download->height());
    const double twenty = scaledBy(20, scale);
    // The foot is measured before the list exists, because the list gets what remains. With target
    // 651, h1 150 and h2 130 the foot starts at 521 and the list is 371 high.
    const double h2 = twenty + labelHeight + scaledBy(38, scale) + buttonHeight;
    const double footTop = target - h2;

    auto theme = VelmoTheme::current();
    if (auto shadow = theme ? theme->getShadowSeparatorDialogue() : nullptr) {
        ScaleUtil::objectStretchDimension(*shadow, w, shadow->height());
        shadow->setY(footTop - shadow->height());
        // The shadow lies over the lower end of the list, so it must let touches through to the
        // rows beneath.
        shadow->setTouchable(false);
        c.addChild(shadow);
    }
    view.totalValue->setPosition(w - view.totalValue->width(), footTop + twenty);
    view.totalCaption->setPosition(0, footTop + twenty);
    c.addChild(view.totalCaption);
    c.addChild(view.totalValue);
    const double buttonsTop = roundHalfUp(footTop + twenty + labelHeight + scaledBy(38, scale));
    view.abort->setPosition(0, buttonsTop);
    view.download->setPosition(w - view.download->width(), buttonsTop);
    view.abort->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                                 platform::makeListener(platform::guarded(*this, [this](platform::Event&) { close(); })));
    view.download->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                                    platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                                        download();
                                    })));

    view.list = std::make_shared<BuildPackageList>(_market, _language, offer.packages, w,
                                                   std::max(0.0, target - h1 - h2), scale);
    view.list->setY(h1);
    // Index 0 puts the list behind the other children, so the shadow is drawn over it.
    c.addChildAt(view.list, 0);
    // Has to be stored before the change event below is sent, since onListChange() returns at once
    // without it.
    _packageContainer = view;
    view.list->addEventListener(BuildPackageList::EVENT_CHANGE,
                                platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                                    onListChange();
                                })));
    // The initial choice sets the total and the button.
    view.list->dispatchEventWith(BuildPackageList::EVENT_CHANGE);
    // Taken from the target rather than measured, so the dialog keeps this height however short
    // the list is: 651 + 40 = 691.
    popupHeight = std::ceil(target + paddingTop + paddingBottom);
    draw();
}

// The value's width changes with its text, so it is aligned to the right edge anew and the caption
// gets the rest. With w = 462, scale 1 and a value 90 wide, x becomes 372 and the caption 362.
void BuildPackagePopup::onListChange()
{
    if (!_packageContainer) return;
    auto& view = *_packageContainer;
    const double w = _innerWidth;
    setLabelText(*view.totalValue, " " + view.list->getHumanReadableSize() + " ");
    view.totalValue->setX(w - view.totalValue->width());
    view.totalCaption->setWidth(std::max(0.0, w - view.totalValue->width() - scaledBy(10, scale)));
    view.totalCaption->validate();
    // A choice without hashes would give the installer nothing to do.
    view.download->setEnabled(view.list->hasDelta() && !view.list->getSelectedPackages().empty());
}

void BuildPackagePopup::download()
{
    if (!_packageContainer || !_packageContainer->download->isEnabled()) return;
    // Held until the method returns, and so across the dispatch, which can bring up another
    // dialog.
    auto pin = lifeline().pin();
    auto hashes = _packageContainer->list->getSelectedPackages();
    if (hashes.empty()) return;
    auto model = std::make_shared<model::base::ModelIntent>();
    model->linkage = "default";
    model->type = "build-package-installation";
    model->parameters = std::make_shared<model::base::ModelParameterCollection>();
    model->parameters->addParam(std::make_shared<model::base::ModelParameter>("market", _market));
    model->parameters->addParam(std::make_shared<model::base::ModelParameter>("language", _language));
    // The hashes are moved into the parameter, so the check for an empty choice has to come before
    // this.
    model->parameters->addParam(std::make_shared<model::base::ModelParameter>("packages-selected", std::move(hashes)));
    auto intent = std::make_shared<Intent>(model);
    intent->dispatch();
    intent->dispose();
}

// Exchanging the flag and the task for empty values keeps a repeated call from giving the flag
// back or killing the task twice. The task leaves the member before the base is disposed and is
// killed last, when the views have been released.
void BuildPackagePopup::dispose()
{
    if (std::exchange(_swapInstallationContext, false)) giveInstallationFlag();
    _loadingContainer.reset();
    _errorContainer.reset();
    _packageContainer.reset();
    auto task = std::exchange(_task, nullptr);
    DialogPopup::dispose();
    if (task) task->kill();
}

} // namespace screen::popup
