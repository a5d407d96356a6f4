// The sample game's pictures against the data that names them: every XML
// data file under content/data is walked, and each picture an attribute
// names must load from the build's program folder (the archive or a loose
// file, any extension the image lookup tries, with the alpha-file
// convention), each side file's grid must divide its picture into whole
// cels, and the pictures the code draws as fixed sheets (the match cells, the
// lock, the hidden-object result picture, the opponent's cursor) must have
// the grid and cel size that code cuts them into.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "framework/core/PakInterface.h"
#include "framework/graphics/ImageLib.h"
#include "game/app/XmlNode.h"
#include "platform/os/Files.h"

namespace
{

using namespace Vorn;
namespace fs = std::filesystem;

const std::string kProgramFolder = std::string(VORN_BINARY_DIR) + "/content";
const std::string kDataFolder = std::string(VORN_SOURCE_DIR) + "/content/data";

// Where a data file names a picture.
struct PictureRef
{
    std::string mPicture;   // "images/..." without extension
    std::string mWhere;     // data file and attribute
};

std::string Lower(std::string theText)
{
    std::transform(theText.begin(), theText.end(), theText.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return theText;
}

std::string WithoutExtension(const std::string& thePath)
{
    size_t aDot = thePath.rfind('.');
    size_t aSlash = thePath.find_last_of("/\\");
    if (aDot == std::string::npos || (aSlash != std::string::npos && aDot < aSlash))
        return thePath;
    return thePath.substr(0, aDot);
}

// Every token of every attribute that starts with "images/" names a picture
// (a scene object's "image", a hover "over_image", an opponent's "ai_image",
// a scene's "stats_dialog_image", a command's argument), except a store
// visitor point's "path", which names a folder of pictures.
void CollectRefs(const CXmlNode& theNode, const std::string& theFile, std::vector<PictureRef>& thePictures,
                 std::vector<PictureRef>& theFolders, std::vector<PictureRef>& theStatsPictures)
{
    for (int i = 0; i < theNode.GetAttributeCount(); i++)
    {
        const CXmlAttribute& anAttribute = *theNode.GetAttributeAt(i);
        std::istringstream aTokens(anAttribute.mValue);
        std::string aToken;
        while (aTokens >> aToken)
        {
            std::string aPath = aToken;
            std::replace(aPath.begin(), aPath.end(), '\\', '/');
            if (Lower(aPath).rfind("images/", 0) != 0)
                continue;
            PictureRef aRef{WithoutExtension(aPath), theFile + " <" + theNode.mName + " " + anAttribute.mName + ">"};
            if (theNode.mName == "point" && anAttribute.mName == "path")
                theFolders.push_back(aRef);
            else
                thePictures.push_back(aRef);
            if (anAttribute.mName == "stats_dialog_image")
                theStatsPictures.push_back(aRef);
        }
    }
    for (int i = 0; i < theNode.GetChildCount(); i++)
        CollectRefs(*theNode.GetChildAt(i), theFile, thePictures, theFolders, theStatsPictures);
}

class ContentPicturesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        sOldFolder = Platform::GetCurrentFolder();
        ASSERT_TRUE(Platform::SetCurrentFolder(kProgramFolder));
        static bool sArchiveAdded = false;
        if (!sArchiveAdded)
            sArchiveAdded = gPakInterface->AddArchive("main.pak");
        ASSERT_TRUE(sArchiveAdded) << "the build's main.pak";
    }
    static void TearDownTestSuite() { Platform::SetCurrentFolder(sOldFolder); }

    // The picture as the game's image lookup reads it (null when it does not
    // load); each path is read once for the whole suite.
    static const ImageLib::Image* Load(const std::string& thePath)
    {
        std::string aKey = Lower(thePath);
        auto it = sLoaded.find(aKey);
        if (it == sLoaded.end())
            it = sLoaded.emplace(aKey, std::unique_ptr<ImageLib::Image>(ImageLib::GetImage(thePath, true))).first;
        return it->second.get();
    }

