/*
 * Translates between SDL keys and the virtual keys of VirtualKeys.h in both directions, and says
 * which scancodes carry the extended bit of a key record. VirtualKeyFromSdl tries four sources in
 * a fixed order: letters and digits by keycode, keypad keys while Num Lock is off, the keycode
 * table, and then the key's US position by scancode. SdlKeyForVirtualKey runs the other way,
 * through the same table, and takes the first row that matches. The tables are constexpr and
 * nothing is kept between calls, so every function depends only on its arguments.
 */
#include "platform/window/VirtualKeys.h"

#include <SDL.h>

namespace Vorn
{

namespace
{

// One row of the keycode table. The forward lookup reads only mKeycode; mScancode is read only by
// SdlKeyForVirtualKey. Row order matters because the reverse lookup stops at the first row whose
// virtual key matches.
struct KeyEntry
{
    SDL_Keycode mKeycode;
    SDL_Scancode mScancode;   // the key's position on a US keyboard
    int mVirtualKey;
};

// Keys by their SDL keycode. Letters and digits are added by code below.
constexpr KeyEntry kKeys[] = {
    {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, VKEY_BACK},
    {SDLK_TAB, SDL_SCANCODE_TAB, VKEY_TAB},
    {SDLK_CLEAR, SDL_SCANCODE_CLEAR, VKEY_CLEAR},
    {SDLK_RETURN, SDL_SCANCODE_RETURN, VKEY_RETURN},
    {SDLK_RETURN2, SDL_SCANCODE_RETURN2, VKEY_RETURN},
    {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, VKEY_RETURN},
    {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, VKEY_SHIFT},
    {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, VKEY_SHIFT},
    {SDLK_LCTRL, SDL_SCANCODE_LCTRL, VKEY_CONTROL},
    {SDLK_RCTRL, SDL_SCANCODE_RCTRL, VKEY_CONTROL},
    {SDLK_LALT, SDL_SCANCODE_LALT, VKEY_MENU},
    {SDLK_RALT, SDL_SCANCODE_RALT, VKEY_MENU},
    {SDLK_PAUSE, SDL_SCANCODE_PAUSE, VKEY_PAUSE},
    {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, VKEY_CAPITAL},
    {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, VKEY_ESCAPE},
    {SDLK_SPACE, SDL_SCANCODE_SPACE, VKEY_SPACE},
    {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, VKEY_PRIOR},
    {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, VKEY_NEXT},
    {SDLK_END, SDL_SCANCODE_END, VKEY_END},
    {SDLK_HOME, SDL_SCANCODE_HOME, VKEY_HOME},
    {SDLK_LEFT, SDL_SCANCODE_LEFT, VKEY_LEFT},
    {SDLK_UP, SDL_SCANCODE_UP, VKEY_UP},
    {SDLK_RIGHT, SDL_SCANCODE_RIGHT, VKEY_RIGHT},
    {SDLK_DOWN, SDL_SCANCODE_DOWN, VKEY_DOWN},
    {SDLK_SELECT, SDL_SCANCODE_SELECT, VKEY_SELECT},
    {SDLK_EXECUTE, SDL_SCANCODE_EXECUTE, VKEY_EXECUTE},
    {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, VKEY_SNAPSHOT},
    {SDLK_INSERT, SDL_SCANCODE_INSERT, VKEY_INSERT},
    {SDLK_DELETE, SDL_SCANCODE_DELETE, VKEY_DELETE},
    {SDLK_HELP, SDL_SCANCODE_HELP, VKEY_HELP},
    {SDLK_LGUI, SDL_SCANCODE_LGUI, VKEY_LWIN},
    {SDLK_RGUI, SDL_SCANCODE_RGUI, VKEY_RWIN},
    {SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, VKEY_APPS},
    {SDLK_MENU, SDL_SCANCODE_MENU, VKEY_APPS},
    {SDLK_SLEEP, SDL_SCANCODE_SLEEP, VKEY_SLEEP},
    {SDLK_KP_0, SDL_SCANCODE_KP_0, VKEY_NUMPAD0 + 0},
    {SDLK_KP_1, SDL_SCANCODE_KP_1, VKEY_NUMPAD0 + 1},
    {SDLK_KP_2, SDL_SCANCODE_KP_2, VKEY_NUMPAD0 + 2},
    {SDLK_KP_3, SDL_SCANCODE_KP_3, VKEY_NUMPAD0 + 3},
    {SDLK_KP_4, SDL_SCANCODE_KP_4, VKEY_NUMPAD0 + 4},
    {SDLK_KP_5, SDL_SCANCODE_KP_5, VKEY_NUMPAD0 + 5},
    {SDLK_KP_6, SDL_SCANCODE_KP_6, VKEY_NUMPAD0 + 6},
    {SDLK_KP_7, SDL_SCANCODE_KP_7, VKEY_NUMPAD0 + 7},
    {SDLK_KP_8, SDL_SCANCODE_KP_8, VKEY_NUMPAD0 + 8},
    {SDLK_KP_9, SDL_SCANCODE_KP_9, VKEY_NUMPAD0 + 9},
    {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, VKEY_MULTIPLY},
    {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, VKEY_ADD},
    {SDLK_KP_COMMA, SDL_SCANCODE_KP_COMMA, VKEY_SEPARATOR},
    {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, VKEY_SUBTRACT},
    {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, VKEY_DECIMAL},
    {SDLK_KP_DECIMAL, SDL_SCANCODE_KP_DECIMAL, VKEY_DECIMAL},
    {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, VKEY_DIVIDE},
    {SDLK_F1, SDL_SCANCODE_F1, VKEY_F1 + 0},
    {SDLK_F2, SDL_SCANCODE_F2, VKEY_F1 + 1},
    {SDLK_F3, SDL_SCANCODE_F3, VKEY_F1 + 2},
    {SDLK_F4, SDL_SCANCODE_F4, VKEY_F1 + 3},
    {SDLK_F5, SDL_SCANCODE_F5, VKEY_F1 + 4},
    {SDLK_F6, SDL_SCANCODE_F6, VKEY_F1 + 5},
    {SDLK_F7, SDL_SCANCODE_F7, VKEY_F1 + 6},
    {SDLK_F8, SDL_SCANCODE_F8, VKEY_F1 + 7},
    {SDLK_F9, SDL_SCANCODE_F9, VKEY_F1 + 8},
    {SDLK_F10, SDL_SCANCODE_F10, VKEY_F1 + 9},
    {SDLK_F11, SDL_SCANCODE_F11, VKEY_F1 + 10},
    {SDLK_F12, SDL_SCANCODE_F12, VKEY_F1 + 11},
    {SDLK_F13, SDL_SCANCODE_F13, VKEY_F1 + 12},
    {SDLK_F14, SDL_SCANCODE_F14, VKEY_F1 + 13},
    {SDLK_F15, SDL_SCANCODE_F15, VKEY_F1 + 14},
    {SDLK_F16, SDL_SCANCODE_F16, VKEY_F1 + 15},
    {SDLK_F17, SDL_SCANCODE_F17, VKEY_F1 + 16},
    {SDLK_F18, SDL_SCANCODE_F18, VKEY_F1 + 17},
    {SDLK_F19, SDL_SCANCODE_F19, VKEY_F1 + 18},
    {SDLK_F20, SDL_SCANCODE_F20, VKEY_F1 + 19},
    {SDLK_F21, SDL_SCANCODE_F21, VKEY_F1 + 20},
    {SDLK_F22, SDL_SCANCODE_F22, VKEY_F1 + 21},
    {SDLK_F23, SDL_SCANCODE_F23, VKEY_F1 + 22},
    {SDLK_F24, SDL_SCANCODE_F24, VKEY_F1 + 23},
    {SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, VKEY_NUMLOCK},
    {SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, VKEY_SCROLL},
    {SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, VKEY_BROWSER_BACK},
    {SDLK_AC_FORWARD, SDL_SCANCODE_AC_FORWARD, VKEY_BROWSER_FORWARD},
    {SDLK_AC_REFRESH, SDL_SCANCODE_AC_REFRESH, VKEY_BROWSER_REFRESH},
    {SDLK_AC_STOP, SDL_SCANCODE_AC_STOP, VKEY_BROWSER_STOP},
    {SDLK_AC_SEARCH, SDL_SCANCODE_AC_SEARCH, VKEY_BROWSER_SEARCH},
    {SDLK_AC_BOOKMARKS, SDL_SCANCODE_AC_BOOKMARKS, VKEY_BROWSER_FAVORITES},
    {SDLK_AC_HOME, SDL_SCANCODE_AC_HOME, VKEY_BROWSER_HOME},
    {SDLK_AUDIOMUTE, SDL_SCANCODE_AUDIOMUTE, VKEY_VOLUME_MUTE},
    {SDLK_VOLUMEDOWN, SDL_SCANCODE_VOLUMEDOWN, VKEY_VOLUME_DOWN},
    {SDLK_VOLUMEUP, SDL_SCANCODE_VOLUMEUP, VKEY_VOLUME_UP},
    {SDLK_AUDIONEXT, SDL_SCANCODE_AUDIONEXT, VKEY_MEDIA_NEXT_TRACK},
    {SDLK_AUDIOPREV, SDL_SCANCODE_AUDIOPREV, VKEY_MEDIA_PREV_TRACK},
    {SDLK_AUDIOSTOP, SDL_SCANCODE_AUDIOSTOP, VKEY_MEDIA_STOP},
    {SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY, VKEY_MEDIA_PLAY_PAUSE},
    {SDLK_MAIL, SDL_SCANCODE_MAIL, VKEY_LAUNCH_MAIL},
    {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, VKEY_OEM_1},
    {SDLK_EQUALS, SDL_SCANCODE_EQUALS, VKEY_OEM_PLUS},
    {SDLK_COMMA, SDL_SCANCODE_COMMA, VKEY_OEM_COMMA},
    {SDLK_MINUS, SDL_SCANCODE_MINUS, VKEY_OEM_MINUS},
    {SDLK_PERIOD, SDL_SCANCODE_PERIOD, VKEY_OEM_PERIOD},
    {SDLK_SLASH, SDL_SCANCODE_SLASH, VKEY_OEM_2},
    {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, VKEY_OEM_3},
    {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, VKEY_OEM_4},
    {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, VKEY_OEM_5},
    {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, VKEY_OEM_6},
    {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, VKEY_OEM_7},
    // Characters that sit on the keys above on other Latin layouts.
    {SDLK_PLUS, SDL_SCANCODE_EQUALS, VKEY_OEM_PLUS},
    {SDLK_HASH, SDL_SCANCODE_NONUSHASH, VKEY_OEM_5},
    {SDLK_LESS, SDL_SCANCODE_NONUSBACKSLASH, VKEY_OEM_102},
};

// Keys without a table character, by their position on a US keyboard.
struct ScancodeEntry
{
    SDL_Scancode mScancode;
    int mVirtualKey;
};

// Fallback used when the keycode is a character that no kKeys row names, as happens when another
// layout puts a different character on a punctuation key. Both the US backslash position and the
// non-US hash position give VKEY_OEM_5.
constexpr ScancodeEntry kPositions[] = {
    {SDL_SCANCODE_SEMICOLON, VKEY_OEM_1},
    {SDL_SCANCODE_EQUALS, VKEY_OEM_PLUS},
    {SDL_SCANCODE_COMMA, VKEY_OEM_COMMA},
    {SDL_SCANCODE_MINUS, VKEY_OEM_MINUS},
    {SDL_SCANCODE_PERIOD, VKEY_OEM_PERIOD},
    {SDL_SCANCODE_SLASH, VKEY_OEM_2},
    {SDL_SCANCODE_GRAVE, VKEY_OEM_3},
    {SDL_SCANCODE_LEFTBRACKET, VKEY_OEM_4},
    {SDL_SCANCODE_BACKSLASH, VKEY_OEM_5},
    {SDL_SCANCODE_NONUSHASH, VKEY_OEM_5},
    {SDL_SCANCODE_RIGHTBRACKET, VKEY_OEM_6},
    {SDL_SCANCODE_APOSTROPHE, VKEY_OEM_7},
    {SDL_SCANCODE_NONUSBACKSLASH, VKEY_OEM_102},
};

// Keypad keys with Num Lock off act as the cursor keys.
int KeypadWithoutNumLock(SDL_Keycode theKeycode)
{
    // Returns 0 for every other keycode, and the caller reads 0 as no match. Keypad Enter, the
    // operator keys and Divide are not listed, so they keep their table meaning whether Num Lock
    // is on or off.
    switch (theKeycode)
    {
    case SDLK_KP_0: return VKEY_INSERT;
    case SDLK_KP_1: return VKEY_END;
    case SDLK_KP_2: return VKEY_DOWN;
    case SDLK_KP_3: return VKEY_NEXT;
    case SDLK_KP_4: return VKEY_LEFT;
    case SDLK_KP_5: return VKEY_CLEAR;
    case SDLK_KP_6: return VKEY_RIGHT;
    case SDLK_KP_7: return VKEY_HOME;
    case SDLK_KP_8: return VKEY_UP;
    case SDLK_KP_9: return VKEY_PRIOR;
    case SDLK_KP_PERIOD: return VKEY_DELETE;
    default: return 0;
    }
}

} // namespace

// Letters come first by keycode, so on a layout that moves letters the character decides: the key
// that types 'a' gives 'A' wherever it sits. A digit row that types non-digits fails the keycode
// checks and reaches the scancode fallback below.
int VirtualKeyFromSdl(int32_t theKeycode, int32_t theScancode, uint16_t theModifiers)
{
    const SDL_Keycode key = theKeycode;
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    // This check runs before the table, which also lists the keypad keys. With KMOD_NUM clear,
    // SDLK_KP_8 gives VKEY_UP. With it set, the check is skipped and the table gives VKEY_NUMPAD0
    // + 8.
    if ((theModifiers & KMOD_NUM) == 0)
    {
        if (const int vk = KeypadWithoutNumLock(key))
            return vk;
    }
    for (const KeyEntry& entry : kKeys)
    {
        if (entry.mKeycode == key)
            return entry.mVirtualKey;
    }
    // A character of another layout: the key's US position decides.
    const SDL_Scancode scan = static_cast<SDL_Scancode>(theScancode);
    if (scan >= SDL_SCANCODE_A && scan <= SDL_SCANCODE_Z)
        return 'A' + (scan - SDL_SCANCODE_A);
    // SDL numbers the digit scancodes 1..9 and then 0, so '0' needs its own test. For example,
    // SDL_SCANCODE_3 gives '1' + 2, which is '3'.
    if (scan >= SDL_SCANCODE_1 && scan <= SDL_SCANCODE_9)
        return '1' + (scan - SDL_SCANCODE_1);
    if (scan == SDL_SCANCODE_0)
        return '0';
    for (const ScancodeEntry& entry : kPositions)
    {
        if (entry.mScancode == scan)
            return entry.mVirtualKey;
    }
    // No keycode row and no known position matched, so the key has no virtual key.
    return 0;
}

// True for the keys whose records get VKF_EXTENDED (bit 24 of lParam). The bit tells right Ctrl
// and right Alt from their left-hand keys, and the navigation cluster, keypad Enter and keypad
// Divide from the keys that share their virtual keys or positions. It also marks Num Lock, Print
// Screen and the GUI and Application keys.
bool IsExtendedScancode(int32_t theScancode)
{
    switch (static_cast<SDL_Scancode>(theScancode))
    {
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_INSERT:
    case SDL_SCANCODE_DELETE:
    case SDL_SCANCODE_HOME:
    case SDL_SCANCODE_END:
    case SDL_SCANCODE_PAGEUP:
    case SDL_SCANCODE_PAGEDOWN:
    case SDL_SCANCODE_LEFT:
    case SDL_SCANCODE_RIGHT:
    case SDL_SCANCODE_UP:
    case SDL_SCANCODE_DOWN:
    case SDL_SCANCODE_KP_ENTER:
    case SDL_SCANCODE_KP_DIVIDE:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_PRINTSCREEN:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_APPLICATION:
        return true;
    default:
        return false;
    }
}

// On a match this writes both outputs and returns true; on false it leaves them untouched. Num
// Lock plays no part here, so VKEY_INSERT gives the main Insert key and never SDLK_KP_0.
bool SdlKeyForVirtualKey(int theVirtualKey, int32_t& theKeycode, int32_t& theScancode)
{
    if (theVirtualKey >= 'A' && theVirtualKey <= 'Z')
    {
        theKeycode = SDLK_a + (theVirtualKey - 'A');
        theScancode = SDL_SCANCODE_A + (theVirtualKey - 'A');
        return true;
    }
    if (theVirtualKey >= '0' && theVirtualKey <= '9')
    {
        theKeycode = SDLK_0 + (theVirtualKey - '0');
        // The '0' case is split out for the same 1..9 then 0 scancode order. For example, '5'
        // gives SDL_SCANCODE_1 + 4.
        theScancode = theVirtualKey == '0' ? SDL_SCANCODE_0 : SDL_SCANCODE_1 + (theVirtualKey - '1');
        return true;
    }
    // The first table entry gives the left-hand or main-block key.
    for (const KeyEntry& entry : kKeys)
    {
        // Where several rows share a virtual key, the earlier row wins. VKEY_RETURN gives
        // SDLK_RETURN, VKEY_SHIFT gives the left Shift and VKEY_DECIMAL gives SDLK_KP_PERIOD. The
        // layout rows at the end are never chosen, except SDLK_LESS, which is the only row with
        // VKEY_OEM_102.
        if (entry.mVirtualKey == theVirtualKey)
        {
            theKeycode = entry.mKeycode;
            theScancode = entry.mScancode;
            return true;
        }
    }
    return false;
}

} // namespace Vorn
