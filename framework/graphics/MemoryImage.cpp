// The software image's pixel store: construction and copies, the pixel
// buffer and its guard word, the flags, the derived forms (native alpha data,
// run tables) and the palette.
#include "framework/graphics/MemoryImage.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "framework/graphics/ImageLib.h"

namespace Vorn
{

namespace
{

// Nulling the pointer after delete lets the null checks in this file see the buffer as gone, and a
// repeated call does nothing.
template <typename T>
void FreeArray(T*& thePointer)
{
    delete[] thePointer;
    thePointer = nullptr;
}

// A null source gives null. The nothrow allocation also turns a failed allocation into null, so
// callers test the result instead of catching.
template <typename T>
T* CopyArray(const T* theSource, size_t theCount)
{
    if (theSource == nullptr)
        return nullptr;
    T* aCopy = new (std::nothrow) T[theCount];
    if (aCopy != nullptr && theCount != 0)
        std::memcpy(aCopy, theSource, theCount * sizeof(T));
    return aCopy;
}

// Fills theRuns with run bytes: for each row, the number of pixels from each
// pixel to the end of its run of equal class, itself included, capped at 255.
template <typename ClassOf>
void BuildRunTable(uint8_t* theRuns, int theWidth, int theHeight, ClassOf theClassOf)
{
    for (int y = 0; y < theHeight; y++)
    {
        size_t aRowStart = size_t(y) * size_t(theWidth);
        int aCount = 0;
        // Classes are never negative, so the rightmost pixel of each row always starts a new run,
        // and runs never carry over between rows.
        int aLastClass = -1;
        // Scanning right to left makes each pixel's count its right neighbour's count plus one
        // when the class matches. Example: classes A, A, B give runs 2, 1, 1. In a 300-pixel run
        // starting at x = 0, the first 46 pixels read 255.
        for (int x = theWidth - 1; x >= 0; x--)
        {
            int aClass = theClassOf(aRowStart + size_t(x));
            aCount = (aClass == aLastClass) ? aCount + 1 : 1;
            aLastClass = aClass;
            theRuns[aRowStart + size_t(x)] = uint8_t(aCount < 255 ? aCount : 255);
        }
    }
}

// Turns a size that cannot be held into 0 x 0; false when it did.
bool KeepValidSize(int& theWidth, int& theHeight)
{
    if (IsValidImageSize(theWidth, theHeight))
        return true;
    theWidth = 0;
    theHeight = 0;
    return false;
}

inline int AlphaClass(uint32_t theAlpha)
{
    // There are three classes: fully transparent, fully opaque, and any partial alpha.
    return theAlpha == 0 ? 0 : (theAlpha == 255 ? 1 : 2);
}

} // namespace

bool IsValidImageSize(int64_t theWidth, int64_t theHeight)
{
    // A zero width or height passes as an empty picture.
    if (theWidth < 0 || theHeight < 0 || theWidth > MAX_IMAGE_DIMENSION || theHeight > MAX_IMAGE_DIMENSION)
        return false;
    return size_t(theWidth) * size_t(theHeight) <= MAX_IMAGE_PIXELS;
}

MemoryImage::MemoryImage()
{
    // Registers with the default image set. Init with a null set leaves the image unregistered.
    Init(GetDefaultImageSet());
}

MemoryImage::MemoryImage(MemoryImageSet* theApp)
{
    Init(theApp);
}

void MemoryImage::Init(MemoryImageSet* theApp)
{
    mApp = theApp;
    if (mApp != nullptr)
        mApp->AddMemoryImage(this);
}

MemoryImage::MemoryImage(const MemoryImage& theMemoryImage)
    : Image(theMemoryImage), mBitsChangedCount(theMemoryImage.mBitsChangedCount),
      mD3DFlags(theMemoryImage.mD3DFlags), mForcedMode(theMemoryImage.mForcedMode),
      mHasTrans(theMemoryImage.mHasTrans), mHasAlpha(theMemoryImage.mHasAlpha),
      mIsVolatile(theMemoryImage.mIsVolatile), mPurgeBits(theMemoryImage.mPurgeBits),
      mWantPal(theMemoryImage.mWantPal), mBitsChanged(theMemoryImage.mBitsChanged)
{
    // The source is taken as const but may be changed here, since GetPixels allocates its buffer.
    MemoryImage& aSource = const_cast<MemoryImage&>(theMemoryImage);
    size_t aCount = theMemoryImage.GetPixelCount();

    // A source held only as native or texture data lends its pixels for the
    // copy and drops them again afterwards.
    bool madeSourceBits = false;
    if (aSource.mBits == nullptr && aSource.mColorTable == nullptr)
    {
        aSource.GetPixels();
        madeSourceBits = true;
        // Recounted because AllocateBits may have reset the source to 0 x 0 on an invalid size or
        // a failed allocation. The width and height below are read afterwards for the same reason.
        aCount = aSource.GetPixelCount();
    }
    mWidth = aSource.mWidth;
    mHeight = aSource.mHeight;

    if (aSource.mBits != nullptr)
    {
        // One word more than the pixels, for the guard word.
        mBits = CopyArray(aSource.mBits, aCount + 1);
        if (mBits != nullptr)
            mBits[aCount] = MEMORYCHECK_ID;
    }
    mColorTable = CopyArray(aSource.mColorTable, 256);
    mColorIndices = CopyArray(aSource.mColorIndices, aCount);
    // Native data made from a palette holds one word per palette entry (256); otherwise it holds
    // one word per pixel.
    mNativeAlphaData = CopyArray(aSource.mNativeAlphaData, aSource.mColorTable != nullptr ? 256 : aCount);
    mRLAlphaData = CopyArray(aSource.mRLAlphaData, aCount);
    mRLAdditiveData = CopyArray(aSource.mRLAdditiveData, aCount);
    // The palette and the indices are only used as a pair, so if just one copy was made, both are
    // dropped.
    if ((mColorTable == nullptr) != (mColorIndices == nullptr))
    {
        FreeArray(mColorTable);
        FreeArray(mColorIndices);
    }

    // Only the borrowed pixels are freed, so the source returns to the form it had before the
    // copy.
    if (madeSourceBits)
        FreeArray(aSource.mBits);

    Init(theMemoryImage.mApp);
}

MemoryImage::~MemoryImage()
{
    // The image is unregistered before its buffers are freed.
    if (mApp != nullptr)
        mApp->RemoveMemoryImage(this);
    FreeAllBuffers();
}

void MemoryImage::FreeAllBuffers()
{
    FreeArray(mBits);
    FreeArray(mNativeAlphaData);
    FreeArray(mRLAlphaData);
    FreeArray(mRLAdditiveData);
    FreeArray(mAdditiveColors);
    FreeArray(mColorIndices);
    FreeArray(mColorTable);
}

uint32_t* MemoryImage::AllocateBits()
{
    // An unusable size becomes 0 x 0, so the allocation below is a single guard word.
    if (!IsValidImageSize(mWidth, mHeight))
    {
        mWidth = 0;
        mHeight = 0;
    }
    size_t aCount = GetPixelCount();
    // Every pixel buffer here carries one extra word after the last pixel, holding MEMORYCHECK_ID.
    uint32_t* aBits = new (std::nothrow) uint32_t[aCount + 1];
    if (aBits == nullptr)
    {
        // Out of memory: the picture becomes empty rather than half-made.
        mWidth = 0;
        mHeight = 0;
        aCount = 0;
        // The fallback uses a throwing allocation, so this function never hands back null.
        aBits = new uint32_t[1];
    }
    aBits[aCount] = MEMORYCHECK_ID;
    return aBits;
}

// Builds the pixels on first use from whichever form holds the picture, checked in this order:
// palette with indices, native alpha data, then the texture.
uint32_t* MemoryImage::GetPixels()
{
    if (mBits != nullptr)
        return mBits;

    mBits = AllocateBits();
    size_t aCount = GetPixelCount();

    if (mColorTable != nullptr && mColorIndices != nullptr)
    {
        for (size_t i = 0; i < aCount; i++)
            mBits[i] = mColorTable[mColorIndices[i]];
        // A palettized image's native data has one word per palette entry, so it is dropped along
        // with the palette once pixels exist.
        FreeArray(mColorIndices);
        FreeArray(mColorTable);
        FreeArray(mNativeAlphaData);
    }
    else if (mNativeAlphaData != nullptr)
    {
        const NativeDisplay* aNative = GetNativeDisplay();
        const uint32_t aMasks[3] = {aNative->mRedMask, aNative->mGreenMask, aNative->mBlueMask};
        const int aShifts[3] = {aNative->mRedShift + aNative->mRedBits, aNative->mGreenShift + aNative->mGreenBits,
                                aNative->mBlueShift + aNative->mBlueBits};
        for (size_t i = 0; i < aCount; i++)
        {
            uint32_t aValue = mNativeAlphaData[i];
            uint32_t anAlpha = aValue >> 24;
            uint32_t aChannels[3];
            for (int c = 0; c < 3; c++)
            {
                // Undoes GetNativeAlphaData's premultiplication and shift. Example with 8-bit red
                // at shift 16: red 200 at alpha 127 is stored as 100 << 16. Multiplying by 256 and
                // dividing by 128 gives 200 << 16, and that times 256 shifted right by 24 gives
                // 200. At alpha 0 every stored channel is 0, so the colour comes back black.
                uint32_t aPart = uint32_t((uint64_t(aValue & aMasks[c]) * 256 / (anAlpha + 1)) & aMasks[c]);
                aChannels[c] = uint32_t((uint64_t(aPart) * 256) >> aShifts[c]) & 0xFF;
            }
            mBits[i] = (anAlpha << 24) | (aChannels[0] << 16) | (aChannels[1] << 8) | aChannels[2];
        }
    }
    else
    {
        // Zero first, so that whatever the texture pieces do not cover is
        // transparent black rather than left over memory.
        if (aCount != 0)
            std::memset(mBits, 0, aCount * sizeof(uint32_t));
        // The texture is copied only when there is texture data and an image set to copy it.
        if (mD3DData != nullptr && mApp != nullptr)
            mApp->CopyTextureToPixels(this);
    }
    return mBits;
}

void MemoryImage::SetPixels(const uint32_t* theBits, int theWidth, int theHeight, bool commitBits)
{
    // Passing the image's own buffer back does nothing; the pixels are not even marked changed.
    if (theBits != nullptr && theBits == mBits)
        return;

    FreeArray(mColorIndices);
    FreeArray(mColorTable);
    // An unusable size becomes 0 x 0 and the given pixels are ignored.
    if (!KeepValidSize(theWidth, theHeight))
        theBits = nullptr;
    // The buffer is reused when the size is unchanged; only its guard word is rewritten below.
    if (mBits == nullptr || theWidth != mWidth || theHeight != mHeight)
    {
        FreeArray(mBits);
        mWidth = theWidth;
        mHeight = theHeight;
        mBits = AllocateBits();
    }
    size_t aCount = GetPixelCount();
    if (aCount != 0)
    {
        if (theBits != nullptr)
            std::memcpy(mBits, theBits, aCount * sizeof(uint32_t));
        else
            std::memset(mBits, 0, aCount * sizeof(uint32_t));
    }
    mBits[aCount] = MEMORYCHECK_ID;
    // Drops the derived forms and sets mBitsChanged. With commitBits the flags are rescanned at
    // once; otherwise that happens on the next CommitPixels.
    MarkPixelsChanged();
    if (commitBits)
        CommitPixels();
}

void MemoryImage::TakePicture(ImageLib::Image& thePicture, bool commitBits)
{
    const int aWidth = thePicture.GetWidth();
    const int aHeight = thePicture.GetHeight();
    // Invalid sizes and the picture's own buffer go through SetPixels, which copies the pixels or
    // empties the image.
    if (!IsValidImageSize(aWidth, aHeight) || thePicture.GetBits() == mBits)
    {
        SetPixels(thePicture.GetBits(), aWidth, aHeight, commitBits);
        return;
    }
    // Takes ownership of the picture's buffer without copying. When the picture gives none back,
    // the pixels are copied instead.
    uint32_t* aBits = thePicture.ReleaseBits();
    if (aBits == nullptr)
    {
        SetPixels(thePicture.GetBits(), aWidth, aHeight, commitBits);
        return;
    }
    FreeArray(mColorIndices);
    FreeArray(mColorTable);
    FreeArray(mBits);
    mWidth = aWidth;
    mHeight = aHeight;
    mBits = aBits;
    // The guard is written at index width x height, so an adopted buffer must hold one word past
    // its pixels.
    mBits[GetPixelCount()] = MEMORYCHECK_ID;
    MarkPixelsChanged();
    if (commitBits)
        CommitPixels();
}

void MemoryImage::Create(int theWidth, int theHeight)
{
    // Nothing is allocated here; the next GetPixels allocates pixels of the new size.
    FreeArray(mBits);
    // The palette describes the old size: drop it so that the next
    // GetPixels makes empty pixels of the new size instead of reading it.
    FreeArray(mColorIndices);
    FreeArray(mColorTable);
    KeepValidSize(theWidth, theHeight);
    mWidth = theWidth;
    mHeight = theHeight;
    mHasTrans = true;
    // Both flags start set. MarkPixelsChanged lets the next CommitPixels replace them with scanned
    // values.
    mHasAlpha = true;
    MarkPixelsChanged();
}

void MemoryImage::Clear()
{
    // Allocates the pixels if only another form held them, so afterwards the image holds plain
    // zeroed pixels.
    uint32_t* aBits = GetPixels();
    if (aBits == nullptr)
        return; // a surface image with no readable pixels: nothing to clear
    size_t aCount = GetPixelCount();
    if (aCount != 0)
        std::memset(aBits, 0, aCount * sizeof(uint32_t));
    MarkPixelsChanged();
}

void MemoryImage::MarkPixelsChanged()
{
    // The counter rises on every change. The derived caches are dropped because they describe the
    // old pixels.
    mBitsChangedCount++;
    mBitsChanged = true;
    FreeArray(mNativeAlphaData);
    FreeArray(mRLAlphaData);
    FreeArray(mRLAdditiveData);
    FreeArray(mAdditiveColors);
}

void MemoryImage::CommitPixels()
{
    // A mode forced by SetImageMode is never rescanned; nothing in this file clears mForcedMode.
    if (!mBitsChanged || mForcedMode)
        return;

    mHasAlpha = false;
    const uint32_t* aValues = nullptr;
    size_t aCount = 0;
    if (mBits != nullptr)
    {
        aValues = mBits;
        aCount = GetPixelCount();
    }
    else if (mColorTable != nullptr)
    {
        // A palettized image is scanned through all 256 entries. BuildPalette fills unused entries
        // with entry 0, so they add no alpha of their own.
        aValues = mColorTable;
        aCount = 256;
    }

    if (aValues != nullptr)
    {
        bool hasTrans = false;
        bool hasAlpha = false;
        // Example: alphas 255 and 0 give mHasTrans true and mHasAlpha false, while an alpha of 128
        // sets mHasAlpha. The scan stops once both are found.
        for (size_t i = 0; i < aCount; i++)
        {
            uint32_t anAlpha = aValues[i] >> 24;
            if (anAlpha == 0)
                hasTrans = true;
            else if (anAlpha != 255)
                hasAlpha = true;
            if (hasTrans && hasAlpha)
                break;
        }
        mHasTrans = hasTrans;
        mHasAlpha = hasAlpha;
    }
    else
        mHasTrans = true;
    mBitsChanged = false;
}

void MemoryImage::SetImageMode(bool hasTrans, bool hasAlpha)
{
    mHasTrans = hasTrans;
    mHasAlpha = hasAlpha;
    mForcedMode = true;
}

void MemoryImage::SetVolatile(bool isVolatile)
{
    mIsVolatile = isVolatile;
}

void MemoryImage::DiscardDerivedData()
{
    // When neither pixels nor palette indices exist, the native data or the texture may be the
    // only copy of the picture. The pixels are therefore rebuilt from it before the caches go.
    if (mBits == nullptr && mColorIndices == nullptr)
        GetPixels();
    FreeArray(mNativeAlphaData);
    FreeArray(mRLAlphaData);
    FreeArray(mRLAdditiveData);
    FreeArray(mAdditiveColors);
}

void MemoryImage::DiscardNativeAlpha()
{
    if (mBits == nullptr && mColorIndices == nullptr)
        GetPixels();
    FreeArray(mNativeAlphaData);
    // The additive runs are built from the native data, so they go with it; the alpha runs and
    // additive colours stay.
    FreeArray(mRLAdditiveData);
}

void MemoryImage::ReleaseTexture()
{
    if (mApp != nullptr)
        mApp->Remove3DData(this);
}

void MemoryImage::DiscardDerivedAndTexture()
{
    DiscardDerivedData();
    ReleaseTexture();
}

void MemoryImage::ReapplyStorageMode()
{
    // Repeats the storage choices recorded by earlier Palettize and PurgePixels calls.
    if (mWantPal)
        Palettize();
    if (mPurgeBits)
        PurgePixels();
}

uint32_t* MemoryImage::GetNativeAlphaData(NativeDisplay* theNative)
{
    if (mNativeAlphaData != nullptr)
        return mNativeAlphaData;
    if (theNative == nullptr)
        theNative = GetNativeDisplay();

    // Committed first so the flags match the pixels being converted.
    CommitPixels();

    const uint32_t* aSource;
    size_t aCount;
    if (mColorTable != nullptr && mColorIndices != nullptr)
    {
        aSource = mColorTable;
        aCount = 256;
    }
    else
    {
        aSource = GetPixels();
        aCount = GetPixelCount();
        if (aSource == nullptr)
            return nullptr; // a surface image with no readable pixels
    }

    // One word more than the entries, for the guard word.
    uint32_t* aData = new (std::nothrow) uint32_t[aCount + 1];
    if (aData == nullptr)
        return nullptr;
    const uint32_t aMasks[3] = {theNative->mRedMask, theNative->mGreenMask, theNative->mBlueMask};
    // Each channel is premultiplied by (alpha + 1) / 256, cut down to the display's bit count and
    // shifted into place; the clamps keep the shifts in range. Example with 8-bit red at shift 16:
    // pixel 0x80FF0000 gives (255 x 129) >> 8 = 128, so 0x80800000, with the alpha kept in the top
    // byte.
    const int aDown[3] = {8 - std::clamp(theNative->mRedBits, 0, 8), 8 - std::clamp(theNative->mGreenBits, 0, 8),
                          8 - std::clamp(theNative->mBlueBits, 0, 8)};
    const int aUp[3] = {std::clamp(theNative->mRedShift, 0, 31), std::clamp(theNative->mGreenShift, 0, 31),
                        std::clamp(theNative->mBlueShift, 0, 31)};
    for (size_t i = 0; i < aCount; i++)
    {
        uint32_t aPixel = aSource[i];
        uint32_t anAlpha = aPixel >> 24;
        uint32_t aWeight = anAlpha + 1;
        uint32_t aChannels[3] = {(aPixel >> 16) & 0xFF, (aPixel >> 8) & 0xFF, aPixel & 0xFF};
        uint32_t aValue = anAlpha << 24;
        for (int c = 0; c < 3; c++)
            aValue |= ((((aChannels[c] * aWeight) >> 8) >> aDown[c]) << aUp[c]) & aMasks[c];
        aData[i] = aValue;
    }
    aData[aCount] = MEMORYCHECK_ID;
    mNativeAlphaData = aData;
    return mNativeAlphaData;
}

uint8_t* MemoryImage::GetRunAlphaData()
{
    if (mRLAlphaData != nullptr)
        return mRLAlphaData;

    CommitPixels();

    size_t aCount = GetPixelCount();
    // A palettized image's alphas are read through the indices, so the pixels are never rebuilt.
    if (mColorTable != nullptr && mColorIndices != nullptr)
    {
        uint8_t* aRuns = new (std::nothrow) uint8_t[aCount + 1];
        if (aRuns == nullptr)
            return nullptr;
        const uint32_t* aPalette = mColorTable;
        const uint8_t* anIndices = mColorIndices;
        BuildRunTable(aRuns, mWidth, mHeight,
                      [&](size_t i) { return AlphaClass(aPalette[anIndices[i]] >> 24); });
        mRLAlphaData = aRuns;
        return mRLAlphaData;
    }

    // The native data keeps each pixel's alpha in its top byte, so it gives the same classes as
    // the pixels would.
    const uint32_t* aValues = mNativeAlphaData != nullptr ? mNativeAlphaData : GetPixels();
    if (aValues == nullptr)
        return nullptr; // a surface image with no readable pixels
    // Recounted because GetPixels may have reset the size to 0 x 0.
    aCount = GetPixelCount();
    uint8_t* aRuns = new (std::nothrow) uint8_t[aCount + 1];
    if (aRuns == nullptr)
        return nullptr;
    BuildRunTable(aRuns, mWidth, mHeight, [&](size_t i) { return AlphaClass(aValues[i] >> 24); });
    mRLAlphaData = aRuns;
    return mRLAlphaData;
}

const uint32_t* MemoryImage::GetAdditiveColors(const uint32_t** theRowSpans)
{
    if (mAdditiveColors == nullptr)
        MakeAdditiveColors();
    if (theRowSpans != nullptr)
        *theRowSpans = mAdditiveColors != nullptr ? mAdditiveColors + GetPixelCount() + 1 : nullptr;
    return mAdditiveColors;
}

void MemoryImage::MakeAdditiveColors()
{
    CommitPixels();
    // Palettized images get no additive colours, so GetAdditiveColors returns null for them.
    if (mColorTable != nullptr && mColorIndices != nullptr)
        return;
    const uint32_t* aPixels = GetPixels();
    if (aPixels == nullptr)
        return;
    const size_t aCount = GetPixelCount();
    uint32_t* aColors = new (std::nothrow) uint32_t[aCount + 1 + 2 * size_t(mHeight)];
    if (aColors == nullptr)
        return;
    for (size_t i = 0; i < aCount; i++)
    {
        const uint32_t p = aPixels[i], sa = p >> 24;
        // Red and blue are premultiplied in one multiply, since they lie 16 bits apart with room
        // for each product; green is done separately and alpha is dropped. Example: 0x80FF4020
        // gives 0x007F2010.
        aColors[i] = ((((p & 0xFF00FF) * sa) >> 8) & 0xFF00FF) | ((((p & 0xFF00) * sa) >> 8) & 0xFF00);
    }
    aColors[aCount] = MEMORYCHECK_ID;
    uint32_t* aSpans = aColors + aCount + 1;
    for (size_t y = 0; y < size_t(mHeight); y++)
    {
        const uint32_t* aRow = aColors + y * size_t(mWidth);
        // Each row's span runs from its first non-zero colour to one past its last; a row of all
        // zeros records 0, 0. Example: a row 0, c, c, 0 gives 1, 3.
        uint32_t aFirst = 0, anEnd = uint32_t(mWidth);
        while (aFirst < anEnd && aRow[aFirst] == 0)
            aFirst++;
        while (anEnd > aFirst && aRow[anEnd - 1] == 0)
            anEnd--;
        aSpans[2 * y] = aFirst < anEnd ? aFirst : 0;
        aSpans[2 * y + 1] = aFirst < anEnd ? anEnd : 0;
    }
    mAdditiveColors = aColors;
}

uint8_t* MemoryImage::GetRunAdditiveData(NativeDisplay* theNative)
{
    if (mRLAdditiveData != nullptr)
        return mRLAdditiveData;

    // The native data's colour bits, alpha ignored, decide the class: non-black is one class,
    // black the other.
    const uint32_t* aNativeData = GetNativeAlphaData(theNative);
    if (aNativeData == nullptr)
        return nullptr;
    size_t aCount = GetPixelCount();
    uint8_t* aRuns = new (std::nothrow) uint8_t[aCount + 1];
    if (aRuns == nullptr)
        return nullptr;
    // With a palette, the native data holds one word per entry, so it is looked up through the
    // indices.
    if (mColorTable != nullptr && mColorIndices != nullptr)
    {
        const uint8_t* anIndices = mColorIndices;
        BuildRunTable(aRuns, mWidth, mHeight,
                      [&](size_t i) { return (aNativeData[anIndices[i]] & 0xFFFFFF) != 0 ? 1 : 0; });
    }
    else
        BuildRunTable(aRuns, mWidth, mHeight, [&](size_t i) { return (aNativeData[i] & 0xFFFFFF) != 0 ? 1 : 0; });
    mRLAdditiveData = aRuns;
    return mRLAdditiveData;
}

void MemoryImage::PurgePixels()
{
    // Recorded even when nothing is freed, so that ReapplyStorageMode repeats the purge.
    mPurgeBits = true;

    if (mApp != nullptr && mApp->Is3DAccelerated())
    {
        // With acceleration the texture holds the picture, so pixels are freed only once it
        // exists.
        if (mD3DData == nullptr)
            return;
    }
    else
    {
        if (mBits == nullptr && mColorIndices == nullptr)
            return;
        // Without acceleration, the native data is made first so that GetPixels can rebuild the
        // pixels from it.
        if (GetNativeAlphaData(GetNativeDisplay()) == nullptr)
            return; // keep the pixels when the native copy cannot be had
    }

    FreeArray(mBits);
    // Native data made from a palette is read through the indices, so the palette stays unless a
    // texture exists.
    if (mD3DData != nullptr)
    {
        FreeArray(mColorIndices);
        FreeArray(mColorTable);
    }
}

bool MemoryImage::Palettize()
{
    // Committed while the pixels still exist; once they are freed, CommitPixels would scan the
    // palette instead.
    CommitPixels();
    if (mColorTable != nullptr)
        return true;

    GetPixels();
    if (mBits == nullptr)
        return false;

    size_t aCount = GetPixelCount();
    // One byte more than the pixels, matching the extra slot of the other buffers.
    mColorIndices = new (std::nothrow) uint8_t[aCount + 1];
    mColorTable = new (std::nothrow) uint32_t[256];
    bool success = mColorIndices != nullptr && mColorTable != nullptr;
    if (success)
    {
        std::memset(mColorTable, 0, 256 * sizeof(uint32_t));
        success = BuildPalette(mBits, mColorIndices, mWidth, mHeight, mColorTable);
    }

    if (success)
    {
        FreeArray(mBits);
        // The per-pixel native data would not match a palettized image, whose native data has one
        // word per entry.
        FreeArray(mNativeAlphaData);
        mWantPal = true;
    }
    else
    {
        // More than 256 colours, or a failed allocation, leaves the image in its pixel form and
        // clears the wish to palettize.
        FreeArray(mColorIndices);
        FreeArray(mColorTable);
        mWantPal = false;
    }
    return success;
}

bool BuildPalette(const uint32_t* theBits, uint8_t* theIndices, int theWidth, int theHeight, uint32_t* thePalette)
{
    size_t aCount = (theWidth > 0 && theHeight > 0) ? size_t(theWidth) * size_t(theHeight) : 0;
    // An empty picture leaves the palette and the indices untouched.
    if (aCount == 0)
        return true;

    // Distinct colours seen so far, ascending, with their palette indices.
    uint32_t aSorted[256];
    uint8_t aSortedIndex[256];
    int aNumColors = 0;

    uint32_t aLastColor = theBits[0];
    uint8_t aLastIndex = 0;
    aSorted[0] = aLastColor;
    aSortedIndex[0] = 0;
    thePalette[0] = aLastColor;
    theIndices[0] = 0;
    aNumColors = 1;

    // Indices follow each colour's first appearance. The sorted copy is binary-searched, and a run
    // of equal pixels reuses the last index without a search. Example: colours 5, 3, 5, 7 give
    // palette 5, 3, 7 and indices 0, 1, 0, 2, with the sorted copy 3, 5, 7 holding indices 1, 0,
    // 2.
    for (size_t i = 1; i < aCount; i++)
    {
        uint32_t aColor = theBits[i];
        if (aColor != aLastColor)
        {
            const uint32_t* aPos = std::lower_bound(aSorted, aSorted + aNumColors, aColor);
            int aSlot = int(aPos - aSorted);
            if (aSlot < aNumColors && aSorted[aSlot] == aColor)
                aLastIndex = aSortedIndex[aSlot];
            else
            {
                // A 257th distinct colour stops the build with the output only partly written.
                if (aNumColors == 256)
                    return false;
                std::memmove(aSorted + aSlot + 1, aSorted + aSlot, size_t(aNumColors - aSlot) * sizeof(uint32_t));
                std::memmove(aSortedIndex + aSlot + 1, aSortedIndex + aSlot, size_t(aNumColors - aSlot));
                aSorted[aSlot] = aColor;
                aLastIndex = uint8_t(aNumColors);
                aSortedIndex[aSlot] = aLastIndex;
                thePalette[aNumColors] = aColor;
                aNumColors++;
            }
            aLastColor = aColor;
        }
        theIndices[i] = aLastIndex;
    }
    // Entries past the last colour repeat the first one, so that a scan of
    // all 256 entries (the flags of a palettized image) sees only the
    // picture's own alphas.
    for (int i = aNumColors; i < 256; i++)
        thePalette[i] = thePalette[0];
    return true;
}

} // namespace Vorn
