// The game's own swap levels played headless, seed after seed, by a casual
// player: one who looks at the settled board for a few seconds, then swaps
// some pair that makes a line (often one of the kinds still needed, and once
// the lost thing is on the board often one that clears the cells under it).
// No slot of the grid may stay empty for long, and the second level must be
// won by such a player nearly always, with air to spare.
#include "SwapTestSupport.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <fstream>
#include <iterator>
#include <random>

#include "framework/widgets/Dialog.h"
#include "game/app/GameTexts.h"
#include "game/app/PlayerProfile.h"
#include "game/app/ScreenFader.h"
#include "platform/os/Files.h"

namespace
{

using namespace SwapTest;

constexpr const char* kLevel0 = "data/levels/swap_boards/level_0.xml";
constexpr const char* kLevel1 = "data/levels/swap_boards/level_1.xml";
constexpr const char* kRace = "data/levels/swap_boards/competition_1.xml";

// How many seeds each check plays; VORN_SWAP_SEEDS asks for more.
int Seeds(int theDefault) { return VornTest::SeedCount("VORN_SWAP_SEEDS", theDefault); }

struct GameEnd
{
    bool mWon = false;
    bool mLost = false;
    float mPlayTime = 0;
    float mOxygen = 0;
    int mMoves = 0;
    // The longest time any slot that can hold a cell stayed empty, and where.
    float mLongestHole = 0;
    int mHoleColumn = -1;
    int mHoleRow = -1;
    std::string mGoals; // "name shown/need" of each goal at the end
    float mPartTime = -1; // play time when the lost thing came, and the air then
    float mPartAir = -1;
};

class SwapSampleLevelsPlayTest : public SwapFixture
{
protected:
    void SetUp() override
    {
        SwapFixture::SetUp();
        MakeProfile();
        RecordDialogs({DialogId::LevelStats, DialogId::Lose, DialogId::CompetitionStats, DialogId::CompetitionLose});
        ASSERT_TRUE(Platform::SetCurrentFolder(std::string(VORN_SOURCE_DIR) + "/content"));
    }
    void TearDown() override
    {
        for (int anId : {DialogId::LevelStats, DialogId::Lose, DialogId::CompetitionStats, DialogId::CompetitionLose})
            CBaseBoard::SetDialogMaker(anId, nullptr);
        SwapFixture::TearDown();
    }

    struct Move
    {
        CSwapCell* mFirst;
        CSwapCell* mSecond;
        bool mNeeded;     // lines up a kind the player still needs
        bool mUnderPart;  // clears a cell under the lost thing, or moves it down
    };

    // Every swap of two neighbours that makes a line, found on the kinds of
    // the grid as they stand.
    std::vector<Move> Moves() const
    {
        const int W = gSwapGridColumns, H = gSwapGridRows;
        std::vector<int> aKind(W * H, -1);
        std::vector<char> aMovable(W * H, 0);
        int aPartC = -1, aPartR = -1;
        for (int c = 0; c < W; c++)
            for (int r = 0; r < H; r++)
                if (CSwapCell* aCell = mManager->GetCell(c, r))
                {
                    const CCellConfig& t = aCell->GetConfig();
                    aKind[c + r * W] = t.kind;
                    aMovable[c + r * W] = !t.locked && !t.onChain;
                    if (t.collectPart)
                    {
                        aPartC = c;
                        aPartR = r;
                    }
                }
        auto KindAt = [&](int c, int r) { return c < 0 || r < 0 || c >= W || r >= H ? -1 : aKind[c + r * W]; };
        // The cells of the lines through (c, r), added to theLine.
        auto LinesThrough = [&](int c, int r, std::vector<std::pair<int, int>>& theLine) {
            int k = KindAt(c, r);
            if (k < 0)
                return;
            int aLeft = c, aRight = c, anUp = r, aDown = r;
            while (KindAt(aLeft - 1, r) == k)
                aLeft--;
            while (KindAt(aRight + 1, r) == k)
                aRight++;
            while (KindAt(c, anUp - 1) == k)
                anUp--;
            while (KindAt(c, aDown + 1) == k)
                aDown++;
            if (aRight - aLeft >= 2)
                for (int x = aLeft; x <= aRight; x++)
                    theLine.push_back({x, r});
            if (aDown - anUp >= 2)
                for (int y = anUp; y <= aDown; y++)
                    theLine.push_back({c, y});
        };
        std::vector<Move> aMoves;
        for (int c = 0; c < W; c++)
            for (int r = 0; r < H; r++)
                for (auto [dc, dr] : {std::pair{1, 0}, std::pair{0, 1}})
                {
                    int c2 = c + dc, r2 = r + dr;
                    if (c2 >= W || r2 >= H || !aMovable[c + r * W] || !aMovable[c2 + r2 * W])
                        continue;
                    std::swap(aKind[c + r * W], aKind[c2 + r2 * W]);
                    std::vector<std::pair<int, int>> aLine;
                    LinesThrough(c, r, aLine);
                    LinesThrough(c2, r2, aLine);
                    std::swap(aKind[c + r * W], aKind[c2 + r2 * W]);
                    if (aLine.empty())
                        continue;
                    Move aMove{mManager->GetCell(c, r), mManager->GetCell(c2, r2), false, false};
                    for (auto [x, y] : aLine)
                    {
                        // The kind that lines up at (x, y) after the swap.
                        CSwapCell* aCell = mManager->GetCell(x, y);
                        if (x == c && y == r)
                            aCell = aMove.mSecond;
                        else if (x == c2 && y == r2)
                            aCell = aMove.mFirst;
                        const std::string& aName = aCell->GetConfig().name;
                        aMove.mNeeded |= mManager->GetPlayerShown(aName) < mManager->GetPlayerNeed(aName);
                        aMove.mUnderPart |= x == aPartC && y > aPartR;
                    }
                    if (aPartC >= 0 && dr == 1 && c == aPartC && r == aPartR)
                        aMove.mUnderPart = true; // the lost thing goes down a row
                    aMoves.push_back(aMove);
                }
        return aMoves;
    }

