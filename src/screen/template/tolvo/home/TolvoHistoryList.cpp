/*
 * Shows the account's history as a table of four columns, with a fixed header above a scroll area.
 * The list builds itself when it first reaches the stage and then loads through synchronize. A
 * load stores its entries with the user, and renderItems reads them back from there, so the user
 * holds the data and the list only the view. The scroll area shows one thing at a time: the
 * loader, the rows, the empty notice or an error with a retry button. A non-null _task means a
 * load is running and blocks another.
 */
#include "screen/template/tolvo/home/TolvoHistoryList.h"

#include "app/tolvo/Tolvo.h"
#include "application/utils/ScaleUtil.h"
#include "model/template/ModelTemplateTolvo.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Quad.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollContainer.h"
#include "screen/ScreenMath.h"
#include "screen/popup/tolvo/TolvoTexts.h"
#include "screen/template/TemplateBase.h"
#include "screen/template/tolvo/TolvoScreenSupport.h"
#include "screen/template/tolvo/home/TolvoHistoryListItem.h"
#include "screen/theme/VelmoTheme.h"
#include "task/tolvo/HistoryTask.h"

#include <algorithm>

namespace screen::tmpl::tolvo {

using application::utils::scaled;
using screen::theme::VelmoTheme;

TolvoHistoryList::TolvoHistoryList(const std::shared_ptr<TemplateBase>& owner, double width, double height,
                                   double scale)
    : _owner(owner), _width(width), _height(height), _scale(scale)
{
    // Building waits for the stage because synchronize does nothing without one. Events from other
    // targets are ignored, and the listener removes itself, so adding the list to a stage again
    // does not build it twice.
    _initListener = platform::makeListener([this](platform::Event& e) {
        if (e.target() != this) return;
        removeEventListener(EVENT_ADDED_TO_STAGE, _initListener);
        build();
    });
    addEventListener(EVENT_ADDED_TO_STAGE, _initListener);
}

TolvoHistoryList::~TolvoHistoryList() = default;

// The third column takes what the rounded others leave, so the four always add up to W. For W 905
// they are 172, 199, 407 and 127.
std::array<double, 4> TolvoHistoryList::columnsFor(double W)
{
    const double c1 = roundHalfUp(0.19 * W);
    const double c2 = roundHalfUp(0.22 * W);
    const double c4 = roundHalfUp(0.14 * W);
    return {c1, c2, W - (c1 + c2 + c4), c4};
}

void TolvoHistoryList::build()
{
    auto theme = VelmoTheme::current();
    if (!theme) return;
    const double s = _scale;
    const double pad = scaled(42, s);
    const double top = scaled(18, s);
    const double W = roundHalfUp(_width - 2 * pad);
    // Kept as a member because the rows get the same columns later, which keeps them in line with
    // the header.
    _dimensions = columnsFor(W);
    const auto [c1, c2, c3, c4] = _dimensions;
    const auto model = tolvoModel(_owner.lock().get());

    // Adds one heading and validates it, so that its height is known when the separator is placed.
    // Callers pass a width 5 * s short of the column, which keeps neighbouring texts apart.
    auto header = [&](const char* key, double x, double width) {
        auto l = theme->getLabelContentBold();
        l->setTouchable(false);
        l->setPosition(x, top);
        l->setWidth(width);
        l->setText(translationOrEmpty(model.get(), key) + " ");
        addChild(l);
        l->validate();
        _header.push_back(l);
    };
    header("home-history-label-booked", pad, c1 - 5 * s);
    header("home-history-label-code", pad + c1, c2 - 5 * s);
    header("home-history-label-description", pad + c1 + c2, c3 - 5 * s);
    // The last heading is formatted by hand because it is aligned to the right, unlike the others.
    auto points = std::make_shared<platform::ui::Label>();
    theme->applyNewFormatOnProperties(points->textProperties(), true, VelmoTheme::FONT_ARIAL, scaled(13, s),
                                      VelmoTheme::COLOR_FONT_GRAY_DARK, true, std::nullopt,
                                      platform::display::TextAlign::Right, scaled(5, s),
                                      screen::popup::tolvo::tolvoLanguage());
    points->setTouchable(false);
    // Starts 5 * s into the last column and is narrower by the same amount, so it ends at the
    // table's right edge. With s 1 and W 905 it starts 783 after the padding and is 122 wide.
    points->setPosition(pad + c1 + c2 + roundHalfUp(c3 + 5 * s), top);
    points->setWidth(roundHalfUp(c4 - 5 * s));
    points->setText(translationOrEmpty(model.get(), "home-history-label-tolvos") + " ");
    addChild(points);
    points->validate();
    _header.push_back(points);

    // The tallest heading decides, so a wrapped text does not run into the separator. With s 1 and
    // a height of 20 the separator sits at 48.
    double h = 0;
    for (const auto& l : _header) h = std::max(h, l->height());
    const double separatorTop = roundHalfUp(18 * s + h + 10 * s);
    auto shadow = theme->getShadowSeparatorTwoThird();
    application::utils::ScaleUtil::objectFitWidth(*shadow, W);
    shadow->setPosition(pad, separatorTop);
    shadow->setTouchable(false);
    addChild(shadow);
    // At least 1 thick, so the line does not vanish at small scales.
    auto line = std::make_shared<platform::display::Quad>(W, std::max(1.0, double(scaled(1, s))), LINE_COLOUR);
    line->setPosition(pad, separatorTop);
    addChild(line);

    _scroll = std::make_shared<platform::ui::ScrollContainer>();
    _scroll->setHorizontalScrollPolicy(platform::ui::ScrollPolicy::Off);
    _scroll->setVerticalScrollPolicy(platform::ui::ScrollPolicy::On);
    _scroll->setY(separatorTop);
    // The area takes the height left under the separator, and never a negative one.
    _scroll->setSize(_width, std::max(0.0, _height - separatorTop));
    addChild(_scroll);

    // Later changes of the history reload the list. The listener belongs to the user present at
    // build time.
    if (auto t = programme(); t && t->user())
        _userSubscriptions.listen(*t->user(), app::tolvo::TolvoUser::EVENT_HISTORY_CHANGE,
                                  platform::guarded(*this, [this](platform::Event&) { synchronize(); }));
    synchronize();
}

// Empties the scroll area before it is filled anew and drops the members that point to its
// children, so that none outlives its place on screen.
void TolvoHistoryList::clearArea()
{
    _errorCopy.reset();
    _tryAgain.reset();
    _notice.reset();
    if (_scroll) _scroll->removeChildren(0, -1, true);
}

// Starts a load, unless the list is off stage, already loading, not built or without a valid
// account; what is shown then stays as it is.
void TolvoHistoryList::synchronize()
{
    if (!stage() || _task || !_scroll || !hasAccount()) return;
    clearArea();
    if (auto theme = VelmoTheme::current()) {
        auto loader = theme->getLoaderAnimation();
        loader->setScale(_scale * 0.5);
        loader->setPosition(roundHalfUp((_width - loader->width()) / 2), scaled(30, _scale));
        _scroll->addChild(loader);
    }
    _task = application::task::Task::create<task::tolvo::HistoryTask>(double(MAX_ITEMS));
    _task->addEventListener(task::tolvo::HistoryTask::EVENT_COMPLETE,
                            platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                                // Stored while the load still counts as running, so that
                                // the account's "evt-history-change" starts no other.
                                auto pin = lifeline().pin();
                                // Held as a value of its own, since storing it can run listeners
                                // that dispose this list and with it release the task.
                                const platform::Value entries = _task->data()["entries"];
                                if (auto t = programme(); t && t->user()) t->user()->setTolvoHistory(entries);
                                if (isDisposed() || !_task) return;
                                // Moving the task out marks the load as finished before the rows
                                // are drawn, while the local pointer keeps it alive until its own
                                // handler has returned.
                                auto task = std::move(_task);
                                task->kill();
                                renderItems(std::nullopt);
                            })));
    _task->addEventListener(task::tolvo::HistoryTask::EVENT_ERROR,
                            platform::makeListener(platform::guarded(*this, [this](platform::Event&) {
                                auto task = std::move(_task);
                                // The text is read before the task is killed. Even an empty text
                                // is passed on as an error, so the retry button still appears.
                                const std::string text = task->getErrorText().value_or(std::string());
                                task->kill();
                                renderItems(text);
                            })));
    // A second reference keeps the task alive during run(), as a handler called from inside it may
    // empty _task.
    auto task = _task;
    task->run();
}

