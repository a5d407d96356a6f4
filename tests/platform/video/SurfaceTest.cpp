// Display surfaces on the memory back end: pixels in every format survive
// lock, blit and read; keyed and stretched copies; the refusals the callers
// rely on (busy, lost, wrong format, bad rectangles).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/video/DisplayDevice.h"
#include "platform/video/Surface.h"

using namespace Vorn::Platform;

namespace
{

// Each test runs on a freshly reset memory display. The live surface count taken before the test
// must be reached again once TearDown has released everything, so a leaked surface fails the test
// that made it.
class SurfaceTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetMemoryDisplay();
        mBaseline = GetLiveSurfaceCount();
        ASSERT_EQ(DisplayDevice::Create(DisplayBackend::Memory, mDevice), kDisplayOk);
        ASSERT_EQ(mDevice->SetCooperativeLevel(nullptr, kCooperativeNormal), kDisplayOk);
    }
    void TearDown() override
    {
        // Releases the surfaces recorded by Make before the device itself. A surface a test
        // releases on its own must first be removed from mSurfaces.
        for (Surface* aSurface : mSurfaces)
            aSurface->Release();
        mDevice->Release();
        EXPECT_EQ(GetLiveSurfaceCount(), mBaseline);
        ResetMemoryDisplay();
    }

    // Every surface is an offscreen plain surface, in system memory unless other caps are given.
    // On failure the EXPECT records the error and nullptr is returned, and nothing is added to
    // mSurfaces.
    Surface* Make(int32_t theWidth, int32_t theHeight, const PixelFormat& theFormat, uint32_t theCaps = kSurfaceSystemMemory)
    {
        SurfaceDesc aDesc;
        aDesc.mCaps = kSurfaceOffscreenPlain | theCaps;
        aDesc.mWidth = theWidth;
        aDesc.mHeight = theHeight;
        aDesc.mHasFormat = true;
        aDesc.mFormat = theFormat;
        Surface* aSurface = nullptr;
        EXPECT_EQ(mDevice->CreateSurface(aDesc, aSurface), kDisplayOk);
        if (aSurface != nullptr)
            mSurfaces.push_back(aSurface);
        return aSurface;
    }

    // Locks the surface for each single pixel. It finds the row by the pitch and the column by
    // bytes per pixel, then stores the low BytesPerPixel bytes of theValue, least significant
    // first. For Rgb565, 0x12345678 stores 0x78, 0x56, so Get later returns 0x5678.
    static void Put(Surface* theSurface, int32_t x, int32_t y, uint32_t theValue)
    {
        SurfaceLock aLock;
        ASSERT_EQ(theSurface->Lock(aLock), kDisplayOk);
        uint8_t* p = static_cast<uint8_t*>(aLock.mBits) + y * aLock.mPitch + x * aLock.mFormat.BytesPerPixel();
        for (uint32_t b = 0; b < aLock.mFormat.BytesPerPixel(); ++b)
            p[b] = uint8_t(theValue >> (8 * b));
        ASSERT_EQ(theSurface->Unlock(), kDisplayOk);
    }

    // Mirrors Put under a read-only lock. It assembles the pixel's bytes, least significant first,
    // into the low bytes of the result.
    static uint32_t Get(Surface* theSurface, int32_t x, int32_t y)
    {
        SurfaceLock aLock;
        EXPECT_EQ(theSurface->Lock(aLock, kLockReadOnly), kDisplayOk);
        const uint8_t* p = static_cast<uint8_t*>(aLock.mBits) + y * aLock.mPitch + x * aLock.mFormat.BytesPerPixel();
        uint32_t aValue = 0;
        for (uint32_t b = 0; b < aLock.mFormat.BytesPerPixel(); ++b)
            aValue |= uint32_t(p[b]) << (8 * b);
        EXPECT_EQ(theSurface->Unlock(), kDisplayOk);
        return aValue;
    }

    // Each pixel gets theSeed + y * 131 + x * 7. Formats narrower than 32 bits keep only the low
    // bytes, which kFormats' masks account for.
    static void FillPattern(Surface* theSurface, uint32_t theSeed)
    {
        for (int32_t y = 0; y < theSurface->GetHeight(); ++y)
            for (int32_t x = 0; x < theSurface->GetWidth(); ++x)
                Put(theSurface, x, y, theSeed + uint32_t(y * 131 + x * 7));
    }

    DisplayDevice* mDevice = nullptr;
    std::vector<Surface*> mSurfaces;
    int32_t mBaseline = 0;
};

