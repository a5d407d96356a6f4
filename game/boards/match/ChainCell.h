#pragma once
// One cell of the chain board: a copy of its cell type, its slot on the
// 9 x 12 offset-hex grid, its position in design pixels and its small
// animations (a 36-cel sprite, a move that ends in a landing bounce, the
// fade-in of a newborn cell and the wobble of a cell in the chain on show).
#include "game/boards/match/CellConfig.h"

namespace Vorn
{

class Graphics;
class Image;

constexpr int gChainGridColumns = 9;
constexpr int gChainGridRows = 12;

class CChainCell
{
public:
    explicit CChainCell(const CCellConfig& theType);

    // The top-left corner of slot (col, row); row -1 is where newborn cells
    // start, above the grid.
    static void SlotPosition(int theCol, int theRow, float& x, float& y);

    void Place(int theCol, int theRow);
    void MoveTo(int theCol, int theRow);
    void StartBirth(int theCol, int theRow);
    // Placed at once, transparent, and fading in (a re-typed grid).
    void StartFadeIn(int theCol, int theRow);
    void SetChainLength(int theLength);
    void Update();
    void AdvanceFrame();
    void Draw(Graphics* g, float theSlide) const;

    void GetGridPos(int& theCol, int& theRow) const
    {
        theCol = mCol;
        theRow = mRow;
    }
    int GetCol() const { return mCol; }
    int GetRow() const { return mRow; }
    int GetKind() const { return mType.kind; }
    int GetFileId() const { return mType.fileId; }
    float GetOxygen() const { return mType.oxygen; }
    const CCellConfig& GetType() const { return mType; }
    void GetCentre(float& x, float& y) const
    {
        x = mX + static_cast<float>(mSize) * 0.5f;
        y = mY + static_cast<float>(mSize) * 0.5f;
    }
    bool IsSettled() const { return !mMoving; }
    bool ContainsPoint(int thePx, int thePy) const;
    bool IsNear(int thePx, int thePy) const;
    // Distance from the point to the centre.
    float DistanceTo(int thePx, int thePy) const;
    // Vertical offset of the landing bounce, in design pixels.
    float GetBounce() const;

    CCellConfig mType;
    bool mMirrored = false;
    Image* mImage = nullptr;
    float mFrame = 0;
    int mFrameCount = 36;
    float mX = 0;
    float mY = 0;
    int mSize = 68;
    int mCol = 0;
    int mRow = 0;
    bool mMoving = false;
    float mTargetX = 0;
    float mTargetY = 0;
    float mSpeed = 2.5f;
    float mAlpha = 255;
    bool mFadingIn = false;
    float mLandingTime = 100;
    bool mBouncePending = false;
    float mPhaseX = 0;
    float mPhaseY = 0;
    float mWobble = 0;
    float mWobbleTarget = 1;
    bool mSelectedNow = false;
};

} // namespace Vorn
