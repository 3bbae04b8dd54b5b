/*
 * Both functions compare a reader of outside bytes with a plain model of what it should give,
 * returning a sentence for the first mismatch and nullopt when there is none. The envelope check
 * decodes the same bytes under two keys and holds both results against its own JSON parse. The
 * token check writes the bytes to disk and builds two tokens over that file in turn, changing the
 * reported network interfaces in between.
 */
#include "task/tolvo/LoyaltyInputChecks.h"

#include "app/tolvo/TolvoToken.h"
#include "crypt/CryptedResponseData.h"
#include "platform/core/Value.h"
#include "platform/file/FileSystem.h"

#include <exception>

namespace loyaltytest {

namespace fs = platform::file;

std::optional<std::string> checkReplyEnvelope(std::string_view bytes, const std::string& key)
{
    try {
        const cipher::CryptedResponseData underKey(bytes, key);
        const cipher::CryptedResponseData configured(bytes);
        auto json = platform::parseJson(bytes);
        // A body nested too deep is treated like one that did not parse, so both parts are
        // expected to be empty objects even though the JSON is well formed.
        if (cipher::CryptedResponseData::nestsTooDeep(bytes)) json.reset();
        for (const auto* reply : {&underKey, &configured}) {
            if (!json || !json->is_object()) {
                if (reply->publicVars != platform::Value::object() || reply->protectedVars != platform::Value::object())
                    return "a body that is no JSON object gave content";
            } else if (json->contains("rs") && reply->publicVars != (*json)["rs"]) {
                return "\"rs\" was not kept";
            } else if (json->contains("c") && !(*json)["c"].is_string() && reply->protectedVars != (*json)["c"]) {
                // Only a "c" that is not a string can be compared here, since what a string yields
                // depends on the key.
                return "a clear \"c\" was not taken as it is";
            }
        }
    } catch (const std::exception& e) {
        return std::string("the envelope threw: ") + e.what();
    } catch (...) {
        return "the envelope threw";
    }
    return std::nullopt;
}

std::optional<std::string> checkTokenFile(std::string_view bytes, const std::string& file,
                                          testsupport::FakeRuntime& runtime, const std::string& address)
{
    try {
        if (!fs::writeText(file, bytes).ok()) return "the file could not be written";
        runtime.setNetworkInterfaces({{"lo", "lo", "00:00:00:00:00:00", true}});
        const app::tolvo::TolvoToken offline(file);
        // The address appears before offline is asked, so a token built without one has to stay
        // invalid afterwards.
        runtime.setNetworkInterfaces({{"eth0", "eth0", address, true}});
        if (offline.valid()) return "a token was valid without a file key";
        // The file is compared before the second token is built, because that one may delete it.
        const auto kept = fs::readBytes(file);
        if (!kept || *kept != bytes) return "the file did not stay whole while no address was available";

        const app::tolvo::TolvoToken token(file);
        if (token.valid()) {
            if (!fs::exists(file)) return "a valid token lost its file";
            if (!token.deviceNumber || !token.personalKey || !token.userId) return "a valid token lacks a field";
        } else if (fs::exists(file)) {
            return "a refused file was not deleted";
        }
    } catch (const std::exception& e) {
        return std::string("the token threw: ") + e.what();
    }
    return std::nullopt;
}

} // namespace loyaltytest
