#pragma once
// The full-screen black fade every level change goes through: the old
// board's request covers the screen, the board factory runs once the fader
// is idle, and the new board uncovers the screen. The fader is idle as soon
// as it has reached its target, whether or not a frame was drawn meanwhile,
// so a level change never waits on drawing.
#include <memory>

namespace Vorn
{

class Graphics;
class Image;

class CScreenFader
{
public:
    enum State
    {
        kIdle = 0,
        kFadingIn = 1,  // uncovering
        kFadingOut = 2, // covering
    };

    // The one fader, made on first use; DestroyScreenFader deletes it.
    static CScreenFader* Instance();

    CScreenFader();
    ~CScreenFader();

    // Alpha 255, uncovering.
    void FadeIn();
    // Covering from the present alpha.
    void FadeOut();
    bool IsIdle() const { return mState == kIdle; }
    // One update step: -2 alpha uncovering, +8 covering, within 0..255.
    void Update();
    // The cover at the fader's alpha over the whole design screen.
    void Draw(Graphics* g);
    // The same cover at another alpha, without touching the fader's state.
    void DrawWithAlpha(Graphics* g, float theAlpha);

    float GetAlpha() const { return mAlpha; }
    int GetState() const { return mState; }

private:
    void CheckEnd();

    std::unique_ptr<Image> mImage;
    float mAlpha = 255;
    int mState = kIdle;
    float mFadeInStep = 2.0f;
    float mFadeOutStep = 8.0f;
};

void DestroyScreenFader();

} // namespace Vorn
