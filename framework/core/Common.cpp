/*
 * Gathers general text, file and system helpers. These include a printf-style formatter for narrow
 * and UTF-16 wide strings, UTF-8/UTF-16 conversion, case mapping that ignores the process locale,
 * integer and decimal parsing, path splitting and joining, recursive folder deletion, and UTF-16
 * text file decoding. Wide formatting parses each conversion itself: numbers go to the C library,
 * while strings and characters are converted and padded here. Path helpers accept both '\\' and
 * '/' as separators. A table built from VORN_RESULT_CODES maps result codes to their names and
 * back.
 */
#include "framework/core/Common.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <system_error>

#include "framework/core/ResultCodes.h"
#include "platform/os/Files.h"
#include "platform/os/Utf16.h"

namespace fs = std::filesystem;

namespace Vorn
{

// SetAppDataFolder stores this with a trailing separator added, and GetAppDataFolder returns it as
// it stands.
std::wstring gAppDataFolder;

// ---------------------------------------------------------------------------
// Formatting

void VFormatString(va_list theArgs, std::string& theOut, const char* theFormat)
{
    // A first pass into a 160-byte stack buffer covers short results. theArgs is copied for each
    // pass because a va_list can be walked only once.
    char aBuffer[160];
    va_list aCopy;
    va_copy(aCopy, theArgs);
    int aLength = vsnprintf(aBuffer, sizeof(aBuffer), theFormat, aCopy);
    va_end(aCopy);
    // A negative return is an encoding error, and the result is then empty.
    if (aLength < 0)
    {
        theOut.clear();
        return;
    }
    if (size_t(aLength) < sizeof(aBuffer))
    {
        theOut.assign(aBuffer, size_t(aLength));
        return;
    }
    // The C library reports the full length, so one more pass fits exactly.
    theOut.assign(size_t(aLength) + 1, '\0');
    va_copy(aCopy, theArgs);
    vsnprintf(&theOut[0], theOut.size(), theFormat, aCopy);
    va_end(aCopy);
    // The second pass wrote a terminating '\0' into the extra element; resizing drops it.
    theOut.resize(size_t(aLength));
}

std::string FormatString(const char* theFormat, ...)
{
    va_list anArgs;
    va_start(anArgs, theFormat);
    std::string aResult;
    VFormatString(anArgs, aResult, theFormat);
    va_end(anArgs);
    return aResult;
}

namespace
{

inline bool IsDigitUnit(wchar_t c) { return c >= L'0' && c <= L'9'; }

void AppendPadded(std::wstring& theOut, const std::wstring& theText, int theWidth, bool leftJustify)
{
    size_t aPad = (theWidth > 0 && size_t(theWidth) > theText.size()) ? size_t(theWidth) - theText.size() : 0;
    if (!leftJustify)
        theOut.append(aPad, L' ');
    theOut += theText;
    if (leftJustify)
        theOut.append(aPad, L' ');
}

std::wstring WidenAscii(const char* theText)
{
    std::wstring aResult;
    for (const char* p = theText; *p; ++p)
        aResult += wchar_t(static_cast<unsigned char>(*p));
    return aResult;
}

} // namespace

// The wide formatter is our own: glibc's wide printf converts narrow "%s"
// arguments through the C locale (failing on any byte above 127) and knows
// nothing of UTF-16. Numbers are still formatted by the C library, so they
// come out exactly as the narrow printf gives them.
void VFormatWString(va_list theArgs, std::wstring& theOut, const wchar_t* theFormat)
{
    theOut.clear();
    va_list anArgs;
    // Only the copy is walked, so the caller's theArgs stays usable afterwards.
    va_copy(anArgs, theArgs);
    const wchar_t* p = theFormat;
    while (*p)
    {
        if (*p != L'%')
        {
            theOut += *p++;
            continue;
        }
        // aSpecStart keeps the '%' so that an unknown or cut-off conversion can be copied back
        // exactly as written.
        const wchar_t* aSpecStart = p++;
        if (*p == L'%')
        {
            theOut += L'%';
            ++p;
            continue;
        }
        std::string aFlags;
        // Flags are kept as narrow text and passed unchanged to the C library for numeric
        // conversions.
        while (*p && wcschr(L"-+ #0'", *p))
            aFlags += char(*p++);
        bool leftJustify = aFlags.find('-') != std::string::npos;
        int aWidth = -1;
        if (*p == L'*')
        {
            // A negative '*' width means left-justify at its absolute size, as printf does. '-' is
            // added to the flags so numbers follow that too.
            aWidth = va_arg(anArgs, int);
            if (aWidth < 0)
            {
                leftJustify = true;
                aFlags += '-';
                aWidth = -aWidth;
            }
            ++p;
        }
        else if (IsDigitUnit(*p))
        {
            aWidth = 0;
            while (IsDigitUnit(*p))
                aWidth = aWidth * 10 + int(*p++ - L'0');
        }
        int aPrecision = -1;
        if (*p == L'.')
        {
            ++p;
            // A '.' with no digits gives precision 0. A negative '*' precision stays negative and
            // is later treated as absent.
            aPrecision = 0;
            if (*p == L'*')
            {
                aPrecision = va_arg(anArgs, int);
                ++p;
            }
            else
            {
                while (IsDigitUnit(*p))
                    aPrecision = aPrecision * 10 + int(*p++ - L'0');
            }
        }
        // Length modifiers, reduced to the size of the argument.
        enum Length { kInt, kChar, kShort, kLong, kLongLong, kSize, kMax, kPtrDiff, kLongDouble };
        Length aLength = kInt;
        // Only the argument size matters here, so 'q' and 'I64' are read as long long, the same as
        // 'll'.
        if (p[0] == L'h' && p[1] == L'h') { aLength = kChar; p += 2; }
        else if (*p == L'h') { aLength = kShort; ++p; }
        else if (p[0] == L'l' && p[1] == L'l') { aLength = kLongLong; p += 2; }
        else if (*p == L'l') { aLength = kLong; ++p; }
        else if (*p == L'q') { aLength = kLongLong; ++p; }
        else if (*p == L'L') { aLength = kLongDouble; ++p; }
        else if (*p == L'z') { aLength = kSize; ++p; }
        else if (*p == L'j') { aLength = kMax; ++p; }
        else if (*p == L't') { aLength = kPtrDiff; ++p; }
        else if (p[0] == L'I' && p[1] == L'6' && p[2] == L'4') { aLength = kLongLong; p += 3; }

        wchar_t aConv = *p;
        if (aConv == 0)
        {
            // A lone '%' at the end is kept as written.
            theOut.append(aSpecStart, p);
            break;
        }
        ++p;

        // The narrow conversion text for the C library: flags, width, precision.
        std::string aSpec = "%" + aFlags;
        // Width and precision are rebuilt as decimal text, so a '*' value reaches the C library as
        // a literal number.
        if (aWidth >= 0)
            aSpec += std::to_string(aWidth);
        if (aPrecision >= 0)
        {
            aSpec += '.';
            aSpec += std::to_string(aPrecision);
        }

        // Integers and pointers are formatted into this fixed buffer. Floating values go through
        // FormatString, which grows to any length.
        char aNumber[512];
        switch (aConv)
        {
        case L'd':
        case L'i':
        {
            long long aValue;
            switch (aLength)
            {
            case kLong: aValue = va_arg(anArgs, long); break;
            case kLongLong: aValue = va_arg(anArgs, long long); break;
            case kSize: aValue = (long long)va_arg(anArgs, ptrdiff_t); break;
            case kMax: aValue = (long long)va_arg(anArgs, intmax_t); break;
            case kPtrDiff: aValue = (long long)va_arg(anArgs, ptrdiff_t); break;
            case kChar: aValue = (signed char)va_arg(anArgs, int); break;
            case kShort: aValue = (short)va_arg(anArgs, int); break;
            default: aValue = va_arg(anArgs, int); break;
            }
            // Every signed size is widened to long long so that one "lld" suffix serves all of
            // them. hh and h values are first cut to their own width, so 300 printed with %hhd
            // gives 44.
            snprintf(aNumber, sizeof(aNumber), (aSpec + "lld").c_str(), aValue);
            theOut += WidenAscii(aNumber);
            break;
        }
        case L'u':
        case L'o':
        case L'x':
        case L'X':
        {
            unsigned long long aValue;
            switch (aLength)
            {
            case kLong: aValue = va_arg(anArgs, unsigned long); break;
            case kLongLong: aValue = va_arg(anArgs, unsigned long long); break;
            case kSize: aValue = va_arg(anArgs, size_t); break;
            case kMax: aValue = (unsigned long long)va_arg(anArgs, uintmax_t); break;
            case kPtrDiff: aValue = (unsigned long long)va_arg(anArgs, ptrdiff_t); break;
            case kChar: aValue = (unsigned char)va_arg(anArgs, unsigned int); break;
            case kShort: aValue = (unsigned short)va_arg(anArgs, unsigned int); break;
            default: aValue = va_arg(anArgs, unsigned int); break;
            }
            // As above for unsigned sizes, so 0x1FF printed with %hhx gives ff. The original
            // conversion letter keeps octal and hex output.
            snprintf(aNumber, sizeof(aNumber), (aSpec + "ll" + char(aConv)).c_str(), aValue);
            theOut += WidenAscii(aNumber);
            break;
        }
        case L'f':
        case L'F':
        case L'e':
        case L'E':
        case L'g':
        case L'G':
        case L'a':
        case L'A':
        {
            std::string aText;
            if (aLength == kLongDouble)
                aText = FormatString((aSpec + "L" + char(aConv)).c_str(), va_arg(anArgs, long double));
            else
                aText = FormatString((aSpec + char(aConv)).c_str(), va_arg(anArgs, double));
            theOut += WidenAscii(aText.c_str());
            break;
        }
        case L'c':
        case L'C':
        {
            // "%c" is a byte, "%lc" and "%C" a UTF-16 unit.
            std::wstring aChar;
            if (aLength == kLong || aConv == L'C')
            {
                // A code above 0x10FFFF keeps only its low 16 bits, so 0x110041 gives 'A'.
                uint32_t aCode = uint32_t(va_arg(anArgs, wint_t));
                AppendUtf16Char(aChar, aCode <= 0x10FFFF ? aCode : (aCode & 0xFFFF));
            }
            else
            {
                aChar += wchar_t(static_cast<unsigned char>(va_arg(anArgs, int)));
            }
            // Characters and strings are padded here with spaces only. The '0' flag has no effect
            // on them.
            AppendPadded(theOut, aChar, aWidth, leftJustify);
            break;
        }
        case L's':
        case L'S':
        {
            std::wstring aText;
            // Precision limits the units or bytes taken before any conversion. Narrow text goes
            // through StringToWString, and a null pointer prints "(null)".
            if (aLength == kLong || aConv == L'S')
            {
                const wchar_t* aWide = va_arg(anArgs, const wchar_t*);
                if (aWide == nullptr)
                    aText = L"(null)";
                else if (aPrecision >= 0)
                    aText.assign(aWide, wcsnlen(aWide, size_t(aPrecision)));
                else
                    aText = aWide;
            }
            else
            {
                const char* aNarrow = va_arg(anArgs, const char*);
                if (aNarrow == nullptr)
                    aText = L"(null)";
                else if (aPrecision >= 0)
                    aText = StringToWString(std::string(aNarrow, strnlen(aNarrow, size_t(aPrecision))));
                else
                    aText = StringToWString(aNarrow);
            }
            AppendPadded(theOut, aText, aWidth, leftJustify);
            break;
        }
        case L'p':
        {
            snprintf(aNumber, sizeof(aNumber), (aSpec + "p").c_str(), va_arg(anArgs, void*));
            theOut += WidenAscii(aNumber);
            break;
        }
        case L'n':
            // Writing through an argument pointer is never done.
            (void)va_arg(anArgs, void*);
            break;
        default:
            // An unknown conversion is copied as written.
            theOut.append(aSpecStart, p);
            break;
        }
    }
    va_end(anArgs);
}

std::wstring FormatWString(const wchar_t* theFormat, ...)
{
    va_list anArgs;
    va_start(anArgs, theFormat);
    std::wstring aResult;
    VFormatWString(anArgs, aResult, theFormat);
    va_end(anArgs);
    return aResult;
}

std::wstring FormatWithCommas(int theNumber)
{
    // Negative numbers give an empty string.
    if (theNumber < 0)
        return std::wstring();
    std::wstring aDigits = std::to_wstring(theNumber);
    std::wstring aResult;
    for (size_t i = 0; i < aDigits.size(); ++i)
    {
        // A comma goes before each digit that has a multiple of three digits after it. For 1234567
        // (7 digits), commas go before index 1 and index 4, giving "1,234,567".
        if (i > 0 && (aDigits.size() - i) % 3 == 0)
            aResult += L',';
        aResult += aDigits[i];
    }
    return aResult;
}

void DebugPrint(const wchar_t* theFormat, ...)
{
    va_list anArgs;
    va_start(anArgs, theFormat);
    std::wstring aText;
    VFormatWString(anArgs, aText, theFormat);
    va_end(anArgs);
    // The text is always formatted. It reaches stderr, converted to UTF-8, only when
    // VORN_DEBUG_OUTPUT is set to a non-empty value.
    const char* anEnabled = getenv("VORN_DEBUG_OUTPUT");
    if (anEnabled != nullptr && *anEnabled != '\0')
    {
        std::string aNarrow = WStringToString(aText);
        fputs(aNarrow.c_str(), stderr);
    }
}

// ---------------------------------------------------------------------------
// Text conversion and case

std::wstring StringToWString(const std::string& theString)
{
    // Not UTF-8: the byte stands for the character of the same value.
    return Utf8ToUtf16(theString, Utf8BadByte::Latin1);
}

std::string WStringToString(const std::wstring& theString)
{
    std::string aResult;
    // One byte per unit is the least the UTF-8 result can take.
    aResult.reserve(theString.size());
    const size_t n = theString.size();
    for (size_t i = 0; i < n; ++i)
    {
        uint32_t c = uint32_t(theString[i]);
        if (c >= 0xD800 && c <= 0xDBFF)
        {
            uint32_t aLow = (i + 1 < n) ? uint32_t(theString[i + 1]) : 0;
            // A high surrogate with a missing or wrong partner empties the whole result, not just
            // this character.
            if (aLow < 0xDC00 || aLow > 0xDFFF)
                return std::string();
            // 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (aLow - 0xDC00);
            ++i;
        }
        else if ((c >= 0xDC00 && c <= 0xDFFF) || c > 0x10FFFF)
        {
            // An unpaired low surrogate, or no character at all.
            return std::string();
        }
        // An element above 0xFFFF (a wide literal written in the source) is
        // taken as the character it names.
        AppendUtf8Char(aResult, c);
    }
    return aResult;
}

std::wstring ToWideString(const std::string& theString)
{
    return StringToWString(theString);
}

std::wstring ToWideString(const std::wstring& theString)
{
    return theString;
}

std::string ToNarrowString(const std::wstring& theString)
{
    return WStringToString(theString);
}

namespace
{
// C-locale case mapping of one byte, independent of the process locale.
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
inline bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Upper case of one UTF-16 unit: ASCII, Latin-1, Latin Extended-A, Greek and
// Cyrillic, the same on every machine whatever its locale.
wchar_t UnitUpper(wchar_t c)
{
    uint32_t u = uint32_t(c);
    if (u >= 'a' && u <= 'z')
        return wchar_t(u - 32);
    if (u < 0x80)
        return c;
    // The micro sign maps to the Greek capital at 0x39C.
    if (u == 0xB5)
        return wchar_t(0x39C);
    // Latin-1 lower-case letters sit 32 above their capitals; 0xF7 is a sign rather than a letter
    // and is skipped.
    if ((u >= 0xE0 && u <= 0xFE && u != 0xF7))
        return wchar_t(u - 32);
    if (u == 0xFF)
        return wchar_t(0x178);
    if (u >= 0x100 && u <= 0x17F)
    {
        // Pairs: even upper, odd lower, except 0x139-0x148 and 0x179-0x17E
        // where the pairs start at an odd code.
        if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E))
            return (u % 2 == 0) ? wchar_t(u - 1) : c;
        if (u == 0x131)
            return wchar_t('I');
        // 0x138 and 0x149 have no capital here and are returned unchanged, while 0x17F becomes
        // plain 'S'.
        if (u == 0x138 || u == 0x149 || u == 0x17F)
            return u == 0x17F ? wchar_t('S') : c;
        // Everywhere else in the block the even code is the capital, so 0x101 gives 0x100.
        return (u % 2 == 1) ? wchar_t(u - 1) : c;
    }
    // 0x3C2 is excluded because it maps to 0x3A3, not to 0x3C2 - 32.
    if (u >= 0x3B1 && u <= 0x3CB && u != 0x3C2)
        return wchar_t(u - 32);
    if (u == 0x3C2)
        return wchar_t(0x3A3);
    if (u == 0x3AC)
        return wchar_t(0x386);
    // 0x3AD - 37 = 0x388, and likewise for the next two codes.
    if (u >= 0x3AD && u <= 0x3AF)
        return wchar_t(u - 37);
    if (u == 0x3CC)
        return wchar_t(0x38C);
    if (u == 0x3CD || u == 0x3CE)
        return wchar_t(u - 63);
    // The basic Cyrillic lower case sits 32 above its capitals, and the 0x450 block sits 80 above
    // the 0x400 block.
    if (u >= 0x430 && u <= 0x44F)
        return wchar_t(u - 32);
    if (u >= 0x450 && u <= 0x45F)
        return wchar_t(u - 80);
    return c;
}

