/*
 * Checks UTF-8 text against XML's grammar and reports the first fault found as a byte offset with
 * a description. findSyntaxFault runs a Scanner, which first decodes the whole text for malformed
 * or forbidden characters, then reads an optional declaration and walks the markup with a stack of
 * open element names. The scanning methods share the position _i and stop at the first fail, whose
 * false result travels up to run. isXmlText and isXmlName use the same decoding and character
 * tables for single strings.
 */
#include "platform/xml/Syntax.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace platform::xml {

namespace {

// Lies outside every range tested by isChar, isNameStart and isNameChar, so a malformed sequence
// is rejected by them too.
constexpr char32_t BAD = 0xFFFFFFFF;

// The code point of a multi-byte UTF-8 sequence whose lead byte is at `i`;
// BAD (and `i` one byte on) for a sequence that is truncated, overlong, a
// surrogate or beyond U+10FFFF.
char32_t decodeSequence(std::string_view s, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(s[i++]);
    int extra = 0;
    char32_t c = 0;
    // The smallest code point that needs this length; anything below it is overlong. C0 80 gives
    // 0, below 0x80, and is refused.
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, least = 0x10000;
    } else {
        // A continuation byte without a lead, or a byte from 0xF8 up.
        return BAD;
    }
    const std::size_t start = i;
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            i = start;
            return BAD;
        }
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        i = start;
        return BAD;
    }
    return c;
}

// One code point of UTF-8 text at `i`, which moves past it.
inline char32_t decode(std::string_view s, std::size_t& i)
{
    const auto byte = static_cast<unsigned char>(s[i]);
    if (byte < 0x80) {
        ++i;
        return byte;
    }
    return decodeSequence(s, i);
}

bool isChar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD)
        || (c >= 0x10000 && c <= 0x10FFFF);
}

// Where the first code point that is not an XML character starts (`c` tells
// which, BAD for a byte that is not UTF-8).
std::optional<std::size_t> findNonChar(std::string_view s, char32_t& c)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto byte = static_cast<unsigned char>(s[i]);
        // Printable ASCII needs no decoding. Bytes below 0x20 take the slower path, where isChar
        // lets only tab, line feed and carriage return through.
        if (byte >= 0x20 && byte < 0x80) {
            ++i;
            continue;
        }
        // decode moves i, so the start of the character is kept for the answer.
        const std::size_t at = i;
        c = decode(s, i);
        if (c == BAD || !isChar(c)) return at;
    }
    return std::nullopt;
}

inline bool isNameStart(char32_t c)
{
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    // The gaps at 0xD7 and 0xF7 leave out the multiplication and division signs.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || (c >= 0xC0 && c <= 0xD6)
        || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D)
        || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F)
        || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF)
        || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

inline bool isNameChar(char32_t c)
{
    if (c < 0x80) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == ':'
            || c == '-' || c == '.';
    }
    return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7
        || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

