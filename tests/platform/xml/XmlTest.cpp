/*
 * Feeds short texts to Document::parse() and checks the tree that comes out or the error that
 * refuses it. A good document hands out Element handles for names, attributes, text and children;
 * a refused one has a null root and a ParseError with byte offset, line, column and description.
 * Most tests are tables run through one loop, with each row a text and what it must give. The rest
 * cover the life of the tree: release, move, null elements and very deep nesting.
 */
#include "platform/xml/Xml.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform::xml;

namespace {

// Joins the names with commas, so that one comparison checks number, order and names of the
// elements together.
std::string names(const std::vector<Element>& list)
{
    std::string out;
    for (const auto& e : list) {
        if (!out.empty()) out += ",";
        out += e.name();
    }
    return out;
}

} // namespace

TEST(XmlDocument, ChildElementsInDocumentOrderWithoutCommentsOrInstructions)
{
    auto doc = Document::parse(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!-- head -->\n"
        "<root><b/><!-- skip --><a/><?pi data?><b x=\"2\"/>text<c/></root>\n"
        "<?tail?>");
    // The message after << is evaluated only when the assertion fails, so error() is not
    // dereferenced for a good document.
    ASSERT_TRUE(doc.ok()) << doc.error()->toString();
    EXPECT_FALSE(doc.error());
    Element root = doc.root();
    EXPECT_EQ(root.name(), "root");
    EXPECT_EQ(names(root.children()), "b,a,b,c");
    // The filter keeps document order, and elements of the same name need not be neighbours: these
    // two have an "a" between them.
    auto bs = root.children("b");
    ASSERT_EQ(bs.size(), 2u);
    EXPECT_FALSE(bs[0].hasAttribute("x"));
    EXPECT_EQ(bs[1].attribute("x"), "2");
    EXPECT_EQ(root.firstChild("b").children().size(), 0u);
    // A missing child is a null element, not a failure, so callers must ask isNull() when the
    // difference matters.
    EXPECT_TRUE(root.firstChild("missing").isNull());
    EXPECT_TRUE(root.children("missing").empty());
}

TEST(XmlDocument, AttributesExactlyAsWritten)
{
    auto doc = Document::parse(R"(<e a=" Mixed Case " b="" c="&lt;&amp;&#x41;&quot;" d='single'/>)");
    ASSERT_TRUE(doc.ok());
    Element e = doc.root();
    EXPECT_EQ(e.attribute("a"), " Mixed Case ");
    // An empty attribute is present with the value "", while a missing one gives no value at all.
    // The check must come before the dereference below.
    ASSERT_TRUE(e.attribute("b"));
    EXPECT_EQ(*e.attribute("b"), "");
    EXPECT_EQ(e.attribute("c"), "<&A\"");
    EXPECT_EQ(e.attribute("d"), "single");
    // Names are case-sensitive: "a" exists, "A" does not.
    EXPECT_FALSE(e.attribute("A"));
    EXPECT_FALSE(e.attribute("missing"));
    auto all = e.attributes();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].name, "a");
    EXPECT_EQ(all[3].name, "d");
}

TEST(XmlDocument, TextAndCdataJoinedWithoutChildText)
{
    struct Case {
        const char* xml;
        const char* text;
    };
    // Text is gathered from the element's own text and CDATA pieces only. Comments vanish without
    // leaving a gap, a child's text is left out, blanks are kept as they are, and CR LF becomes a
    // single line feed.
    const Case cases[] = {
        {"<t>plain</t>", "plain"},
        {"<t>  spaced  </t>", "  spaced  "},
        {"<t><![CDATA[<b>bold</b> & co]]></t>", "<b>bold</b> & co"},
        {"<t>a<![CDATA[b]]>c</t>", "abc"},
        {"<t><![CDATA[a]]> <![CDATA[b]]></t>", "a b"},
        {"<t>&lt;br/&gt;x &amp; y</t>", "<br/>x & y"},
        {"<t>one<!-- c -->two</t>", "onetwo"},
        {"<t>before<child>inner</child>after</t>", "beforeafter"},
        {"<t/>", ""},
        {"<t>Stra\xC3\x9F" "e</t>", "Stra\xC3\x9F" "e"},
        {"<t>line\r\nbreak</t>", "line\nbreak"},
    };
    for (const auto& c : cases) {
        auto doc = Document::parse(c.xml);
        ASSERT_TRUE(doc.ok()) << c.xml;
        EXPECT_EQ(doc.root().text(), c.text) << c.xml;
    }
}

