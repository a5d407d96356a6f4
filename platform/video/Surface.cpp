/*
 * Display surfaces here are reference-counted objects whose pixels live in plain memory: each
 * Surface owns a buffer of padded rows, Lock hands that buffer out, and Blt, Fill and Flip move
 * pixels in software. Before touching pixels, Lock, Blt, Fill and Flip go through CheckUsable,
 * which asks the owning DisplayDevice for an injected fault and then refuses lost or locked
 * surfaces. A write to a primary surface is reported through PrimaryChanged so the device can
 * present it. A surface holds a reference to its device, back buffer and clipper and releases them
 * when destroyed. Color keys are inclusive ranges of raw pixel values.
 */
#include "platform/video/Surface.h"

#include <algorithm>
#include <cstring>

#include "platform/video/DisplayBackend.h"
#include "platform/video/DisplayDevice.h"

namespace Vorn::Platform
{

// Relaxed ordering is enough for an increment; the returned count is the value after it.
uint32_t DisplayObject::AddRef()
{
    return mReferences.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Acquire-release ordering makes every earlier write visible before the last owner deletes the
// object. When this returns 0 the object is gone and the caller must not touch it.
uint32_t DisplayObject::Release()
{
    uint32_t aCount = mReferences.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (aCount == 0)
        delete this;
    return aCount;
}

namespace
{

// Rows are padded to a multiple of 8 bytes, so that callers that take the
// width for the pitch are caught at once.
int32_t PitchFor(int32_t theWidth, const PixelFormat& theFormat)
{
    // For example, a width of 10 at 3 bytes per pixel is 30 bytes, padded to 32. The product is
    // taken in 64 bits so that a large width cannot overflow before rounding.
    int64_t aBytes = int64_t(theWidth) * theFormat.BytesPerPixel();
    return int32_t((aBytes + 7) & ~int64_t(7));
}

// Bytes are assembled lowest first, so values do not depend on the host's byte order; any count
// other than 1 to 3 reads 4 bytes.
inline uint32_t ReadPixel(const uint8_t* p, uint32_t theBytes)
{
    switch (theBytes)
    {
    case 1:
        return p[0];
    case 2:
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8);
    case 3:
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
    default:
        return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    }
}

// Only the low theBytes bytes of the value are stored; higher bits are dropped.
inline void WritePixel(uint8_t* p, uint32_t theBytes, uint32_t theValue)
{
    p[0] = uint8_t(theValue);
    if (theBytes > 1)
        p[1] = uint8_t(theValue >> 8);
    if (theBytes > 2)
        p[2] = uint8_t(theValue >> 16);
    if (theBytes > 3)
        p[3] = uint8_t(theValue >> 24);
}

// The value range a pixel of this many bytes can hold.
inline uint32_t ValueMask(uint32_t theBytes)
{
    // For example, 2 bytes gives 0xFFFF. Four or more bytes are handled apart because shifting a
    // 32-bit value by 32 is undefined.
    return theBytes >= 4 ? 0xFFFFFFFFu : ((1u << (theBytes * 8)) - 1);
}

// True only for a non-empty rectangle lying wholly within the surface; a zero-width or inverted
// rectangle fails.
bool Inside(const SurfaceRect& r, int32_t theWidth, int32_t theHeight)
{
    return r.mLeft >= 0 && r.mTop >= 0 && r.mRight <= theWidth && r.mBottom <= theHeight && r.mLeft < r.mRight &&
           r.mTop < r.mBottom;
}

// A disjoint pair yields an empty rectangle of zero width or height, never an inverted one, so
// loops over it run zero times.
SurfaceRect Intersect(const SurfaceRect& a, const SurfaceRect& b)
{
    SurfaceRect r;
    r.mLeft = std::max(a.mLeft, b.mLeft);
    r.mTop = std::max(a.mTop, b.mTop);
    r.mRight = std::min(a.mRight, b.mRight);
    r.mBottom = std::min(a.mBottom, b.mBottom);
    if (r.mRight < r.mLeft)
        r.mRight = r.mLeft;
    if (r.mBottom < r.mTop)
        r.mBottom = r.mTop;
    return r;
}

} // namespace

// mMemory's size is derived from mPitch and mHeight, so those members must be declared before
// mMemory for this initialisation to be valid.
Surface::Surface(DisplayDevice* theDevice, int32_t theWidth, int32_t theHeight, const PixelFormat& theFormat,
                 uint32_t theCaps)
    : mDevice(theDevice), mWidth(theWidth), mHeight(theHeight), mPitch(PitchFor(theWidth, theFormat)),
      mFormat(theFormat), mCaps(theCaps), mMemory(size_t(mPitch) * size_t(mHeight))
{
    // The surface holds a reference to its device for its whole life; it is released last in the
    // destructor.
    mDevice->AddRef();
    mDevice->SurfaceCreated(this);
}

// The references to the back buffer and clipper are dropped before the device is told, and the
// device's own reference goes last, so the device outlives every call made on it here.
Surface::~Surface()
{
    if (mBackBuffer != nullptr)
        mBackBuffer->Release();
    if (mClipper != nullptr)
        mClipper->Release();
    mDevice->SurfaceDestroyed(this);
    mDevice->Release();
}

DisplayResult Surface::GetInfo(SurfaceInfo& theInfo) const
{
    theInfo.mWidth = mWidth;
    theInfo.mHeight = mHeight;
    theInfo.mPitch = mPitch;
    theInfo.mCaps = mCaps;
    theInfo.mFormat = mFormat;
    return kDisplayOk;
}

// The lock gives out the surface's own memory, not a copy. While it is held, CheckUsable reports
// busy, so a second Lock or any Blt, Fill or Flip involving this surface fails until Unlock.
DisplayResult Surface::Lock(SurfaceLock& theLock, uint32_t theFlags)
{
    DisplayResult aUsable = CheckUsable(DisplayOp::Lock);
    if (DisplayFailed(aUsable))
        return aUsable;
    mLocked = true;
    mLockFlags = theFlags;
    theLock.mBits = mMemory.data();
    theLock.mPitch = mPitch;
    theLock.mWidth = mWidth;
    theLock.mHeight = mHeight;
    theLock.mFormat = mFormat;
    return kDisplayOk;
}

// A read-only lock is assumed to leave the pixels as they were, so no change is reported to the
// device.
DisplayResult Surface::Unlock()
{
    if (!mLocked)
        return kDisplayErrNotLocked;
    mLocked = false;
    if ((mLockFlags & kLockReadOnly) == 0)
        Changed();
    return kDisplayOk;
}

// Null removes the key. Both ends are masked to the pixel size: on a 2-byte surface a low end of
// 0x1F001F is stored as 0x001F.
DisplayResult Surface::SetColorKey(const ColorKey* theKey)
{
    if (theKey == nullptr)
    {
        mHasKey = false;
        return kDisplayOk;
    }
    uint32_t aMask = ValueMask(mFormat.BytesPerPixel());
    mKey.mLow = theKey->mLow & aMask;
    mKey.mHigh = theKey->mHigh & aMask;
    mHasKey = true;
    return kDisplayOk;
}

DisplayResult Surface::GetColorKey(ColorKey& theKey) const
{
    if (!mHasKey)
        return kDisplayErrNoColorKey;
    theKey = mKey;
    return kDisplayOk;
}

// The checks come in order: source, usability of both surfaces, matching format, key, rectangles.
// Only then is the written area clipped and the pixels copied.
DisplayResult Surface::Blt(const SurfaceRect* theDestRect, Surface* theSource, const SurfaceRect* theSourceRect,
                           uint32_t theFlags)
{
    if (theSource == nullptr)
        return kDisplayErrInvalidParams;
    DisplayResult aUsable = CheckUsable(DisplayOp::Blt, theSource);
    if (DisplayFailed(aUsable))
        return aUsable;
    // No format conversion is done; both surfaces must share one pixel format.
    if (theSource->mFormat != mFormat)
        return kDisplayErrInvalidPixelFormat;
    bool aKeyed = (theFlags & kBltKeySrc) != 0;
    if (aKeyed && !theSource->mHasKey)
        return kDisplayErrNoColorKey;

    SurfaceRect aDest = theDestRect ? *theDestRect : SurfaceRect{0, 0, mWidth, mHeight};
    SurfaceRect aSrc = theSourceRect ? *theSourceRect : SurfaceRect{0, 0, theSource->mWidth, theSource->mHeight};
    // The destination only needs a positive size at this point, because clipping may trim it
    // later; the source rectangle must lie wholly inside the source.
    if (aDest.Width() <= 0 || aDest.Height() <= 0 || !Inside(aSrc, theSource->mWidth, theSource->mHeight))
        return kDisplayErrInvalidRect;

    // The part of the destination that is written.
    SurfaceRect aArea = aDest;
    // With a clipper, the destination is clipped to the surface and, for a primary in normal
    // cooperative mode, to the window's client rectangle; an empty result succeeds without writing
    // anything. Without a clipper, the destination must lie wholly inside the surface.
    if (mClipper != nullptr)
    {
        aArea = Intersect(aArea, SurfaceRect{0, 0, mWidth, mHeight});
        SurfaceRect aClient;
        if ((mCaps & kSurfacePrimary) != 0 && mClipper->GetWindow() != nullptr &&
            mDevice->GetCooperativeLevel() == kCooperativeNormal &&
            mDevice->ClientRectOf(mClipper->GetWindow(), aClient))
            aArea = Intersect(aArea, aClient);
        if (aArea.Width() <= 0 || aArea.Height() <= 0)
            return kDisplayOk;
    }
    else if (!Inside(aDest, mWidth, mHeight))
        return kDisplayErrInvalidRect;

    const uint32_t aBytes = mFormat.BytesPerPixel();
    const int32_t aSrcW = aSrc.Width();
    const int32_t aSrcH = aSrc.Height();
    const int32_t aDstW = aDest.Width();
    const int32_t aDstH = aDest.Height();

    // A copy within one surface reads from a snapshot of the source part.
    std::vector<uint8_t> aSnapshot;
    const uint8_t* aSrcBase = theSource->mMemory.data();
    int32_t aSrcPitch = theSource->mPitch;
    int32_t aSrcOriginX = 0;
    int32_t aSrcOriginY = 0;
    // The source part is copied into tightly packed rows first, so an overlapping copy within one
    // surface reads the pixels as they were before it. The origin offsets let aSrcPixel keep
    // taking surface coordinates.
    if (theSource == this)
    {
        aSrcPitch = int32_t(size_t(aSrcW) * aBytes);
        aSnapshot.resize(size_t(aSrcPitch) * size_t(aSrcH));
        for (int32_t y = 0; y < aSrcH; ++y)
            std::memcpy(aSnapshot.data() + size_t(y) * size_t(aSrcPitch), Row(aSrc.mTop + y) + size_t(aSrc.mLeft) * aBytes,
                        size_t(aSrcPitch));
        aSrcBase = aSnapshot.data();
        aSrcOriginX = aSrc.mLeft;
        aSrcOriginY = aSrc.mTop;
    }
    auto aSrcPixel = [&](int32_t x, int32_t y) -> const uint8_t* {
        return aSrcBase + size_t(y - aSrcOriginY) * size_t(aSrcPitch) + size_t(x - aSrcOriginX) * aBytes;
    };

    const bool aStretch = aSrcW != aDstW || aSrcH != aDstH;
    const uint32_t aKeyLow = theSource->mKey.mLow;
    const uint32_t aKeyHigh = theSource->mKey.mHigh;
    // Stretching samples the source row under each destination pixel's centre. For a 4-row source
    // drawn into 8 rows, destination row 3 gives (3*2+1)*4/(8*2) = 28/16 = 1, so source row 1 is
    // used.
    for (int32_t y = aArea.mTop; y < aArea.mBottom; ++y)
    {
        // The source row and column of a destination pixel: the one under its
        // centre.
        int32_t aSy = aStretch ? aSrc.mTop + int32_t((int64_t(y - aDest.mTop) * 2 + 1) * aSrcH / (int64_t(aDstH) * 2))
                               : aSrc.mTop + (y - aDest.mTop);
        uint8_t* aOut = Row(y) + size_t(aArea.mLeft) * aBytes;
        // An unstretched, unkeyed row is copied at once, starting in the source as far in as
        // clipping moved the destination's left edge.
        if (!aStretch && !aKeyed)
        {
            std::memcpy(aOut, aSrcPixel(aSrc.mLeft + (aArea.mLeft - aDest.mLeft), aSy), size_t(aArea.Width()) * aBytes);
            continue;
        }
        for (int32_t x = aArea.mLeft; x < aArea.mRight; ++x, aOut += aBytes)
        {
            int32_t aSx = aStretch
                              ? aSrc.mLeft + int32_t((int64_t(x - aDest.mLeft) * 2 + 1) * aSrcW / (int64_t(aDstW) * 2))
                              : aSrc.mLeft + (x - aDest.mLeft);
            const uint8_t* aIn = aSrcPixel(aSx, aSy);
            if (aKeyed)
            {
                uint32_t aValue = ReadPixel(aIn, aBytes);
                // The key range is inclusive on both ends and compares raw pixel values, so a key
                // whose low end exceeds its high end skips no pixels.
                if (aValue >= aKeyLow && aValue <= aKeyHigh)
                    continue;
            }
            std::memcpy(aOut, aIn, aBytes);
        }
    }
    // Reached only after pixels were written; the empty-area return above skips it.
    Changed();
    return kDisplayOk;
}

// The value is written raw and truncated to the pixel size, with no conversion. With a clipper,
// the rectangle is clipped to the surface only, never to a window; without one, it must lie wholly
// inside.
DisplayResult Surface::Fill(const SurfaceRect* theDestRect, uint32_t theValue)
{
    DisplayResult aUsable = CheckUsable(DisplayOp::Blt);
    if (DisplayFailed(aUsable))
        return aUsable;
    SurfaceRect aDest = theDestRect ? *theDestRect : SurfaceRect{0, 0, mWidth, mHeight};
    if (mClipper != nullptr)
        aDest = Intersect(aDest, SurfaceRect{0, 0, mWidth, mHeight});
    else if (!Inside(aDest, mWidth, mHeight))
        return kDisplayErrInvalidRect;
    const uint32_t aBytes = mFormat.BytesPerPixel();
    for (int32_t y = aDest.mTop; y < aDest.mBottom; ++y)
    {
        uint8_t* aOut = Row(y) + size_t(aDest.mLeft) * aBytes;
        for (int32_t x = aDest.mLeft; x < aDest.mRight; ++x, aOut += aBytes)
            WritePixel(aOut, aBytes, theValue);
    }
    Changed();
    return kDisplayOk;
}

// Flip needs a primary with a back buffer; any other surface still goes through CheckFault, but
// that result is discarded and the call always fails as not flippable.
DisplayResult Surface::Flip(uint32_t)
{
    if ((mCaps & kSurfacePrimary) == 0 || mBackBuffer == nullptr)
    {
        mDevice->CheckFault(DisplayOp::Flip);
        return kDisplayErrNotFlippable;
    }
    DisplayResult aUsable = CheckUsable(DisplayOp::Flip, mBackBuffer);
    if (DisplayFailed(aUsable))
        return aUsable;
    // The buffers are swapped, not copied, so the back buffer then holds the previous front
    // picture.
    mMemory.swap(mBackBuffer->mMemory);
    Changed();
    return kDisplayOk;
}

// The output is nulled first, so it is null on every failure. On success a reference is added for
// the caller, who must Release it.
DisplayResult Surface::GetAttachedBackBuffer(Surface*& theSurface)
{
    theSurface = nullptr;
    DisplayResult aFault = mDevice->CheckFault(DisplayOp::GetAttachedSurface);
    if (DisplayFailed(aFault))
        return aFault;
    if (mBackBuffer == nullptr)
        return kDisplayErrNotFound;
    mBackBuffer->AddRef();
    theSurface = mBackBuffer;
    return kDisplayOk;
}

// The new clipper is referenced before the old one is released, so setting the same clipper again
// cannot free it in between; null detaches.
DisplayResult Surface::SetClipper(Clipper* theClipper)
{
    DisplayResult aFault = mDevice->CheckFault(DisplayOp::SetClipper);
    if (DisplayFailed(aFault))
        return aFault;
    if (theClipper != nullptr)
        theClipper->AddRef();
    if (mClipper != nullptr)
        mClipper->Release();
    mClipper = theClipper;
    return kDisplayOk;
}

DisplayResult Surface::IsLost() const
{
    return mLost ? kDisplayErrSurfaceLost : kDisplayOk;
}

// Only the lost flags of this surface and its back buffer are cleared; the pixels are left
// unchanged.
DisplayResult Surface::Restore()
{
    mLost = false;
    if (mBackBuffer != nullptr)
        mBackBuffer->mLost = false;
    return kDisplayOk;
}

// A device fault is reported before a lost surface, and a lost surface before a locked one.
DisplayResult Surface::CheckUsable(DisplayOp theOp, const Surface* theOther) const
{
    DisplayResult aFault = mDevice->CheckFault(theOp);
    if (DisplayFailed(aFault))
        return aFault;
    if (mLost || (theOther != nullptr && theOther->mLost))
        return kDisplayErrSurfaceLost;
    if (mLocked || (theOther != nullptr && theOther->mLocked))
        return kDisplayErrSurfaceBusy;
    return kDisplayOk;
}

// Only primary surfaces are passed to the device; changes to any other surface stay silent.
void Surface::Changed()
{
    if ((mCaps & kSurfacePrimary) != 0)
        mDevice->PrimaryChanged(this);
}

} // namespace Vorn::Platform
