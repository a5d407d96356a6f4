// The tutorial guide: its file, the phrase and arrow steps, and drawing.
#include "game/scene/TutorialGuide.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageFont.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/GameTexts.h"
#include "game/app/PlayerProfile.h"
#include "game/app/XmlNode.h"
#include "game/scene/DrawableObject.h"

namespace Vorn
{

namespace
{

// Fades run at 3 per second.
constexpr float kFadeRate = 3;
// The layout used for the text when the file gives no picture.
constexpr int kNoPictureWidth = 400;
constexpr int kNoPictureHeight = 200;
// A guide file with more phrases than this is cut.
constexpr int kMaxPhrases = 1000;

// Stays null until the store registers a finder through SetStoreFishItemPosFinder; without one,
// PointAtFish leaves the arrow at (-1, -1), where Draw skips it.
StoreFishItemPosFinder gStoreFishItemPosFinder = nullptr;

// Null when there is no app or no current profile. The constructor checks this before Load, so
// Load can use the profile without checking again.
CPlayerProfile* CurrentProfile() { return gAppBase != nullptr ? gAppBase->GetCurrentProfile() : nullptr; }

} // namespace

void SetStoreFishItemPosFinder(StoreFishItemPosFinder theFinder) { gStoreFishItemPosFinder = theFinder; }

// --- phrases ------------------------------------------------------------------

void CTutorialPhrase::Update(CTutorialGuide& theGuide)
{
    // A link and an arrow name are applied on the phrase's first update and then reset, so later
    // frames do not undo an arrow the guide has moved or hidden since.
    const float dt = gFrameTime;
    if (mLinkX != -1 || mLinkY != -1)
    {
        theGuide.SetArrowPos(mLinkX, mLinkY);
        mLinkX = -1;
        mLinkY = -1;
    }
    if (!mArrowName.empty())
    {
        theGuide.SetArrowDirection(mArrowName);
        mArrowName.clear();
    }
    // With hide_by_time off, the timer stops just past the wait time, and the phrase stays up
    // until Click moves the timer on. For example, with wait 2 and show 15, the timer stops at
    // about 2 and the phrase stays shown.
    if (mHideByTime || mTimer <= mWaitTime)
        mTimer += dt;
    // Before the wait ends, alpha is left at 0. At a rate of 3 per second, a full fade in or out
    // takes about a third of a second.
    if (mTimer >= mShowTime)
        mAlpha -= kFadeRate * dt;
    else if (mTimer > mWaitTime)
        mAlpha += kFadeRate * dt;
    mAlpha = std::clamp(mAlpha, 0.0f, 1.0f);
}

// A click during the wait jumps the timer to the wait's end, so the fade-in starts. A later click
// before the show time jumps the timer to the show time, so the fade-out starts. Clicks after that
// change nothing.
void CTutorialPhrase::Click()
{
    if (!mHideByClick)
        return;
    if (mWaitTime > 0 && mWaitTime > mTimer)
        mTimer = mWaitTime;
    else if (mTimer < mShowTime)
        mTimer = mShowTime;
}

void CTutorialPhrase::Draw(Graphics* g, const CTutorialGuide& theGuide)
{
    // Without the dialogs font, the phrase draws nothing but keeps its timing.
    Font* aFont = gAppBase != nullptr ? gAppBase->mDialogsFont : nullptr;
    if (aFont == nullptr)
        return;
    Image* aPicture = theGuide.GetImage();
    int aWidth = aPicture != nullptr ? aPicture->mWidth : kNoPictureWidth;
    int aHeight = aPicture != nullptr ? aPicture->mHeight : kNoPictureHeight;
    Vector2 aPos = theGuide.GetPosition();
    g->SetColor(Color(255, 255, 255, static_cast<int>(mAlpha * 255)));
    g->SetFont(aFont);
    // The text is measured before its first draw, so that it stands centred
    // on the picture from its first frame on, however many frames were
    // drawn before.
    if (mTextHeight == 0 && !mText.empty())
        mTextHeight = static_cast<int>(
            static_cast<float>(Graphics::GetWrappedTextHeight(g, static_cast<int>(static_cast<float>(aWidth - 20) * gScale),
                                                              mText, static_cast<int>(19 * gScale))) /
            gScale);
    // Centres the text vertically in the box. For example, a box 200 high with text 60 high gives
    // d = 70.
    int d = mTextHeight != 0 ? (aHeight - mTextHeight) / 2 : 0;
    int aUsed = g->DrawWrappedText(mText, static_cast<int>((aPos.x + 10) * gScale),
                                   static_cast<int>((aPos.y + static_cast<float>(d) + 3) * gScale),
                                   static_cast<int>(static_cast<float>(aWidth - 20) * gScale),
                                   static_cast<int>(19 * gScale), JUSTIFY_LEFT);
    // Keeps the height actually drawn, in design pixels, for the next frame's centring.
    mTextHeight = static_cast<int>(static_cast<float>(aUsed) / gScale);
}

// --- the guide ------------------------------------------------------------------

CTutorialGuide::CTutorialGuide(const std::string& thePath) : mPath(thePath)
{
    // The guide writes into the current player's profile; without one it
    // reads nothing and is done at once.
    if (CurrentProfile() == nullptr)
        return;
    Load();
    // The fish is still set only when Load found no usable link_to_point. Here it is added to the
    // profile and kept, so that PointAtFish can look for it later.
    if (!mFishToShow.empty())
        CurrentProfile()->AddAddedFish(mFishToShow);
    // Starts with the image of the default left_up direction.
    mArrowImage = gAppBase->GetImage("images/store/arrow/left_up", true);
}

void CTutorialGuide::Load()
{
    // With no readable file the guide has no phrases, so its first Update returns true at once.
    std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(mPath);
    if (aRoot == nullptr)
        return;
    CPlayerProfile* aProfile = CurrentProfile();
    if (CXmlAttribute* aNeed = aRoot->FindAttribute("need_mini_game"))
        aProfile->SetFlag("need_minigame", aNeed->mValue);
    // When present, replaces the default position (323, 210).
    if (CXmlAttribute* aPos = aRoot->FindAttribute("pos"))
        ReadNumberPair(aPos->mValue, mX, mY, true);
    if (CXmlAttribute* anImage = aRoot->FindAttribute("image"))
        mImage = gAppBase->GetImage(anImage->mValue, true);
    mFishToShow = aRoot->GetValue("show_to_fish");
    // A link given in the file places the arrow directly. The fish is then added to the profile
    // and cleared, which turns PointAtFish into a no-op.
    if (CXmlAttribute* aLink = aRoot->FindAttribute("link_to_point"))
        if (ReadNumberPair(aLink->mValue, mArrowX, mArrowY, false) && !mFishToShow.empty())
        {
            aProfile->AddAddedFish(mFishToShow);
            mFishToShow.clear();
        }
    CXmlNode* aPhrases = aRoot->FindChild("phrases");
    if (aPhrases == nullptr)
        return;
    // Files with more phrases than the cap keep only the first kMaxPhrases.
    for (int i = 0; i < aPhrases->GetChildCount() && i < kMaxPhrases; i++)
    {
        const CXmlNode& aNode = *aPhrases->GetChildAt(i);
        // Unset attributes keep the defaults: show for 15 s, no wait, hidden by both time and
        // click.
        CTutorialPhrase aPhrase;
        aPhrase.mShowTime = GetXmlFloat(aNode, "show_time", aPhrase.mShowTime);
        aPhrase.mWaitTime = GetXmlFloat(aNode, "dont_show_time", aPhrase.mWaitTime);
        // Any non-zero integer turns the option on. A value of "0" or text that is not a number
        // turns it off.
        if (CXmlAttribute* a = aNode.FindAttribute("hide_by_time"))
            aPhrase.mHideByTime = atoi(a->mValue.c_str()) != 0;
        if (CXmlAttribute* a = aNode.FindAttribute("hide_by_click"))
            aPhrase.mHideByClick = atoi(a->mValue.c_str()) != 0;
        aPhrase.mArrowName = aNode.GetValue("arrow_name");
        if (CXmlAttribute* a = aNode.FindAttribute("text"))
            aPhrase.mText = gAppBase->GetText(atoi(a->mValue.c_str()));
        if (CXmlAttribute* a = aNode.FindAttribute("link_to_point"))
            ReadNumberPair(a->mValue, aPhrase.mLinkX, aPhrase.mLinkY, false);
        mPhrases.push_back(aPhrase);
    }
}

void CTutorialGuide::Destroy()
{
    // Afterwards GetCurrentPhrase returns null, so any further Update calls only fade the guide
    // out.
    mPhrases.clear();
    mPath.clear();
    mFishToShow.clear();
}

CTutorialPhrase* CTutorialGuide::GetCurrentPhrase()
{
    // Returns null both for a negative index and once the index has passed the last phrase.
    if (mCurrentPhrase < 0 || mCurrentPhrase >= static_cast<int>(mPhrases.size()))
        return nullptr;
    return &mPhrases[static_cast<size_t>(mCurrentPhrase)];
}

const CTutorialPhrase* CTutorialGuide::GetCurrentPhrase() const
{
    return const_cast<CTutorialGuide*>(this)->GetCurrentPhrase();
}

bool CTutorialGuide::Update()
{
    const float dt = gFrameTime;
    CTutorialPhrase* aPhrase = GetCurrentPhrase();
    if (aPhrase != nullptr)
    {
        // The picture fades out while the current phrase is still waiting, and fades in otherwise.
        mAlpha += aPhrase->mTimer < aPhrase->mWaitTime ? -kFadeRate * dt : kFadeRate * dt;
        if (mArrowHiding)
        {
            mArrowAlpha -= kFadeRate * dt;
            if (mArrowAlpha <= 0)
            {
                // Once the hiding fade is finished, the position is reset to -1 so that Draw stops
                // drawing the arrow.
                mArrowHiding = false;
                mArrowX = -1;
                mArrowY = -1;
            }
        }
        else if (mArrowX > 0 && mArrowY > 0)
            mArrowAlpha += kFadeRate * dt;
    }
    else
    {
        mAlpha -= kFadeRate * dt;
        mArrowAlpha -= kFadeRate * dt;
    }
    mAlpha = std::clamp(mAlpha, 0.0f, 1.0f);
    mArrowAlpha = std::clamp(mArrowAlpha, 0.0f, 1.0f);
    if (mArrowImage != nullptr && mArrowImage->mFrameDelay > 0)
    {
        // Advances by the frame time divided by the image's delay, wrapping to 0 past the last
        // cel. For example, a delay of 0.1 and dt of 0.02 add 0.2 of a frame.
        mArrowFrame += dt / mArrowImage->mFrameDelay;
        if (mArrowFrame >= static_cast<float>(GetCelCount(mArrowImage)))
            mArrowFrame = 0;
    }
    if (aPhrase != nullptr)
    {
        // Runs after the fades, so any link or arrow name the phrase applies takes effect on the
        // next frame.
        aPhrase->Update(*this);
        if (aPhrase->IsDone())
        {
            mCurrentPhrase++;
            // The skip mark is cleared so that GetProgress counts the new index on its own.
            mPhraseSkipped = false;
        }
        // Returns false while any phrase remains, even on the step that finishes the last phrase.
        return false;
    }
    return mAlpha == 0;
}

void CTutorialGuide::Draw(Graphics* g)
{
    // Colourising makes the alpha set through SetColor apply to the images.
    g->SetColorizeImages(true);
    if ((mArrowX != -1 || mArrowY != -1) && mArrowImage != nullptr)
    {
        g->SetColor(Color(255, 255, 255, static_cast<int>(mArrowAlpha * 255)));
        Rect aCel = GetCelRect(mArrowImage, std::floor(mArrowFrame));
        float x = mArrowX;
        float y = mArrowY;
        // For left_up, the cel's top-left corner sits at the arrow point. The right_ directions
        // put the cel's right edge there, and the _down directions put its bottom edge there.
        if (mArrowDirection == "right_up" || mArrowDirection == "right_down")
            x -= static_cast<float>(aCel.mWidth);
        if (mArrowDirection == "left_down" || mArrowDirection == "right_down")
            y -= static_cast<float>(aCel.mHeight);
        Rect aDest(static_cast<int>(x * gScale), static_cast<int>(y * gScale),
                   static_cast<int>(static_cast<float>(aCel.mWidth) * gScale),
                   static_cast<int>(static_cast<float>(aCel.mHeight) * gScale));
        g->DrawImageSectionStretched(mArrowImage, aDest, aCel);
    }
    if (mImage != nullptr)
    {
        g->SetColor(Color(255, 255, 255, static_cast<int>(mAlpha * 255)));
        g->DrawImageStretched(mImage, static_cast<int>(mX * gScale), static_cast<int>(mY * gScale),
                              static_cast<int>(static_cast<float>(mImage->mWidth) * gScale),
                              static_cast<int>(static_cast<float>(mImage->mHeight) * gScale));
    }
    // The phrase text is drawn last, over the picture.
    if (CTutorialPhrase* aPhrase = GetCurrentPhrase())
        aPhrase->Draw(g, *this);
    g->SetColorizeImages(false);
}

void CTutorialGuide::RestartPhraseTimer()
{
    // Passes a click to the current phrase, so the phrase's hide_by_click setting applies.
    if (CTutorialPhrase* aPhrase = GetCurrentPhrase())
        aPhrase->Click();
}

void CTutorialGuide::SkipPhrase()
{
    // Marks the phrase as skipped, so GetProgress counts it as done. For example, skipping at
    // index 2 reports 3.
    mPhraseSkipped = true;
    if (CTutorialPhrase* aPhrase = GetCurrentPhrase())
        aPhrase->mTimer = aPhrase->mShowTime;
}

// Negative indices become 0. An index past the end leaves no current phrase, so the guide fades
// out.
void CTutorialGuide::SetPhraseIndex(int theIndex) { mCurrentPhrase = std::max(0, theIndex); }

void CTutorialGuide::SetPosition(float x, float y)
{
    mX = x;
    mY = y;
}

void CTutorialGuide::SetArrowPos(float x, float y)
{
    // Both coordinates negative starts the arrow's fade-out instead of moving it. The old position
    // is kept until the fade is finished.
    if (x < 0 && y < 0)
    {
        mArrowHiding = true;
        return;
    }
    mArrowX = x;
    mArrowY = y;
}

bool CTutorialGuide::MoveArrowToward(float x, float y, float theStep)
{
    // An arrow that has not been placed starts at the target itself.
    if (mArrowX == -1 && mArrowY == -1)
    {
        mArrowX = x;
        mArrowY = y;
    }
    Vector2 aPoint(mArrowX, mArrowY);
    // MoveToward steps a copy of the point; the result is written back to the arrow.
    bool anArrived = MoveToward(aPoint, x, y, theStep);
    mArrowX = aPoint.x;
    mArrowY = aPoint.y;
    return anArrived;
}

void CTutorialGuide::PointAtFish(CBaseBoard* theBoard)
{
    if (theBoard == nullptr || mFishToShow.empty())
        return;
    Vector2 aPos(-1, -1);
    if (gStoreFishItemPosFinder != nullptr)
        aPos = gStoreFishItemPosFinder(theBoard, mFishToShow);
    mArrowX = aPos.x;
    mArrowY = aPos.y;
}

void CTutorialGuide::SetArrowDirection(const std::string& theName)
{
    // Unknown names are ignored, so the current direction and image are kept.
    if (theName != "left_up" && theName != "left_down" && theName != "right_up" && theName != "right_down")
        return;
    mArrowDirection = theName;
    // Without the app, only the name changes and the previous image stays.
    if (gAppBase != nullptr)
        mArrowImage = gAppBase->GetImage("images/store/arrow/" + theName, true);
}

} // namespace Vorn
