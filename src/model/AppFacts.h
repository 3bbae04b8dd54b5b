#pragma once

#include "application/core/Version.h"

#include <memory>
#include <string>

namespace application::core {
class Configuration;
}
namespace application::device {
class Device;
}

namespace model {

// The run-time facts the content reader applies: the application's version
// (for the rule between the two home blocks) and the device's family and type
// (for the device override of meta settings). Unless facts were made current
// with setCurrent, they are the running application object's configuration
// and device; without one the version comes from the runtime's application
// descriptor and the device is a desktop.
class AppFacts {
public:
    virtual ~AppFacts() = default;

    virtual application::core::Version appVersion() const = 0;
    // "desktop", "android" or "ios".
    virtual std::string deviceFamily() const = 0;
    // "desktop", "tablet" or "phone".
    virtual std::string deviceType() const = 0;

    // The facts of the application's configuration and device, taken now.
    static std::shared_ptr<const AppFacts> of(const application::core::Configuration& configuration,
                                              const application::device::Device& device);

    static const AppFacts& current();
    // Makes `facts` current; nullptr goes back to the application's facts.
    static void setCurrent(std::shared_ptr<const AppFacts> facts);
};

// Facts fixed at construction.
class FixedAppFacts final : public AppFacts {
public:
    explicit FixedAppFacts(application::core::Version version, std::string family = "desktop",
                           std::string type = "desktop")
        : _version(version), _family(std::move(family)), _type(std::move(type))
    {
    }

    application::core::Version appVersion() const override { return _version; }
    std::string deviceFamily() const override { return _family; }
    std::string deviceType() const override { return _type; }

private:
    application::core::Version _version;
    std::string _family;
    std::string _type;
};

} // namespace model
