// The XML node tree: what the loaders keep and drop, what they refuse, and
// that a saved tree reads back with its attribute order and bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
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

// Markup the parser ends at its first '>' cannot hide deep nesting from the
// depth bound: each of these would overflow the parser's recursion.
TEST(XmlNodeTest, DeepNestingBehindOtherMarkupIsRefused)
{
    struct Case
    {
        const char* mName;
        const char* mBefore;
        const char* mAfter;
    } aCases[] = {
        {"instruction ended by its first '>'", "<?x >", "?>"},
        {"instruction after the declaration", "<?xml version=\"1.0\" ?><?pi \">", "\"?>"},
        {"declaration value quoted past the '>'", "<?xml version=\"><!--\" ?>", "-->"},
        {"markup that is no element", "<1 \">", "\">"},
        {"markup that is no element, at once a quote", "<\"\">", "\"\">"},
    };
    std::string aDeep;
    for (int i = 0; i < 100000; i++)
        aDeep += "<a>";
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mName);
        EXPECT_EQ(Parse(aCase.mBefore + aDeep + aCase.mAfter), nullptr);
    }
    // Declarations and instructions as files hold them still parse.
    EXPECT_NE(Parse("<?xml version=\"1.0\" encoding='windows-1251' standalone=\"no\" ?>\r\n<r/>"), nullptr);
    EXPECT_NE(Parse("<?xml version=\"1.0\"?><?pi some data?><r a=\"x>y\"><b/></r>"), nullptr);
}

// One element with theCount attributes named like a hidden-object list's.
std::string ManyAttributes(int theCount, const std::string& theElement = "object")
{
    std::string s = "<" + theElement;
    for (int i = 1; i <= theCount; i++)
        s += " image_name_" + std::to_string(i) + "=\"x\"";
    return s + "/>";
}

std::string Repeated(const std::string& thePiece, int theCount)
{
    std::string s;
    s.reserve(thePiece.size() * static_cast<size_t>(theCount));
    for (int i = 0; i < theCount; i++)
        s += thePiece;
    return s;
}

