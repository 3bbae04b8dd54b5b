/*
 * Answers which version and device apply at the moment, either from facts set by a caller or from
 * the running application. One shared pointer holds the set facts: setCurrent replaces it, and
 * current returns its target or, when it is null, a standard object that asks the application at
 * each question.
 */
#include "model/AppFacts.h"

#include "application/core/Application.h"
#include "application/core/Configuration.h"
#include "application/device/Device.h"
#include "platform/runtime/Runtime.h"

#include <utility>

namespace model {

namespace {

// Created on first use and handed out by reference, so that setCurrent can assign to it.
std::shared_ptr<const AppFacts>& currentFacts()
{
    static std::shared_ptr<const AppFacts> facts;
    return facts;
}

// The running application object's version and device, asked at every use;
// without one the runtime's descriptor's version on a desktop.
class ApplicationAppFacts final : public AppFacts {
public:
    application::core::Version appVersion() const override
    {
        // Configuration and device are tested separately, since an application object may have one
        // without the other.
        if (const auto* configuration = application().first) return configuration->appVersion;
        if (!platform::Runtime::hasCurrent()) return {};
        return application::core::Version(platform::Runtime::current().applicationVersion());
    }
    std::string deviceFamily() const override
    {
        const auto* device = application().second;
        return device ? device->family : application::device::Device::FAMILY_DESKTOP;
    }
    std::string deviceType() const override
    {
        const auto* device = application().second;
        return device ? device->type : application::device::Device::TYPE_DESKTOP;
    }

private:
    static std::pair<const application::core::Configuration*, const application::device::Device*> application()
    {
        const auto* app = application::core::Application::instance();
        if (!app) return {nullptr, nullptr};
        return {app->configuration(), app->device()};
    }
};

} // namespace

std::shared_ptr<const AppFacts> AppFacts::of(const application::core::Configuration& configuration,
                                             const application::device::Device& device)
{
    // The three values are copied, so later changes to the configuration or the device do not show
    // in the result.
    return std::make_shared<FixedAppFacts>(configuration.appVersion, device.family, device.type);
}

const AppFacts& AppFacts::current()
{
    static const ApplicationAppFacts standard;
    const auto& facts = currentFacts();
    // The reference stays valid only while the facts have an owner; setCurrent may release them.
    return facts ? *facts : standard;
}

void AppFacts::setCurrent(std::shared_ptr<const AppFacts> facts)
{
    currentFacts() = std::move(facts);
}

} // namespace model
