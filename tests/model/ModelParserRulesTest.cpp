// The reader's value rules, path rules and failures, over small files written
// for each case.
#include "ModelTestSupport.h"

#include "model/resources/ModelResources.h"
#include "model/template/ModelTemplateTolvo.h"
#include "model/template/content/ModelTemplateContent.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "model/template/faq/ModelTemplateFaq.h"
#include "platform/file/FaultInjector.h"
#include "platform/file/FilePath.h"
#include "support/FakeRuntime.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>

using namespace model;
using namespace model::base;
using namespace model::resources;
using namespace model::tmpl;
using namespace model::tmpl::content;
using namespace model::tmpl::content::block;
using namespace model::tmpl::faq;
using modeltest::as;

namespace {

// Fixture for the reader's rules. Each test writes a small XML file below a fresh base directory,
// lets ModelParser read it and checks the resulting objects. The helpers wrap a fragment in the
// outer elements it needs, so a test spells out only the part its rule is about. The base
// directory and the device facts are set through static calls, so a test that changes them must do
// so before it parses.
class Rules : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs
        // against a missing directory.
        ASSERT_TRUE(tmp.isValid());
        // A blank and an umlaut in the path, so URLs must be percent-encoded.
        base = tmp.path().toStdString() + "/Kätalog Daten/build";
        // The base lies two levels below the temporary directory. A test can therefore write to
        // "../outside.xml" and still leave nothing behind outside the temporary directory.
        ASSERT_TRUE(QDir().mkpath(QString::fromStdString(base)));
        // The base is static state of the parser, so it is set anew before each test.
        // ThreeWaysToNameAFile clears it and relies on this line to restore it for the tests that
        // run after it.
        ModelParser::setBase(base);
    }

    // Writes the bytes as given, creates missing parent folders and returns the full path. The
    // file is closed when the QFile goes out of scope, so the content is on disk before a caller
    // hands the path to the parser. An existing file is truncated.
    std::string write(const std::string& relative, const std::string& text) const
    {
        const std::string path = base + "/" + relative;
        QDir().mkpath(QString::fromStdString(path.substr(0, path.rfind('/'))));
        QFile f(QString::fromStdString(path));
        // EXPECT is used because ASSERT needs a function returning void; a failed open is reported
        // but does not stop the test.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.data(), static_cast<qint64>(text.size()));
        return path;
    }

    // Each call overwrites the same "t.xml", so a loop over many cases parses fresh content every
    // time and needs no cleanup.
    std::shared_ptr<ModelFile> parse(const std::string& xml) const { return ModelParser::parseFile(write("t.xml", xml)); }

    // Puts the fragment directly below the root of a resources file. A file that the parser
    // refuses comes out as null, which DeepNavigationIsRefused relies on.
    std::shared_ptr<ModelResources> resources(const std::string& inner) const
    {
        return as<ModelResources>(parse("<application file=\"resources\">" + inner + "</application>"));
    }

    // Puts the fragment inside the template element, while rootExtra lands after it as a sibling.
    // The context menu needs that second place, because its context element belongs to the root
    // and not to the template.
    std::shared_ptr<ModelTemplateBase> templ(const std::string& type, const std::string& inner,
                                             const std::string& rootExtra = "") const
    {
        return as<ModelTemplateBase>(parse("<application file=\"template\"><template type=\"" + type + "\">" + inner
                                           + "</template>" + rootExtra + "</application>"));
    }

    // The blocks of a content page with one container.
    List<ModelTemplateBlockBase> blocks(const std::string& blocksXml) const
    {
        // The fragment becomes the content of a single block container. The result is none when
        // the page cannot be read, when it has no container and when the container itself reports
        // no blocks, so a test that must tell these apart has to look at the page directly.
        auto page = as<ModelTemplateContent>(templ("content", "<content type=\"block-container\">" + blocksXml + "</content>"));
        if (!page || !page->contents || page->contents->empty()) return std::nullopt;
        return page->contents->front()->blocks;
    }

    template <class T>
    std::shared_ptr<T> firstBlock(const std::string& blockXml) const
    {
        // Returns null when there is no block at all, so callers assert the pointer before they
        // look at fields. Blocks after the first are ignored.
        auto list = blocks(blockXml);
        if (!list || list->empty()) return nullptr;
        return as<T>(list->front());
    }

    // Null has two causes here: the file was refused, or the meta element stored no setting. Tests
    // that expect null use a fragment that is well-formed, so that the second cause is the one
    // under test.
    std::shared_ptr<ModelMeta> meta(const std::string& inner) const
    {
        auto t = templ("notepad", "<meta>" + inner + "</meta>");
        return t ? t->meta : nullptr;
    }

    // The intents of a loyalty template, by linkage.
    Table<ModelIntent> intents(const std::string& xml) const
    {
        auto t = as<ModelTemplateTolvo>(templ("velmo-tolvo", "<intents>" + xml + "</intents>"));
        return t ? t->intents : std::nullopt;
    }

    // Expected URLs are built with the platform's own conversion from the unescaped path. The
    // percent-encoding itself is therefore checked once against a literal, in
    // ThreeWaysToNameAFile.
    std::string url(const std::string& relative) const { return platform::file::toUrl(base + "/" + relative); }

    testsupport::FakeRuntime runtime;
    modeltest::ReaderFacts facts;
    // The directory and everything in it are removed when the fixture is destroyed, which happens
    // after each test, so no file carries over into the next one.
    QTemporaryDir tmp;
    std::string base;
};

} // namespace

