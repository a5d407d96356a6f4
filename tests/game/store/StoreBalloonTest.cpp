// The keeper's speech balloons of the sample game (the build's program
// folder: its guide files, texts, dialogs font and art) as the player sees
// them: in the store the balloon's tail reaches toward the keeper, behind the
// central table or wherever he stands while a tutorial guide talks (there
// ending just above his head), the first visit's balloon leaves free what
// the tour asks the player to click, and every phrase's lines stand in the
// middle of the balloon's body at the scales the game runs at. The balloons
// of the keeper behind the central table, in the store and in the main menu,
// and the main menu's tips wherever he stands, end on his cap and leave free
// what the player must see and click. Also the store's trophy shelf, which
// stands against the right edge of the screen: nothing on it is cut off at
// its edges.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <filesystem>
#include <set>

#include "framework/core/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameSettings.h"
#include "game/app/GameTexts.h"
#include "game/app/PlayerProfile.h"
#include "game/app/ScreenFader.h"
#include "game/app/UserManager.h"
#include "game/app/XmlNode.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/SceneObjectLinks.h"
#include "game/scene/TutorialGuide.h"
#include "game/store/MainMenu.h"
#include "game/store/OpeningScreens.h"
#include "game/store/PersonPoint.h"
#include "game/store/StoreBoard.h"
#include "game/store/StoreInstall.h"
#include "game/store/StoreItemScenes.h"
#include "game/store/KeeperPoses.h"
#include "platform/os/Files.h"
#include "platform/os/Utf16.h"
#include "support/ScopedArchive.h"
#include "support/ScratchFolder.h"
#include "SampleStoreFixture.h"

