// The edit field under random key, character, mouse and clipboard streams:
// it must never crash, and its text stays within its maximum, with the
// cursor and the selection inside the text.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/graphics/MemoryImage.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/window/Clipboard.h"

using namespace Vorn;

namespace
{

// Refuses any text holding 'q', so the undo of a refused edit runs too.
struct FuzzListener : EditListener
{
    // Both refusals are live under the streams below: typed letters run from 'a' to 'z', so 'q'
    // and 'x' both occur. AllowChar drops a single 'x' as it is typed. Pasted or composed text
    // containing 'q' is refused as a whole by AllowText.
    bool AllowText(int, const std::wstring& theText) override { return theText.find(L'q') == std::wstring::npos; }
    bool AllowChar(int, wchar_t theChar) override { return theChar != L'x'; }
};

// Ops pick a key from this pool with Next() modulo its 17 entries, so every byte maps to a key.
// For example, byte 20 gives index 3, the value 16.
const int kKeys[] = {8, 9, 13, 16, 17, 35, 36, 37, 39, 46, 'A', 'C', 'V', 'X', 'Z', 90, 112};

// Aborts when an invariant breaks. A negative mMaxChars sets no length limit. mHilitePos may also
// be -1, besides any position from 0 to the text's length.
void Check(EditWidget& theEdit)
{
    const int aLength = static_cast<int>(theEdit.mString.size());
    if (theEdit.mMaxChars >= 0 && aLength > theEdit.mMaxChars)
        abort();
    if (theEdit.mCursorPos < 0 || theEdit.mCursorPos > aLength)
        abort();
    if (theEdit.mHilitePos < -1 || theEdit.mHilitePos > aLength)
        abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Runs once per process. The 0 passed to setenv keeps a driver already set in the environment.
    static bool sInit = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        return true;
    }();
    (void)sInit;

    // Every input builds its own manager, screen, listener and field, so no state carries from one
    // input to the next.
    WidgetManager aManager(nullptr);
    aManager.SetScreenMapping(Rect(0, 0, 320, 64), Rect(0, 0, 320, 64));
    MemoryImage aScreen;
    aScreen.Create(320, 64);
    aManager.SetImage(&aScreen);
    FuzzListener aListener;
    EditWidget anEdit(1, &aListener);
    anEdit.Resize(10, 10, 200, 24);
    aManager.AddWidget(&anEdit);
    aManager.SetFocus(&anEdit);

    size_t i = 0;
    // Returns 0 once the input is used up, so an op that needs more bytes than remain still runs.
    auto Next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    int anOps = 0;
    // Each op uses at least one byte, and the count stops after 2000 ops.
    while (i < size && anOps++ < 2000)
    {
        const uint8_t anOp = Next();
        // Cases 2 and 3 share a body, so raw character units come up twice as often as the other
        // ops.
        switch (anOp % 12)
        {
        case 0: aManager.KeyDown(kKeys[Next() % (sizeof(kKeys) / sizeof(kKeys[0]))]); break;
        case 1: aManager.KeyUp(kKeys[Next() % (sizeof(kKeys) / sizeof(kKeys[0]))]); break;
        case 2:
        case 3:
        {
            // Two input bytes form one 16-bit unit, which can be any value, including surrogates
            // and control codes.
            const uint16_t aUnit = static_cast<uint16_t>(Next() | (Next() << 8));
            aManager.KeyChar(static_cast<wchar_t>(aUnit));
            break;
        }
        case 4: aManager.KeyChar(static_cast<wchar_t>("\x03\x16\x18\x1A\x08\x0D"[Next() % 6])); break;
        case 5: aManager.KeyChar(static_cast<wchar_t>('a' + Next() % 26)); break;
        case 6:
        {
            // The clipboard text is at most 63 bytes, and shorter when the input ends first.
            const size_t aLength = Next() % 64;
            std::string aText;
            for (size_t n = 0; n < aLength && i < size; n++)
                aText += static_cast<char>(Next());
            SetClipboardText(aText);
            break;
        }
        case 7:
            // An owner lowering the limit shortens the text itself.
            anEdit.mMaxChars = static_cast<int>(Next() % 24) - 1;
            // Without this cut, Check would abort as soon as the limit fell below the current
            // length. Example: a 10-character text and byte 5 give a limit of 5 % 24 - 1 = 4, so
            // the text is cut to its first 4 characters.
            if (anEdit.mMaxChars >= 0 && static_cast<int>(anEdit.mString.size()) > anEdit.mMaxChars)
                anEdit.SetText(anEdit.mString.substr(0, anEdit.mMaxChars), true);
            break;
        case 8:
        {
            // The field spans x 10 to 210, but x runs from 10 to 229, so some clicks land past its
            // right edge. The next byte's low bit chooses button 2 or button 1.
            const int x = 10 + Next() % 220;
            aManager.MouseMove(x, 20);
            aManager.MouseDown(x, 20, (Next() & 1) ? 2 : 1);
            break;
        }
        // Any byte value is used as x, from 0 to 255, so moves can leave the field.
        case 9: aManager.MouseMove(Next(), 20); break;
        case 10: aManager.MouseUp(Next(), 20, 1); break;
        default:
            // Op 11 either toggles the password character or sets mMaxPixels to a value from -1 to
            // 254. It then updates and draws, so layout runs under the new setting.
            if (Next() & 1)
                anEdit.mPasswordChar = anEdit.mPasswordChar == 0 ? L'*' : 0;
            else
                anEdit.mMaxPixels = static_cast<int>(Next()) - 1;
            aManager.UpdateFrame();
            aManager.DrawScreen();
            break;
        }
        // Runs after every op, so a broken invariant aborts at the op that caused it.
        Check(anEdit);
    }
    aManager.DrawScreen();
    return 0;
}
