// The resource manager: the sample resource file loaded group by group by a
// headless application (images from the archive, a sound through the sound
// manager's interface, image, system and copied fonts), and declarations
// read from small documents: ids, defaults, redefinitions, animations and
// the error messages with their lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include "framework/app/ResourceManager.h"
#include "framework/app/VornAppBase.h"
#include "framework/core/XMLParser.h"
#include "framework/display/DDImage.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/graphics/SysFont.h"
#include "framework/sound/DSoundManager.h"
#include "platform/os/Files.h"

using namespace Vorn;

namespace
{

// Loads a sound when its file (with or without ".wav") exists, and keeps
// what it was asked; an id is free while nothing is loaded into it.
class RecordingSoundManager : public DSoundManager
{
public:
    // The manager is built with no window, so nothing is ever played; the overrides below only
    // record the calls.
    RecordingSoundManager() : DSoundManager(static_cast<Window*>(nullptr), false) {}
    // A sound loads when either path+".wav" or the path itself exists. It is stored under the path
    // as given, e.g. "sounds/bubble".
    bool LoadSound(int theSfxId, const std::string& thePath) override
    {
        if (!Platform::FileExists(thePath + ".wav") && !Platform::FileExists(thePath))
            return false;
        mLoaded[theSfxId] = thePath;
        return true;
    }
    // It returns the lowest id from 0 to kMaxSoundIds-1 with nothing loaded, or -1 when all of
    // them are taken.
    int FindFreeId() override
    {
        for (int i = 0; i < kMaxSoundIds; i++)
            if (mLoaded.count(i) == 0)
                return i;
        return -1;
    }
    // Erasing the id frees it again and lets a test check that releasing a group left nothing
    // loaded.
    void ReleaseSound(int theSfxId) override { mLoaded.erase(theSfxId); }
    // Volume and pan requests always succeed and are kept per id for the test to read.
    bool SetBaseVolume(int theSfxId, double theVolume) override
    {
        mVolumes[theSfxId] = theVolume;
        return true;
    }
    bool SetBasePan(int theSfxId, int thePan) override
    {
        mPans[theSfxId] = thePan;
        return true;
    }
    std::map<int, std::string> mLoaded;
    std::map<int, double> mVolumes;
    std::map<int, int> mPans;
};

// ResourceApp is a small 32-bit application with no loading thread, whose sound manager only
// records calls.
class ResourceApp : public VornAppBase
{
public:
    ResourceApp()
    {
        // Adding the process id gives each test process its own product name and settings key.
        mProdName = "VornRes" + std::to_string(getpid());
        mRegKey = mProdName;
        mWidth = 320;
        mHeight = 240;
        mColorDepth = 32;
        mLoadingThreadEnabled = false;
        // Both pointers name the same manager; mSounds keeps its own type so tests can read the
        // recordings.
        mSoundManager = mSounds = new RecordingSoundManager();
    }
    RecordingSoundManager* mSounds;
};

// Runs the test in the program folder of the build, where the generated
// art and fonts lie.
class SampleResources : public ::testing::Test
{
protected:
    // An ASSERT failure in SetUp stops the test, so no case runs outside the content folder.
    void SetUp() override
    {
        mOldFolder = Platform::GetCurrentFolder();
        ASSERT_TRUE(Platform::SetCurrentFolder(std::string(VORN_BINARY_DIR) + "/content"));
    }
    // The old folder is restored so that later tests see the folder they started in.
    void TearDown() override { Platform::SetCurrentFolder(mOldFolder); }
    std::string mOldFolder;
};

// Declarations only: a manager without an application.
bool Parse(ResourceManager& theManager, const std::string& theDoc)
{
    XmlReader aReader;
    // The document is read from memory under the name "res.xml", the name that every error message
    // quotes.
    aReader.OpenBuffer(theDoc, "res.xml");
    return theManager.ParseResources(&aReader);
}

std::string Wrap(const std::string& theGroup)
{
    return "<ResourceManifest>\n<Resources id=\"G\">\n" + theGroup + "</Resources>\n</ResourceManifest>\n";
}

} // namespace

