// The reader over the fixture catalogues: every template keyword, every block
// keyword and the resources file as an installed build delivers them.
#include "ModelTestSupport.h"

#include "model/resources/ModelResources.h"
#include "model/template/ModelTemplatePlaceholders.h"
#include "model/template/ModelTemplateProductSearch.h"
#include "model/template/ModelTemplateTolvo.h"
#include "model/template/content/ModelTemplateContent.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "model/template/faq/ModelTemplateFaq.h"
#include "model/template/slider/ModelTemplateSlider.h"
#include "platform/file/FilePath.h"
#include "support/FakeRuntime.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

using namespace model;
using namespace model::base;
using namespace model::resources;
using namespace model::tmpl;
using namespace model::tmpl::content;
using namespace model::tmpl::content::block;
using namespace model::tmpl::faq;
using namespace model::tmpl::slider;
using modeltest::as;

namespace {

// Gives each test the German catalogue as the parser's base. The runtime and the reader facts are
// members, so they exist before SetUp runs and stay until the test has ended.
class Catalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory is kept as well as handed to the parser, because url() builds the expected
        // addresses from it. Both must name the same catalogue or the address checks fail.
        base = modeltest::dataDir() + "/catalogue-deu";
        ModelParser::setBase(base);
    }

    // The address expected for a file of the build: the relative path is put under the base and
    // turned into a URL by the platform's own function, so the tests hold no machine-dependent
    // path.
    std::string url(const std::string& relative) const { return platform::file::toUrl(base + "/" + relative); }

    // Goes through the parser's current base, not through the member `base`, so a test that
    // changes one must change the other.
    std::shared_ptr<ModelFile> read(const std::string& relative) const
    {
        return ModelParser::parseSource(relative);
    }

    // Reads a file and casts the record to T. A wrong class is reported with its path but still
    // answers null, because ASSERT_TRUE cannot be used in a function that returns a value. Callers
    // therefore assert the result themselves before they use it.
    template <class T>
    std::shared_ptr<T> readAs(const std::string& relative) const
    {
        auto record = read(relative);
        auto out = as<T>(record);
        EXPECT_TRUE(out) << relative;
        return out;
    }

    testsupport::FakeRuntime runtime;
    modeltest::ReaderFacts facts;
    std::string base;
};

// Writes the types of one navigation level as a single string, so that one comparison covers
// number, order and kind of the items. A null list gives "(none)" and an empty one gives no text,
// which keeps the two apart; an item without a type shows as "?".
std::string navigationTypes(const List<ModelNavigationItem>& items)
{
    std::string out;
    if (!items) return "(none)";
    // The comma goes in front of an item once there is text already, so two items "home" and
    // "notepad" become "home,notepad" with no comma at either end.
    for (const auto& i : *items) out += (out.empty() ? "" : ",") + i->type.value_or("?");
    return out;
}

} // namespace

TEST_F(Catalogue, ResourcesFile)
{
    auto r = readAs<ModelResources>("application/data/resources.xml");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->file, "resources");
    EXPECT_EQ(r->source, url("application/data/resources.xml"));
    EXPECT_TRUE(r->valid());

    // The override is for "hd" screens; this one is "sd".
    ASSERT_TRUE(r->meta);
    // True is the value without the override; ResourcesMetaOverrideOnHdScreens reads the same key
    // from the same file and expects false.
    EXPECT_EQ(r->meta->getBool({"settings", "elasticity"}), true);
    EXPECT_EQ(r->meta->getNumber({"dimension", "pt"}), 0.0);

    ASSERT_TRUE(r->images);
    auto logo = r->images->get("logo");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->width, 180);
    // One image holds an address for each screen kind, keyed by its name, and each is made
    // absolute under the base.
    EXPECT_EQ(logo->source.at("sd"), url("application/images/sd/logo.png"));
    EXPECT_EQ(logo->source.at("hd"), url("application/images/hd/logo.png"));
    // A width that is not known is NaN. NaN is unequal even to itself, so it has to be tested with
    // isnan and not with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(r->images->get("background")->width));

    ASSERT_TRUE(r->links);
    EXPECT_EQ(r->links->get("imprint"), url("application/documents/impressum.html"));

    ASSERT_TRUE(r->translations);
    EXPECT_EQ(r->translations->get("button-back"), "Zurück");
    // find answers something that can be empty, so it is asserted before the next line
    // dereferences it.
    ASSERT_TRUE(r->translations->find("notepad-empty"));
    EXPECT_EQ(*r->translations->find("notepad-empty"), "");
    EXPECT_EQ(r->translations->size(), 7u);
}

