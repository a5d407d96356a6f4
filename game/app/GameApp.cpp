// The game application: construction, start-up, the update step, the
// loading thread's work, drawing while no board is shown, and shut-down.
#include "game/app/GameApp.h"

#include <cstdlib>
#include <clocale>

#include "framework/core/Common.h"
#include "framework/core/PakInterface.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/raster/Rasterizer.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/app/GameTexts.h"
#include "game/app/ImageCache.h"
#include "game/app/MouseWidget.h"
#include "game/app/PlayerProfile.h"
#include "game/app/SampleScene.h"
#include "game/app/ScreenFader.h"
#include "game/app/UserManager.h"
#include "game/app/XmlNode.h"
#include "platform/os/Files.h"
#include "platform/window/Window.h"

namespace Vorn
{

namespace
{

// Folder searches below the program folder stop this deep, so a link loop
// cannot recurse without end.
constexpr int kMaxPreloadDepth = 16;

// An empty name gives false. The test also catches the "." and ".." folder entries.
bool IsHiddenName(const char* theName) { return theName[0] == '.'; }

} // namespace

// Steps down through the fixed sizes while the desktop is smaller than the current size, each
// check using the size the previous step set. With a 700×500 desktop and a larger start, the first
// step gives 800×600, the second 640×480, and the third keeps 640×480 because it now fits. A
// desktop smaller than 320×240 still ends at 320×240.
void ChooseWindowSize(int theDesktopWidth, int theDesktopHeight, int& theWidth, int& theHeight)
{
    const int kSteps[][2] = {{800, 600}, {640, 480}, {320, 240}};
    for (const auto& aStep : kSteps)
        if (theDesktopWidth < theWidth || theDesktopHeight < theHeight)
        {
            theWidth = aStep[0];
            theHeight = aStep[1];
        }
}

CGameApp::CGameApp()
{
    // The global points at the app from construction on, so code run during start-up can reach it.
    gAppBase = this;
    mCustomCursorsEnabled = true;
    mProdName = "ZELK";
    mRegKey = "ZELK";
    mCompanyName = "Quintbarrows";
    mProductVersion = "1.0";
    mTitle = StringToWString(mProdName + " - " + mProductVersion);
    mWidth = static_cast<int>(gDesignSize[0] * gScale);
    mHeight = static_cast<int>(gDesignSize[1] * gScale);
    mWaitForVSync = true;
    mVSyncPacing = true;
    mColorDepth = 32;
    mTest3D = true;
    mAutoSelect3D = true;
    mIsWindowed = false;
    mGameTexts = std::make_unique<CGameTexts>();
    // The rasterizer table and the C locale are set before any file is read.
    InitRasterizerTable();
    // Numbers in the data files are read and written in the C locale.
    std::setlocale(LC_ALL, "C");

    // The cache loads images through this app and XML through the archive. The lambda holds this,
    // so the cache must not outlive the app.
    mImageCache = std::make_unique<CImageCache>(
        [this](const std::string& theKey) -> Image* { return LoadImage(theKey, true); },
        [](const std::string& thePath) { return LoadXmlFileFromPak(thePath); });
}

CGameApp::~CGameApp()
{
    // Nothing the loading thread may still use is freed under it, and boards
    // handed to deferred deletion go now, while what they use still exists.
    WaitForLoadingThread();
    ProcessDeferredDeletes();

    // A link left for the player at the end: only an http or https address
    // from its "URL=" line is opened, never the file itself.
    if (PakFileHandle* aFile = PakOpenFile("end_survey.url"))
    {
        // Only the first 4096 bytes are read. The resize trims the buffer to the count that
        // PakRead returned.
        std::string aText(4096, '\0');
        aText.resize(PakRead(aText.data(), 1, aText.size(), aFile));
        PakCloseFile(aFile);
        size_t aStart = 0;
        while (aStart < aText.size())
        {
            size_t anEnd = aText.find('\n', aStart);
            // When no newline is left, the npos length takes the rest of the text. A line counts
            // only when "URL=" stands at its start (letter case ignored), and only the first such
            // line is used.
            std::string aLine = TrimString(aText.substr(aStart, anEnd == std::string::npos ? anEnd : anEnd - aStart));
            if (FindNoCase(aLine, "URL=") == 0)
            {
                OpenUrl(TrimString(aLine.substr(4)), false);
                break;
            }
            aStart = anEnd == std::string::npos ? aText.size() : anEnd + 1;
        }
    }

    // The board and the cursor widget go before the images they draw.
    if (mCurrentBoard != nullptr)
    {
        mWidgetManager->RemoveWidget(mCurrentBoard);
        delete mCurrentBoard;
        mCurrentBoard = nullptr;
    }
    if (mMouseWidget != nullptr)
    {
        mWidgetManager->RemoveWidget(mMouseWidget);
        delete mMouseWidget;
        mMouseWidget = nullptr;
    }
    // The cursor pointers are only cleared, not deleted; the images they point to are released
    // through the cache.
    for (Image*& aCursorImage : mCursorImages)
        aCursorImage = nullptr;
    if (mDeletePersonPoints)
        mDeletePersonPoints();
    if (mDeleteStoreItemBoards)
        mDeleteStoreItemBoards();
    gStoreItemBoards.clear();
    mImageCache->Clear();
    DestroyScreenFader();

    // The fonts are deleted after the board and the cursor widget that draw with them.
    for (ImageFont** aFont : {&mSimpleFont, &mNoMoneyFont, &mHudFont, &mHudTaskFont, &mHoFont, &mDialogsFont,
                              &mItemsDescHeaderFont, &mLettersFont, &mComixFont, &mTrophyRoomHeaderFont})
    {
        delete *aFont;
        *aFont = nullptr;
    }
    mEmitterPool.Clear();
    if (mSceneShutdown)
        mSceneShutdown();
    if (mScatLoopSound != nullptr)
    {
        mScatLoopSound->Release();
        mScatLoopSound = nullptr;
    }
    mGameTexts.reset();
    mUserManager.reset(); // saves the profile file once more
    mSampleScene.reset();
    // The global is cleared only if it still points here, so a newer app that replaced it is left
    // alone.
    if (gAppBase == this)
        gAppBase = nullptr;
}

void CGameApp::Init()
{
    int aDesktopWidth = 0, aDesktopHeight = 0, aBits = 0, aRate = 0;
    GetDesktopMode(aDesktopWidth, aDesktopHeight, aBits, aRate);
    if (aDesktopWidth > 0 && aDesktopHeight > 0)
        ChooseWindowSize(aDesktopWidth, aDesktopHeight, mWidth, mHeight);
    // The scale follows the chosen width: a width half the design width gives 0.5. It is set
    // before the base Init and before the fonts are scaled.
    gScale = static_cast<float>(mWidth) / gDesignSize[0];
    gStartFolder = StringToWString(Platform::GetCurrentFolder());

    VornAppBase::Init();
    // The base Init can call for shutdown, which skips all game loading.
    if (mShutdown)
        return;

    mGameTexts->Load("data/gametexts.txt");
    LoadGameSettings();
    mUserManager = std::make_unique<CUserManager>();
    mUserManager->mPlayerChanged = [this] {
        if (mPlayerChangedHook)
            mPlayerChangedHook();
    };
    // Text id -1 becomes the title, replacing the one built in the constructor.
    mTitle = GetText(-1);
    if (mMainWindow != nullptr)
        mMainWindow->SetTitle(mTitle);

    LoadFonts();
    PrepareScatLoop();
    mFallbackImage = GetImage("images/no_image", true);
    mImageCache->SetFallback(mFallbackImage);
    // At scale 1 the fonts stay as loaded. Every font must exist by now, because LoadFonts has
    // made all ten.
    if (gScale != 1.0f)
        for (ImageFont* aFont : {mSimpleFont, mNoMoneyFont, mHudFont, mHudTaskFont, mHoFont, mDialogsFont,
                                 mItemsDescHeaderFont, mLettersFont, mComixFont, mTrophyRoomHeaderFont})
            aFont->SetScale(gScale);

    // The cursor numbers are these indices: 2 (ai_turn), 3 (magnifier) and 4 (use) match the
    // animations in UpdateAnimatedCursor.
    const char* kCursors[] = {"images/cursors/pointer",
                              "images/cursors/net",
                              "images/cursors/ai_turn",
                              "images/cursors/magnifier/magnifier_0000",
                              "images/cursors/use/use_0000",
                              "images/cursors/use_pointer"};
    for (int i = 0; i < 6; i++)
        SetCursorImage(i, GetImage(kCursors[i], true));
    SetCursor(0);

    // The particle manager loads "particles/particles_pak.ptc" from the
    // program folder; the emitter pool takes it as its source.
    Platform::SetCurrentFolder(WStringToString(gStartFolder));
    if (mParticleStartup)
        mParticleStartup();

    LoadStoreFishNames();
    // The store's item scenes, after the settings (their groups), the fish
    // names (their movers) and the particles (their emitters).
    if (mStoreItemsLoader)
        mStoreItemsLoader();
    // This must follow the image cache set-up, because it registers the 36 frames that cursor 2
    // animates.
    MakeAiCursorFrames();

    mSampleScene = std::make_unique<CSampleScene>(mWidth, mHeight);
    mSampleScene->SetFonts(mTrophyRoomHeaderFont, mSimpleFont);
    LoadLevel(FirstLevelPath());
    // Until the load screen exists, the sample scene shows with its music.
    if (mCurrentBoard == nullptr)
        PlaySceneMusic("load_screen");
}

std::string CGameApp::FirstLevelPath()
{
    // Developer switch: VORN_LEVEL names a level file that opens in place of
    // the load screen, played by the current player or, with none, by
    // "Tester" (made when missing).
    const char* aLevel = getenv("VORN_LEVEL");
    // Unset or empty, the switch is off and the load screen opens.
    if (aLevel == nullptr || *aLevel == '\0')
        return "data/levels/load_screen/loadScreen.xml";
    // This only runs when a user manager exists and no player is current, so the switch never
    // changes an existing player.
    if (mUserManager != nullptr && mUserManager->GetCurrentProfile() == nullptr)
    {
        if (mUserManager->HasProfileNamed(L"Tester"))
            mUserManager->SelectProfile(L"Tester");
        else
            mUserManager->CreateProfile(L"Tester", false);
    }
    return aLevel;
}

void CGameApp::Start() { VornAppBase::Start(); }

void CGameApp::LoadFonts()
{
    struct FontFile
    {
        ImageFont** mFont;
        const char* mPath;
    } kFonts[] = {{&mSimpleFont, "fonts/simpleFont.txt"},
                  {&mNoMoneyFont, "fonts/noMoneyFont.txt"},
                  {&mHudFont, "fonts/hudFont.txt"},
                  {&mHoFont, "fonts/hoFont.txt"},
                  {&mDialogsFont, "fonts/dialogsfont.txt"},
                  {&mLettersFont, "fonts/lettersfont.txt"},
                  {&mHudTaskFont, "fonts/hudTaskFont.txt"},
                  {&mItemsDescHeaderFont, "fonts/itemsDescHeaderFont.txt"},
                  {&mTrophyRoomHeaderFont, "fonts/trophyRoomHeaderFont.txt"},
                  {&mComixFont, "fonts/comixFont.txt"}};
    // Every font is made unconditionally; the fonts are deleted in the destructor.
    for (const FontFile& aFont : kFonts)
        *aFont.mFont = new ImageFont(this, aFont.mPath);
}

// With custom cursors off, every request shows cursor 0.
void CGameApp::SetCursor(int theCursorNum) { VornAppBase::SetCursor(mCustomCursorsEnabled ? theCursorNum : 0); }

void CGameApp::UpdateFrame()
{
    mPlayTime += gFrameTime;
    VornAppBase::UpdateFrame();
    UpdateAnimatedCursor();
    UpdateScatLoop();
    if (mRandomSwapMusic && mMusicInterface != nullptr && !mMusicInterface->IsPlaying(mCurrentSongId))
        PlayNextSwapSong();
    // The frame rate is the machine's, which a demo does not carry: the
    // watch rests while a demo records or plays, so a replay opens the low
    // frame-rate dialog exactly when its recording did (never).
    bool aWatching = mCustomCursorsEnabled && !DemoRecording() && !DemoReplaying();
    // Only unbroken time below the limit counts, because any frame at or above it, or while not
    // watching, resets the sum to 0.
    if (aWatching && mFPS < gGameSettings.mLowFpsLimit)
        mLowFpsSeconds += gFrameTime;
    else
        mLowFpsSeconds = 0;
    // The sample scene and its step hook run only while no board is shown.
    if (mCurrentBoard == nullptr && mSampleScene)
    {
        mSampleScene->Update(this);
        if (mSampleSceneStep)
            mSampleSceneStep();
    }
}

void CGameApp::UpdateAnimatedCursor()
{
    struct Animation
    {
        int mCursor;
        float* mCounter;
        float mRate;
        float mFrames;
        const char* mFormat;
    } kAnimations[] = {{2, &mAiCursorCounter, 25, 36, "image_ai_cursor_%i"},
                       {3, &mMagnifierCursorCounter, 12, 12, "images/cursors/magnifier/magnifier_%.4i"},
                       {4, &mUseCursorCounter, 12, 16, "images/cursors/use/use_%.4i"}};
    for (const Animation& anAnimation : kAnimations)
    {
        // The counters of cursors not on show go back to 0, so each animation restarts from its
        // first frame when it reappears.
        if (mCursorNum != anAnimation.mCursor)
        {
            *anAnimation.mCounter = 0;
            continue;
        }
        *anAnimation.mCounter += anAnimation.mRate * gFrameTime;
        if (*anAnimation.mCounter >= anAnimation.mFrames)
            *anAnimation.mCounter = 0;
        Image* anImage = GetImage(FormatString(anAnimation.mFormat, static_cast<int>(*anAnimation.mCounter)), true);
        // The cursor is reset only when the frame's image has changed, not on every update.
        if (mCursorImages[anAnimation.mCursor] != anImage)
            SetCursorImage(anAnimation.mCursor, anImage);
    }
}

bool CGameApp::DrawScreen()
{
    if (mCurrentBoard == nullptr && mSampleScene && mDDInterface != nullptr && mWidgetManager != nullptr)
    {
        // The sample scene lies under the widget tree: every widget is drawn
        // again over the fresh picture.
        DDImage* aScreen = mDDInterface->GetScreenImage();
        if (aScreen != nullptr && aScreen->mWidth > 0 && aScreen->mHeight > 0)
        {
            Graphics g(aScreen);
            CPlayerProfile* aProfile = GetCurrentProfile();
            // The loading thread fills the image cache at its own pace: the
            // count shows once it has handed over, so every frame follows
            // from the update steps alone (a replay draws the same).
            std::wstring aCached = mHandOverDone ? std::to_wstring(GetCachedImageCount()) : L"loading";
            std::wstring aStatus =
                FormatWString(L"%d texts, %d levels, %d players, %ls cached images. Update %d",
                              static_cast<int>(mGameTexts->GetCount()), static_cast<int>(gLevels.size()),
                              mUserManager ? mUserManager->GetProfileCount() : 0, aCached.c_str(), mUpdateCount);
            std::wstring aLine =
                aProfile != nullptr
                    ? FillText(GetText(46), {aProfile->mName}) + L" " +
                          FillText(GetText(990), {std::to_wstring(aProfile->mMoney)})
                    : GetText(991);
            mSampleScene->Draw(this, g, mTitle, aLine, aStatus);
            if (mSampleSceneDecor)
                mSampleSceneDecor(g);
            // Marking every widget dirty makes them all draw again over the scene that has just
            // been painted.
            mWidgetManager->MarkAllDirty();
        }
    }
    return VornAppBase::DrawScreen();
}

// ---------------------------------------------------------------------------
// Images, texts, settings and players

Image* CGameApp::GetImage(const std::string& thePath, bool theFallback)
{
    return mImageCache->GetImage(thePath, theFallback);
}

void CGameApp::RegisterImage(Image* theImage, const std::string& thePath)
{
    mImageCache->RegisterImage(theImage, thePath);
}

int CGameApp::GetCachedImageCount() const { return mImageCache->GetCount(); }

std::wstring CGameApp::GetText(int theId) const { return mGameTexts->Get(theId); }

void CGameApp::LoadGameSettings() { LoadGameSettingsFile("data/gamesettings.xml", *mGameTexts); }

CPlayerProfile* CGameApp::GetCurrentProfile() const
{
    return mUserManager ? mUserManager->GetCurrentProfile() : nullptr;
}

void CGameApp::LoadStoreFishNames()
{
    FindData aData;
    // Each match puts its name, passed through GetFileName, into a set, so repeats collapse. With
    // no match, the search returns before any close.
    FindHandle aSearch = PakFindFirstFile("data/store_fishes/*.xml", &aData);
    if (aSearch == kInvalidFindHandle)
        return;
    do
    {
        std::string aName = aData.mFileName;
        if (aName.find(".xml") != std::string::npos)
            gStoreFishNames.insert(GetFileName(aName, true));
    } while (PakFindNextFile(aSearch, &aData));
    PakFindCloseFile(aSearch);
}

void CGameApp::MakeAiCursorFrames()
{
    Image* aSheet = GetImage("images/cursors/ai_turn.png", true);
    if (aSheet == nullptr)
        return;
    // The sheet is a 6×6 grid; integer division drops leftover pixels. The cell in column 2, row 1
    // becomes image_ai_cursor_8, since 2 + 6 × 1 = 8.
    int aCellWidth = aSheet->mWidth / 6;
    int aCellHeight = aSheet->mHeight / 6;
    for (int j = 0; j < 6; j++)
        for (int i = 0; i < 6; i++)
            RegisterImage(CopyImageRect(Rect(i * aCellWidth, j * aCellHeight, aCellWidth, aCellHeight), aSheet),
                          FormatString("image_ai_cursor_%i", i + 6 * j));
}

// ---------------------------------------------------------------------------
// The loading thread

void CGameApp::LoadingThreadProc()
{
    LoadCredits();
    // The credits are always read; images and animations are preloaded only when the settings ask
    // for all resources.
    if (!gGameSettings.mLoadAllResources)
        return;
    PreloadImageDir("images");
    PreloadAnimations("data/animations");
    PreloadPakImages();
}

void CGameApp::LoadingThreadCompleted()
{
    // After a shutdown request the finishing hook is skipped, so nothing new starts during
    // teardown.
    if (mShutdownRequested)
        return;
    if (mLoadingFinishedHook)
        mLoadingFinishedHook();
}

void CGameApp::LoadCredits()
{
    Utf16TextFile aFile;
    if (!aFile.Open(std::string("data/credits.txt")))
        return;
    std::wstring aLine;
    for (int aUnit = aFile.GetUnit(); aUnit >= 0; aUnit = aFile.GetUnit())
    {
        // Units are split at '\n' only, so a '\r' stays in its line. The last line is always
        // pushed: an empty file gives one empty line, and a trailing newline gives an empty last
        // entry.
        if (aUnit == L'\n')
        {
            gCredits.push_back(aLine);
            aLine.clear();
        }
        else
            aLine += static_cast<wchar_t>(aUnit);
    }
    gCredits.push_back(aLine);
}

namespace
{

// Calls theVisit(folder + "/" + name) for every file below the folder that is
// not hidden; theStop ends the walk.
void WalkFolder(const std::string& theFolder, int theDepth, const std::function<bool()>& theStop,
                const std::function<void(const std::string&, const std::string&)>& theVisit)
{
    // The depth bound stops runaway recursion; the root is depth 0.
    if (theDepth > kMaxPreloadDepth)
        return;
    Platform::FindData aData;
    Platform::FindHandle aSearch = Platform::FindFirstFile(theFolder + "/*.*", &aData);
    if (aSearch == Platform::kInvalidFindHandle)
        return;
    do
    {
        // The stop test runs before each entry, so a shutdown ends the walk within one file.
        if (theStop && theStop())
            break;
        // Skipping names that start with '.' also skips "." and "..", which would otherwise make
        // the walk recurse into itself.
        if (IsHiddenName(aData.mFileName))
            continue;
        std::string aPath = theFolder + "/" + aData.mFileName;
        if (aData.mFileAttributes & Platform::kFileAttributeDirectory)
            WalkFolder(aPath, theDepth + 1, theStop, theVisit);
        else
            theVisit(aPath, aData.mFileName);
    } while (Platform::FindNextFile(aSearch, &aData));
    Platform::FindClose(aSearch);
}

} // namespace

void CGameApp::PreloadImageDir(const std::string& theFolder)
{
    WalkFolder(
        theFolder, 0, [this] { return mShutdown.load() || mShutdownRequested.load(); },
        [this](const std::string& thePath, const std::string& theName) {
            // The image key is built from the folder and the file name, both run through the
            // helpers with true. Only names containing ".jpg" or ".png" are loaded.
            if (theName.find(".jpg") != std::string::npos || theName.find(".png") != std::string::npos)
                GetImage(GetFileFolder(thePath, true) + GetFileName(theName, true), true);
        });
}

void CGameApp::PreloadAnimations(const std::string& theFolder)
{
    if (!mAnimationLoader)
        return;
    // This walk has no stop test, so it always visits the whole folder.
    WalkFolder(theFolder, 0, nullptr, [this](const std::string& thePath, const std::string& theName) {
        if (theName.find(".anm") != std::string::npos)
            mAnimationLoader(thePath);
    });
}

void CGameApp::PreloadPakImages()
{
    if (gPakInterface == nullptr)
        return;
    for (const auto& [aKey, aRecord] : gPakInterface->GetRecords())
    {
        if (mShutdown || mShutdownRequested)
            break;
        const std::string& aName = aRecord.mFileName;
        // The match is case-sensitive, so only the two spellings listed are found. The break loads
        // each record once even if its name holds two extensions.
        for (const char* anExtension : {".PNG", ".JPG", ".png", ".jpg"})
            if (aName.find(anExtension) != std::string::npos)
            {
                GetImage(aName, true);
                break;
            }
    }
}

} // namespace Vorn
