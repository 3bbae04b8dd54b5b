/*
 * Asks the catalogue API for a newer app if mayAsk() agrees, and sends the reply on.
 */
#include "update/VelmoUpdateAppInterface.h"

#include "update/ApiAppUpdateTask.h"
#include "update/UpdateContainer.h"

namespace update {

VelmoUpdateAppInterface::VelmoUpdateAppInterface(bool ignoreRemindIntervals)
    : ApiUpdateCheck(PREFERENCE_KEY, ignoreRemindIntervals)
{
}

void VelmoUpdateAppInterface::check()
{
    if (!mayAsk()) return;
    ask(application::task::Task::create<ApiAppUpdateTask>(), [this](const std::any& result) {
        _gate.store();
        const auto* offer = std::any_cast<UpdateContainer>(&result);
        // A result of another type becomes an empty container, so listeners find the same payload
        // type.
        dispatchEventWith(HAS_UPDATE, false, offer ? *offer : UpdateContainer());
    });
}

} // namespace update
