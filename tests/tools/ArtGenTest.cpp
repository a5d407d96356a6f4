// The sample art generator: every picture it writes loads back through the
// archive (or the disk, for the loose one) with its size, the fish takes its
// alpha from its mask, the trinket game's outlines stand out on their
// velvet, and the tool's own GIF and TGA encoders produce what the readers
// decode.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "framework/core/PakInterface.h"
#include "framework/graphics/ImageLib.h"
#include "game/app/XmlNode.h"
#include "platform/os/Files.h"
#include "tools/artgen/ArtGen.h"

namespace
{

using namespace Vorn;
using Picture = std::unique_ptr<ImageLib::Image>;

uint32_t AlphaOf(uint32_t thePixel) { return thePixel >> 24; }

// The program folder written once for the whole suite, made current while
// a test reads from it.
class ArtGenFolderTest : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        char aTemplate[] = "/tmp/vorn-artgen-XXXXXX";
        ASSERT_NE(mkdtemp(aTemplate), nullptr);
        sFolder = aTemplate;
        std::string anError;
        sGenerated = ArtGen::GenerateArt(sFolder, &anError);
        ASSERT_TRUE(sGenerated) << anError;
        ASSERT_NE(gPakInterface, nullptr);
        ImageLib::LoadJ2KModule(); // as the application does
        ASSERT_TRUE(gPakInterface->AddArchive(sFolder + "/main.pak"));
    }

    static void TearDownTestSuite()
    {
        // The archive stays mapped in the shared interface; its directory
        // entries keep pointing into the mapping, which outlives the file.
        std::string aCommand = "rm -rf '" + sFolder + "'";
        if (!sFolder.empty())
        {
            EXPECT_EQ(std::system(aCommand.c_str()), 0);
        }
    }

    void SetUp() override
    {
        ASSERT_TRUE(sGenerated);
        mOldFolder = Platform::GetCurrentFolder();
        ASSERT_TRUE(Platform::SetCurrentFolder(sFolder));
    }

    void TearDown() override { Platform::SetCurrentFolder(mOldFolder); }

    static std::string sFolder;
    static bool sGenerated;
    std::string mOldFolder;
};

std::string ArtGenFolderTest::sFolder;
bool ArtGenFolderTest::sGenerated = false;

TEST_F(ArtGenFolderTest, EveryPictureLoadsFromTheArchiveOrTheDiskWithItsSize)
{
    const std::vector<ArtGen::GeneratedFile> aFiles = ArtGen::GeneratedFiles();
    size_t aSetFiles = 0;
    for (const ArtGen::ArtSet& aSet : ArtGen::PngArtSets())
    {
        SCOPED_TRACE(aSet.mName);
        EXPECT_EQ(aSet.mFiles().size(), aSet.mPainters().size());
        aSetFiles += aSet.mFiles().size();
    }
    ASSERT_EQ(aFiles.size(), 10u + ArtGen::GameCursorFiles().size() + aSetFiles);
    int aLooseCount = 0;
    std::set<std::string> aNames;
    for (const ArtGen::GeneratedFile& aFile : aFiles)
    {
        // Two sets painting one file would leave only the last in the archive.
        EXPECT_TRUE(aNames.insert(aFile.mName).second) << aFile.mName << " is painted twice";
        SCOPED_TRACE(aFile.mName);
        // Archived pictures are in the archive and only there; the loose one
        // only on the disk.
        EXPECT_EQ(gPakInterface->FindRecord(aFile.mName) != nullptr, aFile.mInArchive);
        EXPECT_EQ(Platform::FileExists(aFile.mName), !aFile.mInArchive);
        aLooseCount += aFile.mInArchive ? 0 : 1;

        Picture aPicture(ImageLib::GetImage(aFile.mName, false));
        ASSERT_NE(aPicture, nullptr);
        EXPECT_EQ(aPicture->GetWidth(), aFile.mWidth);
        EXPECT_EQ(aPicture->GetHeight(), aFile.mHeight);
    }
    EXPECT_EQ(aLooseCount, 1);
    // The staging folder is gone.
    EXPECT_FALSE(Platform::FileExists(".artgen"));
}

