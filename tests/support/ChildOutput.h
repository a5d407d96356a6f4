#pragma once
// A child process whose output comes to its parent through a pipe.
#include <unistd.h>

#include <cerrno>
#include <string>

namespace VornTest
{

// Forks; the child's theChildFd (1: stdout, 2: stderr) is the pipe's writing
// end, and the parent gets its reading end in theRead. The fork's result: 0 in
// the child, the child's id in the parent, -1 when the pipe or fork failed.
inline pid_t ForkWithOutput(int theChildFd, int& theRead)
{
    int aPipe[2];
    if (pipe(aPipe) != 0)
        return -1;
    const pid_t aPid = fork();
    if (aPid == 0)
    {
        close(aPipe[0]);
        dup2(aPipe[1], theChildFd);
        close(aPipe[1]);
        return 0;
    }
    close(aPipe[1]);
    if (aPid < 0)
        close(aPipe[0]);
    else
        theRead = aPipe[0];
    return aPid;
}

// Everything read from theFd up to its end (the writers closed it, or an
// error); theFd is closed.
inline std::string ReadToEnd(int theFd)
{
    std::string aText;
    char aBuffer[4096];
    for (;;)
    {
        const ssize_t aGot = read(theFd, aBuffer, sizeof(aBuffer));
        if (aGot < 0 && errno == EINTR)
            continue;
        if (aGot <= 0)
            break;
        aText.append(aBuffer, size_t(aGot));
    }
    close(theFd);
    return aText;
}

} // namespace VornTest
