// The game started on damaged data: each data file its sample path reads
// (settings, texts, credits, the particle file, the picture archive, the load
// screen, main menu and store scenes, the comics pages, levels, cell kinds,
// level backgrounds, hidden-object scenes, mini-game scenes, guides, the
// trophy room and end comic files) is in turn cut short, garbled or missing
// in a scratch copy of the program folder, and the game is started headless
// on it in a child process (this program again, running DamagedTrialChild).
// A trial passes when the child reaches the main menu (a first run) or runs
// its level, mini-game, guide or dialog for a while, and exits cleanly; a
// crash, a hang, a failed exit or a game stuck short of the menu fails it,
// named with the file and the damage.
//
// CI runs every file once, the damage turning from file to file;
// VORN_DAMAGED_ALL=1 runs every file with every damage, and
// VORN_DAMAGED_FILTER=TEXT only the trials whose description holds TEXT,
// VORN_DAMAGED_SEED=TEXT flips other bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fnmatch.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <fcntl.h>

#include "DamagedTrial.h"
#include "framework/app/AppTestSupport.h"
#include "framework/core/PakInterface.h"
#include "support/ScratchFolder.h"

extern char** environ;

namespace
{

using namespace VornTest;
namespace fs = std::filesystem;

// A child still running after this long is hung (a start takes a few
// seconds; the bound is for a machine whose every core is busy).
constexpr auto kHangBound = std::chrono::seconds(300);

std::string ProgramFolder() { return std::string(VORN_BINARY_DIR) + "/content"; }

std::vector<uint8_t> ReadBytes(const fs::path& thePath)
{
    std::ifstream anIn(thePath, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(anIn), std::istreambuf_iterator<char>());
}

std::string ReadText(const fs::path& thePath)
{
    std::vector<uint8_t> aBytes = ReadBytes(thePath);
    return std::string(aBytes.begin(), aBytes.end());
}

void WriteBytes(const fs::path& thePath, const std::vector<uint8_t>& theBytes)
{
    std::ofstream anOut(thePath, std::ios::binary | std::ios::trunc);
    anOut.write(reinterpret_cast<const char*>(theBytes.data()), static_cast<std::streamsize>(theBytes.size()));
}

// ---------------------------------------------------------------------------
// The files on trial

// Files matching a pattern (relative to the program folder; "*" also
// crosses folders) and how the game is started on them. The first group a
// file matches holds it. mOpen empty for a level group: the file itself
// when it is a level, else the first level that names it, else mFallback.
struct FileGroup
{
    const char* mPattern;
    TrialMode mMode;
    const char* mOpen = "";
    const char* mFallback = "";
    bool mPreload = false;
};

const FileGroup kGroups[] = {
    // Read at start-up, by the load screen, the main menu and the comics.
    {"data/gametexts.txt", TrialMode::FirstRun},
    {"data/gamesettings.xml", TrialMode::FirstRun},
    {"data/credits.txt", TrialMode::Start},
    {"particles/particles_pak.ptc", TrialMode::Start},
    {"main.pak", TrialMode::Start, "", "", true},
    {"data/levels/load_screen/*.xml", TrialMode::Start},
    {"data/levels/main_menu/*.xml", TrialMode::Start},
    {"data/levels/store/store_background.xml", TrialMode::Start},
    {"data/levels/store/store_tutorial_background.xml", TrialMode::Start},
    {"data/levels/store/aquarium_*.xml", TrialMode::Start},
    {"data/levels/store/central_table_*.xml", TrialMode::Start},
    {"data/store_fishes/*.xml", TrialMode::Start},
    {"data/start_comix/*.xml", TrialMode::FirstRun},
    {"fonts/*.txt", TrialMode::Start},
    {"data/animations/load_screen/*.anm", TrialMode::Start},
    {"data/animations/start_comix/*.anm", TrialMode::FirstRun},
    // Read once the player plays on.
    {"data/levels/store/store.xml", TrialMode::Level},
    {"data/levels/backgrounds/move_fish_mini_game.xml", TrialMode::MiniGame, "move_fishes"},
    {"data/levels/backgrounds/water_mini_game.xml", TrialMode::MiniGame, "water"},
    {"data/levels/backgrounds/contours_mini_game.xml", TrialMode::MiniGame, "contours"},
    {"data/levels/backgrounds/trinket_mini_game.xml", TrialMode::MiniGame, "trinkets"},
    {"data/levels/backgrounds/oxygen_delivering_game.xml", TrialMode::MiniGame, "oxygen_delivering"},
    {"data/levels/swap_boards/*.xml", TrialMode::Level},
    {"data/levels/chain_boards/*.xml", TrialMode::Level},
    {"data/levels/ho_boards/*.xml", TrialMode::Level},
    {"data/levels/backgrounds/*.xml", TrialMode::Level},
    {"data/cells/*.xml", TrialMode::Level, "", "data/levels/swap_boards/level_1.xml"},
    {"data/animations/*.anm", TrialMode::Level, "", "data/levels/swap_boards/level_1.xml"},
    {"data/dialogs/*.xml", TrialMode::Guide},
    {"data/levels/trophy_room/*.xml", TrialMode::Dialog, "trophy"},
    {"data/end_comix/*.xml", TrialMode::Dialog, "end_comix"},
};

struct TrialFile
{
    std::string mFile;
    TrialMode mMode;
    std::string mOpen;
    bool mPreload;
    size_t mGroup;          // index in kGroups
    size_t mPlace;          // place among the group's files
    size_t mGroupSize;
};

bool IsLevel(const std::string& theText) { return theText.find("level_type=") != std::string::npos; }

// Every file of the program folder that a group holds, in group order then
// name order, with what opens it.
std::vector<TrialFile> CollectTrialFiles(const fs::path& theFolder)
{
    std::vector<std::string> aFiles;
    for (const fs::directory_entry& anEntry : fs::recursive_directory_iterator(theFolder))
        if (anEntry.is_regular_file())
            aFiles.push_back(fs::relative(anEntry.path(), theFolder).generic_string());
    std::sort(aFiles.begin(), aFiles.end());

    std::vector<std::string> aLevels;
    for (const std::string& aFile : aFiles)
        if (aFile.rfind("data/levels/", 0) == 0 && aFile.find("/store/") == std::string::npos &&
            aFile.find("/main_menu/") == std::string::npos && aFile.find("/load_screen/") == std::string::npos &&
            IsLevel(ReadText(theFolder / aFile)))
            aLevels.push_back(aFile);

    std::vector<std::vector<TrialFile>> aByGroup(std::size(kGroups));
    for (const std::string& aFile : aFiles)
        for (size_t g = 0; g < std::size(kGroups); g++)
        {
            const FileGroup& aGroup = kGroups[g];
            if (fnmatch(aGroup.mPattern, aFile.c_str(), 0) != 0)
                continue;
            TrialFile aTrial{aFile, aGroup.mMode, aGroup.mOpen, aGroup.mPreload, g, 0, 0};
            if (aGroup.mMode == TrialMode::Level && aTrial.mOpen.empty())
            {
                if (IsLevel(ReadText(theFolder / aFile)))
                    aTrial.mOpen = aFile;
                else
                {
                    std::string aName = fs::path(aFile).filename().string();
                    for (const std::string& aLevel : aLevels)
                        if (ReadText(theFolder / aLevel).find(aName) != std::string::npos)
                        {
                            aTrial.mOpen = aLevel;
                            break;
                        }
                    if (aTrial.mOpen.empty())
                        aTrial.mOpen = aGroup.mFallback;
                }
            }
            if (aGroup.mMode == TrialMode::Guide)
                aTrial.mOpen = aFile;
            if (aGroup.mMode != TrialMode::Level || !aTrial.mOpen.empty())
                aByGroup[g].push_back(aTrial);
            break;
        }
    std::vector<TrialFile> aList;
    for (auto& aGroup : aByGroup)
        for (size_t i = 0; i < aGroup.size(); i++)
        {
            aGroup[i].mPlace = i;
            aGroup[i].mGroupSize = aGroup.size();
            aList.push_back(aGroup[i]);
        }
    return aList;
}

// Every file with every damage; or, for CI, the first and the middle file
// of every group (a group's files are alike), one damage each, the damage
// turning from trial to trial.
std::vector<Trial> SelectTrials(const std::vector<TrialFile>& theFiles, bool theAll, const std::string& theFilter)
{
    std::vector<Trial> aTrials;
    size_t aTurn = 0;
    for (const TrialFile& aFile : theFiles)
    {
        bool aRepresentative = aFile.mPlace == 0 || aFile.mPlace == aFile.mGroupSize / 2;
        if (!theAll && !aRepresentative)
            continue;
        for (int d = 0; d < kDamageCount; d++)
        {
            if (!theAll && d != static_cast<int>(aTurn % kDamageCount))
                continue;
            Trial aTrial{aFile.mFile, kAllDamages[d], aFile.mMode, aFile.mOpen, aFile.mPreload};
            if (theFilter.empty() || aTrial.Describe().find(theFilter) != std::string::npos)
                aTrials.push_back(aTrial);
        }
        aTurn++;
    }
    return aTrials;
}

// ---------------------------------------------------------------------------
// One child

struct ChildRun
{
    bool mStarted = false;
    bool mHung = false;
    int mStatus = 0;
    std::string mResult;    // what the child wrote; empty when it wrote nothing
    std::string mLog;       // its standard output and error
    double mSeconds = 0;
    std::chrono::seconds mBound = kHangBound;

