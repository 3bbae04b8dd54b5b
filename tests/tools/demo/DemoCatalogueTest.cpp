// The demo catalogue as the build wrote it (build folder's demo/), read with
// the app's own content reader.
#include "demo-catalogue/DemoCatalogue.h"
#include "model/ModelParser.h"
#include "model/resources/ModelResources.h"
#include "model/template/ModelTemplateBase.h"
#include "model/template/ModelTemplateTolvo.h"
#include "platform/file/FileSystem.h"
#include "platform/sql/Connection.h"
#include "services/catalogue/CatalogueSource.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace stdfs = std::filesystem;
using services::catalogue::CatalogueSource;
using services::catalogue::Offer;
using services::catalogue::Variant;

// Both catalogue/, loaded as the source, and tpi/, which holds one PDF per profile id, are looked
// up below this folder.
const std::string DEMO = KOL_DEMO_DIR;

// A file that can't be read records a failure with its path and yields an empty string, so the
// calling test carries on and reports its other findings too.
std::string contents(const std::string& path)
{
    auto bytes = platform::file::readBytes(path);
    EXPECT_TRUE(bytes) << path;
    return bytes ? bytes.value() : std::string();
}

// Every choice of one variant per package that holds files.
std::vector<std::vector<const Variant*>> choices(const Offer& offer)
{
    // The list starts with one empty choice, not with none, because each package multiplies what
    // is already there. Packages with 1, 2 and 3 variants give 1, then 2, then 6 choices. An offer
    // with nothing but virtual packages keeps the single empty choice.
    std::vector<std::vector<const Variant*>> out{{}};
    for (const auto& p : offer.packages) {
        if (p.isVirtual) continue;
        std::vector<std::vector<const Variant*>> next;
        for (const auto& chosen : out)
            for (const auto& v : p.variants) {
                auto c = chosen;
                // The choice holds pointers into the offer's own variants, so the offer must
                // outlive the result and its variant lists must not change meanwhile.
                c.push_back(&v);
                next.push_back(std::move(c));
            }
        // Replacing the list, not adding to it, drops the shorter choices, so each result has one
        // variant for every package that isn't virtual. A package without variants would leave no
        // choice at all.
        out = std::move(next);
    }
    return out;
}

// The files of the chosen variants, linked into a folder as the installer
// would place them.
struct Installation {
    // Deleted together with the links when the installation goes out of scope; the linked
    // catalogue files stay. Anything that still refers to root() after that points to a folder
    // that is gone.
    QTemporaryDir dir;
    // The paths relative to root(). The tests look up named files here and not on the disk.
    std::set<std::string> files;

    explicit Installation(const std::vector<const Variant*>& chosen)
    {
        for (const Variant* v : chosen)
            for (const auto& [path, f] : v->files) {
                const stdfs::path target = stdfs::path(dir.path().toStdString()) / path;
                stdfs::create_directories(target.parent_path());
                // The link needs the absolute path, since a relative one would be resolved from
                // the link's own folder. create_symlink throws if the target exists, so two chosen
                // variants that bring the same path end the test here.
                stdfs::create_symlink(f.absolute, target);
                files.insert(path);
            }
    }
    std::string root() const { return dir.path().toStdString(); }
};

// Compared for equality with the keywords found, so a keyword that is new in the catalogue fails
// the test just as one that is no longer used does. Change this set together with the demo
// content.
const std::set<std::string> BLOCK_KEYWORDS{
    "home", "home-variant-2", "head-image", "headline", "subline", "copy", "fond-head-subline-copy",
    "gallery-slider-horizontal", "gallery-slider-selectable-horizontal", "image-left-copy-right",
    "image-right-copy-left", "video-left-copy-right", "video-right-copy-left", "separator-line", "separator-shadow",
    "video-list", "brochure", "image-tiles"};
// The template keywords that have a screen.
const std::set<std::string> TEMPLATE_KEYWORDS{"content", "slider", "product-search", "velmo-tolvo", "faq", "notepad"};

// Collects the first capture group of each match, so the pattern must have one. The set drops
// repeats: a file with five blocks of one type yields one entry.
std::set<std::string> matches(const std::string& text, const std::regex& pattern)
{
    std::set<std::string> out;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator(); ++it)
        out.insert((*it)[1].str());
    return out;
}

