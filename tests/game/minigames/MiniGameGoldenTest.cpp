// Each mini-game drawn in software with the sample game's own scenes,
// pictures, fonts and texts (the build's program folder) at half scale,
// against its golden picture: at its start and once won by the player's
// clicks; and what the sample pictures must hold for the player: pieces
// clear of the frame, outlines told apart, rings taken by their holes.
#include "MiniGameTestSupport.h"
#include "framework/core/PakInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "game/minigames/ContourGame.h"
#include "game/minigames/MoveFishGame.h"
#include "game/minigames/OxygenGame.h"
#include "game/minigames/TrinketGame.h"
#include "game/minigames/WaterGame.h"
#include "support/GoldenImage.h"

namespace MiniGameTest
{
namespace
{

class MiniGameGoldenTest : public MiniGameFixture
{
protected:
    void SetUp() override
    {
        mMemoryFrame = false;
        MiniGameFixture::SetUp();
        ASSERT_TRUE(Platform::SetCurrentFolder(std::string(VORN_BINARY_DIR) + "/content"));
        static bool sArchiveAdded = false;
        if (!sArchiveAdded)
            sArchiveAdded = gPakInterface->AddArchive("main.pak");
        gScale = 0.5f;
        mApp->GetTexts()->Load("data/gametexts.txt");
        mApp->mSimpleFont = new ImageFont(mApp.get(), "fonts/simpleFont.txt");
        mApp->mSimpleFont->SetScale(gScale);
        // The board is sized to the window at half scale.
        mApp->mWidth = 512;
        mApp->mHeight = 384;
        mBoard->Resize(0, 0, 512, 384);
    }

    template <class T>
    T* OpenGame(int theId)
    {
        T* aGame = Open<T>(theId);
        EXPECT_NE(aGame, nullptr);
        if (aGame != nullptr)
            PastZoom(aGame);
        return aGame;
    }

    // A click and a mouse position at a design point.
    static void ClickAt(CMiniGameDialog* theGame, Vector2 thePoint)
    {
        theGame->MouseDown(static_cast<int>(thePoint.x * gScale) - theGame->mX,
                           static_cast<int>(thePoint.y * gScale) - theGame->mY, 1);
    }
    void MouseAt(Vector2 thePoint)
    {
        MoveMouse(static_cast<int>(thePoint.x * gScale), static_cast<int>(thePoint.y * gScale));
    }
    // Picks the object up, carries it to a point (one step) and clicks there.
    void Carry(CMiniGameDialog* theGame, CDrawableObject* theObject, Vector2 theTarget)
    {
        ASSERT_NE(theObject, nullptr);
        // A point of the picture that is opaque (a ring is open in the middle).
        Vector2 aCentre = theObject->GetCentre();
        Vector2 aGrab = aCentre;
        for (int d = 0; d < 40 && !theObject->HitTestMask(static_cast<int>(aGrab.x), static_cast<int>(aGrab.y)); d++)
            aGrab = Vector2(aCentre.x, aCentre.y - static_cast<float>(d));
        MouseAt(aGrab);
        ClickAt(theGame, aGrab);
        ASSERT_EQ(theGame->GetHeld(), theObject);
        Vector2 aTarget(theTarget.x + aGrab.x - aCentre.x, theTarget.y + aGrab.y - aCentre.y);
        MouseAt(aTarget);
        theGame->Update();
        ClickAt(theGame, aTarget);
    }
    // Steps with the help bubbles closed as they come (until the game is won:
    // then its done text stays open and the game with it).
    void Play(CMiniGameDialog* theGame, int theSteps)
    {
        for (int i = 0; i < theSteps; i++)
        {
            if (!theGame->IsDoneShown())
                CloseHelp();
            theGame->Update();
        }
        if (!theGame->IsDoneShown())
            CloseHelp();
    }

    testing::AssertionResult Matches(const std::string& theName, CMiniGameDialog* theGame)
    {
        if (theGame == nullptr)
            return testing::AssertionFailure() << "no game";
        MemoryImage aCanvas;
        aCanvas.Create(theGame->mWidth, theGame->mHeight);
        {
            Graphics g(&aCanvas);
            {
                Graphics aG(g);
                theGame->Draw(&aG);
            }
            for (Widget* aWidget : theGame->GetOwnWidgets())
                if (aWidget->mVisible)
                {
                    Graphics aG(g);
                    aG.Translate(aWidget->mX - theGame->mX, aWidget->mY - theGame->mY);
                    aWidget->Draw(&aG);
                }
            Graphics aG(g);
            theGame->DrawOverlay(&aG);
        }
        return VornTest::MatchesGolden("minigames/" + theName, aCanvas);
    }

