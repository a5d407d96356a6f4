// The wreck, the game's first hidden-object scene, played headless through
// the real board, seed after seed, by a casual player: one who looks around
// for a few seconds before each find, now and then clicks an empty place or a
// thing not on the list, opens the cupboard, tries the stuck door, the wheel
// and the eel by hand first (and sometimes with the wrong tool), presses the
// hint when stuck, and takes an air tank when the air runs low (or, half the
// players, whenever one comes to hand). Such a player must win nearly always
// at the first try, with air to spare. And the air prompt must hold in both
// modes: the reserve it speaks of stands still in relaxed play.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cwctype>
#include <map>
#include <random>

#include "HoSceneOneSupport.h"
#include "support/TestSupport.h"

namespace
{

using namespace Vorn;

// How many seeds the check plays; VORN_HO_SEEDS asks for more.
int Seeds(int theDefault) { return VornTest::SeedCount("VORN_HO_SEEDS", theDefault); }

struct DiveEnd
{
    bool mWon = false;
    bool mLost = false;
    float mPlayTime = 0;
    float mAir = 0;
    float mLeastAir = 0;
    int mClicks = 0;
    int mWrongClicks = 0;
    int mHints = 0;
    std::string mLeft; // the names still to find at the end
};

class HoWreckPlayTest : public HoTest::HoSceneOne
{
protected:
    void TearDown() override
    {
        CBaseBoard::SetDialogMaker(DialogId::Help, nullptr);
        if (mBoard && mBoard->GetHintButton() != nullptr)
            mBoard->RemovedFromManager(mApp->mWidgetManager);
        HoSceneOne::TearDown();
    }

    // The scene as a first visit finds it (no saved state, the prompts not
    // yet shown), in timed or relaxed play.
    void FreshScene(bool isTimed)
    {
        if (mBoard && mBoard->GetHintButton() != nullptr)
            mBoard->RemovedFromManager(mApp->mWidgetManager);
        mBoard.reset();
        CPlayerProfile* aProfile = mApp->GetCurrentProfile();
        aProfile->RemoveHoBoardInfo(HoTest::kSceneOne);
        aProfile->RemoveFlag("oxy_help");
        aProfile->RemoveFlag("coins_help");
        aProfile->mTimedMode = isTimed;
        mBoard = std::make_unique<CHoBoard>(HoTest::kSceneOne);
        mBoard->Resize(0, 0, 512, 384);
        mBoard->AddedToManager(mApp->mWidgetManager);
        CScreenFader::Instance()->FadeIn();
        while (!CScreenFader::Instance()->IsIdle())
            CScreenFader::Instance()->Update();
    }

    CTransfertZone* ZoneAt(int x, int y) const
    {
        for (CSceneZone* aZone : mBoard->GetZones())
            if (!aZone->IsDisabled() && aZone->HitTest(x, y, nullptr))
                return dynamic_cast<CTransfertZone*>(aZone);
        return nullptr;
    }

    // An even design point (clicks at half scale land on it exactly) where
    // theObject, as it shows now, takes a click: the first, from its centre
    // outward, that picks it and lies in no zone. False while it is hidden.
    bool ClickPoint(CDrawableObject* theObject, int& x, int& y) const
    {
        if (theObject == nullptr || theObject->IsCollected() || !theObject->IsEnabled())
            return false;
        Vector2 c = theObject->GetCentre();
        for (int r = 0; r < 60; r += 2)
            for (int k = 0; k < 9; k++)
            {
                x = (static_cast<int>(c.x) + (k % 3 - 1) * r) / 2 * 2;
                y = (static_cast<int>(c.y) + (k / 3 - 1) * r) / 2 * 2;
                if (mBoard->PickObjectByMask(x, y) == theObject && ZoneAt(x, y) == nullptr)
                    return true;
            }
        return false;
    }

    // Whether a click on theObject does nothing but sound wrong.
    bool IsNothingToTake(CDrawableObject* theObject) const
    {
        if (theObject == nullptr)
            return true;
        const std::string& aName = theObject->GetName();
        return !mBoard->IsListedObject(theObject) && aName.find("oxygen") == std::string::npos &&
               aName.find("money") == std::string::npos && !theObject->HasOpenedImage() &&
               !theObject->HasReplacement();
    }

