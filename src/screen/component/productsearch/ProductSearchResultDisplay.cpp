// The result area of ProductSearchResult: its screens, the way between them
// and its back button. The queries are in ProductSearchResult.cpp.

#include "screen/component/productsearch/ProductSearchResult.h"

#include "app/KolApp.h"
#include "application/utils/ScaleUtil.h"
#include "model/template/ModelTemplateProductSearch.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/Scroller.h"
#include "screen/component/BarBackButton.h"
#include "screen/component/productsearch/ProductDetail.h"
#include "screen/component/productsearch/ProductTeaser.h"
#include "screen/component/productsearch/ProductTile.h"
#include "screen/navigator/ContextMenu.h"
#include "screen/navigator/HorizontalScreenNavigator.h"
#include "screen/template/TemplateBase.h"
#include "screen/theme/VelmoTheme.h"

#include <cmath>
#include <stdexcept>

namespace screen::component::productsearch {

using application::utils::BitmapLoader;
using platform::Value;
namespace ui = platform::ui;

namespace {

std::shared_ptr<screen::theme::VelmoTheme> themeOf()
{
    auto theme = screen::theme::VelmoTheme::current();
    if (!theme) throw std::runtime_error("No theme");
    return theme;
}

// A control is validated first, so that the height reflects the text and width just set on it.
// Other display objects have no such step and are read as they are.
double heightOf(platform::display::DisplayObject& object)
{
    if (auto* control = dynamic_cast<ui::Control*>(&object)) control->validate();
    return object.height();
}

// A missing key and a value of another type, such as the string "12", both come back as NaN, and
// the filter views pass that on to the queries.
double numberOf(const Value& data, const char* key)
{
    const Value& v = platform::member(data, key);
    return v.is_number() ? v.get<double>() : std::nan("");
}

} // namespace

// The model is null when there is no owner or its model base is of another type, so the code here
// tests _model before each use. The owner is held weakly. A NaN scale counts as 1.
ProductSearchResult::ProductSearchResult(const std::shared_ptr<tmpl::TemplateBase>& owner, std::string databaseFile,
                                         double width, double height, double scale)
    : ProductSearchResult(
          owner ? std::dynamic_pointer_cast<const model::tmpl::ModelTemplateProductSearch>(owner->getModelBase())
                : nullptr,
          std::move(databaseFile))
{
    _owner = owner;
    _vWidth = std::round(width);
    _vHeight = std::round(height);
    _vScale = std::isnan(scale) ? 1 : scale;
}

// Keeps positions on whole pixels: at a scale of 1.5, 33 becomes 49.5 and then 50.
double ProductSearchResult::_s(double n) const
{
    return std::round(n * _vScale);
}

std::string ProductSearchResult::text(const std::string& key) const
{
    return _model ? translationOf(_model->translations, key) : std::string();
}

// The first arrival on the stage with a living owner builds the area; later arrivals find _started
// set and keep what is there. If the owner is already gone, _started stays false and nothing is
// built.
void ProductSearchResult::onAddedToStage()
{
    Sprite::onAddedToStage();
    if (_started || _owner.expired()) return;
    _started = true;
    _start();
}

// Sets up the navigator and back button at once, but adds the intro screen only when its picture
// has loaded or failed, or straight away if the model has no teaser image.
void ProductSearchResult::_start()
{
    // The screens lie on white; the stage's own colour would show between rows.
    addChild(std::make_shared<platform::display::Quad>(_vWidth, _vHeight, 0xFFFFFF));
    _navigator = std::make_shared<navigator::HorizontalScreenNavigator>(_vWidth, _vHeight);
    addChild(_navigator);
    _back = std::make_shared<BarBackButton>(BACK_CONTROL, _vScale, [this] {
        auto owner = _owner.lock();
        return owner ? owner->contextMenu : nullptr;
    });
    _back->follow(*_navigator, *this);
    _intro = std::make_shared<platform::display::Sprite>();
    std::optional<model::base::ModelImage::SourceDetail> source;
    if (_model && _model->images) {
        if (auto image = _model->images->get("teaser")) source = image->getSourceDetail();
    }
    auto showIntro = [this] {
        _navigator->addScreenAt(_intro, SCREEN_INTRO);
        _navigator->showScreenAt(SCREEN_INTRO);
    };
    if (!source) return showIntro();
    _loaderTicket = BitmapLoader::load(
        source->source,
        platform::guarded(*this,
                          [this, showIntro](const BitmapLoader::Bitmap& bitmap) {
                              // Both callbacks drop the ticket, so dispose() aborts only a load
                              // that is still running.
                              _loaderTicket.reset();
                              _homeTexture = bitmap.texture;
                              _homeImage = bitmap.image;
                              // The fit must come before the position, which is worked out from
                              // the fitted width and height: an image 1200 wide in an area of 1000
                              // gets x = -200.
                              application::utils::ScaleUtil::imageFitTo(*_homeImage, {0, 0, _vWidth, _vHeight});
                              // Bottom right on the area's; what sticks out left or up is clipped.
                              _homeImage->setPosition(_vWidth - _homeImage->width(), _vHeight - _homeImage->height());
                              _intro->addChild(_homeImage);
                              showIntro();
                          }),
        platform::guarded(*this, [this, showIntro] {
            _loaderTicket.reset();
            showIntro();
        }));
}

std::shared_ptr<ui::Button> ProductSearchResult::backButton() const
{
    return _back ? _back->button() : nullptr;
}

// Null when there is no navigator, when nothing lies at the position, or when the screen is no
// ScrollContainer. The intro is a plain Sprite, so it is not returned here.
std::shared_ptr<ui::ScrollContainer> ProductSearchResult::screenAt(double position) const
{
    return _navigator ? std::dynamic_pointer_cast<ui::ScrollContainer>(_navigator->getScreenAt(position)) : nullptr;
}

// Each position keeps one container that is emptied and reused, so new content replaces the old
// and starts at the top. A new container is added to the navigator, which must exist, but
// finishScreen() shows it.
std::shared_ptr<ui::ScrollContainer> ProductSearchResult::takeScreen(double position)
{
    auto screen = screenAt(position);
    if (screen) {
        screen->removeChildren(0, -1, true);
        screen->setVerticalScrollPosition(0);
        return screen;
    }
    screen = std::make_shared<ui::ScrollContainer>();
    screen->setSize(_vWidth, _vHeight);
    screen->setHorizontalScrollPolicy(ui::ScrollPolicy::Off);
    screen->setVerticalScrollPolicy(ui::ScrollPolicy::On);
    _navigator->addScreenAt(screen, position);
    return screen;
}

// Last step of a view, once its children are added and its queries are done. The order lists the
// screens from the intro up to this one and is set before the screen is shown; the database is
// closed at the end.
void ProductSearchResult::finishScreen(const std::shared_ptr<ui::ScrollContainer>& screen, double position,
                                       std::vector<double> order)
{
    screen->remeasureContent();
    _navigator->swipeOrder = std::move(order);
    _navigator->showScreenAt(position);
    // The back button follows the order even when the shown screen stays.
    if (_navigator->getCurrentVisible() == position && _back) {
        if (_navigator->canBackScroll()) {
            _back->show();
        } else {
            _back->hide();
        }
    }
    _sqlClose();
}

// Does nothing before _start() or after dispose(), when there is no navigator, nor for an unknown
// type. A keyword that is missing or no string is searched as an empty one.
void ProductSearchResult::search(const std::string& type, const Value& data)
{
    if (!_navigator) return;
    if (type == SEARCH_TYPE_FILTER) {
        _searchFilterView(data);
    } else if (type == SEARCH_TYPE_KEYWORD) {
        const Value& keyword = platform::member(data, "keyword");
        _searchKeywordView(keyword.is_string() ? keyword.get<std::string>() : std::string());
    }
}

void ProductSearchResult::_emptyState(const std::shared_ptr<ui::ScrollContainer>& screen, const std::string& copy)
{
    auto theme = themeOf();
    const double x = _s(42);
    const double width = _vWidth - 2 * x;
    auto headline = theme->getLabelHeadlineContent();
    headline->setPosition(x, _s(33));
    headline->setWidth(width);
    headline->setText(text("search-error-products-empty-headline") + " ");
    screen->addChild(headline);
    auto body = theme->getLabelContentRegular();
    // The body hangs below the measured headline. At scale 1 a headline 40 high ends at 73 and the
    // body starts at 83.
    body->setPosition(x, std::round(headline->y() + heightOf(*headline) + 10 * _vScale));
    body->setWidth(width);
    body->setText(copy);
    screen->addChild(body);
}

void ProductSearchResult::_searchFilterView(const Value& filter)
{
    auto screen = takeScreen(SCREEN_LINES);
    const Value options = platform::member(filter, "options");
    const auto lines = _searchFilter(numberOf(filter, "sector"), numberOf(filter, "program"), options);
    if (!lines.lines.empty()) {
        auto grid = std::make_shared<platform::display::Sprite>();
        screen->addChild(grid);
        const double left = _s(42);
        const double gap = _s(20);
        double x = left;
        double y = _s(33);
        bool full = false;
        for (const auto& line : lines.lines) {
            auto tile = std::make_shared<ProductTile>(_model ? _model->translations : model::base::TextTable{},
                                                      line.name, line.count, line.image);
            // The tile builds its background only when it reaches the stage, so it is added before
            // its size is read.
            grid->addChild(tile);
            const double w = tile->width();
            const double h = tile->height();
            // Wraps when the tile and its gap no longer fit. With a width of 1000, tiles 200 wide
            // and scale 1, four tiles stand at 42, 262, 482 and 702; the next would start at 922
            // and moves to 42 in a new row.
            if (x + w + gap > _vWidth) {
                x = left;
                y += std::round(h + 33 * _vScale);
            }
            tile->setPosition(x, y);
            x += std::round(w + gap);
            if (x + w + gap > _vWidth) full = true;
            const std::string code = line.code;
            // The listener runs after this method has returned, so it holds its own copies of the
            // filter and the code.
            tile->addEventListener(ProductTile::EVENT_TRIGGERED,
                                   platform::makeListener(platform::guarded(*this, [this, filter, code](platform::Event&) {
                                       _rangeListView(filter, code);
                                   })));
        }
        // Only a grid with a full row is centred; a shorter one stays at the left margin. The
        // tiles start at 42 inside the grid, so that margin is taken off again: a grid 860 wide in
        // 1000 gets x = 70 - 42 = 28, and its first tile stands at 70.
        if (full) grid->setX(std::round((_vWidth - grid->width()) / 2 - 42 * _vScale));
        auto end = std::make_shared<platform::display::Quad>(1, 33 * _vScale, 0xFFFFFF);
        end->setY(std::round(y + 157 * _vScale));
        screen->addChild(end);
        // With one line there is nothing to choose, so its list opens directly. The tile screen
        // stays filled and in the swipe order between intro and list; _rangeListView() sets the
        // longer order and closes the database through finishScreen().
        if (lines.lines.size() == 1) {
            screen->remeasureContent();
            _navigator->swipeOrder = {SCREEN_INTRO, SCREEN_LINES};
            _rangeListView(filter, lines.lines.front().code);
            return;
        }
    } else {
        _emptyState(screen, text("search-error-products-empty-copy") + "\n" + text("search-error-adjust"));
    }
    finishScreen(screen, SCREEN_LINES, {SCREEN_INTRO, SCREEN_LINES});
}

void ProductSearchResult::_rangeListView(const Value& filter, const std::string& code)
{
    auto screen = takeScreen(SCREEN_LIST);
    const auto records = _rangeView(numberOf(filter, "sector"), numberOf(filter, "program"),
                                    platform::member(filter, "options"), code);
    if (!records.records.empty()) {
        _buildRangeView(records.records, screen, false);
    } else {
        _emptyState(screen, text("search-error-products-empty-copy") + "\n" + text("search-error-adjust"));
    }
    finishScreen(screen, SCREEN_LIST, {SCREEN_INTRO, SCREEN_LINES, SCREEN_LIST});
}

// Found with no records is treated like no match; only a term that is too short gets a text of its
// own. The order leaves out the lines screen, which may still hold tiles of an earlier filter
// search.
void ProductSearchResult::_searchKeywordView(const std::string& keyword)
{
    auto screen = takeScreen(SCREEN_LIST);
    const auto records = _searchKeyword(keyword);
    if (records.outcome == Outcome::Found && !records.records.empty()) {
        _buildRangeView(records.records, screen, true);
    } else if (records.outcome == Outcome::TermTooShort) {
        _emptyState(screen, text("search-error-term") + " ");
    } else {
        _emptyState(screen, text("search-error-products-empty-copy") + " ");
    }
    finishScreen(screen, SCREEN_LIST, {SCREEN_INTRO, SCREEN_LIST});
}

// Places the records from `from` up to but not including `to` and returns the y below the last
// row. _listRecords must be set before.
double ProductSearchResult::placeRows(const std::shared_ptr<ui::ScrollContainer>& screen, std::size_t from,
                                      std::size_t to, double y, bool fromSearch)
{
    for (std::size_t i = from; i < to; ++i) {
        const Value& record = _listRecords[i];
        // The separator is left out only for the last record of the whole list, not of this batch,
        // so the last row of a cut list keeps its line.
        auto row = std::make_shared<ProductTeaser>(_vWidth, _model ? _model->translations : model::base::TextTable{},
                                                   _getProductTeaserText(record), _getProductImage(record), record,
                                                   i + 1 < _listRecords.size());
        row->setPosition(0, y);
        screen->addChild(row);
        // The height is 0 until the row is on the stage and built, so it is read after addChild().
        y += std::round(row->rowHeight());
        // The listener copies the record, so it does not depend on _listRecords, which the next
        // list replaces.
        row->addEventListener(ProductTeaser::EVENT_TRIGGERED,
                              platform::makeListener(platform::guarded(*this, [this, record, fromSearch](platform::Event&) {
                                  _detailView(record, fromSearch);
                              })));
    }
    return y;
}

void ProductSearchResult::_buildRangeView(const std::vector<Value>& records, const std::shared_ptr<ui::ScrollContainer>& screen,
                                          bool fromSearch)
{
    // Records and origin are kept for _showAll(), which later places the rest. Label and button of
    // the last list are dropped, so they stay null if this one is not cut.
    _listRecords = records;
    _listFromSearch = fromSearch;
    _showAllLabel.reset();
    _showAllButton.reset();
    double y = _s(33);
    // The tolerance avoids hiding just a few rows. If the two constants were 20 and 5, a list of
    // 25 would be shown whole, while one of 26 would show 20 and offer 6 more.
    const bool cut = records.size() > LIST_FIRST + LIST_TOLERANCE;
    y = placeRows(screen, 0, cut ? LIST_FIRST : records.size(), y, fromSearch);
    if (cut) {
        _showAllY = y;
        auto theme = themeOf();
        _showAllLabel = theme->getLabelContentRegular(true);
        _showAllLabel->setWidth(_vWidth);
        _showAllLabel->setY(y + _s(30));
        _showAllLabel->setText(text("result-list-show-all-prefix") + " " + std::to_string(records.size() - LIST_FIRST) +
                               " " + text("result-list-show-all-suffix") + " ");
        screen->addChild(_showAllLabel);
        y = _showAllLabel->y() + std::round(heightOf(*_showAllLabel) + 15 * _vScale);
        _showAllButton = theme->getButtonBlue();
        _showAllButton->setWidth(std::round(_vWidth * 0.25));
        _showAllButton->setPosition(std::round(_vWidth * 0.5 - _vWidth * 0.125), y);
        _showAllButton->setLabel(" " + text("result-list-show-all-button") + " ");
        _showAllButton->addEventListener(ui::Button::EVENT_TRIGGERED,
                                         platform::makeListener(platform::guarded(*this, [this](platform::Event&) { _showAll(); })));
        screen->addChild(_showAllButton);
        y += std::round(heightOf(*_showAllButton));
    }
    _listEnd = std::make_shared<platform::display::Quad>(1, _s(33), 0xFFFFFF);
    _listEnd->setY(y);
    screen->addChild(_listEnd);
}

// The remaining rows continue at _showAllY, where the label and button stood, and the end strip
// moves below them. With the button gone, a second call returns at once. The order and the shown
// screen do not change, so finishScreen() is not needed.
void ProductSearchResult::_showAll()
{
    auto screen = screenAt(SCREEN_LIST);
    if (!screen || !_showAllButton) return;
    screen->removeChild(_showAllLabel.get(), true);
    screen->removeChild(_showAllButton.get(), true);
    _showAllLabel.reset();
    _showAllButton.reset();
    const double y = placeRows(screen, LIST_FIRST, _listRecords.size(), _showAllY, _listFromSearch);
    if (_listEnd) _listEnd->setY(y);
    screen->remeasureContent();
}

void ProductSearchResult::_detailView(const Value& record, bool fromSearch)
{
    auto screen = takeScreen(SCREEN_DETAIL);
    auto detail = _productDetailView(record, fromSearch);
    std::shared_ptr<ProductDetail> view;
    if (detail) {
        view = std::make_shared<ProductDetail>(_vWidth, _model ? _model->translations : model::base::TextTable{},
                                               detail->record, detail->documents, detail->spareParts,
                                               detail->configuration);
    } else {
        // Without a detail result the product is still shown, from the list's record alone and
        // with no documents or spare parts.
        view = std::make_shared<ProductDetail>(_vWidth, _model ? _model->translations : model::base::TextTable{},
                                               record, std::vector<TpiDocument>{}, std::nullopt, _configuration);
    }
    screen->addChild(view);
    finishScreen(screen, SCREEN_DETAIL,
                 fromSearch ? std::vector<double>{SCREEN_INTRO, SCREEN_LIST, SCREEN_DETAIL}
                            : std::vector<double>{SCREEN_INTRO, SCREEN_LINES, SCREEN_LIST, SCREEN_DETAIL});
}

// The loaded texture is disposed here and a load still running is aborted. The resets only let go
// of references, and Sprite::dispose() comes last. _started stays set, so the area is not built
// again if it returns to the stage.
void ProductSearchResult::dispose()
{
    if (_back) _back->dispose();
    if (_homeTexture) _homeTexture->dispose();
    _homeTexture.reset();
    _homeImage.reset();
    closeQueries();
    if (_loaderTicket) BitmapLoader::abort(*_loaderTicket);
    _loaderTicket.reset();
    _owner.reset();
    _listRecords.clear();
    _showAllLabel.reset();
    _showAllButton.reset();
    _listEnd.reset();
    _navigator.reset();
    _intro.reset();
    Sprite::dispose();
}

} // namespace screen::component::productsearch
