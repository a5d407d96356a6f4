// Entry point of the game. Until the game application exists, the program
// runs the framework's application object with a small underwater scene of
// its own, drawn through Graphics on the screen image every frame: the
// background, fish swimming with the fixed update steps (one rotated along
// its path, some mirrored), bubbles rising in additive mode, and text in two
// image fonts and a system font. The pictures come from "main.pak" (the
// shell from a loose file beside it), made by tools/artgen at build time.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/PakInterface.h"
#include "framework/app/VornAppBase.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/SysFont.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "platform/os/CommandLine.h"

namespace
{

using namespace Vorn;

constexpr float kStep = 0.01f; // seconds per update

struct Fish
{
    float mX;
    float mY;       // centre line of the path
    float mSpeed;   // pixels per second, negative to the left
    float mScale;
    float mPhase;
    bool mRotated;  // tilts along its wavy path
};

struct Bubble
{
    float mX;
    float mY;
    float mSpeed;
    float mSize;
    float mPhase;
};

class SampleApp : public VornAppBase
{
public:
    SampleApp()
    {
        mProdName = "ZELK";
        mRegKey = "ZELK";
        mCompanyName = "Quintbarrows";
        mProductVersion = "1.0";
        mTitle = L"ZELK - 1.0";
        mWidth = 1024;
        mHeight = 768;
        mColorDepth = 32;

        mFish = {{-200, 250, 70, 1.0f, 0.0f, false},
                 {1100, 420, -55, 0.9f, 1.3f, false},
                 {300, 330, 45, 0.8f, 2.1f, true},
                 {900, 520, -28, 0.45f, 0.7f, false}};
        uint32_t aSeed = 12345;
        auto aRandom = [&aSeed](float theLow, float theHigh) {
            aSeed = aSeed * 1664525u + 1013904223u;
            return theLow + (theHigh - theLow) * float(aSeed >> 8) / float(1 << 24);
        };
        const float kSources[] = {235, 600, 880};
        for (int i = 0; i < 15; i++)
            mBubbles.push_back(Bubble{kSources[i % 3] + aRandom(-20, 20), aRandom(0, 700), aRandom(45, 95),
                                      aRandom(10, 30), aRandom(0, 6.28f)});
    }

    ~SampleApp() override
    {
        for (DDImage* anImage : {mBackground, mFishImage, mBubbleImage, mPearlImage, mShellImage, mStarfishImage})
            delete anImage;
    }

    // The store's song fades in, as the game's scenes do.
    void AfterInit() override
    {
        if (mMusicInterface != nullptr && mMusicInterface->LoadMusic(0, "music/store_music.ogg"))
        {
            mMusicInterface->FadeIn(0, 0, 0.002);
            mMusicInterface->PlayMusic(0, 0);
        }
    }

    void UpdateFrame() override
    {
        VornAppBase::UpdateFrame();
        mTime += kStep;
        for (Fish& aFish : mFish)
        {
            aFish.mX += aFish.mSpeed * kStep;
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
            if (aWrapped && mSoundManager != nullptr)
                PlaySoundIdPanned(mSoundManager->LoadSoundByName("sounds/chain_sounds/drop_down"),
                                  aFish.mSpeed > 0 ? -3000 : 3000);
        }
        for (Bubble& aBubble : mBubbles)
        {
            aBubble.mY -= aBubble.mSpeed * kStep;
            if (aBubble.mY < -aBubble.mSize)
                aBubble.mY = 700;
        }
    }