// Documents built to stall or swell the parser are refused before it runs,
// each with a message naming the bound; the same documents just within the
// bounds load.
TEST(XmlNodeTest, HostileDocumentsAreRefusedWithAClearMessage)
{
    const std::string aLongName(kMaxXmlNameBytes + 1, 'n');
    const std::string aLongValue(kMaxXmlValueBytes + 1, 'v');
    struct Case
    {
        const char* mName;
        std::string mText;
        const char* mMessage;
    } aCases[] = {
        {"many attributes on one element", "<list>" + ManyAttributes(kMaxXmlAttributes + 1) + "</list>",
         "element <object> has more than 4096 attributes"},
        {"many attributes on the players' element",
         "<root>\n<user name_symbols=\"65 \"" + ManyAttributes(kMaxXmlAttributes + 1, "").substr(1) + "</root>",
         "line 2: element <user> has more than 4096 attributes"},
        {"many elements", "<r>" + Repeated("<a/>", kMaxXmlNodes) + "</r>", "more than 32768 nodes"},
        {"many full elements", "<r>" + Repeated(ManyAttributes(kMaxXmlAttributes), 3) + "</r>",
         "name comparisons"},
        {"long element name", "<" + aLongName + "/>", "an element name longer than 256 bytes"},
        {"long attribute name", "<r " + aLongName + "=\"1\"/>", "an attribute name of <r> longer than 256 bytes"},
        {"long attribute name before spaces", "<r " + aLongName + "  =  \"1\"/>", "attribute name of <r>"},
        {"long value", "<cell name=\"" + aLongValue + "\"/>", "an attribute value of <cell> longer than 65536 bytes"},
        {"long value in single quotes", "<cell name='" + aLongValue + "'/>", "attribute value of <cell>"},
        {"long value without quotes", "<cell name=" + aLongValue + "/>", "attribute value of <cell>"},
        {"larger than a file may hold", std::string(kMaxXmlFileBytes + 1, ' '), "larger than 4194304 bytes"},
        {"too deep", Nested(kMaxXmlDepth + 1), "nested deeper than 200"},
        {"malformed", "<root>\n<a b=\"1></root>", "not well-formed XML"},
        {"no root", "<!-- nothing -->", "no root element"},
    };
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mName);
        std::string anError;
        EXPECT_EQ(ParseXmlText(aCase.mText.data(), aCase.mText.size(), &anError), nullptr);
        EXPECT_NE(anError.find(aCase.mMessage), std::string::npos) << anError;
    }

    const std::string aName(kMaxXmlNameBytes, 'n');
    const std::string aValue(kMaxXmlValueBytes, 'v');
    struct Fits
    {
        const char* mName;
        std::string mText;
    } aFits[] = {
        {"attributes at the bound", "<list>" + ManyAttributes(kMaxXmlAttributes) + "</list>"},
        {"two full elements", "<r>" + Repeated(ManyAttributes(kMaxXmlAttributes), 2) + "</r>"},
        {"elements at the bound", "<r>" + Repeated("<a/>", kMaxXmlNodes - 1) + "</r>"},
        {"names and values at the bound", "<" + aName + " " + aName + "=\"" + aValue + "\"/>"},
        // Markup the parser skips is not counted: '=' in text, comments and CDATA.
        {"skipped markup", "<r>" + Repeated("a=b ", 5000) + "<!--" + ManyAttributes(5000) + "--><![CDATA[" +
                               ManyAttributes(5000) + "]]></r>"},
    };
    for (const Fits& aFit : aFits)
    {
        SCOPED_TRACE(aFit.mName);
        std::string anError;
        EXPECT_NE(ParseXmlText(aFit.mText.data(), aFit.mText.size(), &anError), nullptr) << anError;
        EXPECT_EQ(anError, "");
    }
}

