/*
 * Plays a sequence of textures by turning elapsed seconds into a frame index and handing that
 * frame's texture to the Image base. Time arrives through advanceTime, which a scheduler listener
 * calls; play, pause and the stage callbacks set a flag and leave it to followFrames to add or
 * drop that listener. _elapsed holds the position in seconds, and the frame shown follows from it.
 */
#include "platform/display/MovieClip.h"

#include <algorithm>
#include <cmath>

namespace platform::display {

MovieClip::MovieClip(std::vector<std::shared_ptr<Texture>> frames, double fps)
    : Image(frames.empty() ? nullptr : frames.front()), _frames(std::move(frames)), _fps(fps > 0 ? fps : 12)
{
}

MovieClip::~MovieClip()
{
    // The stored pointer is only compared until it proves to be the current scheduler, as the old
    // one may be gone.
    if (_listener && Scheduler::hasCurrent() && &Scheduler::current() == _scheduler) _scheduler->cancel(_listener);
}

void MovieClip::showFrame(int frame)
{
    if (_frames.empty()) return;
    frame = std::clamp(frame, 0, numFrames() - 1);
    if (frame == _current && texture() == _frames[frame]) return;
    _current = frame;
    setTexture(_frames[frame]);
}

void MovieClip::setCurrentFrame(int frame)
{
    if (_frames.empty()) return;
    frame = std::clamp(frame, 0, numFrames() - 1);
    _elapsed = frame / _fps;
    showFrame(frame);
}

void MovieClip::setFps(double fps)
{
    if (!(fps > 0)) return;
    // Stay at the same place within the current frame.
    _elapsed = _elapsed * _fps / fps;
    _fps = fps;
}

void MovieClip::play()
{
    _playing = true;
    followFrames();
}

void MovieClip::pause()
{
    _playing = false;
    followFrames();
}

void MovieClip::stop()
{
    pause();
    setCurrentFrame(0);
}

void MovieClip::advanceTime(double seconds)
{
    if (!_playing || _frames.empty() || !(seconds > 0)) return;
    const double total = numFrames() / _fps;
    _elapsed += seconds;
    if (_loop) {
        // Keeps the overshoot: 4 frames at 10 fps last 0.4 seconds, so reaching 0.45 goes on at
        // 0.05, in frame 0.
        _elapsed = std::fmod(_elapsed, total);
    } else if (_elapsed >= total - 1e-9) {
        _elapsed = total;
        showFrame(numFrames() - 1);
        // Pausing comes before the event, so a listener that calls play has the last word.
        pause();
        dispatchEventWith(EVENT_COMPLETE);
        return;
    }
    // The small allowance keeps a frame boundary that the clock reaches
    // exactly from rounding down to the previous frame.
    showFrame(static_cast<int>(std::floor(_elapsed * _fps + 1e-9)) % numFrames());
}

void MovieClip::followFrames()
{
    const bool want = _playing && _onStage && !isDisposed() && numFrames() > 1;
    if (want && !_listener) {
        _scheduler = &Scheduler::current();
        _listener = _scheduler->onFrame(guarded(*this, [this](double seconds) { advanceTime(seconds); }));
    } else if (!want && _listener) {
        if (Scheduler::hasCurrent() && &Scheduler::current() == _scheduler) _scheduler->cancel(_listener);
        _listener = 0;
    }
}

void MovieClip::onAddedToStage()
{
    _onStage = true;
    if (Scheduler::hasCurrent()) followFrames();
}

void MovieClip::onRemovedFromStage()
{
    _onStage = false;
    followFrames();
}

void MovieClip::dispose()
{
    if (isDisposed()) return;
    // isDisposed() is still false here, so clearing the flags is what makes followFrames drop the
    // listener.
    _onStage = false;
    _playing = false;
    followFrames();
    Image::dispose();
}

} // namespace platform::display
