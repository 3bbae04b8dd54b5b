/*
 * Plays one file at a time in a video widget and turns the player's signals into the view's
 * events. The widget owns the player and the audio output, so all three go together, and the
 * guarded pointers turn null with them. Calls that find no player do nothing or answer 0. The
 * order of use is initialize(), then load() after "playerCreated", then playback; "canPlay" starts
 * playback by itself when autoplay was asked for.
 */
#include "platform/native/QtVideoPlayerView.h"

#include "platform/display/DisplayWindow.h"
#include "platform/file/FilePath.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>

#include <cmath>

namespace platform::native {

// A scale that is zero, negative or not finite falls back to 1, so the stage rectangle stays
// usable.
QtVideoPlayerView::QtVideoPlayerView(display::DisplayWindow* window, const QRectF& viewPort, double viewPortScale,
                                     std::string baseDirectory)
    : _window(window), _viewPort(viewPort), _scale(std::isfinite(viewPortScale) && viewPortScale > 0 ? viewPortScale : 1),
      _baseDirectory(std::move(baseDirectory))
{
    _widget = new QVideoWidget();
    _widget->setAttribute(Qt::WA_NoSystemBackground);
    _widget->setStyleSheet("background: black;");
    _player = new QMediaPlayer(_widget);
    _audio = new QAudioOutput(_widget);
    _player->setAudioOutput(_audio);
    _player->setVideoOutput(_widget);
    if (_window) {
        _window->addNativeView(_widget, stageRect());
    } else {
        _widget->hide();
    }

    // The handlers capture this, so each one first asks the lifeline whether the view still
    // exists.
    auto life = lifeline();
    QObject::connect(_player, &QMediaPlayer::mediaStatusChanged, _widget, [this, life](QMediaPlayer::MediaStatus s) {
        if (!life.alive()) return;
        // One load can report both LoadedMedia and BufferedMedia, the latter also after a stall;
        // the flag limits "canPlay" to one per load.
        if ((s == QMediaPlayer::LoadedMedia || s == QMediaPlayer::BufferedMedia) && !_canPlaySent) {
            _canPlaySent = true;
            send(EVENT_CAN_PLAY);
            // A listener of "canPlay" may have dropped or disposed of the view, so both are
            // checked again before playing.
            if (life.alive() && _autoPlay && _player) _player->play();
        } else if (s == QMediaPlayer::EndOfMedia) {
            send(EVENT_END);
        }
    });
    QObject::connect(_player, &QMediaPlayer::playbackStateChanged, _widget,
                     [this, life](QMediaPlayer::PlaybackState s) {
                         if (!life.alive()) return;
                         if (s == QMediaPlayer::PlayingState) send(EVENT_PLAY);
                         if (s == QMediaPlayer::PausedState) send(EVENT_PAUSE);
                     });
    QObject::connect(_player, &QMediaPlayer::positionChanged, _widget, [this, life](qint64 ms) {
        if (!life.alive()) return;
        auto pin = lifeline().pin();
        // The player counts in milliseconds and the event in seconds: 1500 becomes 1.5.
        dispatchEventWith(EVENT_TIME_UPDATE, false, double(ms) / 1000.0);
    });
}

QtVideoPlayerView::~QtVideoPlayerView()
{
    // A widget held by the window is left to the window; any other has no parent and must be
    // deleted here. After dispose() the pointer is null and nothing happens.
    if (_widget && (!_window || !_window->hasNativeView(_widget))) delete _widget;
}

QVideoWidget* QtVideoPlayerView::widget() const
{
    return _widget.data();
}

QMediaPlayer* QtVideoPlayerView::player() const
{
    return _player.data();
}

QRectF QtVideoPlayerView::stageRect() const
{
    // A view port of (100, 50, 320, 180) at scale 2 covers (200, 100, 640, 360) on the stage.
    return {_viewPort.x() * _scale, _viewPort.y() * _scale, _viewPort.width() * _scale, _viewPort.height() * _scale};
}

void QtVideoPlayerView::send(const char* event)
{
    auto pin = lifeline().pin();
    dispatchEventWith(event);
}

void QtVideoPlayerView::initialize(bool, bool autoPlayInline, bool)
{
    // Only the first call counts, so a later one can't change the autoplay choice.
    if (_initialized || !_widget) return;
    _initialized = true;
    _autoPlay = autoPlayInline;
    // The platform's controls are never shown: the app draws its own.
    auto life = lifeline();
    // The event waits for the event loop, so a listener added right after initialize() still hears
    // it. With the widget as context, the timer's call is dropped if the widget goes first.
    QTimer::singleShot(0, _widget, [this, life] {
        if (life.alive()) send(EVENT_PLAYER_CREATED);
    });
}

void QtVideoPlayerView::load(const std::string& relativePath, const std::string&)
{
    if (!_player || relativePath.empty()) return;
    const std::string path = platform::file::resolve(_baseDirectory, relativePath);
    // The check is made on the resolved path, and an empty base directory refuses every load.
    if (_baseDirectory.empty() || !platform::file::isInside(path, _baseDirectory)) return;
    // Cleared before the source is set, because the status may change during setSource().
    _canPlaySent = false;
    _player->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void QtVideoPlayerView::play()
{
    if (_player) _player->play();
}

void QtVideoPlayerView::pause()
{
    if (_player) _player->pause();
}

void QtVideoPlayerView::stop()
{
    if (_player) _player->stop();
}

double QtVideoPlayerView::duration() const
{
    return _player ? double(_player->duration()) / 1000.0 : 0;
}

double QtVideoPlayerView::currentTime() const
{
    return _player ? double(_player->position()) / 1000.0 : 0;
}

void QtVideoPlayerView::setCurrentTime(double seconds)
{
    // 2.5 seconds seeks to 2500 ms and -3 to 0; NaN and infinities are ignored.
    if (_player && std::isfinite(seconds)) _player->setPosition(qint64(std::llround(std::max(0.0, seconds) * 1000)));
}

void QtVideoPlayerView::dispose()
{
    if (isDisposed()) return;
    if (_player) {
        // Disconnected before stop(), so that shutting down sends no further events.
        QObject::disconnect(_player, nullptr, nullptr, nullptr);
        _player->stop();
    }
    if (_widget) {
        if (_window && _window->hasNativeView(_widget)) {
            _window->removeNativeView(_widget);
        } else {
            // Deletion is put off because dispose() may be called by a listener while the player
            // is still emitting a signal.
            _widget->deleteLater();
        }
    }
    // From here on the playback calls find no player and do nothing.
    _widget = nullptr;
    _player = nullptr;
    _audio = nullptr;
    VideoPlayerView::dispose();
}

} // namespace platform::native
