#pragma once
// Plain-text clipboard on SDL2. Narrow text is UTF-8; wide text UTF-16 units.
// Main thread only; the window system is started on first use. Headless video
// keeps a clipboard of its own inside the process.
#include <string>

namespace Vorn
{

// Puts the text on the clipboard; false when the system refused.
bool SetClipboardText(const std::string& theUtf8);
bool SetClipboardTextWide(const std::wstring& theUtf16);
// The clipboard's text, or "" when it holds none. Text that is not valid
// UTF-8 comes back with U+FFFD in place of the bad bytes.
std::string GetClipboardText();
std::wstring GetClipboardTextWide();
bool HasClipboardText();

} // namespace Vorn
