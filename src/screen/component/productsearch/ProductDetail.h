#pragma once

#include "model/base/ModelTypes.h"
#include "platform/core/Value.h"
#include "platform/display/Sprite.h"
#include "screen/component/productsearch/ProductPicture.h"
#include "screen/component/productsearch/ProductSearchResult.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::display {
class Quad;
class TapGesture;
}
namespace platform::ui {
class Button;
class Label;
}
namespace screen::popup {
class PopupBase;
}

namespace screen::component::productsearch {

// One product in full: headline, description, picture with zoom, colour and
// reference number, the price or the historic hint, the notepad button and
// the downloads (dimension drawing, exploded drawing with spare parts,
// flow-pressure diagram, technical documents). Built once when first on the
// stage; its content, which ends with a white spacer, sets its height.
// Popups go to the app's screen root.
class ProductDetail final : public platform::display::Sprite {
public:
    using TpiDocument = ProductSearchResult::TpiDocument;

    // One entry of the downloads section.
    struct Download {
        enum class Kind { DimensionDrawing, ExplodedDrawing, FlowPressure, Document };
        Kind kind;
        std::string label;
        // The file URL (drawings) or the document's address.
        std::optional<std::string> target;
        std::shared_ptr<platform::ui::Button> button;
    };

    ProductDetail(double width, model::base::TextTable translations, platform::Value record,
                  std::vector<TpiDocument> documents = {},
                  std::optional<std::vector<platform::Value>> spareParts = std::nullopt,
                  platform::Value configuration = platform::Value::object());
    ~ProductDetail() override;

    // The scheme and host the technical documents come from; the build
    // setting unless replaced.
    static const std::string& tpiBaseUrl();
    static void setTpiBaseUrl(std::string base);
    // The address of a document file, or none for an id that is empty or
    // holds anything but letters, digits, "-", "_" and ".".
    static std::optional<std::string> tpiAddress(const std::string& file);
    // The zoom popup's title: the heading's plain text (tags stripped,
    // entities decoded), each line break as " - ".
    static std::string zoomTitle(const std::string& headingHtml);
    // The record's id as a notepad key: a finite number, else none.
    static std::optional<double> notepadId(const platform::Value& record);

    // Where popups go; unset, the app's screen root.
    static void setPopupSink(std::function<void(std::shared_ptr<screen::popup::PopupBase>)> sink);

    const std::shared_ptr<platform::ui::Label>& headline() const { return _headline; }
    const std::shared_ptr<platform::ui::Label>& description() const { return _description; }
    const std::shared_ptr<platform::ui::Label>& metaLabel() const { return _metaLabel; }
    const std::shared_ptr<platform::ui::Label>& hintLabel() const { return _hintLabel; }
    const std::shared_ptr<platform::ui::Label>& priceLabel() const { return _priceLabel; }
    const std::shared_ptr<platform::ui::Label>& suffixLabel() const { return _suffixLabel; }
    const std::shared_ptr<platform::display::Quad>& separator() const { return _separator; }
    const std::shared_ptr<platform::ui::Button>& notepadButton() const { return _notepadButton; }
    const std::shared_ptr<platform::ui::Button>& zoomButton() const { return _zoomButton; }
    const std::shared_ptr<platform::ui::Label>& downloadsHeadline() const { return _downloadsHeadline; }
    const std::vector<Download>& downloads() const { return _downloads; }
    const std::shared_ptr<platform::display::Quad>& spacer() const { return _spacer; }
    const ProductPicture& picture() const { return _picture; }
    // The file URL of the picture shown, or none.
    const std::optional<std::string>& pictureUrl() const { return _pictureUrl; }
    const std::string& headingText() const { return _headingText; }

    void dispose() override;

protected:
    void onAddedToStage() override;

private:
    void _initialize();
    double buildMetaPanel(double x, double y, double width);
    void buildDownloads(double start);
    void openZoom();
    void toggleNotepad();
    void updateNotepadLabel();
    std::string text(const std::string& key) const;
    // A usable file column inside the build directory, as a file URL.
    std::optional<std::string> fileOf(const char* column) const;
    static void push(std::shared_ptr<screen::popup::PopupBase> popup);

    double _width;
    model::base::TextTable _translations;
    platform::Value _record;
    std::vector<TpiDocument> _documents;
    std::optional<std::vector<platform::Value>> _spareParts;
    platform::Value _configuration;
    double _s = 1;
    bool _built = false;
    std::string _headingText;
    std::optional<std::string> _pictureUrl;
    std::optional<double> _notepadId;

    std::shared_ptr<platform::ui::Label> _headline;
    std::shared_ptr<platform::ui::Label> _description;
    std::shared_ptr<platform::ui::Label> _metaLabel;
    std::shared_ptr<platform::ui::Label> _hintLabel;
    std::shared_ptr<platform::ui::Label> _priceLabel;
    std::shared_ptr<platform::ui::Label> _suffixLabel;
    std::shared_ptr<platform::display::Quad> _separator;
    std::shared_ptr<platform::ui::Button> _notepadButton;
    std::shared_ptr<platform::ui::Button> _zoomButton;
    std::shared_ptr<platform::ui::Label> _downloadsHeadline;
    std::shared_ptr<platform::display::Quad> _spacer;
    std::vector<Download> _downloads;
    ProductPicture _picture;
    std::shared_ptr<platform::display::TapGesture> _pictureTap;
};

} // namespace screen::component::productsearch
