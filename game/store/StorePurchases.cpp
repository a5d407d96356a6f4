// The store's purchases: the offer row, the variant choice and its flying
// buttons, description panels, previews, buying, design mode with its
// group row and slider, switching a variant, and the flying item.
#include <algorithm>
#include <cmath>

#include "framework/core/Common.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/Slider.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/GameTexts.h"
#include "game/app/PlayerProfile.h"
#include "game/scene/DrawableObject.h"
#include "game/scene/TutorialGuide.h"
#include "game/store/PersonPoint.h"
#include "game/store/StoreBoard.h"
#include "game/store/StoreItemScenes.h"

namespace Vorn
{

namespace
{

// π/2: the recoil and bounce phases run from 0 up to this value.
constexpr float kHalfPi = 1.5707964f;

Image* CachedImage(const std::string& thePath)
{
    // Returns null when there is no application.
    return gAppBase != nullptr ? gAppBase->GetImage(thePath, true) : nullptr;
}

// The number of purchase groups the design row scrolls through beyond the
// five that fit: 0 with five groups or fewer, so nothing scrolls.
float ScrollRange() { return std::max(0.0f, static_cast<float>(gPurchaseGroupNames.size()) - 5.0f); }

} // namespace

void CStoreBoard::DrawIcon(Graphics* g, Image* theIcon, int x, int y)
{
    // The position is already in pixels, and only the image's size is scaled by gScale. A null
    // icon draws nothing.
    if (theIcon != nullptr)
        g->DrawImageStretched(theIcon, x, y, static_cast<int>(ImageWidth(theIcon) * gScale),
                              static_cast<int>(ImageHeight(theIcon) * gScale));
}

// ---------------------------------------------------------------------------
// Button moves

CButtonMove::CButtonMove(ButtonWidget* theButton, float theTargetX, float theTargetY, float theDelay)
    : mTargetX(theTargetX), mTargetY(theTargetY), mButton(theButton), mDelay(theDelay)
{
    // Button positions are in pixels, while moves work in unscaled units, so values are divided by
    // gScale here and scaled again by PlaceButton. The unit direction from start to target orients
    // both the recoil and the bounce.
    mX = mStartX = static_cast<float>(theButton->mX) / gScale;
    mY = mStartY = static_cast<float>(theButton->mY) / gScale;
    Vector2 aDirection = Vector2(mTargetX - mStartX, mTargetY - mStartY).Normalized();
    mDirX = aDirection.x;
    mDirY = aDirection.y;
}

CButtonMove::CButtonMove(ButtonWidget* theButton, ButtonWidget* theTargetButton, float theDelay)
    : CButtonMove(theButton, static_cast<float>(theTargetButton->mX) / gScale,
                  static_cast<float>(theTargetButton->mY) / gScale, theDelay)
{
    // Having a target button makes this move follow that button and hide itself on arrival. The
    // target point is read again on every recoil frame.
    mTargetButton = theTargetButton;
}

void CStoreBoard::UpdateButtonMoves()
{
    const float s = gScale, ft = gFrameTime;
    for (size_t i = 0; i < mButtonMoves.size();)
    {
        // m refers into the vector, so each branch that erases continues straight away and never
        // touches m afterwards.
        CButtonMove& m = mButtonMoves[i];
        m.mDelay -= ft;
        if (m.mDelay > 0)
        {
            i++;
            continue;
        }
        // Recoil comes first. The phase grows 3 per second up to π/2, about 0.52 s. The button is
        // pulled back against its direction by sin(phase) times k, where k falls from 70 to 0. At
        // phase π/4 that gives trunc(0.707 × 35) = 24 units.
        if (m.mTargetButton != nullptr && m.mRecoilPhase < kHalfPi)
        {
            m.mTargetX = static_cast<float>(m.mTargetButton->mX) / s;
            m.mTargetY = static_cast<float>(m.mTargetButton->mY) / s;
            m.mRecoilPhase += 3 * ft;
            float k = 70 - m.mRecoilPhase * 70 / kHalfPi;
            float ox = std::trunc(std::sin(m.mRecoilPhase) * m.mDirX * k);
            float oy = std::trunc(k * std::sin(m.mRecoilPhase) * m.mDirY);
            PlaceButton(m.mButton, m.mStartX - ox, m.mStartY - oy);
            i++;
            continue;
        }
        Vector2 aPoint(m.mX, m.mY);
        bool anArrived = MoveToward(aPoint, m.mTargetX, m.mTargetY, m.mSpeed);
        m.mX = aPoint.x;
        m.mY = aPoint.y;
        // Travel speed is stepped toward 7 by 10 per second with Approach.
        Approach(m.mSpeed, 7, 10 * ft);
        PlaceButton(m.mButton, m.mX, m.mY);
        if (!anArrived)
        {
            i++;
            continue;
        }
        if (m.mTargetButton != nullptr)
        {
            m.mButton->SetVisible(false);
            mButtonMoves.erase(mButtonMoves.begin() + static_cast<long>(i));
            continue;
        }
        // After arrival, a move without a target button overshoots past the target along its
        // direction with the same sine-and-falling-k curve. When the phase reaches π/2, the button
        // is placed exactly on the target.
        m.mBouncePhase += 3 * ft;
        float k = 70 - m.mBouncePhase * 70 / kHalfPi;
        float ox = std::trunc(std::sin(m.mBouncePhase) * m.mDirX * k);
        float oy = std::trunc(k * std::sin(m.mBouncePhase) * m.mDirY);
        if (m.mBouncePhase >= kHalfPi)
        {
            PlaceButton(m.mButton, m.mTargetX, m.mTargetY);
            mButtonMoves.erase(mButtonMoves.begin() + static_cast<long>(i));
            continue;
        }
        PlaceButton(m.mButton, m.mX + ox, m.mY + oy);
        i++;
    }
}

// ---------------------------------------------------------------------------
// Showing what was bought

void CStoreBoard::ShowStoreObjects(const std::vector<CDrawableObject*>& theObjects, bool isForced)
{
    for (CDrawableObject* anObject : theObjects)
    {
        anObject->Enable();
        // Objects already fully shown or fading in are left alone unless isForced, which restarts
        // the fade. An object that is fading out is always faded back in.
        if (isForced || anObject->IsFadingOut() || (!anObject->IsFadingIn() && anObject->GetAlpha() != 255))
            anObject->FadeIn(6, 0);
    }
}

void CStoreBoard::HideStoreObjects(const std::vector<CDrawableObject*>& theObjects, bool theFade)
{
    for (CDrawableObject* anObject : theObjects)
        if (theFade)
            anObject->FadeOut(6);
        else
        {
            // When not fading, the object is hidden at once: it is disabled and its alpha set to
            // 0.
            anObject->Disable(true);
            anObject->SetAlpha(0);
        }
}

void CStoreBoard::SetVariantImages(const std::vector<CDrawableObject*>& theObjects, int theVariant, bool isDeferred,
                                   bool theCrossFade)
{
    for (CDrawableObject* anObject : theObjects)
    {
        std::string aName = WithVariant(anObject->GetName(), theVariant);
        if (aName.find("banketka") != std::string::npos)
            gBanketkaVariant = theVariant;
        // For an invisible object on a deferred cross-fade, the picture is first switched with
        // neither option. The next line then repeats the change with the requested ones.
        if (isDeferred && theCrossFade && anObject->GetAlpha() == 0)
            anObject->ChangeImage(aName, false, false, true, 1.0f, true);
        anObject->ChangeImage(aName, theCrossFade, isDeferred, true, 1.0f, true);
        // A change that is not deferred drops any change still pending, so an older deferred
        // change cannot later override it.
        if (!isDeferred)
            anObject->ClearPendingImageChange();
    }
}

void CStoreBoard::ApplyPurchases(bool isDeferred, bool theCrossFade)
{
    CPlayerProfile* aProfile = Profile();
    if (aProfile == nullptr)
        return;
    for (const auto& aRecord : aProfile->GetPurchases())
    {
        // Each record's mGroup field is used as the variant number of the objects named by mName.
        std::vector<CDrawableObject*> anObjects = CollectVariantObjects(aRecord->mName);
        ShowStoreObjects(anObjects, false);
        SetVariantImages(anObjects, aRecord->mGroup, isDeferred, theCrossFade);
    }
}

bool CStoreBoard::DrawStoreItemScene(Graphics* g, const std::string& theName, float theAlpha)
{
    return DrawStoreItemSceneNamed(g, theName, theAlpha);
}

// ---------------------------------------------------------------------------
// Offers and the variant choice

void CStoreBoard::ChooseOffers()
{
    // k is the index of the first group not bought, in settings order. The offers are the block of
    // four that holds k. With 10 groups and the first 5 bought, k is 5 and the offers are groups 4
    // to 7. With all 10 bought, k is 10 and the offers are groups 8 and 9. An unknown group name
    // stops the row.
    mOffers.clear();
    mCanBuy = false;
    CPlayerProfile* aProfile = Profile();
    if (aProfile == nullptr)
        return;
    size_t k = 0;
    while (k < gPurchaseGroupNames.size() && aProfile->HasPurchase(gPurchaseGroupNames[k]))
        k++;
    for (size_t i = 0; i < 4 && (k / 4) * 4 + i < gPurchaseGroupNames.size(); i++)
    {
        const CPurchaseGroup* aGroup = FindPurchaseGroup(gPurchaseGroupNames[(k / 4) * 4 + i]);
        if (aGroup == nullptr)
            break;
        mOffers.push_back(aGroup);
        // The row can buy when at least one offered group is not owned and its cheapest variant is
        // affordable.
        if (aProfile->mMoney >= aGroup->mSmallestCost && !aProfile->HasPurchase(aGroup->mName))
            mCanBuy = true;
    }
}

void CStoreBoard::ShowOfferButtons()
{
    for (ButtonWidget* aButton : mOfferButtons)
        aButton->SetVisible(true);
}

void CStoreBoard::OpenVariantChoice(const CPurchaseGroup& theGroup, ButtonWidget* theButton)
{
    // The group is copied, and the offer button becomes the anchor that CollapseVariantButtons
    // later flies back to.
    mSelectedGroup.Assign(theGroup);
    mSelectedGroup.mAnchorButton = theButton;
    for (size_t i = 0; i < mVariantButtons.size(); i++)
    {
        ButtonWidget* aButton = mVariantButtons[i];
        aButton->SetVisible(true);
        // Every variant button starts on the offer button. It flies out to mButtonsPos plus 127
        // units per step across, or 110 per step down, each 0.07 s after the one before. For
        // example, the third button across goes to x + 254 after 0.14 s.
        PlaceButton(aButton, static_cast<float>(theButton->mX) / gScale, static_cast<float>(theButton->mY) / gScale);
        float n = static_cast<float>(i);
        float x = theGroup.mButtonsPos[0] + (theGroup.mVerticalOrientation ? 0 : 127 * n);
        float y = theGroup.mButtonsPos[1] + (theGroup.mVerticalOrientation ? 110 * n : 0);
        mButtonMoves.emplace_back(aButton, x, y, 0.07f * n);
    }
}

void CStoreBoard::CollapseVariantButtons()
{
    // Without an anchor nothing moves. Otherwise each variant button flies back into it, and
    // UpdateButtonMoves hides the button on arrival.
    if (mSelectedGroup.mAnchorButton == nullptr)
        return;
    for (size_t i = 0; i < mVariantButtons.size(); i++)
        mButtonMoves.emplace_back(mVariantButtons[i], mSelectedGroup.mAnchorButton, 0.07f * static_cast<float>(i));
}

void CStoreBoard::StartMoneyFlash()
{
    for (auto& anEntry : mDescriptionPanels)
    {
        anEntry.second.mFlashDirection = 1;
        // A timer of 5 is already past the 3 s wait in UpdateDescriptionPanels, so a hovered panel
        // short of money starts flashing at once.
        anEntry.second.mFlashTimer = 5;
    }
}

void CStoreBoard::Buy(const CPurchaseGroup& theGroup, int theVariant)
{
    CPlayerProfile* aProfile = Profile();
    // The variant is 1-based, and a variant outside 1..mItems.size() buys nothing.
    if (aProfile == nullptr || theVariant < 1 || theVariant > static_cast<int>(theGroup.mItems.size()))
        return;
    int aCost = theGroup.mItems[static_cast<size_t>(theVariant - 1)].mCost;
    mIdleTime = 8.5f;
    mJustBought = true;
    aProfile->SetPurchase(theGroup.mName, theVariant, aCost);
    aProfile->SpendMoney(aCost);
    mVariantChoiceOpen = false;
    // Closing the choice and clearing the preview list keep ButtonMouseLeave from fading out the
    // objects just bought.
    mPreviewObjects.clear();
    ShowOfferButtons();
    CollapseVariantButtons();
    EnableDesignButton();
    CheckAwardsPlace();
    FillPersonPoints(2);
    mTotalPurchaseCost = aProfile->GetTotalPurchaseCost();
    mPreviewPrice = 0;
}

void CStoreBoard::ChangeVariant(const CPurchaseGroup& theGroup, int theVariant, int thePrice)
{
    CPlayerProfile* aProfile = Profile();
    if (aProfile == nullptr)
        return;
    bool anItem = theVariant >= 1 && theVariant <= static_cast<int>(theGroup.mItems.size());
    // A variant without an item is recorded at thePrice. The money spent is thePrice, with a
    // negative value taken as 0.
    aProfile->SetPurchase(theGroup.mName, theVariant,
                          anItem ? theGroup.mItems[static_cast<size_t>(theVariant - 1)].mCost : thePrice);
    aProfile->SpendMoney(std::max(0, thePrice));
    mVariantChoiceOpen = false;
    mPreviewObjects.clear();
    mTotalPurchaseCost = aProfile->GetTotalPurchaseCost();
    mPreviewPrice = 0;
    CollapseVariantButtons();
}

// ---------------------------------------------------------------------------
// Hovering and the description panels

void CStoreBoard::ButtonMouseEnter(int theId)
{
    // Hovers are ignored while any button move runs. RefreshHoveredButtons enters the buttons
    // again once the moves end.
    if (!mButtonMoves.empty())
        return;
    // The tutorial's "choose one" phrase has done its work once the pointer
    // reaches a variant; the phrase after it waits for the purchase.
    if (mTutorialScene != nullptr && mGuide != nullptr && mGuide->GetProgress() == 6)
        mGuide->SkipPhrase();
    if (theId == StoreButton::Design || theId == StoreButton::Start || theId == StoreButton::Options ||
        theId == StoreButton::Next || theId == StoreButton::Previous || theId == StoreButton::CloseDesign)
        PlaySound("sounds/game_sounds/button_enter");
    CPlayerProfile* aProfile = Profile();
    int aVariant = IndexOf(mVariantButtons, theId);
    if (mVariantChoiceOpen && aVariant >= 0)
    {
        PlaySound("sounds/game_sounds/button_enter");
        if (aVariant < static_cast<int>(mSelectedGroup.mItems.size()))
        {
            // Panels outlive the selected group's copy: they point into the
            // settings' own group.
            const CPurchaseGroup* aSource = FindPurchaseGroup(mSelectedGroup.mName);
            // Panels keep a pointer to the item, so it is taken from the settings' own group when
            // possible rather than from the mSelectedGroup copy.
            const CPurchaseItem& anItem =
                aSource != nullptr && aVariant < static_cast<int>(aSource->mItems.size())
                    ? aSource->mItems[static_cast<size_t>(aVariant)]
                    : mSelectedGroup.mItems[static_cast<size_t>(aVariant)];
            mHovered = CDescriptionPanel();
            mHovered.mItem = &anItem;
            mHovered.mButton = mVariantButtons[static_cast<size_t>(aVariant)];
            AddDescriptionPanel(mHovered);
            mPreviewPrice = anItem.mCost;
            if (aProfile != nullptr && aProfile->HasPurchase(mSelectedGroup.mName))
                mPreviewPrice = std::max(0, anItem.mCost - aProfile->GetPurchaseMaxCost(mSelectedGroup.mName));
            mProgressPanelTimer = 0;
        }
        // The preview runs even for a variant with no item, using variant number aVariant + 1, and
        // the forced show restarts its fade-in.
        mPreviewObjects = CollectVariantObjects(mSelectedGroup.mName);
        if (!mPreviewObjects.empty())
        {
            ShowStoreObjects(mPreviewObjects, true);
            SetVariantImages(mPreviewObjects, aVariant + 1, false, true);
        }
        return;
    }
    int anOffer = IndexOf(mOfferButtons, theId);
    if (anOffer >= 0 && anOffer < static_cast<int>(mOffers.size()))
    {
        mHovered = CDescriptionPanel();
        mHovered.mGroup = mOffers[static_cast<size_t>(anOffer)];
        mHovered.mButton = mOfferButtons[static_cast<size_t>(anOffer)];
        AddDescriptionPanel(mHovered);
        PlaySound("sounds/game_sounds/button_enter");
    }
}

void CStoreBoard::ButtonMouseLeave(int)
{
    mPreviewPrice = 0;
    mHovered.mGroup = nullptr;
    mHovered.mItem = nullptr;
    mHovered.mButton = nullptr;
    if (mVariantChoiceOpen && !mPreviewObjects.empty())
    {
        HideStoreObjects(mPreviewObjects, true);
        mPreviewObjects.clear();
    }
    // The bought variants are put back deferred, with a cross-fade, over whatever the preview
    // left.
    ApplyPurchases(true, true);
}

void CStoreBoard::AddDescriptionPanel(const CDescriptionPanel& theEntry)
{
    // A button keeps at most one panel. A button that already has one keeps its current fade
    // state, so entering it again does not restart the fade from 0.
    if (theEntry.mButton == nullptr || mDescriptionPanels.count(theEntry.mButton) != 0)
        return;
    CDescriptionPanel aPanel = theEntry;
    aPanel.mAlpha = 0;
    aPanel.mFlash = 0;
    aPanel.mFlashTimer = 0;
    aPanel.mFlashDirection = 1;
    mDescriptionPanels[theEntry.mButton] = aPanel;
}

void CStoreBoard::RefreshHoveredButtons()
{
    if (!mButtonMoves.empty())
        return;
    // Only buttons that get a panel: a variant without an item, or an offer
    // slot without an offer, would otherwise be entered again every step,
    // replaying its sound and restarting its preview.
    auto Refresh = [this](const std::vector<ButtonWidget*>& theButtons, size_t theCount) {
        // Only buttons whose index has an item or an offer are considered, and only those under
        // the pointer with no panel yet. Closed variant choices give a count of 0.
        for (size_t i = 0; i < theButtons.size() && i < theCount; i++)
            if (theButtons[i]->mIsOver && mDescriptionPanels.count(theButtons[i]) == 0)
                ButtonMouseEnter(theButtons[i]->mId);
    };
    Refresh(mVariantButtons, mVariantChoiceOpen ? mSelectedGroup.mItems.size() : 0);
    Refresh(mOfferButtons, mOffers.size());
}

void CStoreBoard::UpdateDescriptionPanels()
{
    const float ft = gFrameTime;
    CPlayerProfile* aProfile = Profile();
    int aMoney = aProfile != nullptr ? aProfile->mMoney : 0;
    for (auto it = mDescriptionPanels.begin(); it != mDescriptionPanels.end();)
    {
        CDescriptionPanel& p = it->second;
        // The hovered panel fades in at 3 per second, about 0.33 s to full. Every other panel
        // fades out at the same rate.
        if (mButtonMoves.empty() && mHovered.mButton == it->first)
        {
            p.mAlpha += 3 * ft;
            int aPrice = 0;
            if (mHovered.mItem != nullptr)
                aPrice = mDesignMode ? mSelectedGroup.mLargestCost - mSelectedGroup.mSmallestCost : mHovered.mItem->mCost;
            // Short of money on a hovered panel, the flash waits 3 s, rises to 1, waits 3 s again,
            // then falls to 0, and repeats. Each reversal restarts the timer.
            bool aShort = (mHovered.mItem != nullptr && aMoney < aPrice) ||
                          (mHovered.mGroup != nullptr && aMoney < mHovered.mGroup->mSmallestCost);
            if (aShort)
            {
                p.mFlashTimer += ft;
                if (p.mFlashTimer > 3)
                {
                    p.mFlash += 3 * ft * static_cast<float>(p.mFlashDirection);
                    if (p.mFlashDirection == 1 && p.mFlash >= 1)
                    {
                        p.mFlashTimer = 0;
                        p.mFlashDirection = -1;
                    }
                    else if (p.mFlashDirection == -1 && p.mFlash <= 0)
                    {
                        p.mFlashTimer = 0;
                        p.mFlashDirection = 1;
                    }
                }
            }
            else
                p.mFlash -= 3 * ft;
        }
        else
        {
            p.mAlpha -= 3 * ft;
            // Subtracting the direction times the frame time lowers the flash when the direction
            // is 1. The direction is then reset to 1 for the next hover.
            p.mFlash -= static_cast<float>(p.mFlashDirection) * ft;
            p.mFlashTimer = 0;
            p.mFlashDirection = 1;
        }
        p.mFlash = std::clamp(p.mFlash, 0.0f, 1.0f);
        p.mAlpha = std::clamp(p.mAlpha, 0.0f, 1.0f);
        // Panels are erased only at zero alpha with no move running, so a panel cannot vanish
        // while its button is still flying.
        if (p.mAlpha == 0 && mButtonMoves.empty())
            it = mDescriptionPanels.erase(it);
        else
            ++it;
    }
}

bool CStoreBoard::PlaceDescriptionPanel(const CDescriptionPanel& thePanel, float& x, float& y)
{
    if (mDescBack == nullptr)
        mDescBack = CachedImage("images/store/desc_back");
    const float s = gScale;
    float P = ImageWidth(mDescBack), H = ImageHeight(mDescBack);
    // Returns false with no button, or with neither a group nor an item. The result is in unscaled
    // units, 1024 wide.
    if (thePanel.mButton == nullptr || (thePanel.mGroup == nullptr && thePanel.mItem == nullptr))
        return false;
    float bx = static_cast<float>(thePanel.mButton->mX) / s, by = static_cast<float>(thePanel.mButton->mY) / s;
    float bw = static_cast<float>(thePanel.mButton->mWidth) / s, bh = static_cast<float>(thePanel.mButton->mHeight) / s;
    // An offer panel is centred above its button with a 10-unit gap. If that goes above the top,
    // it moves down by bh + H, so its top lands at the button's bottom minus 10.
    if (thePanel.mGroup != nullptr)
    {
        x = bx + static_cast<float>(thePanel.mButton->mWidth / 2) / s - P / 2;
        y = by - (H + 10);
        if (y < 0)
            y += bh + H;
    }
    else if (mSelectedGroup.mVerticalOrientation)
    {
        // For a vertical choice, the panel sits 10 units to the right of the button. If its right
        // edge would pass 1024, it moves to the left side with a 10-unit gap.
        x = bx + bw + 10;
        y = std::max(0.0f, by + bh / 2 - H / 2);
        if (x + P > 1024)
            x -= bw + P + 20;
    }
    else
    {
        x = std::max(0.0f, bx + bw / 2 - P / 2);
        y = by - (H + 10);
        if (y < 0)
            y += bh + H + 20;
    }
    return true;
}

Rect CStoreBoard::GetDescriptionPanelRect(const CDescriptionPanel& thePanel)
{
    float x = 0, y = 0;
    if (!PlaceDescriptionPanel(thePanel, x, y))
        return Rect(0, 0, 0, 0);
    // The rect is in the same unscaled units as the placement, and is empty when no panel can be
    // placed.
    return Rect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(ImageWidth(mDescBack)),
                static_cast<int>(ImageHeight(mDescBack)));
}