TEST_F(Rules, FilesThatAnswerNone)
{
    // A directory whose name ends in ".xml" exists but cannot be read as a file, so it covers a
    // different failure from a missing path.
    QDir().mkpath(QString::fromStdString(base + "/folder.xml"));
    struct Case {
        const char* name;
        std::string xml;
    };
    // The cases go from the outside in: first text that is no readable XML, then a wrong root,
    // then a wrong file kind, then a wrong template keyword. Keywords must match exactly, with
    // neither blanks nor another case allowed, although many other attribute values are trimmed.
    const Case cases[] = {
        {"not well-formed", "<application file=\"resources\"><navigation></application>"},
        {"a raw ampersand", "<application file=\"resources\"><translations><text type=\"a\">A & B</text></translations></application>"},
        {"an undeclared entity", "<application file=\"template\"><template type=\"notepad\"/>&nbsp;</application>"},
        {"declared in another encoding",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><application file=\"template\"><template type=\"notepad\"/></application>"},
        {"empty file", ""},
        {"another root", "<catalogue file=\"resources\"/>"},
        {"root in other case", "<Application file=\"resources\"/>"},
        {"no file attribute", "<application/>"},
        {"another file kind", "<application file=\"settings\"/>"},
        {"file kind in other case", "<application file=\"Resources\"/>"},
        {"file kind with blanks", "<application file=\" template\"><template type=\"notepad\"/></application>"},
        {"template file without template", "<application file=\"template\"><context/></application>"},
        {"unknown template keyword", "<application file=\"template\"><template type=\"gallery\"/></application>"},
        {"template keyword with blanks", "<application file=\"template\"><template type=\" content\"/></application>"},
        {"template keyword in other case", "<application file=\"template\"><template type=\"Content\"/></application>"},
        {"template without type", "<application file=\"template\"><template/></application>"},
        {"only the first template counts",
         "<application file=\"template\"><template type=\"x\"/><template type=\"content\"/></application>"},
    };
    for (const auto& c : cases) EXPECT_FALSE(parse(c.xml)) << c.name;

    // A path that is none and a path that is empty are both plain misses: the parser answers null
    // instead of throwing.
    EXPECT_FALSE(ModelParser::parseFile(std::nullopt));
    EXPECT_FALSE(ModelParser::parseFile(std::string()));
    EXPECT_FALSE(ModelParser::parseFile(base + "/missing.xml"));
    EXPECT_FALSE(ModelParser::parseFile(base + "/folder.xml")) << "a folder";
    EXPECT_FALSE(ModelParser::parseUrl(url("missing.xml")));
    // A URL that names no local file is refused, just like text that is no URL at all.
    EXPECT_FALSE(ModelParser::parseUrl("https://www.velmo.example/t.xml"));
    EXPECT_FALSE(ModelParser::parseUrl("not a url"));
}

TEST_F(Rules, ReadFaultsAnswerNone)
{
    const std::string path = write("n.xml", "<application file=\"template\"><template type=\"notepad\"/></application>");
    // The file is read once without a fault, so a null result in the loop can only come from the
    // injected error.
    ASSERT_TRUE(ModelParser::parseFile(path));
    for (auto op : {platform::file::FileOp::Open, platform::file::FileOp::Read}) {
        // The faults are scoped to one round of the loop, so the failing read is tested without
        // the failing open of the round before.
        platform::file::ScopedFaults faults;
        platform::file::FaultInjector::failOn(op, EIO, "n.xml");
        EXPECT_FALSE(ModelParser::parseFile(path));
    }
    EXPECT_TRUE(ModelParser::parseFile(path)) << "a later read works again";
}

TEST_F(Rules, BytesThatAreNotUtf8AreReplaced)
{
    // The literal is split before the "e" because a hex escape takes every hex digit that follows;
    // in one piece the compiler would read \xDFe as a single, too large value.
    auto r = resources("<translations><text type=\"a\">Gr\xFC\xDF" "e</text></translations>");
    ASSERT_TRUE(r && r->translations);
    // Each bad byte gives its own replacement character: two bytes in, two U+FFFD out. The file is
    // still read, so a wrongly encoded text costs some letters but not the whole file.
    EXPECT_EQ(r->translations->get("a"), "Gr\uFFFD\uFFFDe");
}

TEST_F(Rules, ThreeWaysToNameAFile)
{
    const std::string path = write("application/templates/n.xml",
                                   "<application file=\"template\"><template type=\"notepad\"/></application>");
    // This file really exists and is well-formed, so the refusal of "../outside.xml" below comes
    // from the path rule and not from a missing file.
    write("../outside.xml", "<application file=\"template\"><template type=\"notepad\"/></application>");
    EXPECT_TRUE(ModelParser::parseFile(path));
    EXPECT_TRUE(ModelParser::parseUrl(url("application/templates/n.xml")));
    // parseSource takes a path relative to the base, whereas parseFile takes a full path and
    // parseUrl a file URL. All three reach the same file.
    auto viaSource = ModelParser::parseSource("application/templates/n.xml");
    ASSERT_TRUE(viaSource);
    EXPECT_EQ(viaSource->source, url("application/templates/n.xml"));
    // Looks for the escaped text itself: the umlaut becomes two UTF-8 bytes, C3 and A4, and the
    // blank becomes %20.
    EXPECT_NE(viaSource->source->find("K%C3%A4talog%20Daten"), std::string::npos) << *viaSource->source;
    EXPECT_FALSE(ModelParser::parseSource("../outside.xml"));
    // The absolute path names a file inside the base and is refused all the same: a source must be
    // relative.
    EXPECT_FALSE(ModelParser::parseSource(path)) << "absolute";
    EXPECT_FALSE(ModelParser::parseSource(""));
    ModelParser::setBase(std::nullopt);
    EXPECT_FALSE(ModelParser::getBase());
    // The same source was found a few lines above; without a base there is nothing to resolve it
    // against.
    EXPECT_FALSE(ModelParser::parseSource("application/templates/n.xml"));
}

TEST_F(Rules, EmptyResourcesFile)
{
    // Comments and unknown elements are skipped. The file itself still counts as read, so the
    // object exists while each part stays none and valid() is false.
    auto r = resources("<!-- nothing --><unknown/>");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->file, "resources");
    EXPECT_FALSE(r->meta);
    EXPECT_FALSE(r->images);
    EXPECT_FALSE(r->navigation);
    EXPECT_FALSE(r->links);
    EXPECT_FALSE(r->translations);
    EXPECT_FALSE(r->valid());

    r = resources("<navigation><item type=\"home\"/></navigation><translations><text type=\"a\">b</text></translations>");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->valid());

    // The two parts differ on purpose: a navigation element without items gives an empty list,
    // while a translations element without texts gives none. Code that uses them must check for
    // both none and empty.
    r = resources("<navigation/><navigation/><translations/>");
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->navigation);
    EXPECT_TRUE(r->navigation->empty());
    EXPECT_FALSE(r->translations) << "no text element at all";
    EXPECT_FALSE(r->valid());
}

