/*
 * Writes each input to one fixed XML file, lets ModelParser read it and checks the record that
 * comes back. Setup prepares the base directory and the parser's surroundings once; modelParser
 * then checks the record's kind and source and hands it to PathCheck. PathCheck walks the record
 * from resources or templateFile down through blocks, galleries, buttons and intents, and every
 * path it meets ends in resolved or asWritten. Both lead to below, the test that a path lies under
 * the base.
 */
#include "targets/FuzzCheck.h"
#include "targets/FuzzRuntime.h"
#include "targets/Targets.h"

#include "model/AppFacts.h"
#include "model/ModelParser.h"
#include "model/base/ModelBrochureLink.h"
#include "model/base/ModelButton.h"
#include "model/base/ModelClickArea.h"
#include "model/base/ModelGalleryItem.h"
#include "model/base/ModelImage.h"
#include "model/base/ModelIntent.h"
#include "model/base/ModelParameter.h"
#include "model/base/ModelVideo.h"
#include "model/resources/ModelNavigationItem.h"
#include "model/resources/ModelResources.h"
#include "model/template/ModelTemplateProductSearch.h"
#include "model/template/ModelTemplateTolvo.h"
#include "model/template/content/ModelTemplateContent.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "model/template/faq/ModelTemplateFaq.h"
#include "model/template/slider/ModelTemplateSlider.h"
#include "platform/file/FilePath.h"
#include "platform/file/FileSystem.h"

#include <QDir>

#include <string>

namespace fuzzing {

namespace {

using namespace model;
using namespace model::base;
using namespace model::resources;
using namespace model::tmpl;
using namespace model::tmpl::content;
using namespace model::tmpl::content::block;
namespace file = platform::file;

// ASCII ranges only, so the answer depends on no locale and bytes above 0x7F are not letters.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The URL scheme in lower case ("a letter, then letters, digits, '+', '-'
// or '.', then ':'"); empty when the text has none.
std::string schemeOf(const std::string& text)
{
    if (text.empty() || !isLetter(text[0])) return {};
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ':') {
            std::string out = text.substr(0, i);
            // Upper and lower case lie 32 apart in ASCII: 'A' is 65 and 'a' is 97.
            for (char& ch : out) ch = char(ch >= 'A' && ch <= 'Z' ? ch + 32 : ch);
            return out;
        }
        // A character no scheme may hold ends the search, so the colon in "a/b:c" does not make
        // "a/b" a scheme.
        if (!isLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return {};
    }
    return {};
}

// Schemes that name files on this machine; asWritten holds these to the base and lets other
// schemes pass.
bool isLocalScheme(const std::string& text)
{
    const std::string scheme = schemeOf(text);
    return scheme == "file" || scheme == "app" || scheme == "app-storage";
}

// Every path the reader keeps in a record, checked against the base
// directory: what it resolved is a file URL of a file below the base; what
// it kept as written names no local file outside the base either.
class PathCheck {
public:
    // The base must come without a trailing slash, since below expects the separator right after
    // it.
    explicit PathCheck(std::string base) : _base(std::move(base)) {}

    // A path the reader resolved: a file URL below the base.
    void resolved(const std::string& url, const char* where) const
    {
        // The "file:" prefix is asked for separately because fromUrl also reads "app:" URLs, which
        // a resolved path must no longer be.
        const auto path = file::fromUrl(url);
        FUZZ_CHECK(url.rfind("file:", 0) == 0 && path, std::string(where) + ": " + printable(url));
        below(*path, where, url);
    }

    // A source kept as written: a local URL or an absolute path lies below
    // the base; a relative text stays relative whatever reads it.
    void asWritten(const std::string& source, bool localPath, const char* where) const
    {
        if (isLocalScheme(source)) {
            const auto path = file::fromUrl(source);
            FUZZ_CHECK(path, std::string(where) + ": a local URL that names no file " + printable(source));
            below(*path, where, source);
        } else if (file::isAbsolute(source)) {
            // Normalised first, so that ".." steps are worked out before the comparison with the
            // base.
            below(file::normalize(source), where, source);
        } else if (schemeOf(source).empty()) {
            FUZZ_CHECK(!file::isAbsolute(file::normalize(source)),
                       std::string(where) + ": a relative source turns absolute " + printable(source));
            // Only callers that know the text to be a local path ask for this; for others a
            // relative text such as "../x" is accepted.
            if (localPath)
                FUZZ_CHECK(file::resolveInside(_base, source),
                           std::string(where) + ": a local path leaves the base " + printable(source));
        }
    }

    void image(const std::shared_ptr<ModelImage>& i) const
    {
        // Parts of a record are optional, so the walkers treat a null pointer as nothing to check.
        if (!i) return;
        for (const auto& [definition, url] : i->source) resolved(url, "image source");
    }