TEST_F(Catalogue, NavigationTree)
{
    auto r = readAs<ModelResources>("application/data/resources.xml");
    ASSERT_TRUE(r);
    // "news" names a template the build does not hold: it goes with its children.
    EXPECT_EQ(navigationTypes(r->navigation), "home,collection,inspiration,products,tolvo,notepad,settings");
    // A reference into the list that `r` owns. The indexes below follow the order just checked,
    // after the drop of "news": 0 home, 1 collection, 2 inspiration, 3 products, 4 tolvo, 5
    // notepad, 6 settings.
    const auto& nav = *r->navigation;

    EXPECT_TRUE(nav[0]->isStart);
    EXPECT_FALSE(nav[1]->isStart);
    EXPECT_EQ(nav[0]->text, "Start");
    EXPECT_EQ(nav[1]->text, "Kollektion\nAquora");
    EXPECT_EQ(nav[3]->text, "Produkte & Service");
    // An intent is found by its linkage name, here "default", and its template path has become an
    // address under the base.
    EXPECT_EQ(nav[0]->intents->get("default")->source, url("application/templates/home.xml"));
    EXPECT_EQ(nav[0]->images->get("active")->source.at("sd"), url("application/images/sd/navigation/home-active.png"));
    // An item without children has no list at all, rather than an empty one; code that walks the
    // tree must test the pointer first.
    EXPECT_FALSE(nav[0]->children);
    // The parent is a weak pointer, expired at the top level. A strong one would form a cycle with
    // the parent's list of children and keep both alive.
    EXPECT_TRUE(nav[0]->parent.expired());

    // Children of both "children" elements; the withdrawn one is dropped.
    const auto& products = nav[3];
    EXPECT_EQ(navigationTypes(products->children), "productsearch,faq,availability,tracking");
    // Locking works because `r` still holds the tree, and it must give the very same object as the
    // one in the top-level list, not an equal copy.
    for (const auto& child : *products->children) EXPECT_EQ(child->parent.lock(), products);
    EXPECT_EQ((*products->children)[1]->text, "Häufige Fragen");
    // An item that has children can do without an intent; the map is then null.
    EXPECT_FALSE(products->intents);

    auto tolvo = nav[4]->intents->get("default");
    ASSERT_TRUE(tolvo->parameters);
    // getParam answers a list since a name may occur more than once, as "database" does on the FAQ
    // page, so the first entry is picked here.
    EXPECT_EQ(tolvo->parameters->getParam("country").at(0)->toString(), "DE");

    const auto& settings = nav[6];
    ASSERT_TRUE(settings->accessories);
    EXPECT_TRUE(settings->accessories->at("update"));
    EXPECT_FALSE(nav[0]->accessories);
    auto market = settings->intents->get("default");
    EXPECT_EQ(market->type, "market-selection");
    // This intent carries a type and parameters but no source. The source stays unset instead of
    // becoming the address of the base directory.
    EXPECT_FALSE(market->source);
    EXPECT_EQ(market->parameters->getParam("init").at(0)->toString(), "settings");
}

TEST_F(Catalogue, ResourcesMetaOverrideOnHdScreens)
{
    // The screen is the last argument and is set before the read, so the override for "hd" is in
    // force and replaces the true of the plain settings.
    modeltest::ReaderFacts::set("1.2.0", "android", "tablet", "hd");
    auto r = readAs<ModelResources>("application/data/resources.xml");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->meta->getBool({"settings", "elasticity"}), false);
}