template <typename String, typename Map>
String MapEach(String theString, Map theMap)
{
    // theString arrives by value, so the mapped copy is what is returned.
    for (auto& c : theString)
        c = theMap(c);
    return theString;
}
} // namespace

std::string StringToUpper(const std::string& theString)
{
    return MapEach(theString, AsciiUpper);
}

std::string StringToLower(const std::string& theString)
{
    return MapEach(theString, AsciiLower);
}

std::string MakeLowerCase(const std::string& theString)
{
    return StringToLower(theString);
}

std::wstring WStringToUpper(const std::wstring& theString)
{
    return MapEach(theString, UnitUpper);
}

std::string TrimString(const std::string& theString)
{
    size_t aStart = 0;
    // Leading and trailing space and the C control characters from tab through carriage return are
    // removed; a string made only of these gives "".
    while (aStart < theString.size() && IsCSpace(theString[aStart]))
        ++aStart;
    size_t anEnd = theString.size();
    while (anEnd > aStart && IsCSpace(theString[anEnd - 1]))
        --anEnd;
    return theString.substr(aStart, anEnd - aStart);
}

int FindNoCase(const std::string& theText, const std::string& thePattern)
{
    for (size_t i = 0; i < theText.size(); ++i)
    {
        // The loop stops as soon as fewer characters remain than the pattern holds. An empty
        // pattern matches at 0 in a non-empty text, but gives -1 for an empty text.
        if (theText.size() - i < thePattern.size())
            return -1;
        size_t k = 0;
        // Only ASCII letters are folded; other bytes must match exactly.
        while (k < thePattern.size() && AsciiLower(theText[i + k]) == AsciiLower(thePattern[k]))
            ++k;
        if (k == thePattern.size())
            return int(i);
    }
    return -1;
}

