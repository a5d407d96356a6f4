#pragma once
// The base of every board and background scene: a widget that fills the
// window, owns its scene objects and zones, keeps what is under the mouse,
// draws the scene by render queue, plays short particle effects from the
// emitter pool, shows timed hint messages and the sliding hint text, dims
// itself while dialogs are open, opens the common dialogs and carries the
// request to change the level.
//
// Files: BaseBoard.cpp (contents, queries, update, drawing, level change),
// BaseBoardDialogs.cpp (dialog openers), BaseBoardHints.cpp (hint messages
// and the hint text box).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/Matrix.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetListeners.h"

namespace Vorn
{

class CDrawableObject;
class CSceneZone;
class CXmlNode;
class Dialog;
class Graphics;
class Image;
class MP_Emitter;

// Dialog ids the boards open or look for.
namespace DialogId
{
constexpr int LevelStats = 0;
constexpr int Lose = 1;
constexpr int Options = 2;
constexpr int Help = 3;
constexpr int HoStats = 7;
constexpr int TrophyRoom = 8;
constexpr int NoTurn = 9;
constexpr int CompetitionStats = 10;
constexpr int CompetitionLose = 11;
constexpr int Letter = 12;
constexpr int EndComix = 18;
constexpr int LowFps = 19;
} // namespace DialogId

// What the help dialog offers the board: its pointing form. PointAtCell
// points beside a swap cell given by its centre (design pixels); the bubble
// keeps the cell's square (centre +- 37, edges included) for the clicks of
// the swap tutorial.
class CHelpPointing
{
public:
    virtual ~CHelpPointing() = default;
    virtual void PointAt(float x, float y) = 0;
    virtual void PointAtCell(float theCentreX, float theCentreY) = 0;
    virtual bool IsPointing() const = 0;
};

// What the letter dialog (id 12) offers its opener: the picture of the open
// page, and with it the present the player's gold cups earn.
class CLetterPresent
{
public:
    virtual ~CLetterPresent() = default;
    virtual void SetPresent(const std::string& theOpenImagePath) = 0;
};

// What the hidden-object result dialog (id 7) offers its opener: the level's
// text and picture, the play time in whole seconds and the money won.
class CHoStatsResult
{
public:
    virtual ~CHoStatsResult() = default;
    virtual void SetStatsText(int theTextId, Image* thePicture) = 0;
    virtual void SetResult(int thePlaySeconds, int theMoney) = 0;
};

// What the level result dialog (id 0) offers its opener: the play time in
// whole seconds, the money and the medal money paid, the medal ("gold",
// "silver" or anything else), and where the close leads.
class CStatsResult
{
public:
    virtual ~CStatsResult() = default;
    virtual void SetResult(int thePlaySeconds, int theMoney, int theMedalMoney, const std::string& theMedal) = 0;
    virtual void SetStartNextLevel() = 0;
    virtual void SetFadeOnClose(bool theFade) = 0;
};

// The arguments a board's dialog opener passes to the dialog's constructor.
struct BoardDialogArgs
{
    int mTextId = 0;
    std::string mMarker;
    bool mInMenu = false;
    bool mExitToMainMenu = false;
    // Result dialogs: the play time shown, the level opened on closing
    // (empty: the dialog's own choice), closing only covers the screen, and
    // the cup shown (name and kind; empty: none).
    int mPlayTime = 0;
    std::string mNextLevel;
    bool mFadeOnClose = false;
    std::string mCupName;
    std::string mCupKind;
};

struct CHintMessage
{
    int mTextId = 0;
    float mStartTime = 0;
    float mLinkX = -1;
    float mLinkY = -1;
    std::string mSpecialMarker;
};

struct CHintTextBox
{
    std::wstring mText;
    float mTimer = 0;
    float mY = -65;
    int mLineCount = -1;
};

// Milliseconds for one particle step from the tick count: the time since
// theLastTick (which moves to theTick), or 0.01 when no time passed
// (theLastTick stays) or more than 500 ms did.
double ParticleStepMs(uint32_t theTick, uint32_t& theLastTick);

class CBaseBoard : public Widget, public ButtonListener
{
public:
    // A game dialog's constructor for the board's openers.
    using DialogMaker = std::function<Dialog*(Image* theBackground, const BoardDialogArgs& theArgs)>;
    static void SetDialogMaker(int theDialogId, DialogMaker theMaker);
    // Reads a zones file onto a board (the zones' own reader).
    using ZoneLoader = std::function<void(CBaseBoard& theBoard, const std::string& thePath)>;
    static void SetZoneLoader(ZoneLoader theLoader);

    CBaseBoard(const std::string& theLevelPath, bool theFadeIn);
    ~CBaseBoard() override;

