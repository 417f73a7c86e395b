#include "common/XmlTree.h"
#include "support/TestEnv.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace
{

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

struct RefusedCase {
    const char* name;
    QByteArray xml;
    XmlTree::Limits limits;
    QString messageStart;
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
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error.startsWith(c.messageStart)) << r.error.toStdString();
}

const XmlTree::Limits kDefault;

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
    EXPECT_EQ(r.root->name(), u"results"_s);
    QStringList names;
    for (const XmlTree::Element* e : r.root->descendants(u"name"_s)) {
        names << e->parent()->name() + u'/' + e->text();
    }
    EXPECT_EQ(names, (QStringList{u"pref/北海道"_s, u"pref/<東京>"_s, u"results/外"_s}));
    const auto prefs = r.root->childElements(u"pref"_s);
    ASSERT_EQ(prefs.size(), 1u);
    EXPECT_EQ(prefs[0]->attribute(u"code"_s), u"01"_s);
    EXPECT_EQ(prefs[0]->attribute(u"missing"_s, u"-"_s), u"-"_s);
    EXPECT_EQ(r.root->text(), u"北海道<東京>外"_s);
}

TEST(XmlTree, WrittenDocumentReadsBackTheSame)
{
    XmlTree::Element root(u"Exchange"_s);
    XmlTree::Element& entry = root.appendElement(u"Log"_s);
    entry.setAttribute(u"Date"_s, u"2009/03/15"_s);
    entry.appendElement(u"Memo"_s).appendText(u"a < b & \"c\"\n二行目"_s);
    const QByteArray bytes = XmlTree::write(root);
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    const XmlTree::ReadResult r = XmlTree::read(bytes);
    ASSERT_TRUE(r.ok()) << r.error.toStdString();
    const auto logs = r.root->childElements(u"Log"_s);
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(logs[0]->attribute(u"Date"_s), u"2009/03/15"_s);
    EXPECT_EQ(logs[0]->childElements(u"Memo"_s).at(0)->text(), u"a < b & \"c\"\n二行目"_s);
}

TEST(XmlTree, DeepTreeBuiltByCodeIsWalkedAndFreedWithoutRecursion)
{
    XmlTree::Element root(u"a"_s);
    XmlTree::Element* at = &root;
    for (int i = 0; i < 200000; ++i) {
        at = &at->appendElement(u"a"_s);
    }
    at->appendText(u"end"_s);
    EXPECT_EQ(root.text(), u"end"_s);
    EXPECT_EQ(root.descendants(u"a"_s).size(), 200000u);
}

class XmlFileTest : public testsupport::ProgramFolderTest
{
};

TEST_F(XmlFileTest, FileOverTheBoundIsRefusedAndAMissingOneSaysSo)
{
    testsupport::writeBytes(path(u"big.xml"_s), "<r>" + QByteArray(5000, 'x') + "</r>");
    EXPECT_TRUE(XmlTree::readFile(path(u"big.xml"_s), XmlTree::Limits{64, 1000})
                    .error.startsWith(u"XMLが大きすぎます"_s));
    EXPECT_TRUE(XmlTree::readFile(path(u"big.xml"_s)).ok());
    EXPECT_FALSE(XmlTree::readFile(path(u"none.xml"_s)).error.isEmpty());
}

} // namespace
