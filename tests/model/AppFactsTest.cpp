/*
 * Checks what AppFacts::current() answers in its two states: the facts last given to setCurrent,
 * or the runtime's own once setCurrent(nullptr) has cleared them. That state is shared, so the
 * first test clears it before reading and the second clears it when done.
 */
#include "model/AppFacts.h"

#include "application/core/Configuration.h"
#include "application/device/Device.h"
#include "support/FakeRuntime.h"

#include <gtest/gtest.h>

using model::AppFacts;

TEST(AppFacts, StandardFactsReadTheRuntimeOnADesktop)
{
    testsupport::FakeRuntime runtime;
    runtime.setApplication("test.app", "2.3.4");
    AppFacts::setCurrent(nullptr);
    EXPECT_EQ(AppFacts::current().appVersion().getVersionCode(), "2.3.4");
    EXPECT_EQ(AppFacts::current().deviceFamily(), "desktop");
    EXPECT_EQ(AppFacts::current().deviceType(), "desktop");
}

TEST(AppFacts, FactsOfTheApplicationsConfigurationAndDevice)
{
    testsupport::FakeRuntime runtime;
    runtime.setApplication("test.app", "1.2.0");
    const platform::Value runConfig{{"device", {{"family", "android"}, {"type", "tablet"}}}};
    application::core::Configuration configuration(runConfig, runtime);
    application::device::Device device(runConfig, runtime);

    // The family and type come from runConfig, which holds no version, so "1.2.0" can only come
    // from the runtime.
    AppFacts::setCurrent(AppFacts::of(configuration, device));
    EXPECT_EQ(AppFacts::current().appVersion().getVersionCode(), "1.2.0");
    EXPECT_EQ(AppFacts::current().deviceFamily(), "android");
    EXPECT_EQ(AppFacts::current().deviceType(), "tablet");
    AppFacts::setCurrent(nullptr);
    EXPECT_EQ(AppFacts::current().deviceFamily(), "desktop");
}
