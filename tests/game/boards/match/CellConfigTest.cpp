// Cell type files: the attributes read, the cache's numbering of names and
// paths, bad files, and the mirrored sheets shared by every cell of a name.
#include <gtest/gtest.h>

#include "../../scene/SceneTestSupport.h"
#include "framework/core/Random.h"
#include "game/boards/match/CellConfig.h"

namespace
{

using namespace Vorn;

// Writes cell type XML files into the fixture's folder and checks what is read from them, the ids
// a CCellConfigCache hands out, the random choice of a mirrored cell and the mirrored image built
// from a sheet. LoadCellConfig reads one file on its own and leaves the path and both ids unset.
// The cache's GetCellConfig reads each path string once and numbers both the cell's name (its
// kind) and the path (its fileId) from one counter, which GetTypeId also draws from. Type writes
// under data/cells, so writing the same name again overwrites the file on disk.
class CellConfigTest : public SceneTest::SceneFixture
{
protected:
    void Type(const std::string& theName, const std::string& theBody) { mFolder.Write("data/cells/" + theName + ".xml", theBody); }
};

TEST_F(CellConfigTest, ReadsEveryRootAttribute)
{
    // The child element, the text and the unknown "other" attribute must change nothing: only the
    // root's attributes are read.
    Type("ray", "<cell name=\"ray\" electric=\"1\" can_mirrored=\"2\" locked=\"1\" on_chain=\"1\""
                " collect_part=\"1\" oxygen=\"2.5\" other=\"7\"><child name=\"x\" locked=\"0\"/>text</cell>");
    CCellConfig aConfig = LoadCellConfig("data/cells/ray.xml");
    EXPECT_EQ(aConfig.name, "ray");
    EXPECT_TRUE(aConfig.electric);
    EXPECT_TRUE(aConfig.canMirrored) << "any non-zero value is true";
    EXPECT_TRUE(aConfig.locked);
    EXPECT_TRUE(aConfig.onChain);
    EXPECT_TRUE(aConfig.collectPart);
    EXPECT_FLOAT_EQ(aConfig.oxygen, 2.5f);
    EXPECT_FALSE(aConfig.marked);
    // Read directly rather than through a cache, the config has no path, and both fileId and kind
    // stay -1.
    EXPECT_EQ(aConfig.file, "");
    EXPECT_EQ(aConfig.fileId, -1);
    EXPECT_EQ(aConfig.kind, -1);
}

TEST_F(CellConfigTest, BadFilesGiveTheDefaults)
{
    struct Case
    {
        const char* mLabel;
        // When mBody is null the loop writes nothing, so the path it loads has no file behind it.
        const char* mBody; // null: no file at all
    } kCases[] = {
        {"missing", nullptr},
        {"empty", ""},
        {"malformed", "<cell name=\"red\" locked=\"1\""},
        {"not xml", "\x01\x02garbage"},
        {"no attributes", "<cell/>"},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mLabel);
        // Every body goes to the same bad.xml and overwrites the previous case's file.
        if (aCase.mBody != nullptr)
            Type("bad", aCase.mBody);
        CCellConfig aConfig = LoadCellConfig(aCase.mBody != nullptr ? "data/cells/bad.xml" : "data/cells/none.xml");
        EXPECT_EQ(aConfig.name, "");
        EXPECT_FALSE(aConfig.locked || aConfig.onChain || aConfig.electric || aConfig.collectPart ||
                     aConfig.canMirrored);
        EXPECT_EQ(aConfig.oxygen, 0.0f);
    }
    // can_mirrored="0" checks that a real zero reads as false, next to values that cannot be read
    // as numbers.
    Type("words", "<cell name=\"w\" locked=\"yes\" oxygen=\"lots\" can_mirrored=\"0\"/>");
    CCellConfig aWords = LoadCellConfig("data/cells/words.xml");
    EXPECT_FALSE(aWords.locked) << "a non-numeric value reads as 0";
    EXPECT_EQ(aWords.oxygen, 0.0f);
    EXPECT_FALSE(aWords.canMirrored);
}

TEST_F(CellConfigTest, FirstTypeOfAFreshCacheGetsKindZeroAndFileIdOne)
{
    Type("red", "<cell name=\"red\"/>");
    CCellConfigCache aCache;
    // The name is numbered before the path: red takes 0 as its kind, the path takes 1 as its
    // fileId, and blue, the next new string, takes 2.
    CCellConfig aRed = aCache.GetCellConfig("data/cells/red.xml");
    EXPECT_EQ(aRed.kind, 0);
    EXPECT_EQ(aRed.fileId, 1);
    EXPECT_EQ(aRed.file, "data/cells/red.xml");
    EXPECT_EQ(aCache.GetTypeId("red"), 0);
    EXPECT_EQ(aCache.GetTypeId("data/cells/red.xml"), 1);
    EXPECT_EQ(aCache.GetTypeId("blue"), 2) << "a new text takes the next number";
}

TEST_F(CellConfigTest, APathAskedForBeforeItsFileKeepsItsId)
{
    Type("red", "<cell name=\"red\"/>");
    CCellConfigCache aCache;
    // Asked for first, the path takes 0. Loading the file keeps that as its fileId, and the name
    // red is numbered next, as 1.
    EXPECT_EQ(aCache.GetTypeId("data/cells/red.xml"), 0);
    CCellConfig aRed = aCache.GetCellConfig("data/cells/red.xml");
    EXPECT_EQ(aRed.fileId, 0);
    EXPECT_EQ(aRed.kind, 1);
}

