// The game texts table and the text-line helpers.
#include "game/app/GameTexts.h"

#include <cstdlib>

#include "framework/core/Common.h"

namespace Vorn
{

namespace
{

// atoi's reading of a wide word: leading white space, a sign, then digits;
// anything else ends the number. Saturates instead of overflowing.
int32_t WideAtoi(const std::wstring& theWord)
{
    // White space is the space and the codes from tab to carriage return.
    size_t i = 0;
    while (i < theWord.size() && (theWord[i] == L' ' || (theWord[i] >= L'\t' && theWord[i] <= L'\r')))
        i++;
    bool aNegative = false;
    if (i < theWord.size() && (theWord[i] == L'-' || theWord[i] == L'+'))
        aNegative = theWord[i++] == L'-';
    int64_t aValue = 0;
    for (; i < theWord.size() && theWord[i] >= L'0' && theWord[i] <= L'9'; i++)
    {
        // Capping at 2^31 after every digit keeps the 64-bit sum from overflowing on any digit
        // count. "99999999999" gives 2147483647 and "-99999999999" gives -2147483648, while
        // "12abc" gives 12.
        aValue = aValue * 10 + (theWord[i] - L'0');
        if (aValue > 0x80000000LL)
            aValue = 0x80000000LL;
    }
    if (aNegative)
        aValue = -aValue;
    if (aValue > 0x7FFFFFFFLL)
        aValue = 0x7FFFFFFFLL;
    return static_cast<int32_t>(aValue);
}

template <class Text>
void SplitOnSpacesT(const Text& theText, std::vector<Text>& theItems)
{
    Text aCurrent;
    bool aPreviousSpace = false;
    for (auto c : theText)
    {
        // Only the space character splits; tabs stay inside items. " a  b " gives "", "a" and "b":
        // the leading space pushes the empty current item, the second space of the run is skipped,
        // and the trailing space leaves nothing behind. An empty text adds no items.
        if (c == ' ')
        {
            if (!aPreviousSpace)
                theItems.push_back(aCurrent);
            aCurrent.clear();
            aPreviousSpace = true;
        }
        else
        {
            aCurrent += c;
            aPreviousSpace = false;
        }
    }
    if (!aCurrent.empty())
        theItems.push_back(aCurrent);
}

} // namespace

bool CGameTexts::Load(const std::string& thePath)
{
    Utf16TextFile aFile;
    // The table is merged into, not cleared. A later load overwrites equal ids and keeps the rest.
    if (!aFile.Open(thePath))
        return false;
    ReadLines(aFile);
    return true;
}

void CGameTexts::LoadText(const std::wstring& theText)
{
    // Back to the file's own bytes (UTF-16 LE with its mark), read as a file.
    std::vector<uint8_t> aBytes = {0xFF, 0xFE};
    for (wchar_t c : theText)
    {
        // Each unit is written low byte first after the FF FE mark, the layout Load reads from
        // disk.
        aBytes.push_back(static_cast<uint8_t>(c & 0xFF));
        aBytes.push_back(static_cast<uint8_t>((c >> 8) & 0xFF));
    }
    Utf16TextFile aFile;
    aFile.OpenBytes(aBytes);
    ReadLines(aFile);
}

void CGameTexts::ReadLines(Utf16TextFile& theFile)
{
    for (;;)
    {
        std::wstring aLine = ReadTextLineW(theFile);
        // ReadTextLineW skips blank lines, so an empty line here can only mean the end of the
        // text.
        if (aLine.empty())
            break;
        std::wstring aWord = FirstWordW(aLine);
        int32_t anId = WideAtoi(aWord);
        // A line whose first word is not a non-zero number, such as a comment or a heading, is
        // skipped.
        if (anId == 0)
            continue;
        // Exactly one space after the id is dropped. "12 Hello" gives "Hello", "12  x" gives " x",
        // and "12" alone gives an empty text.
        mTexts[anId] = aLine.size() > aWord.size() + 1 ? aLine.substr(aWord.size() + 1) : std::wstring();
    }
}

std::wstring CGameTexts::Get(int theId) const
{
    auto it = mTexts.find(theId);
    return it != mTexts.end() ? it->second : std::wstring();
}

std::wstring ReadTextLineW(Utf16TextFile& theFile)
{
    std::wstring aLine;
    for (;;)
    {
        int aUnit = theFile.GetUnit();
        if (aUnit < 0)
            return aLine;
        // A line break ends the line only when text has been collected, so blank lines vanish. A
        // last line with no break is still returned at the end of the file.
        if (aUnit == L'\n')
        {
            if (!aLine.empty())
                return aLine;
        }
        else if (aUnit == L'n' && !aLine.empty() && (aLine.back() == L'\\' || aLine.back() == L'/'))
            aLine.back() = L'\n';
        else if (aUnit == L'\t')
            aLine += L"    ";
        else
            aLine += static_cast<wchar_t>(aUnit);
    }
}

std::string ReadTextLine(FILE* theFile)
{
    std::string aLine;
    // A null file reads as an empty line, the same as the end of a file.
    if (theFile == nullptr)
        return aLine;
    for (;;)
    {
        int c = std::fgetc(theFile);
        if (c == EOF)
            return aLine;
        if (c == '\r')
            continue;
        if (c == '\n')
        {
            if (!aLine.empty())
                return aLine;
        }
        else if (c == 'n' && !aLine.empty() && aLine.back() == '\\')
            aLine.back() = '\n';
        else if (c == '\t')
            aLine += "    ";
        else
            aLine += static_cast<char>(c);
    }
}

std::wstring FirstWordW(const std::wstring& theText)
{
    // Only a space ends the word; a tab does not.
    size_t aSpace = theText.find(L' ');
    return aSpace == std::wstring::npos ? theText : theText.substr(0, aSpace);
}

void SplitOnSpaces(const std::string& theText, std::vector<std::string>& theItems) { SplitOnSpacesT(theText, theItems); }

void SplitOnSpacesW(const std::wstring& theText, std::vector<std::wstring>& theItems)
{
    SplitOnSpacesT(theText, theItems);
}

std::wstring FillText(const std::wstring& theText, const std::vector<std::wstring>& theValues)
{
    std::wstring anOut;
    size_t aNext = 0;
    for (size_t i = 0; i < theText.size(); i++)
    {
        if (theText[i] != L'%')
        {
            anOut += theText[i];
            continue;
        }
        // The doubled percent consumes both characters and uses no value.
        if (i + 1 < theText.size() && theText[i + 1] == L'%')
        {
            anOut += L'%';
            i++;
            continue;
        }
        // Flags, width, precision and length, then the conversion letter.
        size_t j = i + 1;
        // A space counts as a flag, so "100% done" with a value left consumes "% d" as a
        // conversion, as printf would.
        while (j < theText.size() && std::wstring_view(L"-+ #0123456789.lhzjtL").find(theText[j]) != std::wstring_view::npos)
            j++;
        bool aConversion = j < theText.size() && std::wstring_view(L"diuxXfFeEgGsScC").find(theText[j]) != std::wstring_view::npos;
        if (!aConversion || aNext >= theValues.size())
        {
            // Only the '%' is copied here. The flags and letter that follow are copied one by one
            // as plain text on the next passes.
            anOut += theText[i];
            continue;
        }
        anOut += theValues[aNext++];
        // The loop's increment then moves past the conversion letter. "Score: %i of %ls" with "5"
        // and "9" gives "Score: 5 of 9".
        i = j;
    }
    return anOut;
}

} // namespace Vorn