// The catalogue is loaded once for the suite and shared by its tests, which only read it. A test
// that changed it would affect those that run after it.
class DemoCatalogueTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { source = new CatalogueSource(CatalogueSource::load(DEMO + "/catalogue")); }
    static void TearDownTestSuite()
    {
        delete source;
        source = nullptr;
        // The parser's base is static and outlives the tests. Without the reset it would still
        // name the deleted folder of the last installation when other suites run.
        model::ModelParser::setBase(std::nullopt);
    }
    static CatalogueSource* source;
};
CatalogueSource* DemoCatalogueTest::source = nullptr;

TEST_F(DemoCatalogueTest, HasItsMarketsRevisionsAndPackages)
{
    EXPECT_EQ(source->defaultMarket, "de");
    EXPECT_EQ(source->current, "1");
    std::set<std::string> revisions;
    for (const auto& [name, r] : source->revisions) revisions.insert(name);
    EXPECT_EQ(revisions, (std::set<std::string>{"1", "2"}));
    ASSERT_EQ(source->markets.size(), democatalogue::demoMarkets().size());
    bool threeLanguages = false, preview = false;
    for (const auto& m : source->markets) {
        // Both flags gather over all markets: it is enough that one market has exactly three
        // languages and that one, the same or another, is a preview.
        threeLanguages = threeLanguages || m.languages.size() == 3;
        preview = preview || m.preview;
        EXPECT_FALSE(m.flag.empty()) << m.code;
        // Only the first language of each market is looked up here; the test of the second
        // revision goes through all of them.
        for (const auto& [name, r] : source->revisions) EXPECT_TRUE(r.offer(m.code, m.languages.front())) << m.code;
    }
    EXPECT_TRUE(threeLanguages);
    EXPECT_TRUE(preview);

    // Packages with several variants and a virtual one over two others.
    const Offer* offer = source->revision("1")->offer("de", "deu");
    ASSERT_TRUE(offer);
    ASSERT_TRUE(offer->package("base-installation"));
    EXPECT_EQ(offer->packages.front().code, "base-installation");
    EXPECT_EQ(offer->package("produktsuche")->variants.size(), 2u);
    const auto* bundle = offer->package("komplett");
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(bundle->isVirtual);
    // A virtual package brings no files of its own to choose from, which is why choices() skips
    // it; its variant names others through includes.
    EXPECT_EQ(bundle->variants.at(0).includes.size(), 2u);
}

// The second revision changes pages and pictures, adds a page, removes a
// file and changes the variants of one package.
TEST_F(DemoCatalogueTest, TheSecondRevisionHasWorkOfEveryKind)
{
    for (const auto& m : source->markets)
        for (const auto& language : m.languages) {
            SCOPED_TRACE(m.code + "-" + language);
            const Offer* one = source->revision("1")->offer(m.code, language);
            const Offer* two = source->revision("2")->offer(m.code, language);
            // Fatal, because both pointers are dereferenced in the next lines.
            ASSERT_TRUE(one && two);
            const auto& base1 = one->package("base-installation")->variants.at(0).files;
            const auto& base2 = two->package("base-installation")->variants.at(0).files;
            std::size_t changed = 0, added = 0, removed = 0;
            for (const auto& [path, f] : base2) {
                auto it = base1.find(path);
                // A path missing from the first revision counts as added, one with another digest
                // as changed, and one with the same digest as neither. No path is counted twice.
                if (it == base1.end()) ++added;
                else if (it->second.digest != f.digest) ++changed;
            }
            // The opposite direction: paths of the first revision that the second no longer has.
            for (const auto& [path, f] : base1) removed += base2.count(path) ? 0 : 1;
            EXPECT_GT(changed, 2u);
            EXPECT_TRUE(base2.count("application/templates/news.xml"));
            EXPECT_GT(added, 1u);
            EXPECT_GT(removed, 0u);
            std::set<std::string> v1, v2;
            for (const auto& v : one->package("videos")->variants) v1.insert(v.code);
            for (const auto& v : two->package("videos")->variants) v2.insert(v.code);
            // Sets of codes, so a mere change in the order of the variants would not count as a
            // difference.
            EXPECT_NE(v1, v2);
            EXPECT_TRUE(two->translations.contains("update-headline"));
        }
}

