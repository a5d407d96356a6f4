#pragma once
// The oxygen label and its figures on the boards' heads-up panels: each is
// centred on its own x, but a wide pair (three-digit figures such as
// "100/100" beside the label) would run the two together, so the pair is
// pushed apart, half each way, until a small gap stays between them.
// Header only: the match boards and the hidden-object HUD share it.
#include <string>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "game/app/GameGlobals.h"

namespace Vorn
{

// Left edges (widget pixels) of a label left of its figures.
struct CHudLabelPlaces
{
    int mLabelX = 0;
    int mFiguresX = 0;
};

// The least gap between the label and the figures, in design pixels.
constexpr float kHudLabelGap = 6;

inline CHudLabelPlaces PlaceHudLabel(int theLabelWidth, int theFiguresWidth, float theLabelCentre,
                                     float theFiguresCentre, float theScale)
{
    CHudLabelPlaces aPlaces;
    aPlaces.mLabelX = static_cast<int>(theLabelCentre * theScale) - theLabelWidth / 2;
    aPlaces.mFiguresX = static_cast<int>(theFiguresCentre * theScale) - theFiguresWidth / 2;
    int aGap = static_cast<int>(kHudLabelGap * theScale);
    int aShort = aPlaces.mLabelX + theLabelWidth + aGap - aPlaces.mFiguresX;
    if (aShort > 0)
    {
        aPlaces.mLabelX -= (aShort + 1) / 2;
        aPlaces.mFiguresX += aShort / 2;
    }
    return aPlaces;
}

// Draws the label centred on theLabelCentre and the figures on
// theFiguresCentre (design pixels), white, at the design baseline y.
inline void DrawHudLabelPair(Graphics* g, Font* theFont, const std::wstring& theLabel, const std::wstring& theFigures,
                             float theLabelCentre, float theFiguresCentre, float y)
{
    if (theFont == nullptr)
        return;
    CHudLabelPlaces aPlaces = PlaceHudLabel(theFont->GetStringWidth(theLabel), theFont->GetStringWidth(theFigures),
                                            theLabelCentre, theFiguresCentre, gScale);
    g->SetFont(theFont);
    g->SetColor(Color(255, 255, 255));
    int aY = static_cast<int>(y * gScale);
    g->DrawString(theFigures, aPlaces.mFiguresX, aY);
    g->DrawString(theLabel, aPlaces.mLabelX, aY);
}

} // namespace Vorn
