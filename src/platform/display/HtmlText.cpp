#include "platform/display/HtmlText.h"

#include <QHash>
#include <QTextDocumentFragment>

#include <algorithm>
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

// Decodes a named character reference through Qt's entity table. Only a bare
// reference is ever given to it, so no markup reaches the HTML reader.
std::optional<QString> namedEntity(const QString& name)
{
    static QHash<QString, QString> cache;
    auto it = cache.find(name);
    if (it == cache.end()) {
        const QString ref = u'&' + name + u';';
        QString decoded = QTextDocumentFragment::fromHtml(ref).toRawText();
        if (decoded == ref || decoded.isEmpty()) decoded.clear();
        it = cache.insert(name, decoded);
    }
    if (it->isEmpty()) return std::nullopt;
    return *it;
}

// Reads a character reference at `pos` (which holds '&'); on success sets
// `end` past the ';'.
std::optional<QString> readEntity(const QString& s, qsizetype pos, qsizetype& end)
{
    qsizetype i = pos + 1;
    if (i < s.size() && s[i] == u'#') {
        ++i;
        int base = 10;
        if (i < s.size() && (s[i] == u'x' || s[i] == u'X')) {
            base = 16;
            ++i;
        }
        const qsizetype digits = i;
        while (i < s.size() && i - digits < 8 && (base == 16 ? isAsciiAlnum(s[i]) : s[i].isDigit())) ++i;
        if (i == digits || i >= s.size() || s[i] != u';') return std::nullopt;
        bool ok = false;
        const uint code = s.mid(digits, i - digits).toUInt(&ok, base);
        // No NUL, no surrogate halves, nothing beyond Unicode.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
        end = i + 1;
        const char32_t c32 = char32_t(code);
        return QString::fromUcs4(&c32, 1);
    }
    const qsizetype start = i;
    while (i < s.size() && i - start < 32 && isAsciiAlnum(s[i])) ++i;
    if (i == start || !isAsciiLetter(s[start]) || i >= s.size() || s[i] != u';') return std::nullopt;
    auto decoded = namedEntity(s.mid(start, i - start));
    if (!decoded) return std::nullopt;
    end = i + 1;
    return decoded;
}

