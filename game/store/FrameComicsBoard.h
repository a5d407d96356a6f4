#pragma once
// One comics page: a background, then the page's frames one after another,
// each fading in over the background with its own animated objects and a
// caption, then a fade to black with a closing line and the level that
// follows the page (the next page or the main menu). A click shows the next
// frame at once; the skip-all button leaves the page.
//
// Page file: root attributes "level_type" ("frame_comics"), "background"
// (a scene file), "over_image" (drawn over the shown frames) and
// "next_level"; every child element is one frame, with "xml" (its scene
// file), "text" (the caption's game text id) and "clip_rect" ("x1 y1 x2 y2"
// in design pixels, the whole screen by default).
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Rect.h"
#include "game/scene/BaseBoard.h"

namespace Vorn
{

class ButtonWidget;
class CDrawableObject;
class Image;

// A frame not shown yet.
struct ComicFrameDesc
{
    std::string mScenePath;
    Rect mRect{0, 0, 1024, 768}; // design pixels
};

// A shown frame: its objects, drawn clipped to its rectangle.
class CComicFrame
{
public:
    // Seconds after the frame's animations ended before the next frame.
    static constexpr float kNextFrameDelay = 3.0f;

    CComicFrame(const ComicFrameDesc& theDesc, CBaseBoard* theBoard);
    ~CComicFrame();
    CComicFrame(const CComicFrame&) = delete;
    CComicFrame& operator=(const CComicFrame&) = delete;

    // Every object from alpha 0 up.
    void FadeIn();
    // True unless an animated object has not finished; a frame without
    // animated objects is finished at once.
    bool AreAnimationsFinished() const;
    // One step; true once the animations have been over for 3 seconds.
    bool Update();
    // Ends the frame at once: its animations jump to their last keys.
    void Finish();
    // Sets the clip to the frame's rectangle and draws its objects.
    void Draw(Graphics* g);

    const Rect& GetRect() const { return mRect; }
    const std::vector<CDrawableObject*>& GetObjects() const { return mObjects; }
    float GetShownTime() const { return mShownTime; }
    float GetFinishedTime() const { return mFinishedTime; }

private:
    std::vector<CDrawableObject*> mObjects;
    Rect mRect;
    float mFinishedTime = 0;
    float mShownTime = 0;
};

class CFrameComicsBoard : public CBaseBoard
{
public:
    static constexpr int kSkipAllButtonId = 1;
    static constexpr int kClosingTextId = 553;
    // Seconds of the closing line before the next level; a click past the
    // last frame jumps to the end state.
    static constexpr float kClosingSeconds = 5.0f;
    static constexpr float kEndStateTime = 10.0f;

    explicit CFrameComicsBoard(const std::string& thePagePath);
    ~CFrameComicsBoard() override;

    void AddedToManager(WidgetManager* theManager) override;
    void RemovedFromManager(WidgetManager* theManager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void DrawOverlay(Graphics* g) override;
    void MouseDown(int x, int y, int theClickCode) override;
    void ButtonDepress(int theId) override;
    void ButtonPress(int theId) override;
    void ButtonMouseEnter(int theId) override;

    // Reads the page file: background, over image, next level, frames and
    // captions. An unreadable page leaves the board empty.
    void ReadPage();
    // Shows the first pending frame, or marks all shown when none is left.
    bool ShowNextFrame();
    int GetBoardKind() const;

    const std::vector<CComicFrame*>& GetShownFrames() const { return mShownFrames; }
    const std::vector<ComicFrameDesc>& GetPendingFrames() const { return mPendingFrames; }
    const std::vector<std::wstring>& GetCaptions() const { return mCaptions; }
    const std::vector<float>& GetCaptionAlphas() const { return mCaptionAlphas; }
    int GetCurrentCaption() const { return mCurrentCaption; }
    float GetEndFade() const { return mEndFade; }
    float GetEndTime() const { return mEndTime; }
    bool IsAllShown() const { return mAllShown; }
    Image* GetOverImage() const { return mOverImage; }
    ButtonWidget* GetSkipAllButton() const { return mSkipAllButton.get(); }
    const std::string& GetNextLevel() const { return mDefaultNextLevel; }

private:
    void DrawCutOuts(Graphics* g);
    void DrawCaptions(Graphics* g);

    std::vector<CComicFrame*> mShownFrames;
    std::vector<ComicFrameDesc> mPendingFrames;
    std::vector<std::wstring> mCaptions;
    std::vector<float> mCaptionAlphas;
    int mCurrentCaption = -1;
    float mEndFade = 0;
    bool mAllShown = false;
    float mEndTime = 0;
    Image* mOverImage = nullptr;
    std::unique_ptr<ButtonWidget> mSkipAllButton;
};

// A "clip_rect" value: exactly four whole numbers x1 y1 x2 y2 give the
// rectangle from (x1, y1) to (x2, y2), each number held within the scene's
// position range and a reversed edge giving an empty side; false, and
// nothing stored, for any other text.
bool ReadClipRect(const std::string& theText, Rect& theRect);

} // namespace Vorn
