/*
 * Runs a BuildInstallTask and shows its state in a dialog. _initialize() builds the panes up
 * front, subscribes to the task and runs it; from then on task events choose the visible pane. A
 * change of layout goes from texts to positions to fitHeight(), since each step reads sizes set by
 * the one before. _aborting and _critical hold back handlers that would overwrite a later state.
 * The ways out, which are onStop(), onComplete(), abort() and restartApp(), take the task out of
 * _installTask and kill it before they close or restart.
 */
#include "screen/popup/build/BuildInstallPopup.h"

#include "app/KolApp.h"
#include "application/core/Application.h"
#include "application/task/Task.h"
#include "application/utils/Helper.h"
#include "application/utils/ScaleUtil.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressBar.h"
#include "screen/ScreenMath.h"
#include "screen/component/market/MarketText.h"
#include "screen/popup/InstallationFlag.h"
#include "screen/theme/VelmoTheme.h"
#include "task/kol/BuildInstallTask.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace screen::popup {

using application::utils::Helper;
using application::utils::scaled;
using screen::component::market::formatDownloadSize;
using screen::component::market::LabelStyle;
using screen::component::market::makeLabel;
using screen::component::market::setLabelText;
using screen::theme::VelmoTheme;
using task::kol::BuildInstallTask;

namespace {

constexpr std::uint32_t COLOR_ERROR = 0xFF0000;

std::shared_ptr<platform::ui::Button> blueButton()
{
    auto theme = VelmoTheme::current();
    return theme ? theme->getButtonBlue() : std::make_shared<platform::ui::Button>();
}

// The result is in the parent's coordinates, so for a button in a pane the caller still adds the
// pane's y.
double bottomOf(const platform::display::DisplayObject& object)
{
    return object.y() + object.height();
}

} // namespace

BuildInstallPopup::BuildInstallPopup(model::base::Text market, model::base::Text language,
                                     std::optional<std::vector<std::string>> packagesSelected, double popupWidth,
                                     double popupHeight, double scale)
    : DialogPopup(popupWidth, popupHeight, scale)
{
    if (!market || !language) throw std::invalid_argument("Parameter market and language cannot be null");
    if (!packagesSelected || packagesSelected->empty())
        throw std::invalid_argument("Parameter packagesSelected cannot be empty");
    _market = std::move(*market);
    _language = std::move(*language);
    _packagesSelected = std::move(*packagesSelected);
    _forceSizeByPopupHeight = true;
    // this->scale is the base class member; plain scale would be the constructor argument.
    // _initialize() derives _innerWidth from these paddings.
    paddingLeft = paddingRight = paddingTop = paddingBottom = scaledBy(20, this->scale);
}

BuildInstallPopup::~BuildInstallPopup() = default;

std::string BuildInstallPopup::text(const std::string& key) const
{
    return screen::component::market::globalText(key, _language);
}

void BuildInstallPopup::_initialize()
{
    // NaN means no width was given. The longer stage side is taken, so portrait and landscape give
    // the same width.
    if (std::isnan(popupWidth) && stage())
        popupWidth = scaledBy(WIDTH_OF_STAGE, std::max(stage()->stageWidth(), stage()->stageHeight()));
    // Remembers whether this popup took the flag, so dispose() gives back only what was taken
    // here.
    _swapInstallationContext = takeInstallationFlag();
    DialogPopup::_initialize();
    _innerWidth = roundHalfUp(popupWidth - paddingLeft - paddingRight);
    buildView();
    // The view must exist before the task runs, since the handlers write to its labels, and the
    // listeners must be added before run() or an event raised during it would be lost.
    _installTask = application::task::Task::create<BuildInstallTask>(_market, _language, _packagesSelected);
    subscribe();
    _installTask->run();
}

