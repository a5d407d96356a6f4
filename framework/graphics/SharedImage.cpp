/*
 * Counts users of shared picture records and keeps those records in a table keyed by upper-cased
 * file and variant. Handles raise the count when they take a record and lower it when they let go.
 * At zero, a record Clear has orphaned is deleted, and any other record is left in the map with
 * the table's purge flag raised. PurgeSharedImages later removes zero-count entries under the
 * lock. AcquireSharedImage inserts under the lock but builds the picture after releasing it.
 */
#include "framework/graphics/SharedImage.h"

#include <cctype>
#include <vector>

#include "framework/graphics/MemoryImage.h"

namespace Vorn
{

SharedImageRef::SharedImageRef(const SharedImageRef& theSharedImageRef) : mSharedImage(theSharedImageRef.mSharedImage)
{
    // A copy is one more user; copying an empty handle gives an empty handle.
    if (mSharedImage != nullptr)
        mSharedImage->mRefCount++;
}

SharedImageRef& SharedImageRef::operator=(const SharedImageRef& theSharedImageRef)
{
    Assign(theSharedImageRef);
    return *this;
}

SharedImageRef::~SharedImageRef()
{
    Release();
}

void SharedImageRef::Assign(const SharedImageRef& theSharedImageRef)
{
    // Take the new record before letting go of the old one, so assigning a
    // handle to itself (or to another handle of the same record) never lets
    // the count touch 0 on the way.
    SharedImage* aShared = theSharedImageRef.mSharedImage;
    if (aShared != nullptr)
        aShared->mRefCount++;
    Release();
    mSharedImage = aShared;
}

void SharedImageRef::AssignShared(SharedImage* theSharedImage)
{
    // Uses the same take-then-release order as Assign, so passing the record already held leaves
    // its count unchanged.
    if (theSharedImage != nullptr)
        theSharedImage->mRefCount++;
    Release();
    mSharedImage = theSharedImage;
}

void SharedImageRef::Release()
{
    SharedImage* aShared = mSharedImage;
    // Cleared before the decrement so this handle never keeps a pointer to a record deleted below.
    mSharedImage = nullptr;
    if (aShared == nullptr)
        return;
    if (--aShared->mRefCount == 0)
    {
        // Only Clear sets this, after the table has given up its ownership. Otherwise the
        // zero-count record stays in the map, so a request before the next purge reuses it.
        if (aShared->mOwnedByHandles)
            delete aShared;
        else if (aShared->mTable != nullptr)
            aShared->mTable->mSharedImagesNeedPurge = 1;
    }
}

Image* SharedImageRef::GetImage() const
{
    // Can be null for a new entry whose creator has not yet made its picture.
    return mSharedImage != nullptr ? mSharedImage->mImage : nullptr;
}

namespace
{
std::string Upper(const std::string& theString)
{
    std::string aResult = theString;
    for (char& c : aResult)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return aResult;
}
} // namespace

// The table uses its own mutex until SetLock points it elsewhere.
SharedImageTable::SharedImageTable() : mLock(&mOwnLock) {}

SharedImageTable::~SharedImageTable()
{
    Clear();
}

SharedImageRef SharedImageTable::AcquireSharedImage(const std::string& theFileName, const std::string& theVariant,
                                                    bool* isNew)
{
    SharedImageRef aRef;
    bool created = false;
    SharedImage* aShared = nullptr;
    {
        std::lock_guard<std::recursive_mutex> aLock(GetLock());
        // "a.png" and "A.PNG" with the same variant share one entry.
        Key aKey(Upper(theFileName), Upper(theVariant));
        auto anItr = mSharedImageMap.find(aKey);
        if (anItr == mSharedImageMap.end())
        {
            // A new record starts at count 0; AssignShared below raises it to 1.
            anItr = mSharedImageMap.emplace(aKey, std::make_unique<SharedImage>()).first;
            anItr->second->mTable = this;
            created = true;
        }
        aShared = anItr->second.get();
        aRef.AssignShared(aShared);
    }
    if (isNew != nullptr)
        *isNew = created;
    if (created)
    {
        // The picture is made outside the lock: loading may take a while and
        // the loading thread creates images while the main thread draws.
        if (!theFileName.empty() && theFileName[0] == '!')
            aShared->mImage = mMakeBlankImage ? mMakeBlankImage(theFileName) : new MemoryImage();
        else if (mLoadImage)
            aShared->mImage = mLoadImage(theFileName);
    }
    return aRef;
}

void SharedImageTable::PurgeSharedImages()
{
    std::lock_guard<std::recursive_mutex> aLock(GetLock());
    // Skips the walk when no count has reached zero since the last purge.
    if (mSharedImagesNeedPurge == 0)
        return;
    for (auto anItr = mSharedImageMap.begin(); anItr != mSharedImageMap.end();)
    {
        if (anItr->second->mRefCount == 0)
        {
            // Erasing the map entry frees the record through its unique_ptr; the picture is a raw
            // pointer and is deleted here.
            delete anItr->second->mImage;
            anItr = mSharedImageMap.erase(anItr);
        }
        else
            ++anItr;
    }
    mSharedImagesNeedPurge = 0;
}

void SharedImageTable::Clear()
{
    std::lock_guard<std::recursive_mutex> aLock(GetLock());
    for (auto& anEntry : mSharedImageMap)
    {
        SharedImage* aShared = anEntry.second.get();
        delete aShared->mImage;
        aShared->mImage = nullptr;
        // Stops a late release from raising the purge flag on a destroyed table.
        aShared->mTable = nullptr;
        if (aShared->mRefCount > 0)
        {
            aShared->mOwnedByHandles = true; // still held: left to its handles
            // Releasing the unique_ptr hands the record to its remaining handles, so clear() below
            // does not free it.
            anEntry.second.release();
        }
    }
    mSharedImageMap.clear();
    mSharedImagesNeedPurge = 0;
}

} // namespace Vorn