// Every node the parser builds counts against one bound, whatever its kind:
// text, comments, CDATA, declarations and markup it does not know cost it as
// much memory as an element. Floods of each kind are refused one node past
// the bound, with the line where it was passed, and load at it; so are the
// attributes of a whole file and the elements of a root that bounds them.
TEST(XmlNodeTest, FloodsOfEveryNodeKindAreBoundedTogether)
{
    // theCount nodes of the kind inside the root element (one node itself):
    // the flood's pieces, each one node, or two for a piece with its text.
    struct Flood
    {
        const char* mName;
        const char* mPiece;
        int mNodesEach;
    } aFloods[] = {
        {"bare <>", "<>", 1},
        {"<> and a text", "<>x", 2},
        {"comments", "<!-- a -->", 1},
        {"CDATA", "<![CDATA[a]]>", 1},
        {"texts between elements", "<a/>x", 2},
        {"declarations", "<?pi data?>", 1},
        {"other markup", "<!DOCTYPE a>", 1},
        {"markup that is no element", "<1>", 1},
        {"elements", "<a/>", 1},
    };
    for (const Flood& aFlood : aFloods)
    {
        SCOPED_TRACE(aFlood.mName);
        const int aFits = (kMaxXmlNodes - 1) / aFlood.mNodesEach;
        // White space between the pieces is no node: the parser drops it.
        std::string anAt = "<r>\n" + Repeated(std::string(aFlood.mPiece) + "\n", aFits) + "</r>";
        std::string anError;
        EXPECT_NE(ParseXmlText(anAt.data(), anAt.size(), &anError), nullptr) << anError;
        std::string aPast = "<r>\n" + Repeated(std::string(aFlood.mPiece) + "\n", aFits + 1) + "</r>";
        EXPECT_EQ(ParseXmlText(aPast.data(), aPast.size(), &anError), nullptr);
        // Passed on the last line but one, at the piece one past the bound.
        EXPECT_EQ(anError.rfind("line " + std::to_string(aFits + 2) + ": more than 32768 nodes", 0), 0u) << anError;
    }

    // Many attributes on many elements: each element well inside its own
    // bound and the name comparisons too, but the file's total is bounded.
    const int kEach = 64;
    const int kElements = static_cast<int>(kMaxXmlFileAttributes / kEach);
    std::string anAttributes = "<r>" + Repeated(ManyAttributes(kEach, "a") + "\n", kElements) + "</r>";
    std::string anError;
    EXPECT_NE(ParseXmlText(anAttributes.data(), anAttributes.size(), &anError), nullptr) << anError;
    anAttributes.insert(anAttributes.size() - 4, "<b c=\"1\"/>");
    EXPECT_EQ(ParseXmlText(anAttributes.data(), anAttributes.size(), &anError), nullptr);
    EXPECT_EQ(anError.rfind("line " + std::to_string(kElements + 1) + ": more than 65536 attributes in the file", 0),
              0u)
        << anError;

    // A root bound counts the root's children and the later top-level
    // elements that join them, not what they hold.
    CXmlBounds aPlayers;
    aPlayers.mRootChildren = 3;
    aPlayers.mRootWhat = "players";
    struct Root
    {
        const char* mName;
        const char* mText;
        const char* mRefusal; // null when it loads
    } aRoots[] = {
        {"at the bound", "<root><user><a/><a/><a/><a/></user><user/><user/></root>", nullptr},
        {"one past it", "<root>\n<user/>\n<user/>\n<user/>\n<user/>\n</root>", "line 5: more than 3 players"},
        {"one past it at the top level", "<root><user/><user/><user/></root>\n<user/>", "line 2: more than 3 players"},
    };
    for (const Root& aRoot : aRoots)
    {
        SCOPED_TRACE(aRoot.mName);
        std::unique_ptr<CXmlNode> aTree = ParseXmlText(aRoot.mText, std::strlen(aRoot.mText), &anError, aPlayers);
        EXPECT_EQ(aTree == nullptr, aRoot.mRefusal != nullptr) << anError;
        if (aRoot.mRefusal != nullptr)
            EXPECT_EQ(anError, aRoot.mRefusal);
    }
}

// A refused file is reported with its path; an absent one is not an error
// worth a line, but still says why.
TEST(XmlNodeTest, LoaderNamesTheFileItRefuses)
{
    ScratchFolder aFolder;
    aFolder.Write("objects.xml", "<list>" + ManyAttributes(kMaxXmlAttributes + 1) + "</list>");
    std::string anError;
    EXPECT_EQ(LoadXmlFile(aFolder.Path("objects.xml"), &anError), nullptr);
    EXPECT_EQ(anError.rfind(aFolder.Path("objects.xml") + ": line 1: element <object> has more than", 0), 0u)
        << anError;
    EXPECT_EQ(LoadXmlFile(aFolder.Path("missing.xml"), &anError), nullptr);
    EXPECT_NE(anError.find("no such file"), std::string::npos) << anError;
}

