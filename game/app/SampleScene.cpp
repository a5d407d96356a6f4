// The sample underwater scene, drawn through Graphics on the screen image.
#include "game/app/SampleScene.h"

#include <cmath>

#include "framework/app/VornAppBase.h"
#include "framework/core/PakInterface.h"
#include "framework/display/DDImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/SysFont.h"
#include "framework/sound/SoundManager.h"
#include "game/app/GameApp.h"

namespace Vorn
{

namespace
{
// Animates and draws a small underwater scene: fish swim across and wrap around, bubbles rise from
// three sources, and a title and status text are drawn over dark bands. Update moves everything by
// a fixed step per call, not by measured time, and plays a panned splash when a fish wraps. Draw
// loads pictures and fonts on first use, then draws the scene, fish, bubbles and texts in that
// order. The pictures come from the game's image cache; the scene owns only its font copies and
// the system font.
constexpr float kStep = 0.01f; // seconds per update
}

CSampleScene::CSampleScene(int theWidth, int theHeight) : mWidth(theWidth), mHeight(theHeight)
{
    mFish = {{-200, 250, 70, 1.0f, 0.0f, false},
             {1100, 420, -55, 0.9f, 1.3f, false},
             {300, 330, 45, 0.8f, 2.1f, true},
             {900, 520, -28, 0.45f, 0.7f, false}};
    // A fixed seed and a linear congruential step make the bubbles the same on every run; the top
    // 24 bits over 2^24 give a fraction in [0, 1), scaled into the range.
    uint32_t aSeed = 12345;
    auto aRandom = [&aSeed](float theLow, float theHigh) {
        aSeed = aSeed * 1664525u + 1013904223u;
        return theLow + (theHigh - theLow) * float(aSeed >> 8) / float(1 << 24);
    };
    const float kSources[] = {235, 600, 880};
    // Fifteen bubbles, cycling through the three source x positions with up to 20 pixels of jitter
    // each.
    for (int i = 0; i < 15; i++)
        mBubbles.push_back(Bubble{kSources[i % 3] + aRandom(-20, 20), aRandom(0, 700), aRandom(45, 95),
                                  aRandom(10, 30), aRandom(0, 6.28f)});
}

CSampleScene::~CSampleScene() = default; // the pictures belong to the game's image cache

void CSampleScene::Update(VornAppBase* theApp)
{
    mTime += kStep;
    for (Fish& aFish : mFish)
    {
        // With a step of 0.01, a fish at speed 70 moves 0.7 pixels per call.
        aFish.mX += aFish.mSpeed * kStep;
        // The wrap margin uses a 180-pixel width times the scale: a fish at scale 0.45 swimming
        // left re-enters at the right edge plus 20 once its x drops below -101.
        float aWidth = 180 * aFish.mScale;
        bool aWrapped = false;
        if (aFish.mSpeed > 0 && aFish.mX > mWidth + 20)
        {
            aFish.mX = -aWidth - 20;
            aWrapped = true;
        }
        if (aFish.mSpeed < 0 && aFish.mX < -aWidth - 20)
        {
            aFish.mX = float(mWidth + 20);
            aWrapped = true;
        }
        // A fish coming back in splashes, panned to its side.
        if (aWrapped && theApp != nullptr && theApp->mSoundManager != nullptr)
            theApp->PlaySoundIdPanned(theApp->mSoundManager->LoadSoundByName("sounds/chain_sounds/drop_down"),
                                      aFish.mSpeed > 0 ? -3000 : 3000);
    }
    for (Bubble& aBubble : mBubbles)
    {
        aBubble.mY -= aBubble.mSpeed * kStep;
        // A bubble that has risen fully above the top restarts at y 700.
        if (aBubble.mY < -aBubble.mSize)
            aBubble.mY = 700;
    }
}

void CSampleScene::SetFonts(ImageFont* theTitleFont, ImageFont* theTextFont)
{
    mTitleFont = theTitleFont;
    mTextFont = theTextFont;
}

void CSampleScene::Draw(VornAppBase* theApp, Graphics& g, const std::wstring& theTitle, const std::wstring& theLine,
                        const std::wstring& theStatus)
{
    LoadArt(theApp);
    DrawScene(g);
    DrawTexts(g, theTitle, theLine, theStatus);
}

void CSampleScene::LoadArt(VornAppBase* theApp)
{
    if (mArtLoaded)
        return;
    // The flag is set before loading, so missing pictures are tried only once, not on every frame.
    mArtLoaded = true;
    // Names without an extension: the reader tries each known one, and the
    // fish finds its alpha in "images/fish_". Every picture the game shows
    // comes through its image cache, which keeps opaque pictures out of
    // 16-bit textures (the water's gradient would band).
    CGameApp* aGame = dynamic_cast<CGameApp*>(theApp);
    auto aGet = [aGame](const char* thePath) { return aGame != nullptr ? aGame->GetImage(thePath, false) : nullptr; };
    mBackground = aGet("images/background");
    mFishImage = aGet("images/fish");
    mBubbleImage = aGet("images/bubble");
    mPearlImage = aGet("images/pearl");
    mShellImage = aGet("images/shell");
    mStarfishImage = aGet("images/starfish");
    // Counts archive entries whose key begins with "IMAGES\\" for the status line.
    if (gPakInterface != nullptr)
        for (const auto& [aKey, aRecord] : gPakInterface->GetRecords())
            mPackedPictures += aKey.rfind("IMAGES\\", 0) == 0 ? 1 : 0;
    // The title is drawn larger than the game draws its font: a copy.
    mOwnTitleFont = mTitleFont != nullptr ? std::make_unique<ImageFont>(*mTitleFont)
                                          : std::make_unique<ImageFont>(theApp, "fonts/trophyRoomHeaderFont.txt");
    // The scale applies to the copy, so the font passed in keeps its size; from here mTitleFont
    // points at the copy.
    mOwnTitleFont->SetScale(1.7);
    mTitleFont = mOwnTitleFont.get();
    if (mTextFont == nullptr)
    {
        mOwnTextFont = std::make_unique<ImageFont>(theApp, "fonts/simpleFont.txt");
        mTextFont = mOwnTextFont.get();
    }
    mSystemFont = std::make_unique<SysFont>("Arial", 11);
}

void CSampleScene::DrawScene(Graphics& g)
{
    if (mBackground != nullptr)
        g.DrawImage(mBackground, 0, 0);
    else
    {
        g.SetColor(Color(10, 50, 100));
        g.FillRect(0, 0, mWidth, mHeight);
    }
    if (mShellImage != nullptr)
        g.DrawImage(mShellImage, 560, 668);
    if (mPearlImage != nullptr)
        g.DrawImage(mPearlImage, 640, 698);
    if (mStarfishImage != nullptr)
        g.DrawImage(mStarfishImage, 400, 668);

    if (mFishImage != nullptr)
        for (const Fish& aFish : mFish)
            DrawFish(g, aFish);

    if (mBubbleImage != nullptr)
    {
        // Bubbles are drawn additively and the mode is put back afterwards, so later drawing is
        // not brightened.
        g.SetDrawMode(DRAWMODE_ADDITIVE);
        for (const Bubble& aBubble : mBubbles)
        {
            // The wobble swings each bubble up to 6 pixels left and right.
            float aWobble = 6 * std::sin(mTime * 2.5f + aBubble.mPhase);
            int aSize = int(aBubble.mSize);
            g.DrawImageStretched(mBubbleImage, int(aBubble.mX + aWobble) - aSize / 2, int(aBubble.mY), aSize,
                                 aSize);
        }
        g.SetDrawMode(DRAWMODE_NORMAL);
    }
}

void CSampleScene::DrawFish(Graphics& g, const Fish& theFish)
{
    Image* anImage = mFishImage;
    float aWidth = anImage->mWidth * theFish.mScale;
    float aCentreX = theFish.mX + aWidth / 2;
    // The fish bobs up to 18 pixels up and down on a sine wave with its own phase.
    float aCentreY = theFish.mY + 18 * std::sin(mTime * 1.2f + theFish.mPhase);
    if (theFish.mRotated)
    {
        // Nose along the path: the slope of the wave over the speed.
        float aClimb = 18 * 1.2f * std::cos(mTime * 1.2f + theFish.mPhase);
        // atan2 of the wave's vertical speed over the horizontal speed gives the heading, negated
        // for the draw call; the rotated fish is drawn at its image's own size.
        double anAngle = -std::atan2(aClimb, theFish.mSpeed);
        float aHalfW = anImage->mWidth / 2.0f, aHalfH = anImage->mHeight / 2.0f;
        g.DrawImageRotatedFloat(anImage, aCentreX - aHalfW, aCentreY - aHalfH, anAngle, aHalfW, aHalfH);
    }
    else if (theFish.mScale != 1.0f)
    {
        // Scaled, and turned to swim left when its speed is negative.
        int aW = int(aWidth), aH = int(anImage->mHeight * theFish.mScale);
        g.DrawImageSectionStretchedMirrored(anImage, Rect(int(theFish.mX), int(aCentreY - aH / 2.0f), aW, aH),
                                            Rect(0, 0, anImage->mWidth, anImage->mHeight), theFish.mSpeed < 0);
    }
    else if (theFish.mSpeed < 0)
        g.DrawImageMirrored(anImage, int(theFish.mX), int(aCentreY - anImage->mHeight / 2.0f),
                            Rect(0, 0, anImage->mWidth, anImage->mHeight));
    else
        g.DrawImage(anImage, int(theFish.mX), int(aCentreY - anImage->mHeight / 2.0f));
}

void CSampleScene::DrawTexts(Graphics& g, const std::wstring& theTitle, const std::wstring& theLine,
                             const std::wstring& theStatus)
{
    // A dim band behind the text keeps it readable over the rays.
    g.SetColor(Color(0, 20, 40, 110));
    g.FillRect(0, 0, mWidth, 90);

    g.SetFont(mTitleFont);
    g.SetColor(Color(255, 236, 170));
    g.DrawString(theTitle, 24, 50);
    g.SetFont(mTextFont);
    g.SetColor(gColorWhite);
    g.DrawString(theLine, 24, 76);

    std::wstring aLine = L"System font. " + std::to_wstring(mPackedPictures) +
                         L" pictures read from main.pak, the shell from the disk. " + theStatus;
    // A missing background or fish picture replaces the whole status line with a hint.
    if (mBackground == nullptr || mFishImage == nullptr)
        aLine = L"Pictures missing: run the program in its content folder (make run).";
    g.SetFont(mSystemFont.get());
    g.SetColor(Color(0, 20, 40, 140));
    g.FillRect(0, mHeight - 26, mWidth, 26);
    g.SetColor(Color(210, 235, 255));
    g.DrawString(aLine, 24, mHeight - 9);
}

} // namespace Vorn
