// What the hidden-object board draws besides its scene: the HUD on the left
// (background, oxygen numbers and bar, the list of objects to find, the play
// time, the inventory strip) and the item held on the cursor. Positions are
// design pixels of the 1024 x 768 layout, scaled by gScale and truncated.
#include <algorithm>
#include <cstdio>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameBars.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameTexts.h"
#include "game/boards/hidden_object/HoBoard.h"

namespace Vorn
{

namespace
{

// Text id passed to GetText for the label drawn on the same row as the oxygen figures.
constexpr int kOxygenLabelText = 45;
// The oxygen bar blinks below a quarter of the reserve; the timer is shared
// by every board of the run and advances once per drawing of the HUD.
float gOxygenBlinkTimer = 0;

int Scaled(float theDesign) { return static_cast<int>(theDesign * gScale); }

// A null font measures as 0, so DrawCentred then starts the text at the scaled centre itself.
int WidthOf(Font* theFont, const std::wstring& theText) { return theFont != nullptr ? theFont->GetStringWidth(theText) : 0; }

// Gives null when there is no app. DrawScaledImage, the oxygen bar and DrawHeldItem all skip a
// null image.
Image* HudImage(const std::string& thePath) { return gAppBase != nullptr ? gAppBase->GetImage(thePath, true) : nullptr; }

// An image at its own size times gScale with its top-left corner at (x, y) window pixels.
void DrawScaledImage(Graphics* g, Image* theImage, int x, int y)
{
    if (theImage != nullptr)
        g->DrawImageStretched(theImage, x, y, Scaled(static_cast<float>(theImage->mWidth)),
                              Scaled(static_cast<float>(theImage->mHeight)));
}

// The centre and top are design pixels, but the font measures in window pixels, so only the
// position is scaled. A 120-pixel string centred on 97 at gScale 1 starts at 97 - 60 = 37.
void DrawCentred(Graphics* g, const std::wstring& theText, float theCentreX, float theTop)
{
    g->DrawString(theText, Scaled(theCentreX) - WidthOf(g->GetFont(), theText) / 2, Scaled(theTop));
}

// Holds at most 63 characters plus the terminator. Callers whose format reads one number pass 0 as
// b, and that extra argument is ignored.
std::wstring Format(const wchar_t* theFormat, int a, int b)
{
    wchar_t aText[64];
    swprintf(aText, 64, theFormat, a, b);
    return aText;
}

} // namespace

// The stroke grows linearly over 1.5 seconds of completed time to the text width plus 18. For
// width 100 at 0.75 s it is 0.5 × 118 = 59, cut to whole pixels. From 1.5 s on it stays at 118.
float CHoBoard::StrikeLength(float theCompletedTime, float theTextWidth)
{
    float aFull = theTextWidth + 18;
    if (theCompletedTime < 1.5f)
        return static_cast<float>(static_cast<int>(theCompletedTime / 1.5f * aFull));
    return aFull;
}

// Fades a found entry from white to mid grey. At 0 s it is 255, at 0.25 s it is 191, and from
// about 0.5 s the clamp holds it at 128.
int CHoBoard::EntryGrey(float theCompletedTime)
{
    return static_cast<int>(std::clamp(255 - 255 * theCompletedTime, 128.0f, 255.0f));
}

// An empty reserve hides the bar outright. At a quarter of the maximum or more the bar always
// shows. Below that it is hidden while the blink timer is under 0.25, the first half of its cycle,
// so the bar flashes.
bool CHoBoard::IsOxygenBarShown(float theOxygen, float theMaxOxygen, float theBlinkTimer)
{
    if (theOxygen <= 0)
        return false;
    return !(theOxygen < 0.25f * theMaxOxygen && theBlinkTimer < 0.25f);
}

void CHoBoard::DrawHud(Graphics* g)
{
    DrawScaledImage(g, HudImage("images/hud/hos_hud_back"), 0, 0);
    g->SetColor(Color(255, 255, 255));
    g->SetFont(gAppBase != nullptr ? gAppBase->mHudFont : nullptr);
    DrawCentred(g, Format(L"%i/%i", static_cast<int>(mOxygen), static_cast<int>(mMaxOxygen)), kOxygenFiguresX,
                kOxygenTextY);
    if (gAppBase != nullptr)
        DrawCentred(g, gAppBase->GetText(kOxygenLabelText), kOxygenLabelX, kOxygenTextY);

    // With steps of 0.01 and a reset once past 0.5, one blink cycle lasts about 51 HUD draws,
    // roughly half of them with a low bar hidden.
    gOxygenBlinkTimer += 0.01f;
    if (gOxygenBlinkTimer > 0.5f)
        gOxygenBlinkTimer = 0;
    Image* aBar = HudImage("images/hud/oxygen");
    // The mMaxOxygen > 0 test also keeps the division below from dividing by zero.
    if (aBar != nullptr && mMaxOxygen > 0 && IsOxygenBarShown(mOxygen, mMaxOxygen, gOxygenBlinkTimer))
    {
        // The source width follows the reserve: a 200-pixel bar at 30 of 120 oxygen gives 50. The
        // min keeps a reserve above the maximum from reading past the image. Only that slice is
        // stretched to design position (12, 271), so the bar shortens from its right end.
        int w = static_cast<int>(static_cast<float>(aBar->mWidth) * mOxygen / mMaxOxygen);
        w = std::min(w, aBar->mWidth);
        g->DrawImageSectionStretched(aBar,
                                     Rect(Scaled(12), Scaled(271), Scaled(static_cast<float>(w)),
                                          Scaled(static_cast<float>(aBar->mHeight))),
                                     Rect(0, 0, w, aBar->mHeight));
    }
    DrawObjectList(g);
}

void CHoBoard::DrawStrike(Graphics* g, float x, float y, float theTextWidth, float theCompletedTime)
{
    // With colorizing on, the colour's alpha tints the stroke. The alpha reaches full at 1 s while
    // the length keeps growing until 1.5 s. Colorizing is switched off afterwards so later images
    // draw untinted.
    float aLength = StrikeLength(theCompletedTime, theTextWidth);
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, static_cast<int>(std::min(theCompletedTime, 1.0f) * 255)));
    DrawHudLineBar(g, x, y, aLength);
    g->SetColorizeImages(false);
}