void CStoreBoard::DrawDescriptionPanel(Graphics* g, const CDescriptionPanel& thePanel)
{
    if (gAppBase == nullptr || thePanel.mButton == nullptr)
        return;
    float x = 0, y = 0;
    if (!PlaceDescriptionPanel(thePanel, x, y))
        return;
    CPlayerProfile* aProfile = Profile();
    const float s = gScale;
    float P = ImageWidth(mDescBack), H = ImageHeight(mDescBack);
    std::wstring aHeader, aText, aPrice;
    int aCompare = 0;
    if (thePanel.mGroup != nullptr)
    {
        aHeader = thePanel.mGroup->mHeaderText;
        aText = thePanel.mGroup->mDescText;
        if (!thePanel.mGroup->mItems.empty())
            aPrice = FormatWString(L"%i - %i", thePanel.mGroup->mSmallestCost, thePanel.mGroup->mLargestCost);
        aCompare = thePanel.mGroup->mSmallestCost;
    }
    else if (thePanel.mItem != nullptr)
    {
        aHeader = thePanel.mItem->mHeaderText;
        aText = thePanel.mItem->mDescText;
        // In design mode the shown cost is the selected group's largest minus smallest cost. For
        // the variant the player already owns, no price is drawn.
        int aCost = mDesignMode ? mSelectedGroup.mLargestCost - mSelectedGroup.mSmallestCost : thePanel.mItem->mCost;
        aCompare = aCost;
        // Prices fill the text's placeholder; the text is never a format.
        aPrice = FillText(gAppBase->GetText(99), {std::to_wstring(aCost)});
        int aButtonVariant = IndexOf(mVariantButtons, thePanel.mButton->mId) + 1;
        if (mDesignMode && aProfile != nullptr && aProfile->GetPurchaseGroup(mSelectedGroup.mName) == aButtonVariant)
            aPrice.clear();
    }
    else
        return;

    int anAlpha = static_cast<int>(thePanel.mAlpha * 255);
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, anAlpha));
    if (mDescBack != nullptr)
        g->DrawImageStretched(mDescBack, static_cast<int>(x * s), static_cast<int>(y * s), static_cast<int>(P * s),
                              static_cast<int>(H * s));
    int aTextWidth = static_cast<int>((P - 30) * s);
    if (ImageFont* aFont = gAppBase->mItemsDescHeaderFont)
    {
        g->SetFont(aFont);
        g->DrawWrappedText(aHeader, static_cast<int>((x + 15) * s), static_cast<int>((y + 35) * s), aTextWidth,
                           static_cast<int>(20 * s), 0);
    }
    if (ImageFont* aFont = gAppBase->mDialogsFont)
    {
        g->SetFont(aFont);
        g->DrawWrappedText(aText, static_cast<int>((x + 15) * s), static_cast<int>((y + 85) * s), aTextWidth,
                           static_cast<int>(20 * s), 0);
    }
    // Without a profile the panel always counts as short of money.
    bool aShort = aProfile == nullptr || aProfile->mMoney < aCompare;
    // The no-money font is drawn in a warning red; the others keep their colours.
    auto aCentred = [&](Font* theFont, const std::wstring& theText, int theAlpha) {
        if (theFont == nullptr || theText.empty())
            return;
        g->SetFont(theFont);
        bool isWarning = theFont == gAppBase->mNoMoneyFont;
        g->SetColor(Color(255, isWarning ? 110 : 255, isWarning ? 100 : 255, std::clamp(theAlpha, 0, 255)));
        int aWidth = theFont->GetStringWidth(theText);
        g->DrawString(theText, static_cast<int>((x + P / 2) * s) - aWidth / 2, static_cast<int>((y + 173) * s));
    };
    Font* aPriceFont = aShort ? static_cast<Font*>(gAppBase->mNoMoneyFont) : static_cast<Font*>(gAppBase->mDialogsFont);
    // The price and application text 98 share one spot and cross-fade by mFlash. At full alpha
    // with flash 0.25, the price is drawn at 191 and the text at 63.
    aCentred(aPriceFont, aPrice, static_cast<int>((1 - thePanel.mFlash) * thePanel.mAlpha * 255));
    if (thePanel.mFlash > 0)
        aCentred(gAppBase->mNoMoneyFont, gAppBase->GetText(98), static_cast<int>(thePanel.mAlpha * 255 * thePanel.mFlash));
    g->SetColorizeImages(false);
}