TEST_F(ArtGenFolderTest, PicturesLoadByNameWithoutExtension)
{
    // What the sample program asks for: every reader is reached by the
    // extension search.
    for (const char* aName : {"images/background", "images/fish", "images/bubble", "images/pearl", "images/shell",
                               "images/starfish"})
    {
        SCOPED_TRACE(aName);
        Picture aPicture(ImageLib::GetImage(aName, true));
        ASSERT_NE(aPicture, nullptr);
        EXPECT_GT(aPicture->GetWidth(), 0);
    }
}

// The fish (JPEG with a JPEG mask) and the starfish (JPEG 2000 with a PNG
// mask) take their alpha from the mask beside them.
struct MaskedPicture
{
    const char* mName;
    const char* mColorFile;
    const char* mMaskFile;
    int mInsideX, mInsideY;
};

class ArtGenMaskTest : public ArtGenFolderTest, public testing::WithParamInterface<MaskedPicture>
{
};

TEST_P(ArtGenMaskTest, AlphaComesFromTheMask)
{
    const MaskedPicture& aCase = GetParam();
    Picture aColorOnly(ImageLib::GetImage(aCase.mColorFile, false));
    Picture aMask(ImageLib::GetImage(aCase.mMaskFile, false));
    Picture aFish(ImageLib::GetImage(aCase.mName, true));
    ASSERT_NE(aColorOnly, nullptr);
    ASSERT_NE(aMask, nullptr);
    ASSERT_NE(aFish, nullptr);
    ASSERT_EQ(aFish->GetWidth(), aMask->GetWidth());
    ASSERT_EQ(aFish->GetHeight(), aMask->GetHeight());

    const int aCount = aFish->GetWidth() * aFish->GetHeight();
    int aTransparent = 0, anOpaque = 0, aSoft = 0;
    for (int i = 0; i < aCount; i++)
    {
        // The colour file has no alpha of its own: alone it is opaque.
        ASSERT_EQ(AlphaOf(aColorOnly->GetBits()[i]), 0xFFu);
        // The alpha is the mask's blue byte, the colour the colour file's.
        ASSERT_EQ(AlphaOf(aFish->GetBits()[i]), aMask->GetBits()[i] & 0xFF) << "pixel " << i;
        ASSERT_EQ(aFish->GetBits()[i] & 0xFFFFFF, aColorOnly->GetBits()[i] & 0xFFFFFF) << "pixel " << i;
        uint32_t a = AlphaOf(aFish->GetBits()[i]);
        aTransparent += a < 8;
        anOpaque += a > 247;
        aSoft += a >= 32 && a <= 223;
    }
    // A shape: transparent corners, an opaque body, soft edges.
    EXPECT_LT(AlphaOf(aFish->GetBits()[0]), 8u);
    EXPECT_GT(AlphaOf(aFish->GetBits()[aCase.mInsideY * aFish->GetWidth() + aCase.mInsideX]), 247u);
    EXPECT_GT(aTransparent, aCount / 5);
    EXPECT_GT(anOpaque, aCount / 5);
    EXPECT_GT(aSoft, aFish->GetWidth());
}

INSTANTIATE_TEST_SUITE_P(Pictures, ArtGenMaskTest,
                         testing::Values(MaskedPicture{"images/fish", "images/fish.jpg", "images/fish_.jpg", 100, 55},
                                         MaskedPicture{"images/starfish", "images/starfish.jp2",
                                                       "images/starfish_.png", 32, 33}));

// Cursors have their hot spot, the top-left pixel, on the picture, and the
// opponent's-turn sheet has 36 different cels.
TEST(ArtGenTest, CursorsPointFromTheirTopLeftAndTheSheetAnimates)
{
    for (const ArtGen::Canvas& aCursor : {ArtGen::PaintCursorPointer(), ArtGen::PaintCursorNet(),
                                          ArtGen::PaintCursorMagnifier(0), ArtGen::PaintCursorUse(0),
                                          ArtGen::PaintCursorUsePointer()})
        EXPECT_GT(aCursor.At(2, 2).mAlpha, 0.5f);
    ArtGen::Canvas aSheet = ArtGen::PaintCursorAiTurn();
    ASSERT_EQ(aSheet.Width(), 192);
    std::vector<std::vector<uint32_t>> aCels;
    std::vector<uint32_t> aPixels = aSheet.ToArgb();
    for (int aCel = 0; aCel < 36; aCel++)
    {
        std::vector<uint32_t> aCelPixels;
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++)
                aCelPixels.push_back(aPixels[size_t((aCel / 6) * 32 + y) * 192 + (aCel % 6) * 32 + x]);
        for (const auto& anEarlier : aCels)
            EXPECT_NE(anEarlier, aCelPixels) << "cel " << aCel;
        aCels.push_back(aCelPixels);
    }
}

