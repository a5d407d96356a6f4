// Surface images on the memory display: pictures go into surfaces and come
// back in every display format, transparent pictures get a colour key that
// no opaque pixel uses, images with alpha get no surface, locks nest, and the
// memory copies and the surface replace each other as documented.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/video/DisplayDevice.h"
#include "DisplayTestSupport.h"

using namespace Vorn;
using namespace Vorn::Platform;

namespace
{

class DDImageTest : public VornTest::MemoryDisplayTest
{
protected:
    void SetUp() override
    {
        MemoryDisplayTest::SetUp();
        Start(32, false);
    }

    void Start(int32_t theDepth, bool the555)
    {
        MemoryDisplayConfig aConfig;
        aConfig.mDesktopDepth = theDepth;
        aConfig.mSixteenBitIs555 = the555;
        ASSERT_EQ(Make(aConfig, 64, 48)->Init(nullptr, true), kDDResultOk);
    }

    // An image of the given pixels, committed.
    DDImage* MakeImage(const std::vector<uint32_t>& thePixels, int theWidth)
    {
        DDImage* anImage = new DDImage(mDisplay);
        anImage->SetPixels(thePixels.data(), theWidth, int(thePixels.size()) / theWidth, true);
        return anImage;
    }

    static uint32_t SurfaceValue(DDImage* theImage, int x, int y) { return VornTest::SurfaceValueAt(theImage, x, y); }
};

struct RoundTripCase
{
    int32_t mDepth;
    bool m555;
    uint32_t mIn;
    uint32_t mStored;
    uint32_t mBack;
};

TEST_F(DDImageTest, OpaquePicturesRoundTripThroughEveryFormat)
{
    const RoundTripCase kCases[] = {
        {32, false, 0xFF123456, 0x123456, 0xFF123456},
        {32, false, 0xFFFFFFFF, 0xFFFFFF, 0xFFFFFFFF},
        {16, false, 0xFF123456, (0x12 >> 3) << 11 | (0x34 >> 2) << 5 | (0x56 >> 3), 0xFF103450},
        {16, false, 0xFFFFFFFF, 0xFFFF, 0xFFF8FCF8},
        {16, true, 0xFF123456, (0x12 >> 3) << 10 | (0x34 >> 3) << 5 | (0x56 >> 3), 0xFF103050},
        {16, true, 0xFFFFFFFF, 0x7FFF, 0xFFF8F8F8},
    };
    for (const RoundTripCase& aCase : kCases)
    {
        SCOPED_TRACE(testing::Message() << aCase.mDepth << (aCase.m555 ? "/555 " : " ") << std::hex << aCase.mIn);
        Start(aCase.mDepth, aCase.m555);
        DDImage* anImage = MakeImage({aCase.mIn, 0xFF000000, aCase.mIn, 0xFF000000, aCase.mIn, 0xFF000000}, 3);
        ASSERT_NE(anImage->GetSurface(), nullptr);
        EXPECT_EQ(SurfaceValue(anImage, 0, 0), aCase.mStored);
        EXPECT_EQ(SurfaceValue(anImage, 1, 1), aCase.mStored);
        EXPECT_EQ(SurfaceValue(anImage, 1, 0), 0u);
        ColorKey aKey;
        EXPECT_NE(anImage->mSurface->GetColorKey(aKey), kDisplayOk); // opaque: no key

        anImage->DiscardMemoryCopies();
        EXPECT_EQ(anImage->mBits, nullptr);
        uint32_t* aBits = anImage->GetPixels();
        ASSERT_NE(aBits, nullptr);
        EXPECT_EQ(aBits[0], aCase.mBack);
        EXPECT_EQ(aBits[4], aCase.mBack);
        EXPECT_EQ(aBits[1], 0xFF000000u);
        EXPECT_EQ(aBits[6], MEMORYCHECK_ID);
        // The read-back neither changes the picture nor drops the surface.
        EXPECT_NE(anImage->mSurface, nullptr);
        delete anImage;
    }
}

TEST_F(DDImageTest, AnImageWithPartialAlphaGetsNoSurface)
{
    DDImage* anImage = MakeImage({0xFF000000, 0x80FFFFFF}, 2);
    EXPECT_EQ(anImage->GetSurface(), nullptr);
    EXPECT_FALSE(anImage->LockSurface());
    EXPECT_FALSE(anImage->CreateSurfaceKeyed());
    EXPECT_FALSE(anImage->mWantDDSurface);
    EXPECT_EQ(anImage->mLockCount, 0);
    delete anImage;
}

struct KeyCase
{
    const char* mName;
    int32_t mDepth;
    std::vector<uint32_t> mPixels;
    uint32_t mKey;
};

TEST_F(DDImageTest, TransparentPicturesGetAKeyNoOpaquePixelUses)
{
    const KeyCase kCases[] = {
        // First transparent pixel black, opaque black present: lowest unused value.
        {"16 collide", 16, {0x00000000, 0xFF000000, 0xFFFFFFFF}, 1},
        {"16 collide twice", 16, {0x00000000, 0xFF000000, 0xFF000008, 0xFF000010}, 3},
        // The first transparent pixel's colour is free: it is the key.
        {"16 free", 16, {0xFF000000, 0x00FF0000, 0x00000000}, 0xF800},
        {"32 collide", 32, {0x00000000, 0xFF000000, 0xFF000001}, 2},
        {"32 free", 32, {0xFF000000, 0x00123456}, 0x123456},
    };
    for (const KeyCase& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        Start(aCase.mDepth, false);
        DDImage* anImage = MakeImage(aCase.mPixels, int(aCase.mPixels.size()));
        EXPECT_TRUE(anImage->mHasTrans);
        EXPECT_FALSE(anImage->mHasAlpha);
        ASSERT_TRUE(anImage->CreateSurfaceKeyed());
        ColorKey aKey;
        ASSERT_EQ(anImage->mSurface->GetColorKey(aKey), kDisplayOk);
        EXPECT_EQ(aKey.mLow, aCase.mKey);
        EXPECT_EQ(aKey.mHigh, aCase.mKey);
        for (size_t i = 0; i < aCase.mPixels.size(); ++i)
            if ((aCase.mPixels[i] >> 24) == 0)
                EXPECT_EQ(SurfaceValue(anImage, int(i), 0), aCase.mKey);
            else
                EXPECT_NE(SurfaceValue(anImage, int(i), 0), aCase.mKey);

        // Reading back gives alpha 0 exactly where the key is.
        anImage->DiscardMemoryCopies();
        uint32_t* aBits = anImage->GetPixels();
        ASSERT_NE(aBits, nullptr);
        for (size_t i = 0; i < aCase.mPixels.size(); ++i)
            EXPECT_EQ(aBits[i] >> 24, aCase.mPixels[i] >> 24) << i;
        delete anImage;
    }
}

TEST_F(DDImageTest, AKeyedSurfaceBlitsOnlyItsOpaquePixels)
{
    DDImage* aSprite = MakeImage({0x00000000, 0xFF000000, 0xFFFF0000, 0x00000000}, 4);
    DDImage* aBack = MakeImage({0xFF00FF00, 0xFF00FF00, 0xFF00FF00, 0xFF00FF00}, 4);
    Surface* aSource = aSprite->GetSurface();
    Surface* aDest = aBack->GetSurface();
    ASSERT_NE(aSource, nullptr);
    ASSERT_NE(aDest, nullptr);
    ASSERT_EQ(aDest->Blt(nullptr, aSource, nullptr, kBltWait | kBltKeySrc), kDisplayOk);
    aBack->DiscardMemoryCopies();
    uint32_t* aBits = aBack->GetPixels();
    EXPECT_EQ(aBits[0], 0xFF00FF00u);
    EXPECT_EQ(aBits[1], 0xFF000000u);
    EXPECT_EQ(aBits[2], 0xFFFF0000u);
    EXPECT_EQ(aBits[3], 0xFF00FF00u);
    delete aSprite;
    delete aBack;
}

TEST_F(DDImageTest, LocksNestAndUnlocksStopAtZero)
{
    DDImage* anImage = MakeImage({0xFF000000, 0xFF000000}, 2);
    ASSERT_TRUE(anImage->LockSurface());
    ASSERT_TRUE(anImage->LockSurface());
    EXPECT_EQ(anImage->mLockCount, 2);
    EXPECT_TRUE(anImage->UnlockSurface());
    EXPECT_TRUE(anImage->mSurface->IsLocked());
    EXPECT_TRUE(anImage->UnlockSurface());
    EXPECT_FALSE(anImage->mSurface->IsLocked());
    // An unbalanced unlock leaves the count at 0, so the next lock locks.
    EXPECT_FALSE(anImage->UnlockSurface());
    EXPECT_EQ(anImage->mLockCount, 0);
    ASSERT_TRUE(anImage->LockSurface());
    EXPECT_TRUE(anImage->mSurface->IsLocked());
    EXPECT_NE(anImage->mLockedSurfaceDesc.mBits, nullptr);
    EXPECT_TRUE(anImage->UnlockSurface());
    delete anImage;
}

TEST_F(DDImageTest, MemoryChangesDropTheSurfaceAndCopiesComeBack)
{
    DDImage* anImage = MakeImage({0xFF0000FF, 0xFF00FF00}, 2);
    ASSERT_NE(anImage->GetSurface(), nullptr);
    EXPECT_TRUE(anImage->mWantDDSurface);

    // SetVideoMemory with the current value keeps the surface and reads nothing.
    Surface* aSurface = anImage->mSurface;
    uint32_t* aBits = anImage->mBits;
    anImage->SetVideoMemory(false);
    EXPECT_EQ(anImage->mSurface, aSurface);
    EXPECT_EQ(anImage->mBits, aBits);

    // DeleteSurface with the pixels present does not read back.
    anImage->DeleteSurface();
    EXPECT_EQ(anImage->mSurface, nullptr);
    EXPECT_EQ(anImage->mBits, aBits);

    // A surface that is the only copy is read back before it goes.
    ASSERT_NE(anImage->GetSurface(), nullptr);
    anImage->DiscardMemoryCopies();
    anImage->SetVideoMemory(true);
    EXPECT_EQ(anImage->mSurface, nullptr);
    ASSERT_NE(anImage->mBits, nullptr);
    EXPECT_EQ(anImage->mBits[1], 0xFF00FF00u);
    ASSERT_NE(anImage->GetSurface(), nullptr);
    EXPECT_NE(anImage->mSurface->GetCaps() & kSurfaceVideoMemory, 0u);

    // A software change drops the surface; it is made again from the pixels.
    anImage->MemoryImage::FillRect(Rect(0, 0, 1, 1), Color(255, 255, 255), 0);
    EXPECT_EQ(anImage->mSurface, nullptr);
    ASSERT_NE(anImage->GetSurface(), nullptr);
    EXPECT_EQ(SurfaceValue(anImage, 0, 0), 0xFFFFFFu);
    // A fill of the opaque image goes into the surface, which stays; the
    // renderer's opaque white stops one step below the maximum.
    anImage->FillRect(Rect(0, 0, 1, 1), Color(255, 255, 255), 0);
    EXPECT_NE(anImage->mSurface, nullptr);
    EXPECT_EQ(anImage->mBits, nullptr);
    EXPECT_EQ(SurfaceValue(anImage, 0, 0), 0xFEFEFEu);

    // Create drops the surface; pixels are made zero-filled on demand.
    anImage->Create(3, 1);
    EXPECT_EQ(anImage->mSurface, nullptr);
    aBits = anImage->GetPixels();
    EXPECT_EQ(aBits[0], 0u);
    EXPECT_EQ(aBits[2], 0u);
    EXPECT_EQ(anImage->mWidth, 3);
    delete anImage;
}

TEST_F(DDImageTest, PurgeKeepsTheSurfaceAsThePicture)
{
    DDImage* anImage = MakeImage({0xFF112233, 0xFF445566}, 2);
    ASSERT_NE(anImage->GetSurface(), nullptr);
    anImage->PurgePixels();
    EXPECT_TRUE(anImage->mPurgeBits);
    EXPECT_EQ(anImage->mBits, nullptr);
    EXPECT_NE(anImage->mSurface, nullptr);
    EXPECT_EQ(anImage->GetPixels()[1], 0xFF445566u);

    // The storage is made again after the display was rebuilt.
    anImage->DiscardDerivedAndTexture();
    EXPECT_EQ(anImage->mSurface, nullptr);
    EXPECT_NE(anImage->mBits, nullptr);
    anImage->ReapplyStorageMode();
    EXPECT_NE(anImage->mSurface, nullptr);
    EXPECT_EQ(anImage->mBits, nullptr);

    // Palettizing drops the surface; the surface comes back from the palette.
    anImage->GetPixels();
    EXPECT_TRUE(anImage->Palettize());
    EXPECT_EQ(anImage->mSurface, nullptr);
    ASSERT_NE(anImage->GetSurface(), nullptr);
    EXPECT_EQ(SurfaceValue(anImage, 0, 0), 0x112233u);
    delete anImage;
}

TEST_F(DDImageTest, APurgedPictureStillFillsItsSurface)
{
    // Purged without a surface: the native copy is the only one.
    DDImage* anImage = MakeImage({0xFF808080, 0xFF404040}, 2);
    anImage->PurgePixels();
    ASSERT_EQ(anImage->mBits, nullptr);
    ASSERT_NE(anImage->mNativeAlphaData, nullptr);
    ASSERT_NE(anImage->GetSurface(), nullptr);
    EXPECT_EQ(SurfaceValue(anImage, 0, 0), 0x808080u);
    EXPECT_EQ(SurfaceValue(anImage, 1, 0), 0x404040u);
    EXPECT_EQ(anImage->mBits, nullptr); // the pixels made for the fill went again
    delete anImage;
}

TEST_F(DDImageTest, TheScreenImageKeepsItsSurfaceWhenDrawnInSoftware)
{
    DDImage* aScreen = mDisplay->GetScreenImage();
    ASSERT_TRUE(aScreen->mSurfaceSet);
    aScreen->MemoryImage::FillRect(Rect(0, 0, 64, 48), Color(10, 20, 30), 0);
    EXPECT_EQ(aScreen->mSurface, mDisplay->mDrawSurface);
    EXPECT_TRUE(aScreen->mSurfaceStale);
    // Purging and discarding leave a handed-in surface alone.
    aScreen->PurgePixels();
    aScreen->DiscardDerivedAndTexture();
    EXPECT_EQ(aScreen->mSurface, mDisplay->mDrawSurface);
    // Locking writes the drawing into the surface first.
    EXPECT_EQ(SurfaceValue(aScreen, 63, 47), 0x0A141Eu);
    EXPECT_FALSE(aScreen->mSurfaceStale);
    aScreen->DiscardMemoryCopies();
    EXPECT_EQ(aScreen->GetPixels()[0], 0xFF0A141Eu);
}

TEST_F(DDImageTest, AdoptingASurfaceLetsGoOfTheOneBefore)
{
    DDImage* aHolder = MakeImage({0xFF000000, 0xFF000000}, 2);
    DDImage* anOther = MakeImage({0xFF0000FF}, 1);
    Surface* aFirst = aHolder->GetSurface();
    Surface* aSecond = anOther->GetSurface();
    ASSERT_NE(aFirst, nullptr);
    ASSERT_NE(aSecond, nullptr);
    int32_t aLive = GetLiveSurfaceCount();
    DDImage aWrapper(mDisplay);
    aWrapper.SetSurface(aFirst);
    EXPECT_TRUE(aWrapper.mSurfaceSet);
    EXPECT_EQ(aWrapper.mWidth, 2);
    aWrapper.SetSurface(aSecond);
    EXPECT_EQ(aWrapper.mWidth, 1);
    delete aHolder; // the first surface goes: nobody holds it any more
    EXPECT_EQ(GetLiveSurfaceCount(), aLive - 1);
    EXPECT_EQ(aWrapper.GetPixels()[0], 0xFF0000FFu);
    delete anOther;
    EXPECT_EQ(GetLiveSurfaceCount(), aLive - 1); // the wrapper still holds the second
}

TEST_F(DDImageTest, RegistrationAndThe3DScreenTest)
{
    size_t aBefore = mDisplay->mDDImageSet.size();
    DDImage* anImage = new DDImage(mDisplay);
    EXPECT_EQ(mDisplay->mDDImageSet.size(), aBefore + 1);
    EXPECT_EQ(anImage->mDDInterface, mDisplay);
    MemoryImage aPlain;
    EXPECT_FALSE(IsImageOn3DScreen(&aPlain));
    EXPECT_FALSE(IsImageOn3DScreen(anImage));
    EXPECT_FALSE(IsImageOn3DScreen(nullptr));
    EXPECT_FALSE(IsImageOn3DScreen(mDisplay->GetScreenImage()));
    // With the 3-D flag on, only the image over the draw surface is the 3-D screen.
    mDisplay->mIs3D = true;
    EXPECT_TRUE(IsImageOn3DScreen(mDisplay->GetScreenImage()));
    EXPECT_FALSE(IsImageOn3DScreen(mDisplay->mOldCursorAreaImage));
    EXPECT_FALSE(mDisplay->GetScreenImage()->LockSurface());
    EXPECT_FALSE(mDisplay->GetScreenImage()->UnlockSurface());
    mDisplay->mIs3D = false;
    delete anImage;
    EXPECT_EQ(mDisplay->mDDImageSet.size(), aBefore);

    // The default display is the first one made.
    EXPECT_EQ(GetDefaultDisplay(), mDisplay);
    DDImage aDefault;
    EXPECT_EQ(aDefault.mDDInterface, mDisplay);
}

TEST_F(DDImageTest, ACopyHasThePictureButNoSurface)
{
    DDImage* anImage = MakeImage({0xFF010203, 0x00000000}, 2);
    ASSERT_NE(anImage->GetSurface(), nullptr);
    anImage->DiscardMemoryCopies();
    DDImage aCopy(*anImage);
    EXPECT_EQ(aCopy.mSurface, nullptr);
    ASSERT_NE(aCopy.GetPixels(), nullptr);
    EXPECT_EQ(aCopy.GetPixels()[0], 0xFF010203u);
    EXPECT_EQ(aCopy.GetPixels()[1] >> 24, 0u);
    EXPECT_EQ(anImage->mBits, nullptr); // the source keeps only its surface
    delete anImage;
}

} // namespace

