// Tweakable constants: the registry of constants by source file and line,
// and the reparse that reads their values from the source files again.
#include "framework/app/TweakableConstants.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "framework/core/Common.h"
#include "platform/os/CommandLine.h"
#include "platform/window/MessageBox.h"

namespace Vorn
{

namespace
{

// One registered constant. The record sits on the heap because RegisterModVal hands its address to
// the constant's static pointer, and later registrations and reparses write into that same object.
struct MarkerEntry
{
    int mCounter = 0;
    int mLine = 0;
    std::unique_ptr<ModValRecord> mRecord;
};

// ParseFile walks mMarkers in counter order while it reads the file's lines upward, so it expects
// counters to rise with line numbers within a file.
struct FileEntry
{
    // Set by each registration; ReparseModValues parses only files that have it set.
    bool mUsed = false;
    std::map<int, MarkerEntry> mMarkers; // by counter
};

struct ModValRegistry
{
    // Guards every field; RegisterModVal, ReparseModValues, GetModValMessage and ResetModValues
    // each hold it for their whole run, and Show writes mLastMessage while the reparse holds it.
    std::mutex mLock;
    std::map<std::string, FileEntry> mFiles;
    // The newest date seen so far. The first reparse sets it to the program file's date, and a
    // reparse counts as a change only when some source file is newer than it.
    uint64_t mBaseline = 0;
    bool mBaselineSet = false;
    std::string mLastMessage;
};

ModValRegistry& Registry()
{
    // Allocated once and never deleted, so constants that register during static initialisation or
    // destruction in any translation unit still find it.
    static ModValRegistry* sRegistry = new ModValRegistry();
    return *sRegistry;
}

// sizeof minus one is the tag's length without the terminator, as the comparison and the skip in
// SplitMarker use it.
const char kMarkerTag[] = "VORNMODVAL";

// Splits "VORNMODVAL<file><counter>,<line>": the suffix is read backwards
// over digits with one ','.
bool SplitMarker(const char* theMarker, std::string& theFile, int& theCounter, int& theLine)
{
    if (theMarker == nullptr || std::strncmp(theMarker, kMarkerTag, sizeof(kMarkerTag) - 1) != 0)
        return false;
    std::string aText = theMarker + sizeof(kMarkerTag) - 1;
    size_t aPos = aText.size();
    int aCommas = 0;
    while (aPos > 0 && (std::isdigit(static_cast<unsigned char>(aText[aPos - 1])) || aText[aPos - 1] == ','))
    {
        // A second comma ends the walk, so in "x1,2,3" only "2,3" is taken as counter and line.
        if (aText[aPos - 1] == ',' && ++aCommas > 1)
            break;
        aPos--;
    }
    // aPos at 0 means there is no file name before the digits, and aPos at the end means there are
    // no digits at all.
    if (aPos == 0 || aPos == aText.size())
        return false;
    // Both numbers are required; a suffix such as "12" with no comma fails here and RegisterModVal
    // returns null.
    if (std::sscanf(aText.c_str() + aPos, "%d,%d", &theCounter, &theLine) != 2)
        return false;
    theFile = aText.substr(0, aPos);
    return true;
}

void Show(const std::string& theText, const char* theCaption, uint32_t theFlags)
{
    // Kept so GetModValMessage can return the text even when nobody saw the box.
    Registry().mLastMessage = theText;
    ShowMessageBox(0, StringToWString(theText), StringToWString(theCaption), theFlags);
}

// Reads the argument of a constant after its '(': a string, an int or a
// double, as the source writes it.
bool ParseArgument(const char* theText, ModValRecord& theRecord)
{
    const char* p = theText;
    while (*p == ' ' || *p == '\t')
        p++;
    if (*p == '"')
    {
        std::string aString;
        for (p++; *p != '"'; p++)
        {
            if (*p == 0)
                return false;
            if (*p == '\\')
            {
                p++;
                switch (*p)
                {
                case '"': aString += '"'; break;
                case '\\': aString += '\\'; break;
                case 'n': aString += '\n'; break;
                case 't': aString += '\t'; break;
                default: return false;
                }
            }
            else
                aString += *p;
        }
        p++;
        while (*p == ' ')
            p++;
        theRecord.mString = aString;
        return true;
    }
    // An int: optional '-', decimal or 0x hexadecimal digits, then ')'.
    const char* q = p;
    bool aNegative = *q == '-';
    if (aNegative)
        q++;
    if (std::isdigit(static_cast<unsigned char>(*q)))
    {
        char* anEnd = nullptr;
        long long aValue = 0;
        // Hexadecimal is taken only when a hex digit follows the "0x"; "0x)" is read in decimal as
        // 0, and its 'x' then fails the ')' test and the double test.
        if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X') && std::isxdigit(static_cast<unsigned char>(q[2])))
            aValue = std::strtoll(q + 2, &anEnd, 16);
        else
            aValue = std::strtoll(q, &anEnd, 10);
        const char* e = anEnd;
        while (*e == ' ')
            e++;
        // Only a whole number closed by ')' is an int; otherwise the text is scanned again as a
        // double from q.
        if (*e == ')')
        {
            theRecord.mInt = int32_t(aNegative ? -aValue : aValue);
            theRecord.mDouble = double(theRecord.mInt);
            return true;
        }
        // A double: digits, optionally '.' and digits, optionally 'f', then ')'.
        e = q;
        // Example: "1.5f)" stops strtoll at '.', so this scan takes "1.5", skips the 'f' and finds
        // ')'. The double is 1.5 and mInt is 1. There is no exponent form, and ".5" fails because
        // no digit comes first.
        while (std::isdigit(static_cast<unsigned char>(*e)))
            e++;
        if (*e == '.')
            for (e++; std::isdigit(static_cast<unsigned char>(*e)); e++)
            {
            }
        std::string aNumber(q, e);
        if (*e == 'f' || *e == 'F')
            e++;
        while (*e == ' ')
            e++;
        if (*e != ')')
            return false;
        double aDouble = std::atof(aNumber.c_str());
        theRecord.mDouble = aNegative ? -aDouble : aDouble;
        // The conversion truncates toward zero, so "-2.5)" gives mDouble -2.5 and mInt -2.
        theRecord.mInt = int32_t(theRecord.mDouble);
        return true;
    }
    return false; // named constants: the table of names is empty
}

// The lexer state carried from one line to the next, so that an M( inside a string or comment is
// never taken for a constant.
enum class ParseState
{
    Code,
    String,
    BlockComment,
    LineComment,
};

// One source file: every M( or M1( to M9( on the line of a marker of the
// file stores its argument. False after a message box.
bool ParseFile(const std::string& theName, FileEntry& theFile)
{
    FILE* aFile = std::fopen(theName.c_str(), "rb");
    if (aFile == nullptr)
    {
        Show("ERROR: Unable to open " + theName + " for reparsing.", "MODVAL ERROR!", VMB_OK);
        return false;
    }
    ParseState aState = ParseState::Code;
    int aLineNum = 0;
    // Advances only forward; each M( found on a marker's line uses up that marker.
    auto aMarker = theFile.mMarkers.begin();
    // fgets reads at most 8193 characters per call, and each call counts as one line, so a longer
    // source line would put the line numbers out of step with the markers.
    std::vector<char> aLine(8194);
    while (std::fgets(aLine.data(), int(aLine.size()), aFile) != nullptr)
    {
        aLineNum++;
        const char* p = aLine.data();
        bool aContinued = false;
        for (size_t i = 0; p[i] != 0; i++)
        {
            char c = p[i];
            switch (aState)
            {
            case ParseState::String:
                // A backslash before another character skips it as an escape, while a backslash at
                // the line's end carries the string on to the next line.
                if (c == '\\' && p[i + 1] != 0 && p[i + 1] != '\n' && p[i + 1] != '\r')
                    i++;
                else if (c == '\\')
                    aContinued = true;
                else if (c == '"')
                    aState = ParseState::Code;
                break;
            case ParseState::BlockComment:
                if (c == '*' && p[i + 1] == '/')
                {
                    aState = ParseState::Code;
                    i++;
                }
                break;
            case ParseState::LineComment:
                if (c == '\\' && (p[i + 1] == '\n' || p[i + 1] == '\r' || p[i + 1] == 0))
                    aContinued = true;
                break;
            case ParseState::Code:
                if (c == '"')
                    aState = ParseState::String;
                else if (c == '/' && p[i + 1] == '*')
                {
                    aState = ParseState::BlockComment;
                    i++;
                }
                else if (c == '/' && p[i + 1] == '/')
                {
                    aState = ParseState::LineComment;
                    i++;
                }
                else if (c == 'M' && (i == 0 || !std::isalpha(static_cast<unsigned char>(p[i - 1]))))
                {
                    size_t anOpen = i + 1;
                    if (p[anOpen] >= '1' && p[anOpen] <= '9')
                        anOpen++;
                    // Anything else after the 'M', such as "Max", is not a constant.
                    if (p[anOpen] != '(')
                        break;
                    while (aMarker != theFile.mMarkers.end() && aMarker->second.mLine < aLineNum)
                        ++aMarker;
                    // An M( on a line with no pending marker is skipped; a constant whose code
                    // never ran has not registered, so it gets no new value.
                    if (aMarker == theFile.mMarkers.end() || aMarker->second.mLine != aLineNum)
                        break;
                    ModValRecord aValue;
                    if (!ParseArgument(p + anOpen + 1, aValue))
                    {
                        std::fclose(aFile);
                        Show(FormatString("ERROR in %s on line %d.  Parsing Error.", theName.c_str(), aLineNum),
                             "MODVAL ERROR", VMB_OK);
                        return false;
                    }
                    MarkerEntry& anEntry = aMarker->second;
                    if (!anEntry.mRecord)
                        anEntry.mRecord = std::make_unique<ModValRecord>();
                    anEntry.mRecord->mInt = aValue.mInt;
                    anEntry.mRecord->mDouble = aValue.mDouble;
                    anEntry.mRecord->mString = aValue.mString;
                    // Once this is set, ModValue returns the stored value instead of the
                    // compiled-in one.
                    anEntry.mRecord->mChanged = true;
                    ++aMarker;
                    // Resumes at the '(' so that strings and comments inside the argument still
                    // move the lexer state.
                    i = anOpen;
                }
                break;
            }
        }
        // A string or a line comment ends with its line unless a backslash
        // carries it on.
        if ((aState == ParseState::String || aState == ParseState::LineComment) && !aContinued)
            aState = ParseState::Code;
    }
    std::fclose(aFile);
    // A state other than Code at the end of the file means a string or comment was never closed;
    // aLineNum is then the file's last line.
    const char* aWhat = aState == ParseState::String         ? "quotes"
                        : aState == ParseState::BlockComment ? "c comment"
                        : aState == ParseState::LineComment  ? "c++ comment"
                                                             : nullptr;
    if (aWhat != nullptr)
    {
        Show(FormatString("ERROR in %s on line %d: Error parsing %s", theName.c_str(), aLineNum, aWhat),
             "MODVAL ERROR", VMB_OK);
        return false;
    }
    return true;
}

} // namespace

ModValRecord* RegisterModVal(const char* theMarker)
{
    std::string aFile;
    int aCounter = 0;
    int aLine = 0;
    // For a malformed marker the constant's record stays null, and ModValue keeps returning the
    // compiled-in value.
    if (!SplitMarker(theMarker, aFile, aCounter, aLine))
        return nullptr;
    ModValRegistry& aRegistry = Registry();
    std::lock_guard<std::mutex> aGuard(aRegistry.mLock);
    // operator[] creates the file and marker entries on the first registration.
    FileEntry& anEntry = aRegistry.mFiles[aFile];
    anEntry.mUsed = true;
    MarkerEntry& aMarker = anEntry.mMarkers[aCounter];
    aMarker.mCounter = aCounter;
    aMarker.mLine = aLine;
    // A second registration of the same marker keeps its record, so values from an earlier reparse
    // survive.
    if (!aMarker.mRecord)
        aMarker.mRecord = std::make_unique<ModValRecord>();
    return aMarker.mRecord.get();
}

bool ReparseModValues()
{
    ModValRegistry& aRegistry = Registry();
    std::lock_guard<std::mutex> aGuard(aRegistry.mLock);
    // Sources older than the program build therefore count as unchanged on the first reparse.
    if (!aRegistry.mBaselineSet)
    {
        aRegistry.mBaselineSet = true;
        aRegistry.mBaseline = GetFileDate(Platform::GetProgramFile());
    }
    bool aChanged = false;
    std::string aParsed;
    // Files are visited in std::map order by name, and every used file is parsed whether or not
    // its date changed.
    for (auto& [aName, anEntry] : aRegistry.mFiles)
    {
        if (!anEntry.mUsed)
            continue;
        uint64_t aDate = GetFileDate(aName);
        if (aDate > aRegistry.mBaseline)
        {
            // Raising the baseline means the next reparse reports a change only after a newer
            // edit.
            aRegistry.mBaseline = aDate;
            aChanged = true;
        }
        if (!aParsed.empty())
            aParsed += "\r\n  ";
        aParsed += aName;
        // The first failing file stops the loop: later files keep their old values, and a baseline
        // already raised stays raised.
        if (!ParseFile(aName, anEntry))
            return false;
    }
    if (aChanged)
        return true;
    // Shown even though the values were read again, and the result is false.
    Show("WARNING: No file changes detected.  Files parsed: \r\n  " + (aParsed.empty() ? "none" : aParsed),
         "MODVAL WARNING!", VMB_OK | VMB_ICONWARNING);
    return false;
}

std::string GetModValMessage()
{
    std::lock_guard<std::mutex> aGuard(Registry().mLock);
    return Registry().mLastMessage;
}

void ResetModValues()
{
    ModValRegistry& aRegistry = Registry();
    std::lock_guard<std::mutex> aGuard(aRegistry.mLock);
    // The records are freed with their entries, and the next reparse takes the program's date
    // again as its baseline.
    aRegistry.mFiles.clear();
    aRegistry.mBaseline = 0;
    aRegistry.mBaselineSet = false;
    aRegistry.mLastMessage.clear();
}

} // namespace Vorn
