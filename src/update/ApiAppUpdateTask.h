#pragma once

#include "task/kol/ApiCommonTask.h"
#include "update/UpdateContainer.h"

namespace update {

// Asks the catalogue API for an app update ("method" "app-update").
// "complete" carries an UpdateContainer whose "default" intent is an
// "external" intent to the store link; a reply without a complete offer,
// a plain "no update" included, ends in "net-unexpected-data".
//
// It stands with the update checks, not with the other requests, because
// its result is their offer record.
class ApiAppUpdateTask final : public task::kol::ApiCommonTask {
public:
    ApiAppUpdateTask() = default;

    // "update-notification" is true and "update" holds the texts "version",
    // "headline", "copy" and "source".
    static bool isAppUpdateReply(const platform::Value& reply);
    // The offer: `versionLabel`, a blank and the version as its context,
    // the headline and copy as release notes, the store link as it was
    // given. task::kol::ReplyError "Invalid UpdateContainer" when it has no
    // "default" intent.
    static UpdateContainer readAppUpdate(const platform::Value& reply, const std::string& versionLabel);

protected:
    void _initialize() override;
    bool _validateResponse(const platform::Value& data) override;
    std::any _parseResponseData(const platform::Value& data) override;
};

} // namespace update
