/*
 * Checks the XML tree from both ends: what the reader accepts and how it reports a refusal, and
 * what the writer gives back. A read yields the root together with the prolog and epilog around
 * it, and passing all three to write restores an unchanged document byte for byte. One suite
 * compares the reader with Qt's stream reader by turning both results into the same short text.
 * The later tests edit a tree, or build one in code, and then look at the written bytes or read
 * them again.
 */
#include "common/xml/XmlTree.h"
#include "support/TestEnv.h"

#include <QElapsedTimer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

// A start and an end tag take 7 bytes together, so the document is depth * 7 bytes plus the inner
// text: nested(4) is 29 bytes long.
QByteArray nested(int depth, const QByteArray& inner = "x")
{
    QByteArray out;
    out.reserve(depth * 7 + inner.size());
    for (int i = 0; i < depth; ++i) {
        out += "<a>";
    }
    out += inner;
    for (int i = 0; i < depth; ++i) {
        out += "</a>";
    }
    return out;
}

// One document that must be refused, together with the bounds it is read under.
struct RefusedCase {
    const char* name;
    QByteArray xml;
    XmlTree::Limits limits;
    // Only the beginning of the message is compared, so details that follow it may vary.
    QString messageStart;
    // Prints the name alone, which keeps a failing row from dumping a document of a megabyte into
    // the output.
    friend void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }
};

class XmlRefused : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P(XmlRefused, WithTheReadersMessageAndAtOnce)
{
    const RefusedCase& c = GetParam();
    QElapsedTimer clock;
    clock.start();
    const XmlTree::ReadResult r = XmlTree::read(c.xml, c.limits);
    // The clock is looked at after the read has returned, so a slow refusal fails the test but is
    // not cut short.
    EXPECT_LT(clock.elapsed(), testsupport::kPatience);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.startsWith(c.messageStart)) << r.error.toStdString();
}

// Default bounds, for the rows that are refused for their content and not for their size or depth.
const XmlTree::Limits kDefault;

// Each row breaks one rule while staying within the others. The deepest document is 149000 * 7 + 1
// = 1043001 bytes, under its bound of 2097152, so the depth must refuse it. The five-level one has
// 36 bytes of the 1024 allowed. The entity expansion would give just 300 characters, so it is the
// document type declaration that is refused, not the amount of text.
INSTANTIATE_TEST_SUITE_P(
    Documents, XmlRefused,
    ::testing::Values(
        // 149,000 levels in about a megabyte: once 210 s of parsing and a stack overflow.
        RefusedCase{"nestedTooDeep", nested(149000), XmlTree::Limits{64, 2 * 1024 * 1024},
                    u"XMLの入れ子が深すぎます"_s},
        RefusedCase{"oneLevelPastTheBound", nested(5), XmlTree::Limits{4, 1024},
                    u"XMLの入れ子が深すぎます"_s},
        RefusedCase{"tooLarge", "<r>" + QByteArray(2000, 'x') + "</r>", XmlTree::Limits{64, 1000},
                    u"XMLが大きすぎます"_s},
        RefusedCase{"entityExpansion",
                    "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\">"
                    "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]><r>&b;&b;&b;</r>",
                    kDefault, u"XMLに文書型宣言(DTD)があるため"_s},
        RefusedCase{
            "externalEntity",
            "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><r>&e;</r>",
            kDefault, u"XMLに文書型宣言(DTD)があるため"_s},
        RefusedCase{"undeclaredEntity", "<r>&nbsp;</r>", kDefault, u"XML"_s},
        RefusedCase{"unclosed", "<r><pref><name>東京都</name>", kDefault, u"XMLの形式が正しくありません"_s},
        RefusedCase{"notXml", "Service Unavailable", kDefault, u"XMLの形式が正しくありません"_s},
        RefusedCase{"empty", "", kDefault, u"XMLの形式が正しくありません"_s}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XmlTree, AtTheBoundsIsRead)
{
    // Both bounds are inclusive: four levels under a bound of four, and exactly as many bytes as
    // allowed. The text stands in the innermost element, but the root's text gathers it from
    // below.
    const XmlTree::ReadResult r = XmlTree::read(nested(4), XmlTree::Limits{4, nested(4).size()});
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.root->text(), u"x"_s);
}