// Builds all panes at the same height below the headline, with the error panes hidden, so a change
// of state mostly switches visibility and moves the abort button. Positions inside a pane are
// relative to it.
void BuildInstallPopup::buildView()
{
    const int s13 = scaled(13, scale);
    LabelStyle copy{VelmoTheme::FONT_ARIAL, s13, VelmoTheme::COLOR_FONT_GRAY_DARK};
    copy.language = _language;
    LabelStyle head{VelmoTheme::FONT_LINO240, scaled(20, scale), VelmoTheme::COLOR_FONT_GRAY_DARK};
    head.language = _language;
    LabelStyle error = copy;
    error.colour = COLOR_ERROR;

    _view.headline = makeLabel(head, text("dialogue-install-headline") + " ", _innerWidth);
    _content->addChild(_view.headline);
    const double paneTop = roundHalfUp(_view.headline->height() + 20 * scale);

    auto& p = _view;
    p.progressPane = std::make_shared<platform::display::Sprite>();
    p.progressPane->setY(paneTop);
    _content->addChild(p.progressPane);
    p.stageText = makeLabel(copy, text("dialogue-install-progess-init") + " ", _innerWidth);
    p.progressPane->addChild(p.stageText);
    LabelStyle detail = copy;
    detail.align = platform::display::TextAlign::Right;
    detail.wordWrap = false;
    const double half = roundHalfUp(_innerWidth / 2);
    p.sizeDetail = makeLabel(detail, "", half);
    p.sizeDetail->setX(_innerWidth - half);
    p.progressPane->addChild(p.sizeDetail);
    auto theme = VelmoTheme::current();
    p.bar = theme ? theme->getProgressBar() : std::make_shared<platform::ui::ProgressBar>();
    p.bar->setMinimum(1);
    p.bar->setMaximum(100);
    p.bar->setValue(1);
    p.bar->setWidth(_innerWidth);
    p.progressPane->addChild(p.bar);
    p.bar->validate();
    LabelStyle percent{VelmoTheme::FONT_ARIAL, scaled(12, scale), VelmoTheme::COLOR_WHITE};
    percent.language = _language;
    percent.align = platform::display::TextAlign::Center;
    percent.wordWrap = false;
    p.percent = makeLabel(percent, " 0% ", _innerWidth);
    p.percent->setTouchable(false);
    p.progressPane->addChild(p.percent);

    const double buttonWidth = scaledBy(BUTTON_WIDTH, popupWidth);
    // Centres the button in the whole popup; paddingLeft is taken off because the position is
    // relative to the padded content. A popup 600 wide with a button 300 wide and padding 20 gives
    // 150 - 20 = 130.
    const double buttonX = roundHalfUp((popupWidth - buttonWidth) / 2 - paddingLeft);
    auto makeButton = [&](const std::string& label) {
        auto button = blueButton();
        button->setWidth(buttonWidth);
        button->setLabel(" " + label + " ");
        button->setX(buttonX);
        return button;
    };
    auto makePane = [&](std::shared_ptr<platform::display::Sprite>& pane, std::shared_ptr<platform::ui::Label>& label,
                        std::shared_ptr<platform::ui::Button>& button, const std::string& copyText,
                        const std::string& buttonText) {
        pane = std::make_shared<platform::display::Sprite>();
        pane->setY(paneTop);
        pane->setVisible(false);
        _content->addChild(pane);
        label = makeLabel(error, copyText, _innerWidth);
        pane->addChild(label);
        button = makeButton(buttonText);
        pane->addChild(button);
        button->validate();
        button->setY(roundHalfUp(label->height() + 15 * scale));
    };
    makePane(p.generalPane, p.generalText, p.generalRetry, text("dialogue-install-error-general") + " ",
             text("dialogue-button-retry"));
    makePane(p.diskSpacePane, p.diskSpaceText, p.diskSpaceRetry, " ", text("dialogue-button-retry"));
    makePane(p.criticalPane, p.criticalText, p.restart, text("dialogue-install-error-critical") + " ",
             text("dialogue-button-restart-app"));

    // The abort button belongs to _content, not to a pane, because it is shared by the progress,
    // general error and disk space views.
    p.abort = makeButton(text("dialogue-button-abort"));
    _content->addChild(p.abort);
    p.abort->validate();

    p.loader = screen::component::market::loaderAnimation((theme ? theme->scale() : scale) * 0.5);
    p.loader->setVisible(false);
    p.loader->setX(roundHalfUp((_innerWidth - p.loader->width()) / 2));
    p.loader->setY(paneTop);
    _content->addChild(p.loader);

    auto on = [this](const std::shared_ptr<platform::ui::Button>& button, void (BuildInstallPopup::*what)()) {
        button->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                                 platform::makeListener(platform::guarded(*this, [this, what](platform::Event&) {
                                     (this->*what)();
                                 })));
    };
    on(p.abort, &BuildInstallPopup::abort);
    on(p.generalRetry, &BuildInstallPopup::retry);
    on(p.diskSpaceRetry, &BuildInstallPopup::retry);
    on(p.restart, &BuildInstallPopup::restartApp);

    placeProgress();
    placeAbortBelow(*p.progressPane, 40 * scale);
    fitHeight();
}

