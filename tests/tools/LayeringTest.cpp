// The libraries stand in layers, each using only those it names as its
// dependencies in CMakeLists.txt (and what they stand on). This reads those
// declarations and every source file's quoted includes, so a file that
// reaches up to a library above its own fails here, not in a later link.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{

namespace fs = std::filesystem;

struct Library
{
    std::vector<std::string> mFolders; // relative to the source tree, with '/'
    std::vector<std::string> mDeps;    // names of other project libraries
};

std::string ReadAll(const fs::path& thePath)
{
    std::ifstream aFile(thePath, std::ios::binary);
    std::stringstream aText;
    aText << aFile.rdbuf();
    return aText.str();
}

// Every "vorn_library(name folder [SUBFOLDERS ...] [DEPS ...])" of the file.
std::map<std::string, Library> ReadLibraries(const std::string& theCMakeText)
{
    std::map<std::string, Library> aLibraries;
    const std::regex aCall(R"(vorn_library\(([^)]*)\))");
    for (std::sregex_iterator it(theCMakeText.begin(), theCMakeText.end(), aCall), anEnd; it != anEnd; ++it)
    {
        std::istringstream aWords((*it)[1].str());
        std::vector<std::string> aList;
        for (std::string aWord; aWords >> aWord;)
            aList.push_back(aWord);
        if (aList.size() < 2)
            continue;
        Library aLibrary;
        std::string aMode;
        std::vector<std::string> aSubfolders;
        for (size_t i = 2; i < aList.size(); i++)
        {
            if (aList[i] == "SUBFOLDERS" || aList[i] == "DEPS")
                aMode = aList[i];
            else if (aMode == "SUBFOLDERS")
                aSubfolders.push_back(aList[i]);
            else if (aMode == "DEPS" && aList[i].find("::") == std::string::npos)
                aLibrary.mDeps.push_back(aList[i]);
        }
        if (aSubfolders.empty())
            aLibrary.mFolders.push_back(aList[1]);
        for (const std::string& aSub : aSubfolders)
            aLibrary.mFolders.push_back(aList[1] + "/" + aSub);
        aLibraries[aList[0]] = aLibrary;
    }
    return aLibraries;
}

// The library whose folder holds theFile directly, or "" for a file outside
// every library (the entry point and the headers above the libraries).
std::string LibraryOf(const std::map<std::string, Library>& theLibraries, const std::string& theFile)
{
    const std::string aFolder = fs::path(theFile).parent_path().generic_string();
    for (const auto& [aName, aLibrary] : theLibraries)
        for (const std::string& aLibraryFolder : aLibrary.mFolders)
            if (aFolder == aLibraryFolder)
                return aName;
    return "";
}

std::set<std::string> Reachable(const std::map<std::string, Library>& theLibraries, const std::string& theName)
{
    std::set<std::string> aSeen{theName};
    std::vector<std::string> aToDo{theName};
    while (!aToDo.empty())
    {
        const std::string aName = aToDo.back();
        aToDo.pop_back();
        auto it = theLibraries.find(aName);
        if (it == theLibraries.end())
            continue;
        for (const std::string& aDep : it->second.mDeps)
            if (aSeen.insert(aDep).second)
                aToDo.push_back(aDep);
    }
    return aSeen;
}

// The known upward references: classes whose own interface takes the
// application object forward-declare it, and only their .cpp files include
// its header (the widget manager also locks a surface image of the screen).
// A header never reaches up, and no other file may.
bool IsKnownUpwardReference(const std::string& theFile, const std::string& theIncluded)
{
    if (theFile.size() < 4 || theFile.compare(theFile.size() - 4, 4, ".cpp") != 0)
        return false;
    if (theIncluded == "framework/app/VornAppBase.h")
        return theFile == "framework/graphics/FontData.cpp" || theFile == "framework/graphics/ImageFont.cpp" ||
               theFile == "framework/display/DDInterface.cpp" || theFile.rfind("framework/widgets/", 0) == 0;
    return theFile == "framework/widgets/WidgetManager.cpp" && theIncluded == "framework/display/DDImage.h";
}

} // namespace

TEST(Layering, TheDeclarationsAreRead)
{
    const auto aLibraries = ReadLibraries(ReadAll(fs::path(VORN_SOURCE_DIR) / "CMakeLists.txt"));
    ASSERT_TRUE(aLibraries.count("vorn_platform"));
    ASSERT_TRUE(aLibraries.count("game_app"));
    EXPECT_EQ(aLibraries.at("vorn_platform").mFolders.size(), 4u);
    EXPECT_TRUE(Reachable(aLibraries, "game_minigames").count("vorn_platform"));
    EXPECT_FALSE(Reachable(aLibraries, "game_app").count("game_scene"));
    EXPECT_EQ(LibraryOf(aLibraries, "game/app/Example.cpp"), "game_app");
    EXPECT_EQ(LibraryOf(aLibraries, "game/Main.cpp"), "");
    EXPECT_FALSE(IsKnownUpwardReference("framework/widgets/Widget.h", "framework/app/VornAppBase.h"));
    EXPECT_FALSE(IsKnownUpwardReference("game/app/Main.cpp", "game/InstallGame.h"));
}

TEST(Layering, NoSourceFileIncludesALibraryAboveItsOwn)
{
    const fs::path aRoot(VORN_SOURCE_DIR);
    const auto aLibraries = ReadLibraries(ReadAll(aRoot / "CMakeLists.txt"));
    ASSERT_FALSE(aLibraries.empty());
    const std::regex anInclude(R"(^\s*#\s*include\s*\"([^\"]+)\")");
    int aFilesRead = 0;
    for (const char* aTop : {"platform", "framework", "game"})
    {
        for (const auto& anEntry : fs::recursive_directory_iterator(aRoot / aTop))
        {
            const std::string anExtension = anEntry.path().extension().string();
            if (!anEntry.is_regular_file() || (anExtension != ".cpp" && anExtension != ".h" && anExtension != ".c"))
                continue;
            const std::string aFile = fs::relative(anEntry.path(), aRoot).generic_string();
            const std::string aLibrary = LibraryOf(aLibraries, aFile);
            if (aLibrary.empty())
                continue;
            aFilesRead++;
            const std::set<std::string> anAllowed = Reachable(aLibraries, aLibrary);
            std::istringstream aLines(ReadAll(anEntry.path()));
            int aLineNumber = 0;
            for (std::string aLine; std::getline(aLines, aLine);)
            {
                aLineNumber++;
                std::smatch aMatch;
                if (!std::regex_search(aLine, aMatch, anInclude))
                    continue;
                const std::string anIncluded = aMatch[1].str();
                if (!fs::exists(aRoot / anIncluded))
                    continue; // relative to the file's own folder, or a system header
                const std::string aTarget = LibraryOf(aLibraries, anIncluded);
                if (IsKnownUpwardReference(aFile, anIncluded))
                    continue;
                EXPECT_TRUE(!aTarget.empty() && anAllowed.count(aTarget))
                    << aFile << ":" << aLineNumber << " (" << aLibrary << ") includes " << anIncluded << " ("
                    << (aTarget.empty() ? "above every library" : aTarget) << ")";
            }
        }
    }
    EXPECT_GT(aFilesRead, 100);
}
