// What a tap on the screen navigator costs beyond its fixed 0.5 s fades:
//
// - BM_IntentToFadeIn: from a "template" intent on an empty stack to the new
//   template's fade-in being scheduled (the file read and parsed, the
//   template made and placed, the bar's buttons made), over a template file
//   of 40 content blocks and one without blocks, with a template class of
//   the benchmark's own in the factory's rows;
// - BM_SwapFrame: one display frame during a swap's cross-fade between two
//   entries' templates, each with four context buttons, with both bars on
//   the stage: the animation step and the whole stage drawn by the raster
//   engine, at 1024 x 768 and 2048 x 1536.
//
// The screen root is booted headless on the manual clock over the theme's
// pictures the build drew next to this program, with a catalogue of the
// benchmark's own in a temporary folder.
#include "app/KolApp.h"
#include "bench/harness/Pump.h"
#include "bench/harness/ScreenBench.h"
#include "model/ModelParser.h"
#include "model/base/ModelIntent.h"
#include "model/resources/ModelNavigationItem.h"
#include "model/resources/ModelResources.h"
#include "model/template/ModelTemplateBase.h"
#include "platform/core/ManualClock.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Renderer.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"
#include "platform/file/FilePath.h"
#include "screen/Dispatcher.h"
#include "screen/Intent.h"
#include "screen/component/navigation/NavigationEntry.h"
#include "screen/navigator/ScreenNavigator.h"
#include "screen/template/TemplateBase.h"
#include "screen/template/TemplateFactory.h"
#include "support/screen/CatalogueXml.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using benchharness::pumpUntil;

using screen::navigator::ScreenNavigator;
using testsupport::catalogue::navigationItem;


// The parent folders are made first because an ofstream creates only the file itself. The stream
// is a temporary, so the file is flushed and closed when the statement ends and can be parsed as
// soon as this returns.
void writeText(const std::string& path, const std::string& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

QImage gradient(int w, int h, QColor a, QColor b)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    p.fillRect(image.rect(), g);
    return image;
}

void writePicture(const std::string& path, int w, int h, QColor a, QColor b)
{
    // QImage::save does not create folders, so they have to exist before it runs.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    gradient(w, h, a, b).save(QString::fromStdString(path), "PNG");
}

// A screen of content: a full-size picture and a grid of tiles over it.
class BenchTemplate : public screen::tmpl::TemplateBase {
public:
    using TemplateBase::TemplateBase;
    // Builds the content once. A call that comes while the width is still 0 leaves _drawn false,
    // so a later call with a real size still builds it; further calls then add nothing twice.
    void draw() override
    {
        if (_drawn || screenWidth() <= 0) return;
        _drawn = true;
        // Shared by all templates of this class, so the gradient is painted once and not with each
        // template made. A face that has been disposed in the meantime is replaced before use.
        static std::shared_ptr<platform::display::Texture> face;
        if (!face || face->isDisposed())
            face = platform::display::Texture::fromImage(gradient(512, 384, QColor(0xE8ECEF), QColor(0x9FB4C4)));
        auto picture = std::make_shared<platform::display::Image>(face);
        picture->setWidth(screenWidth());
        picture->setHeight(screenHeight());
        addChild(picture);
        // Six columns across the screen: at a width of 1024 a column is about 170.7 wide and its
        // quad about 154.7 by 102.4, which leaves 16 between neighbours.
        const double tile = screenWidth() / 6;
        for (int n = 0; n < 12; ++n) {
            // Each step adds 3 to every colour channel. The last quad, n = 11, adds 0x21 and ends
            // at 0x4E7FA7, so no channel carries over into the next.
            auto q = std::make_shared<platform::display::Quad>(tile - 16, tile * 0.6, 0x2D5E86 + n * 0x030303);
            // The remainder picks the column and the integer division the row: n = 7 is column 1,
            // row 1, at about x = 178.7 and y = 250.7 for a width of 1024.
            q->setPosition((n % 6) * tile + 8, 80 + (n / 6) * tile);
            addChild(q);
        }
    }

private:
    bool _drawn = false;
};

