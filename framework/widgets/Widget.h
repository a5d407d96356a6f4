#pragma once
// A widget: a tree node with visibility, enabled, focus and mouse state, a
// colour table, insets, Tab links, the default reactions to keys and mouse
// buttons (click codes turned into button and click count) and the text
// helpers controls draw with.
#include <string>
#include <vector>

#include "framework/core/Color.h"
#include "framework/widgets/WidgetContainer.h"

namespace Vorn
{

class Image;

struct Insets
{
    int mLeft = 0;
    int mTop = 0;
    int mRight = 0;
    int mBottom = 0;
};

struct WidgetPoint
{
    int mX = 0;
    int mY = 0;
};

class Widget : public WidgetContainer
{
public:
    Widget();
    // Takes itself out of its parent (and so out of every pointer the
    // manager keeps) when still attached. Children are not deleted.
    ~Widget() override;

    virtual void ZOrderChanged() {}
    virtual void SetVisible(bool isVisible);
    // Tables of {r, g, b, a} and {r, g, b} int entries.
    virtual void SetColorsRgba(const int theColors[][4], int theNumColors);
    virtual void SetColorsRgb(const int theColors[][3], int theNumColors);
    virtual void SetColor(int theIndex, const Color& theColor);
    virtual const Color& GetColorOr(int theIndex, const Color& theFallback);
    virtual const Color& GetColor(int theIndex);
    virtual void SetDisabled(bool isDisabled);
    virtual void ShowFinger(bool on);
    virtual void ResizeRect(const Rect& theRect);
    virtual void Resize(int theX, int theY, int theWidth, int theHeight);
    virtual void Move(int theNewX, int theNewY);
    virtual bool WantsFocus();
    virtual void DrawOverlayAt(Graphics* g, int thePriority);
    virtual void DrawOverlay(Graphics* g);
    virtual void GotFocus();
    virtual void LostFocus();
    virtual void KeyChar(wchar_t theChar);
    virtual void KeyDown(int theKey);
    virtual void KeyUp(int theKey);
    virtual void MouseEnter();
    virtual void MouseLeave();
    virtual void MouseMove(int x, int y);
    virtual void MouseButtonDown(int x, int y, int theButton, int theClickCount);
    // The manager's click code: 1 left, 2 left double, -1 right, -2 right
    // double, 3 middle.
    virtual void MouseDown(int x, int y, int theClickCode);
    virtual void MouseButtonUp(int x, int y, int theButton, int theClickCount);
    virtual void MouseUp(int x, int y, int theClickCode);
    virtual void MouseUpAt(int x, int y);
    virtual void MouseDrag(int x, int y);
    virtual void MouseWheel(int theNotches);
    virtual bool IsPointVisible(int x, int y);

    virtual Rect WriteCenteredLineShadowed(Graphics* g, int theY, const std::wstring& theLine, Color theColor,
                                           Color theShadowColor, WidgetPoint theShadowOffset);
    virtual Rect WriteCenteredLine(Graphics* g, int theY, const std::wstring& theLine);
    virtual int WriteString(Graphics* g, const std::wstring& theString, int theX, int theY, int theWidth = -1,
                            int theJustification = -1, bool drawString = true, int theOffset = 0,
                            int theLength = -1);
    virtual int WriteWordWrapped(Graphics* g, const Rect& theRect, const std::wstring& theLine, int theLineSpacing,
                                 int theJustification);
    virtual int GetWordWrappedHeight(Graphics* g, int theWidth, const std::wstring& theLine, int theLineSpacing);
    virtual int GetNumDigits(int theNumber);
    virtual void WriteNumberFromStrip(Graphics* g, int theNumber, int theX, int theY, Image* theNumberStrip,
                                      int aSpacing);
    // In parent coordinates; right and bottom edges excluded.
    virtual bool Contains(int theX, int theY);
    virtual Rect GetInsetRect();

    // Queues this widget's overlay in its manager at the priority.
    void DeferOverlay(int thePriority = 0);
    // Asks the application for a cursor number (nothing when detached).
    void SetAppCursor(int theCursorNum);

    bool mVisible = true;
    bool mMouseVisible = true;
    bool mDisabled = false;
    bool mHasFocus = false;
    bool mIsDown = false;
    bool mIsOver = false;
    bool mHasTransparencies = false;
    std::vector<Color> mColors;
    Insets mMouseInsets;
    bool mDoFinger = false;
    bool mWantsFocus = false;
    Widget* mTabPrev = nullptr;
    Widget* mTabNext = nullptr;
};

} // namespace Vorn
