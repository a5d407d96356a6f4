#pragma once
// Shared set-up of the hidden-object tests: a scene written into the scratch
// program folder (scene file, background objects of one-colour pictures,
// object list, zones), the board built from it, update steps and clicks,
// dialogs that only record, and a small particle file whose emitters feed
// the application's pool.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/PlayerProfile.h"
#include "game/app/GameTexts.h"
#include "game/app/ScreenFader.h"
#include "game/app/UserManager.h"
#include "game/boards/hidden_object/HoBoard.h"
#include "game/boards/hidden_object/TransfertZone.h"
#include "game/scene/BaseBoard.h"
#include "game/scene/ParticleManager.h"
#include "game/scene/SceneTestSupport.h"

namespace HoTest
{

using namespace Vorn;

constexpr const char* kScenePath = "data/levels/ho_boards/test/scene.xml";

// A statistics dialog that keeps what the board told it.
class StatsDialog : public Dialog, public CHoStatsResult
{
public:
    StatsDialog() : Dialog(nullptr, nullptr, DialogId::HoStats, true, L"", L"", L"", 0) {}
    void SetStatsText(int theTextId, Image* thePicture) override
    {
        mTextId = theTextId;
        mPicture = thePicture;
    }
    void SetResult(int theSeconds, int theMoney) override
    {
        mSeconds = theSeconds;
        mMoney = theMoney;
    }
    int mTextId = -5;
    Image* mPicture = nullptr;
    int mSeconds = -1;
    int mMoney = -1;
};

class HoFixture : public SceneTest::SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        CBaseBoard::SetZoneLoader(ReadZonesFile);
        CScreenFader::Instance()->FadeIn();
        while (!CScreenFader::Instance()->IsIdle())
            CScreenFader::Instance()->Update();
    }
    void TearDown() override
    {
        mBoard.reset();
        for (int anId : {DialogId::Lose, DialogId::HoStats, DialogId::Options, DialogId::Help})
            CBaseBoard::SetDialogMaker(anId, nullptr);
        CBaseBoard::SetZoneLoader(nullptr);
        if (mManager)
        {
            mApp->GetEmitterPool().Clear();
            mApp->GetEmitterPool().SetSource(nullptr);
        }
        SceneFixture::TearDown();
        mManager.reset();
    }

    // The scene file's root attributes, the background's "Object" elements,
    // the list's and the zones' child elements (an empty text: no such file).
    void WriteScene(const std::string& theAttributes, const std::string& theObjects, const std::string& theList,
                    const std::string& theZones = "", const std::string& theChildren = "")
    {
        std::string aRoot = "<scene level_type=\"ho\" background=\"test_bg.xml\" " + theAttributes;
        if (!theList.empty())
            aRoot += " hiden_objects=\"list.xml\"";
        if (!theZones.empty())
            aRoot += " transfert_zones=\"zones.xml\"";
        mFolder.Write(kScenePath, aRoot + ">" + theChildren + "</scene>");
        mFolder.Write("data/levels/backgrounds/test_bg.xml", "<scene>" + theObjects + "</scene>");
        if (!theList.empty())
            mFolder.Write("data/levels/ho_boards/test/list.xml", "<list>" + theList + "</list>");
        if (!theZones.empty())
            mFolder.Write("data/levels/ho_boards/test/zones.xml", "<zones>" + theZones + "</zones>");
    }

    // An "Object" element of a 40 x 40 picture (made here) with its top-left corner at (x, y).
    std::string Thing(const std::string& theName, int x, int y, int theQueue = 1, uint32_t theArgb = 0xFF2080C0)
    {
        Picture("images/" + theName, 40, 40, theArgb);
        return "<Object image=\"images/" + theName + "\" pos=\"" + std::to_string(x) + " " + std::to_string(y) +
               "\" render_queue=\"" + std::to_string(theQueue) + "\"/>";
    }

    CHoBoard& Make()
    {
        mBoard = std::make_unique<CHoBoard>(kScenePath);
        mBoard->Resize(0, 0, 1024, 768);
        return *mBoard;
    }

    void Ticks(int theCount)
    {
        for (int i = 0; i < theCount; i++)
            mBoard->Update();
    }

    void MouseAt(int x, int y)
    {
        mApp->mWidgetManager->mLastMouseX = x;
        mApp->mWidgetManager->mLastMouseY = y;
    }

    void Click(int x, int y, int theCode = 1)
    {
        MouseAt(x, y);
        mBoard->MouseDown(x, y, theCode);
    }

    CDrawableObject* Object(const std::string& theName) { return mBoard->FindObject(theName); }

    // Steps until no flight is left (at most theLimit steps); the steps taken.
    int LandAll(int theLimit = 2000)
    {
        int aSteps = 0;
        while (!mBoard->GetFlights().empty() && aSteps < theLimit)
        {
            mBoard->Update();
            aSteps++;
        }
        return aSteps;
    }

    // The game's emitters that the board takes, from a small particle file.
    void UseParticles()
    {
        mFolder.Write("p.ptc", R"(<particles>
            <emitter name="ho_collect" duration="1" loop="1"><type texture="a.png"/></emitter>
            <emitter name="collect_oxygen" duration="1" loop="1"><type texture="a.png"/></emitter>
            <emitter name="fast_move_cursor" duration="1" loop="1"><type texture="a.png"/></emitter>
            <emitter name="sparkles" duration="1" loop="1"><type texture="a.png"/></emitter>
        </particles>)");
        mManager = std::make_unique<MP_Manager>();
        mManager->mImageLoader = [](const std::string&) -> Image* { return nullptr; };
        ASSERT_EQ(mManager->OpenFile(mFolder.Path("p.ptc")), -1);
        mManager->CreateAtlases("", 64, 64, 0, 0);
        mManager->StopAll();
        mApp->GetEmitterPool().SetSource(mManager->GetPoolSource());
    }

    std::unique_ptr<MP_Manager> mManager;
    std::unique_ptr<CHoBoard> mBoard;
};

} // namespace HoTest
