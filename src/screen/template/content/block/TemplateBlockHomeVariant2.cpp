/*
 * Loads a logo and the column pictures side by side and lays out the whole block in one go when
 * none is pending. _initialize() fixes the content rectangle and starts the loads; their callbacks
 * store the pictures in _images, and the last one leads to place(). place() works downwards: logo
 * and headline, then pictures and sublines, then the link buttons under the lowest subline. The
 * gradient and the end strip come last because they depend on the heights found on the way.
 */
#include "screen/template/content/block/TemplateBlockHomeVariant2.h"

#include "application/utils/ScaleUtil.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/TapGesture.h"
#include "platform/display/ThreeSliceImage.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/ScreenMath.h"
#include "screen/template/content/BlockKit.h"
#include "screen/theme/VelmoTheme.h"

#include <algorithm>

namespace screen::tmpl::content {

using application::utils::scaled;

namespace {

// These keys serve for the model's columns, the loads and the pictures alike, and their order is
// the order from left to right.
constexpr const char* COLUMNS[] = {"left", "middle", "right"};

} // namespace

// At scale 1 a width of 1400 gives x = (1400 - 1024 - 84) / 2 = 146 and a width of 1108. A width
// of 1000 would give -54, so x becomes 42 and the width 916.
TemplateBlockHomeVariant2::Rect TemplateBlockHomeVariant2::contentRect(double W, double s)
{
    Rect r;
    r.x = std::max<double>(scaled(42, s), roundHalfUp((W - scaled(1024, s) - scaled(84, s)) * 0.5));
    r.y = scaled(13, s);
    r.width = roundHalfUp(W - 2 * r.x);
    return r;
}

TemplateBlockHomeVariant2::TemplateBlockHomeVariant2(TemplateBlockContainer* owner, Model model, double width,
                                                     double height, double scale)
    : TemplateBlockBase(owner, std::move(model), width, height, scale)
{
    dispatchesReadyState = true;
}

TemplateBlockHomeVariant2::~TemplateBlockHomeVariant2() = default;

TemplateBlockHomeVariant2::Model TemplateBlockHomeVariant2::model() const
{
    return std::dynamic_pointer_cast<model::tmpl::content::block::ModelTemplateBlockHomeVariant2>(_model);
}

// Looks up with find() so that asking for a picture that was not loaded adds no empty entry.
platform::display::Image* TemplateBlockHomeVariant2::picture(const std::string& key) const
{
    auto it = _images.find(key);
    return it == _images.end() ? nullptr : it->second.get();
}

std::size_t TemplateBlockHomeVariant2::pendingLoads() const
{
    return std::size_t(std::count_if(_loads.begin(), _loads.end(), [](const auto& l) { return l.second.pending(); }));
}

void TemplateBlockHomeVariant2::_initialize()
{
    const auto m = model();
    if (!m) return;
    _rect = contentRect(blockWidth, scale);
    // The logo is listed even if the model has none, while a column is listed only with an image.
    std::vector<std::pair<std::string, std::shared_ptr<model::base::ModelImage>>> wanted{{"logo", m->logo}};
    if (m->container)
        for (const char* key : COLUMNS)
            if (auto column = m->container->get(key); column && column->image) wanted.emplace_back(key, column->image);
    for (const auto& [key, image] : wanted) {
        // A copy for the callback to capture, since key refers into the local list, which is gone
        // when a later answer comes in.
        const std::string k = key;
        // A map keeps its entries in place when others are added, so the loads already running
        // stay where they are.
        _loads[k].load(*this, image, [this, k](const auto& texture, double detailScale) {
            if (texture) {
                auto picture = std::make_shared<platform::display::Image>(texture);
                picture->setScale(detailScale);
                _images[k] = picture;
            }
            if (pendingLoads() == 0) place();
        });
    }
    // Covers the case where no load is left waiting, so that no later callback would call place().
    if (pendingLoads() == 0) place();
}

void TemplateBlockHomeVariant2::place()
{
    // Both the callbacks and the check at the end of _initialize() can find nothing pending; the
    // counter lets just the first call through and keeps contents from being added twice.
    if (_placements++ > 0) return;
    const auto m = model();
    const double s = scale;
    const Rect& r = _rect;

    if (auto* logo = picture("logo")) {
        logo->setPosition(r.x, r.y);
        _content->addChild(_images["logo"]);
        const double x = roundHalfUp(logo->x() + logo->width() + scaled(28, s));
        auto headline = addHeadlineLabel(*_content, 26, x, r.y, roundHalfUp(r.x + r.width - x), m->headline);
        // Centres the headline on the logo: heights of 60 and 40 move it down by 10. A headline
        // taller than the logo stays at the top edge instead of rising above it.
        headline->setY(roundHalfUp(r.y + std::max(0.0, (logo->height() - headline->height()) * 0.5)));
    } else {
        addHeadlineLabel(*_content, 26, r.x, roundHalfUp(r.y + 30 * s), r.width, m->headline);
    }

    if (!m->container) {
        _dispatchReady();
        return;
    }
    const double g = scaled(55, s);
    const double t = roundHalfUp(r.y + scaled(142, s));
    // Three columns share what two gaps leave: at scale 1 a width of 1108 gives (1108 - 110) / 3,
    // rounded to 333. With the rectangle at 146 the columns start at 146, 534 and 922.
    const double c = roundHalfUp((r.width - 2 * g) / 3);
    const double columnX[] = {r.x, roundHalfUp(r.x + c + g), roundHalfUp(r.x + 2 * c + 2 * g)};

    struct Placed {
        std::shared_ptr<model::tmpl::content::block::ModelTemplateBlockHomeContainerVariant2> column;
        double x;
        std::string key;
    };
    std::vector<Placed> columns;
    // The x is taken by index, so a missing column leaves a gap and the others keep their places.
    for (int n = 0; n < 3; ++n)
        if (auto column = m->container->get(COLUMNS[n])) columns.push_back({column, columnX[n], COLUMNS[n]});

    // Sublines first: the link lists all start under the lowest subline.
    double B = 0;
    for (const auto& p : columns) {
        double y = t;
        if (auto* pic = picture(p.key)) {
            // Cancels the indent of 20 for the middle picture, which therefore starts at the
            // column's edge while the outer two are indented.
            const double d = p.key == "middle" ? -scaled(20, s) : 0;
            pic->setPosition(roundHalfUp(p.x + scaled(20, s) + d), y);
            _content->addChild(_images[p.key]);
            y += roundHalfUp(pic->height() + scaled(7, s));
        }
        auto subline = addHeadlineLabel(*_content, 20, p.x, y, c, p.column->subline);
        B = std::max(B, subline->y() + subline->height());
    }
    // Starts at the lowest subline, so columns without links still give the block its lower end.
    double L = B;
    for (const auto& p : columns) {
        std::vector<std::shared_ptr<model::base::ModelIntent>> links;
        for (const auto& link : sortedLinks(p.column->intents))
            if (linkTitle(*link) && link->sourceExists()) links.push_back(link);
        const auto placed = addLinkButtons(*_content, *this, links, p.x, roundHalfUp(B + scaled(25, s)), c, s);
        L = std::max(L, placed.bottom);
        auto* pic = picture(p.key);
        if (pic && !placed.buttons.empty()) {
            // Held weakly so that the gesture does not keep the button alive; if the button is
            // gone, the tap does nothing.
            std::weak_ptr<platform::ui::Button> first = placed.buttons.front();
            if (auto tap = makeTap(*pic, platform::guarded(*this, [first] {
                    if (auto b = first.lock()) b->dispatchEventWith(platform::ui::Button::EVENT_TRIGGERED);
                })))
                _taps.push_back(tap);
        }
    }
    // An invisible strip 26 high at scale 1 that extends the block below its lowest content.
    if (L > 0) {
        auto end = std::make_shared<platform::display::Quad>(1, scaled(26, s), 0xFFFFFF);
        end->setAlpha(0);
        end->setTouchable(false);
        end->setY(L);
        addChild(end);
    }
    if (B > 0) {
        if (auto theme = screen::theme::VelmoTheme::current()) {
            if (auto gradient = theme->getGradientGray()) {
                gradient->setWidth(blockWidth);
                gradient->setTouchable(false);
                // Puts the gradient's lower edge 10 below the lowest subline: at scale 1, with B
                // at 400 and a height of 100, it starts at 310 and ends at 410.
                gradient->setY(roundHalfUp(B - gradient->height() + scaled(10, s)));
                _content->addChildAt(gradient, 0);
            }
        }
    }
    _dispatchReady();
}

void TemplateBlockHomeVariant2::dispose()
{
    for (auto& tap : _taps) tap->dispose();
    _taps.clear();
    for (auto& [key, load] : _loads) load.release();
    _images.clear();
    TemplateBlockBase::dispose();
}

} // namespace screen::tmpl::content
