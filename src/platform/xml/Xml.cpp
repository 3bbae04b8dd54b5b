#include "platform/xml/Xml.h"

#include "platform/xml/Syntax.h"

#include <QByteArrayView>

#include <pugixml.hpp>

namespace platform::xml {

namespace {

pugi::xml_node node(pugi::xml_node_struct* n)
{
    return pugi::xml_node(n);
}

ParseError makeError(std::string_view text, std::size_t offset, std::string description)
{
    ParseError e;
    e.offset = offset < text.size() ? offset : text.size();
    e.description = std::move(description);
    for (std::size_t i = 0; i < e.offset; ++i) {
        if (text[i] == '\n') {
            ++e.line;
            e.column = 1;
        } else {
            ++e.column;
        }
    }
    return e;
}

// The parser's node offsets count from the start of its own copy of the text,
// which lacks a byte-order mark.
std::size_t sourceOffset(std::string_view text, std::ptrdiff_t parsed)
{
    if (parsed < 0) return 0;
    const bool bom = text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF
        && static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF;
    return static_cast<std::size_t>(parsed) + (bom ? 3 : 0);
}

} // namespace

std::string ParseError::toString() const
{
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + " (offset "
        + std::to_string(offset) + "): " + description;
}

std::string_view Element::name() const
{
    return _node ? std::string_view(node(_node).name()) : std::string_view();
}

std::optional<std::string_view> Element::attribute(std::string_view name) const
{
    if (!_node) return std::nullopt;
    for (auto a = node(_node).first_attribute(); a; a = a.next_attribute()) {
        if (name == a.name()) return std::string_view(a.value());
    }
    return std::nullopt;
}

bool Element::hasAttribute(std::string_view name) const
{
    return attribute(name).has_value();
}

std::vector<Attribute> Element::attributes() const
{
    std::vector<Attribute> out;
    if (!_node) return out;
    for (auto a = node(_node).first_attribute(); a; a = a.next_attribute()) {
        out.push_back({a.name(), a.value()});
    }
    return out;
}

std::string Element::text() const
{
    std::string out;
    if (!_node) return out;
    for (auto c = node(_node).first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) out += c.value();
    }
    return out;
}

std::vector<Element> Element::children() const
{
    std::vector<Element> out;
    if (!_node) return out;
    for (auto c = node(_node).first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element) out.push_back(Element(c.internal_object()));
    }
    return out;
}

std::vector<Element> Element::children(std::string_view name) const
{
    std::vector<Element> out;
    if (!_node) return out;
    for (auto c = node(_node).first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && name == c.name()) out.push_back(Element(c.internal_object()));
    }
    return out;
}

Element Element::firstChild(std::string_view name) const
{
    if (!_node) return {};
    for (auto c = node(_node).first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && name == c.name()) return Element(c.internal_object());
    }
    return {};
}

Document::Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

Document Document::parse(std::string_view utf8)
{
    Document result;
    if (!QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())).isValidUtf8()) {
        result._error = makeError(utf8, 0, "Text is not valid UTF-8");
        return result;
    }
    // The tree builder is lenient: it keeps a stray "&" or an unknown entity
    // as text, takes a "<" into an attribute value, stops at a NUL, decodes
    // character references to anything at all and never looks at the
    // declaration or the document type. The whole text is scanned first, so
    // that what reaches it is a well-formed document.
    if (auto fault = findSyntaxFault(utf8)) {
        result._error = makeError(utf8, fault->offset, std::move(fault->description));
        return result;
    }

    auto doc = std::make_unique<pugi::xml_document>();
    // Entities and character references decoded, line ends and attribute
    // white space normalised as XML reads them, CDATA kept, and
    // whitespace-only text kept so that text and CDATA join exactly as
    // written. Comments, processing instructions, the declaration and the
    // document type are not taken into the tree.
    constexpr unsigned options = pugi::parse_cdata | pugi::parse_escapes | pugi::parse_eol
        | pugi::parse_wconv_attribute | pugi::parse_ws_pcdata;
    const pugi::xml_parse_result parsed = doc->load_buffer(utf8.data(), utf8.size(), options, pugi::encoding_utf8);
    if (!parsed) {
        result._error = makeError(utf8, sourceOffset(utf8, parsed.offset), parsed.description());
        return result;
    }
    if (!doc->document_element()) {
        result._error = makeError(utf8, utf8.size(), "No document element found");
        return result;
    }

    result._doc = std::move(doc);
    return result;
}

Element Document::root() const
{
    if (!_doc) return {};
    return Element(_doc->document_element().internal_object());
}

void Document::release()
{
    _doc.reset();
}

} // namespace platform::xml