// ---------------------------------------------------------------------------
// Drawing the rows

void CStoreBoard::DrawOfferIcons(Graphics* g)
{
    // Nothing is drawn while the first offer button is hidden. Owned groups get the completion
    // overlay drawn over their icon.
    if (mOfferButtons.empty() || !mOfferButtons.front()->mVisible)
        return;
    CPlayerProfile* aProfile = Profile();
    for (size_t i = 0; i < mOffers.size() && i < mOfferButtons.size(); i++)
    {
        const std::string& aName = mOffers[i]->mName;
        DrawIcon(g, CachedImage("images/store/" + aName + "/" + aName + "_icon"), mOfferButtons[i]->mX,
                 mOfferButtons[i]->mY);
        if (aProfile != nullptr && aProfile->HasPurchase(aName))
            DrawIcon(g, CachedImage("images/store/buy_btn_complete"), mOfferButtons[i]->mX, mOfferButtons[i]->mY);
    }
}

void CStoreBoard::DrawVariantButtons(Graphics* g)
{
    const std::string& aName = mSelectedGroup.mName;
    // Buttons are drawn from last to first, so lower-numbered variants end up on top. Each one
    // shows the icon for variant n + 1.
    for (size_t n = mVariantButtons.size(); n-- > 0;)
    {
        ButtonWidget* aButton = mVariantButtons[n];
        if (!aButton->mVisible)
            continue;
        DrawIcon(g, aButton->mIsOver ? aButton->mOverImage : aButton->mButtonImage, aButton->mX, aButton->mY);
        DrawIcon(g, CachedImage(FormatString("images/store/%s/%s_%i_icon", aName.c_str(), aName.c_str(), static_cast<int>(n) + 1)),
                 aButton->mX, aButton->mY);
    }
}

