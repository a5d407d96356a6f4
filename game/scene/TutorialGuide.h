#pragma once
// The tutorial guide: a character picture at a point of the screen with a
// sequence of phrases beside it, each waiting, fading in, staying for its
// time or until clicked away, and fading out, while an animated arrow may
// point at a spot of the scene. Read from an XML file chosen by its owner,
// which steps it, draws it after its scene, forwards clicks and deletes it
// once Update reports every phrase done. It works only while a player
// profile is current (the file's flags and fishes go into it).
#include <string>
#include <vector>

#include "framework/core/Matrix.h"

namespace Vorn
{

class CBaseBoard;
class CTutorialGuide;
class Graphics;
class Image;

class CTutorialPhrase
{
public:
    void Update(CTutorialGuide& theGuide);
    void Click();
    bool IsDone() const { return mTimer >= mShowTime && mAlpha == 0; }
    void Draw(Graphics* g, const CTutorialGuide& theGuide);

    std::wstring mText;
    float mTimer = 0;
    float mShowTime = 15;
    float mWaitTime = 0;
    float mAlpha = 0;
    bool mHideByClick = true;
    bool mHideByTime = true;
    float mLinkX = -1;
    float mLinkY = -1;
    std::string mArrowName;
    int mTextHeight = 0;
};

class CTutorialGuide
{
public:
    explicit CTutorialGuide(const std::string& thePath);
    ~CTutorialGuide() { Destroy(); }
    CTutorialGuide(const CTutorialGuide&) = delete;
    CTutorialGuide& operator=(const CTutorialGuide&) = delete;

    // One step; true once every phrase is done and the picture has faded out.
    bool Update();
    void Draw(Graphics* g);
    void RestartPhraseTimer();
    void SkipPhrase();
    int GetProgress() const { return mCurrentPhrase + (mPhraseSkipped ? 1 : 0); }
    void SetPhraseIndex(int theIndex);
    void SetPosition(float x, float y);
    Vector2 GetPosition() const { return Vector2(mX, mY); }
    Vector2 GetArrowPos() const { return Vector2(mArrowX, mArrowY); }
    void SetArrowPos(float x, float y);
    void HideArrow() { mArrowHiding = true; }
    bool MoveArrowToward(float x, float y, float theStep);
    void PointAtFish(CBaseBoard* theBoard);
    std::string GetArrowDirection() const { return mArrowDirection; }
    void SetArrowDirection(const std::string& theName);
    void Destroy();

    float GetAlpha() const { return mAlpha; }
    float GetArrowAlpha() const { return mArrowAlpha; }
    float GetArrowFrame() const { return mArrowFrame; }
    bool IsArrowHiding() const { return mArrowHiding; }
    Image* GetImage() const { return mImage; }
    Image* GetArrowImage() const { return mArrowImage; }
    const std::string& GetFishToShow() const { return mFishToShow; }
    int GetPhraseCount() const { return static_cast<int>(mPhrases.size()); }
    int GetCurrentPhraseIndex() const { return mCurrentPhrase; }
    CTutorialPhrase* GetCurrentPhrase();
    const CTutorialPhrase* GetCurrentPhrase() const;

private:
    void Load();

    std::string mPath;
    Image* mImage = nullptr;
    float mAlpha = 0;
    bool mArrowHiding = false;
    bool mPhraseSkipped = false;
    float mX = 323;
    float mY = 210;
    std::vector<CTutorialPhrase> mPhrases;
    int mCurrentPhrase = 0;
    std::string mArrowDirection = "left_up";
    Image* mArrowImage = nullptr;
    float mArrowFrame = 0;
    float mArrowAlpha = 0;
    float mArrowX = -1;
    float mArrowY = -1;
    std::string mFishToShow;
};

// Where the store shows a fish's item, asked of a board by PointAtFish:
// (-1, -1) when the board does not show it. The store fills it in.
using StoreFishItemPosFinder = Vector2 (*)(CBaseBoard* theBoard, const std::string& theFishName);
void SetStoreFishItemPosFinder(StoreFishItemPosFinder theFinder);

} // namespace Vorn
