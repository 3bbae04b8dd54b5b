/*
 * Checks the choice of packages for a market and language, from the list of packages up to the
 * popup that requests an offer and starts the installation. List tests build offers in memory and
 * put the list straight on the stage, while popup tests load from the catalogue service or hand an
 * offer to the popup while its request is held. A choice in the list decides the hashes and the
 * total size, and these decide whether the download button is enabled and what its intent carries.
 * A popup also takes the application's installation flag when it is free and gives it back on
 * closing.
 */
#include "screen/market/MarketFixture.h"

#include "model/build/BuildPackage.h"
#include "model/build/BuildPackageFlag.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollContainer.h"
#include "platform/ui/ToggleButton.h"
#include "screen/component/market/BuildPackageList.h"
#include "screen/template/market/TemplateMarket.h"
#include "support/catalogue/CatalogueFaults.h"

#include <stdexcept>

using namespace markettest;
using model::build::BuildPackage;
using model::build::BuildPackageFlag;
using screen::component::market::BuildPackageList;
using screen::popup::BuildPackagePopup;

namespace {

// One variant of a package for package() below. The size is in bytes, and an empty hash list
// stands for a variant that has nothing to install.
struct FlagSpec {
    std::string name;
    double size;
    bool selected;
    Strings hashes;
};

// Builds a package whose variants keep the given order, which matters because the radios follow it
// and the first marked variant wins. The variant's name serves as its code too.
std::shared_ptr<BuildPackage> package(const std::string& code, std::vector<FlagSpec> flags)
{
    auto p = std::make_shared<BuildPackage>();
    p->code = code;
    p->name = "Package " + code;
    p->state = "anchored";
    // The flags are optional, so an empty list must be created before anything can be appended
    // through it.
    p->flags.emplace();
    for (const auto& f : flags) {
        auto flag = std::make_shared<BuildPackageFlag>();
        flag->code = f.name;
        flag->name = f.name;
        flag->size = f.size;
        flag->selected = f.selected;
        for (const auto& h : f.hashes) flag->addHash(h);
        p->flags->push_back(flag);
    }
    return p;
}

// The configurator with an offer of the test's own: the request is held,
// and the package view is built from the given offer.
class OfferPopup : public BuildPackagePopup {
public:
    using BuildPackagePopup::BuildPackagePopup;
    // Passes the offer to the handler for a finished request, so the view is built by the popup's
    // own code and just the transport is left out.
    void show(const task::kol::PackageOffer& offer) { _onTaskComplete(offer); }
};

class PackageConfiguratorTest : public MarketFixture {
protected:
    void SetUp() override
    {
        MarketFixture::SetUp();
        start();
    }
    // The default height of 400 is what the layout test calculates with. The list has to be on the
    // stage before it can be tapped.
    std::shared_ptr<BuildPackageList> list(BuildPackageList::Packages packages, double height = 400)
    {
        auto l = std::make_shared<BuildPackageList>(std::string("de"), std::string("eng"), std::move(packages), 500,
                                                    height, 1);
        stage().addChild(l);
        return l;
    }
    // The request is held before the popup is pushed, because the popup asks for its packages on
    // its own and a real reply would replace the given offer. The test releases the held request
    // when it is done.
    std::shared_ptr<OfferPopup> offerPopup(const task::kol::PackageOffer& offer)
    {
        CatalogueFault held;
        held.kind = RequestKind::Packages;
        held.transport.held = true;
        service->addFault(held);
        auto popup = std::make_shared<OfferPopup>(std::string("de"), std::string("eng"));
        root().pushPopup(popup);
        popup->show(offer);
        return popup;
    }
    // Returns while the popup is still loading. The caller has to drive frames until the package
    // view or the error view exists.
    std::shared_ptr<BuildPackagePopup> opened(const std::string& market = "de", const std::string& language = "eng")
    {
        auto popup = std::make_shared<BuildPackagePopup>(market, language);
        root().pushPopup(popup);
        return popup;
    }
    // Gives the index of the first selected radio, or -1 if none is selected, which is also the
    // answer for a row without radios.
    static int selectedRadio(const BuildPackageList::Row& row)
    {
        for (std::size_t n = 0; n < row.radios.size(); ++n) {
            if (row.radios[n]->isSelected()) return int(n);
        }
        return -1;
    }
};

} // namespace

