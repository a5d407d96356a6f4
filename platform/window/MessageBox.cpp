#include "platform/window/MessageBox.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/os/Utf16.h"
#include "platform/window/Window.h"

namespace Vorn
{

namespace
{

std::mutex gSinkLock;
MessageBoxSink gSink;
size_t gNextScriptedAnswer = 0;

struct AnswerName
{
    int mAnswer;
    const char* mName;
    const char* mLabel;
};

constexpr AnswerName kAnswers[] = {
    {VID_OK, "ok", "OK"},
    {VID_CANCEL, "cancel", "Cancel"},
    {VID_ABORT, "abort", "Abort"},
    {VID_RETRY, "retry", "Retry"},
    {VID_IGNORE, "ignore", "Ignore"},
    {VID_YES, "yes", "Yes"},
    {VID_NO, "no", "No"},
};

const char* AnswerLabel(int theAnswer)
{
    for (const AnswerName& a : kAnswers)
    {
        if (a.mAnswer == theAnswer)
            return a.mLabel;
    }
    return "";
}

bool EnvironmentSet(const char* theName)
{
    const char* value = std::getenv(theName);
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

// The next scripted answer, or 0 when the list is used up or absent.
int NextScriptedAnswer()
{
    const char* list = std::getenv("VORN_MESSAGEBOX_ANSWERS");
    if (list == nullptr)
        return 0;
    std::vector<std::string> items;
    std::string item;
    for (const char* p = list;; ++p)
    {
        if (*p == ',' || *p == '\0')
        {
            items.push_back(item);
            item.clear();
            if (*p == '\0')
                break;
        }
        else if (*p != ' ')
            item += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    }
    if (gNextScriptedAnswer >= items.size())
        return 0;
    const std::string& name = items[gNextScriptedAnswer++];
    for (const AnswerName& a : kAnswers)
    {
        if (name == a.mName)
            return a.mAnswer;
    }
    return 0;
}

void Report(const MessageBoxRequest& theRequest, int theAnswer)
{
    std::fprintf(stderr, "[message box] %s: %s -> %s\n", Utf16ToUtf8(theRequest.mCaption).c_str(),
        Utf16ToUtf8(theRequest.mText).c_str(), MessageBoxAnswerName(theAnswer));
    std::fflush(stderr);
}

int Answer(const MessageBoxRequest& theRequest, int theCandidate)
{
    const std::vector<int> buttons = MessageBoxButtons(theRequest.mFlags);
    if (std::find(buttons.begin(), buttons.end(), theCandidate) == buttons.end())
        return MessageBoxEscapeAnswer(theRequest.mFlags);
    return theCandidate;
}

int ShowWithSdl(const MessageBoxRequest& theRequest, bool& theShown)
{
    theShown = false;
    const std::vector<int> buttons = MessageBoxButtons(theRequest.mFlags);
    size_t defaultIndex = (theRequest.mFlags & VMB_DEFMASK) >> 8;
    if (defaultIndex >= buttons.size())
        defaultIndex = 0;
    const int escape = MessageBoxEscapeAnswer(theRequest.mFlags);
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        SDL_MessageBoxButtonData button{};
        button.buttonid = buttons[i];
        button.text = AnswerLabel(buttons[i]);
        if (i == defaultIndex)
            button.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (buttons[i] == escape)
            button.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back(button);
    }
    Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
    switch (theRequest.mFlags & VMB_ICONMASK)
    {
    case VMB_ICONERROR: flags = SDL_MESSAGEBOX_ERROR; break;
    case VMB_ICONWARNING: flags = SDL_MESSAGEBOX_WARNING; break;
    default: break;
    }
#if SDL_VERSION_ATLEAST(2, 0, 12)
    flags |= SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
#endif
    // Windows texts end their lines with CR LF; SDL's boxes want LF alone.
    std::string text = Utf16ToUtf8(theRequest.mText);
    std::erase(text, '\r');
    const std::string caption = Utf16ToUtf8(theRequest.mCaption);
    SDL_MessageBoxData box{};
    box.flags = flags;
    Window* owner = Window::FromHandle(theRequest.mOwner);
    box.window = owner != nullptr ? owner->GetSdlWindow() : nullptr;
    box.title = caption.c_str();
    box.message = text.c_str();
    box.numbuttons = static_cast<int>(data.size());
    box.buttons = data.data();
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
    {
        std::fprintf(stderr, "[message box] could not be shown: %s\n", SDL_GetError());
        return escape;
    }
    theShown = true;
    return Answer(theRequest, pressed);
}

} // namespace

std::vector<int> MessageBoxButtons(uint32_t theFlags)
{
    switch (theFlags & VMB_TYPEMASK)
    {
    case VMB_OKCANCEL: return {VID_OK, VID_CANCEL};
    case VMB_ABORTRETRYIGNORE: return {VID_ABORT, VID_RETRY, VID_IGNORE};
    case VMB_YESNOCANCEL: return {VID_YES, VID_NO, VID_CANCEL};
    case VMB_YESNO: return {VID_YES, VID_NO};
    case VMB_RETRYCANCEL: return {VID_RETRY, VID_CANCEL};
    default: return {VID_OK};
    }
}

int MessageBoxEscapeAnswer(uint32_t theFlags)
{
    switch (theFlags & VMB_TYPEMASK)
    {
    case VMB_OKCANCEL:
    case VMB_YESNOCANCEL:
    case VMB_RETRYCANCEL: return VID_CANCEL;
    case VMB_ABORTRETRYIGNORE: return VID_ABORT;
    case VMB_YESNO: return VID_NO;
    default: return VID_OK;
    }
}

const char* MessageBoxAnswerName(int theAnswer)
{
    for (const AnswerName& a : kAnswers)
    {
        if (a.mAnswer == theAnswer)
            return a.mName;
    }
    return "";
}

void SetMessageBoxSink(MessageBoxSink theSink)
{
    std::lock_guard<std::mutex> lock(gSinkLock);
    gSink = std::move(theSink);
}

void ResetScriptedAnswers()
{
    std::lock_guard<std::mutex> lock(gSinkLock);
    gNextScriptedAnswer = 0;
}

bool IsMessageBoxHeadless()
{
    {
        std::lock_guard<std::mutex> lock(gSinkLock);
        if (gSink)
            return true;
    }
    return std::getenv("VORN_MESSAGEBOX_ANSWERS") != nullptr || EnvironmentSet("VORN_HEADLESS")
           || IsHeadlessVideo();
}

int ShowMessageBox(WindowHandle theOwner, const std::wstring& theText, const std::wstring& theCaption,
    uint32_t theFlags)
{
    MessageBoxRequest request;
    request.mOwner = theOwner;
    request.mText = theText;
    request.mCaption = theCaption;
    request.mFlags = theFlags;

    MessageBoxSink sink;
    {
        std::lock_guard<std::mutex> lock(gSinkLock);
        sink = gSink;
    }
    int answer;
    if (sink)
        answer = Answer(request, sink(request));
    else if (IsMessageBoxHeadless())
    {
        std::lock_guard<std::mutex> lock(gSinkLock);
        answer = Answer(request, NextScriptedAnswer());
    }
    else
    {
        bool shown;
        answer = ShowWithSdl(request, shown);
        if (shown)
        {
            FlushInput();
            return answer;
        }
    }
    Report(request, answer);
    return answer;
}

int ShowMessageBoxNarrow(WindowHandle theOwner, const std::string& theText, const std::string& theCaption,
    uint32_t theFlags)
{
    return ShowMessageBox(theOwner, Utf8ToUtf16(NarrowToUtf8ForDisplay(theText)),
        Utf8ToUtf16(NarrowToUtf8ForDisplay(theCaption)), theFlags);
}

} // namespace Vorn