void CStoreBoard::DrawGroupIcons(Graphics* g)
{
    // An offset of 200 is the fully lowered design panel, so its row is not drawn. Icons are
    // clipped to the first group button's clip rect, moved by the current translation, and the
    // previous clip is restored afterwards.
    if (mDesignPanelOffset == 200 || mGroupButtons.empty())
        return;
    Rect anOldClip = g->mClipRect;
    const Rect& aClip = mGroupButtons.front()->mClipRect;
    g->SetClipRect(Rect(aClip.mX - static_cast<int>(g->mTransX), aClip.mY - static_cast<int>(g->mTransY), aClip.mWidth,
                        aClip.mHeight));
    for (size_t k = 0; k < mGroupButtons.size() && k < gPurchaseGroupNames.size(); k++)
    {
        if (mGroupButtons[k]->mDisabled)
            continue;
        const std::string& aName = gPurchaseGroupNames[k];
        DrawIcon(g, CachedImage("images/store/" + aName + "/" + aName + "_icon"), mGroupButtons[k]->mX,
                 mGroupButtons[k]->mY);
    }
    g->SetClipRect(anOldClip);
}

// ---------------------------------------------------------------------------
// Design mode

void CStoreBoard::EnterDesignMode()
{
    CPlayerProfile* aProfile = Profile();
    if (mDesignButton != nullptr)
        mDesignButton->SetDisabled(true);
    // Only groups the player owns get an enabled button, and disabled ones are skipped by
    // DrawGroupIcons.
    for (size_t k = 0; k < mGroupButtons.size() && k < gPurchaseGroupNames.size(); k++)
        mGroupButtons[k]->SetDisabled(aProfile == nullptr || !aProfile->HasPurchase(gPurchaseGroupNames[k]));
}