// Runs one table of template files through the reader and checks class, keyword, kind and address
// of each record.
TEST_F(Catalogue, EveryTemplateKeywordMakesItsOwnClass)
{
    using Check = std::function<bool(const std::shared_ptr<ModelFile>&)>;
    // One row: the file under application/templates, the keyword its record must report, and a
    // test for the class expected. The test is a function because as<T> needs its type at compile
    // time, which a table value could not supply.
    struct Case {
        const char* file;
        const char* keyword;
        Check isClass;
    };
    // home.xml and content.xml both expect "content" and the same class, which shows that the
    // keyword decides and not the file name.
    const Case cases[] = {
        {"home.xml", "content", [](auto r) { return as<ModelTemplateContent>(r) != nullptr; }},
        {"content.xml", "content", [](auto r) { return as<ModelTemplateContent>(r) != nullptr; }},
        {"slider.xml", "slider", [](auto r) { return as<ModelTemplateSlider>(r) != nullptr; }},
        {"product-search.xml", "product-search", [](auto r) { return as<ModelTemplateProductSearch>(r) != nullptr; }},
        {"availability-check.xml", "availability-check",
         [](auto r) { return as<ModelTemplateAvailabilityCheck>(r) != nullptr; }},
        {"order-tracking.xml", "order-tracking", [](auto r) { return as<ModelTemplateOrderTracking>(r) != nullptr; }},
        {"velmo-tolvo.xml", "velmo-tolvo", [](auto r) { return as<ModelTemplateTolvo>(r) != nullptr; }},
        {"faq.xml", "faq", [](auto r) { return as<ModelTemplateFaq>(r) != nullptr; }},
        {"notepad.xml", "notepad", [](auto r) { return as<ModelTemplateNotepad>(r) != nullptr; }},
    };
    for (const auto& c : cases) {
        const std::string path = std::string("application/templates/") + c.file;
        auto record = read(path);
        // A missing record ends the whole test here, since the lines below dereference it. The
        // checks that follow only report, so later rows still run.
        ASSERT_TRUE(record) << c.file;
        // The type name serves the failure message only; its spelling depends on the compiler and
        // must not be compared.
        EXPECT_TRUE(c.isClass(record)) << c.file << " is a " << typeid(*record).name();
        auto t = as<ModelTemplateBase>(record);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->type, c.keyword);
        // `file` tells the kind of file, "template" here and "resources" for the resources file,
        // while the path is in `source`.
        EXPECT_EQ(t->file, "template");
        EXPECT_EQ(t->source, url(path));
        // The counter-check: a cast that accepted every record would pass the class test above but
        // fail here.
        EXPECT_FALSE(as<ModelResources>(record));
    }
}

// Reads the same page as two app versions: 1.0.0 gets both home blocks, 1.2.0 only the second
// variant.
TEST_F(Catalogue, HomePageKeepsBothHomeBlocksOnlyUpToTheFirstRelease)
{
    struct Case {
        const char* version;
        std::size_t blocks;
    };
    for (const Case& c : {Case{"1.0.0", 2}, Case{"1.2.0", 1}}) {
        // The facts are set anew in each round and the page is read again after that, so the
        // blocks are chosen for the version of the round.
        modeltest::ReaderFacts::set(c.version, "android", "tablet", "sd");
        auto page = readAs<ModelTemplateContent>("application/templates/home.xml");
        // The && chain stops at the first null, so a page without contents fails the assertion
        // instead of crashing.
        ASSERT_TRUE(page && page->contents && page->contents->size() == 1);
        const auto& blocks = *page->contents->front()->blocks;
        ASSERT_EQ(blocks.size(), c.blocks);
        // The second variant is last in both rounds; with one block, front and back are the same
        // element, so the older block is looked for only when there are two.
        EXPECT_TRUE(as<ModelTemplateBlockHomeVariant2>(blocks.back()));
        if (c.blocks == 2) {
            EXPECT_TRUE(as<ModelTemplateBlockHome>(blocks.front()));
        }
    }
}

