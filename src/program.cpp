// The process entry: sets up Qt, the UI-thread scheduler and the desktop
// runtime, and opens the tablet-sized window with the display list.
//
// Launch options (the rest of the arguments go to the runtime):
//   --size=WIDTHxHEIGHT   the stage size (default 1024x768; 2048x1536 for "hd")
//   --view-scale=FACTOR   window pixels per stage unit (0.5 shows "hd" at 1024x768)
//   --dpi=DOTS            the screen density the runtime reports (default 132)
//   --raster              draw with the raster engine even where OpenGL exists
//   --screenshot=FILE     write the first picture of the stage to a PNG file and quit
#include "kol/BuildSettings.h"
#include "platform/core/DesktopRuntime.h"
#include "platform/core/QtScheduler.h"
#include "platform/display/DisplayWindow.h"
#include "platform/display/Image.h"
#include "platform/display/MovieClip.h"
#include "platform/display/NineSliceImage.h"
#include "platform/display/Quad.h"
#include "platform/display/Renderer.h"
#include "platform/display/Sprite.h"
#include "platform/display/ThreeSliceImage.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using namespace platform::display;

struct LaunchOptions {
    int width = 1024;
    int height = 768;
    double viewScale = 1.0;
    double dpi = 132;
    bool raster = false;
    QString screenshot;
};

LaunchOptions readLaunchOptions(const std::vector<std::string>& args)
{
    LaunchOptions o;
    for (const std::string& a : args) {
        const QString arg = QString::fromStdString(a);
        if (arg.startsWith("--size=")) {
            const QStringList wh = arg.mid(7).split('x');
            bool okW = false, okH = false;
            const int w = wh.value(0).toInt(&okW), h = wh.value(1).toInt(&okH);
            if (wh.size() == 2 && okW && okH && w > 0 && h > 0) {
                o.width = w;
                o.height = h;
            }
        } else if (arg.startsWith("--view-scale=")) {
            const double v = arg.mid(13).toDouble();
            if (v > 0) o.viewScale = v;
        } else if (arg.startsWith("--dpi=")) {
            const double v = arg.mid(6).toDouble();
            if (v > 0) o.dpi = v;
        } else if (arg.startsWith("--screenshot=")) {
            o.screenshot = arg.mid(13);
        } else if (arg == "--raster") {
            o.raster = true;
        }
    }
    return o;
}

