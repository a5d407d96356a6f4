// The screen fader.
#include "game/app/ScreenFader.h"

#include "framework/display/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/ImageCache.h"

namespace Vorn
{

namespace
{
// The one fader that Instance hands out; it is null until first use and again after
// DestroyScreenFader, so a later Instance makes a fresh one.
CScreenFader* gScreenFader = nullptr;
}

CScreenFader* CScreenFader::Instance()
{
    if (gScreenFader == nullptr)
        gScreenFader = new CScreenFader();
    return gScreenFader;
}

void DestroyScreenFader()
{
    delete gScreenFader;
    gScreenFader = nullptr;
}

CScreenFader::CScreenFader()
{
    auto anImage = std::make_unique<DDImage>();
    anImage->Create(2, 2);
    // An opaque black 2x2 image; DrawWithAlpha stretches it over the screen and tints its alpha.
    FillImage(anImage.get(), 255, 0, 0, 0);
    mImage = std::move(anImage);
}

CScreenFader::~CScreenFader() = default;

void CScreenFader::FadeIn()
{
    // Uncovering always starts from full cover, whatever the present alpha.
    mAlpha = 255;
    mState = kFadingIn;
}

void CScreenFader::FadeOut() { mState = kFadingOut; }

void CScreenFader::CheckEnd()
{
    if ((mState == kFadingOut && mAlpha == 255) || (mState == kFadingIn && mAlpha == 0))
        mState = kIdle;
}

void CScreenFader::Update()
{
    // From 255 at step 2, uncovering takes 128 updates to reach 0; from 0 at step 8, covering
    // takes 32 updates to reach 255.
    if (mState == kFadingIn)
        mAlpha = Clamp(mAlpha - mFadeInStep, 0, 255);
    else if (mState == kFadingOut)
        mAlpha = Clamp(mAlpha + mFadeOutStep, 0, 255);
    CheckEnd();
}

void CScreenFader::Draw(Graphics* g)
{
    // A fade already at its target, such as FadeOut at 255, ends here even without an Update.
    CheckEnd();
    DrawWithAlpha(g, mAlpha);
}

void CScreenFader::DrawWithAlpha(Graphics* g, float theAlpha)
{
    float anAlpha = Clamp(theAlpha, 0, 255);
    if (g == nullptr || anAlpha == 0)
        return;
    // Colorizing multiplies the image by the color, so the color's alpha sets the cover; both
    // settings are restored afterwards.
    bool aColorize = g->GetColorizeImages();
    Color aColor = g->GetColor();
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, static_cast<int>(anAlpha)));
    g->DrawImageStretched(mImage.get(), 0, 0, static_cast<int>(gDesignSize[0] * gScale),
                          static_cast<int>(gDesignSize[1] * gScale));
    g->SetColorizeImages(aColorize);
    g->SetColor(aColor);
}

} // namespace Vorn
