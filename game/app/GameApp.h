#pragma once
// The game's application object, the one subclass of VornAppBase: it sets
// the product data, runs the game's start-up (texts, settings, profiles,
// fonts, cursors, the first board), adds the game's work to every update
// step and to the loading thread, and frees the game's objects at exit. It
// owns the current board, the image cache, the texts, the user manager, the
// ten image fonts, the emitter pool, the song map and the cursor widget.
//
// Split by topic: GameApp.cpp (start-up, update, loading, shut-down),
// GameAppLevels.cpp (board factory), GameAppSound.cpp (music by scene,
// sounds by name, the scat loop), GameAppDialogs.cpp (dialog openers, the
// low frame-rate watch).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/app/VornAppBase.h"
#include "game/app/EmitterPool.h"

namespace Vorn
{

class CGameTexts;
class CImageCache;
class CMouseWidget;
class CPlayerProfile;
class CSampleScene;
class CUserManager;
class Dialog;
class Graphics;
class ImageFont;
class SoundInstance;

// Board kinds, from the "level_type" attribute of a level file.
enum BoardKind
{
    kBoardLoadScreen = 0,
    kBoardMainMenu = 1,
    kBoardStore = 2,
    kBoardSwap = 3,
    kBoardChain = 4,
    kBoardHiddenObject = 5,
    kBoardFrameComics = 6,
    kNumBoardKinds = 7,
};

// Game dialog ids the application opens itself.
enum GameDialogId
{
    kDialogDeleteUser = 4,
    kDialogCreateUser = 5,
    kDialogUserManager = 6,
    kDialogTrophyRoom = 8,
    kDialogLowFps = 19,
};

// The window size for a desktop: 1024 x 768, falling back once each to
// 800 x 600, 640 x 480 and 320 x 240 while the desktop is narrower or lower.
void ChooseWindowSize(int theDesktopWidth, int theDesktopHeight, int& theWidth, int& theHeight);

class CGameApp : public VornAppBase
{
public:
    CGameApp();
    ~CGameApp() override;

    void UpdateFrame() override;
    void LoadingThreadCompleted() override;
    void LoadingThreadProc() override;
    void Start() override;
    void Init() override;
    void SetCursor(int theCursorNum) override;
    // Draws the sample scene under the widgets while no board is shown.
    bool DrawScreen() override;

    // --- boards ----------------------------------------------------------------
    // A board class's constructor for one kind: takes the lower-cased level
    // path, reads the file itself and starts its fade-in.
    using BoardMaker = std::function<Widget*(const std::string& theLevelPath)>;
    void SetBoardMaker(int theKind, BoardMaker theMaker);
    bool HasBoardMaker(int theKind) const { return theKind >= 0 && theKind < kNumBoardKinds && mBoardMakers[theKind]; }
    BoardMaker GetBoardMaker(int theKind) const { return HasBoardMaker(theKind) ? mBoardMakers[theKind] : BoardMaker(); }
    // The kind a level file names; 1 (the main menu) for an unreadable file,
    // a missing attribute or an unknown value (compared exactly).
    static int GetLevelType(const std::string& thePath);
    // The board factory: builds the board the level file names, swaps it in
    // for the old one (deleted at the end of the loop step) and closes every
    // open dialog.
    void LoadLevel(const std::string& thePath);
    Widget* GetCurrentBoard() const { return mCurrentBoard; }
    // Called when the current player changes (the board's notice).
    std::function<void()> mPlayerChangedHook;

    // --- images ----------------------------------------------------------------
    Image* GetImage(const std::string& thePath, bool theFallback = true);
    void RegisterImage(Image* theImage, const std::string& thePath);
    int GetCachedImageCount() const;
    CImageCache* GetImageCache() const { return mImageCache.get(); }

    // --- texts, settings, players --------------------------------------------------
    std::wstring GetText(int theId) const;
    CGameTexts* GetTexts() const { return mGameTexts.get(); }
    void LoadGameSettings();
    CUserManager* GetUserManager() const { return mUserManager.get(); }
    // Replaces the players (tests and tools that run without Init).
    void SetUserManager(std::unique_ptr<CUserManager> theManager);
    CPlayerProfile* GetCurrentProfile() const;

    // --- loading ---------------------------------------------------------------
    void LoadCredits();
    void PreloadImageDir(const std::string& theFolder);
    void PreloadAnimations(const std::string& theFolder);
    void PreloadPakImages();
    void MakeAiCursorFrames();
    void LoadStoreFishNames();
    // Loads an ".anm" file into the animation cache (the scene library's).
    std::function<void(const std::string&)> mAnimationLoader;
    // Tells the load screen that loading has finished.
    std::function<void()> mLoadingFinishedHook;
    // Scene library: creates the particle manager at start-up (in the
    // program folder), and frees it and the animation cache at exit.
    std::function<void()> mParticleStartup;
    std::function<void()> mSceneShutdown;
    // Store library: deletes the scenes of gStoreItemBoards (their class lives
    // above this library); run before the pictures they draw are freed.
    std::function<void()> mDeleteStoreItemBoards;
    // Store library: deletes the store's visitor points when the application
    // goes, so none outlives the application that read them.
    std::function<void()> mDeletePersonPoints;
    // Store library: builds the store-item scenes once the settings are read
    // (run by Init), and forgets the visitors of the store's visitor points
    // before the board factory builds any board.
    std::function<void()> mStoreItemsLoader;
    std::function<void()> mResetPersonPoints;
    // Drawn over the sample scene while no board is shown (its particles).
    std::function<void(Graphics&)> mSampleSceneDecor;
    // Steps what mSampleSceneDecor draws, once per update step while no
    // board is shown, so it moves with the game's time and not the draws'.
    std::function<void()> mSampleSceneStep;

