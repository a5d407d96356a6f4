/*
 * Checks web links and hands them to an outside opener program, which is spawned without waiting
 * for it; a detached thread reaps the child. A mutex-guarded global holds the opener, which
 * SetLinkOpener can replace at any time. When none is set, headless runs print the link to stderr
 * and other runs use xdg-open. IsOpenableLink gates OpenLink, so only http or https links of
 * printable ASCII with a non-empty host ever reach a process.
 */
#include "platform/os/Shell.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace Vorn
{

namespace
{

constexpr size_t kMaxLinkLength = 2048;

std::mutex gOpenerLock;
std::string gOpener;

bool StartsWithNoCase(const std::string& theText, const char* thePrefix)
{
    const size_t length = std::strlen(thePrefix);
    if (theText.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        char c = theText[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != thePrefix[i])
            return false;
    }
    return true;
}

} // namespace

bool IsHeadlessRun()
{
    const char* value = std::getenv("VORN_HEADLESS");
    // Any non-empty value except "0" counts, so "1" or "no" turn headless on, while "" and "0" do
    // not.
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
}

bool IsOpenableLink(const std::string& theLink)
{
    if (theLink.empty() || theLink.size() > kMaxLinkLength)
        return false;
    size_t hostStart;
    if (StartsWithNoCase(theLink, "http://"))
        hostStart = 7;
    else if (StartsWithNoCase(theLink, "https://"))
        hostStart = 8;
    else
        return false;
    for (const char c : theLink)
    {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7F)
            return false;
    }
    // The authority runs to the first '/', '?' or '#'; its host part (after
    // any user information, before any port) must not be empty.
    const size_t hostEnd = theLink.find_first_of("/?#", hostStart);
    std::string authority = theLink.substr(hostStart, hostEnd == std::string::npos ? std::string::npos : hostEnd - hostStart);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority = authority.substr(at + 1);
    if (authority.empty())
        return false;
    // A bracketed host needs a closing ']' with something inside: "[::1]" passes, "[]" fails.
    if (authority[0] == '[')
    {
        const size_t close = authority.find(']');
        return close != std::string::npos && close > 1;
    }
    return authority[0] != ':';
}

bool OpenLink(const std::string& theLink)
{
    if (!IsOpenableLink(theLink))
        return false;
    std::string program;
    {
        // The opener is copied under the lock, so the spawn below runs without holding it.
        std::lock_guard<std::mutex> lock(gOpenerLock);
        program = gOpener;
    }
    if (program.empty())
    {
        if (IsHeadlessRun())
        {
            std::fprintf(stderr, "[open link] %s\n", theLink.c_str());
            std::fflush(stderr);
            return true;
        }
        program = "xdg-open";
    }
    std::string argument = theLink;
    // argv wants non-const char*, hence the mutable copies of program and link.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid;
    // A name containing '/' is run as a path; any other name is searched for on PATH.
    const int result = program.find('/') != std::string::npos
                           ? posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ)
                           : posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (result != 0)
        return false;
    // Collect the opener's exit so that it leaves no zombie behind.
    std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }).detach();
    return true;
}

void SetLinkOpener(const std::string& theProgram)
{
    std::lock_guard<std::mutex> lock(gOpenerLock);
    gOpener = theProgram;
}

} // namespace Vorn
