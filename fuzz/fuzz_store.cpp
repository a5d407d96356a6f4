// A store built from fuzzed files: the input is split at "~~~" into the
// store level file, its background scene (also the tutorial's scene), an
// item scene (written for every variant of the groups) and the player's
// "user" element (tutorial state, flags, letter id, purchases, cups), then
// the store is stepped, hovered, clicked,
// switched into design mode, scrolled and drawn. Nothing may crash, and the
// player's money never grows except by the coins of visitors.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/app/GameTexts.h"
#include "game/app/PlayerProfile.h"
#include "game/app/ScreenFader.h"
#include "game/app/UserManager.h"
#include "game/app/XmlNode.h"
#include "game/scene/SceneObjectLinks.h"
#include "game/store/PersonPoint.h"
#include "game/store/StoreBoard.h"
#include "game/store/StoreInstall.h"
#include "game/store/StoreItemScenes.h"
#include "platform/os/Files.h"
#include "platform/os/Utf16.h"
#include "ScratchFolder.h"

using namespace Vorn;

namespace
{

// Every fifth pixel is zero and the rest share one colour, so the pictures have holes for mask
// tests.
void Picture(CGameApp& theApp, const std::string& thePath, int w, int h)
{
    auto* anImage = new MemoryImage();
    anImage->Create(w, h);
    for (int i = 0; i < w * h; i++)
        anImage->GetPixels()[i] = (i % 5 == 0) ? 0 : 0xFF4080C0;
    theApp.RegisterImage(anImage, thePath);
}

// A file that cannot be opened is silently skipped, which leaves the earlier contents in place.
void WriteFile(const std::string& thePath, const std::string& theText)
{
    if (FILE* aFile = fopen(thePath.c_str(), "wb"))
    {
        fwrite(theText.data(), 1, theText.size(), aFile);
        fclose(aFile);
    }
}

// Built once on the first input and reused, so the app, its profile and its images persist across
// inputs.
struct World
{
    World()
    {
        // libFuzzer reads its inputs by relative paths: the store's folder is
        // the working folder only while an input runs.
        std::string anOldFolder = Platform::GetCurrentFolder();
        Platform::SetCurrentFolder(mFolder);
        // Parents are listed before their children, so each folder can be created in turn.
        for (const char* aFolder : {"data", "data/levels", "data/levels/store", "images", "images/v",
                                    "images/v/central_table", "images/v/g"})
            Platform::CreateFolder(mFolder + "/" + aFolder);
        // The 1024×768 size matches the range the mouse positions are wrapped into.
        mApp = std::make_unique<CGameApp>();
        mApp->mWidth = 1024;
        mApp->mHeight = 768;
        InstallStore(*mApp);
        GetSceneObjectLinks().mPlaySound = [](const std::string&) {};
        GetSceneObjectLinks().mLoadAnimation = [](const std::string&) { return nullptr; };
        // Profiles live in the scratch folder; the trailing slash makes it a folder prefix.
        mApp->SetUserManager(std::make_unique<CUserManager>(Utf8ToUtf16(mFolder) + L"/"));
        const std::string kStore = "images/store/";
        for (const char* aName : {"start_btn", "button", "buy_btn", "buy_btn_over", "desc_back", "coin",
                                  "start_btn_blink", "roll_btn", "design_mode_slider", "store_hud_back"})
            Picture(*mApp, kStore + aName, 40, 30);
        // Names each variant's picture the way its item scene file is named. For example, group
        // "g", variant 2 gives images/store/g/g_2_1 beside g_2_1.xml, making nine pictures in all.
        for (const char* aGroup : {"g", "central_table", "banketka"})
            for (int v = 1; v <= 3; v++)
                Picture(*mApp, kStore + aGroup + "/" + aGroup + "_" + std::to_string(v) + "_1", 30, 20);
        // Each of the three person names gets a picture in both point folders, plus an empty .png
        // on disk under the same name.
        for (const char* aName : {"ann", "ann_anim_1", "bob"})
            for (const char* aFolder : {"images/v/central_table/", "images/v/g/"})
            {
                Picture(*mApp, std::string(aFolder) + aName, 10, 20);
                WriteFile(mFolder + "/" + aFolder + aName + ".png", "");
            }
        Picture(*mApp, "images/store/persons/morvin_central_table/morvin_alone_1", 10, 20);
        Picture(*mApp, "images/store/persons/morvin_central_table/morvin_1", 10, 20);
        // Sets group prices: "g" has items costing 10 and 20 plus one with no cost,
        // "central_table" has one at 5 and "banketka" has items at 1 and 2. There are also three
        // empty groups, and two person points with short animation and enable times.
        const char* kSettings =
            "<s><levels a=\"data/levels/next.xml\"/><all_purchases>"
            "<g buttons_pos=\"900 700\" vertical_orientation=\"1\"><i cost=\"10\"/><i cost=\"20\"/><i/></g>"
            "<central_table><i cost=\"5\"/></central_table><banketka><i cost=\"1\"/><i cost=\"2\"/></banketka>"
            "<e1/><e2/><e3/></all_purchases><person_points><p path=\"images/v/central_table\" anim_time_min=\"0\" "
            "anim_time_max=\"0.1\"/><p path=\"images/v/g\" enabled_time_min=\"0\" enabled_time_max=\"0.2\"/>"
            "</person_points></s>";
        // The settings are a fixed literal, so parsing is assumed to succeed.
        std::unique_ptr<CXmlNode> aRoot = ParseXmlText(kSettings, strlen(kSettings));
        ReadGameSettings(*aRoot, *mApp->GetTexts());
        mScreen.Create(128, 96);
        Platform::SetCurrentFolder(anOldFolder);
    }
    VornFuzz::ScratchFolder mScratch{"vorn-fuzz-store"};
    std::string mFolder = mScratch.Path();
    std::unique_ptr<CGameApp> mApp;
    MemoryImage mScreen;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    static World sWorld;
    std::string anOldFolder = Platform::GetCurrentFolder();
    Platform::SetCurrentFolder(sWorld.mFolder);
    std::string anInput(reinterpret_cast<const char*>(theData), theSize);
    // Cuts the input into at most four parts at "~~~", with the fourth part taking the rest even
    // if it contains more separators. For example, "A~~~B" gives "A", "B", "", "": after the
    // second part, aStart equals the size, and std::min keeps substr in range.
    std::string aParts[4];
    size_t aStart = 0;
    for (int i = 0; i < 4; i++)
    {
        size_t anEnd = i < 3 ? anInput.find("~~~", aStart) : std::string::npos;
        aParts[i] = anInput.substr(std::min(aStart, anInput.size()),
                                   anEnd == std::string::npos ? std::string::npos : anEnd - aStart);
        aStart = anEnd == std::string::npos ? anInput.size() : anEnd + 3;
    }
    // The background text serves both the store and the tutorial. The item text is written once
    // for each of the nine group variants.
    const std::string aStore = sWorld.mFolder + "/data/levels/store/";
    WriteFile(aStore + "store.xml", aParts[0]);
    WriteFile(aStore + "back.xml", aParts[1]);
    WriteFile(aStore + "store_tutorial_background.xml", aParts[1]);
    for (const char* aGroup : {"g", "central_table", "banketka"})
        for (int v = 1; v <= 3; v++)
            WriteFile(aStore + aGroup + "_" + std::to_string(v) + "_1.xml", aParts[2]);

