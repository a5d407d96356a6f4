// The XML node tree: what the loaders keep and drop, what they refuse, and
// that a saved tree reads back with its attribute order and bytes.
#include <gtest/gtest.h>

#include <string>

#include "support/ScratchFolder.h"
#include "framework/core/Common.h"
#include "game/app/XmlNode.h"

namespace
{

using namespace Vorn;

std::unique_ptr<CXmlNode> Parse(const std::string& theText) { return ParseXmlText(theText.data(), theText.size()); }

std::string Nested(int theDepth)
{
    std::string s;
    for (int i = 0; i < theDepth; i++)
        s += "<a>";
    for (int i = 0; i < theDepth; i++)
        s += "</a>";
    return s;
}

TEST(XmlNodeTest, RefusedDocumentsGiveNull)
{
    struct Case
    {
        const char* mName;
        std::string mText;
    } aCases[] = {
        {"empty", ""},
        {"only a declaration", "<?xml version=\"1.0\" ?>"},
        {"only text", "hello"},
        {"unclosed element", "<root><a></root>"},
        {"broken attribute", "<root a=\"1></root>"},
        {"repeated attribute (not well-formed XML)", "<root a=\"1\" a=\"2\"/>"},
        {"too deep", Nested(kMaxXmlDepth + 1)},
    };
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mName);
        EXPECT_EQ(Parse(aCase.mText), nullptr);
    }
    // Deep, but within the bound, still parses; so does a self-closed run.
    EXPECT_NE(Parse(Nested(kMaxXmlDepth)), nullptr);
    std::string aFlat = "<r>";
    for (int i = 0; i < 1000; i++)
        aFlat += "<a/>";
    EXPECT_NE(Parse(aFlat + "</r>"), nullptr);
}

TEST(XmlNodeTest, TreeKeepsElementsAndAttributesInOrder)
{
    auto aRoot = Parse("<?xml version=\"1.0\"?><!-- c --><root b=\"2\" a=\"1\" c=\"3\">text<x/>more<y k=\"v\"><z/></y>"
                       "</root>");
    ASSERT_NE(aRoot, nullptr);
    EXPECT_EQ(aRoot->mName, "root");
    ASSERT_EQ(aRoot->GetAttributeCount(), 3);
    EXPECT_EQ(aRoot->GetAttributeAt(0)->mName, "b");
    EXPECT_EQ(aRoot->GetAttributeAt(1)->mName, "a");
    EXPECT_EQ(aRoot->FindAttribute("b")->mValue, "2");
    EXPECT_EQ(aRoot->FindAttribute("B"), nullptr);
    EXPECT_EQ(aRoot->GetAttributeAt(3), nullptr);
    EXPECT_EQ(aRoot->GetAttributeAt(-1), nullptr);
    ASSERT_EQ(aRoot->GetChildCount(), 2); // text dropped
    EXPECT_EQ(aRoot->GetChildAt(-1), nullptr);
    EXPECT_EQ(aRoot->GetChildAt(2), nullptr);
    CXmlNode* y = aRoot->FindChild("y");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(y->mParent, aRoot.get());
    EXPECT_EQ(y->GetValue("k"), "v");
    EXPECT_EQ(y->GetValue("missing", "d"), "d");
    EXPECT_NE(y->FindChild("z"), nullptr);
    EXPECT_EQ(aRoot->FindChild(nullptr), nullptr);
}

TEST(XmlNodeTest, LaterTopLevelElementsJoinTheRoot)
{
    auto aRoot = Parse("<first/><second a=\"1\"/>");
    ASSERT_NE(aRoot, nullptr);
    EXPECT_EQ(aRoot->mName, "first");
    ASSERT_EQ(aRoot->GetChildCount(), 1);
    EXPECT_EQ(aRoot->GetChildAt(0)->mName, "second");
}

TEST(XmlNodeTest, SavedTreeReadsBackWithOrderAndSingleByteText)
{
    ScratchFolder aFolder;
    CXmlNode aRoot;
    aRoot.mName = "root";
    std::string aCyrillic = "\xcf\xf0\xe8\xe2\xe5\xf2"; // windows-1251 bytes
    aRoot.AddAttribute("z", "last?");
    aRoot.AddAttribute("a", aCyrillic);
    aRoot.AddAttribute("q", "<&\"'>");
    CXmlNode* aChild = aRoot.AddChild("child");
    aChild->AddAttribute("n", "1");
    aChild->AddChild("grandchild");

    std::wstring aPath = StringToWString(aFolder.Path("out.xml"));
    ASSERT_TRUE(SaveXmlFile(aPath, aRoot));
    std::string aText = aFolder.Read("out.xml");
    EXPECT_EQ(aText.rfind("<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"no\" ?>", 0), 0u) << aText;
    EXPECT_NE(aText.find("\r\n"), std::string::npos);

    auto aBack = LoadXmlFileW(aPath);
    ASSERT_NE(aBack, nullptr);
    ASSERT_EQ(aBack->GetAttributeCount(), 3);
    EXPECT_EQ(aBack->GetAttributeAt(0)->mName, "z");
    EXPECT_EQ(aBack->GetAttributeAt(1)->mValue, aCyrillic);
    EXPECT_EQ(aBack->GetAttributeAt(2)->mValue, "<&\"'>");
    ASSERT_NE(aBack->FindChild("child"), nullptr);
    EXPECT_NE(aBack->FindChild("child")->FindChild("grandchild"), nullptr);
}

TEST(XmlNodeTest, FilesThatCannotBeReadOrWrittenFailCleanly)
{
    ScratchFolder aFolder;
    aFolder.Write("empty.xml", "");
    EXPECT_EQ(LoadXmlFile(aFolder.Path("empty.xml")), nullptr);
    EXPECT_EQ(LoadXmlFile(aFolder.Path("missing.xml")), nullptr);
    CXmlNode aRoot;
    aRoot.mName = "root";
    EXPECT_FALSE(SaveXmlFile(StringToWString(aFolder.Path("no/such/folder/out.xml")), aRoot));
}

TEST(XmlNodeTest, BuiltTreeKeepsRepeatedAttributes)
{
    CXmlNode aNode;
    aNode.AddAttribute("a", "1");
    aNode.AddAttribute("a", "2");
    EXPECT_EQ(aNode.GetAttributeCount(), 2);
    EXPECT_EQ(aNode.FindAttribute("a")->mValue, "1");
}

TEST(XmlNodeTest, ClearEmptiesTheNode)
{
    CXmlNode aNode;
    aNode.mName = "n";
    aNode.AddAttribute("a", "1");
    aNode.AddChild("c")->AddChild("d");
    aNode.Clear();
    EXPECT_EQ(aNode.mName, "");
    EXPECT_EQ(aNode.GetAttributeCount(), 0);
    EXPECT_EQ(aNode.GetChildCount(), 0);
}

} // namespace