TEST(ArtGenTest, UnwritableFolderIsReported)
{
    char aTemplate[] = "/tmp/vorn-artgen-bad-XXXXXX";
    ASSERT_NE(mkdtemp(aTemplate), nullptr);
    std::string aFile = std::string(aTemplate) + "/file";
    ASSERT_TRUE(Platform::WriteFileAtomically(aFile, "x", 1));
    std::string anError;
    EXPECT_FALSE(ArtGen::GenerateArt(aFile + "/content", &anError));
    EXPECT_FALSE(anError.empty());
    Platform::DeleteFile(aFile);
    Platform::RemoveFolder(aTemplate);
}

// A canvas whose colours each fall into a palette bin of their own (so the
// GIF palette holds them exactly), in a pattern that fills the code table
// several times, with transparent pixels where theTransparentEvery divides
// the index.
ArtGen::Canvas PatternCanvas(int theWidth, int theHeight, int theColours, int theTransparentEvery)
{
    ArtGen::Canvas c(theWidth, theHeight);
    uint32_t aState = 99;
    for (int y = 0; y < theHeight; y++)
        for (int x = 0; x < theWidth; x++)
        {
            aState = aState * 1103515245u + 12345u;
            int k = int((aState >> 16) % uint32_t(theColours));
            ArtGen::Pixel& p = c.At(x, y);
            p.mRed = float((k % 16) * 17) / 255;
            p.mGreen = float((k / 16 % 16) * 17) / 255;
            p.mBlue = float((k * 7 % 16) * 17) / 255;
            p.mAlpha = theTransparentEvery > 0 && (y * theWidth + x) % theTransparentEvery == 0 ? 0 : 1;
        }
    return c;
}

TEST(ArtGenTest, GifEncoderRoundTripsThroughTheReader)
{
    struct Case
    {
        int mWidth, mHeight, mColours, mTransparentEvery;
    };
    // Single pixels, widths around the first code-width changes, one colour
    // (long runs), and pictures large enough to fill the 4096-entry table
    // and restart it.
    const Case kCases[] = {{1, 1, 1, 0},    {2, 1, 2, 0},     {17, 13, 5, 3},  {16, 16, 200, 0}, {23, 11, 240, 7},
                           {300, 200, 1, 0}, {300, 200, 200, 0}, {257, 129, 64, 5}, {512, 64, 2, 0}};
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(testing::Message() << aCase.mWidth << "x" << aCase.mHeight << " colours " << aCase.mColours);
        ArtGen::Canvas aCanvas = PatternCanvas(aCase.mWidth, aCase.mHeight, aCase.mColours, aCase.mTransparentEvery);
        std::vector<uint8_t> aGif = ArtGen::EncodeGif(aCanvas);
        Picture aPicture(ImageLib::DecodeMemory(ImageLib::Format::Gif, aGif.data(), aGif.size()));
        ASSERT_NE(aPicture, nullptr);
        ASSERT_EQ(aPicture->GetWidth(), aCase.mWidth);
        ASSERT_EQ(aPicture->GetHeight(), aCase.mHeight);
        std::vector<uint32_t> anExpected = aCanvas.ToArgb();
        for (size_t i = 0; i < anExpected.size(); i++)
        {
            uint32_t e = AlphaOf(anExpected[i]) == 0 ? 0 : anExpected[i];
            ASSERT_EQ(aPicture->GetBits()[i], e) << "pixel " << i;
        }
    }
}

TEST(ArtGenTest, GifEncoderKeepsThePearlClose)
{
    ArtGen::Canvas aPearl = ArtGen::PaintPearl();
    std::vector<uint8_t> aGif = ArtGen::EncodeGif(aPearl);
    Picture aPicture(ImageLib::DecodeMemory(ImageLib::Format::Gif, aGif.data(), aGif.size()));
    ASSERT_NE(aPicture, nullptr);
    std::vector<uint32_t> anExpected = aPearl.ToArgb();
    for (size_t i = 0; i < anExpected.size(); i++)
    {
        uint32_t e = anExpected[i], g = aPicture->GetBits()[i];
        if (AlphaOf(e) < 128)
        {
            ASSERT_EQ(g, 0u) << "pixel " << i;
            continue;
        }
        ASSERT_EQ(AlphaOf(g), 0xFFu) << "pixel " << i;
        for (int aShift = 0; aShift < 24; aShift += 8)
            ASSERT_LE(std::abs(int((e >> aShift) & 0xFF) - int((g >> aShift) & 0xFF)), 16) << "pixel " << i;
    }
}

