// The controls of a running demo playback: typed characters change the
// speed, pause, jump forward (to a time before the end, or to a marker),
// step once or silence the sound; the demo time overlay shows how long the
// replay still runs. Jumps never go backwards: they set the main loop's
// fast-forward target.
#include <cstdlib>
#include <cwctype>

#include "framework/app/VornAppBase.h"
#include "framework/core/Common.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/Graphics.h"

namespace Vorn
{

// Digit keys are matched against the jump table before any case folding, so only '0' and '4' to
// '9' jump. Each jump target is counted in updates: the table's milliseconds divided by the frame
// time. All other keys go through towupper, so 'p' and 'P' act alike.
void VornAppBase::DemoPlaybackChar(int theChar)
{
    // A frame time of zero or less counts as 1 ms, so the division below never divides by zero.
    int aStep = std::max(mFrameTime, 1);
    static const struct
    {
        int mChar;
        int mMsBeforeEnd;
    } kJumps[] = {{'0', 0}, {'4', 120000}, {'5', 90000}, {'6', 60000}, {'7', 30000}, {'8', 10000}, {'9', 5000}};
    for (const auto& aJump : kJumps)
        if (theChar == aJump.mChar)
        {
            // With a 10 ms frame time, '7' gives 30000 / 10 = 3000, so the target is mDemoLength -
            // 3000. '0' targets mDemoLength itself.
            mFastForwardToUpdateNum = mDemoLength - aJump.mMsBeforeEnd / aStep;
            return;
        }
    switch (std::towupper(static_cast<wint_t>(theChar)))
    {
    case L'+':
        // Each press multiplies the speed, so two presses go 1.0 → 1.5 → 2.25; '-' undoes one step
        // and '=' resets to normal speed.
        mSpeed *= 1.5;
        break;
    case L'-':
        mSpeed /= 1.5;
        break;
    case L'=':
        mSpeed = 1.0;
        break;
    case L'J':
        ShowJumpToTimeDialog();
        break;
    case L'L':
        ShowMarkerListDialog();
        break;
    case L'M':
        // Only the flag is set here; mFastForwardToUpdateNum is left as it was.
        mFastForwarding = true;
        break;
    case L'N':
        // The target is one update past the current one, and the draw request has that single step
        // shown.
        mFastForwardToUpdateNum = mUpdateCount + 1;
        mFastForwardDrawRequest = true;
        break;
    case L'P':
        mPaused = !mPaused;
        ResetTimingBase();
        break;
    case L'S':
        ToggleDemoSound();
        break;
    default:
        break;
    }
}

// Music and effects are handled one at a time. A channel that is sounding has its level saved,
// then it is muted. A channel already at zero gets back the last saved level. If no level was ever
// saved, it gets whatever mDemoMusicVolume or mDemoSfxVolume holds.
void VornAppBase::ToggleDemoSound()
{
    if (GetMusicVolume() != 0)
    {
        mDemoMusicVolume = GetMusicVolume();
        mDemoVolumesSaved = true;
        SetMusicVolume(0);
    }
    else
        SetMusicVolume(mDemoMusicVolume);
    if (GetSfxVolume() != 0)
    {
        mDemoSfxVolume = GetSfxVolume();
        mDemoVolumesSaved = true;
        SetSfxVolume(0);
    }
    else
        SetSfxVolume(mDemoSfxVolume);
}

void VornAppBase::JumpToDemoTime(const std::string& theText)
{
    // "1:30" is 90 seconds, "2:00:00" 7200; each part as atoi reads it.
    long long aSeconds = 0;
    size_t aStart = 0;
    for (;;)
    {
        size_t aColon = theText.find(':', aStart);
        // When no colon is left, aColon - aStart wraps, and substr then takes the rest of the
        // text. A part that is not a number reads as 0.
        aSeconds = aSeconds * 60 + std::atoi(theText.substr(aStart, aColon - aStart).c_str());
        // The cap stops the repeated multiplication by 60 before a long run of parts can overflow
        // aSeconds.
        if (aColon == std::string::npos || aSeconds > 1000000000)
            break;
        aStart = aColon + 1;
    }
    // One extra second is added before converting to updates. For "1:30" at 10 ms frames: (90 + 1)
    // * 1000 / 10 = 9100, so the target is mDemoLength - 9100.
    long long aTarget = mDemoLength - (aSeconds + 1) * 1000 / std::max(mFrameTime, 1);
    // A time longer than the demo gives a negative target, which is held at -1. The other bound is
    // mDemoLength, so the value fits in an int.
    mFastForwardToUpdateNum = int(std::max<long long>(aTarget, -1));
}

// Negative times show as zero, and hours do not wrap. For example, 3723000 ms is 1 h, 62 % 60 = 2
// min and 3723 - 3720 = 3 s, which gives "01:02:03".
static std::wstring DemoTimeText(long long theMs)
{
    if (theMs < 0)
        theMs = 0;
    return FormatWString(L"%02d:%02d:%02d", int(theMs / 3600000), int((theMs / 60000) % 60),
                         int(theMs / 1000 - (theMs / 60000) * 60));
}

// Only markers after the current update are listed, in list order. Each line shows the marker's
// name and the time from that marker to the demo's end. When theSteps is given, it gets each
// listed marker's step at the same index as its line.
std::vector<std::wstring> VornAppBase::DemoMarkerLines(std::vector<int>* theSteps) const
{
    std::vector<std::wstring> aLines;
    for (const DemoMarker& aMarker : mDemoMarkerList)
    {
        if (aMarker.mStep <= mUpdateCount)
            continue;
        // The subtraction is widened to long long before the multiply, so long demos do not
        // overflow.
        long long aMs = (long long)(mDemoLength - aMarker.mStep) * mFrameTime;
        aLines.push_back(StringToWString(aMarker.mName) + L" (" + DemoTimeText(aMs) + L")");
        if (theSteps != nullptr)
            theSteps->push_back(aMarker.mStep);
    }
    return aLines;
}

// The overlay works in two passes. Outside presenting, it re-renders the remaining-time text into
// mDemoTimeImage. While presenting, it draws that image onto the screen.
void VornAppBase::DrawDemoTimeOverlay(bool isPresenting)
{
    if (!mShowFPS || mDDInterface == nullptr)
        return;
    if (!isPresenting)
    {
        uint32_t aNow = mClock->Now();
        // The text is refreshed once per demo second of wall time. At speed 2 that is every 500
        // ms; a speed of zero or less falls back to 1000 ms.
        double anInterval = mSpeed > 0 ? 1000.0 / mSpeed : 1000.0;
        // TickDiff keeps the check right across the counter's wrap. The first call always draws,
        // because mDemoTimeDrawnOnce is still false.
        if (mDemoTimeDrawnOnce && TickDiff(aNow, mDemoTimeDrawn) < anInterval)
            return;
        mDemoTimeDrawnOnce = true;
        mDemoTimeDrawn = aNow;
        // The text shows the updates left until the end, turned into milliseconds.
        DrawOverlayText(DemoTimeText((long long)(mDemoLength - mUpdateCount) * mFrameTime), &mDemoTimeImage);
        return;
    }
    Image* aScreen = mDDInterface->GetScreenImage();
    // mOverlayImage is needed too, because its height decides where the time sits.
    if (aScreen == nullptr || !mDemoTimeImage || !mOverlayImage)
        return;
    Graphics g(aScreen);
    // The time is placed 10 px from the right edge, and 15 px plus the overlay image's height
    // above the bottom, so it stacks on top of that overlay.
    g.DrawImage(mDemoTimeImage.get(), aScreen->mWidth - mDemoTimeImage->mWidth - 10,
                aScreen->mHeight - 15 - mOverlayImage->mHeight - mDemoTimeImage->mHeight);
}

} // namespace Vorn
