// The hint button of a hidden-object scene (its charge, its glow, its
// press), the flight of the hint spark with its particle trail, and which
// hint a press gives: a random object still to find, turned by each scene's
// rules into a closed door or case to open or an item to use.
#include <algorithm>
#include <cmath>

#include "framework/core/Random.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/GameSettings.h"
#include "game/app/PlayerProfile.h"
#include "game/boards/hidden_object/HoBoard.h"
#include "game/boards/hidden_object/HoSceneHint.h"
#include "game/boards/hidden_object/HoScenes.h"
#include "game/boards/hidden_object/TransfertZone.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/ParticleManager.h"
#include "game/scene/SceneObjectLinks.h"

namespace Vorn
{

namespace
{

// Turns design pixels into screen pixels by gScale, truncated to an int.
int Scaled(float theDesign) { return static_cast<int>(theDesign * gScale); }

// The hint charge grows by 0.01 each update, so this is the charge a full button needs.
float ChargeTime() { return gGameSettings.mHintButtonChargeTime; }

// What a hint rule points at.
enum class HintKind
{
    Use,      // the item on its zone
    Gate,     // the door or case in front (blinking) while it is closed
    Suitcase, // the suitcase (blinking) while it is still there
};

// Held applies the rule only when the profile has collected mItem, NotHeld only when it has not,
// and Always in either case.
enum class HintCondition
{
    Always,
    Held,
    NotHeld,
};

// Rules of kind Always and Gate leave mItem empty.
struct HintRule
{
    HoScene mScene;
    std::vector<const char*> mNames;
    HintCondition mCondition;
    const char* mItem; // the item of the condition and of a use
    HintKind mKind;
    const char* mTarget; // the zone of a use, the object of a gate
};

// Each scene's rules in the order they are tried; the first whose names hold
// the candidate and whose condition holds decides.
const std::vector<HintRule>& HintRules()
{
    using S = HoScene;
    using C = HintCondition;
    using K = HintKind;
    // A name can appear in two rules with opposite conditions. In S4_1, "awl" is a use of the
    // button while the button is held, and otherwise a blink on the microwave door.
    static const std::vector<HintRule> kRules = {
        {S::S1_1, {"keys"}, C::Held, "plastic_bag", K::Use, "use_plastic_bag"},
        {S::S1_1, {"yellow_tang_fish_ho"}, C::Held, "crowbar", K::Use, "use_crowbar"},
        {S::S1_1, {"ball"}, C::Held, "rubber_fish", K::Use, "use_rubber_fish"},
        {S::S1_1, {"hammer", "clock", "bulb"}, C::Always, "", K::Gate, "door_bort"},

        {S::S1_2, {"hippocampus_ho"}, C::Held, "screwdriver", K::Use, "use_screwdriver"},
        {S::S1_2, {"doll"}, C::Held, "walking_stick", K::Use, "use_walking_stick"},
        {S::S1_2, {"road_sign"}, C::Held, "wrench", K::Use, "use_wrench"},
        {S::S1_2, {"disk", "water_melon", "boot"}, C::Always, "", K::Gate, "door_bort"},

        {S::S2_1, {"white_fish_ho"}, C::Held, "cutting_pilers", K::Use, "use_cutting_pilers"},
        {S::S2_1, {"tin1"}, C::Always, "rag_bag", K::Use, "use_rag_bag_1"},
        {S::S2_1, {"tin2"}, C::Always, "rag_bag", K::Use, "use_rag_bag_2"},
        {S::S2_1, {"tin3"}, C::Always, "rag_bag", K::Use, "use_rag_bag_3"},
        {S::S2_1, {"number"}, C::Held, "coral", K::Use, "use_coral"},

        {S::S2_2, {"clothes_peg"}, C::Held, "chisel", K::Use, "use_chisel"},
        {S::S2_2, {"turtle_02", "turtle_01"}, C::Held, "razor", K::Use, "use_razor"},
        {S::S2_2, {"broken_bottle"}, C::Held, "mitten", K::Use, "use_mitten"},

        {S::S3_1, {"clown_fish_ho"}, C::Held, "corkscrew", K::Use, "use_corkscrew"},
        {S::S3_1, {"purse"}, C::Held, "scapula", K::Use, "use_scapula"},
        {S::S3_1, {"walnut"}, C::Held, "flashlight", K::Use, "use_flashlight"},

        {S::S3_2, {"pterois_volitans_fish_ho"}, C::Held, "lever", K::Use, "use_lever"},
        {S::S3_2, {"ball"}, C::Held, "oiler", K::Use, "use_oiler"},
        {S::S3_2, {"wrist_watch"}, C::Held, "nippers", K::Use, "use_nippers"},

        {S::S4_1, {"discus_blue_diamond_ho"}, C::Held, "button", K::Use, "use_button"},
        {S::S4_1, {"awl"}, C::Held, "button", K::Use, "use_button"},
        {S::S4_1, {"awl"}, C::NotHeld, "button", K::Gate, "door_microwave"},
        {S::S4_1, {"heart"}, C::Held, "brush", K::Use, "use_brush"},
        {S::S4_1, {"star"}, C::Held, "hammer", K::Use, "use_hammer"},

        {S::S4_2, {"mask", "clock", "sea_dragon_ho"}, C::NotHeld, "key", K::Suitcase, "suitcase"},
        {S::S4_2, {"mask", "clock", "sea_dragon_ho"}, C::Held, "key", K::Use, "use_key"},
        {S::S4_2, {"headphones"}, C::Held, "battery", K::Use, "use_battery"},
        {S::S4_2, {"clothes_button"}, C::Held, "tin_opener", K::Use, "use_tin_opener"},
        {S::S4_2, {"doll"}, C::Always, "", K::Gate, "door_microwave"},
    };
    return kRules;
}

} // namespace

// ---------------------------------------------------------------------------
// The buttons

void CHoBoard::AddedToManager(WidgetManager* theManager)
{
    // The base class runs on every add, but the buttons are built only on the first add that has a
    // manager and the app.
    CBaseBoard::AddedToManager(theManager);
    if (theManager == nullptr || mHintButton != nullptr || gAppBase == nullptr)
        return;
    // The over and down images are the base path with a suffix; a disabled image is loaded only
    // when its full path is given.
    auto aButton = [](int theId, ButtonListener* theListener, const std::string& theBase, const char* theOver,
                      const char* theDown, const char* theDisabled) {
        auto* b = new ButtonWidget(theId, theListener);
        b->mButtonImage = gAppBase->GetImage(theBase, true);
        b->mOverImage = gAppBase->GetImage(theBase + theOver, true);
        b->mDownImage = gAppBase->GetImage(theBase + theDown, true);
        if (theDisabled != nullptr)
            b->mDisabledImage = gAppBase->GetImage(theDisabled, true);
        return b;
    };
    // The size comes from the button image scaled to the screen; with no image the button gets
    // zero size.
    auto aPlace = [](ButtonWidget* b, float x, float y) {
        int w = b->mButtonImage != nullptr ? b->mButtonImage->mWidth : 0;
        int h = b->mButtonImage != nullptr ? b->mButtonImage->mHeight : 0;
        b->Resize(Scaled(x), Scaled(y), Scaled(static_cast<float>(w)), Scaled(static_cast<float>(h)));
    };
    mHintButton = aButton(kHintButtonId, this, "images/hud/hint_button", "_over", "_clicked", "images/hud/hint_button_off");
    // The normal image is swapped for "hint_button_on", while the over and down images still come
    // from the "hint_button" base.
    mHintButton->mButtonImage = gAppBase->GetImage("images/hud/hint_button_on", true);
    aPlace(mHintButton, 8, 702);
    // The button starts disabled and is enabled at once only when the charge is already full.
    mHintButton->SetDisabled(true);
    theManager->AddWidget(mHintButton);
    if (mHintCharge >= ChargeTime())
        mHintButton->SetDisabled(false);

    // The menu button takes its images from the delete-player dialog's yes button and has no
    // disabled image.
    mMenuButton = aButton(kMenuButtonId, this, "images/interface/delete_player_dialog/button_yes", "_over", "_down",
                          nullptr);
    aPlace(mMenuButton, 903, 8);
    if (gAppBase->mSimpleFont != nullptr)
        mMenuButton->SetFont(gAppBase->mSimpleFont);
    mMenuButton->SetColor(0, Color(255, 255, 255));
    mMenuButton->SetColor(1, Color(255, 255, 255));
    mMenuButton->mLabel = gAppBase->GetText(kMenuButtonText);
    theManager->AddWidget(mMenuButton);
}

// A press always spends the charge and disables the button, even when PickHintObject finds nothing
// and no hint starts.
void CHoBoard::PressHintButton()
{
    PlaySceneSound("sounds/game_sounds/button_click");
    if (mHintButton != nullptr)
        mHintButton->SetDisabled(true);
    mHintCharge = 0;
    mCurrentHint.reset();
    if (CDrawableObject* aCandidate = PickHintObject())
        ChooseHint(aCandidate);
}

bool CHoBoard::IsHintButtonReady() const { return mHintButton != nullptr && !mHintButton->mDisabled; }

// ---------------------------------------------------------------------------
// The charge

void CHoBoard::UpdateHintCharge()
{
    // The charge keeps rising while the button is ready. The glow emitter runs exactly while the
    // button is enabled, and enabling happens once, with its sound, when the charge reaches
    // ChargeTime.
    mHintCharge += 0.01f;
    bool aDisabled = mHintButton == nullptr || mHintButton->mDisabled;
    if (mHintOnEmitter != nullptr)
    {
        if (aDisabled && mHintOnEmitter->GetState() != MP_Emitter::kStopped)
            mHintOnEmitter->SetState(MP_Emitter::kInterrupted);
        else if (!aDisabled && mHintOnEmitter->GetState() != MP_Emitter::kRunning)
            mHintOnEmitter->SetState(MP_Emitter::kRunning);
    }
    if (mHintButton != nullptr && aDisabled && mHintCharge >= ChargeTime())
    {
        mHintButton->SetDisabled(false);
        PlaySceneSound("sounds/ho_sounds/hint_charge");
    }
}

void CHoBoard::DrawHintCharge(Graphics* g)
{
    if (mHintOnEmitter != nullptr)
    {
        ParticleGraphicsScope aScope(g);
        mHintOnEmitter->Render(-1);
    }
    if (mHintButton == nullptr || !mHintButton->mDisabled || gAppBase == nullptr)
        return;
    Image* anOver = gAppBase->GetImage("images/hud/hint_button_over", true);
    if (anOver == nullptr)
        return;
    // Example: a charge of 15 out of 30 draws the left half of the over image across the disabled
    // button.
    float f = std::min(mHintCharge / ChargeTime(), 1.0f);
    g->DrawImageSection(anOver, mHintButton->mX, mHintButton->mY,
                        Rect(0, 0, static_cast<int>(gScale * static_cast<float>(anOver->mWidth) * f),
                             static_cast<int>(static_cast<float>(anOver->mHeight) * gScale)));
}

// ---------------------------------------------------------------------------
// The flight

void CHoBoard::UpdateHintFlight()
{
    if (mCurrentHint)
    {
        if (mHintFlightEmitter != nullptr && mHintFlightEmitter->GetState() != MP_Emitter::kRunning)
            mHintFlightEmitter->SetState(MP_Emitter::kRunning);
        // Update returns true on the step the hint reaches its end; until then the spark follows
        // the hint's current point.
        bool aFinished = mCurrentHint->Update();
        Vector2 c = mCurrentHint->GetCurrentPoint();
        mHintPosX = c.x;
        mHintPosY = c.y;
        if (mHintFlightEmitter != nullptr)
        {
            // The trail is laid a design pixel apart between the two samples.
            Vector2 p = mCurrentHint->GetPreviousPoint();
            Vector2 d(c.x - p.x, c.y - p.y);
            // The distance is truncated, so 5.7 design pixels lays trail points at 1 to 4 pixels
            // along the way. A step of at most one pixel updates the trail once at the current
            // point.
            int n = static_cast<int>(std::sqrt(d.x * d.x + d.y * d.y));
            Vector2 aDir = Normalized(d);
            if (n > 1)
                for (int i = 1; i < n; i++)
                {
                    mHintFlightEmitter->SetPosition(p.x + static_cast<float>(i) * aDir.x,
                                                    p.y + static_cast<float>(i) * aDir.y, 0);
                    mHintFlightEmitter->Update(15);
                }
            else
            {
                mHintFlightEmitter->SetPosition(c.x, c.y, 0);
                mHintFlightEmitter->Update(15);
            }
        }
        if (aFinished)
        {
            if (mHintFlightEmitter != nullptr)
                mHintFlightEmitter->SetState(MP_Emitter::kInterrupted);
            PlaySceneSound("sounds/ho_sounds/hint_end_fly");
            mCurrentHint.reset();
        }
        // While a hint flies, the spark's glow rises by 0.03 a step and is clamped to 1, so it is
        // full after 34 steps; after the hint ends it falls at the same rate.
        mHintGlowAlpha += 0.03f;
    }
    else
    {
        // The interrupted trail keeps updating after the hint ends so its last particles play out.
        if (mHintFlightEmitter != nullptr && mHintFlightEmitter->GetState() == MP_Emitter::kInterrupted)
            mHintFlightEmitter->Update(30);
        mHintGlowAlpha -= 0.03f;
    }
    mHintGlowAlpha = std::clamp(mHintGlowAlpha, 0.0f, 1.0f);
}

void CHoBoard::DrawHintFlight(Graphics* g)
{
    // The spark image is drawn centred on the hint's position, tinted by the glow as alpha.
    if (mHintGlowAlpha > 0 && gAppBase != nullptr)
        if (Image* aSpark = gAppBase->GetImage("images/hud/fly_hint", true))
        {
            int w = aSpark->mWidth, h = aSpark->mHeight;
            g->SetColorizeImages(true);
            g->SetColor(Color(255, 255, 255, static_cast<int>(mHintGlowAlpha * 255)));
            g->DrawImageStretched(aSpark, Scaled(mHintPosX - static_cast<float>(w / 2)),
                                  Scaled(mHintPosY - static_cast<float>(h / 2)), Scaled(static_cast<float>(w)),
                                  Scaled(static_cast<float>(h)));
            g->SetColorizeImages(false);
        }
    if (mHintFlightEmitter != nullptr)
    {
        ParticleGraphicsScope aScope(g);
        mHintFlightEmitter->Render(-1);
    }
}

// ---------------------------------------------------------------------------
// The choice

CDrawableObject* CHoBoard::PickHintObject()
{
    // Names come from every entry that is not all found; a name listed in two entries is twice as
    // likely to be picked.
    std::vector<std::string> aNames;
    for (const CHiddenObjectEntry& anEntry : mHiddenObjects)
        if (!anEntry.mAllFound)
            aNames.insert(aNames.end(), anEntry.mNamesToFind.begin(), anEntry.mNamesToFind.end());
    if (aNames.empty())
        return nullptr;
    const std::string& aName =
        aNames.size() == 1 ? aNames[0] : aNames[static_cast<size_t>(RandomInt(static_cast<uint32_t>(aNames.size())))];
    // A name with no scene object gives no hint, except "turtle_03", which falls back to turtle_01
    // and then turtle_02.
    if (CDrawableObject* anObject = FindObject(aName))
        return anObject;
    // The turtle of scene 2_2 is hidden under the web until the razor cuts it.
    if (aName == "turtle_03")
    {
        if (CDrawableObject* anObject = FindObject("turtle_01"))
            return anObject;
        return FindObject("turtle_02");
    }
    return nullptr;
}

// The first rule for this scene that lists the candidate's name and whose condition holds decides
// the hint. A use rule flies to the held item's inventory slot and its zone. A gate or suitcase
// rule that is still closed sends a blinking hint to that object. Any other case flies to the
// candidate itself.
void CHoBoard::ChooseHint(CDrawableObject* theCandidate)
{
    if (theCandidate == nullptr)
        return;
    mCurrentHint.reset();
    CPlayerProfile* aProfile = Profile();
    auto aHeld = [aProfile](const char* theItem) { return aProfile != nullptr && aProfile->HasCollectedPart(theItem); };
    HoScene aScene = HoSceneOf(mLevelPath);
    std::string aName = theCandidate->GetName();
    const HintRule* aRule = nullptr;
    for (const HintRule& r : HintRules())
    {
        if (r.mScene != aScene || std::find(r.mNames.begin(), r.mNames.end(), aName) == r.mNames.end())
            continue;
        if ((r.mCondition == HintCondition::Held && !aHeld(r.mItem)) ||
            (r.mCondition == HintCondition::NotHeld && aHeld(r.mItem)))
            continue;
        aRule = &r;
        break;
    }
    CDrawableObject* aTarget = theCandidate;
    bool aBlink = false;
    if (aRule != nullptr && aRule->mKind == HintKind::Use)
    {
        int aSlot = IndexOfString(GetInventory(), aRule->mItem);
        mCurrentHint = std::make_unique<CHoSceneHintToUse>(aSlot, dynamic_cast<CTransfertZone*>(FindZone(aRule->mTarget)));
    }
    else if (aRule != nullptr)
    {
        CDrawableObject* aGate = FindObject(aRule->mTarget);
        // A gate counts as closed while it is not opened, and a suitcase while it is still
        // enabled.
        bool aClosed = aGate != nullptr &&
                       (aRule->mKind == HintKind::Gate ? !aGate->IsOpened() : aGate->IsEnabled());
        if (aClosed)
        {
            aTarget = aGate;
            aBlink = true;
        }
    }
    if (!mCurrentHint)
    {
        mCurrentHint = std::make_unique<CHoSceneHintToTake>(aTarget);
        if (aBlink)
            mCurrentHint->SetBlinkOnArrival();
    }
    // The trail is moved to (-100, 900) before UpdateHintFlight starts laying it along the new
    // hint's points.
    if (mHintFlightEmitter != nullptr)
        mHintFlightEmitter->Move(-100, 900, 0, true);
}

} // namespace Vorn
