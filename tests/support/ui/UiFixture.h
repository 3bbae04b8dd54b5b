#pragma once

#include "platform/core/ManualClock.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TouchProcessor.h"
#include "platform/ui/Defaults.h"
#include "platform/ui/StyleProvider.h"

#include <gtest/gtest.h>

#include <QPointF>

#include <memory>

namespace uitest {

// A stage with a root, touches and the manual clock; the look of the
// component set is reset around every test.
class UiFixture : public ::testing::Test {
protected:
    platform::ManualClock clock;
    platform::display::Stage stage{1024, 768};
    platform::display::TouchProcessor touches{stage};
    std::shared_ptr<platform::display::Sprite> root = std::make_shared<platform::display::Sprite>();

    void SetUp() override
    {
        platform::ui::StyleProvider::global().clear();
        platform::ui::Defaults::reset();
        platform::ui::Defaults::setDpi(100);
        stage.setRoot(root);
    }

    void TearDown() override
    {
        platform::ui::StyleProvider::global().clear();
        platform::ui::Defaults::reset();
    }

    // One display frame.
    void frame() { clock.advance(platform::Scheduler::FRAME_MS); }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i) frame();
    }

    void tap(QPointF at, int id = 0)
    {
        touches.touchBegan(id, at);
        clock.advance(50);
        touches.touchEnded(id, at);
    }

    // A drag in `steps` moves of one frame each; the finger stays down.
    void dragBy(int id, QPointF from, QPointF by, int steps)
    {
        for (int i = 1; i <= steps; ++i) {
            frame();
            touches.touchMoved(id, from + by * (double(i) / steps));
        }
    }
};

} // namespace uitest
