#pragma once

#include "platform/anim/Juggler.h"
#include "platform/anim/Tweenable.h"
#include "platform/core/Disposable.h"
#include "platform/core/ManualClock.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace animtest {

// Stands in for a display object: numeric properties by name, and a dispose()
// that removes its tweens from the shared juggler as display objects do.
// Any read or write after dispose() fails the test.
class Sprite : public platform::anim::Tweenable, public platform::Disposable {
public:
    std::map<std::string, double, std::less<>> props{{"x", 0},      {"y", 0},      {"alpha", 1},  {"scaleX", 1},
                                                     {"scaleY", 1}, {"width", 100}, {"height", 50}};
    int writes = 0;

    double& operator[](std::string_view name) { return props.find(name)->second; }

    bool tweenGet(std::string_view property, double& value) const override
    {
        if (isDisposed()) ADD_FAILURE() << "read of a disposed sprite";
        auto it = props.find(property);
        if (it == props.end()) return false;
        value = it->second;
        return true;
    }
    bool tweenSet(std::string_view property, double value) override
    {
        if (isDisposed()) ADD_FAILURE() << "write to a disposed sprite";
        auto it = props.find(property);
        if (it == props.end()) return false;
        it->second = value;
        ++writes;
        return true;
    }
    void dispose() override
    {
        platform::anim::Juggler::main().removeTweens(this);
        Disposable::dispose();
    }
};

// A fresh manual clock per test; the shared juggler must start empty.
class OnClock : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(juggler.isEmpty()); }

    // Runs every frame up to and including frame k of the clock's 60 Hz grid.
    void toFrame(int k) { clock.advance(k * 1000.0 / 60 + 0.001 - clock.now()); }
    // The frame the clock last passed.
    int frame() const { return static_cast<int>(clock.now() * 60 / 1000 + 1e-6); }

    platform::ManualClock clock;
    platform::anim::Juggler& juggler = platform::anim::Juggler::main();
};

} // namespace animtest
