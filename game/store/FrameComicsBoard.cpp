// The comics page board and its frames.
#include "game/store/FrameComicsBoard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameTexts.h"
#include "game/app/ScreenFader.h"
#include "game/app/XmlNode.h"
#include "game/scene/DrawableObject.h"
#include "game/store/LoadScreen.h"

namespace Vorn
{

namespace
{

// Objects of a new frame rise by this much alpha per step.
constexpr float kFrameFadeInSpeed = 3.5f;
// A caption fades in, and the previous one out, over two seconds.
constexpr float kCaptionFadeStep = 0.005f;
// Design position of the skip-all button's top-left corner; AddedToManager scales it to screen
// pixels.
constexpr int kSkipAllX = 962;
constexpr int kSkipAllY = 726;

// Multiplies by gScale and truncates toward zero. For example, with gScale 0.75, 962 becomes 721
// (from 721.5).
int Scaled(int theDesignValue) { return static_cast<int>(static_cast<float>(theDesignValue) * gScale); }

// Each of the four values is scaled and truncated on its own, so the width is not derived from
// scaled edges.
Rect ScaledRect(const Rect& theRect)
{
    return Rect(Scaled(theRect.mX), Scaled(theRect.mY), Scaled(theRect.mWidth), Scaled(theRect.mHeight));
}

// The design screen in screen pixels. It is used to reset the clip before drawing across the whole
// screen.
Rect WholeScreen() { return Rect(0, 0, Scaled(gDesignSize[0]), Scaled(gDesignSize[1])); }

// A whole number as atoi reads it, held within the scene's position range.
int ReadBoundedInt(const std::string& theText)
{
    // strtol stops at the first non-digit, and text with no leading number gives 0. A number
    // strtol cannot hold saturates, and the clamp then brings it to the nearest limit.
    long aValue = std::strtol(theText.c_str(), nullptr, 10);
    long aLimit = static_cast<long>(kMaxScenePosition);
    // The clamp is done on long before the narrowing cast, so the int gets a value already within
    // the position range.
    return static_cast<int>(std::clamp(aValue, -aLimit, aLimit));
}

void PlayButtonSound(const char* theName)
{
    // Without an application object no sound is played.
    if (gAppBase != nullptr)
        gAppBase->PlaySound(theName);
}

} // namespace

// The text is split on spaces and each word is read as a bounded integer. For example, "100 50 300
// 20" gives Rect(100, 50, 200, 0), because the height max(0, 20 - 50) is 0.
bool ReadClipRect(const std::string& theText, Rect& theRect)
{
    std::vector<std::string> aWords;
    SplitOnSpaces(theText, aWords);
    // With three or five words theRect is left untouched, so a frame description keeps its default
    // whole-screen rectangle.
    if (aWords.size() != 4)
        return false;
    int x1 = ReadBoundedInt(aWords[0]), y1 = ReadBoundedInt(aWords[1]);
    int x2 = ReadBoundedInt(aWords[2]), y2 = ReadBoundedInt(aWords[3]);
    theRect = Rect(x1, y1, std::max(0, x2 - x1), std::max(0, y2 - y1));
    return true;
}

// ---------------------------------------------------------------------------
// A frame

CComicFrame::CComicFrame(const ComicFrameDesc& theDesc, CBaseBoard* theBoard) : mRect(theDesc.mRect)
{
    // An empty scene path gives a frame with no objects. Such a frame still sets its clip and
    // counts as finished at once.
    if (!theDesc.mScenePath.empty())
        LoadSceneObjects(theDesc.mScenePath, theBoard, mObjects);
}

// The frame owns the objects LoadSceneObjects created. Copying is deleted, so each object is freed
// exactly once.
CComicFrame::~CComicFrame()
{
    for (CDrawableObject* anObject : mObjects)
        delete anObject;
}

void CComicFrame::FadeIn()
{
    for (CDrawableObject* anObject : mObjects)
    {
        // Alpha is forced to 0 first, so every object starts invisible whatever alpha its scene
        // gave it.
        anObject->SetAlpha(0);
        anObject->FadeIn(kFrameFadeInSpeed, 0);
    }
}

bool CComicFrame::AreAnimationsFinished() const
{
    // none_of is true for an empty list, and objects that are not animated never hold the frame
    // back.
    return std::none_of(mObjects.begin(), mObjects.end(), [](const CDrawableObject* anObject) {
        return anObject->IsAnimated() && !anObject->IsAnimationFinished();
    });
}

bool CComicFrame::Update()
{
    mShownTime += gFrameTime;
    for (CDrawableObject* anObject : mObjects)
        anObject->Update(false);
    // The delay only accumulates in steps where every animation is over. The comparison is strict,
    // so with gFrameTime 0.01 it takes 301 finished steps to pass 3 seconds.
    if (AreAnimationsFinished())
        mFinishedTime += gFrameTime;
    return mFinishedTime > kNextFrameDelay;
}

void CComicFrame::Finish()
{
    // 1000 seconds is far past kNextFrameDelay, so the frame's next Update returns true at once.
    mShownTime = 1000;
    mFinishedTime = 1000;
    for (CDrawableObject* anObject : mObjects)
        anObject->SkipAnimationToEnd();
}

void CComicFrame::Draw(Graphics* g)
{
    // The clip stays set for whatever the page draws next.
    g->SetClipRect(ScaledRect(mRect));
    // Each render queue is a full pass over the objects, in ascending order. Lower queues end up
    // under higher ones whatever the list order.
    for (int q = kFirstRenderQueue; q <= kLastRenderQueue; q++)
        for (CDrawableObject* anObject : mObjects)
            if (anObject->GetRenderQueue() == q)
                anObject->Draw(g, q, 1.0f);
}

// ---------------------------------------------------------------------------
// The page

CFrameComicsBoard::CFrameComicsBoard(const std::string& thePagePath) : CBaseBoard(thePagePath, false)
{
    // ReadPage fills the pending list, and ShowNextFrame shows its first frame at once, moving
    // mCurrentCaption from -1 to 0. A page with no frames sets mAllShown here and goes straight to
    // the closing fade.
    ReadPage();
    ShowNextFrame();
    CScreenFader::Instance()->FadeIn();
    if (gAppBase != nullptr)
        gAppBase->PlaySceneMusic("comix");
}

CFrameComicsBoard::~CFrameComicsBoard()
{
    // Only shown frames are owned; pending entries are plain descriptions.
    for (CComicFrame* aFrame : mShownFrames)
        delete aFrame;
    mShownFrames.clear();
}

int CFrameComicsBoard::GetBoardKind() const { return kBoardFrameComics; }

void CFrameComicsBoard::ReadPage()
{
    // A page that names no next level leads to the main menu, so its end
    // never leaves the screen black for good.
    SetDefaultNextLevel(kMainMenuLevelPath);
    std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(GetLevelPath());
    // An unreadable file returns before any frame is queued, so the page ends at once and leads to
    // the main menu default.
    if (!aRoot)
        return;
    if (CXmlAttribute* aBackground = aRoot->FindAttribute("background"))
        LoadObjects(aBackground->mValue);
    if (CXmlAttribute* anOver = aRoot->FindAttribute("over_image"); anOver != nullptr && gAppBase != nullptr)
        mOverImage = gAppBase->GetImage(anOver->mValue, true);
    // An empty "next_level" keeps the main menu as the next level.
    if (CXmlAttribute* aNext = aRoot->FindAttribute("next_level"); aNext != nullptr && !aNext->mValue.empty())
        SetDefaultNextLevel(aNext->mValue);
    // Every child counts as a frame whatever its tag. A missing attribute keeps its default: no
    // scene, the whole screen and an empty caption.
    for (int i = 0; i < aRoot->GetChildCount(); i++)
    {
        CXmlNode* anElement = aRoot->GetChildAt(i);
        if (anElement == nullptr)
            continue;
        ComicFrameDesc aDesc;
        if (CXmlAttribute* aScene = anElement->FindAttribute("xml"))
            aDesc.mScenePath = aScene->mValue;
        // The result is ignored; a malformed value leaves the default rectangle.
        if (CXmlAttribute* aClip = anElement->FindAttribute("clip_rect"))
            ReadClipRect(aClip->mValue, aDesc.mRect);
        std::wstring aCaption;
        if (CXmlAttribute* aText = anElement->FindAttribute("text"); aText != nullptr && gAppBase != nullptr)
            aCaption = gAppBase->GetText(std::atoi(aText->mValue.c_str()));
        // The three vectors grow together, so frame i, caption i and alpha i share an index. Later
        // only mPendingFrames loses its front; the caption vectors keep every entry, which is why
        // mCurrentCaption can index them.
        mPendingFrames.push_back(aDesc);
        mCaptions.push_back(aCaption);
        mCaptionAlphas.push_back(0);
    }
}

bool CFrameComicsBoard::ShowNextFrame()
{
    // Both paths return true; the callers shown ignore the result.
    if (mPendingFrames.empty())
    {
        mAllShown = true;
        return true;
    }
    // The frame's scene is loaded only now, when the frame is shown, not when the page is read.
    auto* aFrame = new CComicFrame(mPendingFrames.front(), this);
    mShownFrames.push_back(aFrame);
    aFrame->FadeIn();
    // The front is erased only after the frame is built, since the description is passed by
    // reference.
    mPendingFrames.erase(mPendingFrames.begin());
    // mCurrentCaption becomes the shown frame's index; after the third frame it is 2.
    mCurrentCaption++;
    return true;
}

void CFrameComicsBoard::AddedToManager(WidgetManager* theManager)
{
    CBaseBoard::AddedToManager(theManager);
    // The button is created on the first add only, and later adds reuse it.
    if (!mSkipAllButton)
    {
        mSkipAllButton = std::make_unique<ButtonWidget>(kSkipAllButtonId, this);
        if (gAppBase != nullptr)
        {
            mSkipAllButton->mButtonImage = gAppBase->GetImage("images/start_comix/button_skip_all", true);
            mSkipAllButton->mOverImage = gAppBase->GetImage("images/start_comix/button_skip_all_over", true);
            mSkipAllButton->mDownImage = gAppBase->GetImage("images/start_comix/button_skip_all_clicked", true);
        }
        Image* aNormal = mSkipAllButton->mButtonImage;
        // Without a normal image the button gets zero size.
        int aWidth = aNormal != nullptr ? aNormal->mWidth : 0;
        int aHeight = aNormal != nullptr ? aNormal->mHeight : 0;
        mSkipAllButton->Resize(Scaled(kSkipAllX), Scaled(kSkipAllY), Scaled(aWidth), Scaled(aHeight));
    }
    if (theManager != nullptr)
        theManager->AddWidget(mSkipAllButton.get());
}

void CFrameComicsBoard::RemovedFromManager(WidgetManager* theManager)
{
    CBaseBoard::RemovedFromManager(theManager);
    if (theManager != nullptr && mSkipAllButton)
        theManager->RemoveWidget(mSkipAllButton.get());
}

void CFrameComicsBoard::ButtonPress(int) { PlayButtonSound("sounds/game_sounds/button_click"); }

void CFrameComicsBoard::ButtonMouseEnter(int) { PlayButtonSound("sounds/game_sounds/button_enter"); }

// Skip-all leaves from any point without the closing fade.
void CFrameComicsBoard::ButtonDepress(int theId)
{
    if (theId == kSkipAllButtonId)
        GoToNextLevel();
}

void CFrameComicsBoard::MouseDown(int, int, int)
{
    // While frames remain, a click shows the next one and finishes the frame that was newest
    // before it. For example, a click during frame 1 shows frame 2 and snaps frame 1 to its end.
    // When nothing is pending, the click only sets mAllShown, and the second-to-last frame is
    // finished again.
    if (!mAllShown)
    {
        ShowNextFrame();
        if (mShownFrames.size() >= 2)
            mShownFrames[mShownFrames.size() - 2]->Finish();
        return;
    }
    // Once the board is leaving, clicks do nothing more.
    if (IsLeaving())
        return;
    // The first click after all frames are shown makes the screen fully black and sets mEndTime to
    // 10. That is above kClosingSeconds (5), so the next Update leaves. A further click before
    // then leaves at once.
    if (mEndTime < kEndStateTime)
    {
        mEndFade = 1;
        mEndTime = kEndStateTime;
    }
    else
        GoToNextLevel();
}

// Per step, frames advance and only the newest frame's Update result can bring on the next one;
// captions cross-fade; after the last frame the screen fades to black and the closing time runs.
void CFrameComicsBoard::Update()
{
    // The step stops here without focus, or when the base step replaced the board.
    if (!UpdateBase(*this))
        return;
    // A frame shown in this step is updated in it too.
    for (size_t i = 0; i < mShownFrames.size(); i++)
        if (mShownFrames[i]->Update() && i + 1 == mShownFrames.size())
            ShowNextFrame();
    for (size_t i = 0; i < mCaptionAlphas.size(); i++)
    {
        // The current caption rises 0.005 per step and all others fall, so going from 0 to 1 takes
        // 200 steps. After the last frame the last caption stays up.
        float aStep = static_cast<int>(i) == mCurrentCaption ? kCaptionFadeStep : -kCaptionFadeStep;
        mCaptionAlphas[i] = std::clamp(mCaptionAlphas[i] + aStep, 0.0f, 1.0f);
    }
    // mEndFade rises by frame time, so the fade to black takes about one second.
    if (mAllShown)
        mEndFade = std::clamp(mEndFade + gFrameTime, 0.0f, 1.0f);
    // mEndTime counts only once the screen is fully black; the click path sets both at once.
    if (mEndFade >= 1.0f)
    {
        mEndTime += gFrameTime;
        // IsLeaving keeps GoToNextLevel from being called on every following step.
        if (mEndTime > kClosingSeconds && !IsLeaving())
            GoToNextLevel();
    }
}

void CFrameComicsBoard::Draw(Graphics* g)
{
    CBaseBoard::Draw(g);
    for (CComicFrame* aFrame : mShownFrames)
        aFrame->Draw(g);
    // Without an over image, the clip stays at the last frame's rectangle.
    if (mOverImage != nullptr)
    {
        // Frame drawing left the clip at a frame's rectangle, so it is widened before drawing over
        // the whole screen.
        g->SetClipRect(WholeScreen());
        g->DrawImageStretched(mOverImage, 0, 0, Scaled(mOverImage->mWidth), Scaled(mOverImage->mHeight));
        DrawCutOuts(g);
    }
    DrawCaptions(g);
}

void CFrameComicsBoard::DrawCutOuts(Graphics* g)
{
    // The background shows again where a frame is still to come, so the over
    // image frames only what has appeared. Without a background object there
    // is nothing to cut out with.
    if (mObjects.empty())
        return;
    // The board's first object is taken as the background picture.
    CDrawableObject* aBackground = mObjects.front();
    Image* anImage = aBackground->GetCurrentImage();
    if (anImage == nullptr)
        return;
    Vector2 aCorner = aBackground->GetTopLeft();
    for (const ComicFrameDesc& aDesc : mPendingFrames)
    {
        // The part of the picture under the frame, in the picture's own
        // pixels, over the frame's place on the screen.
        Rect aSource(aDesc.mRect.mX - static_cast<int>(aCorner.x), aDesc.mRect.mY - static_cast<int>(aCorner.y),
                     aDesc.mRect.mWidth, aDesc.mRect.mHeight);
        // Cut-outs are limited to the picture. For example, with the picture's corner at (12, 0),
        // a frame at (100, 50, 200, 150) takes the source (88, 50, 200, 150), trimmed to the image
        // bounds.
        Rect aVisible = aSource.Intersection(Rect(0, 0, anImage->mWidth, anImage->mHeight));
        if (aVisible.mWidth <= 0 || aVisible.mHeight <= 0)
            continue;
        // Out to the next whole pixel on every side, so that no rim of the
        // stretched over image is left along a cut-out's edge.
        float aLeft = (static_cast<float>(aVisible.mX) + aCorner.x) * gScale;
        float aTop = (static_cast<float>(aVisible.mY) + aCorner.y) * gScale;
        // With gScale 0.75 and a visible x of 88, aLeft is (88 + 12) * 0.75 = 75. A width of 201
        // gives x1 = ceil(225.75) = 226, so the cut-out is 151 pixels wide.
        int x0 = static_cast<int>(std::floor(aLeft)), y0 = static_cast<int>(std::floor(aTop));
        int x1 = static_cast<int>(std::ceil(aLeft + static_cast<float>(aVisible.mWidth) * gScale));
        int y1 = static_cast<int>(std::ceil(aTop + static_cast<float>(aVisible.mHeight) * gScale));
        // The destination is in screen pixels and the source in the picture's own pixels.
        g->DrawImageSectionStretched(anImage, Rect(x0, y0, x1 - x0, y1 - y0), aVisible);
    }
}

void CFrameComicsBoard::DrawCaptions(Graphics* g)
{
    if (gAppBase == nullptr || gAppBase->mComixFont == nullptr)
        return;
    // Under the clip as it stands: the whole screen after the over image,
    // otherwise the rectangle of the last frame drawn, so a page without an
    // over image lays its frames where its captions are to show.
    g->SetFont(gAppBase->mComixFont);
    for (size_t i = 0; i < mCaptions.size(); i++)
    {
        float anAlpha = i < mCaptionAlphas.size() ? mCaptionAlphas[i] : 1.0f;
        // The alpha byte is truncated, so any alpha below 1/255 is skipped. For example, 0.003 *
        // 255 = 0.765 gives 0.
        int anAlphaByte = static_cast<int>(anAlpha * 255.0f);
        if (anAlphaByte <= 0 || mCaptions[i].empty())
            continue;
        g->SetColor(Color(255, 255, 255, anAlphaByte));
        // Every visible caption is drawn at the same place, so the outgoing and incoming captions
        // overlap while they cross-fade.
        g->DrawWrappedText(mCaptions[i], Scaled(35), Scaled(710), Scaled(930), -1, JUSTIFY_LEFT);
    }
}

void CFrameComicsBoard::DrawOverlay(Graphics* g)
{
    // The black cover follows mEndFade. The closing line appears only once mEndTime has started
    // counting at full black.
    if (mEndFade != 0)
    {
        g->SetClipRect(WholeScreen());
        CScreenFader::Instance()->DrawWithAlpha(g, mEndFade * 255.0f);
        if (mEndTime > 0 && gAppBase != nullptr && gAppBase->mTrophyRoomHeaderFont != nullptr)
        {
            g->SetFont(gAppBase->mTrophyRoomHeaderFont);
            // The closing line is fully opaque after one second of mEndTime.
            g->SetColor(Color(255, 255, 255, static_cast<int>(std::min(mEndTime, 1.0f) * 255.0f)));
            g->DrawWrappedText(gAppBase->GetText(kClosingTextId), Scaled(25), Scaled(384), Scaled(999), -1,
                               JUSTIFY_CENTER);
        }
    }
    // The base overlay is drawn last, above the black cover.
    CBaseBoard::DrawOverlay(g);
}

} // namespace Vorn
