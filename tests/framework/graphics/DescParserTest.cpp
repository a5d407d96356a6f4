// The descriptor language: file reading and encodings, command splitting,
// tokenising, quoting, defines and parameter conversions.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "framework/core/Common.h"
#include "framework/graphics/DescParser.h"

using namespace Vorn;

namespace
{
// Records each command as its elements' text, with the line it began on;
// "Define name value" stores a define so lookups can be tested.
class RecordingParser : public DescParserW
{
public:
    // Each handled command as DataToString renders it, in the order the parser handed them over.
    std::vector<std::wstring> mCommands;
    // The value of mCurrentLineNum when each command arrived; the tests expect the line a command
    // began on, even when it spans several lines.
    std::vector<int> mLines;
    // Every message passed to Error, so a test can tell that a load failed without reporting
    // anything.
    std::vector<std::wstring> mErrors;
    bool mFailOn = false;

    // Records the message, then returns the base class's result unchanged, so a command that
    // returns it ends the load exactly as the base decides.
    bool Error(const std::wstring& theError) override
    {
        mErrors.push_back(theError);
        return DescParserW::Error(theError);
    }

    // The command is recorded before it is inspected, so a failing command is counted too: "A;
    // fail 1; B;" leaves two entries.
    bool HandleCommand(const ListDataElement& theParams) override
    {
        mCommands.push_back(DataToString(&theParams));
        mLines.push_back(mCurrentLineNum);
        // Element 0 is always read as a single element: a leading list is rejected with "Missing
        // Command" before any command is handed over.
        std::wstring aName = static_cast<SingleDataElementW*>(theParams.mElementVector[0])->mString;
        if (aName == L"fail")
            return Error(L"failed here");
        if (aName == L"Define" && theParams.mElementVector.size() == 3)
        {
            // A list value goes through Dereference into a fresh list, so any define names inside
            // it are replaced by their values before it is stored.
            ListDataElement* aValue = new ListDataElement();
            DataElement* aSource = theParams.mElementVector[2];
            DataElement* aStored = nullptr;
            if (aSource->mIsList && Dereference(static_cast<ListDataElement*>(aSource), aValue))
                aStored = aValue;
            else
            {
                // When the value is not a list, or it cannot be dereferenced, the fresh list is
                // dropped and the source element is duplicated as it stands.
                delete aValue;
                aStored = aSource->Duplicate();
            }
            // The key is upper-cased, which is what lets GetDefine(L"nums") find "Define Nums".
            std::wstring aKey = WStringToUpper(static_cast<SingleDataElementW*>(theParams.mElementVector[1])->mString);
            // Frees whatever an earlier Define of the same name stored, so each key owns exactly
            // one value.
            delete mDefineMap[aKey];
            mDefineMap[aKey] = aStored;
        }
        return true;
    }

    bool Load(const std::string& theText)
    {
        // Narrow text is passed as raw bytes; with no byte-order mark, each byte is read as the
        // character of the same value (0xE9 gives U+00E9).
        return LoadDescriptorBytes(reinterpret_cast<const uint8_t*>(theText.data()), theText.size());
    }
};

std::vector<uint8_t> Utf16(const std::wstring& theText, bool bigEndian)
{
    // A byte-order mark comes first (FF FE little-endian, FE FF big-endian), then the low 16 bits
    // of each character in the chosen order: 'A' gives 41 00 or 00 41.
    std::vector<uint8_t> aBytes = {uint8_t(bigEndian ? 0xFE : 0xFF), uint8_t(bigEndian ? 0xFF : 0xFE)};
    for (wchar_t c : theText)
    {
        uint8_t aLow = uint8_t(c & 0xFF), aHigh = uint8_t((c >> 8) & 0xFF);
        aBytes.push_back(bigEndian ? aHigh : aLow);
        aBytes.push_back(bigEndian ? aLow : aHigh);
    }
    return aBytes;
}
} // namespace

TEST(DescParser, EncodingsGiveTheSameCommands)
{
    // The text mixes a CRLF line end, both quote styles, a list and a non-ASCII character, so all
    // three encodings must agree on each of them.
    const std::wstring aText = L"Cmd 'x' (1 2);\r\nOther \"\xE9\";";
    RecordingParser a8;
    std::string aNarrow;
    // Truncating to char is lossless here because every character is below 0x100.
    for (wchar_t c : aText)
        aNarrow += char(c);
    ASSERT_TRUE(a8.Load(aNarrow));
    for (bool aBig : {false, true})
    {
        RecordingParser a16;
        std::vector<uint8_t> aBytes = Utf16(aText, aBig);
        // The stray 'X' after the terminator would otherwise become one more command, since a last
        // command needs no semicolon (see E below); equal command lists show that nothing after
        // 0xFFFF is read.
        aBytes.push_back(0xFF);
        aBytes.push_back(0xFF); // 0xFFFF ends the file
        aBytes.push_back('X');
        aBytes.push_back(0);
        ASSERT_TRUE(a16.LoadDescriptorBytes(aBytes.data(), aBytes.size()));
        EXPECT_EQ(a16.mCommands, a8.mCommands);
    }
    // Elements are joined with ", " inside parentheses, quotes are kept, and the CRLF between
    // commands leaves no trace.
    EXPECT_EQ(a8.mCommands, (std::vector<std::wstring>{L"(Cmd, 'x', (1, 2))", L"(Other, \"\xE9\")"}));
}

