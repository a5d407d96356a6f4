/*
 * Keeps an image's picture both as MemoryImage pixel memory (32-bit ARGB in mBits) and as a
 * display Surface, converting between the two. GenerateSurface builds a surface from memory
 * through LockSurface and WritePixels, marking non-opaque pixels with a colour key. GetPixels
 * converts the other way, or reads the device's target when the image is the 3-D screen. Locks are
 * counted in mLockCount, so only the outermost pair locks and unlocks the surface. A surface
 * handed in through SetSurface is kept: changed pixels mark it stale, and FlushToSurface writes
 * them in before GetSurface returns it.
 */
#include "framework/display/DDImage.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "framework/display/DDInterface.h"
#include "platform/video/Device3D.h"

namespace Vorn
{

using namespace Platform;

namespace
{

// Nulls the pointer after deleting it. The null checks in GenerateSurface, GetPixels and
// DeleteSurface rely on this to recognise a freed copy, and freeing twice is harmless.
template <typename T>
void FreeBuffer(T*& thePointer)
{
    delete[] thePointer;
    thePointer = nullptr;
}

// Without a display, the default image set is used.
MemoryImageSet* ImageSetOf(DDInterface* theDisplay)
{
    return theDisplay != nullptr ? theDisplay->GetImageSet() : GetDefaultImageSet();
}

// One ARGB pixel in the surface's layout: each channel's top bits moved to
// the display's shift and masked with the surface's mask.
struct PixelConverter
{
    uint32_t mRedMask, mGreenMask, mBlueMask;
    int mRedDown, mGreenDown, mBlueDown;
    int mRedShift, mGreenShift, mBlueShift;

    // Masks come from the surface; bit counts and shifts come from the display. Example for 5-6-5
    // with shifts 11, 5 and 0: red moves down by 24 - 5 = 19 and up by 11, leaving its top 5 bits
    // in 0xF800. Green moves down by 10 and up by 5 into 0x07E0, and blue down by 3 into 0x001F.
    PixelConverter(const NativeDisplay& theDisplay, const PixelFormat& theSurface)
        : mRedMask(theSurface.mRedMask), mGreenMask(theSurface.mGreenMask), mBlueMask(theSurface.mBlueMask),
          mRedDown(24 - theDisplay.mRedBits), mGreenDown(16 - theDisplay.mGreenBits),
          mBlueDown(8 - theDisplay.mBlueBits), mRedShift(theDisplay.mRedShift),
          mGreenShift(theDisplay.mGreenShift), mBlueShift(theDisplay.mBlueShift)
    {
    }

    static uint32_t Move(uint32_t p, int theDown, int theShift)
    {
        // Logical shifts of 32 or more give 0; negative ones shift the other way.
        uint32_t v = theDown >= 32 ? 0 : theDown >= 0 ? p >> theDown : p << -theDown;
        return theShift >= 32 ? 0 : v << theShift;
    }