TEST(XmlDocument, MalformedTextGivesAnErrorWithPlace)
{
    // Where the parser itself stops is its business; the place must lie on
    // the line it names. The checks of our own point at the offending node.
    constexpr std::size_t ANY = std::size_t(-1);
    struct Case {
        std::string xml;
        std::size_t offset;
        int line;
    };
    const Case cases[] = {
        {"<a>\n  <b></a>", ANY, 2},
        {"<a x=1/>", ANY, 1},
        {"<a>", ANY, 1},
        {"\xEF\xBB\xBF<a>\n<b></a>", ANY, 2},
        {"", 0, 1},
        {"   \n ", 5, 2},
        {"<!-- only a comment -->", 23, 1},
        {"<a/>\n<b/>", 5, 2},
        {"<a/>trailing", 4, 1},
        {"<a/><![CDATA[x]]>", ANY, 1},
        {"lead<a/>", 0, 1},
        {"<a>\xC3</a>", 0, 1},
    };
    for (const auto& c : cases) {
        auto doc = Document::parse(c.xml);
        EXPECT_FALSE(doc.ok()) << c.xml;
        // A refused text gives no partial tree, even when its beginning was good.
        EXPECT_TRUE(doc.root().isNull()) << c.xml;
        ASSERT_TRUE(doc.error()) << c.xml;
        const ParseError& e = *doc.error();
        EXPECT_FALSE(e.description.empty()) << c.xml;
        // The offset may equal the size: text that runs out is faulted just past its last byte, as
        // with the 23 bytes of the lone comment.
        EXPECT_LE(e.offset, c.xml.size()) << c.xml;
        if (c.offset != ANY) {
            EXPECT_EQ(e.offset, c.offset) << c.xml << ": " << e.toString();
        }
        EXPECT_EQ(e.line, c.line) << c.xml << ": " << e.toString();
        std::size_t column = 1;
        // Works out the column from the offset: it goes up by one for each byte and returns to 1
        // after a line feed. For "<a/>\n<b/>" and offset 5 it climbs to 5, then the line feed sets
        // it to 1. This checks the rows marked ANY as well.
        for (std::size_t i = 0; i < e.offset; ++i) column = c.xml[i] == '\n' ? 1 : column + 1;
        EXPECT_EQ(std::size_t(e.column), column) << c.xml << ": " << e.toString();
    }
}

TEST(XmlDocument, ByteOrderMarkAndBlankSurroundingsAreAccepted)
{
    auto doc = Document::parse("\xEF\xBB\xBF\n  <root>x</root>\n\n");
    ASSERT_TRUE(doc.ok()) << doc.error()->toString();
    EXPECT_EQ(doc.root().name(), "root");
    EXPECT_EQ(doc.root().text(), "x");
}

// A released document is in a third state: not ok, yet without an error. So a false ok() alone
// does not allow error() to be dereferenced.
TEST(XmlDocument, ReleaseFreesTheTreeAtOnce)
{
    auto doc = Document::parse("<root><a/></root>");
    ASSERT_TRUE(doc.ok());
    doc.release();
    EXPECT_FALSE(doc.ok());
    EXPECT_TRUE(doc.root().isNull());
    EXPECT_FALSE(doc.error());
}