namespace
{

using namespace Vorn;

// The rows of a balloon picture that its body fills: at least half the
// width painted opaque. The tail is narrower, the shadow translucent.
struct BalloonBody
{
    int mFirst = -1;
    int mLast = -1;
    float Middle() const { return static_cast<float>(mFirst + mLast + 1) / 2; }
};

bool Opaque(uint32_t thePixel) { return (thePixel >> 24) >= 128; }

BalloonBody FindBody(MemoryImage& thePicture)
{
    BalloonBody aBody;
    const uint32_t* p = thePicture.GetPixels();
    for (int y = 0; y < thePicture.mHeight; y++)
    {
        int aCount = 0;
        for (int x = 0; x < thePicture.mWidth; x++)
            aCount += Opaque(p[y * thePicture.mWidth + x]) ? 1 : 0;
        if (aCount * 2 >= thePicture.mWidth)
        {
            if (aBody.mFirst < 0)
                aBody.mFirst = y;
            aBody.mLast = y;
        }
    }
    return aBody;
}

// The opaque pixel outside the body's rows that lies farthest from the
// body's middle: the tip of the tail. False when the picture has no tail.
bool FindTailTip(MemoryImage& thePicture, const BalloonBody& theBody, float& theX, float& theY)
{
    const uint32_t* p = thePicture.GetPixels();
    float aCentreX = static_cast<float>(thePicture.mWidth) / 2, aCentreY = theBody.Middle();
    float aBest = -1;
    for (int y = 0; y < thePicture.mHeight; y++)
    {
        if (y >= theBody.mFirst && y <= theBody.mLast)
            continue;
        for (int x = 0; x < thePicture.mWidth; x++)
            if (Opaque(p[y * thePicture.mWidth + x]))
            {
                float d = std::hypot(static_cast<float>(x) + 0.5f - aCentreX, static_cast<float>(y) + 0.5f - aCentreY);
                if (d > aBest)
                {
                    aBest = d;
                    theX = static_cast<float>(x) + 0.5f;
                    theY = static_cast<float>(y) + 0.5f;
                }
            }
    }
    return aBest >= 0;
}

// The balloon of the guide, where the guide stands, points its tail at the
// face: the tail's tip, seen from the middle of the body, lies within 30
// degrees of the face and nearer than the face, so it stops short of him.
void ExpectTailTowardFace(CTutorialGuide& theGuide, float theFaceX, float theFaceY)
{
    auto* aPicture = dynamic_cast<MemoryImage*>(theGuide.GetImage());
    ASSERT_NE(aPicture, nullptr);
    BalloonBody aBody = FindBody(*aPicture);
    ASSERT_GE(aBody.mFirst, 0);
    float aTipX = 0, aTipY = 0;
    ASSERT_TRUE(FindTailTip(*aPicture, aBody, aTipX, aTipY)) << "a balloon without a tail";
    Vector2 aPos = theGuide.GetPosition();
    float aBodyX = aPos.x + static_cast<float>(aPicture->mWidth) / 2, aBodyY = aPos.y + aBody.Middle();
    float aTailX = aPos.x + aTipX - aBodyX, aTailY = aPos.y + aTipY - aBodyY;
    float aToFaceX = theFaceX - aBodyX, aToFaceY = theFaceY - aBodyY;
    float aCos =
        (aTailX * aToFaceX + aTailY * aToFaceY) / (std::hypot(aTailX, aTailY) * std::hypot(aToFaceX, aToFaceY));
    EXPECT_GT(aCos, std::cos(30 * 3.14159265f / 180))
        << aPicture->mFilePath << ": the tail's tip (" << aPos.x + aTipX << "," << aPos.y + aTipY << ") points "
        << std::acos(std::clamp(aCos, -1.0f, 1.0f)) * 180 / 3.14159265f << " degrees away from the face ("
        << theFaceX << "," << theFaceY << ")";
    EXPECT_GT(std::hypot(aToFaceX, aToFaceY), std::hypot(aTailX, aTailY))
        << aPicture->mFilePath << ": the tail's tip (" << aPos.x + aTipX << "," << aPos.y + aTipY
        << ") reaches the face (" << theFaceX << "," << theFaceY << ")";
}

// The keeper's face on his picture: the middle of its upper half.
void FaceOf(const Rect& theKeeper, float& theX, float& theY)
{
    theX = static_cast<float>(theKeeper.mX) + static_cast<float>(theKeeper.mWidth) / 2;
    theY = static_cast<float>(theKeeper.mY) + static_cast<float>(theKeeper.mHeight) / 4;
}

// A tutorial's balloon speaks for the keeper standing on the floor only if
// its tail ends at his head: the tip stands within the columns of his
// picture, at most 80 pixels above its top, and no lower than his face.
void ExpectTailEndsAtHisHead(CTutorialGuide& theGuide, const Rect& theKeeper)
{
    auto* aPicture = dynamic_cast<MemoryImage*>(theGuide.GetImage());
    ASSERT_NE(aPicture, nullptr);
    BalloonBody aBody = FindBody(*aPicture);
    float aTipX = 0, aTipY = 0;
    ASSERT_TRUE(FindTailTip(*aPicture, aBody, aTipX, aTipY)) << "a balloon without a tail";
    float x = theGuide.GetPosition().x + aTipX, y = theGuide.GetPosition().y + aTipY;
    float aFaceX = 0, aFaceY = 0;
    FaceOf(theKeeper, aFaceX, aFaceY);
    std::string aWhere = aPicture->mFilePath + ": the tail's tip (" + std::to_string(x) + "," + std::to_string(y) +
                         ") ends ";
    EXPECT_GT(x, static_cast<float>(theKeeper.mX)) << aWhere << "left of the keeper";
    EXPECT_LT(x, static_cast<float>(theKeeper.mX + theKeeper.mWidth)) << aWhere << "right of the keeper";
    EXPECT_GE(y, static_cast<float>(theKeeper.mY - 80)) << aWhere << "far above the keeper's head";
    EXPECT_LE(y, aFaceY) << aWhere << "below the keeper's face";
}

std::vector<std::string> GuideFiles(const std::vector<std::string>& theFolders)
{
    std::vector<std::string> aFiles;
    for (const std::string& aFolder : theFolders)
        for (const auto& anEntry : std::filesystem::directory_iterator(aFolder))
            if (anEntry.path().extension() == ".xml")
                aFiles.push_back(std::filesystem::relative(anEntry.path(), ".").generic_string());
    std::sort(aFiles.begin(), aFiles.end());
    return aFiles;
}

// Where the tail's tip of the guide's balloon stands on the screen.
bool TailTip(CTutorialGuide& theGuide, float& theX, float& theY)
{
    auto* aPicture = dynamic_cast<MemoryImage*>(theGuide.GetImage());
    if (aPicture == nullptr)
        return false;
    BalloonBody aBody = FindBody(*aPicture);
    float aTipX = 0, aTipY = 0;
    if (aBody.mFirst < 0 || !FindTailTip(*aPicture, aBody, aTipX, aTipY))
        return false;
    theX = theGuide.GetPosition().x + aTipX;
    theY = theGuide.GetPosition().y + aTipY;
    return true;
}

// The balloon of the guide on the screen: the opaque part of its picture.
Rect BalloonRect(CTutorialGuide& theGuide)
{
    Image* aPicture = theGuide.GetImage();
    if (aPicture == nullptr)
        return Rect(0, 0, 0, 0);
    Rect aFrame(static_cast<int>(theGuide.GetPosition().x), static_cast<int>(theGuide.GetPosition().y),
                aPicture->mWidth, aPicture->mHeight);
    return VornTest::PaintedRect(aFrame, aPicture);
}

// A balloon speaks for the keeper only if its tail ends on him: the tip
// stands over his head (his picture has his head or cap in the tip's
// column), at most 24 pixels above the top of it, and touches it at most by
// 3 pixels.
void ExpectTailEndsOnHisHead(CTutorialGuide& theGuide, const Rect& theKeeper, Image* thePicture)
{
    float x = 0, y = 0;
    ASSERT_TRUE(TailTip(theGuide, x, y)) << "a balloon without a tail";
    auto* aPicture = dynamic_cast<MemoryImage*>(thePicture);
    ASSERT_NE(aPicture, nullptr);
    ASSERT_EQ(aPicture->mWidth, theKeeper.mWidth);
    std::string aWhere = theGuide.GetImage()->mFilePath + " at (" + std::to_string(theGuide.GetPosition().x) +
                         "," + std::to_string(theGuide.GetPosition().y) + "): the tail's tip (" +
                         std::to_string(x) + "," + std::to_string(y) + ") ";
    int aColumn = static_cast<int>(x) - theKeeper.mX;
    ASSERT_TRUE(aColumn >= 0 && aColumn < aPicture->mWidth) << aWhere << "is not over the keeper";
    int aHead = -1;
    for (int r = 0; r < aPicture->mHeight / 3 && aHead < 0; r++)
        if (Opaque(aPicture->GetPixels()[r * aPicture->mWidth + aColumn]))
            aHead = r;
    ASSERT_GE(aHead, 0) << aWhere << "is beside the keeper's head";
    float aTop = static_cast<float>(theKeeper.mY + aHead);
    EXPECT_GE(y, aTop - 24) << aWhere << "ends far above his head (" << aTop << ")";
    EXPECT_LE(y, aTop + 3) << aWhere << "ends inside his head (" << aTop << ")";
}

// Two rectangles share no pixel.
void ExpectApart(const Rect& theBalloon, const std::string& theName, const Rect& theOther)
{
    Rect aShared = theBalloon.Intersection(theOther);
    EXPECT_TRUE(aShared.mWidth <= 0 || aShared.mHeight <= 0)
        << "the balloon (" << theBalloon.mX << "," << theBalloon.mY << " " << theBalloon.mWidth << "x"
        << theBalloon.mHeight << ") covers " << theName << " (" << theOther.mX << "," << theOther.mY << " "
        << theOther.mWidth << "x" << theOther.mHeight << ")";
}

class StoreBalloonTest : public VornTest::SampleStoreFixture
{
protected:
    void TearDown() override
    {
        VornTest::SampleStoreFixture::TearDown();
        gScale = 1.0f;
    }