TEST_F(Rules, TextsAndAttributes)
{
    // One block covers four rules: a text needs a type to be found, its value is trimmed of
    // blanks, tabs and line ends, the first match decides, and the type is compared with its case.
    auto b = firstBlock<ModelTemplateBlockFondHeadSublineCopy>(
        "<block type=\"fond-head-subline-copy\">"
        "<text>untyped never matches</text>"
        "<text type=\"headline\">\n\t  Waschtisch Aquora \r\n</text>"
        "<text type=\"subline\">  </text><text type=\"subline\">later subline</text>"
        "<text type=\"Copy\">other case</text>"
        "</block>");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->headline, "Waschtisch Aquora");
    // The first subline is blank and becomes none. The later one is not used as a fallback.
    EXPECT_FALSE(b->subline) << "the first one counts even when empty";
    EXPECT_FALSE(b->copy);

    // The markup in the first text is escaped in the XML, so the reader sees it as tags only after
    // decoding. A br in any case and with any attributes becomes a line break; other tags are
    // removed and their content stays.
    auto r = resources(
        "<navigation>"
        "<item type=\" home \" start=\" true \"><text>  Haus&lt;BR class=&quot;x&quot;&gt;und&lt;br/&gt;&lt;b&gt;Hof&lt;/b&gt; </text></item>"
        "<item type=\"\" start=\"True\" update-accessory=\"TRUE\"><text>  </text></item>"
        "</navigation>");
    ASSERT_TRUE(r && r->navigation && r->navigation->size() == 2);
    const auto& first = r->navigation->at(0);
    EXPECT_EQ(first->type, "home");
    EXPECT_TRUE(first->isStart);
    EXPECT_EQ(first->text, "Haus\nund\nHof");
    const auto& second = r->navigation->at(1);
    EXPECT_FALSE(second->type);
    // Only "true" in lower case switches a flag on. Blanks around it are allowed here, as the
    // first item shows, but "True" counts as not set.
    EXPECT_FALSE(second->isStart);
    EXPECT_FALSE(second->text);
    EXPECT_FALSE(second->accessories);
}

TEST_F(Rules, Numbers)
{
    struct Case {
        const char* text;
        double value; // NaN: not a number
    };
    // A value must be a number as a whole, so trailing letters, hex notation and a decimal comma
    // are refused. The words for infinity and not-a-number are refused too, and so is 1e400, which
    // is larger than a double can hold.
    const Case cases[] = {
        {"12", 12},       {" 12.5 ", 12.5}, {"-3", -3},     {"+4", 4},     {".5", 0.5},      {"1e3", 1000},
        {"", NaN},        {"  ", NaN},      {"abc", NaN},   {"12px", NaN}, {"0x10", NaN},    {"1,5", NaN},
        {"NaN", NaN},     {"inf", NaN},     {"-Infinity", NaN}, {"1e400", NaN}, {"--1", NaN},     {"+-1", NaN},
    };
    for (const auto& c : cases) {
        auto r = resources(std::string("<images><image type=\"i\" width=\"") + c.text + "\" height=\"7\"/></images>");
        ASSERT_TRUE(r && r->images) << c.text;
        auto img = r->images->get("i");
        // NaN is not equal to itself, so these cases need isnan; a comparison with the expected
        // value would fail even when the result is right.
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(img->width)) << c.text << " gave " << img->width;
        } else {
            EXPECT_EQ(img->width, c.value) << c.text;
        }
        // The height next to it stays 7 in each case: one bad attribute does not affect its
        // neighbours.
        EXPECT_EQ(img->height, 7);
    }
    // A missing attribute gives NaN as well, the same as an empty one. Zero would be a real width
    // and could not stand for "not given".
    auto img = resources("<images><image/></images>")->images->unnamed();
    ASSERT_TRUE(img);
    EXPECT_TRUE(std::isnan((*img)->width));
}

TEST_F(Rules, KeyedTablesAndImageSources)
{
    // Types are trimmed, so "normal" and " normal " share one key. The second images element adds
    // to the same table instead of replacing it.
    auto r = resources(
        "<images>"
        "<image type=\"normal\"><source definition=\"sd\">a/first.png</source></image>"
        "<image type=\" normal \"><source definition=\"sd\">a/second.png</source>"
        "<source definition=\"sd\">a/third.png</source></image>"
        "<image><source definition=\"sd\">a/untyped-1.png</source></image>"
        "</images>"
        "<images>"
        "<image type=\"\"><source definition=\"sd\">a/untyped-2.png</source></image>"
        "<image type=\"skipped\"><source definition=\"hd\"></source><source>a/x.png</source>"
        "<source definition=\"\">a/y.png</source><source definition=\"HD\">a/z.png</source></image>"
        "</images>");
    ASSERT_TRUE(r && r->images);
    EXPECT_EQ(r->images->named().size(), 2u);
    EXPECT_EQ(r->images->get("normal")->source.at("sd"), url("a/third.png")) << "later image and later source win";
    // A missing type and an empty type share the one unnamed place, so the later untyped image
    // replaces the earlier one. The unnamed image is not counted in named(), which holds just
    // "normal" and "skipped".
    ASSERT_TRUE(r->images->unnamed());
    EXPECT_EQ((*r->images->unnamed())->source.at("sd"), url("a/untyped-2.png"));
    auto skipped = r->images->get("skipped");
    ASSERT_TRUE(skipped);
    // Of the four sources, one has no text, one has no definition and one has an empty definition.
    // These are dropped and only "HD" is left, which does not answer to "hd".
    ASSERT_EQ(skipped->source.size(), 1u) << "definitions are taken as written";
    EXPECT_EQ(skipped->source.at("HD"), url("a/z.png"));
    EXPECT_FALSE(skipped->hasSource("hd"));
}