void CStoreBoard::EnableDesignButton()
{
    if (mDesignButton != nullptr)
        mDesignButton->SetDisabled(false);
}

void CStoreBoard::UpdateDesignPanel()
{
    float& d = mDesignPanelOffset;
    // The offset runs from 0, shown, to 200, lowered, in steps of 2.5 per call. In design mode the
    // panel lowers while a variant choice is open.
    if (mDesignMode)
        d += mVariantChoiceOpen ? 2.5f : -2.5f;
    else
        d += 2.5f;
    d = std::clamp(d, 0.0f, 200.0f);

    float aLowest = -ScrollRange();
    if (mDesignMode)
    {
        // Each press moves the target one whole group, Previous toward 0 and Next toward
        // -ScrollRange. A new step is taken only once the position has caught up with the target
        // in whole units.
        if (mPreviousButton != nullptr && mPreviousButton->IsButtonDown() &&
            std::trunc(mGroupScrollPosition) >= std::trunc(mGroupScrollTarget))
            mGroupScrollTarget = std::min(mGroupScrollTarget + 1, 0.0f);
        if (mNextButton != nullptr && mNextButton->IsButtonDown() &&
            std::trunc(mGroupScrollTarget) >= std::trunc(mGroupScrollPosition))
            mGroupScrollTarget = std::max(mGroupScrollTarget - 1, aLowest);
    }
    float aTarget = std::trunc(mGroupScrollTarget);
    // The scroll step is 1.5% of the remaining distance, kept between 0.015 and 0.45. A distance
    // of 3 gives 0.045.
    float aStep = std::clamp(std::fabs(mGroupScrollPosition - aTarget) * 0.015f, 0.015f, 0.45f);
    Approach(mGroupScrollPosition, aTarget, aStep);

    for (size_t k = 0; k < mGroupButtons.size(); k++)
    {
        float n = static_cast<float>(k);
        PlaceButton(mGroupButtons[k], (mGroupScrollPosition + n) * 129 + 172, d + 613);
        // A button takes the pointer only while it is in one of the five visible slots. With
        // position -2, that is buttons 2 to 6.
        mGroupButtons[k]->mMouseVisible = -mGroupScrollPosition <= n && n < 5 - mGroupScrollPosition;
    }
    PlaceButton(mPreviousButton, 126, d + 632);
    PlaceButton(mNextButton, 833, d + 632);
    PlaceButton(mCloseDesignButton, 850, d + 594);
    if (mDesignSlider != nullptr)
        mDesignSlider->Resize(static_cast<int>(206 * gScale), static_cast<int>((d + 736) * gScale),
                              mDesignSlider->mWidth, mDesignSlider->mHeight);
}

