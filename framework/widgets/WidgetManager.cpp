#include "framework/widgets/WidgetManager.h"

namespace Vorn
{

static constexpr int kKeyTab = 9;
static constexpr int kKeyControl = 17;

WidgetManager::WidgetManager(VornAppBase* theApp) : mApp(theApp) { mWidgetManager = this; }

WidgetManager::~WidgetManager() = default;

void WidgetManager::SetScreenMapping(const Rect& theWindowRect, const Rect& theAppRect)
{
    mWindowRect = theWindowRect;
    mAppRect = theAppRect;
    mWidth = theAppRect.mWidth + 2 * theAppRect.mX;
    mHeight = theAppRect.mHeight + 2 * theAppRect.mY;
}

void WidgetManager::MapWindowPoint(int& theX, int& theY) const
{
    // An empty window rectangle (no display yet) maps nothing.
    if (mWindowRect.mWidth != 0)
        theX = (theX - mWindowRect.mX) * mAppRect.mWidth / mWindowRect.mWidth + mAppRect.mX;
    if (mWindowRect.mHeight != 0)
        theY = (theY - mWindowRect.mY) * mAppRect.mHeight / mWindowRect.mHeight + mAppRect.mY;
}

bool WidgetManager::UpdateFrame()
{
    mUpdateCnt++;
    return mDirty;
}

bool WidgetManager::UpdateFrameF(float) { return mDirty; }

bool WidgetManager::DrawScreen()
{
    // Drawing the widgets themselves belongs to the controls; a top-level
    // widget that is dirty is taken as drawn and its dirty byte cleared.
    bool aDrewSomething = false;
    mDeferredOverlays.clear();
    mMinDeferredOverlayPriority = 2147483647;
    for (Widget* aWidget : mWidgets)
    {
        if (aWidget->mDirty && aWidget->mVisible)
        {
            aDrewSomething = true;
            aWidget->mDirty = false;
        }
    }
    mDeferredOverlays.clear();
    mMinDeferredOverlayPriority = 2147483647;
    return aDrewSomething;
}

void WidgetManager::SetFocus(Widget* theWidget)
{
    if (theWidget == mFocusWidget)
        return;
    if (mFocusWidget != nullptr)
        mFocusWidget->LostFocus();
    if (theWidget != nullptr && theWidget->mWidgetManager == this)
    {
        mFocusWidget = theWidget;
        if (mHasFocus)
            mFocusWidget->GotFocus();
    }
    else
        mFocusWidget = nullptr;
}

void WidgetManager::GotFocus()
{
    if (mHasFocus)
        return;
    mHasFocus = true;
    if (mFocusWidget != nullptr)
        mFocusWidget->GotFocus();
}

void WidgetManager::LostFocus()
{
    if (!mHasFocus)
        return;
    mActualDownButtons = 0;
    for (int aKey = 0; aKey < 255; aKey++)
        if (mKeyDown[aKey])
            KeyUp(aKey);
    mHasFocus = false;
    if (mFocusWidget != nullptr)
        mFocusWidget->LostFocus();
}

void WidgetManager::ClearKeyTable()
{
    for (bool& aKey : mKeyDown)
        aKey = false;
}

void WidgetManager::SendMouseUps(Widget* theWidget, int theButtons)
{
    static const int kCodes[3] = {1, -1, 3};
    for (int i = 0; i < 3; i++)
    {
        if (theButtons & (1 << i))
        {
            theWidget->mIsDown = false;
            theWidget->MouseUp(mLastMouseX - theWidget->mX, mLastMouseY - theWidget->mY, kCodes[i]);
        }
    }
}

void WidgetManager::CancelMouseDown()
{
    if (mLastDownWidget != nullptr && mDownButtons != 0)
    {
        Widget* aWidget = mLastDownWidget;
        int aButtons = mDownButtons;
        mDownButtons = 0;
        mLastDownWidget = nullptr;
        SendMouseUps(aWidget, aButtons);
    }
}

void WidgetManager::EnterWidget(Widget* theWidget)
{
    theWidget->mIsOver = true;
    theWidget->MouseEnter();
    if (theWidget->mDoFinger)
        theWidget->ShowFinger(true);
}

void WidgetManager::LeaveWidget(Widget* theWidget)
{
    theWidget->mIsOver = false;
    theWidget->MouseLeave();
    if (theWidget->mDoFinger)
        theWidget->ShowFinger(false);
}

Widget* WidgetManager::GetWidgetAt(int theX, int theY, int* theLocalX, int* theLocalY)
{
    for (auto it = mWidgets.rbegin(); it != mWidgets.rend(); ++it)
    {
        Widget* aWidget = *it;
        if (aWidget->mVisible && aWidget->GetRect().Contains(theX, theY))
        {
            if (theLocalX != nullptr)
                *theLocalX = theX - aWidget->mX;
            if (theLocalY != nullptr)
                *theLocalY = theY - aWidget->mY;
            return aWidget->mDisabled ? nullptr : aWidget;
        }
    }
    return nullptr;
}

void WidgetManager::TrackMouse(int theX, int theY)
{
    bool aMoved = theX != mLastMouseX || theY != mLastMouseY;
    mLastMouseX = theX;
    mLastMouseY = theY;
    int aLocalX = 0;
    int aLocalY = 0;
    Widget* aWidget = GetWidgetAt(theX, theY, &aLocalX, &aLocalY);
    if (aWidget != mOverWidget)
    {
        Widget* anOld = mOverWidget;
        mOverWidget = nullptr;
        if (anOld != nullptr)
            LeaveWidget(anOld);
        mOverWidget = aWidget;
        if (aWidget != nullptr)
        {
            EnterWidget(aWidget);
            aWidget->MouseMove(aLocalX, aLocalY);
        }
    }
    else if (aWidget != nullptr && aMoved)
        aWidget->MouseMove(aLocalX, aLocalY);
}

bool WidgetManager::MouseMove(int theX, int theY)
{
    mLastInputUpdateCnt = mUpdateCnt;
    if (mDownButtons != 0)
        return MouseDrag(theX, theY);
    mMouseIn = true;
    TrackMouse(theX, theY);
    return true;
}

static void AbsPos(Widget* theWidget, int& theX, int& theY)
{
    theX = 0;
    theY = 0;
    for (WidgetContainer* aContainer = theWidget; aContainer != nullptr; aContainer = aContainer->mParent)
    {
        theX += aContainer->mX;
        theY += aContainer->mY;
    }
}

bool WidgetManager::MouseDrag(int theX, int theY)
{
    mLastInputUpdateCnt = mUpdateCnt;
    mMouseIn = true;
    mLastMouseX = theX;
    mLastMouseY = theY;
    if (mOverWidget != nullptr && mOverWidget != mLastDownWidget)
    {
        Widget* anOld = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(anOld);
    }
    if (mLastDownWidget != nullptr)
    {
        int anAbsX = 0;
        int anAbsY = 0;
        AbsPos(mLastDownWidget, anAbsX, anAbsY);
        mLastDownWidget->MouseDrag(theX - anAbsX, theY - anAbsY);
        Widget* aWidget = GetWidgetAt(theX, theY, nullptr, nullptr);
        if (aWidget == mLastDownWidget && mOverWidget == nullptr)
        {
            mOverWidget = aWidget;
            EnterWidget(aWidget);
        }
        else if (aWidget != mLastDownWidget && mOverWidget != nullptr)
        {
            Widget* anOld = mOverWidget;
            mOverWidget = nullptr;
            LeaveWidget(anOld);
        }
    }
    return true;
}

static int ButtonBit(int theClickCount) { return theClickCount < 0 ? 2 : (theClickCount == 3 ? 4 : 1); }

bool WidgetManager::MouseDown(int theX, int theY, int theClickCount)
{
    mLastInputUpdateCnt = mUpdateCnt;
    int aBit = ButtonBit(theClickCount);
    mActualDownButtons |= aBit;
    TrackMouse(theX, theY);
    int aLocalX = 0;
    int aLocalY = 0;
    Widget* aWidget = GetWidgetAt(theX, theY, &aLocalX, &aLocalY);
    if (mLastDownWidget != nullptr)
        aWidget = mLastDownWidget;
    mDownButtons |= aBit;
    mLastDownButtonId = theClickCount < 0 ? -1 : (theClickCount == 3 ? 2 : 1);
    mLastDownWidget = aWidget;
    if (aWidget != nullptr)
    {
        if (aWidget->WantsFocus())
            SetFocus(aWidget);
        aWidget->mIsDown = true;
        aWidget->MouseDown(aLocalX, aLocalY, theClickCount);
    }
    return true;
}

bool WidgetManager::MouseUp(int theX, int theY, int theClickCount)
{
    mLastInputUpdateCnt = mUpdateCnt;
    int aBit = ButtonBit(theClickCount);
    mActualDownButtons &= ~aBit;
    if (mLastDownWidget != nullptr && (mDownButtons & aBit) != 0)
    {
        Widget* aWidget = mLastDownWidget;
        mDownButtons &= ~aBit;
        if (mDownButtons == 0)
            mLastDownWidget = nullptr;
        aWidget->mIsDown = false;
        aWidget->MouseUp(theX - aWidget->mX, theY - aWidget->mY, theClickCount);
    }
    else
        mDownButtons &= ~aBit;
    TrackMouse(theX, theY);
    return true;
}

bool WidgetManager::MouseExit()
{
    mLastInputUpdateCnt = mUpdateCnt;
    mMouseIn = false;
    if (mOverWidget != nullptr)
    {
        Widget* anOld = mOverWidget;
        mOverWidget = nullptr;
        LeaveWidget(anOld);
    }
    return true;
}

bool WidgetManager::MouseWheel(int theDelta)
{
    mLastInputUpdateCnt = mUpdateCnt;
    if (mFocusWidget != nullptr)
        mFocusWidget->MouseWheel(theDelta);
    return true;
}

bool WidgetManager::KeyChar(wchar_t theChar)
{
    mLastInputUpdateCnt = mUpdateCnt;
    if (theChar == kKeyTab && mKeyDown[kKeyControl])
        return true;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyChar(theChar);
    return true;
}

bool WidgetManager::KeyDown(int theKey)
{
    mLastInputUpdateCnt = mUpdateCnt;
    if (theKey >= 0 && theKey < 255)
        mKeyDown[theKey] = true;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyDown(theKey);
    return true;
}

bool WidgetManager::KeyUp(int theKey)
{
    mLastInputUpdateCnt = mUpdateCnt;
    if (theKey >= 0 && theKey < 255)
        mKeyDown[theKey] = false;
    if (theKey == kKeyTab && mKeyDown[kKeyControl])
        return true;
    if (mFocusWidget != nullptr)
        mFocusWidget->KeyUp(theKey);
    return true;
}

} // namespace Vorn
