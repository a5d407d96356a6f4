/*
 * Keeps a registry of live MemoryImage objects behind a lock that SetLock can point at another
 * mutex, plus an atomic, process-wide pointer to the default set. Images add and remove themselves
 * under the lock. The bulk passes copy the set into a vector before calling each image, so the
 * walk does not rest on the set staying unchanged. Destroying the set detaches every image from
 * it, and clears the default pointer only while that pointer still names this set.
 */
#include "framework/graphics/MemoryImageSet.h"

#include <atomic>
#include <vector>

#include "framework/graphics/MemoryImage.h"

namespace Vorn
{

namespace
{
std::atomic<MemoryImageSet*> gDefaultImageSet{nullptr};
}

MemoryImageSet* GetDefaultImageSet()
{
    return gDefaultImageSet.load();
}

void SetDefaultImageSet(MemoryImageSet* theSet)
{
    gDefaultImageSet.store(theSet);
}

// mLock starts at the set's own mutex and stays there until SetLock redirects it.
MemoryImageSet::MemoryImageSet() : mLock(&mOwnLock) {}

MemoryImageSet::~MemoryImageSet()
{
    // Images that outlive their application must not reach back into it.
    std::lock_guard<std::recursive_mutex> aLock(GetLock());
    for (MemoryImage* anImage : mMemoryImageSet)
        anImage->mApp = nullptr;
    mMemoryImageSet.clear();
    // compare_exchange_strong needs an lvalue for its expected value. If another set has become
    // the default meanwhile, that default is left alone.
    MemoryImageSet* aThis = this;
    gDefaultImageSet.compare_exchange_strong(aThis, nullptr);
}

void MemoryImageSet::AddMemoryImage(MemoryImage* theImage)
{
    std::lock_guard<std::recursive_mutex> aLock(GetLock());
    mMemoryImageSet.insert(theImage);
}

void MemoryImageSet::RemoveMemoryImage(MemoryImage* theImage)
{
    std::lock_guard<std::recursive_mutex> aLock(GetLock());
    mMemoryImageSet.erase(theImage);
    Remove3DData(theImage);
}

void MemoryImageSet::DiscardImagesNativeAlpha()
{
    // Walks a copy, so calling each image does not depend on the set staying as it was.
    std::vector<MemoryImage*> anImages(mMemoryImageSet.begin(), mMemoryImageSet.end());
    for (MemoryImage* anImage : anImages)
        anImage->DiscardNativeAlpha();
}

void MemoryImageSet::DiscardImagesDerived()
{
    std::lock_guard<std::recursive_mutex> aLock(GetLock());
    std::vector<MemoryImage*> anImages(mMemoryImageSet.begin(), mMemoryImageSet.end());
    for (MemoryImage* anImage : anImages)
        anImage->DiscardDerivedAndTexture();
}

void MemoryImageSet::ReapplyImageStorage()
{
    std::vector<MemoryImage*> anImages(mMemoryImageSet.begin(), mMemoryImageSet.end());
    for (MemoryImage* anImage : anImages)
        anImage->ReapplyStorageMode();
}

// Defaults for a set with no display behind it: nothing to remove, 2-D drawing, no texture to read
// back.
void MemoryImageSet::Remove3DData(MemoryImage*) {}

bool MemoryImageSet::Is3DAccelerated()
{
    return false;
}

bool MemoryImageSet::CopyTextureToPixels(MemoryImage*)
{
    return false;
}

size_t MemoryImageSet::GetImageCount()
{
    std::lock_guard<std::recursive_mutex> aLock(GetLock());
    return mMemoryImageSet.size();
}

bool MemoryImageSet::HasImage(MemoryImage* theImage)
{
    std::lock_guard<std::recursive_mutex> aLock(GetLock());
    return mMemoryImageSet.count(theImage) != 0;
}

} // namespace Vorn