TEST(XmlTree, TreeIsWalkedInDocumentOrder)
{
    const XmlTree::ReadResult r =
        XmlTree::read("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                      "<results xmlns=\"http://example.com/\"><pref code=\"01\"><name>北海道</name></pref>"
                      "<b><pref><name>&lt;東京&gt;</name></pref></b><name>外</name></results>");
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // The default namespace does not become part of the name.
    EXPECT_EQ(r.root->name(), u"results"_s);
    QStringList names;
    // Finds matches at any depth, in the order they stand in the document, and not only among the
    // direct children.
    for (const XmlTree::Element* e : r.root->descendants(u"name"_s)) {
        names << e->parent()->name() + u'/' + e->text();
    }
    EXPECT_EQ(names, (QStringList{u"pref/北海道"_s, u"pref/<東京>"_s, u"results/外"_s}));
    // Direct children only: the second pref lies inside b and is not counted.
    const auto prefs = r.root->childElements(u"pref"_s);
    ASSERT_EQ(prefs.size(), 1u);
    EXPECT_EQ(prefs[0]->attribute(u"code"_s), u"01"_s);
    EXPECT_EQ(prefs[0]->attribute(u"missing"_s, u"-"_s), u"-"_s);
    // Joins the texts of the whole subtree with references already resolved and nothing put
    // between them.
    EXPECT_EQ(r.root->text(), u"北海道<東京>外"_s);
}

TEST(XmlTree, WrittenDocumentReadsBackTheSame)
{
    XmlTree::Element root(u"Exchange"_s);
    // The new element belongs to the root; the reference is only a way to fill it.
    XmlTree::Element& entry = root.appendElement(u"Log"_s);
    entry.setAttribute(u"Date"_s, u"2009/03/15"_s);
    entry.appendElement(u"Memo"_s).appendText(u"a < b & \"c\"\n二行目"_s);
    // Without a prolog the writer supplies an XML declaration of its own.
    const QByteArray bytes = XmlTree::write(root);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const XmlTree::ReadResult r = XmlTree::read(bytes);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const auto logs = r.root->childElements(u"Log"_s);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]->attribute(u"Date"_s), u"2009/03/15"_s);
    // The ampersand, the less-than sign, the quotes and the line break must all survive being
    // escaped and read again.
    EXPECT_EQ(logs[0]->childElements(u"Memo"_s).at(0)->text(), u"a < b & \"c\"\n二行目"_s);
}

// ---- Writing back what was read ---------------------------------------------------

struct RoundTripCase {
    const char* name;
    // The whole document as bytes. The same struct serves the suite that expects identical output
    // and the one that compares two readers, where a row may also be a document both refuse.
    QByteArray xml;
    friend void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }
};

class XmlRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(XmlRoundTrip, UnchangedDocumentIsWrittenByteForByte)
{
    const XmlTree::ReadResult r = XmlTree::read(GetParam().xml);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // The prolog and epilog carry what stands outside the root, such as a byte order mark, the
    // declaration, comments and the last line end. Leaving them out would lose those bytes.
    EXPECT_EQ(XmlTree::write(*r.root, r.prolog, r.epilog), GetParam().xml);
}