// Strings together count blocks by going round the six kinds in order, so a longer file is a
// longer mix of the same blocks. A count of 0 gives an empty string.
std::string blocks(int count)
{
    static const char* kinds[] = {
        "<block type=\"head-image\"><meta><dimension height=\"420\"/></meta><text type=\"headline\">Kollektion</text>"
        "<text type=\"subline\">Klare Linien</text><image type=\"background\"><source definition=\"sd\">"
        "application/images/sd/head.png</source><source definition=\"hd\">application/images/hd/head.png</source>"
        "</image></block>",
        "<block type=\"headline\"><text type=\"headline\">Waschtische aus Mineralguss</text></block>",
        "<block type=\"copy\"><meta><dimension pl=\"48\" pr=\"48\"/></meta><text type=\"copy\"><![CDATA[Die "
        "Waschtische gibt es von <b>45 bis 120&nbsp;cm</b> Breite.<br/>Alle Modelle mit Glasur.]]></text></block>",
        "<block type=\"fond-head-subline-copy\"><text type=\"headline\">Ablagen</text><text type=\"subline\">Passend"
        "</text><text type=\"copy\">Glasablagen lassen sich werkzeuglos umsetzen.</text></block>",
        "<block type=\"separator-line\"/>",
        "<block type=\"gallery-slider-horizontal\"><gallery><item><text type=\"headline\">Modell 60</text>"
        "<image type=\"teaser\"><source definition=\"sd\">application/images/sd/g60.png</source>"
        "<source definition=\"hd\">application/images/hd/g60.png</source></image><intent linkage=\"default\" "
        "type=\"template\"><source>application/templates/plain.xml</source></intent></item><item>"
        "<text type=\"headline\">Modell 90</text></item></gallery></block>",
    };
    std::string out;
    // With 40 blocks the round runs six times and then four blocks more: the first four kinds
    // occur seven times, the separator and the gallery six times.
    for (int n = 0; n < count; ++n) out += kinds[n % (sizeof kinds / sizeof *kinds)];
    return out;
}

