// The crash report's boxes on SDL's message box, or the headless sink.
#include "platform/os/CrashWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>

#include "platform/os/Utf16.h"
#include "platform/window/MessageBox.h"

namespace Vorn::Platform
{

int ShowCrashChoiceBox(const std::string& theCaption, const std::string& theText,
                       const std::vector<std::string>& theButtons)
{
    // With no buttons there is nothing to press, and -1 lies outside every button index.
    if (theButtons.empty())
        return -1;
    // The last button also answers a closed box, a failed box and any answer that maps to no
    // button.
    const int anEscape = static_cast<int>(theButtons.size()) - 1;
    // Labels are appended to the text, as " [Close Now] [Send Report]", since the standard box
    // shows only its own answers.
    if (IsMessageBoxHeadless() || theButtons.size() > 3)
    {
        static const uint32_t kFlags[] = {VMB_OK, VMB_OKCANCEL, VMB_YESNOCANCEL};
        static const int kAnswers[3][3] = {
            {VID_OK, 0, 0}, {VID_OK, VID_CANCEL, 0}, {VID_YES, VID_NO, VID_CANCEL}};
        // One, two or three buttons pick row 0, 1 or 2; with more than three the three-button row
        // is used, so only the first three can be chosen.
        size_t aKind = std::min<size_t>(theButtons.size(), 3) - 1;
        std::string aLabels;
        for (const std::string& aButton : theButtons)
            aLabels += " [" + aButton + "]";
        int anAnswer = ShowMessageBox(0, Utf8ToUtf16(theText + "\r\n" + aLabels), Utf8ToUtf16(theCaption),
                                      kFlags[aKind] | VMB_ICONERROR);
        // The answer becomes the index of its place: with two buttons, VID_CANCEL gives 1.
        for (size_t i = 0; i <= aKind; i++)
            if (kAnswers[aKind][i] == anAnswer)
                return static_cast<int>(i);
        return anEscape;
    }

    std::vector<SDL_MessageBoxButtonData> aData;
    for (size_t i = 0; i < theButtons.size(); i++)
    {
        SDL_MessageBoxButtonData aButton{};
        aButton.buttonid = static_cast<int>(i);
        aButton.text = theButtons[i].c_str();
        if (i == 0)
            aButton.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (static_cast<int>(i) == anEscape)
            aButton.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        aData.push_back(aButton);
    }
    std::string aText = theText;
    // Carriage returns are dropped, leaving bare '\n' line ends for SDL's box.
    std::erase(aText, '\r');
    SDL_MessageBoxData aBox{};
    aBox.flags = SDL_MESSAGEBOX_ERROR;
#if SDL_VERSION_ATLEAST(2, 0, 12)
    aBox.flags |= SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
#endif
    aBox.title = theCaption.c_str();
    aBox.message = aText.c_str();
    aBox.numbuttons = static_cast<int>(aData.size());
    aBox.buttons = aData.data();
    int aPressed = -1;
    // When SDL cannot show the box, the text still reaches stderr and the escape answer is
    // returned.
    if (SDL_ShowMessageBox(&aBox, &aPressed) != 0)
    {
        std::fprintf(stderr, "[crash window] could not be shown: %s\n%s\n", SDL_GetError(), theText.c_str());
        return anEscape;
    }
    // SDL leaves -1 when the box is closed without a button; that and any id outside the buttons
    // become the escape answer.
    return aPressed >= 0 && aPressed < static_cast<int>(theButtons.size()) ? aPressed : anEscape;
}

} // namespace Vorn::Platform
