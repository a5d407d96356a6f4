// Font descriptors: every command, every error message with its line, and
// fonts made from a glyph strip and a widths file.
#include <gtest/gtest.h>

#include "FontTestFiles.h"
#include "framework/core/Common.h"
#include "framework/graphics/FontData.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImage.h"

using namespace Vorn;

namespace
{
struct Loaded
{
    // The deleter calls Release rather than delete, dropping the single reference LoadText takes.
    std::unique_ptr<FontData, void (*)(FontData*)> mData{nullptr, [](FontData* d) { d->Release(); }};
    // The path is kept so a test can try loading the same file again.
    std::string mPath;
};

Loaded LoadText(VornTest::FontFolder& theFolder, const std::string& theText)
{
    // Load's result is ignored here; tests check mInitialized, mError and mLastErrorReport
    // instead.
    Loaded aLoaded;
    aLoaded.mPath = theFolder.Write("font.txt", theText);
    FontData* aData = new FontData();
    // The reference is taken before Load, so the object is counted for its whole life.
    aData->AddRef();
    aData->Load(nullptr, aLoaded.mPath);
    aLoaded.mData.reset(aData);
    return aLoaded;
}

FontLayer* Layer(FontData* theData, const wchar_t* theName)
{
    // Returns null for an unknown name. Layer names are looked up in upper case ("FACE" for Face),
    // matching how the loader stores them.
    auto anIt = theData->mFontLayerMap.find(theName);
    return anIt == theData->mFontLayerMap.end() ? nullptr : anIt->second;
}
} // namespace

TEST(FontData, BasicDescriptorLoads)
{
    VornTest::FontFolder aFolder;
    Loaded f = LoadText(aFolder, VornTest::kBasicDescriptor);
    ASSERT_TRUE(f.mData->mInitialized) << f.mData->mLastErrorReport;
    EXPECT_EQ(f.mData->mDefaultPointSize, 12);
    FontLayer* aFace = Layer(f.mData.get(), L"FACE");
    ASSERT_NE(aFace, nullptr);
    EXPECT_EQ(aFace->GetCharData(L'B')->mImageRect, Rect(8, 0, 8, 10));
    EXPECT_EQ(aFace->GetCharData(L'V')->mWidth, 8);
    EXPECT_EQ(aFace->mHeight, 10);
    EXPECT_EQ(aFace->mAscent, 8);
    // A character with no record in the layer gives null, not an empty record.
    EXPECT_EQ(aFace->GetCharData(0x4100), nullptr);
    EXPECT_EQ(f.mData->mCharSet.size(), 0u); // only the CHARLIST define fills it
    // A second load of the same data is refused.
    EXPECT_FALSE(f.mData->Load(nullptr, f.mPath));
}

