#include "platform/display/HtmlText.h"

#include "platform/display/HtmlEntities.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

namespace platform::display {

bool TextParagraph::empty() const
{
    return std::all_of(spans.begin(), spans.end(), [](const TextSpan& s) { return s.text.isEmpty(); });
}

namespace {

QString fromUtf8(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isAsciiAlnum(QChar c)
{
    return isAsciiLetter(c) || (c >= u'0' && c <= u'9');
}

// Builds paragraphs of spans, merging neighbouring text of one format.
class Builder {
public:
    explicit Builder(const TextFormat& base) : _align(base.align) {}

    void append(const QString& text, const TextFormat& format)
    {
        if (text.isEmpty()) return;
        if (_pendingBreak) {
            _pendingBreak = false;
            newParagraph();
        }
        if (_out.empty()) newParagraph();
        auto& spans = _out.back().spans;
        if (!spans.empty() && spans.back().format == format)
            spans.back().text += text;
        else
            spans.push_back({text, format});
    }

    // A hard break: what follows starts a new line.
    void hardBreak()
    {
        if (_pendingBreak) {
            _pendingBreak = false;
            newParagraph();
        }
        if (_out.empty()) newParagraph();
        newParagraph();
    }

    // Ends the current paragraph unless it is empty; no empty line follows
    // when nothing comes after it.
    void softBreak()
    {
        if (!_out.empty() && !_out.back().empty()) _pendingBreak = true;
    }

    // Paragraphs opened from now on take this alignment; an empty current
    // paragraph takes it too.
    void setAlign(TextAlign align)
    {
        _align = align;
        if (!_pendingBreak && !_out.empty() && _out.back().empty()) _out.back().align = align;
    }

    FormattedText take() { return std::move(_out); }

private:
    void newParagraph()
    {
        TextParagraph p;
        p.align = _align;
        _out.push_back(std::move(p));
    }

    FormattedText _out;
    TextAlign _align;
    bool _pendingBreak = false;
};

// Appends text, turning "\n", "\r\n" and "\r" into hard breaks.
void appendLines(Builder& b, const QString& text, const TextFormat& format)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != u'\n' && c != u'\r') continue;
        b.append(text.mid(start, i - start), format);
        b.hardBreak();
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
        start = i + 1;
    }
    b.append(text.mid(start), format);
}

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int hexValue(QChar c)
{
    if (isAsciiDigit(c)) return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
    return -1;
}

// Reads a character reference at `pos` (which holds '&') and appends the
// character to `out`; on success sets `end` past the ';'.
bool readEntity(QStringView s, qsizetype pos, qsizetype& end, QString& out)
{
    qsizetype i = pos + 1;
    if (i < s.size() && s[i] == u'#') {
        ++i;
        const bool hex = i < s.size() && (s[i] == u'x' || s[i] == u'X');
        if (hex) ++i;
        const qsizetype digits = i;
        // At most 8 digits, so the value fits in 32 bits.
        std::uint32_t code = 0;
        while (i < s.size() && i - digits < 8) {
            const int d = hex ? hexValue(s[i]) : (isAsciiDigit(s[i]) ? s[i].unicode() - u'0' : -1);
            if (d < 0) break;
            code = code * (hex ? 16 : 10) + std::uint32_t(d);
            ++i;
        }
        if (i == digits || i >= s.size() || s[i] != u';') return false;
        // No NUL, no surrogate halves, nothing beyond Unicode.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        end = i + 1;
        const char32_t c32 = char32_t(code);
        out += QString::fromUcs4(&c32, 1);
        return true;
    }
    const qsizetype start = i;
    while (i < s.size() && i - start < 32 && isAsciiAlnum(s[i])) ++i;
    if (i == start || !isAsciiLetter(s[start]) || i >= s.size() || s[i] != u';') return false;
    char name[32];
    for (qsizetype k = start; k < i; ++k) name[k - start] = char(s[k].unicode());
    const auto code = htmlNamedEntity(std::string_view(name, std::size_t(i - start)));
    if (!code) return false;
    end = i + 1;
    out += QString::fromUcs4(&*code, 1);
    return true;
}

