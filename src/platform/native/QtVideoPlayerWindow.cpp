/*
 * Plays one file in a black widget and closes it when playback is over. play() checks the path and
 * creates the widget, whose constructor places it and starts the file. The end of the media, a
 * failure, a click and Escape all lead to finish(), which takes effect once.
 */
#include "platform/native/QtVideoPlayerWindow.h"

#include "platform/display/DisplayWindow.h"
#include "platform/display/Stage.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoWidget>

namespace platform::native {

QtVideoPlayerWindow* QtVideoPlayerWindow::play(display::DisplayWindow* window, const std::string& path)
{
    const QFileInfo file(QString::fromStdString(path));
    // An empty path, a directory and an unreadable file all end here, before a widget is made.
    if (path.empty() || !file.isFile() || !file.isReadable()) return nullptr;
    return new QtVideoPlayerWindow(window, file.absoluteFilePath().toStdString());
}

QtVideoPlayerWindow::QtVideoPlayerWindow(display::DisplayWindow* window, const std::string& path) : _window(window)
{
    // Lets close() delete the widget when it stands as a window of its own.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet("background: black;");
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* video = new QVideoWidget(this);
    // Clicks and keys reach this widget.
    video->setAttribute(Qt::WA_TransparentForMouseEvents);
    layout->addWidget(video);
    _player = new QMediaPlayer(this);
    _player->setAudioOutput(new QAudioOutput(this));
    _player->setVideoOutput(video);
    QObject::connect(_player, &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::EndOfMedia || s == QMediaPlayer::InvalidMedia) finish();
    });
    QObject::connect(_player, &QMediaPlayer::errorOccurred, this, [this] { finish(); });

    // With a stage the player covers it fully from (0, 0); otherwise it opens as a separate 1024
    // by 768 window.
    if (_window && _window->stage()) {
        const auto& stage = *_window->stage();
        _window->addNativeView(this, QRectF(0, 0, stage.stageWidth(), stage.stageHeight()));
    } else {
        resize(1024, 768);
        show();
    }
    // Without the focus, Escape would not reach keyPressEvent().
    setFocus();
    // The signals are connected by now, so an error reported while the source is being set reaches
    // finish().
    _player->setSource(QUrl::fromLocalFile(QString::fromStdString(path)));
    _player->play();
}

void QtVideoPlayerWindow::finish()
{
    // One broken file can report both InvalidMedia and an error, and stopping can bring further
    // signals; later calls return here.
    if (_finished) return;
    _finished = true;
    _player->stop();
    // The window's layer must release a view it holds; a widget outside it is simply closed.
    if (_window && _window->hasNativeView(this)) {
        _window->removeNativeView(this);
    } else {
        close();
    }
}

void QtVideoPlayerWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        finish();
        // Escape is used up here, while other keys get QWidget's usual handling.
        return;
    }
    QWidget::keyPressEvent(event);
}

void QtVideoPlayerWindow::mousePressEvent(QMouseEvent*)
{
    finish();
}

} // namespace platform::native