struct FormatCase
{
    const char* mName;
    PixelFormat mFormat;
    // The bits a pixel of this format holds, used to cut the expected pattern value down to what
    // Put could store.
    uint32_t mValueMask;
};

const FormatCase kFormats[] = {
    {"xrgb32", PixelFormat::Xrgb32(), 0xFFFFFFFFu},
    {"rgb565", PixelFormat::Rgb565(), 0xFFFFu},
    {"rgb555", PixelFormat::Rgb555(), 0xFFFFu},
    {"rgb24", PixelFormat::Rgb24(), 0xFFFFFFu},
    {"indexed8", PixelFormat::Indexed8(), 0xFFu},
};

TEST_F(SurfaceTest, PixelsSurviveLockAndPlainBlitInEveryFormat)
{
    for (const FormatCase& aCase : kFormats)
    {
        SCOPED_TRACE(aCase.mName);
        // An odd width shows whether rows are addressed by the pitch.
        Surface* aSource = Make(13, 5, aCase.mFormat);
        Surface* aDest = Make(13, 5, aCase.mFormat);
        SurfaceInfo anInfo;
        aSource->GetInfo(anInfo);
        // The pitch may pad a row but must cover it. With the odd width of 13, rgb24 needs 39
        // bytes, so a pitch that is a multiple of 8 is at least 40.
        EXPECT_GE(anInfo.mPitch, int32_t(13 * aCase.mFormat.BytesPerPixel()));
        EXPECT_EQ(anInfo.mPitch % 8, 0);
        EXPECT_EQ(anInfo.mFormat, aCase.mFormat);
        FillPattern(aSource, 0x12345678u);
        // Null rectangles mean the whole of each surface.
        ASSERT_EQ(aDest->Blt(nullptr, aSource, nullptr, kBltWait), kDisplayOk);
        for (int32_t y = 0; y < 5; ++y)
            for (int32_t x = 0; x < 13; ++x)
                ASSERT_EQ(Get(aDest, x, y), (0x12345678u + uint32_t(y * 131 + x * 7)) & aCase.mValueMask);
    }
}

TEST_F(SurfaceTest, KeyedBlitSkipsTheKeyRange)
{
    for (const FormatCase& aCase : {kFormats[0], kFormats[1]})
    {
        SCOPED_TRACE(aCase.mName);
        Surface* aSource = Make(4, 1, aCase.mFormat);
        Surface* aDest = Make(4, 1, aCase.mFormat);
        const uint32_t aValues[4] = {0x0010, 0x0011, 0x0012, 0x0013};
        for (int32_t x = 0; x < 4; ++x)
        {
            Put(aSource, x, 0, aValues[x]);
            Put(aDest, x, 0, 0x0777);
        }
        // Asking for a source key before one is set is refused.
        EXPECT_EQ(aDest->Blt(nullptr, aSource, nullptr, kBltKeySrc), kDisplayErrNoColorKey);
        // The key is a range, inclusive at both ends: 0x0011 and 0x0012 are skipped and leave
        // 0x0777 in place, while 0x0010 and 0x0013 are copied.
        ColorKey aKey{0x0011, 0x0012};
        ASSERT_EQ(aSource->SetColorKey(&aKey), kDisplayOk);
        ASSERT_EQ(aDest->Blt(nullptr, aSource, nullptr, kBltWait | kBltKeySrc), kDisplayOk);
        EXPECT_EQ(Get(aDest, 0, 0), 0x0010u);
        EXPECT_EQ(Get(aDest, 1, 0), 0x0777u);
        EXPECT_EQ(Get(aDest, 2, 0), 0x0777u);
        EXPECT_EQ(Get(aDest, 3, 0), 0x0013u);
        // Without the flag the key is not applied.
        ASSERT_EQ(aDest->Blt(nullptr, aSource, nullptr, kBltWait), kDisplayOk);
        EXPECT_EQ(Get(aDest, 1, 0), 0x0011u);
    }
}