TEST(FontData, DefinesSpanListsColoursMapsAndKerning)
{
    VornTest::FontFolder aFolder;
    Loaded f = LoadText(aFolder, std::string(VornTest::kBasicDescriptor) +
                                     "Define CharList ('a' 'b' 'xy' (1));\n"
                                     "CreateHorzSpanRectList Span (10 20 0 16) (5 7 3);\n"
                                     "LayerSetColorMult Face (1 0.5 0 1);\n"
                                     "LayerSetColorAdd Face (0 0 0 -0.5);\n"
                                     "SetCharMap ('a' 'b') ('A' 'B');\n"
                                     "LayerSetKerningPairs Face ('AV' 'VA') (200 -2);\n"
                                     "LayerSetCharOffsets Face ('A') ((1 -2));\n"
                                     "LayerSetCharOrders Face ('V') (5);\n"
                                     "LayerSetBaseOrder Face -1;\n"
                                     "LayerSetOffset Face (3 4);\n"
                                     "LayerPointRange Face 10 20;\n"
                                     "LayerSetPointSize Face 12;\n"
                                     "LayerSetDrawMode Face 1;\n"
                                     "LayerSetSpacing Face 1;\n"
                                     "LayerRequireTags Face ('bold');\n"
                                     "LayerExcludeTags Face Chars;\n"
                                     "CreateLayerFrom Copy Face;\n");
    ASSERT_TRUE(f.mData->mInitialized) << f.mData->mLastErrorReport;
    EXPECT_EQ(f.mData->mCharSet, (std::set<wchar_t>{L'a', L'b'}));
    // Starting from (10, 20) with height 16, the widths 5, 7 and 3 are laid side by side: x = 10,
    // 10 + 5 = 15, 15 + 7 = 22.
    EXPECT_EQ(DescParserW::DataToString(f.mData->GetDefine(L"span")), L"((10, 20, 5, 16), (15, 20, 7, 16), (22, 20, 3, 16))");
    FontLayer* aFace = Layer(f.mData.get(), L"FACE");
    // Fractions are scaled by 255 and truncated: 0.5 gives 127, and -0.5 gives -127 for the added
    // alpha.
    EXPECT_EQ(aFace->mColorMult, Color(255, 127, 0, 255));
    EXPECT_EQ(aFace->mColorAdd, Color(0, 0, 0, -127));
    EXPECT_EQ(f.mData->MapChar(L'a'), L'A');
    EXPECT_EQ(f.mData->MapChar(L'b'), L'B');
    EXPECT_EQ(f.mData->MapChar(L'c'), L'c');
    // The value 200 comes back as 200 − 256 = −56, so the kerning amount wraps as a signed byte;
    // VA keeps its −2.
    EXPECT_EQ(aFace->GetCharData(L'A')->GetKerning(L'V'), -56);
    EXPECT_EQ(aFace->GetCharData(L'V')->GetKerning(L'A'), -2);
    EXPECT_EQ(aFace->GetCharData(L'A')->mOffsetY, -2);
    EXPECT_EQ(aFace->GetCharData(L'V')->mOrder, 5);
    EXPECT_EQ(aFace->mBaseOrder, -1);
    EXPECT_EQ(aFace->mOffsetX, 3);
    EXPECT_EQ(aFace->mMinPointSize, 10);
    EXPECT_EQ(aFace->mMaxPointSize, 20);
    EXPECT_EQ(aFace->mDrawMode, 1);
    // Tags are stored upper-cased.
    EXPECT_EQ(aFace->mRequiredTags, std::vector<std::wstring>{L"BOLD"});
    // Chars is resolved as a define of the basic descriptor, and its characters A, B and V become
    // the excluded tags.
    EXPECT_EQ(aFace->mExcludedTags, (std::vector<std::wstring>{L"A", L"B", L"V"}));
    FontLayer* aCopy = Layer(f.mData.get(), L"COPY");
    ASSERT_NE(aCopy, nullptr);
    EXPECT_NE(aCopy, aFace);
    // The copy shares the source layer's image but gets its own character records, each carrying
    // the kerning.
    EXPECT_EQ(aCopy->mImage, aFace->mImage);
    EXPECT_EQ(aCopy->GetCharData(L'A')->GetKerning(L'V'), -56);
    EXPECT_NE(aCopy->GetCharData(L'A'), aFace->GetCharData(L'A')); // records copied deeply
}

TEST(FontData, SharedImageFileLoadsOnce)
{
    VornTest::FontFolder aFolder;
    Loaded f = LoadText(aFolder, std::string(VornTest::kBasicDescriptor) +
                                     "CreateLayer Shadow;\nLayerSetImage Shadow \"./glyphs.png\";\n");
    ASSERT_TRUE(f.mData->mInitialized) << f.mData->mLastErrorReport;
    // "./glyphs.png" and the basic descriptor's image name resolve to one entry, so both layers
    // share a single loaded image.
    EXPECT_EQ(f.mData->mImageMap.size(), 1u);
    EXPECT_EQ(Layer(f.mData.get(), L"SHADOW")->mImage, Layer(f.mData.get(), L"FACE")->mImage);
}

