// The image cache, its side files and the game's pixel operations.
#include "game/app/ImageCache.h"

#include <cstdlib>

#include "framework/graphics/MemoryImage.h"
#include "game/app/GameHelpers.h"
#include "game/app/XmlNode.h"

namespace Vorn
{

namespace
{

size_t LastSeparator(const std::string& thePath)
{
    size_t aSlash = thePath.find_last_of("/\\");
    // This is the index where the file name starts, or 0 when the path has no directory.
    return aSlash == std::string::npos ? 0 : aSlash + 1;
}

// The path without the extension of its file name.
std::string WithoutExtension(const std::string& thePath)
{
    size_t aNameStart = LastSeparator(thePath);
    size_t aDot = thePath.rfind('.');
    // A dot inside a directory name is not an extension. "data/img.v2/ball" stays as it is, while
    // "data/ball.png" becomes "data/ball".
    if (aDot == std::string::npos || aDot < aNameStart)
        return thePath;
    return thePath.substr(0, aDot);
}

// Yields null for a null pointer and for images of any other kind, so every pixel operation below
// does nothing on them.
MemoryImage* AsMemoryImage(Image* theImage) { return dynamic_cast<MemoryImage*>(theImage); }

} // namespace

CImageCache::CImageCache(Loader theLoader, SideFileReader theSideFileReader)
    : mLoader(std::move(theLoader)), mSideFileReader(std::move(theSideFileReader))
{
}

CImageCache::~CImageCache() { Clear(); }

std::string CImageCache::KeyOf(const std::string& thePath)
{
    // Case is kept. "a/b.png" and "a\b.jpg" share the key "a\b", but "A/b" is a different image.
    return WithBackslashes(WithoutExtension(thePath));
}

// The original separators are kept. "images/ball.png" reads "images/ball.xml".
std::string CImageCache::SideFilePathOf(const std::string& thePath) { return WithoutExtension(thePath) + ".xml"; }

Image* CImageCache::GetImage(const std::string& thePath, bool theFallback)
{
    std::string aKey = KeyOf(thePath);
    {
        std::lock_guard<std::recursive_mutex> aGuard(mLock);
        auto it = mImages.find(aKey);
        if (it != mImages.end())
            return it->second;
        // A key that failed once is never handed to the loader again until RegisterImage or Clear
        // removes the mark.
        if (mFailed.count(aKey) != 0)
            return theFallback ? mFallback : nullptr;
    }

    // The loader runs without the lock, so two threads may load the same key at once; the second
    // lookup below settles which image stays.
    Image* aLoaded = mLoader ? mLoader(aKey) : nullptr;
    if (aLoaded == nullptr)
    {
        std::lock_guard<std::recursive_mutex> aGuard(mLock);
        mFailed.insert(aKey);
        return theFallback ? mFallback : nullptr;
    }
    // Every newly loaded memory image gets these settings before it is cached or handed out.
    if (MemoryImage* aMemoryImage = AsMemoryImage(aLoaded))
    {
        aMemoryImage->mD3DFlags |= 8;
        aMemoryImage->SetWantsPalette(false);
    }
    std::lock_guard<std::recursive_mutex> aGuard(mLock);
    auto it = mImages.find(aKey);
    if (it != mImages.end())
    {
        // The other thread loaded it meanwhile: keep one.
        delete aLoaded;
        return it->second;
    }
    mImages[aKey] = aLoaded;
    // From here mOwned owns the image, and Clear destroys it.
    mOwned.emplace_back(aLoaded);
    // Read only when the image is first loaded, under the lock, so the other
    // thread never sees the image before its side file is applied (a mask
    // naming the image itself finds it cached).
    if (mSideFileReader)
        if (std::unique_ptr<CXmlNode> aSide = mSideFileReader(SideFilePathOf(thePath)))
            ApplySideFile(aLoaded, *aSide);
    return aLoaded;
}

void CImageCache::ApplySideFile(Image* theImage, const CXmlNode& theRoot)
{
    // A missing attribute keeps the image's current grid, but it is still raised to at least 1
    // below. atoi turns non-numeric text into 0, which the same check catches.
    if (CXmlAttribute* aCols = theRoot.FindAttribute("cols"))
        theImage->mNumCols = std::atoi(aCols->mValue.c_str());
    if (CXmlAttribute* aRows = theRoot.FindAttribute("rows"))
        theImage->mNumRows = std::atoi(aRows->mValue.c_str());
    // A grid of no cels would divide by zero in every cel draw.
    if (theImage->mNumCols < 1)
        theImage->mNumCols = 1;
    if (theImage->mNumRows < 1)
        theImage->mNumRows = 1;
    theImage->mFrameDelay = GetXmlFloat(theRoot, "frame_delay", theImage->mFrameDelay);
    if (CXmlAttribute* anAlpha = theRoot.FindAttribute("alpha_from"))
    {
        // Asked with the fallback allowed, so the mask may be the fallback image.
        // ApplyGreyAlphaMask then leaves the image as it is unless the sizes match.
        Image* aMask = GetImage(anAlpha->mValue, true);
        if (aMask != nullptr)
            ApplyGreyAlphaMask(theImage, aMask);
    }
}

// Replaces whatever the key pointed to and clears a failure mark, so later GetImage calls return
// this image without loading. The cache takes ownership unless mOwned already holds it. A replaced
// image stays owned until Clear.
void CImageCache::RegisterImage(Image* theImage, const std::string& thePath)
{
    std::lock_guard<std::recursive_mutex> aGuard(mLock);
    std::string aKey = KeyOf(thePath);
    mImages[aKey] = theImage;
    mFailed.erase(aKey);
    bool aKnown = false;
    for (const auto& anOwned : mOwned)
        aKnown = aKnown || anOwned.get() == theImage;
    if (theImage != nullptr && !aKnown)
        mOwned.emplace_back(theImage);
}

int CImageCache::GetCount() const
{
    std::lock_guard<std::recursive_mutex> aGuard(mLock);
    // This counts keys, including any registered as null. Failed keys are not counted.
    return static_cast<int>(mImages.size());
}

void CImageCache::ForEach(const std::function<void(const std::string&, Image*)>& theFunction) const
{
    // The callback runs under the lock. Other threads wait until it returns, while this thread may
    // still call into the cache.
    std::lock_guard<std::recursive_mutex> aGuard(mLock);
    for (const auto& [aKey, anImage] : mImages)
        theFunction(aKey, anImage);
}

void CImageCache::Clear()
{
    std::lock_guard<std::recursive_mutex> aGuard(mLock);
    // The look-up tables are emptied first and mOwned last, which destroys the images. Pointers
    // handed out earlier must not be used after Clear.
    mImages.clear();
    mFailed.clear();
    mFallback = nullptr;
    mOwned.clear();
}

void FillImage(MemoryImage* theImage, uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    if (theImage == nullptr)
        return;
    uint32_t* aPixels = theImage->GetPixels();
    if (aPixels == nullptr)
        return;
    // Packed as ARGB, alpha in the top byte.
    uint32_t aValue = uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b;
    // The size_t product avoids int overflow on large images.
    size_t aCount = size_t(theImage->mWidth) * size_t(theImage->mHeight);
    for (size_t i = 0; i < aCount; i++)
        aPixels[i] = aValue;
    theImage->MarkPixelsChanged();
}

bool GetImagePixel(Image* theImage, int x, int y, uint32_t& theArgb)
{
    MemoryImage* anImage = AsMemoryImage(theImage);
    if (anImage == nullptr || x < 0 || y < 0 || x >= anImage->mWidth || y >= anImage->mHeight)
        return false;
    uint32_t* aPixels = anImage->GetPixels();
    if (aPixels == nullptr)
        return false;
    theArgb = aPixels[size_t(y) * size_t(anImage->mWidth) + size_t(x)];
    // The colour is written even for a transparent pixel, but only a non-zero alpha returns true.
    return (theArgb >> 24) != 0;
}

namespace
{

// Each pixel of the image becomes theRule(pixel, the other's pixel); nothing
// when the images differ in size or either has no pixels.
template <class Rule>
void CombineSameSize(Image* theImage, Image* theOther, Rule theRule)
{
    MemoryImage* anImage = AsMemoryImage(theImage);
    MemoryImage* anOther = AsMemoryImage(theOther);
    if (anImage == nullptr || anOther == nullptr || anImage->mWidth != anOther->mWidth ||
        anImage->mHeight != anOther->mHeight)
        return;
    uint32_t* aPixels = anImage->GetPixels();
    uint32_t* anOtherPixels = anOther->GetPixels();
    if (aPixels == nullptr || anOtherPixels == nullptr)
        return;
    // The sizes are checked above to be equal, so both buffers hold aCount pixels.
    size_t aCount = size_t(anImage->mWidth) * size_t(anImage->mHeight);
    for (size_t i = 0; i < aCount; i++)
        aPixels[i] = theRule(aPixels[i], anOtherPixels[i]);
    anImage->MarkPixelsChanged();
}

} // namespace

void ApplyGreyAlphaMask(Image* theImage, Image* theMask)
{
    CombineSameSize(theImage, theMask, [](uint32_t p, uint32_t m) {
        // The mask's grey is the mean of its red, green and blue; its own alpha is ignored. A pure
        // red mask pixel gives 85, which turns an opaque pixel's alpha into 85 * 255 / 255 = 85.
        // The colour channels are kept.
        uint32_t aGrey = (((m >> 16) & 0xFF) + ((m >> 8) & 0xFF) + (m & 0xFF)) / 3;
        return (p & 0x00FFFFFF) | (aGrey * (p >> 24) / 255) << 24;
    });
}

void CopyAlphaChannel(Image* theImage, Image* theSource)
{
    CombineSameSize(theImage, theSource, [](uint32_t p, uint32_t s) {
        uint32_t aSourceAlpha = s >> 24;
        // A fully opaque source pixel leaves the target pixel unchanged. Any other source alpha
        // replaces the target's, so source alpha 128 gives 128 and source alpha 0 makes the pixel
        // transparent.
        return aSourceAlpha != 255 ? (p & 0x00FFFFFF) | aSourceAlpha << 24 : p;
    });
}

} // namespace Vorn