std::wstring XmlDecode(const std::wstring& theString)
{
    std::wstring aResult = theString;
    XmlDecodeInPlace(aResult);
    return aResult;
}

void XmlDecodeInPlace(std::wstring& theString)
{
    size_t i = theString.find(L'&');
    // With no '&' the string is left untouched.
    if (i == std::wstring::npos)
        return;
    // What is decoded never grows, so it is written over what was read:
    // everything from i on is still the input.
    wchar_t* const aChars = theString.data();
    const size_t aSize = theString.size();
    // Once no ';' follows, no later '&' starts an entity either: knowing
    // that keeps a long run of '&' without one from being searched again
    // and again.
    bool aSemiAhead = true;
    // isName reads the characters just after the '&' at the current i, which it captures by
    // reference.
    auto isName = [&](size_t theLength, const wchar_t* theName, size_t theNameLength)
    {
        if (theLength != theNameLength)
            return false;
        for (size_t k = 0; k < theLength; k++)
            if (aChars[i + 1 + k] != theName[k])
                return false;
        return true;
    };
    size_t aTo = i;
    while (i < aSize)
    {
        // aChars[i] is a '&'.
        const size_t aSemi = aSemiAhead ? theString.find(L';', i + 1) : std::wstring::npos;
        if (aSemi == std::wstring::npos)
        {
            aSemiAhead = false;
            aChars[aTo++] = L'&';
            ++i;
        }
        else
        {
            // aLength counts the characters between '&' and ';'.
            const size_t aLength = aSemi - i - 1;
            // A name not in the list collapses everything from '&' through ';' into a single '&'.
            // For example, "&foo;" becomes "&", and "a & b; c" becomes "a & c".
            wchar_t aChar = L'&';
            if (isName(aLength, L"lt", 2)) aChar = L'<';
            else if (isName(aLength, L"amp", 3)) aChar = L'&';
            else if (isName(aLength, L"gt", 2)) aChar = L'>';
            else if (isName(aLength, L"quot", 4)) aChar = L'"';
            else if (isName(aLength, L"apos", 4)) aChar = L'\'';
            else if (isName(aLength, L"nbsp", 4)) aChar = L' ';
            else if (isName(aLength, L"cr", 2)) aChar = L'\n';
            // Each step writes one character for at least one read, so aTo never passes i.
            aChars[aTo++] = aChar;
            i = aSemi + 1;
        }
        // The text up to the next '&' as it stands, at once.
        size_t anAmp = theString.find(L'&', i);
        if (anAmp == std::wstring::npos)
            anAmp = aSize;
        // move is used because source and destination may overlap within the same buffer.
        std::char_traits<wchar_t>::move(aChars + aTo, aChars + i, anAmp - i);
        aTo += anAmp - i;
        i = anAmp;
    }
    theString.resize(aTo);
}