TEST_F(Catalogue, HomeBlocks)
{
    // Version 1.0.0 is needed for this test: it keeps both blocks, so blocks[0] is the older one
    // and blocks[1] the variant. Under 1.2.0 there would be a single block and blocks[1] would lie
    // past the end.
    modeltest::ReaderFacts::set("1.0.0", "android", "tablet", "sd");
    auto page = readAs<ModelTemplateContent>("application/templates/home.xml");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->meta->getBool({"settings", "auto-padding"}), false);
    const auto& blocks = *page->contents->front()->blocks;

    auto home = as<ModelTemplateBlockHome>(blocks[0]);
    ASSERT_TRUE(home);
    EXPECT_EQ(home->type, "home");
    EXPECT_EQ(home->headline, "Willkommen bei Velmo");
    EXPECT_EQ(home->image->type, "background");
    EXPECT_EQ(home->meta->getNumber({"dimension", "height"}), 654.0);
    ASSERT_TRUE(home->container);
    EXPECT_EQ(home->container->size(), 3u);
    auto left = home->container->get("left");
    ASSERT_TRUE(left && left->clickArea);
    EXPECT_EQ(left->subline, "Bad & Design");
    // The click area has its own size and its own map of intents, apart from the two of the
    // container that holds it. Its "default" is therefore not counted in the size of 2 below.
    EXPECT_EQ(left->clickArea->width, 280);
    EXPECT_EQ(left->clickArea->intents->get("default")->source, url("application/templates/content.xml"));
    EXPECT_EQ(left->intents->size(), 2u);
    EXPECT_EQ(left->intents->get("2")->parameters->getParam("title").at(0)->toString(), "Inspiration");
    EXPECT_FALSE(home->container->get("middle")->clickArea) << "no height";
    auto right = home->container->get("right");
    // The two intents show both kinds of source: a document of the build becomes an address under
    // the base, while a web address is kept as it stands.
    EXPECT_EQ(right->intents->get("1")->source, url("application/documents/montageanleitung-aquora.pdf"));
    EXPECT_EQ(right->intents->get("2")->source, "https://www.velmo.example/de/service");

    auto v2 = as<ModelTemplateBlockHomeVariant2>(blocks[1]);
    ASSERT_TRUE(v2);
    EXPECT_EQ(v2->headline, "Velmo – Ideen fürs Bad");
    EXPECT_EQ(v2->logo->source.at("hd"), url("application/images/hd/home/logo.png"));
    auto middle = v2->container->get("middle");
    EXPECT_EQ(middle->image->type, "teaser");
    EXPECT_EQ(middle->intents->size(), 2u);
    EXPECT_TRUE(middle->intents->get("2")->sourceExists());
}