    // --- widget -----------------------------------------------------------------
    void AddedToManager(WidgetManager* theManager) override;
    void RemovedFromManager(WidgetManager* theManager) override;
    void Update() override;
    void Draw(Graphics* g) override;
    void DrawOverlay(Graphics* g) override;
    void MouseMove(int x, int y) override;
    void MouseDrag(int x, int y) override { MouseMove(x, y); }

    // --- operations boards override -------------------------------------------
    virtual void OnPlayerChanged() {}
    virtual void OnMiniGameClosed(const std::string&) {}
    virtual void StartItemFly(Image*, float, float) {}
    virtual void DrawDimmer(Graphics* g);
    virtual void AfterObjectDrawn(Graphics*, CDrawableObject*) {}
    virtual void ShowStateObject(const std::string&) {}
    virtual void GoToNextLevel();
    virtual void ChangeLevel(const std::string& theLevelPath);
    virtual bool DrawObjectOverride(Graphics*, CDrawableObject*) { return false; }
    virtual bool DrawStoreItemScene(Graphics*, const std::string&, float) { return false; }
    virtual void OnHelpClosed(const std::string&) {}
    virtual void OnHelpContinue(const std::string&) {}
    virtual bool CanShowHintMessage() { return true; }
    // Whether a help bubble opened during play has to wait: a mouse button is
    // held (the modal bubble would cut off the drag or press under way, on
    // whatever it went down) or a bubble is open (a new one would replace it
    // unread). Every play-time opener asks it before taking its help off its
    // list; the help then comes at the first step it is false again.
    static bool IsHelpHeldBack();
    // A hint message may open now: nothing holds help back and the board
    // allows it (CanShowHintMessage; only the swap board waits, for a still
    // grid).
    bool IsReadyForHelp();
    virtual void OnLevelAbandoned() {}
    virtual bool IsBusy() { return false; }
    // The no-moves dialog has closed: a board with a grid shuffles it.
    virtual void ShuffleCells() {}

    // --- contents ---------------------------------------------------------------
    void LoadObjects(const std::string& thePath);
    // The objects of the scene file that the board's own level file names in
    // its root attribute "background"; nothing when the file or the
    // attribute is missing.
    void LoadLevelBackground();
    void LoadZones(const std::string& thePath);
    void AddObject(CDrawableObject* theObject);
    void AddZone(CSceneZone* theZone);
    std::string GetLevelPath() const { return mLevelPath; }
    const std::vector<CDrawableObject*>& GetObjects() const { return mObjects; }
    const std::vector<CSceneZone*>& GetZones() const { return mZones; }

    // --- queries (names compared exactly) -----------------------------------------
    CDrawableObject* FindObject(const std::string& theName) const;
    CDrawableObject* FindObjectNameContaining(const std::string& theText) const;
    std::vector<CDrawableObject*>* FindObjectsNameContaining(const std::string& theText) const;
    bool FindObjectsNamed(const std::string& theName, std::vector<CDrawableObject*>& theFound) const;
    CDrawableObject* FindObjectByIndex(int theIndex) const;
    CSceneZone* FindZone(const std::string& theName) const;
    CDrawableObject* GetHoveredObject() const { return mHoveredObject; }
    CSceneZone* GetHoveredZone() const { return mHoveredZone; }
    bool AreAnimationsFinished() const;
    bool HasStoreFishNamed(const std::string& theName) const;
    // The objects named thePrefix + "_v_j" for the variants v = 1..3 and the
    // parts j = 1..4, in that order.
    std::vector<CDrawableObject*> CollectVariantObjects(const std::string& thePrefix) const;
    // The centre of the enabled object whose store-item scene has the store
    // fish of that name, the scenes taken in name order; (-1, -1) when none.
    Vector2 FindStoreFishItemPos(const std::string& theFishName) const;

    // --- changes -------------------------------------------------------------------
    void OffsetObjects(float dx, float dy);
    void DisableZoneOnLevel(const std::string& theZone, const std::string& theLevelPath);
    void EnableZoneOnLevel(const std::string& theZone, const std::string& theLevelPath);
    void RefreshFishVisibility();
    void StartEffect(float x, float y, const std::string& theEmitterName);
    void AddEmitter(MP_Emitter* theEmitter);
    int GetEffectCount() const { return static_cast<int>(mEffects.size()); }

    // --- passes ---------------------------------------------------------------------
    void DrawObjectsWithHooks(Graphics* g);
    void DrawObjectsPlain(Graphics* g);
    void UpdateScene();
    void UpdateDimmer();
    void ReapEffects();
    static void StepParticles();
    void UpdateZones();
    void ProcessLevelChange();
    void FillScreenMargins(Graphics* g);
    CSceneZone* FindZoneUnderMouse();
    CDrawableObject* PickObjectByRect(int x, int y) const { return PickObject(x, y, true); }
    CDrawableObject* PickObjectByMask(int x, int y) const { return PickObject(x, y, false); }
    CDrawableObject* PickObject(int x, int y, bool theByRect) const;
    CDrawableObject* PickObjectAtMouse() const;

