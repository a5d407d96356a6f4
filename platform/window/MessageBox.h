#pragma once
// Modal message boxes with the answers a Windows program expects.
//
// The flags and answers carry the Windows numbers (VMB_YESNO is MB_YESNO,
// VID_YES is IDYES), so callers can pass the flag words the program uses.
//
// Headless sink: tests and unattended runs must never block on a box. A box
// is not shown but written to stderr as one line
//     [message box] <caption>: <text> -> <answer>
// and answered by script when any of these holds: a sink function is set
// (SetMessageBoxSink; it gets the box and returns the answer), the
// environment variable VORN_MESSAGEBOX_ANSWERS is set, VORN_HEADLESS is set
// (and not "0"), or the video driver is the dummy or offscreen one. The
// answers come from VORN_MESSAGEBOX_ANSWERS, a comma-separated list of "ok",
// "cancel", "yes", "no", "retry", "abort", "ignore", taken one per box in
// order; when the list is used up, or its answer is not a button of the box,
// the box gets its escape answer (MessageBoxEscapeAnswer): the answer that
// does nothing further (Cancel, No, Abort, or OK for an OK box), so a script
// never loops on Retry. A real box that cannot be shown is reported and
// answered the same way.
//
// ShowMessageBox runs on the main thread. Input made while the box was open
// is dropped afterwards (FlushInput of Messages.h), as a modal system box
// swallows it. SIGINT and SIGTERM close a real box (with its escape answer)
// and then reach the handlers they would without it, so they end the program
// as they always do.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/Messages.h"

namespace Vorn
{

enum MessageBoxFlag : uint32_t
{
    VMB_OK = 0x0,
    VMB_OKCANCEL = 0x1,
    VMB_ABORTRETRYIGNORE = 0x2,
    VMB_YESNOCANCEL = 0x3,
    VMB_YESNO = 0x4,
    VMB_RETRYCANCEL = 0x5,
    VMB_TYPEMASK = 0xF,
    VMB_ICONERROR = 0x10,        // also "stop" and "hand"
    VMB_ICONQUESTION = 0x20,
    VMB_ICONWARNING = 0x30,      // also "exclamation"
    VMB_ICONINFORMATION = 0x40,  // also "asterisk"
    VMB_ICONMASK = 0xF0,
    VMB_DEFBUTTON1 = 0x000,
    VMB_DEFBUTTON2 = 0x100,
    VMB_DEFBUTTON3 = 0x200,
    VMB_DEFMASK = 0xF00,
};

enum MessageBoxAnswer : int
{
    VID_OK = 1,
    VID_CANCEL = 2,
    VID_ABORT = 3,
    VID_RETRY = 4,
    VID_IGNORE = 5,
    VID_YES = 6,
    VID_NO = 7,
};

struct MessageBoxRequest
{
    WindowHandle mOwner = 0;
    std::wstring mText;
    std::wstring mCaption;
    uint32_t mFlags = 0;
};

using MessageBoxSink = std::function<int(const MessageBoxRequest&)>;

// Shows the box over theOwner (0 for none) and returns the answer. Unknown
// type bits count as VMB_OK.
int ShowMessageBox(WindowHandle theOwner, const std::wstring& theText, const std::wstring& theCaption,
    uint32_t theFlags);
// The same with narrow texts (UTF-8; other bytes are shown as Latin-1).
int ShowMessageBoxNarrow(WindowHandle theOwner, const std::string& theText, const std::string& theCaption,
    uint32_t theFlags);

// Replaces the headless sink; an empty function restores the default.
void SetMessageBoxSink(MessageBoxSink theSink);
// Starts the VORN_MESSAGEBOX_ANSWERS list from its first answer again.
void ResetScriptedAnswers();
// Whether boxes go to the headless sink now.
bool IsMessageBoxHeadless();

// The answers of the box's buttons, in the order they are shown.
std::vector<int> MessageBoxButtons(uint32_t theFlags);
int MessageBoxEscapeAnswer(uint32_t theFlags);
// "ok", "cancel", ... for an answer; "" for another number.
const char* MessageBoxAnswerName(int theAnswer);

} // namespace Vorn
