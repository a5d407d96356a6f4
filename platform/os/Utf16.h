#pragma once
// Text conversion at the edges of the platform layer: the program's wide
// strings hold UTF-16 units (one unit per wchar_t element), SDL speaks UTF-8.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Vorn
{

// One character at a time, for converters with their own rule for bad input.
// DecodeUtf8Char reads the character at theIndex (which must be inside the
// text), sets theLength to the bytes it used and returns its code point; bytes
// that are not a well-formed character give kUtf8Invalid with theLength 1.
constexpr uint32_t kUtf8Invalid = 0xFFFFFFFFu;
uint32_t DecodeUtf8Char(std::string_view theText, size_t theIndex, size_t& theLength);
// Appends one code point (at most 0x10FFFF) as UTF-8 bytes.
void AppendUtf8Char(std::string& theOut, uint32_t theCode);
// Appends one code point as UTF-16: a surrogate pair past the BMP.
void AppendUtf16Char(std::wstring& theOut, uint32_t theCode);

// What a byte that does not start a well-formed UTF-8 character becomes.
enum class Utf8BadByte
{
    Replacement, // U+FFFD
    Latin1       // the unit of the byte's own value
};

// UTF-8 bytes to UTF-16 units; characters past the BMP become surrogate
// pairs. A malformed sequence (bad lead or continuation byte, overlong form,
// an encoded surrogate, a value past U+10FFFF, a cut-off end) gives one unit
// for its first byte (U+FFFD unless theBadByte says otherwise) and conversion
// goes on with the next byte.
std::wstring Utf8ToUtf16(std::string_view theUtf8, Utf8BadByte theBadByte = Utf8BadByte::Replacement);

// UTF-16 units to UTF-8 bytes; an unpaired surrogate, or an element that is
// not a 16-bit unit, gives U+FFFD.
std::string Utf16ToUtf8(std::wstring_view theUtf16);

// Narrow text of unknown form for showing: itself when it is valid UTF-8,
// else read as Latin-1 (each byte one character) and given as UTF-8.
std::string NarrowToUtf8ForDisplay(std::string_view theText);

} // namespace Vorn