    // --- dialogs ---------------------------------------------------------------------
    Dialog* ShowCompetitionLoseDialog(int theReasonTextId, const std::string& theCupName = std::string(),
                                      const std::string& theCupKind = std::string());
    Dialog* ShowLoseDialog(int theTextId);
    Dialog* ShowOptionsDialog(bool theInMenu, bool theExitToMainMenu);
    Dialog* ShowHelpDialog(int theTextId, const std::string& theMarker);
    // A dialog without arguments (the mini-games), centred on the board.
    Dialog* OpenDialog(int theDialogId, const std::string& theBackground)
    {
        return OpenBoardDialog(theDialogId, theBackground, BoardDialogArgs());
    }

    // --- hints -----------------------------------------------------------------------
    void LoadHintMessages(CXmlNode* theElement);
    bool HasHintMessages() const { return !mHintMessages.empty(); }
    const std::vector<CHintMessage>& GetHintMessages() const { return mHintMessages; }
    void ShowDueHintMessages(float thePlayTime);
    void ShowHintText(const std::wstring& theText);
    void UpdateHintText();
    void DrawHintText(Graphics* g);
    const CHintTextBox* GetHintTextBox() const { return mHintTextBox.get(); }

    // --- state --------------------------------------------------------------------------
    void SetOpacity(float theOpacity) { mOpacity = theOpacity; }
    float GetOpacity() const { return mOpacity; }
    void SetPickByRect(bool on) { mPickByRect = on; }
    void SetDefaultNextLevel(const std::string& thePath) { mDefaultNextLevel = thePath; }
    const std::string& GetPendingLevel() const { return mPendingLevel; }
    bool IsLeaving() const { return !mPendingLevel.empty(); }
    float GetDimAlpha() const { return mDimAlpha; }
    float GetPickTimer() const { return mPickTimer; }

protected:
    // Mouse position in design pixels, truncated.
    void GetDesignMouse(int& x, int& y) const;
    bool IsDialogOpen(int theDialogId) const;
    // The objects queue by queue with their hooks and the zones' particles.
    void DrawObjectsPass(Graphics* g, float theAlpha);
    Dialog* OpenBoardDialog(int theDialogId, const std::string& theBackground, const BoardDialogArgs& theArgs);

    struct Effect
    {
        MP_Emitter* mEmitter;
        float mIdleTime;
    };

    float mOpacity = 1.0f;
    std::vector<CDrawableObject*> mObjects;
    bool mPickByRect = false;
    std::string mLevelPath;
    std::vector<CSceneZone*> mZones;
    CSceneZone* mHoveredZone = nullptr;
    std::string mDefaultNextLevel;
    std::string mPendingLevel;
    float mDimAlpha = 0;
    std::vector<CHintMessage> mHintMessages;
    CDrawableObject* mHoveredObject = nullptr;
    float mPickTimer = 0;
    std::unique_ptr<CHintTextBox> mHintTextBox;
    std::vector<Effect> mEffects;
};

// Appends a new object of theOwner for every root child "Object" of the
// scene file, each numbered by its place in theObjects; nothing for a file
// that cannot be read.
void LoadSceneObjects(const std::string& thePath, CBaseBoard* theOwner, std::vector<CDrawableObject*>& theObjects);

// Asks the application's current board to disable the zone theZone when
// that board's level file is theLevelFile ('/' and '\\' alike, any case);
// nothing when no board, or no scene board, is current.
void DisableZoneIfBoard(const std::string& theZone, const std::string& theLevelFile);

// Whether a level's load should stop for a quit request (SIGINT or SIGTERM).
// A load pumps no messages, so the quit event waits until it returns: every
// loop of a load whose length the data decides asks this between steps and,
// on true, leaves its board partly built; the main loop then ends the run.
bool LoadGivesWay();
// Tests: a hook called at every LoadGivesWay question before it is answered
// (it may raise the quit flag); an empty function removes it.
void SetLoadCheckHook(std::function<void()> theHook);

// Quantities a level file gives for a reserve, a time or a count that the HUD
// prints as whole numbers: finite, and within 0..kMaxLevelQuantity, a range a
// float holds exactly and converts back to int without overflow.
constexpr float kMaxLevelQuantity = 1000000.0f;
// theValue held to that range; theAbsent (itself held) for NaN.
float HoldLevelQuantity(float theValue, float theAbsent);

// Keeps gParticleGraphics on a pass's Graphics for the pass, and puts the
// previous value back after it, so no pointer to a finished pass's Graphics
// is left behind.
class ParticleGraphicsScope
{
public:
    explicit ParticleGraphicsScope(Graphics* g);
    ~ParticleGraphicsScope();

private:
    Graphics* mPrevious;
};

} // namespace Vorn
