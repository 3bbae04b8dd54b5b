#include "targets/FuzzCheck.h"
#include "targets/Targets.h"

#include "app/tolvo/TolvoToken.h"
#include "crypt/Blowfish.h"
#include "crypt/CryptedResponseData.h"
#include "platform/core/Value.h"
#include "platform/file/FileSystem.h"
#include "support/FakeRuntime.h"

#include <exception>
#include <fstream>
#include <string>

namespace fuzzing {

namespace fs = platform::file;

namespace {

// The key a reply is read under; the configured one is empty here, as no
// application runs.
constexpr const char* REPLY_KEY = "fuzz-reply-key";
// The device's hardware address: the token file's key.
constexpr const char* ADDRESS = "02:42:AC:11:00:02";

// The bytes as the token file, read first while a new run's runtime reports
// no hardware address (the token is invalid and the file stays as it was),
// then with the address: a valid token keeps its file and has every field,
// a refused file is deleted.
void readTokenFile(std::string_view bytes, const std::string& what)
{
    // Each read in a run of its own, whose address is asked for afresh.
    testsupport::FakeRuntime run;
    const std::string file = run.storageDirectory() + "/token-under-test";
    try {
        // Written plain: the durable write syncs to disk, which would bound
        // the rate at a few dozen inputs a second and is not what is tested.
        {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            FUZZ_CHECK(out.flush().good(), what + ": the file could not be written");
        }
        run.setNetworkInterfaces({{"lo", "lo", "00:00:00:00:00:00", true}});
        const app::tolvo::TolvoToken offline(file);
        run.setNetworkInterfaces({{"eth0", "eth0", ADDRESS, true}});
        FUZZ_CHECK(!offline.valid(), what + ": a token was valid without a file key");
        const auto kept = fs::readBytes(file);
        FUZZ_CHECK(kept && *kept == bytes, what + ": the file did not stay whole while no address was available");

        const app::tolvo::TolvoToken token(file);
        if (token.valid()) {
            FUZZ_CHECK(fs::exists(file), what + ": a valid token lost its file");
            FUZZ_CHECK(token.deviceNumber && token.personalKey && token.userId, what + ": a valid token lacks a field");
        } else {
            FUZZ_CHECK(!fs::exists(file), what + ": a refused file was not deleted");
        }
    } catch (const Violation&) {
        throw;
    } catch (const std::exception& e) {
        fail(__FILE__, __LINE__, what + ": the token threw: " + e.what());
    }
}

} // namespace

// The input: a reply body of the loyalty service, read under a key and under
// the configured one.
void loyaltyReply(std::string_view input)
{
    const std::string what = "reply " + printable(input, 400);
    try {
        const cipher::CryptedResponseData underKey(input, std::string(REPLY_KEY));
        const cipher::CryptedResponseData configured(input);
        auto json = platform::parseJson(input);
        if (cipher::CryptedResponseData::nestsTooDeep(input)) json.reset();
        for (const auto* reply : {&underKey, &configured}) {
            if (!json || !json->is_object()) {
                FUZZ_CHECK(reply->publicVars == platform::Value::object() && reply->protectedVars == platform::Value::object(),
                           what + ": a body that is no JSON object gave content");
            } else if (json->contains("rs")) {
                FUZZ_CHECK(reply->publicVars == (*json)["rs"], what + ": \"rs\" was not kept");
            } else if (json->contains("c") && !(*json)["c"].is_string()) {
                FUZZ_CHECK(reply->protectedVars == (*json)["c"], what + ": a clear \"c\" was not taken as it is");
            }
        }
    } catch (const Violation&) {
        throw;
    } catch (const std::exception& e) {
        fail(__FILE__, __LINE__, what + ": the envelope threw: " + e.what());
    } catch (...) {
        fail(__FILE__, __LINE__, what + ": the envelope threw");
    }
}

// The input: the token file as it is, and the input enciphered under the
// address, so that its JSON is what the token reads.
void tokenFile(std::string_view input)
{
    readTokenFile(input, "file " + printable(input, 400));
    readTokenFile(cipher::Blowfish::encrypt(input, ADDRESS), "enciphered " + printable(input, 400));
}

} // namespace fuzzing
