// Frame time of a representative screen with the raster engine: a
// background picture, a navigation bar, nine-slice buttons and tiles with
// icons and labels, a clipped scrolling list of 46 rows and a few shadowed
// pictures, about 300 display objects, drawn in full every frame while the
// list scrolls. Runs at 1024 x 768 and at 2048 x 1536 (the "hd" layout, the
// same screen at twice the scale).
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/NineSliceImage.h"
#include "platform/display/Quad.h"
#include "platform/display/Renderer.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/ThreeSliceImage.h"

#include <QApplication>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QStaticText>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

using namespace platform::display;

namespace {

// Stands in for a text field: a laid-out line of text drawn every frame.
class Label : public DisplayObject {
public:
    // The order matters: prepare() lays the text out with the font and format set before it, and
    // the size is read from that layout.
    Label(const QString& text, double px, QRgb color) : _text(text), _color(color)
    {
        _font.setFamily("DejaVu Sans");
        // Rounds to whole pixels and keeps at least 1, because Qt rejects a pixel size of zero or
        // less.
        _font.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
        _text.setTextFormat(Qt::PlainText);
        // Lays the text out ahead of time, so that this cost does not fall into the first timed
        // frame. render() has to set the same font, or Qt lays the text out again.
        _text.prepare(QTransform(), _font);
        _size = _text.size();
    }
    // The bounds start at the origin because drawStaticText takes the top left corner of the text,
    // not its baseline.
    QRectF localBounds() const override { return {QPointF(), _size}; }
    void render(QPainter& painter, const RenderState&) const override
    {
        painter.setFont(_font);
        // fromRgb ignores the alpha byte, so colours written as 0xE8ECEF, with a zero there, are
        // still drawn opaque.
        painter.setPen(QColor::fromRgb(_color));
        painter.drawStaticText(QPointF(0, 0), _text);
    }

private:
    QStaticText _text;
    QFont _font;
    QSizeF _size;
    QRgb _color;
};

// Draws a diagonal gradient from a to b. With alpha it fills a rounded rectangle with radii of a
// fifth of each side and leaves the corners clear; without, it fills the whole picture in an
// opaque format.
QImage picture(int w, int h, QColor a, QColor b, bool alpha = false)
{
    QImage img(w, h, alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    // A new QImage holds uninitialized memory, which would otherwise show in the corners outside
    // the rounded rectangle.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    if (alpha) {
        p.setBrush(g);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(0, 0, w, h), w / 5.0, h / 5.0);
    } else {
        p.fillRect(img.rect(), g);
    }
    return img;
}

// Owns what one benchmark call draws. The list is kept apart from the stage because frame() moves
// it, and span is how far it can move.
struct Screen {
    std::shared_ptr<Stage> stage;
    std::shared_ptr<Sprite> list;
    std::vector<std::shared_ptr<Texture>> textures;
    int objects = 0;
    double span = 0;

    // The stage goes first, because the images on it still use the textures.
    ~Screen()
    {
        stage->dispose();
        for (auto& t : textures) t->dispose();
    }
};

// Counts the object itself and everything below it, so the total taken from the stage includes the
// stage and its root.
int countObjects(const DisplayObject& o)
{
    int n = 1;
    if (auto* c = dynamic_cast<const DisplayObjectContainer*>(&o)) {
        for (const auto& child : c->children()) n += countObjects(*child);
    }
    return n;
}

