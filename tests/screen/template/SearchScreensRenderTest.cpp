// Headless pictures of the product search and the FAQ in the screen
// navigator at 1024 x 768: the tile grid, a product list, a detail with its
// downloads, the spare-part popup and the FAQ with an open entry.

#include "screen/navigator/NavigatorFixture.h"

#include "platform/display/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/TextInput.h"
#include "screen/component/navigation/NavigationEntry.h"
#include "screen/theme/VelmoThemePickerList.h"
#include "screen/component/faq/FaqEntry.h"
#include "screen/component/faq/FaqEntryList.h"
#include "screen/component/faq/FaqSearchFilter.h"
#include "screen/component/productsearch/ProductDetail.h"
#include "screen/component/productsearch/ProductSearchMatrixFilter.h"
#include "screen/component/productsearch/ProductSearchResult.h"
#include "screen/component/productsearch/ProductTeaser.h"
#include "screen/component/productsearch/ProductTile.h"
#include "screen/navigator/ContextMenu.h"
#include "screen/navigator/HorizontalScreenNavigator.h"
#include "screen/popup/SparePartExpDrawingPopup.h"
#include "screen/template/TemplateFaq.h"
#include "screen/template/TemplateProductSearch.h"
#include "support/screen/FindViews.h"

#include "../component/faq/FaqFixture.h"
#include "../component/productsearch/ProductSearchFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include <cstdlib>
#include <functional>

using namespace shelltest;
using platform::Value;

