/*
 * Sends catalogue intents to a booted root and checks three results together: the answer of
 * dispatch, the class of the popup that was pushed, and the outcome events. The table test first
 * sets the manifest of the installed build for a row, then builds the intent, then fires it.
 * Parameters come from code, where a value can be a text, a list or nothing, or from a parsed
 * content file. Popups stay on the root's stack from one row to the next, so a push is recognised
 * by comparing the stack with its size just before the dispatch.
 */
#include "screen/ShellFixture.h"

#include "model/base/ModelButton.h"
#include "model/base/ModelParameter.h"
#include "model/template/ModelTemplateBase.h"
#include "platform/net/HttpClient.h"
#include "screen/popup/build/BuildInstallPopup.h"
#include "screen/popup/build/BuildPackagePopup.h"
#include "screen/popup/build/RemoveBuildPopup.h"

#include <gtest/gtest.h>

using namespace shelltest;
using model::base::ModelParameter;
using screen::Intent;

namespace {

using Texts = std::vector<std::string>;
using Params = std::vector<std::pair<std::string, ModelParameter::Value>>;

// None has two meanings: no popup was pushed, or the pushed popup is of a class that kindOf does
// not know.
enum class Made { None, Package, Install, Remove };

struct RouteCase {
    const char* name;
    const char* type;
    Params params;
    // The installed catalogue's manifest ("" for none).
    std::string manifest;
    // Kept apart from `made` because the two can differ: the "removal" row expects a dialog
    // together with the answer false.
    bool answer;
    Made made;
    // Counts just for rows that push a popup. When nothing is pushed, fire expects no event
    // whatever stands here.
    bool success;
};

class CatalogueRoutesTest : public ShellFixture {
protected:
    // The package dialog asks the catalogue service when it opens; there is
    // none here, so its request fails, as it may.
    platform::net::HttpClient http;