QString decodeEntities(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'&') {
            qsizetype end = 0;
            if (readEntity(s, i, end, out)) {
                i = end - 1;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Whether an attribute name is `lower` (given in lower case) ignoring case.
bool attributeNameIs(QStringView name, QLatin1StringView lower)
{
    bool ascii = true;
    for (QChar c : name) ascii = ascii && c.unicode() < 0x80;
    if (!ascii) return name.toString().toLower() == lower;
    return name.compare(lower, Qt::CaseInsensitive) == 0;
}

// A tag as written: views into the source text, so reading one allocates
// nothing beyond the attribute list (reused from tag to tag).
struct Tag {
    struct Attribute {
        QStringView name;
        QStringView value; // entities not decoded
    };

    QStringView name;
    bool closing = false;
    bool selfClosing = false;
    std::vector<Attribute> attributes;

    // The first value of that attribute, entities decoded (into `decoded`
    // when it holds any); empty when absent.
    QStringView attribute(QLatin1StringView lower, QString& decoded) const
    {
        for (const auto& a : attributes) {
            if (!attributeNameIs(a.name, lower)) continue;
            if (!a.value.contains(u'&')) return a.value;
            decoded = decodeEntities(a.value);
            return decoded;
        }
        return {};
    }
};

// The tags that mean something; every other one is dropped.
enum class TagKind { Other, Break, Paragraph, Bold, Italic, Underline, Font };

TagKind kindOf(QStringView name)
{
    auto lower = [](QChar c) { return char16_t(c.unicode() | 0x20); }; // names are ASCII letters, digits, '-', ':'
    switch (name.size()) {
    case 1:
        switch (lower(name[0])) {
        case u'b': return TagKind::Bold;
        case u'i': return TagKind::Italic;
        case u'u': return TagKind::Underline;
        case u'p': return TagKind::Paragraph;
        default: return TagKind::Other;
        }
    case 2:
        return lower(name[0]) == u'b' && lower(name[1]) == u'r' ? TagKind::Break : TagKind::Other;
    case 4:
        return name.compare(QLatin1StringView("font"), Qt::CaseInsensitive) == 0 ? TagKind::Font : TagKind::Other;
    default:
        return TagKind::Other;
    }
}

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Reads a tag at `pos` (which holds '<') into `tag`; on success sets `end`
// past the '>'.
bool readTag(QStringView s, qsizetype pos, qsizetype& end, Tag& tag)
{
    tag.closing = false;
    tag.selfClosing = false;
    tag.attributes.clear();
    qsizetype i = pos + 1;
    if (i < s.size() && s[i] == u'/') {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    if (i >= s.size() || !isAsciiLetter(s[i])) return false;
    while (i < s.size() && (isAsciiAlnum(s[i]) || s[i] == u'-' || s[i] == u':')) ++i;
    tag.name = s.mid(nameStart, i - nameStart);
    while (true) {
        while (i < s.size() && isSpace(s[i])) ++i;
        if (i >= s.size()) return false;
        if (s[i] == u'>') {
            end = i + 1;
            return true;
        }
        if (s[i] == u'/' && i + 1 < s.size() && s[i + 1] == u'>') {
            tag.selfClosing = true;
            end = i + 2;
            return true;
        }
        if (s[i] == u'<') return false; // "<a <b>": the first '<' is text
        const qsizetype attrStart = i;
        while (i < s.size() && !isSpace(s[i]) && s[i] != u'=' && s[i] != u'>' && s[i] != u'<'
               && !(s[i] == u'/' && i + 1 < s.size() && s[i + 1] == u'>'))
            ++i;
        if (i == attrStart) return false;
        const QStringView attrName = s.mid(attrStart, i - attrStart);
        QStringView value;
        while (i < s.size() && isSpace(s[i])) ++i;
        if (i < s.size() && s[i] == u'=') {
            ++i;
            while (i < s.size() && isSpace(s[i])) ++i;
            if (i >= s.size()) return false;
            if (s[i] == u'"' || s[i] == u'\'') {
                const QChar quote = s[i];
                const qsizetype close = s.indexOf(quote, i + 1);
                if (close < 0) return false;
                value = s.mid(i + 1, close - i - 1);
                i = close + 1;
            } else {
                const qsizetype valueStart = i;
                while (i < s.size() && !isSpace(s[i]) && s[i] != u'>' && s[i] != u'<') ++i;
                value = s.mid(valueStart, i - valueStart);
            }
        }
        tag.attributes.push_back({attrName, value});
    }
}

// "#RRGGBB" or "#RGB".
std::optional<std::uint32_t> parseColor(QStringView text)
{
    const QStringView t = text.trimmed();
    if (!t.startsWith(u'#')) return std::nullopt;
    const QStringView hex = t.mid(1);
    if (hex.size() != 3 && hex.size() != 6) return std::nullopt;
    std::uint32_t v = 0;
    for (QChar c : hex) {
        const int d = hexValue(c);
        if (d < 0) return std::nullopt;
        v = v * 16 + std::uint32_t(d);
        if (hex.size() == 3) v = v * 16 + std::uint32_t(d);
    }
    return v;
}

constexpr int MIN_SIZE = 1;
constexpr int MAX_SIZE = 500;

// The size a font tag's "size" sets over `current`: absolute ("14") or
// relative ("+2", "-2"); none when unreadable or outside the sizes a text can
// have. Relative sizes are summed in 64 bits, so no value overflows.
std::optional<int> fontSize(QStringView text, int current)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty()) return std::nullopt;
    bool ok = false;
    const int n = t.toInt(&ok); // "+2" and "-2" read as signed numbers
    if (!ok) return std::nullopt;
    const bool relative = t.startsWith(u'+') || t.startsWith(u'-');
    const long long size = relative ? static_cast<long long>(current) + n : n;
    if (size < MIN_SIZE || size > MAX_SIZE) return std::nullopt;
    return static_cast<int>(size);
}

// Longer face lists are no font list; every span would carry a copy.
constexpr qsizetype MAX_FACE_LENGTH = 256;

std::optional<TextAlign> parseAlign(QStringView text)
{
    const QString t = text.trimmed().toString().toLower();
    if (t == QLatin1String("left")) return TextAlign::Left;
    if (t == QLatin1String("center")) return TextAlign::Center;
    if (t == QLatin1String("right")) return TextAlign::Right;
    return std::nullopt;
}

// The format of the open formatting elements. Bold, italic and underline
// only switch on, so a count of open elements of each says all; a font tag
// changes what the font tag around it set, so each open font element keeps
// its resulting colour, size and face beside it. A closing tag closes the
// innermost open element of its name, which is the top of that name's
// stack: every opening and closing tag costs the same, however deep the
// nesting or however many elements are left open.
class FormatStack {
public:
    enum Style { Bold, Italic, Underline };

    explicit FormatStack(const TextFormat& base) : _base(base), _current(base)
    {
        _fonts.push_back({base.color, base.size, nullptr});
    }

    void open(Style style)
    {
        ++_open[style];
        _dirty = true;
    }

    // A stray closing tag changes nothing.
    void close(Style style)
    {
        if (_open[style] == 0) return;
        --_open[style];
        _dirty = true;
    }

    void openFont(const Tag& tag)
    {
        Font font = _fonts.back();
        QString decoded;
        if (auto c = parseColor(tag.attribute(QLatin1StringView("color"), decoded))) font.color = *c;
        if (auto size = fontSize(tag.attribute(QLatin1StringView("size"), decoded), font.size)) font.size = *size;
        const QStringView face = tag.attribute(QLatin1StringView("face"), decoded).trimmed();
        if (!face.isEmpty() && face.size() <= MAX_FACE_LENGTH)
            font.face = std::make_shared<const std::string>(face.toString().toStdString());
        _fonts.push_back(std::move(font));
        _dirty = true;
    }

    void closeFont()
    {
        if (_fonts.size() == 1) return;
        _fonts.pop_back();
        _dirty = true;
    }

    const TextFormat& current()
    {
        if (!_dirty) return _current;
        _dirty = false;
        _current.bold = _base.bold || _open[Bold] > 0;
        _current.italic = _base.italic || _open[Italic] > 0;
        _current.underline = _base.underline || _open[Underline] > 0;
        const Font& font = _fonts.back();
        _current.color = font.color;
        _current.size = font.size;
        if (font.face != _face) {
            _face = font.face;
            _current.font = _face ? *_face : _base.font;
        }
        return _current;
    }

private:
    struct Font {
        std::uint32_t color;
        int size;
        std::shared_ptr<const std::string> face; // null: the base format's
    };

    const TextFormat& _base;
    TextFormat _current;
    std::shared_ptr<const std::string> _face;
    std::size_t _open[3] = {0, 0, 0};
    std::vector<Font> _fonts;
    bool _dirty = false;
};

} // namespace

