// The streaming XML reader: the elements it hands out for small documents,
// its error texts with their lines, and its bounds.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/Common.h"
#include "framework/core/XMLParser.h"

using namespace Vorn;

namespace
{

// One element written compactly: type letter, section, value, then
// name=value pairs in document order, or the instruction after '|'.
std::string Describe(const XmlReaderElement& e)
{
    static const char* kTypes = "-SETIC";
    std::string s(1, kTypes[e.mType]);
    // The section is the path of open elements joined by '/'. A start tag's section leaves out its
    // own name, while its end includes it: "<a><b>hi</b></a>" gives "S[a]b", then "T[a/b]hi", then
    // "E[a/b]b".
    s += "[" + WStringToString(e.mSection) + "]" + WStringToString(e.mValue);
    // Walks the list rather than the map, so the output shows document order and repeated names.
    for (const auto& [aName, aValue] : e.mAttributeList)
        s += " " + WStringToString(aName) + "=" + WStringToString(aValue);
    // The '|' appears only for a non-empty instruction, so an empty comment shows as just
    // "C[r]!--".
    if (!e.mInstruction.empty())
        s += "|" + WStringToString(e.mInstruction);
    return s;
}

// Reads every element of theDoc into compact strings. A caller that passes its own reader can
// query HasFailed, the error text and the line afterwards, because reading stops at the first
// false.
std::vector<std::string> ReadAll(const std::string& theDoc, bool keepComments = false, XmlReader* theReader = nullptr)
{
    XmlReader aLocal;
    // Binds to the caller's reader when one is given, otherwise to the local one that dies on
    // return.
    XmlReader& aReader = theReader ? *theReader : aLocal;
    // "doc.xml" is the name the error tests expect back from GetFileName.
    aReader.OpenBuffer(theDoc, "doc.xml");
    aReader.AllowComments(keepComments);
    std::vector<std::string> aResult;
    XmlReaderElement anElement;
    // The cap of 1000 keeps the loop finite even if ReadElement never returned false.
    for (int i = 0; i < 1000 && aReader.ReadElement(anElement); i++)
        aResult.push_back(Describe(anElement));
    return aResult;
}

} // namespace

// Each case lists every element of a small document in the compact form. A document that reads
// right must also leave the reader unfailed.
TEST(XmlReader, ElementsOfWellFormedDocuments)
{
    struct Case
    {
        const char* mName;
        std::string mDoc;
        bool mKeepComments;
        std::vector<std::string> mExpected;
    };
    // Comments come out as type C with the value "!--" and their body after '|'. One blank or line
    // end right after the opening is dropped, and blanks after a line end are kept. The blank
    // before "-->" stays.
    const std::vector<Case> kCases = {
        {"nested tags and sections", "<a><b>hi</b></a>", false,
         {"S[]a", "S[a]b", "T[a/b]hi", "E[a/b]b", "E[a]a"}},
        {"self-closing tag gives start then end", "<a><img src=\"x.png\"/></a>", false,
         {"S[]a", "S[a]img src=x.png", "E[a/img]img", "E[a]a"}},
        {"self-closing without attributes", "<r/>", false, {"S[]r", "E[r]r"}},
        {"lone slash after a blank", "<r a=\"1\" />", false, {"S[]r a=1", "E[r]r"}},
        {"quoted value ending in a slash is kept and does not close", "<r p=\"dir/\"></r>", false,
         {"S[]r p=dir/", "E[r]r"}},
        {"attribute without '=' has an empty value", "<r flag other=\"2\"/>", false,
         {"S[]r flag= other=2", "E[r]r"}},
        {"blanks around '=' and an empty quoted value", "<r a = \"1\" b=\"\" c=3/>", false,
         {"S[]r a=1 b= c=3", "E[r]r"}},
        {"quoted attribute keeps inner white space", "<r t=\"a  b\tc\"/>", false, {"S[]r t=a  b\tc", "E[r]r"}},
        {"text white space collapses and is trimmed", "<r>\n  one   two\t\nthree  </r>", false,
         {"S[]r", "T[r]one two three", "E[r]r"}},
        {"quoted passage in text keeps blanks and quotes", "<r>say \"a   b\" now</r>", false,
         {"S[]r", "T[r]say \"a   b\" now", "E[r]r"}},
        {"entities decoded in text and attributes", "<r v=\"&lt;&amp;&gt;\">x &quot;y&apos;</r>", false,
         {"S[]r v=<&>", "T[r]x \"y'", "E[r]r"}},
        {"instruction splits its first word", "<?xml version=\"1.0\"?><r/>", false,
         {"I[]xml| version=\"1.0\"", "S[]r", "E[r]r"}},
        {"comment skipped by default", "<r><!-- note --></r>", false, {"S[]r", "E[r]r"}},
        {"comment kept on request, the blank that opens it dropped", "<r><!-- note --></r>", true,
         {"S[]r", "C[r]!--|note ", "E[r]r"}},
        {"comment opened by a line end keeps the blanks after it", "<r><!--\n  note --></r>", true,
         {"S[]r", "C[r]!--|  note ", "E[r]r"}},
        {"comment of one blank is empty", "<r><!-- --></r>", true, {"S[]r", "C[r]!--", "E[r]r"}},
        {"comment without a blank after its opening", "<r><!--x--></r>", true, {"S[]r", "C[r]!--|x", "E[r]r"}},
        {"empty comment", "<r><!----></r>", true, {"S[]r", "C[r]!--", "E[r]r"}},
        {"attributes stored in document order", "<r z=\"1\" a=\"2\"/>", false, {"S[]r z=1 a=2", "E[r]r"}},
        {"UTF-8 text past Latin-1, a letter with a blank-like low byte", "<r>\xe4\xb8\x8a \xc4\xa0x</r>", false,
         {"S[]r", "T[r]\xe4\xb8\x8a \xc4\xa0x", "E[r]r"}},
        {"character past the BMP", "<r>\xf0\x9f\x90\x9f</r>", false, {"S[]r", "T[r]\xf0\x9f\x90\x9f", "E[r]r"}},
    };
    for (const Case& aCase : kCases)
    {
        // Names the case in any failure message, since all cases share one loop.
        SCOPED_TRACE(aCase.mName);
        XmlReader aReader;
        // Passes its own reader so that its state can be checked on the next line.
        EXPECT_EQ(ReadAll(aCase.mDoc, aCase.mKeepComments, &aReader), aCase.mExpected);
        // Shows the reader's error text when a well-formed case fails.
        EXPECT_FALSE(aReader.HasFailed()) << WStringToString(aReader.GetErrorText());
    }
}

