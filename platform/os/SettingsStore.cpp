/*
 * Keeps a tree of keys holding named, typed byte values in memory and stores it as a line-based
 * text file. Keys sit in one map indexed by the case-folded, backslash-joined path, each value in
 * its key's map indexed by the folded name, and both keep the case they were written with for
 * display and output. Every public method takes the recursive mutex and then works through the
 * *Locked helpers, which assume it is held. A change marks the store dirty and, with auto-flush
 * on, rewrites the whole file at once through WriteFileAtomically. SettingsKey forwards each call
 * to its store together with its stored path.
 */
#include "platform/os/SettingsStore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/os/Files.h"

// File format, one item a line:
//   ; comment
//   [SOFTWARE\ZELK\Test3D]            a key; the values below belong to it
//   "MusicVolume"=dword:00000032      a DWORD
//   "Driver"=string:"abc"             a string
//   "Blob"=binary:0a0b0c              binary bytes
//   "Other"=hex(7):6100               raw bytes of any other type number
// Names and strings keep the printable ASCII characters except '"' and '%';
// every other byte is written as %HH.

namespace Vorn::Platform
{

namespace
{

// Every serialized text starts with this line; on parsing it is skipped as a ';' comment.
constexpr const char* kHeader = "; settings store, version 1\n";
// Load passes this to ReadWholeFile, so a file above 64 << 20 = 67,108,864 bytes is refused as
// IoError.
constexpr size_t kMaxFileSize = 64u << 20;

// Joins only the first theCount parts with '\'; e.g. {"A","b","C"} with a count of 2 gives "A\b",
// and a count of 0 gives "". CreateKeyLocked uses the count to name each ancestor of a path.
std::string JoinParts(const std::vector<std::string>& theParts, size_t theCount)
{
    std::string aPath;
    for (size_t i = 0; i < theCount; ++i)
    {
        if (i > 0)
            aPath += '\\';
        aPath += theParts[i];
    }
    return aPath;
}

// "" for an unusable path.
std::string FoldedKeyPath(const std::string& thePath)
{
    // SplitPath drops empty components, so "\A//b\" folds to "a\b". An empty path or one of only
    // separators gives "", which callers turn into BadName or a miss.
    std::vector<std::string> aParts = SplitPath(thePath);
    return FoldCase(JoinParts(aParts, aParts.size()));
}

const char kHex[] = "0123456789abcdef";

// Accepts both letter cases, so hand-written upper-case hex parses even though Escape and HexBytes
// write lower case.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// For example a quote becomes %22 and a newline %0a. Since no '"' or line break survives, an
// escaped field can neither close a quoted string early nor split a line, which ParseQuoted and
// ParseLocked rely on.
std::string Escape(const std::string& theText)
{
    std::string anOut;
    for (unsigned char c : theText)
    {
        if (c >= 0x20 && c <= 0x7E && c != '"' && c != '%')
            anOut += char(c);
        else
        {
            anOut += '%';
            anOut += kHex[c >> 4];
            anOut += kHex[c & 15];
        }
    }
    return anOut;
}

// Every byte other than '%' is copied as it stands. The result is false when a '%' lacks two
// following hex digits, and theOut is then partly filled.
bool Unescape(const std::string& theText, std::string& theOut)
{
    theOut.clear();
    for (size_t i = 0; i < theText.size(); ++i)
    {
        if (theText[i] != '%')
        {
            theOut += theText[i];
            continue;
        }
        // True when fewer than two characters follow the '%': in "ab%4" (size 4) i is 2 and 2 + 2
        // >= 4.
        if (i + 2 >= theText.size())
            return false;
        int aHigh = HexValue(theText[i + 1]);
        int aLow = HexValue(theText[i + 2]);
        if (aHigh < 0 || aLow < 0)
            return false;
        theOut += char(aHigh * 16 + aLow);
        // Skips the two digits; the loop's ++i then moves past the second.
        i += 2;
    }
    return true;
}

// Two lower-case digits per byte: {0x0a, 0xff} gives "0aff", and no bytes give "".
std::string HexBytes(const std::vector<uint8_t>& theData)
{
    std::string anOut;
    anOut.reserve(theData.size() * 2);
    for (uint8_t b : theData)
    {
        anOut += kHex[b >> 4];
        anOut += kHex[b & 15];
    }
    return anOut;
}

bool ParseHexBytes(const std::string& theText, std::vector<uint8_t>& theData)
{
    // The length checks come first, so an oversized field is refused before any data is built.
    // Empty text yields no bytes and true; a bad digit returns false with theData partly filled.
    if (theText.size() % 2 != 0 || theText.size() / 2 > SettingsStore::kMaxValueSize)
        return false;
    theData.clear();
    for (size_t i = 0; i < theText.size(); i += 2)
    {
        int aHigh = HexValue(theText[i]);
        int aLow = HexValue(theText[i + 1]);
        if (aHigh < 0 || aLow < 0)
            return false;
        theData.push_back(uint8_t(aHigh * 16 + aLow));
    }
    return true;
}

// "..." at the start of theText: the unescaped text and the rest after the
// closing quote.
bool ParseQuoted(const std::string& theText, std::string& theValue, std::string& theRest)
{
    if (theText.empty() || theText[0] != '"')
        return false;
    // The first quote after the opening one closes the string; Escape writes every quote inside a
    // field as %22. E.g. "Name"=dword:1 gives Name and the rest =dword:1.
    size_t anEnd = theText.find('"', 1);
    if (anEnd == std::string::npos)
        return false;
    if (!Unescape(theText.substr(1, anEnd - 1), theValue))
        return false;
    theRest = theText.substr(anEnd + 1);
    return true;
}

} // namespace

const char* SettingsResultName(SettingsResult theResult)
{
    switch (theResult)
    {
    case SettingsResult::Ok: return "Ok";
    case SettingsResult::NotFound: return "NotFound";
    case SettingsResult::WrongType: return "WrongType";
    case SettingsResult::BadName: return "BadName";
    case SettingsResult::IoError: return "IoError";
    case SettingsResult::Corrupt: return "Corrupt";
    }
    // Reached only for a value outside the named cases.
    return "Unknown";
}

// ---------------------------------------------------------------------------

SettingsResult SettingsKey::GetValue(const std::string& theName, uint32_t& theType,
                                     std::vector<uint8_t>& theData) const
{
    // A SettingsKey without a store, as OpenKey returns when it finds or makes no key, answers
    // NotFound to every getter and setter.
    return mStore ? mStore->GetValue(mPath, theName, theType, theData) : SettingsResult::NotFound;
}

SettingsResult SettingsKey::SetValue(const std::string& theName, uint32_t theType, const void* theData, size_t theSize)
{
    return mStore ? mStore->SetValue(mPath, theName, theType, theData, theSize) : SettingsResult::NotFound;
}

SettingsResult SettingsKey::GetDword(const std::string& theName, uint32_t& theValue) const
{
    return mStore ? mStore->GetDword(mPath, theName, theValue) : SettingsResult::NotFound;
}

SettingsResult SettingsKey::SetDword(const std::string& theName, uint32_t theValue)
{
    return mStore ? mStore->SetDword(mPath, theName, theValue) : SettingsResult::NotFound;
}

SettingsResult SettingsKey::GetString(const std::string& theName, std::string& theValue) const
{
    return mStore ? mStore->GetString(mPath, theName, theValue) : SettingsResult::NotFound;
}

SettingsResult SettingsKey::SetString(const std::string& theName, const std::string& theValue)
{
    return mStore ? mStore->SetString(mPath, theName, theValue) : SettingsResult::NotFound;
}

SettingsResult SettingsKey::GetBinary(const std::string& theName, std::vector<uint8_t>& theValue) const
{
    return mStore ? mStore->GetBinary(mPath, theName, theValue) : SettingsResult::NotFound;
}

SettingsResult SettingsKey::SetBinary(const std::string& theName, const void* theData, size_t theSize)
{
    return mStore ? mStore->SetBinary(mPath, theName, theData, theSize) : SettingsResult::NotFound;
}

SettingsResult SettingsKey::DeleteValue(const std::string& theName)
{
    return mStore ? mStore->DeleteValue(mPath, theName) : SettingsResult::NotFound;
}

// ---------------------------------------------------------------------------

SettingsStore::SettingsStore(std::string theFilePath) : mFilePath(std::move(theFilePath)) {}

std::string SettingsStore::DefaultFilePath(const std::string& theFolderName)
{
    // E.g. "Game" gives the config folder + "/Game/settings.reg". Nothing is created here;
    // FlushLocked creates the folders.
    return GetUserConfigFolder() + "/" + theFolderName + "/settings.reg";
}

void SettingsStore::ClearLocked()
{
    mKeys.clear();
    // The value counter is reset with the keys, so the store-wide limit counts from zero again.
    mValueCount = 0;
}

// Returns the existing slot for the folded name, or makes an empty one only when the key holds
// fewer than kMaxValuesPerKey values and the store fewer than kMaxValues. mValueCount grows only
// for a new slot, so replacing a value never meets a limit.
SettingsStore::Value* SettingsStore::ValueSlotLocked(Key& theKey, const std::string& theFoldedName)
{
    auto anIt = theKey.mValues.find(theFoldedName);
    if (anIt != theKey.mValues.end())
        return &anIt->second;
    if (theKey.mValues.size() >= kMaxValuesPerKey || mValueCount >= kMaxValues)
        return nullptr;
    ++mValueCount;
    return &theKey.mValues[theFoldedName];
}

SettingsResult SettingsStore::Load()
{
    std::lock_guard<std::recursive_mutex> aLock(mLock);
    // The in-memory keys are dropped before the file is even checked, so a missing or unreadable
    // file leaves the store empty.
    ClearLocked();
    mDirty = false;
    // A missing file is reported as NotFound with an empty store; the first flush then creates it.
    if (!FileExists(mFilePath))
        return SettingsResult::NotFound;
    std::vector<uint8_t> aBytes;
    if (!ReadWholeFile(mFilePath, aBytes, kMaxFileSize))
        return SettingsResult::IoError;
    // A Corrupt result still keeps every line that parsed. mDirty is cleared again because
    // CreateKeyLocked sets it while the keys are rebuilt.
    SettingsResult aResult = ParseLocked(std::string(aBytes.begin(), aBytes.end()));
    mDirty = false;
    return aResult;
}

SettingsResult SettingsStore::Flush()
{
    std::lock_guard<std::recursive_mutex> aLock(mLock);
    return FlushLocked();
}

SettingsResult SettingsStore::FlushLocked()
{
    // Creates the chain of folders above the file. aSlash > 0 skips a file directly below the
    // root, and a name without a separator lives in the current folder. A failed CreateFolders
    // surfaces as a failed write.
    size_t aSlash = mFilePath.find_last_of("/\\");
    if (aSlash != std::string::npos && aSlash > 0)
        CreateFolders(mFilePath.substr(0, aSlash));
    std::string aText = SerializeLocked();
    // The whole store is written, not just the changes. On failure mDirty stays set, so a later
    // Flush can retry.
    if (!WriteFileAtomically(mFilePath, aText.data(), aText.size()))
        return SettingsResult::IoError;
    mDirty = false;
    return SettingsResult::Ok;
}

bool SettingsStore::IsDirty() const
{
    std::lock_guard<std::recursive_mutex> aLock(mLock);
    return mDirty;
}

void SettingsStore::SetAutoFlush(bool theAutoFlush)
{
    std::lock_guard<std::recursive_mutex> aLock(mLock);
    mAutoFlush = theAutoFlush;
}

// Called after a change is already made in memory. A failed auto-flush returns IoError, but the
// change stays in memory and the store stays dirty.
SettingsResult SettingsStore::ChangeDone(SettingsResult theResult)
{
    if (theResult != SettingsResult::Ok)
        return theResult;
    mDirty = true;
    return mAutoFlush ? FlushLocked() : SettingsResult::Ok;
}

// theFolded must already be joined and folded; a raw path with separators or capitals finds
// nothing.
SettingsStore::Key* SettingsStore::FindKeyLocked(const std::string& theFolded)
{
    auto anIt = mKeys.find(theFolded);
    return anIt == mKeys.end() ? nullptr : &anIt->second;
}

const SettingsStore::Key* SettingsStore::FindKeyLocked(const std::string& theFolded) const
{
    auto anIt = mKeys.find(theFolded);
    return anIt == mKeys.end() ? nullptr : &anIt->second;
}

// Creates the key and each missing key above it and returns the deepest. It is null for an empty
// parts list, a joined path longer than kMaxKeyPathLength, or no room. The room check is repeated
// for each ancestor added, so keys made before the limit was reached stay in the map.
SettingsStore::Key* SettingsStore::CreateKeyLocked(const std::vector<std::string>& theParts)
{
    const std::string aFullPath = JoinParts(theParts, theParts.size());
    if (theParts.empty() || aFullPath.size() > kMaxKeyPathLength)
        return nullptr;
    // A key that exists has every key above it.
    if (Key* anExisting = FindKeyLocked(FoldCase(aFullPath)))
        return anExisting;
    if (mKeys.size() >= kMaxKeys)
        return nullptr;
    Key* aKey = nullptr;
    // E.g. {"Software","Zelk"}: i = 1 ensures "software", then i = 2 ensures "software\zelk".
    for (size_t i = 1; i <= theParts.size(); ++i)
    {
        std::string aPath = JoinParts(theParts, i);
        std::string aFolded = FoldCase(aPath);
        auto anIt = mKeys.find(aFolded);
        if (anIt == mKeys.end())
        {
            if (mKeys.size() >= kMaxKeys)
                return nullptr;
            anIt = mKeys.emplace(aFolded, Key()).first;
            // Keep the case the key above was created with.
            std::string aParent = i > 1 ? mKeys[FoldCase(JoinParts(theParts, i - 1))].mPath + "\\" : "";
            anIt->second.mPath = aParent + theParts[i - 1];
            // A new key counts as a change even without values, so the next flush writes its
            // header line.
            mDirty = true;
        }
        aKey = &anIt->second;
    }
    return aKey;
}

SettingsKey SettingsStore::OpenKey(const std::string& theKeyPath, bool theCreate)
{
    std::lock_guard<std::recursive_mutex> aLock(mLock);
    std::vector<std::string> aParts = SplitPath(theKeyPath);
    if (aParts.empty())
        return SettingsKey();
    // With theCreate false a missing key yields an empty handle. The handle carries the stored
    // case of the path, not the case asked for.
    Key* aKey = FindKeyLocked(FoldCase(JoinParts(aParts, aParts.size())));
    if (!aKey && theCreate)
    {
        aKey = CreateKeyLocked(aParts);
        if (mAutoFlush)
            FlushLocked();
    }
    // The handle keeps the path string rather than a pointer, so it outlives DeleteKey. Getters
    // through it then report NotFound, while setters recreate the key.
    return aKey ? SettingsKey(this, aKey->mPath) : SettingsKey();
}

bool SettingsStore::KeyExists(const std::string& theKeyPath) const
{
    std::lock_guard<std::recursive_mutex> aLock(mLock);
    std::string aFolded = FoldedKeyPath(theKeyPath);
    return !aFolded.empty() && FindKeyLocked(aFolded);
}

SettingsResult SettingsStore::DeleteKey(const std::string& theKeyPath)
{
    std::lock_guard<std::recursive_mutex> aLock(mLock);
    std::string aFolded = FoldedKeyPath(theKeyPath);
    if (aFolded.empty())
        return SettingsResult::BadName;
    if (!FindKeyLocked(aFolded))
        return SettingsResult::NotFound;
    // The trailing '\' makes deleting "a\b" also remove "a\b\c" but not "a\bc". Keys above the
    // deleted one stay, and mValueCount drops by each removed key's values.
    std::string aPrefix = aFolded + "\\";
    for (auto anIt = mKeys.begin(); anIt != mKeys.end();)
    {
        if (anIt->first == aFolded || anIt->first.compare(0, aPrefix.size(), aPrefix) == 0)
        {
            mValueCount -= anIt->second.mValues.size();
            anIt = mKeys.erase(anIt);
        }
        else
            ++anIt;
    }
    return ChangeDone(SettingsResult::Ok);
}

std::vector<std::string> SettingsStore::GetValueNames(const std::string& theKeyPath) const
{
    std::lock_guard<std::recursive_mutex> aLock(mLock);
    std::vector<std::string> aNames;
    // Names come back in their stored case; an unusable path folds to "", which matches no key
    // because CreateKeyLocked never makes an empty one.
    if (const Key* aKey = FindKeyLocked(FoldedKeyPath(theKeyPath)))
        for (const auto& [aFolded, aValue] : aKey->mValues)
            aNames.push_back(aValue.mName);
    return aNames;
}

std::vector<std::string> SettingsStore::GetSubkeyNames(const std::string& theKeyPath) const
{
    std::lock_guard<std::recursive_mutex> aLock(mLock);
    std::vector<std::string> aNames;
    // An empty path leaves the prefix "" and lists the top-level keys. With keys "a", "a\b" and
    // "a\b\c", asking for "A" uses the prefix "a\" and lists "b"; "a\b\c" is skipped because
    // another '\' follows.
    std::string aPrefix = FoldedKeyPath(theKeyPath);
    if (!aPrefix.empty())
        aPrefix += '\\';
    for (const auto& [aFolded, aKey] : mKeys)
    {
        if (aFolded.compare(0, aPrefix.size(), aPrefix) != 0 || aFolded.size() == aPrefix.size())
            continue;
        if (aFolded.find('\\', aPrefix.size()) != std::string::npos)
            continue;
        // FoldCase keeps the byte count, so the tail of mPath as long as the folded child name is
        // the child in its stored case. E.g. mPath "Soft\Zelk", folded "soft\zelk", prefix "soft\"
        // (5 bytes): the last 4 bytes give "Zelk".
        aNames.push_back(aKey.mPath.substr(aKey.mPath.size() - (aFolded.size() - aPrefix.size())));
    }
    return aNames;
}

SettingsResult SettingsStore::GetValue(const std::string& theKeyPath, const std::string& theName, uint32_t& theType,
                                       std::vector<uint8_t>& theData) const
{
    std::lock_guard<std::recursive_mutex> aLock(mLock);
    std::string aFolded = FoldedKeyPath(theKeyPath);
    if (aFolded.empty())
        return SettingsResult::BadName;
    const Key* aKey = FindKeyLocked(aFolded);
    if (!aKey)
        return SettingsResult::NotFound;
    auto anIt = aKey->mValues.find(FoldCase(theName));
    if (anIt == aKey->mValues.end())
        return SettingsResult::NotFound;
    theType = anIt->second.mType;
    theData = anIt->second.mData;
    return SettingsResult::Ok;
}

SettingsResult SettingsStore::SetValue(const std::string& theKeyPath, const std::string& theName, uint32_t theType,
                                       const void* theData, size_t theSize)
{
    std::lock_guard<std::recursive_mutex> aLock(mLock);
    std::vector<std::string> aParts = SplitPath(theKeyPath);
    // An empty name is accepted; only its length is limited. Every refusal here, including a full
    // key or store below, is reported as BadName.
    if (aParts.empty() || theName.size() > kMaxNameLength)
        return SettingsResult::BadName;
    if (theSize > kMaxValueSize || (theSize > 0 && !theData))
        return SettingsResult::BadName;
    // A missing key and its ancestors are created, so a value can be set under a new path
    // directly.
    Key* aKey = CreateKeyLocked(aParts);
    if (!aKey)
        return SettingsResult::BadName;
    Value* aValue = ValueSlotLocked(*aKey, FoldCase(theName));
    if (!aValue)
        return SettingsResult::BadName;
    // The name is stored in the caller's case, so setting "volume" over "Volume" also renames the
    // entry.
    aValue->mName = theName;
    aValue->mType = theType;
    const uint8_t* aBytes = static_cast<const uint8_t*>(theData);
    aValue->mData.assign(aBytes, aBytes + theSize);
    return ChangeDone(SettingsResult::Ok);
}

SettingsResult SettingsStore::GetDword(const std::string& theKeyPath, const std::string& theName,
                                       uint32_t& theValue) const
{
    uint32_t aType = 0;
    std::vector<uint8_t> aData;
    SettingsResult aResult = GetValue(theKeyPath, theName, aType, aData);
    if (aResult != SettingsResult::Ok)
        return aResult;
    // A DWORD is 4 little-endian bytes; any other type or length is WrongType.
    if (aType != kTypeDword || aData.size() != 4)
        return SettingsResult::WrongType;
    // E.g. the bytes 32 00 00 00 give 0x32 = 50.
    theValue = uint32_t(aData[0]) | (uint32_t(aData[1]) << 8) | (uint32_t(aData[2]) << 16) | (uint32_t(aData[3]) << 24);
    return SettingsResult::Ok;
}

SettingsResult SettingsStore::SetDword(const std::string& theKeyPath, const std::string& theName, uint32_t theValue)
{
    // E.g. 50 becomes {0x32, 0, 0, 0} whatever the host byte order is.
    uint8_t aBytes[4] = {uint8_t(theValue), uint8_t(theValue >> 8), uint8_t(theValue >> 16), uint8_t(theValue >> 24)};
    return SetValue(theKeyPath, theName, kTypeDword, aBytes, 4);
}

SettingsResult SettingsStore::GetString(const std::string& theKeyPath, const std::string& theName,
                                        std::string& theValue) const
{
    uint32_t aType = 0;
    std::vector<uint8_t> aData;
    SettingsResult aResult = GetValue(theKeyPath, theName, aType, aData);
    if (aResult != SettingsResult::Ok)
        return aResult;
    if (aType != kTypeString)
        return SettingsResult::WrongType;
    // The raw bytes become the string; no terminator is added or expected.
    theValue.assign(aData.begin(), aData.end());
    return SettingsResult::Ok;
}

SettingsResult SettingsStore::SetString(const std::string& theKeyPath, const std::string& theName,
                                        const std::string& theValue)
{
    return SetValue(theKeyPath, theName, kTypeString, theValue.data(), theValue.size());
}

SettingsResult SettingsStore::GetBinary(const std::string& theKeyPath, const std::string& theName,
                                        std::vector<uint8_t>& theValue) const
{
    uint32_t aType = 0;
    std::vector<uint8_t> aData;
    SettingsResult aResult = GetValue(theKeyPath, theName, aType, aData);
    if (aResult != SettingsResult::Ok)
        return aResult;
    if (aType != kTypeBinary)
        return SettingsResult::WrongType;
    theValue = std::move(aData);
    return SettingsResult::Ok;
}

SettingsResult SettingsStore::SetBinary(const std::string& theKeyPath, const std::string& theName,
                                        const void* theData, size_t theSize)
{
    return SetValue(theKeyPath, theName, kTypeBinary, theData, theSize);
}

SettingsResult SettingsStore::DeleteValue(const std::string& theKeyPath, const std::string& theName)
{
    std::lock_guard<std::recursive_mutex> aLock(mLock);
    std::string aFolded = FoldedKeyPath(theKeyPath);
    if (aFolded.empty())
        return SettingsResult::BadName;
    Key* aKey = FindKeyLocked(aFolded);
    // erase returns the number removed, so 0 means the name was absent. mValueCount is lowered
    // only when a value really went.
    if (!aKey || aKey->mValues.erase(FoldCase(theName)) == 0)
        return SettingsResult::NotFound;
    --mValueCount;
    return ChangeDone(SettingsResult::Ok);
}

std::string SettingsStore::Serialize() const
{
    std::lock_guard<std::recursive_mutex> aLock(mLock);
    return SerializeLocked();
}

SettingsResult SettingsStore::Parse(const std::string& theText)
{
    std::lock_guard<std::recursive_mutex> aLock(mLock);
    ClearLocked();
    SettingsResult aResult = ParseLocked(theText);
    // Unlike Load, the parsed text is not what the file holds, so the store is marked dirty.
    mDirty = true;
    return aResult;
}

// Each key is written as its own header line, ancestors included; on reparse CreateKeyLocked
// rebuilds the same tree. E.g. a DWORD 50 named MusicVolume gives "MusicVolume"=dword:00000032.
std::string SettingsStore::SerializeLocked() const
{
    std::string aText = kHeader;
    for (const auto& [aFolded, aKey] : mKeys)
    {
        // Appended piece by piece: GCC 12 misreads "literal" + std::string&&
        // as an overlapping copy (-Wrestrict).
        aText += '[';
        aText += Escape(aKey.mPath);
        aText += "]\n";
        for (const auto& [aFoldedName, aValue] : aKey.mValues)
        {
            aText += '"';
            aText += Escape(aValue.mName);
            aText += "\"=";
            if (aValue.mType == kTypeDword && aValue.mData.size() == 4)
            {
                uint32_t aDword = uint32_t(aValue.mData[0]) | (uint32_t(aValue.mData[1]) << 8) |
                                  (uint32_t(aValue.mData[2]) << 16) | (uint32_t(aValue.mData[3]) << 24);
                char aBuffer[16];
                // Eight lower-case digits, zero-padded.
                snprintf(aBuffer, sizeof(aBuffer), "%08x", aDword);
                aText += std::string("dword:") + aBuffer;
            }
            else if (aValue.mType == kTypeString)
                aText += "string:\"" + Escape(std::string(aValue.mData.begin(), aValue.mData.end())) + "\"";
            else if (aValue.mType == kTypeBinary)
                aText += "binary:" + HexBytes(aValue.mData);
            else
                aText += "hex(" + std::to_string(aValue.mType) + "):" + HexBytes(aValue.mData);
            aText += "\n";
        }
    }
    return aText;
}

// Adds to whatever the store holds; Load and Parse clear it first. A bad line is skipped and
// remembered so the result is Corrupt, yet parsing goes on, and a later line for the same name
// replaces the earlier value.
SettingsResult SettingsStore::ParseLocked(const std::string& theText)
{
    bool aCorrupt = false;
    Key* aKey = nullptr;
    size_t aPos = 0;
    while (aPos < theText.size())
    {
        size_t anEnd = theText.find('\n', aPos);
        if (anEnd == std::string::npos)
            anEnd = theText.size();
        std::string aLine = theText.substr(aPos, anEnd - aPos);
        // anEnd + 1 passes the end after the last line, so text without a final newline still
        // gives its last line.
        aPos = anEnd + 1;
        // Lines ending in CR LF parse like lines ending in LF.
        if (!aLine.empty() && aLine.back() == '\r')
            aLine.pop_back();
        if (aLine.empty() || aLine[0] == ';' || aLine[0] == '#')
            continue;

        if (aLine[0] == '[')
        {
            std::string aPath;
            std::vector<std::string> aParts;
            // A header needs a closing ']'; otherwise aParts stays empty and CreateKeyLocked gives
            // null.
            if (aLine.back() == ']' && Unescape(aLine.substr(1, aLine.size() - 2), aPath))
                aParts = SplitPath(aPath);
            // On a bad header aKey becomes null, so the values below it are counted as corrupt
            // rather than added to the previous key.
            aKey = CreateKeyLocked(aParts);
            // Without a key (an empty or too long path, or no room left) the
            // values that follow have nowhere to go.
            if (!aKey)
                aCorrupt = true;
            continue;
        }

        std::string aName;
        std::string aRest;
        if (!aKey || !ParseQuoted(aLine, aName, aRest) || aRest.empty() || aRest[0] != '=' ||
            aName.size() > kMaxNameLength)
        {
            aCorrupt = true;
            continue;
        }
        // A name the key already has replaces its value; a new one needs room.
        const std::string aFoldedName = FoldCase(aName);
        // Room is checked before the value is parsed, so the ValueSlotLocked call at the end
        // always finds or makes a slot.
        if (!aKey->mValues.count(aFoldedName) &&
            (aKey->mValues.size() >= kMaxValuesPerKey || mValueCount >= kMaxValues))
        {
            aCorrupt = true;
            continue;
        }
        aRest.erase(0, 1);
        Value aValue;
        aValue.mName = aName;
        bool anOk = false;
        if (aRest.compare(0, 6, "dword:") == 0)
        {
            std::string aDigits = aRest.substr(6);
            uint32_t aDword = 0;
            // One to eight hex digits; fewer are allowed, so "dword:32" gives 0x32.
            anOk = !aDigits.empty() && aDigits.size() <= 8;
            for (char c : aDigits)
            {
                int aDigit = HexValue(c);
                anOk = anOk && aDigit >= 0;
                // A bad digit adds 0, but anOk is already false and the value is dropped.
                aDword = (aDword << 4) | uint32_t(aDigit < 0 ? 0 : aDigit);
            }
            aValue.mType = kTypeDword;
            aValue.mData = {uint8_t(aDword), uint8_t(aDword >> 8), uint8_t(aDword >> 16), uint8_t(aDword >> 24)};
        }
        else if (aRest.compare(0, 7, "string:") == 0)
        {
            std::string aString;
            std::string aTail;
            // Nothing may follow the closing quote; any trailing text makes the line corrupt.
            anOk = ParseQuoted(aRest.substr(7), aString, aTail) && aTail.empty() && aString.size() <= kMaxValueSize;
            aValue.mType = kTypeString;
            aValue.mData.assign(aString.begin(), aString.end());
        }
        else if (aRest.compare(0, 7, "binary:") == 0)
        {
            aValue.mType = kTypeBinary;
            anOk = ParseHexBytes(aRest.substr(7), aValue.mData);
        }
        else if (aRest.compare(0, 4, "hex(") == 0)
        {
            size_t aClose = aRest.find("):");
            std::string aNumber = aClose == std::string::npos ? "" : aRest.substr(4, aClose - 4);
            // The type number is decimal with at most 10 digits, and only digits, so stoull cannot
            // throw. It is then checked against 0xFFFFFFFF: hex(4294967296) is refused.
            anOk = !aNumber.empty() && aNumber.size() <= 10 &&
                   std::all_of(aNumber.begin(), aNumber.end(), [](char c) { return c >= '0' && c <= '9'; });
            if (anOk)
            {
                unsigned long long aType = std::stoull(aNumber);
                anOk = aType <= 0xFFFFFFFFull && ParseHexBytes(aRest.substr(aClose + 2), aValue.mData);
                aValue.mType = uint32_t(aType);
            }
        }
        // An unknown form after '=' leaves anOk false and lands here as well.
        if (!anOk)
        {
            aCorrupt = true;
            continue;
        }
        *ValueSlotLocked(*aKey, aFoldedName) = std::move(aValue);
    }
    return aCorrupt ? SettingsResult::Corrupt : SettingsResult::Ok;
}

} // namespace Vorn::Platform
