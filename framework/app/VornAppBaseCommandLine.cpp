// The command line (demo recording and playback, the demo file, screensaver
// mode, a crash on demand, the working folder), numbered demo files, the
// screensaver filter of the window procedure, and the developer keys that a
// demo playback offers.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdlib>

#include "framework/app/TweakableConstants.h"
#include "framework/app/VornAppBase.h"
#include "framework/core/Common.h"
#include "framework/core/Timer.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/sound/SoundManager.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/os/CommandLine.h"
#include "platform/os/Files.h"
#include "platform/window/MessageBox.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"

namespace Vorn
{

void VornAppBase::ReadCommandLine() { ParseCommandLine(Platform::GetProcessCommandLine()); }

// Skips the program name and hands the rest to SplitCommandLine; for `"C:\my app\x.exe" -play` the
// search for the first blank starts at the closing quote, so the blank inside the quoted name is
// passed over and only `-play` is split.
void VornAppBase::ParseCommandLine(const std::string& theCommandLine)
{
    mCmdLineParsed = true;
    size_t aNameEnd = 0;
    // An unquoted name ends at the first blank, so the search starts at 0.
    if (!theCommandLine.empty() && theCommandLine[0] == '"')
    {
        aNameEnd = theCommandLine.find('"', 1);
        // With an unmatched opening quote no option is read at all, although mCmdLineParsed is
        // already set.
        if (aNameEnd == std::string::npos)
            return;
    }
    // With no blank after the name there are no options.
    size_t aBlank = theCommandLine.find(' ', aNameEnd);
    if (aBlank != std::string::npos)
        SplitCommandLine(theCommandLine.substr(aBlank + 1));
}

void VornAppBase::SplitCommandLine(const std::string& theText)
{
    std::string aName;
    std::string aValue;
    bool inQuote = false;
    bool inValue = false;
    // Ends one name/value pair; a pair with an empty name (from repeated blanks or a value with no
    // name) is dropped, and the state is reset for the next pair.
    auto anEndPair = [&]() {
        if (!aName.empty())
            HandleCommandLineOption(aName, aValue);
        aName.clear();
        aValue.clear();
        inValue = false;
    };
    for (char c : theText)
    {
        // Quotes toggle, and a closing quote ends the pair, so `-demofile="my demo.dmo"` gives the
        // name `-demofile` and the value `my demo.dmo` with its blank kept.
        if (c == '"')
        {
            inQuote = !inQuote;
            if (!inQuote)
                anEndPair();
        }
        else if (c == ' ' && !inQuote)
            anEndPair();
        else if (c == '=')
            inValue = true;
        else if (inValue)
            aValue += c;
        else
            aName += c;
    }
    // The last pair has no blank after it, so it is ended here.
    anEndPair();
}

// The number of a numbered demo file: the base name, decimal digits and
// ".dmo", nothing else; -1 for any other name.
static int DemoNumber(const std::string& theName, const std::string& theBase)
{
    // The name must be longer than the base plus ".dmo", so at least one character lies between
    // them; base and extension are compared case-folded, so with base "demo", "DEMO12.dmo" gives
    // 12.
    if (theName.size() <= theBase.size() + 4 || Platform::FoldCase(theName.substr(0, theBase.size())) !=
                                                     Platform::FoldCase(theBase))
        return -1;
    std::string aDigits = theName.substr(theBase.size(), theName.size() - theBase.size() - 4);
    // At most nine digits, so std::atoi never leaves the range of int.
    if (Platform::FoldCase(theName.substr(theName.size() - 4)) != ".dmo" || aDigits.empty() || aDigits.size() > 9)
        return -1;
    for (char c : aDigits)
        if (c < '0' || c > '9')
            return -1;
    return std::atoi(aDigits.c_str());
}

// Whether the file begins with the demo magic.
static bool IsDemoFile(const std::string& thePath)
{
    FILE* aFile = Platform::OpenFile(thePath, "rb");
    if (aFile == nullptr)
        return false;
    uint8_t aBytes[4] = {};
    size_t aRead = std::fread(aBytes, 1, 4, aFile);
    std::fclose(aFile);
    // The four bytes are read as a little-endian number; on a short read the check of aRead
    // refuses the file.
    uint32_t aMagic = uint32_t(aBytes[0]) | uint32_t(aBytes[1]) << 8 | uint32_t(aBytes[2]) << 16 |
                      uint32_t(aBytes[3]) << 24;
    return aRead == 4 && aMagic == kDemoMagic;
}

// Returns the highest number among the numbered demo files, or 0 when there are none; for example,
// with files 3 to 7 and theKeep 5, file 3 is deleted and 7 is returned, so the next recording (8)
// leaves five.
int FindDemoNumbers(const std::wstring& theFolder, const std::wstring& theBase, int theKeep, bool theDeleteOldest)
{
    std::string aFolder = WStringToString(theFolder);
    std::string aBase = WStringToString(theBase);
    std::vector<int> aNumbers;
    Platform::FindData aData;
    // The wildcard matches more names than DemoNumber accepts; the loop narrows them.
    Platform::FindHandle aFind = Platform::FindFirstFile(aFolder + aBase + "*.dmo", &aData);
    if (aFind == Platform::kInvalidFindHandle)
        return 0;
    do
    {
        int aNumber = DemoNumber(aData.mFileName, aBase);
        if (aNumber >= 0 && (aData.mFileAttributes & Platform::kFileAttributeDirectory) == 0)
            aNumbers.push_back(aNumber);
    } while (Platform::FindNextFile(aFind, &aData));
    Platform::FindClose(aFind);
    if (aNumbers.empty())
        return 0;
    std::sort(aNumbers.begin(), aNumbers.end());
    // At most one file, the lowest numbered, is deleted per call, however far the count exceeds
    // theKeep.
    if (theDeleteOldest && int(aNumbers.size()) >= theKeep)
    {
        std::string anOldest = aFolder + aBase + std::to_string(aNumbers.front()) + ".dmo";
        // Only a file that holds a demo is ever deleted.
        if (IsDemoFile(anOldest))
            Platform::DeleteFile(anOldest);
    }
    return aNumbers.back();
}

// A demo file name from the command line lies in the per-user data folder
// unless it is absolute.
static std::wstring PlaceDemoFile(const std::wstring& theName)
{
    return IsAbsoluteDemoPath(theName) ? theName : GetAppDataFolder() + theName;
}

void VornAppBase::HandleCommandLineOption(const std::string& theName, const std::string& theValue)
{
    // Options run in their order, so among -play, -record, -recnum and -playnum the last one
    // decides the mode.
    if (theName == "-play")
    {
        mPlayingDemo = true;
        mRecordingDemo = false;
    }
    else if (theName == "-recnum")
    {
        // The value is how many numbered demos to keep; a missing, zero or unreadable value means
        // 5.
        int aKeep = std::atoi(theValue.c_str());
        if (aKeep <= 0)
            aKeep = 5;
        int aHighest = FindDemoNumbers(GetAppDataFolder(), mDemoPrefix, aKeep, true);
        mDemoFileName = PlaceDemoFile(mDemoPrefix + std::to_wstring(aHighest + 1) + L".dmo");
        mRecordingDemo = true;
        mPlayingDemo = false;
    }
    else if (theName == "-playnum")
    {
        // The value counts back from the newest: 1 or less plays the highest number. With highest
        // 7 and -playnum=3, aBack is 2 and demo number 5 is chosen; deletion is off, so theKeep is
        // unused here.
        int aBack = std::max(std::atoi(theValue.c_str()) - 1, 0);
        int aHighest = FindDemoNumbers(GetAppDataFolder(), mDemoPrefix, aBack, false);
        mDemoFileName = PlaceDemoFile(mDemoPrefix + std::to_wstring(aHighest - aBack) + L".dmo");
        mPlayingDemo = true;
        mRecordingDemo = false;
    }
    else if (theName == "-record")
    {
        mRecordingDemo = true;
        mPlayingDemo = false;
    }
    else if (theName == "-demofile")
        mDemoFileName = PlaceDemoFile(StringToWString(theValue));
    else if (theName == "-crash")
        std::raise(SIGSEGV); // the crash handler reports it as a fault of the main thread
    else if (theName == "-screensaver")
        mIsScreenSaver = true;
    else if (theName == "-changedir")
        mChangeDirTo = theValue;
    else
    {
        // Any unknown option shows a popup and ends the process with exit code 0.
        ShowErrorPopup(GetString("INVALID_COMMANDLINE_PARAM", L"Invalid command line parameter: ") +
                       StringToWString(theName));
        ExitProcess(0);
    }
}

// ---------------------------------------------------------------------------
// Screensaver mode: the first real input ends the program.

bool VornAppBase::ScreenSaverFilter(const Message& theMessage, intptr_t& theResult)
{
    // Once the close has been posted, every message takes its normal course.
    if (mScreenSaverClosing)
        return false;
    // Input that closes the saver counts only when it reaches the main window.
    bool isMain = mMainWindow != nullptr && theMessage.mWindow == mMainWindow->GetHandle();
    bool aClose = false;
    switch (theMessage.mMessage)
    {
    case VM_CREATE:
        // A negative x marks that no resting position is known yet.
        mScreenSaverMouseX = -1;
        return false;
    case VM_MOUSEMOVE:
    {
        int aX = LowWordSigned(theMessage.mLParam);
        int aY = HighWordSigned(theMessage.mLParam);
        if (mScreenSaverMouseX < 0)
        {
            // The first position seen is where the mouse rests.
            mScreenSaverMouseX = aX;
            mScreenSaverMouseY = aY;
        }
        if (aX != mScreenSaverMouseX || aY != mScreenSaverMouseY)
        {
            mScreenSaverMoves++;
            mScreenSaverMouseX = aX;
            mScreenSaverMouseY = aY;
        }
        // Only the fourth change of position closes the saver; until then mouse moves are
        // swallowed with result 0. Resting at (100,100), the moves to (101,100), (102,100) and
        // (103,100) are swallowed and the move to (104,100) closes.
        if (mScreenSaverMoves < 4)
        {
            theResult = 0;
            return true;
        }
        aClose = true;
        break;
    }
    case VM_ACTIVATEAPP:
    case VM_ACTIVATE:
        // Losing activation closes the saver; gaining it does not.
        aClose = theMessage.mWParam == 0;
        break;
    case VM_CLOSE:
    case VM_KEYDOWN:
    case VM_SYSKEYDOWN:
    case VM_LBUTTONDOWN:
    case VM_RBUTTONDOWN:
    case VM_MBUTTONDOWN:
        aClose = true;
        break;
    default:
        break;
    }
    if (!aClose || !isMain)
        return false;
    // No password check exists here: the saver simply closes.
    mScreenSaverClosing = true;
    // The close is posted rather than done here, and mScreenSaverClosing makes the posted VM_CLOSE
    // pass straight through.
    PostMessage(theMessage.mWindow, VM_CLOSE);
    // The triggering message itself still gets its normal handling.
    return false;
}

// ---------------------------------------------------------------------------
// Developer keys (while a demo plays)

bool VornAppBase::HandleDebugKey(int theKey)
{
    // The watcher's own modifier keys: the widgets' key table holds the
    // replayed keys while a demo plays.
    bool aShift = mShiftDown || mWidgetManager->mKeyDown[VKEY_SHIFT];
    bool aCtrl = mCtrlDown || mWidgetManager->mKeyDown[VKEY_CONTROL];
    bool anAlt = mAltDown || mWidgetManager->mKeyDown[VKEY_MENU];
    (void)anAlt;

    // Ctrl+R is checked before the switch, so Ctrl+R never reaches any other key's handling.
    if (theKey == 'R' && aCtrl)
    {
        if (ReparseModValues())
            DebugPrint(L"Tweakable constants read again\r\n");
        else
            mWidgetManager->ClearKeyTable();
        return false;
    }
    // Only F8, F10 and F11 return true; every other key returns false.
    switch (theKey)
    {
    case VKEY_F2:
        if (!PerfIsProfiling())
        {
            ResetTimingBase();
            PerfStartProfiling();
        }
        else
        {
            PerfStopProfiling();
            ShowMessageBox(StringToWString(PerfGetResults()), L"Perf Results", 0);
            ResetTimingBase();
        }
        return false;
    case VKEY_F3:
        if (aShift)
        {
            mShowFPS = true;
            // Shift+F3 always turns the display on and switches its mode between 0 and 1.
            mShowFPSMode = (mShowFPSMode + 1) % 2;
        }
        else
            mShowFPS = !mShowFPS;
        mWidgetManager->MarkAllDirty();
        // Turning the display on clears mFPSTimerRunning.
        if (mShowFPS)
            mFPSTimerRunning = false;
        return false;
    case VKEY_F8:
        if (aShift)
        {
            Set3DAcceleration(!Is3DAccelerated(), true);
            ShowMessageBox(FormatWString(L"3D-Mode: %ls", Is3DAccelerated() ? L"ON" : L"OFF"), L"Mode Switch", 0);
        }
        else
            ShowVideoStats();
        return true;
    case VKEY_F10:
        // Ctrl+F10 switches between quarter and normal speed, and any other speed becomes 0.25;
        // Shift+F10 leaves step mode, plain F10 enters it.
        if (aCtrl)
            mSpeed = mSpeed == 0.25 ? 1.0 : 0.25;
        else if (aShift)
        {
            mStepMode = 0;
            ResetTimingBase();
        }
        else
            mStepMode = 1;
        return true;
    case VKEY_F11:
        if (aShift)
            DumpImages();
        else
            TakeScreenshot();
        return true;
    default:
        return false;
    }
}

void VornAppBase::ShowVideoStats()
{
    // The best rating the system meets is shown: Recommended before Supported.
    const wchar_t* aSystem = Is3DRecommended() ? L"Recommended" : Is3DSupported() ? L"Supported" : L"Unsupported";
    std::wstring aText =
        FormatWString(L"3D-Mode is %ls (3D is %ls on this system)\r\n\r\n", Is3DAccelerated() ? L"ON" : L"OFF", aSystem);
    aText += FormatWString(L"Num Images: %d\r\n", int(GetImageCount()));
    aText += FormatWString(L"Num Sounds: %d\r\n", mSoundManager != nullptr ? mSoundManager->CountLoadedSounds() : 0);
    uint32_t aVideoTotal = 0, aVideoFree = 0;
    // Without a DirectDraw interface both figures stay 0 and the line shows 0/0 KB.
    if (mDDInterface != nullptr)
        mDDInterface->GetAvailableVidMem(aVideoTotal, aVideoFree);
    aText += FormatWString(L"Video Memory: %ls/%ls KB\r\n", FormatWithCommas(int((aVideoTotal - aVideoFree) / 1024)).c_str(),
                           FormatWithCommas(int(aVideoTotal / 1024)).c_str());
    // The textures the 3-D display holds for the images, by format.
    const uint32_t kFormats[] = {Platform::kTextureA8R8G8B8, Platform::kTextureA4R4G4B4, Platform::kTextureR5G6B5,
                                 Platform::kTexturePalette8};
    int aCounts[4] = {};
    uint64_t aBytes[4] = {};
    uint64_t aTotal = 0;
    {
        // The image set is walked under the framework lock.
        std::lock_guard<std::recursive_mutex> aGuard(GetLock());
        for (MemoryImage* anImage : mMemoryImageSet)
        {
            const ImageTexture* aTexture = anImage->mD3DData;
            // Images without a 3-D texture are skipped.
            if (aTexture == nullptr)
                continue;
            // The total counts textures of every format, so the four per-format sums can add up to
            // less than it.
            aTotal += aTexture->mTexMemSize;
            for (int i = 0; i < 4; i++)
                if (aTexture->mFormat == kFormats[i])
                {
                    aCounts[i]++;
                    aBytes[i] += aTexture->mTexMemSize;
                }
        }
    }
    // Kilobytes are capped at INT32_MAX to fit the int that FormatWithCommas takes.
    auto aKilobytes = [](uint64_t theBytes) { return FormatWithCommas(int(std::min<uint64_t>(theBytes / 1024, INT32_MAX))); };
    aText += FormatWString(L"Texture Memory: %ls KB\r\n", aKilobytes(aTotal).c_str());
    for (int i = 0; i < 4; i++)
        aText += FormatWString(L"%ls: %d - %ls KB\r\n", TextureFormatName(kFormats[i]).c_str(), aCounts[i],
                               aKilobytes(aBytes[i]).c_str());
    ShowMessageBox(aText, L"Video Stats", 0);
}

} // namespace Vorn
