/*
 * Loads, saves and erases one encrypted login record. Construction picks the path and reads the
 * file at once; store() writes the public fields back, and destroy() drops both the file and the
 * fields. Reading and writing share one file key, taken from the network hardware address and
 * cached per runtime. Changing a field touches neither the disk nor the answer of valid() until
 * store() or destroy() runs.
 */
#include "app/tolvo/TolvoToken.h"

#include "application/core/Application.h"
#include "application/device/Device.h"
#include "application/net/Network.h"
#include "crypt/Blowfish.h"
#include "platform/core/Value.h"
#include "platform/file/FilePath.h"
#include "platform/file/FileSystem.h"
#include "platform/runtime/Runtime.h"

#include <filesystem>
#include <utility>

namespace app::tolvo {

namespace fs = platform::file;

namespace {

constexpr const char* MEMBER_DEVICE_NUMBER = "deviceNumber";
constexpr const char* MEMBER_PERSONAL_KEY = "personalKey";
constexpr const char* MEMBER_USER_ID = "userId";

// The file key, kept for the run of the runtime that answered it: a new
// runtime (a new run) asks again.
struct FileKey {
    const platform::Runtime* runtime = nullptr;
    platform::Disposable::Lifeline life;
    std::string key;
};

FileKey& fileKeyCache()
{
    static FileKey cache;
    return cache;
}

std::optional<std::string> fileKey()
{
    if (!platform::Runtime::hasCurrent()) return std::nullopt;
    const auto& runtime = platform::Runtime::current();
    auto& cache = fileKeyCache();
    // Comparing addresses is not enough: a later runtime may be created where an earlier one
    // stood. The lifeline tells the two apart, because the earlier one's is no longer alive.
    if (cache.runtime == &runtime && cache.life.alive()) return cache.key;
    auto address = application::net::Network::getMacAddress();
    // Returns before the cache is touched, so a missing address leaves no half-filled entry
    // behind.
    if (!address || address->empty()) return std::nullopt;
    cache.runtime = &runtime;
    cache.life = runtime.lifeline();
    cache.key = *address;
    return cache.key;
}

bool nonEmpty(const std::optional<std::string>& text)
{
    return text && !text->empty();
}

} // namespace

// The application's device facts come first and the runtime's directory second, so this also works
// before an application exists. With neither, the file name is resolved against an empty
// directory.
std::string TolvoToken::defaultFile()
{
    std::string directory;
    auto* application = application::core::Application::instance();
    if (application && application->device()) {
        directory = application->device()->storageDirectory;
    } else if (platform::Runtime::hasCurrent()) {
        directory = platform::Runtime::current().storageDirectory();
    }
    return fs::resolve(directory, FILE_NAME);
}

TolvoToken::TolvoToken(std::optional<std::string> file) : _file(file ? std::move(*file) : defaultFile())
{
    read();
}

void TolvoToken::read()
{
    // A missing file ends the read before the key is asked for, so the hardware address is not
    // queried without need.
    if (!fs::exists(_file)) return;
    const auto key = fileKey();
    // Without the device's address the file cannot be judged; it stays.
    if (!key) return;

    // Success returns from inside this block. An unreadable file, text that does not parse and a
    // missing member all fall through to the deletion at the end.
    if (auto text = fs::readText(_file)) {
        auto json = platform::parseJson(cipher::Blowfish::decrypt(*text, *key));
        // A failed parse becomes a null value, so the three lookups below deal with it and no
        // separate error path is needed.
        const platform::Value document = json ? std::move(*json) : platform::Value();
        const auto textOf = [&](const char* name) -> std::optional<std::string> {
            const auto& v = platform::member(document, name);
            if (!v.is_string()) return std::nullopt;
            return v.get<std::string>();
        };
        auto device = textOf(MEMBER_DEVICE_NUMBER);
        auto personal = textOf(MEMBER_PERSONAL_KEY);
        auto user = textOf(MEMBER_USER_ID);
        // All or nothing: the fields are assigned together, so a partly filled document leaves
        // them unset.
        if (device && personal && user) {
            deviceNumber = std::move(device);
            personalKey = std::move(personal);
            userId = std::move(user);
            _valid = true;
            return;
        }
    }
    (void)fs::deleteFile(_file);
}

bool TolvoToken::store()
{
    // Cleared first, so each early return below leaves the token invalid while the fields keep
    // their values for another try.
    _valid = false;
    if (!nonEmpty(deviceNumber) || !nonEmpty(personalKey) || !nonEmpty(userId)) return false;
    const auto key = fileKey();
    if (!key) return false;

    platform::Value json = platform::Value::object();
    json[MEMBER_DEVICE_NUMBER] = *deviceNumber;
    json[MEMBER_PERSONAL_KEY] = *personalKey;
    json[MEMBER_USER_ID] = *userId;
    const std::string sealed = cipher::Blowfish::encrypt(platform::toJson(json), *key);
    // Empty cipher text counts as a failure and is caught before the existing file is touched.
    if (sealed.empty()) return false;

    // A bare file name has an empty parent path; there is then no directory to make.
    const std::string directory = std::filesystem::path(_file).parent_path().string();
    if (!directory.empty() && !fs::isDirectory(directory) && !fs::makeDirectories(directory).ok()) return false;
    if (!fs::replaceFile(_file, sealed, fs::Access::OwnerOnly).ok()) return false;
    _valid = true;
    return true;
}

void TolvoToken::destroy()
{
    if (fs::exists(_file)) (void)fs::deleteFile(_file);
    deviceNumber.reset();
    personalKey.reset();
    userId.reset();
    _valid = false;
}

} // namespace app::tolvo