    bool ExitedCleanly() const { return mStarted && !mHung && WIFEXITED(mStatus) && WEXITSTATUS(mStatus) == 0; }

    std::string Failure() const
    {
        if (!mStarted)
            return "the child did not start";
        if (mHung)
            return "hung (killed after " + std::to_string(mBound.count()) + " s)";
        if (WIFSIGNALED(mStatus))
            return std::string("crashed with signal ") + std::to_string(WTERMSIG(mStatus)) + " (" +
                   strsignal(WTERMSIG(mStatus)) + ")";
        if (!WIFEXITED(mStatus) || WEXITSTATUS(mStatus) != 0)
            return "exited with status " + std::to_string(WEXITSTATUS(mStatus));
        if (mResult.empty())
            return "exited without a result";
        return "";
    }

    // The last lines of the child's output, for a failure's message.
    std::string LogTail() const
    {
        std::vector<std::string> aLines;
        std::istringstream anIn(mLog);
        for (std::string aLine; std::getline(anIn, aLine);)
            aLines.push_back(aLine);
        std::string aTail;
        for (size_t i = aLines.size() > 12 ? aLines.size() - 12 : 0; i < aLines.size(); i++)
            aTail += "    " + aLines[i] + "\n";
        return aTail;
    }
};

// The child's environment: this process's, less every switch of the game
// and the per-user folders, plus the trial's.
std::vector<std::string> ChildEnvironment(const Trial& theTrial, const fs::path& theUser, const fs::path& theResult,
                                          const std::string& theSelfCheck)
{
    std::vector<std::string> anEnv;
    for (char** e = environ; *e != nullptr; e++)
    {
        std::string aVariable = *e;
        // The run's folder stays named, so the child's own folder goes with it.
        const bool aRunFolder = aVariable.rfind(std::string(VornTest::kScratchRootVariable) + "=", 0) == 0;
        if ((aVariable.rfind("VORN_", 0) == 0 && !aRunFolder) || aVariable.rfind("XDG_DATA_HOME=", 0) == 0 ||
            aVariable.rfind("XDG_CONFIG_HOME=", 0) == 0 || aVariable.rfind("SDL_VIDEODRIVER=", 0) == 0 ||
            aVariable.rfind("SDL_AUDIODRIVER=", 0) == 0)
            continue;
        anEnv.push_back(aVariable);
    }
    anEnv.push_back("SDL_VIDEODRIVER=dummy");
    anEnv.push_back("SDL_AUDIODRIVER=dummy");
    anEnv.push_back("VORN_HEADLESS=1");
    anEnv.push_back("XDG_DATA_HOME=" + (theUser / "data").string());
    anEnv.push_back("XDG_CONFIG_HOME=" + (theUser / "config").string());
    anEnv.push_back(std::string(kTrialResultVariable) + "=" + theResult.string());
    anEnv.push_back(std::string(kTrialModeVariable) + "=" + TrialModeName(theTrial.mMode));
    anEnv.push_back(std::string(kTrialPreloadVariable) + "=" + (theTrial.mPreload ? "1" : "0"));
    if (!theSelfCheck.empty())
        anEnv.push_back(std::string(kTrialSelfCheckVariable) + "=" + theSelfCheck);
    switch (theTrial.mMode)
    {
    case TrialMode::FirstRun:
    case TrialMode::Start:
        break;
    case TrialMode::Level:
        anEnv.push_back("VORN_LEVEL=" + theTrial.mOpen);
        break;
    case TrialMode::MiniGame:
        anEnv.push_back("VORN_LEVEL=data/levels/store/store.xml");
        anEnv.push_back("VORN_MINIGAME=" + theTrial.mOpen);
        break;
    case TrialMode::Guide:
        anEnv.push_back("VORN_SCENE=data/levels/samples/scene_objects.xml");
        anEnv.push_back("VORN_GUIDE=" + theTrial.mOpen);
        break;
    case TrialMode::Dialog:
        anEnv.push_back("VORN_DIALOG=" + theTrial.mOpen);
        break;
    }
    return anEnv;
}

// Starts this program as the trial's child in theProgram, waits for it (up
// to the hang bound) and collects what it left. theSelfCheck: the child
// crashes or hangs on purpose ("crash", "hang").
ChildRun RunChild(const Trial& theTrial, const fs::path& theProgram, const fs::path& theWork,
                  const std::string& theSelfCheck = "", std::chrono::seconds theBound = kHangBound)
{
    ChildRun aRun;
    aRun.mBound = theBound;
    const fs::path aUser = theWork / "user";
    const fs::path aResult = theWork / "result.txt";
    const fs::path aLog = theWork / "child.log";
    std::error_code anError;
    fs::remove_all(aUser, anError);
    fs::remove(aResult, anError);
    fs::create_directories(aUser / "data");
    fs::create_directories(aUser / "config");

    std::vector<std::string> anEnv = ChildEnvironment(theTrial, aUser, aResult, theSelfCheck);
    std::vector<char*> anEnvp;
    for (std::string& aVariable : anEnv)
        anEnvp.push_back(aVariable.data());
    anEnvp.push_back(nullptr);
    // The running program itself, even when a rebuild has replaced its file.
    std::string aSelf = "/proc/self/exe";
    std::string aFilter = "--gtest_filter=DamagedTrialChild.Run";
    std::vector<char*> anArgv = {aSelf.data(), aFilter.data(), nullptr};
    std::string aFolder = theProgram.string();
    std::string aLogPath = aLog.string();

    auto aStart = std::chrono::steady_clock::now();
    pid_t aChild = fork();
    if (aChild < 0)
        return aRun;
    if (aChild == 0)
    {
        int aFile = open(aLogPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (aFile >= 0)
        {
            dup2(aFile, 1);
            dup2(aFile, 2);
            close(aFile);
        }
        int aNull = open("/dev/null", O_RDONLY);
        if (aNull >= 0)
            dup2(aNull, 0);
        if (chdir(aFolder.c_str()) != 0)
            _exit(126);
        execve(aSelf.c_str(), anArgv.data(), anEnvp.data());
        _exit(127);
    }
    aRun.mStarted = true;
    // Polled, so a hung child is stopped; the bound is generous, and a child
    // that ends early is seen within a few milliseconds.
    while (true)
    {
        pid_t aDone = waitpid(aChild, &aRun.mStatus, WNOHANG);
        if (aDone == aChild)
            break;
        if (std::chrono::steady_clock::now() - aStart > theBound)
        {
            aRun.mHung = true;
            kill(aChild, SIGKILL);
            waitpid(aChild, &aRun.mStatus, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    aRun.mSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - aStart).count();
    aRun.mResult = ReadText(aResult);
    aRun.mLog = ReadText(aLog);
    return aRun;
}

// A trial's verdict: empty when it passed.
std::string Judge(const Trial& theTrial, const ChildRun& theRun)
{
    std::string aFailure = theRun.Failure();
    if (!aFailure.empty())
        return aFailure;
    if (theRun.mResult.rfind("done", 0) != 0)
        return "the game got stuck: " + theRun.mResult;
    if (IsStartMode(theTrial.mMode) && theRun.mResult.find("board=main_menu") == std::string::npos)
        return "did not reach the main menu: " + theRun.mResult;
    // The board factory opens the main menu for a level file it cannot read.
    bool anUnreadable = theTrial.mDamage == Damage::Missing || theTrial.mDamage == Damage::Empty;
    if (anUnreadable && theTrial.mMode == TrialMode::Level && theTrial.mFile == theTrial.mOpen &&
        theRun.mResult.find("board=main_menu") == std::string::npos)
        return "an unreadable level did not give the main menu: " + theRun.mResult;
    return "";
}

// A scratch copy of the program folder that trials damage, one file at a
// time, each put back before the next.
class ProgramCopy
{
public:
    explicit ProgramCopy(const fs::path& theRoot) : mProgram(theRoot / "program"), mWork(theRoot / "work")
    {
        std::error_code anError;
        fs::create_directories(theRoot, anError);
        fs::copy(ProgramFolder(), mProgram, fs::copy_options::recursive, anError);
        fs::create_directories(mWork, anError);
    }

    // Damages the file, runs the child, puts the file back.
    ChildRun RunTrial(const Trial& theTrial) const
    {
        const fs::path aPath = mProgram / theTrial.mFile;
        std::vector<uint8_t> anOriginal = ReadBytes(aPath);
        bool anArchive = theTrial.mFile == "main.pak";
        Vorn::PakDirectory aDirectory;
        if (anArchive)
            Vorn::ParsePakDirectory(anOriginal.data(), anOriginal.size(), aDirectory);
        std::optional<std::vector<uint8_t>> aDamaged =
            DamageBytes(anOriginal, theTrial.mDamage, theTrial.mFile + mSeed, anArchive, aDirectory.mDirectoryLength);
        std::error_code anError;
        if (aDamaged)
            WriteBytes(aPath, *aDamaged);
        else
            fs::remove(aPath, anError);
        ChildRun aRun = RunChild(theTrial, mProgram, mWork);
        WriteBytes(aPath, anOriginal);
        return aRun;
    }

    const fs::path mProgram;
    const fs::path mWork;
    // VORN_DAMAGED_SEED=TEXT: other places and values for the flips.
    const std::string mSeed = getenv("VORN_DAMAGED_SEED") != nullptr ? getenv("VORN_DAMAGED_SEED") : "";
};

class DamagedFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!fs::exists(ProgramFolder() + "/fonts") || !fs::exists(ProgramFolder() + "/main.pak"))
            GTEST_SKIP() << "build the content first";
    }

    ScratchFolder mScratch;
};

TEST(DamagedFileTable, TheDamagesCutGarbleAndRemoveAsNamed)
{
    const std::string aText = "<?xml version=\"1.0\"?>\n<level a=\"1\">\n  <cell b=\"2\"/>\n</level>\n";
    const std::vector<uint8_t> aBytes(aText.begin(), aText.end());
    auto Damaged = [&](Damage theDamage) { return *DamageBytes(aBytes, theDamage, "data/x.xml", false); };

    EXPECT_EQ(Damaged(Damage::CutHalf).size(), aBytes.size() / 2);
    EXPECT_EQ(Damaged(Damage::CutOneShort).size(), aBytes.size() - 1);
    std::vector<uint8_t> aCut = Damaged(Damage::CutInTag);
    ASSERT_GE(aCut.size(), 2u);
    EXPECT_EQ(aCut[aCut.size() - 2], '<'); // two bytes into the tag that follows the middle
    EXPECT_GT(aCut.size(), aBytes.size() / 2);
    EXPECT_TRUE(Damaged(Damage::Empty).empty());
    EXPECT_FALSE(DamageBytes(aBytes, Damage::Missing, "data/x.xml", false).has_value());

    std::vector<uint8_t> aFlipped = Damaged(Damage::Flipped);
    ASSERT_EQ(aFlipped.size(), aBytes.size());
    EXPECT_NE(aFlipped, aBytes);
    EXPECT_EQ(aFlipped, Damaged(Damage::Flipped)); // seeded by the name: the same every run
    EXPECT_NE(aFlipped, *DamageBytes(aBytes, Damage::Flipped, "data/y.xml", false));

    std::vector<uint8_t> aKept = *DamageBytes(aBytes, Damage::Flipped, "main.pak", true, 40);
    EXPECT_TRUE(std::equal(aBytes.begin(), aBytes.begin() + 40, aKept.begin())); // the directory stays whole
    EXPECT_NE(aKept, aBytes);

    std::vector<uint8_t> aWide = Damaged(Damage::WrongEncoding);
    ASSERT_EQ(aWide.size(), 2 + 2 * aBytes.size());
    EXPECT_EQ(aWide[0], 0xFE);
    EXPECT_EQ(aWide[3], '<');
    const std::vector<uint8_t> aUtf16 = {0xFF, 0xFE, 'a', 0, 'b', 0};
    EXPECT_EQ(*DamageBytes(aUtf16, Damage::WrongEncoding, "t.txt", false), (std::vector<uint8_t>{'a', 'b'}));
    std::vector<uint8_t> anArchive = *DamageBytes(aUtf16, Damage::WrongEncoding, "main.pak", true);
    EXPECT_EQ(anArchive[0], 0xFF ^ 0x5A);
}

// The harness itself: the untouched copy reaches the main menu through the
// comics, and every file group finds its files.
TEST_F(DamagedFilesTest, TheUndamagedCopyReachesTheMainMenuThroughTheComics)
{
    ProgramCopy aCopy(mScratch.Root());
    std::vector<TrialFile> aFiles = CollectTrialFiles(aCopy.mProgram);
    for (const char* aWanted : {"data/gamesettings.xml", "data/gametexts.txt", "main.pak", "data/start_comix/page_1.xml",
                                "data/levels/main_menu/mainmenu.xml", "data/levels/swap_boards/level_1.xml"})
    {
        SCOPED_TRACE(aWanted);
        EXPECT_TRUE(std::any_of(aFiles.begin(), aFiles.end(), [&](const TrialFile& f) { return f.mFile == aWanted; }));
    }
    for (const TrialFile& aFile : aFiles)
        if (aFile.mFile == "data/cells/oxygen.xml" || aFile.mFile == "data/levels/backgrounds/kelp_reef.xml")
        {
            SCOPED_TRACE(aFile.mFile);
            EXPECT_TRUE(aFile.mMode == TrialMode::Level && IsLevel(ReadText(aCopy.mProgram / aFile.mOpen)));
        }

    Trial aTrial{"(no file damaged)", Damage::Empty, TrialMode::FirstRun, "", false};
    ChildRun aRun = RunChild(aTrial, aCopy.mProgram, aCopy.mWork);
    EXPECT_EQ(Judge(aTrial, aRun), "") << aRun.LogTail();
    EXPECT_NE(aRun.mResult.find("comics=1"), std::string::npos) << aRun.mResult;
}

// A child that crashes is reported with its signal and the end of its
// crash report; one that never ends is stopped at the bound and reported
// hung (the bound is short here: this child never ends by itself).
TEST_F(DamagedFilesTest, ACrashingOrHungChildFailsItsTrialWithTheReason)
{
    ProgramCopy aCopy(mScratch.Root());
    Trial aTrial{"data/credits.txt", Damage::Missing, TrialMode::Start, "", false};

    ChildRun aCrash = RunChild(aTrial, aCopy.mProgram, aCopy.mWork, "crash");
#ifdef VORN_TEST_SANITIZED
    EXPECT_NE(Judge(aTrial, aCrash), ""); // the sanitizer reports the fault and exits
#else
    EXPECT_EQ(Judge(aTrial, aCrash).rfind("crashed with signal 11", 0), 0u) << Judge(aTrial, aCrash);
    EXPECT_NE(aCrash.LogTail().find("Close Now"), std::string::npos) << aCrash.LogTail();
#endif

    ChildRun aHang = RunChild(aTrial, aCopy.mProgram, aCopy.mWork, "hang", std::chrono::seconds(2));
    EXPECT_EQ(Judge(aTrial, aHang), "hung (killed after 2 s)");
}

// VORN_DAMAGED_JOBS=N runs N children at a time, each on its own copy.
TEST_F(DamagedFilesTest, EveryDataFileCutGarbledOrMissingStillStartsTheGame)
{
    const char* anAll = getenv("VORN_DAMAGED_ALL");
    const char* aFilter = getenv("VORN_DAMAGED_FILTER");
    const char* aJobsText = getenv("VORN_DAMAGED_JOBS");
    const bool aVerbose = getenv("VORN_DAMAGED_VERBOSE") != nullptr;
    int aJobs = std::clamp(aJobsText != nullptr ? std::atoi(aJobsText) : 1, 1, 16);
    std::vector<Trial> aTrials =
        SelectTrials(CollectTrialFiles(ProgramFolder()), anAll != nullptr && std::string(anAll) == "1",
                     aFilter != nullptr ? aFilter : "");
    ASSERT_FALSE(aTrials.empty());

    std::mutex aLock;
    std::vector<std::string> aFailures;
    std::atomic<size_t> aNext{0};
    double aSeconds = 0;
    auto aWorker = [&](int theJob) {
        ProgramCopy aCopy(mScratch.Root() / ("job" + std::to_string(theJob)));
        for (size_t i = aNext++; i < aTrials.size(); i = aNext++)
        {
            ChildRun aRun = aCopy.RunTrial(aTrials[i]);
            std::string aVerdict = Judge(aTrials[i], aRun);
            std::lock_guard<std::mutex> aGuard(aLock);
            aSeconds += aRun.mSeconds;
            if (!aVerdict.empty())
                aFailures.push_back(aTrials[i].Describe() + ": " + aVerdict + "\n" + aRun.LogTail());
            if (aVerbose)
                std::printf("  %s: %s (%.1f s)\n", aTrials[i].Describe().c_str(),
                            aVerdict.empty() ? aRun.mResult.c_str() : aVerdict.c_str(), aRun.mSeconds);
        }
    };
    std::vector<std::thread> aThreads;
    for (int j = 0; j < aJobs; j++)
        aThreads.emplace_back(aWorker, j);
    for (std::thread& aThread : aThreads)
        aThread.join();
    for (const std::string& aFailure : aFailures)
        ADD_FAILURE() << aFailure;
    std::printf("%zu damaged-file trials, %zu failed, %.1f s in children\n", aTrials.size(), aFailures.size(),
                aSeconds);
}

} // namespace
