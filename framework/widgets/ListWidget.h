#pragma once
// A vertical list of text lines in one font: a colour per line, a hilited
// line that follows the mouse and a selected line the owner sets. It follows
// an attached scrollbar (as its ScrollListener) and the mouse wheel, and
// reports clicks and hilite changes to a ListListener.
#include <string>
#include <vector>

#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetListeners.h"

namespace Vorn
{

class Font;
class Image;
class ScrollbarWidget;

class ListWidget : public Widget, public ScrollListener
{
public:
    enum
    {
        COLOR_BKG = 0,
        COLOR_OUTLINE,
        COLOR_TEXT,
        COLOR_HILITE,
        COLOR_SELECT,
        COLOR_SELECT_TEXT,
        NUM_COLORS
    };
    enum
    {
        JUSTIFY_LEFT = 0,
        JUSTIFY_CENTER = 1,
        JUSTIFY_RIGHT = 2
    };

    ListWidget(int theId, Font* theFont, ListListener* theListListener);
    ~ListWidget() override;

    virtual std::wstring GetSortKey(int theIndex);
    virtual void Sort(bool ascending);
    virtual std::wstring GetStringAt(int theIndex);
    virtual int AddLine(const std::wstring& theLine, bool alphabetical);
    virtual void SetLine(int theIndex, const std::wstring& theString);
    virtual int GetLineCount();
    virtual int GetLineIndex(const std::wstring& theString);
    virtual void SetColorOfText(const std::wstring& theString, const Color& theColor);
    virtual void SetLineColor(int theIndex, const Color& theColor);
    virtual void RemoveLine(int theIndex);
    virtual void RemoveAll();
    virtual int GetOptimalWidth();
    virtual int GetOptimalHeight();
    virtual void SetSelect(int theSelectIdx);

    void RemovedFromManager(WidgetManager* theManager) override;
    void Draw(Graphics* g) override;
    void ZOrderChanged() override;
    void Resize(int theX, int theY, int theWidth, int theHeight) override;
    void MouseLeave() override;
    void MouseMove(int x, int y) override;
    void MouseButtonDown(int x, int y, int theButton, int theClickCount) override;
    void MouseWheel(int theNotches) override;
    void ScrollPosition(int theId, double thePosition) override;

    int mId;
    Font* mFont;
    ScrollbarWidget* mScrollbar = nullptr;
    int mJustify = JUSTIFY_LEFT;
    std::vector<std::wstring> mLines;
    std::vector<Color> mLineColors;
    double mPosition = 0;
    double mPageSize = 0;
    int mHiliteIdx = -1;
    int mSelectIdx = -1;
    ListListener* mListListener;
    bool mDrawOutline = true;
    int mMaxNumericPlaces = 0;
    int mItemHeight;
    bool mHiliteBkg = false;
    float mSelectionImageScale = 1.0f;
    Image* mSelectionImage = nullptr;

private:
    // The height of one line: the set line height, else the font's.
    int LineHeight();
    void SetHilite(int theIndex);
};

} // namespace Vorn