TEST(ArtGenTest, TgaEncoderRoundTripsExactly)
{
    for (const ArtGen::Canvas& aCanvas : {ArtGen::PaintShell(), PatternCanvas(5, 3, 9, 2)})
    {
        std::vector<uint8_t> aTga = ArtGen::EncodeTga(aCanvas);
        Picture aPicture(ImageLib::DecodeMemory(ImageLib::Format::Tga, aTga.data(), aTga.size()));
        ASSERT_NE(aPicture, nullptr);
        ASSERT_EQ(aPicture->GetWidth(), aCanvas.Width());
        ASSERT_EQ(aPicture->GetHeight(), aCanvas.Height());
        std::vector<uint32_t> anExpected = aCanvas.ToArgb();
        EXPECT_TRUE(std::equal(anExpected.begin(), anExpected.end(), aPicture->GetBits()));
    }
}

TEST(ArtGenTest, BleedFillsTransparentPixelsWithNearbyColour)
{
    ArtGen::Canvas c(9, 5);
    c.At(2, 2) = ArtGen::Pixel{1.0f, 0.5f, 0.0f, 1.0f};
    c.At(3, 2) = ArtGen::Pixel{0.2f, 0.4f, 0.6f, 0.5f};
    ArtGen::Canvas aBled = ArtGen::BleedColor(c);
    for (int y = 0; y < 5; y++)
        for (int x = 0; x < 9; x++)
        {
            const ArtGen::Pixel& p = aBled.At(x, y);
            EXPECT_EQ(p.mAlpha, 1.0f);
            // Every pixel lies between the two painted colours.
            EXPECT_GE(p.mRed, 0.2f - 1e-5f);
            EXPECT_LE(p.mRed, 1.0f + 1e-5f);
        }
    // Painted colours are kept, also under partial alpha.
    EXPECT_EQ(aBled.At(2, 2).mRed, 1.0f);
    EXPECT_EQ(aBled.At(3, 2).mBlue, 0.6f);
    // Far to the right only the second colour reaches.
    EXPECT_NEAR(aBled.At(8, 2).mBlue, 0.6f, 1e-5f);

    ArtGen::Canvas aMask = ArtGen::AlphaMask(c);
    EXPECT_EQ(aMask.ToArgb()[2 * 9 + 3], 0xFF808080u);
    EXPECT_EQ(aMask.ToArgb()[0], 0xFF000000u);
}

// The trinket game's outlines, each over the velvet at its place in the
// sample scene, stand out from the velvet around them: their rim is far
// lighter than the velvet just outside, and their hollow darker. Luminance
// 0..255 of a pixel, and of a picture's pixel laid over another.
float Luminance(float r, float g, float b) { return 0.299f * r + 0.587f * g + 0.114f * b; }
float Luminance(uint32_t p) { return Luminance(float((p >> 16) & 0xFF), float((p >> 8) & 0xFF), float(p & 0xFF)); }
float LuminanceOver(uint32_t theTop, uint32_t theBelow)
{
    float a = float(AlphaOf(theTop)) / 255;
    return Luminance(theTop) * a + Luminance(theBelow) * (1 - a);
}

struct OutlineContrast
{
    float mRim = 0, mHollow = 0, mAround = 0; // mean luminances; no hollow: -1
    float mRimShare = 0; // share of the rim far from the velvet around
};

