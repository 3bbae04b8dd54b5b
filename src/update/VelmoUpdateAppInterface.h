#pragma once

#include "update/ApiUpdateCheck.h"

namespace update {

// Asks the catalogue API whether a newer app is on offer. The gate's time
// ("last-update-app-check") is stored only after an offer, so without one
// every periodic check asks again. "has-update" carries the UpdateContainer
// of the reply (an "external" intent to the store link).
class VelmoUpdateAppInterface final : public ApiUpdateCheck {
public:
    static constexpr const char* PREFERENCE_KEY = "last-update-app-check";

    explicit VelmoUpdateAppInterface(bool ignoreRemindIntervals = false);

    void check() override;
};

} // namespace update
