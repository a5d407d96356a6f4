#pragma once
// The base of the widget tree: a rectangle with children in z-order and a
// dirty byte. This is the part of the container the application and the
// widget manager need; the controls extend it.
#include <list>

#include "framework/core/Rect.h"

namespace Vorn
{

class Widget;
class WidgetManager;

class WidgetContainer
{
public:
    WidgetContainer() = default;
    virtual ~WidgetContainer() = default;
    WidgetContainer(const WidgetContainer&) = delete;
    WidgetContainer& operator=(const WidgetContainer&) = delete;

    // Marks this container for redrawing (and its parent chain, so the
    // top-level widget that holds it is redrawn).
    virtual void MarkDirty();
    // Marks this container and its whole subtree.
    virtual void MarkAllDirty();
    // Tells this container and its whole subtree that the system colours changed.
    virtual void SysColorChangedAll();
    virtual void SysColorChanged() {}

    Rect GetRect() const { return Rect(mX, mY, mWidth, mHeight); }

    std::list<Widget*> mWidgets; // children, bottom first
    WidgetManager* mWidgetManager = nullptr;
    WidgetContainer* mParent = nullptr;
    int mX = 0;
    int mY = 0;
    int mWidth = 0;
    int mHeight = 0;
    bool mDirty = false;
    int mUpdateCnt = 0;    // frame counter (the manager's) / last update frame (a widget's)
};

} // namespace Vorn
