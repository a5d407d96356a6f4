#pragma once
// Checkpoints of a demo replay in a real window: a list of update steps, each
// with a name, at which the replay stops, writes its own frame of that step
// and waits until a watcher outside the process has looked at the window.
//
// The list is a text file, one checkpoint a line, "<update> <name>" (blank
// lines and lines starting with '#' are skipped). Names become file names, so
// they hold only letters, digits, '_' and '-' (at most 64). The steps rise
// strictly from line to line.
//
// The hand-over in the checkpoint folder, for a checkpoint "menu" at step 812:
//     menu.frame.png   the program's own frame of step 812, written first
//     menu.ready       then this, holding "812\n": the window shows that frame
//     menu.grabbed     written by the watcher when it is done; the replay goes on
// A watcher that never answers holds the replay for kDemoCheckpointWaitMs at
// most; the replay then goes on and says so on standard error.
#include <cstdint>
#include <string>
#include <vector>

namespace Vorn
{

struct DemoCheckpoint
{
    int mUpdate = 0;
    std::string mName;
};

constexpr uint32_t kDemoCheckpointWaitMs = 300000;

// Reads a checkpoint list; false, with theError naming the line and what is
// wrong with it, for anything but a well-formed list.
bool ParseDemoCheckpoints(const std::string& theText, std::vector<DemoCheckpoint>& theCheckpoints,
                          std::string& theError);
// The same for a file; a missing or unreadable file is an error too.
bool ReadDemoCheckpoints(const std::string& thePath, std::vector<DemoCheckpoint>& theCheckpoints,
                         std::string& theError);

// The hand-over files of a checkpoint in theFolder.
std::string DemoCheckpointFile(const std::string& theFolder, const std::string& theName, const char* theSuffix);

} // namespace Vorn
