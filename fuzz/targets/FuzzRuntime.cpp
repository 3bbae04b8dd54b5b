/*
 * Builds one shared FakeRuntime at first use, for all callers.
 */
#include "targets/FuzzRuntime.h"

namespace fuzzing {

testsupport::FakeRuntime& runtime()
{
    static testsupport::FakeRuntime instance;
    return instance;
}

} // namespace fuzzing
