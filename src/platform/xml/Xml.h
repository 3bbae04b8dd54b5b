#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pugi {
struct xml_node_struct;
class xml_document;
} // namespace pugi

namespace platform::xml {

// Where and why a text is not a well-formed document.
struct ParseError {
    // Bytes from the start of the text.
    std::size_t offset = 0;
    // 1-based line and byte column of `offset`.
    int line = 1;
    int column = 1;
    std::string description;

    // "line L, column C (offset O): description", for a message or a log.
    std::string toString() const;
};

struct Attribute {
    std::string_view name;
    std::string_view value;
};

// An element of a parsed Document: a light handle, valid only as long as the
// document it came from is alive and not released. A null element (absent
// child, default-constructed) answers empty results everywhere.
class Element {
public:
    Element() = default;

    bool isNull() const { return _node == nullptr; }
    explicit operator bool() const { return _node != nullptr; }

    std::string_view name() const;

    // The attribute's value exactly as written (references decoded, white
    // space characters as spaces the way XML normalises them, no trimming);
    // none when the element has no such attribute.
    std::optional<std::string_view> attribute(std::string_view name) const;
    bool hasAttribute(std::string_view name) const;
    // Every attribute in document order.
    std::vector<Attribute> attributes() const;

    // The character content of the element itself: its text and CDATA
    // sections joined in document order, without the text of child elements.
    std::string text() const;

    // Child elements only (comments and processing instructions are never
    // part of the tree), in document order.
    std::vector<Element> children() const;
    std::vector<Element> children(std::string_view name) const;
    // The first child element of that name, or a null element.
    Element firstChild(std::string_view name) const;

private:
    friend class Document;
    explicit Element(pugi::xml_node_struct* node) : _node(node) {}
    pugi::xml_node_struct* _node = nullptr;
};

// A parsed UTF-8 XML document. Parsing never throws: a text that is not a
// well-formed document gives an empty document with an error. The parsed tree
// is freed by release() or when the document goes, whichever comes first.
class Document {
public:
    Document();
    Document(Document&&) noexcept;
    Document& operator=(Document&&) noexcept;
    ~Document();

    // Parses UTF-8 text (a leading byte-order mark is allowed). Refused with an
    // error: invalid UTF-8 and every text that is not a well-formed document
    // (see findSyntaxFault in Syntax.h), a document type declaration among
    // them. The whole text counts: a NUL is refused, it does not end it.
    static Document parse(std::string_view utf8);

    bool ok() const { return _doc != nullptr; }
    explicit operator bool() const { return ok(); }
    // Set exactly when parsing failed.
    const std::optional<ParseError>& error() const { return _error; }

    // The document element; null when parsing failed or after release().
    Element root() const;

    // Frees the parsed tree at once; every Element taken from it is dead.
    void release();

private:
    std::unique_ptr<pugi::xml_document> _doc;
    std::optional<ParseError> _error;
};

} // namespace platform::xml
