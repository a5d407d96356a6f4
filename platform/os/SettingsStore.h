#pragma once
// The settings store: the program's stand-in for the registry of the current
// user. Typed values (DWORD, string, binary, or raw bytes of any type number)
// live under key paths such as "SOFTWARE\ZELK\Test3D". Key paths take "\" or
// "/" between their parts; key parts and value names are compared without
// regard to ASCII letter case and keep the case they were created with.
//
// The whole store is one text file, normally in the per-user config folder
// (DefaultFilePath). Changes are made in memory; Flush writes the file to a
// temporary file in the same folder and renames it over the old one, so a
// crash never leaves half a file, and reports a failed write.
//
// Typical use, as a registry write and read:
//     SettingsStore aStore(SettingsStore::DefaultFilePath("vorn"));
//     aStore.Load();                                   // NotFound on the first run
//     aStore.SetDword("SOFTWARE\\ZELK", "MusicVolume", 50);
//     if (aStore.Flush() != SettingsResult::Ok) ...     // the write failed
//     uint32_t aVolume;
//     if (aStore.GetDword("SOFTWARE\\ZELK", "MusicVolume", aVolume) == SettingsResult::Ok) ...
// or through a key: SettingsKey aKey = aStore.OpenKey("SOFTWARE\\ZELK", true);
//
// Every operation is safe to call from several threads.
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace Vorn::Platform
{

enum class SettingsResult
{
    Ok,
    NotFound,       // no such key or value (Load: no file yet; the store is empty)
    WrongType,      // the value exists with another type; the output is untouched
    BadName,        // an empty or too long key path, a name or value too long, or no room for another key or value
    IoError,        // the file could not be read or written
    Corrupt,        // Load: some lines could not be read; the readable values were kept
};

const char* SettingsResultName(SettingsResult theResult);

class SettingsStore;

// An opened key: the store and the key path. Valid while the store lives.
class SettingsKey
{
public:
    SettingsKey() = default;

    // False for a key that OpenKey could not open.
    bool IsValid() const { return mStore != nullptr; }
    const std::string& GetPath() const { return mPath; }

    SettingsResult GetValue(const std::string& theName, uint32_t& theType, std::vector<uint8_t>& theData) const;
    SettingsResult SetValue(const std::string& theName, uint32_t theType, const void* theData, size_t theSize);
    SettingsResult GetDword(const std::string& theName, uint32_t& theValue) const;
    SettingsResult SetDword(const std::string& theName, uint32_t theValue);
    SettingsResult GetString(const std::string& theName, std::string& theValue) const;
    SettingsResult SetString(const std::string& theName, const std::string& theValue);
    SettingsResult GetBinary(const std::string& theName, std::vector<uint8_t>& theValue) const;
    SettingsResult SetBinary(const std::string& theName, const void* theData, size_t theSize);
    SettingsResult DeleteValue(const std::string& theName);

private:
    friend class SettingsStore;
    SettingsKey(SettingsStore* theStore, std::string thePath) : mStore(theStore), mPath(std::move(thePath)) {}

    SettingsStore* mStore = nullptr;
    std::string mPath;
};

class SettingsStore
{
public:
    // Value type numbers, as the registry numbers them.
    static constexpr uint32_t kTypeString = 1;
    static constexpr uint32_t kTypeBinary = 3;
    static constexpr uint32_t kTypeDword = 4;

    // Bounds on what Load accepts and Set stores. Every key above a key is a
    // key of its own, so the bounds on key paths and on the number of keys
    // keep a damaged file from filling the memory; the bounds on values do
    // the same for files of millions of tiny values (a file, 64 MiB at most,
    // then costs the store well under 300 MiB).
    static constexpr size_t kMaxNameLength = 16383;
    static constexpr size_t kMaxValueSize = 1 << 20;
    static constexpr size_t kMaxKeyPathLength = 255;    // the parts joined with "\"
    static constexpr size_t kMaxKeys = 4096;
    static constexpr size_t kMaxValuesPerKey = 16384;
    static constexpr size_t kMaxValues = 65536;         // in the whole store

    // A store kept in theFilePath (nothing is read until Load).
    explicit SettingsStore(std::string theFilePath);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // GetUserConfigFolder() + "/" + theFolderName + "/settings.reg".
    static std::string DefaultFilePath(const std::string& theFolderName);

    const std::string& GetFilePath() const { return mFilePath; }

    // Replaces the contents with the file's. Ok; NotFound when there is no
    // file (the store is empty); IoError when it cannot be read (the store is
    // empty); Corrupt when some lines were unreadable (the rest is kept).
    SettingsResult Load();
    // Writes the contents atomically (creating the folder when needed). Ok, or
    // IoError with the old file untouched. A store never loaded overwrites
    // what the file held.
    SettingsResult Flush();
    // Whether something changed since the last Load or successful Flush.
    bool IsDirty() const;
    // When on, every change is flushed at once and its result includes the
    // write's (IoError when the write failed; the change stays in memory).
    void SetAutoFlush(bool theAutoFlush);

    // A key handle; with theCreate the key (and the keys above it) are made
    // when missing, else an invalid handle is returned for a missing key (and
    // for a key path too long or a key the store has no room for).
    SettingsKey OpenKey(const std::string& theKeyPath, bool theCreate = false);
    bool KeyExists(const std::string& theKeyPath) const;
    // Removes the key, its values and every key below it.
    SettingsResult DeleteKey(const std::string& theKeyPath);
    // Names as created, in sorted order.
    std::vector<std::string> GetValueNames(const std::string& theKeyPath) const;
    std::vector<std::string> GetSubkeyNames(const std::string& theKeyPath) const;

    // Raw access: any type number with its bytes.
    SettingsResult GetValue(const std::string& theKeyPath, const std::string& theName, uint32_t& theType,
                            std::vector<uint8_t>& theData) const;
    // Creates the key when missing.
    SettingsResult SetValue(const std::string& theKeyPath, const std::string& theName, uint32_t theType,
                            const void* theData, size_t theSize);

    // Typed access. A get fails with WrongType when the value has another
    // type (a DWORD must also be 4 bytes long) and leaves the output alone.
    SettingsResult GetDword(const std::string& theKeyPath, const std::string& theName, uint32_t& theValue) const;
    SettingsResult SetDword(const std::string& theKeyPath, const std::string& theName, uint32_t theValue);
    SettingsResult GetString(const std::string& theKeyPath, const std::string& theName, std::string& theValue) const;
    SettingsResult SetString(const std::string& theKeyPath, const std::string& theName, const std::string& theValue);
    SettingsResult GetBinary(const std::string& theKeyPath, const std::string& theName,
                             std::vector<uint8_t>& theValue) const;
    SettingsResult SetBinary(const std::string& theKeyPath, const std::string& theName, const void* theData,
                             size_t theSize);
    SettingsResult DeleteValue(const std::string& theKeyPath, const std::string& theName);

    // The file's text for the current contents (what Flush writes).
    std::string Serialize() const;
    // Replaces the contents with those of a file's text; Ok or Corrupt.
    SettingsResult Parse(const std::string& theText);

private:
    struct Value
    {
        std::string mName;
        uint32_t mType = 0;
        std::vector<uint8_t> mData;
    };
    struct Key
    {
        std::string mPath;                      // as created, parts joined with "\"
        std::map<std::string, Value> mValues;   // by lower-cased name
    };

    SettingsResult ChangeDone(SettingsResult theResult);
    SettingsResult FlushLocked();
    Key* FindKeyLocked(const std::string& theFolded);
    const Key* FindKeyLocked(const std::string& theFolded) const;
    // Null when the path is too long or the store has no room for a key it needs.
    Key* CreateKeyLocked(const std::vector<std::string>& theParts);
    // The key's slot for a value of that (folded) name: the existing one, or
    // a new one when the key and the store have room; null otherwise.
    Value* ValueSlotLocked(Key& theKey, const std::string& theFoldedName);
    void ClearLocked();
    std::string SerializeLocked() const;
    SettingsResult ParseLocked(const std::string& theText);

    std::string mFilePath;
    mutable std::recursive_mutex mLock;
    std::map<std::string, Key> mKeys;           // by folded path (lower case, "\" separators)
    size_t mValueCount = 0;                     // values of every key
    bool mDirty = false;
    bool mAutoFlush = false;
};

} // namespace Vorn::Platform