void CStoreBoard::SliderValueChanged(int theId, double theValue)
{
    if (theId == StoreButton::DesignSlider)
        mGroupScrollTarget = -ScrollRange() * static_cast<float>(theValue);
}

void CStoreBoard::UpdateDesignSlider()
{
    if (mDesignSlider == nullptr)
        return;
    float aRange = ScrollRange();
    float aValue = static_cast<float>(mDesignSlider->mVal);
    // The slider follows the scroll target by 0.006 per call. With nothing to scroll, it goes back
    // to 0.
    Approach(aValue, aRange > 0 ? -mGroupScrollTarget / aRange : 0.0f, 0.006f);
    mDesignSlider->SetValue(aValue);
}

void CStoreBoard::DrawDesignPanel(Graphics* g)
{
    if (mDesignPanel == nullptr)
        mDesignPanel = CachedImage("images/store/design_mode_panel");
    DrawIcon(g, mDesignPanel, static_cast<int>(108 * gScale), static_cast<int>((mDesignPanelOffset + 587) * gScale));
}

// ---------------------------------------------------------------------------
// The flying item

void CStoreBoard::StartItemFly(Image* theImage, float x, float y)
{
    // Any item still flying is replaced.
    mFlyingItem = std::make_unique<CStoreFlyingItem>();
    mFlyingItem->mImage = theImage;
    mFlyingItem->mX = x;
    mFlyingItem->mY = y;
}