// A repeated name overwrites its value in mAttributes, while mAttributeList keeps every pair.
TEST(XmlReader, RepeatedAttributeKeepsTheLastValueInTheMapAndBothInTheList)
{
    XmlReader aReader;
    aReader.OpenBuffer("<r a=\"1\" a=\"2\"/>");
    XmlReaderElement e;
    ASSERT_TRUE(aReader.ReadElement(e));
    // at() throws when "a" is missing, which fails the test rather than inserting an empty value.
    EXPECT_EQ(e.mAttributes.at(L"a"), L"2");
    EXPECT_EQ(e.mAttributeList.size(), 2u);
}

// One element read into again and again, as a reader's loop does: each tag
// gets exactly its own attributes in the map and the list, whatever the
// tags before it held (longer names and values, more of them, a repeat).
TEST(XmlReader, ElementReadIntoAgainHoldsOnlyItsOwnAttributes)
{
    XmlReader aReader;
    // Each tag differs from the one before it: fewer names, a repeat, none at all, then a name
    // seen two tags back. Values left over from an earlier tag would show up here.
    aReader.OpenBuffer("<r><a long_name=\"a long value here\" b=\"2\" c=\"3\"/><b x=\"1\" x=\"2\"/><c/>"
                       "<d b=\"new\" b=\"newer\" long_name=\"v\"/></r>");
    XmlReaderElement e;
    struct Expected
    {
        std::map<std::wstring, std::wstring> mMap;
        std::vector<std::pair<std::wstring, std::wstring>> mList;
    };
    // One entry per start tag in document order: the root r with no attributes, then a, b, c and
    // d.
    const std::vector<Expected> kStarts = {
        {{}, {}},
        {{{L"long_name", L"a long value here"}, {L"b", L"2"}, {L"c", L"3"}},
         {{L"long_name", L"a long value here"}, {L"b", L"2"}, {L"c", L"3"}}},
        {{{L"x", L"2"}}, {{L"x", L"1"}, {L"x", L"2"}}},
        {{}, {}},
        {{{L"b", L"newer"}, {L"long_name", L"v"}}, {{L"b", L"new"}, {L"b", L"newer"}, {L"long_name", L"v"}}},
    };
    size_t aStart = 0;
    while (aReader.ReadElement(e))
    {
        // Ends and texts must come out with both collections empty, so a start tag's attributes do
        // not carry over into its own end.
        if (e.mType != XmlReaderElement::TYPE_START)
        {
            EXPECT_TRUE(e.mAttributes.empty());
            EXPECT_TRUE(e.mAttributeList.empty());
            continue;
        }
        // Stops the test before kStarts would be indexed past its end.
        ASSERT_LT(aStart, kStarts.size());
        SCOPED_TRACE(aStart);
        EXPECT_EQ(e.mAttributes, kStarts[aStart].mMap);
        EXPECT_EQ(e.mAttributeList, kStarts[aStart].mList);
        aStart++;
    }
    // Confirms that all five start tags were read, not just fewer.
    EXPECT_EQ(aStart, kStarts.size());
    EXPECT_FALSE(aReader.HasFailed());
}