    void images(const Table<ModelImage>& t) const
    {
        if (!t) return;
        // A table keeps its named entries apart from a single optional unnamed one; walking
        // named() alone would miss the latter.
        for (const auto& [key, i] : t->named()) image(i);
        if (t->unnamed()) image(*t->unnamed());
    }

    void intent(const std::shared_ptr<ModelIntent>& i) const
    {
        if (!i || !i->source) return;
        const std::string type = i->type.value_or("");
        // The type decides how strict the check is. "template" and "pdf" must have been resolved
        // to a file URL, a "video" may stay as written but must stay in the base when relative,
        // and a missing type counts as empty and gets the looser check.
        if (type == "template" || type == "pdf") resolved(*i->source, "intent source");
        else asWritten(*i->source, type == "video", "intent source");
    }

    void intents(const Table<ModelIntent>& t) const
    {
        if (!t) return;
        for (const auto& [key, i] : t->named()) intent(i);
        if (t->unnamed()) intent(*t->unnamed());
    }

    void video(const std::shared_ptr<ModelVideo>& v) const
    {
        // Resolved to a file URL or kept as written: either way no local file outside.
        if (v && v->source) asWritten(*v->source, false, "video source");
    }

    void buttons(const List<ModelButton>& list) const
    {
        if (!list) return;
        for (const auto& b : *list) {
            images(b->images);
            intent(b->intent);
        }
    }

    void navigation(const List<ModelNavigationItem>& list, int depth = 0) const
    {
        if (!list) return;
        // The top list has depth 0, so a list 64 levels down passes and one 65 down fails. The
        // throw also ends the recursion here.
        FUZZ_CHECK(depth <= 64, "navigation deeper than the reader allows");
        for (const auto& item : *list) {
            images(item->images);
            intents(item->intents);
            navigation(item->children, depth + 1);
        }
    }

    void gallery(const List<ModelGalleryItem>& list) const
    {
        if (!list) return;
        for (const auto& g : *list) {
            image(g->image);
            intent(g->intent);
        }
    }

    void block(const std::shared_ptr<ModelTemplateBlockBase>& b) const
    {
        // The first cast that succeeds selects the fields to walk. A null block, or a kind that
        // holds none of these, fails every cast and is passed over. A new block type with paths
        // needs its own branch, or its paths go unchecked.
        if (auto home = std::dynamic_pointer_cast<ModelTemplateBlockHome>(b)) {
            image(home->image);
            if (home->container)
                for (const auto& [k, c] : home->container->named())
                    if (c) {
                        intents(c->intents);
                        // The click area carries intents of its own, besides those of its
                        // container entry.
                        if (c->clickArea) intents(c->clickArea->intents);
                    }
        } else if (auto home2 = std::dynamic_pointer_cast<ModelTemplateBlockHomeVariant2>(b)) {
            image(home2->logo);
            if (home2->container)
                for (const auto& [k, c] : home2->container->named())
                    if (c) {
                        intents(c->intents);
                        image(c->image);
                    }
        } else if (auto head = std::dynamic_pointer_cast<ModelTemplateBlockHeadImage>(b)) {
            image(head->image);
        } else if (auto g1 = std::dynamic_pointer_cast<ModelTemplateBlockGallerySliderHorizontal>(b)) {
            gallery(g1->gallery);
        } else if (auto g2 = std::dynamic_pointer_cast<ModelTemplateBlockGallerySliderSelectableHorizontal>(b)) {
            gallery(g2->gallery);
        } else if (auto ic = std::dynamic_pointer_cast<ModelTemplateBlockImageCopy>(b)) {
            image(ic->image);
            intents(ic->intents);
        } else if (auto vc = std::dynamic_pointer_cast<ModelTemplateBlockVideoCopy>(b)) {
            image(vc->image);
            video(vc->video);
        } else if (auto vl = std::dynamic_pointer_cast<ModelTemplateBlockVideoList>(b)) {
            image(vl->image);
            if (vl->videos)
                for (const auto& link : *vl->videos) video(link->video);
        } else if (auto br = std::dynamic_pointer_cast<ModelTemplateBlockBrochure>(b)) {
            image(br->image);
            if (br->brochureLink) intent(br->brochureLink->intent);
        } else if (auto tiles = std::dynamic_pointer_cast<ModelTemplateBlockImageTiles>(b)) {
            if (tiles->tiles)
                for (const auto& t : *tiles->tiles) {
                    image(t->image);
                    intents(t->intents);
                }
        }
    }

    void containers(const List<ModelTemplateContentBlockContainer>& list) const
    {
        if (!list) return;
        for (const auto& c : *list) container(c);
    }

