#pragma once
// Shared set-up of the store tests: a game application without a window,
// a scratch program folder as the working folder (level, scene and visitor
// files are written there), pictures made in memory in the image cache,
// purchase groups made in code, a player, the sounds played, and a store
// board added to the widget manager.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/app/PlayerProfile.h"
#include "game/app/ScreenFader.h"
#include "game/app/UserManager.h"
#include "game/app/XmlNode.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/SceneObjectLinks.h"
#include "game/store/PersonPoint.h"
#include "game/store/StoreBoard.h"
#include "game/store/StoreInstall.h"
#include "game/store/StoreItemScenes.h"
#include "platform/os/Files.h"
#include "platform/os/Utf16.h"
#include "support/ScratchFolder.h"

namespace StoreTest
{

using namespace Vorn;

inline void ResetStoreGlobals()
{
    ResetGameSettings();
    ReadPersonPoints(nullptr);
    DeleteStoreItemBoards();
    gStoreItemsPlaced = false;
    gVisitorCount = 0;
    gCentralTableGuided = false;
    gBanketkaVariant = -1;
    gStoreFishNames.clear();
}

class StoreFixture : public testing::Test
{
protected:
    void SetUp() override
    {
        gScale = 1.0f;
        ResetStoreGlobals();
        mApp = std::make_unique<CGameApp>();
        mApp->mWidth = 1024;
        mApp->mHeight = 768;
        InstallStore(*mApp);
        mOldFolder = Platform::GetCurrentFolder();
        ASSERT_TRUE(Platform::SetCurrentFolder(mFolder.Path("")));
        SceneObjectLinks& aLinks = GetSceneObjectLinks();
        aLinks = SceneObjectLinks();
        aLinks.mPlaySound = [this](const std::string& theName) { mSounds.push_back(theName); };
        IdleFader();
    }
    void TearDown() override
    {
        mStore = nullptr;
        mApp.reset();
        ResetStoreGlobals();
        GetSceneObjectLinks() = MakeDefaultSceneObjectLinks();
        Platform::SetCurrentFolder(mOldFolder);
        mApp.reset();
        gScale = 1.0f;
    }

    static void IdleFader()
    {
        CScreenFader::Instance()->FadeIn();
        while (!CScreenFader::Instance()->IsIdle())
            CScreenFader::Instance()->Update();
    }

    // A picture of one colour in the image cache under thePath.
    MemoryImage* Picture(const std::string& thePath, int w, int h, uint32_t theArgb = 0xFFFF0000)
    {
        auto* anImage = new MemoryImage();
        anImage->Create(w, h);
        uint32_t* aBits = anImage->GetPixels();
        for (int i = 0; i < w * h; i++)
            aBits[i] = theArgb;
        mApp->RegisterImage(anImage, thePath);
        return anImage;
    }

    // Purchase groups "g0", "g1", ... (or the given names), each with items
    // of the given costs.
    void Groups(const std::vector<std::string>& theNames, const std::vector<int>& theCosts,
                float theButtonsX = 100, float theButtonsY = 300, bool isVertical = false)
    {
        for (const std::string& aName : theNames)
        {
            CPurchaseGroup aGroup;
            aGroup.mName = aName;
            aGroup.mHeaderText = L"Header " + Utf8ToUtf16(aName);
            aGroup.mButtonsPos[0] = theButtonsX;
            aGroup.mButtonsPos[1] = theButtonsY;
            aGroup.mVerticalOrientation = isVertical;
            for (int aCost : theCosts)
            {
                CPurchaseItem anItem;
                anItem.mCost = aCost;
                aGroup.mItems.push_back(anItem);
                aGroup.mSmallestCost = std::min(aGroup.mSmallestCost, aCost);
                aGroup.mLargestCost = std::max(aGroup.mLargestCost, aCost);
            }
            gPurchaseGroupNames.push_back(aName);
            gPurchaseGroups[aName] = aGroup;
        }
    }
    static std::vector<std::string> Names(int theCount, const std::string& thePrefix = "g")
    {
        std::vector<std::string> aNames;
        for (int i = 0; i < theCount; i++)
            aNames.push_back(thePrefix + std::to_string(i));
        return aNames;
    }

    CPlayerProfile* MakeProfile(int theMoney)
    {
        mApp->SetUserManager(std::make_unique<CUserManager>(Utf8ToUtf16(mFolder.Path("")) + L"/"));
        mApp->GetUserManager()->CreateProfile(L"Ann", false);
        CPlayerProfile* aProfile = mApp->GetCurrentProfile();
        aProfile->mMoney = theMoney;
        aProfile->mDrawMoney = theMoney;
        // Past the tutorial of the first visit, unless a test starts it.
        aProfile->SetFlag("start_tutorial_step", "end_tutorial");
        return aProfile;
    }

    // The store level file with a background scene of the given objects.
    void WriteStore(const std::string& theObjects)
    {
        mFolder.Write("data/levels/store/store.xml",
                      "<level level_type=\"store\" background=\"data/levels/store/back.xml\"/>");
        mFolder.Write("data/levels/store/back.xml", "<scene>" + theObjects + "</scene>");
    }
    static std::string Object(const std::string& theImage, int x, int y, const std::string& theExtra = "")
    {
        return "<Object image=\"" + theImage + "\" pos=\"" + std::to_string(x) + " " + std::to_string(y) + "\" " +
               theExtra + "/>";
    }

    // The store as the board factory opens it: the current board, added to
    // the widget manager (the application deletes it).
    CStoreBoard* OpenStore()
    {
        mApp->LoadLevel("data/levels/store/store.xml");
        mStore = dynamic_cast<CStoreBoard*>(mApp->GetCurrentBoard());
        EXPECT_NE(mStore, nullptr);
        IdleFader();
        return mStore;
    }
    void Steps(int theCount)
    {
        for (int i = 0; i < theCount; i++)
            mStore->Update();
    }
    void MouseAt(int x, int y)
    {
        mApp->mWidgetManager->mLastMouseX = x;
        mApp->mWidgetManager->mLastMouseY = y;
    }
    // The whole screen as the widget manager draws it (board, buttons, overlays).
    void DrawScreen(MemoryImage& theScreen, int w = 1024, int h = 768)
    {
        theScreen.Create(w, h);
        mApp->mWidgetManager->SetImage(&theScreen);
        mApp->mWidgetManager->MarkAllDirty();
        mApp->mWidgetManager->DrawScreen();
        mApp->mWidgetManager->SetImage(nullptr);
    }
    // A pixel of a red test picture (drawn colourised, so a little darker).
    static bool IsRed(MemoryImage& theScreen, int x, int y)
    {
        uint32_t p = theScreen.GetPixels()[y * theScreen.mWidth + x];
        return ((p >> 16) & 0xFF) > 0xF0 && (p & 0xFFFF) == 0;
    }
    int CountSounds(const std::string& theName) const
    {
        return static_cast<int>(std::count(mSounds.begin(), mSounds.end(), theName));
    }

    ScratchFolder mFolder;
    std::string mOldFolder;
    std::unique_ptr<CGameApp> mApp;
    CStoreBoard* mStore = nullptr;
    std::vector<std::string> mSounds;
};

} // namespace StoreTest