    bool DrawScreen() override
    {
        if (mDDInterface == nullptr || mDrawnUpdate == mUpdateCount)
            return false;
        DDImage* aScreen = mDDInterface->GetScreenImage();
        if (aScreen == nullptr || aScreen->mWidth <= 0 || aScreen->mHeight <= 0)
            return false;
        LoadArt();

        Graphics g(aScreen);
        DrawScene(g);
        DrawTexts(g);
        mDrawnUpdate = mUpdateCount;
        return true;
    }

private:
    void LoadArt()
    {
        if (mArtLoaded)
            return;
        mArtLoaded = true;
        // Names without an extension: the reader tries each known one, and
        // the fish finds its alpha in "images/fish_".
        mBackground = LoadImage("images/background");
        mFishImage = LoadImage("images/fish");
        mBubbleImage = LoadImage("images/bubble");
        mPearlImage = LoadImage("images/pearl");
        mShellImage = LoadImage("images/shell");
        mStarfishImage = LoadImage("images/starfish");
        if (gPakInterface != nullptr)
            for (const auto& [aKey, aRecord] : gPakInterface->GetRecords())
                mPackedPictures += aKey.rfind("IMAGES\\", 0) == 0 ? 1 : 0;
        mTitleFont = std::make_unique<ImageFont>(this, "fonts/trophyRoomHeaderFont.txt");
        mTitleFont->SetScale(1.7);
        mTextFont = std::make_unique<ImageFont>(this, "fonts/simpleFont.txt");
        mSystemFont = std::make_unique<SysFont>("Arial", 11);
    }

    void DrawScene(Graphics& g)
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
            g.SetDrawMode(DRAWMODE_ADDITIVE);
            for (const Bubble& aBubble : mBubbles)
            {
                float aWobble = 6 * std::sin(mTime * 2.5f + aBubble.mPhase);
                int aSize = int(aBubble.mSize);
                g.DrawImageStretched(mBubbleImage, int(aBubble.mX + aWobble) - aSize / 2, int(aBubble.mY), aSize,
                                     aSize);
            }
            g.SetDrawMode(DRAWMODE_NORMAL);
        }
    }

    void DrawFish(Graphics& g, const Fish& theFish)
    {
        Image* anImage = mFishImage;
        float aWidth = anImage->mWidth * theFish.mScale;
        float aCentreX = theFish.mX + aWidth / 2;
        float aCentreY = theFish.mY + 18 * std::sin(mTime * 1.2f + theFish.mPhase);
        if (theFish.mRotated)
        {
            // Nose along the path: the slope of the wave over the speed.
            float aClimb = 18 * 1.2f * std::cos(mTime * 1.2f + theFish.mPhase);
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

    void DrawTexts(Graphics& g)
    {
        // A dim band behind the text keeps it readable over the rays.
        g.SetColor(Color(0, 20, 40, 110));
        g.FillRect(0, 0, mWidth, 90);

        g.SetFont(mTitleFont.get());
        g.SetColor(Color(255, 236, 170));
        g.DrawString(L"Vorn", 24, 50);
        g.SetFont(mTextFont.get());
        g.SetColor(gColorWhite);
        g.DrawString(L"JPEG fish with alpha mask, additive PNG bubbles, GIF pearl, TGA shell, JPEG 2000 starfish", 24,
                     76);

        std::wstring aLine = L"System font. " + std::to_wstring(mPackedPictures) +
                             L" pictures read from main.pak, the shell from the disk. Update " +
                             std::to_wstring(mUpdateCount);
        if (mBackground == nullptr || mFishImage == nullptr)
            aLine = L"Pictures missing: run the program in its content folder (make run).";
        g.SetFont(mSystemFont.get());
        g.SetColor(Color(0, 20, 40, 140));
        g.FillRect(0, mHeight - 26, mWidth, 26);
        g.SetColor(Color(210, 235, 255));
        g.DrawString(aLine, 24, mHeight - 9);
    }

    bool mArtLoaded = false;
    DDImage* mBackground = nullptr;
    DDImage* mFishImage = nullptr;
    DDImage* mBubbleImage = nullptr;
    DDImage* mPearlImage = nullptr;
    DDImage* mShellImage = nullptr;
    DDImage* mStarfishImage = nullptr;
    std::unique_ptr<ImageFont> mTitleFont;
    std::unique_ptr<ImageFont> mTextFont;
    std::unique_ptr<SysFont> mSystemFont;
    std::vector<Fish> mFish;
    std::vector<Bubble> mBubbles;
    int mPackedPictures = 0; // files below images/ that the archive holds
    float mTime = 0;
    int mDrawnUpdate = -1;
};

} // namespace

int main(int argc, char** argv)
{
    Vorn::Platform::SetProcessArguments(argc, argv);
    SampleApp* anApp = new SampleApp();
    anApp->Init();
    anApp->Start();
    delete anApp;
    delete Vorn::gPakInterface;
    Vorn::gPakInterface = nullptr;
    return 0;
}