// Gives one or two lines. If the text, count included, is wider than 150 design pixels and the
// name has at least two words, it splits before the last word: "Old Rusty Key" gives "Old Rusty"
// and "Key". The two-line form drops the " ( n )" count, which DrawObjectList then draws as "(n)"
// on its own.
std::vector<std::wstring> CHoBoard::ListEntryLines(const CHiddenObjectEntry& theEntry, Font* theFont)
{
    std::wstring aText = theEntry.mDisplayName;
    if (theEntry.mNamesToFind.size() > 1)
        aText += Format(L" ( %i )", static_cast<int>(theEntry.mNamesToFind.size()), 0);
    std::vector<std::wstring> aWords;
    SplitOnSpacesW(theEntry.mDisplayName, aWords);
    if (WidthOf(theFont, aText) <= Scaled(150) || aWords.size() < 2)
        return {aText};
    std::wstring aFirst;
    for (size_t i = 0; i + 1 < aWords.size(); i++)
        aFirst += (i > 0 ? L" " : L"") + aWords[i];
    return {aFirst, aWords.back()};
}

void CHoBoard::DrawObjectList(Graphics* g)
{
    Font* aFont = gAppBase != nullptr ? gAppBase->mHoFont : nullptr;
    Font* aSimpleFont = gAppBase != nullptr ? gAppBase->mSimpleFont : nullptr;
    g->SetFont(aFont);
    for (size_t i = 0; i < mHiddenObjects.size(); i++)
    {
        const CHiddenObjectEntry& anEntry = mHiddenObjects[i];
        Vector2 p = GetListEntryPos(static_cast<int>(i));
        // Entries not yet completed stay full white; completed ones fade by EntryGrey.
        int aGrey = anEntry.mCompleted ? EntryGrey(anEntry.mCompletedTime) : 255;
        Color aColor(aGrey, aGrey, aGrey);
        std::vector<std::wstring> aLines = ListEntryLines(anEntry, aFont);
        // In the two-line layout the lines sit at p.y - 6 and p.y + 7 design pixels, each centred
        // on p.x by its own width. Each stroke sits 6 design pixels above its line.
        if (aLines.size() == 2)
        {
            int aWidest = 0;
            for (int j = 0; j < 2; j++)
            {
                int w = WidthOf(aFont, aLines[static_cast<size_t>(j)]);
                aWidest = std::max(aWidest, w);
                g->SetColor(aColor);
                g->DrawString(aLines[static_cast<size_t>(j)], Scaled(p.x) - w / 2,
                              Scaled(p.y - 6 + 13 * static_cast<float>(j)));
                if (anEntry.mCompleted)
                    DrawStrike(g, p.x - static_cast<float>(w) / gScale / 2 - 3, p.y - 12 + 13 * static_cast<float>(j),
                               static_cast<float>(w) / gScale, anEntry.mCompletedTime);
            }
            // The count goes 7 design pixels right of the wider line's right edge, level with p.y.
            if (anEntry.mNamesToFind.size() > 1)
            {
                g->SetColor(aColor);
                g->DrawString(Format(L"(%i)", static_cast<int>(anEntry.mNamesToFind.size()), 0),
                              Scaled(p.x) + aWidest / 2 + Scaled(7), Scaled(p.y));
            }
            continue;
        }
        g->SetColor(aColor);
        DrawCentred(g, aLines[0], p.x, p.y);
        if (anEntry.mCompleted)
        {
            // The stroke is measured on the name alone, in the simple font.
            float w = static_cast<float>(WidthOf(aSimpleFont, anEntry.mDisplayName)) / gScale;
            DrawStrike(g, p.x - w / 2 - 3, p.y - 6, w, anEntry.mCompletedTime);
        }
    }
}

