// The font base: metrics and the measuring defaults.
#include "framework/graphics/Font.h"

namespace Vorn
{

int Font::GetStringWidth(const std::wstring&)
{
    // The base measures every string as zero wide; GetCharWidth and GetCharWidthKerned build on
    // it, so all three give 0 until a subclass overrides GetStringWidth.
    return 0;
}

int Font::GetCharWidth(wchar_t theChar)
{
    // A one-character string, so a subclass that only measures strings still answers per
    // character.
    return GetStringWidth(std::wstring(1, theChar));
}

int Font::GetCharWidthKerned(wchar_t theChar, wchar_t)
{
    return GetCharWidth(theChar);
}

void Font::DrawString(Graphics*, int, int, const std::wstring&, const Color&, const Rect&) {}

void Font::DrawStringFloat(Graphics*, float, float, const std::wstring&, const Color&, const Rect&) {}

} // namespace Vorn