    // The side file's grid ("cols", "rows", 1 when absent) and frame delay
    // (0 when absent); false without a side file.
    struct Grid
    {
        int mCols = 1;
        int mRows = 1;
        float mDelay = 0;
    };
    static bool ReadSideFile(const std::string& thePicture, Grid& theGrid)
    {
        std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(kProgramFolder + "/" + thePicture + ".xml");
        if (aRoot == nullptr)
            return false;
        theGrid.mCols = std::atoi(aRoot->GetValue("cols", "1").c_str());
        theGrid.mRows = std::atoi(aRoot->GetValue("rows", "1").c_str());
        theGrid.mDelay = static_cast<float>(std::atof(aRoot->GetValue("frame_delay", "0").c_str()));
        return true;
    }

    // The resource manifest is read by the resource manager's own reader
    // (attributes without values): its pictures are the "Image" paths under
    // the folder the last "SetDefaults" gives.
    static void CollectManifest(const fs::path& theFile, std::vector<PictureRef>& thePictures)
    {
        std::ifstream anIn(theFile);
        const std::regex aDefaults("<SetDefaults[^>]*\\bpath=\"([^\"]*)\"");
        const std::regex anImage("<Image[^>]*\\bpath=\"([^\"]*)\"");
        std::string aFolder, aLine;
        std::smatch aMatch;
        while (std::getline(anIn, aLine))
            if (std::regex_search(aLine, aMatch, aDefaults))
                aFolder = aMatch[1].str();
            else if (std::regex_search(aLine, aMatch, anImage))
                thePictures.push_back({aFolder + "/" + aMatch[1].str(), "data/resources.xml <Image path>"});
    }

    struct Walk
    {
        int mFiles = 0;
        std::vector<PictureRef> mPictures;
        std::vector<PictureRef> mFolders;
        std::vector<PictureRef> mStatsPictures;
        std::vector<PictureRef> mCells;     // "images/cells/" + a cell kind's name
    };
    static const Walk& DataFiles()
    {
        static Walk sWalk = []
        {
            Walk aWalk;
            for (const fs::directory_entry& anEntry : fs::recursive_directory_iterator(kDataFolder))
            {
                if (!anEntry.is_regular_file() || Lower(anEntry.path().extension().string()) != ".xml")
                    continue;
                std::string aFile = fs::relative(anEntry.path(), kDataFolder).generic_string();
                if (aFile == "resources.xml")
                {
                    aWalk.mFiles++;
                    CollectManifest(anEntry.path(), aWalk.mPictures);
                    continue;
                }
                std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(anEntry.path().string());
                EXPECT_NE(aRoot, nullptr) << aFile << " does not read";
                if (aRoot == nullptr)
                    continue;
                aWalk.mFiles++;
                CollectRefs(*aRoot, "data/" + aFile, aWalk.mPictures, aWalk.mFolders, aWalk.mStatsPictures);
                // A cell kind draws the sheet of its name.
                if (aFile.rfind("cells/", 0) == 0 && aRoot->FindAttribute("name") != nullptr)
                    aWalk.mCells.push_back(
                        {"images/cells/" + aRoot->GetValue("name"), "data/" + aFile + " <cell name>"});
            }
            return aWalk;
        }();
        return sWalk;
    }