// Puts a whole template file together. Without blocks the container element is still there, only
// empty; without buttons the context element is left out altogether.
std::string templateFile(int blockCount, bool buttons)
{
    std::string context;
    if (buttons) {
        context = testsupport::catalogue::contextButtons("Merken", "normal.png", "hover.png");
        context = "<context>" + context + "</context>";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><application file=\"template\"><template type=\"content\">"
           "<content type=\"block-container\">" + blocks(blockCount) + "</content></template>" + context +
           "</application>";
}

// The screen root on a headless stage, with a navigator over the
// benchmark's catalogue, its first template shown.
struct Shell : benchharness::HeadlessRoot {
    std::shared_ptr<ScreenNavigator> nav;
    // The factory's own constructors in the order of its rows. close() puts them back by index, so
    // the rows must not be reordered in between.
    std::vector<screen::tmpl::TemplateFactory::Constructor> saved;

    // Boots the root, writes the catalogue, parses it and hands over the navigator, returning
    // false at the first step that fails. The factory's rows are already changed by then, so
    // callers run close() after a failure too.
    bool open(double width, double height)
    {
        // The table is reached by reference and outlives this shell. Each row gets the same
        // constructor, so whatever type a template file names, the template made is a
        // BenchTemplate and the cost of the real template classes stays out of the figures.
        for (auto& row : screen::tmpl::TemplateFactory::table()) {
            saved.push_back(row.construct);
            row.construct = [](const screen::tmpl::TemplateFactory::Model& m) {
                return std::make_shared<BenchTemplate>(m);
            };
        }
        // The benchmark hands its own navigator over: the start-up sequence
        // stands in as an empty container.
        Options options;
        options.startupSequence = false;
        options.splash = [] {
            return std::make_shared<platform::display::Image>(
                platform::display::Texture::fromImage(gradient(400, 300, Qt::darkCyan, Qt::darkBlue)));
        };
        // The catalogue's paths are resolved through KolApp::instance(), so it is written after
        // the root is open and before the parse that reads it.
        if (!HeadlessRoot::open(width, height, options)) return false;
        writeCatalogue();
        auto file = model::ModelParser::parseSource("application/data/resources.xml");
        // The cast gives null for a file of another kind, so a failed parse and a wrong file end
        // in the same check, as does a file without a navigation.
        auto resources = std::dynamic_pointer_cast<model::resources::ModelResources>(file);
        if (!resources || !resources->navigation) return false;
        nav = std::make_shared<ScreenNavigator>(*resources->navigation);
        root()._onStartup(nav);
        // Waits for all three: the bar laid out, a first template on the stack and its transition
        // over. A measurement that began earlier would have the start-up fade in its first frames.
        if (!pumpUntil([this] { return nav->contentHeight() > 0 && !nav->stack().empty() && !nav->inTransition(); }))
            return false;
        benchharness::clock().advance(600); // the splash has faded
        return true;
    }

    // Both helpers work from the running app's build directory: path() serves the writers here,
    // url() gives the file URL that an intent takes as its source.
    std::string path(const std::string& relative) const { return platform::file::resolve(app::KolApp::instance()->directoryBuild(), relative); }
    std::string url(const std::string& relative) const { return platform::file::toUrl(path(relative)); }

    void writeCatalogue()
    {
        // Set for the whole process, so that open() can name the resources file by its relative
        // path; close() takes it back.
        model::ModelParser::setBase(app::KolApp::instance()->directoryBuild());
        for (const char* def : {"sd", "hd"}) {
            // The hd pictures have twice the edge length: the normal button is 30 by 30 in sd and
            // 60 by 60 in hd.
            const int k = std::string(def) == "hd" ? 2 : 1;
            const std::string dir = std::string("application/images/") + def + "/";
            writePicture(path(dir + "context/normal.png"), 30 * k, 30 * k, QColor(0x336699), QColor(0x6699CC));
            writePicture(path(dir + "context/hover.png"), 40 * k, 30 * k, QColor(0x993366), QColor(0xCC6699));
            // Six types, two states and two definitions make 24 pictures. The faq type is needed
            // for the child entry under products.
            for (const char* type : {"home", "collection", "inspiration", "products", "notepad", "faq"})
                for (const char* kind : {"normal", "active"})
                    writePicture(path(dir + "navigation/" + type + "-" + kind + ".png"), 40 * k, 40 * k,
                                 QColor(0x7FA7C8), QColor(0x2D5E86));
        }
        writeText(path("application/templates/home.xml"), templateFile(4, false));
        // This file has buttons and empty.xml has none, so the difference between the two intent
        // benchmarks is the blocks and the buttons together.
        writeText(path("application/templates/forty.xml"), templateFile(40, true));
        writeText(path("application/templates/plain.xml"), templateFile(0, false));
        // Linked from inside a template only: matches no navigation item.
        writeText(path("application/templates/empty.xml"), templateFile(0, false));
        // The two sides of the swap are alike, eight blocks and the same buttons, so a frame costs
        // about the same in either direction.
        writeText(path("application/templates/a.xml"), templateFile(8, true));
        writeText(path("application/templates/b.xml"), templateFile(8, true));
        const std::string children = "<children><child type=\"faq\"><text>Fragen</text><intent linkage=\"default\" "
                                     "type=\"template\"><source>application/templates/plain.xml</source></intent>"
                                     "</child></children>";
        // swapFrame() looks its entries up as collection and inspiration, which lead to a.xml and
        // b.xml here; a change to these pairs changes what it measures.
        writeText(path("application/data/resources.xml"),
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?><application file=\"resources\"><navigation>" +
                      navigationItem("home", "home.xml") + navigationItem("collection", "a.xml") +
                      navigationItem("inspiration", "b.xml") + navigationItem("products", "plain.xml", "", children) +
                      navigationItem("notepad", "plain.xml") + "</navigation></application>");
    }

    // Takes back what open() changed, and also works after an open() that failed halfway, when nav
    // may still be null. The root is closed while nav still holds the navigator, which is let go
    // afterwards.
    void close()
    {
        HeadlessRoot::close();
        nav.reset();
        auto& rows = screen::tmpl::TemplateFactory::table();
        // Bounded by both sizes: if open() never ran, saved is empty and no row is touched.
        for (std::size_t n = 0; n < rows.size() && n < saved.size(); ++n) rows[n].construct = saved[n];
        model::ModelParser::setBase(std::nullopt);
    }
};

std::shared_ptr<screen::Intent> templateIntent(const std::string& url)
{
    auto m = std::make_shared<model::base::ModelIntent>();
    m->linkage = "default";
    m->type = "template";
    m->source = url;
    return std::make_shared<screen::Intent>(m);
}

// Times the dispatch alone. Emptying the stack before it and letting the fade run out after it
// happen with the timer paused.
void intentToFadeIn(benchmark::State& state, const char* file)
{
    Shell shell;
    // The shell is closed on this path as well, because the factory's rows would otherwise keep
    // the benchmark's constructor for the benchmarks that follow.
    if (!shell.open(1024, 768)) {
        state.SkipWithError("the screen root did not come up (build the kol-theme-assets-generated target)");
        shell.close();
        return;
    }
    const std::string url = shell.url(std::string("application/templates/") + file);
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass has to start from an empty stack. After each pop the manual clock moves on 600
        // ms, past a 0.5 s fade, so the next pop does not meet a running one.
        while (!shell.nav->stack().empty()) {
            shell.nav->popTemplate(true);
            benchharness::clock().advance(600);
        }
        auto intent = templateIntent(url);
        state.ResumeTiming();
        // The dispatch does its work before it returns, which the check below relies on: the
        // navigator must already be in transition, or the time would not cover the way to the
        // fade-in.
        const bool accepted = intent->dispatch();
        state.PauseTiming();
        if (!accepted || !shell.nav->inTransition()) {
            state.SkipWithError(accepted ? "the intent did not schedule a fade-in" : "the intent was refused");
            break;
        }
        // Runs the fade out, so the next pass begins with an idle navigator.
        benchharness::clock().advance(600);
        state.ResumeTiming();
    }
    shell.close();
}

