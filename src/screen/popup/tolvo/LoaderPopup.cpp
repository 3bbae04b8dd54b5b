/*
 * Runs a task and swaps the contents of one display group to match the task's events. setTask()
 * connects the events, start() runs the task, and from then on run and update events feed the
 * loading view while an error event builds the error view. The error view remembers what its
 * button is to do, and onErrorButton() carries that out once. Task events can arrive inside
 * start() itself, and listeners may close or dispose of the popup at such a moment, so several
 * methods pin the popup and check its state after calling out. Subclasses put their own view into
 * the same group after clearGroup().
 */
#include "screen/popup/tolvo/LoaderPopup.h"

#include "application/utils/ScaleUtil.h"
#include "model/base/ModelIntent.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Quad.h"
#include "platform/display/Stage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/Intent.h"
#include "screen/ScreenMath.h"
#include "screen/popup/tolvo/TolvoTexts.h"
#include "screen/theme/VelmoTheme.h"
#include "task/tolvo/LoaderTask.h"

#include <algorithm>

namespace screen::popup::tolvo {

using application::utils::scaled;
using screen::theme::VelmoTheme;
using task::tolvo::LoaderTask;

double LoaderPopup::themeScale()
{
    auto theme = VelmoTheme::current();
    return theme ? theme->scale() : 1.0;
}

LoaderPopup::LoaderPopup()
{
    _hasHeader = false;
    _isUserCloseable = false;
    contentBackgroundColor = 0x000000;
}

LoaderPopup::~LoaderPopup() = default;

void LoaderPopup::setTask(std::shared_ptr<LoaderTask> task)
{
    _task = std::move(task);
    // A null task is allowed: the popup then shows the default loading text and has nothing to
    // run.
    if (!_task) return;
    // Weak: the handlers stay on the task (also once it is replaced) and must
    // not keep it alive.
    std::weak_ptr<LoaderTask> weak = _task;
    _task->addEventListener(LoaderTask::EVENT_RUN, platform::makeListener(platform::guarded(
                                                       *this, [this](platform::Event&) { onTaskRun(); })));
    _task->addEventListener(LoaderTask::EVENT_COMPLETE,
                            platform::makeListener(platform::guarded(*this, [this, weak](platform::Event&) {
                                // The locked pointer holds the task for the whole handler, so the
                                // reference passed on stays valid even if a listener disposes of
                                // the popup and drops _task.
                                if (auto t = weak.lock()) onTaskComplete(*t);
                            })));
    _task->addEventListener(LoaderTask::EVENT_UPDATE, platform::makeListener(platform::guarded(
                                                          *this, [this](platform::Event&) { onTaskUpdate(); })));
    _task->addEventListener(LoaderTask::EVENT_ERROR,
                            platform::makeListener(platform::guarded(*this, [this, weak](platform::Event&) {
                                if (auto t = weak.lock()) onTaskError(*t);
                            })));
}

void LoaderPopup::_initialize()
{
    Popup::_initialize();
    auto* onStage = stage();
    // Without a stage no group is made, and the methods that build views return early for lack of
    // it.
    if (!_content || !onStage) return;
    // The alpha goes to the first child only, the one at the back; the group added below stays
    // opaque.
    if (!_content->children().empty()) _content->children().front()->setAlpha(BACKGROUND_ALPHA);
    _group = std::make_shared<platform::display::Sprite>();
    _group->setY(roundHalfUp(onStage->stageHeight() * CONTENT_TOP));
    _content->addChild(_group);
    buildLoader();
}

void LoaderPopup::clearGroup()
{
    // The children are disposed of here, so the pointers to them are dropped too. An empty
    // _loadCopy also tells showLoader() that the loading view must be built again.
    if (_group) _group->removeChildren(0, -1, true);
    _loadCopy.reset();
    _errorGroup.reset();
    _errorCopy.reset();
    _errorButton.reset();
}

std::shared_ptr<platform::ui::Label> LoaderPopup::copyLabel(const std::string& text) const
{
    auto label = std::make_shared<platform::ui::Label>();
    const double s = themeScale();
    if (auto theme = VelmoTheme::current())
        theme->applyNewFormatOnProperties(label->textProperties(), false, VelmoTheme::FONT_ARIAL, scaled(13, s),
                                          COPY_COLOUR, true, true, platform::display::TextAlign::Center,
                                          scaled(5, s), tolvoLanguage());
    const double W = stage() ? roundHalfUp(stage()->stageWidth()) : 0;
    const double x = scaled(35, s);
    label->setX(x);
    label->setWidth(std::max(0.0, W - 2 * x));
    label->setText(" " + text + " ");
    label->setTouchable(false);
    label->validate();
    return label;
}

void LoaderPopup::buildLoader()
{
    if (!_group || !stage()) return;
    clearGroup();
    _view = VIEW_LOADER;
    const double s = themeScale();
    const double W = roundHalfUp(stage()->stageWidth());
    // Stays 0 without a theme, which puts the text 50 units below the group's top. With an
    // animation 100 high and a scale of 2 the text is at 200.
    double bottom = 0;
    if (auto theme = VelmoTheme::current()) {
        auto loader = theme->getLoaderAnimation();
        loader->setScale(s);
        loader->setX(roundHalfUp((W - loader->width()) / 2));
        _group->addChild(loader);
        bottom = loader->height();
    }
    _loadCopy = copyLabel(_task ? _task->getLoadingText() : std::string(LoaderTask::DEFAULT_LOADING_TEXT));
    _loadCopy->setY(roundHalfUp(bottom + 50 * s));
    _group->addChild(_loadCopy);
}

void LoaderPopup::showLoader()
{
    // A retry after a failure comes through here: its run event finds the error view and replaces
    // it.
    if (_view == VIEW_ERROR || !_loadCopy) {
        buildLoader();
        return;
    }
    // The view is already up, so only its text changes and the animation is not replaced.
    _loadCopy->setText(" " + (_task ? _task->getLoadingText() : std::string()) + " ");
}

void LoaderPopup::buildError(const std::optional<std::string>& icon, const std::optional<std::string>& text,
                             const std::optional<std::string>& buttonText, ButtonAction action)
{
    if (!_group || !stage()) return;
    clearGroup();
    _view = VIEW_ERROR;
    _buttonAction = action;
    // Each new error view gets a button that has not been used.
    _buttonUsed = false;
    const double s = themeScale();
    const double W = roundHalfUp(stage()->stageWidth());
    auto theme = VelmoTheme::current();

    _errorGroup = std::make_shared<platform::display::Sprite>();
    _group->addChild(_errorGroup);

    // A failure that brings no texts of its own still says so, and still
    // offers its button.
    double bottom = 0;
    if (theme) {
        std::shared_ptr<platform::display::Image> picture;
        // The icon named by the failure is tried first; an absent name or an unknown asset falls
        // back to the theme's error icon.
        if (icon) {
            if (auto texture = theme->getAsset(*icon)) picture = std::make_shared<platform::display::Image>(texture);
        }
        if (!picture) picture = theme->getLayerIconError();
        if (picture) {
            picture->setScale(theme->definitionScale());
            picture->setX(roundHalfUp((W - picture->width()) / 2));
            picture->setTouchable(false);
            _errorGroup->addChild(picture);
            bottom = picture->height();
        }
    }
    _errorCopy = copyLabel(text.value_or(tolvoText("interface-error-unknown")));
    _errorCopy->setY(roundHalfUp(bottom + 50 * s));
    _errorGroup->addChild(_errorCopy);
    _errorCopy->validate();

    _errorButton = theme ? theme->getButton(true) : std::make_shared<platform::ui::Button>();
    _errorButton->setLabel(" " + buttonText.value_or(tolvoText("button-label-ok")) + " ");
    // Placed from the measured height of the text: a copy at 150 that is 20 high, with a scale of
    // 1, puts the button at 245.
    _errorButton->setY(roundHalfUp(_errorCopy->y() + _errorCopy->height() + 75 * s));
    _errorButton->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                                   platform::makeListener(platform::guarded(
                                       *this, [this](platform::Event&) { onErrorButton(); })));
    _errorGroup->addChild(_errorButton);
    // After its style, which brings a minimum of its own.
    _errorButton->setMinWidth(std::max(_errorButton->minWidth(), scaledBy(BUTTON_WIDTH, W)));
    _errorButton->validate();
    _errorButton->setX(roundHalfUp((W - _errorButton->width()) / 2));

