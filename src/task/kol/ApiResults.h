#pragma once

#include "model/build/BuildMarket.h"
#include "model/build/BuildPackage.h"

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace task::kol {

// The texts of a reply's "translations": text values only.
using Translations = std::map<std::string, std::string, std::less<>>;

// A reply that parses as JSON but cannot be used; the request ends with
// "net-unexpected-data".
class ReplyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The result of the market list request.
struct MarketList {
    // The valid markets in reply order.
    std::vector<std::shared_ptr<model::build::BuildMarket>> markets;
    Translations translations;
};

// The result of the package offer request.
struct PackageOffer {
    // The reply's "update-notification" was true: the installed catalogue
    // has an update.
    bool updateNotification = false;
    // The valid packages in reply order, "base-installation" first.
    std::vector<std::shared_ptr<model::build::BuildPackage>> packages;
    Translations translations;
};

// One file to fetch: the URL and the path below the download folder.
struct Download {
    std::string source;
    std::string target;

    bool operator==(const Download&) const = default;
};

// The result of the file-operation request.
struct FileOperations {
    // Bytes to download, the sum of the downloads' sizes.
    double size = 0;
    // In reply order.
    std::vector<Download> download;
    // Paths inside the build directory, in reply order.
    std::vector<std::string> remove;
};

} // namespace task::kol
