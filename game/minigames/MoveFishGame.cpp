// The river crossing: clicks, the crossing's state machine, the forbidden
// pairs, the restart and the win.
#include "game/minigames/MoveFishGame.h"

#include "framework/graphics/Graphics.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/scene/BaseBoard.h"
#include "game/scene/DrawableObject.h"

namespace Vorn
{

namespace
{

// Runs the river crossing as a state machine held as strings in mState. A click on a fish while
// the net rests selects it, and the net first moves to that fish's bank if needed. The fish then
// swims into the net, the net crosses, and the fish swims to its resting spot on the far bank.
// CheckForbiddenPair runs as a fish enters the net and flags a restart, which waits until no help
// is open and then rebuilds the scene. The game is won when all three fish rest on the left half.
constexpr float kNetLeftX = 120;
constexpr float kNetRightX = 660;
constexpr float kSpeed = 3;

const char* const kFishNames[] = {"fish_mama", "fish_papa", "ikra"};

// The match is by substring, so any object whose name contains one of the three names counts as a
// fish.
bool IsFishName(const std::string& theName)
{
    for (const char* aFish : kFishNames)
        if (theName.find(aFish) != std::string::npos)
            return true;
    return false;
}

} // namespace

CMoveFishMiniGamesDialog::CMoveFishMiniGamesDialog(Image* theBackground)
    : CMiniGameDialog(theBackground, MiniGameInfo{MiniGameId::MoveFish, "data/levels/backgrounds/move_fish_mini_game.xml",
                                                  "move_fish", 1503, 1502, 1.5f})
{
    mForwardMouse = false;
}

bool CMoveFishMiniGamesDialog::IsRight(const CDrawableObject* theFish) const
{
    // The side is judged by the fish's centre against the dialog's middle in design pixels; with
    // mX 0, mWidth 1024 and gScale 1, the middle is at 512.
    float aMiddle = static_cast<float>(mX) / gScale + static_cast<float>(mWidth) / gScale / 2;
    return theFish->GetCentre().x > aMiddle;
}

Vector2 CMoveFishMiniGamesDialog::InNetPoint() const
{
    // The in-net point is 35 to the right of and 20 below the net's centre; without a net, a fixed
    // point shifted by the scene offset is used.
    if (CDrawableObject* aNet = mScene->FindObject("net"))
        return Vector2(aNet->GetCentre().x + 35, aNet->GetCentre().y + 20);
    return Vector2(715 + mSceneOffsetX, 535 + mSceneOffsetY);
}

Vector2 CMoveFishMiniGamesDialog::RestingSpot(const CDrawableObject* theFish, bool theLeft) const
{
    const std::string aName = theFish->GetName();
    Vector2 aSpot = theLeft ? Vector2(240, 410) : Vector2(835, 410);
    // Mama and papa each have their own spot on each bank; ikra matches neither name and keeps the
    // default.
    if (aName.find("fish_mama") != std::string::npos)
        aSpot = theLeft ? Vector2(230, 320) : Vector2(790, 320);
    else if (aName.find("fish_papa") != std::string::npos)
        aSpot = theLeft ? Vector2(260, 168) : Vector2(748, 168);
    return Vector2(aSpot.x + mSceneOffsetX, aSpot.y + mSceneOffsetY);
}

void CMoveFishMiniGamesDialog::OnSceneClick(int x, int y)
{
    // Clicks count only while the net rests on a bank and the game is not yet won.
    if (mWon || (mState != "stay_right" && mState != "stay_left"))
        return;
    CDrawableObject* aFish = mScene->PickObjectByRect(x, y);
    if (aFish == nullptr || !IsFishName(aFish->GetName()))
        return;
    mSelected = aFish;
    const bool isRight = IsRight(aFish);
    // A fish on the net's bank goes straight to waiting. A fish on the other bank first sends the
    // net across to that side.
    if (isRight && mState == "stay_right")
    {
        mState = "wait_right";
        PlayDialogSound("sounds/minigames/fish_out");
    }
    else if (!isRight && mState == "stay_left")
    {
        mState = "wait_left";
        PlayDialogSound("sounds/minigames/fish_out");
    }
    else
        mState = isRight ? "move_to_take_right" : "move_to_take_left";
}

bool CMoveFishMiniGamesDialog::MoveNet(bool theToLeft)
{
    CDrawableObject* aNet = mScene->FindObject("net");
    CDrawableObject* aNet2 = mScene->FindObject("net_2");
    if (aNet == nullptr || aNet2 == nullptr)
        return false;
    Vector2 aCentre = aNet->GetCentre();
    // MoveToward moves aCentre toward the bank's x at kSpeed and reports arrival; both net
    // pictures are then set to the same centre.
    bool anArrived = MoveToward(aCentre, (theToLeft ? kNetLeftX : kNetRightX) + mSceneOffsetX, aCentre.y, kSpeed);
    aNet->SetCentre(aCentre.x, aCentre.y);
    aNet2->SetCentre(aCentre.x, aCentre.y);
    return anArrived;
}

void CMoveFishMiniGamesDialog::StepState()
{
    if (mState == "move_to_take_right" || mState == "move_to_take_left")
    {
        const bool toLeft = mState == "move_to_take_left";
        if (MoveNet(toLeft))
        {
            // When the net arrives at the fish's bank, the state becomes the same wait state a
            // click on the net's bank would give.
            mState = toLeft ? "wait_left" : "wait_right";
            PlayDialogSound("sounds/minigames/fish_out");
        }
        return;
    }
    // Every later state moves the selected fish, so nothing happens without one.
    if (mSelected == nullptr)
        return;
    if (mState == "wait_right" || mState == "wait_left")
    {
        Vector2 aPoint = mSelected->GetCentre();
        Vector2 aTarget = InNetPoint();
        bool anArrived = MoveToward(aPoint, aTarget.x, aTarget.y, kSpeed);
        mSelected->SetCentre(aPoint.x, aPoint.y);
        if (anArrived)
        {
            // The fish is now in the net, so the crossing heads for the other bank; the
            // forbidden-pair check runs at this point, before the net moves.
            mState = mState == "wait_right" ? "transport_left" : "transport_right";
            CheckForbiddenPair();
        }
    }
    else if (mState == "transport_left" || mState == "transport_right")
    {
        const bool toLeft = mState == "transport_left";
        bool anArrived = MoveNet(toLeft);
        Vector2 aPoint = InNetPoint();
        // The fish rides across by being set to the in-net point on each step.
        mSelected->SetCentre(aPoint.x, aPoint.y);
        if (anArrived)
            mState = toLeft ? "from_net_left" : "from_net_right";
    }
    else if (mState == "from_net_left" || mState == "from_net_right")
    {
        const bool toLeft = mState == "from_net_left";
        Vector2 aSpot = RestingSpot(mSelected, toLeft);
        Vector2 aPoint = mSelected->GetCentre();
        if (MoveToward(aPoint, aSpot.x, aSpot.y, kSpeed))
        {
            // On arrival the fish snaps to its spot and is released, and the resting state names
            // the bank where the net now is.
            mState = toLeft ? "stay_left" : "stay_right";
            mSelected->SetCentre(aSpot.x, aSpot.y);
            mSelected = nullptr;
            PlayDialogSound("sounds/minigames/fish_in");
            CheckWin();
        }
        else
            mSelected->SetCentre(aPoint.x, aPoint.y);
    }
}

void CMoveFishMiniGamesDialog::CheckForbiddenPair()
{
    CDrawableObject* aMama = mScene->FindObject("fish_mama");
    CDrawableObject* aPapa = mScene->FindObject("fish_papa");
    CDrawableObject* aRoe = mScene->FindObject("ikra");
    if (aPapa == nullptr || mSelected == nullptr)
        return;
    const std::string aName = mSelected->GetName();
    // Only the two cases are checked where ikra is taken while mama stays, or mama is taken while
    // ikra stays; taking papa is never checked. For example, taking ikra while mama is on papa's
    // side shows text 1500 and flags a restart.
    CDrawableObject* anOther = aName == "ikra" ? aMama : aName == "fish_mama" ? aRoe : nullptr;
    if (anOther == nullptr || IsRight(anOther) != IsRight(aPapa))
        return;
    ShowText(aName == "ikra" ? 1500 : 1501);
    mRestartPending = true;
}

void CMoveFishMiniGamesDialog::CheckWin()
{
    CDrawableObject* aMama = mScene->FindObject("fish_mama");
    CDrawableObject* aPapa = mScene->FindObject("fish_papa");
    CDrawableObject* aRoe = mScene->FindObject("ikra");
    if (aMama == nullptr || aPapa == nullptr || aRoe == nullptr)
        return;
    // Any fish right of the middle, or any fish missing from the scene, means the game is not won.
    if (IsRight(aMama) || IsRight(aPapa) || IsRight(aRoe))
        return;
    mWon = true;
    PlayDialogSound("sounds/minigames/congratulations");
}

void CMoveFishMiniGamesDialog::Restart()
{
    mRestartPending = false;
    mState = "stay_right";
    mSelected = nullptr;
    // RebuildScene reloads every object from the scene file, so the fish and the net return to
    // their starting places.
    RebuildScene();
}

void CMoveFishMiniGamesDialog::StepGame()
{
    // This game sets its own step order: StepWin first, then the scene, the play time and two
    // intro texts 0.5 s apart, each of which waits until no help is open.
    StepWin();
    mScene->Update();
    mPlayTime += gFrameTime;
    if (mPlayTime > 1.0f && !mIntroShown && !IsHelpOpen())
    {
        ShowText(1503);
        mIntroShown = true;
    }
    if (mPlayTime > 1.5f && !mSecondIntroShown && !IsHelpOpen())
    {
        ShowText(1504);
        mSecondIntroShown = true;
    }
    EnableSkipWhenDue();
    // While a restart is pending it takes over the step until the help text is closed; StepDone
    // and the crossing do not run meanwhile.
    if (mRestartPending)
    {
        if (!IsHelpOpen())
            Restart();
    }
    else if (!StepDone())
        StepState();
}

void CMoveFishMiniGamesDialog::ButtonDepress(int theId)
{
    // The question shows text 1503 again, and 1504 follows once it is closed.
    if (theId == 2)
        mSecondIntroShown = false;
    CMiniGameDialog::ButtonDepress(theId);
}

void CMoveFishMiniGamesDialog::DrawScene(Graphics* g)
{
    Graphics aG(*g);
    // Nothing of the scene shows left of 80 design pixels of the window.
    int aLeft = Scaled(80) - mX;
    // Width and height of 100000 leave the right and bottom open; with gScale 1 and mX 50, the
    // clip starts at local x 30.
    aG.IntersectClipRect(aLeft, -mY, 100000, 100000);
    CMiniGameDialog::DrawScene(&aG);
}

} // namespace Vorn