void CHoBoard::DrawPlayTime(Graphics* g)
{
    g->SetColor(Color(255, 255, 255));
    g->SetFont(gAppBase != nullptr ? gAppBase->mHudFont : nullptr);
    int aMinutes = static_cast<int>(mPlayTime) / 60;
    // For 125.7 s, the minutes are 2 and the seconds int(5.7) = 5, so the text is "2:05"; %.2i
    // pads the seconds to two digits. Minutes are not capped.
    int aSeconds = static_cast<int>(mPlayTime - 60 * static_cast<float>(aMinutes));
    DrawCentred(g, Format(L"%i:%.2i", aMinutes, aSeconds), 97, 206);
}

void CHoBoard::DrawInventory(Graphics* g)
{
    std::vector<std::string> anItems = GetInventory();
    for (size_t i = 0; i < anItems.size(); i++)
    {
        // Skipping the held item leaves its slot empty rather than shifting later items, since i
        // stays the inventory index.
        if (anItems[i] == mHeldItemName)
            continue;
        Vector2 p = GetInventorySlotPos(static_cast<int>(i));
        DrawScaledImage(g, HudImage("images/cells/" + anItems[i] + "_icon"), Scaled(p.x), Scaled(p.y));
    }
}

void CHoBoard::DrawHeldItem(Graphics* g)
{
    if (gAppBase == nullptr || gAppBase->mWidgetManager == nullptr)
        return;
    int aMouseX = gAppBase->mWidgetManager->mLastMouseX;
    int aMouseY = gAppBase->mWidgetManager->mLastMouseY;
    // The circle's offset from the mouse is in unscaled window pixels, and its alpha follows
    // mHeldItemFade.
    if (mHeldItemFade > 0)
    {
        g->SetColorizeImages(true);
        g->SetColor(Color(255, 255, 255, static_cast<int>(mHeldItemFade * 255)));
        DrawScaledImage(g, HudImage("images/cursors/circle_hid_obj"), aMouseX - 13, aMouseY + 16);
        g->SetColorizeImages(false);
    }
    // With no item held, only the fading circle is drawn.
    if (mHeldItemName.empty())
        return;
    Image* anIcon = HudImage("images/cells/" + mHeldItemName + "_icon");
    if (anIcon == nullptr)
        return;
    // Centres the icon on the mouse plus mHeldItemOffset, both scaled from design pixels. A
    // 64-pixel-wide icon with offset x 10 at gScale 1 lands at mouse x - 22.
    int x = static_cast<int>(gScale * (mHeldItemOffset.x - static_cast<float>(anIcon->mWidth) / 2)) + aMouseX;
    int y = static_cast<int>(gScale * (mHeldItemOffset.y - static_cast<float>(anIcon->mHeight) / 2)) + aMouseY;
    DrawScaledImage(g, anIcon, x, y);
}

} // namespace Vorn