TEST_F(Rules, Parameters)
{
    auto table = intents(
        "<intent linkage=\"default\" type=\"template\"><source>x.xml</source><parameters>"
        "<param type=\"sector\"/>"
        "<param type=\" option \" chapter=\"2\" label=\" As Written \">  Armaturen  </param>"
        "<param>untyped</param>"
        "<param type=\"option\">second</param>"
        "</parameters><parameters><param type=\"ignored\">later parameters element</param></parameters></intent>"
        "<intent linkage=\"none\" type=\"external\"><parameters/></intent>");
    ASSERT_TRUE(table);
    auto params = table->get("default")->parameters;
    ASSERT_TRUE(params);
    // The four are sector, option, the untyped one and the second option, in file order. A
    // parameter without a type keeps its place, while the second parameters element is not read at
    // all.
    ASSERT_EQ(params->getParams().size(), 4u);
    const auto& sector = params->getParams()[0];
    EXPECT_EQ(sector->type, "sector");
    EXPECT_FALSE(sector->attributes);
    // A parameter without text prints as the word "null", so code that needs to know whether a
    // value is there must not go by toString().
    EXPECT_EQ(sector->toString(), "null");
    // A type may occur more than once, so getParam answers a list in file order. The type " option
    // " was trimmed and is found along with "option".
    auto options = params->getParam("option");
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[0]->toString(), "Armaturen");
    ASSERT_TRUE(options[0]->attributes);
    // The type is not among the attributes, so chapter and label make two. Attribute values keep
    // their blanks, unlike the type and the text.
    EXPECT_EQ(options[0]->attributes->size(), 2u);
    EXPECT_EQ(options[0]->attributes->at("chapter"), "2");
    EXPECT_EQ(options[0]->attributes->at("label"), " As Written ");
    EXPECT_FALSE(params->getParams()[2]->type);
    EXPECT_FALSE(params->hasParam("ignored"));
    EXPECT_FALSE(table->get("none")->parameters) << "no param element";
}

TEST_F(Rules, Translations)
{
    auto r = resources(
        "<translations><text type=\"a\">  eins  </text><text type=\"b\"/><text type=\" c \">drei</text>"
        "<text>ohne Schlüssel</text></translations>"
        "<translations><text type=\"a\">zwei</text><text type=\"d\"><![CDATA[<b>fett</b>]]></text></translations>");
    ASSERT_TRUE(r && r->translations);
    EXPECT_EQ(r->translations->get("a"), "zwei");
    // find tells an empty text from a missing key: "b" exists with an empty value.
    ASSERT_TRUE(r->translations->find("b"));
    EXPECT_EQ(*r->translations->find("b"), "");
    // Unlike image types, these keys are not trimmed, so " c " and "c" are two different keys.
    EXPECT_EQ(r->translations->get(" c "), "drei") << "keys as written";
    EXPECT_FALSE(r->translations->contains("c"));
    // A text without a type is stored under the empty key instead of being dropped.
    EXPECT_EQ(r->translations->get(""), "ohne Schlüssel");
    // Markup is kept in translations, whereas the text of a navigation item loses its tags.
    EXPECT_EQ(r->translations->get("d"), "<b>fett</b>");
}

TEST_F(Rules, LinksAndClickAreas)
{
    auto r = resources("<links><link type=\"imprint\">docs/impressum.html</link><link type=\"empty\"> </link>"
                       "<link type=\"outside\">../x.html</link></links>");
    ASSERT_TRUE(r && r->links);
    // The blank link and the one that leaves the base are dropped from the table, not stored with
    // an empty value, so one of three remains.
    EXPECT_EQ(r->links->size(), 1u);
    EXPECT_EQ(r->links->get("imprint"), url("docs/impressum.html"));

    struct Case {
        const char* attributes;
        bool withIntent;
        bool kept;
    };
    // A click area needs four finite numbers and an intent. Zero is a valid width in the first
    // case; a missing, empty or infinite value drops the whole area.
    const Case cases[] = {
        {"x=\"1\" y=\"2\" width=\"0\" height=\"4\"", true, true},
        {"x=\"1\" y=\"2\" width=\"3\"", true, false},
        {"x=\"1\" y=\"2\" width=\"3\" height=\"\"", true, false},
        {"x=\"1\" y=\"2\" width=\"3\" height=\"4\"", false, false},
        {"x=\"Infinity\" y=\"2\" width=\"3\" height=\"4\"", true, false},
    };
    for (const auto& c : cases) {
        std::string area = std::string("<click-area ") + c.attributes + ">"
            + (c.withIntent ? "<intent linkage=\"default\" type=\"external\"><source>https://a.example</source></intent>"
                              "<intent linkage=\"second\" type=\"external\"/>"
                            : "")
            + "</click-area>";
        auto home = firstBlock<ModelTemplateBlockHome>("<block type=\"home\"><container type=\"left\">" + area
                                                       + "</container></block>");
        ASSERT_TRUE(home) << c.attributes;
        // The container is read without a check of its own because each case writes a column of
        // type "left", whatever becomes of the area inside it.
        auto column = home->container->get("left");
        ASSERT_TRUE(column) << "the column stays";
        EXPECT_EQ(column->clickArea != nullptr, c.kept) << c.attributes;
        if (column->clickArea) {
            EXPECT_EQ(column->clickArea->intents->size(), 1u) << "only the first intent";
            EXPECT_TRUE(column->clickArea->intents->contains("default"));
        }
    }
}

