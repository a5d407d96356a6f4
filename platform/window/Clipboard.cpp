/*
 * Moves plain text between the program and the system clipboard through SDL, starting the window
 * system first. The wide variants only convert to or from UTF-8 and then call the narrow ones.
 */
#include "platform/window/Clipboard.h"

#include <SDL.h>

#include "platform/os/Utf16.h"
#include "platform/window/Window.h"

namespace Vorn
{

bool SetClipboardText(const std::string& theUtf8)
{
    if (!InitWindowSystem())
        return false;
    // The clipboard holds C strings: the text ends at an embedded zero.
    return SDL_SetClipboardText(theUtf8.c_str()) == 0;
}

bool SetClipboardTextWide(const std::wstring& theUtf16)
{
    return SetClipboardText(Utf16ToUtf8(theUtf16));
}

std::string GetClipboardText()
{
    if (!InitWindowSystem())
        return std::string();
    char* text = SDL_GetClipboardText();
    if (text == nullptr)
        return std::string();
    // The text is copied out before SDL_free releases SDL's buffer, and the copy stops at the
    // first zero byte.
    std::string result(text);
    SDL_free(text);
    return Utf16ToUtf8(Utf8ToUtf16(result));
}

std::wstring GetClipboardTextWide()
{
    return Utf8ToUtf16(GetClipboardText());
}

bool HasClipboardText()
{
    return InitWindowSystem() && SDL_HasClipboardText() == SDL_TRUE;
}

} // namespace Vorn