void BuildInstallPopup::subscribe()
{
    auto& task = *_installTask;
    auto on = [&](const char* type, auto fn) {
        task.addEventListener(type, platform::makeListener(platform::guarded(*this, fn)));
    };
    on(BuildInstallTask::EVENT_RUN, [this](platform::Event&) { onRun(); });
    on(BuildInstallTask::EVENT_UPDATE, [this](platform::Event& e) { onUpdate(e.data()); });
    on(BuildInstallTask::EVENT_ERROR, [this](platform::Event&) { onError(); });
    on(BuildInstallTask::EVENT_ERROR_DISKSPACE, [this](platform::Event& e) { onDiskSpace(e.data()); });
    on(BuildInstallTask::EVENT_ERROR_CRITICAL, [this](platform::Event&) { onCritical(); });
    on(BuildInstallTask::EVENT_STOP, [this](platform::Event&) { onStop(); });
    on(BuildInstallTask::EVENT_COMPLETE, [this](platform::Event&) { onComplete(); });
}

// The bar and the percent under the stage text; the pane's height follows.
void BuildInstallPopup::placeProgress()
{
    auto& p = _view;
    p.bar->setY(roundHalfUp(p.stageText->height() + 10 * scale));
    p.bar->validate();
    p.percent->setY(roundHalfUp(p.bar->y() + (p.bar->height() - p.percent->height()) / 2));
}

void BuildInstallPopup::placeAbortBelow(const platform::display::DisplayObject& above, double gap)
{
    double bottom = above.y() + above.height();
    // The progress pane is measured to the bar's bottom, so the labels in it do not affect the
    // spacing. With the pane at 50, the bar's bottom at 54 inside it and a gap of 40, the abort
    // button goes to 144.
    if (&above == _view.progressPane.get()) bottom = above.y() + bottomOf(*_view.bar);
    _view.abort->setY(roundHalfUp(bottom + gap));
}

// Sizes the popup to its lowest visible button. Buttons that are hidden or sit in a hidden pane do
// not count, so callers set visibility and positions first.
void BuildInstallPopup::fitHeight()
{
    auto& p = _view;
    double lowest = 0;
    auto consider = [&](const platform::ui::Button& button, const platform::display::Sprite* pane, double extra) {
        if (!button.visible() || (pane && !pane->visible())) return;
        const double top = pane ? pane->y() : 0;
        lowest = std::max(lowest, top + bottomOf(button) + extra);
    };
    consider(*p.abort, nullptr, 0);
    consider(*p.generalRetry, p.generalPane.get(), 0);
    consider(*p.diskSpaceRetry, p.diskSpacePane.get(), 0);
    consider(*p.restart, p.criticalPane.get(), 10 * scale);
    // A lowest edge of 184 with paddings of 20 gives 224; rounding up keeps a fraction from
    // cutting into the bottom padding.
    popupHeight = std::ceil(paddingBottom + paddingTop + lowest);
    draw();
}

