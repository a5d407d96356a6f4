// Outside text through the common helpers: UTF-16 text-file decoding, UTF-8
// conversion, entity decoding, number parsing and relative paths.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/core/Common.h"

using namespace Vorn;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> aBytes(data, data + size);
    // Decoding can never yield more units than there were bytes; more would mean it invented text.
    std::wstring aText = DecodeUtf16Text(aBytes);
    if (aText.size() > size)
        abort();

    std::string aNarrow(reinterpret_cast<const char*>(data), size);
    std::wstring aWide = StringToWString(aNarrow);
    for (wchar_t c : aWide)
    {
        // Each unit must fit 16 bits, even where wchar_t is 32 bits wide.
        if (uint32_t(c) > 0xFFFF)
            abort();
    }
    // Valid UTF-8 survives the round trip unchanged.
    std::string aBack = WStringToString(aWide);
    // An empty result is skipped because the conversion may give nothing at all for input it
    // rejects.
    if (!aBack.empty() && StringToWString(aBack) != aWide)
        abort();

    if (XmlDecode(aText).size() > aText.size())
        abort();
    int anInt = 0;
    double aDouble = 0;
    // A failed parse must leave the output at its starting 0.
    if (!StringToInt(aNarrow, anInt) && anInt != 0)
        abort();
    WStringToInt(aText, anInt);
    WStringToDouble(aText, aDouble);
    WStringToUpper(aText);
    WStringToString(aText);

    // The first newline splits the input into base and relative parts; input without one skips the
    // call.
    size_t aSplit = aNarrow.find('\n');
    if (aSplit != std::string::npos)
        ResolveRelativePath(aNarrow.substr(0, aSplit), aNarrow.substr(aSplit + 1));
    GetFileName(aNarrow, true);
    GetFileFolder(aNarrow, true);
    FindNoCase(aNarrow, "a");
    TrimString(aNarrow);

    Utf16TextFile aFile;
    aFile.OpenBytes(aBytes);
    size_t aCount = 0;
    // Reading unit by unit must count exactly as many units as DecodeUtf16Text returned for the
    // same bytes.
    while (aFile.GetUnit() >= 0)
        ++aCount;
    if (aCount != aText.size())
        abort();
    return 0;
}
