/*
 * Makes the base checker answer "no-update" within the call itself.
 */
#include "application/update/UpdateImplementation.h"

namespace application::update {

void UpdateImplementation::check()
{
    dispatchEventWith(NO_UPDATE);
}

} // namespace application::update