void CStoreBoard::UpdateFlyingItem()
{
    if (mFlyingItem == nullptr)
        return;
    CStoreFlyingItem& f = *mFlyingItem;
    // The item shrinks by 0.9 per second while its speed is above 1.5, down to a floor of 0.2.
    // Meanwhile its speed rises toward 10 by 3 per second.
    if (f.mSpeed > 1.5f)
        f.mScale = std::clamp(f.mScale - 0.9f * gFrameTime, 0.2f, 1.0f);
    Approach(f.mSpeed, 10, 3 * gFrameTime);
    Vector2 aPoint(f.mX, f.mY);
    bool anArrived = MoveToward(aPoint, 885, 630, f.mSpeed);
    f.mX = aPoint.x;
    f.mY = aPoint.y;
    if (anArrived)
        f.mAlpha = std::clamp(f.mAlpha - 2 * gFrameTime, 0.0f, 1.0f);
    // Clamping sets the floor to exactly 0.2f, so the exact test works. The item is freed only
    // once it has both faded out after arriving and shrunk to that floor.
    if (f.mAlpha == 0 && f.mScale == 0.2f)
        mFlyingItem.reset();
}

void CStoreBoard::DrawFlyingItem(Graphics* g)
{
    if (mFlyingItem == nullptr || mFlyingItem->mImage == nullptr)
        return;
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, static_cast<int>(mFlyingItem->mAlpha * 255)));
    AffineTransform aTransform;
    // The scale combines the item's own scale with gScale, and the position is scaled separately
    // when drawing.
    aTransform.Scale(mFlyingItem->mScale * gScale, mFlyingItem->mScale * gScale);
    g->DrawImageTransform(mFlyingItem->mImage, aTransform, mFlyingItem->mX * gScale, mFlyingItem->mY * gScale);
    g->SetColorizeImages(false);
}

} // namespace Vorn
