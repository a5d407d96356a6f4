#pragma once
// Pictures shared by several users: the application keeps one SharedImage
// record per (file, variant) and hands out SharedImageRef handles that count
// their users. When the last handle lets go the picture stays until the
// table's next purge (once per update step), so a request in between finds
// it again.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "framework/graphics/Image.h"

namespace Vorn
{

class SharedImageTable;

class SharedImage
{
public:
    Image* mImage = nullptr;              // null while the record is new
    int32_t mRefCount = 0;                // handles holding the record
    SharedImageTable* mTable = nullptr;   // whose purge flag a release raises; may be null
    bool mOwnedByHandles = false;         // the table is gone: the last release deletes the record
};

class SharedImageRef
{
public:
    SharedImage* mSharedImage = nullptr;

    SharedImageRef() = default;
    SharedImageRef(const SharedImageRef& theSharedImageRef);
    SharedImageRef& operator=(const SharedImageRef& theSharedImageRef);
    ~SharedImageRef();

    void Assign(const SharedImageRef& theSharedImageRef);
    void AssignShared(SharedImage* theSharedImage);
    // Drops the held record's count; at 0 the table's purge flag is raised.
    void Release();

    Image* GetImage() const;
    SharedImage* GetSharedImagePtr() const { return mSharedImage; }
};

// The application's table of shared images. The application owns one,
// points its lock at the display's critical section and supplies the image
// makers.
class SharedImageTable
{
public:
    using Key = std::pair<std::string, std::string>; // upper-cased file, upper-cased variant
    using ImageMaker = std::function<Image*(const std::string& theFileName)>;

    std::map<Key, std::unique_ptr<SharedImage>> mSharedImageMap;
    uint8_t mSharedImagesNeedPurge = 0;

    // Makes the picture of a new entry: theLoader for a file name, theBlank
    // for a name beginning with "!" (an empty image the caller fills).
    ImageMaker mLoadImage;
    ImageMaker mMakeBlankImage;

    SharedImageTable();
    ~SharedImageTable();
    SharedImageTable(const SharedImageTable&) = delete;
    SharedImageTable& operator=(const SharedImageTable&) = delete;

    // Finds or creates the entry for (file, variant), letter case ignored,
    // and returns a counted handle to it; *isNew (when given) tells whether
    // it was created. A created entry gets its picture outside the lock.
    SharedImageRef AcquireSharedImage(const std::string& theFileName, const std::string& theVariant,
                                      bool* isNew = nullptr);

    // When the purge flag is set, deletes every entry whose count is 0 (and
    // its picture) under the lock, then clears the flag.
    void PurgeSharedImages();

    // Deletes every entry and its picture (the application's shut-down). A
    // record some handle still holds is let go without its picture, so that
    // the handle's late release touches valid memory.
    void Clear();

    std::recursive_mutex& GetLock() { return *mLock; }
    void SetLock(std::recursive_mutex* theLock) { mLock = theLock ? theLock : &mOwnLock; }

private:
    std::recursive_mutex mOwnLock;
    std::recursive_mutex* mLock;
};

} // namespace Vorn