TEST_F(PackageConfiguratorTest, TheListLaysOutHeaderRowsAndRadios)
{
    struct Case {
        const char* what;
        BuildPackageList::Packages packages;
        bool header;
        // Counts the rows below the header. The package "base-installation" becomes the header and
        // not a row, so two packages give one row.
        std::size_t rows;
    } cases[] = {
        {"header only", {package("base-installation", {{"standard", 1048576, true, {"b"}}})}, true, 0},
        {"no header", {package("linea", {{"standard", 1048576, true, {"l"}}})}, false, 1},
        {"both",
         {package("base-installation", {{"standard", 1, true, {"b"}}}), package("linea", {{"s", 2, true, {"l"}}})},
         true, 1},
    };
    for (auto& c : cases) {
        auto l = list(c.packages);
        EXPECT_EQ(l->header() != nullptr, c.header) << c.what;
        EXPECT_EQ(l->rows().size(), c.rows) << c.what;
        EXPECT_EQ(l->scrollArea()->y(), l->headerHeight()) << c.what;
        // Header and scroll area share the height of 400: a header of 56, its minimum, leaves 344,
        // and without a header the area gets it all.
        EXPECT_EQ(l->scrollArea()->height(), 400 - l->headerHeight()) << c.what;
        if (c.header) {
            EXPECT_GE(l->headerHeight(), 56) << c.what;
            EXPECT_EQ(l->header()->name->text(), "Package base-installation") << c.what;
        } else {
            EXPECT_EQ(l->headerHeight(), 0) << c.what;
        }
        if (!l->rows().empty()) EXPECT_EQ(l->rows().front()->sprite->y(), 11) << c.what;
        l->removeFromParent(true);
    }
}

TEST_F(PackageConfiguratorTest, VariantsChooseOneFlagPerPackageAndChangeOnlyOnAUserChoice)
{
    // The marked variant is the second one, so a choice that just took the first would be noticed.
    // The package "linea" has a single unmarked variant of size 0.
    auto l = list({package("aquora", {{"sd", 1048576, false, {"a1"}}, {"hd", 2 * 1048576.0, true, {"a2"}},
                                      {"all", 3 * 1048576.0, false, {"a3", "a4"}}}),
                   package("linea", {{"only", 0, false, {"l1"}}})});
    int changes = 0;
    l->addEventListener(BuildPackageList::EVENT_CHANGE, platform::makeListener([&](platform::Event&) { ++changes; }));
    ASSERT_EQ(l->rows().size(), 2u);
    const auto& aquora = *l->rows()[0];
    ASSERT_EQ(aquora.radios.size(), 3u);
    EXPECT_EQ(selectedRadio(aquora), 1);
    // The size is in bytes and divided by 1048576, so 2 * 1048576 reads as 2.0 MB.
    EXPECT_EQ(aquora.size->text(), "2.0 MB");
    EXPECT_EQ(aquora.radios[0]->label(), "sd ");
    // A package of one variant chooses it whatever its mark.
    EXPECT_TRUE(l->rows()[1]->radios.empty());
    EXPECT_EQ(l->rows()[1]->size->text(), "0.0 MB");
    EXPECT_EQ(l->getSelectedPackages(), (Strings{"a2", "l1"}));
    // Setting up the initial choice sends no change event; a listener hears of user choices alone
    // and must read the first state itself.
    EXPECT_EQ(changes, 0);
    frame();
    tapOn(*aquora.radios[2]);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(selectedRadio(aquora), 2);
    EXPECT_EQ(aquora.size->text(), "3.0 MB");
    // The total over both packages: 3 * 1048576 from "all" and 0 from "only".
    EXPECT_EQ(l->getSize(), 3 * 1048576.0);
    EXPECT_EQ(l->getHumanReadableSize(), "3.0 MB");
    // Hashes flattened from both packages.
    EXPECT_EQ(l->getSelectedPackages(), (Strings{"a3", "a4", "l1"}));
    // A radio cannot be turned off by tapping it again.
    tapOn(*aquora.radios[2]);
    EXPECT_EQ(selectedRadio(aquora), 2);
    // A second tap on the chosen radio is not a change, so listeners are not told again.
    EXPECT_EQ(changes, 1);
}