    // A sheet the code cuts into cols x rows cels: its side file gives the
    // same grid, its sides divide into whole cels, and, where the code uses
    // a fixed cel size, the cels have it (theCel 0: any size).
    static void ExpectSheet(const PictureRef& theRef, int theCols, int theRows, int theCel)
    {
        SCOPED_TRACE(theRef.mPicture + " (" + theRef.mWhere + ")");
        const ImageLib::Image* anImage = Load(theRef.mPicture);
        ASSERT_NE(anImage, nullptr) << "the picture does not load";
        Grid aGrid;
        ASSERT_TRUE(ReadSideFile(theRef.mPicture, aGrid)) << "a sheet needs its side file (grid and frame delay)";
        EXPECT_EQ(aGrid.mCols, theCols);
        EXPECT_EQ(aGrid.mRows, theRows);
        EXPECT_GT(aGrid.mDelay, 0.0f);
        EXPECT_EQ(anImage->mWidth % theCols, 0) << anImage->mWidth << " wide";
        EXPECT_EQ(anImage->mHeight % theRows, 0) << anImage->mHeight << " high";
        if (theCel > 0)
        {
            EXPECT_EQ(anImage->mWidth, theCols * theCel) << "cels of " << theCel << " pixels";
            EXPECT_EQ(anImage->mHeight, theRows * theCel) << "cels of " << theCel << " pixels";
        }
    }

    static std::string sOldFolder;
    static std::map<std::string, std::unique_ptr<ImageLib::Image>> sLoaded;
};

std::string ContentPicturesTest::sOldFolder;
std::map<std::string, std::unique_ptr<ImageLib::Image>> ContentPicturesTest::sLoaded;

TEST_F(ContentPicturesTest, EveryPictureTheDataNamesLoads)
{
    const Walk& aWalk = DataFiles();
    EXPECT_GT(aWalk.mFiles, 50) << "the walk found the data files";
    ASSERT_GT(aWalk.mPictures.size(), 100u);
    for (const PictureRef& aRef : aWalk.mPictures)
        EXPECT_NE(Load(aRef.mPicture), nullptr) << aRef.mPicture << " named by " << aRef.mWhere << " does not load";
}

TEST_F(ContentPicturesTest, EveryVisitorFolderHoldsPictures)
{
    const Walk& aWalk = DataFiles();
    ASSERT_FALSE(aWalk.mFolders.empty());
    for (const PictureRef& aRef : aWalk.mFolders)
    {
        SCOPED_TRACE(aRef.mPicture + " (" + aRef.mWhere + ")");
        std::string aFolder = aRef.mPicture;
        if (aFolder.back() != '/')
            aFolder += '/';
        FindData aData;
        FindHandle aSearch = PakFindFirstFile(aFolder + "*.*", &aData);
        ASSERT_NE(aSearch, kInvalidFindHandle) << "no such folder";
        int aPictures = 0;
        do
        {
            std::string aName = aData.mFileName;
            if ((aData.mFileAttributes & Platform::kFileAttributeDirectory) != 0 || aName == "." || aName == "..")
                continue;
            aPictures++;
            EXPECT_NE(Load(aFolder + WithoutExtension(aName)), nullptr) << aName;
        } while (PakFindNextFile(aSearch, &aData));
        PakFindCloseFile(aSearch);
        EXPECT_GT(aPictures, 0);
    }
}

// The hidden-object result dialog plays its picture as a 6 x 6 sheet, a cel
// a sixth of each side; the match boards cut cell sheets into 6 x 6 cels of
// 74 pixels, mirrored ones too.
TEST_F(ContentPicturesTest, PicturesDrawnAsSheetsHaveTheirGrid)
{
    const Walk& aWalk = DataFiles();
    ASSERT_FALSE(aWalk.mStatsPictures.empty());
    for (const PictureRef& aRef : aWalk.mStatsPictures)
        ExpectSheet(aRef, 6, 6, 0);
    ASSERT_GE(aWalk.mCells.size(), 10u);
    for (const PictureRef& aRef : aWalk.mCells)
        ExpectSheet(aRef, 6, 6, 74);

    // Sheets the code names itself.
    ExpectSheet({"images/interface/ho_scene_stats_dialog/stats_picture", "the result dialog's stand-in"}, 6, 6, 0);
    ExpectSheet({"images/cells/lock", "a locked cell's lock"}, 6, 6, 74);
}

