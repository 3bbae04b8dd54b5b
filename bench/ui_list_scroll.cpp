// Scrolling a list of 2,000 rows of different heights, each with a wrapped
// text and an icon, over a 1024 x 768 stage drawn by the raster engine: the
// time of one frame (scroll, virtual layout of the rows in view, drawing).
#include "platform/core/ManualClock.h"
#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Renderer.h"
#include "platform/display/Stage.h"
#include "platform/ui/List.h"
#include "platform/ui/ListItemRenderer.h"
#include "platform/ui/StyleProvider.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace platform;
using namespace platform::ui;

constexpr int ROWS = 2000;

std::shared_ptr<display::Texture> iconTexture(int size, QRgb color)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and the rounded rectangle leaves the corners unpainted,
    // so they must be made transparent first.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // fromRgb ignores the alpha byte and gives an opaque colour, so a plain 0xRRGGBB value works
    // here.
    p.setBrush(QColor::fromRgb(color));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, size, size), size / 4.0, size / 4.0);
    return display::Texture::fromImage(image);
}

struct Scene {
    ManualClock clock;
    display::Stage stage{1024, 768};
    std::shared_ptr<List> list = std::make_shared<List>();
    std::vector<std::shared_ptr<display::Texture>> textures;
    QImage target{1024, 768, QImage::Format_ARGB32_Premultiplied};

    Scene()
    {
        // The function makes new quads on every call, so no two renderers set up by it share a
        // skin object.
        StyleProvider::global().setDefaultStyle<ListItemRenderer>([](ListItemRenderer& r) {
            r.setDefaultSkin(std::make_shared<display::Quad>(10, 10, 0xFFFFFF));
            r.setSkin(ButtonState::Down, std::make_shared<display::Quad>(10, 10, 0xE0E8F0));
            r.defaultLabelProperties().textFormat.size = 15;
            r.defaultLabelProperties().textFormat.color = 0x333333;
            r.defaultLabelProperties().wordWrap = true;
            r.setPadding({8, 16, 8, 16});
            r.setGap(12);
        });
        // Adding the size changes only the blue byte: 24 gives 0x2D6FCD and 64 gives 0x2D6FF5,
        // with no carry into green.
        for (int s : {24, 32, 48, 64}) textures.push_back(iconTexture(s, 0x2D6FB5 + s));
        static const char* words[] = {"Basin",   "with",  "overflow", "and", "tap hole,",  "wall-hung",
                                      "ceramic", "white", "fitting",  "set", "soft-close", "seat"};
        std::vector<ListItem> items;
        for (int i = 0; i < ROWS; ++i) {
            std::string text = "Row " + std::to_string(i) + ":";
            // A row gets 3 to 25 words. As 7 and 23 have no common factor, any 23 rows in
            // succession have 23 different counts: rows 0 to 4 get 3, 10, 17, 24 and 8. The 12 is
            // the length of the word array and must change with it.
            for (int w = 0; w < 3 + (i * 7) % 23; ++w) text += std::string(" ") + words[(i + w) % 12];
            ListItem item(Value{{"text", text}});
            // Each row has an Image of its own, but all of them share the four textures.
            item.objects["icon"] = std::make_shared<display::Image>(textures[std::size_t(i % 4)]);
            items.push_back(std::move(item));
        }
        list->layout()->setHasVariableItemDimensions(true);
        list->layout()->setGap(1);
        list->setSize(1024, 768);
        list->setDataProvider(std::move(items));
        stage.setColor(0xE9ECEF);
        stage.setRoot(list);
        // The first layout is done here, ahead of the timed loop, which asks for the scroll limit
        // at once.
        list->validate();
    }

    // The style sits in a global provider and would outlast this scene. It is cleared after the
    // list is disposed of, so the next scene starts without it.
    ~Scene()
    {
        list->dispose();
        StyleProvider::global().clear();
    }

    void render()
    {
        QPainter painter(&target);
        display::paintStage(stage, painter);
    }
};

// One frame: the content moves by 37 pixels (a fast scroll), rows that come
// into view are committed and measured, the frame is drawn.
void BM_ListScrollFrame(benchmark::State& state)
{
    Scene scene;
    double position = 0;
    for (auto _ : state) {
        position += 37;
        // Past the end the list jumps back to the top, so a run can last any number of frames
        // without scrolling beyond the content.
        if (position > scene.list->maxVerticalScrollPosition()) position = 0;
        scene.list->setVerticalScrollPosition(position);
        // Each pass moves the manual clock by exactly one frame, however long the work takes in
        // real time.
        scene.clock.advance(Scheduler::FRAME_MS);
        scene.render();
        benchmark::ClobberMemory();
    }
    state.counters["rows"] = ROWS;
    // Shown next to the row count as a check: a virtual list should need far fewer renderers than
    // 2,000.
    state.counters["renderers"] = scene.list->rendererCount();
}
BENCHMARK(BM_ListScrollFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The same without drawing: the virtual layout's share of a frame.
void BM_ListScrollLayoutOnly(benchmark::State& state)
{
    // The scroll steps equal those of BM_ListScrollFrame, so the difference between the two times
    // is the cost of drawing.
    Scene scene;
    double position = 0;
    for (auto _ : state) {
        position += 37;
        if (position > scene.list->maxVerticalScrollPosition()) position = 0;
        scene.list->setVerticalScrollPosition(position);
        scene.clock.advance(Scheduler::FRAME_MS);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ListScrollLayoutOnly)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin while the application object is constructed, so the variable
    // must be set before that. A value from the caller is kept.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
