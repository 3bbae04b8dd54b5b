/*
 * Turns an XML file whose root is "application" into a tree of model records, either a template or
 * the shared resources. ModelParser finds and opens the file, then a Reader made for that one read
 * walks the elements, each method building one kind of record from the smaller ones. The base
 * directory is shared by all reads and limits the local paths found in the file. Parts that cannot
 * be used are left out as none, while a file that cannot be read, or navigation nested too deep,
 * makes the whole result null.
 */
#include "model/ModelParser.h"

#include "application/utils/Helper.h"
#include "model/AppFacts.h"
#include "model/base/ModelBrochureLink.h"
#include "model/base/ModelButton.h"
#include "model/base/ModelClickArea.h"
#include "model/base/ModelGalleryItem.h"
#include "model/base/ModelImage.h"
#include "model/base/ModelIntent.h"
#include "model/base/ModelMeta.h"
#include "model/base/ModelParameter.h"
#include "model/base/ModelVideo.h"
#include "model/base/ThemeScale.h"
#include "model/resources/ModelResources.h"
#include "model/template/ModelTemplatePlaceholders.h"
#include "model/template/ModelTemplateProductSearch.h"
#include "model/template/ModelTemplateTolvo.h"
#include "model/template/content/ModelTemplateContent.h"
#include "model/template/content/block/ModelTemplateBlocks.h"
#include "model/template/faq/ModelTemplateFaq.h"
#include "model/template/slider/ModelTemplateSlider.h"
#include "platform/file/FilePath.h"
#include "platform/file/FileSystem.h"
#include "platform/xml/Xml.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>

