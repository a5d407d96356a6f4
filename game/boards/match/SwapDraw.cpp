// The swap play area's drawing: free places and stones, the grid frame, the
// fading pieces, the cells, the hint arrows, the selection rings, the two
// HUDs with their goal counters, and the icons flying to them.
#include <algorithm>
#include <cmath>

#include "framework/core/Common.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/Image.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/PlayerProfile.h"
#include "game/boards/match/SwapBoard.h"
#include "game/boards/match/SwapCellManager.h"
#include "game/boards/match/SwapDrawing.h"

namespace Vorn
{

namespace
{

// The low-oxygen blink: advances on every player HUD draw, shared by all.
float gSwapHudBlinkClock = 0;

} // namespace

CPlayerProfile* SwapProfile() { return gAppBase != nullptr ? gAppBase->GetCurrentProfile() : nullptr; }

Image* SwapImage(const std::string& thePath) { return gAppBase != nullptr ? gAppBase->GetImage(thePath, true) : nullptr; }

void DrawSwapImage(Graphics* g, Image* theImage, float x, float y) { DrawSwapImagePart(g, theImage, x, y, 1); }

// Only the left part of the picture is drawn, and the width is truncated. For example, a 200-wide
// oxygen picture at fraction 0.37 gives a 74-pixel source strip, stretched to 74 × gScale, so the
// picture is cropped, not squashed.
void DrawSwapImagePart(Graphics* g, Image* theImage, float x, float y, float theFraction)
{
    if (theImage == nullptr)
        return;
    int aWidth = static_cast<int>(theImage->mWidth * theFraction);
    // A fraction small enough to truncate to zero width draws nothing, rather than asking for an
    // empty section.
    if (aWidth <= 0)
        return;
    // Position and size are scaled by gScale, but the source rectangle stays in the picture's own
    // pixels.
    Rect aDest(static_cast<int>(x * gScale), static_cast<int>(y * gScale), static_cast<int>(aWidth * gScale),
               static_cast<int>(theImage->mHeight * gScale));
    g->DrawImageSectionStretched(theImage, aDest, Rect(0, 0, aWidth, theImage->mHeight));
}

void DrawSwapTextCentred(Graphics* g, Font* theFont, const std::wstring& theText, float x, float y)
{
    if (theFont == nullptr)
        return;
    g->SetFont(theFont);
    g->SetColor(Color(255, 255, 255));
    // The string width is subtracted after x is scaled, so the font's width is taken as already
    // being in screen pixels.
    g->DrawString(theText, static_cast<int>(x * gScale) - theFont->GetStringWidth(theText) / 2, static_cast<int>(y * gScale));
}

void DrawSwapTextRight(Graphics* g, Font* theFont, const std::wstring& theText, float x, float y)
{
    if (theFont == nullptr)
        return;
    g->SetFont(theFont);
    g->SetColor(Color(255, 255, 255));
    g->DrawString(theText, static_cast<int>(x * gScale) - theFont->GetStringWidth(theText), static_cast<int>(y * gScale));
}

std::wstring SwapFormat(const char* theFormat, int a, int b) { return StringToWString(FormatString(theFormat, a, b)); }

// ---------------------------------------------------------------------------
// The play area

void CSwapCellManager::DrawBoard(Graphics* g, float theSlide)
{
    // Later draws cover earlier ones, so the order matters: stone and empty places, then the
    // cells' backing, the fading pieces, the cells, the hint arrows and the selection rings, with
    // the HUDs last. theSlide moves the play area up, while the two HUDs get it as s and move
    // sideways, the player's to the left and the opponent's to the right.
    DrawGrid(g, theSlide);
    DrawSwapImage(g, SwapImage("images/hud/cells_back"), 212, 83 - theSlide);
    DrawFadingPieces(g);
    for (int c = 0; c < gSwapGridColumns; c++)
        for (int r = 0; r < gSwapGridRows; r++)
            if (CSwapCell* aCell = GetCell(c, r))
                aCell->Draw(g, theSlide);
    if (mHintAlpha > 0)
        DrawHint(g, theSlide);
    DrawSelection(g, theSlide);
    DrawPlayerHud(g, theSlide);
    DrawAiHud(g, theSlide);
}

void CSwapCellManager::DrawGrid(Graphics* g, float theSlide)
{
    g->SetColorizeImages(true);
    for (const CSwapFreeCell& aFree : mFreeCells)
    {
        // Where the same place also appears in mFreeCellsAfterCollectPart, the empty level (-1)
        // uses the stone-empty picture instead of the plain empty one.
        bool anUnderPart = std::any_of(mFreeCellsAfterCollectPart.begin(), mFreeCellsAfterCollectPart.end(),
                                       [&](const CSwapFreeCell& o) { return o.x == aFree.x && o.y == aFree.y; });
        // Each level has its own alpha, so two levels can show at once while one fades into
        // another. Levels 1 to 4 map to the pictures in reverse (1 is stone_04, 4 is stone_01),
        // and any other level is skipped.
        for (const auto& [aLevel, anAlpha] : aFree.healthAlphas)
        {
            if (anAlpha == 0)
                continue;
            const char* aPath = nullptr;
            switch (aLevel)
            {
            case -1: aPath = anUnderPart ? "images/cells/empty_stone" : "images/cells/empty"; break;
            case 1: aPath = "images/cells/stone_04"; break;
            case 2: aPath = "images/cells/stone_03"; break;
            case 3: aPath = "images/cells/stone_02"; break;
            case 4: aPath = "images/cells/stone_01"; break;
            default: break;
            }
            if (aPath == nullptr)
                continue;
            g->SetColor(Color(255, 255, 255, static_cast<int>(anAlpha * 255)));
            // Places are 74 apart from (216, 87), 4 inside the cells' backing at (212, 83). For
            // example, place (2, 1) is drawn at (364, 161 - theSlide).
            DrawSwapImage(g, SwapImage(aPath), 216.0f + 74 * aFree.x, 87.0f + 74 * aFree.y - theSlide);
        }
    }
    g->SetColorizeImages(false);
}

void CSwapCellManager::DrawSelection(Graphics* g, float theSlide)
{
    // Looked up on every draw (a cache hit): a pointer kept past the image
    // cache's life would dangle.
    Image* aRing = SwapImage("images/cells/selection");
    Image* aRing2 = SwapImage("images/cells/selection_2");
    g->SetDrawMode(DRAWMODE_ADDITIVE);
    g->SetColorizeImages(true);
    for (const auto& aMark : mSelectionMarks)
    {
        const CSwapSelectionMark& m = aMark.second;
        // The mark's alpha is used as a 0–255 value directly, whereas the hint's alpha is a 0–1
        // value scaled by 255.
        g->SetColor(Color(255, 255, 255, static_cast<int>(m.alpha)));
        AffineTransform aTransform;
        aTransform.RotateDeg(m.angle);
        aTransform.Scale(gScale, gScale);
        if (aRing != nullptr)
            g->DrawImageTransform(aRing, aTransform, m.x * gScale, (m.y - theSlide) * gScale);
        // The transform already holds +angle, and rotation commutes with a uniform scale, so this
        // step leaves a net -angle. The second ring therefore turns the opposite way to the first.
        aTransform.RotateDeg(-2 * m.angle);
        if (aRing2 != nullptr)
            g->DrawImageTransform(aRing2, aTransform, m.x * gScale, (m.y - theSlide) * gScale);
    }
    g->SetDrawMode(DRAWMODE_NORMAL);
    g->SetColorizeImages(false);
}

void CSwapCellManager::DrawHint(Graphics* g, float theSlide)
{
    // When a cell of the pair can no longer be found, the centre stored on an earlier draw is
    // kept, so the arrows stay where they were.
    if (CSwapCell* a = Find(mHint.mFirst))
        mHintCentreA = a->GetCentre();
    if (CSwapCell* b = Find(mHint.mSecond))
        mHintCentreB = b->GetCentre();
    // h is half the vector from A to B, and m is the midpoint. For example, with A at (100, 200)
    // and B at (174, 200), h is (37, 0) and m is (137, 200). The unit vector is (1, 0), so o is
    // (0, -16), and the arrows sit at (137 - w, 184) and at (137 + w, 216) turned by 180.
    Vector2 h((mHintCentreB.x - mHintCentreA.x) / 2, (mHintCentreB.y - mHintCentreA.y) / 2);
    Vector2 m(mHintCentreA.x + h.x, mHintCentreA.y + h.y);
    Vector2 aUnit = h.Normalized();
    Vector2 o(aUnit.y * 16, -aUnit.x * 16);
    float anAngle = 0;
    // A pair that is apart vertically adds 90 degrees. A pair pointing straight down, or to the
    // left, adds a further 180. The result is 0 for right, 90 for up, 180 for left and 270 for
    // down.
    if (std::fabs(h.y) > 5)
        anAngle += 90;
    if ((h.y > 5 && std::fabs(h.x) < 0.1f) || (h.x < -5 && std::fabs(h.y) < 0.1f))
        anAngle += 180;
    // w lies along the pair's axis. The first arrow moves by -w and the second by +w, so
    // mHintWobble moves the two arrows in opposite directions along that axis.
    Vector2 w(aUnit.x * mHintWobble, aUnit.y * mHintWobble);
    Image* anArrow = SwapImage("images/hud/helper");
    if (anArrow == nullptr)
        return;
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, static_cast<int>(mHintAlpha * 255)));
    for (int i = 0; i < 2; i++)
    {
        float aSign = i == 0 ? 1.0f : -1.0f;
        AffineTransform aTransform;
        aTransform.RotateDeg(anAngle + 180 * i);
        aTransform.Scale(gScale, gScale);
        float x = m.x + aSign * (o.x - w.x);
        float y = m.y + aSign * (o.y - w.y);
        g->DrawImageTransform(anArrow, aTransform, x * gScale, (y - theSlide) * gScale);
    }
    g->SetColorizeImages(false);
}

