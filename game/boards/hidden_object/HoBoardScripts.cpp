// The scene content written into the program: what using an item on its
// zone does to the scene, the starting items of each scene, the restore of a
// scene played before (with the end state of every item already used), the
// wheel sequence, the murene's attack and the help prompts of the first
// scene. Objects are found by name; a step on a missing object is skipped.
#include <algorithm>
#include <functional>

#include "framework/widgets/Dialog.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/PlayerProfile.h"
#include "game/boards/hidden_object/HoBoard.h"
#include "game/boards/hidden_object/HoScenes.h"
#include "game/boards/hidden_object/TransfertZone.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/SceneObjectLinks.h"
#include "game/scene/StoreFish.h"

namespace Vorn
{

namespace
{

// Entry i is the file of HoScene value i + 1, both in HoSceneOf and in HoScenePath, so the order
// here fixes which file each scene value names.
constexpr const char* kScenePaths[] = {
    "data/levels/ho_boards/scene_1/scene_1_1.xml", "data/levels/ho_boards/scene_1/scene_1_2.xml",
    "data/levels/ho_boards/scene_2/scene_2_1.xml", "data/levels/ho_boards/scene_2/scene_2_2.xml",
    "data/levels/ho_boards/scene_3/scene_3_1.xml", "data/levels/ho_boards/scene_3/scene_3_2.xml",
    "data/levels/ho_boards/scene_4/scene_4_1.xml", "data/levels/ho_boards/scene_4/scene_4_2.xml",
};

// Text ids given to ShowHelpDialog by the coin and oxygen prompts of the first scene.
constexpr int kCoinsHelpText = 65;
constexpr int kOxygenHelpText = 66;
// Profile flag of the wheel sequence. It is set to "step_1" by the plastic bag, to "step_2" and
// then "complete" by UpdateSceneScripts, and to "complete" on restore. It is removed when the
// first scene starts afresh.
constexpr const char* kWheelFlag = "use_wheel_step";

// Seconds since the last step of the wheel sequence; one for the whole run.
float gWheelStepTimer = 0;

// The steps on one scene's objects, by name.
class SceneSteps
{
public:
    // Keeps a reference to the board, so each SceneSteps is built on the stack for one call and
    // must not outlive it.
    explicit SceneSteps(CHoBoard& theBoard) : mBoard(theBoard) {}
    // Every helper looks the object up by name again, so a name absent from the scene turns that
    // step into nothing.
    CDrawableObject* operator()(const std::string& theName) const { return mBoard.FindObject(theName); }
    // An image change, at once (theDelay 0) or theDelay seconds later.
    void Image(const std::string& theObject, const std::string& theImage, bool theCrossFade, float theDelay = 0) const
    {
        if (CDrawableObject* o = (*this)(theObject))
            o->ChangeImage(theImage, theCrossFade, theDelay > 0, true, theDelay, true);
    }
    // Stops the emitter by default; the wheel step passes false to leave it running.
    void Disable(const std::string& theObject, bool theStopEmitter = true) const
    {
        if (CDrawableObject* o = (*this)(theObject))
            o->Disable(theStopEmitter);
    }
    // Anim uses SetAnimation and Play uses PlayAnimation. With thenDisabled, the object is
    // disabled once the animation ends.
    void Anim(const std::string& theObject, const std::string& theAnimation, bool thenDisabled) const
    {
        if (CDrawableObject* o = (*this)(theObject))
        {
            o->SetAnimation(theAnimation, false, true);
            if (thenDisabled)
                o->DisableAfterAnimation();
        }
    }
    void Play(const std::string& theObject, const std::string& theAnimation, bool thenDisabled) const
    {
        if (CDrawableObject* o = (*this)(theObject))
        {
            o->PlayAnimation(theAnimation, false, true);
            if (thenDisabled)
                o->DisableAfterAnimation();
        }
    }
    void FadeOut(const std::string& theObject, float theSpeed) const
    {
        if (CDrawableObject* o = (*this)(theObject))
            o->FadeOut(theSpeed);
    }
    // Locking also turns off the hover highlight, and unlocking turns it back on.
    void Lock(const std::string& theObject, bool isLocked) const
    {
        if (CDrawableObject* o = (*this)(theObject))
        {
            o->SetOpenLocked(isLocked);
            o->SetHoverHighlight(!isLocked);
        }
    }
    // Hands the object to CollectObject with two false flags, the delay in seconds, and whether a
    // sound plays.
    void Collect(const std::string& theObject, float theDelay, bool theSound) const
    {
        if (CDrawableObject* o = (*this)(theObject))
            mBoard.CollectObject(o, false, false, theDelay, theSound);
    }
    // The moving-object points of a swimming object: two off, two on.
    void Points(const std::string& theObject, std::initializer_list<int> theOff, std::initializer_list<int> theOn,
                bool theJump) const
    {
        // Enables the on points before disabling the off points. With theJump the fish goes
        // straight to point 2, the first on point in every call here; only the restore passes it.
        CDrawableObject* o = (*this)(theObject);
        CStoreFish* aFish = o != nullptr ? o->GetStoreFish() : nullptr;
        if (aFish == nullptr)
            return;
        for (int i : theOn)
            aFish->EnablePoint(i);
        for (int i : theOff)
            aFish->DisablePoint(i);
        if (theJump)
            aFish->JumpToPoint(2);
    }

private:
    CHoBoard& mBoard;
};

// One use of an item. mZones are the zone names that trigger it, mItem is the inventory part it
// uses up, and mStateObject is the object ShowStateObject shows (null for none). mEffect is
// started at mEffectX, mEffectY either before or after mSound, which is played from
// sounds/use_items/. mSteps changes the scene.
struct UseItemBranch
{
    std::vector<const char*> mZones;
    const char* mItem;
    const char* mStateObject;
    const char* mEffect;
    float mEffectX, mEffectY;
    bool mEffectAfterSound;
    const char* mSound;
    std::function<void(const SceneSteps&, CHoBoard&, CPlayerProfile*, const std::string& theZone)> mSteps;
};

using Ctx = const SceneSteps&;

// The branches in the order they are tested, one per zone name.
const std::vector<UseItemBranch>& UseItemBranches()
{
    // Built once on first use. RunUseItemScript takes the first row listing a zone, so a zone name
    // repeated in a later row would never run.
    static const std::vector<UseItemBranch> kBranches = {
        {{"use_crowbar"}, "crowbar", "use_item_crowbar", nullptr, 0, 0, false, "crowbar",
         [](Ctx s, CHoBoard&, CPlayerProfile*, const std::string&) {
             if (CDrawableObject* o = s("door"))
                 o->OpenAfter(3.1f);
         }},
        {{"use_plastic_bag"}, "plastic_bag", nullptr, nullptr, 0, 0, false, "plastic_bag",
         [](Ctx s, CHoBoard&, CPlayerProfile* p, const std::string&) {
             // Only when the wheel is in the scene does this set step_1, which starts the timed
             // wheel steps in UpdateSceneScripts.
             if (s("wheel_00") != nullptr)
             {
                 s.Image("wheel_00", "wheel_01", true);
                 if (p != nullptr)
                     p->SetFlag(kWheelFlag, "step_1");
             }
             if (CDrawableObject* o = s("hs_1_keys_bubles"))
                 o->Enable();
         }},
        {{"use_rubber_fish"}, "rubber_fish", nullptr, nullptr, 0, 0, false, "rubber_fish",
         [](Ctx s, CHoBoard&, CPlayerProfile*, const std::string&) {
             // Takes the fish under either name and restarts it at frame 0; the restore shows the
             // same image at frame 250.
             CDrawableObject* o = s("murene");
             if (o == nullptr)
                 o = s("murene_attack");
             if (o != nullptr)
             {
                 o->ChangeImage("murene_rubber_fish", false, false, true, 0, true);
                 o->SetFrame(0, false);
             }
         }},
        {{"use_cutting_pilers"}, "cutting_pilers", "use_item_cutting_pliers", nullptr, 0, 0, false, "cutting_pliers",
         [](Ctx s, CHoBoard&, CPlayerProfile*, const std::string&) {
             // The box crossfades to open after 4.5 s while each of the four nails plays its own
             // break animation and then disables.
             s.Image("wooden_box", "wooden_box_open", true, 4.5f);
             for (int i = 1; i <= 4; i++)
                 s.Anim("nail_" + std::to_string(i),
                        "data/animations/ho_scene_2/break_nail_" + std::to_string(i) + ".anm", true);
         }},
        {{"use_coral"}, "coral", "use_item_coral", "ho_dust_1", 916, 545, false, "coral",
         [](Ctx s, CHoBoard&, CPlayerProfile*, const std::string&) { s.FadeOut("algae", 0.5f); }},
        {{"use_rag_bag_1", "use_rag_bag_2", "use_rag_bag_3"}, "rag_bag", nullptr, nullptr, 0, 0, false, "rag_bag",
         [](Ctx s, CHoBoard&, CPlayerProfile*, const std::string& theZone) {
             // The zone's last character picks the tin: "use_rag_bag_3" collects "tin3", at once
             // and without sound.
             s.Collect("tin" + theZone.substr(theZone.size() - 1), 0, false);
         }},
        {{"use_razor"}, "razor", "use_item_razor", nullptr, 0, 0, false, "razor",
         [](Ctx s, CHoBoard&, CPlayerProfile*, const std::string&) {
             s.Image("turtle_01", "web_cut", true, 2.0f);
             // The second turtle is enabled fully transparent with a 2-second start delay, fades
             // in, restarts at frame 0, then switches to the turtle_03 image.
             if (CDrawableObject* o = s("turtle_02"))
             {
                 o->SetStartDelay(2.0f);
                 o->Enable();
                 o->SetAlpha(0);
                 o->FadeIn(10, 0);
                 o->SetFrame(0, false);
                 o->QueueImageChange("turtle_03", false);
             }
         }},
        {{"use_mitten"}, "mitten", nullptr, nullptr, 0, 0, false, "mitten",
         [](Ctx s, CHoBoard&, CPlayerProfile*, const std::string&) { s.Collect("broken_bottle", 0, true); }},
        {{"use_hammer"}, "hammer", "use_item_hammer", "ho_dust_1_1", 974, 418, false, "hammer",
         [](Ctx s, CHoBoard&, CPlayerProfile*, const std::string&) { s.Image("jug", "jug_broken", true, 1.0f); }},
        {{"use_button"}, "button", nullptr, nullptr, 0, 0, false, "button",
         [](Ctx s, CHoBoard&, CPlayerProfile*, const std::string&) {
             // The microwave door is locked on entry to scene 4_1, so it is unlocked before being
             // told to open after 1 s.
             s.Lock("door_microwave", false);
             if (CDrawableObject* o = s("door_microwave"))
                 o->OpenAfter(1.0f);
             if (CDrawableObject* o = s("use_item_button"))
             {
                 o->SetLooped(false);
                 o->Enable();
             }
         }},
        {{"use_brush"}, "brush", "use_item_brush", "ho_dust_1", 876, 659, false, "brush",
         [](Ctx s, CHoBoard&, CPlayerProfile*, const std::string&) { s.FadeOut("algae", 0.7f); }},
        {{"use_key"}, "key", "use_item_key", nullptr, 0, 0, false, "key",
         [](Ctx s, CHoBoard&, CPlayerProfile*, const std::string&) {
             // SetUpSceneObjects pairs suitcase with suitcase_open; here it is unlocked and closes
             // after 2.3 s.
             s.Lock("suitcase", false);
             if (CDrawableObject* o = s("suitcase"))
                 o->CloseAfter(2.3f);
         }},
        {{"use_battery"}, "battery", nullptr, nullptr, 0, 0, false, "battery",
         [](Ctx s, CHoBoard&, CPlayerProfile*, const std::string&) {
             // Headphones and bubbles are switched off on entry to scene 4_2. This branch makes
             // the headphones collidable again and moves the bubbles with the submarine's
             // animation.
             if (CDrawableObject* o = s("headphones"))
                 o->SetCollidable(true);
             const char* kMove = "data/animations/ho_scene_4/submarine_move.anm";
             if (CDrawableObject* o = s("submarine_off"))
             {
                 o->ChangeImage("submarine_move", false, false, true, 0, true);
                 o->SetAnimation(kMove, false, true);
             }
             if (CDrawableObject* o = s("hs_1_keys_bubles"))
             {
                 o->Enable();
                 o->SetAnimation(kMove, false, true);
             }
         }},
        {{"use_screwdriver"}, "screwdriver", "use_item_screwdriver", nullptr, 0, 0, false, "screwdriver",
         [](Ctx s, CHoBoard&, CPlayerProfile*, const std::string&) {
             if (CDrawableObject* o = s("old_lantern_cup"))
                 o->OpenAfter(2.5f);
         }},
        {{"use_walking_stick"}, "walking_stick", "use_item_walking_stick", nullptr, 0, 0, false, "walking_stick",
         [](Ctx s, CHoBoard&, CPlayerProfile*, const std::string&) { s.Collect("doll", 2.0f, true); }},
        {{"use_scapula"}, "scapula", "use_item_scapula", "ho_dust_1", 625, 490, false, "scapula",
         [](Ctx s, CHoBoard&, CPlayerProfile*, const std::string&) { s.FadeOut("sand", 0.7f); }},
        {{"use_flashlight"}, "flashlight", nullptr, nullptr, 0, 0, false, "flashlight",
         [](Ctx s, CHoBoard&, CPlayerProfile*, const std::string&) { s.FadeOut("pipe_dark", 2.0f); }},
        {{"use_corkscrew"}, "corkscrew", "use_item_corkscrew", "ho_bubbles_2_2", 792, 632, true, "corkscrew",
         [](Ctx s, CHoBoard&, CPlayerProfile*, const std::string&) {
             // The cork plays out and is disabled. The fish swaps points 0 and 1 for 2 and 3
             // without jumping, so it swims over.
             s.Play("bottle_probka", "data/animations/ho_scene_3/use_item_corkscrew_probka.anm", true);
             s.Points("clown_fish_ho", {0, 1}, {2, 3}, false);
         }},
        {{"use_nippers"}, "nippers", "use_item_nippers", nullptr, 0, 0, false, "nippers",
         [](Ctx s, CHoBoard&, CPlayerProfile*, const std::string&) { s.Image("wire", "wire_break", true, 2.6f); }},
        {{"use_lever"}, "lever", "use_item_lever", nullptr, 0, 0, false, "lever",
         [](Ctx s, CHoBoard&, CPlayerProfile*, const std::string&) {
             if (CDrawableObject* o = s("hs_3_oil"))
             {
                 // Disables without stopping the emitter, then turns off its tint.
                 o->Disable(false);
                 o->SetEmitterTinted(false);
             }
             s.Points("pterois_volitans_fish_ho", {0, 1}, {2, 3}, false);
         }},
        {{"use_oiler"}, "oiler", "use_item_oiler", "ho_bubbles_1_2", 440, 538, false, "oiler",
         [](Ctx s, CHoBoard&, CPlayerProfile*, const std::string&) {
             // The ball animation keeps its offset and waits 3 s before starting; the valve
             // crossfades open after 2.7 s.
             if (CDrawableObject* o = s("ball"))
             {
                 o->PlayAnimation("data/animations/ho_scene_3/ball.anm", false, true);
                 o->SetKeepAnimationOffset(true);
                 o->SetStartDelay(3.0f);
             }
             s.Image("valve", "valve_open", true, 2.7f);
         }},
        {{"use_chisel"}, "chisel", "use_item_chisel", "ho_bubbles_2_1", 246, 685, false, "chisel",
         [](Ctx s, CHoBoard&, CPlayerProfile*, const std::string&) {
             s.Anim("can_cap", "data/animations/ho_scene_2/use_item_chisel_cover.anm", true);
         }},
        {{"use_tin_opener"}, "tin_opener", "use_item_tin_opener", "ho_bubbles_2_3", 263, 717, true, "tin_opener",
         [](Ctx s, CHoBoard&, CPlayerProfile*, const std::string&) {
             s.Image("tin_cup", "tin_cup_open", true, 2.5f);
         }},
        {{"use_wrench"}, "wrench", "use_item_wrench", nullptr, 0, 0, false, "wrench",
         [](Ctx s, CHoBoard&, CPlayerProfile*, const std::string&) {
             if (CDrawableObject* o = s("road_sign"))
             {
                 s.Collect("road_sign", 3.0f, true);
                 o->SetCollected(false);
             }
             s.Anim("road_sign_bolt_1", "data/animations/ho_scene_1/use_item_wrench_bolt_1.anm", true);
             s.Anim("road_sign_bolt_2", "data/animations/ho_scene_1/use_item_wrench_bolt_2.anm", true);
         }},
    };
    return kBranches;
}

struct StartingItems
{
    HoScene mScene;
    std::vector<const char*> mItems;
};

const std::vector<StartingItems>& StartingInventories()
{
    // Three items per scene. RestoreOrStartScene clears the inventory and adds the matching row
    // only when the scene has no saved state.
    static const std::vector<StartingItems> kItems = {
        {HoScene::S1_1, {"rubber_fish", "crowbar", "plastic_bag"}},
        {HoScene::S1_2, {"screwdriver", "walking_stick", "wrench"}},
        {HoScene::S2_1, {"rag_bag", "coral", "cutting_pilers"}},
        {HoScene::S2_2, {"mitten", "razor", "chisel"}},
        {HoScene::S3_1, {"corkscrew", "scapula", "flashlight"}},
        {HoScene::S3_2, {"oiler", "lever", "nippers"}},
        {HoScene::S4_1, {"brush", "button", "hammer"}},
        {HoScene::S4_2, {"key", "battery", "tin_opener"}},
    };
    return kItems;
}

// The end state of an item's use, set again when a scene is restored.
struct UsedItemEndState
{
    HoScene mScene;
    const char* mItem;
    std::function<void(const SceneSteps&, CHoBoard&, CPlayerProfile*)> mApply;
};

const std::vector<UsedItemEndState>& UsedItemEndStates()
{
    using S = HoScene;
    // Items with no row here (crowbar, rag_bag, mitten, button, key, screwdriver, walking_stick)
    // have nothing re-applied on restore. The rows jump straight to the final state, mostly
    // without the crossfades, delays or animations of the live use.
    static const std::vector<UsedItemEndState> kStates = {
        {S::S1_1, "rubber_fish",
         [](Ctx s, CHoBoard&, CPlayerProfile*) {
             if (CDrawableObject* o = s("murene"))
             {
                 o->ChangeImage("murene_rubber_fish", false, false, true, 0, true);
                 // Frame 250 shows the fish's animation at its end, where the live use starts at
                 // 0.
                 o->SetFrame(250, false);
             }
         }},
        {S::S1_1, "plastic_bag",
         [](Ctx s, CHoBoard&, CPlayerProfile* p) {
             // A restored first scene counts the wheel as flown off, so the timed sequence does
             // not run again.
             if (p != nullptr)
                 p->SetFlag(kWheelFlag, "complete");
             s.Disable("wheel_00");
         }},
        {S::S1_2, "wrench",
         [](Ctx s, CHoBoard&, CPlayerProfile*) {
             s.Disable("road_sign_bolt_1");
             s.Disable("road_sign_bolt_2");
         }},
        {S::S2_1, "coral", [](Ctx s, CHoBoard&, CPlayerProfile*) { s.Disable("algae"); }},
        {S::S2_1, "cutting_pilers",
         [](Ctx s, CHoBoard&, CPlayerProfile*) {
             s.Image("wooden_box", "wooden_box_open", false);
             for (int i = 1; i <= 4; i++)
                 s.Disable("nail_" + std::to_string(i));
         }},
        {S::S2_2, "chisel", [](Ctx s, CHoBoard&, CPlayerProfile*) { s.Disable("can_cap"); }},
        {S::S2_2, "razor",
         [](Ctx s, CHoBoard& b, CPlayerProfile*) {
             s.Image("turtle_01", "web_cut", false);
             // The second turtle comes back as turtle_03 only while turtle_03 has not been found.
             if (!b.IsNameFound("turtle_03"))
                 if (CDrawableObject* o = s("turtle_02"))
                 {
                     o->Enable();
                     o->ChangeImage("turtle_03", false, false, true, 0, true);
                 }
         }},
        {S::S3_1, "scapula", [](Ctx s, CHoBoard&, CPlayerProfile*) { s.Disable("sand"); }},
        {S::S3_1, "flashlight", [](Ctx s, CHoBoard&, CPlayerProfile*) { s.Disable("pipe_dark"); }},
        {S::S3_1, "corkscrew",
         [](Ctx s, CHoBoard&, CPlayerProfile*) {
             s.Disable("bottle_probka");
             // Same point swap as the live use, but jumping to point 2 at once.
             s.Points("clown_fish_ho", {0, 1}, {2, 3}, true);
         }},
        {S::S3_2, "lever",
         [](Ctx s, CHoBoard&, CPlayerProfile*) {
             s.Disable("hs_3_oil");
             s.Points("pterois_volitans_fish_ho", {0, 1}, {2, 3}, true);
         }},
        {S::S3_2, "nippers", [](Ctx s, CHoBoard&, CPlayerProfile*) { s.Image("wire", "wire_break", false); }},
        {S::S3_2, "oiler",
         [](Ctx s, CHoBoard&, CPlayerProfile*) {
             if (CDrawableObject* o = s("ball"))
             {
                 o->PlayAnimation("data/animations/ho_scene_3/ball.anm", false, true);
                 o->SetKeepAnimationOffset(true);
                 // The ball is left at its animation's end position.
                 o->SkipAnimationToEnd();
             }
         }},
        {S::S4_1, "brush", [](Ctx s, CHoBoard&, CPlayerProfile*) { s.Disable("algae"); }},
        {S::S4_1, "hammer", [](Ctx s, CHoBoard&, CPlayerProfile*) { s.Image("jug", "jug_broken", true); }},
        {S::S4_2, "battery",
         [](Ctx s, CHoBoard&, CPlayerProfile*) {
             s.Disable("submarine_off");
             if (CDrawableObject* o = s("headphones"))
                 o->SetCollidable(true);
         }},
        {S::S4_2, "tin_opener", [](Ctx s, CHoBoard&, CPlayerProfile*) { s.Image("tin_cup", "tin_cup_open", false); }},
    };
    return kStates;
}

// The zone of each item whose end state is re-applied: the item counts as
// used here when this zone is disabled in the scene's saved state.
std::string ZoneOfItem(const std::string& theItem)
{
    // The first zone of the first row using the item. Every item in the end-state table has a row,
    // so none of them gets the empty name.
    for (const UseItemBranch& aBranch : UseItemBranches())
        if (theItem == aBranch.mItem)
            return aBranch.mZones.front();
    return "";
}

} // namespace

HoScene HoSceneOf(const std::string& theLevelPath)
{
    // Compares against all 8 paths with PathsEqual; any other level is Other.
    for (int i = 0; i < 8; i++)
        if (PathsEqual(theLevelPath, kScenePaths[i]))
            return static_cast<HoScene>(i + 1);
    return HoScene::Other;
}

const char* HoScenePath(HoScene theScene)
{
    int i = static_cast<int>(theScene);
    // Values outside 1 to 8 give an empty path.
    return i >= 1 && i <= 8 ? kScenePaths[i - 1] : "";
}

// ---------------------------------------------------------------------------
// The use-item script

void CHoBoard::RunUseItemScript(CTransfertZone* theZone)
{
    if (theZone == nullptr)
        return;
    std::string aZone = theZone->GetName();
    const auto& aBranches = UseItemBranches();
    // Finds the first branch whose zone list holds the clicked zone's name; an unknown zone does
    // nothing.
    auto it = std::find_if(aBranches.begin(), aBranches.end(), [&aZone](const UseItemBranch& b) {
        return std::find(b.mZones.begin(), b.mZones.end(), aZone) != b.mZones.end();
    });
    if (it == aBranches.end())
        return;
    const UseItemBranch& b = *it;
    CPlayerProfile* aProfile = Profile();
    // The zone is disabled before the sibling check, so it already counts as used there. For
    // rag-bag zones 1 and 2 used earlier and zone 3 now, all three are disabled and the bag is
    // removed.
    DisableZoneOnLevel(aZone, mLevelPath);
    bool aRemove = true;
    if (b.mZones.size() > 1)
        // The rag bag stays until the last of its zones has been used.
        for (const char* aSibling : b.mZones)
            if (CSceneZone* z = FindZone(aSibling); z != nullptr && !z->IsDisabled())
                aRemove = false;
    // The item leaves the inventory before the scene steps run.
    if (aRemove && aProfile != nullptr)
        aProfile->RemoveCollectedPart(b.mItem);
    SceneSteps aSteps(*this);
    b.mSteps(aSteps, *this, aProfile, aZone);
    if (b.mStateObject != nullptr)
    {
        ShowStateObject(b.mStateObject);
        // Only the cutting-pliers and nippers state objects are switched to frame-loop-only.
        if (mStateObject != nullptr && aZone == "use_cutting_pilers")
            mStateObject->SetFrameLoopOnly(true);
        if (mStateObject != nullptr && aZone == "use_nippers")
            mStateObject->SetFrameLoopOnly(true);
    }
    // Only corkscrew and tin_opener start their effect after the sound; the other effects start
    // before it.
    if (b.mEffect != nullptr && !b.mEffectAfterSound)
        StartEffect(b.mEffectX, b.mEffectY, b.mEffect);
    PlaySceneSound(std::string("sounds/use_items/") + b.mSound);
    if (b.mEffect != nullptr && b.mEffectAfterSound)
        StartEffect(b.mEffectX, b.mEffectY, b.mEffect);
}

// ---------------------------------------------------------------------------
// Scene set-up, start and restore

void CHoBoard::SetUpSceneObjects()
{
    HoScene aScene = HoSceneOf(mLevelPath);
    // Only the two scene-4 boards need any set-up here.
    if (aScene != HoScene::S4_1 && aScene != HoScene::S4_2)
        return;
    SceneSteps s(*this);
    CDrawableObject* aCase = s("suitcase");
    CDrawableObject* anOpenCase = s("suitcase_open");
    // Both suitcase objects must exist: the open one is disabled and each names the other as its
    // replacement. Scene 4_1 also locks the closed one.
    if (aCase != nullptr && anOpenCase != nullptr)
    {
        anOpenCase->Disable(true);
        anOpenCase->SetReplacement(aCase);
        aCase->SetReplacement(anOpenCase);
        if (aScene == HoScene::S4_1)
            s.Lock("suitcase", true);
    }
    if (aScene == HoScene::S4_2)
    {
        if (CDrawableObject* o = s("headphones"))
            o->SetCollidable(false);
        s.Disable("hs_1_keys_bubles");
    }
}

void CHoBoard::RestoreOrStartScene()
{
    HoScene aScene = HoSceneOf(mLevelPath);
    CPlayerProfile* aProfile = Profile();
    SceneSteps s(*this);
    const CHoBoardInfo* anInfo = aProfile != nullptr ? aProfile->FindHoBoardInfo(mLevelPath) : nullptr;
    // A saved state means the scene was played before, so its numbers, finds, zones and openings
    // are restored.
    if (anInfo != nullptr)
    {
        // Saved numbers are held as the scene's own are (a damaged one,
        // NaN, would reach the HUD's whole-number conversions).
        mOxygen = std::min(HoldLevelQuantity(anInfo->mOxygen, mMaxOxygen), mMaxOxygen);
        mPlayTime = HoldLevelQuantity(anInfo->mPlayTime, 0);
        mHintCharge = HoldLevelQuantity(anInfo->mTimeFromUseHint, 0);
        mCollectedMoney = anInfo->mCollectedMoney;
        // Coin ids are kept only for objects still found by that index.
        mCollectedCoinIds.clear();
        for (int anId : anInfo->mCollectedCoinIds)
            if (CDrawableObject* o = FindObjectByIndex(anId))
            {
                o->SetCollected(true);
                mCollectedCoinIds.push_back(anId);
            }
        for (const std::string& aName : anInfo->mCollectedNames)
        {
            if (CDrawableObject* o = s(aName))
                o->SetCollected(true);
            // Each saved name is credited to the first entry still needing it. A completed time of
            // 100 shows the entry fully grey and struck at once and already past the 0.5 s that
            // AllEntriesCompleted waits for.
            for (CHiddenObjectEntry& anEntry : mHiddenObjects)
                if (anEntry.mNamesToFind.erase(aName) != 0)
                {
                    anEntry.mFoundNames.insert(aName);
                    if (anEntry.mNamesToFind.empty())
                    {
                        anEntry.mAllFound = true;
                        anEntry.mCompleted = true;
                        anEntry.mCompletedTime = 100;
                    }
                    break;
                }
        }
        // Enabled zones are applied after disabled ones, so a zone listed in both ends up enabled.
        // Zones must be restored before RestoreUseItemEffects, which tests them.
        for (const std::string& aZone : anInfo->mDisabledZoneNames)
            DisableZoneOnLevel(aZone, mLevelPath);
        for (const std::string& aZone : anInfo->mEnabledZoneNames)
            EnableZoneOnLevel(aZone, mLevelPath);
        // Each listed name toggles its object once.
        for (const std::string& aName : anInfo->mOpenedObjectNames)
            if (CDrawableObject* o = s(aName))
                o->ToggleOpened();
        RestoreUseItemEffects();
    }
    else if (aProfile != nullptr)
    {
        // A first visit resets the inventory to the scene's starting items.
        aProfile->ClearCollectedParts();
        for (const StartingItems& anItems : StartingInventories())
            if (anItems.mScene == aScene)
                for (const char* anItem : anItems.mItems)
                    aProfile->AddCollectedPart(anItem);
        if (aScene == HoScene::S1_1)
            aProfile->RemoveFlag(kWheelFlag);
        if (aScene == HoScene::S4_1)
            s.Lock("door_microwave", true);
    }
    bool aHeld = false;
    // The bubbles of the first scene are hidden on every entry, restored or new.
    if (aScene == HoScene::S1_1)
        s.Disable("hs_1_keys_bubles");
    if (aScene == HoScene::S4_1)
    {
        // Without the button in the inventory, use_item_button is enabled unlooped as the button's
        // use leaves it. With the button still held, the door is locked; a first visit holds it.
        aHeld = aProfile != nullptr && aProfile->HasCollectedPart("button");
        if (!aHeld)
        {
            if (CDrawableObject* o = s("use_item_button"))
            {
                o->Enable();
                o->SetLooped(false);
            }
        }
        else
            s.Lock("door_microwave", true);
    }
    // In scene 4_2 the suitcase stays locked while the key is still held.
    if (aScene == HoScene::S4_2 && aProfile != nullptr && aProfile->HasCollectedPart("key"))
        s.Lock("suitcase", true);
}

void CHoBoard::RestoreUseItemEffects()
{
    HoScene aScene = HoSceneOf(mLevelPath);
    CPlayerProfile* aProfile = Profile();
    SceneSteps s(*this);
    for (const UsedItemEndState& aState : UsedItemEndStates())
    {
        if (aState.mScene != aScene)
            continue;
        // An item still held was not used here.
        if (aProfile != nullptr && aProfile->HasCollectedPart(aState.mItem))
            continue;
        // Used here, not merely missing from the shared inventory.
        CSceneZone* aZone = FindZone(ZoneOfItem(aState.mItem));
        // A missing zone or one still enabled means the item was not used in this scene.
        if (aZone == nullptr || !aZone->IsDisabled())
            continue;
        aState.mApply(s, *this, aProfile);
    }
}

// ---------------------------------------------------------------------------
// Per step: the wheel of the first scene and its help prompts

void CHoBoard::UpdateSceneScripts()
{
    if (HoSceneOf(mLevelPath) != HoScene::S1_1)
        return;
    CPlayerProfile* aProfile = Profile();
    if (aProfile == nullptr)
        return;
    std::string aStep = aProfile->GetFlag(kWheelFlag);
    // Only the two timed steps advance here; an absent or "complete" flag does nothing.
    if (aStep != "step_1" && aStep != "step_2")
        return;
    // At 0.01 per call, each step fires after about 151 calls. The timer is only reset here, so a
    // value left from an earlier board carries over.
    gWheelStepTimer += 0.01f;
    if (gWheelStepTimer <= 1.5f)
        return;
    gWheelStepTimer = 0;
    SceneSteps s(*this);
    // Step 1 swaps the wheel image and disables the bubbles without stopping their emitter. Step 2
    // marks the sequence complete and flies the wheel off.
    if (aStep == "step_1")
    {
        aProfile->SetFlag(kWheelFlag, "step_2");
        s.Image("wheel_01", "wheel_02", true);
        s.Disable("hs_1_keys_bubles", false);
    }
    else
    {
        aProfile->SetFlag(kWheelFlag, "complete");
        if (CDrawableObject* o = s("wheel_02"))
            o->SetAnimation("data/animations/ho_scene_1/fly_wheel.anm", false, true);
    }
}

void CHoBoard::UpdateHelpPrompts()
{
    if (HoSceneOf(mLevelPath) != HoScene::S1_1)
        return;
    CPlayerProfile* aProfile = Profile();
    auto aPrompt = [this, aProfile](bool& theChecked, float theAfter, const char* theFlag, const char* theWord,
                                    int theText) {
        // A due prompt waits only while a mouse button is held, so that the
        // bubble never takes the release of a press under way.
        if (theChecked || mPlayTime <= theAfter || !IsReadyForHelp())
            return;
        // Set before the profile check, so each prompt is tried once per board even with no
        // profile.
        theChecked = true;
        // A "started" flag means the prompt was shown on an earlier visit.
        if (aProfile == nullptr || aProfile->GetFlag(theFlag) == "started")
            return;
        aProfile->SetFlag(theFlag, "started");
        // Points at the first uncollected object whose name contains the word. If none is left,
        // the flag is still set and no dialog opens.
        for (CDrawableObject* o : mObjects)
            if (o->GetName().find(theWord) != std::string::npos && !o->IsCollected())
            {
                Dialog* aDialog = ShowHelpDialog(theText, "");
                if (auto* aPointing = dynamic_cast<CHelpPointing*>(aDialog))
                {
                    Vector2 c = o->GetCentre();
                    aPointing->PointAt(c.x, c.y);
                }
                return;
            }
    };
    // Coins are due after 30 s and oxygen after 20 s of play time.
    aPrompt(mCoinsHelpChecked, 30, "coins_help", "money", kCoinsHelpText);
    aPrompt(mOxygenHelpChecked, 20, "oxy_help", "oxygen", kOxygenHelpText);
}

// ---------------------------------------------------------------------------
// On a zone click: the murene

void CHoBoard::MureneAttack(CTransfertZone* theZone)
{
    // The attack is only for clicks on the rubber-fish zone while holding something other than the
    // item that zone wants, or nothing.
    if (theZone == nullptr || theZone->GetName() != "use_rubber_fish" ||
        theZone->GetItemNameToUse() == mHeldItemName)
        return;
    CDrawableObject* o = FindObject("murene");
    if (o == nullptr)
        return;
    // Plays the attack image from frame 0, then queues the plain murene image.
    o->ChangeImage("murene_attack", false, false, true, 0, true);
    o->SetFrame(0, false);
    o->QueueImageChange("murene", false);
}

} // namespace Vorn
