#pragma once
// A whole run of the game recorded and replayed in the built program folder:
// the per-user folders go to a scratch folder, and the process's folder,
// scale, game settings, credits and the environment variables named are put
// back however the test ends. StartGameDemo begins one run of a demo.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "framework/app/AppTestSupport.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "platform/os/Files.h"
#include "support/ScratchFolder.h"

namespace VornTest
{

class GameRunScope
{
public:
    GameRunScope(const ScratchFolder& theFolder, std::vector<std::string> theVariables)
        : mVariables(std::move(theVariables))
    {
        mContent = std::string(VORN_BINARY_DIR) + "/content";
        setenv("XDG_CONFIG_HOME", theFolder.Path("config").c_str(), 1);
        setenv("XDG_DATA_HOME", theFolder.Path("data").c_str(), 1);
        unsetenv("VORN_SCENE");
        mEntered = Vorn::Platform::FolderExists(mContent + "/fonts") && Vorn::Platform::SetCurrentFolder(mContent);
    }
    ~GameRunScope()
    {
        for (const std::string& aVariable : mVariables)
            unsetenv(aVariable.c_str());
        Vorn::Platform::SetCurrentFolder(mFolder);
        Vorn::gScale = mScale;
        Vorn::ResetGameSettings();
        Vorn::gCredits.clear();
    }
    // The program folder is built (with its fonts) and is now the process's.
    bool Entered() const { return mEntered; }

private:
    std::vector<std::string> mVariables;
    std::string mContent;
    std::string mFolder = Vorn::Platform::GetCurrentFolder();
    float mScale = Vorn::gScale;
    bool mEntered = false;
};

// The game application of a recorded run: its own product name (so its
// settings and players stay apart from every other run's), windowed at one of
// the game's own sizes, on a loop clock the test moves, with a watch that
// stops a replay that makes no progress.
class GameDemoApp : public Vorn::CGameApp
{
public:
    GameDemoApp(const std::string& theName, int theWidth, int theHeight)
    {
        SetLoopClock(&mClockSource);
        mProdName = theName;
        mRegKey = theName;
        mIsWindowed = true;
        mWidth = theWidth;
        mHeight = theHeight;
    }

    // A replay that stops advancing ends the run, and mStalled tells.
    bool TimingStep(bool allowSleep) override
    {
        bool aResult = CGameApp::TimingStep(allowSleep);
        if (mStallWatch.Stalled(LoadingThreadRunning()) && !mShutdown)
        {
            mStalled = true;
            Shutdown();
        }
        return aResult;
    }

    Vorn::ManualMainLoopClock mClockSource;
    DemoStallWatch mStallWatch;
    bool mStalled = false;
};

// Fresh settings and credits, then the demo set up for recording or replay;
// false (with theError) when the application did not start.
inline bool StartGameDemo(Vorn::CGameApp& theApp, const std::string& theDemo, bool record, std::string& theError)
{
    Vorn::ResetGameSettings();
    Vorn::gCredits.clear();
    return StartDemoRun(theApp, theDemo, record, theError) && theApp.mInitialized;
}

} // namespace VornTest