// The rows use spellings that mean the same once parsed: single or double quotes, blanks inside
// tags, a self-closed element or an empty pair, CDATA or references. Parsed names and values alone
// could not tell these apart, so the tree has to keep how each was written.
INSTANTIATE_TEST_SUITE_P(
    Documents, XmlRoundTrip,
    ::testing::Values(
        RoundTripCase{"logLayout",
                      "<?xml version=\"1.0\" encoding= \"UTF-8\" ?>\r\n<EngineOil>\r\t<Version>\r\t\t"
                      "<Major>1</Major>\r\t</Version>\r</EngineOil>\r\n"},
        RoundTripCase{"noDeclaration", "<a><b>x</b></a>"},
        RoundTripCase{"byteOrderMark", "\xEF\xBB\xBF<?xml version='1.0'?><a>\xE6\x97\xA5\xE6\x9C\xAC</a>"},
        RoundTripCase{"commentsAndInstructions",
                      "<!-- before -->\n<?pi data?>\n<a><!-- in --><?x y?>t<!--z--></a>\n<!-- after -->\n"},
        RoundTripCase{"namespacesAndAttributes",
                      "<r xmlns=\"urn:a\" xmlns:p='urn:p'><p:v  p:k = 'a&amp;b' q=\"&#x41;\">1</p:v></r>"},
        RoundTripCase{"referencesAndCdata", "<a>x &amp; y &lt; &#13;&#x65E5;<![CDATA[<raw> & ]]>tail</a>"},
        RoundTripCase{"selfClosingAndLineEnds", "<a>\r\n\t<b/>\r\n\t<c  />\r\n\t<d></d>\n</a>"},
        RoundTripCase{"emoji", "<a t=\"\xF0\x9F\x98\x80\">\xF0\x9F\x98\x80<b>\xE3\x81\x82</b></a>"},
        RoundTripCase{"blanksInTags", "<a ><b></b ><c\t/><d\r\n x='1'\r\n></d></a >"},
        RoundTripCase{"cdataBetweenTexts", "<a>x<![CDATA[y]]>z<![CDATA[]]><b/>]]&gt;</a>"},
        // Line ends of each kind and mixed, in layout and in text, a ">" as
        // it stood and references a write would not make.
        RoundTripCase{"lineEndsAndSpellings",
                      "<a>\r\n\t<b>x\ry\rz</b>\r\t<c>p\r\nq</c>\n\r<d>l\r\nm\rn</d>\r\n\r\n\r\n\r\n\r\n\r\n"
                      "\t\t\t\t\t\t<e>p>q</e>\r<f>&apos;&#x41;&gt;</f>\r\n \r \n\t\r<g/></a>\r"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- What is read ------------------------------------------------------------------

/// The document as Qt's stream reader (namespaces processed) reads it:
/// elements with their attributes (declarations first), texts run together,
/// other markup as "M"; empty when it refuses the document.
QString streamReading(const QByteArray& xml)
{
    // The expected values come from this reader at run time, not from a list written by hand, so
    // they follow the Qt version the tests are built with.
    QXmlStreamReader r(xml);
    r.setEntityExpansionLimit(0);
    QString out;
    QString text;
    // Counts the open elements. At 0 the reader is outside the root, where text and other markup
    // leave no trace in the result.
    int depth = 0;
    // Ends the current run of text. Plain text and CDATA next to each other arrive as separate
    // tokens but count as one run, and an empty run writes nothing. In the markupInText row, pre,
    // the CDATA and post make one T(...), then come M, T(after) and M.
    const auto flush = [&] {
        out += text.isEmpty() ? QString() : u"T("_s + text + u')';
        text.clear();
    };
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            flush();
            ++depth;
            QStringList attributes;
            // Qt reports namespace declarations apart from the attributes, while the tree lists
            // them among its attributes. They are put in front here so that the two lists can be
            // compared.
            for (const auto& n : r.namespaceDeclarations()) {
                attributes << (n.prefix().isEmpty() ? u"xmlns"_s : u"xmlns:"_s + n.prefix().toString()) +
                                  u'=' + n.namespaceUri().toString();
            }
            // The qualified name keeps the prefix as written, which is the form the tree's names
            // have.
            for (const auto& a : r.attributes()) {
                attributes << a.qualifiedName().toString() + u'=' + a.value().toString();
            }
            out += u'<' + r.qualifiedName().toString() + u'[' + attributes.join(u'|') + u']';
            break;
        }
        case QXmlStreamReader::EndElement:
            flush();
            --depth;
            out += u'>';
            break;
        case QXmlStreamReader::Characters:
            text += depth > 0 ? r.text().toString() : QString();
            break;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            if (depth > 0) {
                flush();
                out += u'M';
            }
            break;
        // A document type declaration counts as a refusal here even where Qt could go on, because
        // the tree's reader takes none.
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return {};
        default:
            break;
        }
    }
    // An error may come after much has been read, for instance at a second root. What was gathered
    // until then is dropped, so a refusal is always the empty string.
    return r.hasError() ? QString() : out;
}