// u scales positions, sizes, fonts and pictures alike, so 1 gives 1024 x 768 and 2 gives 2048 x
// 1536 with the same layout and the same number of objects.
std::unique_ptr<Screen> buildScreen(double u)
{
    auto s = std::make_unique<Screen>();
    const double W = 1024 * u, H = 768 * u;
    s->stage = std::make_shared<Stage>(W, H);
    // Every texture has to be made through this helper, which records it for the disposal in
    // ~Screen.
    auto tex = [&](QImage img) {
        s->textures.push_back(Texture::fromImage(std::move(img)));
        return s->textures.back();
    };
    auto root = std::make_shared<Sprite>();
    s->stage->setRoot(root);

    // Pictures at the definition of the layout, drawn at their natural size.
    auto background = tex(picture(W, H, QColor(0xF5, 0xF5, 0xF5), QColor(0xC8, 0xD2, 0xDC)));
    auto skin = tex(picture(48 * u, 48 * u, QColor(0x3A, 0x7B, 0xC8), QColor(0x00, 0x2D, 0x52), true));
    auto tile = tex(picture(40 * u, 40 * u, QColor(0xFF, 0xFF, 0xFF), QColor(0xE8, 0xEC, 0xEF), true));
    auto icon = tex(picture(32 * u, 32 * u, QColor(0xE5, 0x39, 0x35), QColor(0x80, 0x20, 0x20), true));
    auto thumb = tex(picture(64 * u, 64 * u, QColor(0x30, 0x60, 0xA0), QColor(0xFF, 0xE0, 0x90)));
    auto photo = tex(picture(200 * u, 150 * u, QColor(0x20, 0x50, 0x30), QColor(0xFF, 0xE0, 0x90)));
    auto shade = tex(picture(4, 8 * u, QColor(0, 0, 0, 110), QColor(0, 0, 0, 0), true));
    // Leaves a border of 12 units around the 48 unit skin. Its corner radius is 48 / 5 = 9.6, so
    // the round corners lie wholly outside the stretched centre.
    const QRectF centre(12 * u, 12 * u, 24 * u, 24 * u);

    root->addChild(std::make_shared<Image>(background));

    // Navigation bar at the bottom: six entries of skin, icon and label.
    auto nav = root->addChild(std::make_shared<Sprite>());
    nav->setY(H - 80 * u);
    nav->addChild(std::make_shared<Quad>(W, 80 * u, 0x002D52));
    auto navShadow = nav->addChild(std::make_shared<ThreeSliceImage>(shade, SliceDirection::Horizontal, 1, 2));
    navShadow->setSize(W, 8 * u);
    // A negative position puts the shadow just above the bar, over the content.
    navShadow->setY(-8 * u);
    for (int i = 0; i < 6; ++i) {
        auto item = nav->addChild(std::make_shared<Sprite>());
        // Entries stand 170 units apart with backs 160 wide and 5 in, so the sixth ends at 850 + 5
        // + 160 = 1015, inside the 1024.
        item->setX(i * 170 * u);
        auto back = item->addChild(std::make_shared<NineSliceImage>(skin, centre));
        back->setSize(160 * u, 64 * u);
        back->setPosition(5 * u, 8 * u);
        item->addChild(std::make_shared<Image>(icon))->setPosition(18 * u, 24 * u);
        item->addChild(std::make_shared<Label>(QString("Entry %1").arg(i), 14 * u, 0xE8ECEF))
            ->setPosition(60 * u, 32 * u);
    }

    // Context bar: four buttons.
    for (int i = 0; i < 4; ++i) {
        auto button = root->addChild(std::make_shared<NineSliceImage>(skin, centre));
        button->setSize(140 * u, 48 * u);
        button->setPosition(24 * u + i * 156 * u, 20 * u);
        root->addChild(std::make_shared<Label>("Button", 16 * u, 0xFFFFFF))->setPosition(50 * u + i * 156 * u, 34 * u);
    }

    // Left panel: heading and eight tiles with a picture and a caption.
    root->addChild(std::make_shared<Label>("Products", 28 * u, 0x525252))->setPosition(24 * u, 90 * u);
    for (int i = 0; i < 8; ++i) {
        // The remainder gives the column and the whole-number division the row: tile 5 is in
        // column 1 and row 2, at x 194 and y 400 for u = 1.
        const double x = 24 * u + (i % 2) * 170 * u, y = 140 * u + (i / 2) * 130 * u;
        // The tile picture is 40 units wide with a corner radius of 8, so the centre starts
        // exactly where the corners end.
        auto back = root->addChild(std::make_shared<NineSliceImage>(tile, QRectF(8 * u, 8 * u, 24 * u, 24 * u)));
        back->setSize(160 * u, 120 * u);
        back->setPosition(x, y);
        root->addChild(std::make_shared<Image>(thumb))->setPosition(x + 48 * u, y + 8 * u);
        root->addChild(std::make_shared<Label>(QString("Tile %1").arg(i), 13 * u, 0x797979))
            ->setPosition(x + 12 * u, y + 92 * u);
    }

    // Scroll area: a clipped list of 46 rows.
    auto area = root->addChild(std::make_shared<Sprite>());
    area->setPosition(380 * u, 90 * u);
    // Most of the list lies outside this rectangle at any moment. Its lower edge, at 90 + 580 =
    // 670, stays above the navigation bar, which starts at 688.
    area->setClipRect(QRectF(0, 0, 380 * u, 580 * u));
    // Belongs to the area and not to the list, so it stays in place while the rows move over it.
    area->addChild(std::make_shared<Quad>(380 * u, 580 * u, 0xF5F5F5));
    s->list = area->addChild(std::make_shared<Sprite>());
    for (int i = 0; i < 46; ++i) {
        const double y = i * 72 * u;
        auto back = s->list->addChild(std::make_shared<NineSliceImage>(tile, QRectF(8 * u, 8 * u, 24 * u, 24 * u)));
        back->setSize(360 * u, 66 * u);
        back->setPosition(10 * u, y);
        auto t = s->list->addChild(std::make_shared<Image>(thumb));
        // A ratio, so it is not multiplied by u: the picture already grows with the layout. At u =
        // 1 it is 51.2 high in a row of 66.
        t->setScale(0.8);
        t->setPosition(16 * u, y + 7 * u);
        s->list->addChild(std::make_shared<Label>(QString("Article %1").arg(1000 + i), 15 * u, 0x575757))
            ->setPosition(80 * u, y + 10 * u);
        s->list->addChild(std::make_shared<Label>("Chrome, 150 mm, with fittings", 12 * u, 0x797979))
            ->setPosition(80 * u, y + 36 * u);
        // Rows are 72 apart and their backs 66 high, so the line at 68 falls into the gap between
        // two rows.
        s->list->addChild(std::make_shared<Quad>(340 * u, 1 * u, 0xB4B4B4))->setPosition(20 * u, y + 68 * u);
    }
    // The height of all rows less the visible height: 3312 - 580 = 2732 for u = 1. Row count, row
    // distance and clip height have to change here as well as above.
    s->span = 46 * 72 * u - 580 * u;

    // Right column: three shadowed pictures and a loader animation.
    for (int i = 0; i < 3; ++i) {
        auto p = root->addChild(std::make_shared<Image>(photo));
        p->setPosition(790 * u, 90 * u + i * 180 * u);
        // Only the lengths, distance and blur, scale with u; angle and alpha are the same at both
        // sizes.
        p->setFilter(DropShadowFilter{.distance = 4 * u, .angle = 0.785, .color = 0, .alpha = 0.4, .blur = 6 * u});
    }
    auto loader = root->addChild(std::make_shared<MovieClip>(std::vector{icon, thumb}, 12));
    loader->setPosition(W - 60 * u, 20 * u);

    // Has to come after the last addChild, or the reported number is too low.
    s->objects = countObjects(*s->stage);
    return s;
}

