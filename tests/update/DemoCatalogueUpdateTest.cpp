// One market of the built demo catalogue through the app's installer, then
// the catalogue service's next revision: the update offer, its installation,
// and the same result as a fresh installation of that revision.
#include "support/install/InstallerFixture.h"
#include "application/update/UpdateImplementation.h"
#include "model/base/ModelParameter.h"
#include "update/UpdateContainer.h"
#include "update/VelmoUpdateBuildInterface.h"

#include <filesystem>
#include <set>
#include <variant>

// Built with the demo only (KOL_BUILD_DEMO).
#ifdef KOL_DEMO_DIR
namespace {

using namespace cataloguetest;
using application::update::UpdateImplementation;
using update::UpdateContainer;
using update::VelmoUpdateBuildInterface;

class DemoCatalogueUpdateTest : public InstallerFixture {
protected:
    DemoCatalogueUpdateTest() : InstallerFixture(KOL_DEMO_DIR "/catalogue") {}

    // The variants the offer selects, of every package that holds files.
    Strings selected(const std::string& market, const std::string& language) const
    {
        Strings out;
        const auto& source = service->source();
        for (const auto& p : source.revision(source.current)->offer(market, language)->packages) {
            if (p.isVirtual) continue;
            for (const auto& v : p.variants)
                if (v.selected) out.push_back(v.hash);
        }
        return out;
    }
};

TEST_F(DemoCatalogueUpdateTest, InstallsAMarketAndItsNextRevisionAsAFreshInstallationWould)
{
    const Strings first = selected("ch", "fra");
    ASSERT_EQ(first.size(), 4u);
    ASSERT_TRUE(install(first, "ch", "fra"));
    EXPECT_EQ(listing(buildDir()), expectedListing(first, "ch", "fra"));

    // A new app object reads the installed demo as a valid catalogue.
    makeKolApp();
    ASSERT_TRUE(kol().build()->isValid());
    EXPECT_EQ(kol().build()->market, std::optional<std::string>("ch"));

    // The next revision is offered as an update.
    service->setCurrentRevision("2");
    auto check = std::make_shared<VelmoUpdateBuildInterface>(true);
    std::optional<UpdateContainer> offer;
    bool answered = false;
    check->addEventListener(UpdateImplementation::HAS_UPDATE, platform::makeListener([&](platform::Event& e) {
                                offer = *e.dataAs<UpdateContainer>();
                                answered = true;
                            }));
    check->addEventListener(UpdateImplementation::NO_UPDATE,
                            platform::makeListener([&](platform::Event&) { answered = true; }));
    check->check();
    ASSERT_TRUE(drive([&] { return answered; }));
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->getReleaseNote("headline"), "Nouveau catalogue");
    const auto& intent = *offer->intents.at("default");
    EXPECT_EQ(intent.type, "build-package-installation");
    const auto& params = intent.parameters->getParams();
    ASSERT_EQ(params.size(), 3u);
    // The bundle brings the product search and the videos in their standard
    // variants, as chosen in the first revision.
    const Strings second = std::get<Strings>(params[2]->value);
    const Strings chosen = selected("ch", "fra");
    EXPECT_EQ(std::set<std::string>(second.begin(), second.end()), std::set<std::string>(chosen.begin(), chosen.end()));
    check->dispose();

    // Installed over the first revision: changed, added and removed files.
    ASSERT_TRUE(install(second, "ch", "fra"));
    const Strings updated = listing(buildDir());
    EXPECT_EQ(updated, expectedListing(second, "ch", "fra"));
    EXPECT_FALSE(platform::file::exists(buildDir() + "/application/documents/flyer.pdf"));
    EXPECT_TRUE(platform::file::exists(buildDir() + "/application/templates/news.xml"));

    // A fresh installation of the second revision gives the same tree.
    makeKolApp();
    std::filesystem::remove_all(buildDir());
    std::filesystem::remove(manifest());
    makeKolApp();
    ASSERT_TRUE(install(second, "ch", "fra"));
    EXPECT_EQ(listing(buildDir()), updated);
}

} // namespace
#endif