TEST_F(Rules, PathsStayInsideTheBuild)
{
    QDir().mkpath(QString::fromStdString(base + "/t"));
    // The target must exist for the cases that resolve to it, since the navigation checks some of
    // its targets on disk.
    write("t/t.xml", "<application file=\"template\"><template type=\"notepad\"/></application>");
    struct Case {
        std::string path;
        const char* resolved; // relative to the base; nullptr: refused
    };
    // Paths are normalised first and judged afterwards. "t/../../build/t/t.xml" climbs above the
    // base and comes back, so it is accepted. "buildx" only starts with the same letters as
    // "build" and is another folder. Percent signs and backslashes are ordinary characters in a
    // name and are not decoded. The base itself, as in "t/..", is refused because it names no
    // file.
    const Case cases[] = {
        {"t/t.xml", "t/t.xml"},
        {"./t/t.xml", "t/t.xml"},
        {"t//x/../t.xml", "t/t.xml"},
        {"a b/Größe #1?.png", "a b/Größe #1?.png"},
        {"%2e%2e/%2e%2e/etc/passwd", "%2e%2e/%2e%2e/etc/passwd"},
        {"..%2f..%2fetc", "..%2f..%2fetc"},
        {"..\\..\\etc", "..\\..\\etc"},
        {"file:///etc/passwd", "file:/etc/passwd"},
        {"../t.xml", nullptr},
        {"t/../../build/t/t.xml", "t/t.xml"},
        {"t/../../buildx/t.xml", nullptr},
        {"t/../../../../../../etc/passwd", nullptr},
        {"/etc/passwd", nullptr},
        {"//etc/passwd", nullptr},
        {base + "/t/t.xml", nullptr},
        {".", nullptr},
        {"t/..", nullptr},
    };
    for (const auto& c : cases) {
        const std::string p = c.path;
        // The expected value is one optional for all places below: a URL when the path is
        // accepted, none when it is refused.
        auto expected = c.resolved ? std::optional<std::string>(url(c.resolved)) : std::nullopt;
        // Escape the path for XML: it holds no "<", "&" or quotes.
        auto r = resources("<images><image type=\"i\"><source definition=\"sd\">" + p + "</source></image></images>"
                           "<links><link type=\"l\">" + p + "</link></links>"
                           "<navigation><item type=\"nav\"><intent linkage=\"x\" type=\"template\"><source>" + p
                           + "</source></intent><intent linkage=\"y\" type=\"pdf\"><source>" + p
                           + "</source></intent></item></navigation>");
        ASSERT_TRUE(r) << p;
        auto img = r->images->get("i");
        EXPECT_EQ(img->getSource("sd"), expected) << p;
        EXPECT_EQ(r->links->find("l") ? std::optional<std::string>(r->links->get("l")) : std::nullopt, expected) << p;
        // The linkages are "x" and "y" because an item whose "default" template or pdf intent
        // names a missing file is dropped. With "default", most of these paths would remove the
        // item and leave nothing at index 0.
        const auto& item = r->navigation->at(0);
        EXPECT_EQ(item->intents->get("x")->source, expected) << p;
        EXPECT_EQ(item->intents->get("y")->source, expected) << p;

        auto faq = as<ModelTemplateFaq>(templ("faq", "<parameters><param type=\"database\">" + p + "</param></parameters>"));
        ASSERT_TRUE(faq) << p;
        // A refused path empties the parameter but does not remove it, so at(0) still finds it and
        // text() answers null.
        const std::string* db = faq->parameters->getParam("database").at(0)->text();
        EXPECT_EQ(db ? std::optional<std::string>(*db) : std::nullopt, expected) << p;

        auto list = firstBlock<ModelTemplateBlockVideoList>(
            "<block type=\"video-list\"><video-list><video-link><video><source>" + p
            + "</source></video></video-link></video-list></block>");
        ASSERT_TRUE(list) << p;
        EXPECT_EQ(list->videos->at(0)->video->source, expected) << p;

        // Whatever is resolved names a file below the base directory.
        if (expected) {
            // The check runs on the decoded native path and not on the URL text. An error in the
            // escaping of names such as "%2e%2e" would only show up after decoding.
            auto native = platform::file::fromUrl(*expected);
            ASSERT_TRUE(native) << *expected;
            EXPECT_TRUE(platform::file::isInside(*native, base)) << *native;
        }
    }
}

TEST_F(Rules, SourcesKeptAsWrittenNameNoFileOutsideTheBuild)
{
    const std::string inside = base + "/videos/a.mp4";
    struct Case {
        const char* type;
        bool local; // "webview-popup" with the parameter "local" = "true"
        std::string source;
        bool kept;
    };
    // These sources are not turned into URLs: the reader either keeps the text unchanged or drops
    // it. An absolute path or a file URL is accepted here if it stays inside the base, which the
    // resolved paths above do not allow. The scheme is compared without regard to case, so "FILE:"
    // is treated like "file:".
    const Case cases[] = {
        {"video", false, "videos/a.mp4", true},
        {"video", false, inside, true},
        {"video", false, platform::file::toUrl(inside), true},
        {"video", false, "https://media.velmo.example/a.mp4", true},
        {"video", false, "../a.mp4", false},
        {"video", false, "videos/../../a.mp4", false},
        {"video", false, "/etc/passwd", false},
        {"video", false, "file:///etc/passwd", false},
        {"video", false, "FILE:///etc/passwd", false},
        {"video", false, "file://localhost/etc/passwd", false},
        {"video", false, "file:" + base + "/../a.mp4", false},
        {"video", false, "app-storage:/preferences.xml", false},
        {"video", false, "app:/assets/theme.png", false},
        {"webview-popup", true, "docs/page.html", true},
        {"webview-popup", true, "../../page.html", false},
        {"webview-popup", true, "/etc/hosts", false},
        {"webview-popup", false, "https://www.velmo.example/", true},
        {"webview-popup", false, "file:///etc/hosts", false},
        {"external", false, "https://www.velmo.example/", true},
        {"external", false, "mailto:service@velmo.example", true},
        {"external", false, "file:///etc/hosts", false},
        {"pdf-online", false, "https://media.velmo.example/a.pdf", true},
        {"video-online", false, "/home/user/a.mp4", false},
    };
    for (const auto& c : cases) {
        // The "local" parameter follows the source in the XML, so the reader has to know the
        // parameters before it can judge the source of a "webview-popup".
        std::string xml = std::string("<intent linkage=\"i\" type=\"") + c.type + "\"><source>" + c.source + "</source>"
            + (c.local ? "<parameters><param type=\"local\">true</param></parameters>" : "") + "</intent>";
        auto table = intents(xml);
        ASSERT_TRUE(table) << c.source;
        auto intent = table->get("i");
        // Only the source is dropped. The intent itself stays in the table, so code that uses it
        // must expect one without a source.
        EXPECT_EQ(intent->source.has_value(), c.kept) << c.type << " " << c.source;
        if (c.kept) {
            EXPECT_EQ(intent->source, c.source);
        }
    }

    // Video blocks keep their (online) source as written under the same rule.
    auto block = firstBlock<ModelTemplateBlockVideoCopy>(
        "<block type=\"video-left-copy-right\"><video><source>file:///etc/passwd</source></video></block>");
    ASSERT_TRUE(block);
    EXPECT_FALSE(block->video->source);
}