TEST_F(SurfaceTest, StretchedBlitSamplesTheNearestSourcePixel)
{
    Surface* aSmall = Make(2, 2, PixelFormat::Rgb565());
    Surface* aLarge = Make(4, 4, PixelFormat::Rgb565());
    Put(aSmall, 0, 0, 1);
    Put(aSmall, 1, 0, 2);
    Put(aSmall, 0, 1, 3);
    Put(aSmall, 1, 1, 4);
    // The whole 2x2 source is stretched onto the whole 4x4 destination, so each source pixel fills
    // a 2x2 block.
    ASSERT_EQ(aLarge->Blt(nullptr, aSmall, nullptr, kBltWait), kDisplayOk);
    const uint32_t kUp[4][4] = {{1, 1, 2, 2}, {1, 1, 2, 2}, {3, 3, 4, 4}, {3, 3, 4, 4}};
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(Get(aLarge, x, y), kUp[y][x]) << x << "," << y;

    // Shrinking takes the pixel under each destination pixel's centre.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            Put(aLarge, x, y, uint32_t(10 * y + x));
    ASSERT_EQ(aSmall->Blt(nullptr, aLarge, nullptr, kBltWait | kBltArithStretch), kDisplayOk);
    // Destination pixel (0, 0) has its centre at (0.5, 0.5). At half scale that maps to source (1,
    // 1), whose value is 10 * 1 + 1 = 11. Likewise (1, 0) maps to (3, 1), giving 13.
    EXPECT_EQ(Get(aSmall, 0, 0), 11u);
    EXPECT_EQ(Get(aSmall, 1, 0), 13u);
    EXPECT_EQ(Get(aSmall, 0, 1), 31u);
    EXPECT_EQ(Get(aSmall, 1, 1), 33u);
}

TEST_F(SurfaceTest, OverlappingCopyWithinOneSurfaceReadsTheOldPixels)
{
    Surface* aSurface = Make(6, 1, PixelFormat::Xrgb32());
    for (int32_t x = 0; x < 6; ++x)
        Put(aSurface, x, 0, uint32_t(x + 1));
    // Rectangles are left, top, right, bottom with the right and bottom edges excluded. Both spans
    // are 4 wide, so there is no stretching.
    SurfaceRect aSrc{0, 0, 4, 1};
    SurfaceRect aDst{2, 0, 6, 1};
    ASSERT_EQ(aSurface->Blt(&aDst, aSurface, &aSrc, kBltWait), kDisplayOk);
    // A naive left-to-right copy would read back the pixels it had just written and give 1, 2, 1,
    // 2, 1, 2.
    const uint32_t kExpected[6] = {1, 2, 1, 2, 3, 4};
    for (int32_t x = 0; x < 6; ++x)
        EXPECT_EQ(Get(aSurface, x, 0), kExpected[x]);
}

TEST_F(SurfaceTest, RefusalsLeaveThePixelsAlone)
{
    Surface* a = Make(4, 4, PixelFormat::Xrgb32());
    Surface* b = Make(4, 4, PixelFormat::Xrgb32());
    Surface* c = Make(4, 4, PixelFormat::Rgb565());
    Put(b, 0, 0, 0xABCDEF);

    SurfaceLock aLock;
    ASSERT_EQ(a->Lock(aLock), kDisplayOk);
    SurfaceLock aSecond;
    // Only one lock at a time: a second lock, and a blit into or out of the locked surface, are
    // all refused as busy.
    EXPECT_EQ(a->Lock(aSecond), kDisplayErrSurfaceBusy);
    EXPECT_EQ(a->Blt(nullptr, b, nullptr, kBltWait), kDisplayErrSurfaceBusy);
    EXPECT_EQ(b->Blt(nullptr, a, nullptr, kBltWait), kDisplayErrSurfaceBusy);
    EXPECT_EQ(a->Unlock(), kDisplayOk);
    EXPECT_EQ(a->Unlock(), kDisplayErrNotLocked);

    // A blit between surfaces of different pixel formats is refused.
    EXPECT_EQ(c->Blt(nullptr, b, nullptr, kBltWait), kDisplayErrInvalidPixelFormat);
    SurfaceRect anOutside{2, 2, 6, 6};
    // Without a clipper, a rectangle reaching past the 4x4 surface is refused on either side, as
    // is a zero-width one.
    EXPECT_EQ(a->Blt(&anOutside, b, nullptr, kBltWait), kDisplayErrInvalidRect);
    EXPECT_EQ(a->Blt(nullptr, b, &anOutside, kBltWait), kDisplayErrInvalidRect);
    SurfaceRect anEmpty{1, 1, 1, 3};
    EXPECT_EQ(a->Blt(&anEmpty, b, nullptr, kBltWait), kDisplayErrInvalidRect);
    EXPECT_EQ(a->Blt(nullptr, nullptr, nullptr, kBltWait), kDisplayErrInvalidParams);
    // New surfaces start at 0, so a 0 here shows that none of the refused blits copied b's
    // 0xABCDEF.
    EXPECT_EQ(Get(a, 0, 0), 0u);
}