    // Boards from the previous input are dropped and the placement flag is cleared before the new
    // item scenes load.
    DeleteStoreItemBoards();
    gStoreItemsPlaced = false;
    LoadStoreItemBoards();
    CUserManager* aUsers = sWorld.mApp->GetUserManager();
    // The profile is created on the first input only, and later inputs reuse it.
    if (aUsers->GetProfileCount() == 0)
        aUsers->CreateProfile(L"Fuzz", false);
    CPlayerProfile* aProfile = sWorld.mApp->GetCurrentProfile();
    // An empty or unparsable fourth part leaves the profile as the last input left it.
    if (!aParts[3].empty())
        if (std::unique_ptr<CXmlNode> aUser = ParseXmlText(aParts[3].data(), aParts[3].size()))
            aProfile->ReadXml(*aUser);
    // Resetting money to 100 on each input is what lets the check at the end bound gains by the
    // visitor count. The two purchases are ensured at the settings' costs of 5 and 10.
    aProfile->mMoney = 100;
    aProfile->mDrawMoney = 0;
    if (!aProfile->HasPurchase("central_table"))
        aProfile->SetPurchase("central_table", 1, 5);
    if (!aProfile->HasPurchase("g"))
        aProfile->SetPurchase("g", 1, 10);

    // A level that does not yield a store board skips the stepping and the money check.
    sWorld.mApp->LoadLevel("data/levels/store/store.xml");
    auto* aBoard = dynamic_cast<CStoreBoard*>(sWorld.mApp->GetCurrentBoard());
    if (aBoard != nullptr)
    {
        WidgetManager* aManager = sWorld.mApp->mWidgetManager;
        // Runs 400 steps with mouse positions stepped by 37 and 53, wrapped to the screen, and
        // button ids 0 to 39. Each step takes one of seven actions, and remainders 5 and 6 do
        // nothing.
        for (int i = 0; i < 400; i++)
        {
            aManager->mLastMouseX = (i * 37) % 1024;
            aManager->mLastMouseY = (i * 53) % 768;
            int anId = i % 40;
            switch (i % 7)
            {
            case 0:
                aBoard->ButtonMouseEnter(anId);
                break;
            case 1:
                // A depress of Start or Options is sent as id 2 instead.
                aBoard->ButtonDepress(anId == StoreButton::Start || anId == StoreButton::Options ? 2 : anId);
                break;
            case 2:
                aBoard->ButtonMouseLeave(anId);
                break;
            case 3:
                aBoard->MouseDown(aManager->mLastMouseX, aManager->mLastMouseY, 1);
                break;
            case 4:
                // Slider values run from 0 to 1 in tenths, for example step 4 gives 0.4.
                aBoard->SliderValueChanged(StoreButton::DesignSlider, (i % 11) / 10.0);
                break;
            default:
                break;
            }
            // Design mode is entered at step 150 and closed at step 300, so both phases get steps.
            if (i == 150)
                aBoard->ButtonDepress(StoreButton::Design);
            if (i == 300)
                aBoard->ButtonDepress(StoreButton::CloseDesign);
            aBoard->Update();
            // Every hundredth step draws the whole screen into the small image, which is detached
            // again afterwards.
            if (i % 100 == 0)
            {
                aManager->SetImage(&sWorld.mScreen);
                aManager->MarkAllDirty();
                aManager->DrawScreen();
                aManager->SetImage(nullptr);
            }
        }
        // Money is only ever spent or paid by coins of visitors.
        if (aProfile->mMoney > 100 + gVisitorCount)
            abort();
    }
    // Deferred deletes run and the item boards are freed while the scratch folder is still the
    // current one.
    sWorld.mApp->ProcessDeferredDeletes();
    DeleteStoreItemBoards();
    Platform::SetCurrentFolder(anOldFolder);
    return 0;
}