// Lookups on a null element answer with empty results, so calls such as
// firstChild("x").attribute("a") can be chained without a check at each step.
TEST(XmlDocument, NullElementAnswersEmpty)
{
    Element none;
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(none.name(), "");
    EXPECT_FALSE(none.attribute("a"));
    EXPECT_TRUE(none.attributes().empty());
    EXPECT_EQ(none.text(), "");
    EXPECT_TRUE(none.children().empty());
    EXPECT_TRUE(none.firstChild("x").isNull());
}

// An Element taken before the move must still point into the tree, so a move has to hand the tree
// over without relocating its nodes.
TEST(XmlDocument, MovedDocumentKeepsItsElementsValid)
{
    auto doc = Document::parse("<root><a k=\"v\"/></root>");
    Element a = doc.root().firstChild("a");
    Document moved = std::move(doc);
    EXPECT_EQ(a.attribute("k"), "v");
    EXPECT_EQ(moved.root().name(), "root");
}

// Each row pins down the offset as well as the refusal. The offset names the start of the
// offending piece: the "&" of a reference, the opening quote of a bad value, the second of two
// equal attribute names. Where something is still open at the end of the text, as in "<a><b>", it
// can be the end itself.
TEST(XmlDocument, TextThatIsNotWellFormedIsRefusedWhereItBreaks)
{
    using namespace std::string_literals;
    struct Case {
        // Rows with a NUL need the s suffix. Without it the string would end at the NUL, and
        // "<root/>" alone would parse well and hide what the row tests.
        std::string xml;
        std::size_t offset;
        const char* says; // a word of the description
    };
    // Numeric limits are tried in hex and in decimal: 55296 is U+D800 and 1114112 is 0x110000.
    // Document types are refused outright, so no entity can be declared and only the five
    // predefined names resolve. In the declaration, version must come first and encoding before
    // standalone.
    const Case cases[] = {
        // References: every "&" must start one the document can resolve.
        {"<a>x & y</a>", 5, "starts no reference"},
        {"<a>&amp</a>", 3, "starts no reference"},
        {"<a>&foo;</a>", 3, "Undeclared entity"},
        {"<a x='&nbsp;'/>", 6, "Undeclared entity"},
        {"<a>&#x41</a>", 3, "Malformed character reference"},
        {"<a>&#;</a>", 3, "Malformed character reference"},
        {"<a>&#X41;</a>", 3, "Malformed character reference"},
        {"<a>&#x4G;</a>", 3, "Malformed character reference"},
        {"<a>&#0;x</a>", 3, "NUL"},
        {"<a>&#x0000;x</a>", 3, "NUL"},
        {"<a x='&#0;'/>", 6, "NUL"},
        {"<a>&#xD800;</a>", 3, "U+D800"},
        {"<a>&#xDFFF;</a>", 3, "U+DFFF"},
        {"<a x='&#55296;'/>", 6, "U+D800"},
        {"<a>&#x110000;</a>", 3, "beyond U+10FFFF"},
        {"<a>&#1114112;</a>", 3, "beyond U+10FFFF"},
        {"<a>&#x100000041;</a>", 3, "beyond U+10FFFF"}, // would wrap round to "A"
        {"<a>&#x1;</a>", 3, "U+0001"},
        {"<a>&#xFFFE;</a>", 3, "U+FFFE"},
        // Characters XML cannot carry, and a NUL that must not end the text.
        {"<root/>\0<evil/>junk"s, 7, "NUL"},
        {"<a>x\0y</a>"s, 4, "NUL"},
        {"\0<a/>"s, 0, "NUL"},
        {"<a x='\0'/>"s, 6, "NUL"},
        {"<a>\x01</a>", 3, "U+0001"},
        {"<a>\x1B[0m</a>", 3, "U+001B"},
        {"<a>\xEF\xBF\xBF</a>", 3, "U+FFFF"},
        // Tags and attributes.
        {"<a x='<'/>", 6, "'<' in an attribute value"},
        {"<a x=\"1\" x=\"2\"/>", 9, "written twice"},
        {"<a x='1'y='2'/>", 8, "Expected a space"},
        {"<a x='1>", 5, "not closed"},
        {"<a x></a>", 4, "Expected '='"},
        {"<a><b></a></b>", 6, "does not match <b>"},
        {"<a></b>", 3, "does not match <a>"},
        {"<a></a x>", 7, "Expected '>'"},
        {"</a>", 0, "without a start tag"},
        {"<a/></a>", 4, "without a start tag"},
        {"<a><b>", 6, "<b> is not closed"},
        {"<a", 2, "not closed"},
        {"<1/>", 1, "element name"},
        {"<a 1='x'/>", 3, "attribute name"},
        {"<a\xC3\x97/>", 2, "Expected a space"}, // U+00D7 is no name character
        {"<\xCC\x80/>", 1, "element name"},      // a combining mark cannot start a name
        // Comments, CDATA, processing instructions, other markup.
        {"<a><!-- x -- y --></a>", 10, "'--' inside a comment"},
        {"<a><!-- x ---></a>", 10, "'--' inside a comment"},
        {"<a><!-- x</a>", 3, "Comment is not closed"},
        {"<a>]]></a>", 3, "']]>' in text"},
        {"<a><![CDATA[x</a>", 3, "CDATA section is not closed"},
        {"<a><?pi?x?></a>", 7, "Expected a space"},
        {"<a><?pi x</a>", 3, "not closed"},
        {"<a><!ELEMENT a ANY></a>", 3, "Unknown markup"},
        {"<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", 0, "Document type"},
        {"<!DOCTYPE a><a/>", 0, "Document type"},
        // The declaration: first, complete, version 1.x, UTF-8 only.
        {" <?xml version='1.0'?><a/>", 1, "only at the very start"},
        {"<a/><?xml version='1.0'?>", 4, "only at the very start"},
        {"<a><?XML x?></a>", 3, "only at the very start"},
        {"<?xml?><a/>", 5, "version"},
        {"<?xml encoding='UTF-8' version='1.0'?><a/>", 6, "version"},
        {"<?xml version='2.0'?><a/>", 14, "version 2.0"},
        {"<?xml version='1.'?><a/>", 14, "version 1."},
        {"<?xml version='1.0' encoding='ISO-8859-1'?><a/>", 29, "Encoding ISO-8859-1"},
        {"<?xml version='1.0' encoding='UTF-16'?><a/>", 29, "Encoding UTF-16"},
        {"<?xml version='1.0'encoding='UTF-8'?><a/>", 19, "Malformed XML declaration"},
        {"<?xml version='1.0' standalone='maybe'?><a/>", 31, "yes or no"},
        {"<?xml version='1.0' standalone='yes' encoding='UTF-8'?><a/>", 37, "Malformed XML declaration"},
        {"<?xml version='1.0'", 19, "Malformed XML declaration"},
    };
    for (const auto& c : cases) {
        // PrintToString() makes NUL and control characters visible in the failure output.
        SCOPED_TRACE(testing::PrintToString(c.xml));
        auto doc = Document::parse(c.xml);
        EXPECT_FALSE(doc.ok());
        EXPECT_TRUE(doc.root().isNull());
        ASSERT_TRUE(doc.error());
        EXPECT_EQ(doc.error()->offset, c.offset) << doc.error()->toString();
        // Only a fragment is compared, so the wording around it may change, but these fragments
        // must stay in the descriptions.
        EXPECT_NE(doc.error()->description.find(c.says), std::string::npos) << doc.error()->toString();
    }
}

