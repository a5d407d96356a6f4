#include "framework/widgets/WidgetContainer.h"

#include "framework/widgets/Widget.h"

namespace Vorn
{

void WidgetContainer::MarkDirty()
{
    mDirty = true;
    if (mParent != nullptr)
        mParent->MarkDirty();
}

void WidgetContainer::MarkAllDirty()
{
    mDirty = true;
    for (Widget* aWidget : mWidgets)
        aWidget->MarkAllDirty();
}

void WidgetContainer::SysColorChangedAll()
{
    SysColorChanged();
    for (Widget* aWidget : mWidgets)
        aWidget->SysColorChangedAll();
}

} // namespace Vorn
