// The chain board's two heads-up panels, drawn by the cell manager under
// its cells: on the left the grid's backdrop, the player's oxygen, count and
// play time; on the right the opponent's portrait, oxygen and count. Both
// move out of view with the board's slide.
#include <string>

#include "framework/core/Common.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageFont.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/boards/match/ChainCellManager.h"
#include "game/boards/match/SwapDrawing.h"

namespace Vorn
{

namespace
{

// Takes x and y already in screen pixels, since callers multiply by gScale, and scales only the
// size; a null picture, such as the board's default portrait, draws nothing.
void DrawImageAt(Graphics* g, Image* theImage, float x, float y)
{
    if (theImage != nullptr)
        g->DrawImageStretched(theImage, static_cast<int>(x), static_cast<int>(y),
                              static_cast<int>(static_cast<float>(theImage->mWidth) * gScale),
                              static_cast<int>(static_cast<float>(theImage->mHeight) * gScale));
}

// Both values are truncated toward zero, so a reserve of 37.8 of 100 prints "37/100".
std::wstring Fraction(float a, float b)
{
    return FormatWString(L"%i/%i", static_cast<int>(a), static_cast<int>(b));
}

// The left part of the oxygen picture, as much as the reserve fills, at x.
void DrawOxygenBar(Graphics* g, Image* theBar, float x, float theOxygen, float theMax)
{
    // A maximum that is zero, negative or not a number draws nothing, which also keeps the
    // division below from dividing by zero.
    if (theBar == nullptr || !(theMax > 0))
        return;
    // The width is in the picture's own pixels, and the source rectangle takes the same width from
    // its left edge, so the bar is cropped rather than squeezed: a 200-pixel bar at 30 of 100
    // shows its left 60 pixels. Here x is given unscaled and scaled inside.
    int aFilled = static_cast<int>(static_cast<float>(theBar->mWidth) * theOxygen / theMax);
    g->DrawImageSectionStretched(theBar,
                                 Rect(static_cast<int>(x * gScale), static_cast<int>(336 * gScale),
                                      static_cast<int>(static_cast<float>(aFilled) * gScale),
                                      static_cast<int>(static_cast<float>(theBar->mHeight) * gScale)),
                                 Rect(0, 0, aFilled, theBar->mHeight));
}

} // namespace

// s is the board's slide. The left panel subtracts it so that it moves left out of view, while its
// grid backdrop moves up. The panel draws nothing without the application or the board.
void CChainCellManager::DrawPlayerPanel(Graphics* g, float s)
{
    if (gAppBase == nullptr || mBoard == nullptr)
        return;
    DrawImageAt(g, CachedImage(mCellsBackImage, "images/hud/cells_back_new"), 201 * gScale, (9 - s) * gScale);
    DrawImageAt(g, CachedImage(mHudBackImage, "images/hud/hud_back_chain"), (7 - s) * gScale, 50 * gScale);
    float anOxygen = mBoard->GetPlayerOxygen(), aMax = mBoard->GetPlayerMaxOxygen();
    DrawSwapTextCentred(g, gAppBase->mHudFont, Fraction(anOxygen, aMax), 146 - s, 319);
    DrawSwapTextCentred(g, gAppBase->mHudFont, gAppBase->GetText(45), 60 - s, 319);
    DrawSwapTextCentred(g, gAppBase->mTrophyRoomHeaderFont,
                        Fraction(static_cast<float>(mPlayerCount), static_cast<float>(mNeedCollect)), 105 - s, 451);
    // Counted per draw, so a low reserve blinks at the drawing's pace.
    gChainOxygenBlinkTimer += 0.01f;
    // The timer grows by 0.01 each draw and wraps once it passes 0.5, so one blink cycle is about
    // 51 draws.
    if (gChainOxygenBlinkTimer > 0.5f)
        gChainOxygenBlinkTimer = 0;
    // A reserve below a quarter of its maximum, for example 24 of 100, is hidden during the first
    // half of each cycle; at exactly 25 of 100 it stays shown.
    bool isHidden = anOxygen < aMax / 4 && gChainOxygenBlinkTimer < 0.25f;
    if (anOxygen > 0 && !isHidden)
        DrawOxygenBar(g, CachedImage(mOxygenImage, "images/hud/oxygen"), 25 - s, anOxygen, aMax);
    // The time window has no null checks of its own and relies on the checks this panel has just
    // made.
    DrawTimeWindow(g, s);
}

// The window is centred on x 108, using half its width in whole pixels; its text is centred on the
// same x.
void CChainCellManager::DrawTimeWindow(Graphics* g, float s)
{
    Image* aWindow = CachedImage(mTimeWindowImage, "images/hud/window_time");
    if (aWindow != nullptr)
        DrawImageAt(g, aWindow, (108 - static_cast<float>(aWindow->mWidth / 2) - s) * gScale, 241 * gScale);
    DrawSwapTextCentred(g, gAppBase->mHudFont, FormatChainPlayTime(mBoard->GetPlayTime()), 108 - s, 263);
}

// Both parts are truncated and the seconds are padded to two digits: 125.7 seconds gives 2
// minutes, 5 seconds, printed as "2:05".
std::wstring FormatChainPlayTime(float theSeconds)
{
    int aMinutes = static_cast<int>(theSeconds / 60);
    int aSeconds = static_cast<int>(theSeconds - 60.0f * static_cast<float>(aMinutes));
    return FormatWString(L"%i:%.2i", aMinutes, aSeconds);
}

// The mirror of the player panel, adding the slide so it moves right. It has no blink for a low
// reserve.
void CChainCellManager::DrawAiPanel(Graphics* g, float s)
{
    if (gAppBase == nullptr || mBoard == nullptr)
        return;
    // The portrait is drawn over the right backdrop, five units lower.
    DrawImageAt(g, CachedImage(mHudBackRightImage, "images/hud/hud_back_chain_right"), (820 + s) * gScale, 50 * gScale);
    DrawImageAt(g, mBoard->GetAiImage(), (820 + s) * gScale, 55 * gScale);
    float anOxygen = mBoard->GetAiOxygen(), aMax = mBoard->GetAiMaxOxygen();
    DrawSwapTextCentred(g, gAppBase->mHudFont, Fraction(anOxygen, aMax), 956 + s, 319);
    DrawSwapTextCentred(g, gAppBase->mHudFont, gAppBase->GetText(45), 873 + s, 319);
    DrawSwapTextCentred(g, gAppBase->mTrophyRoomHeaderFont,
                        Fraction(static_cast<float>(mAiCount), static_cast<float>(mNeedCollect)), 918 + s, 451);
    // The bar uses the same cached oxygen picture as the player panel.
    if (anOxygen > 0)
        DrawOxygenBar(g, CachedImage(mOxygenImage, "images/hud/oxygen"), 836 + s, anOxygen, aMax);
}

} // namespace Vorn
