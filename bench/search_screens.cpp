// The UI thread's time of the product search's and the FAQ's screens over
// the generated demo databases, pictures not counted (the picture columns are
// emptied, so every view shows the fallback at once), raster engine at
// 1024 x 768:
//
// - a filter search to its screen's slide start (the result area's search:
//   the query, about 200 tiles built and laid out, the slide scheduled), over
//   the 50,000-product database with its products dealt into 200 lines;
// - a tile tap to the line list (the query, 20 rows and the show-all block);
// - a row tap to the detail view (the detail queries and the view built);
// - an FAQ search of two words over the demo FAQ database, through the
//   template (the statement, the entries built and laid out);
// - the frame time while the tile screen scrolls (the stage drawn in full).
//
//   bench_search_screens [runs]

#include "app/KolApp.h"
#include "application/core/Preferences.h"
#include "application/core/Version.h"
#include "application/device/Device.h"
#include "demo-db/DemoFixtures.h"
#include "demo-db/FaqDatabase.h"
#include "demo-db/ProductDatabase.h"
#include "model/base/ModelParameter.h"
#include "model/template/ModelTemplateProductSearch.h"
#include "model/template/faq/ModelTemplateFaq.h"
#include "platform/core/ManualClock.h"
#include "platform/core/Value.h"
#include "platform/display/GestureManager.h"
#include "platform/display/Renderer.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/file/FilePath.h"
#include "platform/runtime/DesktopRuntime.h"
#include "platform/sql/Connection.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/TextInput.h"
#include "screen/component/faq/FaqSearchFilter.h"
#include "screen/component/productsearch/ProductSearchResult.h"
#include "screen/component/productsearch/ProductTeaser.h"
#include "screen/component/productsearch/ProductTile.h"
#include "screen/navigator/ContextMenu.h"
#include "screen/template/TemplateFaq.h"
#include "screen/template/TemplateProductSearch.h"
#include "screen/theme/ThemeFonts.h"
#include "screen/theme/VelmoTheme.h"
#include "support/screen/FindViews.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::Value;
using screen::component::productsearch::ProductSearchResult;
using screen::component::productsearch::ProductTeaser;
using screen::component::productsearch::ProductTile;

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double timed(const std::function<void()>& step)
{
    QElapsedTimer timer;
    timer.start();
    step();
    return double(timer.nsecsElapsed()) / 1e6;
}

void pump(platform::ManualClock& clock, int ms)
{
    for (int t = 0; t < ms; t += 16) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        clock.advance(16);
    }
}