TEST(FontData, ErrorMessagesNameTheLineAndCommand)
{
    struct Case
    {
        const char* mCommand;
        std::vector<std::wstring> mErrors; // the messages, in order; last one ended the load
    };
    const Case aCases[] = {
        {"Frobnicate 1", {L"Unknown Command"}},
        {"SetDefaultPointSize", {L"Invalid Number of Parameters"}},
        {"LayerSetAscent Face 1 2", {L"Invalid Number of Parameters"}},
        {"Define 9lives 1", {L"Invalid Paramater Type"}},
        {"Define Num 3;\nLayerSetAscent Face Num", {L"Invalid Paramater Type"}},
        {"LayerSetAscent Face '3'", {L"Invalid Paramater Type"}},
        {"LayerSetDrawMode Face 2", {L"Invalid Paramater Type"}},
        {"LayerSetOffset Face (1 2 3)", {L"Invalid Paramater Type"}},
        {"LayerSetColorMult Face (1 1 1)", {L"Invalid Paramater Type"}},
        {"LayerSetCharWidths Face ('A' 'B') (1)", {L"List Size Mismatch"}},
        {"SetCharMap ('a') ('A' 'B')", {L"List Size Mismatch"}},
        {"LayerSetCharWidths Nope ('A') (1)", {L"Undefined Layer", L"Invalid Paramater Type"}},
        {"CreateLayerFrom X Nope", {L"Undefined Layer", L"Invalid Paramater Type"}},
        {"LayerSetImage Face 'missing.png'", {L"Failed to Load Image"}},
        {"CreateLayer Bare;\nLayerSetImageMap Bare ('A') ((0 0 1 1))", {L"Layer image not set"}},
        {"LayerSetImageMap Face ('A' 'B') ((0 0 8 10) (57 0 8 10))", {L"Image rectangle out of bounds"}},
        {"LayerSetImageMap Face ('A') ((-1 0 8 10))", {L"Image rectangle out of bounds"}},
        {"LayerSetImageMap Face ('A') ((0 0 8 11))", {L"Image rectangle out of bounds"}},
        {"LayerSetKerningPairs Face ('A' 'AV') (1 2)", {L"Invalid Paramater Type"}},
        {"LayerSetImageMap Face ('A') (Undefined)", {L"Unable to Dereference \"Undefined\"", L"Invalid Paramater Type"}},
        {"LayerSetImageMap Face Chars Chars", {L"Invalid Paramater Type"}},
        {"LayerSetCharWidths Face (Undefined) (1)", {L"Unable to Dereference \"Undefined\"", L"Invalid Paramater Type"}},
        {"Define X (1 Undefined)", {L"Unable to Dereference \"Undefined\""}},
        {"Oops (1 2", {L"Unterminated List"}},
    };
    for (const Case& c : aCases)
    {
        VornTest::FontFolder aFolder;
        // The failing command starts on line 12 (the basic descriptor has 11).
        struct Recorder : FontData
        {
            // Every message in order, since mError keeps only the last one.
            std::vector<std::wstring> mAll;
            bool Error(const std::wstring& e) override
            {
                mAll.push_back(e);
                return FontData::Error(e);
            }
        };
        // The SetDefaultPointSize 99 line after the case would change the point size if loading
        // went on past the error.
        std::string aPath = aFolder.Write("font.txt", std::string(VornTest::kBasicDescriptor) + c.mCommand +
                                                          ";\nSetDefaultPointSize 99;\n");
        Recorder* aData = new Recorder();
        aData->AddRef();
        aData->Load(nullptr, aPath);
        EXPECT_FALSE(aData->mInitialized) << c.mCommand;
        EXPECT_EQ(aData->mAll, c.mErrors) << c.mCommand;
        EXPECT_EQ(aData->mDefaultPointSize, 12) << c.mCommand; // nothing after the error ran
        std::string aCommandText = c.mCommand;
        size_t aLastLine = aCommandText.rfind('\n');
        // The report names the line of the failing command: 12, or 13 when the case puts a define
        // line before it.
        int aLine = 12 + (aLastLine == std::string::npos ? 0 : 1);
        std::string anExpected = "Font Descriptor Error in " + aPath + "\r\n" + WStringToString(c.mErrors.back()) +
                                 " on Line " + std::to_string(aLine) + ":\r\n\r\n" +
                                 (aLastLine == std::string::npos ? aCommandText : aCommandText.substr(aLastLine + 1));
        EXPECT_EQ(aData->mLastErrorReport, anExpected) << c.mCommand;
        aData->Release();
    }
}

