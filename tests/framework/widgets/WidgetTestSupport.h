/*
 * Shared logging helpers for the widget tests: a widget that records focus, hover, mouse-button
 * and drag calls and counts its updates, a listener for every listener interface that records each
 * callback as a string, and a manager whose window and application both cover 1024 x 768. Every
 * entry goes into a Log, a vector of strings, so a test can compare a whole sequence of calls in
 * one expectation. The widget appends to a log the test owns and passes in, while the listener
 * keeps its own log in mLog.
 */
#pragma once
// Widgets and listeners that log what reaches them, for the toolkit's tests.
#include <string>
#include <vector>

#include "framework/widgets/WidgetListeners.h"
#include "framework/widgets/WidgetManager.h"

namespace VornTest
{

using Log = std::vector<std::string>;

// A widget at a rect that logs its input under a name.
struct LoggingWidget : Vorn::Widget
{
    // Points at the test's log and does not own it.
    Log* mLog;
    std::string mName;
    // Counts Update calls so a test can check whether a frame reached this widget.
    int mUpdates = 0;
    LoggingWidget(Log* theLog, std::string theName, int x, int y, int w, int h)
        : mLog(theLog), mName(std::move(theName))
    {
        mX = x;
        mY = y;
        mWidth = w;
        mHeight = h;
        // Set so a click gives the widget focus; tests that want no focus lines in the log clear
        // it.
        mWantsFocus = true;
    }
    void Add(const std::string& theEvent) { mLog->push_back(mName + " " + theEvent); }
    void Update() override
    {
        Widget::Update();
        mUpdates++;
    }
    void GotFocus() override
    {
        Widget::GotFocus();
        Add("gotfocus");
    }
    void LostFocus() override
    {
        Widget::LostFocus();
        Add("lostfocus");
    }
    void MouseEnter() override { Add("enter"); }
    void MouseLeave() override { Add("leave"); }
    // The manager splits its signed click code into a button b and a click count c before this
    // call, e.g. code -1 arrives as b1 c1 and code 3 as b2 c1.
    void MouseButtonDown(int x, int y, int b, int c) override
    {
        Add("down " + std::to_string(x) + "," + std::to_string(y) + " b" + std::to_string(b) + " c" +
            std::to_string(c));
    }
    void MouseButtonUp(int x, int y, int b, int c) override
    {
        Add("up " + std::to_string(x) + "," + std::to_string(y) + " b" + std::to_string(b) + " c" +
            std::to_string(c));
    }
    void MouseDrag(int x, int y) override { Add("drag " + std::to_string(x) + "," + std::to_string(y)); }
};

// Every listener interface, logging each call.
struct RecordingListener : Vorn::ButtonListener,
                           Vorn::DialogListener,
                           Vorn::SliderListener,
                           Vorn::CheckboxListener,
                           Vorn::ListListener,
                           Vorn::ScrollListener,
                           Vorn::EditListener
{
    Log mLog;
    void ButtonPressCount(int theId, int theCount) override
    {
        mLog.push_back("presscount " + std::to_string(theId) + " " + std::to_string(theCount));
        // After logging, the call is also passed to ButtonListener's own version.
        ButtonListener::ButtonPressCount(theId, theCount);
    }
    void ButtonPress(int theId) override { mLog.push_back("press " + std::to_string(theId)); }
    void ButtonDepress(int theId) override { mLog.push_back("depress " + std::to_string(theId)); }
    void ButtonDownTick(int theId) override { mLog.push_back("tick " + std::to_string(theId)); }
    void DialogButtonPress(int theDialog, int theButton) override
    {
        mLog.push_back("dpress " + std::to_string(theDialog) + " " + std::to_string(theButton));
    }
    void DialogButtonDepress(int theDialog, int theButton) override
    {
        mLog.push_back("ddepress " + std::to_string(theDialog) + " " + std::to_string(theButton));
    }
    void SliderValueChanged(int theId, double theValue) override
    {
        // std::to_string prints a double with six decimals, so 0.5 is logged as "0.500000".
        mLog.push_back("slider " + std::to_string(theId) + " " + std::to_string(theValue));
    }
    void CheckboxChecked(int theId, bool isChecked) override
    {
        mLog.push_back("check " + std::to_string(theId) + " " + (isChecked ? "1" : "0"));
    }
    void ListClicked(int theId, int theIndex, int theCount) override
    {
        mLog.push_back("listclick " + std::to_string(theId) + " " + std::to_string(theIndex) + " " +
                       std::to_string(theCount));
    }
    void ListClosed(int theId) override { mLog.push_back("listclosed " + std::to_string(theId)); }
    void ListHiliteChanged(int theId, int theOld, int theNew) override
    {
        mLog.push_back("hilite " + std::to_string(theId) + " " + std::to_string(theOld) + " " +
                       std::to_string(theNew));
    }
    void ScrollPosition(int theId, double theValue) override
    {
        mLog.push_back("scroll " + std::to_string(theId) + " " + std::to_string(theValue));
    }
    // Only the id is logged; the text is left to the test to read from the field.
    void EditWidgetText(int theId, const std::wstring&) override { mLog.push_back("enter " + std::to_string(theId)); }
    // Text equal to mRefusedText is refused and all other text is allowed; a test sets
    // mRefusedText to the text it wants rejected.
    bool AllowText(int, const std::wstring& theText) override { return theText != mRefusedText; }
    std::wstring mRefusedText = L"\x1";
};

// A manager of 1024 x 768 without an application.
struct TestManager : Vorn::WidgetManager
{
    // Both rects are equal, so window points map one to one and mWidth and mHeight are 1024 and
    // 768.
    TestManager() : WidgetManager(nullptr) { SetScreenMapping(Vorn::Rect(0, 0, 1024, 768), Vorn::Rect(0, 0, 1024, 768)); }
};

} // namespace VornTest