// The opponent's turn cursor is cut into 36 cursors of a sixth of each side
// at start-up; it has no side file.
TEST_F(ContentPicturesTest, TheOpponentCursorSheetSplitsIntoSixths)
{
    const ImageLib::Image* aSheet = Load("images/cursors/ai_turn");
    ASSERT_NE(aSheet, nullptr);
    EXPECT_EQ(aSheet->mWidth % 6, 0);
    EXPECT_EQ(aSheet->mHeight % 6, 0);
}

// Every side file in the program folder belongs to a picture that loads,
// divides it into whole cels, and gives an animated sheet a frame delay; the
// alpha picture it names loads too.
TEST_F(ContentPicturesTest, EverySideFileFitsItsPicture)
{
    int aSideFiles = 0;
    const std::string anImages = kProgramFolder + "/images";
    for (const fs::directory_entry& anEntry : fs::recursive_directory_iterator(anImages))
    {
        if (!anEntry.is_regular_file() || Lower(anEntry.path().extension().string()) != ".xml")
            continue;
        aSideFiles++;
        std::string aPicture = WithoutExtension(fs::relative(anEntry.path(), kProgramFolder).generic_string());
        SCOPED_TRACE(aPicture);
        const ImageLib::Image* anImage = Load(aPicture);
        ASSERT_NE(anImage, nullptr) << "a side file without its picture";
        Grid aGrid;
        ASSERT_TRUE(ReadSideFile(aPicture, aGrid));
        ASSERT_GE(aGrid.mCols, 1);
        ASSERT_GE(aGrid.mRows, 1);
        EXPECT_EQ(anImage->mWidth % aGrid.mCols, 0) << anImage->mWidth << " wide in " << aGrid.mCols << " columns";
        EXPECT_EQ(anImage->mHeight % aGrid.mRows, 0) << anImage->mHeight << " high in " << aGrid.mRows << " rows";
        if (aGrid.mCols * aGrid.mRows > 1)
        {
            EXPECT_GT(aGrid.mDelay, 0.0f) << "an animated sheet needs its frame delay";
        }
        std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(anEntry.path().string());
        if (aRoot != nullptr && aRoot->FindAttribute("alpha_from") != nullptr)
        {
            EXPECT_NE(Load(aRoot->GetValue("alpha_from")), nullptr) << "its alpha picture";
        }
    }
    EXPECT_GT(aSideFiles, 20);
}

