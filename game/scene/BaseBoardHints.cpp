// Hint messages of a level file, shown as help bubbles once due, and the
// hint text box that slides down from the top edge.
#include <cstdlib>

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/ImageFont.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/WidgetManager.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/app/GameHelpers.h"
#include "game/app/GameTexts.h"
#include "game/app/XmlNode.h"
#include "game/scene/BaseBoard.h"

namespace Vorn
{

namespace
{

// Seconds the hint text stays up. UpdateHintText adds 0.01 per call, so this is 700 calls rather
// than wall-clock time.
constexpr float kHintShowTime = 7.0f;
// Design pixels the box moves per update while sliding in or out.
constexpr float kHintSlideStep = 1.2f;
// Resting y of the hidden box, above the top edge. It is the same value a new CHintTextBox starts
// at.
constexpr float kHintHiddenY = -65.0f;

} // namespace

void CBaseBoard::LoadHintMessages(CXmlNode* theElement)
{
    if (theElement == nullptr)
        return;
    // Text id and start time carry over from the element before when an
    // element leaves them out; the first element starts from 0.
    int aTextId = 0;
    float aStartTime = 0;
    // Every child becomes a message, whatever its element name.
    for (int i = 0; i < theElement->GetChildCount(); i++)
    {
        CXmlNode* aChild = theElement->GetChildAt(i);
        if (aChild == nullptr)
            continue;
        CHintMessage aMessage;
        // atoi gives 0 for text that is not a number.
        if (CXmlAttribute* a = aChild->FindAttribute("text_id"))
            aTextId = std::atoi(a->mValue.c_str());
        if (CXmlAttribute* a = aChild->FindAttribute("special_marker"))
            aMessage.mSpecialMarker = a->mValue;
        // The previous start time is the default, so a child without start_time is due together
        // with the one before.
        aStartTime = GetXmlFloat(*aChild, "start_time", aStartTime);
        if (CXmlAttribute* a = aChild->FindAttribute("link_to"))
        {
            std::vector<std::string> anItems;
            SplitOnSpaces(a->mValue, anItems);
            // Only exactly two space-separated values set the link. Otherwise the link stays at
            // -1, and ShowDueHintMessages then does no pointing.
            if (anItems.size() == 2)
            {
                aMessage.mLinkX = static_cast<float>(std::atoi(anItems[0].c_str()));
                aMessage.mLinkY = static_cast<float>(std::atoi(anItems[1].c_str()));
            }
        }
        aMessage.mTextId = aTextId;
        aMessage.mStartTime = aStartTime;
        mHintMessages.push_back(aMessage);
    }
}

bool CBaseBoard::IsHelpHeldBack()
{
    if (gAppBase == nullptr)
        return false;
    // Any held mouse button counts, whatever widget it went down on.
    if (gAppBase->mWidgetManager != nullptr && gAppBase->mWidgetManager->mDownButtons != 0)
        return true;
    return gAppBase->FindDialog(DialogId::Help) != nullptr;
}

bool CBaseBoard::IsReadyForHelp() { return !IsHelpHeldBack() && CanShowHintMessage(); }

void CBaseBoard::ShowDueHintMessages(float thePlayTime)
{
    // No hint opens while a level change is pending.
    if (!mPendingLevel.empty())
        return;
    // Messages are tried in file order, skipping those not yet due. Every path after an erase
    // returns, so at most one message opens per call.
    for (size_t i = 0; i < mHintMessages.size(); i++)
    {
        if (thePlayTime < mHintMessages[i].mStartTime || !IsReadyForHelp())
            continue;
        CHintMessage aMessage = mHintMessages[i];
        // The message is taken off its list before opening. It is therefore shown at most once,
        // even when no dialog comes back.
        mHintMessages.erase(mHintMessages.begin() + static_cast<long>(i));
        Dialog* aDialog = ShowHelpDialog(aMessage.mTextId, aMessage.mSpecialMarker);
        if (aDialog == nullptr && !aMessage.mSpecialMarker.empty())
        {
            // No bubble to wait for: its marker's continue and close run now,
            // so a chain of help steps is never left hanging.
            OnHelpContinue(aMessage.mSpecialMarker);
            OnHelpClosed(aMessage.mSpecialMarker);
            return;
        }
        // Pointing needs both link coordinates positive and a dialog that implements
        // CHelpPointing. A null dialog gives a null dynamic_cast.
        if (aMessage.mLinkX > 0 && aMessage.mLinkY > 0)
            if (auto* aPointing = dynamic_cast<CHelpPointing*>(aDialog))
                aPointing->PointAt(aMessage.mLinkX, aMessage.mLinkY);
        return;
    }
}

void CBaseBoard::ShowHintText(const std::wstring& theText)
{
    // A new text on a shown box restarts its time and marks it unmeasured. Its current y is kept,
    // so it slides on from where it is.
    if (mHintTextBox)
    {
        mHintTextBox->mTimer = 0;
        mHintTextBox->mText = theText;
        mHintTextBox->mLineCount = -1;
        return;
    }
    mHintTextBox = std::make_unique<CHintTextBox>();
    mHintTextBox->mText = theText;
}

void CBaseBoard::UpdateHintText()
{
    if (!mHintTextBox)
        return;
    CHintTextBox& b = *mHintTextBox;
    // While unmeasured the target is the box's own y, so it holds still. One line rests at -25,
    // two lines at 0.
    float aTarget = b.mLineCount == -1 ? b.mY : (b.mLineCount == 1 ? -25.0f : 0.0f);
    // In the last half second the box slides up whatever its target. Example: from 0 it needs 55
    // steps (65 / 1.2) to reach -65, so it is removed just after the timer passes 7.
    if (kHintShowTime - b.mTimer < 0.5f)
        b.mY -= kHintSlideStep;
    else
        Approach(b.mY, aTarget, kHintSlideStep);
    b.mY = Clamp(b.mY, kHintHiddenY, 0.0f);
    b.mTimer += 0.01f;
    // Removal needs both conditions: the time is up and the box is fully hidden.
    if (b.mTimer >= kHintShowTime && b.mY <= kHintHiddenY)
        mHintTextBox.reset();
}

void CBaseBoard::DrawHintText(Graphics* g)
{
    if (!mHintTextBox || gAppBase == nullptr)
        return;
    CHintTextBox& b = *mHintTextBox;
    float s = gScale;
    // The image cache keeps the background for the rest of the run.
    Image* aBack = gAppBase->GetImage("images/hud/hint_text_back", true);
    Font* aFont = gAppBase->mSimpleFont;
    g->SetFont(aFont);
    if (b.mLineCount == -1 && aFont == nullptr)
        b.mLineCount = 1; // nothing to measure with: one line
    if (b.mLineCount == -1)
    {
        // Measurement draws the text at y -125, which is above the screen, and uses the returned
        // height. Example: with a font 20 high, a result of 30 or more counts as two lines.
        int h = g->DrawWrappedText(b.mText, static_cast<int>(190 * s), static_cast<int>(-125 * s),
                                   static_cast<int>(690 * s), -1, JUSTIFY_CENTER);
        b.mLineCount = 1.5f * aFont->GetHeight() <= h ? 2 : 1;
    }
    g->SetColorizeImages(false);
    g->SetColor(Color(255, 255, 255));
    if (aBack != nullptr)
        g->DrawImageStretched(aBack, static_cast<int>(185 * s), static_cast<int>(b.mY * s),
                              static_cast<int>(aBack->mWidth * s), static_cast<int>(aBack->mHeight * s));
    if (aFont != nullptr)
        g->DrawWrappedText(b.mText, static_cast<int>(190 * s),
                           static_cast<int>((b.mY + 25 + (b.mLineCount == 1 ? 25 : 0)) * s),
                           static_cast<int>(690 * s), -1, JUSTIFY_CENTER);
}

} // namespace Vorn