// A visible scene that exercises the display list until the app's own
// screens exist: quads, images, slices, a shadow, a clipped area that
// scrolls by itself, a frame animation and a flattened grid.
class TestScene {
public:
    TestScene(Stage& stage)
    {
        const double u = stage.stageHeight() / 768.0; // design units to stage units
        const double W = stage.stageWidth(), H = stage.stageHeight();
        root = std::make_shared<Sprite>();

        // Background: a soft vertical gradient stretched over the stage.
        auto bg = root->addChild(std::make_shared<Image>(texture(gradientPicture(4, 256))));
        bg->setWidth(W);
        bg->setHeight(H);

        // Header bar with a horizontal three-slice shadow beneath it.
        auto bar = root->addChild(std::make_shared<Quad>(W, 70 * u, 0x002D52));
        (void)bar;
        auto shadow = root->addChild(std::make_shared<ThreeSliceImage>(texture(shadowPicture(std::lround(8 * u))),
                                                                      SliceDirection::Horizontal, 1, 2));
        shadow->setSize(W, 8 * u);
        shadow->setY(70 * u);
        auto title = root->addChild(std::make_shared<Image>(texture(textPicture("Display list", 30 * u, true))));
        title->setPosition(24 * u, (70 * u - title->height()) / 2);

        // A row of nine-slice buttons of different widths.
        auto skin = texture(buttonPicture(std::lround(48 * u)));
        const QRectF centre(12 * u, 12 * u, 24 * u, 24 * u);
        double x = 24 * u;
        for (double w : {120.0, 180.0, 90.0}) {
            auto button = root->addChild(std::make_shared<NineSliceImage>(skin, centre));
            button->setSize(w * u, 48 * u);
            button->setPosition(x, 100 * u);
            x += (w + 16) * u;
        }

        // A picture with a drop shadow.
        auto photo = root->addChild(std::make_shared<Image>(texture(photoPicture(std::lround(260 * u)))));
        photo->setPosition(24 * u, 180 * u);
        photo->setFilter(DropShadowFilter{.distance = 6 * u, .angle = std::numbers::pi / 4, .color = 0x000000,
                                          .alpha = 0.45, .blur = 8 * u});

        // A clipped list that scrolls by itself.
        auto area = root->addChild(std::make_shared<Sprite>());
        area->setPosition(330 * u, 180 * u);
        area->setClipRect(QRectF(0, 0, 320 * u, 400 * u));
        area->addChild(std::make_shared<Quad>(320 * u, 400 * u, 0xF5F5F5));
        auto list = area->addChild(std::make_shared<Sprite>());
        for (int i = 0; i < 30; ++i) {
            auto row = list->addChild(std::make_shared<Quad>(300 * u, 44 * u, i % 2 ? 0xE8ECEF : 0xFFFFFF));
            row->setPosition(10 * u, i * 50 * u);
            auto dot = list->addChild(std::make_shared<Quad>(20 * u, 20 * u, QColor::fromHsv(i * 12 % 360, 160, 200).rgb()));
            dot->setPosition(22 * u, i * 50 * u + 12 * u);
        }
        const double span = 30 * 50 * u - 400 * u;
        list->addEventListener(DisplayObject::EVENT_ENTER_FRAME,
                               platform::makeListener([list = list.get(), span, t = 0.0](platform::Event& e) mutable {
                                   t += *e.dataAs<double>();
                                   list->setY(-span * (0.5 - 0.5 * std::cos(t * 0.4)));
                               }));

        // A loader animation at 12 frames a second.
        std::vector<std::shared_ptr<Texture>> frames;
        for (int i = 0; i < 8; ++i) frames.push_back(texture(spinnerFrame(std::lround(64 * u), i, 8)));
        auto loader = root->addChild(std::make_shared<MovieClip>(frames, 12));
        loader->setPosition(W - 100 * u, 100 * u);

        // A static grid, flattened into one cached drawing, slightly turned.
        auto grid = root->addChild(std::make_shared<Sprite>());
        for (int r = 0; r < 8; ++r) {
            for (int c = 0; c < 8; ++c) {
                auto cell = grid->addChild(std::make_shared<Quad>(22 * u, 22 * u, (r + c) % 2 ? 0x002D52 : 0xB4B4B4));
                cell->setPosition(c * 24 * u, r * 24 * u);
            }
        }
        grid->setPosition(720 * u, 220 * u);
        grid->setRotation(0.1);
        grid->flatten();

        // A half-transparent quad over the corner, and a note.
        auto veil = root->addChild(std::make_shared<Quad>(260 * u, 120 * u, 0xE53935));
        veil->setAlpha(0.6);
        veil->setPosition(W - 290 * u, H - 150 * u);
        auto note = root->addChild(std::make_shared<Image>(texture(textPicture("Test scene", 20 * u, false))));
        note->setPosition(W - 270 * u, H - 110 * u);
    }

    ~TestScene()
    {
        for (auto& t : textures) t->dispose();
    }

    std::shared_ptr<Sprite> root;

private:
    std::shared_ptr<Texture> texture(QImage image)
    {
        textures.push_back(Texture::fromImage(std::move(image)));
        return textures.back();
    }

    static QImage gradientPicture(int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        QPainter p(&img);
        QLinearGradient g(0, 0, 0, h);
        g.setColorAt(0, QColor(0xF5, 0xF5, 0xF5));
        g.setColorAt(1, QColor(0xC8, 0xD2, 0xDC));
        p.fillRect(img.rect(), g);
        return img;
    }