TEST_F(Rules, NavigationItemsWithAMissingTargetAreDropped)
{
    write("t/there.xml", "<application file=\"template\"><template type=\"notepad\"/></application>");
    // Each item stands for one case. "a" has a target that exists, "b" has a missing one, "c" is
    // external and "d" has another linkage, so neither of those two is checked. "e" has no target
    // of its own, only a child with a missing one.
    auto r = resources(
        "<navigation>"
        "<item type=\"a\"><intent linkage=\"default\" type=\"template\"><source>t/there.xml</source></intent>"
        "<children><child type=\"a1\"><intent linkage=\"default\" type=\"pdf\"><source>t/gone.pdf</source></intent></child>"
        "<child type=\"a2\"/></children></item>"
        "<item type=\"b\"><intent linkage=\"default\" type=\"template\"><source>t/gone.xml</source></intent>"
        "<children><child type=\"b1\"/></children></item>"
        "<item type=\"c\"><intent linkage=\"default\" type=\"external\"><source>t/gone.xml</source></intent></item>"
        "<item type=\"d\"><intent linkage=\"other\" type=\"template\"><source>t/gone.xml</source></intent></item>"
        "<item type=\"e\"><children><child type=\"e1\"><intent linkage=\"default\" type=\"template\">"
        "<source>t/gone.xml</source></intent></child></children></item>"
        "</navigation>");
    ASSERT_TRUE(r && r->navigation);
    std::string types;
    for (const auto& i : *r->navigation) types += i->type.value_or("?") + ";";
    // "b" is gone together with its child b1, although b1 names no target itself.
    EXPECT_EQ(types, "a;c;d;e;");
    ASSERT_TRUE(r->navigation->at(0)->children);
    // The same rule applies to children: a1 points to a missing pdf and is dropped, while a2 has
    // no intent and stays.
    EXPECT_EQ(r->navigation->at(0)->children->size(), 1u);
    EXPECT_EQ(r->navigation->at(0)->children->at(0)->type, "a2");
    // Index 3 is "e". Its only child was dropped, so the children become none, and code may take a
    // present list as one with at least one entry.
    EXPECT_FALSE(r->navigation->at(3)->children) << "never an empty list";
}

TEST_F(Rules, DeepNavigationIsRefused)
{
    // Each level adds a children and a child element, so a depth of 10 puts 20 elements below the
    // item, and 5000 puts 10000.
    auto nested = [](int depth) {
        std::string open, close;
        for (int i = 0; i < depth; ++i) {
            open += "<children><child type=\"c\">";
            close = "</child></children>" + close;
        }
        return "<navigation><item type=\"top\">" + open + close + "</item></navigation>";
    };
    auto shallow = resources(nested(10));
    ASSERT_TRUE(shallow);
    int depth = 0;
    // Follows the first child down and counts the steps, which shows that no level was cut off or
    // merged.
    for (auto item = shallow->navigation->at(0); item->children; item = item->children->at(0)) ++depth;
    EXPECT_EQ(depth, 10);
    // The file is refused as a whole instead of being cut at some level. The limit lies somewhere
    // between the two depths; this test does not pin it down.
    EXPECT_FALSE(resources(nested(5000)));
}

TEST_F(Rules, MetaSettings)
{
    // Numbers, texts, flags and switches are mixed in one element, so the test also shows that a
    // bad value leaves the others untouched.
    auto m = meta(
        "<dimension x=\"abc\" y=\"\" pt=\"10\" pb=\" 5 \" pl=\"inf\" pr=\"1e999\" width=\"300\" height=\"200\" scale=\"1.5\""
        " colorcode=\"0x00FF00\"/>"
        "<dimension-headline x=\"48\" colorcode=\"\"/>"
        "<dimension-subline colorcode=\"kein Wert\"/>"
        "<content condemnable=\"true\"/><context force-menu=\"True\"/><slide dragable=\" true\"/>"
        "<settings elasticity=\"off\" auto-padding=\"yes\"/>"
        "<unknown pt=\"1\"/>");
    ASSERT_TRUE(m);
    // A value that is no number is not stored at all, so code that asks for it sees "not set" and
    // never a NaN.
    EXPECT_FALSE(m->hasParameter({"dimension", "x"}));
    EXPECT_FALSE(m->hasParameter({"dimension", "y"}));
    EXPECT_EQ(m->getNumber({"dimension", "pt"}), 10.0);
    EXPECT_EQ(m->getNumber({"dimension", "pb"}), 5.0);
    EXPECT_FALSE(m->hasParameter({"dimension", "pl"})) << "not finite";
    EXPECT_FALSE(m->hasParameter({"dimension", "pr"})) << "not finite";
    EXPECT_EQ(m->getNumber({"dimension", "scale"}), 1.5);
    EXPECT_EQ(m->getText({"dimension", "colorcode"}), "0x00FF00");
    EXPECT_EQ(m->getNumber({"dimension-headline", "x"}), 48.0);
    EXPECT_FALSE(m->hasParameter({"dimension-headline", "colorcode"}));
    // Colour codes are stored as text without a check of their form; only an empty one is left
    // out.
    EXPECT_EQ(m->getText({"dimension-subline", "colorcode"}), "kein Wert");
    EXPECT_EQ(m->getBool({"content", "condemnable"}), true);
    // Asking for the group alone shows that no entry was made for it. These flags are not trimmed
    // either, so " true" counts as little as "True".
    EXPECT_FALSE(m->hasParameter({"context"}));
    EXPECT_FALSE(m->hasParameter({"slide"}));
    // The two switches can be set to false as well as to true, while the flags above are stored
    // only when they are "true".
    EXPECT_EQ(m->getBool({"settings", "elasticity"}), false);
    EXPECT_EQ(m->getBool({"settings", "auto-padding"}), true);
    EXPECT_FALSE(m->hasParameter({"unknown"}));

    // When no value is usable the whole meta object is null, the same as for an empty meta
    // element.
    EXPECT_FALSE(meta("<unknown/><dimension x=\"abc\"/><settings elasticity=\"\"/>")) << "stores nothing";
    EXPECT_FALSE(meta(""));
}

