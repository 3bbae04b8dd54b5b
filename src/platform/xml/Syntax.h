#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The lexical rules of XML 1.0 that the tree builder does not enforce on its
// own: which characters a document may carry, what a name is, and a full
// well-formedness scan of a document before its tree is built.
namespace platform::xml {

// Where and why a text breaks the rules.
struct SyntaxFault {
    // Bytes from the start of the text.
    std::size_t offset = 0;
    std::string description;
};

// Whether the text is valid UTF-8 made only of characters an XML document can
// carry, raw or as a character reference: no NUL, no C0 control other than
// tab, line feed and carriage return, no U+FFFE or U+FFFF.
bool isXmlText(std::string_view utf8);

// Whether the text is an XML name (colons included, as XML itself allows).
bool isXmlName(std::string_view utf8);

// The first place where a text, which must already be valid UTF-8, is not a
// well-formed standalone document: a character XML cannot carry, a "&" that
// starts no reference, an entity other than the five predefined ones, a
// character reference to something that is not an XML character, a "<" in an
// attribute value, an attribute written twice, "--" inside a comment, "]]>"
// in text, an XML declaration that is not at the very start or that names a
// version other than 1.x or an encoding other than UTF-8, a document type
// declaration (its entities and defaults could not be honoured, so it is
// refused rather than misread), unclosed or mismatched tags, no document
// element, more than one, and text outside it. None for a well-formed one.
std::optional<SyntaxFault> findSyntaxFault(std::string_view utf8);

} // namespace platform::xml
