#pragma once
// The two controls of the player dialogs: the name field, which takes only
// the characters the game's texts allow in a name, and the list's scrollbar,
// which is nothing but a picture thumb running along its whole height.
#include <string>

#include "framework/widgets/EditWidget.h"
#include "framework/widgets/ScrollbarWidget.h"

namespace Vorn
{

class Image;

class CEditWidget : public EditWidget
{
public:
    CEditWidget(int theId, EditListener* theListener) : EditWidget(theId, theListener) {}
    ~CEditWidget() override = default;

    // The characters of game text -2; without that text only "A" to "Z",
    // "a" to "z" and "_".
    bool IsWordChar(wchar_t theChar) override;

    // Forgets the shared set of allowed characters, so that the next test
    // builds it again from the texts (the texts were reloaded).
    static void ResetAllowedCharacters();
};

class CScrollbarWidget : public ScrollbarWidget
{
public:
    CScrollbarWidget(int theId, ScrollListener* theListener, Image* theThumb)
        : ScrollbarWidget(theId, theListener), mThumb(theThumb)
    {
    }
    ~CScrollbarWidget() override = default;

    // Only the thumb, at its picture's size times gScale.
    void Draw(Graphics* g) override;
    int GetThumbSize() override;

    Image* mThumb; // not owned
};

} // namespace Vorn
