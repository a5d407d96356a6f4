#pragma once
// Free helpers shared by the whole framework and the game: formatting into
// strings, narrow/wide conversion, case folding, trimming, number parsing,
// paths, folder helpers on the disk, the per-user data folder, DirectX-style
// result names, debugger output, a critical-section wrapper and the reader
// for UTF-16 text files.
//
// Narrow strings are bytes; on this system they hold UTF-8 (file names on
// disk, clipboard text, protocol). Wide strings hold UTF-16 code units, one
// unit per wchar_t element, characters past the BMP as surrogate pairs.
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/os/Clock.h"

namespace Vorn
{

// ---------------------------------------------------------------------------
// Formatting. The narrow forms follow the C library's printf; the wide forms
// take the same conversions with glibc's meaning of the sizes: "%s" is a
// narrow (UTF-8) argument, "%ls" a wide (UTF-16) one, "%c" a narrow
// character and "%lc" a UTF-16 unit (a surrogate pair for a character past
// the BMP). Numbers print in the C locale.

void VFormatString(va_list theArgs, std::string& theOut, const char* theFormat);
std::string FormatString(const char* theFormat, ...) __attribute__((format(printf, 1, 2)));
void VFormatWString(va_list theArgs, std::wstring& theOut, const wchar_t* theFormat);
std::wstring FormatWString(const wchar_t* theFormat, ...);

// n with a ',' between every group of three digits from the right; a negative
// number gives an empty text.
std::wstring FormatWithCommas(int theNumber);

// Formats and sends the text to the debugger output (stderr when the
// environment variable VORN_DEBUG_OUTPUT is set; otherwise discarded).
void DebugPrint(const wchar_t* theFormat, ...);

// ---------------------------------------------------------------------------
// Text conversion and case.

// UTF-8 bytes to UTF-16 units. A byte that does not start a valid UTF-8
// sequence is widened to the unit of the same value, so no byte is dropped.
std::wstring StringToWString(const std::string& theString);
// UTF-16 units to UTF-8 bytes; a text holding an unpaired surrogate cannot be
// converted and gives "". An element above 0xFFFF (a wide literal in the
// source) is taken as the character it names.
std::string WStringToString(const std::wstring& theString);
std::wstring ToWideString(const std::string& theString);
std::wstring ToWideString(const std::wstring& theString);
std::string ToNarrowString(const std::wstring& theString);

// Byte by byte with the C locale's toupper / tolower (ASCII letters only).
std::string StringToUpper(const std::string& theString);
std::string StringToLower(const std::string& theString);
std::string MakeLowerCase(const std::string& theString);
// Upper-cases every UTF-16 unit the same way on every machine, whatever the
// locale: ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letters;
// other units (surrogates included) stay as they are.
std::wstring WStringToUpper(const std::wstring& theString);

// Copy without leading and trailing white space (isspace).
std::string TrimString(const std::string& theString);
// Index of the first occurrence of thePattern ignoring ASCII case, or -1.
int FindNoCase(const std::string& theText, const std::string& thePattern);
// Replaces the entities lt, amp, gt, quot, apos, nbsp and cr; an unknown
// entity becomes a single '&'; a '&' without a later ';' stays.
std::wstring XmlDecode(const std::wstring& theString);
// The same, in the string itself (no allocation).
void XmlDecodeInPlace(std::wstring& theString);

// ---------------------------------------------------------------------------
// Number parsing: decimal, or hexadecimal after "0x"/"0X"; an optional
// leading '-'. theOut is 0 on failure.
bool StringToInt(const std::string theString, int& theOut);
bool WStringToInt(const std::wstring theString, int& theOut);
// Decimal digits with an optional '-' and one optional '.'; no exponent.
bool WStringToDouble(const std::wstring theString, double& theOut);

// ---------------------------------------------------------------------------
// Paths. Both '\\' and '/' are separators. The disk helpers find names
// without regard to letter case (the platform file layer's resolver).

std::string GetFileName(const std::string& thePath, bool noExtension = false);
std::string GetFileFolder(const std::string& thePath, bool withSlash = false);
std::wstring GetFileFolderW(const std::wstring& thePath);
std::string RemoveTrailingSlash(const std::string& thePath);
std::wstring RemoveTrailingSlashW(const std::wstring& thePath);
std::string AddTrailingSlash(const std::string& thePath);
// theRelativePath read from theBaseFolder ("..", "." and a leading separator
// are resolved; a drive path "c:..." is returned unchanged).
std::string ResolveRelativePath(const std::string& theRelativePath, const std::string& theBaseFolder);

// Whether a file or folder of that name exists on the disk (the archive is
// not consulted).
bool FileExistsOnDisk(const std::string& thePath);
bool FileExistsOnDiskW(const std::wstring& thePath);
// Last-write time in seconds since 1970-01-01 UTC; 0 when not found.
uint64_t GetFileDate(const std::string& thePath);
// Creates every folder along the path, then the path itself; failures
// (existing folders included) are ignored.
void CreateDirectories(const std::wstring& thePath);
// Deletes the folder and everything in it; false when anything failed.
bool DeleteDirectoryTree(const std::string& thePath);

// ---------------------------------------------------------------------------
// UTF-16 text files, read the way the C library's Unicode text mode reads
// them: a byte-order mark is consumed (FF FE little-endian, FE FF big-endian,
// EF BB BF UTF-8), text without a mark is UTF-16 little-endian, and CR LF
// arrives as LF. Files larger than kMaxTextFileBytes are refused.

constexpr size_t kMaxTextFileBytes = 64u * 1024u * 1024u;

class Utf16TextFile
{
public:
    Utf16TextFile() = default;
    Utf16TextFile(const Utf16TextFile&) = delete;
    Utf16TextFile& operator=(const Utf16TextFile&) = delete;