TEST(FontData, KerningPairWithoutRecordsIsSkippedAndTheRestApplied)
{
    // UTF-16 so that a character of another high byte can be named: the
    // first pair is U+0100 followed by A (the literal is split so that the
    // hexadecimal escape stops at four digits).
    struct Case
    {
        std::wstring mPairs;
        std::wstring mValues;
        bool mLoaded;
        std::wstring mError;
    };
    const Case aCases[] = {
        // The skipped pair does not end the command: the pair after it is
        // applied and the malformed third entry is still reported.
        {L"('\x0100" L"A' 'AV' 'A')", L"(5 3 1)", false, L"Invalid Paramater Type"},
        {L"('\x0100" L"A' 'AV')", L"(5 3)", true, L""},
    };
    for (const Case& c : aCases)
    {
        VornTest::FontFolder aFolder;
        std::wstring aText = StringToWString(VornTest::kBasicDescriptor) + L"LayerSetKerningPairs Face " + c.mPairs +
                             L" " + c.mValues + L";\n";
        // The FF FE mark followed by little-endian code units lets the file hold U+0100, which has
        // no single-byte form.
        std::string aBytes = "\xFF\xFE";
        for (wchar_t ch : aText)
        {
            aBytes += char(ch & 0xFF);
            aBytes += char((ch >> 8) & 0xFF);
        }
        std::string aPath = aFolder.Write("font.txt", aBytes);
        FontData* aData = new FontData();
        aData->AddRef();
        aData->Load(nullptr, aPath);
        EXPECT_EQ(aData->mInitialized, c.mLoaded) << aData->mLastErrorReport;
        EXPECT_EQ(aData->mError, c.mError);
        FontLayer* aFace = Layer(aData, L"FACE");
        // No record is created for U+0100 by naming it in a pair.
        EXPECT_EQ(aFace->GetCharData(0x100), nullptr);
        // In both cases the AV pair after the skipped one is applied.
        EXPECT_EQ(aFace->GetCharData(L'A')->GetKerning(L'V'), 3);
        aData->Release();
    }
}

TEST(FontData, PartialImageMapKeepsEarlierEntriesAndHeight)
{
    VornTest::FontFolder aFolder;
    // The 'q' record exists only for its offset. The 'bc' entry names two characters where one is
    // wanted, so the command fails after 'a' has been mapped.
    Loaded f = LoadText(aFolder, std::string(VornTest::kBasicDescriptor) +
                                     "CreateLayer Second;\nLayerSetImage Second 'glyphs.png';\n"
                                     "LayerSetCharOffsets Second ('q') ((0 3));\n"
                                     "LayerSetImageMap Second ('a' 'bc') ((0 0 4 6) (0 0 4 4));\n");
    EXPECT_FALSE(f.mData->mInitialized);
    EXPECT_EQ(f.mData->mError, L"Invalid Paramater Type");
    FontLayer* aSecond = Layer(f.mData.get(), L"SECOND");
    EXPECT_EQ(aSecond->GetCharData(L'a')->mImageRect, Rect(0, 0, 4, 6));
    // The layer height comes from the one rectangle mapped before the failure.
    EXPECT_EQ(aSecond->mHeight, 6);
}

TEST(FontData, DuplicateLayerIsReportedAndNotMade)
{
    VornTest::FontFolder aFolder;
    Loaded f = LoadText(aFolder, std::string(VornTest::kBasicDescriptor) +
                                     "CreateLayer face;\nLayerSetAscent Face 5;\n");
    EXPECT_TRUE(f.mData->mInitialized);
    EXPECT_EQ(f.mData->mError, L"Layer Already Exists");
    EXPECT_EQ(f.mData->mFontLayerList.size(), 1u);
    EXPECT_EQ(Layer(f.mData.get(), L"FACE")->mAscent, 5);
}

TEST(FontData, LongErrorTextIsNotCut)
{
    VornTest::FontFolder aFolder;
    std::string aLong = "Frobnicate " + std::string(600, 'x');
    Loaded f = LoadText(aFolder, aLong + ";");
    EXPECT_FALSE(f.mData->mInitialized);
    EXPECT_NE(f.mData->mLastErrorReport.find(aLong), std::string::npos);
    // The whole 600-character command ends the report, with nothing cut.
    EXPECT_EQ(f.mData->mLastErrorReport.substr(f.mData->mLastErrorReport.size() - aLong.size()), aLong);
}

