// The table from SDL's keys to the virtual-key codes that widgets compare
// against and demo files store.
#include <gtest/gtest.h>

#include <SDL.h>

#include "platform/window/VirtualKeys.h"

using namespace Vorn;

namespace
{

// One row of the table test: the SDL key and the physical position pressed, the modifier state,
// the virtual-key code the lookup must return, and a label printed on failure.
struct KeyCase
{
    SDL_Keycode mKeycode;
    SDL_Scancode mScancode;
    // SDL modifier bits. Only Shift and Num Lock appear in the rows, and Num Lock decides whether
    // a keypad key is a digit or a cursor key.
    uint16_t mModifiers;
    int mExpected;
    const char* mName;
};

TEST(VirtualKeys, TableGivesTheWindowsCodes)
{
    // Letters and digits map to their upper-case ASCII codes whatever the Shift state. Function
    // keys run on from F1 at 0x70, so F10 is 0x70 + 9 = 0x79 and F24 is 0x70 + 23 = 0x87. Left and
    // right Shift, Ctrl and Alt share one code each, and keypad Enter shares Return's 0x0D.
    const KeyCase cases[] = {
        {SDLK_a, SDL_SCANCODE_A, 0, 0x41, "a"},
        {SDLK_z, SDL_SCANCODE_Z, KMOD_SHIFT, 0x5A, "shift z"},
        {SDLK_0, SDL_SCANCODE_0, 0, 0x30, "0"},
        {SDLK_9, SDL_SCANCODE_9, 0, 0x39, "9"},
        {SDLK_F1, SDL_SCANCODE_F1, 0, 0x70, "F1"},
        {SDLK_F10, SDL_SCANCODE_F10, 0, 0x79, "F10"},
        {SDLK_F12, SDL_SCANCODE_F12, 0, 0x7B, "F12"},
        {SDLK_F24, SDL_SCANCODE_F24, 0, 0x87, "F24"},
        {SDLK_LEFT, SDL_SCANCODE_LEFT, 0, 0x25, "left"},
        {SDLK_UP, SDL_SCANCODE_UP, 0, 0x26, "up"},
        {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, 0x27, "right"},
        {SDLK_DOWN, SDL_SCANCODE_DOWN, 0, 0x28, "down"},
        {SDLK_RETURN, SDL_SCANCODE_RETURN, 0, 0x0D, "enter"},
        {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, 0x0D, "keypad enter"},
        {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, 0x1B, "escape"},
        {SDLK_SPACE, SDL_SCANCODE_SPACE, 0, 0x20, "space"},
        {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, 0x08, "backspace"},
        {SDLK_TAB, SDL_SCANCODE_TAB, 0, 0x09, "tab"},
        {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0, 0x10, "left shift"},
        {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 0, 0x10, "right shift"},
        {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 0, 0x11, "left ctrl"},
        {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0, 0x11, "right ctrl"},
        {SDLK_LALT, SDL_SCANCODE_LALT, 0, 0x12, "left alt"},
        {SDLK_RALT, SDL_SCANCODE_RALT, 0, 0x12, "right alt"},
        {SDLK_PAUSE, SDL_SCANCODE_PAUSE, 0, 0x13, "pause"},
        {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0, 0x14, "caps lock"},
        {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, 0x21, "page up"},
        {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, 0x22, "page down"},
        {SDLK_END, SDL_SCANCODE_END, 0, 0x23, "end"},
        {SDLK_HOME, SDL_SCANCODE_HOME, 0, 0x24, "home"},
        {SDLK_INSERT, SDL_SCANCODE_INSERT, 0, 0x2D, "insert"},
        {SDLK_DELETE, SDL_SCANCODE_DELETE, 0, 0x2E, "delete"},
        {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, 0, 0x2C, "print screen"},
        {SDLK_LGUI, SDL_SCANCODE_LGUI, 0, 0x5B, "left windows"},
        {SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, 0, 0x5D, "menu"},
        {SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, 0, 0x90, "num lock"},
        {SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, 0, 0x91, "scroll lock"},
        // Keypad with Num Lock on: digits and operators.
        {SDLK_KP_0, SDL_SCANCODE_KP_0, KMOD_NUM, 0x60, "keypad 0"},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NUM, 0x65, "keypad 5"},
        {SDLK_KP_9, SDL_SCANCODE_KP_9, KMOD_NUM, 0x69, "keypad 9"},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, KMOD_NUM, 0x6E, "keypad point"},
        {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 0, 0x6A, "keypad *"},
        {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 0, 0x6B, "keypad +"},
        {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 0, 0x6D, "keypad -"},
        {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 0, 0x6F, "keypad /"},
        // Keypad with Num Lock off: the cursor keys.
        {SDLK_KP_7, SDL_SCANCODE_KP_7, 0, 0x24, "keypad home"},
        {SDLK_KP_8, SDL_SCANCODE_KP_8, 0, 0x26, "keypad up"},
        {SDLK_KP_3, SDL_SCANCODE_KP_3, 0, 0x22, "keypad page down"},
        {SDLK_KP_5, SDL_SCANCODE_KP_5, 0, 0x0C, "keypad clear"},
        {SDLK_KP_0, SDL_SCANCODE_KP_0, 0, 0x2D, "keypad insert"},
        {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, 0x2E, "keypad delete"},
        // Punctuation of a US keyboard.
        {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0, 0xBA, ";"},
        {SDLK_EQUALS, SDL_SCANCODE_EQUALS, 0, 0xBB, "="},
        {SDLK_COMMA, SDL_SCANCODE_COMMA, 0, 0xBC, ","},
        {SDLK_MINUS, SDL_SCANCODE_MINUS, 0, 0xBD, "-"},
        {SDLK_PERIOD, SDL_SCANCODE_PERIOD, 0, 0xBE, "."},
        {SDLK_SLASH, SDL_SCANCODE_SLASH, 0, 0xBF, "/"},
        {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 0, 0xC0, "`"},
        {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 0, 0xDB, "["},
        {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, 0, 0xDC, "\\"},
        {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 0, 0xDD, "]"},
        {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0, 0xDE, "'"},
        // Other layouts: the character decides where it is a letter ...
        {SDLK_q, SDL_SCANCODE_A, 0, 'Q', "French a-position q"},
        {SDLK_z, SDL_SCANCODE_Y, 0, 'Z', "German y-position z"},
        // ... and the US position where it is not in the table.
        {0x0444, SDL_SCANCODE_A, 0, 'A', "Cyrillic ef"},
        {0x00FC, SDL_SCANCODE_LEFTBRACKET, 0, 0xDB, "German u-umlaut"},
        {0x00E9, SDL_SCANCODE_2, 0, '2', "French e-acute on 2"},
        {0x00A7, SDL_SCANCODE_NONUSBACKSLASH, 0, 0xE2, "ISO extra key"},
        // Keys without a virtual key.
        {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0, 0, "unknown"},
        {SDLK_BRIGHTNESSUP, SDL_SCANCODE_BRIGHTNESSUP, 0, 0, "brightness"},
    };
    // With Num Lock, keypad digits give 0x60 plus the digit; without it, the same keys give cursor
    // codes, and keypad 5 gives 0x0C. On other layouts a letter character wins over the position,
    // so q on the A position gives 'Q'. A character outside the table falls back to the US meaning
    // of its position, so Cyrillic on A gives 'A'.
    for (const KeyCase& c : cases)
        EXPECT_EQ(VirtualKeyFromSdl(c.mKeycode, c.mScancode, c.mModifiers), c.mExpected) << c.mName;
}

