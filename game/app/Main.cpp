// Entry point of the game. Until the game application exists, the program
// runs the framework's application object with a small picture of its own: a
// water-coloured gradient with a marker that moves one step per update, so a
// look at the window shows that updates run and frames are presented.
#include <cstdint>

#include "framework/app/PakInterface.h"
#include "framework/app/VornAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"

namespace
{

using namespace Vorn;

class SampleApp : public VornAppBase
{
public:
    SampleApp()
    {
        mProdName = "ZELK";
        mRegKey = "ZELK";
        mCompanyName = "Quintbarrows";
        mProductVersion = "1.0";
        mTitle = L"ZELK - 1.0";
        mWidth = 800;
        mHeight = 600;
        mColorDepth = 32;
    }

    bool DrawScreen() override
    {
        if (mDDInterface == nullptr)
            return false;
        DDImage* aScreen = mDDInterface->GetScreenImage();
        if (aScreen == nullptr || aScreen->mWidth <= 0 || aScreen->mHeight <= 0)
            return false;
        if (aScreen != mLastScreen)
        {
            mLastScreen = aScreen;
            mDrawnUpdate = -1;
        }
        if (mDrawnUpdate == mUpdateCount)
            return false;
        uint32_t* aBits = aScreen->GetPixels();
        if (aBits == nullptr)
            return false;
        int aWidth = aScreen->mWidth;
        int aHeight = aScreen->mHeight;
        int aStripTop = aHeight - aHeight / 8;
        // The gradient once per screen image, the strip with the marker on
        // every drawn frame.
        int aFirstRow = mDrawnUpdate < 0 ? 0 : aStripTop;
        for (int y = aFirstRow; y < aHeight; y++)
        {
            uint32_t aRed = 10;
            uint32_t aGreen = 40 + static_cast<uint32_t>(120 * y / aHeight);
            uint32_t aBlue = 90 + static_cast<uint32_t>(150 * y / aHeight);
            uint32_t aColor = 0xFF000000u | (aRed << 16) | (aGreen << 8) | aBlue;
            uint32_t* aRow = aBits + static_cast<size_t>(y) * aWidth;
            for (int x = 0; x < aWidth; x++)
                aRow[x] = aColor;
        }
        int aMarkerWidth = aWidth / 16;
        int aSpan = aWidth - aMarkerWidth;
        int aPhase = aSpan > 0 ? (mUpdateCount * 4) % (2 * aSpan) : 0;
        int aMarkerX = aPhase < aSpan ? aPhase : 2 * aSpan - aPhase;
        for (int y = aStripTop + (aHeight - aStripTop) / 4; y < aHeight - (aHeight - aStripTop) / 4; y++)
        {
            uint32_t* aRow = aBits + static_cast<size_t>(y) * aWidth;
            for (int x = aMarkerX; x < aMarkerX + aMarkerWidth && x < aWidth; x++)
                aRow[x] = 0xFFFFD040u;
        }
        aScreen->MarkPixelsChanged();
        mDrawnUpdate = mUpdateCount;
        return true;
    }

private:
    DDImage* mLastScreen = nullptr;
    int mDrawnUpdate = -1;
};

} // namespace

int main(int, char**)
{
    SampleApp* anApp = new SampleApp();
    anApp->Init();
    anApp->Start();
    delete anApp;
    delete Vorn::gPakInterface;
    Vorn::gPakInterface = nullptr;
    return 0;
}
