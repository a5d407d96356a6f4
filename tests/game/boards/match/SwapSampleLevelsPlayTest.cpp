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
#include <cwctype>
#include <random>

#include "framework/core/Common.h"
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

    // Seconds the player looks at a settled board before each swap.
    float mLookFrom = 1.5f, mLookTo = 4.0f;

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
                aLook = std::uniform_real_distribution<float>(mLookFrom, mLookTo)(aHand);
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

// A casual player's paces: a quick one who looks 1.5 to 4 s at the settled
// board before each swap, and a slow one who looks 5 to 10 s (6 to 12 s a
// move with the swap and the falls).
struct Pace
{
    const char* mName;
    float mFrom, mTo;
    bool mSlow;
};
constexpr Pace kPaces[] = {{"quick", 1.5f, 4.0f, false}, {"slow", 5.0f, 10.0f, true}};

// The wins of a run of games, their play time and the air left at the end.
struct WinTally
{
    int mGames = 0, mWins = 0;
    float mTime = 0, mAir = 0, mLeastAir = 1e9f;
    void Add(const GameEnd& theEnd)
    {
        mGames++;
        if (!theEnd.mWon)
            return;
        mWins++;
        mTime += theEnd.mPlayTime;
        mAir += theEnd.mOxygen;
        mLeastAir = std::min(mLeastAir, theEnd.mOxygen);
    }
    void Print(const Pace& thePace, const std::string& theMedals = "") const
    {
        if (mWins > 0)
            std::printf("%s player: won %d of %d%s, mean time %.0f s, mean air left %.0f, least %.0f\n", thePace.mName,
                        mWins, mGames, theMedals.c_str(), mTime / mWins, mAir / mWins, mLeastAir);
    }
};

TEST_F(SwapSampleLevelsPlayTest, ACasualPlayerWinsTheSecondLevelWithAirToSpare)
{
    const int aSeeds = Seeds(16);
    for (const Pace& aPace : kPaces)
    {
        SCOPED_TRACE(aPace.mName);
        mLookFrom = aPace.mFrom;
        mLookTo = aPace.mTo;
        WinTally aTally;
        int aGolds = 0, aMedals = 0;
        for (int aSeed = 1; aSeed <= aSeeds; aSeed++)
        {
            GameEnd anEnd = Play(kLevel1, static_cast<uint32_t>(1000 + aSeed), 900);
            aTally.Add(anEnd);
            if (anEnd.mWon)
            {
                aGolds += anEnd.mPlayTime < mBoard->GetGoldTime();
                aMedals += anEnd.mPlayTime < mBoard->GetSilverTime();
            }
            else
                std::printf("%s, seed %d: %s after %.0f s, %d moves, air %.0f, %s; the lost thing came at %.0f s "
                            "with air %.0f\n",
                            aPace.mName, 1000 + aSeed, anEnd.mLost ? "lost" : "unfinished", anEnd.mPlayTime,
                            anEnd.mMoves, anEnd.mOxygen, anEnd.mGoals.c_str(), anEnd.mPartTime, anEnd.mPartAir);
        }
        aTally.Print(aPace, " (" + std::to_string(aGolds) + " gold, " + std::to_string(aMedals - aGolds) + " silver)");
        const int aWins = aTally.mWins;
        EXPECT_GE(aWins * 10, aSeeds * 9) << "nine in ten first tries are won";
        EXPECT_GE(aTally.mAir, aWins * mBoard->GetMaxOxygen() / 5) << "on average a fifth of the air is left";
        // The medals still tell the paces apart: the quick player earns gold
        // in most games, the slow one in few, though mostly silver.
        if (!aPace.mSlow)
            EXPECT_GT(aGolds * 2, aWins);
        else
        {
            EXPECT_LT(aGolds * 2, aWins);
            EXPECT_GT(aMedals * 2, aWins);
        }
    }
}

