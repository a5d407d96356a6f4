// The widget tree's node: child order, dirty marking, and the update, draw
// and hit-test walks.
#include "framework/widgets/WidgetContainer.h"

#include <iterator>

#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"

namespace Vorn
{

// Children are not deleted here; only their parent pointers are cleared.
WidgetContainer::~WidgetContainer()
{
    // Children outlive their parent here; they must not point back at it.
    for (Widget* aChild : mWidgets)
        aChild->mParent = nullptr;
}

Rect WidgetContainer::GetRect() { return Rect(mX, mY, mWidth, mHeight); }

bool WidgetContainer::Intersects(WidgetContainer* theOther)
{
    // Empty rects never intersect. The far edges are excluded, so rects that only touch do not
    // overlap.
    if (mWidth <= 0 || mHeight <= 0 || theOther->mWidth <= 0 || theOther->mHeight <= 0)
        return false;
    return mX < theOther->mX + theOther->mWidth && theOther->mX < mX + mWidth &&
           mY < theOther->mY + theOther->mHeight && theOther->mY < mY + mHeight;
}

// Keeps the list sorted by mZOrder, trying to insert at theStart. The walk moves forward past
// lower z and then back before higher z. For z values [0, 0, 5] and a new z-0 widget inserted from
// the end, it lands before the 5, in front of the other zeros.
void WidgetContainer::InsertWidgetHelper(std::list<Widget*>::iterator theStart, Widget* theWidget)
{
    auto it = theStart;
    while (it != mWidgets.end() && (*it)->mZOrder < theWidget->mZOrder)
        ++it;
    if (it != mWidgets.end() && ((*it)->mZOrder == theWidget->mZOrder || it == mWidgets.begin()))
    {
        mWidgets.insert(it, theWidget);
        return;
    }
    while (it != mWidgets.begin() && (*std::prev(it))->mZOrder > theWidget->mZOrder)
        --it;
    mWidgets.insert(it, theWidget);
}

void WidgetContainer::EraseChild(std::list<Widget*>::iterator theWhere)
{
    // When the child UpdateAll is visiting is erased, its iterator moves to the next child first,
    // and the flag stops the walk from stepping a second time.
    if (theWhere == mUpdateIterator)
    {
        ++mUpdateIterator;
        mUpdateIteratorModified = true;
    }
    mWidgets.erase(theWhere);
}

void WidgetContainer::AddWidget(Widget* theWidget)
{
    // Null and children already in the list are ignored.
    if (theWidget == nullptr || HasWidget(theWidget))
        return;
    // A widget lives in one list only: its old parent lets it go first, or
    // that list would keep it after it is deleted.
    if (theWidget->mParent != nullptr)
        theWidget->mParent->RemoveWidget(theWidget);
    InsertWidgetHelper(mWidgets.end(), theWidget);
    theWidget->mWidgetManager = mWidgetManager;
    theWidget->mParent = this;
    if (mWidgetManager != nullptr)
    {
        // Only when this container has a manager: the new subtree learns the manager, its area is
        // repainted and the pointer is rechecked.
        theWidget->AddedToManager(mWidgetManager);
        theWidget->MarkDirtyFull();
        mWidgetManager->RecheckMouse();
    }
    MarkDirty();
}

void RemoveWidgetFromManager(Widget* theWidget)
{
    WidgetManager* aManager = theWidget->mWidgetManager;
    if (aManager == nullptr)
        return;
    // Children are detached first, depth first.
    for (Widget* aChild : theWidget->mWidgets)
        RemoveWidgetFromManager(aChild);
    aManager->DropWidgetRefs(theWidget);
    // Modal layers must not keep saved pointers to the widget being removed.
    for (ModalLayer& aLayer : aManager->mModalLayers)
    {
        if (aLayer.mPrevBaseModalWidget == theWidget)
            aLayer.mPrevBaseModalWidget = nullptr;
        if (aLayer.mPrevFocusWidget == theWidget)
            aLayer.mPrevFocusWidget = nullptr;
    }
    theWidget->RemovedFromManager(aManager);
    // Called on the widget itself, this repaints through its parent the area it covered.
    theWidget->MarkChildDirtyFull(theWidget);
    // The manager pointer is cleared last, so the callbacks above still see it.
    theWidget->mWidgetManager = nullptr;
}

void WidgetContainer::RemoveWidget(Widget* theWidget)
{
    // A widget that is not a child here is ignored.
    for (auto it = mWidgets.begin(); it != mWidgets.end(); ++it)
    {
        if (*it == theWidget)
        {
            RemoveWidgetFromManager(theWidget);
            theWidget->mParent = nullptr;
            // The manager's callbacks may have reordered the list: find it again.
            for (auto anAt = mWidgets.begin(); anAt != mWidgets.end(); ++anAt)
            {
                if (*anAt == theWidget)
                {
                    EraseChild(anAt);
                    break;
                }
            }
            return;
        }
    }
}

bool WidgetContainer::HasWidget(Widget* theWidget)
{
    for (Widget* aChild : mWidgets)
        if (aChild == theWidget)
            return true;
    return false;
}

void WidgetContainer::RemoveAllWidgets(bool doDelete, bool recursive)
{
    while (!mWidgets.empty())
    {
        // Takes the front child each time because RemoveWidget erases it. With recursive set,
        // grandchildren are removed (and deleted with doDelete) before their parent.
        Widget* aChild = mWidgets.front();
        RemoveWidget(aChild);
        if (recursive)
            aChild->RemoveAllWidgets(doDelete, recursive);
        if (doDelete)
            delete aChild;
    }
}

// A depth-first walk in list order, back to front, where each child comes before its own children.
// It returns true when a is met before b; with b null, true whenever a is anywhere in the tree.
// theFound stops the walk at the first match.
static bool IsBelowHelper(WidgetContainer* theContainer, Widget* a, Widget* b, bool& theFound)
{
    for (Widget* aChild : theContainer->mWidgets)
    {
        if (aChild == a)
        {
            theFound = true;
            return true;
        }
        if (aChild == b)
        {
            theFound = true;
            return false;
        }
        bool aResult = IsBelowHelper(aChild, a, b, theFound);
        if (theFound)
            return aResult;
    }
    return false;
}

bool WidgetContainer::IsBelow(Widget* a, Widget* b)
{
    bool aFound = false;
    return IsBelowHelper(this, a, b, aFound);
}

void WidgetContainer::MarkAllDirty()
{
    MarkDirty();
    for (Widget* aChild : mWidgets)
    {
        aChild->mDirty = true;
        aChild->MarkAllDirty();
    }
}

void WidgetContainer::MoveChild(Widget* theWidget, InsertFrom theFrom, Widget* theRefWidget)
{
    auto it = mWidgets.begin();
    while (it != mWidgets.end() && *it != theWidget)
        ++it;
    // A widget that is not a child is ignored.
    if (it == mWidgets.end())
        return;
    EraseChild(it);
    auto aStart = mWidgets.end();
    const InsertFrom aFrom = theFrom;
    // End inserts from the end, Start from the beginning, Behind at the reference widget and
    // InFront just after it. A reference widget not found falls back to the end. The z-order sort
    // still applies, so a move cannot cross widgets of a different mZOrder.
    if (aFrom == InsertFrom::Start)
        aStart = mWidgets.begin();
    else if (aFrom == InsertFrom::Behind || aFrom == InsertFrom::InFront)
    {
        aStart = mWidgets.begin();
        while (aStart != mWidgets.end() && *aStart != theRefWidget)
            ++aStart;
        if (aFrom == InsertFrom::InFront && aStart != mWidgets.end())
            ++aStart;
    }
    InsertWidgetHelper(aStart, theWidget);
    theWidget->ZOrderChanged();
}

void WidgetContainer::BringToFront(Widget* theWidget) { MoveChild(theWidget, InsertFrom::End, nullptr); }

void WidgetContainer::BringToBack(Widget* theWidget) { MoveChild(theWidget, InsertFrom::Start, nullptr); }

void WidgetContainer::PutBehind(Widget* theWidget, Widget* theRefWidget)
{
    MoveChild(theWidget, InsertFrom::Behind, theRefWidget);
}

void WidgetContainer::PutInFront(Widget* theWidget, Widget* theRefWidget)
{
    MoveChild(theWidget, InsertFrom::InFront, theRefWidget);
}

void WidgetContainer::GetAbsPos(int& theX, int& theY)
{
    // Sums offsets up the parent chain; the root's own position is included.
    if (mParent == nullptr)
    {
        theX = mX;
        theY = mY;
        return;
    }
    mParent->GetAbsPos(theX, theY);
    theX += mX;
    theY += mY;
}

void WidgetContainer::MarkDirty()
{
    // A root has no parent to notify and only sets its own flag.
    if (mParent != nullptr)
        mParent->MarkChildDirty(static_cast<Widget*>(this));
    else
        mDirty = true;
}

void WidgetContainer::MarkDirtyFull()
{
    if (mParent != nullptr)
        mParent->MarkChildDirtyFull(static_cast<Widget*>(this));
    else
        mDirty = true;
}

void WidgetContainer::MarkChildDirty(Widget* theChild)
{
    // An already dirty child returns at once, which ends the recursion between overlapping
    // siblings.
    if (theChild->mDirty)
        return;
    MarkDirty();
    theChild->mDirty = true;
    // Siblings are dirtied only by a container with no parent.
    if (mParent != nullptr)
        return;
    // A child with alpha needs what lies beneath it redrawn, so it is marked fully.
    if (theChild->mHasAlpha)
    {
        MarkChildDirtyFull(theChild);
        return;
    }
    // Siblings after the child in the list (drawn over it) that are visible and overlap it are
    // marked too.
    bool aPassed = false;
    for (Widget* aChild : mWidgets)
    {
        if (aPassed && aChild->mVisible && aChild->Intersects(theChild))
            MarkChildDirty(aChild);
        if (aChild == theChild)
            aPassed = true;
    }
}

void WidgetContainer::MarkChildDirtyFull(Widget* theChild)
{
    MarkDirtyFull();
    theChild->mDirty = true;
    // As in MarkChildDirty, siblings are touched only in a container with no parent.
    if (mParent != nullptr)
        return;
    auto aFound = mWidgets.begin();
    while (aFound != mWidgets.end() && *aFound != theChild)
        ++aFound;
    if (aFound == mWidgets.end())
        return;

    // The widgets below, down to an opaque one that covers the child.
    for (auto it = aFound; it != mWidgets.begin();)
    {
        --it;
        Widget* aBelow = *it;
        if (!aBelow->mVisible)
            continue;
        // The first opaque sibling below that covers the child's whole visible area is marked, and
        // the walk stops, since nothing under it shows. For this test the child's rect is first
        // clipped to the container.
        if (!aBelow->mHasAlpha && !aBelow->mHasTransparencies)
        {
            Rect aRect = theChild->GetRect().Intersection(Rect(0, 0, mWidth, mHeight));
            if (aBelow->Contains(aRect.mX, aRect.mY) &&
                aBelow->Contains(aRect.mX + aRect.mWidth - 1, aRect.mY + aRect.mHeight - 1))
            {
                aBelow->MarkDirty();
                break;
            }
        }
        // Other overlapping siblings below are marked as the walk goes.
        if (aBelow->Intersects(theChild))
            MarkChildDirty(aBelow);
    }
    // And those above it.
    for (auto it = aFound; it != mWidgets.end(); ++it)
    {
        Widget* anAbove = *it;
        if (anAbove->mVisible && anAbove->Intersects(theChild))
            MarkChildDirty(anAbove);
    }
}

void WidgetContainer::AddedToManager(WidgetManager* theManager)
{
    for (Widget* aChild : mWidgets)
    {
        // Passes the manager down the whole subtree.
        aChild->mWidgetManager = theManager;
        aChild->AddedToManager(theManager);
        MarkDirty();
    }
}

void WidgetContainer::RemovedFromManager(WidgetManager* theManager)
{
    for (Widget* aChild : mWidgets)
    {
        // RemoveWidgetFromManager detaches the children first: a child
        // already detached is not told a second time.
        if (aChild->mWidgetManager != theManager)
            continue;
        theManager->DropWidgetRefs(aChild);
        aChild->RemovedFromManager(theManager);
        aChild->mWidgetManager = nullptr;
    }
}

void WidgetContainer::Update() { mUpdateCnt++; }

void WidgetContainer::UpdateAll(WidgetFlagState& theState)
{
    const int anAbove = theState.mAboveFlags;
    const int aBelow = theState.mBelowFlags;
    // This subtree's flag masks apply during the walk. Every exit restores the saved flags so the
    // siblings that follow see the parent's flags.
    theState.mAboveFlags = ApplyFlagMasks(anAbove, mWidgetFlagsMod);
    theState.mBelowFlags = ApplyFlagMasks(aBelow, mWidgetFlagsMod);
    const int aFlags = theState.Effective();
    if (aFlags & WidgetFlag::MarkDirty)
        MarkDirty();
    WidgetManager* aManager = mWidgetManager;
    // A detached subtree is not updated or walked.
    if (aManager == nullptr)
    {
        theState.mAboveFlags = anAbove;
        theState.mBelowFlags = aBelow;
        return;
    }
    // The count guard makes Update run at most once per manager update count, even if UpdateAll
    // reaches this container twice.
    if ((aFlags & WidgetFlag::Update) && mLastWMUpdateCount != aManager->mUpdateCnt)
    {
        mLastWMUpdateCount = aManager->mUpdateCnt;
        Update();
    }
    mUpdateIterator = mWidgets.begin();
    // The iterator is a member so EraseChild can move it when a child's update removes a child.
    while (mUpdateIterator != mWidgets.end())
    {
        mUpdateIteratorModified = false;
        Widget* aChild = *mUpdateIterator;
        // mPastModal is not restored, so it stays true for every widget after the base modal
        // widget.
        if (aChild == aManager->mBaseModalWidget)
            theState.mPastModal = true;
        aChild->UpdateAll(theState);
        if (!mUpdateIteratorModified)
            ++mUpdateIterator;
    }
    mUpdateIteratorModified = true;
    theState.mAboveFlags = anAbove;
    theState.mBelowFlags = aBelow;
}

void WidgetContainer::UpdateAllF(WidgetFlagState& theState, float theFraction)
{
    const int anAbove = theState.mAboveFlags;
    const int aBelow = theState.mBelowFlags;
    theState.mAboveFlags = ApplyFlagMasks(anAbove, mWidgetFlagsMod);
    theState.mBelowFlags = ApplyFlagMasks(aBelow, mWidgetFlagsMod);
    // Unlike UpdateAll, this has no once-per-count guard and walks children even without a
    // manager.
    if (theState.Effective() & WidgetFlag::Update)
        UpdateF(theFraction);
    WidgetManager* aManager = mWidgetManager;
    mUpdateIterator = mWidgets.begin();
    while (mUpdateIterator != mWidgets.end())
    {
        mUpdateIteratorModified = false;
        Widget* aChild = *mUpdateIterator;
        if (aManager != nullptr && aChild == aManager->mBaseModalWidget)
            theState.mPastModal = true;
        aChild->UpdateAllF(theState, theFraction);
        if (!mUpdateIteratorModified)
            ++mUpdateIterator;
    }
    mUpdateIteratorModified = true;
    theState.mAboveFlags = anAbove;
    theState.mBelowFlags = aBelow;
}

void WidgetContainer::DrawAll(WidgetFlagState& theState, Graphics* g)
{
    WidgetManager* aManager = mWidgetManager;
    // Overlays queued below this container's priority are flushed first, so this container draws
    // after them.
    if (aManager != nullptr && aManager->mMinDeferredOverlayPriority < mPriority)
        aManager->FlushDeferredOverlays(mPriority);
    const int anAbove = theState.mAboveFlags;
    const int aBelow = theState.mBelowFlags;
    theState.mAboveFlags = ApplyFlagMasks(anAbove, mWidgetFlagsMod);
    theState.mBelowFlags = ApplyFlagMasks(aBelow, mWidgetFlagsMod);
    const int aFlags = theState.Effective();
    // Clips to its own bounds only when both mClip and the Clip flag are set.
    if (mClip && (aFlags & WidgetFlag::Clip))
        g->IntersectClipRect(0, 0, mWidth, mHeight);
    if (!mWidgets.empty())
    {
        if (aFlags & WidgetFlag::Draw)
        {
            // The state is saved around Draw only when children follow, so Draw's changes do not
            // reach their Graphics copies.
            g->PushState();
            Draw(g);
            g->PopState();
        }
        for (Widget* aChild : mWidgets)
        {
            // Hidden children are skipped and keep their dirty flag.
            if (!aChild->mVisible)
                continue;
            if (aManager != nullptr && aChild == aManager->mBaseModalWidget)
                theState.mPastModal = true;
            // Each child draws through its own copy, translated to its origin, and its dirty flag
            // is cleared once it has drawn.
            Graphics aCopy(*g);
            aCopy.Translate(aChild->mX, aChild->mY);
            aChild->DrawAll(theState, &aCopy);
            aChild->mDirty = false;
        }
    }
    else if (aFlags & WidgetFlag::Draw)
        Draw(g);
    theState.mAboveFlags = anAbove;
    theState.mBelowFlags = aBelow;
}

void WidgetContainer::SysColorChangedAll()
{
    SysColorChanged();
    for (Widget* aChild : mWidgets)
        aChild->SysColorChangedAll();
}

Widget* WidgetContainer::FindWidgetAtHelper(int theX, int theY, int theFlags, bool& theFound, int& theLocalX,
                                            int& theLocalY)
{
    // Children are tried front to back, and a child's own children before the child, so the
    // frontmost, deepest visible widget wins. The local coordinates returned are relative to that
    // widget.
    const int aFlags = ApplyFlagMasks(theFlags, mWidgetFlagsMod);
    bool aBelowModal = false;
    for (auto it = mWidgets.rbegin(); it != mWidgets.rend(); ++it)
    {
        Widget* aChild = *it;
        int aChildFlags = ApplyFlagMasks(aFlags, aChild->mWidgetFlagsMod);
        // Children behind the base modal widget also get the manager's below-modal masks.
        if (aBelowModal && mWidgetManager != nullptr)
            aChildFlags = ApplyFlagMasks(aChildFlags, mWidgetManager->mBelowModalFlagsMod);
        // A child without AllowMouse is skipped together with its whole subtree.
        if ((aChildFlags & WidgetFlag::AllowMouse) && aChild->mVisible)
        {
            Widget* aHit = aChild->FindWidgetAtHelper(theX - aChild->mX, theY - aChild->mY, aChildFlags, theFound,
                                                      theLocalX, theLocalY);
            if (aHit != nullptr || theFound)
                return aHit;
            // theX and theY are in this container's coordinates, which are the child's parent
            // coordinates, matching GetInsetRect.
            if (aChild->mMouseVisible && aChild->GetInsetRect().Contains(theX, theY) &&
                aChild->IsPointVisible(theX - aChild->mX, theY - aChild->mY))
            {
                theFound = true;
                theLocalX = theX - aChild->mX;
                theLocalY = theY - aChild->mY;
                return aChild;
            }
        }
        if (mWidgetManager != nullptr && aChild == mWidgetManager->mBaseModalWidget)
            aBelowModal = true;
    }
    theFound = false;
    return nullptr;
}

} // namespace Vorn