// Every XML file of every market, language, revision and choice of variants
// reads into a record of its keyword; every path it names is installed with
// it; together they use every block and template keyword.
TEST_F(DemoCatalogueTest, EveryFileReadsAndEveryNamedPathExistsForEveryChoiceOfVariants)
{
    // The patterns run over the raw text, so that what the reader returns is checked against
    // something it didn't produce itself.
    const std::regex blockType("<block type=\"([^\"]+)\"");
    const std::regex templateType("<template type=\"([^\"]+)\"");
    // Group 1 holds the text of a source or link element, group 2 that of a database parameter.
    // Attributes are allowed on the first two, and empty elements don't match.
    const std::regex named("<(?:source|link)(?: [^>]*)?>([^<]+)</(?:source|link)>|<param type=\"database\">([^<]+)</param>");
    std::set<std::string> blocks, templates;
    std::size_t read = 0;
    for (const auto& [revisionName, revision] : source->revisions)
        for (const auto& [key, offer] : revision.offers)
            for (const auto& chosen : choices(offer)) {
                std::string variants;
                for (const Variant* v : chosen) variants += " " + v->package + ":" + v->code;
                SCOPED_TRACE(revisionName + " " + key + variants);
                Installation installed(chosen);
                // Set again for each choice, because the folder of the previous one has been
                // deleted by now.
                model::ModelParser::setBase(installed.root());
                for (const std::string& path : installed.files) {
                    // The length is tested first because size() - 4 is unsigned: for a two-letter
                    // path it would wrap to a huge position and substr would throw.
                    if (path.size() < 4 || path.substr(path.size() - 4) != ".xml") continue;
                    SCOPED_TRACE(path);
                    const std::string text = contents(installed.root() + "/" + path);
                    auto record = model::ModelParser::parseFile(installed.root() + "/" + path);
                    ASSERT_TRUE(record);
                    ++read;
                    if (path == "application/data/resources.xml") {
                        auto resources = std::dynamic_pointer_cast<model::resources::ModelResources>(record);
                        ASSERT_TRUE(resources);
                        EXPECT_TRUE(resources->valid());
                    } else {
                        auto tmpl = std::dynamic_pointer_cast<model::tmpl::ModelTemplateBase>(record);
                        ASSERT_TRUE(tmpl);
                        const auto keyword = matches(text, templateType);
                        // The set merges repeats, so this asks for one distinct template type in
                        // the file. It also makes the dereference of begin() below valid.
                        ASSERT_EQ(keyword.size(), 1u);
                        EXPECT_EQ(tmpl->type, *keyword.begin());
                        templates.insert(*keyword.begin());
                    }
                    for (const auto& b : matches(text, blockType)) blocks.insert(b);
                    for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator(); ++it) {
                        // Just one of the two groups takes part in a match:
                        // <source>a/b.png</source> fills the first, a database parameter the
                        // second.
                        const std::string target = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
                        // A target with a scheme lies outside the installation, so there is no
                        // installed file to look for.
                        if (target.find("://") != std::string::npos) continue;
                        EXPECT_TRUE(installed.files.count(target)) << target;
                    }
                }
                // The pictures the product rows name.
                if (installed.files.count("application/data/products.db")) {
                    // Declared after the installation, so the connection is closed before the
                    // folder with its database is deleted.
                    platform::sql::Connection db;
                    db.openReadOnly(installed.root() + "/application/data/products.db");
                    // UNION takes the column name from the first SELECT, so one alias serves all
                    // six columns, and it removes duplicates, so each path is checked once.
                    for (const auto& row : db.query(
                             "SELECT image_color AS p FROM products UNION SELECT image_grey FROM products UNION "
                             "SELECT image_linedrawing FROM products UNION SELECT image_dimdrawing FROM products UNION "
                             "SELECT image_expdrawing FROM products UNION SELECT pq FROM products")) {
                        const std::string p = row.text("p");
                        // Empty values and these two marks are not treated as file names.
                        if (p.empty() || p == "-" || p == "_") continue;
                        EXPECT_TRUE(installed.files.count(p)) << p;
                    }
                }
            }
    // Guards against a run that passes because the loops found little or nothing to read.
    EXPECT_GT(read, 100u);
    EXPECT_EQ(blocks, BLOCK_KEYWORDS);
    // Checked in one direction only, unlike the blocks: the catalogue may use further template
    // types.
    for (const auto& t : TEMPLATE_KEYWORDS) EXPECT_TRUE(templates.count(t)) << t;
}