// No facts are set here, so the page's override for the Android tablet has to match those that
// ReaderFacts starts with. The test then takes the blocks of the page in order and looks into
// those with content of their own.
TEST_F(Catalogue, ContentPageWithEveryOtherBlock)
{
    auto page = readAs<ModelTemplateContent>("application/templates/content.xml");
    ASSERT_TRUE(page);

    // Own settings, then the override for the Android tablet.
    EXPECT_EQ(page->meta->getNumber({"dimension", "pt"}), 20.0);
    EXPECT_EQ(page->meta->getNumber({"dimension", "pb"}), 10.0);
    EXPECT_EQ(page->meta->getBool({"settings", "elasticity"}), false);
    EXPECT_EQ(page->meta->getBool({"context", "force-menu"}), true);

    // The teaser container is no part of a page.
    ASSERT_TRUE(page->contents);
    ASSERT_EQ(page->contents->size(), 2u);
    // The blocks of both containers are joined into one list in page order, so that a single index
    // serves for the table below and for the detailed checks after it.
    std::vector<std::shared_ptr<ModelTemplateBlockBase>> blocks;
    for (const auto& c : *page->contents) {
        EXPECT_EQ(c->type, "block-container");
        blocks.insert(blocks.end(), c->blocks->begin(), c->blocks->end());
    }

    using Check = std::function<bool(const std::shared_ptr<ModelTemplateBlockBase>&)>;
    // A row pairs a keyword with its class. The left and right forms of the image and video blocks
    // share a class, so the block's `align`, checked further down, is what tells them apart.
    struct Case {
        const char* keyword;
        Check isClass;
    };
    // "Copy" in other letter case is skipped.
    const Case expected[] = {
        {"head-image", [](auto b) { return as<ModelTemplateBlockHeadImage>(b) != nullptr; }},
        {"headline", [](auto b) { return as<ModelTemplateBlockHeadline>(b) != nullptr; }},
        {"subline", [](auto b) { return as<ModelTemplateBlockSubline>(b) != nullptr; }},
        {"copy", [](auto b) { return as<ModelTemplateBlockCopy>(b) != nullptr; }},
        {"fond-head-subline-copy", [](auto b) { return as<ModelTemplateBlockFondHeadSublineCopy>(b) != nullptr; }},
        {"separator-line", [](auto b) { return as<ModelTemplateBlockSeparatorLine>(b) != nullptr; }},
        {"gallery-slider-horizontal",
         [](auto b) { return as<ModelTemplateBlockGallerySliderHorizontal>(b) != nullptr; }},
        {"gallery-slider-selectable-horizontal",
         [](auto b) { return as<ModelTemplateBlockGallerySliderSelectableHorizontal>(b) != nullptr; }},
        {"image-left-copy-right", [](auto b) { return as<ModelTemplateBlockImageCopy>(b) != nullptr; }},
        {"image-right-copy-left", [](auto b) { return as<ModelTemplateBlockImageCopy>(b) != nullptr; }},
        {"separator-shadow", [](auto b) { return as<ModelTemplateBlockSeparatorShadow>(b) != nullptr; }},
        {"video-left-copy-right", [](auto b) { return as<ModelTemplateBlockVideoCopy>(b) != nullptr; }},
        {"video-right-copy-left", [](auto b) { return as<ModelTemplateBlockVideoCopy>(b) != nullptr; }},
        {"video-list", [](auto b) { return as<ModelTemplateBlockVideoList>(b) != nullptr; }},
        {"brochure", [](auto b) { return as<ModelTemplateBlockBrochure>(b) != nullptr; }},
        {"image-tiles", [](auto b) { return as<ModelTemplateBlockImageTiles>(b) != nullptr; }},
    };
    // Must stop the test on a mismatch: the loop runs over `blocks` but also indexes `expected`,
    // so a surplus block would read past the table. The fixed indexes 0 to 15 below rely on it
    // too.
    ASSERT_EQ(blocks.size(), std::size(expected));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        EXPECT_EQ(blocks[i]->type, expected[i].keyword);
        EXPECT_TRUE(expected[i].isClass(blocks[i])) << expected[i].keyword;
    }

    auto head = as<ModelTemplateBlockHeadImage>(blocks[0]);
    EXPECT_EQ(head->subline, "Klare Linien für jedes Bad");
    // The colour stays the text of the file, prefix included, and is not turned into a number.
    EXPECT_EQ(head->meta->getText({"dimension-headline", "colorcode"}), "0xFFFFFF");
    EXPECT_EQ(head->meta->getNumber({"dimension-subline", "y"}), 310.0);

    // Inline tags and the &nbsp; entity come through as text. The two literals are joined by the
    // compiler with nothing between them, so no white space is expected after the line break tag.
    EXPECT_EQ(as<ModelTemplateBlockCopy>(blocks[3])->text,
              "Die Waschtische der Serie <b>Aquora</b> gibt es von 45 bis 120&nbsp;cm Breite.<br/>"
              "Alle Modelle sind mit der Glasur <i>VelmoClean</i> erhältlich.");
    EXPECT_EQ(as<ModelTemplateBlockFondHeadSublineCopy>(blocks[4])->copy,
              "<p>Glasablagen und Schalen lassen sich <b>werkzeuglos</b> umsetzen.</p>");
    // A block without settings has no meta record, so it must be tested before any value is asked
    // of it.
    EXPECT_FALSE(blocks[5]->meta);

    auto gallery = as<ModelTemplateBlockGallerySliderHorizontal>(blocks[6]);
    ASSERT_TRUE(gallery->gallery);
    ASSERT_EQ(gallery->gallery->size(), 2u);
    const auto& first = gallery->gallery->front();
    EXPECT_EQ(first->copy, "60 x 46 cm, mit Hahnloch");
    // A parameter may carry attributes besides its value. They are plain text, hence "2" and not a
    // number.
    auto option = first->intent->parameters->getParam("option").at(0);
    EXPECT_EQ(option->attributes->at("chapter"), "2");
    // The second picture has neither copy nor intent and is still kept; both are optional for a
    // gallery entry.
    EXPECT_FALSE(gallery->gallery->back()->copy);
    EXPECT_FALSE(gallery->gallery->back()->intent);

    auto imageLeft = as<ModelTemplateBlockImageCopy>(blocks[8]);
    // The alignment comes from the keyword's first half: "image-left-copy-right" at index 8 gives
    // "left", "image-right-copy-left" at index 9 gives "right".
    EXPECT_EQ(imageLeft->align, "left");
    EXPECT_EQ(imageLeft->intents->get("default")->source, url("application/documents/datenblatt-linea.pdf"));
    EXPECT_EQ(as<ModelTemplateBlockImageCopy>(blocks[9])->align, "right");
    EXPECT_FALSE(as<ModelTemplateBlockImageCopy>(blocks[9])->intents);

    auto videoLeft = as<ModelTemplateBlockVideoCopy>(blocks[11]);
    EXPECT_EQ(videoLeft->align, "left");
    EXPECT_EQ(videoLeft->image->type, "teaser") << "the teaser, not the first image";
    EXPECT_EQ(videoLeft->video->source, "https://media.velmo.example/video/aquora-montage.mp4");
    // The referer is set for this video and unset for the first one of the list below, so readers
    // must allow for both.
    EXPECT_EQ(videoLeft->video->referer, "online");
    EXPECT_EQ(videoLeft->video->width, 1280);
    EXPECT_EQ(as<ModelTemplateBlockVideoCopy>(blocks[12])->align, "right");

    auto videos = as<ModelTemplateBlockVideoList>(blocks[13]);
    ASSERT_TRUE(videos->videos);
    ASSERT_EQ(videos->videos->size(), 2u);
    EXPECT_EQ(videos->videos->at(0)->text, "Aquora Waschtisch montieren");
    // A video in the build is given as an address under the base; the next entry, on the web,
    // keeps its own.
    EXPECT_EQ(videos->videos->at(0)->video->source, url("application/videos/aquora-montage.mp4"));
    EXPECT_FALSE(videos->videos->at(0)->video->referer) << "no referer attribute";
    EXPECT_EQ(videos->videos->at(1)->video->source, "https://media.velmo.example/video/linea-einbau.mp4");

    auto brochure = as<ModelTemplateBlockBrochure>(blocks[14]);
    EXPECT_EQ(brochure->image->type, "cover");
    // Text and target belong to the link record of the brochure, not to the block itself.
    EXPECT_EQ(brochure->brochureLink->text, "Katalog öffnen");
    EXPECT_EQ(brochure->brochureLink->intent->type, "pdf-online");
    EXPECT_EQ(brochure->brochureLink->intent->source, "https://media.velmo.example/pdf/katalog-bad-2024.pdf");

    auto tiles = as<ModelTemplateBlockImageTiles>(blocks[15]);
    ASSERT_TRUE(tiles->tiles);
    ASSERT_EQ(tiles->tiles->size(), 2u) << "the tile without a picture is dropped";
    EXPECT_EQ(tiles->tiles->at(0)->headline, "Waschtische");
    // The intents of a tile are optional: the first has a "default", the second has none and is
    // kept all the same.
    EXPECT_TRUE(tiles->tiles->at(0)->intents->contains("default"));
    EXPECT_FALSE(tiles->tiles->at(1)->intents);
}