void BM_IntentToFadeIn_FortyBlocks(benchmark::State& state)
{
    intentToFadeIn(state, "forty.xml");
}
void BM_IntentToFadeIn_NoBlocks(benchmark::State& state)
{
    intentToFadeIn(state, "empty.xml");
}

// One pass is one frame, not one swap: a swap spreads over many passes, and a new one is started
// when the last has ended.
void swapFrame(benchmark::State& state, double width, double height)
{
    Shell shell;
    if (!shell.open(width, height)) {
        state.SkipWithError("the screen root did not come up (build the kol-theme-assets-generated target)");
        shell.close();
        return;
    }
    const char* sides[] = {"collection", "inspiration"};
    int next = 0;
    int frames = 0;
    for (auto _ : state) {
        if (!shell.nav->inTransition()) {
            state.PauseTiming();
            // Dispatched with the timer paused, since reading and building the template is what
            // the intent benchmarks measure. The first swap goes from the home template to
            // collection, the later ones back and forth between the two sides.
            shell.nav->entry(sides[next])->dispatch();
            next = 1 - next;
            state.ResumeTiming();
        }
        benchharness::clock().advance(platform::Scheduler::FRAME_MS);
        QImage frame = platform::display::renderStageToImage(shell.stage());
        // Keeps the compiler from dropping a picture that nothing else reads.
        benchmark::DoNotOptimize(frame.constBits());
        ++frames;
    }
    state.counters["frames"] = frames;
    shell.close();
}

void BM_SwapFrame_1024x768(benchmark::State& state)
{
    swapFrame(state, 1024, 768);
}
void BM_SwapFrame_2048x1536(benchmark::State& state)
{
    swapFrame(state, 2048, 1536);
}

} // namespace

// The minimum time counts only timed work, so with the pauses a run takes longer than the seconds
// given here.
BENCHMARK(BM_IntentToFadeIn_FortyBlocks)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_IntentToFadeIn_NoBlocks)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_SwapFrame_1024x768)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_SwapFrame_2048x1536)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char** argv)
{
    return benchharness::runScreenBenchmarks(argc, argv);
}