FormattedText plainText(std::string_view utf8, const TextFormat& format)
{
    Builder b(format);
    appendLines(b, fromUtf8(utf8), format);
    return b.take();
}

FormattedText parseHtmlText(std::string_view utf8, const TextFormat& base)
{
    const QString source = fromUtf8(utf8);
    const QStringView s = source;
    Builder b(base);
    FormatStack formats(base);
    std::vector<TextAlign> paragraphAligns; // open <p> elements
    QString text;
    Tag tag;

    auto flush = [&] {
        if (text.isEmpty()) return;
        appendLines(b, text, formats.current());
        text.resize(0);
    };

    qsizetype i = 0;
    while (i < s.size()) {
        qsizetype run = i;
        while (run < s.size() && s[run] != u'&' && s[run] != u'<') ++run;
        if (run > i) {
            text += s.mid(i, run - i);
            i = run;
            continue;
        }
        const QChar c = s[i];
        if (c == u'&') {
            qsizetype end = 0;
            if (readEntity(s, i, end, text)) {
                i = end;
            } else {
                text += c;
                ++i;
            }
            continue;
        }
        if (s.mid(i).startsWith(u"<!--")) {
            const qsizetype close = s.indexOf(u"-->", i + 4);
            flush();
            i = close < 0 ? s.size() : close + 3;
            continue;
        }
        qsizetype end = 0;
        if (!readTag(s, i, end, tag)) {
            text += c;
            ++i;
            continue;
        }
        flush();
        i = end;
        const TagKind kind = kindOf(tag.name);
        switch (kind) {
        case TagKind::Break:
            if (!tag.closing) b.hardBreak();
            break;
        case TagKind::Paragraph:
            b.softBreak();
            if (!tag.closing) {
                QString decoded;
                const TextAlign align = parseAlign(tag.attribute(QLatin1StringView("align"), decoded))
                                            .value_or(paragraphAligns.empty() ? base.align : paragraphAligns.back());
                if (!tag.selfClosing) paragraphAligns.push_back(align);
                b.setAlign(align);
            } else if (!paragraphAligns.empty()) {
                paragraphAligns.pop_back();
                b.setAlign(paragraphAligns.empty() ? base.align : paragraphAligns.back());
            }
            break;
        case TagKind::Font:
            if (tag.closing) formats.closeFont();
            else if (!tag.selfClosing) formats.openFont(tag);
            break;
        case TagKind::Bold:
        case TagKind::Italic:
        case TagKind::Underline: {
            const auto style = kind == TagKind::Bold     ? FormatStack::Bold
                             : kind == TagKind::Italic ? FormatStack::Italic
                                                       : FormatStack::Underline;
            if (tag.closing) formats.close(style);
            else if (!tag.selfClosing) formats.open(style);
            break;
        }
        case TagKind::Other: // dropped; its content stays as text
            break;
        }
    }
    flush();
    return b.take();
}

QString toPlainString(const FormattedText& text)
{
    QString out;
    for (std::size_t p = 0; p < text.size(); ++p) {
        if (p) out += u'\n';
        for (const auto& span : text[p].spans) out += span.text;
    }
    return out;
}

} // namespace platform::display
