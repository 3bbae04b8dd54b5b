#include "targets/FuzzCheck.h"
#include "targets/Targets.h"

#include "screen/component/productsearch/ProductSearchRecordCheck.h"

namespace fuzzing {

void sectorRecord(std::string_view input)
{
    using screen::component::productsearch::ProductSearchRecordCheck;
    FUZZ_CHECK(ProductSearchRecordCheck::check(input),
               "a record whose reading threw or whose condition text is not quoted names, numbers and bound values: " +
                   printable(input));
}

} // namespace fuzzing