// ---------------------------------------------------------------------------
// Number parsing

namespace
{
template <typename String>
bool ParseInt(const String& theString, int& theOut)
{
    // theOut is 0 on every failure. An empty string fails, while "-" alone succeeds with 0.
    theOut = 0;
    if (theString.empty())
        return false;
    size_t i = 0;
    bool aNegative = false;
    if (theString[0] == '-')
    {
        aNegative = true;
        i = 1;
    }
    uint32_t aBase = 10;
    uint32_t aValue = 0;
    for (; i < theString.size(); ++i)
    {
        uint32_t c = uint32_t(theString[i]);
        // 'x' is taken only at index 1 while the value is still zero, so "0x1F" gives 31 and "0x"
        // gives 0. With a leading '-', index 1 is the first digit, so "-0x5" fails at the 'x'.
        if (i == 1 && (c == 'x' || c == 'X') && aValue == 0)
        {
            aBase = 16;
            continue;
        }
        uint32_t aDigit;
        if (c >= '0' && c <= '9')
            aDigit = c - '0';
        else if (aBase == 16 && c >= 'a' && c <= 'f')
            aDigit = c - 'a' + 10;
        else if (aBase == 16 && c >= 'A' && c <= 'F')
            aDigit = c - 'A' + 10;
        else
            return false;
        // Overflow wraps modulo 2^32, so "4294967297" gives 1.
        aValue = aValue * aBase + aDigit; // wraps, as an int would
    }
    // The negation is done in unsigned arithmetic, so "-2147483648" gives the smallest int.
    if (aNegative)
        aValue = 0u - aValue;
    theOut = int(aValue);
    return true;
}
} // namespace

