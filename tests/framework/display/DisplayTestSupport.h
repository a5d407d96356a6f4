#pragma once
// The fixture of the display suites: the memory display back end for the
// test's life, at most one display of the test's own (deleted at the end),
// and no surface left over afterwards.
#include <gtest/gtest.h>

#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "platform/video/DisplayDevice.h"

namespace VornTest
{

// The raw value in an image's surface at (x, y) (16 or 32 bits).
inline uint32_t SurfaceValueAt(Vorn::DDImage* theImage, int x, int y)
{
    EXPECT_TRUE(theImage->LockSurface());
    const Vorn::Platform::SurfaceLock& aLock = theImage->mLockedSurfaceDesc;
    const uint8_t* aRow = static_cast<const uint8_t*>(aLock.mBits) + y * aLock.mPitch;
    uint32_t aValue = aLock.mFormat.mBitCount == 16 ? reinterpret_cast<const uint16_t*>(aRow)[x]
                                                    : reinterpret_cast<const uint32_t*>(aRow)[x];
    theImage->UnlockSurface();
    return aValue;
}

class MemoryDisplayTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Vorn::Platform::SelectDisplayBackend(Vorn::Platform::DisplayBackend::Memory);
        Vorn::Platform::ResetMemoryDisplay();
        mBaseline = Vorn::Platform::GetLiveSurfaceCount();
    }
    void TearDown() override
    {
        delete mDisplay;
        mDisplay = nullptr;
        EXPECT_EQ(Vorn::Platform::GetLiveSurfaceCount(), mBaseline);
        Vorn::Platform::ResetMemoryDisplay();
        Vorn::Platform::SelectDisplayBackend(Vorn::Platform::DisplayBackend::Default);
    }

    // Replaces the test's display by a new one, not yet initialised, for a
    // draw size of theWidth x theHeight on the machine theConfig describes.
    Vorn::DDInterface* Make(const Vorn::Platform::MemoryDisplayConfig& theConfig, int32_t theWidth = 1024,
                            int32_t theHeight = 768, int32_t theDepth = 32)
    {
        delete mDisplay;
        Vorn::Platform::ResetMemoryDisplay(theConfig);
        mDisplay = new Vorn::DDInterface(nullptr);
        mDisplay->mWidth = theWidth;
        mDisplay->mHeight = theHeight;
        mDisplay->mFullscreenBits = theDepth;
        return mDisplay;
    }

    Vorn::DDInterface* mDisplay = nullptr;
    int32_t mBaseline = 0;
};

} // namespace VornTest