    CDrawableObject* Find(CMiniGameDialog* theGame, const std::string& theName)
    {
        return theGame->GetScene()->FindObject(theName);
    }

    // Turns the pipes as the sample board's solution says, clicking beside
    // each cell's centre.
    void Solve(COxygenDeliveringGame* theGame)
    {
        for (const OxygenTurn& aTurn : OxygenSolution())
            for (int i = 0; i < aTurn.mTurns && !theGame->IsWon(); i++)
            {
                Vector2 aCell = CPipeCell::Position(aTurn.mColumn, aTurn.mRow);
                ClickAt(theGame, Vector2(aCell.x + 20, aCell.y));
                Play(theGame, 1);
            }
    }

    // The design rectangle of an object's drawn (not fully transparent)
    // pixels, relative to the dialog: left, top, right, bottom (exclusive).
    struct Drawn
    {
        int mLeft = 1 << 20, mTop = 1 << 20, mRight = -(1 << 20), mBottom = -(1 << 20);
        int mOnFrame = 0; // drawn pixels that fall on the frame or its rope
        bool Meets(const Drawn& theOther) const
        {
            return mLeft < theOther.mRight && theOther.mLeft < mRight && mTop < theOther.mBottom &&
                   theOther.mTop < mBottom;
        }
    };
    Drawn DrawnPixels(CMiniGameDialog* theGame, CDrawableObject* theObject)
    {
        Drawn aDrawn;
        auto* aFrame = dynamic_cast<MemoryImage*>(
            mApp->GetImage("images/interface/mini_game_dialog/mini_game_background", false));
        auto* aPicture = dynamic_cast<MemoryImage*>(theObject->GetCurrentImage());
        EXPECT_NE(aFrame, nullptr);
        EXPECT_NE(aPicture, nullptr);
        if (aFrame == nullptr || aPicture == nullptr)
            return aDrawn;
        float aDialogX = static_cast<float>(theGame->mX) / gScale, aDialogY = static_cast<float>(theGame->mY) / gScale;
        int aLeft = static_cast<int>(theObject->GetCentre().x - aDialogX) - aPicture->mWidth / 2;
        int aTop = static_cast<int>(theObject->GetCentre().y - aDialogY) - aPicture->mHeight / 2;
        const uint32_t* aPixels = aPicture->GetPixels();
        const uint32_t* aFramePixels = aFrame->GetPixels();
        for (int y = 0; y < aPicture->mHeight; y++)
            for (int x = 0; x < aPicture->mWidth; x++)
            {
                if ((aPixels[y * aPicture->mWidth + x] >> 24) == 0)
                    continue;
                int fx = aLeft + x, fy = aTop + y;
                aDrawn.mLeft = std::min(aDrawn.mLeft, fx);
                aDrawn.mTop = std::min(aDrawn.mTop, fy);
                aDrawn.mRight = std::max(aDrawn.mRight, fx + 1);
                aDrawn.mBottom = std::max(aDrawn.mBottom, fy + 1);
                bool anInside = fx >= 0 && fy >= 0 && fx < aFrame->mWidth && fy < aFrame->mHeight;
                if (!anInside || (aFramePixels[fy * aFrame->mWidth + fx] >> 24) != 0)
                    aDrawn.mOnFrame++;
            }
        return aDrawn;
    }
};

TEST_F(MiniGameGoldenTest, MoveFish)
{
    auto* aGame = OpenGame<CMoveFishMiniGamesDialog>(MiniGameId::MoveFish);
    Play(aGame, 300);
    EXPECT_TRUE(Matches("move_fish_start", aGame));
    for (const char* aFish : {"fish_papa", "fish_mama", "fish_papa", "ikra", "fish_papa"})
    {
        ClickAt(aGame, Find(aGame, aFish)->GetCentre());
        Play(aGame, 900);
    }
    ASSERT_TRUE(aGame->IsWon());
    EXPECT_TRUE(Matches("move_fish_won", aGame));
}

// At the left bank the net (its bag and its rim) lies inside the frame's
// window: none of its drawn pixels falls on the frame or its rope.
TEST_F(MiniGameGoldenTest, TheNetAtTheLeftBankKeepsClearOfTheRopeFrame)
{
    auto* aGame = OpenGame<CMoveFishMiniGamesDialog>(MiniGameId::MoveFish);
    Play(aGame, 300);
    ClickAt(aGame, Find(aGame, "fish_papa")->GetCentre());
    Play(aGame, 900);
    ASSERT_EQ(aGame->GetState(), "stay_left") << "the father was carried over";
    float aDialogX = static_cast<float>(aGame->mX) / gScale;
    for (const char* aName : {"net", "net_2"})
    {
        CDrawableObject* aNet = Find(aGame, aName);
        ASSERT_NE(aNet, nullptr);
        EXPECT_NEAR(aNet->GetCentre().x - aDialogX, 120, 0.5) << "the left bank's place of the net";
        Drawn aDrawn = DrawnPixels(aGame, aNet);
        EXPECT_EQ(aDrawn.mOnFrame, 0) << aName << ": pixels on the frame; leftmost drawn x " << aDrawn.mLeft;
    }
}

// Wherever a fish lands, at either bank, the three lie apart and inside the
// frame's window (the spots are fixed; the pictures' sizes are the content's).
// On the way up to its spot the father passes mother and roe; they are drawn
// above him, so the roe never disappears under him.
TEST_F(MiniGameGoldenTest, TheFishRestApartOnBothBanks)
{
    auto* aGame = OpenGame<CMoveFishMiniGamesDialog>(MiniGameId::MoveFish);
    Play(aGame, 300);
    const char* kFish[] = {"fish_papa", "fish_mama", "ikra"};
    auto CheckRest = [&](const std::string& theWhen) {
        SCOPED_TRACE(theWhen);
        std::vector<Drawn> aDrawn;
        for (const char* aName : kFish)
        {
            aDrawn.push_back(DrawnPixels(aGame, Find(aGame, aName)));
            EXPECT_EQ(aDrawn.back().mOnFrame, 0) << aName << " on the frame";
        }
        for (size_t i = 0; i < aDrawn.size(); i++)
            for (size_t j = i + 1; j < aDrawn.size(); j++)
                EXPECT_FALSE(aDrawn[i].Meets(aDrawn[j])) << kFish[i] << " and " << kFish[j] << " overlap";
    };
    CheckRest("at the start");
    for (const char* aFish : {"fish_papa", "fish_mama", "fish_papa", "ikra", "fish_papa"})
    {
        ClickAt(aGame, Find(aGame, aFish)->GetCentre());
        Play(aGame, 900);
        CheckRest(std::string("after carrying ") + aFish);
    }
    ASSERT_TRUE(aGame->IsWon());
    // Drawn later means drawn above: by render queue, then in list order.
    const std::vector<CDrawableObject*>& anObjects = aGame->GetScene()->GetObjects();
    auto Order = [&](const char* theName) {
        CDrawableObject* anObject = Find(aGame, theName);
        size_t anIndex = std::find(anObjects.begin(), anObjects.end(), anObject) - anObjects.begin();
        return std::make_pair(anObject->GetRenderQueue(), anIndex);
    };
    EXPECT_LT(Order("fish_papa"), Order("ikra"));
    EXPECT_LT(Order("fish_papa"), Order("fish_mama"));
}

TEST_F(MiniGameGoldenTest, Water)
{
    auto* aGame = OpenGame<CWaterMiniGamesDialog>(MiniGameId::Water);
    Play(aGame, 300);
    EXPECT_TRUE(Matches("water_start", aGame));
    auto Centre = [&](const std::string& theName) { return Find(aGame, theName)->GetCentre(); };
    const Vector2 aBig = Centre("big_bottle"), aFirst = Centre("bottle_1"), aSecond = Centre("bottle_2");
    const Vector2 aTank1 = Centre("aq_1"), aTank2 = Centre("aq_2");
    // The held bottle carried on to further targets.
    auto ActAt = [&](std::initializer_list<Vector2> theTargets) {
        for (Vector2 aTarget : theTargets)
        {
            MouseAt(aTarget);
            Play(aGame, 1);
            ClickAt(aGame, aTarget);
        }
    };
    Carry(aGame, Find(aGame, "bottle_2"), aBig);
    ActAt({aFirst, aTank1, Vector2(470, 150)});
    Carry(aGame, Find(aGame, "bottle_1"), aSecond);
    ActAt({aBig, aSecond});
    // Half way: bottle 1 holds one unit, bottle 2 is full.
    MouseAt(Vector2(470, 150));
    Play(aGame, 100);
    EXPECT_TRUE(Matches("water_poured", aGame));
    ActAt({aTank2});
    ASSERT_TRUE(aGame->IsWon());
    Play(aGame, 200);
    EXPECT_TRUE(Matches("water_won", aGame));
}

TEST_F(MiniGameGoldenTest, Contours)
{
    auto* aGame = OpenGame<CContourMiniGameDialog>(MiniGameId::Contours);
    Play(aGame, 300);
    EXPECT_TRUE(Matches("contours_start", aGame));
    for (const std::string& aName : CContourMiniGameDialog::CreatureNames())
    {
        Carry(aGame, Find(aGame, aName), Find(aGame, aName + "_contour")->GetCentre());
        CloseHelp();
    }
    ASSERT_TRUE(aGame->IsWon());
    Play(aGame, 200);
    EXPECT_TRUE(Matches("contours_won", aGame));
}

TEST_F(MiniGameGoldenTest, Trinkets)
{
    auto* aGame = OpenGame<CTrinketMiniGameDialog>(MiniGameId::Trinkets);
    Play(aGame, 300);
    EXPECT_TRUE(Matches("trinkets_start", aGame));
    const char* kOrder[] = {"fish_1_countur",  "ring_1_countur",  "logo_1_countur",  "pearl_countur",
                            "fish_2_countur",  "ring_2_countur",  "logo_2_countur",  "pearl_1_countur",
                            "fish_3_countur",  "ring_3_countur",  "logo_3_countur",  "pearl_2_countur",
                            "pearl_3_countur", "pearl_4_countur"};
    for (const std::string anOutline : kOrder)
    {
        std::string aPiece = anOutline.substr(0, anOutline.size() - 8);
        if (aPiece.rfind("pearl", 0) == 0)
            aPiece = "pearl";
        else if (aPiece == "logo_3")
            aPiece = "logo_2";
        CDrawableObject* aFree = nullptr;
        for (CDrawableObject* anObject : aGame->GetScene()->GetObjects())
            if (anObject->GetName() == aPiece && anObject->IsCollidable() && anObject->IsEnabled() && aFree == nullptr)
                aFree = anObject;
        Carry(aGame, aFree, Find(aGame, anOutline)->GetCentre());
        ASSERT_EQ(aGame->GetHeld(), nullptr) << anOutline;
        Play(aGame, 120);
    }
    ASSERT_TRUE(aGame->IsWon());
    Play(aGame, 300);
    EXPECT_TRUE(Matches("trinkets_won", aGame));
}

// A placed creature shows on its outline; at its starting place it leaves
// only a few bubbles, so no creature shows twice once the game is won.
TEST_F(MiniGameGoldenTest, APlacedCreatureShowsOnlyOnItsOutline)
{
    auto* aGame = OpenGame<CContourMiniGameDialog>(MiniGameId::Contours);
    Play(aGame, 300);
    auto Opaque = [](Image* theImage) {
        auto* aPicture = dynamic_cast<MemoryImage*>(theImage);
        EXPECT_NE(aPicture, nullptr);
        int aCount = 0;
        for (int i = 0; aPicture != nullptr && i < aPicture->mWidth * aPicture->mHeight; i++)
            aCount += (aPicture->GetPixels()[i] >> 24) >= 128 ? 1 : 0;
        return aCount;
    };
    for (const std::string& aName : CContourMiniGameDialog::CreatureNames())
    {
        SCOPED_TRACE(aName);
        CDrawableObject* aCreature = Find(aGame, aName);
        const int aBody = Opaque(aCreature->GetCurrentImage());
        Carry(aGame, aCreature, Find(aGame, aName + "_contour")->GetCentre());
        CloseHelp();
        ASSERT_EQ(aGame->GetRemaining().count(aName), 0u);
        // What is left where it started covers a small part of its body.
        EXPECT_LT(Opaque(aCreature->GetCurrentImage()) * 5, aBody);
    }
}

// Which pixels of a picture are drawn (alpha above the collision masks'
// threshold), and how much two such shapes have in common at their best
// fit within a few pixels: the share of their joint pixels both cover.
struct Silhouette
{
    int mWidth = 0, mHeight = 0;
    std::vector<char> mOn;
    explicit Silhouette(Image* theImage)
    {
        auto* aPicture = dynamic_cast<MemoryImage*>(theImage);
        EXPECT_NE(aPicture, nullptr);
        if (aPicture == nullptr)
            return;
        mWidth = aPicture->mWidth;
        mHeight = aPicture->mHeight;
        for (int i = 0; i < mWidth * mHeight; i++)
            mOn.push_back((aPicture->GetPixels()[i] >> 24) > 15 ? 1 : 0);
    }
    bool At(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < mWidth && y < mHeight && mOn[static_cast<size_t>(y * mWidth + x)] != 0;
    }
    float BestShare(const Silhouette& theOther) const
    {
        float aBest = 0;
        for (int dy = -8; dy <= 8; dy += 2)
            for (int dx = -8; dx <= 8; dx += 2)
            {
                int aBoth = 0, anEither = 0;
                for (int y = -8; y < mHeight + 8; y++)
                    for (int x = -8; x < mWidth + 8; x++)
                    {
                        bool a = At(x, y), b = theOther.At(x + dx, y + dy);
                        aBoth += a && b ? 1 : 0;
                        anEither += a || b ? 1 : 0;
                    }
                aBest = std::max(aBest, anEither > 0 ? static_cast<float>(aBoth) / static_cast<float>(anEither) : 0);
            }
        return aBest;
    }
};

// Every outline of the contour game is its own creature's shape and no
// other's: it matches its creature's silhouette almost exactly, and even
// moved to fit best, any other creature leaves at least a quarter of the
// pixels the two cover between them covered by one only.
TEST_F(MiniGameGoldenTest, EachOutlineFitsOnlyItsOwnCreature)
{
    auto* aGame = OpenGame<CContourMiniGameDialog>(MiniGameId::Contours);
    ASSERT_NE(aGame, nullptr);
    std::vector<std::string> aNames(CContourMiniGameDialog::CreatureNames().begin(),
                                    CContourMiniGameDialog::CreatureNames().end());
    std::vector<Silhouette> aCreatures, anOutlines;
    for (const std::string& aName : aNames)
    {
        ASSERT_NE(Find(aGame, aName), nullptr) << aName;
        ASSERT_NE(Find(aGame, aName + "_contour"), nullptr) << aName;
        aCreatures.emplace_back(Find(aGame, aName)->GetCurrentImage());
        anOutlines.emplace_back(Find(aGame, aName + "_contour")->GetCurrentImage());
    }
    for (size_t i = 0; i < aNames.size(); i++)
    {
        SCOPED_TRACE(aNames[i] + "_contour");
        EXPECT_GE(anOutlines[i].BestShare(aCreatures[i]), 0.95f);
        for (size_t j = 0; j < aNames.size(); j++)
        {
            if (j == i)
                continue;
            EXPECT_LE(anOutlines[i].BestShare(aCreatures[j]), 0.75f) << "looks like " << aNames[j];
        }
    }
}

// A trinket with a hole (each ring of the sample game) is picked up by a
// click in its hole, and it is laid on its outline both when its middle lies
// on the outline's middle and when it was picked up by its band and the
// pointer is put on the outline's middle.
TEST_F(MiniGameGoldenTest, AHoledTrinketIsTakenByItsHoleAndFitsItsOutlineByItsMiddle)
{
    int aHoled = 0;
    for (const char* aName : {"fish_1", "fish_2", "fish_3", "logo_1", "logo_2", "pearl", "ring_1", "ring_2", "ring_3"})
        for (bool byTheHole : {true, false})
        {
            SCOPED_TRACE(std::string(aName) + (byTheHole ? " taken by its hole" : " taken by its band"));
            mSounds.clear();
            auto* aGame = OpenGame<CTrinketMiniGameDialog>(MiniGameId::Trinkets);
            ASSERT_NE(aGame, nullptr);
            Play(aGame, 300);
            CDrawableObject* aPiece = Find(aGame, aName);
            CDrawableObject* anOutline = Find(aGame, std::string(aName) + "_countur");
            ASSERT_NE(aPiece, nullptr);
            ASSERT_NE(anOutline, nullptr);
            // The hole: the unpainted pixel nearest the picture's middle with
            // painted pixels on all four sides of it.
            auto* aPicture = dynamic_cast<MemoryImage*>(aPiece->GetCurrentImage());
            ASSERT_NE(aPicture, nullptr);
            const int w = aPicture->mWidth, h = aPicture->mHeight;
            auto Painted = [&](int x, int y) { return (aPicture->GetPixels()[y * w + x] >> 24) > 15; };
            auto Closed = [&](int x, int y, int dx, int dy) {
                for (int i = x + dx, j = y + dy; i >= 0 && j >= 0 && i < w && j < h; i += dx, j += dy)
                    if (Painted(i, j))
                        return true;
                return false;
            };
            int aHoleX = -1, aHoleY = -1;
            for (int y = 0; y < h; y++)
                for (int x = 0; x < w; x++)
                    if (!Painted(x, y) && Closed(x, y, 1, 0) && Closed(x, y, -1, 0) && Closed(x, y, 0, 1) &&
                        Closed(x, y, 0, -1) &&
                        (aHoleX < 0 || std::abs(x - w / 2) + std::abs(y - h / 2) <
                                           std::abs(aHoleX - w / 2) + std::abs(aHoleY - h / 2)))
                        aHoleX = x, aHoleY = y;
            if (aHoleX >= 0)
            {
                aHoled += byTheHole ? 1 : 0;
                anOutline->Enable();
                anOutline->SetAlpha(255);
                // The hole in design pixels, and where the pointer takes the
                // piece: there, or on the band straight above it.
                const Vector2 aTopLeft = aPiece->GetTopLeft();
                const Vector2 aHole(aTopLeft.x + static_cast<float>(aHoleX) + 0.5f,
                                    aTopLeft.y + static_cast<float>(aHoleY) + 0.5f);
                Vector2 aGrab = aHole;
                if (!byTheHole)
                {
                    while (aGrab.y > aTopLeft.y && !Painted(aHoleX, static_cast<int>(aGrab.y - aTopLeft.y)))
                        aGrab.y -= 1;
                }
                MouseAt(aGrab);
                ClickAt(aGame, aGrab);
                ASSERT_EQ(aGame->GetHeld(), aPiece);
                // The pointer on the outline's middle: the same pixel of its picture.
                const Vector2 aMiddle(anOutline->GetTopLeft().x + aHole.x - aTopLeft.x,
                                      anOutline->GetTopLeft().y + aHole.y - aTopLeft.y);
                MouseAt(aMiddle);
                aGame->Update();
                ClickAt(aGame, aMiddle);
                EXPECT_EQ(aGame->GetHeld(), nullptr);
                EXPECT_FALSE(anOutline->IsCollidable()) << "the outline was filled";
                EXPECT_EQ(CountSounds("sounds/ho_sounds/click_right"), 1);
                EXPECT_EQ(CountSounds("sounds/ho_sounds/wrong_use"), 0);
            }
            mApp->CloseDialogObject(aGame);
            mApp->ProcessDeferredDeletes();
        }
    EXPECT_EQ(aHoled, 3) << "the three rings";
}

// The six aquariums around the pipes board lie inside the frame's window,
// empty at the start and filled once won: no pixel of theirs is on the rope.
TEST_F(MiniGameGoldenTest, TheAquariumsLieInsideTheFramesWindow)
{
    auto* aGame = OpenGame<COxygenDeliveringGame>(MiniGameId::Oxygen);
    Play(aGame, 300);
    auto Check = [&](const std::string& theWhen) {
        SCOPED_TRACE(theWhen);
        ASSERT_EQ(aGame->GetAquariums().size(), 6u);
        for (CDrawableObject* anAquarium : aGame->GetAquariums())
            EXPECT_EQ(DrawnPixels(aGame, anAquarium).mOnFrame, 0)
                << "aquarium at " << anAquarium->GetTopLeft().x << ", " << anAquarium->GetTopLeft().y;
    };
    Check("empty");
    Solve(aGame);
    ASSERT_TRUE(aGame->IsWon());
    Play(aGame, 100);
    Check("filled");
}

TEST_F(MiniGameGoldenTest, Oxygen)
{
    auto* aGame = OpenGame<COxygenDeliveringGame>(MiniGameId::Oxygen);
    Play(aGame, 300);
    EXPECT_TRUE(Matches("oxygen_start", aGame));
    Solve(aGame);
    ASSERT_TRUE(aGame->IsWon());
    Play(aGame, 100);
    EXPECT_TRUE(Matches("oxygen_won", aGame));
}

} // namespace
} // namespace MiniGameTest
