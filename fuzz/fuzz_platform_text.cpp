// Outside text at the platform's edges: typed and clipboard UTF-8 into UTF-16
// units and back, narrow text for message boxes, and links to open.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/os/Shell.h"
#include "platform/os/Utf16.h"

using namespace Vorn;

namespace
{

bool IsWellFormedUtf16(const std::wstring& theText)
{
    for (size_t i = 0; i < theText.size(); ++i)
    {
        const uint32_t unit = static_cast<uint32_t>(theText[i]);
        if (unit > 0xFFFF)
            return false;
        if (unit >= 0xD800 && unit <= 0xDBFF)
        {
            if (i + 1 >= theText.size())
                return false;
            const uint32_t low = static_cast<uint32_t>(theText[++i]);
            if (low < 0xDC00 || low > 0xDFFF)
                return false;
        }
        else if (unit >= 0xDC00 && unit <= 0xDFFF)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    // Any bytes give well-formed UTF-16 of at most one unit per byte, and the
    // UTF-8 made from it converts back to the same units.
    const std::wstring wide = Utf8ToUtf16(bytes);
    if (wide.size() > size || !IsWellFormedUtf16(wide))
        abort();
    const std::string utf8 = Utf16ToUtf8(wide);
    if (Utf8ToUtf16(utf8) != wide)
        abort();

    // Any units (two bytes each) give UTF-8 that reads back without loss of
    // its well-formed parts.
    std::wstring units;
    for (size_t i = 0; i + 1 < size; i += 2)
        units += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
    const std::string fromUnits = Utf16ToUtf8(units);
    if (!IsWellFormedUtf16(Utf8ToUtf16(fromUnits)))
        abort();
    if (IsWellFormedUtf16(units) && Utf8ToUtf16(fromUnits) != units)
        abort();

    // Narrow text for display is always UTF-8.
    const std::string shown = NarrowToUtf8ForDisplay(bytes);
    if (Utf16ToUtf8(Utf8ToUtf16(shown)) != shown)
        abort();

    // A link that qualifies holds nothing a command line could split on.
    if (IsOpenableLink(bytes))
    {
        for (const char c : bytes)
        {
            const unsigned char u = static_cast<unsigned char>(c);
            if (u <= 0x20 || u >= 0x7F)
                abort();
        }
    }
    return 0;
}