    bool Open(const std::string& thePath);
    bool Open(const std::wstring& thePath);
    // Takes the text from memory (bytes as they would be on the disk).
    void OpenBytes(const std::vector<uint8_t>& theBytes);
    bool IsOpen() const { return mOpen; }
    void Close();

    // The next UTF-16 unit, or -1 at the end of the text.
    int GetUnit();
    bool IsEof() const { return mPos >= mText.size(); }
    // Everything not read yet.
    std::wstring ReadRest();

private:
    std::wstring mText;
    size_t mPos = 0;
    bool mOpen = false;
};

// Decodes the bytes of a UTF-16 text file as above.
std::wstring DecodeUtf16Text(const std::vector<uint8_t>& theBytes);
// Reads a whole UTF-16 text file; false when it cannot be read.
bool ReadUtf16TextFile(const std::string& thePath, std::wstring& theText);
bool ReadUtf16TextFile(const std::wstring& thePath, std::wstring& theText);

// ---------------------------------------------------------------------------
// System.

// This system is never a Windows 9x one.
bool IsWin9x();
// This system offers everything the framework asks of a modern one.
bool IsVistaOrLater();

extern std::wstring gAppDataFolder;
std::wstring GetAppDataFolder();
// Stores the folder, appending '\\' when it is not empty and does not end
// with a separator.
void SetAppDataFolder(const std::wstring& thePath);

// Result codes of the display and sound back ends, with their names.
using HResult = int32_t;
// The name of a display or sound result code, or the code in lower-case
// hexadecimal without prefix when it has no name.
std::string GetDirectXErrorString(HResult theResult);
// The code of a result name, or 0 when the name is unknown.
HResult GetDirectXErrorCode(const std::string& theName);

// A recursive lock, entered and left by the owning thread any number of times.
class CriticalSection
{
public:
    CriticalSection() = default;
    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void Enter() { mLock.Lock(); }
    void Leave() { mLock.Unlock(); }
    bool TryEnter() { return mLock.TryLock(); }

private:
    RecursiveLock mLock;
};

// Holds a critical section for its own lifetime.
class AutoCrit
{
public:
    explicit AutoCrit(CriticalSection& theSection) : mSection(theSection) { mSection.Enter(); }
    ~AutoCrit() { mSection.Leave(); }
    AutoCrit(const AutoCrit&) = delete;
    AutoCrit& operator=(const AutoCrit&) = delete;

private:
    CriticalSection& mSection;
};

} // namespace Vorn
