// The first chain level drawn in software after its slide, with both panels,
// the opponent's portrait and a chain on show, against its golden picture
// (the level and its art from the build's program folder, half scale).
#include <gtest/gtest.h>

#include "framework/core/PakInterface.h"
#include "framework/core/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/MemoryImage.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameTexts.h"
#include "game/app/UserManager.h"
#include "game/boards/match/ChainBoard.h"
#include "platform/os/Files.h"
#include "platform/os/Utf16.h"
#include "support/GoldenImage.h"
#include "support/ScratchFolder.h"

namespace
{

using namespace Vorn;

TEST(ChainGoldenTest, TheBoardAfterItsSlideMatchesItsGolden)
{
    ScratchFolder aFolder;
    std::string anOldFolder = Platform::GetCurrentFolder();
    ASSERT_TRUE(Platform::SetCurrentFolder(std::string(VORN_BINARY_DIR) + "/content"));
    static bool sArchiveAdded = false;
    if (!sArchiveAdded)
        sArchiveAdded = gPakInterface->AddArchive("main.pak");
    gScale = 0.5f;
    SeedRandom(1234);
    {
        auto anApp = std::make_unique<CGameApp>();
        anApp->SetUserManager(std::make_unique<CUserManager>(Utf8ToUtf16(aFolder.Path("")) + L"/"));
        anApp->GetUserManager()->CreateProfile(L"Golden", false);
        anApp->GetTexts()->Load("data/gametexts.txt");
        anApp->mSimpleFont = new ImageFont(anApp.get(), "fonts/simpleFont.txt");
        anApp->mHudFont = new ImageFont(anApp.get(), "fonts/hudFont.txt");
        anApp->mTrophyRoomHeaderFont = new ImageFont(anApp.get(), "fonts/trophyRoomHeaderFont.txt");
        for (ImageFont* aFont : {anApp->mSimpleFont, anApp->mHudFont, anApp->mTrophyRoomHeaderFont})
            aFont->SetScale(gScale);

        CChainBoard aBoard("data/levels/chain_boards/chain_1.xml");
        aBoard.Resize(0, 0, 512, 384);
        aBoard.mSceneBoard.reset();
        aBoard.mSlide = 0;
        aBoard.mVeilAlpha = 60;
        aBoard.mPlayTime = 75.9f;
        aBoard.mPlayerOxygen = 37;
        aBoard.mAiOxygen = 82;
        CChainCellManager& aManager = *aBoard.GetCellManager();
        // The scene's objects may draw from the generator depending on what
        // earlier tests left in the caches: the grid is drawn afresh.
        SeedRandom(1234);
        aManager.ClearGrid();
        aManager.FillCells(true);
        aManager.mPlayerCount = 12;
        aManager.mAiCount = 9;
        aManager.mAiSearchBudget = 1 << 30;
        aManager.SearchAiChain();
        ASSERT_GE(aManager.mAiChain.size(), 3u);
        aManager.mChain = aManager.mAiChain;
        aManager.mAiChain.clear();
        gChainOxygenBlinkTimer = 0.3f;

        MemoryImage aScreen;
        aScreen.Create(512, 384);
        {
            Graphics g(&aScreen);
            aBoard.Draw(&g);
        }
        uint32_t* aBits = aScreen.GetPixels();
        for (int i = 0; i < 512 * 384; i++)
            aBits[i] |= 0xFF000000u;
        EXPECT_TRUE(VornTest::MatchesGolden("match/chain_board_software", aScreen));
    }
    gScale = 1.0f;
    Platform::SetCurrentFolder(anOldFolder);
}

} // namespace