TEST(FontData, FontFromGlyphStripAndWidthsFile)
{
    VornTest::FontFolder aFolder;
    // The first two numbers are the space width and the ascent; each later pair is a character and
    // its width.
    std::string aWidths = aFolder.Write("widths.txt", "4 12\nA 7 B 8\n");
    MemoryImage aStrip(nullptr);
    aStrip.Create(20, 20);
    FontData* aData = new FontData();
    aData->AddRef();
    ASSERT_TRUE(aData->LoadFromImage(&aStrip, aWidths));
    // A second build into the same object is refused.
    EXPECT_FALSE(aData->LoadFromImage(&aStrip, aWidths));
    FontLayer* aLayer = Layer(aData, L"");
    ASSERT_NE(aLayer, nullptr);
    EXPECT_EQ(aLayer->GetCharData(L' ')->mWidth, 4);
    EXPECT_EQ(aLayer->mAscent, 12);
    EXPECT_EQ(aLayer->mHeight, 20);
    // Glyph rectangles are laid left to right from x = 0 at the strip's full height: A covers 0 to
    // 7, and B starts at 0 + 7 = 7 with width 8.
    EXPECT_EQ(aLayer->GetCharData(L'A')->mImageRect, Rect(0, 0, 7, 20));
    EXPECT_EQ(aLayer->GetCharData(L'B')->mImageRect, Rect(7, 0, 8, 20));
    // Lower-case letters are mapped onto the upper-case glyphs; characters with no upper-case
    // glyph are left as they are.
    EXPECT_EQ(aData->MapChar(L'a'), L'A');
    EXPECT_EQ(aData->MapChar(L'b'), L'B');
    EXPECT_EQ(aData->MapChar(L'c'), L'c');
    EXPECT_EQ(aData->mImageMap.size(), 0u); // the strip stays the caller's
    aData->Release();

    FontData* aMissing = new FontData();
    aMissing->AddRef();
    // The ".none" suffix names a file that was never written, so the widths cannot be read and the
    // build fails.
    EXPECT_FALSE(aMissing->LoadFromImage(&aStrip, aFolder.Write("x", "") + ".none"));
    aMissing->Release();
}

// A widths file is read as a text stream reads it: the first token that is
// not what is expected ends the reading, and what came before it stays.
TEST(FontData, WidthsFileReadingStopsAtTheFirstBadToken)
{
    struct Case
    {
        const char* mText;
        int mSpace;
        int mAscent;
        int mWidthA;
        int mWidthC;
    };
    const Case aCases[] = {
        {"4 12 A 7 C 8", 4, 12, 7, 8},
        {"x 4 12 A 7", 0, 20, 0, 0},     // no space width: nothing else is read
        {"4 x A 7", 4, 20, 0, 0},        // no ascent: the strip's height stays
        {"4 12 A 7 B x C 9", 4, 12, 7, 0}, // a bad width ends the glyph list
    };
    for (const Case& c : aCases)
    {
        VornTest::FontFolder aFolder;
        MemoryImage aStrip(nullptr);
        // The strip is wide enough for every width the cases give, and its height of 20 is the
        // ascent whenever none is read.
        aStrip.Create(30, 20);
        FontData* aData = new FontData();
        aData->AddRef();
        ASSERT_TRUE(aData->LoadFromImage(&aStrip, aFolder.Write("widths.txt", c.mText))) << c.mText;
        FontLayer* aLayer = Layer(aData, L"");
        ASSERT_NE(aLayer, nullptr);
        EXPECT_EQ(aLayer->GetCharData(L' ')->mWidth, c.mSpace) << c.mText;
        EXPECT_EQ(aLayer->mAscent, c.mAscent) << c.mText;
        EXPECT_EQ(aLayer->GetCharData(L'A')->mWidth, c.mWidthA) << c.mText;
        EXPECT_EQ(aLayer->GetCharData(L'C')->mWidth, c.mWidthC) << c.mText;
        aData->Release();
    }
}