TEST(XmlReader, Utf16InputWithByteOrderMark)
{
    // FF FE marks UTF-16 little-endian. Each byte then becomes one 16-bit code unit with a zero
    // high byte.
    std::string aDoc = "\xFF\xFE";
    for (char c : std::string("<r>\xE9</r>"))
    {
        aDoc += c;
        aDoc += '\0';
    }
    // The non-ASCII code unit comes back in UTF-8 through WStringToString, so the expected text
    // holds two bytes for it.
    EXPECT_EQ(ReadAll(aDoc), (std::vector<std::string>{"S[]r", "T[r]\xc3\xa9", "E[r]r"}));
}

TEST(XmlReader, ErrorsCarryTheirTextAndLine)
{
    struct Case
    {
        const char* mName;
        std::string mDoc;
        const wchar_t* mError;
        int mLine;
        size_t mElementsBefore;
    };
    const std::vector<Case> kCases = {
        {"mismatched end", "<a>\n<b>\n</a>", L"End 'a' Doesn't Match Start 'b'", 3, 2},
        {"end without start", "\n</a>", L"Unexpected End", 2, 0},
        {"'<' inside a tag", "<a <b>", L"Unexpected '<'", 1, 0},
        {"'>' in text", "<a>x > y</a>", L"Unexpected '>'", 1, 1},
        {"control character", "<a>\x01</a>", L"Illegal Character", 1, 1},
        {"broken UTF-8", "<a>\xC3(</a>", L"Illegal Character", 1, 1},
        {"overlong UTF-8", "<a>\xC0\xAF</a>", L"Illegal Character", 1, 1},
        {"UTF-8 encoded surrogate", "<a>\xED\xA0\x80</a>", L"Illegal Character", 1, 1},
        {"UTF-8 past U+10FFFF", "<a>\xF4\x90\x80\x80</a>", L"Illegal Character", 1, 1},
        {"UTF-8 cut off at the end", "<a>\xE4\xB8", L"Illegal Character", 1, 1},
        {"end of input inside a tag", "<a><b", L"Unexpected End of File", 1, 1},
        {"end of input inside a comment", "<a><!-- x", L"Unexpected End of File", 1, 1},
        {"odd UTF-16 length inside a tag", std::string("\xFF\xFE<\0a", 5), L"Unexpected End of File", 1, 0},
        {"odd UTF-16 length between elements", std::string("\xFF\xFE<\0a\0>\0\n", 9), L"Illegal Character", 1, 1},
        {"broken UTF-8 inside a text", "<a>x\xC3(</a>", L"Unexpected End of File", 1, 1},
        {"broken UTF-8 inside a tag", "<a><b c=\"\xE0\x80\"/></a>", L"Unexpected End of File", 1, 1},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        XmlReader aReader;
        // The elements handed out before the failure are counted; mElementsBefore is that count.
        std::vector<std::string> anElements = ReadAll(aCase.mDoc, false, &aReader);
        EXPECT_EQ(anElements.size(), aCase.mElementsBefore);
        EXPECT_TRUE(aReader.HasFailed());
        EXPECT_EQ(aReader.GetErrorText(), aCase.mError);
        // The line is the one where reading stopped, not the line of the offending element's
        // start.
        EXPECT_EQ(aReader.GetLineNumber(), aCase.mLine);
        EXPECT_EQ(aReader.GetFileName(), "doc.xml");
        // Once failed it stays failed.
        XmlReaderElement e;
        EXPECT_FALSE(aReader.ReadElement(e));
    }
}

