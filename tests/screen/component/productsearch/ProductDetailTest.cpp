/*
 * Shows product detail views made from one record each and checks which parts appear: headline,
 * price or hint, picture with zoom, downloads and the notepad button. The record starts out with
 * no pictures and no price, and a test overrides the fields it is about. Popups that a button
 * would open are caught by a sink that the fixture installs, so tests can inspect them without a
 * screen. Views are disposed at the end of each case, and settings that are static or shared have
 * to be put in place before a view is made.
 */
#include "screen/component/productsearch/ProductDetail.h"

#include "app/Notepad.h"
#include "application/utils/BitmapLoader.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "screen/popup/ImagePopup.h"
#include "screen/popup/PdfOnlinePopup.h"
#include "screen/popup/SparePartExpDrawingPopup.h"
#include "kol/BuildSettings.h"

#include "ProductViewFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Value;
using screen::component::productsearch::ProductDetail;
using Kind = ProductDetail::Download::Kind;

// The texts carry no trailing space, while hints, labels and popup titles are expected with one,
// as in "Merken ". That space is added by the view.
model::base::TextTable texts()
{
    model::base::TextTable t;
    // The table starts out empty like an optional, so it has to be created before a text can be
    // set through it.
    t.emplace();
    for (const auto& [k, v] : std::vector<std::pair<std::string, std::string>>{
             {"product-detail-color", "Farbe:"},
             {"product-detail-ref-no", "Art.-Nr.:"},
             {"product-discontinued", "Ausgelaufen"},
             {"product-historic", "Historisch"},
             {"product-detail-notepad-add", "Merken"},
             {"product-detail-notepad-remove", "Entfernen"},
             {"product-detail-download-headline", "Downloads"},
             {"product-detail-download-dimdrawing", "Maßzeichnung"},
             {"product-detail-download-expdrawing-sparepart", "Ersatzteile"},
             {"product-detail-download-pq", "Durchfluss"}}) {
        t->set(k, v);
    }
    return t;
}

