/*
 * Asks the current runtime at each call and caches nothing, so a runtime must exist by then.
 */
#include "application/core/AppDescriptor.h"

#include "platform/runtime/Runtime.h"

namespace application::core {

std::string AppDescriptor::getVersionNumber()
{
    return platform::Runtime::current().applicationVersion();
}

std::string AppDescriptor::getId()
{
    return platform::Runtime::current().applicationId();
}

} // namespace application::core
