#pragma once

#include "application/utils/BitmapLoader.h"
#include "model/base/ModelTypes.h"
#include "screen/component/DrawableBase.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace model::build {
class BuildPackage;
class BuildPackageFlag;
}
namespace platform::display {
class Image;
class Texture;
}
namespace platform::ui {
class Label;
class Radio;
class ScrollContainer;
class ToggleGroup;
}

namespace screen::component::market {

// The packages of an offer with their download sizes: "base-installation"
// as a fixed header above a vertical scroll area that holds every other
// package. A package of several variants shows one radio per variant (one
// group per package); a package of one variant always installs that one.
// The first variant the server marks selected is the initial choice. Sends
// "change" when the user turns on another variant.
class BuildPackageList final : public DrawableBase {
public:
    static constexpr const char* HEADER_PACKAGE = "base-installation";
    static constexpr const char* EVENT_CHANGE = "change";

    using Packages = std::vector<std::shared_ptr<model::build::BuildPackage>>;

    BuildPackageList(model::base::Text market, model::base::Text language, Packages packages, double width,
                     double height, double scale);
    ~BuildPackageList() override;

    // The bytes of the chosen variants (not a number when one of them has
    // no numeric size).
    double getSize() const;
    // getSize() in the size format ("12.0 MB"; "0.1 MB" for any positive
    // size that would read as nothing; "0 MB" when not a number).
    std::string getHumanReadableSize() const;
    // getSize() is above zero.
    bool hasDelta() const;
    // Every content hash of every chosen variant, flattened.
    std::vector<std::string> getSelectedPackages() const;
    // The chosen variant of a package, or null.
    std::shared_ptr<model::build::BuildPackageFlag> selectedFlag(const std::string& packageCode) const;

    // One built row, for the dialog and for inspection.
    struct Row {
        std::string code;
        std::shared_ptr<platform::display::Sprite> sprite;
        std::shared_ptr<platform::ui::Label> name;
        std::shared_ptr<platform::ui::Label> size;
        std::vector<std::shared_ptr<platform::ui::Radio>> radios;
        std::shared_ptr<platform::display::Image> icon;
    };
    // The header row (null without "base-installation"), then the others.
    const std::shared_ptr<Row>& header() const { return _header; }
    const std::vector<std::shared_ptr<Row>>& rows() const { return _rows; }
    const std::shared_ptr<platform::ui::ScrollContainer>& scrollArea() const { return _scrollArea; }
    // The header's height; the scroll area's top.
    double headerHeight() const { return _headerHeight; }
    std::size_t pendingIcons() const { return _loaderTickets.size(); }

    void dispose() override;

protected:
    void _initialize() override;

private:
    std::shared_ptr<Row> _createRow(const model::build::BuildPackage& package, platform::display::Sprite& into,
                                    double top, bool isHeader);
    double _createSubRow(Row& row, const std::shared_ptr<model::build::BuildPackageFlag>& flag,
                         const std::shared_ptr<platform::ui::ToggleGroup>& group, double top, bool first);
    void loadIcon(const model::build::BuildPackage& package, Row& row, double rowTop);
    void choose(const std::string& code, const std::shared_ptr<model::build::BuildPackageFlag>& flag, Row& row);

    std::string _language;
    Packages _packages;
    double _cellPadding = 0;
    std::shared_ptr<platform::ui::ScrollContainer> _scrollArea;
    std::map<std::string, std::shared_ptr<model::build::BuildPackageFlag>, std::less<>> _selectedPackages;
    std::map<std::string, application::utils::BitmapLoader::Ticket, std::less<>> _loaderTickets;
    std::map<std::string, std::shared_ptr<platform::display::Texture>, std::less<>> _packageImages;
    std::vector<std::shared_ptr<platform::ui::ToggleGroup>> _groups;
    std::shared_ptr<Row> _header;
    std::vector<std::shared_ptr<Row>> _rows;
    double _headerHeight = 0;
};

} // namespace screen::component::market
