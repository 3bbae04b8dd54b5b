#include "platform/xml/Xml.h"

#include <gtest/gtest.h>

#include <string>

using namespace platform::xml;

namespace {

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
    ASSERT_TRUE(doc.ok()) << doc.error()->toString();
    EXPECT_FALSE(doc.error());
    Element root = doc.root();
    EXPECT_EQ(root.name(), "root");
    EXPECT_EQ(names(root.children()), "b,a,b,c");
    auto bs = root.children("b");
    ASSERT_EQ(bs.size(), 2u);
    EXPECT_FALSE(bs[0].hasAttribute("x"));
    EXPECT_EQ(bs[1].attribute("x"), "2");
    EXPECT_EQ(root.firstChild("b").children().size(), 0u);
    EXPECT_TRUE(root.firstChild("missing").isNull());
    EXPECT_TRUE(root.children("missing").empty());
}

TEST(XmlDocument, AttributesExactlyAsWritten)
{
    auto doc = Document::parse(R"(<e a=" Mixed Case " b="" c="&lt;&amp;&#x41;&quot;" d='single'/>)");
    ASSERT_TRUE(doc.ok());
    Element e = doc.root();
    EXPECT_EQ(e.attribute("a"), " Mixed Case ");
    ASSERT_TRUE(e.attribute("b"));
    EXPECT_EQ(*e.attribute("b"), "");
    EXPECT_EQ(e.attribute("c"), "<&A\"");
    EXPECT_EQ(e.attribute("d"), "single");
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
        EXPECT_TRUE(doc.root().isNull()) << c.xml;
        ASSERT_TRUE(doc.error()) << c.xml;
        const ParseError& e = *doc.error();
        EXPECT_FALSE(e.description.empty()) << c.xml;
        EXPECT_LE(e.offset, c.xml.size()) << c.xml;
        if (c.offset != ANY) {
            EXPECT_EQ(e.offset, c.offset) << c.xml << ": " << e.toString();
        }
        EXPECT_EQ(e.line, c.line) << c.xml << ": " << e.toString();
        std::size_t column = 1;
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

TEST(XmlDocument, ReleaseFreesTheTreeAtOnce)
{
    auto doc = Document::parse("<root><a/></root>");
    ASSERT_TRUE(doc.ok());
    doc.release();
    EXPECT_FALSE(doc.ok());
    EXPECT_TRUE(doc.root().isNull());
    EXPECT_FALSE(doc.error());
}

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

TEST(XmlDocument, MovedDocumentKeepsItsElementsValid)
{
    auto doc = Document::parse("<root><a k=\"v\"/></root>");
    Element a = doc.root().firstChild("a");
    Document moved = std::move(doc);
    EXPECT_EQ(a.attribute("k"), "v");
    EXPECT_EQ(moved.root().name(), "root");
}
