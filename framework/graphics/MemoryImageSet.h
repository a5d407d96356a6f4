#pragma once
// What a software image needs of its application: the set that holds every
// live MemoryImage (so display changes can be applied to all of them), the
// lock that guards it, and the hooks into the display (dropping Direct3D
// texture data, reading texture data back, whether 3-D drawing is in use).
//
// The application object derives from this class (it is the "application"
// of every MemoryImage) and overrides the display hooks; without an
// application the hooks do nothing and drawing is 2-D.
#include <mutex>
#include <set>

namespace Vorn
{

class MemoryImage;

class MemoryImageSet
{
public:
    MemoryImageSet();
    virtual ~MemoryImageSet();
    MemoryImageSet(const MemoryImageSet&) = delete;
    MemoryImageSet& operator=(const MemoryImageSet&) = delete;

    // Insert into or erase from the set under the lock; removing also drops
    // the image's texture data (Remove3DData).
    void AddMemoryImage(MemoryImage* theImage);
    void RemoveMemoryImage(MemoryImage* theImage);

    // Every image's MemoryImage::DiscardNativeAlpha (before the display is
    // set up again); main thread, no lock.
    void DiscardImagesNativeAlpha();
    // Under the lock, every image's MemoryImage::DiscardDerivedAndTexture.
    void DiscardImagesDerived();
    // Every image's MemoryImage::ReapplyStorageMode (after a display set-up);
    // main thread, no lock.
    void ReapplyImageStorage();

    // Display hooks. The application forwards them to its display.
    virtual void Remove3DData(MemoryImage* theImage);
    virtual bool Is3DAccelerated();
    // Fills the image's existing pixel buffer from its texture data; false
    // when there is none or it is stale.
    virtual bool CopyTextureToPixels(MemoryImage* theImage);

    // The lock of the image set (recursive: an image made while the lock is
    // held registers itself under it). The display's critical section is
    // this lock, or the application points it at its own with SetLock.
    std::recursive_mutex& GetLock() { return *mLock; }
    void SetLock(std::recursive_mutex* theLock) { mLock = theLock ? theLock : &mOwnLock; }

    size_t GetImageCount();
    bool HasImage(MemoryImage* theImage);

    std::set<MemoryImage*> mMemoryImageSet;

private:
    std::recursive_mutex mOwnLock;
    std::recursive_mutex* mLock;
};

// The application every new MemoryImage made with the default constructor
// belongs to; null when there is none (such images are registered nowhere).
// The application sets it to itself when it is constructed and clears it
// when it is destroyed.
MemoryImageSet* GetDefaultImageSet();
void SetDefaultImageSet(MemoryImageSet* theSet);

} // namespace Vorn