    MemoryImage* Picture(const std::string& thePath)
    {
        return dynamic_cast<MemoryImage*>(mApp->GetImage(thePath, false));
    }

    // The store as the board factory opens it for the current player.
    CStoreBoard* OpenedStore()
    {
        OpenStore();
        return mStore;
    }

    // The guide drawn alone on a screen of the current scale.
    void DrawGuide(CTutorialGuide& theGuide, MemoryImage& theScreen)
    {
        int w = static_cast<int>(1024 * gScale), h = static_cast<int>(768 * gScale);
        theScreen.Create(w, h);
        std::fill(theScreen.GetPixels(), theScreen.GetPixels() + w * h, 0xFF000000u);
        Graphics g(&theScreen);
        theGuide.Draw(&g);
    }

};

// The guides the store shows once its central table is bought (the idle
// phrases, the keeper's words after a level, the trophy hint): the balloon's
// tail leaves its body toward the keeper's face behind the table and ends on
// his cap, for each of the table's variants and each of his poses there.
TEST_F(StoreBalloonTest, TheStoresBalloonsPointTheirTailAtTheKeeper)
{
    std::unique_ptr<CXmlNode> aScene = LoadXmlFile("data/levels/store/store_background.xml");
    ASSERT_NE(aScene, nullptr);
    int aAnchorX = -1, aAnchorY = -1;
    for (int i = 0; i < aScene->GetChildCount(); i++)
        if (aScene->GetChildAt(i)->GetValue("image") == "images/store/central_table/central_table_1_1")
            sscanf(aScene->GetChildAt(i)->GetValue("pos").c_str(), "%d %d", &aAnchorX, &aAnchorY);
    ASSERT_GE(aAnchorX, 0);
    int aChecked = 0;
    for (const std::string& aPath :
         GuideFiles({"data/dialogs/chief", "data/dialogs/competitions", "data/dialogs/player_no_action"}))
    {
        if (aPath.find("in_main_menu") != std::string::npos)
            continue; // the main menu's tips
        SCOPED_TRACE(aPath);
        CTutorialGuide aGuide(aPath);
        for (int v = 1; v <= 3; v++)
        {
            std::string aTable = "central_table_" + std::to_string(v) + "_1";
            ASSERT_EQ(gStoreItemBoards.count(aTable), 1u) << aTable;
            CDrawableObject* aKeeper = gStoreItemBoards[aTable]->FindObjectNameContaining("morvin");
            ASSERT_NE(aKeeper, nullptr) << aTable;
            // The item scene is authored at its own origin and drawn with its
            // table on the store's anchor of the table.
            CDrawableObject* aPart = gStoreItemBoards[aTable]->FindObject(aTable);
            ASSERT_NE(aPart, nullptr) << aTable;
            Rect r = aKeeper->GetFrameRect();
            r.mX += aAnchorX - aPart->GetFrameRect().mX;
            r.mY += aAnchorY - aPart->GetFrameRect().mY;
            SCOPED_TRACE(aTable);
            float aFaceX = 0, aFaceY = 0;
            FaceOf(r, aFaceX, aFaceY);
            ExpectTailTowardFace(aGuide, aFaceX, aFaceY);
            // On his cap in every pose he takes there.
            for (const char* aPose : {"morvin_alone_1", "morvin_alone_2", "morvin_alone_3", "morvin_alone_4",
                                      "morvin_1", "morvin_2", "morvin_3"})
            {
                SCOPED_TRACE(aPose);
                ExpectTailEndsOnHisHead(
                    aGuide, r, Picture(std::string("images/store/persons/morvin_central_table/") + aPose));
            }
        }
        aChecked++;
    }
    EXPECT_GE(aChecked, 20);
}

// The balloon of the keeper behind the central table (the idle phrases, his
// words after a level, the trophy hint) leaves free what the player must see
// and click while it shows: the cups bar and where the pointer opens it, the
// money counter, the menu, design and start buttons, the offer row risen,
// the trophy shelf with the hint's arrow on it, and the path of a letter
// flying in from the top right corner.
TEST_F(StoreBalloonTest, TheTableKeepersBalloonLeavesFreeWhatThePlayerMustSeeAndClick)
{
    mProfile->SetFlag("start_tutorial_step", "end_tutorial");
    mProfile->mLevel = 5;
    mProfile->SetPurchase("aquarium", 1, 100);
    mProfile->SetPurchase("central_table", 1, 120);
    mProfile->SetPurchase("awards_place", 1, 150);
    CStoreBoard* aStore = OpenedStore();
    ASSERT_NE(aStore, nullptr);

    std::vector<std::pair<std::string, Rect>> aTargets;
    auto aWidget = [&aTargets](const std::string& theName, const Widget* theWidget) {
        aTargets.emplace_back(theName, Rect(theWidget->mX, theWidget->mY, theWidget->mWidth, theWidget->mHeight));
    };
    aWidget("start button", aStore->GetStartButton());
    aWidget("design button", aStore->GetDesignButton());
    aWidget("menu button", aStore->GetOptionsButton());
    aTargets.emplace_back("money counter", aStore->GetMoneyCounterRect());
    aTargets.emplace_back("cups bar", Rect(340, 0, 350, 60));
    CDrawableObject* aShelf = aStore->FindObject("awards_place_1_1");
    ASSERT_NE(aShelf, nullptr);
    ASSERT_TRUE(aShelf->IsEnabled());
    aTargets.emplace_back("trophy shelf", aShelf->GetFrameRect());
    // The hint's arrow, once it shows on the shelf: its tip on the point, the
    // cel up and left of it.
    CTutorialGuide aHint("data/dialogs/competitions/show_to_trophy_room.xml");
    for (int i = 0; i < 100; i++)
        aHint.Update();
    Vector2 anArrow = aHint.GetArrowPos();
    ASSERT_GT(anArrow.x, 0) << "the hint points at the shelf";
    Image* anArrowPicture = aHint.GetArrowImage();
    ASSERT_NE(anArrowPicture, nullptr);
    ASSERT_EQ(aHint.GetArrowDirection(), "right_down");
    int aCelWidth = anArrowPicture->mWidth / anArrowPicture->mNumCols;
    int aCelHeight = anArrowPicture->mHeight / anArrowPicture->mNumRows;
    aTargets.emplace_back("the hint's arrow", Rect(static_cast<int>(anArrow.x) - aCelWidth,
                                                   static_cast<int>(anArrow.y) - aCelHeight, aCelWidth, aCelHeight));
    mApp->mWidgetManager->mLastMouseX = aStore->GetOfferButtons().front()->mX + 50;
    mApp->mWidgetManager->mLastMouseY = 760;
    for (int i = 0; i < 300 && !(aStore->GetOfferPanelOffset() == 7 && aStore->GetButtonMoves().empty()); i++)
        aStore->Update();
    ASSERT_EQ(aStore->GetOfferPanelOffset(), 7) << "the offer row rises";
    for (size_t i = 0; i < aStore->GetOfferButtons().size(); i++)
        aWidget("offer " + std::to_string(i + 1), aStore->GetOfferButtons()[i]);

    CStoreLetter aLetter;
    int aChecked = 0;
    for (const std::string& aPath :
         GuideFiles({"data/dialogs/chief", "data/dialogs/competitions", "data/dialogs/player_no_action"}))
    {
        if (aPath.find("in_main_menu") != std::string::npos)
            continue;
        SCOPED_TRACE(aPath);
        CTutorialGuide aGuide(aPath);
        Rect aBalloon = BalloonRect(aGuide);
        ASSERT_GT(aBalloon.mWidth, 0);
        for (const auto& [aName, aRect] : aTargets)
            ExpectApart(aBalloon, aName, aRect);
        for (int i = 0; i <= 100; i++)
        {
            float t = static_cast<float>(i) / 100;
            int x = static_cast<int>(aLetter.mStartX + (aLetter.mTargetX - aLetter.mStartX) * t);
            int y = static_cast<int>(aLetter.mStartY + (aLetter.mTargetY - aLetter.mStartY) * t);
            ASSERT_FALSE(aBalloon.Contains(x, y)) << "the letter flies over the balloon at (" << x << "," << y << ")";
        }
        aChecked++;
    }
    EXPECT_GE(aChecked, 26);
}

// The main menu's tips, wherever the keeper stands when they come: behind
// the central table (the tip stands where its file puts it), or before the
// table is bought in the tutorial's scene or apart at the bottom right (the
// menu moves the tip to (580, 430) itself). Each tip's tail ends on his cap
// through his change of poses, and the balloon leaves free the title, the
// buttons and the player's name.
TEST_F(StoreBalloonTest, TheMainMenusTipsEndOnTheKeeperWhereverHeStands)
{
    InstallOpeningScreens(*mApp);
    const std::vector<std::string> aTips = GuideFiles({"data/dialogs/player_no_action"});
    std::unique_ptr<CTutorialGuide> aFirst;
    int aTipCount = 0;
    for (const std::string& aPath : aTips)
        if (aPath.find("in_main_menu") != std::string::npos)
        {
            // One place and one picture for all of them: the checks of one
            // tip hold for every other.
            auto aGuide = std::make_unique<CTutorialGuide>(aPath);
            if (aFirst == nullptr)
                aFirst = std::move(aGuide);
            else
            {
                EXPECT_EQ(aGuide->GetImage(), aFirst->GetImage()) << aPath;
                EXPECT_EQ(aGuide->GetPosition().x, aFirst->GetPosition().x) << aPath;
                EXPECT_EQ(aGuide->GetPosition().y, aFirst->GetPosition().y) << aPath;
            }
            aTipCount++;
        }
    ASSERT_EQ(aTipCount, 5);

    struct Case
    {
        const char* mWhere;
        const char* mStep;
        bool mTable;
    } const kCases[] = {
        {"in the tutorial's scene", "collect_tables", false},
        {"apart, before the table", "end_tutorial", false},
        {"behind the central table", "end_tutorial", true}, // last: a purchase stays
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mWhere);
        gFirstMainMenuUpdate = true;
        gStartComicsWithoutPlayer = false;
        gKeeperTalkPose = false;
        gStoreItemsPlaced = false;
        DeleteStoreItemBoards();
        LoadStoreItemBoards();
        mProfile->SetFlag("start_tutorial_step", aCase.mStep);
        mProfile->mLevel = aCase.mTable ? 3 : 0;
        mProfile->SetPurchase("aquarium", 1, 100);
        if (aCase.mTable)
            mProfile->SetPurchase("central_table", 2, 250);
        mApp->LoadLevel("data/levels/main_menu/mainmenu.xml");
        auto* aMenu = dynamic_cast<CMainMenu*>(mApp->GetCurrentBoard());
        ASSERT_NE(aMenu, nullptr);
        CScreenFader::Instance()->FadeIn();
        while (!CScreenFader::Instance()->IsIdle())
            CScreenFader::Instance()->Update();
        for (int i = 0; i < 1500 && aMenu->GetIdleGuide() == nullptr; i++)
            aMenu->Update();
        CTutorialGuide* aGuide = aMenu->GetIdleGuide();
        ASSERT_NE(aGuide, nullptr) << "no tip after 15 s";
        ASSERT_EQ(aGuide->GetImage(), aFirst->GetImage());
        CDrawableObject* aKeeper = aMenu->GetKeeper();
        if (aCase.mTable)
        {
            EXPECT_EQ(aKeeper, nullptr) << "the keeper stands at the table";
            EXPECT_EQ(aGuide->GetPosition().x, aFirst->GetPosition().x);
            EXPECT_EQ(aGuide->GetPosition().y, aFirst->GetPosition().y);
            aKeeper = gStoreItemBoards["central_table_2_1"]->FindObjectNameContaining("morvin");
        }
        ASSERT_NE(aKeeper, nullptr);
        ASSERT_TRUE(aKeeper->IsEnabled());

        Rect aBalloon = BalloonRect(*aGuide);
        std::set<std::string> aPoses;
        for (int n = 0; n <= 700; n++)
        {
            if (n % 100 == 0)
            {
                aPoses.insert(aKeeper->GetImagePath());
                SCOPED_TRACE(aKeeper->GetImagePath() + " at update " + std::to_string(n));
                ExpectTailEndsOnHisHead(*aGuide, aKeeper->GetFrameRect(), Picture(aKeeper->GetImagePath()));
            }
            aMenu->Update();
            if (aMenu->GetIdleGuide() != aGuide)
                break;
        }
        EXPECT_GE(aPoses.size(), 2u) << "the keeper's poses";

        for (CDrawableObject* aLetter : aMenu->GetLettersScene()->GetObjects())
            ExpectApart(aBalloon, "the title's " + aLetter->GetName(),
                        VornTest::PaintedRect(aLetter->GetFrameRect(), Picture(aLetter->GetImagePath())));
        for (const Widget* aButton : {static_cast<Widget*>(aMenu->GetPlayButton()),
                                      static_cast<Widget*>(aMenu->GetOptionsButton()),
                                      static_cast<Widget*>(aMenu->GetQuitButton())})
            ExpectApart(aBalloon, "a button", Rect(aButton->mX, aButton->mY, aButton->mWidth, aButton->mHeight));
        ExpectApart(aBalloon, "the player's name", Rect(340, 690, 420, 53));
    }
    gFirstMainMenuUpdate = true;
    gKeeperTalkPose = false;
}