// The reef race played to its end by the same casual players while the
// champion plays its own turns (they take no air from the player): the air
// never runs out on the slow player before the champion has finished, and
// most first tries are won (about three in four over many seeds).
TEST_F(SwapSampleLevelsPlayTest, ACasualPlayerWinsTheReefRaceWithoutRunningOutOfAir)
{
    const int aSeeds = Seeds(16);
    for (const Pace& aPace : kPaces)
    {
        SCOPED_TRACE(aPace.mName);
        mLookFrom = aPace.mFrom;
        mLookTo = aPace.mTo;
        WinTally aTally;
        int anAirLosses = 0;
        for (int aSeed = 1; aSeed <= aSeeds; aSeed++)
        {
            GameEnd anEnd = Play(kRace, static_cast<uint32_t>(2000 + aSeed), 1500);
            std::string aChampion;
            for (const auto& [aName, aNeed] : mManager->GetPlayerNeed())
                aChampion += aName + " " + std::to_string(mManager->GetAiShown(aName)) + "/" +
                             std::to_string(mManager->GetAiNeed(aName)) + " ";
            EXPECT_TRUE(anEnd.mWon || anEnd.mLost) << "seed " << 2000 + aSeed << ": the race ends";
            aTally.Add(anEnd);
            if (anEnd.mWon)
                continue;
            const bool isAir = anEnd.mLost && anEnd.mOxygen <= 0;
            anAirLosses += isAir;
            std::printf("%s, seed %d: %s after %.0f s, %d moves, air %.0f, %s; the champion %s\n", aPace.mName,
                        2000 + aSeed, isAir ? "out of air" : "beaten", anEnd.mPlayTime, anEnd.mMoves, anEnd.mOxygen,
                        anEnd.mGoals.c_str(), aChampion.c_str());
        }
        aTally.Print(aPace);
        EXPECT_EQ(anAirLosses, 0) << "races lost on air";
        EXPECT_GE(aTally.mWins * 10, aSeeds * 6) << "most first tries are won";
    }
}

// The first grid is built from the level's weights and limits alone: the
// new-cell helps a player has still to see change nothing in it. Each
// sample level is opened seed after seed by a player who has seen no help,
// one who has seen them all and one who has seen only the lock's, with a
// help table that names every special kind of the samples. No first grid
// holds a kind the game's own table names, so no new-cell bubble opens
// before the first move.
TEST_F(SwapSampleLevelsPlayTest, TheFirstGridOfASampleLevelIsTheSameWhateverHelpsArePending)
{
    CGameTexts aTexts;
    ASSERT_TRUE(aTexts.Load("data/gametexts.txt"));
    ASSERT_TRUE(LoadGameSettingsFile("data/gamesettings.xml", aTexts));
    std::vector<std::string> aTableKinds;
    for (const auto& aHelp : gNewCellsHelp)
        aTableKinds.push_back(aHelp.first);
    ASSERT_FALSE(aTableKinds.empty());
    gNewCellsHelp.clear();
    int aText = 300;
    for (const char* aName : {"stone", "pearl", "lock", "eel", "black_pearl"})
        gNewCellsHelp[aName] = CNewCellHelp{aName, aText++};
    const std::vector<std::vector<std::string>> kSeen = {{}, {"stone", "pearl", "lock", "eel", "black_pearl"}, {"lock"}};
    const int aSeeds = Seeds(40);
    int aSpecialGrids = 0; // first grids of level_1 with a locked fish or an eel
    for (const char* aLevel : {kLevel0, kLevel1, kRace})
        for (int aSeed = 1; aSeed <= aSeeds; aSeed++)
        {
            SCOPED_TRACE(testing::Message() << aLevel << ", seed " << aSeed);
            std::vector<std::string> aGrids;
            for (const std::vector<std::string>& aSeenHelps : kSeen)
            {
                for (const auto& aHelp : gNewCellsHelp)
                    mApp->GetCurrentProfile()->SetFlag("new_cell_help_" + aHelp.first, "");
                for (const std::string& aName : aSeenHelps)
                    mApp->GetCurrentProfile()->SetFlag("new_cell_help_" + aName, "complete");
                SeedRandom(static_cast<uint32_t>(aSeed));
                mApp->LoadLevel(aLevel);
                mBoard = dynamic_cast<CSwapBoard*>(mApp->GetCurrentBoard());
                mManager = mBoard != nullptr ? mBoard->GetCellManager() : nullptr;
                ASSERT_NE(mManager, nullptr);
                EXPECT_EQ(mManager->GetPendingHelps().size(), gNewCellsHelp.size() - aSeenHelps.size());
                std::string aGrid;
                for (int r = 0; r < gSwapGridRows; r++)
                    for (int c = 0; c < gSwapGridColumns; c++)
                    {
                        const CSwapCell* aCell = mManager->GetCell(c, r);
                        std::string aType = aCell != nullptr ? aCell->GetConfig().file : "-";
                        aGrid += aType.substr(aType.rfind('/') + 1) + (c + 1 < gSwapGridColumns ? " " : "\n");
                    }
                aGrids.push_back(aGrid);
                for (const std::string& aKind : aTableKinds)
                    EXPECT_EQ(mManager->FindCellByName(aKind), nullptr) << aKind << "'s bubble before the first move";
                if (aLevel == kLevel1 && aSeenHelps.empty() &&
                    (mManager->FindCellByName("lock") != nullptr || mManager->FindCellByName("eel") != nullptr))
                    aSpecialGrids++;
            }
            EXPECT_EQ(aGrids[1], aGrids[0]) << "every help seen";
            EXPECT_EQ(aGrids[2], aGrids[0]) << "only the lock's help seen";
        }
    // The second level's first grid holds its new kinds in most games.
    EXPECT_GE(aSpecialGrids * 2, aSeeds);
}