void CSwapCellManager::DrawFlights(Graphics* g)
{
    g->SetColorizeImages(true);
    for (const std::unique_ptr<CSwapFlight>& aFlight : mFlights)
    {
        CSwapFlight& f = *aFlight;
        // Drawing also eases the stored f.scaleX and f.scaleY towards these targets, so the
        // scaling advances once per draw call. Ordinary icons shrink to 0.3 wide after 0.7 s and
        // 0.3 tall after 1.4 s. Collect parts stay at full size until they are within 250 of the
        // target, then shrink to no less than 0.6. A coin's width follows d/250 alone, narrowing
        // towards zero as it arrives.
        float sx = Clamp(1 - f.time, 0.3f, 1);
        float sy = Clamp(1 - f.time / 2, 0.3f, 1);
        float d = std::hypot(f.targetX - f.x, f.targetY - f.y);
        if (f.type.collectPart)
        {
            sx = sy = 1;
            if (d < 250)
            {
                sx = sy = Clamp(0.3f * d / 250 + 0.7f, 0.6f, 1);
                if (f.name == "coin")
                    sx = d / 250;
            }
        }
        Approach(f.scaleX, sx, 0.01f);
        Approach(f.scaleY, sy, 0.01f);
        if (f.image == nullptr)
            continue;
        AffineTransform aTransform;
        aTransform.RotateRad(f.angle);
        aTransform.Scale(f.scaleX * gScale, f.scaleY * gScale);
        // Only the top-left corner of the picture, at most 74 × 74, is drawn.
        Rect aSource(0, 0, std::min(74, f.image->mWidth), std::min(74, f.image->mHeight));
        if (!f.type.collectPart)
        {
            // The trail is five copies drawn back along the flight direction, k × 20 × time behind
            // the icon, with alpha k × 51. For example, at time 0.5 the farthest copy is 40 behind
            // with alpha 204, and k = 0 is invisible. The opaque icon is then drawn over them.
            float aStep = 20 * f.time;
            Vector2 aDir = Vector2(f.targetX - f.x, f.targetY - f.y).Normalized();
            for (int k = 4; k >= 0; k--)
            {
                g->SetColor(Color(255, 255, 255, k * 51));
                g->DrawImageSectionTransform(f.image, aTransform, aSource, (f.x - k * aStep * aDir.x) * gScale,
                                             (f.y - k * aStep * aDir.y) * gScale);
            }
        }
        g->SetColor(Color(255, 255, 255));
        g->DrawImageSectionTransform(f.image, aTransform, aSource, f.x * gScale, f.y * gScale);
    }
    g->SetColorizeImages(false);
}