// The store's tutorial guides, each in the store the player meets it in:
// the first visit's tour (the keeper stands in the tutorial scene), the
// reminder while the first level is not yet won and the request for the
// central table after it (the keeper waits apart at the bottom right). The
// balloon's tail points at his face wherever he stands, at the store's
// opening and through his change of poses.
TEST_F(StoreBalloonTest, TheTutorialsBalloonsPointTheirTailAtTheKeeper)
{
    struct Case
    {
        const char* mGuide;
        const char* mStep;
        int mLevel;
    };
    const Case kCases[] = {
        {"data/dialogs/tutorial_dialogs/start_dialog.xml", "start_dialog", 0},
        {"data/dialogs/tutorial_dialogs/no_pass_first_level.xml", "end_tutorial", 0},
        {"data/dialogs/tutorial_dialogs/buy_cebtral_table_dialog.xml", "end_tutorial", 1},
    };
    for (const Case& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mGuide);
        CPlayerProfile* aProfile = mApp->GetCurrentProfile();
        aProfile->SetFlag("start_tutorial_step", aCase.mStep);
        aProfile->mLevel = aCase.mLevel;
        CStoreBoard* aStore = OpenedStore();
        ASSERT_NE(aStore, nullptr);
        CTutorialGuide* aGuide = aStore->GetGuide();
        ASSERT_NE(aGuide, nullptr);
        CTutorialGuide aFile(aCase.mGuide);
        ASSERT_EQ(aGuide->GetImage(), aFile.GetImage()) << "the store shows another guide";
        ASSERT_EQ(aGuide->GetPosition().x, aFile.GetPosition().x);
        ASSERT_EQ(aGuide->GetPosition().y, aFile.GetPosition().y);
        ASSERT_EQ(aGuide->GetPhraseCount(), aFile.GetPhraseCount());
        std::set<std::string> aPoses;
        for (int n = 0; n <= 600; n++)
        {
            if (n % 100 == 0)
            {
                CDrawableObject* aKeeper = aStore->GetStoreKeeper();
                ASSERT_NE(aKeeper, nullptr);
                ASSERT_TRUE(aKeeper->IsEnabled());
                aPoses.insert(aKeeper->GetName());
                float aFaceX = 0, aFaceY = 0;
                FaceOf(aKeeper->GetFrameRect(), aFaceX, aFaceY);
                SCOPED_TRACE(aKeeper->GetName() + " at update " + std::to_string(n));
                ExpectTailTowardFace(*aGuide, aFaceX, aFaceY);
                ExpectTailEndsAtHisHead(*aGuide, aKeeper->GetFrameRect());
            }
            aStore->Update();
            ASSERT_EQ(aStore->GetGuide(), aGuide);
        }
        EXPECT_GE(aPoses.size(), 2u) << "the keeper's poses";
    }
}