TEST_F(SampleResources, GroupsLoadLookUpAndRelease)
{
    ResourceApp anApp;
    // Init runs first, since the manager is read from the app only after it.
    anApp.Init();
    ResourceManager* aManager = anApp.mResourceManager;
    ASSERT_NE(aManager, nullptr);
    ASSERT_TRUE(aManager->ParseResourcesFile("data/resources.xml")) << aManager->GetErrorText();

    // Nothing is loaded before its group; group names ignore case.
    EXPECT_THROW(aManager->GetImageOrThrow("IMAGE_background"), ResourceManagerException);
    ASSERT_TRUE(aManager->LoadGroup("init")) << aManager->GetErrorText();
    EXPECT_TRUE(aManager->IsGroupLoaded("INIT"));

    struct ImageCase
    {
        const char* mId;
        bool mAnimated;
        bool mPalettized;
    };
    // Only the background is unpalettized; the fish, bubble and shell are only checked for size
    // and animation.
    for (const ImageCase& aCase : {ImageCase{"IMAGE_background", false, false}, ImageCase{"IMAGE_FISH", false, true},
                                   ImageCase{"IMAGE_bubble", true, true}, ImageCase{"IMAGE_shell", false, true}})
    {
        SCOPED_TRACE(aCase.mId);
        SharedImageRef aRef = aManager->GetImageOrThrow(aCase.mId);
        auto* anImage = dynamic_cast<MemoryImage*>(aRef.GetImage());
        ASSERT_NE(anImage, nullptr);
        EXPECT_GT(anImage->mWidth, 0);
        EXPECT_EQ(anImage->mCelAnimation != nullptr, aCase.mAnimated);
        if (!aCase.mPalettized)
        {
            EXPECT_FALSE(anImage->mWantPal);
        }
    }
    // Bit 1 of the fish's D3D flags is expected to be set by its declaration.
    EXPECT_EQ(dynamic_cast<MemoryImage*>(aManager->GetImageOrThrow("IMAGE_FISH").GetImage())->mD3DFlags & 1, 1u);
    // The bubble's cel animation is expected to loop with a frame delay of 10.
    CelAnimation* anAnim = aManager->GetImageOrThrow("IMAGE_bubble").GetImage()->mCelAnimation;
    EXPECT_EQ(anAnim->mAnimType, CelAnimation::AnimType_Loop);
    EXPECT_EQ(anAnim->mFrameDelay, 10);

    // The sound is loaded under its declared path without an extension, with volume 0.5 and pan
    // -200 applied.
    int aSound = aManager->GetSoundOrThrow("SOUND_BUBBLE");
    ASSERT_GE(aSound, 0);
    EXPECT_EQ(anApp.mSounds->mLoaded[aSound], "sounds/bubble");
    EXPECT_DOUBLE_EQ(anApp.mSounds->mVolumes[aSound], 0.5);
    EXPECT_EQ(anApp.mSounds->mPans[aSound], -200);

    Font* aSimple = aManager->GetFontOrThrow("FONT_SIMPLE");
    EXPECT_NE(dynamic_cast<ImageFont*>(aSimple), nullptr);
    EXPECT_GT(aSimple->GetStringWidth(L"Reef"), 0);
    auto* aStatus = dynamic_cast<SysFont*>(aManager->GetFontOrThrow("FONT_STATUS"));
    ASSERT_NE(aStatus, nullptr);
    EXPECT_TRUE(aStatus->mDrawShadow);
    // The copied font is its own object but measures text exactly like the font it copies.
    Font* aCopy = aManager->GetFontOrThrow("FONT_SIMPLE_COPY");
    EXPECT_NE(aCopy, aSimple);
    EXPECT_EQ(aCopy->GetStringWidth(L"Reef"), aSimple->GetStringWidth(L"Reef"));

    // The other group stays unloaded until asked for.
    EXPECT_THROW(aManager->GetImageOrThrow("IMAGE_pearl"), ResourceManagerException);
    ASSERT_TRUE(aManager->LoadGroup("Store")) << aManager->GetErrorText();
    EXPECT_NE(aManager->GetImageOrThrow("IMAGE_starfish").GetImage(), nullptr);

    // Releasing Init frees its sounds and fonts but leaves the Store group, and with it the pearl,
    // loaded.
    aManager->ReleaseGroup("Init");
    EXPECT_FALSE(aManager->IsGroupLoaded("Init"));
    EXPECT_TRUE(anApp.mSounds->mLoaded.empty());
    EXPECT_THROW(aManager->GetFontOrThrow("FONT_SIMPLE"), ResourceManagerException);
    EXPECT_NE(aManager->GetImageOrThrow("IMAGE_pearl").GetImage(), nullptr);
    // Released records stay declared and load again.
    EXPECT_TRUE(aManager->LoadGroup("Init")) << aManager->GetErrorText();
    EXPECT_GE(aManager->GetSoundOrThrow("SOUND_BUBBLE"), 0);
    // Released under a name in another case, as it was loaded.
    aManager->ReleaseGroup("INIT");
    EXPECT_FALSE(aManager->IsGroupLoaded("Init"));
    EXPECT_TRUE(anApp.mSounds->mLoaded.empty());
    EXPECT_THROW(aManager->GetFontOrThrow("FONT_SIMPLE"), ResourceManagerException);
    // Shutdown ends the application that Init started.
    anApp.Shutdown();
}