    // The parameter collection is made even for an empty list, so a row with {} sends an intent
    // with an empty collection, not one without a collection.
    std::shared_ptr<model::base::ModelIntent> catalogueIntent(const char* type, const Params& params)
    {
        auto m = intentModel(type);
        m->parameters = std::make_shared<model::base::ModelParameterCollection>();
        for (const auto& [name, value] : params) m->parameters->addParam(std::make_shared<ModelParameter>(name, value));
        return m;
    }
    // Needs the app object, so start() has to have run with the catalogue. An empty text removes
    // the file, which also clears what an earlier row wrote; removing a file that does not exist
    // is no error.
    void useManifest(const std::string& manifest)
    {
        const std::string file = platform::file::resolve(kol->directoryBase(), "build-manifest.json");
        if (manifest.empty()) {
            std::filesystem::remove(file);
        } else {
            writeText(file, manifest);
        }
        // Comes after the file is in its new state, so that the load meets the manifest of this
        // row and not that of the row before.
        kol->build()->load();
    }
    // A failed cast gives null, so a null pointer or a popup of another class falls through to
    // None.
    static Made kindOf(const std::shared_ptr<screen::popup::PopupBase>& p)
    {
        if (std::dynamic_pointer_cast<screen::popup::BuildPackagePopup>(p)) return Made::Package;
        if (std::dynamic_pointer_cast<screen::popup::BuildInstallPopup>(p)) return Made::Install;
        if (std::dynamic_pointer_cast<screen::popup::RemoveBuildPopup>(p)) return Made::Remove;
        return Made::None;
    }
    // Dispatches the intent; answers what was pushed.
    Made fire(const std::shared_ptr<model::base::ModelIntent>& model, bool expectedAnswer, bool expectSuccess)
    {
        // Earlier popups may still lie on the stack, so the size is compared with this number and
        // not with zero.
        const std::size_t before = root().popups().size();
        Intent intent(model);
        Outcome outcome;
        // The listeners have to be in place before the dispatch, as events sent during it would
        // otherwise go unnoticed.
        outcome.watch(intent);
        // Starts as the opposite of what is expected. If dispatch throws, the comparison below
        // fails too instead of passing by chance on a preset value.
        bool answer = !expectedAnswer;
        EXPECT_NO_THROW(answer = intent.dispatch());
        EXPECT_EQ(answer, expectedAnswer);
        if (root().popups().size() == before) {
            // A refusal is silent: neither "success" nor "error" may have been sent.
            EXPECT_TRUE(outcome.events.empty());
            return Made::None;
        }
        EXPECT_EQ(root().popups().size(), before + 1);
        const auto top = root().popups().back();
        if (expectSuccess) {
            EXPECT_EQ(outcome.events, std::vector<std::string>{"success"});
            // The event has to carry the very popup that lies on top, not merely one of the same
            // class. The cast brings the pointer to the type that Outcome stores.
            EXPECT_EQ(outcome.made, std::static_pointer_cast<platform::display::DisplayObject>(top));
        } else {
            // Reached by the removal, whose dialog is pushed without an event.
            EXPECT_TRUE(outcome.events.empty());
        }
        return kindOf(top);
    }
};

// A complete record of an installed build, with market, language and one package. Rows use it to
// tell a value taken over from the build from one that has to come with the intent.
const std::string VALID_MANIFEST = R"({"market":"at","language":"deu","packages":["h1"]})";

// Compare two configurator rows over the same valid manifest: with the language missing, the
// dialog opens from the build, but with the market present and empty, nothing opens. The build
// thus stands in for a missing parameter, not for a malformed one. The installation has no such
// help: without packages or without a language it is refused although the manifest is valid.
const RouteCase ROUTE_CASES[] = {
    // The package configurator.
    {"configurator from its parameters", "build-package-configurator", {{"market", "de"}, {"language", "eng"}}, "",
     true, Made::Package, true},
    {"configurator from the build", "build-package-configurator", {}, VALID_MANIFEST, true, Made::Package, true},
    {"configurator with one parameter, from the build", "build-package-configurator", {{"market", "de"}},
     VALID_MANIFEST, true, Made::Package, true},
    {"configurator without anything", "build-package-configurator", {}, "", false, Made::None, false},
    {"configurator with an empty market", "build-package-configurator", {{"market", ""}, {"language", "deu"}},
     VALID_MANIFEST, false, Made::None, false},
    {"configurator with a valueless market", "build-package-configurator",
     {{"market", std::monostate{}}, {"language", "deu"}}, "", false, Made::None, false},
    {"configurator with a list as market", "build-package-configurator", {{"market", Texts{"de"}}, {"language", "deu"}},
     "", false, Made::None, false},
    {"configurator with a slash", "build-package-configurator", {{"market", "de/.."}, {"language", "deu"}}, "", false,
     Made::None, false},
    {"configurator with a blank", "build-package-configurator", {{"market", "de"}, {"language", " "}}, "", false,
     Made::None, false},
    {"configurator over a build of a strange market", "build-package-configurator", {},
     R"({"market":"a/b","language":"deu","packages":["h1"]})", false, Made::None, false},
    // The installation.
    {"installation", "build-package-installation",
     {{"market", "de"}, {"language", "deu"}, {"packages-selected", Texts{"h1", "h2"}}}, "", true, Made::Install, true},
    {"installation without packages", "build-package-installation", {{"market", "de"}, {"language", "deu"}},
     VALID_MANIFEST, false, Made::None, false},
    {"installation with packages as a text", "build-package-installation",
     {{"market", "de"}, {"language", "deu"}, {"packages-selected", "h1"}}, "", false, Made::None, false},
    {"installation with an empty list", "build-package-installation",
     {{"market", "de"}, {"language", "deu"}, {"packages-selected", Texts{}}}, "", false, Made::None, false},
    {"installation with an empty package", "build-package-installation",
     {{"market", "de"}, {"language", "deu"}, {"packages-selected", Texts{"h1", ""}}}, "", false, Made::None, false},
    {"installation with a package path", "build-package-installation",
     {{"market", "de"}, {"language", "deu"}, {"packages-selected", Texts{"../h1"}}}, "", false, Made::None, false},
    {"installation without a language", "build-package-installation",
     {{"market", "de"}, {"packages-selected", Texts{"h1"}}}, VALID_MANIFEST, false, Made::None, false},
    // The removal: pushed while there is a catalogue record, and false all the same.
    {"removal", "remove-build", {}, VALID_MANIFEST, false, Made::Remove, false},
};

} // namespace

