/*
 * Keeps the one table of target names and functions, and finds a target by its exact name.
 */
#include "targets/Targets.h"

namespace fuzzing {

const std::vector<Target>& targets()
{
    static const std::vector<Target> list = {
        {"model_parser", modelParser}, {"html_text", htmlText}, {"preferences", preferences},
        {"file_path", filePath},       {"codec", codec},        {"cipher", cipher},
        {"numbers", numbers},          {"sector_record", sectorRecord},
        {"catalogue_replies", catalogueReplies}, {"loyalty_reply", loyaltyReply}, {"token_file", tokenFile},
    };
    return list;
}

const Target* findTarget(std::string_view name)
{
    // The reference matters: the address returned points into the static list, not at a copy.
    for (const auto& t : targets())
        if (name == t.name) return &t;
    return nullptr;
}

} // namespace fuzzing