    // Comes last, because the overflow can be measured only when all parts are in place.
    keepOnStage(*_errorGroup);
}

void LoaderPopup::keepOnStage(platform::display::Sprite& group) const
{
    if (!stage()) return;
    // Kept on the stage: a tall view on a short display moves up.
    const QRectF bounds = group.getBounds(stage());
    // Measured in stage coordinates. An overflow of 12.3 moves the group up by 13, as rounding
    // down would leave a sliver outside; a group that fits is not moved.
    const double overflow = bounds.bottom() - stage()->stageHeight();
    if (overflow > 0) group.setY(group.y() - std::ceil(overflow));
}

bool LoaderPopup::_runsTask() const
{
    // start() dereferences the task on the strength of this answer, so an override must not say
    // true without a task.
    return _task && _task->isRunnable();
}

void LoaderPopup::showErrorScreen(const std::string& text, const std::string& buttonText,
                                  const std::optional<std::string>& icon)
{
    // The button fires "error" here even if the current task could be retried.
    buildError(icon, text, buttonText, ButtonAction::FireError);
}

void LoaderPopup::onTaskRun()
{
    showLoader();
}

void LoaderPopup::onTaskUpdate()
{
    // An update that arrives while another view is showing is ignored, as its label no longer
    // exists.
    if (_view != VIEW_LOADER || !_loadCopy) return;
    _loadCopy->setText(" " + (_task ? _task->getLoadingText() : std::string()) + " ");
}