bool StringToInt(const std::string theString, int& theOut)
{
    return ParseInt(theString, theOut);
}

bool WStringToInt(const std::wstring theString, int& theOut)
{
    return ParseInt(theString, theOut);
}

bool WStringToDouble(const std::wstring theString, double& theOut)
{
    theOut = 0;
    if (theString.empty())
        return false;
    size_t i = 0;
    bool aNegative = false;
    if (theString[0] == L'-')
    {
        aNegative = true;
        i = 1;
    }
    double aValue = 0;
    bool aFraction = false;
    // "2.25" builds 2, then adds 2 * 0.1 and 5 * 0.01. There is no exponent or '+' sign, and a
    // second '.' fails. "-" and "." alone succeed with 0.
    double aFactor = 0.1;
    for (; i < theString.size(); ++i)
    {
        wchar_t c = theString[i];
        if (c == L'.' && !aFraction)
        {
            aFraction = true;
            continue;
        }
        if (c < L'0' || c > L'9')
            return false;
        int aDigit = int(c - L'0');
        if (aFraction)
        {
            aValue += aDigit * aFactor;
            aFactor /= 10;
        }
        else
        {
            aValue = aValue * 10 + aDigit;
        }
    }
    theOut = aNegative ? -aValue : aValue;
    return true;
}

