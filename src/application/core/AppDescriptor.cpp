#include "application/core/AppDescriptor.h"

#include "platform/runtime/Runtime.h"

namespace application::core {

std::string AppDescriptor::getVersionNumber()
{
    return platform::Runtime::instance().applicationVersion();
}

std::string AppDescriptor::getId()
{
    return platform::Runtime::instance().applicationId();
}

} // namespace application::core
