/*
 * Checks the model's small records without a catalogue: parameter trees, pictures per screen
 * definition, intents, click areas, navigation trees, keyed tables and product search labels. Most
 * tests build a record by hand, fill its public fields and compare what its queries answer, with a
 * table of cases where many inputs share one rule. A recurring theme is the difference between
 * unset, empty and unusable values, which the records treat differently. The picture tests also
 * depend on the shared current ThemeScale, which has to be put back after a change, and the intent
 * test needs real files and a FakeRuntime for its storage directory.
 */
#include "model/base/ModelClickArea.h"
#include "model/base/ModelImage.h"
#include "model/base/ModelIntent.h"
#include "model/base/ModelMeta.h"
#include "model/base/ModelParameter.h"
#include "model/base/ThemeScale.h"
#include "model/resources/ModelNavigationItem.h"
#include "model/resources/ModelResources.h"
#include "model/template/ModelTemplateProductSearch.h"
#include "platform/file/FilePath.h"
#include "support/FakeRuntime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace model::base;
using namespace model::resources;
using model::tmpl::ModelTemplateProductSearch;

namespace {

// An argument left out adds no key at all, while an empty text is stored as an empty url. The
// cases below need both forms.
std::shared_ptr<ModelImage> imageWith(std::optional<std::string> sd, std::optional<std::string> hd)
{
    auto img = std::make_shared<ModelImage>();
    if (sd) img->source["sd"] = *sd;
    if (hd) img->source["hd"] = *hd;
    return img;
}

} // namespace

TEST(ModelMeta, PathWalks)
{
    ModelMeta meta;
    // An empty path means the root, which is an object even in a fresh record, so it is present
    // before anything was set.
    EXPECT_TRUE(meta.hasParameter());
    EXPECT_TRUE(meta.getParameter()->is_object());
    EXPECT_FALSE(meta.hasParameter({"dimension"}));

    meta.setParameters({"dimension", "pt"}, 10.0);
    meta.setParameters({"settings", "elasticity"}, false);
    meta.setParameters({"dimension", "colorcode"}, "0xFF0000");
    meta.setParameters({"dimension", "pt"}, 12.0); // a later setting replaces

    EXPECT_TRUE(meta.hasParameter({"dimension"}));
    EXPECT_TRUE(meta.hasParameter({"dimension", "pt"}));
    EXPECT_EQ(meta.getParameter({"dimension", "pt"})->get<double>(), 12.0);
    EXPECT_EQ(meta.getNumber({"dimension", "pt"}), 12.0);
    EXPECT_EQ(meta.getBool({"settings", "elasticity"}), false);
    EXPECT_EQ(meta.getText({"dimension", "colorcode"}), "0xFF0000");
    // A leaf in the middle of a path, a missing step, the wrong kind: nothing.
    EXPECT_EQ(meta.getParameter({"dimension", "pt", "x"}), nullptr);
    EXPECT_FALSE(meta.hasParameter({"dimension", "pb"}));
    EXPECT_FALSE(meta.getNumber({"dimension", "colorcode"}));
    EXPECT_FALSE(meta.getBool({"dimension", "pt"}));
    // Five settings leave two members at the root, "dimension" and "settings": steps already there
    // are entered and extended, so "colorcode" joins "pt" and does not push it out.
    EXPECT_EQ(meta.getParameter()->size(), 2u);
}

TEST(ModelMeta, SetWithoutKeysFailsAndLeavesTheTree)
{
    ModelMeta meta;
    // One entry is set first so that the dump at the end can show that the refused call neither
    // cleared the tree nor added to it.
    meta.setParameters({"slide", "dragable"}, true);
    try {
        meta.setParameters({}, 1);
        // FAIL() leaves the test by returning and throws nothing, so the handler below sees just
        // the exception of setParameters().
        FAIL() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "At least 2 parameters required");
    }
    EXPECT_EQ(meta._params.dump(), R"({"slide":{"dragable":true}})");
}