/// The same of the tree.
QString treeReading(const XmlTree::Element& e)
{
    QStringList attributes;
    // Namespace declarations are ordinary entries here, so no separate pass is needed.
    for (const auto& [key, value] : e.attributes()) {
        attributes << key + u'=' + value;
    }
    QString out = u'<' + e.name() + u'[' + attributes.join(u'|') + u']';
    QString text;
    const auto flush = [&] {
        out += text.isEmpty() ? QString() : u"T("_s + text + u')';
        text.clear();
    };
    // A child is an element, other markup or a piece of text. The markup's content is not
    // compared, only its position.
    for (const XmlTree::Element::Node& node : e.children()) {
        if (node.element) {
            flush();
            out += treeReading(*node.element);
        } else if (node.markup) {
            flush();
            out += u'M';
        } else {
            // Pieces are collected instead of written at once, so it does not matter into how many
            // nodes the tree divides a run of text.
            text += node.text;
        }
    }
    // Text in front of the end tag has no later node that would end its run.
    flush();
    return out + u'>';
}

class XmlReadAsTheStreamReader : public ::testing::TestWithParam<RoundTripCase>
{
};

// The reader of our own takes what Qt's stream reader took and refuses what
// it refused: names, attribute values and texts with their references and
// line ends, namespaces, the declaration, markup outside and inside the root.
TEST_P(XmlReadAsTheStreamReader, SameTreeOrBothRefuse)
{
    const QString expected = streamReading(GetParam().xml);
    const XmlTree::ReadResult r = XmlTree::read(GetParam().xml);
    // An accepted document gives at least its root element, so an empty text stands for a refusal
    // alone. Two refusals are equal whatever their messages say, and a mismatch prints the reason
    // the tree's reader gave.
    EXPECT_EQ(r.ok() ? treeReading(*r.root) : QString(), expected) << r.error.toStdString();
}

