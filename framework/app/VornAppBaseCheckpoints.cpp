// Checkpoints of a replay in a real window: at each listed update step the
// whole frame of that step is drawn and shown, written as the program's own
// picture of it, and the replay waits until the watcher (a test that grabs
// the window from the window system) says it is done. Between checkpoints the
// replay runs at full speed.
#include <cstdio>
#include <cstdlib>

#include "framework/app/VornAppBase.h"
#include "framework/core/Common.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/os/Clock.h"
#include "platform/os/Files.h"

namespace Vorn
{

void VornAppBase::LoadDemoCheckpoints()
{
    const char* aList = std::getenv("VORN_DEMO_CHECKPOINTS");
    const char* aFolder = std::getenv("VORN_CHECKPOINT_DIR");
    if (aList == nullptr || *aList == '\0' || !mPlayingDemo)
        return;
    if (aFolder == nullptr || *aFolder == '\0')
    {
        std::fprintf(stderr, "VORN_DEMO_CHECKPOINTS is set without VORN_CHECKPOINT_DIR: no checkpoints\n");
        return;
    }
    std::string anError;
    if (!ReadDemoCheckpoints(aList, mDemoCheckpoints, anError))
    {
        std::fprintf(stderr, "Demo checkpoints not used: %s\n", anError.c_str());
        mDemoCheckpoints.clear();
        return;
    }
    // A step the replay never reaches would leave the watcher waiting.
    while (!mDemoCheckpoints.empty() && mDemoCheckpoints.back().mUpdate > mDemoLength)
    {
        std::fprintf(stderr, "Checkpoint %s at update %d lies beyond the demo's end (update %d)\n",
                     mDemoCheckpoints.back().mName.c_str(), mDemoCheckpoints.back().mUpdate, mDemoLength);
        mDemoCheckpoints.pop_back();
    }
    mDemoCheckpointFolder = aFolder;
    Platform::CreateFolders(mDemoCheckpointFolder);
    mDemoCheckpointIndex = 0;
    mFastForwarding = true;
}

void VornAppBase::DemoCheckpointAfterUpdate()
{
    if (mDemoCheckpointIndex >= mDemoCheckpoints.size() ||
        mDemoCheckpoints[mDemoCheckpointIndex].mUpdate != mUpdateCount)
        return;
    const DemoCheckpoint& aCheckpoint = mDemoCheckpoints[mDemoCheckpointIndex++];

    if (mWidgetManager != nullptr)
        mWidgetManager->MarkAllDirty();
    mDrawing = true;
    DrawScreen();
    mDrawing = false;
    PresentFrame(nullptr);

    std::string aFrame = DemoCheckpointFile(mDemoCheckpointFolder, aCheckpoint.mName, ".frame.png");
    std::string aReady = DemoCheckpointFile(mDemoCheckpointFolder, aCheckpoint.mName, ".ready");
    std::string aGrabbed = DemoCheckpointFile(mDemoCheckpointFolder, aCheckpoint.mName, ".grabbed");
    if (!WriteScreenPicture(aFrame))
        std::fprintf(stderr, "Checkpoint %s: the frame could not be written to %s\n", aCheckpoint.mName.c_str(),
                     aFrame.c_str());
    std::string aStep = std::to_string(mUpdateCount) + "\n";
    if (!Platform::WriteFileAtomically(aReady, aStep.data(), aStep.size()))
    {
        std::fprintf(stderr, "Checkpoint %s: cannot write %s\n", aCheckpoint.mName.c_str(), aReady.c_str());
        return;
    }
    uint32_t aStart = GetTickCountMs();
    while (!Platform::FileExists(aGrabbed))
    {
        if (GetTickCountMs() - aStart >= kDemoCheckpointWaitMs)
        {
            std::fprintf(stderr, "Checkpoint %s: no answer from the watcher, the replay goes on\n",
                         aCheckpoint.mName.c_str());
            break;
        }
        SleepMs(5);
    }
    ResetTimingBase();
}

} // namespace Vorn