TEST_F(SampleResources, LoadFailuresNameTheResource)
{
    ResourceApp anApp;
    anApp.Init();
    struct Case
    {
        const char* mName;
        std::string mGroup;
        std::string mError;
    };
    const Case kCases[] = {
        {"missing image", "<Image path=\"images/nothing\"/>", "Failed to load image: images/nothing"},
        {"missing sound", "<Sound path=\"sounds/nothing\"/>", "Failed to load sound: sounds/nothing"},
        {"missing font", "<Font path=\"fonts/nothing.txt\"/>", "Failed to load font: fonts/nothing.txt"},
        {"missing referenced font", "<Font id=\"X\" path=\"!ref:NONE\"/>", "Ref font not found: NONE"},
        {"alpha image of another size", "<Image path=\"images/fish\" alphaimage=\"images/bubble\"/>",
         "AlphaImage size mismatch between images/fish and images/bubble"},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        // A fresh manager for each case keeps records and errors from one case out of the next.
        ResourceManager aManager(&anApp);
        ASSERT_TRUE(Parse(aManager, Wrap(aCase.mGroup))) << aManager.GetErrorText();
        // A failed load reports the resource by name and leaves the group marked as not loaded.
        EXPECT_FALSE(aManager.LoadGroup("G"));
        EXPECT_EQ(aManager.GetErrorText(), aCase.mError);
        EXPECT_FALSE(aManager.IsGroupLoaded("G"));
    }
    anApp.Shutdown();
}

TEST(ResourceManager, DeclarationsTakeDefaultsAndIds)
{
    // With no application, only declarations are read, and loading cannot produce any images.
    ResourceManager aManager(nullptr);
    ASSERT_TRUE(Parse(aManager, Wrap("<SetDefaults path=\"res/\" idprefix=\"IMAGE_\"/>\n"
                                     "<Image path=\"a/b.png\" anim=\"PingPong\" rows=\"2\" cols=\"3\"/>\n"
                                     "<Image id=\"SHIP\" path=\"!program\" rows=\"0\" cols=\"-3\"/>\n"
                                     "<Sound path=\"/abs/c.wav\" volume=\"0.25\"/>\n")))
        << aManager.GetErrorText();
    // The id is the prefix plus the file name without folder or extension, so "a/b.png" becomes
    // "IMAGE_b". The path becomes "res/" + "a/b.png".
    auto* anImage = static_cast<ResourceManager::ImageRes*>(aManager.mImageMap.at("IMAGE_b"));
    EXPECT_EQ(anImage->mPath, "res/a/b.png");
    EXPECT_EQ(anImage->mAnimInfo.mAnimType, CelAnimation::AnimType_PingPong);
    EXPECT_EQ(anImage->mRows, 2);
    EXPECT_EQ(anImage->mCols, 3);
    EXPECT_EQ(anImage->mResGroup, "G");
    // A "!program" path marks a program resource and is kept as written, without the default
    // folder.
    EXPECT_TRUE(aManager.mImageMap.at("IMAGE_SHIP")->mFromProgram);
    EXPECT_EQ(aManager.mImageMap.at("IMAGE_SHIP")->mPath, "!program");
    // No cel grid below one row and one column.
    EXPECT_EQ(static_cast<ResourceManager::ImageRes*>(aManager.mImageMap.at("IMAGE_SHIP"))->mRows, 1);
    EXPECT_EQ(static_cast<ResourceManager::ImageRes*>(aManager.mImageMap.at("IMAGE_SHIP"))->mCols, 1);
    // The defaults apply to sounds as well: the id takes "IMAGE_", and even an absolute path is
    // prefixed, giving "res//abs/c.wav".
    EXPECT_EQ(aManager.mSoundMap.at("IMAGE_c")->mPath, "res//abs/c.wav");
    // The group was declared "G" but is found under "g", holding all three records.
    EXPECT_EQ(aManager.mResGroupMap["g"].size(), 3u);
    // Ids compare exactly.
    EXPECT_EQ(aManager.mImageMap.count("image_b"), 0u);

    // A program resource is never loaded; its lookup fails unless allowed.
    EXPECT_TRUE(aManager.LoadGroup("G") || aManager.GetErrorText().rfind("Failed to load image", 0) == 0);
    aManager.ClearError();
    EXPECT_THROW(aManager.GetImageOrThrow("IMAGE_SHIP"), ResourceManagerException);
    // With this flag set, a program image's lookup gives a null image instead of throwing.
    aManager.mAllowMissingProgramResources = true;
    EXPECT_EQ(aManager.GetImageOrThrow("IMAGE_SHIP").GetImage(), nullptr);
    try
    {
        aManager.GetSoundOrThrow("SOUND_NONE");
        FAIL() << "no exception";
    }
    catch (const ResourceManagerException& e)
    {
        EXPECT_STREQ(e.what(), "Sound resource not found: SOUND_NONE");
    }
}

