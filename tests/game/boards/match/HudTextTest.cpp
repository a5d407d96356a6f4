// The oxygen label and its figures on the heads-up panels, measured in the
// sample game's own HUD font: a full reserve ("100/100") must not run into
// the label, and a pair that fits keeps its centred places.
#include <gtest/gtest.h>

#include <string>

#include "../../scene/HudFontFixture.h"
#include "game/scene/HudText.h"

namespace
{

using namespace Vorn;

using HudTextTest = SceneTest::HudFontFixture;

TEST_F(HudTextTest, TheOxygenFiguresKeepAGapFromTheLabelAtEveryValue)
{
    const std::wstring aLabel = mApp->GetText(45);
    ASSERT_FALSE(aLabel.empty());
    // (label centre, figures centre): chain panels, swap HUDs, hidden-object HUD.
    const struct
    {
        const char* mWhere;
        float mLabel, mFigures;
    } kPanels[] = {{"chain, player", 60, 146}, {"chain, opponent", 873, 956}, {"swap, player", 60, 146},
                   {"swap, opponent", 873, 955}, {"hidden-object", 48, 133}};
    for (float aScale : {1.0f, 0.78125f, 0.625f})
    {
        mFont->SetScale(aScale);
        int aLabelWidth = mFont->GetStringWidth(aLabel);
        for (const auto& aPanel : kPanels)
            for (int anOxygen : {0, 5, 99, 100, 150})
            {
                std::wstring aFigures = std::to_wstring(anOxygen) + L"/" + std::to_wstring(anOxygen > 100 ? 150 : 100);
                int aFiguresWidth = mFont->GetStringWidth(aFigures);
                SCOPED_TRACE(std::string(aPanel.mWhere) + ", " + std::to_string(anOxygen) + ", scale " +
                             std::to_string(aScale));
                CHudLabelPlaces p = PlaceHudLabel(aLabelWidth, aFiguresWidth, aPanel.mLabel, aPanel.mFigures, aScale);
                EXPECT_GE(p.mFiguresX - (p.mLabelX + aLabelWidth), static_cast<int>(kHudLabelGap * aScale))
                    << "the label runs into the figures";
                int aPlainLabel = static_cast<int>(aPanel.mLabel * aScale) - aLabelWidth / 2;
                int aPlainFigures = static_cast<int>(aPanel.mFigures * aScale) - aFiguresWidth / 2;
                if (aPlainFigures - (aPlainLabel + aLabelWidth) >= static_cast<int>(kHudLabelGap * aScale))
                {
                    EXPECT_EQ(p.mLabelX, aPlainLabel) << "a pair that fits stays centred";
                    EXPECT_EQ(p.mFiguresX, aPlainFigures);
                }
                else
                {
                    // Pushed apart evenly: neither moves more than one pixel beyond the other.
                    int aLeft = aPlainLabel - p.mLabelX, aRight = p.mFiguresX - aPlainFigures;
                    EXPECT_LE(std::abs(aLeft - aRight), 1);
                }
            }
    }
    // The case that was seen: at a full reserve the plain centring leaves no gap.
    mFont->SetScale(1);
    int aPlainGap = (146 - mFont->GetStringWidth(L"100/100") / 2) - (60 + mFont->GetStringWidth(aLabel) / 2);
    std::printf("HUD font: label %d px, \"100/100\" %d px, \"99/100\" %d px, plain gap at 100: %d px\n",
                mFont->GetStringWidth(aLabel), mFont->GetStringWidth(L"100/100"), mFont->GetStringWidth(L"99/100"),
                aPlainGap);
}

} // namespace