// The counterpart of the refusals above, with texts close to the forbidden ones that must still
// pass, such as "]] ]>" beside "]]>" or a target that merely begins with "xml".
TEST(XmlDocument, WellFormedVariantsKeepParsing)
{
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string xml;
        const char* text; // of the document element
        const char* x;    // its attribute "x", when it has one
    };
    // In the first row the first section ends at its last "]]>" and gives "<&>]]", and the second
    // adds ">". Literal line ends become line feeds in text and spaces in attributes, CR LF
    // counting as one, but a carriage return or tab written as a reference is kept.
    const Case cases[] = {
        {"CDATA", "<a><![CDATA[<&>]]]]><![CDATA[>]]></a>", "<&>]]>", nullptr},
        {"CDATA line ends", "<a><![CDATA[1\r\n2\r3]]></a>", "1\n2\n3", nullptr},
        {"character references",
         "<a x='&#65;&#x42;'>&#65;&#x42;&#x4a;&#x4A;&#x000041;&#xE9;&#x10FFFF;</a>",
         "ABJJA\xC3\xA9\xF4\x8F\xBF\xBF",
         "AB"},
        {"carriage return and tab by reference", "<a x='1&#xD;&#x9;2'>1&#xD;&#x9;2</a>", "1\r\t2", "1\r\t2"},
        {"white space in attributes as spaces", "<a x='1\t2\r\n3\n4'/>", "", "1 2 3 4"},
        {"five predefined entities", "<a x='&lt;&gt;&amp;&apos;&quot;'>&lt;&gt;&amp;&apos;&quot;</a>", "<>&'\"", "<>&'\""},
        {"markup characters that need no escape", "<a x='>\"'>> ]] ]></a>", "> ]] ]>", ">\""},
        {"comments", "<!-- head - ->\n--><a><!----><!-- - x -->t</a><!-- tail -->", "t", nullptr},
        {"processing instructions", "<?pi data?><a><?t?><?xml-stylesheet href='s'?>t</a><?z ?>", "t", nullptr},
        {"declaration", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<a>t</a>", "t", nullptr},
        {"declaration, all of it",
         "<?xml version = '1.0' encoding = 'utf-8' standalone = 'no' ?>\r\n<a>t</a>",
         "t",
         nullptr},
        {"declaration of a minor version", "<?xml version='1.1'?><a>t</a>", "t", nullptr},
        {"byte-order mark and declaration", "\xEF\xBB\xBF<?xml version='1.0'?><a>t</a>", "t", nullptr},
        {"names beyond ASCII", "<\xC3\xA9l\xC3\xA9ment x='1' \xE5\x90\x8D='2'>t</\xC3\xA9l\xC3\xA9ment>", "t", "1"},
        {"prefixed names", "<p:a xmlns:p='urn:p' x='1'>t</p:a>", "t", "1"},
        {"end tag with a blank", "<a x='1'>t</a\n>", "t", "1"},
        {"characters XML allows", "<a>\x7F\xC2\x80\xEF\xBF\xBD\xF0\x9F\x98\x80\t</a>", "\x7F\xC2\x80\xEF\xBF\xBD\xF0\x9F\x98\x80\t", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = Document::parse(c.xml);
        ASSERT_TRUE(doc.ok()) << doc.error()->toString();
        EXPECT_EQ(doc.root().text(), c.text);
        // A null x means the row makes no claim about the attribute, not that it must be missing.
        if (c.x) {
            EXPECT_EQ(doc.root().attribute("x"), c.x);
        }
    }
}

// With 50000 levels, code that calls itself once per level could run out of stack while parsing,
// reading or freeing the tree, and a fixed depth limit would refuse the text.
TEST(XmlDocument, DeepNestingNeitherOverflowsNorEndsEarly)
{
    constexpr int depth = 50000;
    std::string xml;
    for (int i = 0; i < depth; ++i) xml += "<e>";
    xml += "x";
    for (int i = 0; i < depth; ++i) xml += "</e>";
    auto doc = Document::parse(xml);
    ASSERT_TRUE(doc.ok()) << doc.error()->toString();
    // Cuts the last "</e>", leaving only the outermost element open. The 350001 bytes become
    // 349997, and the error must lie there, at the very end, which shows that the parser went
    // through the whole text.
    xml.resize(xml.size() - 4);
    auto unclosed = Document::parse(xml);
    ASSERT_FALSE(unclosed.ok());
    EXPECT_EQ(unclosed.error()->offset, xml.size());
}
