#pragma once

#include "application/utils/BitmapLoader.h"
#include "platform/display/Sprite.h"
#include "task/kol/ApiResults.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace model::build {
class BuildLanguage;
class BuildMarket;
}
namespace platform::display {
class DisplayObject;
class Gesture;
class Image;
class Texture;
}
namespace platform::ui {
class Button;
class Label;
class ScrollContainer;
}

namespace screen::component::market {

// The markets of a market list as a strip of flags under a selection frame,
// and for the market in the frame its name and its languages. A language
// leads to the package configurator ("build-package-configurator" with
// "market", then "language"), behind a confirmation while a valid catalogue
// is installed; the installed market and language offer "Delete data"
// ("remove-build") instead.
//
// With a valid catalogue its market is preselected, else the list's
// default market; a preselection shows only that flag until "show all";
// without one all flags slide in. Sends "ready" once every flag picture has
// answered (at once when none loads). Built on its first stage add.
class MarketSlider final : public platform::display::Sprite {
public:
    static constexpr const char* EVENT_READY = "ready";
    static constexpr double DETAIL_FADE = 0.5;
    static constexpr double SLIDE_IN = 0.75;
    static constexpr double SHOW_ALL_FADE = 1.0;
    static constexpr double PAGE_THROW = 1.0;

    MarketSlider(task::kol::MarketList marketData, double slideWidth, double slideHeight, double scale);
    ~MarketSlider() override;

    const task::kol::MarketList marketData;
    const double slideWidth;
    const double slideHeight;
    const double scale;

    enum class DetailState { None, Adding, Shown, Removing };

    // One flag item of the strip.
    struct FlagItem {
        std::shared_ptr<model::build::BuildMarket> market;
        std::shared_ptr<platform::display::Sprite> sprite;
        std::shared_ptr<platform::display::Image> flag;
        bool fallback = false;
        std::shared_ptr<platform::display::Gesture> tap;
    };
    // One language row of the detail item.
    struct LanguageRow {
        std::shared_ptr<model::build::BuildLanguage> language;
        bool installed = false;
        std::shared_ptr<platform::display::Sprite> sprite;
        std::shared_ptr<platform::ui::Label> label;
        // The installed row's "Delete data".
        std::shared_ptr<platform::ui::Button> removeButton;
        std::shared_ptr<platform::display::Gesture> tap;
    };
    struct DetailItem {
        std::shared_ptr<model::build::BuildMarket> market;
        std::shared_ptr<platform::display::Sprite> sprite;
        std::shared_ptr<platform::ui::Label> name;
        std::shared_ptr<platform::ui::ScrollContainer> languages;
        std::vector<LanguageRow> rows;
    };

    // What the build found.
    int position() const { return _position; }
    bool hasSelectedMarket() const { return _hasSelectedMarket; }
    bool slidesIn() const { return _slidesIn; }
    const std::vector<FlagItem>& flagItems() const { return _items; }
    const std::shared_ptr<platform::ui::ScrollContainer>& scroller() const { return _scroller; }
    const std::shared_ptr<platform::display::DisplayObject>& frame() const { return _frame; }
    const std::shared_ptr<platform::display::DisplayObject>& frameOverlay() const { return _frameOverlay; }
    // Null when there is none (one market, no preselection, or tapped).
    const std::shared_ptr<platform::display::Sprite>& showAllButton() const { return _showAll; }
    const std::optional<DetailItem>& detailItem() const { return _detailItem; }
    DetailState detailState() const { return _detailState; }
    bool hasPendingCreate() const { return _detailAddComplete != nullptr; }
    bool hasPendingRemoval() const { return _detailRemoveComplete != nullptr; }
    int loadCount() const { return _loadCount; }
    bool isReadySent() const { return _readySent; }
    // The market the strip shows in the frame now.
    int currentIndex() const;

    // Taps the show-all button's action; the flag at that index, as a tap.
    void showAll();
    void tapFlag(int index);

    void dispose() override;

private:
    void _onStageAdd();
    void _createFlagItem(const std::shared_ptr<model::build::BuildMarket>& market, int index);
    void _checkLoadCount();
    void _removeDetailItem();
    void _removeDetailItemRemover();
    void _createDetailItem();
    void _createDetailItemCreator(bool fade = true);
    LanguageRow _createDetailItemButton(const model::build::BuildMarket& market,
                                        const std::shared_ptr<model::build::BuildLanguage>& language, double width,
                                        platform::ui::ScrollContainer& into);
    void attachScrollHandlers();
    void placeFlag(FlagItem& item, const std::shared_ptr<platform::display::Image>& image, double sourceScale);
    void fadeDetail(double to, double seconds, std::function<void()> done);
    void chooseLanguage(const model::build::BuildMarket& market, const model::build::BuildLanguage& language);
    std::shared_ptr<platform::display::DisplayObject> themeImage(const std::string& name) const;

    int _itemWidth = 0;
    int _itemHeight = 0;
    int _itemPad = 0;
    std::vector<std::shared_ptr<model::build::BuildMarket>> _entries;
    std::shared_ptr<platform::display::DisplayObject> _frame;
    std::shared_ptr<platform::display::DisplayObject> _frameOverlay;
    std::shared_ptr<platform::ui::ScrollContainer> _scroller;
    std::shared_ptr<platform::display::Sprite> _showAll;
    std::shared_ptr<platform::display::Gesture> _showAllTap;
    std::optional<DetailItem> _detailItem;
    DetailState _detailState = DetailState::None;
    std::function<void()> _detailAddComplete;
    std::function<void()> _detailRemoveComplete;
    int _loadCount = 0;
    bool _hasSelectedMarket = false;
    bool _slidesIn = false;
    bool _built = false;
    bool _readySent = false;
    bool _scrollHandlersAttached = false;
    int _position = 0;
    std::map<std::string, application::utils::BitmapLoader::Ticket, std::less<>> _loaderTickets;
    std::map<std::string, std::shared_ptr<platform::display::Texture>, std::less<>> _flags;
    std::vector<FlagItem> _items;
    platform::Listener _stageAddListener;
};

} // namespace screen::component::market