std::string codePoint(char32_t c)
{
    char buffer[16];
    // Pads to four digits, so 0xB reads U+000B; eight digits at most still fit the buffer.
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// One pass over the whole text with the whole grammar (short of document
// types), the rules the tree builder checks itself included: the builder then
// only ever sees text whose every byte has been accounted for, and a fault is
// reported in the same terms wherever it lies.
class Scanner {
public:
    explicit Scanner(std::string_view text) : _s(text) {}

    std::optional<SyntaxFault> run()
    {
        // Characters are checked over the whole text first, so a bad byte near the end is reported
        // ahead of a grammar fault near the start. The later steps can then search for ASCII
        // delimiters byte by byte without splitting a character.
        if (characters() && prolog()) content();
        return std::move(_fault);
    }

private:
    // Returns false so that a caller can record the fault and give up in one statement.
    bool fail(std::size_t at, std::string description)
    {
        _fault = SyntaxFault{at, std::move(description)};
        return false;
    }
    bool atEnd() const { return _i >= _s.size(); }
    // At the end of the text this compares with an empty view and is false. substr throws for a
    // start beyond the end, so _i must never pass the size.
    bool at(std::string_view literal) const { return _s.substr(_i).starts_with(literal); }
    // The count tells callers whether a required space was there.
    std::size_t skipSpace()
    {
        const std::size_t from = _i;
        while (!atEnd() && isSpace(_s[_i])) ++_i;
        return _i - from;
    }

    bool characters()
    {
        char32_t c = 0;
        const auto at = findNonChar(_s, c);
        if (!at) return true;
        if (c == BAD) return fail(*at, "Text is not valid UTF-8");
        if (c == 0) return fail(*at, "NUL character in the text");
        return fail(*at, "Character " + codePoint(c) + " is not allowed in XML");
    }

    // On failure _i stays where it was, so callers can report that place. The result is a view
    // into the text, not a copy.
    bool name(std::string_view& out)
    {
        const std::size_t from = _i;
        std::size_t i = _i;
        if (atEnd() || !isNameStart(decode(_s, i))) return false;
        _i = i;
        while (!atEnd()) {
            std::size_t next = _i;
            if (!isNameChar(decode(_s, next))) break;
            _i = next;
        }
        out = _s.substr(from, _i - from);
        return true;
    }

    // A quoted value without references, as in the XML declaration.
    bool plainQuoted(std::string_view& out)
    {
        if (atEnd() || (_s[_i] != '"' && _s[_i] != '\'')) return fail(_i, "Expected a quoted value");
        const char quote = _s[_i];
        // Only the same quote ends the value; the other kind may stand inside it.
        const std::size_t end = _s.find(quote, _i + 1);
        if (end == std::string_view::npos) return fail(_i, "Quoted value is not closed");
        out = _s.substr(_i + 1, end - _i - 1);
        _i = end + 1;
        return true;
    }

    bool equalsSign()
    {
        skipSpace();
        if (!at("=")) return fail(_i, "Expected '='");
        ++_i;
        skipSpace();
        return true;
    }

    // Reads version, encoding and standalone in this fixed order, the last two optional. One out
    // of order matches no branch and ends as a malformed declaration.
    bool declaration()
    {
        _i += 5;
        if (skipSpace() == 0 || !at("version")) return fail(_i, "Expected the version in the XML declaration");
        _i += 7;
        std::string_view value;
        if (!equalsSign()) return false;
        const std::size_t versionAt = _i;
        if (!plainQuoted(value)) return false;
        // At least one digit must follow the point: 1.0 and 1.1 pass, 1. and 1.x do not.
        const bool digits = value.size() > 2 && value.find_first_not_of("0123456789", 2) == std::string_view::npos;
        if (!value.starts_with("1.") || !digits) return fail(versionAt, "XML version " + std::string(value) + " is not supported");
        std::size_t space = skipSpace();
        if (space > 0 && at("encoding")) {
            _i += 8;
            if (!equalsSign()) return false;
            const std::size_t encodingAt = _i;
            if (!plainQuoted(value)) return false;
            // The text was checked as UTF-8; a document declaring anything
            // else would be misread, not decoded.
            if (!equalsIgnoringAsciiCase(value, "UTF-8"))
                return fail(encodingAt, "Encoding " + std::string(value) + " is not supported (only UTF-8)");
            // Counted anew, because standalone needs its own space after the encoding.
            space = skipSpace();
        }
        if (space > 0 && at("standalone")) {
            _i += 10;
            if (!equalsSign()) return false;
            const std::size_t standaloneAt = _i;
            if (!plainQuoted(value)) return false;
            if (value != "yes" && value != "no") return fail(standaloneAt, "Standalone must be yes or no");
            skipSpace();
        }
        if (!at("?>")) return fail(_i, "Malformed XML declaration");
        _i += 2;
        return true;
    }

    bool prolog()
    {
        if (at("\xEF\xBB\xBF")) _i += 3;
        if (at("<?xml")) {
            std::size_t next = _i + 5;
            // A name character right after the xml means a longer target such as xml-stylesheet,
            // which content reads as an ordinary instruction.
            if (next >= _s.size() || !isNameChar(decode(_s, next))) return declaration();
        }
        return true;
    }

    bool reference()
    {
        const std::size_t from = _i++;
        if (at("#")) {
            ++_i;
            const bool hex = at("x");
            if (hex) ++_i;
            // After the cap below, the next step reaches at most 0x110000 * 16 + 15 = 0x1100000F,
            // which fits in 32 bits. For the hex digits 41 the value goes 4, then 65.
            char32_t value = 0;
            std::size_t digits = 0;
            for (; !atEnd(); ++_i, ++digits) {
                const char c = _s[_i];
                int d = -1;
                if (c >= '0' && c <= '9') d = c - '0';
                else if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
                if (d < 0) break;
                // Held just past the largest code point, so that no number
                // of digits can wrap round to a valid one.
                value = std::min<char32_t>(value * (hex ? 16 : 10) + char32_t(d), 0x110000);
            }
            if (digits == 0 || !at(";")) return fail(from, "Malformed character reference");
            ++_i;
            if (value == 0) return fail(from, "Character reference to NUL");
            if (value > 0x10FFFF) return fail(from, "Character reference beyond U+10FFFF");
            if (!isChar(value)) return fail(from, "Character reference to " + codePoint(value) + ", which XML cannot carry");
            return true;
        }
        std::string_view entity;
        if (!name(entity) || !at(";")) return fail(from, "'&' that starts no reference (write &amp;)");
        ++_i;
        // XML's five predefined entities; without document types no others can be declared.
        if (entity != "lt" && entity != "gt" && entity != "amp" && entity != "apos" && entity != "quot")
            return fail(from, "Undeclared entity &" + std::string(entity) + ";");
        return true;
    }

    bool characterData(bool insideRoot)
    {
        // Before and after the root only white space may stand, so even a valid reference counts
        // as stray text there.
        if (!insideRoot) {
            skipSpace();
            if (!atEnd() && _s[_i] != '<') return fail(_i, "Text outside the document element");
            return true;
        }
        while (true) {
            // The search result is npos when nothing is found, and min turns it into the end of
            // the text.
            _i = std::min(_s.find_first_of("<&]", _i), _s.size());
            if (atEnd() || _s[_i] == '<') return true;
            if (_s[_i] == '&') {
                if (!reference()) return false;
            } else if (at("]]>")) {
                return fail(_i, "']]>' in text");
            } else {
                // One bracket at a time, so that in ]]]> the second bracket still starts the
                // forbidden ending.
                ++_i;
            }
        }
    }

    bool comment()
    {
        const std::size_t from = _i;
        // Starts behind the opening four characters, so their dashes cannot serve as the closing
        // ones.
        const std::size_t dashes = _s.find("--", _i + 4);
        if (dashes == std::string_view::npos || dashes + 2 >= _s.size()) return fail(from, "Comment is not closed");
        // The first double dash must be the closing one; a comment ending in three dashes fails
        // here.
        if (_s[dashes + 2] != '>') return fail(dashes, "'--' inside a comment");
        _i = dashes + 3;
        return true;
    }

    bool cdata()
    {
        const std::size_t from = _i;
        // Nothing inside is inspected, so '<' and '&' are plain data up to the first ]]>.
        const std::size_t end = _s.find("]]>", _i + 9);
        if (end == std::string_view::npos) return fail(from, "CDATA section is not closed");
        _i = end + 3;
        return true;
    }

    bool instruction()
    {
        const std::size_t from = _i;
        _i += 2;
        std::string_view target;
        if (!name(target)) return fail(_i, "Expected the target of a processing instruction");
        // Refused in any letter case. prolog has already consumed a declaration at the start, so a
        // lowercase one seen here stands later in the text.
        if (equalsIgnoringAsciiCase(target, "xml"))
            return fail(from, "An XML declaration is allowed only at the very start");
        if (at("?>")) {
            _i += 2;
            return true;
        }
        // Reached only when the target is not followed directly by the closing mark, so the data
        // must be set apart by a space.
        if (skipSpace() == 0) return fail(_i, "Expected a space after the processing instruction's target");
        const std::size_t end = _s.find("?>", _i);
        if (end == std::string_view::npos) return fail(from, "Processing instruction is not closed");
        _i = end + 2;
        return true;
    }

    bool attributeValue()
    {
        if (atEnd() || (_s[_i] != '"' && _s[_i] != '\'')) return fail(_i, "Expected a quoted attribute value");
        // An unclosed value is reported at its opening quote rather than at the end of the text.
        const std::size_t from = _i;
        const char quote = _s[_i++];
        while (true) {
            if (atEnd()) return fail(from, "Attribute value is not closed");
            const char c = _s[_i];
            if (c == quote) {
                ++_i;
                return true;
            }
            if (c == '<') return fail(_i, "'<' in an attribute value");
            if (c == '&') {
                if (!reference()) return false;
            } else {
                ++_i;
            }
        }
    }

    // After the "<"; `empty` tells "/>" from ">".
    bool startTag(std::string_view& element, bool& empty)
    {
        ++_i;
        if (!name(element)) return fail(_i, "Expected an element name after '<'");
        _attributes.clear();
        while (true) {
            // Space is optional before the closing mark but needed before an attribute, so
            // a="1"b="2" is refused at b.
            const std::size_t space = skipSpace();
            if (atEnd()) return fail(_i, "Start tag <" + std::string(element) + "> is not closed");
            if (at("/>") || at(">")) {
                empty = at("/>");
                _i += empty ? 2 : 1;
                return true;
            }
            if (space == 0) return fail(_i, "Expected a space, '>' or '/>' in the start tag <" + std::string(element) + ">");
            const std::size_t attributeAt = _i;
            std::string_view attribute;
            if (!name(attribute)) return fail(_i, "Expected an attribute name");
            // Names are compared as written, prefix included; p:x and q:x count as different
            // attributes.
            for (auto earlier : _attributes) {
                if (earlier == attribute) return fail(attributeAt, "Attribute " + std::string(attribute) + " written twice");
            }
            _attributes.push_back(attribute);
            if (!equalsSign() || !attributeValue()) return false;
        }
    }

    bool endTag(std::string_view open)
    {
        const std::size_t from = _i;
        _i += 2;
        std::string_view element;
        if (!name(element)) return fail(_i, "Expected an element name after '</'");
        if (element != open)
            return fail(from, "End tag </" + std::string(element) + "> does not match <" + std::string(open) + ">");
        skipSpace();
        if (!at(">")) return fail(_i, "Expected '>' to end the end tag");
        ++_i;
        return true;
    }

    void content()
    {
        // Names of the elements still open, innermost last. Empty means the position is outside
        // the root, and together with seenRoot it tells a second root from the first.
        std::vector<std::string_view> open;
        bool seenRoot = false;
        while (!atEnd()) {
            if (_s[_i] != '<') {
                if (!characterData(!open.empty())) return;
                continue;
            }
            const std::size_t tag = _i;
            // A '<' that ends the text gives NUL here, which cannot be confused with a real
            // character because characters has refused NUL.
            const char next = _i + 1 < _s.size() ? _s[_i + 1] : '\0';
            bool ok = true;
            if (next == '!') {
                if (at("<!--")) {
                    ok = comment();
                } else if (at("<![CDATA[")) {
                    ok = open.empty() ? fail(tag, "Text outside the document element") : cdata();
                } else if (at("<!DOCTYPE")) {
                    ok = fail(tag, "Document type declarations are not supported");
                } else {
                    ok = fail(tag, "Unknown markup declaration");
                }
            } else if (next == '?') {
                ok = instruction();
            } else if (next == '/') {
                ok = open.empty() ? fail(tag, "End tag without a start tag") : endTag(open.back());
                if (ok) open.pop_back();
            } else if (open.empty() && seenRoot) {
                ok = fail(tag, "More than one document element");
            } else {
                std::string_view element;
                bool empty = false;
                ok = startTag(element, empty);
                seenRoot = true;
                // An empty element never goes on the stack: a self-closed root leaves it empty
                // with seenRoot set, so a further element is refused.
                if (ok && !empty) open.push_back(element);
            }
            if (!ok) return;
        }
        if (!open.empty()) {
            fail(_s.size(), "Element <" + std::string(open.back()) + "> is not closed");
        } else if (!seenRoot) {
            fail(_s.size(), "No document element found");
        }
    }

    std::string_view _s;
    std::size_t _i = 0;
    std::optional<SyntaxFault> _fault;
    // The attribute names of the current start tag, kept to reuse its memory.
    std::vector<std::string_view> _attributes;
};

} // namespace

// Checks characters only, not markup; empty text passes.
bool isXmlText(std::string_view utf8)
{
    char32_t c = 0;
    return !findNonChar(utf8, c);
}

// Colons are accepted anywhere, as in a:b, while an empty string, 1a or malformed UTF-8 is
// refused.
bool isXmlName(std::string_view utf8)
{
    std::size_t i = 0;
    if (utf8.empty() || !isNameStart(decode(utf8, i))) return false;
    while (i < utf8.size()) {
        if (!isNameChar(decode(utf8, i))) return false;
    }
    return true;
}

std::optional<SyntaxFault> findSyntaxFault(std::string_view utf8)
{
    return Scanner(utf8).run();
}

} // namespace platform::xml