    static QImage shadowPicture(int h)
    {
        QImage img(4, std::max(1, h), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        QLinearGradient g(0, 0, 0, img.height());
        g.setColorAt(0, QColor(0, 0, 0, 110));
        g.setColorAt(1, QColor(0, 0, 0, 0));
        p.fillRect(img.rect(), g);
        return img;
    }

    static QImage buttonPicture(int size)
    {
        QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, 0, size);
        g.setColorAt(0, QColor(0x3A, 0x7B, 0xC8));
        g.setColorAt(1, QColor(0x00, 0x2D, 0x52));
        p.setBrush(g);
        p.setPen(QPen(QColor(0x00, 0x1A, 0x30), size / 24.0));
        p.drawRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 5.0, size / 5.0);
        return img;
    }

    static QImage photoPicture(int size)
    {
        QImage img(size, size, QImage::Format_RGB32);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient sky(size * 0.7, size * 0.3, size);
        sky.setColorAt(0, QColor(0xFF, 0xE0, 0x90));
        sky.setColorAt(1, QColor(0x30, 0x60, 0xA0));
        p.fillRect(img.rect(), sky);
        p.setBrush(QColor(0x20, 0x50, 0x30));
        p.setPen(Qt::NoPen);
        QPainterPath hills;
        hills.moveTo(0, size);
        hills.cubicTo(size * 0.3, size * 0.5, size * 0.6, size * 0.9, size, size * 0.6);
        hills.lineTo(size, size);
        p.drawPath(hills);
        return img;
    }

    static QImage textPicture(const QString& text, double px, bool light)
    {
        QFont font("DejaVu Sans");
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(px))));
        font.setBold(light);
        const QFontMetrics m(font);
        QImage img(m.horizontalAdvance(text) + 4, m.height() + 2, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setFont(font);
        p.setPen(light ? Qt::white : QColor(0x57, 0x57, 0x57));
        p.drawText(QPointF(2, m.ascent() + 1), text);
        return img;
    }

    static QImage spinnerFrame(int size, int frame, int count)
    {
        QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(size / 2.0, size / 2.0);
        for (int i = 0; i < count; ++i) {
            const int age = (frame - i + count) % count;
            p.setBrush(QColor(0x00, 0x2D, 0x52, 255 - age * 200 / count));
            p.setPen(Qt::NoPen);
            p.save();
            p.rotate(360.0 * i / count);
            p.drawRoundedRect(QRectF(-size * 0.06, -size * 0.45, size * 0.12, size * 0.25), 3, 3);
            p.restore();
        }
        return img;
    }

    std::vector<std::shared_ptr<Texture>> textures;
};

} // namespace

int main(int argc, char** argv)
{
    // The OpenGL canvas and a web view above it share one set of contexts.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication qtApp(argc, argv);
    QCoreApplication::setApplicationName("kol-tablet");
    QCoreApplication::setApplicationVersion(kol::build::APP_VERSION);

    const LaunchOptions launch = readLaunchOptions(platform::launchArguments());

    platform::QtScheduler scheduler;
    platform::DesktopRuntime::Options options;
    options.applicationId = kol::build::APP_ID;
    options.applicationVersion = kol::build::APP_VERSION;
    options.debugger = kol::build::DEBUG_BUILD;
    options.resolutionX = launch.width;
    options.resolutionY = launch.height;
    options.dpi = launch.dpi;
    auto runtime = std::make_shared<platform::DesktopRuntime>(options);
    runtime->invoke(platform::launchArguments());

    DisplayWindow::Options windowOptions;
    windowOptions.width = launch.width;
    windowOptions.height = launch.height;
    windowOptions.viewScale = launch.viewScale;
    windowOptions.engine = launch.raster ? DisplayWindow::Engine::Raster : DisplayWindow::Engine::Auto;
    DisplayWindow window(windowOptions);
    window.setWindowTitle("Catalogue");

    TestScene scene(*window.stage());
    window.stage()->setRoot(scene.root);

    if (!launch.screenshot.isEmpty()) {
        return writeStagePng(*window.stage(), launch.screenshot, launch.viewScale) ? 0 : 1;
    }

    window.show();
    runtime->attachTo(window.windowHandle());
    runtime->setBackAction([&window] { window.close(); });

    return QApplication::exec();
}
