/*
 * Lays out the FAQ screen, loads the optional teaser and shows what the search panel finds. Each
 * EVENT_RESULT of the panel refills the entry list or brings up the empty message, and the first
 * one also hands the result screen to the navigator. The start ends in one of three ways: no
 * teaser, teaser loaded or teaser failed. All three call _prepareResult before sendReady, so the
 * panel's listeners are in place when "ready" goes out.
 */
#include "screen/template/TemplateFaq.h"

#include "app/KolApp.h"
#include "application/utils/ScaleUtil.h"
#include "model/template/faq/ModelTemplateFaq.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/component/BarBackButton.h"
#include "screen/component/faq/FaqEntryList.h"
#include "screen/component/faq/FaqSearchFilter.h"
#include "screen/navigator/ContextMenu.h"
#include "screen/navigator/HorizontalScreenNavigator.h"
#include "screen/theme/VelmoTheme.h"

#include <cmath>
#include <stdexcept>

namespace screen::tmpl {

using application::utils::BitmapLoader;
using component::faq::FaqSearchFilter;

namespace {

// A null model, missing translations and an unknown key all give an empty string, so callers need
// no checks of their own.
std::string textOf(const model::tmpl::faq::ModelTemplateFaq* model, const std::string& key)
{
    if (model && model->translations) {
        if (const std::string* text = model->translations->find(key)) return *text;
    }
    return {};
}

} // namespace

TemplateFaq::TemplateFaq(std::shared_ptr<model::tmpl::ModelTemplateBase> model, double width, double height,
                         double scale)
    : TemplateBase(std::move(model), width, height, scale)
{
    // The same pair of values that the base sets for a forced menu, here regardless of the model's
    // meta.
    contextMenuBehaviour = navigator::ContextMenu::DISPLAY_ABOVE;
    contextMenuConditional = false;
    setDispatchesReadyState(true);
}

TemplateFaq::~TemplateFaq() = default;

std::shared_ptr<model::tmpl::faq::ModelTemplateFaq> TemplateFaq::model() const
{
    // Null when the template was made with another model class or none; the code below allows for
    // that.
    return std::dynamic_pointer_cast<model::tmpl::faq::ModelTemplateFaq>(_model);
}

double TemplateFaq::_s(double n) const
{
    // Rounds to whole units, so edges computed from the same number meet exactly: at scale 1.5, 35
    // gives 52.5 and becomes 53.
    return std::round(n * scale());
}

void TemplateFaq::_initialize()
{
    auto theme = screen::theme::VelmoTheme::current();
    if (!theme) throw std::runtime_error("No theme");
    const auto faqModel = model();
    const double width = screenWidth();
    const double height = screenHeight();
    // The panel takes a fixed scaled width and the results get the rest: at width 1024 and scale
    // 1, left is 320 and right 704.
    const double left = _s(320);
    const double right = width - left;

    // The result side lies on white; the stage's own colour would show through.
    auto background = std::make_shared<platform::display::Quad>(right, height, 0xFFFFFF);
    background->setX(left);
    addChild(background);
    _navigator = std::make_shared<navigator::HorizontalScreenNavigator>(width, height);
    _navigator->setX(left);
    addChild(_navigator);

    // Added after the background and the navigator, so the column and its shadow are drawn over
    // screens that slide beneath them.
    _left = shadowedColumn(left, height, scale());
    addChild(_left);

    // The bar is looked up through the lambda whenever it is needed, so a contextMenu assigned
    // later is still found.
    _back = std::make_shared<component::BarBackButton>(BACK_CONTROL, scale(), [this] { return contextMenu; });
    _back->follow(*_navigator, *this);

    _filter = std::make_shared<FaqSearchFilter>(faqModel, left, height, scale());
    _left->addChild(_filter);

    // Holds the list and the empty message together. Both start hidden, and the result listener
    // then shows exactly one of them.
    _resultScreen = std::make_shared<platform::display::Sprite>();
    _entryList = std::make_shared<component::faq::FaqEntryList>(right, height);
    _entryList->textExtendButton = textOf(faqModel.get(), "extend-result-button");
    _entryList->textExtendCopyPrefix = textOf(faqModel.get(), "extend-result-copy-prefix");
    _entryList->textExtendCopySuffix = textOf(faqModel.get(), "extend-result-copy-suffix");
    _entryList->setVisible(false);
    _resultScreen->addChild(_entryList);
    _emptyMessage = theme->getLabelHeadlineContent();
    const double margin = _s(35);
    _emptyMessage->setPosition(margin, _s(42));
    // Leaves the margin on both sides: with right 704 and margin 35 the label is 634 wide.
    _emptyMessage->setWidth(std::round(right - 2 * margin));
    _emptyMessage->setText(textOf(faqModel.get(), "error-result-empty") + " ");
    _emptyMessage->setVisible(false);
    _resultScreen->addChild(_emptyMessage);

    std::optional<model::base::ModelImage::SourceDetail> source;
    if (faqModel && faqModel->images) {
        if (auto image = faqModel->images->get("teaser")) source = image->getSourceDetail();
    }
    // An absent image collection, no "teaser" entry or no source detail all lead here, and the
    // results then take position 0.
    if (!source) {
        _prepareResult(0);
        sendReady();
        return;
    }
    // The load may finish after this method has returned, so the callbacks capture factor and
    // right by value.
    const double factor = source->scale;
    _teaserTicket = BitmapLoader::load(
        source->source,
        platform::guarded(*this,
                          [this, factor, right](const BitmapLoader::Bitmap& bitmap) {
                              // The load is over, so the ticket is dropped and dispose has nothing
                              // left to abort.
                              _teaserTicket.reset();
                              _teaserTexture = bitmap.texture;
                              _teaser = bitmap.image;
                              _teaser->setScale(factor);
                              application::utils::ScaleUtil::objectFitWidth(*_teaser, right);
                              _navigator->addScreenAt(_teaser, 0);
                              _navigator->showScreenAt(0);
                              // Only the teaser can be swiped to for now; the first result appends
                              // its position, which makes the order 0, 1.
                              _navigator->swipeOrder = {0};
                              _prepareResult(1);
                              sendReady();
                          }),
        platform::guarded(*this, [this] {
            // A failed load is treated like a missing teaser: the results move up to position 0
            // and "ready" is still sent.
            _teaserTicket.reset();
            _prepareResult(0);
            sendReady();
        }));
}

std::shared_ptr<platform::ui::Button> TemplateFaq::backButton() const
{
    return _back ? _back->button() : nullptr;
}

void TemplateFaq::sendReady()
{
    if (_readySent) return;
    // Set before dispatching, so a listener that leads back here cannot cause a second event.
    _readySent = true;
    dispatchEventWith(EVENT_READY);
}

// Must run only once per template, since each call registers another pair of listeners on the
// panel.
void TemplateFaq::_prepareResult(double position)
{
    // Registered in this order: the first result puts the list on the stage
    // before the second listener fills it.
    _filter->addEventListener(FaqSearchFilter::EVENT_RESULT,
                              platform::makeListener(platform::guarded(*this, [this, position](platform::Event&) {
                                  if (_resultAdded) return;
                                  // Also tells dispose that the navigator now has the result
                                  // screen, so the template no longer disposes it itself.
                                  _resultAdded = true;
                                  _navigator->addScreenAt(_resultScreen, position);
                                  _navigator->swipeOrder.push_back(position);
                              })));
    _filter->addEventListener(FaqSearchFilter::EVENT_RESULT,
                              platform::makeListener(platform::guarded(*this, [this, position](platform::Event& e) {
                                  const auto* entries = e.dataAs<FaqSearchFilter::Entries>();
                                  // An event without entries counts as an empty result and brings
                                  // up the message instead of keeping the old list.
                                  _entryList->setEntries(entries ? *entries : FaqSearchFilter::Entries{});
                                  const bool found = _entryList->hasEntries();
                                  _entryList->setVisible(found);
                                  _emptyMessage->setVisible(!found);
                                  _navigator->showScreenAt(position);
                              })));
}

void TemplateFaq::dispose()
{
    // The ticket is set only while a load is running; both callbacks clear it.
    if (_teaserTicket) BitmapLoader::abort(*_teaserTicket);
    _teaserTicket.reset();
    if (_back) _back->dispose();
    // The template keeps its own hold on the teaser's texture and disposes it explicitly; dropping
    // the image pointer would only give up a reference.
    if (_teaserTexture) _teaserTexture->dispose();
    _teaserTexture.reset();
    _teaser.reset();
    // A result screen never given to the navigator goes with the template.
    if (_resultScreen && !_resultAdded) _resultScreen->dispose();
    _resultScreen.reset();
    _filter.reset();
    _navigator.reset();
    _left.reset();
    _entryList.reset();
    _emptyMessage.reset();
    TemplateBase::dispose();
}

} // namespace screen::tmpl