// Draws the result of a load: an error when one is given, even an empty one, otherwise the history
// stored with the user.
void TolvoHistoryList::renderItems(const std::optional<std::string>& error)
{
    auto theme = VelmoTheme::current();
    if (!_scroll || !theme) return;
    clearArea();
    const double s = _scale;
    const double x = scaled(42, s);
    double y = scaled(15, s);
    const double width = std::max(0.0, _width - 2 * x);
    // Places a text at the current y, which it reads by reference, and validates it so that the
    // caller can use its height.
    auto centred = [&](const std::string& text) {
        auto l = theme->getLabelContentRegular(true);
        l->setTouchable(false);
        l->setPosition(x, y);
        l->setWidth(width);
        l->setText(" " + text + " ");
        _scroll->addChild(l);
        l->validate();
        return l;
    };
    if (error) {
        _errorCopy = centred(*error);
        _tryAgain = theme->getButtonRed();
        _tryAgain->setLabel(" " + screen::popup::tolvo::tolvoText("button-label-try-again") + " ");
        _tryAgain->setY(roundHalfUp(_errorCopy->y() + _errorCopy->height() + 20 * s));
        _tryAgain->addEventListener(platform::ui::Button::EVENT_TRIGGERED,
                                    platform::makeListener(platform::guarded(
                                        *this, [this](platform::Event&) { synchronize(); })));
        _scroll->addChild(_tryAgain);
        // The button is at least a quarter of the list wide, 250 for a width of 1000, unless the
        // theme already asks for more. It is centred only after validation, when its real width is
        // known.
        _tryAgain->setMinWidth(std::max(_tryAgain->minWidth(), roundHalfUp(0.25 * _width)));
        _tryAgain->validate();
        _tryAgain->setX(roundHalfUp((_width - _tryAgain->width()) / 2));
        return;
    }
    auto t = programme();
    const auto* history = t && t->user() && t->user()->tolvoHistory() ? &*t->user()->tolvoHistory() : nullptr;
    // A history that is missing or not an array counts as empty, and a longer one is cut at
    // MAX_ITEMS.
    const std::size_t count = history && history->is_array() ? std::min(history->size(), MAX_ITEMS) : 0;
    if (count == 0) {
        const auto model = tolvoModel(_owner.lock().get());
        _notice = centred(translationOrEmpty(model.get(), "home-history-notice-empty"));
        return;
    }
    for (std::size_t n = 0; n < count; ++n) {
        // The last argument is true while another row follows: for three rows it is true, true,
        // false.
        auto row = std::make_shared<TolvoHistoryListItem>(TolvoHistoryRecord::fromEntry((*history)[n]), _dimensions,
                                                          n + 1 < count);
        row->setPosition(x, y);
        row->setTouchable(false);
        _scroll->addChild(row);
        // A row's height takes its bottom line in.
        y += row->height() + scaled(18, s);
    }
    // An invisible point below the last gap extends the content, so that the space under the last
    // row can be scrolled into view.
    auto end = std::make_shared<platform::display::Quad>(1, 1, 0x000000);
    end->setAlpha(0);
    end->setY(y);
    _scroll->addChild(end);
}

void TolvoHistoryList::dispose()
{
    // The account's events are cut off first, so that none can start a load while the list is
    // being taken down; then a running load is killed.
    _userSubscriptions.clear();
    if (_task) _task->kill();
    _task.reset();
    _header.clear();
    _errorCopy.reset();
    _tryAgain.reset();
    _notice.reset();
    _scroll.reset();
    Sprite::dispose();
}

} // namespace screen::tmpl::tolvo
