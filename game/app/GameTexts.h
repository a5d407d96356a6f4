#pragma once
// The player's texts by numeric id, read from the UTF-16 file
// "data/gametexts.txt", and the small line readers and splitters the game
// uses for its other text files and for space-separated attribute values.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace Vorn
{

class Utf16TextFile;

class CGameTexts
{
public:
    CGameTexts() = default;

    // Reads the file (UTF-16, a byte-order mark consumed, CR LF read as LF);
    // a missing file leaves the table as it is.
    bool Load(const std::string& thePath = "data/gametexts.txt");
    // The same from text already decoded.
    void LoadText(const std::wstring& theText);
    // A copy of the text, or an empty text for an unknown id.
    std::wstring Get(int theId) const;
    size_t GetCount() const { return mTexts.size(); }

private:
    void ReadLines(Utf16TextFile& theFile);
    std::map<int32_t, std::wstring> mTexts;
};

// The next non-empty line of a UTF-16 text file: "\n" or "/n" become a line
// break, a tab four spaces. An empty result means the end of the file.
std::wstring ReadTextLineW(Utf16TextFile& theFile);
// The same for a byte file: only "\n" makes a line break, CR bytes are dropped.
std::string ReadTextLine(FILE* theFile);
// The text before the first space (all of it when there is none).
std::wstring FirstWordW(const std::wstring& theText);
// Splits at spaces and appends the items: runs of spaces and a trailing
// space give no empty items, a leading space gives one empty first item.
void SplitOnSpaces(const std::string& theText, std::vector<std::string>& theItems);
void SplitOnSpacesW(const std::wstring& theText, std::vector<std::wstring>& theItems);

// Fills a text's placeholders with the values in order. A placeholder is a
// printf-style conversion ("%i", "%d", "%s", "%ls", "%.2f", ...), replaced
// as a whole by the next value, which the caller has formatted; "%%" gives
// "%". Placeholders without a value stay as they are. The text is never used
// as a format, so texts from data files cannot reach printf.
std::wstring FillText(const std::wstring& theText, const std::vector<std::wstring>& theValues);

} // namespace Vorn