// The first visit's tour: a balloon high above the keeper, with a tail that
// only leans his way, ends on whatever hangs on the wall over him (a
// porthole, the bare wall) and does not read as his words. In every phrase
// of the tour the tail's tip stands just above his head, within the
// columns of his picture, and leans toward his face.
TEST_F(StoreBalloonTest, TheFirstVisitsBalloonEndsRightAboveTheKeeperInEveryPhrase)
{
    CPlayerProfile* aProfile = mApp->GetCurrentProfile();
    aProfile->SetFlag("start_tutorial_step", "");
    aProfile->mLevel = 0;
    CStoreBoard* aStore = OpenedStore();
    ASSERT_NE(aStore, nullptr);
    CTutorialGuide* aGuide = aStore->GetGuide();
    ASSERT_NE(aGuide, nullptr);
    CTutorialGuide aFile("data/dialogs/tutorial_dialogs/start_dialog.xml");
    ASSERT_EQ(aGuide->GetImage(), aFile.GetImage()) << "the first visit shows another guide";
    ASSERT_EQ(aGuide->GetPhraseCount(), aFile.GetPhraseCount());
    for (int i = 0; i < aGuide->GetPhraseCount(); i++)
    {
        aGuide->SetPhraseIndex(i);
        for (int n = 0; n < 50; n++)
            aStore->Update();
        ASSERT_EQ(aStore->GetGuide(), aGuide);
        CDrawableObject* aKeeper = aStore->GetStoreKeeper();
        ASSERT_NE(aKeeper, nullptr);
        Rect r = aKeeper->GetFrameRect();
        SCOPED_TRACE("phrase " + std::to_string(i) + ", " + aKeeper->GetName());
        ExpectTailEndsAtHisHead(*aGuide, r);
        float aFaceX = 0, aFaceY = 0;
        FaceOf(r, aFaceX, aFaceY);
        ExpectTailTowardFace(*aGuide, aFaceX, aFaceY);
    }
}