// ---------------------------------------------------------------------------
// The HUDs

Vector2 CSwapCellManager::GetGoalIconPos(const std::string& theName) const
{
    // The six slots form two rows of three, 58 apart. Any order outside 0–5 falls back to (25,
    // 100).
    static const Vector2 kSlots[] = {{25, 290}, {83, 290}, {141, 290}, {25, 345}, {83, 345}, {141, 345}};
    int anOrder = Lookup(mGoalOrder, theName);
    return anOrder >= 0 && anOrder < 6 ? kSlots[anOrder] : Vector2(25, 100);
}

// For example, index 3 gives x = 196 on the row at y 523.
Vector2 CSwapCellManager::GetCollectedPartSlot(int theIndex) { return Vector2(16.0f + 60 * theIndex, 523); }

void CSwapCellManager::DrawPlayerHud(Graphics* g, float s)
{
    Font* aHudFont = gAppBase != nullptr ? gAppBase->mHudFont : nullptr;
    Font* aTaskFont = gAppBase != nullptr ? gAppBase->mHudTaskFont : nullptr;
    DrawSwapImage(g, SwapImage(mCompetition ? "images/hud/hud_back_comp_left" : "images/hud/hud_back"), 7 - s, 50);
    for (const auto& [aName, aNeed] : mPlayerNeed)
    {
        // Collect parts are left out of the goal slots; outside competition they appear in the row
        // of owned parts drawn at the end of this method.
        if (mCollectPartNames.count(aName) != 0)
            continue;
        Vector2 p = GetGoalIconPos(aName);
        // The icon's x is truncated, and the count's right end is placed 48 further on from that
        // same whole number, so the two keep their spacing. Once the shown count reaches the need,
        // the complete mark replaces the count.
        int ix = static_cast<int>(p.x - s);
        DrawSwapImage(g, SwapImage("images/cells/" + aName + "_icon"), static_cast<float>(ix), p.y);
        int aShown = GetPlayerShown(aName);
        if (aShown < aNeed)
            DrawSwapTextRight(g, aTaskFont, SwapFormat("%i/%i", aShown, aNeed), static_cast<float>(ix + 48), p.y + 47);
        else
            DrawSwapImage(g, SwapImage("images/hud/complete"), p.x + 20 - s, p.y + 20);
    }
    // With no board, the HUD shows 0 out of 100 and draws no bar.
    float anOxygen = mBoard != nullptr ? mBoard->GetOxygen() : 0;
    float aMax = mBoard != nullptr ? mBoard->GetMaxOxygen() : 100;
    if (gAppBase != nullptr)
        DrawSwapTextCentred(g, aHudFont, gAppBase->GetText(45), 60 - s, 432);
    DrawSwapTextCentred(g, aHudFont, SwapFormat("%i/%i", static_cast<int>(anOxygen), static_cast<int>(aMax)), 146 - s,
                        432);
    // The clock wraps every 0.5 s. Below a quarter of the maximum (for example, 20 out of 100),
    // the bar is hidden for the first 0.25 s of each cycle, so it blinks twice a second.
    gSwapHudBlinkClock += gFrameTime;
    if (gSwapHudBlinkClock > 0.5f)
        gSwapHudBlinkClock = 0;
    bool aHidden = anOxygen < 0.25f * aMax && gSwapHudBlinkClock < 0.25f;
    if (!aHidden && anOxygen > 0 && aMax > 0)
        DrawSwapImagePart(g, SwapImage("images/hud/oxygen"), 25 - s, 451, anOxygen / aMax);
    if (mBoard != nullptr)
        mBoard->DrawTimer(g, s);
    // In competition the method stops after the timer, so there is no row of owned parts.
    if (mCompetition || gAppBase == nullptr)
        return;
    if (CPlayerProfile* aProfile = gAppBase->GetCurrentProfile())
    {
        const std::vector<std::string>& aParts = aProfile->GetCollectedParts();
        for (size_t i = 0; i < aParts.size(); i++)
        {
            Vector2 aSlot = GetCollectedPartSlot(static_cast<int>(i));
            DrawSwapImage(g, SwapImage("images/cells/" + aParts[i] + "_icon"), static_cast<float>(static_cast<int>(aSlot.x - s)),
                          aSlot.y);
        }
    }
}

