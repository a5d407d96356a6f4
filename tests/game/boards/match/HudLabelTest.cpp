// The oxygen label and its figures on the swap HUDs and the chain panels,
// drawn in the sample game's own HUD font and text at their places: every
// reserve the sample levels reach leaves a clear gap between the two, at
// every window size.
#include <gtest/gtest.h>

#include <string>

#include "../../scene/HudFontFixture.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/app/GameApp.h"
#include "game/boards/match/SwapDrawing.h"

namespace
{

using namespace Vorn;

class HudLabelTest : public SceneTest::HudFontFixture
{
protected:
    // The first and last columns with any ink (glyph, outline or shadow) of
    // theText drawn centred on theCentre (design pixels), as the HUD draws it.
    std::pair<int, int> Ink(const std::wstring& theText, float theCentre)
    {
        MemoryImage aCanvas;
        aCanvas.Create(static_cast<int>(1024 * gScale), 60);
        {
            Graphics g(&aCanvas);
            DrawSwapTextCentred(&g, mFont.get(), theText, theCentre, 40 / gScale);
        }
        const uint32_t* aBits = aCanvas.GetPixels();
        int aFirst = aCanvas.mWidth, aLast = -1;
        for (int y = 0; y < aCanvas.mHeight; y++)
            for (int x = 0; x < aCanvas.mWidth; x++)
                if ((aBits[y * aCanvas.mWidth + x] >> 24) != 0)
                {
                    aFirst = std::min(aFirst, x);
                    aLast = std::max(aLast, x);
                }
        return {aFirst, aLast};
    }
};

TEST_F(HudLabelTest, TheOxygenLabelAndFiguresStayApartAtEveryReserveAndScale)
{
    const std::wstring aLabel = mApp->GetText(45);
    ASSERT_FALSE(aLabel.empty());
    // (label centre, figures centre) of each panel.
    const struct
    {
        const char* mWhere;
        float mLabel, mFigures;
    } kPanels[] = {{"swap, player", 60, 146},
                   {"swap, opponent", 873, 955},
                   {"chain, player", 60, 146},
                   {"chain, opponent", 873, 956}};
    for (float aScale : {1.0f, 0.78125f, 0.625f})
    {
        gScale = aScale;
        mFont->SetScale(aScale);
        for (const auto& aPanel : kPanels)
            // The sample levels' reserves: 100 to 250.
            for (int aMax : {100, 150, 200, 250})
                for (int anOxygen : {0, 5, 99, 100, 150, 188, 200, 248, 250})
                {
                    if (anOxygen > aMax)
                        continue;
                    std::wstring aFigures = std::to_wstring(anOxygen) + L"/" + std::to_wstring(aMax);
                    SCOPED_TRACE(std::string(aPanel.mWhere) + ", " + std::to_string(anOxygen) + "/" +
                                 std::to_string(aMax) + ", scale " + std::to_string(aScale));
                    auto aLabelInk = Ink(aLabel, aPanel.mLabel);
                    auto aFiguresInk = Ink(aFigures, aPanel.mFigures);
                    ASSERT_GE(aLabelInk.second, 0);
                    ASSERT_GE(aFiguresInk.second, 0);
                    EXPECT_GE(aFiguresInk.first - aLabelInk.second, static_cast<int>(6 * aScale))
                        << "the label's ink ends at " << aLabelInk.second << ", the figures' begins at "
                        << aFiguresInk.first;
                }
    }
}

TEST_F(HudLabelTest, TheSwapHudsOxygenTextsKeepClearOfTheirWellsFramesAtEveryReserveAndScale)
{
    // The player's panel as the board draws it, and the label and figures
    // drawn on their own: no light rim of the panel's wells lies within two
    // pixels of the texts' ink (shadow included), for every reserve the
    // sample levels show and at full screen as in the smaller windows.
    const std::wstring aLabel = mApp->GetText(45);
    ASSERT_FALSE(aLabel.empty());
    Image* aBack = mApp->GetImage("images/hud/hud_back", false);
    ASSERT_NE(aBack, nullptr);
    for (float aScale : {1.0f, 0.78125f, 0.625f})
    {
        gScale = aScale;
        mFont->SetScale(aScale);
        const int aWidth = static_cast<int>(260 * aScale), aHeight = static_cast<int>(620 * aScale);
        auto Canvas = [&](auto theDraw) {
            auto aCanvas = std::make_unique<MemoryImage>();
            aCanvas->Create(aWidth, aHeight);
            Graphics g(aCanvas.get());
            theDraw(g);
            return aCanvas;
        };
        auto aPanel = Canvas([&](Graphics& g) { DrawSwapImage(&g, aBack, 7, 50); });
        const uint32_t* aPanelBits = aPanel->GetPixels();
        auto IsRim = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= aWidth || y >= aHeight)
                return false;
            uint32_t p = aPanelBits[y * aWidth + x];
            return (p >> 24) > 128 && ((p >> 8) & 255) > 90;
        };
        auto ExpectClear = [&](const std::wstring& theText, float theCentre) {
            auto aText = Canvas([&](Graphics& g) { DrawSwapTextCentred(&g, mFont.get(), theText, theCentre, 432); });
            const uint32_t* aBits = aText->GetPixels();
            int aLeft = aWidth, aRight = -1, aTop = aHeight, aBottom = -1;
            for (int y = 0; y < aHeight; y++)
                for (int x = 0; x < aWidth; x++)
                    if ((aBits[y * aWidth + x] >> 24) > 40)
                    {
                        aLeft = std::min(aLeft, x);
                        aRight = std::max(aRight, x);
                        aTop = std::min(aTop, y);
                        aBottom = std::max(aBottom, y);
                    }
            ASSERT_LE(aLeft, aRight) << "drawn";
            for (int y = aTop - 2; y <= aBottom + 2; y++)
                for (int x = aLeft - 2; x <= aRight + 2; x++)
                    ASSERT_FALSE(IsRim(x, y)) << "a rim at " << x << "," << y << " by ink " << aLeft << ".." << aRight
                                              << " x " << aTop << ".." << aBottom;
        };
        SCOPED_TRACE(testing::Message() << "scale " << aScale);
        {
            SCOPED_TRACE("the label");
            ExpectClear(aLabel, 60);
        }
        for (int anOxygen = 0; anOxygen <= 100; anOxygen++)
        {
            SCOPED_TRACE(testing::Message() << anOxygen << "/100");
            ExpectClear(std::to_wstring(anOxygen) + L"/100", 146);
        }
        // The larger reserves of the sample levels, at their widest figures.
        for (int aMax : {150, 200, 250})
            for (int anOxygen : {0, 8, 88, 100, 148, 188, 200, 248, 250})
            {
                if (anOxygen > aMax)
                    continue;
                SCOPED_TRACE(testing::Message() << anOxygen << "/" << aMax);
                ExpectClear(std::to_wstring(anOxygen) + L"/" + std::to_wstring(aMax), 146);
            }
    }
}

} // namespace
