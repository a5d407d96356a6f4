#pragma once
// The interfaces through which controls report to their owners. An owner
// inherits the ones it needs beside its main base and passes itself to the
// control, which keeps the pointer without owning it. Every call carries the
// id the control was constructed with. All operations have default bodies.
#include <string>

namespace Vorn
{

class ButtonListener
{
public:
    virtual ~ButtonListener() = default;
    // Any mouse button went down on the button (click count 1 or 2).
    virtual void ButtonPressCount(int theId, int) { ButtonPress(theId); }
    virtual void ButtonPress(int) {}
    // Released over the button while the window had focus: the click.
    virtual void ButtonDepress(int) {}
    // Once per update step while held with the mouse over it.
    virtual void ButtonDownTick(int) {}
    virtual void ButtonMouseEnter(int) {}
    virtual void ButtonMouseLeave(int) {}
    virtual void ButtonMouseMove(int, int, int) {}
};

class DialogListener
{
public:
    virtual ~DialogListener() = default;
    virtual void DialogButtonPress(int, int) {}
    virtual void DialogButtonDepress(int, int) {}
};

class SliderListener
{
public:
    virtual ~SliderListener() = default;
    virtual void SliderValueChanged(int, double) {}
};

class CheckboxListener
{
public:
    virtual ~CheckboxListener() = default;
    virtual void CheckboxChecked(int, bool) {}
};

class EditListener
{
public:
    virtual ~EditListener() = default;
    // Enter was pressed.
    virtual void EditWidgetText(int, const std::wstring&) {}
    // Asked before a key-down is processed; false ignores the key.
    virtual bool AllowKey(int, int) { return true; }
    // Asked for each pasted character; false drops it.
    virtual bool AllowChar(int, wchar_t) { return true; }
    // Asked with the text an edit would produce; false undoes the edit.
    virtual bool AllowText(int, const std::wstring&) { return true; }
};

class ListListener
{
public:
    virtual ~ListListener() = default;
    virtual void ListClicked(int, int, int) {}
    // The list was taken out of the widget manager.
    virtual void ListClosed(int) {}
    virtual void ListHiliteChanged(int, int, int) {}
};

class ScrollListener
{
public:
    virtual ~ScrollListener() = default;
    virtual void ScrollPosition(int, double) {}
};

} // namespace Vorn
