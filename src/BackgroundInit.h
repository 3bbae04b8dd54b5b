#pragma once

#include "application/core/Boot.h"
#include "platform/display/Image.h"

// The start-up picture for the screen at hand: the large one on a screen
// whose longer side has at least 1536 pixels, unless the runtime is a
// debugging one, which always gets the small one.
class BackgroundInit {
public:
    BackgroundInit() = delete;

    static application::core::Boot::PictureFactory getBackground();
};

// The two pictures, drawn into their own textures when made. Whoever takes
// one off the stage for good disposes its texture (the entry object does).
class BackgroundSD : public platform::display::Image {
public:
    static constexpr int WIDTH = 1024;
    static constexpr int HEIGHT = 768;
    BackgroundSD();
};

class BackgroundHD : public platform::display::Image {
public:
    static constexpr int WIDTH = 2048;
    static constexpr int HEIGHT = 1536;
    BackgroundHD();
};
