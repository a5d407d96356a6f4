// The oxygen-delivering game: the cells' places and neighbours, turning and
// its angles, the start, the flood and the aquariums with their sounds, the
// sample board solved by clicks, the close without zoom and the pieces'
// turning sense on the screen.
#include "MiniGameTestSupport.h"
#include "framework/core/PakInterface.h"
#include "framework/graphics/Graphics.h"
#include "game/minigames/OxygenGame.h"

namespace MiniGameTest
{
namespace
{

class OxygenTest : public MiniGameFixture
{
protected:
    // Points the platform at the built content folder and mounts main.pak once for all tests in
    // the process. The static flag holds AddArchive's result, so a failed mount is tried again on
    // the next call. It then opens the oxygen mini-game through the fixture.
    COxygenDeliveringGame* OpenSample()
    {
        // The sample game's own scene and pictures.
        EXPECT_TRUE(Platform::SetCurrentFolder(std::string(VORN_BINARY_DIR) + "/content"));
        static bool sArchiveAdded = false;
        if (!sArchiveAdded)
            sArchiveAdded = gPakInterface->AddArchive("main.pak");
        return Open<COxygenDeliveringGame>(MiniGameId::Oxygen);
    }
    // Clicks 20 pixels right of the point CPipeCell::Position gives for the column and row, at the
    // same height.
    void ClickCell(COxygenDeliveringGame* theGame, int theColumn, int theRow)
    {
        Vector2 aPosition = CPipeCell::Position(theColumn, theRow);
        Click(theGame, aPosition.x + 20, aPosition.y);
    }
};

TEST_F(OxygenTest, CellsStandWhereTheirColumnAndRowPutThemAndKnowTheirNeighbours)
{
    COxygenDeliveringGame* aGame = OpenSample();
    ASSERT_EQ(aGame->GetCells().size(), 37u);
    // Worked numbers: (3, 3) lies at x = 3*67 + 252.5 = 453.5. Row 4 is shifted a further 33.5,
    // half of 67, so (2, 4) lies at x = 420 and y = 4*58 + 134 = 366.
    EXPECT_FLOAT_EQ(CPipeCell::Position(3, 3).x, 3 * 67 + 252.5f);
    EXPECT_FLOAT_EQ(CPipeCell::Position(2, 4).x, 2 * 67 + 252.5f + 33.5f);
    EXPECT_FLOAT_EQ(CPipeCell::Position(2, 4).y, 4 * 58 + 134);
    // Each case says that from cell (c, r) the cell (oc, orow) lies in direction d and is in the
    // neighbour set. The upper neighbours depend on the row: from (3, 3) they are (2, 2) and (3,
    // 2), but from (2, 2) they are (2, 1) and (3, 1).
    const struct
    {
        int c, r, oc, orow, d;
    } kCases[] = {{3, 3, 2, 3, 1}, {3, 3, 4, 3, 4}, {3, 3, 2, 2, 2}, {3, 3, 3, 2, 3}, {3, 3, 3, 4, 5},
                  {3, 3, 2, 4, 6}, {2, 2, 2, 1, 2}, {2, 2, 3, 1, 3}, {2, 2, 3, 3, 5}, {2, 2, 2, 3, 6}};
    for (const auto& aCase : kCases)
    {
        CPipeCell* a = aGame->FindCell(aCase.c, aCase.r);
        CPipeCell* b = aGame->FindCell(aCase.oc, aCase.orow);
        ASSERT_TRUE(a != nullptr && b != nullptr);
        EXPECT_EQ(a->DirectionTo(*b), aCase.d) << aCase.c << "," << aCase.r << " -> " << aCase.oc << "," << aCase.orow;
        EXPECT_EQ(a->mNeighbours.count(b), 1u);
    }
    // An inner cell has all six neighbours, while (1, 0) on the top edge has only three.
    EXPECT_EQ(aGame->FindCell(3, 3)->mNeighbours.size(), 6u);
    EXPECT_EQ(aGame->FindCell(1, 0)->mNeighbours.size(), 3u);
    // Every cell has its piece; the source shows water from the start and has opening 1 first.
    CPipeCell* aSource = aGame->FindCell(3, 3);
    EXPECT_TRUE(aSource->mIsSource);
    EXPECT_EQ(aSource->mOpenings.front(), 1);
    EXPECT_EQ(aSource->mPiece->GetName(), aSource->mWetName);
    for (CPipeCell* aCell : aGame->GetCells())
        EXPECT_NE(aCell->mPiece, nullptr);
    EXPECT_EQ(aGame->GetAquariums().size(), 6u);
}

TEST_F(OxygenTest, TurningStepsGiveTheirAnglesAndSixTurnsComeBack)
{
    COxygenDeliveringGame* aGame = OpenSample();
    // These are the start rotations that the sample content gives these cells.
    EXPECT_EQ(aGame->FindCell(3, 3)->mSteps, 2);
    EXPECT_EQ(aGame->FindCell(5, 3)->mSteps, 5);
    EXPECT_EQ(aGame->FindCell(2, 5)->mSteps, 1);
    // (1, 1) starts at step 0 and angle 0. Each RotateOnce takes 60 degrees off, wrapping from 0
    // to 300, so six turns visit each angle once and come back to step 0.
    CPipeCell* aCell = aGame->FindCell(1, 1);
    ASSERT_EQ(aCell->mSteps, 0);
    const float kAngles[] = {300, 240, 180, 120, 60, 0};
    const std::vector<int> anOpenings = aCell->mOpenings;
    for (float anAngle : kAngles)
    {
        aCell->RotateOnce();
        EXPECT_FLOAT_EQ(aCell->mAngle, anAngle);
    }
    EXPECT_EQ(aCell->mSteps, 0);
    // One step turns every opening one place clockwise.
    aCell->SetRotation(1);
    for (int anOpening : anOpenings)
        EXPECT_TRUE(aCell->HasOpening(anOpening % 6 + 1));
}

TEST_F(OxygenTest, TheSampleBoardIsSolvedByClicksAndThePoolSoundOnlyPlaysWhenTheCountRises)
{
    COxygenDeliveringGame* aGame = OpenSample();
    PastZoom(aGame);
    int aLastCount = 0;
    int aRises = 0;
    // Plays OxygenSolution, clicking each listed cell mTurns times. The loop stops at the win, so
    // no solution click lands after it.
    for (const OxygenTurn& aTurn : OxygenSolution())
        for (int i = 0; i < aTurn.mTurns && !aGame->IsWon(); i++)
        {
            // The pool sound count is taken before the click, so the difference afterwards is
            // exactly the sound this click played. It must be 1 only when the filled count rose
            // above the last count.
            const int aPools = CountSounds("sounds/minigames/water_in_pool");
            ClickCell(aGame, aTurn.mColumn, aTurn.mRow);
            // Counts the clicks that raised the filled count, checked against the total pool
            // sounds after the win.
            aRises += aGame->GetFilledAquariums() > aLastCount ? 1 : 0;
            EXPECT_EQ(CountSounds("sounds/minigames/water_in_pool") - aPools,
                      aGame->GetFilledAquariums() > aLastCount ? 1 : 0);
            aLastCount = aGame->GetFilledAquariums();
            aGame->Update();
        }
    EXPECT_TRUE(aGame->IsWon());
    EXPECT_EQ(aGame->GetFilledAquariums(), 6);
    EXPECT_EQ(CountSounds("sounds/minigames/congratulations"), 1);
    // Kept so that the click after the win can be shown to add no rotate sound.
    const int aTurns = CountSounds("sounds/minigames/rotate");
    EXPECT_EQ(aRises, CountSounds("sounds/minigames/water_in_pool"));
    // Every aquarium and pipe end shows water.
    EXPECT_EQ(aGame->GetScene()->FindObject("aquarium_empty"), nullptr);
    EXPECT_NE(aGame->GetScene()->FindObject("cell_lower_left_water"), nullptr);
    // A click after the win turns nothing.
    ClickCell(aGame, 1, 1);
    EXPECT_EQ(CountSounds("sounds/minigames/rotate"), aTurns);
    // Help is closed on each of the 160 frames, so nothing keeps the game from starting to close.
    for (int i = 0; i < 160; i++)
    {
        CloseHelp();
        aGame->Update();
    }
    EXPECT_TRUE(aGame->IsClosing());
    EXPECT_TRUE(aGame->GetButton(2)->mVisible); // no zoom: the buttons stay
    // After 81 more steps the dialog is gone. The "closed oxygen" entry is checked only after
    // ProcessDeferredDeletes runs.
    Steps(aGame, 81);
    EXPECT_EQ(mApp->FindDialog(MiniGameId::Oxygen), nullptr);
    mApp->ProcessDeferredDeletes();
    EXPECT_EQ(mLog, (Log{"closed oxygen"}));
}

TEST_F(OxygenTest, ATurnThatCutsTheWaterDriesEverythingDownstreamAndEmptiesItsAquarium)
{
    COxygenDeliveringGame* aGame = OpenSample();
    PastZoom(aGame);
    // Plays the whole solution except its last click on (1, 6).
    for (const OxygenTurn& aTurn : OxygenSolution())
        for (int i = 0; i < aTurn.mTurns; i++)
            if (!(aTurn.mColumn == 1 && aTurn.mRow == 6 && i == aTurn.mTurns - 1))
                ClickCell(aGame, aTurn.mColumn, aTurn.mRow);
    // All but the lower-left aquarium, fed through (1, 6).
    EXPECT_EQ(aGame->GetFilledAquariums(), 5);
    const int aPools = CountSounds("sounds/minigames/water_in_pool");
    // A single click on the source lowers the filled count and plays no pool sound. An empty
    // aquarium shows again and fewer than 20 cells stay watered.
    ClickCell(aGame, 3, 3); // the source turns away
    EXPECT_LT(aGame->GetFilledAquariums(), 5);
    EXPECT_EQ(CountSounds("sounds/minigames/water_in_pool"), aPools);
    EXPECT_NE(aGame->GetScene()->FindObject("aquarium_empty"), nullptr);
    int aWatered = 0;
    for (CPipeCell* aCell : aGame->GetCells())
        aWatered += aCell->mWatered ? 1 : 0;
    EXPECT_LT(aWatered, 20);
    // Five more clicks complete the six-click cycle, bringing the source back to its solved angle.
    // The five aquariums refill with the pool sound, and the withheld click on (1, 6) then wins.
    for (int i = 0; i < 5; i++)
        ClickCell(aGame, 3, 3);
    EXPECT_EQ(aGame->GetFilledAquariums(), 5);
    EXPECT_GT(CountSounds("sounds/minigames/water_in_pool"), aPools);
    ClickCell(aGame, 1, 6);
    EXPECT_EQ(aGame->GetFilledAquariums(), 6);
    EXPECT_TRUE(aGame->IsWon());
}

TEST_F(OxygenTest, ClicksOffTheCellBacksDoNothingAndTheSkipKeepsTheButtons)
{
    COxygenDeliveringGame* aGame = OpenSample();
    PastZoom(aGame);
    // (120, 600) is on no cell back, so nothing turns and no rotate sound plays.
    Click(aGame, 120, 600);
    EXPECT_EQ(CountSounds("sounds/minigames/rotate"), 0);
    // A zero skip time and an enabled button 1 make the skip act at once; the game starts closing
    // but button 1 stays visible.
    gGameSettings.mMiniGameSkipTime = 0;
    aGame->GetButton(1)->SetDisabled(false);
    aGame->ButtonDepress(1);
    EXPECT_TRUE(aGame->IsClosing());
    EXPECT_TRUE(aGame->GetButton(1)->mVisible);
    Steps(aGame, 50);
    // The dialog is still open 50 steps after this second press and gone 81 steps after it,
    // although 100 steps have passed since the first press.
    aGame->ButtonDepress(1); // starts the wait again
    Steps(aGame, 50);
    EXPECT_NE(mApp->FindDialog(MiniGameId::Oxygen), nullptr);
    Steps(aGame, 31);
    EXPECT_EQ(mApp->FindDialog(MiniGameId::Oxygen), nullptr);
}

TEST_F(OxygenTest, AStepTurnsThePiecePictureClockwiseOnTheScreen)
{
    // A picture with one arm to the west; after one step the arm points north-west.
    MemoryImage* anArm = Picture("images/test/arm", 66, 76, 0);
    for (int x = 0; x < 33; x++)
        for (int y = 35; y < 41; y++)
            anArm->GetPixels()[y * 66 + x] = 0xFFFFFFFF;
    CBaseBoard aBoard("none.xml", false);
    auto* aPiece = new CDrawableObject("images/test/arm", &aBoard);
    aBoard.AddObject(aPiece);
    aPiece->SetCentre(100, 100);
    // 300 degrees is the angle that RotateOnce gives for one step from 0.
    aPiece->SetAngle(300); // the angle of one step
    MemoryImage aCanvas;
    aCanvas.Create(200, 200);
    Graphics g(&aCanvas);
    aPiece->DrawPlain(&g);
    // Reads the alpha, the top byte of the pixel, at offset (dx, dy) from the piece centre (100,
    // 100) on the 200-wide canvas.
    auto Alpha = [&](float dx, float dy) {
        return aCanvas.GetPixels()[static_cast<int>(100 + dy) * 200 + static_cast<int>(100 + dx)] >> 24;
    };
    EXPECT_GT(Alpha(-12, -21), 128u); // north-west: x -0.5, y -0.87 at 24 pixels
    EXPECT_EQ(Alpha(-12, 21), 0u);    // not south-west
    EXPECT_EQ(Alpha(-24, 0), 0u);     // no longer west
}

} // namespace
} // namespace MiniGameTest