// Blanks and line ends after the root's end end the reading without an error.
TEST(XmlReader, TrailingWhiteSpaceAfterTheRootIsNoError)
{
    XmlReader aReader;
    EXPECT_EQ(ReadAll("<r/>\n\n  ", false, &aReader).size(), 2u);
    EXPECT_FALSE(aReader.HasFailed());
    EXPECT_EQ(aReader.GetLineNumber(), 3);
}

TEST(XmlReader, BoundsOnDepthAttributesAndElementLength)
{
    struct Case
    {
        const char* mName;
        std::string mDoc;
        const wchar_t* mError;
    };
    std::string aDeep;
    // Uses <= so the loop writes kMaxDepth+1 opening tags, one past the bound.
    for (int i = 0; i <= XmlReader::kMaxDepth; i++)
        aDeep += "<d>";
    std::string aWide = "<r";
    // kMaxAttributes+1 attributes, one past the bound.
    for (size_t i = 0; i <= XmlReader::kMaxAttributes; i++)
        aWide += " a" + std::to_string(i) + "=\"1\"";
    aWide += "/>";
    // A text of kMaxElementChars+1 characters is too long on its own.
    std::string aLong = "<r>" + std::string(XmlReader::kMaxElementChars + 1, 'x') + "</r>";
    // The value alone is exactly kMaxElementChars long. The tag's name, quotes and '=' push the
    // element past the bound, so the check must count characters inside quoted values too.
    std::string aLongValue = "<r v=\"" + std::string(XmlReader::kMaxElementChars, 'x') + "\"/>";
    const std::vector<Case> kCases = {
        {"nesting", aDeep, L"Too Deeply Nested"},
        {"attributes", aWide, L"Too Many Attributes"},
        {"element length", aLong, L"Element Too Long"},
        {"element length in a quoted value", aLongValue, L"Element Too Long"},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        XmlReader aReader;
        // Only the final error state matters here, so the elements read are dropped.
        ReadAll(aCase.mDoc, false, &aReader);
        EXPECT_TRUE(aReader.HasFailed());
        EXPECT_EQ(aReader.GetErrorText(), aCase.mError);
    }
    // Exactly at the depth bound is fine.
    std::string anAtBound;
    for (int i = 0; i < XmlReader::kMaxDepth; i++)
        anAtBound += "<d>";
    for (int i = 0; i < XmlReader::kMaxDepth; i++)
        anAtBound += "</d>";
    XmlReader aReader;
    // kMaxDepth starts plus kMaxDepth ends gives 2*kMaxDepth elements.
    EXPECT_EQ(ReadAll(anAtBound, false, &aReader).size(), size_t(2 * XmlReader::kMaxDepth));
    EXPECT_FALSE(aReader.HasFailed());
}

TEST(XmlReader, OpenFileReadsFromDiskAndFailsForAMissingFile)
{
    XmlReader aReader;
    EXPECT_FALSE(aReader.OpenFile("/nonexistent/vorn/doc.xml"));
    EXPECT_FALSE(aReader.IsOpen());
    XmlReaderElement e;
    EXPECT_FALSE(aReader.ReadElement(e));
    // A file that cannot be opened leaves the reader unopened but not failed. HasFailed reports
    // only errors met while reading.
    EXPECT_FALSE(aReader.HasFailed());
}

namespace
{

// Everything a reading shows: each element with the line after it, then the
// error state at the end.
std::vector<std::string> Trace(const std::string& theDoc, bool keepComments)
{
    // Unlike ReadAll, Trace records the line after every element and the final failure flag, text
    // and line. Two equal traces therefore agree on every state a caller can observe.
    XmlReader aReader;
    aReader.OpenBuffer(theDoc, "doc.xml");
    aReader.AllowComments(keepComments);
    std::vector<std::string> aResult;
    XmlReaderElement anElement;
    // The cap of 5000 keeps the trace finite.
    for (int i = 0; i < 5000 && aReader.ReadElement(anElement); i++)
        aResult.push_back(Describe(anElement) + " @" + std::to_string(aReader.GetLineNumber()));
    aResult.push_back("failed " + std::to_string(aReader.HasFailed()) + " " + WStringToString(aReader.GetErrorText()) +
                      " @" + std::to_string(aReader.GetLineNumber()));
    return aResult;
}

} // namespace