    // The surface masks remove the bits of other channels, and the alpha bits, that each move
    // carries along.
    uint32_t operator()(uint32_t p) const
    {
        return (Move(p, mBlueDown, mBlueShift) & mBlueMask) | (Move(p, mGreenDown, mGreenShift) & mGreenMask) |
               (Move(p, mRedDown, mRedShift) & mRedMask);
    }
};

// A table of one bit per value, for finding a colour no pixel uses.
class PresenceTable
{
public:
    // Uses one 64-bit word per 64 values, rounded up: 65536 values take 1024 words, and 2^24
    // values take 262144 words (2 MiB). Mark needs a value below theValues.
    explicit PresenceTable(size_t theValues) : mBits((theValues + 63) / 64, 0), mValues(theValues) {}
    void Mark(uint32_t theValue) { mBits[theValue >> 6] |= uint64_t(1) << (theValue & 63); }
    // The lowest unmarked value, or theFallback when every value is marked.
    uint32_t LowestFree(uint32_t theFallback) const
    {
        // Full words are skipped, and bits past theValues in the last word never count as free.
        for (size_t i = 0; i < mBits.size(); ++i)
            if (mBits[i] != ~uint64_t(0))
                for (uint32_t b = 0; b < 64; ++b)
                    if ((mBits[i] & (uint64_t(1) << b)) == 0 && i * 64 + b < mValues)
                        return uint32_t(i * 64 + b);
        return theFallback;
    }

private:
    std::vector<uint64_t> mBits;
    size_t mValues;
};

} // namespace

// ---------------------------------------------------------------------------
// Life

DDImage::DDImage() : MemoryImage(ImageSetOf(GetDefaultDisplay()))
{
    // Each constructor registers the image with its display, and the destructor unregisters it.
    ResetFields(GetDefaultDisplay());
}

DDImage::DDImage(DDInterface* theDisplay) : MemoryImage(ImageSetOf(theDisplay))
{
    ResetFields(theDisplay);
}

// The copy gets no surface of its own. It takes only the memory copy and the video-memory and
// surface preferences, and a surface is made on demand.
DDImage::DDImage(const DDImage& theImage) : MemoryImage(theImage)
{
    ResetFields(theImage.mDDInterface);
    mVideoMemory = theImage.mVideoMemory;
    mWantDDSurface = theImage.mWantDDSurface;
}

void DDImage::ResetFields(DDInterface* theDisplay)
{
    mDDInterface = theDisplay;
    mSurface = nullptr;
    if (mDDInterface != nullptr)
        mDDInterface->AddImage(this);
    mSurfaceSet = false;
    mVideoOnly = false;
    mVideoMemory = false;
    mWantDDSurface = false;
    mLockCount = 0;
    mLockedSurfaceDesc = SurfaceLock();
    mSurfaceStale = false;
}

DDImage::~DDImage()
{
    // Texture pieces the 3-D device keeps for this image go with it.
    if (mDDInterface != nullptr && mD3DData != nullptr)
        mDDInterface->Remove3DData(this);
    // The surface is released before the image leaves the display's list.
    ReleaseSurface();
    if (mDDInterface != nullptr)
        mDDInterface->RemoveImage(this);
}

void DDImage::ReleaseSurface()
{
    if (mSurface == nullptr)
        return;
    // A surface dropped while locked is unlocked first: a handed-in surface
    // lives on with its owner, who must be able to use it.
    if (mLockCount > 0)
        mSurface->Unlock();
    mLockCount = 0;
    // Drops this image's reference. SetSurface takes one with AddRef for a handed-in surface.
    mSurface->Release();
    mSurface = nullptr;
    // Cleared so the next surface starts as the image's own and not stale.
    mSurfaceSet = false;
    mSurfaceStale = false;
}

// ---------------------------------------------------------------------------
// The surface

bool DDImage::IsScreenIn3D() const
{
    // True only in 3-D mode when this image's surface is the display's draw surface. Locking is
    // then refused, and GetPixels reads the device instead.
    return mDDInterface != nullptr && mDDInterface->mIs3D && mSurface != nullptr &&
           mSurface == mDDInterface->mDrawSurface;
}

bool IsImageOn3DScreen(Image* theImage)
{
    // A null image, or any image that is not a DDImage, gives false.
    DDImage* anImage = dynamic_cast<DDImage*>(theImage);
    return anImage != nullptr && anImage->IsScreenIn3D();
}

Surface* DDImage::GetSurface()
{
    // Either way the caller sees the current picture. The result is still null when no surface can
    // be made.
    if (mSurface == nullptr)
        GenerateSurface();
    else
        FlushToSurface();
    return mSurface;
}

void DDImage::WritePixels(const SurfaceLock& theLock, bool transparent)
{
    NativeDisplay aSurfaceFormat;
    aSurfaceFormat.SetFormat(int32_t(theLock.mFormat.mBitCount), theLock.mFormat.mRedMask, theLock.mFormat.mGreenMask,
                             theLock.mFormat.mBlueMask);
    // Uses the display's format when there is a display, otherwise the lock's own format.
    const PixelConverter aConvert(mDDInterface != nullptr ? *mDDInterface : aSurfaceFormat, theLock.mFormat);
    const uint32_t* aBits = mBits;
    const size_t aCount = GetPixelCount();
    uint8_t* aRow = static_cast<uint8_t*>(theLock.mBits);
    // Only the overlap of image and lock is written, and rows advance by the lock's pitch in
    // bytes.
    const int32_t aWidth = std::min(mWidth, theLock.mWidth);
    const int32_t aHeight = std::min(mHeight, theLock.mHeight);

    if (theLock.mFormat.mBitCount == 16)
    {
        if (!transparent)
        {
            for (int32_t y = 0; y < aHeight; ++y, aRow += theLock.mPitch)
            {
                uint16_t* anOut = reinterpret_cast<uint16_t*>(aRow);
                const uint32_t* anIn = aBits + size_t(y) * size_t(mWidth);
                for (int32_t x = 0; x < aWidth; ++x)
                    anOut[x] = uint16_t(aConvert(anIn[x]));
            }
            return;
        }
        // Every non-opaque pixel becomes the key colour, taken from the first such pixel. An
        // opaque pixel that converts to the same 16-bit value would turn transparent too. In that
        // case the lowest value used by no pixel with non-zero alpha is picked. Example: in 5-6-5,
        // opaque black and transparent black both convert to 0, so the key becomes 1 if no such
        // pixel converts to 1.
        std::vector<uint16_t> aConverted(aCount);
        bool aFound = false;
        uint32_t aKey = 0;
        for (size_t i = 0; i < aCount; ++i)
        {
            aConverted[i] = uint16_t(aConvert(aBits[i]));
            if (!aFound && (aBits[i] >> 24) < 255)
            {
                aKey = aConverted[i];
                aFound = true;
            }
        }
        bool aCollides = false;
        for (size_t i = 0; i < aCount && !aCollides; ++i)
            aCollides = (aBits[i] >> 24) == 255 && aConverted[i] == aKey;
        if (aCollides)
        {
            PresenceTable aUsed(65536);
            for (size_t i = 0; i < aCount; ++i)
                if ((aBits[i] >> 24) != 0)
                    aUsed.Mark(aConverted[i]);
            // If all 65536 values are taken, the first key stays.
            aKey = aUsed.LowestFree(aKey);
        }
        for (int32_t y = 0; y < aHeight; ++y, aRow += theLock.mPitch)
        {
            uint16_t* anOut = reinterpret_cast<uint16_t*>(aRow);
            for (int32_t x = 0; x < aWidth; ++x)
            {
                size_t i = size_t(y) * size_t(mWidth) + size_t(x);
                anOut[x] = (aBits[i] >> 24) < 255 ? uint16_t(aKey) : aConverted[i];
            }
        }
        // Low and high are the same value, so exactly one colour is transparent.
        ColorKey aColorKey{aKey, aKey};
        mSurface->SetColorKey(&aColorKey);
        return;
    }

    // Depths other than 16 and 32 bits get no pixels written.
    if (theLock.mFormat.mBitCount != 32)
        return;
    // The same scheme in 32 bits. The key starts as the first non-opaque pixel's value and is
    // compared with the low 24 bits of the opaque pixels.
    uint32_t aKey = 0;
    if (transparent)
    {
        for (size_t i = 0; i < aCount; ++i)
            if ((aBits[i] >> 24) < 255)
            {
                aKey = aBits[i];
                break;
            }
        bool aCollides = false;
        for (size_t i = 0; i < aCount && !aCollides; ++i)
            aCollides = (aBits[i] >> 24) == 255 && (aBits[i] & 0xFFFFFF) == aKey;
        if (aCollides)
        {
            // The 2 MiB table is made only on a collision.
            std::unique_ptr<PresenceTable> aUsed = std::make_unique<PresenceTable>(size_t(1) << 24);
            for (size_t i = 0; i < aCount; ++i)
                if ((aBits[i] >> 24) != 0)
                    aUsed->Mark(aBits[i] & 0xFFFFFF);
            aKey = aUsed->LowestFree(aKey);
        }
    }
    for (int32_t y = 0; y < aHeight; ++y, aRow += theLock.mPitch)
    {
        uint32_t* anOut = reinterpret_cast<uint32_t*>(aRow);
        const uint32_t* anIn = aBits + size_t(y) * size_t(mWidth);
        for (int32_t x = 0; x < aWidth; ++x)
            anOut[x] = (transparent && (anIn[x] >> 24) < 255) ? aKey : aConvert(anIn[x]);
    }
    if (transparent)
    {
        ColorKey aColorKey{aKey, aKey};
        mSurface->SetColorKey(&aColorKey);
    }
}

// Returns true at once when a surface exists. CommitPixels runs first so that mHasAlpha and
// mHasTrans describe the current pixels. An image with mHasAlpha set, with no display, or with an
// empty size gets no surface.
bool DDImage::GenerateSurface()
{
    if (mSurface != nullptr)
        return true;
    CommitPixels();
    if (mHasAlpha)
        return false;
    if (mDDInterface == nullptr || mWidth <= 0 || mHeight <= 0)
        return false;
    // Recorded even when creation fails below, so ReapplyStorageMode and PurgePixels try again
    // later.
    mWantDDSurface = true;
    // A palette image first has its pixels expanded into mBits.
    if (mColorTable != nullptr)
        GetPixels();
    // A purged image keeps its picture in another copy: make the pixels for
    // the fill and let them go again afterwards.
    bool aMadeBits = false;
    if (mBits == nullptr && (mNativeAlphaData != nullptr || mD3DData != nullptr))
    {
        MemoryImage::GetPixels();
        aMadeBits = true;
    }

    SurfaceDesc aDesc;
    aDesc.mCaps = mVideoMemory ? kSurfaceVideoMemory : kSurfaceSystemMemory;
    aDesc.mWidth = mWidth;
    aDesc.mHeight = mHeight;

    // Surface creation and the fill run under the display's critical section. It is recursive, so
    // a caller that already holds it does not block.
    std::lock_guard<std::recursive_mutex> aLock(mDDInterface->GetCritSect());
    Surface* aSurface = nullptr;
    if (DisplayFailed(mDDInterface->CreateSurface(aDesc, aSurface)) || aSurface == nullptr)
    {
        if (aMadeBits)
            FreeBuffer(mBits);
        return false;
    }
    mSurface = aSurface;
    // Marks the surface as the image's own rather than handed in.
    mSurfaceSet = false;
    if (!LockSurface())
    {
        // A surface that cannot be filled holds no picture: drop it.
        ReleaseSurface();
        if (aMadeBits)
            FreeBuffer(mBits);
        return false;
    }
    bool aTransparent = mHasTrans && !mHasAlpha;
    // With no pixels to write, a transparent image still gets key colour 0.
    if (mLockedSurfaceDesc.mBits != nullptr && mBits != nullptr)
        WritePixels(mLockedSurfaceDesc, aTransparent);
    else if (aTransparent)
    {
        ColorKey aColorKey{0, 0};
        mSurface->SetColorKey(&aColorKey);
    }
    UnlockSurface();
    if (aMadeBits)
        FreeBuffer(mBits);
    return true;
}

// If the surface holds the only copy of the picture (no pixels, palette or 3-D data), the picture
// is read back first.
void DDImage::DeleteSurface()
{
    if (mSurface == nullptr)
        return;
    if (mColorTable == nullptr && mBits == nullptr && mD3DData == nullptr)
        GetPixels();
    ReleaseSurface();
}

void DDImage::DiscardMemoryCopies()
{
    // Pending changes go into the surface before the memory copies they come from are freed.
    FlushToSurface();
    FreeMemoryCopies();
}

void DDImage::FreeMemoryCopies()
{
    FreeBuffer(mBits);
    FreeBuffer(mNativeAlphaData);
    FreeBuffer(mRLAdditiveData);
    FreeBuffer(mRLAlphaData);
    FreeBuffer(mColorTable);
    FreeBuffer(mColorIndices);
}

void DDImage::FlushToSurface()
{
    // Only a stale surface with pixels to write is updated, and the pixels are written with no
    // colour key.
    if (!mSurfaceStale || mSurface == nullptr || mBits == nullptr)
        return;
    // When the image already holds a lock, the pixels are written through that lock.
    if (mLockCount > 0)
    {
        WritePixels(mLockedSurfaceDesc, false);
        mSurfaceStale = false;
        return;
    }
    SurfaceLock aLock;
    // A failed lock leaves the surface stale, so a later call tries again.
    if (DisplayFailed(mSurface->Lock(aLock, kLockWait | kLockWriteOnly)))
        return;
    WritePixels(aLock, false);
    mSurface->Unlock();
    mSurfaceStale = false;
}

// Only the first of nested locks locks the surface. The description is cleared first, so a failed
// lock leaves none behind. GetSurface may build the surface, which locks and unlocks it once on
// its own, so the count is back at 0 here.
bool DDImage::LockSurface()
{
    if (IsScreenIn3D())
        return false;
    if (mLockCount == 0)
    {
        mLockedSurfaceDesc = SurfaceLock();
        Surface* aSurface = GetSurface();
        if (aSurface == nullptr)
            return false;
        if (DisplayFailed(aSurface->Lock(mLockedSurfaceDesc, kLockWait)))
        {
            mLockedSurfaceDesc = SurfaceLock();
            return false;
        }
    }
    ++mLockCount;
    return true;
}

bool DDImage::UnlockSurface()
{
    if (IsScreenIn3D())
        return false;
    // An unbalanced unlock does nothing: the count never goes below 0, so a
    // later lock still locks the surface.
    if (mLockCount <= 0)
        return false;
    --mLockCount;
    // Only the last unlock unlocks the surface.
    if (mLockCount == 0 && mSurface != nullptr)
        mSurface->Unlock();
    return true;
}

void DDImage::SetSurface(Surface* theSurface)
{
    // Setting the current surface again does nothing. Otherwise ReleaseSurface would drop the very
    // reference about to be kept.
    if (theSurface == mSurface)
        return;
    ReleaseSurface();
    if (theSurface == nullptr)
        return;
    // Balanced by the Release in ReleaseSurface.
    theSurface->AddRef();
    mSurface = theSurface;
    mSurfaceSet = true;
    SurfaceInfo anInfo;
    theSurface->GetInfo(anInfo);
    // The image takes on the surface's size.
    mWidth = anInfo.mWidth;
    mHeight = anInfo.mHeight;
    mVideoOnly = false;
    // The surface is the picture now; copies of an earlier one are stale.
    FreeMemoryCopies();
}

void DDImage::SetVideoMemory(bool wantVideoMemory)
{
    if (wantVideoMemory == mVideoMemory)
        return;
    mVideoMemory = wantVideoMemory;
    // The picture is read into memory before the surface goes. The next GenerateSurface then uses
    // the new kind of memory.
    GetPixels();
    DeleteSurface();
}

bool DDImage::CreateSurfaceKeyed()
{
    return GenerateSurface();
}

// ---------------------------------------------------------------------------
// Memory copies

uint32_t* DDImage::GetPixels()
{
    // The 3-D screen's picture is the device's target: read it afresh.
    if (IsScreenIn3D() && mDDInterface->mD3DInterface != nullptr &&
        mDDInterface->mD3DInterface->GetDevice() != nullptr && mWidth > 0 && mHeight > 0)
    {
        Device3D* aDevice = mDDInterface->mD3DInterface->GetDevice();
        if (mBits == nullptr)
            mBits = AllocateBits();
        // The rectangle is clipped to the target. A smaller target or a failed read leaves the
        // image black, and every read sets alpha to opaque.
        SurfaceRect aWhole{0, 0, std::min(mWidth, aDevice->GetTargetWidth()), std::min(mHeight, aDevice->GetTargetHeight())};
        if (aWhole.Width() < mWidth || aWhole.Height() < mHeight ||
            DisplayFailed(aDevice->ReadPixels(aWhole, mBits)))
            std::memset(mBits, 0, GetPixelCount() * sizeof(uint32_t));
        for (size_t i = 0; i < GetPixelCount(); ++i)
            mBits[i] |= 0xFF000000u;
        return mBits;
    }
    // An existing memory copy is returned as it is, without reading the surface.
    if (mBits != nullptr)
        return mBits;
    if (mSurface == nullptr)
        return MemoryImage::GetPixels();
    // A video-only surface is not read back, so the result is null.
    if (mVideoOnly || !LockSurface())
        return nullptr;

    mBits = AllocateBits();
    const SurfaceLock& aLock = mLockedSurfaceDesc;
    NativeDisplay aSurfaceFormat;
    aSurfaceFormat.SetFormat(int32_t(aLock.mFormat.mBitCount), aLock.mFormat.mRedMask, aLock.mFormat.mGreenMask,
                             aLock.mFormat.mBlueMask);
    const NativeDisplay& aFormat = mDDInterface != nullptr ? *mDDInterface : aSurfaceFormat;
    ColorKey aKey;
    // When the surface has a colour key, values in its range come back with alpha 0.
    bool aKeyed = !DisplayFailed(mSurface->GetColorKey(aKey));
    const int32_t aWidth = std::min(mWidth, aLock.mWidth);
    const int32_t aHeight = std::min(mHeight, aLock.mHeight);
    // Pixels the surface does not cover are set to 0. For depths other than 16 and 32 bits, every
    // pixel is set to 0.
    if (aWidth < mWidth || aHeight < mHeight || (aLock.mFormat.mBitCount != 16 && aLock.mFormat.mBitCount != 32))
        std::memset(mBits, 0, GetPixelCount() * sizeof(uint32_t));
    // Shifts the channel down to bit 0, scales it to 8 bits and masks off the higher channels.
    // Example in 5-6-5: the green of 0xFFFF is 0xFFFF >> 5 = 0x7FF, then << 2 = 0x1FFC, masked to
    // 0xFC. White therefore reads back as 0xF8FCF8.
    auto aChannel = [](uint32_t v, int theShift, int theBits) -> uint32_t {
        uint32_t aPart = theShift >= 32 ? 0 : v >> theShift;
        int anUp = 8 - theBits;
        return (anUp >= 0 ? aPart << anUp : aPart >> -anUp) & 0xFF;
    };
    if (aLock.mFormat.mBitCount == 16 || aLock.mFormat.mBitCount == 32)
    {
        const uint8_t* aRow = static_cast<const uint8_t*>(aLock.mBits);
        for (int32_t y = 0; y < aHeight; ++y, aRow += aLock.mPitch)
        {
            uint32_t* anOut = mBits + size_t(y) * size_t(mWidth);
            for (int32_t x = 0; x < aWidth; ++x)
            {
                uint32_t v = aLock.mFormat.mBitCount == 16 ? reinterpret_cast<const uint16_t*>(aRow)[x]
                                                           : reinterpret_cast<const uint32_t*>(aRow)[x];
                // The key colour stands for transparent pixels.
                uint32_t anAlpha = (aKeyed && v >= aKey.mLow && v <= aKey.mHigh) ? 0u : 0xFF000000u;
                anOut[x] = anAlpha | (aChannel(v, aFormat.mRedShift, aFormat.mRedBits) << 16) |
                           (aChannel(v, aFormat.mGreenShift, aFormat.mGreenBits) << 8) |
                           aChannel(v, aFormat.mBlueShift, aFormat.mBlueBits);
            }
        }
    }
    // Balances the lock taken above.
    UnlockSurface();
    return mBits;
}

void DDImage::MarkPixelsChanged()
{
    MemoryImage::MarkPixelsChanged();
    if (mSurfaceSet && mSurface != nullptr)
    {
        // A handed-in surface (the screen) stays: the pixels go into it before
        // it is used again.
        mSurfaceStale = true;
        return;
    }
    // The image's own surface is dropped and rebuilt from memory the next time it is asked for.
    ReleaseSurface();
}

void DDImage::CommitPixels()
{
    // A blank image (no pixels made yet) keeps its flags: recomputing them
    // from zero-filled pixels would call it transparent, and its surface
    // would take black as the key colour.
    if (mSurface == nullptr && (mBits != nullptr || mColorTable != nullptr))
        MemoryImage::CommitPixels();
}

// Sizes that IsValidImageSize rejects become 0 x 0.
void DDImage::Create(int theWidth, int theHeight)
{
    ReleaseSurface();
    FreeBuffer(mBits);
    // The palette describes the old size; pixels are made anew on demand.
    FreeBuffer(mColorTable);
    FreeBuffer(mColorIndices);
    if (!IsValidImageSize(theWidth, theHeight))
    {
        theWidth = 0;
        theHeight = 0;
    }
    mWidth = theWidth;
    mHeight = theHeight;
    MarkPixelsChanged();
}

bool DDImage::Palettize()
{
    // Pending pixels go into a handed-in surface before the memory copy becomes a palette. On
    // success the surface is released and later remade from the palette.
    FlushToSurface();
    bool aResult = MemoryImage::Palettize();
    if (aResult)
        DeleteSurface();
    return aResult;
}

// A handed-in surface is kept. Otherwise the surface is deleted along with the data it was built
// from.
void DDImage::DiscardNativeAlpha()
{
    if (mSurfaceSet)
        return;
    MemoryImage::DiscardNativeAlpha();
    DeleteSurface();
}

// As in DiscardNativeAlpha, a handed-in surface is kept and any other surface is deleted.
void DDImage::DiscardDerivedAndTexture()
{
    if (mSurfaceSet)
        return;
    MemoryImage::DiscardDerivedAndTexture();
    DeleteSurface();
}

void DDImage::ReapplyStorageMode()
{
    MemoryImage::ReapplyStorageMode();
    // A surface that was wanted before is remade under the new mode.
    if (mWantDDSurface)
        GenerateSurface();
}

// A handed-in surface keeps everything. Under 3-D acceleration the surface is read back and
// dropped, and the base class purges. Otherwise a wanted surface that can be made becomes the only
// copy and the memory buffers are freed. Failing both, the base class purges.
void DDImage::PurgePixels()
{
    if (mSurfaceSet)
        return;
    mPurgeBits = true;
    CommitPixels();
    if (mApp != nullptr && mApp->Is3DAccelerated())
    {
        if (mSurface != nullptr)
        {
            GetPixels();
            DeleteSurface();
        }
        MemoryImage::PurgePixels();
        return;
    }
    if (mWantDDSurface && GenerateSurface())
    {
        FreeBuffer(mBits);
        FreeBuffer(mColorIndices);
        FreeBuffer(mColorTable);
        return;
    }
    MemoryImage::PurgePixels();
}

} // namespace Vorn