void LoaderPopup::onTaskComplete(LoaderTask& source)
{
    auto pin = lifeline().pin();
    // The pointer form of any_cast gives null for an empty or different content, so a task without
    // such an intent goes straight to the event.
    if (const auto* intent = std::any_cast<std::shared_ptr<model::base::ModelIntent>>(&source.getCompleteIntent());
        intent && *intent) {
        auto wrapped = std::make_shared<screen::Intent>(*intent);
        wrapped->dispatch();
        // Dispatching the intent may have disposed of the popup, in which case no "complete"
        // follows.
        if (isDisposed()) return;
    }
    dispatchEventWith(EVENT_COMPLETE);
}

void LoaderPopup::onTaskError(LoaderTask& source)
{
    // Retrying takes precedence over the task's own error function, and firing "error" is what
    // remains when neither applies. The choice is stored with the view and acted on at the tap.
    ButtonAction action = ButtonAction::FireError;
    if (source.isRetryable()) {
        action = ButtonAction::Retry;
    } else if (source.getErrorFn()) {
        action = ButtonAction::ErrorFn;
    }
    buildError(source.getErrorIcon(), source.getErrorText(), source.getErrorButtonText(), action);
}

void LoaderPopup::onErrorButton()
{
    // One tap: a second one before the popup has gone changes nothing.
    if (_buttonUsed) return;
    // Set before the action. A retry that fails at once builds a new error view and resets this
    // flag, and setting it afterwards would disable that view's button.
    _buttonUsed = true;
    auto pin = lifeline().pin();
    switch (_buttonAction) {
    case ButtonAction::Retry:
        if (_task) _task->retry();
        return;
    case ButtonAction::ErrorFn:
        if (_task && _task->getErrorFn()) {
            // A local copy is called, so the function outlives its own call even if it makes the
            // popup drop the task.
            auto fn = _task->getErrorFn();
            fn();
        }
        return;
    case ButtonAction::FireError:
        dispatchEventWith(EVENT_ERROR);
        return;
    }
}

void LoaderPopup::start()
{
    if (!_isStartable()) return;
    auto pin = lifeline().pin();
    // The task runs before the popup counts as started, and it may complete or fail within this
    // call.
    if (_runsTask()) _task->run();
    // A listener may have closed or disposed of the popup during the run, and starting it then
    // would bring back one that is on its way out.
    if (isDisposed() || _closing) return;
    Popup::start();
}

void LoaderPopup::stop()
{
    Popup::stop();
}

void LoaderPopup::close(bool force)
{
    // A refused close leaves _closing untouched, so a start() in progress still carries on.
    if (!_isCloseable() && !force) return;
    _closing = true;
    Popup::close(force);
}

void LoaderPopup::dispose()
{
    // The task is killed before its pointer is dropped, and the group is emptied while it can
    // still be reached. The base disposal follows when both are gone.
    if (_task) _task->kill();
    _task.reset();
    clearGroup();
    _group.reset();
    Popup::dispose();
}

} // namespace screen::popup::tolvo