TEST_F(CellConfigTest, FilesSharingANameAreOneKindWithTwoFileIds)
{
    Type("a", "<cell name=\"red\"/>");
    Type("b", "<cell name=\"red\" locked=\"1\"/>");
    CCellConfigCache aCache;
    CCellConfig a = aCache.GetCellConfig("data/cells/a.xml");
    CCellConfig b = aCache.GetCellConfig("data/cells/b.xml");
    // Both files declare the name red, so they share a kind, but each path has its own fileId and
    // keeps its own attributes.
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_NE(a.fileId, b.fileId);
    EXPECT_TRUE(b.locked);
    EXPECT_FALSE(a.locked);
}

TEST_F(CellConfigTest, EachPathIsReadOnceAndSpellingsAreSeparateKeys)
{
    Type("red", "<cell name=\"red\" oxygen=\"1\"/>");
    CCellConfigCache aCache;
    CCellConfig aFirst = aCache.GetCellConfig("data/cells/red.xml");
    // The file changes on the disk: the cache keeps what it read.
    Type("red", "<cell name=\"green\" oxygen=\"9\"/>");
    // The same path string returns the cached result: the name is still red and there is still one
    // config.
    CCellConfig aSecond = aCache.GetCellConfig("data/cells/red.xml");
    EXPECT_EQ(aSecond.name, "red");
    EXPECT_EQ(aSecond.oxygen, 1.0f);
    EXPECT_EQ(aCache.GetConfigCount(), 1);

    // The "./" prefix makes a different string, so the file is read again, now giving green, with
    // a new fileId and a second config.
    CCellConfig aDotted = aCache.GetCellConfig("./data/cells/red.xml");
    EXPECT_EQ(aDotted.name, "green") << "another spelling is another key, read again";
    EXPECT_NE(aDotted.fileId, aFirst.fileId);
    EXPECT_EQ(aCache.GetConfigCount(), 2);
}

TEST_F(CellConfigTest, AMissingFileGivesTheKindOfTheEmptyName)
{
    CCellConfigCache aCache;
    CCellConfig a = aCache.GetCellConfig("data/cells/none_1.xml");
    CCellConfig b = aCache.GetCellConfig("data/cells/none_2.xml");
    EXPECT_EQ(a.name, "");
    // Missing files all read an empty name, so they share the kind of the empty string, and
    // GetCellImage for that name returns the image cache's fallback.
    EXPECT_EQ(a.kind, aCache.GetTypeId(""));
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(GetCellImage(a.name, false), mApp->GetImageCache()->GetFallback());
}

TEST_F(CellConfigTest, MirrorDrawNeedsTheFlagAndADrawAboveFifty)
{
    // A default config has canMirrored off, so it is never drawn mirrored.
    CCellConfig aPlain;
    CCellConfig aMirrorable;
    aMirrorable.canMirrored = true;
    // A fixed seed makes the count repeatable; 60 to 140 of 200 draws brackets the expected 100.
    SeedRandom(17);
    int aMirrored = 0;
    for (int i = 0; i < 200; i++)
    {
        EXPECT_FALSE(DrawCellMirrored(aPlain));
        aMirrored += DrawCellMirrored(aMirrorable) ? 1 : 0;
    }
    EXPECT_GT(aMirrored, 60);
    EXPECT_LT(aMirrored, 140);
    // The same draws decide it: RandomFloat(100) > 50.
    SeedRandom(17);
    float aDraw = RandomFloat(100);
    SeedRandom(17);
    EXPECT_EQ(DrawCellMirrored(aMirrorable), aDraw > 50);
}

TEST_F(CellConfigTest, MirroredSheetIsBuiltOnceAndShared)
{
    MemoryImage* aSheet = Picture("images/cells/red", 4, 2, 0xFF000000, 2, 1);
    aSheet->mFrameDelay = 0.06f;
    uint32_t* aBits = aSheet->GetPixels();
    // Writes each of the sheet's eight pixels with its own index, 0 to 7, in the low byte, so the
    // mirrored copy shows where each pixel went.
    for (int i = 0; i < 8; i++)
        aBits[i] = 0xFF000000u | static_cast<uint32_t>(i);
    Image* aMirrored = GetMirroredCellImage("red");
    ASSERT_NE(aMirrored, nullptr);
    ASSERT_NE(aMirrored, aSheet);
    // A second call returns the same pointer, and the image is also found under the name
    // red_mirrored.
    EXPECT_EQ(GetMirroredCellImage("red"), aMirrored);
    EXPECT_EQ(GetCellImage("red", true), aMirrored);
    EXPECT_EQ(GetCellImage("red", false), aSheet);
    EXPECT_EQ(mApp->GetImage("red_mirrored", false), aMirrored);
    auto* aMemory = dynamic_cast<MemoryImage*>(aMirrored);
    ASSERT_NE(aMemory, nullptr);
    EXPECT_EQ(aMemory->mNumCols, 2) << "the cel grid is copied";
    EXPECT_FLOAT_EQ(aMemory->mFrameDelay, 0.06f) << "mirrored cells step as fast as the plain ones";
    const uint32_t* aOut = aMemory->GetPixels();
    // Each row is reversed across the whole sheet's width: row 0's 0,1,2,3 comes back as 3,2,1,0,
    // and row 1 starts with 7.
    EXPECT_EQ(aOut[0] & 0xFF, 3u);
    EXPECT_EQ(aOut[3] & 0xFF, 0u);
    EXPECT_EQ(aOut[4] & 0xFF, 7u);
    EXPECT_EQ(aBits[0] & 0xFF, 0u) << "the plain sheet is left as it was";
}

} // namespace