TEST_F(PackageConfiguratorTest, TheFirstVariantMarkedSelectedIsTheInitialChoice)
{
    // Two variants carry the mark. The first one in order, "hd", wins, and its hash "a2" alone is
    // selected.
    auto offered = package("aquora", {{"sd", 1, false, {"a1"}}, {"hd", 2, true, {"a2"}}, {"all", 3, true, {"a3"}}});
    auto l = list({offered});
    EXPECT_EQ(selectedRadio(*l->rows()[0]), 1);
    EXPECT_EQ(l->getSelectedPackages(), Strings{"a2"});
    // The same variant the update offer takes.
    EXPECT_EQ(l->selectedFlag("aquora"), offered->getSelectedFlag());
}

TEST_F(PackageConfiguratorTest, TotalsFollowTheChoice)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        BuildPackageList::Packages packages;
        const char* total;
        bool delta;
    } cases[] = {
        {"two zero sizes", {package("a", {{"x", 0, true, {"1"}}}), package("b", {{"y", 0, true, {"2"}}})}, "0.0 MB", false},
        {"one byte", {package("a", {{"x", 1, true, {"1"}}})}, "0.1 MB", true},
        {"not a number", {package("a", {{"x", nan, true, {"1"}}}), package("b", {{"y", 5, true, {"2"}}})}, "0 MB", false},
        {"gigabytes", {package("a", {{"x", 1.5 * 1073741824.0, true, {"1"}}})}, "1.5 GB", true},
    };
    for (auto& c : cases) {
        auto l = list(c.packages);
        EXPECT_EQ(l->getHumanReadableSize(), c.total) << c.what;
        EXPECT_EQ(l->hasDelta(), c.delta) << c.what;
        l->removeFromParent(true);
    }
}

TEST_F(PackageConfiguratorTest, DownloadNeedsAPositiveSizeAndAtLeastOneHash)
{
    task::kol::PackageOffer offer;
    offer.translations = {{"headline", "Choose"}, {"button-download", "Download"}};
    // The variants separate the two conditions: "none" has neither size nor hash, "empty" has 4 MB
    // but no hash, and "full" has a hash but no size. The offer opens with "none".
    offer.packages = {package("bundle", {{"none", 0, true, {}}, {"empty", 4 * 1048576.0, false, {}}, {"full", 0, false, {"x"}}})};
    auto popup = offerPopup(offer);
    ASSERT_TRUE(popup->packageView());
    const auto& view = *popup->packageView();
    EXPECT_EQ(view.totalValue->text(), " 0.0 MB ");
    EXPECT_FALSE(view.download->isEnabled());
    frame();
    // A variant with a size but without hashes: nothing to install.
    tapOn(*view.list->rows()[0]->radios[1]);
    EXPECT_EQ(view.totalValue->text(), " 4.0 MB ");
    EXPECT_FALSE(view.download->isEnabled());
    // A tap on the disabled button must dispatch nothing, so the rule does not rest on the
    // button's look.
    tapOn(*view.download);
    EXPECT_EQ(intentTypes(), Strings{});
    service->server().releaseHeld();
}

TEST_F(PackageConfiguratorTest, DownloadFiresTheInstallationWithMarketLanguageAndHashes)
{
    auto popup = opened("de", "deu");
    ASSERT_TRUE(drive([&] { return popup->packageView().has_value(); }));
    const auto& view = *popup->packageView();
    EXPECT_EQ(view.headline->text(), "Katalog zusammenstellen ");
    EXPECT_EQ(view.download->label(), "Herunterladen");
    EXPECT_TRUE(view.download->isEnabled());
    // Shares of the 1024 by 768 stage. The width is 501.76, rounded to 502. For the height, 691.2
    // - 40 is rounded to 651 and the 40 is added back, which gives 691.
    EXPECT_EQ(popup->popupWidth, std::round(1024 * 0.49));
    EXPECT_EQ(popup->popupHeight, std::ceil(std::round(768 * 0.9 - 40) + 40));
    // No catalogue: no removal hint.
    EXPECT_FALSE(view.removalHint);
    frame();
    standInRoutes = false;
    tapOn(*view.download);
    ASSERT_EQ(intents.size(), 1u);
    const auto& fired = intents.front();
    EXPECT_EQ(fired.type, "build-package-installation");
    ASSERT_EQ(fired.parameters.size(), 3u);
    EXPECT_EQ(fired.parameters[0], "market=de");
    EXPECT_EQ(fired.parameters[1], "language=deu");
    // The intent carries the hashes as one comma-separated parameter, in the order in which the
    // list returns them.
    std::string hashes;
    for (const auto& h : view.list->getSelectedPackages()) hashes += (hashes.empty() ? "" : ",") + h;
    EXPECT_EQ(fired.parameters[2], "packages-selected=" + hashes);
    EXPECT_NE(hashes.find(hashOf("aquora", "sd")), std::string::npos);
}