// A new player's second level: its goals bubble (text 57) opens at the
// start and speaks of the locked fish and the eel, which the new-cell help
// table leaves to it, so it is the only bubble before the first move even
// when the first grid holds locks and an eel; no lock or eel bubble opens
// later either. The pearls, which only groups of four make during play,
// keep their own bubble, which opens when the first pearl lies on a settled
// grid.
TEST_F(SwapSampleLevelsPlayTest, TheSecondLevelOpensOnlyItsGoalsBubbleBeforeTheFirstMoveAndThePearlsBubbleWithTheFirstPearl)
{
    CGameTexts aTexts;
    ASSERT_TRUE(aTexts.Load("data/gametexts.txt"));
    ASSERT_TRUE(LoadGameSettingsFile("data/gamesettings.xml", aTexts));
    ASSERT_EQ(gNewCellsHelp.count("lock"), 0u) << "the goals bubble names the lock";
    ASSERT_EQ(gNewCellsHelp.count("eel"), 0u) << "the goals bubble names the eel";
    ASSERT_EQ(gNewCellsHelp.count("pearl"), 1u);
    std::wstring aGoals = aTexts.Get(57);
    for (wchar_t& c : aGoals)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    for (const wchar_t* aWord : {L"lock", L"eel"})
        EXPECT_NE(aGoals.find(aWord), std::wstring::npos) << Vorn::WStringToString(aWord);
    const int aPearlText = gNewCellsHelp.at("pearl").mTextId;
    const int aSeeds = Seeds(12);
    int aSpecialStarts = 0, aPearlSeeds = 0;
    for (int aSeed = 1; aSeed <= aSeeds; aSeed++)
    {
        SCOPED_TRACE(testing::Message() << "seed " << aSeed);
        for (const auto& aHelp : gNewCellsHelp)
            mApp->GetCurrentProfile()->SetFlag("new_cell_help_" + aHelp.first, "");
        mDialogs.clear();
        std::vector<int> aBeforeFirstMove;
        int aStep = 0, aPearlCame = -1, aPearlBubble = -1;
        Play(kLevel1, static_cast<uint32_t>(aSeed), 300, [&](const GameEnd& theEnd) {
            aStep++;
            if (aStep == 1 && (mManager->FindCellByName("lock") != nullptr || mManager->FindCellByName("eel") != nullptr))
                aSpecialStarts++;
            if (theEnd.mMoves == 0)
            {
                aBeforeFirstMove.clear();
                for (const DialogCall& d : mDialogs)
                    if (d.mId == DialogId::Help)
                        aBeforeFirstMove.push_back(d.mTextId);
            }
            if (aPearlCame < 0 && mManager->GetState() == kSwapIdle && mManager->AllSettled() &&
                mManager->FindCellByName("pearl") != nullptr)
                aPearlCame = aStep;
            if (aPearlBubble < 0)
                for (const DialogCall& d : mDialogs)
                    if (d.mId == DialogId::Help && d.mTextId == aPearlText)
                        aPearlBubble = aStep;
        });
        EXPECT_EQ(aBeforeFirstMove, std::vector<int>{57}) << "the bubbles before the first move";
        for (const DialogCall& d : mDialogs)
            EXPECT_TRUE(d.mId != DialogId::Help || (d.mTextId != 302 && d.mTextId != 303)) << d.mTextId;
        // The pearls' bubble comes with the first pearl, in the same step
        // or, when another bubble took that step, in the next one.
        if (aPearlCame >= 0)
        {
            aPearlSeeds++;
            EXPECT_GE(aPearlBubble, aPearlCame);
            EXPECT_LE(aPearlBubble, aPearlCame + 1);
        }
        else
            EXPECT_LT(aPearlBubble, 0) << "a pearls' bubble without a pearl";
    }
    // Locks or an eel lie on most first grids, and pearls come now and then.
    EXPECT_GE(aSpecialStarts * 2, aSeeds);
    EXPECT_GE(aPearlSeeds, 1);
    std::printf("locks or an eel on the first grid in %d of %d games, a pearl came in %d\n", aSpecialStarts, aSeeds,
                aPearlSeeds);
}

