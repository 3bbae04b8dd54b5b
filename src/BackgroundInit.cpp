/*
 * Paints the start-up picture in code at one of two sizes and decides which size the current
 * screen gets. getBackground() reads the screen only to choose a factory; the painting happens
 * later, when that factory is run and the picture's constructor calls picture().
 */
#include "BackgroundInit.h"

#include "platform/display/Texture.h"
#include "platform/runtime/Runtime.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace {

// The brand blue, a little lighter towards the top, with a thin light ring
// in the middle where the splash's loader will appear.
std::shared_ptr<platform::display::Texture> picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 0, height);
    gradient.setColorAt(0, QColor(0x0B, 0x45, 0x73));
    gradient.setColorAt(1, QColor(0x00, 0x2D, 0x52));
    painter.fillRect(image.rect(), gradient);
    painter.setRenderHint(QPainter::Antialiasing);
    // Ring and pen scale with the height, so both sizes look alike: 768 gives radius 32 and a pen
    // of 2, 1536 gives 64 and 4.
    const double radius = height / 24.0;
    painter.setPen(QPen(QColor(255, 255, 255, 150), std::max(1.0, height / 384.0)));
    painter.drawEllipse(QPointF(width / 2.0, height / 2.0), radius, radius);
    painter.end();
    return platform::display::Texture::fromImage(std::move(image));
}

} // namespace

BackgroundSD::BackgroundSD() : Image(picture(WIDTH, HEIGHT)) {}

BackgroundHD::BackgroundHD() : Image(picture(WIDTH, HEIGHT)) {}

application::core::Boot::PictureFactory BackgroundInit::getBackground()
{
    const auto& runtime = platform::Runtime::current();
    // Taking the longer side makes the choice independent of how the device is held.
    const int longSide = std::max(runtime.screenResolutionX(), runtime.screenResolutionY());
    if (longSide >= 1536 && !runtime.isDebugger()) {
        return [] { return std::make_shared<BackgroundHD>(); };
    }
    return [] { return std::make_shared<BackgroundSD>(); };
}
