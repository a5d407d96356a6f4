// The loading thread: runs LoadingThreadProc while the first screen shows;
// the main thread hands over (LoadingThreadCompleted) at its next update.
#include "framework/core/Common.h"
#include "framework/app/VornAppBase.h"

namespace Vorn
{

void VornAppBase::StartLoadingThread()
{
    if (mLoadingStarted)
        return;
    mYieldMainThread = true;
    mLoadingStarted = true;
    mLoadingThread = std::thread([this]() {
        LoadingThreadProc();
        DebugPrint(L"Resource Loading Time: %d\r\n", static_cast<int>(GetTickCountMs() - mConstructTick));
        mLoadingFinished = true;
    });
}

void VornAppBase::WaitForLoadingThread()
{
    while (mLoadingStarted && !mLoadingFinished)
        SleepMs(20);
    if (mLoadingThread.joinable() && std::this_thread::get_id() != mLoadingThread.get_id())
        mLoadingThread.join();
}

double VornAppBase::GetLoadProgress()
{
    if (mHandOverDone)
        return 1.0;
    if (!mLoadingStarted)
        return 0.0;
    int aTotal = mTasksTotal;
    if (aTotal <= 0)
        return 0.0;
    double aProgress = static_cast<double>(mTasksDone) / aTotal;
    return aProgress > 1.0 ? 1.0 : aProgress;
}

} // namespace Vorn