// The title as a player sees it: the big warm name (yellow letters with a
// brown outline and a drop shadow) above the cool subtitle (light letters
// with a dark blue outline). Each title's pictures are placed where its scene
// puts them; between the name's lowest warm pixel and the subtitle's highest
// blue outline pixel, across the name's width, a band of rows must hold no
// ink at all (no shadow, no outline), so neither covers the other's letters.
// No title picture may cut its letters or shadow off at its edge either.
TEST_F(ContentPicturesTest, TheTitleNameStandsClearAboveItsSubtitle)
{
    constexpr int kInk = 77;         // alpha 0.3: above any glow behind the letters, below the shadow
    constexpr int kOpaque = 200;
    constexpr int kClearRows = 4;    // a band of water a player sees as a gap
    struct Case
    {
        const char* mScene;
        const char* mPictures;   // the scene's objects whose picture starts so
    };
    const Case kCases[] = {
        {"levels/main_menu/mainmenu_letters.xml", "images/interface/main_menu/"},
        {"levels/load_screen/load_screen_scene.xml", "images/load_screen/title"},
    };
    auto Channel = [](uint32_t thePixel, int theShift) { return static_cast<int>((thePixel >> theShift) & 0xFF); };
    // Each case on its own, so a failed check ends only its case.
    auto Check = [&](const Case& theCase)
    {
        SCOPED_TRACE(theCase.mScene);
        std::unique_ptr<CXmlNode> aScene = LoadXmlFile(kDataFolder + "/" + theCase.mScene);
        ASSERT_NE(aScene, nullptr);
        struct Layer
        {
            const ImageLib::Image* mImage;
            int mX, mY;
        };
        std::vector<Layer> aLayers;
        for (int i = 0; i < aScene->GetChildCount(); i++)
        {
            const CXmlNode& anObject = *aScene->GetChildAt(i);
            std::string aPicture = anObject.GetValue("image");
            if (aPicture.rfind(theCase.mPictures, 0) != 0)
                continue;
            SCOPED_TRACE(aPicture);
            Layer aLayer{Load(aPicture), 0, 0};
            ASSERT_NE(aLayer.mImage, nullptr);
            std::istringstream(anObject.GetValue("pos")) >> aLayer.mX >> aLayer.mY;
            const ImageLib::Image& anImage = *aLayer.mImage;
            int anEdgeInk = 0;
            for (int y = 0; y < anImage.mHeight; y++)
                for (int x = 0; x < anImage.mWidth; x++)
                    if ((x == 0 || y == 0 || x == anImage.mWidth - 1 || y == anImage.mHeight - 1) &&
                        Channel(anImage.mBits[y * anImage.mWidth + x], 24) >= kInk)
                        anEdgeInk++;
            EXPECT_EQ(anEdgeInk, 0) << "pixels of ink at the picture's edge";
            aLayers.push_back(aLayer);
        }
        ASSERT_FALSE(aLayers.empty());

        // The name's warm extent and the subtitle's top, in the scene.
        int aNameBottom = -1, aNameLeft = 1 << 20, aNameRight = -1, aSubtitleTop = 1 << 20;
        for (const Layer& aLayer : aLayers)
            for (int y = 0; y < aLayer.mImage->mHeight; y++)
                for (int x = 0; x < aLayer.mImage->mWidth; x++)
                {
                    uint32_t aPixel = aLayer.mImage->mBits[y * aLayer.mImage->mWidth + x];
                    if (Channel(aPixel, 24) < kOpaque)
                        continue;
                    int aWarmth = Channel(aPixel, 16) - Channel(aPixel, 0);
                    if (aWarmth >= 48)
                    {
                        aNameBottom = std::max(aNameBottom, aLayer.mY + y);
                        aNameLeft = std::min(aNameLeft, aLayer.mX + x);
                        aNameRight = std::max(aNameRight, aLayer.mX + x);
                    }
                    else if (aWarmth <= -64)
                        aSubtitleTop = std::min(aSubtitleTop, aLayer.mY + y);
                }
        ASSERT_GE(aNameBottom, 0) << "the name's letters";
        ASSERT_LT(aSubtitleTop, 1 << 20) << "the subtitle's letters";
        ASSERT_LT(aNameBottom, aSubtitleTop) << "the subtitle starts above the name's foot";

        // The longest run of rows between them without ink under the name.
        auto Inked = [&](int theRow)
        {
            for (const Layer& aLayer : aLayers)
            {
                int y = theRow - aLayer.mY;
                if (y < 0 || y >= aLayer.mImage->mHeight)
                    continue;
                for (int x = std::max(0, aNameLeft - aLayer.mX);
                     x <= std::min(aLayer.mImage->mWidth - 1, aNameRight - aLayer.mX); x++)
                    if (Channel(aLayer.mImage->mBits[y * aLayer.mImage->mWidth + x], 24) >= kInk)
                        return true;
            }
            return false;
        };
        int aRun = 0, aLongest = 0;
        for (int y = aNameBottom + 1; y < aSubtitleTop; y++)
        {
            aRun = Inked(y) ? 0 : aRun + 1;
            aLongest = std::max(aLongest, aRun);
        }
        EXPECT_GE(aLongest, kClearRows) << "rows " << aNameBottom << " to " << aSubtitleTop
                                        << " between the name and its subtitle";
    };
    for (const Case& aCase : kCases)
        Check(aCase);
}

} // namespace
