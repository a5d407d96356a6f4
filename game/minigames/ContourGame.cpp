// The contour game: picking a creature, dropping it on its outline, the
// highlight of the outlines it is carried over and the win.
#include "game/minigames/ContourGame.h"

#include "game/scene/BaseBoard.h"
#include "game/scene/DrawableObject.h"

namespace Vorn
{

// Runs the contour game on the shared mini-game frame. The constructor turns on picking by
// rectangle and fills mRemaining with every creature name. A click either drops the creature being
// held or picks up one whose name is still in mRemaining. Each step drives the play time, the
// scene and the win, and while a creature is held it also drives the drag and the highlight of the
// outlines still open. A name leaves mRemaining only on a drop that overlaps its own outline, so
// IsWon reports a win when the set is empty.
const std::set<std::string>& CContourMiniGameDialog::CreatureNames()
{
    // This is a function-local static, built on the first call; the constructor assigns a copy to
    // mRemaining, so every game starts with all fifteen names.
    static const std::set<std::string> kNames = {
        "blue_tang_fish", "butterflyfish", "clown_fish", "discus_blue_diamond", "discus_fish",
        "fugu_fish",      "octopus",       "pterois_volitans", "red_crab",       "sea_dragon",
        "sea_horse",      "sea_turtle",    "star",       "white_fish",          "yellow_tang"};
    return kNames;
}

CContourMiniGameDialog::CContourMiniGameDialog(Image* theBackground)
    : CMiniGameDialog(theBackground, MiniGameInfo{MiniGameId::Contours, "data/levels/backgrounds/contours_mini_game.xml",
                                                  "contours", 1530, 1531, 1.5f})
{
    mScene->SetPickByRect(true);
    // No creature swims off by itself, whatever its name.
    for (CDrawableObject* anObject : mScene->GetObjects())
        anObject->DropStoreFish();
    mRemaining = CreatureNames();
}

void CContourMiniGameDialog::OnSceneClick(int x, int y)
{
    // While a creature is held, any click counts as a drop attempt, wherever it lands.
    if (mHeld != nullptr)
    {
        Drop();
        return;
    }
    CDrawableObject* anObject = mScene->PickObjectByRect(x, y);
    // Only creatures not yet placed can be picked up; placed creatures, outlines and other objects
    // are ignored.
    if (anObject != nullptr && mRemaining.count(anObject->GetName()) != 0)
        PickUp(anObject, x, y);
}

void CContourMiniGameDialog::Drop()
{
    CDrawableObject* aCreature = mHeld;
    aCreature->SetCollidable(true);
    aCreature->SetCollected(false);
    const std::string aName = aCreature->GetName();
    CDrawableObject* anOutline = mScene->FindObject(aName + "_contour");
    // The drop needs an exact overlap: some pixel opaque in both.
    if (anOutline == nullptr || !anOutline->Overlaps(*aCreature, 1))
    {
        // If the creature has no outline in the scene or does not overlap it, it goes back to the
        // point where it was picked up and the wrong sound plays.
        ReturnHome("sounds/ho_sounds/wrong_use");
        return;
    }
    anOutline->ChangeImage(aName + "_contour_right", true, false, true, 0, true);
    anOutline->SetCollidable(false);
    // Erasing the name moves the game toward the win, because IsWon checks for an empty set.
    mRemaining.erase(aName);
    aCreature->SetCollidable(false);
    aCreature->ChangeImage("images/minigames/minigame_4/" + aName + "_complete", false, false, true, 0, false);
    // The finished picture appears at mHomeX/mHomeY, the centre that PickUp recorded, and fades in
    // from alpha 0 over 1.5 s.
    aCreature->SetCentre(mHomeX, mHomeY);
    aCreature->SetAlpha(0);
    aCreature->FadeIn(1.5f, 0);
    mHeld = nullptr;
    PlayDialogSound("sounds/ho_sounds/click_right");
}

void CContourMiniGameDialog::StepGame()
{
    StepPlayTime();
    StepScene();
    // mCongratulated keeps the sound to a single play, since IsWon stays true on every later step.
    if (IsWon() && !mCongratulated)
    {
        mCongratulated = true;
        PlayDialogSound("sounds/minigames/congratulations");
    }
    StepWin();
    // The step ends before the drag once the done text is up, while a help dialog is open, or when
    // nothing is held.
    if (StepDone() || IsHelpOpen() || mHeld == nullptr)
        return;
    FollowMouse();
    std::vector<CDrawableObject*> anOutlines;
    // Only the outlines of creatures still remaining are candidates, so placed outlines no longer
    // light up; a null from FindObject is skipped by HighlightOverlapping.
    for (const std::string& aName : mRemaining)
        anOutlines.push_back(mScene->FindObject(aName + "_contour"));
    HighlightOverlapping(anOutlines, 10);
}

} // namespace Vorn