// The saver refuses what the loader would: the file on disk stays the last
// one that fitted, and the reason is given.
TEST(XmlNodeTest, SaverRefusesATreePastTheBounds)
{
    ScratchFolder aFolder;
    std::wstring aPath = StringToWString(aFolder.Path("out.xml"));
    CXmlNode aRoot;
    aRoot.mName = "root";
    aRoot.AddAttribute("a", "1");
    ASSERT_TRUE(SaveXmlFile(aPath, aRoot));
    const std::string aSaved = aFolder.Read("out.xml");

    struct Case
    {
        const char* mName;
        std::function<void(CXmlNode&)> mGrow;
        const char* mMessage;
    } aCases[] = {
        {"many attributes",
         [](CXmlNode& r) {
             for (int i = 0; i <= kMaxXmlAttributes; i++)
                 r.AddAttribute("k" + std::to_string(i), "");
         },
         "attributes"},
        {"many elements",
         [](CXmlNode& r) {
             for (int i = 0; i < kMaxXmlNodes; i++)
                 r.AddChild("e");
         },
         "more than 32768 nodes"},
        {"many attributes on many elements",
         [](CXmlNode& r) {
             for (int i = 0; i < 1024; i++)
             {
                 CXmlNode* e = r.AddChild("e");
                 for (int k = 0; k <= kMaxXmlFileAttributes / 1024; k++)
                     e->AddAttribute("k" + std::to_string(k), "");
             }
         },
         "more than 65536 attributes in the file"},
        // Bytes the printer escapes grow: 20,000 apostrophes are 120,000 bytes saved.
        {"value that grows when escaped", [](CXmlNode& r) { r.AddAttribute("v", std::string(20000, '\'')); },
         "attribute value"},
        {"long value", [](CXmlNode& r) { r.AddAttribute("v", std::string(kMaxXmlValueBytes + 1, 'v')); },
         "attribute value"},
    };
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mName);
        CXmlNode aBig;
        aBig.mName = "root";
        aCase.mGrow(aBig);
        std::string anError;
        EXPECT_FALSE(SaveXmlFile(aPath, aBig, &anError));
        EXPECT_NE(anError.find(aCase.mMessage), std::string::npos) << anError;
        EXPECT_EQ(aFolder.Read("out.xml"), aSaved);
    }
}

// Numbers read from data: as atoi / atof read them, but a number the game
// cannot hold counts as absent and leaves the default.
TEST(XmlNodeTest, NumbersThatAreNotFiniteOrDoNotFitCountAsAbsent)
{
    struct Case
    {
        const char* mText;
        bool mIntRead;
        int mInt;
        bool mFloatRead;
        float mFloat;
    } aCases[] = {
        {"12", true, 12, true, 12.0f},
        {" -7.5", true, -7, true, -7.5f},
        {"3abc", true, 3, true, 3.0f},
        {"abc", true, 0, true, 0.0f},
        {"", true, 0, true, 0.0f},
        {"2147483647", true, 2147483647, true, 2147483647.0f},
        {"-2147483648", true, -2147483647 - 1, true, -2147483648.0f},
        {"3.4e38", true, 3, true, 3.4e38f},
        {"1e5", true, 1, true, 1e5f},
        {"nan", false, 0, false, 0},
        {"NaN", false, 0, false, 0},
        {"-nan(7)", false, 0, false, 0},
        {"inf", false, 0, false, 0},
        {"-Infinity", false, 0, false, 0},
        {"1e999", false, 0, false, 0},
        {"-1e999", false, 0, false, 0},
        {"1e39", true, 1, false, 0},
        {"2147483648", false, 0, true, 2147483648.0f},
        {"-2147483649", false, 0, true, -2147483649.0f},
        {"99999999999999999999999", false, 0, true, static_cast<float>(1e23)},
    };
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mText);
        CXmlNode aNode;
        aNode.AddAttribute("n", aCase.mText);
        EXPECT_EQ(GetXmlInt(aNode, "n", -99), aCase.mIntRead ? aCase.mInt : -99);
        float aFloat = GetXmlFloat(aNode, "n", -99.0f);
        EXPECT_EQ(aFloat, aCase.mFloatRead ? aCase.mFloat : -99.0f);
        int anInt = 55;
        EXPECT_EQ(ParseXmlInt(aCase.mText, anInt), aCase.mIntRead);
        EXPECT_EQ(anInt, aCase.mIntRead ? aCase.mInt : 55);
    }
    CXmlNode anEmpty;
    EXPECT_EQ(GetXmlInt(anEmpty, "n", 4), 4);
    EXPECT_EQ(GetXmlFloat(anEmpty, "n", 4.5f), 4.5f);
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
    // Nested elements are indented four spaces a level, as TinyXML prints a file.
    EXPECT_NE(aText.find("\r\n    <child n=\"1\">\r\n        <grandchild />\r\n    </child>\r\n"), std::string::npos)
        << aText;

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