TEST_F(SurfaceTest, ClipperClipsTheDestinationAndTheMatchingSource)
{
    Surface* aDest = Make(4, 4, PixelFormat::Xrgb32());
    Surface* aSource = Make(4, 4, PixelFormat::Xrgb32());
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            Put(aSource, x, y, uint32_t(10 * y + x + 1));
    Clipper* aClipper = nullptr;
    ASSERT_EQ(mDevice->CreateClipper(aClipper), kDisplayOk);
    ASSERT_EQ(aDest->SetClipper(aClipper), kDisplayOk);
    aClipper->Release(); // the surface holds its own reference
    SurfaceRect aPartlyOut{2, 2, 6, 6};
    // The clipper lets the same partly outside rectangle that failed without one succeed. The
    // whole source is still mapped onto 2..6, so the visible 2..4 part receives only the source's
    // top-left quarter: (2, 2) gets source (0, 0) = 1 and (3, 3) gets source (1, 1) = 12.
    ASSERT_EQ(aDest->Blt(&aPartlyOut, aSource, nullptr, kBltWait), kDisplayOk);
    EXPECT_EQ(Get(aDest, 2, 2), 1u);
    EXPECT_EQ(Get(aDest, 3, 3), 12u);
    EXPECT_EQ(Get(aDest, 1, 1), 0u);
    SurfaceRect aFullyOut{5, 5, 9, 9};
    // A rectangle clipped to nothing still succeeds.
    EXPECT_EQ(aDest->Blt(&aFullyOut, aSource, nullptr, kBltWait), kDisplayOk);
}

TEST_F(SurfaceTest, FillWritesOneValue)
{
    Surface* a = Make(3, 2, PixelFormat::Rgb555());
    SurfaceRect aRect{1, 0, 3, 2};
    // Only columns 1 and 2 are filled, so column 0 keeps its starting 0.
    ASSERT_EQ(a->Fill(&aRect, 0x7C00), kDisplayOk);
    EXPECT_EQ(Get(a, 0, 0), 0u);
    EXPECT_EQ(Get(a, 1, 0), 0x7C00u);
    EXPECT_EQ(Get(a, 2, 1), 0x7C00u);
}

// A new surface is black in every byte, also where a released surface of the
// same size lay just before (small ones come from reused memory, large ones
// from fresh pages).
TEST_F(SurfaceTest, NewSurfacesStartBlack)
{
    for (int32_t aSide : {5, 1100})
    {
        SCOPED_TRACE(aSide);
        Surface* anOld = Make(aSide, aSide, PixelFormat::Xrgb32());
        ASSERT_NE(anOld, nullptr);
        SurfaceRect aWhole{0, 0, aSide, aSide};
        ASSERT_EQ(anOld->Fill(&aWhole, 0xFFFFFFFFu), kDisplayOk);
        // Removed from mSurfaces before the release, so TearDown does not release it a second
        // time.
        mSurfaces.pop_back();
        anOld->Release();

        Surface* aNew = Make(aSide, aSide, PixelFormat::Xrgb32());
        ASSERT_NE(aNew, nullptr);
        SurfaceLock aLock;
        ASSERT_EQ(aNew->Lock(aLock, kLockReadOnly), kDisplayOk);
        const uint8_t* aBytes = static_cast<const uint8_t*>(aLock.mBits);
        // Counts whole rows by the pitch, so any padding bytes must be zero as well.
        const size_t aSize = size_t(aLock.mPitch) * size_t(aSide);
        EXPECT_EQ(std::count(aBytes, aBytes + aSize, uint8_t(0)), std::ptrdiff_t(aSize));
        EXPECT_EQ(aNew->Unlock(), kDisplayOk);
    }
}

} // namespace
