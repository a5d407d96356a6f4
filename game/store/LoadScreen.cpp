// The load screen: logos, the scene with its progress bar, and the way on
// to the main menu.
#include "game/store/LoadScreen.h"

#include <algorithm>

#include "framework/core/Common.h"
#include "framework/graphics/Graphics.h"
#include "game/app/GameApp.h"
#include "game/app/GameBars.h"
#include "game/app/GameGlobals.h"
#include "game/app/ScreenFader.h"
#include "game/app/XmlNode.h"
#include "game/scene/Animation.h"
#include "game/scene/DrawableObject.h"

namespace Vorn
{

namespace
{

// Per second: a logo is covered at this speed and revealed at half of it;
// a click makes both seven times faster.
constexpr float kNormalSpeed = 1.2f;
constexpr float kHurriedSpeed = 8.4f;
constexpr float kHoldSeconds = 2.5f;
// A click ends a hold by pushing its time past the end.
constexpr float kHoldEndedByClick = 10.0f;
// The bar starts this far right of its frame's corner.
constexpr float kBarInset = 8.0f;

} // namespace

void LoadBackgroundScene(CBaseBoard& theBoard)
{
    std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(theBoard.GetLevelPath());
    if (!aRoot)
        return;
    if (CXmlAttribute* aBackground = aRoot->FindAttribute("background"))
        theBoard.LoadObjects(aBackground->mValue);
}

CLoadScreen::CLoadScreen(const std::string& theLevelPath) : CBaseBoard(theLevelPath, true)
{
    LoadBackgroundScene(*this);
    if (gAppBase != nullptr)
    {
        for (int i = 1; i <= kMaxLogos; i++)
            if (Image* aLogo = gAppBase->GetImage(FormatString("logos/logo%i", i), false))
                mLogos.push_back(aLogo);
        gAppBase->PlaySceneMusic("load_screen");
    }
}

CLoadScreen::~CLoadScreen() { mLogos.clear(); }

int CLoadScreen::GetBoardKind() const { return kBoardLoadScreen; }

float CLoadScreen::ProgressOf(int theImageCount, int theAnimationCount)
{
    float aProgress = static_cast<float>(theImageCount + 6 * theAnimationCount) /
                      static_cast<float>(kFullProgressEntries);
    return std::clamp(aProgress, 0.0f, 1.0f);
}

int CLoadScreen::BarWidthOf(float theProgress)
{
    return static_cast<int>(theProgress * static_cast<float>(kFullBarWidth));
}

bool UpdateBase(CBaseBoard& theBoard)
{
    Widget* aBoardBefore = gAppBase != nullptr ? gAppBase->GetCurrentBoard() : nullptr;
    theBoard.CBaseBoard::Update();
    // Without focus the board's own timers rest; when the factory replaced
    // the board in the base's step, the board is deleted at the end of the
    // loop step and does nothing more.
    return gAppBase != nullptr && gAppBase->mHasFocus && gAppBase->GetCurrentBoard() == aBoardBefore;
}

void CLoadScreen::MouseDown(int, int, int) { mClicked = true; }

void CLoadScreen::Update()
{
    if (!UpdateBase(*this))
        return;
    if (mLoadingFinished && AreLogosDone() && !IsLeaving())
        ChangeLevel(kMainMenuLevelPath);
    UpdateLogos(mClicked ? kHurriedSpeed : kNormalSpeed);
}

void CLoadScreen::UpdateLogos(float theSpeed)
{
    if (mLogos.empty())
    {
        mCover = std::clamp(mCover, 0.0f, 1.0f);
        mCover -= gFrameTime * theSpeed;
        return;
    }
    if (mPhase == -1)
    {
        mCover -= gFrameTime * theSpeed * 0.5f;
        if (mCover <= 0)
        {
            mHoldTime = 0;
            mPhase = 1;
        }
    }
    else if (mHoldTime < kHoldSeconds)
    {
        mHoldTime += gFrameTime;
        if (mClicked)
        {
            mClicked = false;
            mHoldTime = kHoldEndedByClick;
        }
    }
    else
    {
        mCover += gFrameTime * theSpeed;
        if (mCover >= 1)
        {
            mPhase = -1;
            mLogos.erase(mLogos.begin());
        }
    }
    mCover = std::clamp(mCover, 0.0f, 1.0f);
}

void CLoadScreen::Draw(Graphics* g)
{
    CBaseBoard::Draw(g);
    if (CDrawableObject* aFrame = FindObject("progress_back"))
    {
        int anImages = gAppBase != nullptr ? gAppBase->GetCachedImageCount() : 0;
        int aWidth = BarWidthOf(ProgressOf(anImages, CAnimationCache::GetCount()));
        Vector2 aCorner = aFrame->GetTopLeft();
        DrawLoadingProgressBar(g, aWidth, aCorner.x + kBarInset, aCorner.y);
    }
    if (!mLogos.empty())
        g->DrawImageStretched(mLogos.front(), 0, 0, static_cast<int>(gDesignSize[0] * gScale),
                              static_cast<int>(gDesignSize[1] * gScale));
    CScreenFader::Instance()->DrawWithAlpha(g, mCover * 255.0f);
}

} // namespace Vorn
