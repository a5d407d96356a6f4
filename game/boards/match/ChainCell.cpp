// The chain cell: slot geometry, moves, birth, wobble, the sprite's frames
// and drawing.
#include "game/boards/match/ChainCell.h"

#include <algorithm>
#include <cmath>

#include "framework/core/Matrix.h"
#include "framework/core/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/GameSettings.h"

namespace Vorn
{

namespace
{

constexpr float kPi = 3.14159265f;

} // namespace

// Phases and the start frame are random so that cells do not wobble or animate in step. The image
// is fetched only while the app exists; without it the cell has no image, and AdvanceFrame and
// Draw return at once.
CChainCell::CChainCell(const CCellConfig& theType) : mType(theType)
{
    mPhaseX = RandomFloat(10);
    mPhaseY = RandomFloat(10);
    mMirrored = DrawCellMirrored(mType);
    mFrame = RandomFloat(15);
    if (gAppBase != nullptr)
        mImage = GetCellImage(mType.name, mMirrored);
}

void CChainCell::SlotPosition(int theCol, int theRow, float& x, float& y)
{
    // The grid has a column pitch of 68.5 and a row pitch of 58.7 design pixels, with odd rows
    // moved 35 to the right to make the offset-hex grid. For example, slot (2, 1) gives x =
    // 2*68.5+203+35 = 375 and y = 58.7+26 = 84.7, truncated to 84. Row -1 gives y = -32.7,
    // truncated toward zero to -32.
    x = static_cast<float>(theCol) * 68.5f + 203.0f;
    y = static_cast<float>(theRow) * 58.7f + 26.0f;
    if (theRow % 2 != 0)
        x += 35.0f;
    x = std::trunc(x);
    y = std::trunc(y);
}

void CChainCell::Place(int theCol, int theRow)
{
    mCol = theCol;
    mRow = theRow;
    SlotPosition(theCol, theRow, mX, mY);
}

void CChainCell::MoveTo(int theCol, int theRow)
{
    mCol = theCol;
    mRow = theRow;
    mMoving = true;
    // The bounce runs only on the first arrival after this move, not on later stops.
    mBouncePending = true;
    mSpeed = gGameSettings.mSwapCellMoveSpeed;
    SlotPosition(theCol, theRow, mTargetX, mTargetY);
}

void CChainCell::StartBirth(int theCol, int theRow)
{
    // A newborn cell starts one row above the grid in its own column and then moves down to its
    // slot.
    SlotPosition(theCol, -1, mX, mY);
    MoveTo(theCol, theRow);
    mAlpha = 0;
    mFadingIn = true;
}

void CChainCell::StartFadeIn(int theCol, int theRow)
{
    Place(theCol, theRow);
    mAlpha = 0;
    mFadingIn = true;
}

void CChainCell::SetChainLength(int theLength)
{
    mSelectedNow = true;
    // The wobble target is the chain length over 7, capped at 3: a length of 7 gives 1 and a
    // length of 21 or more gives 3. Lengths of 2 or less give no wobble. The manager calls this on
    // every update for each chain cell; once the calls stop, mSelectedNow stays false and the
    // wobble dies away.
    mWobbleTarget = theLength > 2 ? std::min(static_cast<float>(theLength) / 7.0f, 3.0f) : 0.0f;
}

void CChainCell::Update()
{
    // The landing clock only counts upward to about 100, which keeps it from growing without end.
    // GetBounce stops moving the cell once the clock passes 2/3, which takes about 67 updates.
    if (mLandingTime < 100)
        mLandingTime += 0.01f;
    // The x phase runs 1.1 times as fast as the y phase, so the cell's offset traces a loop rather
    // than a line.
    mPhaseX += mWobbleTarget * 1.1f / 15.0f;
    mPhaseY += mWobbleTarget / 15.0f;
    if (mSelectedNow)
    {
        mSelectedNow = false;
        // The wobble grows by 0.025 on each update the cell is in the chain and shrinks by 0.045
        // otherwise. It is then held between 0 and the target, so a target of 0 stops it at once.
        mWobble += 0.025f;
    }
    else
        mWobble -= 0.045f;
    mWobble = std::clamp(mWobble, 0.0f, mWobbleTarget);
    if (mMoving)
    {
        Vector2 aPoint(mX, mY);
        if (MoveToward(aPoint, mTargetX, mTargetY, mSpeed))
        {
            mMoving = false;
            if (mBouncePending)
            {
                mBouncePending = false;
                mLandingTime = 0;
            }
        }
        mX = aPoint.x;
        mY = aPoint.y;
    }
    if (mFadingIn)
    {
        // Starting from 0, the fade-in needs 51 updates to reach full opacity.
        mAlpha += 5;
        if (mAlpha >= 255)
            mFadingIn = false;
    }
    mAlpha = std::clamp(mAlpha, 0.0f, 255.0f);
}

void CChainCell::AdvanceFrame()
{
    // A picture without a cel time would turn a frame step into a division
    // by zero: such a sprite stands still.
    if (mImage == nullptr || !(mImage->mFrameDelay > 0))
        return;
    // Each call moves the frame by 0.01 over the cel time, so a delay of 0.05 advances 0.2 frames
    // per call. The frame wraps to 0 after the last of the 36 frames.
    mFrame += 0.01f / mImage->mFrameDelay;
    if (mFrame >= static_cast<float>(mFrameCount))
        mFrame = 0;
}

float CChainCell::GetBounce() const
{
    // The bounce is a sine damped linearly to zero at a = 2π, that is at t = 2/3. For example, t =
    // 1/6 gives a = π/2 and 1 * (2π - π/2) * 2 ≈ 9.42. The starting value of 100 gives 0.
    float a = 3.0f * kPi * mLandingTime;
    if (a < 2.0f * kPi)
        return std::sin(a) * (2.0f * kPi - a) * 2.0f;
    return 0;
}

bool CChainCell::ContainsPoint(int thePx, int thePy) const
{
    float px = static_cast<float>(thePx), py = static_cast<float>(thePy);
    float aSize = static_cast<float>(mSize);
    // The hit square is the mSize-wide square whose top-left corner is (mX, mY), with its edges
    // included.
    return mX <= px && px <= mX + aSize && mY <= py && py <= mY + aSize;
}

float CChainCell::DistanceTo(int thePx, int thePy) const
{
    float cx, cy;
    GetCentre(cx, cy);
    float dx = static_cast<float>(thePx) - cx, dy = static_cast<float>(thePy) - cy;
    return std::sqrt(dx * dx + dy * dy);
}

bool CChainCell::IsNear(int thePx, int thePy) const { return DistanceTo(thePx, thePy) < 25.0f; }

void CChainCell::Draw(Graphics* g, float theSlide) const
{
    if (mImage == nullptr)
        return;
    // The sheet holds 6 cels of 74 pixels per row. For example, frame 14.3 gives r = 2 and c = 2,
    // and a mirrored cell takes c = 3 instead.
    int r = static_cast<int>(mFrame / 6.0f);
    int c = static_cast<int>(mFrame) - 6 * r;
    if (mMirrored)
        c = 5 - c;
    Rect aSource(74 * c, 74 * r, 74, 74);
    // Colorizing is switched on only for a partly transparent cell and switched off again after
    // the draw.
    bool isFaded = mAlpha != 255;
    if (isFaded)
    {
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, static_cast<int>(mAlpha)));
    }
    float ox = std::sin(mPhaseX) * mWobble;
    float oy = std::sin(mPhaseY) * mWobble + GetBounce();
    AffineTransform aTransform;
    // The two scales add up to 0.72 times gScale. The cell is placed at its slot centre (mSize/2 =
    // 34) plus the wobble and bounce, moved up by the slide, all in design pixels times gScale.
    aTransform.Scale(0.8f, 0.8f);
    aTransform.Scale(0.9f * gScale, 0.9f * gScale);
    aTransform.Translate((mX + static_cast<float>(mSize / 2) + ox) * gScale,
                         (mY + static_cast<float>(mSize / 2) + oy - theSlide) * gScale);
    g->DrawImageSectionTransformFloat(mImage, aTransform, aSource, 0, 0);
    if (isFaded)
        g->SetColorizeImages(false);
}

} // namespace Vorn
