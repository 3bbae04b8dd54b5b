/*
 * Looks up an offer's notes and tells whether it has an intent to fire.
 */
#include "update/UpdateContainer.h"

namespace update {

std::string UpdateContainer::getReleaseNote(const std::string& key) const
{
    auto it = releaseNotes.find(key);
    return it == releaseNotes.end() ? key : it->second;
}

bool UpdateContainer::valid() const
{
    auto it = intents.find(LINKAGE_DEFAULT);
    // A null pointer under the key counts as no intent.
    return it != intents.end() && it->second != nullptr;
}

} // namespace update
