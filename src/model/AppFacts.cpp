#include "model/AppFacts.h"

#include "platform/core/Runtime.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <tuple>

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
    Version appVersion() const override
    {
        if (!platform::Runtime::hasInstance()) return {};
        return Version::parse(platform::Runtime::instance().applicationVersion());
    }
    std::string deviceFamily() const override { return "desktop"; }
    std::string deviceType() const override { return "desktop"; }
};

unsigned part(const QString& text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d)) return 0;
    // Truncated toward zero and kept in 32 bits, so a negative part wraps.
    double m = std::fmod(std::trunc(d), 4294967296.0);
    if (m < 0) m += 4294967296.0;
    return static_cast<unsigned>(m);
}

} // namespace

bool AppFacts::Version::isNewerThan(const Version& other) const
{
    return std::tie(major, minor, build) > std::tie(other.major, other.minor, other.build);
}

AppFacts::Version AppFacts::Version::parse(const std::string& text)
{
    const QStringList parts = QString::fromStdString(text).split(QLatin1Char('.'));
    if (parts.size() != 3) return {};
    return {part(parts[0]), part(parts[1]), part(parts[2])};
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