namespace {

// Resolves a picture's file name against the directory in KOL_TEST_PNG_DIR. An unset or empty
// variable falls back to the directory of the test program.
QString pngOut(const QString& name)
{
    const char* dir = std::getenv("KOL_TEST_PNG_DIR");
    return QDir(dir && *dir ? QString::fromLocal8Bit(dir) : QCoreApplication::applicationDirPath()).filePath(name);
}

template <class T>
std::vector<std::shared_ptr<T>> find(platform::display::DisplayObject& root)
{
    return testsupport::screen::findViews<T>(root);
}

// Sets up a shell whose navigation holds two real templates, the product search as the start page
// and the FAQ as a second entry, each with its own test database. The tests walk through the
// screens and write a picture at each stop. The pictures are not compared with anything: the
// assertions cover the state of the views and that each file could be written.
class SearchScreensRenderTest : public NavigatorFixture {
protected:
    void SetUp() override
    {
        NavigatorFixture::SetUp();
        // Puts the saved constructors back for the two templates under test and leaves the other
        // rows as the base fixture set them. Rows and saved rows are matched by index, so this
        // needs the table in the order in which it was saved.
        auto& rows = screen::tmpl::TemplateFactory::table();
        for (std::size_t n = 0; n < rows.size(); ++n)
            if (rows[n].name == "ModelTemplateProductSearch" || rows[n].name == "ModelTemplateFaq") rows[n].construct = savedRows[n];
        // The databases are written to the paths that the two templates name in their database
        // parameters. A path changed here has to be changed in the XML below as well.
        productsearchtest::buildDatabase(buildPath("application/data/search-products.sqlite"));
        faqtest::buildDatabase(buildPath("application/data/search-faq.sqlite"));
        // Simple one-colour pictures under the build path, for the product images and the exploded
        // drawing. They have to exist before the shell starts to show the results.
        for (const char* p : {"img/p1.png", "img/p2-grey.png", "img/p4-line.png", "img/p7-line.png", "drawings/exp.png"})
            writePicture(buildPath(p), 240, 240, 0xFF8FA9C4);
        writePicture(buildPath("application/images/sd/search/teaser.png"), 800, 600, 0xFFD9E2EC);
        // The template names the database and its tables and carries the texts of the search, the
        // result list and the detail with its downloads.
        writeText(buildPath("application/templates/search.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><application file=\"template\"><template type=\"product-search\">"
                  "<parameters><param type=\"database\">application/data/search-products.sqlite</param>"
                  "<param type=\"table-products\">products</param><param type=\"table-matrix\">matrix</param>"
                  "<param type=\"table-translations\">translations</param><param type=\"table-tpi-relation\">tpi</param>"
                  "<param type=\"table-spare-parts\">spare_parts</param></parameters>"
                  "<translations><text type=\"headline\">Produktsuche</text><text type=\"input-search\">Suchbegriff</text>"
                  "<text type=\"advanced-headline\">Erweiterte Suche</text>"
                  "<text type=\"choose-productgroup-picker-default\">Bereich wählen</text>"
                  "<text type=\"choose-productprogram-picker-default\">Programm wählen</text>"
                  "<text type=\"button-submit\">Suchen</text>"
                  "<text type=\"result-list-products-count\">Produkte</text>"
                  "<text type=\"result-list-show-details-button\">Details</text>"
                  "<text type=\"product-historic\">Historisches Produkt</text>"
                  "<text type=\"product-discontinued\">Auslaufartikel</text>"
                  "<text type=\"product-detail-color\">Farbe:</text><text type=\"product-detail-ref-no\">Art.-Nr.:</text>"
                  "<text type=\"product-detail-download-headline\">Downloads</text>"
                  "<text type=\"product-detail-download-expdrawing-sparepart\">Explosionszeichnung und Ersatzteile</text>"
                  "<text type=\"product-detail-tpi\">Technische Produktinformation</text>"
                  "</translations></template></application>");
        // The FAQ template has the same shape, but needs only the database as a parameter; its
        // texts cover both pickers, the teasers and the empty result.
        writeText(buildPath("application/templates/questions.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><application file=\"template\"><template type=\"faq\">"
                  "<parameters><param type=\"database\">application/data/search-faq.sqlite</param></parameters>"
                  "<translations><text type=\"headline\">Häufige Fragen</text><text type=\"input-search\">Frage suchen</text>"
                  "<text type=\"category\">Kategorie</text><text type=\"input-default-category\">Kategorie wählen</text>"
                  "<text type=\"subcategory\">Unterkategorie</text>"
                  "<text type=\"input-default-subcategory\">Alle Unterkategorien</text>"
                  "<text type=\"button-submit\">Suchen</text>"
                  "<text type=\"teaser-category-headline\">Suche nach Kategorie</text>"
                  "<text type=\"teaser-category-copy\">Wählen Sie eine Kategorie, um passende Fragen zu sehen.</text>"
                  "<text type=\"teaser-subcategory-headline\">Suche eingrenzen</text>"
                  "<text type=\"teaser-subcategory-copy\">Wählen Sie eine Unterkategorie.</text>"
                  "<text type=\"error-result-empty\">Keine Einträge gefunden</text>"
                  "</translations></template></application>");
        // The item with start="true" opens by itself, so the product search is on the navigator's
        // stack when a test begins. The FAQ has to be reached through the entry "collection". Both
        // template files must be written before this call.
        useNavigationOf(testsupport::catalogue::navigationItem("home", "search.xml", "start=\"true\"") +
                        testsupport::catalogue::navigationItem("collection", "questions.xml"));
        frames(1200);
    }

    // Runs frames first, so that transitions begun by the last step are over in the picture. The
    // assertion returns only from this helper: a failed write marks the test as failed, but its
    // later steps still run.
    void shoot(const char* name)
    {
        frames(700);
        ASSERT_TRUE(platform::display::writeStagePng(stage(), pngOut(name)));
    }

    // The template sits right below the bar, as high as the content less the bar.
    void expectUnderTheBar(const screen::tmpl::TemplateBase& t)
    {
        // The bar's height is taken from the menu and not fixed here. With a content height of 708
        // and a bar of 48, for instance, the template would start at 48 and be 660 high.
        const double bar = nav->contextMenu()->menuHeight();
        EXPECT_EQ(t.y(), bar);
        EXPECT_EQ(t.screenHeight(), nav->contentHeight() - bar);
        EXPECT_TRUE(nav->contextMenu()->visible());
    }
};

} // namespace

TEST_F(SearchScreensRenderTest, ProductSearchScreens)
{
    ASSERT_FALSE(nav->stack().empty());
    // The template on top of the stack is the one on show. The cast gives null when another kind
    // of template opened, which the assertion below catches before it is used.
    auto search = std::dynamic_pointer_cast<screen::tmpl::TemplateProductSearch>(nav->stack().back());
    ASSERT_TRUE(search);
    expectUnderTheBar(*search);
    // Sets the filter directly instead of working the pickers. With these values the test database
    // yields exactly two tiles.
    search->filter()->setFilter(1, 3, nullptr, true);
    auto tiles = find<screen::component::productsearch::ProductTile>(*search->result());
    ASSERT_EQ(tiles.size(), 2u);
    // Bitmaps load in the background, and without this wait the picture could show empty tiles.
    // The result is not checked, so if the wait runs out the picture is taken all the same.
    testsupport::pumpUntil([] { return application::utils::BitmapLoader::pendingCount() == 0; });
    shoot("product-search-tiles.png");

    // The event is sent to the tile itself, so this step does not depend on where the tile lies or
    // on touch handling.
    tiles[0]->dispatchEventWith(screen::component::productsearch::ProductTile::EVENT_TRIGGERED);
    testsupport::pumpUntil([] { return application::utils::BitmapLoader::pendingCount() == 0; });
    shoot("product-search-list.png");
    // There is now a level to return to, from the product list to the tiles.
    EXPECT_TRUE(search->result()->backButton()->visible());

    // The result view keeps its steps as numbered screens: the product list is looked up in screen
    // 3, and the detail further down in screen 5. Searching only within one screen keeps views of
    // the other steps out of the count.
    auto rows = find<screen::component::productsearch::ProductTeaser>(*search->result()->screenAt(3));
    ASSERT_FALSE(rows.empty());
    rows[0]->dispatchEventWith(screen::component::productsearch::ProductTeaser::EVENT_TRIGGERED);
    testsupport::pumpUntil([] { return application::utils::BitmapLoader::pendingCount() == 0; });
    auto details = find<screen::component::productsearch::ProductDetail>(*search->result()->screenAt(5));
    ASSERT_EQ(details.size(), 1u);
    EXPECT_GE(details[0]->downloads().size(), 2u);
    shoot("product-search-detail.png");

    for (const auto& d : details[0]->downloads()) {
        // Only the exploded drawing opens the popup wanted here, so the other downloads are not
        // triggered. If the product had no such drawing, the check for an open popup after the
        // loop would fail.
        if (d.kind != screen::component::productsearch::ProductDetail::Download::Kind::ExplodedDrawing) continue;
        d.button->trigger();
    }
    ASSERT_FALSE(root().popups().empty());
    auto popup = std::dynamic_pointer_cast<screen::popup::SparePartExpDrawingPopup>(root().popups().back());
    ASSERT_TRUE(popup);
    // Lets the popup fade in before waiting for its drawing.
    frames(400);
    // Waits only for the end of loading. A drawing that failed to load also leaves this state, so
    // the picture has to show which of the two happened.
    testsupport::pumpUntil([&] { return popup->drawingState() != screen::popup::SparePartExpDrawingPopup::DrawingState::Loading; });
    shoot("product-search-spare-parts.png");
    // The popup has to be gone before the next picture, or it would cover the filter panel.
    popup->close(true);
    frames(400);

    // The matrix filter panel with its pickers and options.
    search->filter()->setFilter(1, 1, Value{{"colour", {"chrome"}}}, false);
    // Bitmaps are not waited for this time, because the subject is the filter panel and not the
    // results.
    shoot("product-search-matrix-filter.png");
}

TEST_F(SearchScreensRenderTest, FaqWithAnOpenEntry)
{
    // Goes through the real navigation entry, unlike the steps in the product search, so the
    // change of template is part of this test.
    tapOn(*nav->entry("collection"));
    // The stack is read only after the change of screen has run; before that, its last element
    // could still be the product search.
    frames(1500);
    auto faq = std::dynamic_pointer_cast<screen::tmpl::TemplateFaq>(nav->stack().back());
    ASSERT_TRUE(faq);
    expectUnderTheBar(*faq);
    faq->panel()->categoryPicker()->setSelectedIndex(1); // Armaturen
    // Time for the entry list to fill after the choice of category, since the entries are read
    // right afterwards.
    frames(700);
    auto entries = faq->entryList()->entries();
    // At least two entries, so that the picture shows the open one together with a closed one.
    ASSERT_GE(entries.size(), 2u);
    // The entry unfolds during the frames that shoot() runs, so the picture shows it open without
    // a wait of its own.
    entries[0]->button()->trigger();
    shoot("faq-open-entry.png");
}