QString decodeEntities(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'&') {
            qsizetype end = 0;
            if (auto decoded = readEntity(s, i, end)) {
                out += *decoded;
                i = end - 1;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

struct Tag {
    QString name; // lower case
    bool closing = false;
    bool selfClosing = false;
    std::vector<std::pair<QString, QString>> attributes; // names lower case, values decoded

    QString attribute(const char* n) const
    {
        for (const auto& [k, v] : attributes)
            if (k == QLatin1String(n)) return v;
        return {};
    }
};

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Reads a tag at `pos` (which holds '<'); on success sets `end` past the '>'.
std::optional<Tag> readTag(const QString& s, qsizetype pos, qsizetype& end)
{
    Tag tag;
    qsizetype i = pos + 1;
    if (i < s.size() && s[i] == u'/') {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    if (i >= s.size() || !isAsciiLetter(s[i])) return std::nullopt;
    while (i < s.size() && (isAsciiAlnum(s[i]) || s[i] == u'-' || s[i] == u':')) ++i;
    tag.name = s.mid(nameStart, i - nameStart).toLower();
    while (true) {
        while (i < s.size() && isSpace(s[i])) ++i;
        if (i >= s.size()) return std::nullopt;
        if (s[i] == u'>') {
            end = i + 1;
            return tag;
        }
        if (s[i] == u'/' && i + 1 < s.size() && s[i + 1] == u'>') {
            tag.selfClosing = true;
            end = i + 2;
            return tag;
        }
        if (s[i] == u'<') return std::nullopt; // "<a <b>": the first '<' is text
        const qsizetype attrStart = i;
        while (i < s.size() && !isSpace(s[i]) && s[i] != u'=' && s[i] != u'>' && s[i] != u'<'
               && !(s[i] == u'/' && i + 1 < s.size() && s[i + 1] == u'>'))
            ++i;
        if (i == attrStart) return std::nullopt;
        QString attrName = s.mid(attrStart, i - attrStart).toLower();
        QString value;
        while (i < s.size() && isSpace(s[i])) ++i;
        if (i < s.size() && s[i] == u'=') {
            ++i;
            while (i < s.size() && isSpace(s[i])) ++i;
            if (i >= s.size()) return std::nullopt;
            if (s[i] == u'"' || s[i] == u'\'') {
                const QChar quote = s[i];
                const qsizetype close = s.indexOf(quote, i + 1);
                if (close < 0) return std::nullopt;
                value = s.mid(i + 1, close - i - 1);
                i = close + 1;
            } else {
                const qsizetype valueStart = i;
                while (i < s.size() && !isSpace(s[i]) && s[i] != u'>' && s[i] != u'<') ++i;
                value = s.mid(valueStart, i - valueStart);
            }
        }
        tag.attributes.emplace_back(std::move(attrName), decodeEntities(value));
    }
}

std::optional<std::uint32_t> parseColor(const QString& text)
{
    const QString t = text.trimmed();
    if (!t.startsWith(u'#')) return std::nullopt;
    QString hex = t.mid(1);
    if (hex.size() == 3) {
        const QString short3 = hex;
        hex.clear();
        for (QChar c : short3) hex += QString(2, c);
    }
    if (hex.size() != 6) return std::nullopt;
    bool ok = false;
    const uint v = hex.toUInt(&ok, 16);
    if (!ok) return std::nullopt;
    return v;
}

void applySize(TextFormat& f, const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return;
    bool ok = false;
    const int n = t.toInt(&ok); // "+2" and "-2" read as signed numbers
    if (!ok) return;
    const int size = (t.startsWith(u'+') || t.startsWith(u'-')) ? f.size + n : n;
    if (size >= 1 && size <= 500) f.size = size;
}

std::optional<TextAlign> parseAlign(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("left")) return TextAlign::Left;
    if (t == QLatin1String("center")) return TextAlign::Center;
    if (t == QLatin1String("right")) return TextAlign::Right;
    return std::nullopt;
}

// An open formatting element and what it changes.
struct OpenElement {
    Tag tag;

    void apply(TextFormat& f) const
    {
        if (tag.name == QLatin1String("b")) {
            f.bold = true;
        } else if (tag.name == QLatin1String("i")) {
            f.italic = true;
        } else if (tag.name == QLatin1String("u")) {
            f.underline = true;
        } else if (tag.name == QLatin1String("font")) {
            if (auto c = parseColor(tag.attribute("color"))) f.color = *c;
            applySize(f, tag.attribute("size"));
            const QString face = tag.attribute("face").trimmed();
            if (!face.isEmpty()) f.font = face.toStdString();
        }
    }
};

bool isFormattingTag(const QString& name)
{
    return name == QLatin1String("b") || name == QLatin1String("i") || name == QLatin1String("u")
        || name == QLatin1String("font");
}

} // namespace

FormattedText plainText(std::string_view utf8, const TextFormat& format)
{
    Builder b(format);
    appendLines(b, fromUtf8(utf8), format);
    return b.take();
}

FormattedText parseHtmlText(std::string_view utf8, const TextFormat& base)
{
    const QString s = fromUtf8(utf8);
    Builder b(base);
    std::vector<OpenElement> open;
    TextFormat current = base;
    std::vector<TextAlign> paragraphAligns; // open <p> elements
    QString text;

    auto flush = [&] {
        appendLines(b, text, current);
        text.clear();
    };
    auto recompute = [&] {
        current = base;
        for (const auto& e : open) e.apply(current);
    };

    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c == u'&') {
            qsizetype end = 0;
            if (auto decoded = readEntity(s, i, end)) {
                text += *decoded;
                i = end - 1;
                continue;
            }
            text += c;
            continue;
        }
        if (c != u'<') {
            text += c;
            continue;
        }
        if (s.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype close = s.indexOf(QLatin1String("-->"), i + 4);
            flush();
            i = close < 0 ? s.size() : close + 2;
            continue;
        }
        qsizetype end = 0;
        auto tag = readTag(s, i, end);
        if (!tag) {
            text += c;
            continue;
        }
        flush();
        i = end - 1;
        const QString& name = tag->name;
        if (name == QLatin1String("br")) {
            if (!tag->closing) b.hardBreak();
        } else if (name == QLatin1String("p")) {
            b.softBreak();
            if (!tag->closing) {
                const TextAlign align = parseAlign(tag->attribute("align")).value_or(
                    paragraphAligns.empty() ? base.align : paragraphAligns.back());
                if (!tag->selfClosing) paragraphAligns.push_back(align);
                b.setAlign(align);
            } else if (!paragraphAligns.empty()) {
                paragraphAligns.pop_back();
                b.setAlign(paragraphAligns.empty() ? base.align : paragraphAligns.back());
            }
        } else if (isFormattingTag(name)) {
            if (!tag->closing) {
                if (!tag->selfClosing) {
                    open.push_back({std::move(*tag)});
                    recompute();
                }
            } else {
                // Closes the innermost open element of that name; a stray
                // closing tag changes nothing.
                for (auto it = open.rbegin(); it != open.rend(); ++it) {
                    if (it->tag.name == name) {
                        open.erase(std::next(it).base());
                        recompute();
                        break;
                    }
                }
            }
        }
        // Any other tag is dropped; its content stays as text.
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