TEST(ModelMeta, NonFiniteNumbersAreNeverAnswered)
{
    ModelMeta meta;
    meta.setParameters({"dimension", "pt"}, std::nan(""));
    meta.setParameters({"dimension", "height"}, INFINITY);
    // The entry itself is stored and found. It is getNumber() that holds back NaN and infinity, so
    // a present parameter does not imply a usable number.
    EXPECT_TRUE(meta.hasParameter({"dimension", "pt"}));
    EXPECT_FALSE(meta.getNumber({"dimension", "pt"}));
    EXPECT_FALSE(meta.getNumber({"dimension", "height"}));
}

TEST(ModelImage, SourceDetailFollowsTheDefinition)
{
    // The first figure is the UI scale and the text is the definition that selects the source. The
    // two differ in both, so each case shows which picture was taken and how far it must be
    // enlarged.
    const FixedThemeScale sdScreen(1.0, "sd", 1.0);
    const FixedThemeScale hdScreen(2.0, "hd", 1.0);
    struct Case {
        const char* name;
        std::optional<std::string> sd, hd;
        const FixedThemeScale& theme;
        std::optional<std::string> url;
        // Compared just where a url is expected; the 0 in the other rows is a filler.
        double scale;
    };
    // A picture made for the screen's definition has scale 1.0. An "sd" picture on the "hd" screen
    // is the one fall-back and takes the UI scale, here 2.0. There is no way back from "hd" to
    // "sd", and an empty "sd" url does not lead to "h.png" either.
    const Case cases[] = {
        {"both on hd", "s.png", "h.png", hdScreen, "h.png", 1.0},
        {"both on sd", "s.png", "h.png", sdScreen, "s.png", 1.0},
        {"sd only on hd: full UI scale", "s.png", std::nullopt, hdScreen, "s.png", 2.0},
        {"hd only on sd: nothing", std::nullopt, "h.png", sdScreen, std::nullopt, 0},
        {"empty url counts as missing", "", "h.png", sdScreen, std::nullopt, 0},
        {"none", std::nullopt, std::nullopt, hdScreen, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        auto detail = imageWith(c.sd, c.hd)->getSourceDetail(c.theme);
        // Has to stop the test on a mismatch, because the lines below read c.url whenever a detail
        // came back.
        ASSERT_EQ(detail.has_value(), c.url.has_value()) << c.name;
        if (detail) {
            EXPECT_EQ(detail->source, *c.url) << c.name;
            EXPECT_EQ(detail->scale, c.scale) << c.name;
        }
    }
}

TEST(ModelImage, CurrentThemeAndTextForm)
{
    auto img = imageWith("file:///b/s.png", std::nullopt);
    EXPECT_EQ(img->toString(), "sd:file:///b/s.png;hd:null");
    EXPECT_TRUE(img->hasSource("sd"));
    EXPECT_FALSE(img->hasSource("hd"));

    // Without a theme the standard figures of an "sd" screen apply.
    EXPECT_EQ(img->getSource(), "file:///b/s.png");
    // The current theme is shared state that the calls without an argument read. With "hd" in
    // force getSource() answers nothing, since it looks for that definition alone, while
    // getSourceDetail() falls back to the "sd" picture with scale 2.0.
    ThemeScale::setCurrent(std::make_shared<FixedThemeScale>(2.0, "hd", 1.0));
    EXPECT_FALSE(img->getSource());
    auto detail = img->getSourceDetail();
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->scale, 2.0);
    // Passing null brings the standard "sd" figures back; without it later tests would run with
    // the "hd" screen.
    ThemeScale::setCurrent(nullptr);
    EXPECT_EQ(ThemeScale::current().definition(), "sd");
}

