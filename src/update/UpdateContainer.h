#pragma once

#include "model/base/ModelIntent.h"
#include "model/base/ModelTypes.h"

#include <map>
#include <memory>
#include <string>

namespace update {

// One update offer, the payload of an update checker's "has-update": its
// release notes, what the update button fires and a line shown with it.
class UpdateContainer final {
public:
    static constexpr const char* LINKAGE_DEFAULT = "default";
    static constexpr const char* NOTE_HEADLINE = "headline";
    static constexpr const char* NOTE_DESCRIPTION = "description";

    // "headline" and "description".
    std::map<std::string, std::string, std::less<>> releaseNotes;
    // By linkage; only "default" is fired.
    std::map<std::string, std::shared_ptr<model::base::ModelIntent>, std::less<>> intents;
    // A line under the headline; none when not set.
    model::base::Text context;

    // The note under the key, or the key itself when there is none.
    std::string getReleaseNote(const std::string& key) const;
    // Holds a "default" intent.
    bool valid() const;
};

} // namespace update