namespace
{

// Displays made and deleted by the test itself.
class OwnDisplayTest : public VornTest::MemoryDisplayTest
{
protected:
    static DDInterface* MakeDisplay(int32_t theWidth, int32_t theHeight)
    {
        DDInterface* aDisplay = new DDInterface(nullptr);
        aDisplay->mWidth = theWidth;
        aDisplay->mHeight = theHeight;
        EXPECT_EQ(aDisplay->Init(nullptr, true), kDDResultOk);
        return aDisplay;
    }
};

TEST_F(OwnDisplayTest, AnImageOutlivingItsDisplayKeepsItsPicture)
{
    DDInterface* aDisplay = MakeDisplay(16, 16);
    DDImage* anImage = new DDImage(aDisplay);
    uint32_t aPixels[2] = {0xFF102030, 0xFF405060};
    anImage->SetPixels(aPixels, 2, 1, true);
    ASSERT_NE(anImage->GetSurface(), nullptr);
    anImage->DiscardMemoryCopies();
    delete aDisplay;
    EXPECT_EQ(anImage->mDDInterface, nullptr);
    EXPECT_EQ(anImage->mSurface, nullptr);
    EXPECT_EQ(GetLiveSurfaceCount(), mBaseline);
    ASSERT_NE(anImage->GetPixels(), nullptr);
    EXPECT_EQ(anImage->GetPixels()[1], 0xFF405060u);
    EXPECT_FALSE(anImage->LockSurface()); // no display, no surface
    delete anImage;
}

// Images are loaded (and dropped) on a loading thread while the main thread
// presents; surfaces come and go on both.
TEST_F(OwnDisplayTest, SurfacesComeAndGoOnTwoThreadsWhilePresenting)
{
    DDInterface* aDisplay = MakeDisplay(32, 32);
    auto aWork = [aDisplay](uint32_t theSeed) {
        for (int i = 0; i < 200; ++i)
        {
            DDImage* anImage = new DDImage(aDisplay);
            uint32_t aPixels[4] = {0xFF000000u | theSeed, 0xFF000000u | uint32_t(i), 0, 0xFFFFFFFFu};
            anImage->SetPixels(aPixels, 2, 2, true);
            anImage->GetSurface();
            anImage->DiscardMemoryCopies();
            EXPECT_EQ(anImage->GetPixels()[1] & 0xFFFFFF, uint32_t(i));
            delete anImage;
        }
    };
    std::thread aLoader(aWork, 0x123456u);
    aWork(0x654321u);
    for (int i = 0; i < 50; ++i)
        EXPECT_TRUE(aDisplay->Redraw(nullptr));
    aLoader.join();
    delete aDisplay;
}

} // namespace