TEST(ModelParameter, TextFormAndLookups)
{
    EXPECT_EQ(ModelParameter("local").toString(), "null");
    EXPECT_EQ(ModelParameter("local", std::string("true")).toString(), "true");
    // A list is joined with bare commas, and a parameter without a value, as above, gives the text
    // "null".
    EXPECT_EQ(ModelParameter("packages-selected", std::vector<std::string>{"a1", "b2"}).toString(), "a1,b2");

    ModelParameterCollection c;
    EXPECT_FALSE(c.hasParams());
    c.addParam(std::make_shared<ModelParameter>("option", std::string("1")));
    c.addParam(std::make_shared<ModelParameter>("sector", std::string("bad")));
    // A second "option" is kept beside the first, not in its place. getParam() therefore answers a
    // list, in the order of adding, and names must match in letter case.
    c.addParam(std::make_shared<ModelParameter>("option", std::string("2")));
    auto options = c.getParam("option");
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[0]->toString(), "1");
    EXPECT_EQ(options[1]->toString(), "2");
    EXPECT_TRUE(c.getParam("Option").empty());
    EXPECT_TRUE(c.hasParam("sector"));
    EXPECT_FALSE(c.hasParam("status"));
    // Equal addresses show that the collection hands out its own list by reference and builds no
    // copy per call.
    EXPECT_EQ(&c.getParams(), &c.getParams());
    EXPECT_EQ(c.getParams().size(), 3u);
}

TEST(ModelIntent, SourceExists)
{
    // Supplies the storage directory that "app-storage:" urls are resolved against, so it has to
    // live until the last case has run.
    testsupport::FakeRuntime runtime;
    QTemporaryDir dir;
    // The space in the name makes the case cover a path that must survive the way into a url and
    // back to the file.
    const std::string file = dir.path().toStdString() + "/da ta.pdf";
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Gives "app-storage:/build" something to find. It is a folder, and a folder counts as
    // existing just as a file does.
    QDir().mkpath(QString::fromStdString(runtime.storageDirectory() + "/build"));

    struct Case {
        std::optional<std::string> source;
        bool exists;
    };
    // Only sources that point into the file system are tested for existence. No source, a web
    // address and a relative path all answer true without a file behind them, whereas a climb out
    // of the storage directory or a file url with a remote host answers false.
    const Case cases[] = {
        {std::nullopt, true},
        {platform::file::toUrl(file), true},
        {platform::file::toUrl(dir.path().toStdString()), true},
        {platform::file::toUrl(dir.path().toStdString() + "/missing.pdf"), false},
        {"app-storage:/build", true},
        {"app-storage:/missing", false},
        {"app-storage:/../../etc", false},
        {"app:/nothing-installed", false},
        {"file://remote-host/share/x.pdf", false},
        {"https://www.velmo.example/x.pdf", true},
        {"relative/path.pdf", true},
        // Schemes in any letter case are the same schemes.
        {"APP-STORAGE:/build", true},
        {"App-Storage:/missing", false},
        {"FILE:///no/such/file.pdf", false},
        // A text without ":" is no URL, even when it is a scheme's name.
        {"file", true},
        {"app-storage", true},
    };
    for (const auto& c : cases) {
        ModelIntent intent;
        intent.source = c.source;
        EXPECT_EQ(intent.sourceExists(), c.exists) << c.source.value_or("(none)");
    }
}

TEST(ModelResources, ValidNeedsTranslationsAndANavigationItem)
{
    ModelResources r;
    EXPECT_FALSE(r.valid());
    // An empty translation table is enough, but the navigation must hold at least one item. The
    // item added below is a bare one, so its content plays no part.
    r.translations.emplace();
    r.navigation.emplace();
    EXPECT_FALSE(r.valid()) << "empty navigation";
    r.navigation->push_back(std::make_shared<ModelNavigationItem>());
    EXPECT_TRUE(r.valid());
    r.translations.reset();
    EXPECT_FALSE(r.valid()) << "no translations";
}