// ---------------------------------------------------------------------------
// Paths

namespace
{
inline bool IsSep(char c) { return c == '\\' || c == '/'; }
inline bool IsSepW(wchar_t c) { return c == L'\\' || c == L'/'; }

size_t LastSep(const std::string& thePath)
{
    return thePath.find_last_of("\\/");
}
} // namespace

std::string GetFileName(const std::string& thePath, bool noExtension)
{
    size_t aSep = LastSep(thePath);
    std::string aName = (aSep == std::string::npos) ? thePath : thePath.substr(aSep + 1);
    if (noExtension)
    {
        // Only a dot after the last separator counts, so "dir/file.tar.gz" gives "file.tar" and
        // "a.b/c" gives "c".
        size_t aDot = thePath.rfind('.');
        if (aDot != std::string::npos && (aSep == std::string::npos || aDot > aSep))
        {
            size_t aNameStart = (aSep == std::string::npos) ? 0 : aSep + 1;
            aName = thePath.substr(aNameStart, aDot - aNameStart);
        }
    }
    return aName;
}

std::string GetFileFolder(const std::string& thePath, bool withSlash)
{
    size_t aSep = LastSep(thePath);
    if (aSep == std::string::npos)
        return std::string();
    // withSlash keeps the separator itself; a path with no separator gives "".
    return thePath.substr(0, withSlash ? aSep + 1 : aSep);
}

std::wstring GetFileFolderW(const std::wstring& thePath)
{
    size_t aSep = thePath.find_last_of(L"\\/");
    if (aSep == std::wstring::npos)
        return std::wstring();
    return thePath.substr(0, aSep);
}

std::string RemoveTrailingSlash(const std::string& thePath)
{
    if (!thePath.empty() && IsSep(thePath.back()))
        return thePath.substr(0, thePath.size() - 1);
    return thePath;
}

std::wstring RemoveTrailingSlashW(const std::wstring& thePath)
{
    if (!thePath.empty() && IsSepW(thePath.back()))
        return thePath.substr(0, thePath.size() - 1);
    return thePath;
}

std::string AddTrailingSlash(const std::string& thePath)
{
    if (thePath.empty() || IsSep(thePath.back()))
        return thePath;
    // The separator added is always '\\', even when the path uses '/'. An empty path stays empty.
    return thePath + '\\';
}

