/*
 * Builds a complete demo catalogue on disk from fixtures, text files and generated media.
 * writeDemoCatalogue() first makes what the offers share (databases, PDF files, product pictures,
 * videos), then goes through each revision, market and language and assembles that offer's files.
 * The page functions return XML and, through a shared Page, note each picture they name; the
 * pictures are drawn only after the pages of an offer are built. The finished bytes go to a
 * CatalogueBuilder, whose write() comes last. Inputs and drawing are deterministic, and a missing
 * text or a failed step throws and ends the build.
 */
#include "demo-catalogue/DemoCatalogue.h"

#include "demo-catalogue/DemoArtwork.h"
#include "demo-catalogue/DemoDocuments.h"
#include "demo-db/DemoFixtures.h"
#include "demo-db/FaqDatabase.h"
#include "demo-db/ProductDatabase.h"
#include "platform/core/Value.h"
#include "platform/file/FileSystem.h"
#include "platform/sql/Connection.h"
#include "services/catalogue/CatalogueBuilder.h"

#include <QDir>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <set>
#include <stdexcept>

namespace democatalogue {

using platform::Value;
using services::catalogue::CatalogueBuilder;

namespace {

namespace file = platform::file;

// Every document of the demo carries this date, so rebuilding changes nothing.
constexpr const char* DOCUMENT_DATE = "20261201090000";
constexpr const char* IMAGES = "application/images/";
// Used both in the links and as the path of the stored files, so the two cannot drift apart.
constexpr const char* TEMPLATES = "application/templates/";

// Makes text fit for XML content and for attributes in double quotes. Each input character is
// handled once, so the ampersand of an inserted entity is not escaped again: "A & <B>" becomes "A
// &amp; &lt;B&gt;". Escaping the result a second time would change the text. The single quote is
// left as it is, so attributes have to use double quotes.
std::string esc(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// Returns the whole file or throws with its path, so callers need no check of their own.
std::string readFile(const std::string& path)
{
    auto bytes = file::readBytes(path);
    if (!bytes) throw std::runtime_error("cannot read " + path);
    return bytes.value();
}

// The texts of one language (demo/catalogue/texts/<language>.json); a key
// it lacks stops the build, so every language is complete.
class Texts {
public:
    Texts(const std::string& sourceDir, const std::string& language)
        : _path(sourceDir + "/catalogue/texts/" + language + ".json")
    {
        // The file is read and parsed once here; later lookups work on the copy in memory.
        auto json = platform::parseJson(readFile(_path));
        if (!json || !json->is_object()) throw std::runtime_error(_path + " holds no JSON object");
        _json = *json;
    }
    // Looks up one plain text. A key that holds an object or a number is treated like a missing
    // one and throws, with the file and the key in the message.
    std::string operator()(const std::string& key) const
    {
        auto it = _json.find(key);
        if (it == _json.end() || !it->is_string()) throw std::runtime_error(_path + " has no text \"" + key + "\"");
        return it->get<std::string>();
    }
    // Gives a group of texts as a reference into this object, so it is valid only while the Texts
    // object lives.
    const Value& section(const std::string& key) const
    {
        auto it = _json.find(key);
        if (it == _json.end() || !it->is_object()) throw std::runtime_error(_path + " has no section \"" + key + "\"");
        return *it;
    }

private:
    std::string _path;
    Value _json;
};

// A picture the content names, drawn in "sd" and at twice the size in "hd".
struct Picture {
    Artwork kind;
    // Width and height are those of the "sd" picture, as the XML states them; the "hd" file
    // doubles both when it is drawn.
    int width;
    int height;
    std::uint32_t seed;
};

// One offer's files as they are assembled: path -> bytes, and the pictures
// its XML names.
struct Files {
    // Keys are paths inside the package, such as "application/data/faq.db".
    std::map<std::string, std::string> bytes;
    // Keys are the names without definition folder and ending, such as "home/logo". The final
    // paths and bytes are worked out once all pages are built.
    std::map<std::string, Picture> pictures;
};

// Ties the XML of a page to the pictures it needs: naming a picture through image() is what gets
// it drawn and packed. It keeps only a reference, so the Files object has to outlive it.
class Page {
public:
    explicit Page(Files& files) : _files(files) {}

    // An image element whose sources name both definitions of the picture.
    std::string image(const std::string& type, const std::string& name, Artwork kind, int w, int h,
                      std::uint32_t seed)
    {
        // A name used again replaces the earlier entry. Uses of one name within a package
        // therefore have to agree on kind, size and seed, as the notepad button repeated on
        // several pages does.
        _files.pictures[name] = {kind, w, h, seed};
        // The name goes in unescaped and becomes part of a path: "home/logo" gives
        // "application/images/sd/home/logo.png" and the same under "hd". The packing step in
        // writeDemoCatalogue() builds the same paths, so both have to change together.
        return "<image type=\"" + type + "\" width=\"" + std::to_string(w) + "\" height=\"" + std::to_string(h)
               + "\"><source definition=\"sd\">" + IMAGES + "sd/" + name + ".png</source><source definition=\"hd\">"
               + IMAGES + "hd/" + name + ".png</source></image>";
    }

private:
    Files& _files;
};

// Escapes its text, so callers pass it raw. The type goes in as it is.
std::string text(const std::string& type, const std::string& s)
{
    return "<text type=\"" + type + "\">" + esc(s) + "</text>";
}

// The source is escaped here, but the parameters are finished XML from param() and go in as they
// are. An empty source leaves out its element altogether, which the actions without a target rely
// on.
std::string intent(const std::string& linkage, const std::string& type, const std::string& source,
                   const std::string& parameters = {})
{
    std::string out = "<intent linkage=\"" + linkage + "\" type=\"" + type + "\">";
    if (!source.empty()) out += "<source>" + esc(source) + "</source>";
    if (!parameters.empty()) out += "<parameters>" + parameters + "</parameters>";
    return out + "</intent>";
}

// The attributes are added unescaped right after the type, so they have to begin with a space.
std::string param(const std::string& type, const std::string& value, const std::string& attributes = {})
{
    return "<param type=\"" + type + "\"" + attributes + ">" + esc(value) + "</param>";
}

// Wraps a body in the frame of a page file. The context goes after the template element, beside it
// and not inside. Body and context have to be well-formed XML already, as nothing is escaped here.
std::string templateFile(const std::string& type, const std::string& body, const std::string& context = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<application file=\"template\">\n<template type=\"" + type
           + "\">\n" + body + "\n</template>\n" + context + "</application>\n";
}

// A block without meta gets no meta element at all, rather than an empty one.
std::string block(const std::string& type, const std::string& body, const std::string& meta = {})
{
    return "<block type=\"" + type + "\">" + (meta.empty() ? "" : "<meta>" + meta + "</meta>") + body + "</block>\n";
}

std::string container(const std::string& blocks)
{
    return "<content type=\"block-container\">\n" + blocks + "</content>\n";
}

// What differs between the offers: market, language and revision.
struct Offer {
    // Market and texts are borrowed: the first points into the static list of demoMarkets(), the
    // second into the map of texts that lives through the whole build.
    const DemoMarket* market;
    std::string language;
    std::string revision;
    const Texts* t;
    // Everything except revision "1" counts as the second state of the content. The pages ask this
    // to change pictures, texts and entries, so that an update has something to bring.
    bool second() const { return revision != "1"; }
};

std::string contextMenu(Page& page, const Offer& o)
{
    // Normal and hover picture share seed 4, so they show the same symbol and differ in colour
    // only.
    return "<context><button align=\"right\">" + text("label", o.t->operator()("nav.notepad"))
           + page.image("normal", "context/notepad", Artwork::Icon, 32, 32, 4)
           + page.image("hover", "context/notepad-hover", Artwork::IconActive, 32, 32, 4)
           + intent("default", "template", std::string(TEMPLATES) + "notepad.xml") + "</button></context>\n";
}

std::string homePage(Page& page, const Offer& o)
{
    const Texts& t = *o.t;
    std::string columns;
    // These three arrays are read by the same index: column 0 is "left", leads to the range page
    // and takes its button title from "nav.range". The kind also forms the text key, as in
    // "home.left".
    const char* kinds[] = {"left", "middle", "right"};
    const char* targets[] = {"range.xml", "media.xml", "inspiration.xml"};
    const char* sections[] = {"nav.range", "nav.media", "nav.inspiration"};
    // The columns' links show as buttons only with a "title".
    auto links = [&](int i) {
        return "<intents>"
               + intent("default", "template", std::string(TEMPLATES) + targets[i], param("title", t(sections[i])))
               + "</intents>";
    };
    for (int i = 0; i < 3; ++i) {
        // The click areas start at 40, 360 and 680 and are 300 wide, which leaves 20 between them
        // and ends the last at 980.
        columns += "<container type=\"" + std::string(kinds[i]) + "\"><click-area x=\"" + std::to_string(40 + i * 320)
                   + "\" y=\"420\" width=\"300\" height=\"200\">"
                   + intent("default", "template", std::string(TEMPLATES) + targets[i]) + "</click-area>"
                   + text("subline", t(std::string("home.") + kinds[i])) + links(i) + "</container>";
    }
    // The second variant shows its pictures unscaled, 20 s into columns
    // 277 s wide on a page 1024 s wide: 256 s keeps each inside its column,
    // the right one inside the stage.
    std::string variant2;
    for (int i = 0; i < 3; ++i) {
        // Here the links are the intents of the column alone, without a click area as in the first
        // variant. The picture seeds are 10 to 12 in the first revision and 15 to 17 afterwards,
        // so all three pictures change with the update.
        variant2 += "<container type=\"" + std::string(kinds[i]) + "\">" + text("subline", t(std::string("home.") + kinds[i]))
                    + links(i)
                    + page.image("teaser", "home/column-" + std::to_string(i + 1), Artwork::Photo, 256, 171,
                                 static_cast<std::uint32_t>(10 + i + (o.second() ? 5 : 0)))
                    + "</container>";
    }
    // The pair the version rule resolves: up to version 1.0.0 both show,
    // newer versions the second variant alone.
    const std::string blocks =
        block("home", text("headline", t("home.headline")) + columns
                          + page.image("background", "home/background", Artwork::Photo, 1024, 768, o.second() ? 2 : 1))
        + block("home-variant-2", text("headline", t("home.headline")) + variant2
                                      + page.image("logo", "home/logo", Artwork::IconActive, 160, 60, 2));
    return templateFile("content", "<meta><context force-menu=\"true\"/></meta>\n" + container(blocks),
                        contextMenu(page, o));
}

std::string rangePage(Page& page, const Offer& o)
{
    const Texts& t = *o.t;
    std::string tiles;
    // The chain of headlines in the loop follows this order: search, media, inspiration, FAQ. A
    // target moved here needs its headline moved there.
    const char* tileTargets[] = {"productsearch.xml", "media.xml", "inspiration.xml", "faq.xml"};
    for (int i = 0; i < 4; ++i) {
        tiles += "<tile>" + text("headline", t(i == 0 ? "nav.search" : i == 1 ? "nav.media" : i == 2 ? "nav.inspiration" : "nav.faq"))
                 + page.image("tile", "range/tile-" + std::to_string(i + 1), Artwork::Photo, 240, 160,
                              static_cast<std::uint32_t>(20 + i))
                 + intent("default", "template", std::string(TEMPLATES) + tileTargets[i]) + "</tile>";
    }
    // A tile without a picture, which the reader drops.
    tiles += "<tile>" + text("headline", t("range.tiles")) + "</tile>";
    // The copy is escaped twice on purpose below: once as text inside its paragraph tag, then by
    // text() together with the tag. A reader of the XML gets back "<p>...</p>" with the inner text
    // still escaped as HTML.
    const std::string copy = o.second() ? t("range.copy") + " " + t("news.copy") : t("range.copy");
    // The page shows many block types one after the other, with meta data for paddings, colours
    // and scaling on some of them. The head picture's seed and the longer copy are what differ
    // between revisions.
    const std::string blocks =
        block("head-image", text("headline", t("range.headline")) + text("subline", t("range.subline"))
                                + page.image("head", "range/head", Artwork::Photo, 1024, 360, o.second() ? 31 : 30))
        + block("headline", text("headline", t("range.headline")),
                "<dimension pt=\"20\" pb=\"10\"/><desktop-desktop><dimension pt=\"30\"/></desktop-desktop>"
                "<android-tablet definition=\"hd\"><dimension pt=\"40\"/></android-tablet>")
        + block("subline", text("subline", t("range.subline")))
        + block("copy", text("copy", "<p>" + esc(copy) + "</p>"), "<dimension pl=\"40\" pr=\"40\"/>")
        + block("separator-line", "")
        + block("fond-head-subline-copy",
                text("headline", t("range.fond")) + text("subline", t("range.subline")) + text("copy", t("range.copy")),
                "<dimension colorcode=\"#e5eaed\" pt=\"24\" pb=\"24\"/><dimension-headline colorcode=\"#0098d4\"/>"
                "<dimension-subline scale=\"0.9\"/>")
        + block("image-left-copy-right",
                text("headline", t("range.image-left")) + text("copy", t("range.copy"))
                    + page.image("picture", "range/left", Artwork::Photo, 480, 320, 32)
                    + intent("default", "template", std::string(TEMPLATES) + "productsearch.xml",
                             param("sector", "1") + param("status", "1")))
        + block("separator-shadow", "")
        + block("image-right-copy-left", text("headline", t("range.image-right")) + text("copy", t("range.copy"))
                                             + page.image("picture", "range/right", Artwork::Photo, 480, 320, 33))
        + block("headline", text("headline", t("range.tiles")))
        + block("image-tiles", "<tiles>" + tiles + "</tiles>", "<settings auto-padding=\"off\"/>");
    // Elasticity is switched on for the whole page here, while the tiles block above switches its
    // own auto-padding off.
    return templateFile("content", "<meta><settings elasticity=\"on\"/></meta>\n" + container(blocks),
                        contextMenu(page, o));
}

std::string mediaPage(Page& page, const Offer& o)
{
    const Texts& t = *o.t;
    std::string gallery;
    // The finished items are used in both slider blocks below, so the two galleries show the same
    // four pictures and each picture is registered once.
    for (int i = 0; i < 4; ++i) {
        gallery += "<item>" + text("headline", t("media.gallery") + " " + std::to_string(i + 1))
                   + text("subline", t("range.subline")) + text("copy", t("slide.copy"))
                   + page.image("picture", "media/gallery-" + std::to_string(i + 1), Artwork::Photo, 640, 400,
                                static_cast<std::uint32_t>(40 + i))
                   + intent("default", "template", std::string(TEMPLATES) + "inspiration.xml") + "</item>";
    }
    // The sources under "application/videos/" have to match the paths under which the "videos"
    // package gets its files. Those with an https address carry referer="online" and have no file
    // in the catalogue. The brochure link names a PDF that goes into the base package.
    const std::string blocks =
        block("headline", text("headline", t("media.headline")))
        + block("gallery-slider-horizontal", "<gallery>" + gallery + "</gallery>")
        + block("gallery-slider-selectable-horizontal", "<gallery>" + gallery + "</gallery>")
        + block("video-left-copy-right",
                text("headline", t("media.video")) + text("copy", t("media.video-copy"))
                    + page.image("teaser", "media/video-teaser", Artwork::Photo, 480, 270, 45)
                    + "<video type=\"film\" referer=\"online\" width=\"640\" height=\"360\"><source>"
                      "https://media.kolvane.example/films/montage.mp4</source></video>")
        + block("video-right-copy-left",
                text("headline", t("service.video")) + text("copy", t("media.video-copy"))
                    + page.image("teaser", "media/care-teaser", Artwork::Photo, 480, 270, 46)
                    + "<video type=\"film\" referer=\"online\"><source>https://media.kolvane.example/films/care.mp4"
                      "</source></video>")
        + block("video-list",
                text("headline", t("media.videos")) + page.image("picture", "media/videos", Artwork::Photo, 480, 270, 47)
                    + "<video-list><video-link>" + text("label", t("media.video"))
                    + "<video type=\"film\" width=\"640\" height=\"360\"><source>application/videos/assembly.mp4</source>"
                      "</video></video-link><video-link>"
                    + text("label", t("service.video"))
                    + "<video type=\"film\"><source>application/videos/care.mp4</source></video></video-link>"
                      "<video-link>"
                    + text("label", t("service.video-online"))
                    + "<video type=\"film\" referer=\"online\"><source>https://media.kolvane.example/films/care.mp4"
                      "</source></video></video-link></video-list>")
        + block("brochure", text("headline", t("media.brochure")) + text("copy", t("media.brochure-copy"))
                                + page.image("cover", "media/brochure", Artwork::Photo, 300, 420, 48)
                                + "<brochure-link>" + text("label", t("media.brochure-link"))
                                + intent("default", "pdf", "application/documents/brochure.pdf") + "</brochure-link>");
    return templateFile("content", container(blocks), contextMenu(page, o));
}

std::string sliderPage(Page& page, const Offer& o)
{
    const Texts& t = *o.t;
    std::string slides;
    // Each of the first three slides shows a special case: the first has a teaser that can be
    // dragged, the second is marked condemnable, the third is tall. The fourth is plain.
    for (int i = 0; i < 4; ++i) {
        std::string meta;
        // The navigator swipes a slide whose teaser block says so.
        const std::string teaserMeta = i == 0 ? "<slide dragable=\"true\"/>" : "";
        if (i == 1) meta = "<meta><content condemnable=\"true\"/></meta>";
        const std::string n = std::to_string(i + 1);
        // Seeds run from 50 to 53 in the first revision and from 59 to 62 in the second, so each
        // large slide picture changes with the update. The teasers keep theirs.
        std::string body = block("head-image", text("headline", t("slide.title") + " " + n)
                                                   + page.image("slide", "slides/slide-" + n, Artwork::Photo, 1024, 560,
                                                                static_cast<std::uint32_t>(50 + i + (o.second() ? 9 : 0))))
                           + block("copy", text("copy", t("slide.copy")));
        // The third slide is taller than the screen and scrolls.
        if (i == 2) {
            // Four more blocks with pictures 320 high make the third slide's height.
            for (int k = 0; k < 4; ++k)
                body += block("image-left-copy-right", text("headline", t("range.image-left")) + text("copy", t("range.copy"))
                                                           + page.image("picture", "slides/tall-" + std::to_string(k + 1),
                                                                        Artwork::Photo, 480, 320,
                                                                        static_cast<std::uint32_t>(60 + k)));
        }
        // The order inside a slide is title, teaser container, content, then the optional meta.
        // The teaser picture is a separate file, not the slide's picture scaled down.
        slides += "<slide>" + text("title", t("slide.title") + " " + n)
                  + "<content type=\"teaser-container\">"
                  + block("head-image", text("headline", t("slide.title"))
                                            + page.image("teaser", "slides/teaser-" + n, Artwork::Photo, 320, 200,
                                                         static_cast<std::uint32_t>(70 + i)),
                          teaserMeta)
                  + "</content>" + container(body) + meta + "</slide>\n";
    }
    // A slide without a teaser, which the reader skips.
    slides += "<slide>" + text("title", t("slide.title")) + container(block("copy", text("copy", t("slide.copy"))))
              + "</slide>\n";
    return templateFile("slider", slides);
}

std::string servicePage(Page& page, const Offer& o)
{
    const Texts& t = *o.t;
    // Pairs the key of a tile's headline with its finished intent XML. The text is looked up only
    // when the tile is built.
    struct Entry {
        const char* text;
        std::string intent;
    };
    // One tile for each kind of action, so that every one can be tried from this page. Actions
    // that need no target pass an empty source and get no source element. The configurator's
    // parameters carry the offer's own market and language, so this page differs from offer to
    // offer.
    const std::vector<Entry> entries{
        {"service.external", intent("default", "external", "https://www.kolvane.example/")},
        {"service.webview", intent("default", "webview-popup", "application/documents/privacy.html",
                                   param("local", "true") + param("title", t("service.webview")))},
        {"service.pdf", intent("default", "pdf", "application/documents/datasheet.pdf")},
        {"service.pdf-online", intent("default", "pdf-online", "https://www.kolvane.example/prices.pdf")},
        {"service.video", intent("default", "video", "application/videos/care.mp4")},
        {"service.video-online", intent("default", "video-online", "https://media.kolvane.example/films/care.mp4")},
        {"service.market", intent("default", "market-selection", "")},
        {"service.packages", intent("default", "build-package-configurator", "",
                                    param("market", o.market->code) + param("language", o.language))},
        {"service.remove", intent("default", "remove-build", "")},
        {"service.preview", intent("default", "mode-toggle-preview", "")},
        {"nav.notepad", intent("default", "template", std::string(TEMPLATES) + "notepad.xml")},
    };
    std::string tiles;
    // File names count from 1, seeds from 0. The symbols repeat after six, so the seventh tile
    // looks like the first but is still a file of its own.
    for (std::size_t i = 0; i < entries.size(); ++i)
        tiles += "<tile>" + text("headline", t(entries[i].text))
                 + page.image("tile", "service/tile-" + std::to_string(i + 1), Artwork::Icon, 160, 160,
                              static_cast<std::uint32_t>(i))
                 + entries[i].intent + "</tile>";
    return templateFile("content", container(block("headline", text("headline", t("service.headline")))
                                             + block("image-tiles", "<tiles>" + tiles + "</tiles>")),
                        contextMenu(page, o));
}

// Used in the second revision only, together with its navigation entry. The page has no context
// menu.
std::string newsPage(Page& page, const Offer& o)
{
    const Texts& t = *o.t;
    return templateFile("content", container(block("head-image", text("headline", t("news.headline"))
                                                                     + page.image("head", "news/head", Artwork::Photo,
                                                                                  1024, 360, 80))
                                             + block("copy", text("copy", t("news.copy")))));
}

std::string translations(const Value& section)
{
    std::string out = "<translations>";
    // Every key of the section becomes the type of one text element. New texts in the language
    // files therefore reach the page without a change here.
    for (auto it = section.begin(); it != section.end(); ++it)
        out += "<text type=\"" + esc(it.key()) + "\">" + esc(it->get<std::string>()) + "</text>";
    return out + "</translations>\n";
}

std::string loyaltyPage(Page& page, const Offer& o)
{
    const Texts& t = *o.t;
    std::string images = page.image("background-login", "loyalty/background-login", Artwork::Photo, 1024, 768, 90);
    // Each name serves as the image type and as the file name under "loyalty/". The first three
    // return as linkages of the intents below, so those names have to stay equal in both places.
    const char* icons[] = {"context-reward-shop", "context-agb", "context-information", "context-tolvo-device-info",
                           "context-tolvo-logout"};
    // Seeds 1 to 5 give each of the five icons a different symbol.
    for (int i = 0; i < 5; ++i)
        images += page.image(icons[i], std::string("loyalty/") + icons[i], Artwork::Icon, 32, 32,
                             static_cast<std::uint32_t>(i + 1));
    // The shop opens a web address. The terms and the information open the same document of the
    // base package and say so with "local"; they differ in their titles only.
    const std::string intents =
        intent("link-register", "external", "https://www.kolvane.example/velmo/register")
        + intent("link-lostpassword", "external", "https://www.kolvane.example/velmo/password")
        + intent("context-reward-shop", "webview-popup", "https://www.kolvane.example/velmo/shop",
                 param("title", t.section("loyalty").at("context-reward-shop").get<std::string>()))
        + intent("context-agb", "webview-popup", "application/documents/velmo-terms.html",
                 param("local", "true") + param("title", t.section("loyalty").at("context-agb").get<std::string>()))
        + intent("context-information", "webview-popup", "application/documents/velmo-terms.html",
                 param("local", "true") + param("title", t.section("loyalty").at("context-information").get<std::string>()));
    std::string country = o.market->code;
    // The country is written in capitals: "de" becomes "DE". The cast to unsigned char is needed
    // because std::toupper is undefined for negative values, which a plain char can hold.
    for (char& c : country) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return templateFile("velmo-tolvo", "<parameters>" + param("country", country) + param("language", o.language)
                                           + "</parameters>\n<images>" + images + "</images>\n<intents>" + intents
                                           + "</intents>\n" + translations(t.section("loyalty")));
}

// The document ids come from the product database, which keeps the filters in step with the PDF
// files written for the same ids.
std::string productSearchPage(Page& page, const Offer& o, const std::vector<std::string>& typeDocuments)
{
    const Texts& t = *o.t;
    std::string filters;
    // Takes the ids two by two, a pair for each filter. With five ids there are two filters and
    // the last id is left over; with none or one there is no filter. Testing i + 1 against the
    // size avoids subtracting from an unsigned zero.
    for (std::size_t i = 0; i + 1 < typeDocuments.size(); i += 2)
        filters += "<tpi-filter><files><file>" + typeDocuments[i] + "</file><file>" + typeDocuments[i + 1]
                   + "</file></files><text>" + esc(t("search.tpi")) + "</text></tpi-filter>";
    // The database path has to equal the one under which the product package stores its database,
    // and the table names have to be those in it.
    return templateFile(
        "product-search",
        "<parameters>" + param("database", "application/data/products.db") + param("table-products", "products")
            + param("table-matrix", "matrix") + param("table-translations", "translations")
            + param("table-tpi-relation", "tpi_relation") + param("table-spare-parts", "spare_parts")
            + "</parameters>\n<images>" + page.image("teaser", "search/teaser", Artwork::Photo, 600, 400, 95)
            + "</images>\n" + translations(t.section("product-search")) + "<tpi-filters>" + filters + "</tpi-filters>",
        contextMenu(page, o));
}

std::string faqPage(Page& page, const Offer& o)
{
    const Texts& t = *o.t;
    // The database path is repeated where the FAQ package is filled; both have to stay the same.
    return templateFile("faq", "<parameters>" + param("database", "application/data/faq.db") + "</parameters>\n<images>"
                                   + page.image("teaser", "faq/teaser", Artwork::Photo, 600, 400, 96)
                                   + "</images>\n" + translations(t.section("faq")),
                        contextMenu(page, o));
}

// The symbol of a navigation entry (a house for home, a magnifier for the
// search, a star for the points...); the flat entries are wider.
std::uint32_t iconShape(const std::string& type)
{
    // The numbers are seeds, of which symbol() uses the remainder by 6: 11 gives the star as 5
    // does, 7 the square as 1 does, and 9 the three lines as 3 does.
    static const std::map<std::string, std::uint32_t> shapes{
        {"home", 2}, {"range", 1}, {"media", 0}, {"inspiration", 5}, {"search", 4}, {"more", 3},
        {"loyalty", 11}, {"notepad", 7}, {"faq", 6}, {"service", 9}, {"news", 12}};
    auto it = shapes.find(type);
    // An unknown type is no error and gets the circle.
    return it == shapes.end() ? 0 : it->second;
}

int iconWidth(const std::string& type)
{
    return type == "home" || type == "notepad" ? 64 : 40;
}

// Writes the file with the app-wide parts: logo, background, legal links, navigation and common
// texts. The navigation's targets are names of page files, so an entry needs its page added in
// writeDemoCatalogue() too.
std::string resourcesFile(Page& page, const Offer& o)
{
    const Texts& t = *o.t;
    // Builds one navigation entry. The type also names its two picture files, so it has to be
    // unique across the entries and their children.
    auto item = [&](const std::string& type, const std::string& label, const std::string& target,
                    const std::string& attributes = {}, const std::string& children = {}) {
        // An entry without a target gets no intent; "more" uses this, as it only holds children.
        // The attributes need a leading space here as well.
        return "<item type=\"" + type + "\"" + attributes + ">"
               + (target.empty() ? "" : intent("default", "template", std::string(TEMPLATES) + target))
               + page.image("normal", "navigation/" + type + "-normal", Artwork::Icon, iconWidth(type), 40,
                            iconShape(type))
               + page.image("active", "navigation/" + type + "-active", Artwork::IconActive, iconWidth(type), 40,
                            iconShape(type))
               + text("label", label) + children + "</item>\n";
    };
    auto child = [&](const std::string& type, const std::string& label, const std::string& target,
                     const std::string& attributes = {}) {
        std::string c = item(type, label, target, attributes);
        // Turns an item into a child by swapping its tags: 5 characters for "<item" at the front,
        // 8 for "</item>" and the line break at the end. From an item of 26 characters the middle
        // 13 are kept. A change to the line item() writes, even to its line break, has to be
        // matched by these numbers.
        return "<child" + c.substr(5, c.size() - 5 - 8) + "</child>";
    };
    std::string children = child("faq", t("nav.faq"), "faq.xml") + child("service", t("nav.service"), "service.xml", " update-accessory=\"true\"");
    // The news page exists in the second revision only, so its entry appears under the same
    // condition.
    if (o.second()) children += child("news", t("nav.news"), "news.xml");
    // The order here is the order in the file. Home alone is marked as the start, and the children
    // hang under "more".
    const std::string navigation = item("home", t("nav.home"), "home.xml", " start=\"true\"")
                                   + item("range", t("nav.range"), "range.xml")
                                   + item("media", t("nav.media"), "media.xml")
                                   + item("inspiration", t("nav.inspiration"), "inspiration.xml")
                                   + item("search", t("nav.search"), "productsearch.xml")
                                   + item("more", t("nav.more"), "", {}, "<children>" + children + "</children>")
                                   + item("loyalty", t("nav.loyalty"), "loyalty.xml")
                                   + item("notepad", t("nav.notepad"), "notepad.xml");
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<application file=\"resources\">\n"
           "<meta><settings elasticity=\"on\" auto-padding=\"on\"/><desktop-desktop><settings auto-padding=\"off\"/>"
           "</desktop-desktop></meta>\n<images>"
           + page.image("logo", "logo", Artwork::Icon, 160, 60, 2)
           + page.image("background", "background", Artwork::Photo, 1024, 768, o.second() ? 4 : 3)
           + "</images>\n<links><link type=\"privacy\">application/documents/privacy.html</link>"
             "<link type=\"imprint\">application/documents/imprint.html</link></links>\n<navigation>\n"
           + navigation + "</navigation>\n" + translations(t.section("app")) + "</application>\n";
}

// Title and body are escaped here, so callers pass plain text and cannot add markup of their own.
std::string htmlPage(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + esc(title) + "</title></head><body><h1>"
           + esc(title) + "</h1><p>" + esc(body) + "</p></body></html>\n";
}

// The videos: ffmpeg's own test pattern, encoded with settings that give the
// same bytes on every run (one thread, bit-exact flags, no metadata).
std::string makeVideo(const std::string& ffmpeg, const std::string& folder, const std::string& name, int width,
                      int height, const char* source)
{
    const std::string out = folder + "/" + name;
    QProcess process;
    // Joins the error output to the standard output, so that readAll() below can put ffmpeg's
    // messages into the exception.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The arguments go to the program as a list, without a shell, so paths with spaces need no
    // quoting. The input reads, for example, "testsrc2=size=320x180:rate=25:duration=2", which
    // makes 50 frames, and "-y" overwrites a file of the same name without asking.
    process.start(QString::fromStdString(ffmpeg),
                  {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                   QString("%1=size=%2x%3:rate=25:duration=2").arg(source).arg(width).arg(height), "-an", "-c:v",
                   "mpeg4", "-q:v", "5", "-g", "25", "-pix_fmt", "yuv420p", "-threads", "1", "-fflags", "+bitexact",
                   "-flags", "+bitexact", "-map_metadata", "-1", "-f", "mp4", QString::fromStdString(out)});
    if (!process.waitForStarted(10000)) throw std::runtime_error("cannot start " + ffmpeg + " (install ffmpeg)");
    process.waitForFinished(120000);
    // Both tests are needed: a crashed process has no meaningful exit code, and a normal end can
    // still report an error.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        throw std::runtime_error(ffmpeg + " failed for " + name + ": " + process.readAll().toStdString());
    return readFile(out);
}

// Reads one column of a query as texts, in the order of the rows. The query has to name its result
// "v", the name the rows are read by.
std::vector<std::string> column(const std::string& database, const std::string& sql)
{
    platform::sql::Connection db;
    db.openReadOnly(database);
    std::vector<std::string> out;
    for (const auto& row : db.query(sql)) out.push_back(row.text("v"));
    return out;
}

} // namespace

const std::vector<DemoMarket>& demoMarkets()
{
    // Built once and kept until the program ends, so the offers may point into it. Each code needs
    // a flag and each language a text file in writeDemoCatalogue(), since at() throws for one that
    // is lacking. The last value marks the preview market.
    static const std::vector<DemoMarket> markets{
        {"de", "Deutschland", {"deu", "eng"}, false},
        {"at", "Österreich", {"deu"}, false},
        {"ch", "Schweiz", {"deu", "fra", "eng"}, false},
        {"gb", "United Kingdom", {"eng"}, false},
        {"lab", "Kolvane Lab", {"deu", "eng"}, true},
    };
    return markets;
}

// The shared material is made once, before the loops, because it is the same for all offers. The
// catalogue itself is written only by the last call, but the old output is removed right at the
// start, so a build that throws leaves no earlier catalogue behind.
void writeDemoCatalogue(const DemoCatalogueOptions& options)
{
    const std::string root = options.outputDir + "/catalogue";
    const std::string tpi = options.outputDir + "/tpi";
    for (const std::string& dir : {root, tpi}) {
        // Starts from empty folders, so files of an earlier run that are no longer made do not
        // linger.
        QDir(QString::fromStdString(dir)).removeRecursively();
        if (!file::makeDirectories(dir).ok()) throw std::runtime_error("cannot make " + dir);
    }
    // Databases and videos are made here and then read into memory. The folder goes away with this
    // object, also when a step throws.
    QTemporaryDir work;
    if (!work.isValid()) throw std::runtime_error("cannot make a temporary folder");
    const std::string scratch = work.path().toStdString();

    // The databases, shared by every offer.
    const std::string productDb = scratch + "/products.db";
    const std::string faqDb = scratch + "/faq.db";
    demodb::writeProductDatabase(demodb::DemoFixtures::load(options.sourceDir + "/products"), {}, productDb);
    demodb::writeFaqDatabase(demodb::readFaqFixture(options.sourceDir + "/faq/faq.json"), faqDb);
    const std::string productBytes = readFile(productDb);
    const std::string faqBytes = readFile(faqDb);

    // A technical document per profile id; the type documents (300000...)
    // are the ones the TPI filters name.
    std::vector<std::string> typeDocuments;
    // The query sorts and removes duplicates, so each id gets one document and the order is the
    // same on every run. The filters pair the ids in this order.
    for (const std::string& id : column(productDb, "SELECT DISTINCT profile_id AS v FROM tpi_relation ORDER BY 1")) {
        if (!file::replaceFile(tpi + "/" + id + ".pdf",
                               writePdf("Technisches Datenblatt " + id,
                                        {"Kolvane Sanitärtechnik", "Profil " + id, "Maße, Durchfluss und Einbau."},
                                        DOCUMENT_DATE))
                 .ok())
            throw std::runtime_error("cannot write " + tpi + "/" + id + ".pdf");
        // Tests the beginning of the text: "300000" is kept, "130000" is not.
        if (id.rfind("3", 0) == 0) typeDocuments.push_back(id);
    }

    // The product pictures each product row names, in two definitions.
    std::map<std::string, std::string> productPicturesSd, productPicturesHd;
    // Counts through all pictures and serves as their seed. The fixed order of the columns and the
    // sorting in the query keep each picture the same from run to run; a new path shifts the seeds
    // of those after it.
    std::uint32_t n = 0;
    for (const char* c : {"image_color", "image_grey", "image_linedrawing", "image_dimdrawing", "image_expdrawing", "pq"}) {
        // The column name can be joined into the SQL because it comes from the fixed list above.
        // Empty fields and the marks "-" and "_" name no picture, and a NULL does not pass NOT IN
        // either.
        for (const std::string& path : column(productDb, std::string("SELECT DISTINCT ") + c
                                                             + " AS v FROM products WHERE " + c
                                                             + " NOT IN ('', '-', '_') ORDER BY 1")) {
            Artwork kind = Artwork::Photo;
            // The kind follows from the file name, with a photo for names that match nothing. The
            // tests run one after the other, so a later match replaces an earlier one.
            if (path.find("line.png") != std::string::npos || path.find("dimensions.png") != std::string::npos)
                kind = Artwork::Drawing;
            if (path.find("exploded.png") != std::string::npos) kind = Artwork::Exploded;
            if (path.find("flow-pressure.png") != std::string::npos) kind = Artwork::Chart;
            // The counter moves on in the first call only, so both sizes are drawn from the same
            // seed and show the same motif. A path found in two columns is drawn again and the
            // later picture replaces the earlier in both maps.
            productPicturesSd[path] = drawArtwork(kind, 160, 160, ++n);
            productPicturesHd[path] = drawArtwork(kind, 320, 320, n);
        }
    }

    // The videos in two sizes, made once.
    const std::string assemblySd = makeVideo(options.ffmpeg, scratch, "assembly-sd.mp4", 320, 180, "testsrc2");
    const std::string assemblyHd = makeVideo(options.ffmpeg, scratch, "assembly-hd.mp4", 640, 360, "testsrc2");
    const std::string careSd = makeVideo(options.ffmpeg, scratch, "care-sd.mp4", 320, 180, "smptebars");
    const std::string careHd = makeVideo(options.ffmpeg, scratch, "care-hd.mp4", 640, 360, "smptebars");
    // A third, smaller size for the variant that only the second revision has.
    const std::string careSmall = makeVideo(options.ffmpeg, scratch, "care-small.mp4", 160, 90, "smptebars");

    CatalogueBuilder builder(root);
    builder.setShareIdenticalFiles(true);
    builder.setDefaultMarket("de");
    // The first revision is the current one, although the second is written as well.
    builder.setCurrent("1");
    builder.addLanguage("deu", "Deutsch");
    builder.addLanguage("eng", "English");
    builder.addLanguage("fra", "Français");
    // Crosses use two colours, so their third value is 0 and not read.
    const std::map<std::string, std::string> flags{
        {"de", drawFlag(60, 40, 0x000000, 0xDD0000, 0xFFCE00, false)},
        {"at", drawFlag(60, 40, 0xC8102E, 0xFFFFFF, 0xC8102E, false)},
        {"ch", drawFlag(40, 40, 0xDA291C, 0xFFFFFF, 0, true)},
        {"gb", drawFlag(60, 40, 0x012169, 0xFFFFFF, 0, true)},
        {"lab", drawFlag(60, 40, 0x5B6770, 0xE5EAED, 0x0098D4, false)},
    };
    // Languages are added before the markets that name them.
    for (const DemoMarket& m : demoMarkets()) builder.addMarket(m.code, m.name, m.languages, flags.at(m.code), m.preview);

    // Most pictures recur in many offers. This map keeps the drawn bytes for the whole build, so
    // each distinct picture is drawn and encoded once.
    std::map<std::string, std::string> drawn;
    auto picture = [&](const Picture& p, int scale) {
        // The name is not part of the key, so two names with equal drawing values share one
        // result. The bars keep the numbers apart: the home logo in "sd" has the key
        // "2|160|60|2|1". A new field in Picture that affects the drawing has to be added here.
        const std::string key = std::to_string(static_cast<int>(p.kind)) + "|" + std::to_string(p.width) + "|"
                                + std::to_string(p.height) + "|" + std::to_string(p.seed) + "|" + std::to_string(scale);
        auto it = drawn.find(key);
        // "hd" is drawn anew at twice the size, not enlarged, so its edges stay sharp.
        if (it == drawn.end()) it = drawn.emplace(key, drawArtwork(p.kind, p.width * scale, p.height * scale, p.seed)).first;
        return it->second;
    };
    const std::string packageIcon = drawArtwork(Artwork::Icon, 64, 64, 3);

    // Loaded in full before the loops, since the offers keep pointers to these entries. A language
    // that a market lists but this loop does not load makes at() throw below.
    std::map<std::string, Texts> texts;
    for (const char* l : {"deu", "eng", "fra"}) texts.emplace(l, Texts(options.sourceDir, l));

    // The markets list nine pairs of market and language, so each revision consists of nine
    // offers.
    for (const std::string& revision : DEMO_REVISIONS) {
        for (const DemoMarket& m : demoMarkets()) {
            for (const std::string& language : m.languages) {
                const Offer o{&m, language, revision, &texts.at(language)};
                const Texts& t = *o.t;
                // Only the second revision announces itself as an update, with a headline and a
                // description in the offer's language.
                if (o.second())
                    builder.setOfferTexts(revision, m.code, language,
                                          Value{{"update-headline", t.section("offer").at("update-headline")},
                                                {"update-description", t.section("offer").at("update-description")}});

                // base-installation: the resources file, the pages and their pictures.
                Files base;
                // The page functions add their pictures to base through this object, so all of
                // them have to run before the loop that draws the pictures.
                Page page(base);
                base.bytes["application/data/resources.xml"] = resourcesFile(page, o);
                base.bytes[std::string(TEMPLATES) + "home.xml"] = homePage(page, o);
                base.bytes[std::string(TEMPLATES) + "range.xml"] = rangePage(page, o);
                base.bytes[std::string(TEMPLATES) + "media.xml"] = mediaPage(page, o);
                base.bytes[std::string(TEMPLATES) + "inspiration.xml"] = sliderPage(page, o);
                base.bytes[std::string(TEMPLATES) + "service.xml"] = servicePage(page, o);
                base.bytes[std::string(TEMPLATES) + "loyalty.xml"] = loyaltyPage(page, o);
                base.bytes[std::string(TEMPLATES) + "notepad.xml"] = templateFile("notepad", "");
                // Depends on the same condition as the navigation entry in resourcesFile(); one
                // without the other would leave a dead link or an unused page.
                if (o.second()) base.bytes[std::string(TEMPLATES) + "news.xml"] = newsPage(page, o);
                base.bytes["application/documents/privacy.html"] = htmlPage(t("service.webview"), t("range.copy"));
                base.bytes["application/documents/imprint.html"] = htmlPage("Kolvane", "Kolvane Sanitärtechnik");
                base.bytes["application/documents/velmo-terms.html"] = htmlPage(t.section("loyalty").at("context-agb").get<std::string>(), t.section("loyalty").at("login-subline").get<std::string>());
                base.bytes["application/documents/brochure.pdf"] =
                    writePdf(t("media.brochure"), {t("range.subline"), t("range.copy")}, DOCUMENT_DATE);
                base.bytes["application/documents/datasheet.pdf"] =
                    writePdf(t("service.pdf"), {t("range.fond")}, DOCUMENT_DATE);
                // The first revision's flyer is gone in the second.
                if (!o.second())
                    base.bytes["application/documents/flyer.pdf"] = writePdf("Flyer", {t("range.headline")}, DOCUMENT_DATE);

                // Search and FAQ get Files of their own because they are separate packages, each
                // with its page, pictures and data.
                Files search;
                Page searchPage(search);
                search.bytes[std::string(TEMPLATES) + "productsearch.xml"] = productSearchPage(searchPage, o, typeDocuments);
                Files faq;
                Page faqPageOf(faq);
                faq.bytes[std::string(TEMPLATES) + "faq.xml"] = faqPage(faqPageOf, o);
                faq.bytes["application/data/faq.db"] = faqBytes;
                // The product search's and the FAQ's pictures go with their packages.
                for (Files* f : {&base, &search, &faq})
                    for (const auto& [name, p] : f->pictures) {
                        // Both pages carry the context menu and so name the notepad pictures
                        // again. The base package has those already, and leaving them out here
                        // keeps one file from belonging to two packages.
                        if (f != &base && base.pictures.count(name)) continue;
                        f->bytes[std::string(IMAGES) + "sd/" + name + ".png"] = picture(p, 1);
                        f->bytes[std::string(IMAGES) + "hd/" + name + ".png"] = picture(p, 2);
                    }

                // The package and variant names given here are used again in the calls that add
                // files below, so they have to match letter by letter.
                builder.addPackage(revision, m.code, language,
                                   {"base-installation", "Basis", "anchored", packageIcon, false, {{"standard", "Standard", true, {}}}});
                builder.addPackage(revision, m.code, language,
                                   {"produktsuche", t("nav.search"), "anchored", packageIcon, false,
                                    {{"standard", "Standard", true, {}}, {"hd", "HD", false, {}}}});
                builder.addPackage(revision, m.code, language,
                                   {"faq", t("nav.faq"), "anchored", packageIcon, false, {{"standard", "Standard", true, {}}}});
                std::vector<CatalogueBuilder::VariantSpec> videoVariants{{"standard", "Standard", true, {}}};
                // The second revision drops "hd" and brings "kompakt" instead, so an update meets
                // a variant that has gone.
                videoVariants.push_back(o.second() ? CatalogueBuilder::VariantSpec{"kompakt", "Kompakt", false, {}}
                                                   : CatalogueBuilder::VariantSpec{"hd", "HD", false, {}});
                builder.addPackage(revision, m.code, language,
                                   {"videos", t("nav.media"), "anchored", packageIcon, false, videoVariants});
                // This package gets no files of its own: its one variant lists the standard
                // variants of two other packages.
                builder.addPackage(revision, m.code, language,
                                   {"komplett", t("nav.search") + " + " + t("nav.media"), "anchored", packageIcon, true,
                                    {{"alles", "Standard", true, {{"produktsuche", "standard"}, {"videos", "standard"}}}}});

                // Adds all files of one collection to one variant. It has to run after the
                // pictures were put into the bytes, since it does not look at the list of
                // pictures.
                auto add = [&](const std::string& package, const std::string& variant, const Files& f) {
                    for (const auto& [path, bytes] : f.bytes) builder.addFile(revision, m.code, language, package, variant, path, bytes);
                };
                add("base-installation", "standard", base);
                add("faq", "standard", faq);
                // Both variants hold the same pages and the same database and differ in the
                // product pictures alone, 160 or 320 pixels wide. The paths are equal in both, so
                // the database rows fit either one.
                for (const char* variant : {"standard", "hd"}) {
                    add("produktsuche", variant, search);
                    builder.addFile(revision, m.code, language, "produktsuche", variant, "application/data/products.db", productBytes);
                    // The paths are those read from the product rows, used unchanged as file paths
                    // in the package.
                    for (const auto& [path, bytes] : std::string(variant) == "hd" ? productPicturesHd : productPicturesSd)
                        builder.addFile(revision, m.code, language, "produktsuche", variant, path, bytes);
                }
                builder.addFile(revision, m.code, language, "videos", "standard", "application/videos/assembly.mp4", assemblySd);
                builder.addFile(revision, m.code, language, "videos", "standard", "application/videos/care.mp4", careSd);
                // Repeats the choice made for the variant list above; the two have to agree.
                const std::string second = o.second() ? "kompakt" : "hd";
                // "hd" has larger versions of both videos. "kompakt" keeps the standard assembly
                // video and takes the smallest care video, so only one of its files differs from
                // the standard variant.
                builder.addFile(revision, m.code, language, "videos", second, "application/videos/assembly.mp4",
                                o.second() ? assemblySd : assemblyHd);
                builder.addFile(revision, m.code, language, "videos", second, "application/videos/care.mp4",
                                o.second() ? careSmall : careHd);
            }
        }
    }
    // Comes after all packages and files have been added, as the builder is not touched again
    // afterwards.
    builder.write();
}

} // namespace democatalogue
