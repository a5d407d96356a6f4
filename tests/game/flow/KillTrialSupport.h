#pragma once
// Pieces of the kill trial: the line protocol between the trial and its
// child (the child reports update steps and the moments of its writes of the
// players' file and the settings store, and waits at each write moment until
// the trial lets it go on or kills it), the child started as this same test
// program, and the checks of a per-user folder after a kill.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace VornTest::KillTrialParts
{

// The file descriptors a child talks through: it writes its lines to
// kTrialReportFd and reads the go-ahead bytes from kTrialReplyFd.
constexpr int kTrialReportFd = 3;
constexpr int kTrialReplyFd = 4;

// The moments of one atomic write at which a child stops and waits: the
// temporary file made (empty), its bytes written (not yet flushed to the
// disk), about to be renamed over the file, renamed.
enum class WritePhase
{
    Created,
    Written,
    Renaming,
    Renamed,
};
inline const char* WritePhaseName(WritePhase thePhase)
{
    switch (thePhase)
    {
    case WritePhase::Created: return "created";
    case WritePhase::Written: return "written";
    case WritePhase::Renaming: return "renaming";
    case WritePhase::Renamed: return "renamed";
    }
    return "?";
}
inline char WritePhaseLetter(WritePhase thePhase) { return "CWRD"[static_cast<int>(thePhase)]; }

// A file's bytes, or nothing when it does not exist.
inline std::optional<std::string> ReadBytes(const std::string& thePath)
{
    int aFd = open(thePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (aFd < 0)
        return std::nullopt;
    std::string aBytes;
    char aBuffer[65536];
    for (;;)
    {
        ssize_t n = read(aFd, aBuffer, sizeof(aBuffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        aBytes.append(aBuffer, size_t(n));
    }
    close(aFd);
    return aBytes;
}

inline std::string FolderOf(const std::string& thePath) { return thePath.substr(0, thePath.rfind('/') + 1); }
inline std::string NameOf(const std::string& thePath) { return thePath.substr(thePath.rfind('/') + 1); }

// The entries of a folder (without "." and "..").
inline std::vector<std::string> ListFolder(const std::string& theFolder)
{
    std::vector<std::string> aNames;
    if (DIR* aDir = opendir(theFolder.c_str()))
    {
        while (dirent* anEntry = readdir(aDir))
            if (strcmp(anEntry->d_name, ".") != 0 && strcmp(anEntry->d_name, "..") != 0)
                aNames.emplace_back(anEntry->d_name);
        closedir(aDir);
    }
    return aNames;
}

// The temporary files of a rewrite of thePath left in its folder.
inline std::vector<std::string> TemporariesOf(const std::string& thePath)
{
    std::vector<std::string> aFound;
    const std::string aPrefix = "." + NameOf(thePath) + ".tmp-";
    for (const std::string& aName : ListFolder(FolderOf(thePath)))
        if (aName.compare(0, aPrefix.size(), aPrefix) == 0)
            aFound.push_back(aName);
    return aFound;
}

// Files put aside as unreadable (".bad", ".bad.2", ...) in a folder.
inline std::vector<std::string> BadFilesIn(const std::string& theFolder)
{
    std::vector<std::string> aFound;
    for (const std::string& aName : ListFolder(theFolder))
        if (aName.find(".bad") != std::string::npos)
            aFound.push_back(aName);
    return aFound;
}

inline std::string Describe(const std::optional<std::string>& theBytes)
{
    return theBytes ? std::to_string(theBytes->size()) + " bytes" : std::string("no file");
}

// One child: this test program run again on one test, its report and reply
// pipes on kTrialReportFd and kTrialReplyFd, its output in a log file.
class TrialChild
{
public:
    TrialChild() = default;
    TrialChild(const TrialChild&) = delete;
    TrialChild& operator=(const TrialChild&) = delete;
    ~TrialChild()
    {
        if (mPid > 0)
        {
            kill(mPid, SIGKILL);
            Wait();
        }
        CloseFds();
    }

    // Starts the program with the test filter and the extra environment
    // ("NAME=value" entries, which replace inherited ones of that name).
    bool Start(const std::string& theFilter, const std::vector<std::string>& theEnvironment, const std::string& theLog)
    {
        int aReport[2];
        int aReply[2];
        if (pipe2(aReport, O_CLOEXEC) != 0)
            return false;
        if (pipe2(aReply, O_CLOEXEC) != 0)
        {
            close(aReport[0]);
            close(aReport[1]);
            return false;
        }
        // The child's ends moved above the numbers they take in the child,
        // so that placing one cannot close the other.
        for (int* anEnd : {&aReport[1], &aReply[0]})
        {
            int aHigh = fcntl(*anEnd, F_DUPFD_CLOEXEC, 10);
            if (aHigh >= 0)
            {
                close(*anEnd);
                *anEnd = aHigh;
            }
        }
        std::vector<std::string> anEnvironment;
        for (char** anEntry = environ; *anEntry != nullptr; ++anEntry)
        {
            std::string aText = *anEntry;
            std::string aName = aText.substr(0, aText.find('='));
            bool aReplaced = aName.compare(0, 6, "GTEST_") == 0;
            for (const std::string& anExtra : theEnvironment)
                aReplaced |= anExtra.compare(0, aName.size() + 1, aName + "=") == 0;
            if (!aReplaced)
                anEnvironment.push_back(aText);
        }
        anEnvironment.insert(anEnvironment.end(), theEnvironment.begin(), theEnvironment.end());
        std::vector<char*> anEnvp;
        for (std::string& anEntry : anEnvironment)
            anEnvp.push_back(anEntry.data());
        anEnvp.push_back(nullptr);
        std::string aProgram = "/proc/self/exe";
        std::string aFilterArg = "--gtest_filter=" + theFilter;
        std::string aDisabledArg = "--gtest_also_run_disabled_tests";
        char* anArgv[] = {aProgram.data(), aFilterArg.data(), aDisabledArg.data(), nullptr};

        posix_spawn_file_actions_t anActions;
        posix_spawn_file_actions_init(&anActions);
        posix_spawn_file_actions_adddup2(&anActions, aReport[1], kTrialReportFd);
        posix_spawn_file_actions_adddup2(&anActions, aReply[0], kTrialReplyFd);
        posix_spawn_file_actions_addopen(&anActions, 1, theLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&anActions, 1, 2);
        int anError = posix_spawn(&mPid, aProgram.c_str(), &anActions, nullptr, anArgv, anEnvp.data());
        posix_spawn_file_actions_destroy(&anActions);
        close(aReport[1]);
        close(aReply[0]);
        mReportFd = aReport[0];
        mReplyFd = aReply[1];
        if (anError != 0)
        {
            mPid = -1;
            CloseFds();
            return false;
        }
        return true;
    }

    // The next line of the child's report; false at its end (the child
    // closed it or died) or when nothing came for theTimeoutSeconds (a
    // generous bound that only stops a hung child).
    bool ReadLine(std::string& theLine, int theTimeoutSeconds = 600)
    {
        for (;;)
        {
            size_t anEnd = mBuffer.find('\n', mBufferStart);
            if (anEnd != std::string::npos)
            {
                theLine.assign(mBuffer, mBufferStart, anEnd - mBufferStart);
                mBufferStart = anEnd + 1;
                if (mBufferStart > 65536)
                {
                    mBuffer.erase(0, mBufferStart);
                    mBufferStart = 0;
                }
                return true;
            }
            if (mReportFd < 0)
                return false;
            pollfd aPoll = {mReportFd, POLLIN, 0};
            int aReady = poll(&aPoll, 1, theTimeoutSeconds * 1000);
            if (aReady < 0 && errno == EINTR)
                continue;
            if (aReady <= 0)
            {
                mTimedOut = aReady == 0;
                return false;
            }
            char aChunk[65536];
            ssize_t n = read(mReportFd, aChunk, sizeof(aChunk));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            mBuffer.append(aChunk, size_t(n));
        }
    }

    // Lets a child waiting at a write moment go on.
    void Reply()
    {
        char aGo = 'g';
        while (write(mReplyFd, &aGo, 1) < 0 && errno == EINTR)
        {
        }
    }

    // SIGKILL, then the child's end.
    void Kill()
    {
        if (mPid > 0)
            kill(mPid, SIGKILL);
    }

    // Waits for the child's end; its wait status.
    int Wait()
    {
        if (mPid <= 0)
            return mStatus;
        while (waitpid(mPid, &mStatus, 0) < 0 && errno == EINTR)
        {
        }
        mPid = -1;
        CloseFds();
        return mStatus;
    }

    bool TimedOut() const { return mTimedOut; }

private:
    void CloseFds()
    {
        if (mReportFd >= 0)
            close(mReportFd);
        if (mReplyFd >= 0)
            close(mReplyFd);
        mReportFd = -1;
        mReplyFd = -1;
    }

    pid_t mPid = -1;
    int mStatus = 0;
    int mReportFd = -1;
    int mReplyFd = -1;
    std::string mBuffer;
    size_t mBufferStart = 0;
    bool mTimedOut = false;
};

} // namespace VornTest::KillTrialParts