TEST_F(CatalogueRoutesTest, FromCodeOnlyWellFormedParametersMakeADialog)
{
    start();
    for (const RouteCase& c : ROUTE_CASES) {
        SCOPED_TRACE(c.name);
        // Set anew for each row, so the rows can be reordered without changing their results.
        useManifest(c.manifest);
        EXPECT_EQ(fire(catalogueIntent(c.type, c.params), c.answer, c.success), c.made);
    }
}

TEST_F(CatalogueRoutesTest, WithoutAnAppObjectNothingIsRemoved)
{
    start();
    // The root goes on running while the app object is disposed. With a build record,
    // "remove-build" pushes its dialog even though it answers false; here it must not push one
    // either.
    kol->dispose();
    EXPECT_EQ(fire(catalogueIntent("remove-build", {}), false, false), Made::None);
    EXPECT_EQ(fire(catalogueIntent("build-package-configurator", {}), false, false), Made::None);
}

TEST_F(CatalogueRoutesTest, FromAContentFileATextIsNeverAPackageList)
{
    start();
    const std::string file = buildPath("application/templates/catalogue-buttons.xml");
    // The five buttons stand in the order of `expected` below. The first gives its packages as the
    // text h1, which is refused just as the text from code is in the table; the last has a plain
    // market and language and is the one that opens a dialog.
    writeText(file, R"(<?xml version="1.0" encoding="UTF-8"?>
<application file="template">
  <template type="content"><content type="block-container"/></template>
  <context>
    <button><text>Install</text>
      <intent linkage="default" type="build-package-installation">
        <parameters><param type="market">de</param><param type="language">deu</param>
          <param type="packages-selected">h1</param></parameters>
      </intent>
    </button>
    <button><text>Empty</text>
      <intent linkage="default" type="build-package-installation">
        <parameters><param type="market"/><param type="language">deu</param><param type="packages-selected"/></parameters>
      </intent>
    </button>
    <button><text>Configure</text>
      <intent linkage="default" type="build-package-configurator">
        <parameters><param type="market"></param><param type="language">deu</param></parameters>
      </intent>
    </button>
    <button><text>Elsewhere</text>
      <intent linkage="default" type="build-package-configurator">
        <parameters><param type="market">../../etc</param><param type="language">deu</param></parameters>
      </intent>
    </button>
    <button><text>Choose</text>
      <intent linkage="default" type="build-package-configurator">
        <parameters><param type="market">at</param><param type="language">deu</param></parameters>
      </intent>
    </button>
  </context>
</application>)");
    // The cast gives null if the file parses to another kind of model, and the assertions stop the
    // test before anything is dereferenced.
    auto parsed = std::dynamic_pointer_cast<model::tmpl::ModelTemplateBase>(model::ModelParser::parseFile(file));
    ASSERT_NE(parsed, nullptr);
    ASSERT_TRUE(parsed->contextMenu);
    // The loop below indexes both this menu and `expected` up to 5, so a button added to the file
    // needs an entry there as well.
    ASSERT_EQ(parsed->contextMenu->size(), 5u);
    const Made expected[] = {Made::None, Made::None, Made::None, Made::None, Made::Package};
    for (std::size_t n = 0; n < 5; ++n) {
        SCOPED_TRACE(n);
        const auto& button = (*parsed->contextMenu)[n];
        ASSERT_NE(button->intent, nullptr);
        // The expected answer follows from the popup: false for buttons 0 to 3, true for button 4.
        // The constant true for success matters for button 4 alone, since the others push nothing.
        EXPECT_EQ(fire(button->intent, expected[n] != Made::None, true), expected[n]);
    }
}
