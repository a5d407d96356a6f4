/*
 * Converts text between UTF-8 and wide strings of UTF-16 code units, one character at a time
 * through DecodeUtf8Char and the two Append functions. Decoding rejects overlong forms, surrogates
 * and values above U+10FFFF. Utf8ToUtf16 turns each rejected byte into U+FFFD, or on request into
 * the code point of the byte itself. Utf16ToUtf8 turns unpaired surrogates and units above 0xFFFF
 * into U+FFFD. NarrowToUtf8ForDisplay keeps valid UTF-8 as it is and otherwise reads the whole
 * string as Latin-1.
 */
#include "platform/os/Utf16.h"

#include <cstdint>
#include <cstring>

namespace Vorn
{

// theIndex must lie inside theText. theLength stays 1 on every rejection, so callers step over one
// bad byte: a lone 0xE9 at the end of the text gives kUtf8Invalid with length 1.
uint32_t DecodeUtf8Char(std::string_view theText, size_t theIndex, size_t& theLength)
{
    const auto byteAt = [&](size_t i) { return static_cast<uint8_t>(theText[i]); };
    const uint8_t lead = byteAt(theIndex);
    theLength = 1;
    if (lead < 0x80)
        return lead;
    int count;
    uint32_t value;
    uint32_t minimum;
    // Lead bytes 0x80-0xBF (continuation bytes) and 0xF8-0xFF match no form and are rejected.
    if ((lead & 0xE0) == 0xC0) { count = 1; value = lead & 0x1F; minimum = 0x80; }
    else if ((lead & 0xF0) == 0xE0) { count = 2; value = lead & 0x0F; minimum = 0x800; }
    else if ((lead & 0xF8) == 0xF0) { count = 3; value = lead & 0x07; minimum = 0x10000; }
    else return kUtf8Invalid;
    if (theIndex + static_cast<size_t>(count) >= theText.size())
        return kUtf8Invalid;
    for (int i = 1; i <= count; ++i)
    {
        const uint8_t b = byteAt(theIndex + i);
        if ((b & 0xC0) != 0x80)
            return kUtf8Invalid;
        value = (value << 6) | (b & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80.
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return kUtf8Invalid;
    theLength = static_cast<size_t>(count) + 1;
    return value;
}

// Writes the shortest form without checking the value: U+20AC gives E2 82 AC.
void AppendUtf8Char(std::string& theOut, uint32_t theCode)
{
    if (theCode < 0x80)
        theOut += static_cast<char>(theCode);
    else if (theCode < 0x800)
    {
        theOut += static_cast<char>(0xC0 | (theCode >> 6));
        theOut += static_cast<char>(0x80 | (theCode & 0x3F));
    }
    else if (theCode < 0x10000)
    {
        theOut += static_cast<char>(0xE0 | (theCode >> 12));
        theOut += static_cast<char>(0x80 | ((theCode >> 6) & 0x3F));
        theOut += static_cast<char>(0x80 | (theCode & 0x3F));
    }
    else
    {
        theOut += static_cast<char>(0xF0 | (theCode >> 18));
        theOut += static_cast<char>(0x80 | ((theCode >> 12) & 0x3F));
        theOut += static_cast<char>(0x80 | ((theCode >> 6) & 0x3F));
        theOut += static_cast<char>(0x80 | (theCode & 0x3F));
    }
}

void AppendUtf16Char(std::wstring& theOut, uint32_t theCode)
{
    if (theCode >= 0x10000)
    {
        // For U+1F600, v is 0xF600, giving the pair D83D DE00.
        const uint32_t v = theCode - 0x10000;
        theOut += static_cast<wchar_t>(0xD800 + (v >> 10));
        theOut += static_cast<wchar_t>(0xDC00 + (v & 0x3FF));
    }
    else
        theOut += static_cast<wchar_t>(theCode);
}

namespace
{

constexpr uint32_t kReplacement = 0xFFFD;

bool IsValidUtf8(std::string_view theText)
{
    for (size_t i = 0; i < theText.size();)
    {
        size_t length;
        if (DecodeUtf8Char(theText, i, length) == kUtf8Invalid)
            return false;
        i += length;
    }
    return true;
}

} // namespace

std::wstring Utf8ToUtf16(std::string_view theUtf8, Utf8BadByte theBadByte)
{
    // No byte gives more than one unit (a four-byte character gives two), so
    // the units are written into room for as many as there are bytes.
    const size_t size = theUtf8.size();
    std::wstring out(size, L'\0');
    wchar_t* o = out.data();
    const auto* bytes = reinterpret_cast<const uint8_t*>(theUtf8.data());
    for (size_t i = 0; i < size;)
    {
        // Runs of ASCII eight bytes at a time.
        uint64_t eight;
        // The mask tests the top bit of all eight bytes at once; memcpy reads them without needing
        // alignment.
        while (size - i >= 8 && (std::memcpy(&eight, bytes + i, 8), (eight & 0x8080808080808080ull) == 0))
        {
            for (int k = 0; k < 8; ++k)
                o[k] = static_cast<wchar_t>(bytes[i + k]);
            o += 8;
            i += 8;
        }
        if (i == size)
            break;
        if (bytes[i] < 0x80)
        {
            *o++ = static_cast<wchar_t>(bytes[i++]);
            continue;
        }
        size_t length;
        uint32_t code = DecodeUtf8Char(theUtf8, i, length);
        if (code == kUtf8Invalid)
            code = theBadByte == Utf8BadByte::Latin1 ? bytes[i] : kReplacement;
        i += length;
        if (code >= 0x10000)
        {
            const uint32_t v = code - 0x10000;
            *o++ = static_cast<wchar_t>(0xD800 + (v >> 10));
            *o++ = static_cast<wchar_t>(0xDC00 + (v & 0x3FF));
        }
        else
            *o++ = static_cast<wchar_t>(code);
    }
    out.resize(static_cast<size_t>(o - out.data()));
    return out;
}

std::string Utf16ToUtf8(std::wstring_view theUtf16)
{
    std::string out;
    out.reserve(theUtf16.size());
    for (size_t i = 0; i < theUtf16.size(); ++i)
    {
        const uint32_t unit = static_cast<uint32_t>(theUtf16[i]);
        // Where wchar_t is wider than 16 bits, a unit above 0xFFFF is replaced rather than
        // encoded.
        if (unit > 0xFFFF)
            AppendUtf8Char(out, kReplacement);
        else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < theUtf16.size()
                 && static_cast<uint32_t>(theUtf16[i + 1]) >= 0xDC00 && static_cast<uint32_t>(theUtf16[i + 1]) <= 0xDFFF)
        {
            const uint32_t low = static_cast<uint32_t>(theUtf16[i + 1]);
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            AppendUtf8Char(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
            ++i;
        }
        else if (unit >= 0xD800 && unit <= 0xDFFF)
            AppendUtf8Char(out, kReplacement);
        else
            AppendUtf8Char(out, unit);
    }
    return out;
}

std::string NarrowToUtf8ForDisplay(std::string_view theText)
{
    if (IsValidUtf8(theText))
        return std::string(theText);
    std::string out;
    for (const char c : theText)
        AppendUtf8Char(out, static_cast<uint8_t>(c));
    return out;
}

} // namespace Vorn