TEST(ResourceManager, AManifestWithoutGroupsIsNoError)
{
    ResourceManager aManager(nullptr);
    EXPECT_TRUE(Parse(aManager, "<ResourceManifest>\n</ResourceManifest>\n")) << aManager.GetErrorText();
    EXPECT_TRUE(aManager.LoadGroup("Anything")); // an unknown group loads nothing
}

TEST(ResourceManager, RedefinitionFailsUnlessAllowed)
{
    const std::string aDoc = Wrap("<Image id=\"A\" path=\"one.png\"/>\n<Image id=\"A\" path=\"two.png\" rows=\"4\"/>\n");
    {
        ResourceManager aManager(nullptr);
        EXPECT_FALSE(Parse(aManager, aDoc));
        EXPECT_EQ(aManager.GetErrorText(), "Resource already defined. on Line 4 in File 'res.xml'");
        EXPECT_TRUE(aManager.mHadAlreadyDefinedError);
        // On failure the first definition stays in place.
        EXPECT_EQ(aManager.mImageMap.at("A")->mPath, "one.png");
    }
    ResourceManager aManager(nullptr);
    // When redefinitions are allowed, the second one replaces the first and takes its rows too,
    // leaving a single entry.
    aManager.mAllowAlreadyDefinedResources = true;
    ASSERT_TRUE(Parse(aManager, aDoc)) << aManager.GetErrorText();
    auto* anImage = static_cast<ResourceManager::ImageRes*>(aManager.mImageMap.at("A"));
    EXPECT_EQ(anImage->mPath, "two.png");
    EXPECT_EQ(anImage->mRows, 4);
    EXPECT_EQ(aManager.mImageMap.size(), 1u);
}

TEST(ResourceManager, DeclarationErrorsWithTheirLines)
{
    struct Case
    {
        const char* mName;
        std::string mDoc;
        std::string mError;
    };
    const Case kCases[] = {
        {"no path", Wrap("<Image id=\"A\"/>\n"), "No path specified. on Line 3 in File 'res.xml'"},
        {"unknown animation", Wrap("<Image path=\"a\" anim=\"bounce\"/>\n"),
         "Invalid animation type. on Line 3 in File 'res.xml'"},
        {"animation of more frames than any sheet holds", Wrap("<Image path=\"a\" anim=\"loop\" cols=\"100000\"/>\n"),
         "Invalid animation type. on Line 3 in File 'res.xml'"},
        {"unknown element", Wrap("<Music path=\"a\"/>\n"), "Invalid Section 'Music' on Line 3 in File 'res.xml'"},
        {"text in a group", Wrap("stray words\n"), "Element Not Expected 'stray words' on Line 4 in File 'res.xml'"},
        {"element inside a resource", Wrap("<Image path=\"a\"><Image path=\"b\"/></Image>\n"),
         "Unexpected element found. on Line 3 in File 'res.xml'"},
        {"system font without a size", Wrap("<Font path=\"!sys:Sans\"/>\n"),
         "SysFont needs point size on Line 3 in File 'res.xml'"},
        {"group without an id", "<ResourceManifest><Resources></Resources></ResourceManifest>",
         "No id specified. on Line 1 in File 'res.xml'"},
        {"another root", "<Other/>", "Expecting ResourceManifest tag on Line 1 in File 'res.xml'"},
        {"no root at all", "<?xml version=\"1.0\"?>\n", "Expecting ResourceManifest tag on Line 2 in File 'res.xml'"},
        {"broken XML", Wrap("<Image path=\"a\"></Sound>\n"),
         "End 'Sound' Doesn't Match Start 'Image' on Line 3 in File 'res.xml'"},
        {"cut short", "<ResourceManifest><Resources id=\"G\"><Image path=\"a\"/>",
         "Unexpected End of File on Line 1 in File 'res.xml'"},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        ResourceManager aManager(nullptr);
        // Each case must fail to parse and leave exactly its own message.
        EXPECT_FALSE(Parse(aManager, aCase.mDoc));
        EXPECT_EQ(aManager.GetErrorText(), aCase.mError);
    }
}