// The rows mix documents that are well formed with ones that break a single rule, such as a
// repeated attribute, an undeclared prefix or a bare less-than sign in a value. None says which
// kind it is, since the stream reader decides that.
INSTANTIATE_TEST_SUITE_P(
    Documents, XmlReadAsTheStreamReader,
    ::testing::Values(
        RoundTripCase{"attributeValues", "<a b=\"x&amp;y&lt;&gt;&quot;&apos;&#65;&#x42;\" c='\"'>z</a>"},
        RoundTripCase{"attributeLineEnds", "<a b=\"l1\nl2\r\nl3\rl4\tl5&#10;&#13;&#9;\"/>"},
        RoundTripCase{"textLineEnds", "<a>l1\r\nl2\rl3\n<![CDATA[c\r\nd]]></a>"},
        RoundTripCase{"markupInText", "<a>pre<![CDATA[<x> & ]]>post<!--m-->after<?p d?></a>"},
        RoundTripCase{
            "namespaces",
            "<r xmlns=\"urn:a\" xmlns:p=\"urn:p\"><p:v p:k=\"1\" q=\"2\"><w xmlns=\"\"/></p:v></r>"},
        RoundTripCase{"xmlPrefix", "<r xml:lang=\"ja\"/>"},
        RoundTripCase{"shadowedPrefix", "<r xmlns:a=\"u1\"><s xmlns:a=\"u2\"><a:t/></s><a:u/></r>"},
        RoundTripCase{"declaration",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<r/>\n<!--c-->\n"},
        RoundTripCase{"japanese", "<r \xE5\x90\x8D\xE5\x89\x8D=\"\xE5\x80\xA4\">&#x65E5;&#26412;</r>"},
        RoundTripCase{"brackets", "<r><a>]</a><b>]]</b><c>]]]&gt;</c></r>"},
        RoundTripCase{"latin1",
                      "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xE9\"><v>caf\xE9</v></r>"},
        RoundTripCase{"cutCharacterAfterTheRoot", "<r>x</r>\xE3"},
        RoundTripCase{"undeclaredPrefix", "<r><s xmlns:p=\"u\"/><p:t/></r>"},
        RoundTripCase{"sameAttributeTwice", "<r a=\"1\" a=\"2\"/>"},
        RoundTripCase{"sameNamespacedAttributeTwice",
                      "<r xmlns:p=\"urn:p\" xmlns:q=\"urn:p\"><v p:k=\"1\" q:k=\"2\"/></r>"},
        RoundTripCase{"emptyPrefixDeclaration", "<r xmlns:p=\"\"/>"},
        RoundTripCase{"reservedPrefix", "<r xmlns:xmlns=\"urn:x\"/>"},
        RoundTripCase{"twoColons", "<a:b:c xmlns:a=\"u\"/>"},
        RoundTripCase{"mismatchedEnd", "<r><a></b></r>"},
        RoundTripCase{"badReferences", "<r>&#0;&#xD800;</r>"},
        RoundTripCase{"cdataEndInText", "<r>a]]>b</r>"},
        RoundTripCase{"doubleHyphenInComment", "<r><!-- a -- b --></r>"},
        RoundTripCase{"declarationNotFirst", " <?xml version=\"1.0\"?><r/>"},
        RoundTripCase{"secondRoot", "<r/><r/>"}, RoundTripCase{"unquotedValue", "<r a=1/>"},
        RoundTripCase{"lessThanInValue", "<r a=\"<\"/>"},
        RoundTripCase{"noBlankBetweenAttributes", "<r a=\"1\"b=\"2\"/>"},
        RoundTripCase{"badVersion", "<?xml version=\"2.0\"?><r/>"},
        RoundTripCase{"doctype", "<!DOCTYPE r><r/>"}, RoundTripCase{"invalidUtf8InText", "<r>\xFF</r>"}),
    [](const auto& info) { return std::string(info.param.name); });

/// `<r xmlns:p="urn:p" a0="0" ... p:last="x"/>`.
QByteArray manyAttributes(int count, const QByteArray& last)
{
    // Declares the prefix p on the element itself, so a last attribute named with p is valid and
    // one with q is not. The result has count + 2 attributes.
    QByteArray xml = "<r xmlns:p=\"urn:p\"";
    for (int i = 0; i < count; ++i) {
        xml += " a" + QByteArray::number(i) + "=\"" + QByteArray::number(i) + "\"";
    }
    return xml + " " + last + "=\"x\"/>";
}

TEST(XmlTree, AnElementOfManyAttributesIsReadWholeAndATwiceGivenOneRefused)
{
    // Comparing each name with all earlier ones would take about 200 million comparisons for this
    // many attributes.
    constexpr int kCount = 20000;
    const XmlTree::ReadResult r = XmlTree::read(manyAttributes(kCount, "p:last"));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const auto& attributes = r.root->attributes();
    ASSERT_EQ(attributes.size(), kCount + 2);
    EXPECT_EQ(attributes.front(), (std::pair{u"xmlns:p"_s, u"urn:p"_s}));
    // The namespace declaration has index 0, which shifts the numbered attributes by one: a19999
    // is at 20000.
    EXPECT_EQ(attributes.at(kCount), (std::pair{u"a19999"_s, u"19999"_s}));
    EXPECT_EQ(attributes.back(), (std::pair{u"p:last"_s, u"x"_s}));

    // The repeated name is one of the first and its second use the very last, so a check of
    // neighbours would not find it. The message has to name it.
    const XmlTree::ReadResult twice = XmlTree::read(manyAttributes(kCount, "a7"));
    EXPECT_FALSE(twice.ok());
    EXPECT_TRUE(twice.error.contains(u"a7"_s)) << twice.error.toStdString();
    const XmlTree::ReadResult undeclared = XmlTree::read(manyAttributes(kCount, "q:last"));
    EXPECT_FALSE(undeclared.ok());
    EXPECT_TRUE(undeclared.error.contains(u"q"_s)) << undeclared.error.toStdString();
}

TEST(XmlTree, AChangedTextChangesOnlyThatText)
{
    // The element y uses the prefix p in an attribute that stands before the declaration of p in
    // the same tag, which is allowed.
    const QByteArray before = "<?xml version=\"1.0\"?>\n<!--c--><r a='1'>\n <x>12,000</x>\n <y p:q=\"v\" "
                              "xmlns:p=\"urn:p\">keep &amp; this</y><z/></r>\n";
    XmlTree::ReadResult r = XmlTree::read(before);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // The new text is given unescaped; the writer turns the less-than sign into a reference.
    r.root->childElements(u"x"_s).at(0)->setText(u"1 < 2"_s);
    // A self-closed element has to be opened into a start and an end tag to hold text.
    r.root->childElements(u"z"_s).at(0)->setText(u"new"_s);
    // The expectation is the input with two replacements, so any other difference fails, even in
    // the quotes around a value.
    QByteArray expected = before;
    expected.replace("12,000", "1 &lt; 2").replace("<z/>", "<z>new</z>");
    EXPECT_EQ(XmlTree::write(*r.root, r.prolog, r.epilog), expected);
}

TEST(XmlTree, ARebuiltStartTagKeepsItsNamespaceDeclarations)
{
    XmlTree::ReadResult r = XmlTree::read("<r xmlns:p=\"urn:p\"><p:v a=\"1\">x</p:v></r>");
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    // A changed attribute means the start tag is put together again. If xmlns:p were left out
    // then, the child p:v would have an undeclared prefix and the second read would fail. The tab
    // in the value needs a reference, because XML turns a bare one into a blank on reading.
    r.root->setAttribute(u"n"_s, u"a\"b\tc"_s);
    r.root->childElements().at(0)->setAttribute(u"a"_s, u"2"_s);
    const QByteArray written = XmlTree::write(*r.root, r.prolog, r.epilog);
    const XmlTree::ReadResult again = XmlTree::read(written);
    ASSERT_TRUE(again.ok()) << again.error.toStdString() << " in " << written.toStdString();
    EXPECT_EQ(again.root->attribute(u"n"_s), u"a\"b\tc"_s);
    EXPECT_EQ(again.root->childElements(u"p:v"_s).at(0)->attribute(u"a"_s), u"2"_s);
}

TEST(XmlTree, TextsMadeByCodeReadBackAndNeverSpoilTheFile)
{
    XmlTree::Element root(u"r"_s);
    // XML readers turn a bare carriage return into a line feed, so it has to be written as a
    // reference to come back unchanged.
    root.appendElement(u"cr"_s).appendText(u"a\rb"_s);
    // A control character XML cannot hold is written as "?", not as a
    // reference that would make the whole file unreadable.
    root.appendElement(u"bad"_s).appendText(u"x\x01y"_s);
    // The sequence that ends a CDATA section may not stand in plain text, so its last character
    // must be escaped as well.
    XmlTree::Layout::appendValue(root, u"v"_s, u"]]> & <"_s);
    const XmlTree::ReadResult r = XmlTree::read(XmlTree::write(root));
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(r.root->childElements(u"cr"_s).at(0)->text(), u"a\rb"_s);
    EXPECT_EQ(r.root->childElements(u"bad"_s).at(0)->text(), u"x?y"_s);
    EXPECT_EQ(r.root->childElements(u"v"_s).at(0)->text(), u"]]> & <"_s);
}

TEST(XmlTree, ADocumentNotInUtf8IsReadAndWrittenAsUtf8MadeAnew)
{
    // The byte E9 is a whole character in this encoding but not in UTF-8, so the original bytes
    // cannot be copied into a UTF-8 file.
    const XmlTree::ReadResult r = XmlTree::read(
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r a=\"\xE9\"><!--c--><v>caf\xE9</v></r>");
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const QByteArray written = XmlTree::write(*r.root, r.prolog, r.epilog);
    // The declaration must name the encoding of the new bytes; with the old name kept, the next
    // read would decode them wrongly.
    EXPECT_TRUE(written.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << written.toStdString();
    const XmlTree::ReadResult again = XmlTree::read(written);
    ASSERT_TRUE(again.ok()) << again.error.toStdString();
    EXPECT_EQ(again.root->attribute(u"a"_s), u"\u00E9"_s);
    EXPECT_EQ(again.root->childElements(u"v"_s).at(0)->text(), u"caf\u00E9"_s);
    EXPECT_TRUE(written.contains("<!--c-->"));
}

// The declaration says how the bytes are read: all of them, or the
// document is refused with the reason; never read with characters replaced.
TEST(XmlTree, ADocumentIsReadAsItsDeclarationSaysOrRefused)
{
    const auto doc = [](const char* encoding, const QByteArray& text) {
        return XmlTree::read(QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?><r>" + text +
                             "</r>");
    };
    // The literal is split before the 1 because a hexadecimal escape takes in every hex digit that
    // follows and would swallow it.
    const QByteArray mobilCp932("\x83\x82\x81\x5b\x83\x72\x83\x8b"
                                "1");
    // None of these can hold the bytes: the first three are seven-bit encodings, and in UTF-8 the
    // byte 83 cannot begin a character.
    for (const char* encoding : {"US-ASCII", "UTF-7", "ISO-2022-JP", "UTF-8"}) {
        SCOPED_TRACE(encoding);
        const XmlTree::ReadResult r = doc(encoding, mobilCp932);
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.error.isEmpty());
    }
    EXPECT_TRUE(doc("US-ASCII", mobilCp932).error.contains(u"US-ASCII"_s));
    // The first escape sequence switches to two-byte characters and the second back to ASCII, so
    // the 1 is read as itself.
    const XmlTree::ReadResult jis = doc("ISO-2022-JP", "\x1b$B%b!<%S%k\x1b(B1");
    ASSERT_TRUE(jis.ok()) << jis.error.toStdString();
    EXPECT_EQ(jis.root->text(), u"モービル1"_s);
    const XmlTree::ReadResult sjis = doc("Shift_JIS", mobilCp932);
    ASSERT_TRUE(sjis.ok()) << sjis.error.toStdString();
    EXPECT_EQ(sjis.root->text(), u"モービル1"_s);
    // Eight-bit bytes cannot be UTF-16: read as UTF-8, as they always were.
    const XmlTree::ReadResult wide = doc("UTF-16", "\xE3\x83\xA2");
    ASSERT_TRUE(wide.ok()) << wide.error.toStdString();
    EXPECT_EQ(wide.root->text(), u"モ"_s);
}

TEST(XmlTree, ATakenChildGoesBackWhereItStood)
{
    XmlTree::ReadResult r = XmlTree::read("<r>\n<a/>\n<b/>\n</r>");
    ASSERT_TRUE(r.ok());
    size_t at = 0;
    // The caller now owns the element, and the index tells where it stood. The line ends on both
    // sides of it stay behind as separate texts, so putting it back at that index restores the
    // original bytes.
    std::unique_ptr<XmlTree::Element> b = r.root->takeChild(r.root->childElements(u"b"_s).at(0), &at);
    ASSERT_TRUE(b);
    EXPECT_EQ(XmlTree::write(*r.root, r.prolog, r.epilog), QByteArray("<r>\n<a/>\n\n</r>"));
    r.root->insertChild(at, std::move(b));
    EXPECT_EQ(XmlTree::write(*r.root, r.prolog, r.epilog), QByteArray("<r>\n<a/>\n<b/>\n</r>"));
}

// Texts kept as they were read (references, a ">" as it stood) stay with
// their own nodes while children are taken out and put back around them.
TEST(XmlTree, TextsKeptAsReadStayWithTheirNodesThroughEdits)
{
    const QByteArray before = "<r>&#65;<a/>p>q<b/>\r\n<c/>&apos;<d>x&gt;</d></r>";
    XmlTree::ReadResult r = XmlTree::read(before);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    size_t at = 0;
    std::unique_ptr<XmlTree::Element> c = r.root->takeChild(r.root->firstChild(u"c"_s), &at);
    ASSERT_TRUE(c);
    EXPECT_EQ(XmlTree::write(*r.root, r.prolog, r.epilog),
              QByteArray("<r>&#65;<a/>p>q<b/>\r\n&apos;<d>x&gt;</d></r>"));
    // The index is where c stood, so the one before it is the line end in front of c. Removing
    // that moves the rest down by one, and the same index then means the text written as a
    // reference, which is not layout and stays.
    ASSERT_TRUE(r.root->removeLayoutText(at - 1));
    EXPECT_FALSE(r.root->removeLayoutText(at - 1)) << "a kept text is no layout";
    EXPECT_EQ(XmlTree::write(*r.root, r.prolog, r.epilog),
              QByteArray("<r>&#65;<a/>p>q<b/>&apos;<d>x&gt;</d></r>"));
    // One less than the index c was taken from, because the line end in front of it is gone.
    r.root->insertChild(at - 1, std::move(c));
    // Overwrites the index with the place of a. The texts around it now touch, but each is still
    // written in its own spelling.
    std::unique_ptr<XmlTree::Element> a = r.root->takeChild(r.root->firstChild(u"a"_s), &at);
    EXPECT_EQ(XmlTree::write(*r.root, r.prolog, r.epilog),
              QByteArray("<r>&#65;p>q<b/><c/>&apos;<d>x&gt;</d></r>"));
    r.root->insertChild(at, std::move(a));
    EXPECT_EQ(XmlTree::write(*r.root, r.prolog, r.epilog),
              QByteArray("<r>&#65;<a/>p>q<b/><c/>&apos;<d>x&gt;</d></r>"));
    // The new text is escaped, while the reference beside it stays as it was read.
    r.root->insertText(0, u"<"_s);
    EXPECT_EQ(XmlTree::write(*r.root, r.prolog, r.epilog),
              QByteArray("<r>&lt;&#65;<a/>p>q<b/><c/>&apos;<d>x&gt;</d></r>"));
    EXPECT_EQ(r.root->text(), u"<Ap>q'x>"_s);
    // The replaced text is written the standard way, with the greater-than sign as a reference.
    // Neither this nor rebuilding the root's start tag may touch the bare one in p>q.
    r.root->firstChild(u"d"_s)->setText(u"y>"_s);
    r.root->setAttribute(u"n"_s, u"1"_s);
    EXPECT_EQ(XmlTree::write(*r.root, r.prolog, r.epilog),
              QByteArray("<r n=\"1\">&lt;&#65;<a/>p>q<b/><c/>&apos;<d>y&gt;</d></r>"));
}

// Names and layout runs are shared by every tree up to a bound; a document
// of more distinct ones than that reads and writes back the same, each past
// the bound keeping its own.
TEST(XmlTree, PastTheBoundOfSharedNamesAndLayoutEveryNodeKeepsItsOwn)
{
    QByteArray doc = "<r>";
    for (int i = 0; i < 20000; ++i) {
        // Layout runs of CRs, blanks and tabs, a different one for each.
        QByteArray layout = "\r";
        // Bits 0 to 12 of i choose between tab and blank: 5 gives tab, blank, tab and then ten
        // blanks.
        for (int bit = 0; bit < 13; ++bit) {
            layout += (i >> bit) & 1 ? '\t' : ' ';
        }
        doc += layout + "<n" + QByteArray::number(i) + ">" + QByteArray::number(i) + "</n" +
               QByteArray::number(i) + ">";
    }
    doc += "\r</r>";
    XmlTree::Limits limits;
    // Set to the exact length, so the size of the document cannot be what decides the test.
    limits.maxBytes = doc.size();
    const XmlTree::ReadResult r = XmlTree::read(doc, limits);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    EXPECT_EQ(XmlTree::write(*r.root, r.prolog, r.epilog), doc);
    const auto children = r.root->childElements();
    ASSERT_EQ(children.size(), 20000u);
    EXPECT_EQ(children.back()->name(), u"n19999"_s);
    EXPECT_EQ(children.back()->text(), u"19999"_s);
    // Looks up a name from the middle, beyond the first and last children.
    EXPECT_EQ(r.root->firstChild(u"n12345"_s)->text(), u"12345"_s);
}

TEST(XmlTree, DeepTreeBuiltByCodeIsWalkedAndFreedWithoutRecursion)
{
    XmlTree::Element root(u"a"_s);
    XmlTree::Element* at = &root;
    for (int i = 0; i < 200000; ++i) {
        // Moves one level down each time, which makes a chain and not a row of siblings. Such a
        // tree is deeper than the reader's bounds in these tests allow, so only code can build it.
        at = &at->appendElement(u"a"_s);
    }
    at->appendText(u"end"_s);
    EXPECT_EQ(root.text(), u"end"_s);
    // The root is named a as well but is not counted among its own descendants. The whole chain is
    // freed when the root goes out of scope, where one nested destructor call per level could
    // exhaust the stack.
    EXPECT_EQ(root.descendants(u"a"_s).size(), 200000u);
}

class XmlFileTest : public testsupport::ProgramFolderTest
{
};

TEST_F(XmlFileTest, FileOverTheBoundIsRefusedAndAMissingOneSaysSo)
{
    // The file has 5007 bytes: too many for the bound of 1000, but accepted under the default
    // bounds, so the bound is what refuses it.
    testsupport::writeBytes(path(u"big.xml"_s), "<r>" + QByteArray(5000, 'x') + "</r>");
    EXPECT_TRUE(XmlTree::readFile(path(u"big.xml"_s), XmlTree::Limits{64, 1000})
                    .error.startsWith(u"XMLが大きすぎます"_s));
    EXPECT_TRUE(XmlTree::readFile(path(u"big.xml"_s)).ok());
    // A missing file is reported through the result like any other refusal, without an exception.
    EXPECT_FALSE(XmlTree::readFile(path(u"none.xml"_s)).error.isEmpty());
}

} // namespace