std::string ResolveRelativePath(const std::string& theRelativePath, const std::string& theBaseFolder)
{
    std::string aRel = theRelativePath;
    // A ':' as the second character marks a drive-qualified path, which is returned unchanged.
    if (aRel.size() >= 2 && aRel[1] == ':')
        return aRel;

    char aSep = '/';
    // The result uses '\\' if either input contains one, and '/' otherwise.
    if (aRel.find('\\') != std::string::npos || theBaseFolder.find('\\') != std::string::npos)
        aSep = '\\';

    std::string aBase = theBaseFolder;
    std::string aDrive;
    if (aBase.size() >= 2 && aBase[1] == ':')
    {
        // The drive prefix is set aside so that ".." steps never climb into it.
        aDrive = aBase.substr(0, 2);
        aBase = aBase.substr(2);
    }
    if (!aBase.empty() && !IsSep(aBase.back()))
        aBase += aSep;

    // Leading components of the relative path are applied to the base until the first ordinary
    // name. For example, base "a/b" with "../c/d" gives "a/" then "a/c/", and the remaining "d" is
    // appended, giving "a/c/d".
    while (!aBase.empty())
    {
        size_t aPos = aRel.find_first_of("\\/");
        if (aPos == std::string::npos)
            break;
        std::string aComponent = aRel.substr(0, aPos);
        aRel = aRel.substr(aPos + 1);
        if (aComponent == "..")
        {
            // The last component of the base: after its second-to-last separator.
            size_t aPrev = aBase.size() >= 2 ? aBase.find_last_of("\\/", aBase.size() - 2) : std::string::npos;
            std::string aLast = (aPrev == std::string::npos) ? aBase : aBase.substr(aPrev + 1);
            // A base that already ends in ".." cannot be shortened, so another ".." is added
            // instead.
            if (aLast.size() == 3 && aLast[0] == '.' && aLast[1] == '.' && IsSep(aLast[2]))
                aBase += std::string("..") + aSep;
            else
                aBase = (aPrev == std::string::npos) ? std::string() : aBase.substr(0, aPrev + 1);
        }
        else if (aComponent == ".")
        {
        }
        else if (aComponent.empty())
        {
            // A leading separator in the relative path means it starts at the root.
            aBase = std::string(1, aSep);
            break;
        }
        else
        {
            // The first ordinary name ends the walk, so any later ".." stays in the result as
            // written.
            aBase += aComponent + aSep;
            break;
        }
    }

    std::string aResult = aDrive + aBase + aRel;
    for (char& c : aResult)
    {
        if (IsSep(c))
            c = aSep;
    }
    return aResult;
}

bool FileExistsOnDisk(const std::string& thePath)
{
    // One trailing separator is removed first, and an empty path is never reported as existing.
    std::string aPath = RemoveTrailingSlash(thePath);
    return !aPath.empty() && Platform::FileExists(aPath);
}

bool FileExistsOnDiskW(const std::wstring& thePath)
{
    return FileExistsOnDisk(WStringToString(thePath));
}

uint64_t GetFileDate(const std::string& thePath)
{
    if (thePath.empty())
        return 0;
    return Platform::FileTimeToUnixTime(Platform::GetFileWriteTime(thePath));
}

void CreateDirectories(const std::wstring& thePath)
{
    std::string aPath = WStringToString(thePath);
    // Each prefix ending just before a separator is created in turn. Starting at index 1 stops a
    // leading separator from giving an empty prefix. Results of CreateFolder are not checked.
    for (size_t i = 1; i < aPath.size(); ++i)
    {
        if (IsSep(aPath[i]))
            Platform::CreateFolder(aPath.substr(0, i));
    }
    if (!aPath.empty())
        Platform::CreateFolder(aPath);
}

namespace
{
bool DeleteTree(const fs::path& theFolder)
{
    std::error_code anError;
    fs::directory_iterator anIt(theFolder, anError);
    // A folder that cannot be listed is reported as a failure, and nothing in it is removed.
    if (anError)
        return false;
    bool aSuccess = true;
    for (const fs::directory_entry& anEntry : anIt)
    {
        std::error_code anEntryError;
        // A link is removed as itself; the tree it points at is left alone.
        fs::file_status aStatus = anEntry.symlink_status(anEntryError);
        if (anEntryError)
        {
            // A failure on one entry is recorded, and the remaining entries are still processed.
            aSuccess = false;
            continue;
        }
        if (aStatus.type() == fs::file_type::directory)
        {
            if (!DeleteTree(anEntry.path()))
                aSuccess = false;
        }
        else if (!fs::remove(anEntry.path(), anEntryError) || anEntryError)
        {
            aSuccess = false;
        }
    }
    // The folder itself is removed last, which fails if any entry inside it remained.
    if (!fs::remove(theFolder, anError) || anError)
        aSuccess = false;
    return aSuccess;
}
} // namespace

bool DeleteDirectoryTree(const std::string& thePath)
{
    // Paths shorter than two characters are refused outright.
    if (thePath.size() < 2)
        return false;
    // A path made only of separators names the root of the disk, which is
    // never deleted.
    std::string aPath = RemoveTrailingSlash(Platform::ResolvePath(thePath));
    if (aPath.find_first_not_of('/') == std::string::npos)
        return false;
    std::error_code anError;
    // symlink_status is used so that a link to a folder is refused rather than followed.
    if (fs::symlink_status(aPath, anError).type() != fs::file_type::directory)
        return false;
    return DeleteTree(aPath);
}

// ---------------------------------------------------------------------------
// Whole files and UTF-16 text