TEST(DescParser, CommandsLinesCommentsAndQuotes)
{
    RecordingParser p;
    // A line that starts with # is dropped, even inside an open quote, while a # inside a token
    // (x#y) stays. Semicolons inside quotes do not split commands, and \" inside double quotes
    // gives a literal quote.
    ASSERT_TRUE(p.Load("A 1; B 2;\n"
                       "  \n"
                       "# a comment; not a command\n"
                       "C (1,\n"
                       "   2,\n"
                       "   3) x#y;\n"
                       "D 'a;b' \"q\\\"r\";\n"
                       "E 'multi\n"
                       "# kept out even inside quotes\n"
                       "line'"));
    EXPECT_EQ(p.mCommands, (std::vector<std::wstring>{L"(A, 1)", L"(B, 2)", L"(C, (1, 2, 3), x#y)", L"(D, 'a;b', \"q\"r\")",
                                                      L"(E, 'multi\nline')"}));
    EXPECT_EQ(p.mLines, (std::vector<int>{1, 1, 4, 7, 8}));
    // After a load, the per-line state is cleared.
    EXPECT_EQ(p.mCurrentLineNum, 0);
    EXPECT_TRUE(p.mCurrentLine.empty());
}

TEST(DescParser, TokeniserErrors)
{
    struct Case
    {
        const char* mText;
        const wchar_t* mError;
    };
    // "b(1)" shows that a list may not open directly after a token, and "(1 2) A" that a command
    // must begin with a plain token.
    const Case aCases[] = {
        {"A b(1);", L"Unexpected List Start"},
        {"A 1);", L"Unexpected List End"},
        {"A (1 2;", L"Unterminated List"},
        {"A 'abc;", L"Unterminated Single Quotes"},
        {"A \"abc;", L"Unterminated Double Quotes"},
        {"(1 2) A;", L"Missing Command"},
    };
    for (const Case& c : aCases)
    {
        RecordingParser p;
        // The "Next;" line would be recorded if errors were ignored. The failing command itself
        // never reaches HandleCommand, because tokenising fails first.
        EXPECT_FALSE(p.Load(std::string(c.mText) + "\nNext;")) << c.mText;
        EXPECT_EQ(p.mError, c.mError) << c.mText;
        EXPECT_TRUE(p.mCommands.empty()) << c.mText; // the first error ends the load
    }
    RecordingParser p;
    // "fail" returns the result of Error, so A and fail are recorded and B never runs.
    EXPECT_FALSE(p.Load("A;\nfail 1;\nB;"));
    EXPECT_EQ(p.mCommands.size(), 2u);

    // Deep nesting is refused, never recursed into without bound.
    RecordingParser aDeep;
    EXPECT_FALSE(aDeep.Load("A " + std::string(10000, '(') + ";"));
}

TEST(DescParser, ListsAndNesting)
{
    RecordingParser p;
    // Commas and spaces both separate elements, and an empty list survives as ().
    ASSERT_TRUE(p.Load("A ((1 2) (3 4)) (1, 2,3) ();"));
    EXPECT_EQ(p.mCommands[0], L"(A, ((1, 2), (3, 4)), (1, 2, 3), ())");
}

TEST(DescParser, UnquoteAndNumberTokens)
{
    EXPECT_EQ(DescParserW::Unquote(L"plain"), L"plain");
    // Inside single quotes a doubled quote gives one quote, and a quoted part followed by plain
    // text is joined to it ('ab'cd gives abcd).
    EXPECT_EQ(DescParserW::Unquote(L"'it''s'"), L"it's");
    EXPECT_EQ(DescParserW::Unquote(L"\"say 'hi'\""), L"say 'hi'");
    EXPECT_EQ(DescParserW::Unquote(L"'ab'cd"), L"abcd");
    EXPECT_EQ(DescParserW::Unquote(L""), L"");
    // As these cases show, a token counts as a number when it opens with a digit, a sign or a
    // quote, whatever follows (-x passes); empty, alphabetic and underscore-led tokens do not.
    for (const wchar_t* aToken : {L"1", L"-x", L"+", L"'a'", L"\"b\""})
        EXPECT_TRUE(DescParserW::IsNumberToken(aToken)) << WStringToString(aToken);
    for (const wchar_t* aToken : {L"", L"abc", L"_1"})
        EXPECT_FALSE(DescParserW::IsNumberToken(aToken)) << WStringToString(aToken);
}

