/*
 * Hands the app a function that builds the two update checkers, so install() must run before a
 * chain is wanted.
 */
#include "update/UpdateCheckers.h"

#include "app/KolApp.h"
#include "update/VelmoUpdateAppInterface.h"
#include "update/VelmoUpdateBuildInterface.h"

namespace update {

void UpdateCheckers::install()
{
    // New checkers are made on each call, so two chains share no checker object.
    app::KolApp::setUpdateCheckers([](bool ignoreRemindIntervals) {
        return std::vector<std::shared_ptr<application::update::UpdateImplementation>>{
            std::make_shared<VelmoUpdateAppInterface>(ignoreRemindIntervals),
            std::make_shared<VelmoUpdateBuildInterface>(ignoreRemindIntervals)};
    });
}

} // namespace update
