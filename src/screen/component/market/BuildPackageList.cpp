/*
 * Lays out packages as rows with name, icon and size, and keeps track of which variant of each one
 * is chosen. _initialize() builds the fixed header first, because its height decides where the
 * scroll area begins, and then stacks the remaining rows. Every choice, initial or by radio,
 * passes through choose(), which updates both _selectedPackages and the row's size label; the
 * totals and the hash list are computed from that map on each call. Icons arrive later through
 * loader tickets, which dispose() aborts before it frees the textures.
 */
#include "screen/component/market/BuildPackageList.h"

#include "application/utils/ScaleUtil.h"
#include "model/base/ModelImage.h"
#include "model/build/BuildPackage.h"
#include "model/build/BuildPackageFlag.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Texture.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/ToggleButton.h"
#include "platform/ui/ToggleGroup.h"
#include "screen/ScreenMath.h"
#include "screen/component/market/MarketText.h"
#include "screen/theme/VelmoTheme.h"

#include <algorithm>
#include <cmath>

namespace screen::component::market {

using application::utils::BitmapLoader;
using application::utils::ScaleUtil;
using model::build::BuildPackage;
using model::build::BuildPackageFlag;
using screen::theme::VelmoTheme;

namespace {

constexpr std::uint32_t COLOR_ROW = 0xE8E8E8;
constexpr std::uint32_t COLOR_SUB_ROW = 0xF3F3F3;

} // namespace

BuildPackageList::BuildPackageList(model::base::Text, model::base::Text language, Packages packages, double width,
                                   double height, double scale)
    : DrawableBase(width, height, scale), _language(language.value_or(std::string())), _packages(std::move(packages))
{
}

BuildPackageList::~BuildPackageList() = default;

void BuildPackageList::_initialize()
{
    // Set before any row is made, since the row, sub-row and icon layouts all read it.
    _cellPadding = scaledBy(7, scale);
    const double w = elementWidth;

    _headerHeight = 0;
    // The first package with the header code becomes the header. Further ones with that code get
    // no row, because the loop below skips them too.
    auto headerIt = std::find_if(_packages.begin(), _packages.end(), [](const auto& p) {
        return p && p->code && *p->code == HEADER_PACKAGE;
    });
    auto headerSprite = std::make_shared<platform::display::Sprite>();
    addChild(headerSprite);
    if (headerIt != _packages.end()) {
        _header = _createRow(**headerIt, *headerSprite, 0, true);
        // Measured before the shadow is added, so that the shadow does not count as header height
        // and push the scroll area down.
        _headerHeight = _header->sprite->height();
        if (auto theme = VelmoTheme::current()) {
            if (auto shadow = theme->getShadowSeparatorDialogue()) {
                ScaleUtil::objectStretchDimension(*shadow, w, shadow->height());
                // Turned upside down, it falls on the top of the scroll area.
                shadow->setScaleY(-std::abs(shadow->scaleY()));
                // With a negative scale it is drawn upward from its y, hence the added height:
                // under a header 56 high, a shadow 6 high gets y 62 and covers 56 to 62.
                shadow->setY(_headerHeight + shadow->height());
                shadow->setTouchable(false);
                headerSprite->addChild(shadow);
            }
        }
    }

    _scrollArea = std::make_shared<platform::ui::ScrollContainer>();
    _scrollArea->setWidth(w);
    _scrollArea->setHeight(std::max(0.0, elementHeight - _headerHeight));
    _scrollArea->setY(_headerHeight);
    _scrollArea->setHasElasticEdges(true);
    _scrollArea->setVerticalScrollPolicy(platform::ui::ScrollPolicy::On);
    _scrollArea->setHorizontalScrollPolicy(platform::ui::ScrollPolicy::Off);
    // Placed at index 0, below the header, so that the shadow is drawn over the scrolling rows.
    addChildAt(_scrollArea, 0);
    _scrollArea->validate();

    // The rows go into one container, which joins the scroll area once: the
    // area measures its content at every child it is given.
    auto rows = std::make_shared<platform::display::Sprite>();
    _scrollArea->addChild(rows);
    double top = scaledBy(11, scale);
    const double gap = scaledBy(5, scale);
    for (const auto& package : _packages) {
        if (!package || (package->code && *package->code == HEADER_PACKAGE)) continue;
        auto row = _createRow(*package, *rows, top, false);
        // Rounding the step keeps the rows on whole pixels. At scale 1, with rows 56 high, the
        // tops are 11, 72 and 133.
        top += roundHalfUp(row->sprite->height() + gap);
        _rows.push_back(row);
    }
    // The container was still empty when the area measured it, so the scroll range must be taken
    // again now that the rows are in.
    _scrollArea->remeasureContent();
}

// Builds the main line first, growing its background to fit the measured labels, and then hangs
// the variants below it. The row's sprite carries the position, so everything inside is placed
// relative to 0.
std::shared_ptr<BuildPackageList::Row> BuildPackageList::_createRow(const BuildPackage& package,
                                                                    platform::display::Sprite& into, double top,
                                                                    bool isHeader)
{
    auto row = std::make_shared<Row>();
    row->code = package.code.value_or(std::string());
    if (isHeader) {
        // The header draws straight into the sprite it is given, which must therefore be owned by
        // a shared_ptr.
        row->sprite = std::static_pointer_cast<platform::display::Sprite>(into.shared_from_this());
    } else {
        // On the stage first, so that the radios are measured in their style.
        row->sprite = std::make_shared<platform::display::Sprite>();
        into.addChild(row->sprite);
    }
    auto& sprite = *row->sprite;
    sprite.setY(top);
    const double w = elementWidth;
    const double pad = _cellPadding;

    // The height 10 is provisional: the background must be added first to lie under the labels,
    // but its real height is known only after they are measured.
    auto background = std::make_shared<platform::display::Quad>(w, 10, COLOR_ROW);
    sprite.addChild(background);
    LabelStyle style{VelmoTheme::FONT_ARIAL, application::utils::scaled(16, scale), VelmoTheme::COLOR_FONT_GRAY_SMOOTH,
                     true};
    style.language = _language;
    const double nameX = scaledBy(74, scale);
    // The name takes 70% of what the icon column and the padding leave. With w = 600, scale 1 and
    // padding 7 that is (600 - 74 - 14) x 0.7 = 358; the size label starts at 432 and is 154 wide.
    const double nameWidth = roundHalfUp((w - nameX - 2 * pad) * 0.7);
    row->name = makeLabel(style, package.name.value_or(std::string()), nameWidth);
    row->name->setX(nameX);
    sprite.addChild(row->name);
    LabelStyle sizeStyle = style;
    sizeStyle.align = platform::display::TextAlign::Right;
    const double sizeX = nameX + nameWidth;
    row->size = makeLabel(sizeStyle, "0 MB", std::max(0.0, w - 2 * pad - sizeX));
    row->size->setX(sizeX);
    sprite.addChild(row->size);
    // At least 56 units, more when a label is tall: at scale 1 and padding 7, a name 60 high gives
    // a row of 74.
    const double height =
        std::max(scaledBy(56, scale), std::max(row->name->height(), row->size->height()) + 2 * pad);
    background->setHeight(height);
    row->name->setY(roundHalfUp((height - row->name->height()) / 2));
    row->size->setY(roundHalfUp((height - row->size->height()) / 2));
    loadIcon(package, *row, 0);

    const auto& flags = package.flags ? *package.flags : std::vector<std::shared_ptr<BuildPackageFlag>>{};
    // A single variant is chosen at once and gets no radio, so such a row sends no "change". A
    // package without variants chooses nothing: its label stays at "0 MB" and it adds nothing to
    // the total.
    if (flags.size() == 1) {
        choose(row->code, flags.front(), *row);
    } else if (flags.size() > 1) {
        auto group = std::make_shared<platform::ui::ToggleGroup>();
        _groups.push_back(group);
        // Leaves a gap of at least one pixel below the main line, even where a small scale would
        // round to 0.
        double subTop = height + std::max(1.0, roundHalfUp(scale));
        std::shared_ptr<BuildPackageFlag> initial;
        for (std::size_t n = 0; n < flags.size(); ++n) {
            subTop += _createSubRow(*row, flags[n], group, subTop, n == 0);
            if (!initial && flags[n] && flags[n]->selected) initial = flags[n];
        }
        // The first variant marked selected counts, as in the update offer.
        if (!initial) initial = flags.front();
        for (std::size_t n = 0; n < flags.size(); ++n) {
            // _createSubRow() adds one radio per variant, also for a null one, so radios and flags
            // share their indexes.
            if (flags[n] == initial) row->radios[n]->setSelected(true);
        }
        // Called directly, before the listeners below are attached, so the initial choice sends no
        // "change".
        choose(row->code, initial, *row);
        for (std::size_t n = 0; n < flags.size(); ++n) {
            auto flag = flags[n];
            // The row owns the radio and the radio owns this listener; a strong pointer back to
            // the row would keep all three alive for good.
            std::weak_ptr<Row> weakRow = row;
            row->radios[n]->addEventListener(
                platform::ui::Button::EVENT_CHANGE,
                platform::makeListener(platform::guarded(*this, [this, flag, weakRow, radio = row->radios[n].get()](
                                                                     platform::Event&) {
                    auto r = weakRow.lock();
                    // Turning one radio on turns another in its group off, and both report a
                    // change. Only the one now on is handled, so a tap gives one choice and one
                    // "change".
                    if (!r || !radio->isSelected()) return;
                    // The choice is stored before the event goes out, so that a listener asking
                    // for getSize() gets the new total.
                    choose(r->code, flag, *r);
                    dispatchEventWith(EVENT_CHANGE);
                })));
        }
    }
    return row;
}

// Adds one variant's background, separator and radio at the given top and returns the height used,
// by which the caller moves on to the next.
double BuildPackageList::_createSubRow(Row& row, const std::shared_ptr<BuildPackageFlag>& flag,
                                       const std::shared_ptr<platform::ui::ToggleGroup>& group, double top, bool first)
{
    const double w = elementWidth;
    auto theme = VelmoTheme::current();
    auto radio = theme ? theme->getRadioGray() : std::make_shared<platform::ui::Radio>();
    radio->setLabel((flag && flag->name ? *flag->name : std::string()) + " ");
    radio->setX(scaledBy(25, scale));
    radio->setWidth(std::max(0.0, w - scaledBy(50, scale)));
    radio->setToggleGroup(group);
    // Starts turned off; the caller turns on the initial variant once all radios exist.
    radio->setSelected(false);
    // The height read below is right only after the radio has been laid out with its label and
    // width.
    radio->validate();
    const double radioHeight = std::max(scaledBy(40, scale), radio->height());
    // At scale 1 and padding 7, a radio 30 high counts as 40 and gives a sub-row of 47; one 50
    // high gives 57.
    const double height = std::max(scaledBy(40, scale), radioHeight + _cellPadding);

    auto background = std::make_shared<platform::display::Quad>(w, height, COLOR_SUB_ROW);
    background->setY(top);
    row.sprite->addChild(background);
    if (!first) {
        const double thickness = std::max(1.0, roundHalfUp(scale));
        // The separator leaves 2% free on each side: with w = 600 it is 576 wide and starts at 12.
        // It is added after the background, which would otherwise cover it.
        auto line = std::make_shared<platform::display::Quad>(roundHalfUp(w * 0.96), thickness, 0xFFFFFF);
        line->setPosition(roundHalfUp(w * 0.02), top);
        row.sprite->addChild(line);
    }
    radio->setY(roundHalfUp(top + (height - radio->height()) / 2));
    row.sprite->addChild(radio);
    row.radios.push_back(radio);
    return height;
}

// Requests the icon and puts it into the row when the answer comes; without a source the row
// simply stays without one.
void BuildPackageList::loadIcon(const BuildPackage& package, Row& row, double rowTop)
{
    auto icon = package.getIcon();
    auto detail = icon ? icon->getSourceDetail() : std::nullopt;
    if (!detail || detail->source.empty()) return;
    const std::string code = row.code;
    const std::string url = detail->source;
    const double sourceScale = detail->scale;
    // The row lives as long as this list; the answer is skipped after dispose().
    Row* target = &row;
    const auto ticket = BitmapLoader::load(
        url,
        platform::guarded(*this,
                          [this, code, url, sourceScale, target, rowTop](const BitmapLoader::Bitmap& bitmap) {
                              _loaderTickets.erase(code);
                              if (!bitmap.image) {
                                  // No image will show this texture and the list does not store
                                  // it, so it is freed here.
                                  if (bitmap.texture) bitmap.texture->dispose();
                                  return;
                              }
                              if (auto old = _packageImages[url]; old && old != bitmap.texture) old->dispose();
                              // Kept by address so that dispose() can free the texture.
                              _packageImages[url] = bitmap.texture;
                              auto image = bitmap.image;
                              image->setScale(sourceScale);
                              ScaleUtil::objectMaxBounds(*image, scaledBy(60, scale), scaledBy(42, scale));
                              const double band = scaledBy(42, scale);
                              // Centred in a band 42 units high that begins 8 units below the
                              // row's top. At scale 1 and rowTop 0, an image 30 high gets y = 8 +
                              // (42 - 30) / 2 = 14.
                              image->setPosition(2 * _cellPadding,
                                                 roundHalfUp(rowTop + scaledBy(8, scale) + (band - image->height()) / 2));
                              image->setTouchable(false);
                              target->sprite->addChild(image);
                              target->icon = image;
                          }),
        platform::guarded(*this, [this, code] { _loaderTickets.erase(code); }));
    // The answer may already have come during load(). Storing the ticket then would leave an entry
    // that no handler removes, and pendingIcons() would count it.
    if (BitmapLoader::isPending(ticket)) _loaderTickets[code] = ticket;
}

// Keeps the map and the row's size label in step. A null variant is stored as well and has no
// numeric size.
void BuildPackageList::choose(const std::string& code, const std::shared_ptr<BuildPackageFlag>& flag, Row& row)
{
    _selectedPackages[code] = flag;
    const double size = flag ? flag->size : std::numeric_limits<double>::quiet_NaN();
    setLabelText(*row.size, formatDownloadSize(size));
}

std::shared_ptr<BuildPackageFlag> BuildPackageList::selectedFlag(const std::string& packageCode) const
{
    auto it = _selectedPackages.find(packageCode);
    // Null covers both a package with no choice and one whose chosen variant is null.
    return it == _selectedPackages.end() ? nullptr : it->second;
}

double BuildPackageList::getSize() const
{
    double total = 0;
    // One size that is not a number makes the whole sum not a number, whatever the others are;
    // hasDelta() then answers false, since such a value is not above 0.
    for (const auto& [code, flag] : _selectedPackages) total += flag ? flag->size : std::numeric_limits<double>::quiet_NaN();
    return total;
}

std::string BuildPackageList::getHumanReadableSize() const
{
    return formatDownloadSize(getSize());
}

bool BuildPackageList::hasDelta() const
{
    return getSize() > 0;
}

std::vector<std::string> BuildPackageList::getSelectedPackages() const
{
    std::vector<std::string> out;
    // Walks the packages, not the map, so that the hashes come out in the offer's order and not
    // sorted by code.
    for (const auto& package : _packages) {
        if (!package || !package->code) continue;
        auto flag = selectedFlag(*package->code);
        if (!flag || !flag->hash()) continue;
        out.insert(out.end(), flag->hash()->begin(), flag->hash()->end());
    }
    return out;
}

void BuildPackageList::dispose()
{
    // Loads are aborted first, so that no answer adds an icon to rows being taken down.
    for (const auto& [code, ticket] : _loaderTickets) BitmapLoader::abort(ticket);
    _loaderTickets.clear();
    for (auto& [url, texture] : _packageImages) {
        if (texture) texture->dispose();
    }
    _packageImages.clear();
    for (auto& group : _groups) group->dispose();
    _groups.clear();
    _packages.clear();
    // With the choices gone, getSize() gives 0 and getSelectedPackages() an empty list.
    _selectedPackages.clear();
    _header.reset();
    _rows.clear();
    _scrollArea.reset();
    DrawableBase::dispose();
}

} // namespace screen::component::market