TEST_F(Rules, DeviceOverride)
{
    struct Case {
        const char* name;
        const char* family;
        const char* type;
        const char* definition; // of the screen
        std::string inner;
        double pt;
    };
    const std::string own = "<dimension pt=\"10\"/>";
    // The override element is named after family and type, as in "android-tablet". It applies when
    // its definition is missing, empty or equal to that of the screen, and it wins wherever it
    // stands. Only the first element with the matching name is looked at: if that one asks for
    // "hd" on an "sd" screen, a second one that would fit is not tried, and pt stays 10.
    const Case cases[] = {
        {"override applies", "android", "tablet", "sd", own + "<android-tablet><dimension pt=\"20\"/></android-tablet>", 20},
        {"before the own setting, still wins", "android", "tablet", "sd",
         "<android-tablet><dimension pt=\"20\"/></android-tablet>" + own, 20},
        {"empty definition", "android", "tablet", "sd",
         own + "<android-tablet definition=\"\"><dimension pt=\"20\"/></android-tablet>", 20},
        {"hd override on sd", "android", "tablet", "sd",
         own + "<android-tablet definition=\"hd\"><dimension pt=\"20\"/></android-tablet>", 10},
        {"hd override on hd", "android", "tablet", "hd",
         own + "<android-tablet definition=\"hd\"><dimension pt=\"20\"/></android-tablet>", 20},
        {"other device", "android", "tablet", "sd", own + "<ios-tablet><dimension pt=\"20\"/></ios-tablet>", 10},
        {"phone of the same family", "android", "phone", "sd",
         own + "<android-tablet><dimension pt=\"20\"/></android-tablet>", 10},
        {"desktop build", "desktop", "desktop", "sd",
         own + "<android-tablet><dimension pt=\"20\"/></android-tablet><desktop-desktop><dimension pt=\"30\"/>"
               "</desktop-desktop>", 30},
        {"only the first override counts", "android", "tablet", "sd",
         own + "<android-tablet definition=\"hd\"><dimension pt=\"20\"/></android-tablet>"
               "<android-tablet><dimension pt=\"30\"/></android-tablet>", 10},
        {"nested elements are ignored", "android", "tablet", "sd",
         own + "<android-tablet><android-tablet><dimension pt=\"30\"/></android-tablet></android-tablet>", 10},
        {"override alone", "android", "tablet", "sd", "<android-tablet><dimension pt=\"20\"/></android-tablet>", 20},
    };
    for (const auto& c : cases) {
        // The device facts must be set before the meta is parsed, because the override is merged
        // while reading.
        modeltest::ReaderFacts::set("1.2.0", c.family, c.type, c.definition);
        auto m = meta(c.inner);
        ASSERT_TRUE(m) << c.name;
        EXPECT_EQ(m->getNumber({"dimension", "pt"}), c.pt) << c.name;
    }

    // Flags set only by "true" stay; the two switches go either way.
    modeltest::ReaderFacts::set("1.2.0", "android", "tablet", "sd");
    // An override cannot take back a flag: "false" stores nothing, so the "true" from the outer
    // setting remains. The switches store both values, so "on" replaces "off" and the other way
    // round.
    auto m = meta("<content condemnable=\"true\"/><settings elasticity=\"off\" auto-padding=\"on\"/>"
                  "<android-tablet><content condemnable=\"false\"/><settings elasticity=\"on\" auto-padding=\"off\"/>"
                  "</android-tablet>");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->getBool({"content", "condemnable"}), true);
    EXPECT_EQ(m->getBool({"settings", "elasticity"}), true);
    EXPECT_EQ(m->getBool({"settings", "auto-padding"}), false);
    // A meta that holds only another device's override stores nothing and is therefore null.
    EXPECT_FALSE(meta("<ios-tablet><dimension pt=\"20\"/></ios-tablet>"));
}

TEST_F(Rules, VersionRuleBetweenTheHomeBlocks)
{
    const std::string home = "<block type=\"home\"/>";
    const std::string v2 = "<block type=\"home-variant-2\"/>";
    struct Case {
        const char* version;
        std::string blocks;
        const char* expected;
    };
    // The rule starts between 1.0.0 and 1.0.1. From there on, a container with both kinds loses
    // its first "home" block, even if that block comes after the variant. Just one is removed:
    // home, variant, home leaves variant, home. Blocks of one kind alone are left as they are.
    const Case cases[] = {
        {"1.2.0", home + v2 + home, "home-variant-2,home"},
        {"1.0.1", home + v2 + home, "home-variant-2,home"},
        {"2.0.0", v2 + home, "home-variant-2"},
        {"1.0.0", home + v2 + home, "home,home-variant-2,home"},
        {"0.9.9", home + v2, "home,home-variant-2"},
        {"1.2.0", home + home, "home,home"},
        {"1.2.0", v2 + v2, "home-variant-2,home-variant-2"},
    };
    for (const auto& c : cases) {
        // The version is read during parsing, so it is set before blocks() is called.
        modeltest::ReaderFacts::set(c.version, "android", "tablet", "sd");
        auto list = blocks(c.blocks);
        ASSERT_TRUE(list);
        std::string types;
        for (const auto& b : *list) types += (types.empty() ? "" : ",") + b->type.value_or("?");
        EXPECT_EQ(types, c.expected) << c.version;
    }

    // A second home block in another container removes nothing here.
    modeltest::ReaderFacts::set("1.2.0", "android", "tablet", "sd");
    // The version is the one that removes a block above, but each container is judged for itself,
    // so both keep theirs.
    auto page = as<ModelTemplateContent>(templ(
        "content", "<content type=\"block-container\">" + home + "</content><content type=\"block-container\">" + v2
                       + "</content>"));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->contents->at(0)->blocks->size(), 1u);
    EXPECT_EQ(page->contents->at(1)->blocks->size(), 1u);
}

