// The archive tool run as a program: extraction writes every entry below the
// target folder and never through a symbolic link it finds there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/core/PakWriter.h"
#include "support/ScratchFolder.h"

namespace
{

namespace fs = std::filesystem;

// Runs paktool with the arguments; its exit code, stderr in theErrors.
int RunPakTool(const std::string& theArguments, const ScratchFolder& theScratch, std::string& theErrors)
{
    const std::string aCommand = std::string(VORN_BINARY_DIR) + "/bin/paktool " + theArguments + " 2>" +
                                 theScratch.Path("errors.txt") + " >/dev/null";
    const int aStatus = std::system(aCommand.c_str());
    theErrors = theScratch.Read("errors.txt");
    return WIFEXITED(aStatus) ? WEXITSTATUS(aStatus) : -1;
}

} // namespace

TEST(PakTool, ExtractRefusesToWriteThroughLinks)
{
    ScratchFolder aScratch;
    aScratch.Write("outside/victim.txt", "untouched");
    aScratch.Write("out/placeholder", "");
    const fs::path anOut = aScratch.Root() / "out";
    const fs::path anOutside = aScratch.Root() / "outside";
    fs::create_directory_symlink(anOutside, anOut / "linked");
    fs::create_symlink(anOutside / "victim.txt", anOut / "file.txt");

    Vorn::PakWriter aWriter;
    struct Case { const char* name; bool written; } cases[] = {
        {"linked\\victim.txt", false},       // a linked folder
        {"LINKED\\new.txt", false},          // the same folder found in another case
        {"file.txt", false},                 // the file itself is a link
        {"plain\\deep\\ok.txt", true},       // ordinary entries still come out
        {"ok.txt", true},
    };
    for (const Case& c : cases)
        ASSERT_TRUE(aWriter.AddFile(c.name, std::string("from the archive")));
    ASSERT_TRUE(aWriter.Write(aScratch.Path("test.pak")));

    std::string anErrors;
    EXPECT_EQ(RunPakTool("extract " + aScratch.Path("test.pak") + " " + anOut.string(), aScratch, anErrors), 1)
        << "a refused entry fails the run";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string aRelative = c.name;
        for (char& ch : aRelative)
            if (ch == '\\')
                ch = '/';
        EXPECT_EQ(anErrors.find("\"" + aRelative + "\" through a symbolic link") != std::string::npos, !c.written)
            << anErrors;
        if (c.written)
        {
            EXPECT_EQ(aScratch.Read("out/" + aRelative), "from the archive");
        }
    }
    EXPECT_EQ(aScratch.Read("outside/victim.txt"), "untouched");
    EXPECT_FALSE(fs::exists(anOutside / "new.txt"));
    EXPECT_TRUE(fs::is_symlink(anOut / "file.txt")) << "the link itself is left as it was";
}
