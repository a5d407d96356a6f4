#pragma once
// The node of the widget tree: a rectangle relative to its parent, children
// in ascending z-order (first = bottom-most), a dirty byte, flag masks and the
// update / draw / hit-test walks that the manager runs every frame.
//
// Children are not owned: a container deletes them only when asked
// (RemoveAllWidgets). A widget deleted while still in a tree takes itself out
// first (Widget's destructor), so the manager keeps no pointer to it.
#include <list>

#include "framework/core/Rect.h"

namespace Vorn
{

class Widget;
class WidgetManager;
class Graphics;

// The bits of the effective widget flags.
struct WidgetFlag
{
    enum : int
    {
        Update = 0x01,
        MarkDirty = 0x02,
        Draw = 0x04,
        Clip = 0x08,
        AllowMouse = 0x10,
        AllowFocus = 0x20,
    };
};

// Flags added, then flags removed: (w | add) & ~remove.
struct WidgetFlagMasks
{
    int mAddFlags = 0;
    int mRemoveFlags = 0;
};

inline int ApplyFlagMasks(int theFlags, const WidgetFlagMasks& theMasks)
{
    return (theFlags | theMasks.mAddFlags) & ~theMasks.mRemoveFlags;
}

// The flags of a walk: above the base modal widget and below it. pastModal
// is set once the walk has passed the base modal widget (or there is none).
struct WidgetFlagState
{
    int mAboveFlags = 0;
    int mBelowFlags = 0;
    bool mPastModal = true;

    int Effective() const { return mPastModal ? mAboveFlags : mBelowFlags; }
};

class WidgetContainer
{
public:
    WidgetContainer() = default;
    virtual ~WidgetContainer();
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;

    virtual Rect GetRect();
    // The rectangles overlap strictly; empty ones never intersect.
    virtual bool Intersects(WidgetContainer* theOther);

    virtual void AddWidget(Widget* theWidget);
    virtual void RemoveWidget(Widget* theWidget);
    virtual bool HasWidget(Widget* theWidget);
    virtual void DropWidgetRefs(Widget*) {}
    virtual void RemoveAllWidgets(bool doDelete = false, bool recursive = false);
    virtual void SetFocus(Widget*) {}
    // a is met before b in the depth-first walk below this container.
    virtual bool IsBelow(Widget* a, Widget* b);
    virtual void MarkAllDirty();
    virtual void BringToFront(Widget* theWidget);
    virtual void BringToBack(Widget* theWidget);
    virtual void PutBehind(Widget* theWidget, Widget* theRefWidget);
    virtual void PutInFront(Widget* theWidget, Widget* theRefWidget);
    // Position in manager coordinates.
    virtual void GetAbsPos(int& theX, int& theY);
    virtual void MarkChildDirty(Widget* theChild);
    virtual void MarkDirty();
    // Marks the child and everything it covers or is covered by.
    virtual void MarkChildDirtyFull(Widget* theChild);
    virtual void MarkDirtyFull();
    virtual void AddedToManager(WidgetManager* theManager);
    virtual void RemovedFromManager(WidgetManager* theManager);
    virtual void Update();
    virtual void UpdateAll(WidgetFlagState& theState);
    virtual void UpdateF(float) {}
    virtual void UpdateAllF(WidgetFlagState& theState, float theFraction);
    virtual void Draw(Graphics*) {}
    virtual void DrawAll(WidgetFlagState& theState, Graphics* g);
    virtual void SysColorChangedAll();
    virtual void SysColorChanged() {}

    // The hit test below this container; x, y in its coordinates.
    Widget* FindWidgetAtHelper(int theX, int theY, int theFlags, bool& theFound, int& theLocalX, int& theLocalY);

    std::list<Widget*> mWidgets; // children, bottom first
    std::list<Widget*>::iterator mUpdateIterator = mWidgets.end();
    bool mUpdateIteratorModified = false;
    WidgetManager* mWidgetManager = nullptr;
    WidgetContainer* mParent = nullptr;
    int mLastWMUpdateCount = 0;
    int mUpdateCnt = 0; // the manager's frame counter / a widget's update count
    bool mDirty = false;
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mHasAlpha = false;
    bool mClip = true;
    WidgetFlagMasks mWidgetFlagsMod;
    int mPriority = 0;
    int mZOrder = 0;

protected:
    void InsertWidgetHelper(std::list<Widget*>::iterator theStart, Widget* theWidget);
    // Takes the child out of the list, advancing a running update walk.
    void EraseChild(std::list<Widget*>::iterator theWhere);
};

// Detaches a widget and its subtree from its manager: every pointer the
// manager keeps to them is cleared.
void RemoveWidgetFromManager(Widget* theWidget);

} // namespace Vorn
