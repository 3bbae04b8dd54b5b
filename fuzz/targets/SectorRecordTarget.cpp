#include "targets/FuzzCheck.h"
#include "targets/Targets.h"

#include "platform/core/Value.h"
#include "screen/component/productsearch/ProductSearchRecordCheck.h"

#include <algorithm>

namespace fuzzing {

namespace {

// parseJson builds its values itself; it must refuse what the library's own
// parser refuses and otherwise give the same value, member order included.
void parsesAsTheLibrary(std::string_view input)
{
    const auto ours = platform::parseJson(input);
    const platform::Value reference = platform::Value::parse(input.begin(), input.end(), nullptr, false);
    FUZZ_CHECK(ours.has_value() == !reference.is_discarded(),
               std::string(ours ? "accepted" : "refused") + " against the library parser: " + printable(input));
    // Comparing and writing recurse; every bracket counted bounds the depth.
    const auto brackets = std::count_if(input.begin(), input.end(), [](char c) { return c == '[' || c == '{'; });
    if (!ours || brackets > 500) return;
    FUZZ_CHECK(*ours == reference && platform::toJson(*ours) == platform::toJson(reference),
               "a value unlike the library parser's: " + printable(input));
}

} // namespace

void sectorRecord(std::string_view input)
{
    using screen::component::productsearch::ProductSearchRecordCheck;
    parsesAsTheLibrary(input);
    FUZZ_CHECK(ProductSearchRecordCheck::check(input),
               "a record whose reading threw or whose condition text is not quoted names, numbers and bound values: " +
                   printable(input));
}

} // namespace fuzzing