// Only the base installation is linked, so the loyalty template must be there and readable without
// any other package.
TEST_F(DemoCatalogueTest, TheLoyaltyTemplateCarriesWhatTheLoyaltyScreensRead)
{
    const Offer* offer = source->revision("1")->offer("de", "deu");
    ASSERT_TRUE(offer);
    Installation installed({&offer->package("base-installation")->variants.at(0)});
    model::ModelParser::setBase(installed.root());
    auto tolvo = std::dynamic_pointer_cast<model::tmpl::ModelTemplateTolvo>(
        model::ModelParser::parseFile(installed.root() + "/application/templates/loyalty.xml"));
    ASSERT_TRUE(tolvo);
    ASSERT_TRUE(tolvo->parameters);
    // Fatal, since the next line takes the first entry of this list.
    ASSERT_FALSE(tolvo->parameters->getParam("country").empty());
    EXPECT_EQ(*tolvo->parameters->getParam("country").at(0)->text(), "DE");
    EXPECT_EQ(*tolvo->parameters->getParam("language").at(0)->text(), "deu");
    ASSERT_TRUE(tolvo->images && tolvo->intents && tolvo->translations);
    for (const char* image : {"background-login", "context-reward-shop", "context-agb", "context-information",
                              "context-tolvo-device-info", "context-tolvo-logout"})
        EXPECT_TRUE(tolvo->images->find(image)) << image;
    for (const char* intent : {"link-register", "link-lostpassword", "context-reward-shop", "context-agb",
                               "context-information"})
        EXPECT_TRUE(tolvo->intents->find(intent)) << intent;
    for (const char* text : {"login-button", "login-preset-user", "login-preset-password", "home-label-code",
                             "home-button-add", "home-history-notice-empty", "interface-error-communication",
                             "interface-loading-booking", "popup-device-info-headline", "copy-tolvos"})
        EXPECT_TRUE(tolvo->translations->find(text)) << text;
}

TEST_F(DemoCatalogueTest, EveryProfileOfTheProductsHasItsDocument)
{
    const Offer* offer = source->revision("1")->offer("de", "deu");
    ASSERT_TRUE(offer);
    const auto& files = offer->package("produktsuche")->variants.at(0).files;
    platform::sql::Connection db;
    // Opened where the catalogue keeps it; this test needs no linked installation.
    db.openReadOnly(files.at("application/data/products.db").absolute);
    std::size_t documents = 0;
    for (const auto& row : db.query("SELECT DISTINCT profile_id AS id FROM tpi_relation")) {
        const std::string pdf = contents(DEMO + "/tpi/" + row.text("id") + ".pdf");
        // rfind with position 0 can match only at the start, so this is a test for the prefix.
        EXPECT_EQ(pdf.rfind("%PDF-1.4", 0), 0u) << row.text("id");
        // A fixed creation date instead of the time of the build; the byte comparison of two
        // builds below depends on it.
        EXPECT_NE(pdf.find("/CreationDate (D:20261201090000Z)"), std::string::npos);
        ++documents;
    }
    // At least eleven, so an empty relation table can't pass unnoticed.
    EXPECT_GT(documents, 10u);
}

// Two builds from scratch give the same bytes, so the same content hashes:
// a rebuild never makes an installed demo catalogue look outdated.
TEST(DemoCatalogueBuild, IsReproducible)
{
    // A new empty folder, so nothing from an earlier build can be taken over into the second one.
    QTemporaryDir dir;
    democatalogue::writeDemoCatalogue({KOL_DEMO_SOURCE_DIR, dir.path().toStdString()});
    const auto again = CatalogueSource::load(dir.path().toStdString() + "/catalogue");
    const auto built = CatalogueSource::load(DEMO + "/catalogue");
    for (const auto& [name, revision] : built.revisions)
        for (const auto& [key, offer] : revision.offers) {
            SCOPED_TRACE(name + " " + key);
            // Market and language come from the offer itself, so the form of the map's key doesn't
            // matter here.
            EXPECT_EQ(again.hashesOf(name, offer.market, offer.language), built.hashesOf(name, offer.market, offer.language));
        }
    // Walks the documents of the existing build. One that the second build lacks fails inside
    // contents(), which reports its path.
    for (const auto& entry : stdfs::directory_iterator(DEMO + "/tpi"))
        EXPECT_EQ(contents(entry.path().string()), contents(dir.path().toStdString() + "/tpi/" + entry.path().filename().string()));
}

} // namespace
