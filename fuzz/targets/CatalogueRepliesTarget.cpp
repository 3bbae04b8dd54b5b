/*
 * Parses the input as JSON and offers the value to the readers for markets, packages, file
 * operations and app updates in turn. Each first asks its own test whether the reply is of its
 * kind, and what it then returns is checked against rules such as paths staying inside their
 * folders. A reader may refuse by throwing a std::exception, which ends only its own turn; a
 * Violation passes through to the caller. The readers' turns share nothing but the parsed value
 * and the text used in messages.
 */
#include "targets/FuzzCheck.h"
#include "targets/Targets.h"

#include "model/build/BuildPackage.h"
#include "platform/core/Value.h"
#include "platform/file/FilePath.h"
#include "task/kol/ApiReplyReader.h"
#include "update/ApiAppUpdateTask.h"

#include <exception>
#include <functional>
#include <string>

namespace fuzzing {

namespace {

using platform::Value;
using task::kol::ApiReplyReader;

// The same BUILD goes to the reader and to the check of its removals, so the two must not drift
// apart.
constexpr const char* BUILD = "/storage/build";
constexpr const char* DOWNLOADS = "/storage/temp/build";

// Runs one reader as a request would: any std::exception is a refusal (the
// request turns it into "net-unexpected-data"). A broken rule is no refusal.
void readAsRequest(const std::function<void()>& read)
{
    try {
        read();
    } catch (const Violation&) {
        // Handlers are tried in order. This one stands first so that a Violation can't be
        // swallowed as a refusal by the broader handler below.
        throw;
    } catch (const std::exception&) {
    }
}

// A URL scheme is read in any case ("Https://" is fetched over TLS as well).
bool isHttps(std::string_view source)
{
    constexpr std::string_view scheme = "https://";
    if (source.size() < scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        const char c = source[i] >= 'A' && source[i] <= 'Z' ? char(source[i] - 'A' + 'a') : source[i];
        if (c != scheme[i]) return false;
    }
    return true;
}

void checkFileOperations(const task::kol::FileOperations& ops, const std::string& what)
{
    for (const auto& path : ops.remove)
        FUZZ_CHECK(platform::file::isInside(path, BUILD), what + ": a removal outside the build directory: " + printable(path));
    for (const auto& d : ops.download) {
        FUZZ_CHECK(platform::file::resolveInside(DOWNLOADS, d.target),
                   what + ": a download outside its folder: " + printable(d.target));
        FUZZ_CHECK(isHttps(d.source), what + ": a download not over https: " + printable(d.source));
    }
    // A NaN would fail this comparison as well.
    FUZZ_CHECK(ops.size >= 0, what + ": a total size that is no number of at least 0");
}

} // namespace

// The input: the body of a catalogue API reply, through every reader of it.
void catalogueReplies(std::string_view input)
{
    const auto reply = platform::parseJson(input);
    if (!reply || reply->is_null()) return;
    const Value& value = *reply;
    const std::string what = "reply " + printable(input, 400);

    readAsRequest([&] {
        // This leaves only the lambda, so the readers below still get the reply.
        if (!ApiReplyReader::isMarketReply(value)) return;
        for (const auto& market : ApiReplyReader::readMarkets(value).markets)
            FUZZ_CHECK(market->isValid(), what + ": an invalid market");
    });
    readAsRequest([&] {
        if (!ApiReplyReader::isPackageReply(value)) return;
        const auto offer = ApiReplyReader::readPackages(value);
        for (std::size_t i = 0; i < offer.packages.size(); ++i) {
            FUZZ_CHECK(offer.packages[i]->isValid(), what + ": an invalid package");
            // The base installation may be absent, but if present it must be first and single:
            // base, other passes; other, base and base, base both fail.
            FUZZ_CHECK(i == 0 || offer.packages[i]->code != model::build::BuildPackage::CODE_BASE_INSTALLATION,
                       what + ": base-installation not first");
        }
    });
    // Both kinds are tried on one reply, each in its own call, so a refusal as a first
    // installation doesn't skip the update.
    for (bool isUpdate : {false, true}) {
        readAsRequest([&] {
            if (!ApiReplyReader::isFileOperationReply(value, isUpdate)) return;
            checkFileOperations(ApiReplyReader::readFileOperations(value, BUILD),
                                what + (isUpdate ? " as an update" : " as a first installation"));
        });
    }
    readAsRequest([&] {
        if (!update::ApiAppUpdateTask::isAppUpdateReply(value)) return;
        FUZZ_CHECK(update::ApiAppUpdateTask::readAppUpdate(value, "Version").valid(), what + ": an offer without intent");
    });
}

} // namespace fuzzing
