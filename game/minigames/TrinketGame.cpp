// The trinket game: the pieces, the outlines they fit, the stages and the win.
#include "game/minigames/TrinketGame.h"

#include <algorithm>

#include "game/app/PlayerProfile.h"
#include "game/scene/BaseBoard.h"
#include "game/scene/DrawableObject.h"

namespace Vorn
{

CTrinketMiniGameDialog::CTrinketMiniGameDialog(Image* theBackground)
    : CMiniGameDialog(theBackground, MiniGameInfo{MiniGameId::Trinkets, "data/levels/backgrounds/trinket_mini_game.xml",
                                                  "trinkets", 1540, 1541, 3.5f}),
      mPieces{"fish_1", "fish_2", "fish_3", "logo_1", "logo_2", "pearl", "ring_1", "ring_2", "ring_3"}
{
    // Hides the later outlines and the charms; OnOutlineFilled reveals them stage by stage.
    for (const char* aName : {"pearl_countur", "logo_1_countur", "fish_2_countur", "ring_2_countur", "pearl_1_countur",
                              "logo_2_countur", "fish_3_countur", "ring_3_countur", "pearl_2_countur",
                              "pearl_3_countur", "pearl_4_countur", "logo_3_countur", "charm_1", "charm_2", "charm_3"})
        if (CDrawableObject* anObject = mScene->FindObject(aName))
            anObject->Disable(true);
    // Only the four numbered pearl outlines get this hover picture.
    Image* aPearlOver = DialogImage("images/minigames/minigame_5/pearl_countur_over");
    for (const char* aName : {"pearl_1_countur", "pearl_2_countur", "pearl_3_countur", "pearl_4_countur"})
        if (CDrawableObject* anObject = mScene->FindObject(aName))
            anObject->SetHoverImage(aPearlOver);
}

// Sorted by name, so the plain outline is not always tried first. For example, "pearl" tries
// pearl_1 through pearl_4 before "pearl_countur", because '1' sorts before 'c'.
std::vector<std::string> CTrinketMiniGameDialog::OutlinesFor(const std::string& thePiece)
{
    std::vector<std::string> aNames = {thePiece + "_countur"};
    if (thePiece == "pearl")
        aNames.insert(aNames.end(), {"pearl_1_countur", "pearl_2_countur", "pearl_3_countur", "pearl_4_countur"});
    else if (thePiece == "logo_2")
        aNames.push_back("logo_3_countur");
    std::sort(aNames.begin(), aNames.end());
    return aNames;
}

// A missing name is ignored; the object starts fully transparent and then fades in.
void CTrinketMiniGameDialog::RevealObject(const std::string& theName)
{
    if (CDrawableObject* anObject = mScene->FindObject(theName))
    {
        anObject->Enable();
        anObject->SetAlpha(0);
        anObject->FadeIn(1.2f, 1.0f);
    }
}

void CTrinketMiniGameDialog::OnSceneClick(int x, int y)
{
    if (mWon)
        return;
    // While a piece is held, any click drops it wherever it is.
    if (mHeld != nullptr)
    {
        Drop();
        return;
    }
    CDrawableObject* anObject = mScene->PickObjectByMask(x, y);
    // Only the nine names in mPieces can be picked up.
    if (anObject != nullptr && mPieces.count(anObject->GetName()) != 0)
        PickUp(anObject, x, y);
}

void CTrinketMiniGameDialog::Drop()
{
    CDrawableObject* aPiece = mHeld;
    // The held piece is made collidable before the overlap tests, as FindDropTarget does in the
    // water game; it stays collidable if no outline takes it.
    aPiece->SetCollidable(true);
    const std::string aName = aPiece->GetName();
    for (const std::string& anOutlineName : OutlinesFor(aName))
    {
        std::vector<CDrawableObject*> anOutlines;
        mScene->FindObjectsNamed(anOutlineName, anOutlines);
        for (CDrawableObject* anOutline : anOutlines)
        {
            if (!anOutline->Overlaps(*aPiece, 1))
                continue;
            // The outline is counted before it stops being collidable; mFilled is a set, so one
            // outline never counts twice.
            OnOutlineFilled(anOutline);
            anOutline->SetCollidable(false);
            anOutline->ChangeImage(aName, true, false, true, 0, true);
            // On a match, the outline takes the piece's picture and the piece itself fades out.
            aPiece->SetCollected(false);
            aPiece->SetCollidable(false);
            aPiece->FadeOut(3.5f);
            mHeld = nullptr;
            PlayDialogSound("sounds/ho_sounds/click_right");
            return;
        }
    }
    // Reached only when no outline under any of the names overlaps the piece.
    ReturnHome("sounds/ho_sounds/wrong_use");
}

void CTrinketMiniGameDialog::OnOutlineFilled(CDrawableObject* theOutline)
{
    mFilled.insert(theOutline);
    const size_t n = mFilled.size();
    static const char* const kSecondPair[2][2] = {{"logo_1_countur", "pearl_countur"},
                                                  {"logo_2_countur", "pearl_1_countur"}};
    static const char* const kNextStage[2][2] = {{"fish_2_countur", "ring_2_countur"},
                                                 {"fish_3_countur", "ring_3_countur"}};
    // Stages 0 and 1 each have four outlines: the second pair appears after two are filled, and
    // the fourth fill ends the stage. Stage 2 shows four more outlines after its second fill and
    // wins at six.
    if (mStage < 2 && n == 2)
    {
        for (const char* aName : kSecondPair[mStage])
            RevealObject(aName);
    }
    else if (mStage < 2 && n == 4)
    {
        // The post-increment keeps the ended stage as the index. For example, the fourth fill in
        // stage 0 sets mStage to 1 and reveals fish_2_countur and ring_2_countur.
        const int anEnded = mStage++;
        for (CDrawableObject* anOutline : mFilled)
            anOutline->FadeOut(1.2f);
        mFilled.clear();
        for (const char* aName : kNextStage[anEnded])
            RevealObject(aName);
    }
    else if (mStage == 2 && n == 2)
    {
        for (const char* aName : {"logo_3_countur", "pearl_2_countur", "pearl_3_countur", "pearl_4_countur"})
            RevealObject(aName);
    }
    else if (mStage == 2 && n == 6)
    {
        // The flag is set only when there is a current profile.
        if (CPlayerProfile* aProfile = CurrentProfile())
            aProfile->SetFlag("trinkets", "complete");
        PlayDialogSound("sounds/minigames/congratulations");
        mWon = true;
        for (CDrawableObject* anOutline : mFilled)
            anOutline->FadeOut(1.2f);
        for (const char* aName : {"charm_1", "charm_2", "charm_3"})
            RevealObject(aName);
    }
}

void CTrinketMiniGameDialog::StepGame()
{
    StepPlayTime();
    StepScene();
    StepWin();
    // Dragging and highlighting happen only while a piece is held, the game is not done and help
    // is closed.
    if (StepDone() || IsHelpOpen() || mHeld == nullptr)
        return;
    FollowMouse();
    std::vector<CDrawableObject*> anOutlines;
    // Every object whose name contains "_countur" is a highlight candidate, whether or not it is
    // filled or hidden.
    for (CDrawableObject* anObject : mScene->GetObjects())
        if (anObject->GetName().find("_countur") != std::string::npos)
            anOutlines.push_back(anObject);
    HighlightOverlapping(anOutlines, 10);
}

} // namespace Vorn