void CSwapCellManager::DrawAiHud(Graphics* g, float s)
{
    if (!mCompetition)
        return;
    Font* aHudFont = gAppBase != nullptr ? gAppBase->mHudFont : nullptr;
    Font* aTaskFont = gAppBase != nullptr ? gAppBase->mHudTaskFont : nullptr;
    // The opponent's HUD is the mirror on the right at 820 + s. It uses the same slot layout
    // shifted by 811, and its oxygen bar has no low-oxygen blink.
    DrawSwapImage(g, SwapImage("images/hud/hud_back_comp_right"), s + 820, 50);
    if (mBoard != nullptr && mBoard->GetAiImage() != nullptr)
        DrawSwapImage(g, mBoard->GetAiImage(), s + 820, 55);
    for (const auto& [aName, aNeed] : mAiNeed)
    {
        Vector2 p = GetGoalIconPos(aName);
        float qx = p.x + 811 + s;
        DrawSwapImage(g, SwapImage("images/cells/" + aName + "_icon"), static_cast<float>(static_cast<int>(qx)), p.y);
        int aShown = GetAiShown(aName);
        if (aShown < aNeed)
            DrawSwapTextRight(g, aTaskFont, SwapFormat("%i/%i", aShown, aNeed), qx + 48, p.y + 47);
        else
            DrawSwapImage(g, SwapImage("images/hud/complete"), qx + 20, p.y + 20);
    }
    float anOxygen = mBoard != nullptr ? mBoard->GetAiOxygen() : 0;
    float aMax = mBoard != nullptr ? mBoard->GetMaxOxygen() : 100;
    DrawSwapTextCentred(g, aHudFont, SwapFormat("%i/%i", static_cast<int>(anOxygen), static_cast<int>(aMax)), 955 + s, 432);
    if (gAppBase != nullptr)
        DrawSwapTextCentred(g, aHudFont, gAppBase->GetText(45), 873 + s, 432);
    if (anOxygen > 0 && aMax > 0)
        DrawSwapImagePart(g, SwapImage("images/hud/oxygen"), 837 + s, 451, anOxygen / aMax);
}

} // namespace Vorn
