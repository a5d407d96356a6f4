// The oxygen-delivering game: the cells, their pieces and openings, turning,
// the flood from the source, the aquariums and the game's steps.
#include "game/minigames/OxygenGame.h"

#include <cmath>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/widgets/DialogButton.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/scene/BaseBoard.h"
#include "game/scene/DrawableObject.h"

namespace Vorn
{

namespace
{

// The water source; row 3 spans columns 0 to 6, so column 3 is the board's middle cell.
constexpr int kSourceColumn = 3;
constexpr int kSourceRow = 3;

// The columns each row holds.
constexpr int kFirstColumn[7] = {1, 1, 0, 0, 0, 1, 1};
// Inclusive bounds, read together with kFirstColumn: the rows hold 4, 5, 6, 7, 6, 5 and 4 cells,
// 37 in all.
constexpr int kLastColumn[7] = {4, 5, 5, 6, 5, 5, 4};

// A piece picture's name and its openings before any turn, numbered as in DirectionTo (1 west
// round to 6 south-west).
struct PieceOpenings
{
    const char* mName;
    std::vector<int> mOpenings;
};

// The cell constructor matches its piece's name exactly against these; a piece with any other name
// adds no openings.
const PieceOpenings kPieces[] = {{"cell_1", {1, 4, 5}}, {"cell_2", {1, 6}},    {"cell_3", {4, 6}},
                                 {"cell_4", {1, 4, 6}}, {"cell_5", {2, 4, 6}}, {"cell_6", {1, 4}}};

// An aquarium beside the board: the rim cell that feeds it, the direction that cell must open
// toward, and the point used to find its scene object.
struct Aquarium
{
    // The scene object showing this aquarium's pipe end; UpdateAquariums swaps it with its
    // "_water" picture.
    const char* mPipeEnd;
    int mColumn;
    int mRow;
    int mOpening;
    // Compared with objects' top-left corners by FindNearestObject, not with their centres.
    float mX;
    float mY;
};

// UpdateAquariums pairs mAquariums[i] with entry i here, so the constructor keeps this order. For
// example, the first entry needs cell (0, 3) to open west (1).
const Aquarium kAquariums[6] = {{"cell_middle_left", 0, 3, 1, 49, 173}, {"cell_top_left", 1, 0, 2, 125, 17},
                                {"cell_top_right", 4, 0, 3, 593, 16},   {"cell_middle_right", 6, 3, 4, 679, 194},
                                {"cell_lower_right", 4, 6, 5, 587, 401}, {"cell_lower_left", 1, 6, 6, 135, 401}};

// Maps each direction to the one facing it: 1 and 4, 2 and 5, 3 and 6. For example, 5 gives 2 and
// 2 gives 5.
int Opposite(int theDirection) { return theDirection > 3 ? theDirection - 3 : theDirection + 3; }

} // namespace

// ---------------------------------------------------------------------------
// Cells

Vector2 CPipeCell::Position(int theColumn, int theRow)
{
    // Even rows sit 33.5 pixels (half of the 67-pixel column width) to the right of odd rows. For
    // example, the source (3, 3) is on an odd row, giving x = 3 * 67 + 252.5 = 453.5 and y = 3 *
    // 58 + 134 = 308.
    return Vector2(static_cast<float>(theColumn) * 67 + 252.5f + (theRow % 2 == 0 ? 33.5f : 0),
                   static_cast<float>(theRow) * 58 + 134);
}

CPipeCell::CPipeCell(int theColumn, int theRow, CBaseBoard& theScene) : mColumn(theColumn), mRow(theRow)
{
    Vector2 aPosition = Position(theColumn, theRow);
    mX = aPosition.x;
    mY = aPosition.y;
    // The source opens west before its piece's openings are appended, so it always has opening 1
    // in addition to its piece's openings.
    if (theColumn == kSourceColumn && theRow == kSourceRow)
    {
        mIsSource = true;
        mWatered = true;
        mOpenings.push_back(1);
    }
    for (CDrawableObject* anObject : theScene.GetObjects())
    {
        Vector2 aCentre = anObject->GetCentre();
        // The name test is a substring match, and the loop keeps the first object that passes.
        if (std::hypot(aCentre.x - mX, aCentre.y - mY) < 10 && anObject->GetName().find("cell_") != std::string::npos)
        {
            mPiece = anObject;
            break;
        }
    }
    // A cell without a piece keeps only the source's opening, if it is the source, and has no
    // picture to turn or swap.
    if (mPiece == nullptr)
        return;
    mPiece->SetCollidable(false);
    // The dry name is captured before any picture change; the wet name is always the dry name plus
    // "_water".
    mDryName = mPiece->GetName();
    mWetName = mDryName + "_water";
    if (mIsSource)
        mPiece->ChangeImage(mWetName, false, false, true, 0, true);
    for (const PieceOpenings& aPiece : kPieces)
        if (mDryName == aPiece.mName)
            mOpenings.insert(mOpenings.end(), aPiece.mOpenings.begin(), aPiece.mOpenings.end());
}

// On the same row, only columns one to either side are neighbours. On the rows above and below,
// the two touching cells start at mColumn - 1 on odd rows and at mColumn on even rows, because
// even rows are shifted right. For example, from (3, 3): (2, 2) gives 2, (3, 2) gives 3, (3, 4)
// gives 5 and (2, 4) gives 6.
int CPipeCell::DirectionTo(const CPipeCell& theOther) const
{
    const int c = theOther.mColumn;
    const bool isOdd = mRow % 2 != 0;
    if (theOther.mRow == mRow)
        return c == mColumn - 1 ? 1 : c == mColumn + 1 ? 4 : 0;
    if (theOther.mRow != mRow - 1 && theOther.mRow != mRow + 1)
        return 0;
    const bool isUp = theOther.mRow == mRow - 1;
    const int aLeft = isOdd ? mColumn - 1 : mColumn;
    if (c == aLeft)
        return isUp ? 2 : 6;
    if (c == aLeft + 1)
        return isUp ? 3 : 5;
    return 0;
}

// RotateOnce passes mSteps + 1, so the loop wraps 6 back to 0. For example, 2 steps give an angle
// of -120, which is stored as 240.
void CPipeCell::SetRotation(int theSteps)
{
    mSteps = theSteps;
    while (mSteps > 5)
        mSteps -= 6;
    // Each step turns the piece 60 degrees clockwise on the screen; a
    // positive angle turns a picture counter-clockwise.
    mAngle = static_cast<float>(mSteps) * -60;
    if (mAngle < 0)
        mAngle += 360;
    if (mPiece != nullptr)
        mPiece->SetAngle(mAngle);
}

// Each stored opening is turned by mSteps, wrapping past 6 back to 1. For example, cell_2's
// openings {1, 6} with 2 steps become 3 and 2.
bool CPipeCell::HasOpening(int theDirection) const
{
    for (int anOpening : mOpenings)
        if ((anOpening - 1 + mSteps) % 6 + 1 == theDirection)
            return true;
    return false;
}

// Water passes only when both cells open toward each other.
bool CPipeCell::ConnectsTo(const CPipeCell& theOther) const
{
    int aDirection = DirectionTo(theOther);
    return aDirection != 0 && HasOpening(aDirection) && theOther.HasOpening(Opposite(aDirection));
}

// Cells already watered are never revisited, so Flood must clear the marks first. Only the flags
// change here; the pictures follow in RefreshImage.
void CPipeCell::Fill()
{
    // Depth first, with an explicit stack so a long pipe cannot exhaust the call stack.
    std::vector<CPipeCell*> aStack{this};
    mWatered = true;
    while (!aStack.empty())
    {
        CPipeCell* aCell = aStack.back();
        aStack.pop_back();
        for (CPipeCell* aNeighbour : aCell->mNeighbours)
            if (!aNeighbour->mWatered && aCell->ConnectsTo(*aNeighbour))
            {
                // A cell is marked when it is pushed, so each cell enters the stack at most once.
                aNeighbour->mWatered = true;
                aStack.push_back(aNeighbour);
            }
    }
}

void CPipeCell::RefreshImage()
{
    if (mPiece != nullptr)
        mPiece->ChangeImage(mWatered ? mWetName : mDryName, true, false, true, 0, true);
}

// ---------------------------------------------------------------------------
// The game

COxygenDeliveringGame::COxygenDeliveringGame(Image* theBackground)
    : CMiniGameDialog(theBackground,
                      MiniGameInfo{MiniGameId::Oxygen, "data/levels/backgrounds/oxygen_delivering_game.xml", "oxygen",
                                   1520, 1521, 1.5f},
                      nullptr, GameDialogStyle{.mZoom = GameDialogStyle::Zoom::None})
{
    // Creates only the positions within each row's bounds, 37 cells.
    for (int aColumn = 0; aColumn < 7; aColumn++)
        for (int aRow = 0; aRow < 7; aRow++)
            if (aColumn >= kFirstColumn[aRow] && aColumn <= kLastColumn[aRow])
                mCells.push_back(new CPipeCell(aColumn, aRow, *mScene));
    // Compares every ordered pair of cells; DirectionTo holds for both orders, and the sets drop
    // the second insertion.
    for (CPipeCell* a : mCells)
        for (CPipeCell* b : mCells)
            if (a != b && a->DirectionTo(*b) != 0)
            {
                a->mNeighbours.insert(b);
                b->mNeighbours.insert(a);
            }
    const struct
    {
        int mColumn, mRow, mSteps;
    } kStartTurns[] = {{4, 2, 2}, {5, 3, 5}, {2, 5, 1}, {0, 4, 5}, {3, 3, 2}};
    for (const auto& aTurn : kStartTurns)
        if (CPipeCell* aCell = FindCell(aTurn.mColumn, aTurn.mRow))
            aCell->SetRotation(aTurn.mSteps);
    // The nearest object to each point is taken whatever its name. A lookup fails only on an empty
    // scene, and any miss leaves fewer than six aquariums, which disables UpdateAquariums.
    for (const Aquarium& anAquarium : kAquariums)
        if (CDrawableObject* anObject = FindNearestObject(anAquarium.mX, anAquarium.mY))
            mAquariums.push_back(anObject);
    // Sets the starting watered flags. UpdateAquariums first runs on a click, so mFilledAquariums
    // stays 0 until then.
    Flood();
}

COxygenDeliveringGame::~COxygenDeliveringGame()
{
    // The game owns its cells.
    for (CPipeCell* aCell : mCells)
        delete aCell;
}

// A linear search; it returns null for any position outside the row bounds.
CPipeCell* COxygenDeliveringGame::FindCell(int theColumn, int theRow) const
{
    for (CPipeCell* aCell : mCells)
        if (aCell->mColumn == theColumn && aCell->mRow == theRow)
            return aCell;
    return nullptr;
}

CDrawableObject* COxygenDeliveringGame::FindNearestObject(float x, float y) const
{
    CDrawableObject* aNearest = nullptr;
    // Objects 100000 or more pixels away are never chosen.
    float aBest = 100000;
    for (CDrawableObject* anObject : mScene->GetObjects())
    {
        Vector2 aTopLeft = anObject->GetTopLeft();
        float aDistance = std::hypot(aTopLeft.x - x, aTopLeft.y - y);
        if (aDistance < aBest)
        {
            aBest = aDistance;
            aNearest = anObject;
        }
    }
    return aNearest;
}

// There is no distance limit, so any point maps to some cell when mCells is not empty.
CPipeCell* COxygenDeliveringGame::FindNearestCell(int x, int y) const
{
    CPipeCell* aNearest = nullptr;
    float aBest = 100000;
    for (CPipeCell* aCell : mCells)
    {
        float aDistance = std::hypot(aCell->mX - static_cast<float>(x), aCell->mY - static_cast<float>(y));
        if (aDistance < aBest)
        {
            aBest = aDistance;
            aNearest = aCell;
        }
    }
    return aNearest;
}

// Clears every non-source cell, then refills from the source; the source stays watered throughout.
void COxygenDeliveringGame::Flood()
{
    CPipeCell* aSource = nullptr;
    for (CPipeCell* aCell : mCells)
    {
        if (aCell->mIsSource)
            aSource = aCell;
        else
            aCell->mWatered = false;
    }
    if (aSource != nullptr)
        aSource->Fill();
}

void COxygenDeliveringGame::UpdateAquariums()
{
    // Needs all six aquarium objects, because index i must match kAquariums[i].
    if (mAquariums.size() != 6)
        return;
    int aCount = 0;
    for (int i = 0; i < 6; i++)
    {
        const Aquarium& anAquarium = kAquariums[i];
        CPipeCell* aCell = FindCell(anAquarium.mColumn, anAquarium.mRow);
        if (aCell == nullptr)
            continue;
        // Each branch looks the pipe end up under the name it should have before the swap: the dry
        // name when wetting, the "_water" name when drying.
        const std::string anEnd = anAquarium.mPipeEnd;
        if (aCell->mWatered && aCell->HasOpening(anAquarium.mOpening))
        {
            aCount++;
            mAquariums[i]->ChangeImage("aquarium", true, false, true, 0, true);
            if (CDrawableObject* aPipeEnd = mScene->FindObject(anEnd))
                aPipeEnd->ChangeImage(anEnd + "_water", true, false, true, 0, true);
        }
        else
        {
            mAquariums[i]->ChangeImage("aquarium_empty", true, false, true, 0, true);
            if (CDrawableObject* aPipeEnd = mScene->FindObject(anEnd + "_water"))
                aPipeEnd->ChangeImage(anEnd, true, false, true, 0, true);
        }
    }
    // OnSceneClick ignores clicks once mWon is set, so the congratulations sound plays once.
    if (aCount == 6)
    {
        mWon = true;
        PlayDialogSound("sounds/minigames/congratulations");
    }
    // Plays only when the count rises; for example, going from 2 to 3 plays it, while going from 3
    // to 2 is silent.
    if (aCount > mFilledAquariums)
        PlayDialogSound("sounds/minigames/water_in_pool");
    mFilledAquariums = aCount;
}

void COxygenDeliveringGame::OnSceneClick(int x, int y)
{
    if (mWon)
        return;
    // Only a click on a "cellback" object turns anything.
    CDrawableObject* aBack = mScene->PickObjectByMask(x, y);
    if (aBack == nullptr || aBack->GetName() != "cellback")
        return;
    // Cell positions are relative to the dialog.
    Vector2 aCentre = aBack->GetCentre();
    CPipeCell* aCell = FindNearestCell(static_cast<int>(aCentre.x - mSceneOffsetX),
                                       static_cast<int>(aCentre.y - mSceneOffsetY));
    if (aCell == nullptr)
        return;
    // Turn, then refill, then check the aquariums, in that order; the pieces show their new wet or
    // dry pictures on the next StepGame.
    aCell->RotateOnce();
    Flood();
    UpdateAquariums();
    PlayDialogSound("sounds/minigames/rotate");
}

void COxygenDeliveringGame::StepGame()
{
    StepPlayTime();
    // Pictures are refreshed every step, before the scene steps.
    for (CPipeCell* aCell : mCells)
        aCell->RefreshImage();
    StepScene();
    StepWin();
    StepDone();
}

void COxygenDeliveringGame::Draw(Graphics* g)
{
    DeferOverlay(0);
    mQuestionButton->SetVisible(true);
    DrawScene(g);
    g->SetFont(gAppBase != nullptr ? gAppBase->mSimpleFont : nullptr);
    g->SetColor(Color(255, 255, 255));
    DrawBackground(g);
}

} // namespace Vorn