// Null matches no pane and so hides all four. The loader is hidden as well, so abort() turns it on
// only after this call.
void BuildInstallPopup::showOnly(platform::display::Sprite* pane)
{
    for (auto* each : {_view.progressPane.get(), _view.generalPane.get(), _view.diskSpacePane.get(),
                       _view.criticalPane.get()})
        each->setVisible(each == pane);
    _view.loader->setVisible(false);
}

// Serves the first run and a retry alike, so it undoes what an earlier run left: the error pane,
// the old figures, and the abort button disabled from step 3 on.
void BuildInstallPopup::onRun()
{
    if (_aborting) return;
    auto& p = _view;
    showOnly(p.progressPane.get());
    _lastStep.reset();
    setLabelText(*p.stageText, text("dialogue-install-progess-init") + " ");
    p.stageText->setWidth(_innerWidth);
    p.stageText->validate();
    setLabelText(*p.sizeDetail, " ");
    p.bar->setValue(p.bar->minimum());
    setLabelText(*p.percent, " 0% ");
    p.abort->setVisible(true);
    p.abort->setEnabled(true);
    placeProgress();
    placeAbortBelow(*p.progressPane, 40 * scale);
    fitHeight();
}

void BuildInstallPopup::onUpdate(const std::any& data)
{
    const auto* progress = std::any_cast<BuildInstallTask::Progress>(&data);
    // A payload of another type is ignored, as are updates after a critical error. While aborting,
    // the texts still follow but the layout is left alone.
    if (!progress || _critical) return;
    auto& p = _view;
    auto sizes = [&] {
        const double nan = std::numeric_limits<double>::quiet_NaN();
        return " (" + formatDownloadSize(progress->loaded.value_or(nan)) + "/" +
               formatDownloadSize(progress->total.value_or(nan)) + ")";
    };
    // Stage text and layout change only when the step does; further updates within a step touch
    // just the sizes, the percent and the bar.
    if (!_lastStep || *_lastStep != progress->step) {
        _lastStep = progress->step;
        double width = _innerWidth;
        std::string stage;
        std::string detail;
        switch (progress->step) {
        case 1: stage = "dialogue-install-progess-init"; break;
        case 2:
            stage = "dialogue-install-progess-download";
            // Only the download shows sizes, so its stage text gives up room: 560 * 0.49 rounds to
            // 274, short of the size text that starts at 280.
            width = roundHalfUp(_innerWidth * 0.49);
            detail = sizes();
            break;
        case 3: stage = "dialogue-install-progess-cleanup"; break;
        default: stage = "dialogue-install-progess-install"; break;
        }
        // From cleanup on the user can no longer abort, since abort() returns at once for a
        // disabled button. onRun() enables it again.
        if (progress->step >= 3) p.abort->setEnabled(false);
        p.stageText->setWidth(width);
        setLabelText(*p.stageText, text(stage) + " ");
        setLabelText(*p.sizeDetail, detail);
        // abort() has put the button below the loader; placing it again from the hidden progress
        // pane would move it away.
        if (!_aborting) {
            placeProgress();
            placeAbortBelow(*p.progressPane, 40 * scale);
            fitHeight();
        }
    } else if (progress->step == 2) {
        setLabelText(*p.sizeDetail, sizes());
    }
    setLabelText(*p.percent, " " + Helper::formatDecimals(progress->percent, 0) + "% ");
    p.bar->setValue(progress->percent);
}

void BuildInstallPopup::onError()
{
    // An abort in progress and a critical error take precedence; showing this pane would hide the
    // loader or the restart button.
    if (_aborting || _critical) return;
    auto& p = _view;
    showOnly(p.generalPane.get());
    p.abort->setVisible(true);
    p.abort->setY(roundHalfUp(p.generalPane->y() + bottomOf(*p.generalRetry) + 10 * scale));
    fitHeight();
}