TEST_F(Catalogue, ContextMenuButtons)
{
    auto page = readAs<ModelTemplateContent>("application/templates/content.xml");
    ASSERT_TRUE(page && page->contextMenu);
    ASSERT_EQ(page->contextMenu->size(), 2u);
    const auto& notepad = page->contextMenu->at(0);
    // A button that names no alignment leaves it unset; no default is filled in here, so whoever
    // lays out the menu has to choose one.
    EXPECT_FALSE(notepad->align);
    EXPECT_EQ(notepad->text, "Merken");
    EXPECT_EQ(notepad->images->size(), 2u);
    EXPECT_EQ(notepad->intent->source, url("application/templates/notepad.xml"));
    const auto& pdf = page->contextMenu->at(1);
    EXPECT_EQ(pdf->align, "right");
    // Button intents are resolved like those of blocks, to an address under the base.
    EXPECT_EQ(pdf->intent->source, url("application/documents/datenblatt-aquora.pdf"));
    EXPECT_TRUE(pdf->intent->sourceExists());
}

TEST_F(Catalogue, SlideShow)
{
    auto show = readAs<ModelTemplateSlider>("application/templates/slider.xml");
    ASSERT_TRUE(show && show->slides);
    ASSERT_EQ(show->slides->size(), 2u) << "the slide without teaser is skipped";
    EXPECT_EQ(show->meta->getBool({"settings", "elasticity"}), false);

    const auto& daylight = show->slides->at(0);
    EXPECT_EQ(daylight->text, "Tageslichtbad");
    // A slide is part of the slider's file and not a file of its own, so it has no type, file or
    // source, unlike the records that a read returns.
    EXPECT_FALSE(daylight->type);
    EXPECT_FALSE(daylight->file);
    EXPECT_FALSE(daylight->source);
    EXPECT_EQ(daylight->meta->getBool({"content", "condemnable"}), true);
    EXPECT_EQ(daylight->teaser->type, "teaser-container");
    auto teaserBlock = as<ModelTemplateBlockHeadImage>(daylight->teaser->blocks->at(0));
    ASSERT_TRUE(teaserBlock);
    EXPECT_EQ(teaserBlock->meta->getBool({"slide", "dragable"}), true);
    // The content of a slide is a page record of its own inside the slide. The settings read above
    // belong to the slide and are not copied down, so this page has no meta.
    EXPECT_EQ(daylight->content->type, "content");
    EXPECT_FALSE(daylight->content->meta);
    EXPECT_FALSE(daylight->content->contextMenu);
    ASSERT_EQ(daylight->content->contents->size(), 1u);
    EXPECT_TRUE(as<ModelTemplateBlockCopy>(daylight->content->contents->at(0)->blocks->at(0)));

    const auto& guest = show->slides->at(1);
    EXPECT_EQ(guest->text, "Gästebad");
    // Here the list exists but is empty, where other absent parts are null. Both have to be
    // handled: the pointer first, then the size.
    ASSERT_TRUE(guest->content->contents);
    EXPECT_TRUE(guest->content->contents->empty());
    EXPECT_FALSE(guest->meta);
}