TEST_F(PackageConfiguratorTest, TheRemovalHintShowsOnlyWithAValidCatalogue)
{
    auto without = opened();
    ASSERT_TRUE(drive([&] { return without->packageView().has_value(); }));
    // The height without the hint is measured first and serves as the baseline for the second
    // popup.
    const double listWithout = without->packageView()->list->elementHeight;
    EXPECT_FALSE(without->packageView()->removalHint);
    without->close();
    installed("de", "eng");
    auto with = opened();
    ASSERT_TRUE(drive([&] { return with->packageView().has_value(); }));
    ASSERT_TRUE(with->packageView()->removalHint);
    EXPECT_EQ(with->packageView()->removalHint->text(), "Packages not chosen are removed.");
    const auto& hint = *with->packageView()->removalHint;
    // The hint takes its room from the list, its own height plus 20, so the popup does not have to
    // grow for it.
    EXPECT_EQ(with->packageView()->list->elementHeight, listWithout - std::round(hint.height() + 20));
}

TEST_F(PackageConfiguratorTest, AFailedRequestOffersRetryAndAbort)
{
    CatalogueFault failing;
    failing.kind = RequestKind::Packages;
    failing.status = 503;
    service->addFault(failing);
    auto popup = opened();
    ASSERT_TRUE(drive([&] { return popup->errorView().has_value(); }));
    EXPECT_FALSE(popup->loadingView());
    EXPECT_EQ(popup->errorView()->retry->label(), " Retry ");
    EXPECT_EQ(popup->errorView()->abort->label(), " Abort ");
    frame();
    const auto& errorView = *popup->errorView();
    // The abort button is placed from the measured height of the retry button. The check for a
    // height above zero below makes sure that this was not calculated with an unmeasured button.
    EXPECT_EQ(errorView.abort->y(), std::round(errorView.retry->y() + errorView.retry->height() + 10));
    EXPECT_GT(errorView.retry->height(), 0);
    tapOn(*errorView.retry);
    EXPECT_TRUE(popup->loadingView());
    ASSERT_TRUE(drive([&] { return popup->packageView().has_value(); }));
    // The same 691 as for a popup that loaded at the first attempt, so the size of the error view
    // leaves no trace.
    EXPECT_EQ(popup->popupHeight, std::ceil(std::round(768 * 0.9 - 40) + 40));
}

TEST_F(PackageConfiguratorTest, MissingServerTextsShowTheirKeysAndAnUpdateNoticeSetsTheFlag)
{
    CatalogueFault patched;
    patched.kind = RequestKind::Packages;
    patched.patch = [](platform::Value& reply) {
        // Both texts are removed from the reply, so the popup falls back to their keys. The
        // headline still gets its trailing space, and the button label has none.
        reply["translations"].erase("headline");
        reply["translations"].erase("button-download");
        reply["update-notification"] = true;
    };
    service->addFault(patched);
    auto popup = opened();
    ASSERT_TRUE(drive([&] { return popup->packageView().has_value(); }));
    EXPECT_EQ(popup->packageView()->headline->text(), "headline ");
    EXPECT_EQ(popup->packageView()->download->label(), "button-download");
    EXPECT_TRUE(app::KolApp::instance()->hasUpdate());
}

TEST_F(PackageConfiguratorTest, TheInstallationFlagIsTakenOnlyWhenFree)
{
    auto* app = app::KolApp::instance();
    // With the flag free, the popup sets it and clears it on closing. With the flag already held,
    // closing must leave it set, or the popup would end the hold of whoever took it first.
    struct Case {
        bool heldBefore;
    } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        app->installationContext = c.heldBefore;
        auto popup = opened();
        EXPECT_TRUE(app->installationContext);
        popup->close();
        EXPECT_EQ(app->installationContext, c.heldBefore);
    }
    // The market is required: without one the constructor throws, before a popup exists that could
    // be shown.
    EXPECT_THROW(BuildPackagePopup(std::nullopt, std::string("deu")), std::invalid_argument);
}