// The first visit's balloon stands in one place through the whole tour, so
// it leaves free everything some phrase asks the player to click or look
// at: the clutter to clear away (chairs, tables, brush, streamers, posters),
// the offer row risen, the aquarium's variants with their descriptions, the
// cups bar, the first visitor, the money counter, and the menu, design and
// start buttons. The tour is taken up at the purchase, with the clutter
// still standing.
TEST_F(StoreBalloonTest, TheFirstVisitsBalloonCoversNothingTheTourAsksFor)
{
    CPlayerProfile* aProfile = mApp->GetCurrentProfile();
    aProfile->SetFlag("start_tutorial_step", "buy_aquarium");
    aProfile->mLevel = 0;
    CTutorialBoardInfo aResume;
    aResume.mPhraseNumber = 5;
    aProfile->SetTutorialInfo(aResume);
    CStoreBoard* aStore = OpenedStore();
    ASSERT_NE(aStore, nullptr);
    ASSERT_NE(aStore->GetTutorialScene(), nullptr);
    CTutorialGuide* aGuide = aStore->GetGuide();
    ASSERT_NE(aGuide, nullptr);
    CTutorialGuide aFile("data/dialogs/tutorial_dialogs/start_dialog.xml");
    ASSERT_EQ(aGuide->GetImage(), aFile.GetImage()) << "the first visit shows another guide";
    Image* aPicture = aGuide->GetImage();
    Rect aBalloon(static_cast<int>(aGuide->GetPosition().x), static_cast<int>(aGuide->GetPosition().y),
                  aPicture->mWidth, aPicture->mHeight);

    std::vector<std::pair<std::string, Rect>> aTargets;
    auto aWidget = [&aTargets](const std::string& theName, const Widget* theWidget) {
        aTargets.emplace_back(theName, Rect(theWidget->mX, theWidget->mY, theWidget->mWidth, theWidget->mHeight));
    };
    for (CDrawableObject* anObject : aStore->GetTutorialScene()->GetObjects())
        if (anObject != aStore->GetStoreKeeper() && anObject->GetName().find("disable") == std::string::npos)
            aTargets.emplace_back(anObject->GetName(), anObject->GetFrameRect());
    EXPECT_EQ(aTargets.size(), 11u) << "three chairs, two tables, the brush, three streamers, two posters";
    aWidget("start button", aStore->GetStartButton());
    aWidget("design button", aStore->GetDesignButton());
    aWidget("menu button", aStore->GetOptionsButton());
    aTargets.emplace_back("money counter", aStore->GetMoneyCounterRect());
    Image* aCupsBar = mApp->GetImage("images/store/progress/progress_background", false);
    ASSERT_NE(aCupsBar, nullptr);
    aTargets.emplace_back("cups bar", Rect(345, 0, aCupsBar->mWidth, aCupsBar->mHeight));

    // The offer row rises under the pointer at the bottom edge.
    auto aRun = [aStore](int theSteps, auto theDone) {
        for (int i = 0; i < theSteps && !theDone(); i++)
            aStore->Update();
    };
    auto aMouseAt = [this](int x, int y) {
        mApp->mWidgetManager->mLastMouseX = x;
        mApp->mWidgetManager->mLastMouseY = y;
    };
    ButtonWidget* anOffer = aStore->GetOfferButtons().front();
    aMouseAt(anOffer->mX + 50, 760);
    aRun(300, [aStore] { return aStore->GetOfferPanelOffset() == 7 && aStore->GetButtonMoves().empty(); });
    ASSERT_EQ(aStore->GetOfferPanelOffset(), 7) << "the offer row rises";
    for (size_t i = 0; i < aStore->GetOfferButtons().size(); i++)
        aWidget("offer " + std::to_string(i + 1), aStore->GetOfferButtons()[i]);

    // The aquarium's variants, each with its description.
    aStore->ButtonDepress(anOffer->mId);
    aRun(300, [aStore] { return aStore->IsVariantChoiceOpen() && aStore->GetButtonMoves().empty(); });
    ASSERT_TRUE(aStore->IsVariantChoiceOpen());
    const CPurchaseGroup* aGroup = FindPurchaseGroup(aStore->GetSelectedGroup().mName);
    ASSERT_NE(aGroup, nullptr);
    const auto& aVariants = aStore->GetVariantButtons();
    ASSERT_FALSE(aVariants.empty());
    for (size_t i = 0; i < aVariants.size() && i < aGroup->mItems.size(); i++)
    {
        aWidget("variant " + std::to_string(i + 1), aVariants[i]);
        CDescriptionPanel aPanel;
        aPanel.mItem = &aGroup->mItems[i];
        aPanel.mButton = aVariants[i];
        aTargets.emplace_back("description " + std::to_string(i + 1), aStore->GetDescriptionPanelRect(aPanel));
    }

    // The purchase calls the first visitor.
    aMouseAt(aVariants.front()->mX + 50, aVariants.front()->mY + 50);
    aStore->ButtonMouseEnter(aVariants.front()->mId);
    aStore->ButtonDepress(aVariants.front()->mId);
    ASSERT_GT(aProfile->GetPurchaseCount(), 0);
    aMouseAt(560, 300);
    aRun(300, [] { return false; });
    size_t aBefore = aTargets.size();
    for (auto& aPoint : gPersonPoints)
        if (!aPoint->IsFree() && aPoint->GetObject() != nullptr)
            aTargets.emplace_back("visitor " + aPoint->GetObject()->GetName(), aPoint->GetObject()->GetFrameRect());
    EXPECT_GT(aTargets.size(), aBefore) << "the first visitor";

    for (const auto& [aName, aRect] : aTargets)
    {
        Rect aShared = aBalloon.Intersection(aRect);
        EXPECT_TRUE(aShared.mWidth == 0 || aShared.mHeight == 0)
            << "the balloon (" << aBalloon.mX << "," << aBalloon.mY << " " << aBalloon.mWidth << "x"
            << aBalloon.mHeight << ") covers " << aName << " (" << aRect.mX << "," << aRect.mY << " "
            << aRect.mWidth << "x" << aRect.mHeight << ")";
    }
}

