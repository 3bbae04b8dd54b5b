#pragma once

#include <memory>
#include <string>

namespace model {

// The run-time facts the content reader applies: the application's version
// (for the rule between the two home blocks) and the device's family and type
// (for the device override of meta settings). The application object makes
// its facts current; until then the version comes from the runtime's
// application descriptor and the device is a desktop.
class AppFacts {
public:
    struct Version {
        unsigned major = 0;
        unsigned minor = 0;
        unsigned build = 0;

        // Whether this version is above the other, comparing major, then
        // minor, then build.
        bool isNewerThan(const Version& other) const;
        // Three parts split at "."; any other text gives 0.0.0. A part that is
        // not a number gives 0.
        static Version parse(const std::string& text);
    };

    virtual ~AppFacts() = default;

    virtual Version appVersion() const = 0;
    // "desktop", "android" or "ios".
    virtual std::string deviceFamily() const = 0;
    // "desktop", "tablet" or "phone".
    virtual std::string deviceType() const = 0;

    static const AppFacts& current();
    // Makes `facts` current; nullptr goes back to the standard facts.
    static void setCurrent(std::shared_ptr<const AppFacts> facts);
};

// Facts fixed at construction.
class FixedAppFacts final : public AppFacts {
public:
    explicit FixedAppFacts(Version version, std::string family = "desktop", std::string type = "desktop")
        : _version(version), _family(std::move(family)), _type(std::move(type))
    {
    }

    Version appVersion() const override { return _version; }
    std::string deviceFamily() const override { return _family; }
    std::string deviceType() const override { return _type; }

private:
    Version _version;
    std::string _family;
    std::string _type;
};

} // namespace model