    void container(const std::shared_ptr<ModelTemplateContentBlockContainer>& c) const
    {
        if (!c || !c->blocks) return;
        for (const auto& b : *c->blocks) block(b);
    }

    void templateFile(const ModelTemplateBase& t) const
    {
        // The context menu belongs to the template base, so it is checked whatever the kind; the
        // casts below add what each kind holds.
        buttons(t.contextMenu);
        if (auto* content = dynamic_cast<const ModelTemplateContent*>(&t)) {
            containers(content->contents);
        } else if (auto* slider = dynamic_cast<const slider::ModelTemplateSlider*>(&t)) {
            // A slide has paths in two places: a teaser that is one container, and a content with
            // a whole list of them.
            if (slider->slides)
                for (const auto& s : *slider->slides) {
                    container(s->teaser);
                    if (s->content) containers(s->content->contents);
                }
        } else if (auto* search = dynamic_cast<const ModelTemplateProductSearch*>(&t)) {
            images(search->images);
        } else if (auto* tolvo = dynamic_cast<const ModelTemplateTolvo*>(&t)) {
            images(tolvo->images);
            intents(tolvo->intents);
        } else if (auto* faq = dynamic_cast<const faq::ModelTemplateFaq*>(&t)) {
            images(faq->images);
            // The first "database" parameter names the FAQ's database file.
            if (faq->parameters) {
                const auto database = faq->parameters->getParam("database");
                if (!database.empty())
                    if (const std::string* url = database.front()->text()) resolved(*url, "faq database");
            }
        }
    }

    void resources(const ModelResources& r) const
    {
        images(r.images);
        navigation(r.navigation);
        if (r.links) {
            // Links get the strict check: each must be a file URL below the base, whatever its
            // type.
            for (const auto& [type, url] : r.links->named()) resolved(url, "link");
            if (r.links->unnamed()) resolved(*r.links->unnamed(), "link");
        }
    }

private:
    void below(const std::string& path, const char* where, const std::string& written) const
    {
        // With base "/a/b", "/a/b/c" passes, while "/a/bcd" fails for want of a slash at index 4
        // and "/a/b" for its length. The string test stands beside isInside so that an error in
        // isInside alone cannot let a path through.
        FUZZ_CHECK(path.size() > _base.size() + 1 && path.compare(0, _base.size(), _base) == 0
                       && path[_base.size()] == '/' && file::isInside(path, _base),
                   std::string(where) + ": " + printable(written) + " names " + printable(path) + ", outside "
                       + printable(_base));
    }

    std::string _base;
};

// The surroundings the parser needs, made in the constructor: a base directory, the file to read,
// and the current facts with a fixed version.
struct Setup {
    std::string base;
    std::string file;

    Setup()
    {
        auto& rt = runtime();
        // The base lies in the install directory, so "app:" URLs can name
        // files inside it as well as outside.
        base = rt.installDirectory() + "/Kätalog Daten/build";
        file = base + "/application/templates/fuzz.xml";
        // Creates missing parent folders too; without the folder, writing the input in modelParser
        // would fail.
        QDir().mkpath(QString::fromStdString(base + "/application/templates"));
        model::ModelParser::setBase(base);
        model::AppFacts::setCurrent(std::make_shared<model::FixedAppFacts>(application::core::Version("2.0.0")));
    }
};

} // namespace

void modelParser(std::string_view input)
{
    // Static, so the directory and the parser's base are set up at the first input only. Later
    // inputs overwrite the same file, which keeps the expected source URL constant.
    static const Setup setup;
    FUZZ_CHECK(file::writeText(setup.file, input).ok(), "cannot write the file");
    const auto record = model::ModelParser::parseFile(setup.file);
    // No record means the parser refused the input, which is an accepted outcome with nothing to
    // check.
    if (!record) return;

    // A record of the file's kind, or none at all.
    const PathCheck check(setup.base);
    const auto resources = std::dynamic_pointer_cast<ModelResources>(record);
    const auto templ = std::dynamic_pointer_cast<ModelTemplateBase>(record);
    // Anything that is not ModelResources is expected to call itself "template"; a record of
    // neither type that does so is caught by the next check.
    FUZZ_CHECK(record->file == std::optional<std::string>(resources ? "resources" : "template"),
               "file " + printable(record->file.value_or("none")));
    FUZZ_CHECK(resources || templ, "a record of no kind");
    FUZZ_CHECK(record->source == std::optional<std::string>(file::toUrl(setup.file)),
               "source " + printable(record->source.value_or("none")));
    // The casts yield null for the wrong kind, so only the walk that fits the record runs.
    if (resources) check.resources(*resources);
    if (templ) {
        FUZZ_CHECK(templ->type.has_value(), "a template without its keyword");
        check.templateFile(*templ);
    }
}

} // namespace fuzzing