// Every phrase of every guide file, drawn with the dialogs font at the
// scales of the game's windows (1024 x 768, 800 x 600, 640 x 480): the lines'
// painted rows have their middle within 3 pixels of the middle of the
// balloon's body.
TEST_F(StoreBalloonTest, PhraseLinesStandInTheMiddleOfTheBalloonsBody)
{
    int aChecked = 0;
    std::set<int> aLineCounts;
    std::set<std::string> aGuides;
    for (float aScale : {1.0f, 0.78125f, 0.625f})
    {
        gScale = aScale;
        mApp->mDialogsFont->SetScale(aScale);
        for (const auto& anEntry : std::filesystem::recursive_directory_iterator("data/dialogs"))
        {
            if (anEntry.path().extension() != ".xml")
                continue;
            std::string aPath = std::filesystem::relative(anEntry.path(), ".").generic_string();
            CTutorialGuide aGuide(aPath);
            auto* aPicture = dynamic_cast<MemoryImage*>(aGuide.GetImage());
            if (aPicture == nullptr || aPicture->mFilePath.find("bubble") == std::string::npos)
                continue; // the scene viewer's sample guide shows the keeper himself
            BalloonBody aBody = FindBody(*aPicture);
            ASSERT_GE(aBody.mFirst, 0) << aPath;
            for (int i = 0; i < aGuide.GetPhraseCount(); i++)
            {
                SCOPED_TRACE(aPath + " phrase " + std::to_string(i) + " at scale " + std::to_string(aScale));
                aGuide.SetPhraseIndex(i);
                CTutorialPhrase* aPhrase = aGuide.GetCurrentPhrase();
                ASSERT_NE(aPhrase, nullptr);
                if (aPhrase->mText.empty())
                    continue;
                for (int n = 0; n < 3000 && (aPhrase->mAlpha < 1 || aGuide.GetAlpha() < 1); n++)
                    aGuide.Update();
                ASSERT_EQ(aGuide.GetCurrentPhrase(), aPhrase);
                MemoryImage aWith, aWithout;
                DrawGuide(aGuide, aWith);
                DrawGuide(aGuide, aWith); // as from the second frame on
                std::wstring aText = aPhrase->mText;
                aPhrase->mText.clear();
                DrawGuide(aGuide, aWithout);
                aPhrase->mText = aText;
                // The letters: pixels the text makes brighter (its outline
                // and shadow are dark).
                int aTop = -1, aBottom = -1;
                const uint32_t *a = aWith.GetPixels(), *b = aWithout.GetPixels();
                for (int y = 0; y < aWith.mHeight; y++)
                    for (int x = 0; x < aWith.mWidth; x++)
                    {
                        uint32_t p = a[y * aWith.mWidth + x], q = b[y * aWith.mWidth + x];
                        int aLight = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
                        int aBack = static_cast<int>(((q >> 16) & 0xFF) + ((q >> 8) & 0xFF) + (q & 0xFF));
                        if (aLight - aBack > 150)
                        {
                            if (aTop < 0)
                                aTop = y;
                            aBottom = y;
                        }
                    }
                ASSERT_GE(aTop, 0) << "no text drawn";
                float aTextMiddle = static_cast<float>(aTop + aBottom + 1) / 2;
                float aBodyMiddle = (aGuide.GetPosition().y + aBody.Middle()) * aScale;
                EXPECT_NEAR(aTextMiddle, aBodyMiddle, 3.0f)
                    << "text rows " << aTop << " to " << aBottom << ", balloon body rows "
                    << (aGuide.GetPosition().y + static_cast<float>(aBody.mFirst)) * aScale << " to "
                    << (aGuide.GetPosition().y + static_cast<float>(aBody.mLast) + 1) * aScale;
                // And inside the body, clear of its rim.
                EXPECT_GE(static_cast<float>(aTop), (aGuide.GetPosition().y + static_cast<float>(aBody.mFirst) + 3) * aScale);
                EXPECT_LE(static_cast<float>(aBottom), (aGuide.GetPosition().y + static_cast<float>(aBody.mLast) - 3) * aScale);
                aLineCounts.insert(static_cast<int>(static_cast<float>(aBottom - aTop) / (19 * aScale)));
                aGuides.insert(aPath);
                aChecked++;
            }
        }
    }
    EXPECT_GE(aChecked, 3 * 40);
    EXPECT_GE(aLineCounts.size(), 2u) << "phrases of one line and of several";
    for (const char* aTutorial : {"data/dialogs/tutorial_dialogs/start_dialog.xml",
                                  "data/dialogs/tutorial_dialogs/no_pass_first_level.xml",
                                  "data/dialogs/tutorial_dialogs/buy_cebtral_table_dialog.xml"})
        EXPECT_EQ(aGuides.count(aTutorial), 1u) << aTutorial << " among the balloons checked";
}

