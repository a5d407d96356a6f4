#include "platform/window/MessageBox.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include "platform/os/Shell.h"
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

// ---------------------------------------------------------------------------
// SIGINT and SIGTERM while a real box is up.
//
// SDL shows an X11 box from a child process it forks and waits for, retrying
// the wait when a signal interrupts it, and its own handlers only queue a quit
// event: a box would outlive every signal but SIGKILL. While a box is up, the
// handlers below note the signal and wake a watcher thread, which ends the
// processes forked for the box (children of this process that were not there
// before it). The box then returns with its escape answer, the handlers that
// were there before come back, and the signal is raised again for them, so
// the program ends as it does without a box (SDL's handler queues the quit
// the main loop ends on; with none, the default action ends the process).

std::atomic<int> gBoxSignal{0};
int gBoxSignalPipe[2] = {-1, -1};

void OnSignalDuringBox(int theSignal)
{
    const int aSavedErrno = errno;
    gBoxSignal.store(theSignal);
    const char aByte = 1;
    [[maybe_unused]] ssize_t aWritten = write(gBoxSignalPipe[1], &aByte, 1);
    errno = aSavedErrno;
}

// The processes whose parent is this process, from /proc.
std::set<pid_t> ChildProcesses()
{
    std::set<pid_t> aChildren;
    DIR* aProc = opendir("/proc");
    if (!aProc)
        return aChildren;
    const pid_t aSelf = getpid();
    while (dirent* anEntry = readdir(aProc))
    {
        char* anEnd = nullptr;
        const long aPid = std::strtol(anEntry->d_name, &anEnd, 10);
        if (aPid <= 0 || *anEnd != 0)
            continue;
        char aPath[64];
        std::snprintf(aPath, sizeof(aPath), "/proc/%ld/stat", aPid);
        FILE* aFile = std::fopen(aPath, "r");
        if (!aFile)
            continue;
        char aLine[512];
        const size_t aRead = std::fread(aLine, 1, sizeof(aLine) - 1, aFile);
        std::fclose(aFile);
        aLine[aRead] = 0;
        // "pid (name) state ppid ...": the name may hold spaces and brackets.
        const char* aClose = std::strrchr(aLine, ')');
        char aState = 0;
        long aParent = 0;
        if (aClose && std::sscanf(aClose + 1, " %c %ld", &aState, &aParent) == 2 && aParent == aSelf)
            aChildren.insert(pid_t(aPid));
    }
    closedir(aProc);
    return aChildren;
}

class SignalsEndTheBox
{
public:
    SignalsEndTheBox()
    {
        if (pipe2(gBoxSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        {
            gBoxSignalPipe[0] = gBoxSignalPipe[1] = -1;
            return;
        }
        gBoxSignal.store(0);
        mBefore = ChildProcesses();
        mWatcher = std::thread([this] { Watch(); });
        struct sigaction anAction = {};
        anAction.sa_handler = OnSignalDuringBox;
        sigemptyset(&anAction.sa_mask);
        anAction.sa_flags = SA_RESTART;
        sigaction(SIGINT, &anAction, &mOldInt);
        sigaction(SIGTERM, &anAction, &mOldTerm);
        mActive = true;
    }

    ~SignalsEndTheBox()
    {
        if (!mActive)
            return;
        sigaction(SIGINT, &mOldInt, nullptr);
        sigaction(SIGTERM, &mOldTerm, nullptr);
        mDone.store(true);
        const char aByte = 0;
        [[maybe_unused]] ssize_t aWritten = write(gBoxSignalPipe[1], &aByte, 1);
        mWatcher.join();
        close(gBoxSignalPipe[0]);
        close(gBoxSignalPipe[1]);
        gBoxSignalPipe[0] = gBoxSignalPipe[1] = -1;
        if (const int aSignal = gBoxSignal.exchange(0))
            raise(aSignal);
    }

    SignalsEndTheBox(const SignalsEndTheBox&) = delete;
    SignalsEndTheBox& operator=(const SignalsEndTheBox&) = delete;

    // Whether a signal came while the box was up.
    bool Interrupted() const { return gBoxSignal.load() != 0; }

private:
    void Watch()
    {
        pollfd aWait = {gBoxSignalPipe[0], POLLIN, 0};
        while (!mDone.load())
        {
            // Once signalled, look again every 50 ms: the box's process may
            // not have been forked yet when the signal came.
            const int aTimeout = gBoxSignal.load() != 0 ? 50 : -1;
            if (poll(&aWait, 1, aTimeout) > 0)
            {
                char aBytes[64];
                while (read(gBoxSignalPipe[0], aBytes, sizeof(aBytes)) > 0)
                {
                }
            }
            if (mDone.load() || gBoxSignal.load() == 0)
                continue;
            for (pid_t aChild : ChildProcesses())
                if (!mBefore.count(aChild))
                    kill(aChild, SIGKILL);
        }
    }

    bool mActive = false;
    std::atomic<bool> mDone{false};
    std::set<pid_t> mBefore;
    std::thread mWatcher;
    struct sigaction mOldInt = {};
    struct sigaction mOldTerm = {};
};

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
    int result;
    {
        SignalsEndTheBox signals;
        result = SDL_ShowMessageBox(&box, &pressed);
        if (signals.Interrupted())
        {
            // Answered as closed; the signal goes on to its handler as the
            // guard ends.
            theShown = true;
            return escape;
        }
    }
    if (result != 0)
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
    return std::getenv("VORN_MESSAGEBOX_ANSWERS") != nullptr || IsHeadlessRun()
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
