#pragma once
// Virtual-key codes: the numbers a Windows program sees in its key messages,
// which the widgets compare against and demo files store. The keyboard
// records of Messages.h carry them; VirtualKeyFromSdl is the table from SDL's
// keys.
//
// Letters are 'A'..'Z' and digits '0'..'9' (the characters themselves, upper
// case). Shift, Ctrl and Alt give the shared codes VKEY_SHIFT, VKEY_CONTROL,
// VKEY_MENU for either side (the key records' extended bit marks the right
// Ctrl and Alt); the side-specific codes exist for completeness.
#include <cstdint>

namespace Vorn
{

enum VirtualKey : int
{
    VKEY_NONE = 0x00,
    VKEY_LBUTTON = 0x01,
    VKEY_RBUTTON = 0x02,
    VKEY_CANCEL = 0x03,
    VKEY_MBUTTON = 0x04,
    VKEY_BACK = 0x08,
    VKEY_TAB = 0x09,
    VKEY_CLEAR = 0x0C,
    VKEY_RETURN = 0x0D,
    VKEY_SHIFT = 0x10,
    VKEY_CONTROL = 0x11,
    VKEY_MENU = 0x12,        // Alt
    VKEY_PAUSE = 0x13,
    VKEY_CAPITAL = 0x14,     // Caps Lock
    VKEY_ESCAPE = 0x1B,
    VKEY_SPACE = 0x20,
    VKEY_PRIOR = 0x21,       // Page Up
    VKEY_NEXT = 0x22,        // Page Down
    VKEY_END = 0x23,
    VKEY_HOME = 0x24,
    VKEY_LEFT = 0x25,
    VKEY_UP = 0x26,
    VKEY_RIGHT = 0x27,
    VKEY_DOWN = 0x28,
    VKEY_SELECT = 0x29,
    VKEY_PRINT = 0x2A,
    VKEY_EXECUTE = 0x2B,
    VKEY_SNAPSHOT = 0x2C,    // Print Screen
    VKEY_INSERT = 0x2D,
    VKEY_DELETE = 0x2E,
    VKEY_HELP = 0x2F,
    VKEY_0 = 0x30,           // '0'..'9' follow
    VKEY_A = 0x41,           // 'A'..'Z' follow
    VKEY_LWIN = 0x5B,
    VKEY_RWIN = 0x5C,
    VKEY_APPS = 0x5D,
    VKEY_SLEEP = 0x5F,
    VKEY_NUMPAD0 = 0x60,     // ..VKEY_NUMPAD9 = 0x69
    VKEY_MULTIPLY = 0x6A,
    VKEY_ADD = 0x6B,
    VKEY_SEPARATOR = 0x6C,
    VKEY_SUBTRACT = 0x6D,
    VKEY_DECIMAL = 0x6E,
    VKEY_DIVIDE = 0x6F,
    VKEY_F1 = 0x70,          // ..VKEY_F24 = 0x87
    VKEY_F2 = 0x71,
    VKEY_F3 = 0x72,
    VKEY_F4 = 0x73,
    VKEY_F5 = 0x74,
    VKEY_F6 = 0x75,
    VKEY_F7 = 0x76,
    VKEY_F8 = 0x77,
    VKEY_F9 = 0x78,
    VKEY_F10 = 0x79,
    VKEY_F11 = 0x7A,
    VKEY_F12 = 0x7B,
    VKEY_F24 = 0x87,
    VKEY_NUMLOCK = 0x90,
    VKEY_SCROLL = 0x91,
    VKEY_LSHIFT = 0xA0,
    VKEY_RSHIFT = 0xA1,
    VKEY_LCONTROL = 0xA2,
    VKEY_RCONTROL = 0xA3,
    VKEY_LMENU = 0xA4,
    VKEY_RMENU = 0xA5,
    VKEY_BROWSER_BACK = 0xA6,
    VKEY_BROWSER_FORWARD = 0xA7,
    VKEY_BROWSER_REFRESH = 0xA8,
    VKEY_BROWSER_STOP = 0xA9,
    VKEY_BROWSER_SEARCH = 0xAA,
    VKEY_BROWSER_FAVORITES = 0xAB,
    VKEY_BROWSER_HOME = 0xAC,
    VKEY_VOLUME_MUTE = 0xAD,
    VKEY_VOLUME_DOWN = 0xAE,
    VKEY_VOLUME_UP = 0xAF,
    VKEY_MEDIA_NEXT_TRACK = 0xB0,
    VKEY_MEDIA_PREV_TRACK = 0xB1,
    VKEY_MEDIA_STOP = 0xB2,
    VKEY_MEDIA_PLAY_PAUSE = 0xB3,
    VKEY_LAUNCH_MAIL = 0xB4,
    VKEY_OEM_1 = 0xBA,       // ';:' on a US keyboard
    VKEY_OEM_PLUS = 0xBB,    // '=+'
    VKEY_OEM_COMMA = 0xBC,   // ',<'
    VKEY_OEM_MINUS = 0xBD,   // '-_'
    VKEY_OEM_PERIOD = 0xBE,  // '.>'
    VKEY_OEM_2 = 0xBF,       // '/?'
    VKEY_OEM_3 = 0xC0,       // '`~'
    VKEY_OEM_4 = 0xDB,       // '[{'
    VKEY_OEM_5 = 0xDC,       // '\|'
    VKEY_OEM_6 = 0xDD,       // ']}'
    VKEY_OEM_7 = 0xDE,       // quote
    VKEY_OEM_102 = 0xE2,     // the extra key beside left Shift on ISO keyboards
};

// The virtual key of an SDL key event: theKeycode and theScancode are the
// event's SDL_Keycode and SDL_Scancode, theModifiers its SDL_Keymod. The
// key's character decides letters, digits and punctuation (as Windows does
// for Latin layouts); a key whose character is not in the table (a non-Latin
// layout) is taken by its position on a US keyboard. Keypad digits and the
// keypad point give the cursor keys while Num Lock is off. 0 when the key has
// no virtual key.
int VirtualKeyFromSdl(int32_t theKeycode, int32_t theScancode, uint16_t theModifiers);

// Whether a key (by SDL scancode) is one of the keys Windows marks extended:
// right Ctrl and Alt, the cursor block, keypad Enter and '/', Num Lock,
// Print Screen, the Windows and menu keys.
bool IsExtendedScancode(int32_t theScancode);

// An SDL key (keycode and scancode) that gives the virtual key with Num Lock
// on, for simulated input; false when there is none.
bool SdlKeyForVirtualKey(int theVirtualKey, int32_t& theKeycode, int32_t& theScancode);

} // namespace Vorn