template <class T>
std::vector<std::shared_ptr<T>> find(platform::display::DisplayObject& root)
{
    return testsupport::screen::findViews<T>(root);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication qt(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    platform::ManualClock clock;
    QTemporaryDir dir;
    platform::DesktopRuntime::Options options;
    options.storageDirectory = dir.path().toStdString();
    options.installDirectory = QCoreApplication::applicationDirPath().toStdString();
    platform::DesktopRuntime runtime(options);
    screen::theme::registerThemeFonts();

    const Value runConfig{{"device", {{"family", "desktop"}, {"type", "tablet"}}}};
    application::device::Device device(runConfig, runtime);
    application::core::Preferences preferences(runConfig, device);
    auto kol = std::make_shared<app::KolApp>(device, preferences, application::core::Version("1.0.0"));

    // The product database, its products dealt into 200 lines, so that the
    // sector's filter shows about 200 tiles.
    const std::string products = platform::file::resolve(kol->directoryBuild(), "products.sqlite");
    demodb::writeProductDatabase(demodb::DemoFixtures::load(std::string(KOL_DEMO_SOURCE_DIR) + "/products"), {50000, 7},
                                 products);
    {
        platform::sql::Connection c;
        c.openReadWrite(products);
        // Pictures are not counted: every view shows the fallback at once.
        c.execute("UPDATE products SET A407 = 'L' || (id % 200), image_color = '', image_grey = '', "
                  "image_linedrawing = '';");
    }
    const std::string faqFile = platform::file::resolve(kol->directoryBuild(), "faq.sqlite");
    demodb::writeFaqDatabase(demodb::readFaqFixture(std::string(KOL_DEMO_SOURCE_DIR) + "/faq/faq.json"), faqFile);

    auto gestures = std::make_shared<platform::display::GestureManager>();
    auto stage = std::make_shared<platform::display::Stage>(1024, 768);
    auto root = std::make_shared<platform::display::Sprite>();
    stage->setRoot(root);
    auto theme = screen::theme::VelmoTheme::create(*stage);
    for (int i = 0; i < 500 && !theme->isInitialized(); ++i) pump(clock, 16);
    auto bar = std::make_shared<screen::navigator::ContextMenu>("bench-bar", QRectF(0, 0, 1024, 40));
    bar->autoLayout = false;
    root->addChild(bar);

    auto model = std::make_shared<model::tmpl::ModelTemplateProductSearch>();
    model->parameters = std::make_shared<model::base::ModelParameterCollection>();
    for (const auto& [type, value] : std::vector<std::pair<std::string, std::string>>{
             {"database", "products.sqlite"},
             {"table-products", demodb::tables::PRODUCTS},
             {"table-matrix", demodb::tables::MATRIX},
             {"table-translations", demodb::tables::TRANSLATIONS},
             {"table-tpi-relation", demodb::tables::TPI_RELATION},
             {"table-spare-parts", demodb::tables::SPARE_PARTS}}) {
        model->parameters->addParam(std::make_shared<model::base::ModelParameter>(type, value));
    }
    model->translations.emplace();

    std::vector<double> filter, filterQuery, line, detail, faqSearch, frames;
    std::size_t tiles = 0;
    for (int run = 0; run < runs; ++run) {
        auto search = std::make_shared<screen::tmpl::TemplateProductSearch>(model, 1024, 728, 1);
        search->contextMenu = bar;
        search->setY(40);
        root->addChild(search);
        pump(clock, 100);
        auto& result = *search->result();
        filterQuery.push_back(timed([&] {
            ProductSearchResult(model, products)._searchFilter(1, 3, nullptr);
        }));
        filter.push_back(timed([&] {
            result.search(ProductSearchResult::SEARCH_TYPE_FILTER, Value{{"sector", 1}, {"program", 3}, {"options", nullptr}});
        }));
        pump(clock, 700);
        // Frames while the tile screen scrolls.
        auto screen = result.screenAt(ProductSearchResult::SCREEN_LINES);
        auto tileViews = find<ProductTile>(*screen);
        tiles = tileViews.size();
        for (int f = 0; f < 60; ++f) {
            screen->setVerticalScrollPosition(f * 37.0);
            frames.push_back(timed([&] {
                clock.advance(16);
                QImage picture = platform::display::renderStageToImage(*stage);
                (void)picture;
            }));
        }
        line.push_back(timed([&] { tileViews.at(0)->dispatchEventWith(ProductTile::EVENT_TRIGGERED); }));
        pump(clock, 700);
        auto rows = find<ProductTeaser>(*result.screenAt(ProductSearchResult::SCREEN_LIST));
        detail.push_back(timed([&] { rows.at(0)->dispatchEventWith(ProductTeaser::EVENT_TRIGGERED); }));
        pump(clock, 700);
        search->dispose();
        root->removeChild(search.get());

        auto faqModel = std::make_shared<model::tmpl::faq::ModelTemplateFaq>();
        faqModel->parameters = std::make_shared<model::base::ModelParameterCollection>();
        faqModel->parameters->addParam(std::make_shared<model::base::ModelParameter>(
            "database", model::base::ModelParameter::Value{platform::file::toUrl(faqFile)}));
        faqModel->translations.emplace();
        auto faq = std::make_shared<screen::tmpl::TemplateFaq>(faqModel, 1024, 728, 1);
        faq->contextMenu = bar;
        root->addChild(faq);
        pump(clock, 100);
        faq->panel()->input()->setText("armatur reinigen");
        faqSearch.push_back(timed([&] { faq->panel()->input()->dispatchEventWith(platform::ui::TextInput::EVENT_ENTER); }));
        pump(clock, 700);
        faq->dispose();
        root->removeChild(faq.get());
    }
    std::printf("%zu tiles; medians of %d runs, ms\n", tiles, runs);
    std::printf("%-40s %8.2f\n", "filter search to the slide start", median(filter));
    std::printf("%-40s %8.2f\n", "  of which the query alone", median(filterQuery));
    std::printf("%-40s %8.2f\n", "tile tap to the line list", median(line));
    std::printf("%-40s %8.2f\n", "row tap to the detail view", median(detail));
    std::printf("%-40s %8.2f\n", "FAQ search of two words", median(faqSearch));
    std::printf("%-40s %8.2f (longest %.2f)\n", "frame while the tiles scroll", median(frames),
                *std::max_element(frames.begin(), frames.end()));
    bar->dispose();
    gestures->dispose();
    theme->dispose();
    kol->dispose();
    return 0;
}
