#pragma once
// Builds archive files in the format PakInterface reads (see PakInterface.h),
// for the archive tool and for test fixtures.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/Files.h"

namespace Vorn
{

class PakWriter
{
public:
    struct Entry
    {
        std::string mName;                  // stored name, folders separated by "\"
        std::vector<uint8_t> mData;
        Platform::FileTime mFileTime = 0;
    };

    // Adds an entry under theName ("/" becomes "\"). False, with nothing
    // added, when the name is empty or longer than 255 bytes.
    bool AddFile(const std::string& theName, const std::vector<uint8_t>& theData, Platform::FileTime theTime = 0);
    bool AddFile(const std::string& theName, const std::string& theData, Platform::FileTime theTime = 0);
    // Adds a disk file with its last-write time.
    bool AddDiskFile(const std::string& theDiskPath, const std::string& theName);
    // Adds every file below theFolder, named by its path relative to the
    // folder with thePrefix in front, in sorted order. False when the folder
    // cannot be read or a file cannot be added (the error says which).
    bool AddFolder(const std::string& theFolder, const std::string& thePrefix = "");

    const std::vector<Entry>& GetEntries() const { return mEntries; }
    const std::string& GetError() const { return mError; }
    void Clear();

    // The stored (scrambled) archive image; false when it would exceed the
    // 2 GiB the reader accepts.
    bool Build(std::vector<uint8_t>& theImage) const;
    // Builds and writes the archive atomically; false on any failure.
    bool Write(const std::string& thePath);

private:
    std::vector<Entry> mEntries;
    std::string mError;
};

} // namespace Vorn
