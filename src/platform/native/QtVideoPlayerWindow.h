#pragma once

#include <QWidget>

#include <string>

class QMediaPlayer;

namespace platform::display {
class DisplayWindow;
}

namespace platform::native {

// The desktop's own video player: a black view over the whole stage in the
// display window's native-view layer (a window of its own without one) that
// plays one file from its start and goes at the end, on a click or on
// Escape. It deletes itself.
class QtVideoPlayerWindow final : public QWidget {
public:
    // Starts playing at once; null (and nothing shown) for a path that names
    // no readable file. The player deletes itself when it goes.
    static QtVideoPlayerWindow* play(display::DisplayWindow* window, const std::string& path);

    QMediaPlayer* player() const { return _player; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QtVideoPlayerWindow(display::DisplayWindow* window, const std::string& path);
    void finish();

    display::DisplayWindow* _window;
    QMediaPlayer* _player = nullptr;
    bool _finished = false;
};

} // namespace platform::native
