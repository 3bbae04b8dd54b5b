#include "model/AppFacts.h"

#include "application/core/Configuration.h"
#include "application/device/Device.h"
#include "platform/core/Runtime.h"

namespace model {

namespace {

std::shared_ptr<const AppFacts>& currentFacts()
{
    static std::shared_ptr<const AppFacts> facts;
    return facts;
}

// The version of the runtime's application descriptor on a desktop.
class RuntimeAppFacts final : public AppFacts {
public:
    application::core::Version appVersion() const override
    {
        if (!platform::Runtime::hasInstance()) return {};
        return application::core::Version(platform::Runtime::instance().applicationVersion());
    }
    std::string deviceFamily() const override { return application::device::Device::FAMILY_DESKTOP; }
    std::string deviceType() const override { return application::device::Device::TYPE_DESKTOP; }
};

} // namespace

std::shared_ptr<const AppFacts> AppFacts::of(const application::core::Configuration& configuration,
                                             const application::device::Device& device)
{
    return std::make_shared<FixedAppFacts>(configuration.appVersion, device.family, device.type);
}

const AppFacts& AppFacts::current()
{
    static const RuntimeAppFacts standard;
    const auto& facts = currentFacts();
    return facts ? *facts : standard;
}

void AppFacts::setCurrent(std::shared_ptr<const AppFacts> facts)
{
    currentFacts() = std::move(facts);
}

} // namespace model