TEST(ModelClickArea, ValidNeedsFourNumbersAndIntents)
{
    ModelClickArea a;
    a.x = 0;
    a.y = 0;
    a.width = 0;
    a.height = 10;
    EXPECT_FALSE(a.valid()) << "no intents";
    // The list of intents has to be present but may be empty, unlike the navigation list in
    // ModelResources.
    a.intents.emplace();
    EXPECT_TRUE(a.valid()) << "0 is a number";
    // NaN stands for a number that is not set, which is why 0 can remain a valid position or size.
    a.height = NaN;
    EXPECT_FALSE(a.valid());
}

TEST(ModelNavigationItem, DisposeEmptiesEveryLevel)
{
    auto top = std::make_shared<ModelNavigationItem>();
    auto mid = std::make_shared<ModelNavigationItem>();
    auto leaf = std::make_shared<ModelNavigationItem>();
    // All three levels get the same content, so one loop after dispose() can check what is emptied
    // and what stays.
    for (auto* item : {top.get(), mid.get(), leaf.get()}) {
        item->type = "products";
        item->text = "Produkte";
        item->isStart = true;
        item->images.emplace();
        item->intents.emplace();
        item->accessories.emplace();
        item->accessories->emplace("update", true);
    }
    top->children.emplace({mid});
    // The link upwards does not own its target, so parent and child do not keep each other alive.
    mid->parent = top;
    mid->children.emplace({leaf});
    leaf->parent = mid;

    // Called on the top item alone; the two below must be reached through the children. The local
    // pointers still own all three items, so an expired parent means the link was cleared and not
    // that the parent was destroyed.
    top->dispose();
    for (auto* item : {top.get(), mid.get(), leaf.get()}) {
        EXPECT_FALSE(item->children);
        EXPECT_TRUE(item->parent.expired());
        EXPECT_FALSE(item->images);
        EXPECT_FALSE(item->intents);
        EXPECT_EQ(item->type, "products");
        EXPECT_EQ(item->text, "Produkte");
        EXPECT_TRUE(item->isStart);
        EXPECT_TRUE(item->accessories);
    }
}

TEST(KeyedTable, LaterKeyWinsAndTheUnnamedEntryIsNeverFound)
{
    KeyedTable<std::string> t;
    t.set(std::string("normal"), "a");
    t.set(std::string("normal"), "b");
    t.set(std::nullopt, "x");
    t.set(std::nullopt, "y");
    // An empty text is an ordinary key, apart from the entry without a key. That leaves three
    // entries from five calls: "normal", the unnamed one and "".
    t.set(std::string(""), "empty key");
    EXPECT_EQ(t.get("normal"), "b");
    EXPECT_EQ(t.unnamed(), "y");
    EXPECT_EQ(t.get(""), "empty key");
    EXPECT_EQ(t.find("missing"), nullptr);
    EXPECT_EQ(t.size(), 3u);
}

TEST(ModelTemplateProductSearch, TpiLabel)
{
    ModelTemplateProductSearch p;
    // "TPI-2" stands in both entries, to show that the search goes in list order and ends at the
    // first match.
    p.tpiFilter = std::vector<ModelTemplateProductSearch::TpiLabel>{
        {{"TPI-1", "TPI-2"}, "Montageanleitung"},
        {{"TPI-2"}, "Maßblatt"},
    };
    EXPECT_FALSE(p.getTpiLabel("TPI-1")) << "no translations: nothing, even when listed";
    // The table's presence alone opens the lookup. An id that is not listed then needs the text
    // under "product-detail-tpi", which is added in the next step.
    p.translations.emplace();
    EXPECT_FALSE(p.getTpiLabel("TPI-9")) << "no fall-back text";
    p.translations->set(std::string("product-detail-tpi"), "Technische Information");
    EXPECT_EQ(p.getTpiLabel("TPI-2"), "Montageanleitung") << "first entry wins";
    EXPECT_EQ(p.getTpiLabel("TPI-9"), "Technische Information");
    EXPECT_EQ(p.getTpiLabel("tpi-1"), "Technische Information") << "ids compare exactly";
}