TEST_F(Catalogue, ProductSearch)
{
    auto search = readAs<ModelTemplateProductSearch>("application/templates/product-search.xml");
    ASSERT_TRUE(search);
    ASSERT_TRUE(search->parameters);
    // Counts the parameters of the whole page, so an entry lost or added in the fixture shows up
    // here.
    EXPECT_EQ(search->parameters->getParams().size(), 6u);
    // The search resolves its own database.
    EXPECT_EQ(search->parameters->getParam("database").at(0)->toString(), "application/data/products.sqlite");
    EXPECT_EQ(search->images->get("teaser")->source.at("sd"), url("application/images/sd/productsearch/teaser.png"));
    EXPECT_EQ(search->translations->size(), 4u) << "both translations elements";
    ASSERT_TRUE(search->tpiFilter);
    ASSERT_EQ(search->tpiFilter->size(), 2u);
    // The parentheses around the vector are needed: the preprocessor would otherwise take the
    // comma between the braces for one between macro arguments.
    EXPECT_EQ(search->tpiFilter->at(0).files, (std::vector<std::string>{"TPI-100245", "TPI-100246"}));
    // Both names stand in the first filter and share its label. TPI-999999 is not in that filter
    // and gets the general label instead.
    EXPECT_EQ(search->getTpiLabel("TPI-100245"), "Montageanleitung");
    EXPECT_EQ(search->getTpiLabel("TPI-100246"), "Montageanleitung");
    EXPECT_EQ(search->getTpiLabel("TPI-999999"), "Technische Produktinformation");
    EXPECT_FALSE(search->contextMenu);
    EXPECT_FALSE(search->meta);
}

