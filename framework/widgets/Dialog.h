#pragma once
// The framework dialog: an optional nine-patch frame image, a header line,
// word-wrapped body lines, an optional footer and up to two DialogButtons
// (ids 1000 yes / OK / footer button and 1001 no / cancel) that live beside
// it at the top level of the tree. It can be dragged with the mouse and
// reports its buttons to a DialogListener (the application).
#include <memory>
#include <string>

#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetListeners.h"

namespace Vorn
{

class DialogButton;
class Font;
class Image;

class Dialog : public Widget, public ButtonListener
{
public:
    enum
    {
        BUTTONS_NONE = 0,
        BUTTONS_YES_NO = 1,
        BUTTONS_OK_CANCEL = 2,
        BUTTONS_FOOTER = 3
    };
    enum
    {
        ID_YES = 1000,
        ID_NO = 1001,
        ID_OK = 1000,
        ID_CANCEL = 1001,
        ID_FOOTER = 1000
    };
    enum
    {
        COLOR_HEADER = 0,
        COLOR_LINES,
        COLOR_FOOTER,
        COLOR_BUTTON_TEXT,
        COLOR_BUTTON_TEXT_HILITE,
        COLOR_BKG,
        COLOR_OUTLINE,
        NUM_COLORS
    };
    // The result before a yes / no button was released.
    static constexpr int kNoResult = 2147483647;

    Dialog(Image* theComponentImage, Image* theButtonComponentImage, int theId, bool isModal,
           const std::wstring& theHeader, const std::wstring& theLines, const std::wstring& theFooter,
           int theButtonMode);
    ~Dialog() override;

    virtual void SetButtonFont(Font* theFont);
    virtual void SetHeaderFont(Font* theFont);
    virtual void SetLinesFont(Font* theFont);
    virtual int GetPreferredHeight(int theWidth);
    virtual bool IsModal();
    // Runs the application's loop steps until a yes / no button gives a
    // result or the dialog leaves the tree.
    virtual int WaitForResult(bool autoKill = true);

    void AddedToManager(WidgetManager* theManager) override;
    void RemovedFromManager(WidgetManager* theManager) override;
    void Draw(Graphics* g) override;
    void ZOrderChanged() override;
    void SetColor(int theIndex, const Color& theColor) override;
    void Resize(int theX, int theY, int theWidth, int theHeight) override;
    void MouseButtonDown(int x, int y, int theButton, int theClickCount) override;
    void MouseButtonUp(int x, int y, int theButton, int theClickCount) override;
    void MouseDrag(int x, int y) override;

    void ButtonPress(int theId) override;
    void ButtonDepress(int theId) override;

    DialogListener* mDialogListener;
    Image* mComponentImage;
    DialogButton* mYesButton = nullptr;
    DialogButton* mNoButton = nullptr;
    std::wstring mDialogHeader;
    std::wstring mDialogFooter;
    std::wstring mDialogLines;
    int mButtonMode;
    Font* mHeaderFont = nullptr;
    Font* mLinesFont = nullptr;
    int mTextAlign = 0;
    int mLineSpacingOffset = 0;
    int mButtonHeight;
    Insets mBackgroundInsets;
    Insets mContentInsets{24, 24, 24, 24};
    int mSpaceAfterHeader = 10;
    bool mDragging = false;
    int mDragMouseX = 0;
    int mDragMouseY = 0;
    int mId;
    bool mIsModal;
    int mResult = kNoResult;
    int mButtonHorzSpacing = 8;
    int mButtonSidePadding = 0;

protected:
    void EnsureFonts();

    // While WaitForResult runs: the destructor leaves the result here and
    // says the dialog is gone, so the wait never reads a deleted dialog. The
    // wait and the dialog share the outcome, so neither can outlive it.
    struct WaitOutcome
    {
        bool mDeleted = false;
        int mResult = kNoResult;
    };
    std::shared_ptr<WaitOutcome> mWaitOutcome;
};

} // namespace Vorn