    void ClickOn(CDrawableObject* theObject, DiveEnd& theEnd)
    {
        int x, y;
        if (ClickPoint(theObject, x, y))
        {
            Click(x, y);
            theEnd.mClicks++;
        }
    }

    // The tool of theItem taken from its shelf slot (one held is put back first).
    void TakeTool(const std::string& theItem, DiveEnd& theEnd)
    {
        std::vector<std::string> anInventory = mBoard->GetInventory();
        auto it = std::find(anInventory.begin(), anInventory.end(), theItem);
        if (it == anInventory.end())
            return;
        Vector2 aSlot = CHoBoard::GetInventorySlotPos(static_cast<int>(it - anInventory.begin()));
        int x = static_cast<int>(aSlot.x) + 28, y = static_cast<int>(aSlot.y) + 28;
        if (!mBoard->GetHeldItemName().empty() && mBoard->GetHeldItemName() != theItem)
        {
            Click(x, y); // puts the other tool back
            theEnd.mClicks++;
        }
        if (mBoard->GetHeldItemName() != theItem)
        {
            Click(x, y);
            theEnd.mClicks++;
        }
    }

    DiveEnd Play(uint32_t theSeed, float theSeconds)
    {
        FreshScene(true);
        SeedRandom(theSeed);
        std::mt19937 aHand(theSeed * 7919u + 17u);
        auto Between = [&aHand](float a, float b) { return std::uniform_real_distribution<float>(a, b)(aHand); };
        auto Chance = [&Between](float p) { return Between(0, 1) < p; };
        const bool isGreedy = Chance(0.5f); // takes a tank whenever one comes to hand
        const float aLowAir = 0.4f * mBoard->GetMaxOxygen();
        std::map<std::string, int> aTries; // a use zone: tried by hand (1), with a wrong tool (2)
        bool aMissed = false;               // the last click went wrong
        bool aPromptSeen = false;
        DiveEnd anEnd;
        anEnd.mLeastAir = mBoard->GetOxygen();
        float aLook = Between(2, 6);
        for (int aStep = 0; aStep < static_cast<int>(theSeconds * 100); aStep++)
        {
            Ticks(1);
            if (mBoard->IsWon() || mBoard->IsLost())
                break;
            anEnd.mLeastAir = std::min(anEnd.mLeastAir, mBoard->GetOxygen());
            if (mBoard->GetStateObject() != nullptr)
                continue; // a tool at work: clicks are not taken
            aLook -= gFrameTime;
            if (aLook > 0)
                continue;
            aLook = Between(2, 6);

            // What the player can do now.
            std::vector<CDrawableObject*> aFinds, aCoins, aTanks, aCupboards;
            for (CDrawableObject* o : mBoard->GetObjects())
            {
                int x, y;
                if (!ClickPoint(o, x, y))
                    continue;
                if (mBoard->IsListedObject(o))
                    aFinds.push_back(o);
                else if (o->GetName().find("money") != std::string::npos)
                    aCoins.push_back(o);
                else if (o->GetName().find("oxygen") != std::string::npos)
                    aTanks.push_back(o);
                else if (o->HasOpenedImage() && !o->IsOpenLocked() && !o->IsOpened())
                    aCupboards.push_back(o);
            }
            std::vector<CTransfertZone*> aLocks;
            for (CSceneZone* aZone : mBoard->GetZones())
                if (auto* z = dynamic_cast<CTransfertZone*>(aZone); z != nullptr && z->IsEnabled() &&
                                                                     !z->GetItemNameToUse().empty())
                    aLocks.push_back(z);

            // The air prompt points at the first tank: half the players take it then.
            if (!aPromptSeen && mBoard->GetPlayTime() > 20 &&
                mApp->GetCurrentProfile()->GetFlag("oxy_help") == "started")
            {
                aPromptSeen = true;
                if (!aTanks.empty() && Chance(0.5f))
                {
                    ClickOn(aTanks.front(), anEnd);
                    continue;
                }
            }
            if (!aTanks.empty() && mBoard->GetOxygen() < aLowAir)
            {
                ClickOn(aTanks.front(), anEnd);
                continue;
            }
            // Now and then nothing is to be seen for a while; the hint helps
            // when it is charged.
            if (Chance(0.15f))
            {
                if (mBoard->IsHintButtonReady())
                {
                    mBoard->ButtonDepress(CHoBoard::kHintButtonId);
                    anEnd.mHints++;
                }
                else
                    aLook += Between(3, 8);
                continue;
            }
            // A click on an empty place or on a thing not on the list.
            if (!aMissed && Chance(0.35f))
            {
                for (int aTry = 0; aTry < 50; aTry++)
                {
                    int x = static_cast<int>(Between(200, 1010)) / 2 * 2, y = static_cast<int>(Between(20, 750)) / 2 * 2;
                    if (ZoneAt(x, y) == nullptr && IsNothingToTake(mBoard->PickObjectByMask(x, y)))
                    {
                        Click(x, y);
                        anEnd.mClicks++;
                        anEnd.mWrongClicks++;
                        break;
                    }
                }
                aMissed = true;
                aLook = Between(0.5f, 1.5f);
                continue;
            }
            aMissed = false;

            size_t aCount = aFinds.size() + aCoins.size() + aCupboards.size() + aLocks.size() +
                            (isGreedy ? aTanks.size() : 0);
            if (aCount == 0)
            {
                aLook = Between(1, 2); // the wheel still floating off the keys
                continue;
            }
            size_t aPick = std::uniform_int_distribution<size_t>(0, aCount - 1)(aHand);
            if (aPick < aLocks.size())
            {
                CTransfertZone* aLock = aLocks[aPick];
                const Rect& r = aLock->GetRect();
                int x = (r.mX + r.mWidth / 2) / 2 * 2, y = (r.mY + r.mHeight / 2) / 2 * 2;
                int& aTried = aTries[aLock->GetName()];
                if (aTried == 0)
                {
                    // By hand (or with whatever is held): the help text says what it wants.
                    aTried = 1;
                    aLook += Between(2, 4);
                }
                else
                {
                    std::string aTool = aLock->GetItemNameToUse();
                    std::vector<std::string> anInventory = mBoard->GetInventory();
                    if (aTried == 1 && anInventory.size() > 1 && Chance(0.4f))
                    {
                        aTried = 2;
                        anInventory.erase(std::find(anInventory.begin(), anInventory.end(), aTool));
                        aTool = anInventory[std::uniform_int_distribution<size_t>(0, anInventory.size() - 1)(aHand)];
                    }
                    TakeTool(aTool, anEnd);
                }
                Click(x, y);
                anEnd.mClicks++;
                continue;
            }
            aPick -= aLocks.size();
            std::vector<CDrawableObject*> aThings = aFinds;
            aThings.insert(aThings.end(), aCoins.begin(), aCoins.end());
            aThings.insert(aThings.end(), aCupboards.begin(), aCupboards.end());
            if (isGreedy)
                aThings.insert(aThings.end(), aTanks.begin(), aTanks.end());
            ClickOn(aThings[aPick], anEnd);
        }
        anEnd.mWon = mBoard->IsWon();
        anEnd.mLost = mBoard->IsLost();
        anEnd.mPlayTime = mBoard->GetPlayTime();
        anEnd.mAir = mBoard->GetOxygen();
        for (const CHiddenObjectEntry& anEntry : mBoard->GetEntries())
            for (const std::string& aName : anEntry.mNamesToFind)
                anEnd.mLeft += aName + " ";
        return anEnd;
    }
};

TEST_F(HoWreckPlayTest, ACasualPlayerWinsTheWreckAtTheFirstTryWithAirToSpare)
{
    // Measured with the reserve of 200: ten seeds all won, in 170 s on
    // average, with 70 of the air left on average and 47 at the least (forty
    // seeds: all won, 171 s, 73 left on average, 32 at the least). With the
    // old reserve of 100 one seed in ten was won, with 7 left.
    const int aSeeds = Seeds(10);
    int aWins = 0;
    float aTime = 0, anAir = 0, aLeastAir = 1000, aLowest = 1000;
    for (int aSeed = 1; aSeed <= aSeeds; aSeed++)
    {
        DiveEnd anEnd = Play(static_cast<uint32_t>(500 + aSeed), 600);
        if (!anEnd.mWon)
        {
            std::printf("seed %d: %s after %.0f s, %d clicks (%d wrong), %d hints, lowest air %.0f, left: %s\n",
                        500 + aSeed, anEnd.mLost ? "lost" : "unfinished", anEnd.mPlayTime, anEnd.mClicks,
                        anEnd.mWrongClicks, anEnd.mHints, anEnd.mLeastAir, anEnd.mLeft.c_str());
            continue;
        }
        aWins++;
        aTime += anEnd.mPlayTime;
        anAir += anEnd.mAir;
        aLeastAir = std::min(aLeastAir, anEnd.mAir);
        aLowest = std::min(aLowest, anEnd.mLeastAir);
    }
    if (aWins > 0)
        std::printf("won %d of %d, mean time %.0f s, mean air left %.0f, least %.0f, lowest on the way %.0f\n", aWins,
                    aSeeds, aTime / aWins, anAir / aWins, aLeastAir, aLowest);
    EXPECT_GE(aWins * 10, aSeeds * 9) << "nine in ten first tries are won";
    const float aMax = mBoard->GetMaxOxygen();
    EXPECT_GE(anAir, 0.25f * aMax * static_cast<float>(aWins)) << "a quarter of the reserve left on average";
    EXPECT_GE(aLeastAir, 0.1f * aMax) << "and a tenth at the least";
}

// Lower-case words of a text.
std::vector<std::wstring> Words(const std::wstring& theText)
{
    std::vector<std::wstring> aWords(1);
    for (wchar_t c : theText)
        if (std::iswalpha(static_cast<wint_t>(c)))
            aWords.back() += static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        else if (!aWords.back().empty())
            aWords.emplace_back();
    return aWords;
}

bool Says(const std::wstring& theText, const std::wstring& theWords)
{
    std::vector<std::wstring> aText = Words(theText), aPhrase = Words(theWords);
    while (!aPhrase.empty() && aPhrase.back().empty())
        aPhrase.pop_back();
    return !aPhrase.empty() &&
           std::search(aText.begin(), aText.end(), aPhrase.begin(), aPhrase.end()) != aText.end();
}

TEST_F(HoWreckPlayTest, TheAirPromptComesInBothModesAndHoldsInEach)
{
    // What the scene's help bubbles say (the opening message, the prompts).
    std::vector<int> aShown;
    CBaseBoard::SetDialogMaker(DialogId::Help, [&aShown](Image*, const BoardDialogArgs& theArgs) -> Dialog* {
        aShown.push_back(theArgs.mTextId);
        return nullptr;
    });
    const std::wstring anAir = mApp->GetText(45), aRelaxedMode = mApp->GetText(35);
    ASSERT_FALSE(anAir.empty());
    ASSERT_FALSE(aRelaxedMode.empty());
    for (bool isTimed : {true, false})
    {
        SCOPED_TRACE(isTimed ? "timed" : "relaxed");
        aShown.clear();
        FreshScene(isTimed);
        Ticks(2050);
        ASSERT_NE(std::find(aShown.begin(), aShown.end(), 66), aShown.end()) << "the air prompt at 20 s";
        // The tank it points at, taken.
        CDrawableObject* aTank = nullptr;
        for (CDrawableObject* o : mBoard->GetObjects())
            if (aTank == nullptr && o->GetName().find("oxygen") != std::string::npos)
                aTank = o;
        int x, y;
        ASSERT_TRUE(ClickPoint(aTank, x, y));
        float aBefore = mBoard->GetOxygen();
        Click(x, y);
        ASSERT_TRUE(aTank->IsCollected());
        Ticks(600);
        if (isTimed)
            EXPECT_GT(mBoard->GetOxygen(), aBefore + 15) << "the tank refills the air";
        else
        {
            EXPECT_EQ(aBefore, mBoard->GetMaxOxygen()) << "relaxed, the air stands still";
            EXPECT_EQ(mBoard->GetOxygen(), mBoard->GetMaxOxygen());
        }
        // A bubble that speaks of the air says how it is in relaxed play,
        // where it never runs low and a tank adds nothing.
        for (int anId : aShown)
        {
            SCOPED_TRACE(anId);
            if (Says(mApp->GetText(anId), anAir))
            {
                EXPECT_TRUE(Says(mApp->GetText(anId), aRelaxedMode));
            }
        }
    }
}

} // namespace