TEST_F(Catalogue, Faq)
{
    auto faq = readAs<ModelTemplateFaq>("application/templates/faq.xml");
    ASSERT_TRUE(faq);
    // The name occurs twice and both values are kept in file order. The size is asserted first
    // because the lines below index the result directly.
    auto databases = faq->parameters->getParam("database");
    ASSERT_EQ(databases.size(), 2u);
    // The first database is already an address under the base, whereas the product search leaves
    // its own as the relative path of the file.
    EXPECT_EQ(databases[0]->toString(), url("application/data/faq.sqlite"));
    EXPECT_EQ(databases[1]->toString(), "application/data/faq-archive.sqlite") << "only the first is resolved";
    EXPECT_EQ(faq->translations->get("faq-headline"), "Häufige Fragen");
    EXPECT_TRUE(faq->images->contains("teaser"));
}

TEST_F(Catalogue, Loyalty)
{
    auto tolvo = readAs<ModelTemplateTolvo>("application/templates/velmo-tolvo.xml");
    ASSERT_TRUE(tolvo);
    EXPECT_EQ(tolvo->meta->getBool({"context", "force-menu"}), true);
    EXPECT_EQ(tolvo->parameters->getParam("language").at(0)->toString(), "de");
    EXPECT_TRUE(tolvo->images->contains("background-login"));
    ASSERT_TRUE(tolvo->intents);
    // There is one intent for each linkage, so an earlier intent that a later one has replaced is
    // not part of the 4.
    EXPECT_EQ(tolvo->intents->size(), 4u);
    EXPECT_EQ(tolvo->intents->get("context-reward-shop")->source, "https://tolvo.velmo.example/de/praemienshop")
        << "the later intent of a linkage wins";
    auto info = tolvo->intents->get("context-information");
    // The type matters for the next line: the page of this popup keeps its relative path, while
    // the template and document intents of the other tests become addresses.
    EXPECT_EQ(info->type, "webview-popup");
    EXPECT_EQ(info->source, "application/documents/tolvo-teilnahme.html") << "a local page inside the build stays";
    EXPECT_EQ(tolvo->translations->get("login-password"), "Passwort");
}

TEST_F(Catalogue, EachReadGivesNewRecords)
{
    auto a = readAs<ModelTemplateContent>("application/templates/content.xml");
    auto b = readAs<ModelTemplateContent>("application/templates/content.xml");
    ASSERT_TRUE(a && b);
    // Compares pointers, here for the page and below for its first container: two reads share no
    // records, so a change to one result cannot show in the other. Only the source is compared by
    // value.
    EXPECT_NE(a, b);
    EXPECT_NE(a->contents->front(), b->contents->front());
    EXPECT_EQ(a->source, b->source);
    // parseUrl of the record's own source reads the same file.
    auto c = as<ModelTemplateContent>(ModelParser::parseUrl(*a->source));
    ASSERT_TRUE(c);
    // The container count stands for the content here, as the records themselves are new ones
    // again.
    EXPECT_EQ(c->contents->size(), a->contents->size());
}

TEST_F(Catalogue, EnglishBuild)
{
    // SetUp has already chosen the German catalogue. The member and the parser's base are both
    // moved to the English one before the first read, since read() uses the parser's and url() the
    // member.
    base = modeltest::dataDir() + "/catalogue-eng";
    ModelParser::setBase(base);
    auto r = readAs<ModelResources>("application/data/resources.xml");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->valid());
    EXPECT_EQ(navigationTypes(r->navigation), "home,notepad,settings");
    EXPECT_EQ(r->navigation->at(1)->text, "Wish list");
    EXPECT_EQ(r->translations->get("button-back"), "Back");
    // This build's resources leave out whole sections that the German file has. They come back
    // null, and the record is valid all the same.
    EXPECT_FALSE(r->meta);
    EXPECT_FALSE(r->images);
    EXPECT_FALSE(r->links);

    auto home = readAs<ModelTemplateContent>("application/templates/home.xml");
    ASSERT_TRUE(home);
    // The first block is already the second variant here, so no version has to be set to reach it.
    auto v2 = as<ModelTemplateBlockHomeVariant2>(home->contents->at(0)->blocks->at(0));
    ASSERT_TRUE(v2);
    // One container lacks intents and has a null map, while its neighbour has some; each container
    // has to be tested for itself.
    EXPECT_FALSE(v2->container->get("left")->intents);
    EXPECT_TRUE(v2->container->get("right")->intents->get("1")->sourceExists());
}
