#pragma once

#include "update/ApiUpdateCheck.h"

namespace update {

// Asks the catalogue API whether the installed catalogue has an update
// (the package offer of its market and language, with its hashes). Without
// a valid catalogue it answers "no-update" at once. The gate's time
// ("last-update-build-check") is stored after every valid reply.
//
// An offer needs "update-notification" true, the texts "update-headline"
// and "update-description", and at least one hash chosen: the first
// selected variant of each package, its hashes in order. "has-update"
// carries an UpdateContainer whose "default" intent is a
// "build-package-installation" of the installed market and language with
// those hashes; hasUpdate of the app object is set true first.
class VelmoUpdateBuildInterface final : public ApiUpdateCheck {
public:
    static constexpr const char* PREFERENCE_KEY = "last-update-build-check";

    explicit VelmoUpdateBuildInterface(bool ignoreRemindIntervals = false);

    void check() override;
};

} // namespace update