TEST_F(Rules, ContainersAndBlocksNoneOrEmpty)
{
    // A page without a content element has no list, while one with content elements of other types
    // has an empty one. The type is not trimmed, so " block-container" is one of the other types.
    auto noContent = as<ModelTemplateContent>(templ("content", ""));
    ASSERT_TRUE(noContent);
    EXPECT_FALSE(noContent->contents);

    auto otherTypes = as<ModelTemplateContent>(templ("content", "<content type=\"teaser-container\"/><content/>"
                                                                "<content type=\" block-container\"/>"));
    ASSERT_TRUE(otherTypes && otherTypes->contents);
    EXPECT_TRUE(otherTypes->contents->empty());

    auto page = as<ModelTemplateContent>(templ(
        "content", "<content type=\"block-container\"/><content type=\"block-container\"><block type=\"gallery\"/>"
                   "<block/></content>"));
    // Both containers are kept. The first has no block element, so its list is none; the second
    // has blocks of unknown or missing type, which are skipped, so its list is empty.
    ASSERT_TRUE(page && page->contents->size() == 2);
    EXPECT_FALSE(page->contents->at(0)->blocks);
    ASSERT_TRUE(page->contents->at(1)->blocks);
    EXPECT_TRUE(page->contents->at(1)->blocks->empty());

    auto gallery = firstBlock<ModelTemplateBlockGallerySliderHorizontal>(
        "<block type=\"gallery-slider-horizontal\"><gallery/></block>");
    ASSERT_TRUE(gallery);
    EXPECT_FALSE(gallery->gallery);
    // A tile without an image is dropped. As it was the only one, the result is none and not an
    // empty list.
    auto tiles = firstBlock<ModelTemplateBlockImageTiles>(
        "<block type=\"image-tiles\"><tiles><tile><text type=\"headline\">ohne Bild</text></tile></tiles></block>");
    ASSERT_TRUE(tiles);
    EXPECT_FALSE(tiles->tiles);
    auto videos = firstBlock<ModelTemplateBlockVideoList>(
        "<block type=\"video-list\"><video-list/><video-list><video-link/></video-list></block>");
    ASSERT_TRUE(videos);
    EXPECT_FALSE(videos->videos) << "only the first video-list counts";
    // A link without text and video still counts as an entry, so both of its fields may be null.
    auto links = firstBlock<ModelTemplateBlockVideoList>("<block type=\"video-list\"><video-list><video-link/>"
                                                         "</video-list></block>");
    ASSERT_TRUE(links && links->videos);
    EXPECT_FALSE(links->videos->at(0)->text);
    EXPECT_FALSE(links->videos->at(0)->video);
    auto separator = firstBlock<ModelTemplateBlockSeparatorLine>(
        "<block type=\"separator-line\"><meta><dimension pt=\"4\"/></meta></block>");
    ASSERT_TRUE(separator);
    EXPECT_EQ(separator->meta->getNumber({"dimension", "pt"}), 4.0);
}

TEST_F(Rules, HomeColumnsKeyedByType)
{
    // The second "left" column, trimmed to the same key, replaces the first as a whole. Inside one
    // column the rule differs: several intents elements are merged into one table.
    auto home = firstBlock<ModelTemplateBlockHomeVariant2>(
        "<block type=\"home-variant-2\">"
        "<container type=\"left\"><text type=\"subline\">erste</text></container>"
        "<container type=\" left \"><text type=\"subline\">zweite</text>"
        "<intents><intent linkage=\"1\" type=\"external\"/></intents>"
        "<intents><intent linkage=\"2\" type=\"external\"/><intent linkage=\"1\" type=\"pdf\"/></intents>"
        "<image type=\"teaser\"/></container>"
        "<container><text type=\"subline\">ohne Typ</text></container>"
        "</block>");
    ASSERT_TRUE(home && home->container);
    EXPECT_EQ(home->container->named().size(), 1u);
    auto left = home->container->get("left");
    EXPECT_EQ(left->subline, "zweite");
    EXPECT_EQ(left->intents->size(), 2u);
    // Linkage "1" occurs twice across the two elements. The later pdf replaces the external one,
    // so two intents remain out of three.
    EXPECT_EQ(left->intents->get("1")->type, "pdf");
    EXPECT_TRUE(left->image);
    EXPECT_TRUE(home->container->unnamed());
    EXPECT_FALSE(home->logo);
    // A block without any container element has no table, so code must check for it before looking
    // up a column.
    EXPECT_FALSE(firstBlock<ModelTemplateBlockHome>("<block type=\"home\"/>")->container);
}

TEST_F(Rules, ContextMenu)
{
    // The button stands in the second context and is not found, because the search does not go
    // past the first one.
    auto t = templ("notepad", "", "<context><label/></context><context><button/></context>");
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->contextMenu) << "only the first context counts, and it has no button";
    // The button takes its text whatever the type says, here "x", and its align value is trimmed.
    t = templ("notepad", "", "<context><button align=\" right \"><text type=\"x\">Zurück</text>"
                             "<intent linkage=\"default\" type=\"template\"><source>t.xml</source></intent>"
                             "<intent linkage=\"default\" type=\"external\"/></button></context>");
    ASSERT_TRUE(t && t->contextMenu);
    const auto& button = t->contextMenu->at(0);
    EXPECT_EQ(button->align, "right");
    EXPECT_EQ(button->text, "Zurück");
    EXPECT_FALSE(button->images);
    // A button holds a single intent, the first one. The second has no source, so a resolved URL
    // here shows that it did not replace the first.
    EXPECT_EQ(button->intent->source, url("t.xml"));
}