TEST(VirtualKeys, ExtendedKeysAreTheRightHandAndCursorBlockOnes)
{
    // Extended keys are the right-hand Ctrl and Alt, the cursor block, keypad Enter and divide,
    // and Num Lock. Their left-hand or main-block twins, such as left Ctrl, Return and keypad 8,
    // must not be extended, and neither must either Shift key.
    const SDL_Scancode extended[] = {SDL_SCANCODE_RCTRL, SDL_SCANCODE_RALT, SDL_SCANCODE_LEFT, SDL_SCANCODE_HOME,
        SDL_SCANCODE_DELETE, SDL_SCANCODE_KP_ENTER, SDL_SCANCODE_KP_DIVIDE, SDL_SCANCODE_NUMLOCKCLEAR};
    const SDL_Scancode plain[] = {SDL_SCANCODE_LCTRL, SDL_SCANCODE_LALT, SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_8,
        SDL_SCANCODE_KP_PERIOD, SDL_SCANCODE_A, SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT};
    for (const SDL_Scancode s : extended)
        EXPECT_TRUE(IsExtendedScancode(s)) << SDL_GetScancodeName(s);
    for (const SDL_Scancode s : plain)
        EXPECT_FALSE(IsExtendedScancode(s)) << SDL_GetScancodeName(s);
}

TEST(VirtualKeys, EverySimulatedKeyComesBackAsItself)
{
    int checked = 0;
    // Every code from 1 to 255 that has an SDL key must map back to itself. Num Lock is held so
    // that keypad keys give their digit codes rather than the cursor codes they give without it.
    for (int vk = 1; vk < 256; ++vk)
    {
        int32_t keycode, scancode;
        if (!SdlKeyForVirtualKey(vk, keycode, scancode))
            continue;
        EXPECT_EQ(VirtualKeyFromSdl(keycode, scancode, KMOD_NUM), vk) << std::hex << vk;
        ++checked;
    }
    // Requiring more than 120 round trips keeps the test from passing with a reverse lookup that
    // maps almost nothing.
    EXPECT_GT(checked, 120);
    int32_t keycode, scancode;
    // Codes 0 and 0xFF have no SDL key, so the reverse lookup must report failure for them and
    // leave the outputs unused.
    EXPECT_FALSE(SdlKeyForVirtualKey(0, keycode, scancode));
    EXPECT_FALSE(SdlKeyForVirtualKey(0xFF, keycode, scancode));
}

} // namespace
