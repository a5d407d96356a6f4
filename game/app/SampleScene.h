#pragma once
// The sample underwater scene the program shows until the game's first
// board exists: the background, fish swimming with the update steps (one
// turned along its wavy path, others mirrored and stretched), bubbles rising
// in additive mode, and text in two image fonts and a system font. Its
// pictures come from "main.pak" (the shell from a loose file), painted by
// tools/artgen at build time.
#include <memory>
#include <string>
#include <vector>

namespace Vorn
{

class Graphics;
class Image;
class ImageFont;
class SysFont;
class VornAppBase;

class CSampleScene
{
public:
    CSampleScene(int theWidth, int theHeight);
    ~CSampleScene();

    // One update step; a fish swimming back in splashes through the
    // application's sounds.
    void Update(VornAppBase* theApp);
    // The fonts of the title and the text line (not owned); the scene makes
    // its own from the font files when none are given.
    void SetFonts(ImageFont* theTitleFont, ImageFont* theTextFont);
    // Draws the whole scene: theTitle, theLine in the text font, theStatus on
    // the bottom line; the pictures are loaded on first use.
    void Draw(VornAppBase* theApp, Graphics& g, const std::wstring& theTitle, const std::wstring& theLine,
              const std::wstring& theStatus);

private:
    struct Fish
    {
        float mX;
        float mY;     // centre line of the path
        float mSpeed; // pixels per second, negative to the left
        float mScale;
        float mPhase;
        bool mRotated; // tilts along its wavy path
    };

    struct Bubble
    {
        float mX;
        float mY;
        float mSpeed;
        float mSize;
        float mPhase;
    };

    void LoadArt(VornAppBase* theApp);
    void DrawScene(Graphics& g);
    void DrawFish(Graphics& g, const Fish& theFish);
    void DrawTexts(Graphics& g, const std::wstring& theTitle, const std::wstring& theLine,
                   const std::wstring& theStatus);

    int mWidth;
    int mHeight;
    bool mArtLoaded = false;
    Image* mBackground = nullptr;
    Image* mFishImage = nullptr;
    Image* mBubbleImage = nullptr;
    Image* mPearlImage = nullptr;
    Image* mShellImage = nullptr;
    Image* mStarfishImage = nullptr;
    std::unique_ptr<ImageFont> mOwnTitleFont;
    std::unique_ptr<ImageFont> mOwnTextFont;
    ImageFont* mTitleFont = nullptr;
    ImageFont* mTextFont = nullptr;
    std::unique_ptr<SysFont> mSystemFont;
    std::vector<Fish> mFish;
    std::vector<Bubble> mBubbles;
    int mPackedPictures = 0; // files below images/ that the archive holds
    float mTime = 0;
};

} // namespace Vorn