    // Plays theLevel with theSeed for at most theSeconds of play time;
    // theWatch, when given, looks on after every update step.
    GameEnd Play(const std::string& theLevel, uint32_t theSeed, float theSeconds,
                 const std::function<void(const GameEnd&)>& theWatch = nullptr)
    {
        GameEnd anEnd;
        SeedRandom(theSeed);
        std::mt19937 aHand(theSeed * 7919u + 17u);
        mApp->LoadLevel(theLevel);
        mBoard = dynamic_cast<CSwapBoard*>(mApp->GetCurrentBoard());
        mManager = mBoard != nullptr ? mBoard->GetCellManager() : nullptr;
        if (mManager == nullptr)
        {
            ADD_FAILURE() << theLevel << " opens no swap grid";
            return anEnd;
        }
        while (!CScreenFader::Instance()->IsIdle())
            CScreenFader::Instance()->Update();
        mBoard->SetHudSlide(0);
        const int W = gSwapGridColumns, H = gSwapGridRows;
        std::vector<float> anEmpty(W * H, 0);
        float aLook = -1; // seconds of looking left before the next swap
        for (int aStep = 0; aStep < static_cast<int>(theSeconds * 100); aStep++)
        {
            mBoard->Update();
            if (mBoard->IsResultShown() || mBoard->IsLossHandled() || mManager != mBoard->GetCellManager())
                break;
            if (theWatch)
                theWatch(anEnd);
            for (int c = 0; c < W; c++)
                for (int r = 0; r < H; r++)
                {
                    float& t = anEmpty[c + r * W];
                    t = mManager->GetCell(c, r) == nullptr && !mManager->IsFreeCell(c, r) ? t + gFrameTime : 0;
                    if (t > anEnd.mLongestHole)
                    {
                        anEnd.mLongestHole = t;
                        anEnd.mHoleColumn = c;
                        anEnd.mHoleRow = r;
                    }
                }
            if (anEnd.mPartTime < 0 && !mManager->GetCollectPartNames().empty())
            {
                anEnd.mPartTime = mBoard->GetPlayTime();
                anEnd.mPartAir = mBoard->GetOxygen();
            }
            bool isReady = mManager->GetState() == kSwapIdle && mManager->AllSettled() && !mManager->IsAiTurn() &&
                           !mBoard->IsTutorialLocked() && !mManager->PlayerGoalsReached();
            if (!isReady)
            {
                aLook = -1;
                continue;
            }
            if (aLook < 0)
                aLook = std::uniform_real_distribution<float>(1.5f, 4.0f)(aHand);
            aLook -= gFrameTime;
            if (aLook > 0)
                continue;
            std::vector<Move> aMoves = Moves();
            if (aMoves.empty())
                continue; // the no-moves shuffle comes by itself
            std::vector<Move> aChoice;
            auto Keep = [&](bool Move::*theMark) {
                for (const Move& m : aMoves)
                    if (m.*theMark)
                        aChoice.push_back(m);
            };
            float aDie = std::uniform_real_distribution<float>(0, 1)(aHand);
            if (aDie < 0.6f)
                Keep(&Move::mUnderPart);
            if (aChoice.empty() && aDie < 0.5f)
                Keep(&Move::mNeeded);
            if (aChoice.empty())
                aChoice = aMoves;
            const Move& aMove = aChoice[std::uniform_int_distribution<size_t>(0, aChoice.size() - 1)(aHand)];
            Vector2 a = aMove.mFirst->GetCentre(), b = aMove.mSecond->GetCentre();
            mBoard->MouseDown(static_cast<int>(a.x * gScale), static_cast<int>(a.y * gScale), 1);
            mBoard->MouseDown(static_cast<int>(b.x * gScale), static_cast<int>(b.y * gScale), 1);
            anEnd.mMoves++;
            aLook = -1;
        }
        anEnd.mWon = mBoard->IsResultShown();
        anEnd.mLost = mBoard->IsLossHandled();
        anEnd.mPlayTime = mBoard->GetPlayTime();
        anEnd.mOxygen = mBoard->GetOxygen();
        for (int c = 0; c < gSwapGridColumns; c++)
            for (int r = 0; r < gSwapGridRows; r++)
                if (mManager->GetCell(c, r) != nullptr && mManager->GetCell(c, r)->GetConfig().collectPart)
                    anEnd.mGoals += "part at " + std::to_string(c) + "," + std::to_string(r) + " ";
        for (const auto& [aName, aNeed] : mManager->GetPlayerNeed())
            anEnd.mGoals += aName + " " + std::to_string(mManager->GetPlayerShown(aName)) + "/" + std::to_string(aNeed) + " ";
        return anEnd;
    }
};

TEST_F(SwapSampleLevelsPlayTest, NoSlotOfASampleLevelStaysEmptyForLong)
{
    // Holes fill within one removal and refill (well under two seconds);
    // a slot under a fish that holds up its column would stay empty until
    // a line took the hold off.
    const int aSeeds = Seeds(12);
    for (const char* aLevel : {kLevel0, kLevel1, kRace})
        for (int aSeed = 1; aSeed <= aSeeds; aSeed++)
        {
            SCOPED_TRACE(testing::Message() << aLevel << ", seed " << aSeed);
            GameEnd anEnd = Play(aLevel, static_cast<uint32_t>(aSeed), 150);
            EXPECT_TRUE(anEnd.mMoves > 0 || anEnd.mWon) << "the player swapped";
            EXPECT_LT(anEnd.mLongestHole, 3.0f) << "slot " << anEnd.mHoleColumn << "," << anEnd.mHoleRow;
        }
}

TEST_F(SwapSampleLevelsPlayTest, TheCheckFindsTheHoleUnderAChainedFish)
{
    // The check above sees the stumble it guards against: the second level
    // with chained greens keeps holes under them.
    std::ifstream aFile(kLevel1);
    std::string aText((std::istreambuf_iterator<char>(aFile)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(aText.empty());
    const std::string aRed = "<c config=\"data/cells/red.xml\" prob=\"10\"/>";
    size_t aPlace = aText.find(aRed);
    ASSERT_NE(aPlace, std::string::npos);
    aText.insert(aPlace, "<c config=\"data/cells/green_chained.xml\" prob=\"6\"/>");
    mFolder.Write("data/levels/chained.xml", aText);
    std::string aPath = mFolder.Path("data/levels/chained.xml");
    float aLongest = 0;
    for (int aSeed = 1; aSeed <= 6 && aLongest < 3.0f; aSeed++)
        aLongest = std::max(aLongest, Play(aPath, static_cast<uint32_t>(aSeed), 150).mLongestHole);
    EXPECT_GE(aLongest, 3.0f);
}

TEST_F(SwapSampleLevelsPlayTest, ACasualPlayerWinsTheSecondLevelWithAirToSpare)
{
    const int aSeeds = Seeds(16);
    int aWins = 0;
    float aTime = 0, anAir = 0, aLeastAir = 1000;
    for (int aSeed = 1; aSeed <= aSeeds; aSeed++)
    {
        GameEnd anEnd = Play(kLevel1, static_cast<uint32_t>(1000 + aSeed), 600);
        if (anEnd.mWon)
        {
            aWins++;
            aTime += anEnd.mPlayTime;
            anAir += anEnd.mOxygen;
            aLeastAir = std::min(aLeastAir, anEnd.mOxygen);
        }
        if (!anEnd.mWon)
            std::printf("seed %d: %s after %.0f s, %d moves, air %.0f; the lost thing came at %.0f s with air %.0f\n",
                        1000 + aSeed, anEnd.mLost ? "lost" : "unfinished", anEnd.mPlayTime, anEnd.mMoves, anEnd.mOxygen,
                        anEnd.mPartTime, anEnd.mPartAir);
    }
    if (aWins > 0)
        std::printf("won %d of %d, mean time %.0f s, mean air left %.0f, least %.0f\n", aWins, aSeeds, aTime / aWins,
                    anAir / aWins, aLeastAir);
    EXPECT_GE(aWins * 10, aSeeds * 9) << "nine in ten first tries are won";
}

// A new player's second level: its first grid holds no kind whose help
// bubble is still to come, so at most one bubble (the goals) opens before the
// first move; the lock's and the eel's bubbles open when such a fish has come
// in with the refills and the grid has settled.
TEST_F(SwapSampleLevelsPlayTest, TheSecondLevelShowsOneBubbleBeforeTheFirstMoveAndTheNewKindsWhenTheyCome)
{
    CGameTexts aTexts;
    ASSERT_TRUE(aTexts.Load("data/gametexts.txt"));
    ASSERT_TRUE(LoadGameSettingsFile("data/gamesettings.xml", aTexts));
    ASSERT_EQ(gNewCellsHelp.count("lock"), 1u);
    ASSERT_EQ(gNewCellsHelp.count("eel"), 1u);
    const int aSeeds = Seeds(12);
    int aLockSeeds = 0, anEelSeeds = 0;
    for (int aSeed = 1; aSeed <= aSeeds; aSeed++)
    {
        SCOPED_TRACE(testing::Message() << "seed " << aSeed);
        for (const auto& aHelp : gNewCellsHelp)
            mApp->GetCurrentProfile()->SetFlag("new_cell_help_" + aHelp.first, "");
        mDialogs.clear();
        size_t aBeforeFirstMove = 0;
        int aStep = 0;
        // Per kind: the first step it lay on a settled grid, and the step its bubble came.
        std::map<std::string, std::pair<int, int>> aKinds{{"lock", {-1, -1}}, {"eel", {-1, -1}}};
        Play(kLevel1, static_cast<uint32_t>(aSeed), 300, [&](const GameEnd& theEnd) {
            aStep++;
            if (theEnd.mMoves == 0)
            {
                aBeforeFirstMove = static_cast<size_t>(CountDialogs(DialogId::Help));
                if (aStep == 1)
                    for (const auto& aKind : aKinds)
                        EXPECT_EQ(mManager->FindCellByName(aKind.first), nullptr) << aKind.first << " on the first grid";
            }
            for (auto& [aName, aSteps] : aKinds)
            {
                if (aSteps.first < 0 && mManager->GetState() == kSwapIdle && mManager->AllSettled() &&
                    mManager->FindCellByName(aName) != nullptr)
                    aSteps.first = aStep;
                if (aSteps.second < 0)
                    for (const DialogCall& d : mDialogs)
                        if (d.mId == DialogId::Help && d.mTextId == gNewCellsHelp.at(aName).mTextId)
                            aSteps.second = aStep;
            }
        });
        EXPECT_LE(aBeforeFirstMove, 1u) << "bubbles before the first move";
        for (const auto& [aName, aSteps] : aKinds)
        {
            SCOPED_TRACE(aName);
            // The kind's bubble comes with the kind, in the same step or, when
            // another kind's bubble took that step, in the next one.
            if (aSteps.first >= 0)
            {
                EXPECT_GE(aSteps.second, aSteps.first);
                EXPECT_LE(aSteps.second, aSteps.first + 1);
            }
            else
                EXPECT_LT(aSteps.second, 0) << "a bubble for a kind that never came";
        }
        aLockSeeds += aKinds["lock"].first >= 0 ? 1 : 0;
        anEelSeeds += aKinds["eel"].first >= 0 ? 1 : 0;
    }
    // The kinds still come: locks in most games, the rarer eel now and then.
    EXPECT_GE(aLockSeeds * 2, aSeeds);
    EXPECT_GE(anEelSeeds, 1);
    std::printf("locks came in %d of %d games, the eel in %d\n", aLockSeeds, aSeeds, anEelSeeds);
}

// The tutorial's two bubbles point into the cells of the first swap: the
// tip (the bubble's pointing corner stands on the point it is given) lies
// on the fish itself, well inside its square, not on a corner that four
// cells share; the bubble keeps the cell for its clicks.
TEST_F(SwapSampleLevelsPlayTest, TheTutorialsPointersEndOnTheFishToSwap)
{
    struct Pointing : Dialog, CHelpPointing
    {
        Pointing() : Dialog(nullptr, nullptr, DialogId::Help, true, L"", L"", L"", 0) {}
        void PointAt(float x, float y) override { mTip = Vector2(x, y); }
        void PointAtCell(float x, float y) override
        {
            mCell = Vector2(x, y);
            mTip = Vector2(x + (x <= 512 ? 37.0f : -37.0f), y + (y <= 384 ? 37.0f : -37.0f));
        }
        bool IsPointing() const override { return true; }
        Vector2 mCell{-1, -1}, mTip{-1, -1};
    };
    std::vector<std::pair<std::string, Pointing*>> aBubbles;
    CBaseBoard::SetDialogMaker(DialogId::Help, [&](Image*, const BoardDialogArgs& theArgs) -> Dialog* {
        auto* aDialog = new Pointing;
        aBubbles.push_back({theArgs.mMarker, aDialog});
        return aDialog;
    });
    for (uint32_t aSeed = 1; aSeed <= 8; aSeed++)
    {
        SCOPED_TRACE(testing::Message() << "seed " << aSeed);
        aBubbles.clear();
        SeedRandom(aSeed);
        mApp->LoadLevel(kLevel0);
        mBoard = dynamic_cast<CSwapBoard*>(mApp->GetCurrentBoard());
        ASSERT_NE(mBoard, nullptr);
        while (!CScreenFader::Instance()->IsIdle())
            CScreenFader::Instance()->Update();
        mBoard->SetHudSlide(0);
        for (int i = 0; i < 400 && aBubbles.empty(); i++)
            mBoard->Update();
        ASSERT_EQ(aBubbles.size(), 1u);
        ASSERT_EQ(aBubbles[0].first, "need_start_swap_help");
        // Each step of the tutorial: the bubble before closes, the next one
        // points at the pair's cell.
        for (const char* aMarker : {"start_swap_help_1", "start_swap_help_2"})
        {
            std::string aClosing = aBubbles.back().first;
            if (aClosing != "need_start_swap_help")
                mBoard->OnHelpContinue(aClosing);
            mApp->CloseDialog(DialogId::Help);
            mBoard->OnHelpClosed(aClosing);
            ASSERT_EQ(aBubbles.back().first, aMarker);
            const std::vector<CSwapCell*>& aPair = mBoard->GetTutorialPair();
            ASSERT_EQ(aPair.size(), 2u);
            CSwapCell* aCell = aPair[aMarker == std::string("start_swap_help_1") ? 0 : 1];
            Vector2 aCentre = aCell->GetCentre();
            const Pointing& aBubble = *aBubbles.back().second;
            SCOPED_TRACE(testing::Message() << aMarker << ", cell centre " << aCentre.x << "," << aCentre.y << ", tip "
                                            << aBubble.mTip.x << "," << aBubble.mTip.y);
            EXPECT_EQ(aBubble.mCell.x, aCentre.x);
            EXPECT_EQ(aBubble.mCell.y, aCentre.y);
            // On the fish: at least a quarter of a cell in from each edge of its square.
            EXPECT_LE(std::fabs(aBubble.mTip.x - aCentre.x), 37.0f - 18.0f);
            EXPECT_LE(std::fabs(aBubble.mTip.y - aCentre.y), 37.0f - 18.0f);
            EXPECT_TRUE(aCell->ContainsPoint(static_cast<int>(aBubble.mTip.x), static_cast<int>(aBubble.mTip.y)));
        }
        mApp->CloseDialog(DialogId::Help);
    }
    CBaseBoard::SetDialogMaker(DialogId::Help, nullptr);
}

} // namespace