TEST(XmlReader, ShortcutsReadAsCharacterByCharacterReadingDoes)
{
    // Documents that meet each shortcut at its edges (names that open
    // comments or hold '/', '&', '!', entities in self-closing names,
    // quotes and blanks in texts, unquoted values, line ends, non-ASCII,
    // UTF-16, the element bound), then random documents spliced from such
    // pieces.
    std::vector<std::string> aDocs = {
        "<?xml version=\"1.0\"?>\n<a x=\"1\" y='2' z=3 w = \"4\"  >text  with \t blanks\r\n here</a>",
        "<r><img id=\"FISH\" path=\"p/q.png\"/><s a=\"x/\"/><t/>\n<u v=w/></r>",
        "<r><a&amp;b/><a&lt;b/><a&#65;/><x/y/><!x/><?pi some thing?></r>",
        "<r><!-- a comment --><!----><a!--b/>text \"quoted <b> and\" more</r>",
        "<r>Bubbles &amp; fish   swim</r  ><n>\xC3\xA9t\xC3\xA9 \xE2\x82\xAC plain</n></r>",
        "<r a=\"1\"b=\"2\" c d=\"\" e=>t</r>",
        "<r>a > b</r>",
        "<r>a\x01</r>",
        "<r>x</q>",
        "<r><a/></r></r>",
        std::string("\xFF\xFE<\0r\0/\0>\0", 10),
        "<r " + std::string(20, 'n') + "=\"v\"/>",
        "<r>" + std::string(XmlReader::kMaxElementChars - 2, 'x') + " y</r>",
        "<" + std::string(XmlReader::kMaxElementChars - 2, 'n') + "/>",
    };
    // Fragments of markup, chosen so that random splices land on tags, instructions, comments,
    // quotes, entities, line ends, a non-ASCII letter and a control byte.
    const char* kPieces[] = {"<", ">", "/>", "</", "<?", "?>", "<!--", "-->", "\"", "'", "=", " ", "\t", "\n",
                             "\r\n", "&amp;", "&lt;", "&", "/", "!", "?", "a", "bc", "name", "x=\"1\"", "\xC3\xA9",
                             "\x01", "r", "-", "   "};
    // The fixed seed 7 yields the same 3000 documents on every run, so a failing document index
    // reproduces.
    std::mt19937 aRandom(7);
    for (int i = 0; i < 3000; i++)
    {
        // Half of the documents open a root first, so pieces fall inside an element instead of
        // before one.
        std::string aDoc = i % 2 == 0 ? "<r>" : "";
        // Each document gets between 1 and 40 pieces.
        const int aCount = 1 + int(aRandom() % 40);
        for (int k = 0; k < aCount; k++)
            aDoc += kPieces[aRandom() % (sizeof kPieces / sizeof *kPieces)];
        aDocs.push_back(aDoc);
    }
    for (size_t i = 0; i < aDocs.size(); i++)
        for (bool keepComments : {false, true})
        {
            // The long element-bound documents are read only with comments off.
            if (keepComments && aDocs[i].size() > 1000)
                continue;
            // SetFastPaths is a static switch shared by every reader. Each Trace builds a fresh
            // reader after the switch is set, so the two traces differ only in the mode.
            XmlReader::SetFastPaths(false);
            const std::vector<std::string> aSlow = Trace(aDocs[i], keepComments);
            XmlReader::SetFastPaths(true);
            const std::vector<std::string> aFast = Trace(aDocs[i], keepComments);
            // Stops at the first mismatch and prints the document's first 200 bytes.
            ASSERT_EQ(aFast, aSlow) << "document " << i << (keepComments ? " with comments" : "") << ": "
                                    << aDocs[i].substr(0, 200);
        }
}