    // --- music, sounds and emitters -----------------------------------------------
    void PlaySound(const std::string& theName);
    void PlaySceneMusic(const std::string& theScene);
    // A swap level's next song once the last has ended. The end comes in the
    // sound system's own time, which a demo does not carry, so the choice
    // draws from the music's own generator, never from the game's.
    void PlayNextSwapSong();
    void SwitchMusic(const std::string& thePath, bool theLoop);
    void SetScatLoopActive(bool isActive) { mScatLoopOn = isActive; }
    void UpdateScatLoop();
    // Makes the scat loop's instance from "sounds/scat_selected" when a sound
    // manager exists (done by Init).
    void PrepareScatLoop();
    float GetScatLoopVolume() const { return mScatLoopVolume; }
    bool IsRandomSwapMusic() const { return mRandomSwapMusic; }
    MP_Emitter* AcquireEmitter(const std::string& theName) { return mEmitterPool.Acquire(theName); }
    void ReleaseEmitter(MP_Emitter* theEmitter) { mEmitterPool.Release(theEmitter); }
    bool IsPooledEmitter(MP_Emitter* theEmitter) const { return mEmitterPool.IsPooled(theEmitter); }
    CEmitterPool& GetEmitterPool() { return mEmitterPool; }
    int GetCurrentSongId() const { return mCurrentSongId; }
    int GetSongId(const std::string& thePath) const;

    // --- dialogs and the frame-rate watch ----------------------------------------
    // A game dialog's constructor, given its background image (and, for the
    // delete dialog, the player's name).
    using DialogMaker = std::function<Dialog*(Image* theBackground, const std::wstring& theName)>;
    void SetDialogMaker(int theDialogId, DialogMaker theMaker);
    void ShowUserManagerDialog();
    void ShowTrophyRoomDialog();
    void ShowLowFpsDialog();
    void ShowCreateUserDialog();
    void ShowDeleteUserDialog(const std::wstring& theName);
    void CheckLowFps();
    float GetLowFpsSeconds() const { return mLowFpsSeconds; }
    CMouseWidget* GetMouseWidget() const { return mMouseWidget; }
    // The window system shows the picture as the mouse cursor.
    bool IsPictureCursorShown(Image* theImage) const { return mPictureCursor && mPictureCursorImage == theImage; }

    // The ten image fonts.
    ImageFont* mSimpleFont = nullptr;
    ImageFont* mNoMoneyFont = nullptr;
    ImageFont* mHudFont = nullptr;
    ImageFont* mHudTaskFont = nullptr;
    ImageFont* mHoFont = nullptr;
    ImageFont* mDialogsFont = nullptr;
    ImageFont* mItemsDescHeaderFont = nullptr;
    ImageFont* mLettersFont = nullptr;
    ImageFont* mComixFont = nullptr;
    ImageFont* mTrophyRoomHeaderFont = nullptr;

    float mPlayTime = 0;
    float mAiCursorCounter = 0;
    float mMagnifierCursorCounter = 0;
    float mUseCursorCounter = 0;

private:
    // Switches to one of the swap level's songs by a draw of 0 to 9.
    void PlaySwapSong(int theDraw);
    // Opens a dialog with its background, sized by gScale and placed as the
    // opener says, registered under its id and focused.
    enum class Placement
    {
        Centred,
        CentredLower,
        TrophyRoom,
    };
    void OpenGameDialog(int theDialogId, const std::string& theBackground, Placement thePlacement,
                        const std::wstring& theName = std::wstring());
    void UpdateAnimatedCursor();
    // The load screen's path, or the level that VORN_LEVEL names.
    std::string FirstLevelPath();
    void LoadFonts();
    void DrawSampleScene();

    std::unique_ptr<CImageCache> mImageCache;
    Widget* mCurrentBoard = nullptr;
    std::unique_ptr<CGameTexts> mGameTexts;
    std::unique_ptr<CUserManager> mUserManager;
    Image* mFallbackImage = nullptr;
    CEmitterPool mEmitterPool;
    std::map<std::string, int> mSongMap;
    int32_t mCurrentSongId = -1;
    // The effects PlaySound started in update step mSoundsStartedStep.
    std::vector<int> mSoundsStarted;
    int mSoundsStartedStep = -1;
    SoundInstance* mScatLoopSound = nullptr;
    float mScatLoopVolume = 0;
    bool mScatLoopOn = false;
    CMouseWidget* mMouseWidget = nullptr;
    bool mRandomSwapMusic = false;
    float mLowFpsSeconds = 0;

    BoardMaker mBoardMakers[kNumBoardKinds];
    std::map<int, DialogMaker> mDialogMakers;
    std::unique_ptr<CSampleScene> mSampleScene;
};

} // namespace Vorn
