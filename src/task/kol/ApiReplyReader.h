#pragma once

#include "model/build/BuildTypes.h"
#include "platform/core/Value.h"
#include "task/kol/ApiResults.h"

#include <string>
#include <string_view>

namespace task::kol {

// The rules that turn the catalogue API's replies into offer records and
// file operations. The checks (is...) answer whether a reply has the shape a
// request needs; the readers build the result and throw ReplyError (or a
// JSON type error) for a reply that cannot be used. Entries that do not meet
// the rules are skipped silently; only an empty result is an error.
class ApiReplyReader {
public:
    ApiReplyReader() = delete;

    // "markets" is an array.
    static bool isMarketReply(const platform::Value& reply);
    // Markets with their valid languages and the default; ReplyError
    // "Invalid market configuration" when none is valid.
    static MarketList readMarkets(const platform::Value& reply);

    // "packages" is an array.
    static bool isPackageReply(const platform::Value& reply);
    // The offer: later codes replace earlier ones, virtual packages gather
    // the hashes of what they include (which then is not offered alone),
    // "base-installation" first; ReplyError "No valid package
    // configuration" when nothing is left.
    static PackageOffer readPackages(const platform::Value& reply);

    // "packages" is present; for an update of the installed catalogue at
    // least one entry must also carry "base" and a non-empty "files" array.
    static bool isFileOperationReply(const platform::Value& reply, bool isUpdate);
    // Downloads ("c", "u") and removals ("d", below buildDirectory) in
    // reply order; other actions are ignored. ReplyError for a path that
    // could leave its folder, for a download without a text "base", whose
    // base is not an https URL, or whose "s" is not a number of at least 0.
    static FileOperations readFileOperations(const platform::Value& reply, const std::string& buildDirectory);

    // A non-empty relative path without a scheme prefix, leading separator,
    // "." or ".." segment (split at "/" and "\") or NUL byte.
    static bool isSafeRelativePath(std::string_view path);
    // `base` (an https URL) followed by `path` with every byte that cannot
    // stand in a URL path percent-encoded; ReplyError for another base.
    static std::string downloadSource(const std::string& base, std::string_view path);

    // Every text value of the reply's "translations".
    static Translations readTranslations(const platform::Value& reply);
    // An image object ({type: {definition: {"url": ...}}}) as an image
    // table. A null definition value throws ReplyError; a type whose value
    // is null is skipped when skipNullTypes, else it gives an image
    // without sources.
    static model::build::ImageTable readImages(const platform::Value& images, bool skipNullTypes);
};

} // namespace task::kol