TEST(XmlReader, PlainElementsReadAsCharacterByCharacterReadingDoes)
{
    // Elements read whole in one pass, and the near misses each must leave
    // to the character-by-character reading: every step of the trace (the
    // element, the line after it, the error at the end) must agree.
    const size_t kMax = XmlReader::kMaxElementChars;
    std::string aManyAttributes = "<r";
    // Exactly kMaxAttributes attributes, with names repeating every 700 so the map holds far fewer
    // entries than the list. Adding " b" goes one past the bound.
    for (size_t i = 0; i < XmlReader::kMaxAttributes; i++)
        aManyAttributes += " a" + std::to_string(i % 700) + "=\"" + std::to_string(i) + "\"";
    std::string aDeep;
    // kMaxDepth+1 nested tags that carry an attribute, to reach the depth error through the
    // one-pass reading.
    for (int i = 0; i <= XmlReader::kMaxDepth; i++)
        aDeep += "<d k=\"1\">";
    // For the element bound, kMax-4 blanks plus the four characters of "<r/>" make exactly kMax,
    // and kMax-3 blanks make one more. Each pair of bound documents sits on either side of the
    // limit in the same way.
    const std::vector<std::string> kDocs = {
        "<r>\n  <img id=\"FISH\" path=\"a/b.png\" v=\"&lt;x&gt; &amp; &quot;q&quot; &nbsp;&cr;&zz; a=b c/d\"/>\n</r>",
        "<r a=\"1\"/><r a=\"1\" /><r a=\"1\"\t/><r/><r /><r\n/>",
        "<r a=\"x/\"/><r a=\"/\"/><r a=\"\"/><r a=\"\" b=\"2\"></r>",
        "<r a=\"1\" a=\"2\" b=\"3\" a=\"4\"></r>",
        "<r &amp;=\"1\" a&lt;b=\"2\"></r><a&amp;b></a&amp;b>",
        "<r a='1'/>", "<r a=1/>", "<r a = \"1\"/>", "<r a =\"1\"/>", "<r a= \"1\"/>", "<r a/>", "<r a b=\"1\"/>",
        "<r a=\"1\"b=\"2\"/>", "<r a=\"1\"/ >", "<r a=\"1\" / >", "<r/ >", "<r a=\"1\"\"/>", "<r a=\"1",
        "<r a=\"\xC3\xA9\"/>", "<r a=\"tab\there\"/>", "<r a=\"line\nend\"/>", "<r a=\"\x01\"/>",
        "<r a=\"x\">\n</r >", "<r></ r>", "<r></q>", "</r>", "<r></r></r>", "<r><s></r></s>", "<a?b></a?b>",
        "<a=b></a=b>", "<a/b/>", "<!r/>", "<?r?><r/>", "<r>t</r>", "<r>\"t\"</r>", "<r>a \"b  c\" d</r>",
        "<r>x > y</r>", "<r>a\x01</r>", "<r>caf\xC3\xA9 ok</r>", "<r>end of input", "<r>  lead  and  trail  </r>",
        "<r>\r\n\tthree\r\n\tlines\r\n</r>", "<r>a/b=c?d!e&amp;f&;g</r>", "<r>=</r>", "<r>/</r>", "<r>&amp;</r>",
        "<r>\n<!-- c --> after</r>", "<r> <", "<", " ", "x", "<r>x", std::string("<r>\0</r>", 8),
        std::string("\xEF\xBB\xBF<r a=\"1\">t</r>"), std::string("\xFF\xFE<\0r\0>\0t\0<\0/\0r\0>\0", 18),
        // The element bound, counted from the blanks before a tag or text
        // through the '>' or the '<' that ends it.
        std::string(kMax - 4, ' ') + "<r/>", std::string(kMax - 3, ' ') + "<r/>",
        "<r>" + std::string(kMax - 2, ' ') + "x</r>", "<r>" + std::string(kMax - 1, ' ') + "x</r>",
        "<r>" + std::string(kMax - 1, 'x') + "</r>", "<r>" + std::string(kMax, 'x') + "</r>",
        "<r a=\"" + std::string(kMax - 7, 'v') + "\">", "<r a=\"" + std::string(kMax - 6, 'v') + "\">",
        "<" + std::string(kMax - 3, 'n') + "/>", "<" + std::string(kMax - 2, 'n') + "/>",
        aManyAttributes + "/>", aManyAttributes + " b=\"1\"/>", aDeep,
    };
    // Values and texts of every length up to a few times the sixteen bytes
    // taken at once, with a byte each reading must stop at, or decode, or
    // collapse, at the start, the middle and the end; the same values at the
    // very end of the input.
    std::vector<std::string> aDocs = kDocs;
    // Bytes the readings treat specially: an entity and a bare '&', control bytes, a two-byte
    // UTF-8 letter, blanks and line ends to collapse, quotes, '<' and '>'.
    const char* kOdd[] = {"&amp;", "&", "\x01", "\x7F", "\xC3\xA9", "\t", "\n", "\"", "<", ">", "  ", " \r\n "};
    // Lengths 0 through 40 cover runs shorter than, equal to and spanning a few of the
    // sixteen-byte blocks.
    for (size_t aLength = 0; aLength <= 40; aLength++)
        for (const char* anOdd : kOdd)
            for (size_t aPlace : {size_t(0), aLength / 2, aLength})
            {
                std::string aRun(aLength, 'v');
                // A blank at indices 3, 10, 17 and so on gives texts inner blanks to collapse.
                for (size_t k = 3; k < aLength; k += 7)
                    aRun[k] = ' ';
                // The odd piece is inserted before, in the middle of, or after the run of 'v'.
                aRun.insert(aPlace, anOdd);
                // The full element carries the run in a quoted value and in a text. Value b has
                // the same length with no odd byte in it.
                aDocs.push_back("<r a=\"" + aRun + "\" b=\"" + std::string(aLength, 'w') + "\">" + aRun + "</r>");
                // A quoted value and a text cut off at the end of input test how each reading
                // stops at the last byte.
                aDocs.push_back("<r a=\"" + aRun);
                aDocs.push_back("<r>" + aRun);
            }
    for (size_t i = 0; i < aDocs.size(); i++)
        for (bool keepComments : {false, true})
        {
            // Comments change nothing past the short documents above.
            if (keepComments && (i >= kDocs.size() || aDocs[i].size() > 1000))
                continue;
            // Slow then fast, the same way as in the test above; the switch stays on after the
            // last pass.
            XmlReader::SetFastPaths(false);
            const std::vector<std::string> aSlow = Trace(aDocs[i], keepComments);
            XmlReader::SetFastPaths(true);
            const std::vector<std::string> aFast = Trace(aDocs[i], keepComments);
            ASSERT_EQ(aFast, aSlow) << "document " << i << ": " << aDocs[i].substr(0, 200);
        }
}