TEST(DescParser, DefinesAndConversions)
{
    RecordingParser p;
    ASSERT_TRUE(p.Load("Define Nums (1 2 0x10);"
                       "Define Words ('a' \"b\" 7);"
                       "Define Single 'quoted';"
                       "Define Nested ((1 2) (3 4));"
                       "Define c1 'see';"));
    // Define lookups are case-insensitive.
    ASSERT_NE(p.GetDefine(L"nums"), nullptr);
    EXPECT_EQ(p.GetDefine(L"missing"), nullptr);

    std::vector<int> anInts;
    ListDataElement aNums;
    aNums.mElementVector.push_back(new SingleDataElementW(L"NUMS"));
    // A single element naming a define is resolved through it; the upper-case name still matches,
    // and 0x10 is read as hexadecimal 16.
    EXPECT_TRUE(p.DataToIntVector(aNums.mElementVector[0], &anInts));
    EXPECT_EQ(anInts, (std::vector<int>{1, 2, 16}));

    std::vector<double> aDoubles;
    ListDataElement aList;
    aList.mElementVector.push_back(new SingleDataElementW(L"1.5"));
    aList.mElementVector.push_back(new SingleDataElementW(L"'-2'"));
    EXPECT_TRUE(p.DataToDoubleVector(&aList, &aDoubles));
    EXPECT_EQ(aDoubles, (std::vector<double>{1.5, -2}));
    // A bare word is taken as a define name, so the undefined x fails the whole conversion.
    aList.mElementVector.push_back(new SingleDataElementW(L"x"));
    EXPECT_FALSE(p.DataToDoubleVector(&aList, &aDoubles));
    EXPECT_EQ(p.mError, L"Unable to Dereference \"x\"");

    std::vector<std::wstring> aStrings;
    SingleDataElementW aWords(L"words");
    EXPECT_TRUE(p.DataToStringVector(&aWords, &aStrings));
    // Quotes are stripped, and the number 7 comes back as the text "7".
    EXPECT_EQ(aStrings, (std::vector<std::wstring>{L"a", L"b", L"7"}));
    SingleDataElementW aNested(L"Nested");
    EXPECT_FALSE(p.DataToStringVector(&aNested, &aStrings));
    // After the failure the output is empty, even though the previous call had filled it.
    EXPECT_TRUE(aStrings.empty());
    SingleDataElementW aMissing(L"nothing");
    EXPECT_FALSE(p.DataToStringVector(&aMissing, &aStrings));
    EXPECT_EQ(p.mError, L"Unable to Dereference \"nothing\"");

    std::wstring aText;
    SingleDataElementW aSingle(L"single");
    EXPECT_TRUE(p.DataToSingleString(&aSingle, &aText));
    EXPECT_EQ(aText, L"quoted");
    SingleDataElementW aLiteral(L"'lit''s'");
    EXPECT_TRUE(p.DataToSingleString(&aLiteral, &aText));
    EXPECT_EQ(aText, L"lit's");
    // A list, or a define that holds a list, is refused where one string is wanted.
    EXPECT_FALSE(p.DataToSingleString(&aNums, &aText));
    SingleDataElementW aNumsName(L"Nums");
    EXPECT_FALSE(p.DataToSingleString(&aNumsName, &aText));

    ListDataElement aLists;
    EXPECT_TRUE(p.DataToList(&aNested, &aLists));
    EXPECT_EQ(DescParserW::DataToString(&aLists), L"((1, 2), (3, 4))");
    // A define that holds a single value is refused where a list is wanted.
    EXPECT_FALSE(p.DataToList(&aSingle, &aLists));

    // Copies are deep; assignment replaces.
    ListDataElement aCopy(aLists);
    aLists.Clear();
    EXPECT_EQ(DescParserW::DataToString(&aCopy), L"((1, 2), (3, 4))");
    aLists = aCopy;
    // Self-assignment must leave the elements intact.
    aLists = aLists;
    EXPECT_EQ(DescParserW::DataToString(&aLists), L"((1, 2), (3, 4))");
}

TEST(DescParser, LoadsFromTheDiskAndFailsQuietlyWithoutAFile)
{
    std::filesystem::path aPath = std::filesystem::temp_directory_path() / "vorn_descparser_test.txt";
    {
        // Binary mode keeps the "\n" exactly as written.
        std::ofstream anOut(aPath, std::ios::binary);
        anOut << "A 1;\nB 2;";
    }
    RecordingParser p;
    EXPECT_TRUE(p.LoadDescriptor(aPath.string()));
    EXPECT_EQ(p.mCommands.size(), 2u);
    std::filesystem::remove(aPath);
    RecordingParser q;
    EXPECT_FALSE(q.LoadDescriptor(aPath.string()));
    // A missing file makes the load fail without any call to Error.
    EXPECT_TRUE(q.mErrors.empty());
}
