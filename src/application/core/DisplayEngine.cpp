/*
 * Runs the display side of one boot: a factory's object becomes the stage's root, start() and
 * stop() switch the current scheduler's rendering, and a frame callback measures the frame rate
 * for an optional statistics picture. That picture is redrawn as an image with a texture of its
 * own at each refresh, then placed again by its new size. dispose() undoes all of this and is also
 * what the destructor runs; afterwards createRoot(), start() and showStats() do nothing.
 */
#include "application/core/DisplayEngine.h"

#include "platform/display/Image.h"
#include "platform/display/Quad.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/Texture.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cmath>

namespace application::core {

namespace {

// Counts the object itself and everything below it: a container with two childless children gives
// 3.
int countObjects(const platform::display::DisplayObject& object)
{
    int n = 1;
    if (auto* c = dynamic_cast<const platform::display::DisplayObjectContainer*>(&object)) {
        for (const auto& child : c->children()) n += countObjects(*child);
    }
    return n;
}

QImage statsPicture(const QString& text)
{
    QFont font("DejaVu Sans Mono");
    font.setPixelSize(11);
    const QFontMetrics metrics(font);
    const QStringList lines = text.split('\n');
    int width = 0;
    for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
    // Leaves 4 pixels free at each side and 3 above and below: two lines of 13 pixels make a
    // picture 32 high.
    QImage image(width + 8, static_cast<int>(lines.size()) * metrics.height() + 6, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0, 0, 0, 200));
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    for (int i = 0; i < lines.size(); ++i) {
        // Qt takes y as the text's baseline, hence the ascent.
        painter.drawText(QPointF(4, 3 + metrics.ascent() + i * metrics.height()), lines[i]);
    }
    return image;
}

} // namespace

DisplayEngine* DisplayEngine::current()
{
    return platform::Current<DisplayEngine>::get();
}

DisplayEngine::DisplayEngine(std::shared_ptr<platform::display::Stage> stage) : _stage(std::move(stage)) {}

DisplayEngine::~DisplayEngine()
{
    dispose();
}

void DisplayEngine::createRoot(const RootFactory& factory)
{
    if (_root || isDisposed()) return;
    _root = factory();
    if (_root) _stage->setRoot(_root);
}

void DisplayEngine::start()
{
    if (isDisposed()) return;
    _started = true;
    platform::Scheduler::current().setRendering(true);
}

void DisplayEngine::stop()
{
    if (!_started) return;
    _started = false;
    // The destructor gets here through dispose(), possibly when no scheduler is current any more.
    if (platform::Scheduler::hasCurrent()) platform::Scheduler::current().setRendering(false);
}

void DisplayEngine::showStats()
{
    if (isDisposed()) return;
    if (!_stats) {
        _stats = std::make_shared<platform::display::Sprite>();
        _stats->setTouchable(false);
        _stage->overlay(STATISTICS_LAYER)->addChild(_stats);
        auto& scheduler = platform::Scheduler::current();
        const auto frames = scheduler.onFrame(platform::guarded(*this, [this](double seconds) {
            _statsElapsed += seconds;
            ++_statsFrameCount;
            if (_statsElapsed >= 0.5) {
                // An average over the time really elapsed: 30 frames in 0.5 s give 60, and 16 in
                // 0.64 s give 25.
                _fps = _statsFrameCount / _statsElapsed;
                _statsElapsed = 0;
                _statsFrameCount = 0;
                refreshStats();
            }
        }));
        _statsFrames = platform::TimerHandle(scheduler, frames);
        _subscriptions.listen(*_stage, platform::display::Stage::EVENT_RESIZE,
                              [this](platform::Event&) { placeStats(); });
        refreshStats();
    }
    placeStats();
}

void DisplayEngine::hideStats()
{
    if (!_stats) return;
    _subscriptions.clear();
    _statsFrames.cancel();
    // Emptying _stats first makes refreshStats() and placeStats() return early if the removal
    // leads back to them.
    auto stats = std::move(_stats);
    for (const auto& child : stats->children()) {
        if (auto* image = dynamic_cast<platform::display::Image*>(child.get())) image->texture()->dispose();
    }
    stats->removeFromParent(true);
}

void DisplayEngine::refreshStats()
{
    if (!_stats) return;
    for (const auto& child : _stats->children()) {
        if (auto* image = dynamic_cast<platform::display::Image*>(child.get())) image->texture()->dispose();
    }
    _stats->removeChildren(0, -1, true);
    // The old picture is gone and the new one not yet added, so the count has the statistics
    // sprite but not its picture.
    const QString text = QString("FPS: %1\nOBJ: %2").arg(_fps, 0, 'f', 1).arg(countObjects(*_stage));
    _stats->addChild(
        std::make_shared<platform::display::Image>(platform::display::Texture::fromImage(statsPicture(text))));
    placeStats();
}

void DisplayEngine::placeStats()
{
    if (!_stats) return;
    _stats->setPosition(std::floor(_stage->stageWidth() - _stats->width()),
                        std::floor(_stage->stageHeight() - _stats->height()));
}

void DisplayEngine::dispose()
{
    if (isDisposed()) return;
    // From here on current() no longer gives this engine, so code run by the disposals below does
    // not pick it up.
    _current.leave();
    stop();
    hideStats();
    auto root = std::move(_root);
    if (root) {
        root->dispose();
        if (_stage->root() == root) _stage->setRoot(nullptr);
        if (root->parent()) root->removeFromParent(false);
    }
    // What the layers above the root hold belongs to this boot.
    for (const auto& child : std::vector(_stage->children())) {
        // Only overlay layers are emptied, and the layers themselves stay on the stage for the
        // next engine.
        if (!_stage->hasOverlay(child->name())) continue;
        if (auto* layer = dynamic_cast<platform::display::Sprite*>(child.get())) layer->removeChildren(0, -1, true);
    }
    platform::Disposable::dispose();
}

} // namespace application::core