namespace model {

using namespace model::base;
using namespace model::resources;
using namespace model::tmpl;
using namespace model::tmpl::content;
using namespace model::tmpl::content::block;
using namespace model::tmpl::faq;
using namespace model::tmpl::slider;
using platform::xml::Element;

namespace {

// The one base directory shared by setBase, getBase and the parse methods; none until setBase
// gives one.
std::optional<std::string>& baseDirectory()
{
    static std::optional<std::string> base;
    return base;
}

// Thrown inside a read to make the whole read answer none.
struct Refused {};

// Navigation trees deeper than this are refused rather than read on until the
// stack runs out.
constexpr int MAX_NAVIGATION_DEPTH = 64;

// The values of a template's "type" attribute, compared exactly in makeTemplate. TEMPLATE_CONTENT
// is also written into the content record that slides builds for each slide.
constexpr const char* TEMPLATE_CONTENT = "content";
constexpr const char* TEMPLATE_SLIDER = "slider";
constexpr const char* TEMPLATE_PRODUCT_SEARCH = "product-search";
constexpr const char* TEMPLATE_AVAILABILITY_CHECK = "availability-check";
constexpr const char* TEMPLATE_ORDER_TRACKING = "order-tracking";
constexpr const char* TEMPLATE_TOLVO = "velmo-tolvo";
constexpr const char* TEMPLATE_FAQ = "faq";
constexpr const char* TEMPLATE_NOTEPAD = "notepad";

// Exactly these six characters count as blank, whatever the locale. Bytes above 127 do not match,
// so trimming cannot cut into a UTF-8 character.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// The result points into the text passed in and must not outlive it.
std::string_view trimView(std::string_view s)
{
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

// Turns an empty text into none, so that later code has a single way to see that a text is
// missing.
Text nonEmpty(std::string_view s)
{
    if (s.empty()) return std::nullopt;
    return std::string(s);
}

// A decimal number with optional sign, point and exponent, blanks around it
// allowed; anything else, and a value too large to be finite, gives NaN.
double readNumber(std::string_view text)
{
    // Worked through: " +12.5 " gives 12.5, "-.5" gives -0.5 and "1e3" gives 1000, while "5px",
    // "." and "1e999" give NaN.
    std::string_view s = trimView(text);
    // from_chars accepts a minus but no plus, so the plus is removed by hand. The sign behind it
    // is tested because "+-5" would otherwise be read as -5.
    if (!s.empty() && s.front() == '+') {
        s.remove_prefix(1);
        if (!s.empty() && s.front() == '-') return NaN;
    }
    if (s.empty()) return NaN;
    // Looks at the first character after a minus. A lone "-" has nothing behind it, is tested
    // itself and is refused.
    const char first = s.front() == '-' && s.size() > 1 ? s[1] : s.front();
    if (!(first >= '0' && first <= '9') && first != '.') return NaN; // no "inf", "nan"
    double value = NaN;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    // The end must be reached, or a number followed by other text such as "10px" would pass as 10.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return NaN;
    return value;
}

// Whether the text begins with a URL scheme: a letter, then letters, digits,
// "+", "-" or ".", then ":".
bool hasUrlScheme(std::string_view s)
{
    // The cast to unsigned char is needed: isalpha and isalnum are undefined for negative values,
    // which a plain char can have for non-ASCII bytes.
    if (s.empty() || !std::isalpha(static_cast<unsigned char>(s.front()))) return false;
    for (std::size_t i = 1; i < s.size(); ++i) {
        const char c = s[i];
        if (c == ':') return true;
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return false;
    }
    return false;
}

// One read of one file: the facts it applies and the node rules.
class Reader {
public:
    // All facts are taken here, once, so the whole file is read under the same version, device and
    // theme even if the current ones change meanwhile. The theme itself is not kept, only its
    // definition.
    Reader(std::optional<std::string> base, const AppFacts& facts, const ThemeScale& theme)
        : _base(std::move(base)),
          _newerThanFirstRelease(application::core::Version("1.0.0").compareVersion(facts.appVersion())
                                 == application::core::Version::VERSION_OLDER),
          _deviceOverride(facts.deviceFamily() + "-" + facts.deviceType()),
          _definition(theme.definition())
    {
    }

    // resources and templateFile are the two entry points, one for each kind of file. Both get the
    // root element and leave the fields "file" and "source" of the result to parseFile.
    std::shared_ptr<ModelResources> resources(const Element& root);
    std::shared_ptr<ModelTemplateBase> templateFile(const Element& root);

private:
    // Value rules -----------------------------------------------------------

    static Text text(const Element& e)
    {
        // A missing element can be passed in directly, as firstText and video do with the result
        // of firstChild. Missing, empty and blank all come back as none.
        if (!e) return std::nullopt;
        return nonEmpty(trimView(e.text()));
    }

    static Text trimmedAttribute(const Element& e, std::string_view name)
    {
        // An attribute of blanks alone counts as absent. Use this where a value is stored, and
        // attributeIs where it must match exactly.
        auto v = e.attribute(name);
        if (!v) return std::nullopt;
        return nonEmpty(trimView(*v));
    }

    static double numberAttribute(const Element& e, std::string_view name)
    {
        auto v = e.attribute(name);
        // NaN stands for "not given" in the number fields of the records; zero would be a real
        // size or position.
        if (!v || v->empty()) return NaN;
        return readNumber(*v);
    }

    static bool attributeIs(const Element& e, std::string_view name, std::string_view value)
    {
        // Nothing is trimmed here: " true" does not equal "true".
        auto v = e.attribute(name);
        return v && *v == value;
    }

    // The first `text` child whose `type` is exactly `type`.
    static Text firstTextOfType(const Element& parent, std::string_view type)
    {
        for (const Element& t : parent.children("text")) {
            // The search ends at the first match even when its text is blank, so a second element
            // of the same type is not used as a replacement.
            if (attributeIs(t, "type", type)) return text(t);
        }
        return std::nullopt;
    }

    static Text firstText(const Element& parent) { return text(parent.firstChild("text")); }

    // The children named `child` of every child named `group`, in order.
    static std::vector<Element> grouped(const Element& parent, std::string_view group, std::string_view child)
    {
        // Groups are flattened: two "images" groups with two and three images give five elements,
        // and the grouping is lost. Only direct children of a group are taken.
        std::vector<Element> out;
        for (const Element& g : parent.children(group)) {
            auto list = g.children(child);
            out.insert(out.end(), list.begin(), list.end());
        }
        return out;
    }

    // Paths -----------------------------------------------------------------

    // The file URL of a path below the base directory; none when it is empty,
    // absolute or leads outside.
    Text resolvePath(const Text& path) const
    {
        // Without a base directory no path can be resolved, so every local path of the file
        // becomes none.
        if (!path || path->empty() || !_base) return std::nullopt;
        if (platform::file::isAbsolute(*path)) return std::nullopt;
        auto inside = platform::file::resolveInside(*_base, *path);
        if (!inside) return std::nullopt;
        // The result is a URL and not the path as written, so a record no longer depends on the
        // base directory after the read.
        return platform::file::toUrl(*inside);
    }

    bool insideBase(const std::string& path) const
    {
        // Answers false without a base directory, which makes asWritten refuse file URLs then.
        return _base && platform::file::isInside(path, *_base);
    }

    // A source stored as written may still name no local file outside the
    // base directory: a file, app or app-storage URL and an absolute path must
    // lie below it. With `localPath`, the text is a local path in any case, so
    // a relative one must stay below it too.
    Text asWritten(const Text& source, bool localPath) const
    {
        if (!source) return std::nullopt;
        const std::string& s = *source;
        if (platform::file::isFileUrl(s)) {
            // The URL is turned into a path only for the test; on success the original text is
            // returned unchanged.
            auto path = platform::file::fromUrl(s);
            if (!path || !insideBase(*path)) return std::nullopt;
            return source;
        }
        if (hasUrlScheme(s)) return source;
        if (platform::file::isAbsolute(s)) return insideBase(s) ? source : std::nullopt;
        // The resolved path is used only as a test, and the relative text is stored as it stands.
        // Without a base directory a local relative path is refused; a text not known to be local
        // passes.
        if (localPath && !(_base && platform::file::resolveInside(*_base, s))) return std::nullopt;
        return source;
    }

    // Shared nodes ----------------------------------------------------------

    std::shared_ptr<ModelImage> image(const Element& e) const
    {
        // The image record is returned even without a usable source, so that its type and size are
        // kept.
        auto out = std::make_shared<ModelImage>();
        out->type = trimmedAttribute(e, "type");
        out->width = numberAttribute(e, "width");
        out->height = numberAttribute(e, "height");
        for (const Element& s : e.children("source")) {
            auto definition = s.attribute("definition");
            // A source without a definition could not be looked up later and is skipped.
            if (!definition || definition->empty()) continue;
            auto url = resolvePath(text(s));
            // Skipping comes before the table is touched: when the second of two sources with the
            // same definition has an unusable path, the first one stays. With two usable ones the
            // later wins.
            if (!url) continue;
            out->source.insert_or_assign(std::string(*definition), std::move(*url));
        }
        return out;
    }

    // One record per element, keyed by the record's `key` field; a later key
    // replaces an earlier one. None when there is no element at all.
    template <class Record, class Build>
    static Table<Record> keyedTable(const std::vector<Element>& elements, Text Record::*key, Build build)
    {
        // None means that the file has no such element.
        if (elements.empty()) return std::nullopt;
        KeyedTable<std::shared_ptr<Record>> table;
        for (const Element& e : elements) {
            std::shared_ptr<Record> record = build(e);
            // `key` is a pointer to a member, so the record must be built first; its own field
            // then gives the key. Images use their type this way and intents their linkage. The
            // field is optional, so the key may be none.
            table.set(record.get()->*key, record);
        }
        return table;
    }

    Table<ModelImage> imageTable(const std::vector<Element>& elements) const
    {
        return keyedTable(elements, &ModelImage::type, [this](const Element& e) { return image(e); });
    }

    std::shared_ptr<ModelImage> firstImage(const Element& parent) const
    {
        Element e = parent.firstChild("image");
        return e ? image(e) : nullptr;
    }

    std::shared_ptr<ModelImage> firstImageOfType(const Element& parent, std::string_view type) const
    {
        for (const Element& e : parent.children("image")) {
            // The type is trimmed before it is compared, unlike in firstTextOfType.
            auto t = trimmedAttribute(e, "type");
            if (t && *t == type) return image(e);
        }
        return nullptr;
    }

    std::shared_ptr<ModelVideo> video(const Element& e, bool resolveLocal) const
    {
        auto out = std::make_shared<ModelVideo>();
        out->type = trimmedAttribute(e, "type");
        out->referer = trimmedAttribute(e, "referer");
        out->width = numberAttribute(e, "width");
        out->height = numberAttribute(e, "height");
        Text source = text(e.firstChild("source"));
        // isOnline is asked of the record itself, so type, referer and size are filled in before
        // this point. A local video becomes a file URL below the base directory if the caller asks
        // for it; otherwise the source is kept as written after the checks of asWritten.
        if (resolveLocal && !out->isOnline()) {
            out->source = resolvePath(source);
        } else {
            out->source = asWritten(source, false);
        }
        return out;
    }

    std::shared_ptr<ModelParameterCollection> parameters(const Element& e) const
    {
        if (!e) return nullptr;
        auto params = e.children("param");
        // An empty parameter list is not kept, so callers test a single pointer.
        if (params.empty()) return nullptr;
        auto out = std::make_shared<ModelParameterCollection>();
        for (const Element& p : params) {
            std::optional<ModelParameter::Attributes> attributes;
            for (const auto& a : p.attributes()) {
                // The type has its own field in ModelParameter; the other attributes go into the
                // map.
                if (a.name == "type") continue;
                // The map is created at the first attribute that belongs in it, so a parameter
                // with a type alone has no map at all.
                if (!attributes) attributes.emplace();
                // The name is trimmed, but the value is taken over exactly, blanks included.
                std::string name(trimView(a.name));
                attributes->insert_or_assign(std::move(name), std::string(a.value));
            }
            ModelParameter::Value value;
            // A parameter without text keeps the default value and is still added, since its
            // attributes may be all it carries.
            if (auto t = text(p)) value = std::move(*t);
            out->addParam(std::make_shared<ModelParameter>(trimmedAttribute(p, "type"), std::move(value),
                                                           std::move(attributes)));
        }
        return out;
    }

    std::shared_ptr<ModelIntent> intent(const Element& e) const
    {
        auto out = std::make_shared<ModelIntent>();
        out->linkage = trimmedAttribute(e, "linkage");
        out->type = trimmedAttribute(e, "type");
        // Must be read before the source, because the "local" parameter decides below how the
        // source is checked.
        out->parameters = parameters(e.firstChild("parameters"));
        Text source = text(e.firstChild("source"));
        const std::string type = out->type.value_or("");
        // Templates and PDF files are local by their type, so their source is replaced by a file
        // URL. A path that cannot be resolved leaves the intent without a source.
        if (type == "template" || type == "pdf") {
            out->source = resolvePath(source);
        } else {
            // A video source is checked as a local path but stays as written: "clips/a.mp4" is
            // stored unchanged if it lies below the base directory.
            bool localPath = type == "video";
            if (type == "webview-popup" && out->parameters) {
                auto local = out->parameters->getParam("local");
                // Only the first "local" parameter counts, and only the exact text "true" turns
                // the check on. Without it a relative source passes unchecked as written.
                localPath = !local.empty() && local.front()->toString() == "true";
            }
            out->source = asWritten(source, localPath);
        }
        return out;
    }

    Table<ModelIntent> intentTable(const std::vector<Element>& elements) const
    {
        return keyedTable(elements, &ModelIntent::linkage, [this](const Element& e) { return intent(e); });
    }

    std::shared_ptr<ModelIntent> firstIntent(const Element& parent) const
    {
        Element e = parent.firstChild("intent");
        return e ? intent(e) : nullptr;
    }

    static TextTable translations(const std::vector<Element>& elements)
    {
        TextTable out;
        for (const Element& group : elements) {
            for (const Element& t : group.children("text")) {
                // The table is created at the first text, so groups without any text give none.
                if (!out) out.emplace();
                auto key = t.attribute("type");
                // A text without a type is filed under the empty key. A blank text is stored as an
                // empty string and not dropped, unlike the texts read through text().
                out->set(std::string(key.value_or("")), std::string(trimView(t.text())));
            }
        }
        return out;
    }

    List<ModelButton> contextMenu(const Element& context) const
    {
        if (!context) return std::nullopt;
        std::vector<std::shared_ptr<ModelButton>> buttons;
        // Buttons are not checked: one without text, images or intent stays in the menu at its
        // place.
        for (const Element& b : context.children("button")) {
            auto button = std::make_shared<ModelButton>();
            button->align = trimmedAttribute(b, "align");
            button->text = firstText(b);
            button->images = imageTable(b.children("image"));
            button->intent = firstIntent(b);
            buttons.push_back(std::move(button));
        }
        if (buttons.empty()) return std::nullopt;
        return buttons;
    }

    std::shared_ptr<ModelClickArea> clickArea(const Element& e) const
    {
        if (!e) return nullptr;
        auto out = std::make_shared<ModelClickArea>();
        out->x = numberAttribute(e, "x");
        out->y = numberAttribute(e, "y");
        out->width = numberAttribute(e, "width");
        out->height = numberAttribute(e, "height");
        // The area takes a single intent, but it is stored as a table under its linkage, the same
        // form that other records use for their intents.
        if (auto i = firstIntent(e)) {
            out->intents.emplace();
            out->intents->set(i->linkage, i);
        }
        // Tested last, when position, size and intent are all filled in. An area that fails is
        // dropped, and the record around it is kept without one.
        if (!out->valid()) return nullptr;
        return out;
    }

    // Meta ------------------------------------------------------------------

    // Applies one child of a meta element (or of its device override).
    static void applySetting(ModelMeta& meta, const Element& e)
    {
        // The name of the element and the name of the attribute form the two-part path of a
        // setting, such as "dimension" and "width". Elements with other names are ignored, among
        // them the device override itself when meta passes it through here.
        const std::string_view name = e.name();
        if (name == "content") {
            // Only "true" writes something here, and likewise for "force-menu" and "dragable".
            // With any other value an earlier setting stays as it is.
            if (attributeIs(e, "condemnable", "true")) meta.setParameters({"content", "condemnable"}, true);
        } else if (name == "context") {
            if (attributeIs(e, "force-menu", "true")) meta.setParameters({"context", "force-menu"}, true);
        } else if (name == "dimension" || name == "dimension-headline" || name == "dimension-subline") {
            static constexpr const char* numbers[] = {"x", "y", "pt", "pb", "pl", "pr", "width", "height", "scale"};
            for (const char* key : numbers) {
                auto v = e.attribute(key);
                if (!v || v->empty()) continue;
                const double d = readNumber(*v);
                // A value that is no number is skipped and not stored as NaN. With x="10" in the
                // general part and x="wide" in the device override, 10 remains.
                if (std::isnan(d)) continue;
                meta.setParameters({name, key}, d);
            }
            auto color = e.attribute("colorcode");
            if (color && !color->empty()) meta.setParameters({name, "colorcode"}, std::string(*color));
        } else if (name == "slide") {
            if (attributeIs(e, "dragable", "true")) meta.setParameters({"slide", "dragable"}, true);
        } else if (name == "settings") {
            for (const char* key : {"elasticity", "auto-padding"}) {
                auto v = e.attribute(key);
                // These settings are on unless told otherwise: any text but "off" gives true. An
                // absent or empty attribute writes nothing, so both states can be set and the
                // unset one stays distinct.
                if (v && !v->empty()) meta.setParameters({"settings", key}, *v != "off");
            }
        }
    }

    std::shared_ptr<ModelMeta> meta(const Element& e) const
    {
        if (!e) return nullptr;
        auto out = std::make_shared<ModelMeta>();
        auto children = e.children();
        // The general settings are applied first and the override second, so that the device's
        // values come last. In a single pass the result would depend on where the override stands
        // in the file.
        for (const Element& c : children) applySetting(*out, c);
        for (const Element& c : children) {
            // The name is made of family and type, for example "android-phone" for a phone of the
            // family "android".
            if (c.name() != _deviceOverride) continue;
            auto definition = c.attribute("definition");
            // An override without a definition holds for every theme; one with a definition holds
            // only for the theme that has the same one.
            if (!definition || definition->empty() || *definition == _definition) {
                for (const Element& s : c.children()) applySetting(*out, s);
            }
            // Ends the search after the first element of that name, whether or not its definition
            // matched.
            break;
        }
        // A meta element that set nothing is treated like a missing one.
        if (out->_params.empty()) return nullptr;
        return out;
    }

    // Resources -------------------------------------------------------------

    std::shared_ptr<ModelNavigationItem> navigationItem(const Element& e, int depth) const
    {
        // Tested before anything of the element is read. Top-level items have depth 0, so depth 64
        // is still accepted and depth 65 abandons the whole file, not just this branch.
        if (depth > MAX_NAVIGATION_DEPTH) throw Refused();
        auto intents = intentTable(e.children("intent"));
        if (intents) {
            // An item whose "default" intent leads to a source that does not exist is left out.
            // Its children go with it, because they are read further down. An item without a
            // "default" intent is kept.
            if (const auto* d = intents->find("default"); d && *d && !(*d)->sourceExists()) return nullptr;
        }
        auto item = std::make_shared<ModelNavigationItem>();
        item->intents = std::move(intents);
        item->type = trimmedAttribute(e, "type");
        item->images = imageTable(e.children("image"));
        if (Element t = e.firstChild("text")) {
            // Tags are stripped before trimming, so that blanks standing just inside a tag at
            // either end are removed as well.
            item->text = nonEmpty(trimView(application::utils::Helper::stripTags(t.text())));
        }
        if (auto v = trimmedAttribute(e, "update-accessory"); v && *v == "true") {
            item->accessories.emplace();
            item->accessories->emplace("update", true);
        }
        if (auto v = trimmedAttribute(e, "start"); v && *v == "true") item->isStart = true;
        std::vector<std::shared_ptr<ModelNavigationItem>> children;
        for (const Element& c : grouped(e, "children", "child")) {
            // The depth grows by one per level, which is what the limit above counts. A child that
            // answers null is skipped and its siblings are kept.
            if (auto child = navigationItem(c, depth + 1)) {
                // The parent is set here because the child is built before it knows the item it
                // belongs to.
                child->parent = item;
                children.push_back(std::move(child));
            }
        }
        if (!children.empty()) item->children = std::move(children);
        return item;
    }

    // Templates -------------------------------------------------------------

    std::shared_ptr<ModelTemplateBase> makeTemplate(const Element& t, const std::string& type) const;
    // These methods depend on each other: makeTemplate calls contents or slides, both reach blocks
    // through container, and blocks calls block for each element.
    List<ModelTemplateContentBlockContainer> contents(const Element& parent) const;
    std::shared_ptr<ModelTemplateContentBlockContainer> container(const Element& e) const;
    List<ModelTemplateBlockBase> blocks(const Element& container) const;
    std::shared_ptr<ModelTemplateBlockBase> block(const Element& e, const std::string& type) const;
    List<ModelTemplateSliderSlide> slides(const Element& t) const;
    std::optional<std::vector<ModelTemplateProductSearch::TpiLabel>> tpiFilter(const Element& t) const;
    List<ModelGalleryItem> gallery(const Element& b) const;

    // The directory that local paths are resolved against; a copy, so a later setBase does not
    // affect a running read.
    std::optional<std::string> _base;
    // True when comparing 1.0.0 with the application's version gives VERSION_OLDER; blocks uses it
    // to choose between the two home blocks.
    bool _newerThanFirstRelease;
    // The element name that meta looks for, family and type joined by a hyphen.
    std::string _deviceOverride;
    // The theme's definition, compared with the one named on a device override.
    std::string _definition;
};

std::shared_ptr<ModelResources> Reader::resources(const Element& root)
{
    auto out = std::make_shared<ModelResources>();
    out->meta = meta(root.firstChild("meta"));
    out->images = imageTable(grouped(root, "images", "image"));

    auto navigationGroups = root.children("navigation");
    // Tests for the group and not for its items: a navigation whose items were all left out gives
    // an empty list, while a file without any navigation gives none.
    if (!navigationGroups.empty()) {
        std::vector<std::shared_ptr<ModelNavigationItem>> items;
        for (const Element& group : navigationGroups) {
            for (const Element& e : group.children("item")) {
                if (auto item = navigationItem(e, 0)) items.push_back(std::move(item));
            }
        }
        out->navigation = std::move(items);
    }

    out->translations = translations(root.children("translations"));

    auto links = grouped(root, "links", "link");
    if (!links.empty()) {
        KeyedTable<std::string> table;
        for (const Element& l : links) {
            auto url = resolvePath(text(l));
            // A link whose path cannot be resolved is left out, so an entry in the table always
            // has a URL. The table is set even if no link remains.
            if (url) table.set(trimmedAttribute(l, "type"), std::move(*url));
        }
        out->links = std::move(table);
    }
    return out;
}

std::shared_ptr<ModelTemplateBase> Reader::templateFile(const Element& root)
{
    Element t = root.firstChild("template");
    if (!t) return nullptr;
    // The type is taken exactly as written. It selects the class in makeTemplate, and an unknown
    // one makes the whole file unreadable.
    auto type = t.attribute("type");
    if (!type) return nullptr;
    auto out = makeTemplate(t, std::string(*type));
    if (!out) return nullptr;
    out->type = std::string(*type);
    // The context menu is a child of the root, beside the template element, while meta lies inside
    // the template. Both are set here for all template types, so makeTemplate fills only what is
    // special to a type.
    out->contextMenu = contextMenu(root.firstChild("context"));
    out->meta = meta(t.firstChild("meta"));
    return out;
}

std::shared_ptr<ModelTemplateBase> Reader::makeTemplate(const Element& t, const std::string& type) const
{
    if (type == TEMPLATE_CONTENT) {
        // Templates differ in what they read: this one takes containers of blocks, the slider
        // takes slides, and others take parameters, images and translations. Some have no content
        // of their own and only need the right class.
        auto out = std::make_shared<ModelTemplateContent>();
        out->contents = contents(t);
        return out;
    }
    if (type == TEMPLATE_SLIDER) {
        auto out = std::make_shared<ModelTemplateSlider>();
        out->slides = slides(t);
        return out;
    }
    if (type == TEMPLATE_PRODUCT_SEARCH) {
        auto out = std::make_shared<ModelTemplateProductSearch>();
        out->parameters = parameters(t.firstChild("parameters"));
        out->images = imageTable(grouped(t, "images", "image"));
        out->translations = translations(t.children("translations"));
        out->tpiFilter = tpiFilter(t);
        return out;
    }
    if (type == TEMPLATE_AVAILABILITY_CHECK) return std::make_shared<ModelTemplateAvailabilityCheck>();
    if (type == TEMPLATE_ORDER_TRACKING) return std::make_shared<ModelTemplateOrderTracking>();
    if (type == TEMPLATE_TOLVO) {
        auto out = std::make_shared<ModelTemplateTolvo>();
        out->parameters = parameters(t.firstChild("parameters"));
        out->images = imageTable(grouped(t, "images", "image"));
        out->intents = intentTable(grouped(t, "intents", "intent"));
        out->translations = translations(t.children("translations"));
        return out;
    }
    if (type == TEMPLATE_FAQ) {
        auto out = std::make_shared<ModelTemplateFaq>();
        out->parameters = parameters(t.firstChild("parameters"));
        if (out->parameters) {
            // The database path is replaced by a file URL at once, so that users of the template
            // need not know the base directory. Only the first "database" parameter is treated
            // this way.
            auto database = out->parameters->getParam("database");
            if (!database.empty()) {
                // The pointer is null when the value is not a text; such a value ends as none,
                // like a path that cannot be resolved.
                const std::string* path = database.front()->text();
                Text url = resolvePath(path ? Text(*path) : std::nullopt);
                if (url) {
                    database.front()->value = std::move(*url);
                } else {
                    // Emptied on purpose: the unresolved path must not remain where a URL is
                    // expected.
                    database.front()->value = std::monostate();
                }
            }
        }
        out->images = imageTable(grouped(t, "images", "image"));
        out->translations = translations(t.children("translations"));
        return out;
    }
    if (type == TEMPLATE_NOTEPAD) return std::make_shared<ModelTemplateNotepad>();
    return nullptr;
}

List<ModelTemplateContentBlockContainer> Reader::contents(const Element& parent) const
{
    auto elements = parent.children("content");
    if (elements.empty()) return std::nullopt;
    std::vector<std::shared_ptr<ModelTemplateContentBlockContainer>> out;
    for (const Element& c : elements) {
        // Content elements of other types are passed over. This lets slides call the method on a
        // slide that also holds a teaser container. If nothing matches, the list is empty and not
        // none.
        if (attributeIs(c, "type", ModelTemplateContentBlockContainer::TYPE_BLOCK_CONTAINER)) {
            out.push_back(container(c));
        }
    }
    return out;
}

std::shared_ptr<ModelTemplateContentBlockContainer> Reader::container(const Element& e) const
{
    // Serves both block containers and the teaser container of a slide; the caller has already
    // tested the type.
    auto out = std::make_shared<ModelTemplateContentBlockContainer>();
    out->type = trimmedAttribute(e, "type");
    out->blocks = blocks(e);
    return out;
}

List<ModelTemplateBlockBase> Reader::blocks(const Element& container) const
{
    auto elements = container.children("block");
    if (elements.empty()) return std::nullopt;
    std::vector<std::shared_ptr<ModelTemplateBlockBase>> out;
    for (const Element& e : elements) {
        auto type = e.attribute("type");
        if (!type) continue;
        const std::string keyword(*type);
        // A type that block does not know gives null and is skipped, so one unknown block does not
        // spoil the rest of the page.
        auto b = block(e, keyword);
        if (!b) continue;
        // Meta and type are common to all blocks and are set here once, after the branch in block
        // has chosen the class.
        b->meta = meta(e.firstChild("meta"));
        b->type = keyword;
        out.push_back(std::move(b));
    }
    // From the first release on, a container with the second home block
    // shows it in place of the first one.
    if (_newerThanFirstRelease) {
        // Searched after the loop, because the two home blocks may stand in either order. For
        // example, home, copy, home-variant-2 becomes copy, home-variant-2.
        const bool hasVariant2 = std::any_of(out.begin(), out.end(), [](const auto& b) {
            return std::dynamic_pointer_cast<ModelTemplateBlockHomeVariant2>(b) != nullptr;
        });
        if (hasVariant2) {
            auto home = std::find_if(out.begin(), out.end(), [](const auto& b) {
                return std::dynamic_pointer_cast<ModelTemplateBlockHome>(b) != nullptr;
            });
            // A container that has only the second home block is left unchanged. Otherwise one
            // block is removed, the first one found.
            if (home != out.end()) out.erase(home);
        }
    }
    return out;
}

std::shared_ptr<ModelTemplateBlockBase> Reader::block(const Element& e, const std::string& type) const
{
    // Each branch chooses the record class by the exact keyword and fills only the fields of that
    // class. Missing parts stay none or null and do not make the block fail.
    if (type == "home") {
        auto out = std::make_shared<ModelTemplateBlockHome>();
        out->headline = firstTextOfType(e, "headline");
        // The columns are keyed by their own type, so a later column of the same type takes the
        // place of an earlier one.
        out->container = keyedTable(e.children("container"), &ModelTemplateBlockHomeContainer::type,
                                    [this](const Element& c) {
                                        auto column = std::make_shared<ModelTemplateBlockHomeContainer>();
                                        // The result is null when the element is missing or its
                                        // area is not valid; the column is kept either way.
                                        column->clickArea = clickArea(c.firstChild("click-area"));
                                        column->type = trimmedAttribute(c, "type");
                                        column->subline = firstTextOfType(c, "subline");
                                        column->intents = intentTable(grouped(c, "intents", "intent"));
                                        return column;
                                    });
        out->image = firstImageOfType(e, "background");
        return out;
    }
    if (type == "home-variant-2") {
        auto out = std::make_shared<ModelTemplateBlockHomeVariant2>();
        out->headline = firstTextOfType(e, "headline");
        // Built like the columns of the first home block, but with an image for each column and
        // without a click area. In place of the background this block has a logo.
        out->container = keyedTable(e.children("container"), &ModelTemplateBlockHomeContainerVariant2::type,
                                    [this](const Element& c) {
                                        auto column = std::make_shared<ModelTemplateBlockHomeContainerVariant2>();
                                        column->type = trimmedAttribute(c, "type");
                                        column->subline = firstTextOfType(c, "subline");
                                        column->intents = intentTable(grouped(c, "intents", "intent"));
                                        column->image = firstImage(c);
                                        return column;
                                    });
        out->logo = firstImageOfType(e, "logo");
        return out;
    }
    if (type == "head-image") {
        auto out = std::make_shared<ModelTemplateBlockHeadImage>();
        out->headline = firstTextOfType(e, "headline");
        out->subline = firstTextOfType(e, "subline");
        out->image = firstImage(e);
        return out;
    }
    if (type == "headline") {
        auto out = std::make_shared<ModelTemplateBlockHeadline>();
        out->text = firstTextOfType(e, "headline");
        return out;
    }
    if (type == "subline") {
        auto out = std::make_shared<ModelTemplateBlockSubline>();
        out->text = firstTextOfType(e, "subline");
        return out;
    }
    if (type == "copy") {
        auto out = std::make_shared<ModelTemplateBlockCopy>();
        out->text = firstTextOfType(e, "copy");
        return out;
    }
    if (type == "fond-head-subline-copy") {
        auto out = std::make_shared<ModelTemplateBlockFondHeadSublineCopy>();
        out->headline = firstTextOfType(e, "headline");
        out->subline = firstTextOfType(e, "subline");
        out->copy = firstTextOfType(e, "copy");
        return out;
    }
    if (type == "gallery-slider-horizontal") {
        auto out = std::make_shared<ModelTemplateBlockGallerySliderHorizontal>();
        out->gallery = gallery(e);
        return out;
    }
    if (type == "gallery-slider-selectable-horizontal") {
        auto out = std::make_shared<ModelTemplateBlockGallerySliderSelectableHorizontal>();
        out->gallery = gallery(e);
        return out;
    }
    if (type == "image-left-copy-right" || type == "image-right-copy-left") {
        auto out = std::make_shared<ModelTemplateBlockImageCopy>();
        // One class serves both keywords, and `align` records the side of the image:
        // "image-left-copy-right" gives "left".
        out->align = std::string(type == "image-left-copy-right" ? "left" : "right");
        out->headline = firstTextOfType(e, "headline");
        out->copy = firstTextOfType(e, "copy");
        out->image = firstImage(e);
        out->intents = intentTable(e.children("intent"));
        return out;
    }
    if (type == "video-left-copy-right" || type == "video-right-copy-left") {
        auto out = std::make_shared<ModelTemplateBlockVideoCopy>();
        out->align = std::string(type == "video-left-copy-right" ? "left" : "right");
        out->headline = firstTextOfType(e, "headline");
        out->copy = firstTextOfType(e, "copy");
        // The "teaser" image is chosen by its type here, while the image block above takes the
        // first image of any type.
        out->image = firstImageOfType(e, "teaser");
        // False keeps the source as written, whether the video is online or local. The video list
        // below passes true and gets file URLs for local videos.
        if (Element v = e.firstChild("video")) out->video = video(v, false);
        return out;
    }
    if (type == "separator-line") return std::make_shared<ModelTemplateBlockSeparatorLine>();
    if (type == "separator-shadow") return std::make_shared<ModelTemplateBlockSeparatorShadow>();
    if (type == "video-list") {
        auto out = std::make_shared<ModelTemplateBlockVideoList>();
        out->headline = firstTextOfType(e, "headline");
        out->image = firstImage(e);
        // The inner element has the same name as the block type. Without it, or without links in
        // it, `videos` stays unset while headline and image are kept.
        if (Element list = e.firstChild("video-list")) {
            std::vector<std::shared_ptr<ModelVideoLink>> links;
            for (const Element& l : list.children("video-link")) {
                auto link = std::make_shared<ModelVideoLink>();
                link->text = firstText(l);
                // A link without a video element is still added, with its text alone.
                if (Element v = l.firstChild("video")) link->video = video(v, true);
                links.push_back(std::move(link));
            }
            if (!links.empty()) out->videos = std::move(links);
        }
        return out;
    }
    if (type == "brochure") {
        auto out = std::make_shared<ModelTemplateBlockBrochure>();
        out->headline = firstTextOfType(e, "headline");
        out->copy = firstTextOfType(e, "copy");
        out->image = firstImage(e);
        // Only the first brochure link is read; it carries a text and a single intent.
        if (Element l = e.firstChild("brochure-link")) {
            auto link = std::make_shared<ModelBrochureLink>();
            link->text = firstText(l);
            link->intent = firstIntent(l);
            out->brochureLink = std::move(link);
        }
        return out;
    }
    if (type == "image-tiles") {
        auto out = std::make_shared<ModelTemplateBlockImageTiles>();
        std::vector<std::shared_ptr<ModelTemplateBlockImageTile>> tiles;
        for (const Element& t : grouped(e, "tiles", "tile")) {
            auto tile = std::make_shared<ModelTemplateBlockImageTile>();
            tile->headline = firstTextOfType(t, "headline");
            tile->image = firstImage(t);
            tile->intents = intentTable(t.children("intent"));
            // The test comes after all fields are filled. Tiles that fail it are dropped one by
            // one, and the block itself is returned even if none is left.
            if (tile->valid()) tiles.push_back(std::move(tile));
        }
        if (!tiles.empty()) out->tiles = std::move(tiles);
        return out;
    }
    // Tells blocks to skip the element.
    return nullptr;
}

List<ModelGalleryItem> Reader::gallery(const Element& b) const
{
    std::vector<std::shared_ptr<ModelGalleryItem>> items;
    // Items are taken from all "gallery" children together and are not tested for completeness, so
    // their number matches the file. Both slider blocks use this method.
    for (const Element& i : grouped(b, "gallery", "item")) {
        auto item = std::make_shared<ModelGalleryItem>();
        item->headline = firstTextOfType(i, "headline");
        item->subline = firstTextOfType(i, "subline");
        item->copy = firstTextOfType(i, "copy");
        item->image = firstImage(i);
        item->intent = firstIntent(i);
        items.push_back(std::move(item));
    }
    if (items.empty()) return std::nullopt;
    return items;
}

List<ModelTemplateSliderSlide> Reader::slides(const Element& t) const
{
    std::vector<std::shared_ptr<ModelTemplateSliderSlide>> out;
    for (const Element& s : t.children("slide")) {
        // Starts as an empty element, which tests as false; that is how a slide without a teaser
        // is recognized after the loop.
        Element teaser;
        for (const Element& c : s.children("content")) {
            if (attributeIs(c, "type", ModelTemplateContentBlockContainer::TYPE_TEASER_CONTAINER)) {
                teaser = c;
                break;
            }
        }
        // A slide needs a teaser container and is left out without one, even if it has other
        // content.
        if (!teaser) continue;
        auto slide = std::make_shared<ModelTemplateSliderSlide>();
        slide->text = firstTextOfType(s, "title");
        slide->teaser = container(teaser);
        // The page behind the slide is built by hand and not through templateFile, so its type
        // must be set here. Meta belongs to the slide and not to this inner record.
        slide->content = std::make_shared<ModelTemplateContent>();
        slide->content->type = std::string(TEMPLATE_CONTENT);
        slide->content->contents = contents(s);
        slide->meta = meta(s.firstChild("meta"));
        out.push_back(std::move(slide));
    }
    if (out.empty()) return std::nullopt;
    return out;
}

std::optional<std::vector<ModelTemplateProductSearch::TpiLabel>> Reader::tpiFilter(const Element& t) const
{
    std::vector<ModelTemplateProductSearch::TpiLabel> out;
    for (const Element& f : grouped(t, "tpi-filters", "tpi-filter")) {
        Element files = f.firstChild("files");
        // A filter without a file list is skipped before an entry is made for it.
        if (!files) continue;
        ModelTemplateProductSearch::TpiLabel entry;
        for (const Element& file : files.children("file")) {
            // File names are stored as trimmed text and not resolved against the base directory;
            // blank ones are left out.
            if (auto name = text(file)) entry.files.push_back(std::move(*name));
        }
        entry.text = text(f.firstChild("text"));
        // An entry counts only with at least one file and a text. A filter with two files and a
        // blank text is dropped as a whole.
        if (!entry.files.empty() && entry.text) out.push_back(std::move(entry));
    }
    if (out.empty()) return std::nullopt;
    return out;
}

} // namespace

void ModelParser::setBase(std::optional<std::string> directory)
{
    // Takes effect for reads that start afterwards, since a Reader holds its own copy. None makes
    // the local paths in later files unresolvable.
    baseDirectory() = std::move(directory);
}

const std::optional<std::string>& ModelParser::getBase()
{
    // Returns a reference to the shared value, so it shows later changes by setBase.
    return baseDirectory();
}

std::shared_ptr<ModelFile> ModelParser::parseFile(const std::optional<std::string>& file)
{
    // The file name is not tied to the base directory here; that limit applies to the paths inside
    // the file and to parseSource.
    if (!file || file->empty()) return nullptr;
    try {
        auto document = [&]() {
            auto text = platform::file::readText(*file);
            // A file that cannot be read gives an empty document, so that failure and a failed
            // parse are handled by the one test below.
            return text ? platform::xml::Document::parse(text.value()) : platform::xml::Document();
        }();
        if (!document) return nullptr;
        const Element root = document.root();
        // Root name and "file" attribute are checked before a Reader is made, so foreign XML ends
        // here.
        if (root.name() != "application") return nullptr;
        auto kind = root.attribute("file");
        if (!kind) return nullptr;

        // Version, device and theme are asked for at each parse, so they must be made current
        // before the call. Files read earlier keep the results of their own time.
        Reader reader(baseDirectory(), AppFacts::current(), ThemeScale::current());
        std::shared_ptr<ModelFile> out;
        if (*kind == "template") {
            out = reader.templateFile(root);
        } else if (*kind == "resources") {
            out = reader.resources(root);
        }
        // Covers an unknown kind as well as a template that could not be built.
        if (!out) return nullptr;
        // Set last and for both kinds, so that every returned record names its kind and the URL of
        // the file it came from.
        out->file = std::string(*kind);
        out->source = platform::file::toUrl(*file);
        document.release();
        return out;
    } catch (const Refused&) {
        // Refused does not derive from std::exception and needs a handler of its own, or it would
        // leave the method.
        return nullptr;
    } catch (const std::exception&) {
        // Failures such as lack of memory or an error in the file access end in the same null
        // result, so callers have one case to test.
        return nullptr;
    }
}

std::shared_ptr<ModelFile> ModelParser::parseUrl(std::string_view url)
{
    auto path = platform::file::fromUrl(url);
    // A URL that gives no local path ends here, before any file is opened.
    if (!path) return nullptr;
    return parseFile(path);
}

std::shared_ptr<ModelFile> ModelParser::parseSource(std::string_view path)
{
    const auto& base = baseDirectory();
    // For paths as they stand in content files, relative to the base directory. Absolute ones are
    // refused even if they point below it.
    if (!base || path.empty() || platform::file::isAbsolute(path)) return nullptr;
    auto inside = platform::file::resolveInside(*base, path);
    if (!inside) return nullptr;
    // From here on the read is the same as for a full path, so the result's `source` holds the
    // complete file URL and not the relative text.
    return parseFile(inside);
}

} // namespace model