// The place's pixels are those a click or an overlap finds (alpha above 15);
// its rim those within two pixels of the outside, its hollow those more than
// four pixels in (a ring's narrow band has none); the velvet around it the
// pixels within four pixels outside.
OutlineContrast MeasureOutline(const ImageLib::Image& theOutline, const ImageLib::Image& theVelvet, int theLeft,
                               int theTop)
{
    const int w = theOutline.GetWidth(), h = theOutline.GetHeight();
    auto Inside = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < w && y < h && AlphaOf(theOutline.GetBits()[y * w + x]) > 15;
    };
    auto Velvet = [&](int x, int y) {
        int vx = std::clamp(theLeft + x, 0, theVelvet.GetWidth() - 1);
        int vy = std::clamp(theTop + y, 0, theVelvet.GetHeight() - 1);
        return theVelvet.GetBits()[vy * theVelvet.GetWidth() + vx];
    };
    auto Near = [&](int x, int y, int theReach, bool theInside) {
        for (int dy = -theReach; dy <= theReach; dy++)
            for (int dx = -theReach; dx <= theReach; dx++)
                if (Inside(x + dx, y + dy) == theInside)
                    return true;
        return false;
    };
    std::vector<float> aRim;
    float aHollow = 0, anAround = 0;
    int aHollowCount = 0, anAroundCount = 0;
    for (int y = -4; y < h + 4; y++)
        for (int x = -4; x < w + 4; x++)
        {
            if (Inside(x, y))
            {
                float l = LuminanceOver(theOutline.GetBits()[y * w + x], Velvet(x, y));
                if (Near(x, y, 2, false))
                    aRim.push_back(l);
                else if (!Near(x, y, 4, false))
                {
                    aHollow += l;
                    aHollowCount++;
                }
            }
            else if (Near(x, y, 4, true))
            {
                anAround += Luminance(Velvet(x, y));
                anAroundCount++;
            }
        }
    OutlineContrast aResult;
    if (aRim.empty() || anAroundCount == 0)
        return aResult;
    for (float l : aRim)
        aResult.mRim += l / float(aRim.size());
    aResult.mHollow = aHollowCount >= 20 ? aHollow / float(aHollowCount) : -1;
    aResult.mAround = anAround / float(anAroundCount);
    aResult.mRimShare =
        float(std::count_if(aRim.begin(), aRim.end(), [&](float l) { return l - aResult.mAround > 50; })) /
        float(aRim.size());
    return aResult;
}

TEST_F(ArtGenFolderTest, TrinketOutlinesStandOutOnTheVelvet)
{
    std::unique_ptr<CXmlNode> aScene =
        LoadXmlFile(std::string(VORN_SOURCE_DIR) + "/content/data/levels/backgrounds/trinket_mini_game.xml");
    ASSERT_NE(aScene, nullptr);
    const std::string kFolder = "images/minigames/minigame_5/";
    Picture aVelvet(ImageLib::GetImage(kFolder + "velvet", false));
    ASSERT_NE(aVelvet, nullptr);
    auto Position = [](const CXmlNode& theObject) {
        int x = 0, y = 0;
        std::sscanf(theObject.GetValue("pos").c_str(), "%d %d", &x, &y);
        return std::pair<int, int>(x, y);
    };
    std::pair<int, int> aVelvetAt{-1, -1};
    for (int i = 0; i < aScene->GetChildCount(); i++)
        if (aScene->GetChildAt(i)->GetValue("image") == kFolder + "velvet")
            aVelvetAt = Position(*aScene->GetChildAt(i));
    ASSERT_NE(aVelvetAt.first, -1) << "no velvet in the scene";
    int anOutlines = 0;
    for (int i = 0; i < aScene->GetChildCount(); i++)
    {
        const CXmlNode& anObject = *aScene->GetChildAt(i);
        const std::string anImage = anObject.GetValue("image");
        if (anImage.size() < 8 || anImage.compare(anImage.size() - 8, 8, "_countur") != 0)
            continue;
        anOutlines++;
        auto [x, y] = Position(anObject);
        // The outline, and its lit picture where the game has one.
        for (const std::string& aName : {anImage, anImage + "_over"})
        {
            if (aName != anImage && gPakInterface->FindRecord(aName + ".png") == nullptr)
                continue;
            SCOPED_TRACE(aName);
            Picture anOutline(ImageLib::GetImage(aName, false));
            ASSERT_NE(anOutline, nullptr);
            OutlineContrast c = MeasureOutline(*anOutline, *aVelvet, x - aVelvetAt.first, y - aVelvetAt.second);
            EXPECT_GT(c.mRim - c.mAround, 90) << "rim " << c.mRim << " on velvet " << c.mAround;
            EXPECT_GT(c.mRimShare, 0.75f) << "rim pixels far lighter than the velvet";
            if (aName == anImage && c.mHollow >= 0)
            {
                EXPECT_GT(c.mAround - c.mHollow, 30) << "hollow " << c.mHollow << " on velvet " << c.mAround;
            }
        }
    }
    EXPECT_EQ(anOutlines, 14);
}

} // namespace
