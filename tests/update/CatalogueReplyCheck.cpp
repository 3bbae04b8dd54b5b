/*
 * Parses the bytes once and hands the same value to one reader after another. Each reader runs in
 * its own accepted() call, so one that throws does not keep the others from running. Broken rules
 * are noted in one string that a later finding overwrites, so the answer names the last one found.
 */
#include "CatalogueReplyCheck.h"

#include "platform/core/Value.h"
#include "platform/file/FilePath.h"
#include "task/kol/ApiReplyReader.h"
#include "update/ApiAppUpdateTask.h"

#include <exception>
#include <functional>

namespace cataloguereplies {

using platform::Value;
using task::kol::ApiReplyReader;

namespace {

// Also passed to readFileOperations, so removals are checked against the directory they were read
// for.
constexpr const char* BUILD = "/storage/build";
constexpr const char* DOWNLOADS = "/storage/temp/build";

// Runs one reader as a request would: any std::exception is a refusal.
bool accepted(const std::function<void()>& read)
{
    // Anything thrown that is no std::exception passes through to the caller.
    try {
        read();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string checkFileOperations(const task::kol::FileOperations& ops)
{
    for (const auto& path : ops.remove) {
        if (!platform::file::isInside(path, BUILD)) return "a removal outside the build directory: " + path;
    }
    for (const auto& d : ops.download) {
        if (!platform::file::resolveInside(DOWNLOADS, d.target)) return "a download outside its folder: " + d.target;
        if (d.source.rfind("https://", 0) != 0) return "a download not over https: " + d.source;
    }
    // Negated so that NaN, for which >= is false, is caught too.
    if (!(ops.size >= 0)) return "a total size that is no number of at least 0";
    return {};
}

} // namespace

std::string checkCatalogueReply(const std::uint8_t* data, std::size_t size)
{
    const auto reply = platform::parseJson(std::string_view(reinterpret_cast<const char*>(data), size));
    // Input that does not parse, or is a plain JSON null, breaks no rule.
    if (!reply || reply->is_null()) return {};
    const Value& value = *reply;
    std::string broken;

    accepted([&] {
        if (!ApiReplyReader::isMarketReply(value)) return;
        for (const auto& market : ApiReplyReader::readMarkets(value).markets) {
            if (!market->isValid()) broken = "an invalid market";
        }
    });
    accepted([&] {
        if (!ApiReplyReader::isPackageReply(value)) return;
        const auto offer = ApiReplyReader::readPackages(value);
        for (std::size_t i = 0; i < offer.packages.size(); ++i) {
            if (!offer.packages[i]->isValid()) broken = "an invalid package";
            // Only a position after the first is a fault; an offer without this package passes.
            if (i > 0 && offer.packages[i]->code == model::build::BuildPackage::CODE_BASE_INSTALLATION)
                broken = "base-installation not first";
        }
    });
    for (bool isUpdate : {false, true}) {
        accepted([&] {
            if (!ApiReplyReader::isFileOperationReply(value, isUpdate)) return;
            if (auto fault = checkFileOperations(ApiReplyReader::readFileOperations(value, BUILD)); !fault.empty())
                broken = fault;
        });
    }
    accepted([&] {
        if (!update::ApiAppUpdateTask::isAppUpdateReply(value)) return;
        if (!update::ApiAppUpdateTask::readAppUpdate(value, "Version").valid()) broken = "an offer without intent";
    });
    return broken;
}

} // namespace cataloguereplies
