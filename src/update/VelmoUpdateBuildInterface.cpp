/*
 * Turns the package offer for the installed catalogue into an installation intent. check() asks
 * with the installed market and language, and the reply either fails one of the tests and ends in
 * answerNoUpdate(), or its texts and chosen hashes are packed into a container and dispatched.
 */
#include "update/VelmoUpdateBuildInterface.h"

#include "app/KolApp.h"
#include "model/base/ModelParameter.h"
#include "task/kol/ApiPackageTask.h"
#include "task/kol/ApiResults.h"
#include "update/UpdateContainer.h"

namespace update {

using task::kol::PackageOffer;

namespace {

// Joins the hashes of the selected variants in package order; duplicates stay. With packages
// holding {a, b}, no selection and {c}, the result is {a, b, c}.
std::vector<std::string> selectedHashes(const PackageOffer& offer)
{
    std::vector<std::string> hashes;
    for (const auto& package : offer.packages) {
        const auto flag = package->getSelectedFlag();
        if (!flag || !flag->hash()) continue;
        hashes.insert(hashes.end(), flag->hash()->begin(), flag->hash()->end());
    }
    return hashes;
}

} // namespace

VelmoUpdateBuildInterface::VelmoUpdateBuildInterface(bool ignoreRemindIntervals)
    : ApiUpdateCheck(PREFERENCE_KEY, ignoreRemindIntervals)
{
}

void VelmoUpdateBuildInterface::check()
{
    auto* kol = app::KolApp::instance();
    // This test must come first, as market and language are dereferenced below.
    if (!kol || !kol->build() || !kol->build()->isValid()) {
        answerNoUpdate();
        return;
    }
    if (!mayAsk()) return;
    const std::string market = *kol->build()->market;
    const std::string language = *kol->build()->language;
    // Market and language are captured by value, so the intent names the catalogue that was asked
    // about even if the installed one changes before the reply.
    ask(application::task::Task::create<task::kol::ApiPackageTask>(market, language),
        [this, market, language](const std::any& result) {
            // Stored before the offer is judged, so a reply without a usable offer also counts as
            // a check.
            _gate.store();
            const auto* offer = std::any_cast<PackageOffer>(&result);
            if (!offer || !offer->updateNotification) return answerNoUpdate();
            const auto headline = offer->translations.find("update-headline");
            const auto description = offer->translations.find("update-description");
            const auto hashes = selectedHashes(*offer);
            // Nothing chosen is no offer: there would be nothing to install.
            if (headline == offer->translations.end() || description == offer->translations.end() || hashes.empty())
                return answerNoUpdate();

            UpdateContainer container;
            container.releaseNotes[UpdateContainer::NOTE_HEADLINE] = headline->second;
            container.releaseNotes[UpdateContainer::NOTE_DESCRIPTION] = description->second;
            auto intent = std::make_shared<model::base::ModelIntent>();
            intent->linkage = UpdateContainer::LINKAGE_DEFAULT;
            intent->type = "build-package-installation";
            intent->parameters = std::make_shared<model::base::ModelParameterCollection>();
            using model::base::ModelParameter;
            intent->parameters->addParam(std::make_shared<ModelParameter>("market", market));
            intent->parameters->addParam(std::make_shared<ModelParameter>("language", language));
            intent->parameters->addParam(std::make_shared<ModelParameter>("packages-selected", hashes));
            container.intents[UpdateContainer::LINKAGE_DEFAULT] = std::move(intent);

            // The app is looked up again because the reply comes later. The flag is set before the
            // event so that listeners already see it.
            if (auto* app = app::KolApp::instance()) app->setHasUpdate(true);
            dispatchEventWith(HAS_UPDATE, false, std::move(container));
        });
}

} // namespace update
