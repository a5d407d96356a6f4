// The trophy room: reading "cups_info.xml", the won cups, the description
// boxes, and a won cup's level started again.
#include "game/dialogs/TrophyRoomDialog.h"

#include <cstdlib>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/ImageFont.h"
#include "framework/widgets/DialogButton.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/PlayerProfile.h"
#include "game/app/XmlNode.h"
#include "game/scene/BaseBoard.h"
#include "game/scene/DrawableObject.h"

namespace Vorn
{

namespace
{

const char* const kScenePath = "data/levels/trophy_room/trophy_room.xml";
const char* const kCupsInfoPath = "data/levels/trophy_room/cups_info.xml";

// A missing attribute gives an empty string.
std::string Attribute(const CXmlNode& theNode, const char* theName)
{
    CXmlAttribute* anAttribute = theNode.FindAttribute(theName);
    return anAttribute != nullptr ? anAttribute->mValue : std::string();
}

} // namespace

// A null root gives both maps empty, and so does a missing "Texts" or "Cup_levels" section. An
// entry without "image" or "name" is keyed by the empty string. A non-numeric "text" goes through
// atoi and gives 0.
CupsInfo ReadCupsInfo(const CXmlNode* theRoot)
{
    CupsInfo anInfo;
    if (theRoot == nullptr)
        return anInfo;
    if (CXmlNode* aTexts = theRoot->FindChild("Texts"))
        for (int i = 0; i < aTexts->GetChildCount(); i++)
        {
            const CXmlNode& anEntry = *aTexts->GetChildAt(i);
            CXmlAttribute* aText = anEntry.FindAttribute("text");
            anInfo.mTextIds[Attribute(anEntry, "image")] = aText != nullptr ? atoi(aText->mValue.c_str()) : -1;
        }
    if (CXmlNode* aLevels = theRoot->FindChild("Cup_levels"))
        for (int i = 0; i < aLevels->GetChildCount(); i++)
        {
            const CXmlNode& anEntry = *aLevels->GetChildAt(i);
            anInfo.mLevels[Attribute(anEntry, "name")] = Attribute(anEntry, "xml");
        }
    return anInfo;
}

CTrophyRoomDialog::CTrophyRoomDialog(Image* theBackground)
    : CGameDialog(theBackground, DialogId::TrophyRoom, true,
                  GameDialogStyle{.mZoom = GameDialogStyle::Zoom::Linear, .mClipMargin = 0}),
      mScene(kScenePath),
      mBoxImage(DialogImage("images/store/desc_back"))
{
    // Picking by rectangle is what MouseDown relies on.
    mScene.GetBoard().SetPickByRect(true);
    std::unique_ptr<CXmlNode> aRoot = LoadXmlFile(kCupsInfoPath);
    CupsInfo anInfo = ReadCupsInfo(aRoot.get());
    // Only cups named in "Texts" are looked up and kept in mCups, and only when the scene has an
    // object of that name.
    for (const auto& [aName, anId] : anInfo.mTextIds)
    {
        mDescriptions[aName] = anId >= 0 ? DialogText(anId) : std::wstring();
        if (CDrawableObject* aCup = mScene.GetBoard().FindObject(aName))
            mCups[aName] = aCup;
    }
    mCupLevels = std::move(anInfo.mLevels);
    MakeButton(1, "images/interface/stats_screen/cont_button", false);
    // Runs after mCups is filled, because it changes the pictures by which those objects were
    // found.
    UpdateCups();
}

CTrophyRoomDialog::~CTrophyRoomDialog() = default;

// For each cup the profile's value decides the picture. Empty turns off the hover highlight.
// "present" keeps the picture. Any other value, for example "silver" for "cup_3", switches to
// "cup_3_silver".
void CTrophyRoomDialog::UpdateCups()
{
    CPlayerProfile* aProfile = CurrentProfile();
    for (const auto& [aName, aCup] : mCups)
    {
        std::string aWon = aProfile != nullptr ? aProfile->GetCup(aName) : std::string();
        if (aWon.empty())
            aCup->SetHoverHighlight(false);
        else if (aWon != "present")
            aCup->ChangeImage(aName + "_" + aWon, false, false, false, 0, true);
    }
    // The store's own cups show in gold, whatever they hold.
    for (const char* aStoreCup : {"6", "7", "8"})
    {
        // The profile keys these cups "6", "7" and "8", while the scene objects are named "cup_6"
        // and so on. An object missing from mCups is searched for in the scene.
        if (aProfile == nullptr || aProfile->GetCup(aStoreCup).empty())
            continue;
        std::string aName = std::string("cup_") + aStoreCup;
        auto aFound = mCups.find(aName);
        CDrawableObject* aCup = aFound != mCups.end() ? aFound->second : mScene.GetBoard().FindObject(aName);
        if (aCup != nullptr)
            aCup->ChangeImage(aName + "_gold", false, false, true, 0, true);
    }
}

// Names without "cup_", or shorter than 5 characters, give empty. A 5-character name is returned
// as it is. Longer names are cut at the last underscore: "cup_3_silver" becomes "cup_3".
std::string CTrophyRoomDialog::CupNameOf(const std::string& theObjectName)
{
    if (theObjectName.find("cup_") == std::string::npos || theObjectName.size() < 5)
        return std::string();
    if (theObjectName.size() == 5)
        return theObjectName;
    return theObjectName.substr(0, theObjectName.rfind('_'));
}

void CTrophyRoomDialog::Resize(int theX, int theY, int theWidth, int theHeight)
{
    Dialog::Resize(theX, theY, theWidth, theHeight);
    // The scene is moved with the dialog, and the snapshot is drawn again so the close zoom shows
    // the new layout.
    PlaceButton(GetButton(1), mX + mWidth / 2, 2, 70);
    mScene.MoveTo(mX, mY);
    RenderSnapshot();
}

void CTrophyRoomDialog::DrawTitle(Graphics* g)
{
    g->SetFont(gAppBase != nullptr ? gAppBase->mTrophyRoomHeaderFont : nullptr);
    g->SetColor(Color(255, 255, 255));
    DrawCentredLine(g, DialogText(48), mWidth, Scaled(43));
}

void CTrophyRoomDialog::DrawOpen(Graphics* g)
{
    DeferOverlay(0);
    DrawBackground(g);
    mScene.Draw(g, mX, mY);
    DrawTitle(g);
}

void CTrophyRoomDialog::DrawSnapshot(Graphics* g)
{
    if (mComponentImage != nullptr)
        g->DrawImageStretched(mComponentImage, 0, 0, Scaled(static_cast<float>(mComponentImage->mWidth)),
                              Scaled(static_cast<float>(mComponentImage->mHeight)));
    mScene.Draw(g, mX, mY);
    DrawOwnWidgets(g);
    DrawTitle(g);
}

// The box goes right of the cup unless it would pass x 1024, in which case it goes left. For
// example, with the scene at x 0, a cup at 700 that is 100 wide and a box 300 wide: 800 + 300 >
// 1024, so the left edge becomes 400. A box 200 high over a cup 100 high is raised 50 so both
// centres line up.
bool CTrophyRoomDialog::GetBoxRect(const CDrawableObject& theCup, Rect& theBox) const
{
    if (mBoxImage == nullptr)
        return false;
    int aBoxWidth = mBoxImage->mWidth;
    int aBoxHeight = mBoxImage->mHeight;
    Vector2 aTopLeft = theCup.GetTopLeft();
    float aLeftEdge = aTopLeft.x - mScene.GetX();
    float aTop = aTopLeft.y - mScene.GetY();
    float aLeft = aLeftEdge + static_cast<float>(theCup.GetFrameWidth());
    if (mScene.GetX() + aLeft + static_cast<float>(aBoxWidth) > 1024)
        aLeft = aLeftEdge - static_cast<float>(aBoxWidth);
    aTop -= static_cast<float>((aBoxHeight - theCup.GetFrameHeight()) / 2);
    theBox = Rect(static_cast<int>(aLeft), static_cast<int>(aTop), aBoxWidth, aBoxHeight);
    return true;
}

void CTrophyRoomDialog::DrawOverlay(Graphics* g)
{
    for (const auto& [aName, aCup] : mCups)
    {
        Rect aBox;
        if (aCup->GetHoverAlpha() <= 0 || !GetBoxRect(*aCup, aBox))
            continue;
        g->SetColorizeImages(true);
        // The cup's hover alpha is used unchanged as the colour's alpha.
        g->SetColor(Color(255, 255, 255, static_cast<int>(aCup->GetHoverAlpha())));
        g->DrawImageStretched(mBoxImage, Scaled(static_cast<float>(aBox.mX)), Scaled(static_cast<float>(aBox.mY)),
                              Scaled(static_cast<float>(aBox.mWidth)), Scaled(static_cast<float>(aBox.mHeight)));
        g->SetFont(gAppBase != nullptr ? gAppBase->mSimpleFont : nullptr);
        if (g->GetFont() != nullptr)
            g->DrawWrappedText(mDescriptions[aName], Scaled(static_cast<float>(aBox.mX + 15)),
                               Scaled(static_cast<float>(aBox.mY + 85)), Scaled(static_cast<float>(aBox.mWidth - 30)),
                               Scaled(20), JUSTIFY_CENTER);
        g->SetColorizeImages(false);
    }
}

void CTrophyRoomDialog::MouseMove(int x, int y) { mScene.GetBoard().MouseMove(x, y); }

void CTrophyRoomDialog::MouseDown(int x, int y, int theClickCode)
{
    if (theClickCode != 1)
        return;
    // The click becomes design pixels: the dialog offset divided by gScale plus the click divided
    // by gScale and truncated. With gScale 2, mX 100 and x 301 this gives 50 + 150 = 200.
    float px = static_cast<float>(mX) / gScale + static_cast<float>(static_cast<int>(static_cast<float>(x) / gScale));
    float py = static_cast<float>(mY) / gScale + static_cast<float>(static_cast<int>(static_cast<float>(y) / gScale));
    CDrawableObject* anObject = mScene.GetBoard().PickObjectByRect(static_cast<int>(px), static_cast<int>(py));
    if (anObject == nullptr)
        return;
    std::string aName = CupNameOf(anObject->GetName());
    CPlayerProfile* aProfile = CurrentProfile();
    auto aLevel = mCupLevels.find(aName);
    // Only a cup the player has won that also has a level entry starts anything.
    if (aName.empty() || aProfile == nullptr || aProfile->GetCup(aName).empty() || aLevel == mCupLevels.end())
        return;
    // The close zoom shows the snapshot of the last resize.
    mZoomTime = 0;
    mClosing = true;
    mLevelToStart = aLevel->second;
    SetOwnWidgetsVisible(false);
}

void CTrophyRoomDialog::StepContent()
{
    // The scene does not step while the dialog zooms.
    if (!mStepWasZooming)
        mScene.Step();
}

void CTrophyRoomDialog::OnClosed()
{
    // A close without a cup click leaves mLevelToStart empty and changes nothing.
    if (mLevelToStart.empty())
        return;
    // The flag is written before the level changes.
    if (CPlayerProfile* aProfile = CurrentProfile())
        aProfile->SetFlag("level_started_from", "trophy_room");
    if (CBaseBoard* aBoard = CurrentBoard())
        aBoard->ChangeLevel(mLevelToStart);
}

} // namespace Vorn