std::wstring DecodeUtf16Text(const std::vector<uint8_t>& theBytes)
{
    std::wstring aUnits;
    const size_t n = theBytes.size();
    // After a UTF-8 byte-order mark, the rest is read as UTF-8, with StringToWString's Latin-1
    // treatment of bad bytes.
    if (n >= 3 && theBytes[0] == 0xEF && theBytes[1] == 0xBB && theBytes[2] == 0xBF)
    {
        aUnits = StringToWString(std::string(theBytes.begin() + 3, theBytes.end()));
    }
    else
    {
        bool aBigEndian = false;
        size_t aStart = 0;
        // FF FE means little-endian and FE FF big-endian. With no mark at all the bytes are read
        // as little-endian.
        if (n >= 2 && theBytes[0] == 0xFF && theBytes[1] == 0xFE)
            aStart = 2;
        else if (n >= 2 && theBytes[0] == 0xFE && theBytes[1] == 0xFF)
        {
            aStart = 2;
            aBigEndian = true;
        }
        aUnits.reserve((n - aStart) / 2);
        // A last odd byte is no whole unit and is dropped.
        for (size_t i = aStart; i + 1 < n; i += 2)
        {
            uint32_t aUnit = aBigEndian ? (uint32_t(theBytes[i]) << 8) | theBytes[i + 1]
                                        : (uint32_t(theBytes[i + 1]) << 8) | theBytes[i];
            aUnits += wchar_t(aUnit);
        }
    }
    // Text mode: CR LF arrives as LF.
    std::wstring aText;
    aText.reserve(aUnits.size());
    for (size_t i = 0; i < aUnits.size(); ++i)
    {
        // A CR that is not followed by LF is kept.
        if (aUnits[i] == L'\r' && i + 1 < aUnits.size() && aUnits[i + 1] == L'\n')
            continue;
        aText += aUnits[i];
    }
    return aText;
}

bool ReadUtf16TextFile(const std::string& thePath, std::wstring& theText)
{
    theText.clear();
    std::vector<uint8_t> aBytes;
    // An empty path, a folder, or a failed ReadWholeFile call (passed kMaxTextFileBytes) returns
    // false with theText empty.
    if (thePath.empty() || Platform::FolderExists(thePath) ||
        !Platform::ReadWholeFile(thePath, aBytes, kMaxTextFileBytes))
        return false;
    theText = DecodeUtf16Text(aBytes);
    return true;
}

bool ReadUtf16TextFile(const std::wstring& thePath, std::wstring& theText)
{
    return ReadUtf16TextFile(WStringToString(thePath), theText);
}

bool Utf16TextFile::Open(const std::string& thePath)
{
    // Closing first means a failed open leaves the object empty and not open.
    Close();
    mOpen = ReadUtf16TextFile(thePath, mText);
    return mOpen;
}

bool Utf16TextFile::Open(const std::wstring& thePath)
{
    return Open(WStringToString(thePath));
}

void Utf16TextFile::OpenBytes(const std::vector<uint8_t>& theBytes)
{
    Close();
    // Any byte vector decodes, so OpenBytes always ends open.
    mText = DecodeUtf16Text(theBytes);
    mOpen = true;
}

void Utf16TextFile::Close()
{
    mText.clear();
    mPos = 0;
    mOpen = false;
}

int Utf16TextFile::GetUnit()
{
    if (mPos >= mText.size())
        return -1;
    // Units come back as 0..65535, so -1 stands only for the end of the text.
    return int(uint16_t(mText[mPos++]));
}

std::wstring Utf16TextFile::ReadRest()
{
    std::wstring aRest = mPos < mText.size() ? mText.substr(mPos) : std::wstring();
    // After this, GetUnit returns -1 until the next Open.
    mPos = mText.size();
    return aRest;
}

// ---------------------------------------------------------------------------
// System

bool IsWin9x()
{
    // These answers are fixed constants and do not inspect the system.
    return false;
}

bool IsVistaOrLater()
{
    return true;
}

std::wstring GetAppDataFolder()
{
    return gAppDataFolder;
}

namespace
{
struct ResultName
{
    HResult mCode;
    const char* mName;
};

// VORN_RESULT_CODES expands this once per code, giving a row of the value and the name as text.
#define VORN_RESULT_ROW(name, value) {value, #name},
const ResultName gResultNames[] = {VORN_RESULT_CODES(VORN_RESULT_ROW)};
#undef VORN_RESULT_ROW
} // namespace

std::string GetDirectXErrorString(HResult theResult)
{
    // The search is linear and the first matching row wins. An unknown code gives lower-case hex
    // with no prefix, so 0x8007000E gives "8007000e".
    for (const ResultName& aRow : gResultNames)
    {
        if (aRow.mCode == theResult)
            return aRow.mName;
    }
    return FormatString("%x", unsigned(theResult));
}

HResult GetDirectXErrorCode(const std::string& theName)
{
    for (const ResultName& aRow : gResultNames)
    {
        if (theName == aRow.mName)
            return aRow.mCode;
    }
    // An unknown name gives 0.
    return 0;
}

void SetAppDataFolder(const std::wstring& thePath)
{
    gAppDataFolder = thePath;
    // An empty path stays empty; otherwise '\\' is added unless the path already ends in '\\' or
    // '/'.
    if (!gAppDataFolder.empty() && !IsSepW(gAppDataFolder.back()))
        gAppDataFolder += L'\\';
}

} // namespace Vorn