// A complete record in which "-" means no file and the price fields are empty or zero. Fields in
// extra replace those of the same name or are added. They can not remove one, so a test for an
// absent field erases it afterwards.
Value product(Value extra = Value::object())
{
    Value record{{"id", 7},           {"productline_text", "Aquano"}, {"text_short", "Waschtischbatterie"},
                 {"article", "10000400"}, {"color_code", "001"},     {"color_name", "chrom"},
                 {"text_long", "Lang"},   {"item_historical", "no"}, {"price_a", 0},
                 {"price_app", ""},       {"price_app_suffix", ""},  {"image_color", "-"},
                 {"image_grey", "-"},     {"image_linedrawing", "-"}, {"image_dimdrawing", "-"},
                 {"image_expdrawing", "-"}, {"pq", "-"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) record[it.key()] = it.value();
    return record;
}

class ProductDetailTest : public productsearchtest::ProductViewFixture {
protected:
    // Holds the popups alive after the button press, in the order they were opened. A test that
    // expects one popup relies on no earlier press in the same test.
    std::vector<std::shared_ptr<screen::popup::PopupBase>> pushed;

    void SetUp() override
    {
        ProductViewFixture::SetUp();
        // The default market. A test that needs another sets it before it makes the view.
        kol->build()->market = "de";
        // The sink is static and captures this fixture, so TearDown() has to replace it before the
        // fixture is gone.
        ProductDetail::setPopupSink([this](std::shared_ptr<screen::popup::PopupBase> p) { pushed.push_back(std::move(p)); });
    }
    void TearDown() override
    {
        ProductDetail::setPopupSink({});
        ProductViewFixture::TearDown();
    }

    // Builds the view and shows it through the fixture. Leaving out the parts means there is no
    // part list at all, which is not the same as an empty one. The last flag becomes the option
    // that allows the spare-part table.
    std::shared_ptr<ProductDetail> detail(Value record, std::vector<ProductDetail::TpiDocument> docs = {},
                                          std::optional<std::vector<Value>> parts = std::nullopt, bool spareTable = false)
    {
        return show(std::make_shared<ProductDetail>(704, texts(), std::move(record), std::move(docs), std::move(parts),
                                                    Value{{"enable-expdrawing-spareparts", spareTable}}));
    }

    // Keeps the order of the buttons, so comparing the result checks order as well as choice.
    static std::vector<Kind> kinds(const ProductDetail& d)
    {
        std::vector<Kind> k;
        for (const auto& download : d.downloads()) k.push_back(download.kind);
        return k;
    }
};

TEST_F(ProductDetailTest, HeadlineAndMetaLabel)
{
    struct Case {
        Value extra;
        std::string headline;
        std::string meta;
    };
    // Empty fields drop out with their line break or label: without productline, short text and
    // colour name, the article line remains alone. A missing colour code leaves "10000400 " in the
    // headline, and the meta label has no trailing space in either form.
    const std::vector<Case> cases{
        {Value::object(), "Aquano\nWaschtischbatterie\n10000400 001 ", "<b>Farbe:</b> chrom<br><b>Art.-Nr.:</b> 10000400 001"},
        {{{"productline_text", ""}, {"text_short", ""}, {"color_name", ""}}, "10000400 001 ", "<b>Art.-Nr.:</b> 10000400 001"},
        {{{"color_code", ""}}, "Aquano\nWaschtischbatterie\n10000400 ", "<b>Farbe:</b> chrom<br><b>Art.-Nr.:</b> 10000400"},
    };
    for (const auto& c : cases) {
        auto d = detail(product(c.extra));
        EXPECT_EQ(d->headline()->text(), c.headline);
        EXPECT_TRUE(d->headline()->isHTML());
        EXPECT_TRUE(d->description()->isHTML());
        EXPECT_EQ(d->metaLabel()->text(), c.meta);
        d->dispose();
    }
}

TEST_F(ProductDetailTest, PriceRule)
{
    struct Case {
        const char* name;
        const char* market;
        Value extra;
        const char* hint;
        const char* price;
        const char* suffix;
    };
    // A historic product shows a hint and hides its price, even when "99,00 €" is set. In "de" a
    // price_a of 5 makes the hint "Ausgelaufen", while 0 gives "Historisch". A suffix needs a
    // price next to it and shows nothing alone.
    const std::vector<Case> cases{
        {"historic with a price", "at", {{"item_historical", "yes"}, {"price_app", "99,00 €"}}, "Historisch ", nullptr, nullptr},
        {"discontinued", "de", {{"item_historical", "yes"}, {"price_a", 5}}, "Ausgelaufen ", nullptr, nullptr},
        {"historic in de", "de", {{"item_historical", "yes"}, {"price_a", 0}}, "Historisch ", nullptr, nullptr},
        {"price", "de", {{"price_app", "99,00 €"}}, nullptr, "99,00 €", nullptr},
        {"price and suffix", "de", {{"price_app", "99,00 €"}, {"price_app_suffix", "UVP"}}, nullptr, "99,00 €", "UVP "},
        {"suffix alone", "de", {{"price_app_suffix", "UVP"}}, nullptr, nullptr, nullptr},
        {"no price column", "de", Value::object(), nullptr, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kol->build()->market = c.market;
        Value record = product(c.extra);
        // An absent column is a case of its own: product() supplies the field as an empty string,
        // so it has to be erased here.
        if (std::string(c.name) == "no price column") record.erase("price_app");
        auto d = detail(record);
        // The separator belongs to what stands below it, so it is there exactly when a hint or a
        // price is.
        EXPECT_EQ(bool(d->separator()), c.hint || c.price);
        // Stops on a mismatch, because the text is read through the pointer right after it. The
        // price and suffix checks below follow the same pattern.
        ASSERT_EQ(bool(d->hintLabel()), c.hint != nullptr);
        if (c.hint) EXPECT_EQ(d->hintLabel()->text(), c.hint);
        ASSERT_EQ(bool(d->priceLabel()), c.price != nullptr);
        if (c.price) {
            EXPECT_EQ(d->priceLabel()->text(), c.price);
            EXPECT_EQ(d->priceLabel()->y(), d->separator()->y() + d->separator()->height() + 5);
        }
        ASSERT_EQ(bool(d->suffixLabel()), c.suffix != nullptr);
        if (c.suffix) {
            EXPECT_EQ(d->suffixLabel()->text(), c.suffix);
            // The suffix may stand beside or below the price, but not above it.
            EXPECT_GE(d->suffixLabel()->y(), d->priceLabel()->y());
        }
        d->dispose();
    }
}

TEST_F(ProductDetailTest, PictureChoiceAndZoom)
{
    picture("pictures/line.png", 600, 400);
    // Both "-" and "_" count as no picture, so the choice passes over the colour and gray pictures
    // and falls to the line drawing.
    auto d = detail(product({{"image_color", "-"}, {"image_grey", "_"}, {"image_linedrawing", "pictures/line.png"},
                             {"text_short", "A &amp; B"}}));
    ASSERT_TRUE(d->pictureUrl());
    EXPECT_EQ(*d->pictureUrl(), url("pictures/line.png"));
    EXPECT_TRUE(d->picture().loader());
    // The picture loads in the background. The address is known before, but picture and zoom
    // button are checked only once the load is done.
    waitLoads();
    ASSERT_TRUE(d->picture().picture());
    EXPECT_FALSE(d->picture().isFallback());
    // The file is 600 wide, so it has to be scaled down to fit.
    EXPECT_LE(d->picture().picture()->width(), 300);
    ASSERT_TRUE(d->zoomButton());
    d->zoomButton()->trigger();
    ASSERT_EQ(pushed.size(), 1u);
    auto zoom = std::dynamic_pointer_cast<screen::popup::ImagePopup>(pushed[0]);
    ASSERT_TRUE(zoom);
    // The title comes from the headline: line breaks become " - ", the entity turns into a plain
    // "&" and the trailing space is cut.
    EXPECT_EQ(zoom->title, "Aquano - A & B - 10000400 001");
    d->dispose();

    // A carriage return with line feed, or either one alone, makes one separator. Tags are removed
    // and their text stays.
    EXPECT_EQ(ProductDetail::zoomTitle("Aquano\r\n<b>Bad</b> &amp; Küche\rWT\n1 2"), "Aquano - Bad & Küche - WT - 1 2");

    // A missing file and no usable value: the fallback, no zoom.
    for (const char* file : {"pictures/missing.png", "-"}) {
        auto f = detail(product({{"image_color", file}}));
        waitLoads();
        EXPECT_TRUE(f->picture().isFallback());
        EXPECT_FALSE(f->zoomButton());
        f->dispose();
    }
}

TEST_F(ProductDetailTest, WhichDownloadsShow)
{
    picture("drawings/dim.png", 10, 10);
    picture("drawings/exp.png", 10, 10);
    picture("drawings/pq.png", 10, 10);
    const std::vector<Value> parts{Value{{"position", "1"}, {"accessory", "L"}}};
    struct Case {
        const char* name;
        Value extra;
        std::vector<ProductDetail::TpiDocument> docs;
        std::optional<std::vector<Value>> parts;
        bool spareTable;
        std::vector<Kind> kinds;
    };
    // The exploded drawing needs the table option: a drawing and parts without it give nothing,
    // while the option with parts alone is enough. Documents follow the drawings, one button each.
    // An id with a slash, a question mark, a percent sign or nothing before ".pdf" is dropped on
    // its own, so "TPI-3.pdf" still gets its button.
    const std::vector<Case> cases{
        {"none", {{"image_dimdrawing", "-"}, {"pq", "_"}}, {}, std::nullopt, false, {}},
        {"all", {{"image_dimdrawing", "drawings/dim.png"}, {"image_expdrawing", "drawings/exp.png"}, {"pq", "drawings/pq.png"}},
         {{"Montage", "TPI-1.pdf"}, {"Blatt", "TPI_2.pdf"}}, std::nullopt, true,
         {Kind::DimensionDrawing, Kind::ExplodedDrawing, Kind::FlowPressure, Kind::Document, Kind::Document}},
        {"no spare-part table", {{"image_expdrawing", "drawings/exp.png"}}, {}, parts, false, {}},
        {"spare parts without a drawing", Value::object(), {}, parts, true, {Kind::ExplodedDrawing}},
        {"paths outside the build", {{"image_dimdrawing", "../../etc/passwd"}, {"pq", "/etc/hosts"}}, {}, std::nullopt, false, {}},
        {"document ids that change the address",
         Value::object(),
         {{"a", "TPI/../x.pdf"}, {"b", "x?y.pdf"}, {"c", "%2e.pdf"}, {"d", ".pdf"}, {"e", "TPI-3.pdf"}},
         std::nullopt, false, {Kind::Document}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto d = detail(product(c.extra), c.docs, c.parts, c.spareTable);
        EXPECT_EQ(kinds(*d), c.kinds);
        // The headline appears only if at least one download follows it.
        EXPECT_EQ(bool(d->downloadsHeadline()), !c.kinds.empty());
        if (c.kinds.empty()) {
            // Without downloads the spacer still has to lie below the rest of the content, not at
            // the top.
            EXPECT_GT(d->spacer()->y(), 0);
        } else {
            const auto& last = d->downloads().back().button;
            // The end of the view is 10 below the last button, rounded to a whole position.
            EXPECT_EQ(d->spacer()->y(), std::round(last->y() + last->height() + 10));
        }
        d->dispose();
    }
    // The base address is static and would carry over into later tests, so the built-in one is
    // restored before this test ends.
    ProductDetail::setTpiBaseUrl("https://docs.example");
    auto d = detail(product(), {{"Montage", "TPI-1.pdf"}});
    ASSERT_EQ(d->downloads().size(), 1u);
    // The document's address is the base, a fixed path and the id, joined without changing the id.
    EXPECT_EQ(*d->downloads()[0].target, "https://docs.example/lib/1/tpi/TPI-1.pdf");
    EXPECT_EQ(d->downloads()[0].label, "Montage ");
    d->downloads()[0].button->trigger();
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<screen::popup::PdfOnlinePopup>(pushed[0]));
    ProductDetail::setTpiBaseUrl(kol::build::TPI_BASE_URL);
    d->dispose();
}

TEST_F(ProductDetailTest, ExplodedDrawingButtonOpensTheSparePartPopup)
{
    picture("drawings/exp.png", 10, 10);
    const std::vector<Value> parts{Value{{"position", "1"}, {"accessory", "L"}}};
    auto d = detail(product({{"image_expdrawing", "drawings/exp.png"}}), {}, parts, true);
    // Stops here if the button is missing, because the next line uses the first download.
    ASSERT_EQ(kinds(*d), std::vector<Kind>{Kind::ExplodedDrawing});
    d->downloads()[0].button->trigger();
    ASSERT_EQ(pushed.size(), 1u);
    auto popup = std::dynamic_pointer_cast<screen::popup::SparePartExpDrawingPopup>(pushed[0]);
    ASSERT_TRUE(popup);
    // The popup gets the resolved address of the drawing, not the path as it stands in the record.
    EXPECT_EQ(popup->expDrawing, url("drawings/exp.png"));
    ASSERT_TRUE(popup->spareParts);
    EXPECT_EQ(popup->spareParts->size(), 1u);
    EXPECT_EQ(popup->title, "Ersatzteile ");
    // The text table is handed on to the popup, which is checked by one key from texts().
    EXPECT_TRUE(popup->translations && popup->translations->contains("product-detail-color"));
    d->dispose();
}

TEST_F(ProductDetailTest, NotepadButton)
{
    auto none = detail(product());
    EXPECT_FALSE(none->notepadButton()); // no notepad entry in the navigation
    // Measured without the button, to show below that the button moves the end of the view down.
    const double spacerWithout = none->spacer()->y();
    none->dispose();

    auto notepad = std::make_shared<app::Notepad>();
    // Has to be in place before the view is made, since the choice whether to show a button is
    // made then.
    kol->setNotepad(notepad);
    auto d = detail(product());
    ASSERT_TRUE(d->notepadButton());
    EXPECT_EQ(d->notepadButton()->label(), "Merken ");
    EXPECT_GT(d->spacer()->y(), spacerWithout);
    // The button is a switch: the first press adds product 7 and offers removal, the second
    // removes it and offers adding again.
    d->notepadButton()->trigger();
    EXPECT_TRUE(notepad->hasProduct(7));
    EXPECT_EQ(d->notepadButton()->label(), "Entfernen ");
    d->notepadButton()->trigger();
    EXPECT_FALSE(notepad->hasProduct(7));
    EXPECT_EQ(notepad->getProductCount(), 0u);
    EXPECT_EQ(d->notepadButton()->label(), "Merken ");
    d->dispose();

    // An id that is no finite number gets no button.
    for (const Value& id : {Value("abc"), Value(nullptr), Value("7x")}) {
        auto bad = detail(product({{"id", id}}));
        EXPECT_FALSE(bad->notepadButton()) << id.dump();
        bad->dispose();
    }
    EXPECT_EQ(ProductDetail::notepadId(Value{{"id", "12"}}), 12);
}

TEST_F(ProductDetailTest, DisposedWhileThePictureLoads)
{
    picture("pictures/line.png", 600, 400);
    auto d = detail(product({{"image_color", "pictures/line.png"}}));
    EXPECT_TRUE(d->picture().isLoading());
    // Disposing cancels the load, so none is pending right after it.
    d->dispose();
    EXPECT_EQ(application::utils::BitmapLoader::pendingCount(), 0u);
    // The condition never holds, so this pumps for the full time and gives a late load result the
    // chance to arrive. It must not add a zoom button to the disposed view.
    testsupport::pumpUntil([] { return false; }, 100);
    EXPECT_FALSE(d->zoomButton());
}

} // namespace