// The screen and the target are made before the loop and so are not timed. The library may call
// this several times with growing iteration counts, and each call then builds a new screen and
// starts with the list at the top.
void frame(benchmark::State& state, double u)
{
    auto screen = buildScreen(u);
    Stage& stage = *screen->stage;
    QImage target(static_cast<int>(stage.stageWidth()), static_cast<int>(stage.stageHeight()),
                  QImage::Format_ARGB32_Premultiplied);
    double t = 0;
    for (auto _ : state) {
        // The list scrolls: every frame differs and is drawn in full.
        t += 1.0 / 60;
        // The factor swings smoothly from 0 to 1 and back, so the list never leaves its range. It
        // reaches the bottom at t = pi, after about 188 frames, and is at the top again after
        // about 377.
        screen->list->setY(-screen->span * (0.5 - 0.5 * std::cos(t)));
        stage.advanceFrame(1.0 / 60);
        QPainter painter(&target);
        paintStage(stage, painter);
        // Ends the painting inside the timed part, before the pixels are handed on as the result.
        painter.end();
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["objects"] = screen->objects;
}

void BM_Frame1024x768(benchmark::State& state)
{
    frame(state, 1.0);
}

void BM_Frame2048x1536(benchmark::State& state)
{
    frame(state, 2.0);
}

// Each size runs for at least two seconds, so the mean covers many list positions instead of a few
// frames at the top.
BENCHMARK(BM_Frame1024x768)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_Frame2048x1536)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    // Set before the QApplication reads it, and only when the variable is missing, so a platform
    // chosen by the caller stays.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // Has to exist before the benchmarks run, since the labels they build use fonts.
    QApplication app(argc, argv);
    // Takes the library's own options out of argv; whatever is left is then reported as unknown
    // and ends the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