TEST(XmlReader, ElementReadIntoAgainKeepsItsMapRightWhateverTheCallerDidToIt)
{
    // Tags that repeat the names of earlier ones (in the same order, another
    // order, fewer, more, repeated), read into one element by a caller that
    // changes the map between reads in each way a caller can, against a new
    // element for every read: the maps and lists must be the same.
    std::string aDoc = "<r>";
    // Tags that reuse names in the same order, another order, with fewer, with more, or with a
    // repeat. They include a text, an entity value, blanks around '=', and names of equal length
    // that differ in one character.
    const char* kTags[] = {
        "<i id=\"1\" path=\"a\" rows=\"2\"/>", "<i id=\"2\" path=\"b\" rows=\"3\"/>", "<s id=\"3\" v=\"0.5\"/>",
        "<i path=\"c\" id=\"4\" rows=\"4\"/>",  "<i id=\"5\" path=\"d\"/>",             "<t>text</t>",
        "<i id=\"6\" path=\"e\" rows=\"5\" cols=\"1\"/>", "<i id=\"7\" id=\"8\" path=\"f\"/>",
        "<i id=\"9\" path=\"g\" rows=\"6\"/>",  "<i a=\"1\" b=\"2\" c=\"3\" d=\"4\" e=\"5\" f=\"6\" g=\"7\" h=\"8\" i=\"9\"/>",
        "<i id=\"10\" path=\"h\" rows=\"7\"/>", "<s id=\"11\" v=\"1\"/>", "<i id = \"12\" path=\"i\" rows=\"8\"/>",
        "<i id=\"&amp;\" path=\"j\" rows=\"9\"/>",
        // Names as long as each other that differ in one place.
        "<i abcdefgh=\"1\" x=\"2\"/>", "<i abcdefgX=\"1\" x=\"2\"/>", "<i Xbcdefgh=\"1\" x=\"2\"/>",
        "<i abcdXfgh=\"1\" x=\"2\"/>", "<i abcdefgh=\"1\" y=\"2\"/>", "<i abcdefgh=\"1\" x=\"2\"/>",
    };
    // Twelve rounds of the twenty tags make the name sets recur many times.
    for (int aRound = 0; aRound < 12; aRound++)
        for (const char* aTag : kTags)
            aDoc += aTag;
    aDoc += "</r>";

    using Meddle = void (*)(XmlReaderElement&);
    // Each caller changes the kept element's map or list in its own way after every read. The next
    // read must still give the same result as a new element.
    const std::vector<std::pair<const char*, Meddle>> kCallers = {
        {"reads only", [](XmlReaderElement&) {}},
        {"adds a name", [](XmlReaderElement& e) { e.mAttributes[L"added"] = L"x"; }},
        {"erases a name", [](XmlReaderElement& e) { e.mAttributes.erase(L"path"); }},
        {"erases then adds", [](XmlReaderElement& e)
         {
             if (!e.mAttributes.empty())
             {
                 e.mAttributes.erase(e.mAttributes.begin());
                 e.mAttributes[L"id"] = L"again";
             }
         }},
        {"changes a value", [](XmlReaderElement& e) { e.mAttributes[L"id"] = L"changed"; }},
        {"erases one, adds another and stores it again", [](XmlReaderElement& e)
         {
             if (e.mAttributes.size() > 1)
             {
                 e.mAttributes.erase(e.mAttributes.begin());
                 e.mAttributes[L"zz"] = L"1";
                 e.AddAttribute(L"zz", L"2");
             }
         }},
        {"stores a name again", [](XmlReaderElement& e) { e.AddAttribute(L"id", L"again"); }},
        {"clears", [](XmlReaderElement& e) { e.mAttributes.clear(); }},
        {"renames in the list", [](XmlReaderElement& e)
         {
             for (auto& aPair : e.mAttributeList)
                 aPair.first += L"x";
         }},
        {"adds to the list", [](XmlReaderElement& e) { e.mAttributeList.emplace_back(L"id", L"more"); }},
        {"drops from the list", [](XmlReaderElement& e)
         {
             if (!e.mAttributeList.empty())
                 e.mAttributeList.pop_back();
         }},
        {"clears both", [](XmlReaderElement& e)
         {
             e.mAttributes.clear();
             e.mAttributeList.clear();
         }},
        {"takes the map", [](XmlReaderElement& e) { auto aTaken = std::move(e.mAttributes); }},
        {"swaps in another", [](XmlReaderElement& e)
         {
             std::map<std::wstring, std::wstring> anOther = {{L"id", L"o"}, {L"path", L"p"}, {L"rows", L"r"}};
             e.mAttributes.swap(anOther);
         }},
    };
    // Runs every caller in both reading modes.
    for (bool aFast : {true, false})
        for (const auto& [aName, aMeddle] : kCallers)
        {
            SCOPED_TRACE(std::string(aName) + (aFast ? "" : ", character by character"));
            XmlReader::SetFastPaths(aFast);
            // Two readers over the same document, stepped in lockstep: one reads into aKept again
            // and again, the other into a new element each time.
            XmlReader aReused, aFresh;
            aReused.OpenBuffer(aDoc);
            aFresh.OpenBuffer(aDoc);
            XmlReaderElement aKept;
            for (int i = 0;; i++)
            {
                XmlReaderElement aNew;
                const bool aGot = aReused.ReadElement(aKept);
                // Both readers must end at the same element.
                ASSERT_EQ(aGot, aFresh.ReadElement(aNew));
                if (!aGot)
                    break;
                SCOPED_TRACE(i);
                ASSERT_EQ(aKept.mAttributes, aNew.mAttributes);
                ASSERT_EQ(aKept.mAttributeList, aNew.mAttributeList);
                // The element is changed only after the comparison, so it is the next ReadElement
                // that must undo the change.
                aMeddle(aKept);
            }
            EXPECT_FALSE(aReused.HasFailed());
        }
    // Leaves the shared static switch on after the loop ends with it off.
    XmlReader::SetFastPaths(true);
}

TEST(XmlReader, OneNameRepeatedManyTimesKeepsOneEntryAndEveryPair)
{
    // Sixty thousand repeats, far past the tags whose maps are kept: the map
    // keeps one entry with the last value, the list every pair.
    std::string aDoc = "<r";
    // Sixty thousand copies of one name in a single tag.
    const size_t aCount = 60000;
    for (size_t i = 0; i < aCount; i++)
        aDoc += " a=\"" + std::to_string(i % 10) + "\"";
    aDoc += "/>";
    {
        XmlReader aReader;
        aReader.OpenBuffer(aDoc);
        XmlReaderElement e;
        ASSERT_TRUE(aReader.ReadElement(e));
        EXPECT_EQ(e.mAttributeList.size(), aCount);
        EXPECT_EQ(e.mAttributes, (std::map<std::wstring, std::wstring>{{L"a", std::to_wstring((aCount - 1) % 10)}}));
        // The self-closing tag's end still follows after the huge start.
        ASSERT_TRUE(aReader.ReadElement(e));
        EXPECT_EQ(e.mType, XmlReaderElement::TYPE_END);
    }
}
