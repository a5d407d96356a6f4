// The developer's video statistics box: the display's video memory and the
// images' textures counted by the format their pieces were made in.
#include <gtest/gtest.h>

#include <unistd.h>

#include "framework/app/VornAppBase.h"
#include "framework/core/Common.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "platform/window/MessageBox.h"

using namespace Vorn;

namespace
{

// A small 64 x 48, 32-bit app whose product name carries the process id, so two test processes use
// different names.
class StatsApp : public VornAppBase
{
public:
    StatsApp()
    {
        mProdName = "VornStats" + std::to_string(getpid());
        mWidth = 64;
        mHeight = 48;
        mColorDepth = 32;
    }
};

} // namespace

TEST(VideoStats, TheBoxCountsVideoMemoryAndTexturesByFormat)
{
    StatsApp anApp;
    anApp.Init();
    ASSERT_NE(anApp.mDDInterface, nullptr);
    uint32_t aTotal = 0, aFree = 0;
    // Fills the total and the free video memory. The box is expected to show (total - free) / 1024
    // as used and total / 1024 as available, both in KB.
    anApp.mDDInterface->GetAvailableVidMem(aTotal, aFree);
    ASSERT_GT(aTotal, 0u);

    // Two images with textures, one without.
    MemoryImage aFirst(&anApp), aSecond(&anApp), aPlain(&anApp);
    aFirst.Create(64, 64);
    aSecond.Create(32, 32);
    aPlain.Create(8, 8);
    // 64 x 64 x 4 = 16,384 bytes (16 KB) in A8R8G8B8 plus 32 x 32 x 2 = 2,048 bytes (2 KB) in
    // R5G6B5 give 18 KB of texture memory. The 8 x 8 image has none.
    ImageTexture aBig, aSmall;
    aBig.mFormat = Platform::kTextureA8R8G8B8;
    aBig.mTexMemSize = 64 * 64 * 4;
    aSmall.mFormat = Platform::kTextureR5G6B5;
    aSmall.mTexMemSize = 32 * 32 * 2;
    aFirst.mD3DData = &aBig;
    aSecond.mD3DData = &aSmall;

    std::wstring aText, aCaption;
    // The sink captures the box's text and caption instead of showing it. It is removed right
    // after the call so nothing later is caught.
    SetMessageBoxSink([&](const MessageBoxRequest& theBox) {
        aText = theBox.mText;
        aCaption = theBox.mCaption;
        return 1;
    });
    anApp.ShowVideoStats();
    SetMessageBoxSink(nullptr);
    // The pointers to these local textures are cleared before the images go out of scope.
    aFirst.mD3DData = nullptr;
    aSecond.mD3DData = nullptr;

    EXPECT_EQ(aCaption, L"Video Stats");
    // The expected line uses the same integer division by 1024. For example, a total of 8,388,608
    // bytes shows as "8,192".
    std::wstring aVideo = L"Video Memory: " + FormatWithCommas(int((aTotal - aFree) / 1024)) + L"/" +
                          FormatWithCommas(int(aTotal / 1024)) + L" KB\r\n";
    EXPECT_NE(aText.find(aVideo), std::wstring::npos) << WStringToString(aText);
    EXPECT_NE(aText.find(L"Texture Memory: 18 KB\r\n"), std::wstring::npos) << WStringToString(aText);
    EXPECT_NE(aText.find(L"A8R8G8B8: 1 - 16 KB\r\n"), std::wstring::npos);
    // A format with no textures is still listed, as "0 - 0 KB".
    EXPECT_NE(aText.find(L"A4R4G4B4: 0 - 0 KB\r\n"), std::wstring::npos);
    EXPECT_NE(aText.find(L"R5G6B5: 1 - 2 KB\r\n"), std::wstring::npos);
    EXPECT_NE(aText.find(L"Palette8: 0 - 0 KB\r\n"), std::wstring::npos);
    anApp.Shutdown();
}