// The trophy shelf stands at the store's right edge (840 to 1020): its
// cups stand whole on it, so both edges of every variant's picture show the
// same bare shelf (the shelf is painted alike on its left and right).
TEST_F(StoreBalloonTest, TheTrophyShelfShowsItsCupsWholeAtTheScreensEdge)
{
    std::unique_ptr<CXmlNode> aScene = LoadXmlFile("data/levels/store/store_background.xml");
    ASSERT_NE(aScene, nullptr);
    for (int v = 1; v <= 3; v++)
    {
        SCOPED_TRACE(v);
        std::string aName = "images/store/awards_place/awards_place_" + std::to_string(v) + "_1";
        MemoryImage* aShelf = Picture(aName);
        ASSERT_NE(aShelf, nullptr);
        int aX = -1, aY = -1;
        for (int i = 0; i < aScene->GetChildCount(); i++)
            if (aScene->GetChildAt(i)->GetValue("image") == "images/store/awards_place/awards_place_1_1")
                sscanf(aScene->GetChildAt(i)->GetValue("pos").c_str(), "%d %d", &aX, &aY);
        ASSERT_GE(aX, 0);
        EXPECT_LE(aX + aShelf->mWidth, 1024);
        EXPECT_LE(aY + aShelf->mHeight, 768);
        const uint32_t* p = aShelf->GetPixels();
        int w = aShelf->mWidth;
        for (int y = 0; y < aShelf->mHeight; y++)
            for (int x : {0, 2, 4})
            {
                uint32_t l = p[y * w + x], r = p[y * w + w - 1 - x];
                int aDiff = 0;
                for (int aShift : {24, 16, 8, 0})
                    aDiff = std::max(aDiff, std::abs(static_cast<int>((l >> aShift) & 0xFF) -
                                                     static_cast<int>((r >> aShift) & 0xFF)));
                ASSERT_LE(aDiff, 24) << "row " << y << ", column " << x << " from the edges: something is cut off";
            }
    }
}

} // namespace