void BuildInstallPopup::onDiskSpace(const std::any& data)
{
    if (_aborting || _critical) return;
    const auto* space = std::any_cast<BuildInstallTask::DiskSpace>(&data);
    auto& p = _view;
    const double available = space ? space->available : 0;
    const double required = space ? space->required : 0;
    const std::string body = text("dialogue-install-error-diskspace-prefix") + "\n" +
                             text("dialogue-install-error-diskspace-available") + " " +
                             Helper::getHumanReadableFilzesize(available, 2, Helper::UNIT_MEGABYTE) + "\n" +
                             text("dialogue-install-error-diskspace-required") + " " +
                             formatDownloadSize(required, 2) + "\n\n" +
                             text("dialogue-install-error-diskspace-suffix") + " ";
    // The text sets the label's height, so it goes in before the retry button is placed under it
    // and the abort button under that.
    setLabelText(*p.diskSpaceText, body);
    p.diskSpaceRetry->setY(roundHalfUp(p.diskSpaceText->height() + 15 * scale));
    showOnly(p.diskSpacePane.get());
    p.abort->setVisible(true);
    p.abort->setY(roundHalfUp(p.diskSpacePane->y() + bottomOf(*p.diskSpaceRetry) + 10 * scale));
    fitHeight();
}

// Overrides even an abort in progress and leaves restart as the one button on show.
// _criticalWhileAborting makes onStop() ignore a stop event that follows, which would otherwise
// close the popup.
void BuildInstallPopup::onCritical()
{
    _critical = true;
    if (_aborting) _criticalWhileAborting = true;
    showOnly(_view.criticalPane.get());
    _view.abort->setVisible(false);
    fitHeight();
}

void BuildInstallPopup::onStop()
{
    // Only a stop that belongs to an abort closes the popup.
    if (!_aborting || _criticalWhileAborting) return;
    // The pin holds the popup's lifeline while kill() and close() run. The member is emptied
    // before kill(), so code reached from there finds no task to kill twice.
    auto pin = lifeline().pin();
    if (auto task = std::exchange(_installTask, nullptr)) task->kill();
    close();
}

void BuildInstallPopup::onComplete()
{
    auto pin = lifeline().pin();
    if (auto task = std::exchange(_installTask, nullptr)) task->kill();
    if (auto* application = application::core::Application::instance()) application->restart();
}

void BuildInstallPopup::abort()
{
    auto& p = _view;
    if (_aborting || !p.abort->isEnabled() || !p.abort->visible()) return;
    auto pin = lifeline().pin();
    _aborting = true;
    p.abort->setEnabled(false);
    showOnly(nullptr);
    p.loader->setVisible(true);
    p.abort->setY(roundHalfUp(bottomOf(*p.loader) + 20 * scale));
    fitHeight();
    if (!_installTask) {
        close();
        return;
    }
    // A running task must stop first, and onStop() closes the popup then. A task that is no longer
    // running, as after an error, is killed and the popup closed at once.
    const bool running = _installTask->state() == application::task::Task::STATE_RUN || _installTask->isStopping();
    if (running) {
        // "stop" ends the wait (onStop); the stop clears the temp directory.
        if (!_installTask->isStopping()) _installTask->stop();
        return;
    }
    std::exchange(_installTask, nullptr)->kill();
    close();
}

void BuildInstallPopup::retry()
{
    if (_critical || _aborting || !_installTask) return;
    _installTask->run();
}

void BuildInstallPopup::restartApp()
{
    // There is no guard on _critical here: this is the exit that onCritical() leaves open.
    auto pin = lifeline().pin();
    if (auto task = std::exchange(_installTask, nullptr)) task->kill();
    if (auto* application = application::core::Application::instance()) application->restart();
}

// The task is left alone: the dialog's own ways out kill it before they
// close or restart, and a restart kills every registered task.
void BuildInstallPopup::dispose()
{
    // The exchange clears the mark, so a second dispose() cannot give the flag back twice.
    if (std::exchange(_swapInstallationContext, false)) giveInstallationFlag();
    _packagesSelected.clear();
    _view = {};
    DialogPopup::dispose();
}

} // namespace screen::popup
