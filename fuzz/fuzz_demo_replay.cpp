// Demo files of any content, loaded and replayed by an application without a
// window: the loader refuses what it cannot check, and a replay of what it
// accepts ends (with the error, at the stream's end, or by a recorded close)
// within a bounded number of loop steps, never reading outside its data.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

#include "framework/app/MainLoopClock.h"
#include "framework/app/VornAppBase.h"
#include "framework/core/Random.h"

using namespace Vorn;

namespace
{

// Asks the stream the questions a program asks during its updates.
class ReplayApp : public VornAppBase
{
public:
    ReplayApp()
    {
        SetLoopClock(&mTestClock);
        mRegKey = "VornFuzzReplay";
        mProductVersion = "fuzz";
        mLoadingThreadEnabled = false;
    }
    void UpdateFrame() override
    {
        VornAppBase::UpdateFrame();
        RandomInt(100);
        if (mUpdateCount % 3 == 0)
            FileExists("no such file");
        if (mUpdateCount % 5 == 0)
        {
            int aValue = 0;
            RegistryReadInteger("Value", &aValue);
            RegistryWriteInteger("Value", aValue + 1);
        }
        if (mUpdateCount % 7 == 0)
        {
            std::string aText = "text";
            DemoSyncString(aText, this);
            bool aFlag = true;
            DemoSyncBool(aFlag);
        }
    }
    bool DrawScreen() override { return false; }
    void ShowErrorPopup(const std::wstring&) override {}
    void PresentFrame(const Rect*) override {}

    ManualMainLoopClock mTestClock;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    // The fuzzer's bytes follow a valid head, so the stream itself is tried.
    std::string aFile("\x78\xEF\xBE\x42\x02\x00\x00\x00\x05\x00\x00\x00\x04\x00"
                      "fuzz",
                      18);
    bool aRaw = theSize > 0 && (theData[0] & 1) != 0;
    if (aRaw)
        aFile.assign(reinterpret_cast<const char*>(theData + 1), theSize - 1);
    else if (theSize > 0)
        aFile.append(reinterpret_cast<const char*>(theData + 1), theSize - 1);

    ReplayApp anApp;
    std::string anError;
    if (!anApp.LoadDemoBytes(reinterpret_cast<const uint8_t*>(aFile.data()), aFile.size(), anError))
    {
        if (anError.empty())
            abort();
        return 0;
    }
    anApp.mPlayingDemo = true;
    anApp.mDemoActive = true;
    anApp.mMainThreadId = std::this_thread::get_id();
    anApp.mMainThreadKnown = true;
    for (int i = 0; i < 200000 && !anApp.mShutdown; i++)
        anApp.LoopStep(nullptr);
    if (anApp.mUpdateCount > anApp.mDemoLength + 1)
        abort();
    return 0;
}