// The tutorial's two bubbles stand beside the cells of the first swap as
// every cell's bubble does, half a cell off the cell's centre on both axes
// (their tip on the cell's corner; the arrow art points across that corner
// into the cell), and keep the cell for the clicks. What their texts say
// holds on every seed: the first cell is an air bubble, which carries the
// selection ring once it is clicked, and the second is a fish right beside
// it.
TEST_F(SwapSampleLevelsPlayTest, TheTutorialsBubblesStandBesideTheAirBubbleAndThenTheFishBesideIt)
{
    struct Pointing : Dialog, CHelpPointing
    {
        Pointing() : Dialog(nullptr, nullptr, DialogId::Help, true, L"", L"", L"", 0) {}
        void PointAt(float, float) override { mPointedAt++; }
        void PointAtCell(float x, float y) override { mCell = Vector2(x, y); }
        bool IsPointing() const override { return true; }
        Vector2 mCell{-1, -1};
        int mPointedAt = 0;
    };
    std::vector<std::pair<std::string, Pointing*>> aBubbles;
    CBaseBoard::SetDialogMaker(DialogId::Help, [&](Image*, const BoardDialogArgs& theArgs) -> Dialog* {
        auto* aDialog = new Pointing;
        aBubbles.push_back({theArgs.mMarker, aDialog});
        return aDialog;
    });
    for (uint32_t aSeed = 1; aSeed <= static_cast<uint32_t>(Seeds(24)); aSeed++)
    {
        SCOPED_TRACE(testing::Message() << "seed " << aSeed);
        aBubbles.clear();
        SeedRandom(aSeed);
        mApp->LoadLevel(kLevel0);
        mBoard = dynamic_cast<CSwapBoard*>(mApp->GetCurrentBoard());
        ASSERT_NE(mBoard, nullptr);
        mManager = mBoard->GetCellManager();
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
            const bool isFirst = aMarker == std::string("start_swap_help_1");
            CSwapCell* aCell = aPair[isFirst ? 0 : 1];
            Vector2 aCentre = aCell->GetCentre();
            const Pointing& aBubble = *aBubbles.back().second;
            SCOPED_TRACE(testing::Message() << aMarker << ", cell centre " << aCentre.x << "," << aCentre.y);
            EXPECT_EQ(aBubble.mCell.x, aCentre.x);
            EXPECT_EQ(aBubble.mCell.y, aCentre.y);
            EXPECT_EQ(aBubble.mPointedAt, 0) << "the bubble is moved off the cell's placement";
            if (isFirst)
                EXPECT_EQ(aCell->GetConfig().name, "oxygen") << "text 53 asks for an air bubble";
            else
            {
                EXPECT_EQ(mManager->GetSelectedCell(), aPair[0]) << "the ring on the air bubble";
                EXPECT_NE(aCell->GetConfig().name, "oxygen") << "text 54 asks for a fish";
                Vector2 aFirst = aPair[0]->GetCentre();
                EXPECT_EQ(std::fabs(aFirst.x - aCentre.x) + std::fabs(aFirst.y - aCentre.y), 74.0f) << "right beside it";
            }
        }
        mApp->CloseDialog(DialogId::Help);
    }
    CBaseBoard::SetDialogMaker(DialogId::Help, nullptr);
}

} // namespace
