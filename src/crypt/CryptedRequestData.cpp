/*
 * Builds the body of one request: the constructor loads the key and two public variables, the
 * caller adds its own, and toString enciphers the protected part and joins both. The members are
 * read only at that call, so they may be changed until then.
 */
#include "crypt/CryptedRequestData.h"

#include "application/core/AppDescriptor.h"
#include "application/core/Application.h"
#include "application/core/Configuration.h"
#include "application/core/Version.h"
#include "crypt/Blowfish.h"
#include "platform/runtime/Runtime.h"

namespace cipher {

std::string CryptedRequestData::configuredKey()
{
    auto* application = application::core::Application::instance();
    if (!application || !application->configuration()) return {};
    return application->configuration()->getString(CONFIG_CRYPT_KEY).value_or(std::string());
}

CryptedRequestData::CryptedRequestData() : key(configuredKey())
{
    using application::core::AppDescriptor;
    application::core::Version version;
    auto* application = application::core::Application::instance();
    if (application && application->configuration()) {
        version = application->configuration()->appVersion;
    } else if (platform::Runtime::hasCurrent()) {
        // Reached without a configuration; with no runtime either, the version stays a default
        // Version.
        version.setVersionCode(AppDescriptor::getVersionNumber());
    }
    publicVars["app"] = platform::Runtime::hasCurrent() ? AppDescriptor::getId() : std::string();
    publicVars["version"] = version.getVersionCode();
}

std::string CryptedRequestData::toString() const
{
    platform::Value body = platform::Value::object();
    body["rq"] = publicVars;
    // The protected values become JSON text first, because the cipher works on text.
    body["c"] = Blowfish::encrypt(platform::toJson(protectedVars), key);
    return platform::toJson(body);
}

} // namespace cipher
