#pragma once
// The game's image cache: every image is loaded once by path and kept for
// the whole run, with an optional XML side file beside it (cel grid, frame
// delay, an alpha mask from another image). The main thread and the loading
// thread share it, so it is locked; a load runs outside the lock, so a slow
// decode on one thread never stalls the other's look-ups. A path that failed
// to load is remembered and not tried again. Also the small pixel operations
// the game uses on images.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Vorn
{

class CXmlNode;
class Image;
class MemoryImage;

class CImageCache
{
public:
    // Loads an image by its key (folder with backslashes, no extension);
    // null when it cannot be loaded. Called outside the cache's lock.
    using Loader = std::function<Image*(const std::string& theKey)>;
    // The side file at a path, or null when there is none (or it does not parse).
    using SideFileReader = std::function<std::unique_ptr<CXmlNode>(const std::string& thePath)>;

    CImageCache(Loader theLoader, SideFileReader theSideFileReader);
    // Deletes every image the cache ever held, replaced ones included.
    ~CImageCache();
    CImageCache(const CImageCache&) = delete;
    CImageCache& operator=(const CImageCache&) = delete;

    // The cached image, loading it on first use; with theFallback, the
    // fallback image instead of null.
    Image* GetImage(const std::string& thePath, bool theFallback);
    // Stores an image made by the program under the key of thePath; the cache
    // owns it from now on.
    void RegisterImage(Image* theImage, const std::string& thePath);
    // The fallback image: one of the cache's own images, or null.
    void SetFallback(Image* theImage) { mFallback = theImage; }
    Image* GetFallback() const { return mFallback; }
    int GetCount() const;
    // Calls the function for every cached entry, under the lock.
    void ForEach(const std::function<void(const std::string&, Image*)>& theFunction) const;
    // Deletes every image and empties the cache.
    void Clear();

    // Folder (with its last separator) + name without extension, every '/'
    // turned into '\'.
    static std::string KeyOf(const std::string& thePath);
    // The requested path without its extension + ".xml".
    static std::string SideFilePathOf(const std::string& thePath);

private:
    void ApplySideFile(Image* theImage, const CXmlNode& theRoot);

    Loader mLoader;
    SideFileReader mSideFileReader;
    mutable std::recursive_mutex mLock;
    std::map<std::string, Image*> mImages;
    std::set<std::string> mFailed;
    std::vector<std::unique_ptr<Image>> mOwned;
    Image* mFallback = nullptr;
};

// Every pixel becomes a<<24 | r<<16 | g<<8 | b.
void FillImage(MemoryImage* theImage, uint8_t a, uint8_t r, uint8_t g, uint8_t b);
// False outside the image; otherwise the pixel goes to theArgb and the result
// is whether its alpha is not 0.
bool GetImagePixel(Image* theImage, int x, int y, uint32_t& theArgb);
// Same size only: each pixel's alpha becomes grey x alpha / 255, grey being
// the mask pixel's (r + g + b) / 3.
void ApplyGreyAlphaMask(Image* theImage, Image* theMask);
// Same size only: each pixel takes the source's alpha, except where that is 255.
void CopyAlphaChannel(Image* theImage, Image* theSource);

} // namespace Vorn
