#pragma once
// Display surfaces: rectangles of pixels in the display's formats (32-bit
// XRGB, 16-bit 5-6-5 and 5-5-5, and for a desktop of another depth its 8- or
// 24-bit form) that can be locked for direct access, filled, copied between
// (plain, with a source colour key, stretched) and, for the primary surface
// with its back buffer, flipped. A DisplayDevice (DisplayDevice.h) makes
// them; what lands on the primary surface is what the player sees.
//
// Every operation returns a DisplayResult: 0 for success, a negative code for
// a failure. The codes carry the numbers of the display results the framework
// names (GetDirectXErrorString), so a failing step can be reported by name.
//
// Surfaces and the other display objects are reference counted: the creator
// holds one reference, AddRef adds one and Release drops one; the object is
// destroyed with its last reference. A surface holds a reference to its
// device, so the device lives as long as any of its surfaces.
//
// Threads: a surface is used by one thread at a time; reference counts are
// atomic, so references may be dropped on any thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

namespace Vorn::Platform
{

// A surface's pixel memory: zero bytes from the system's zeroed pages, which
// it hands out untouched (a large surface costs nothing until it is drawn
// on). Throws std::bad_alloc when the memory cannot be had.
class ZeroedBytes
{
public:
    ZeroedBytes() = default;
    explicit ZeroedBytes(size_t theSize)
        : mData(static_cast<uint8_t*>(std::calloc(theSize != 0 ? theSize : 1, 1))), mSize(theSize)
    {
        if (mData == nullptr)
            throw std::bad_alloc();
    }
    ~ZeroedBytes() { std::free(mData); }
    ZeroedBytes(const ZeroedBytes&) = delete;
    ZeroedBytes& operator=(const ZeroedBytes&) = delete;

    uint8_t* data() { return mData; }
    const uint8_t* data() const { return mData; }
    size_t size() const { return mSize; }
    void swap(ZeroedBytes& theOther)
    {
        std::swap(mData, theOther.mData);
        std::swap(mSize, theOther.mSize);
    }

private:
    uint8_t* mData = nullptr;
    size_t mSize = 0;
};

using DisplayResult = int32_t;

constexpr DisplayResult kDisplayOk = 0;
constexpr DisplayResult kDisplayErrGeneric = int32_t(0x80004005u);
constexpr DisplayResult kDisplayErrUnsupported = int32_t(0x80004001u);
constexpr DisplayResult kDisplayErrOutOfMemory = int32_t(0x8007000Eu);
constexpr DisplayResult kDisplayErrInvalidParams = int32_t(0x80070057u);
constexpr DisplayResult kDisplayErrInvalidMode = int32_t(0x88760078u);
constexpr DisplayResult kDisplayErrInvalidObject = int32_t(0x88760082u);
constexpr DisplayResult kDisplayErrInvalidPixelFormat = int32_t(0x88760091u);
constexpr DisplayResult kDisplayErrInvalidRect = int32_t(0x88760096u);
constexpr DisplayResult kDisplayErrNoColorKey = int32_t(0x887600D7u);
constexpr DisplayResult kDisplayErrNoCooperativeLevelSet = int32_t(0x887600D4u);
constexpr DisplayResult kDisplayErrNoExclusiveMode = int32_t(0x887600E1u);
constexpr DisplayResult kDisplayErrNotFound = int32_t(0x887600FFu);
constexpr DisplayResult kDisplayErrOutOfVideoMemory = int32_t(0x8876017Cu);
constexpr DisplayResult kDisplayErrSurfaceBusy = int32_t(0x887601AEu);
constexpr DisplayResult kDisplayErrSurfaceLost = int32_t(0x887601C2u);
constexpr DisplayResult kDisplayErrPrimaryExists = int32_t(0x88760234u);
constexpr DisplayResult kDisplayErrNoHwnd = int32_t(0x88760239u);
constexpr DisplayResult kDisplayErrNotFlippable = int32_t(0x88760246u);
constexpr DisplayResult kDisplayErrNotLocked = int32_t(0x88760248u);

inline bool DisplayFailed(DisplayResult theResult) { return theResult < 0; }

// A pixel layout: bits per pixel and the masks of the three channels within
// one pixel value (little-endian, like the display memory). An 8-bit format
// has no masks (palette indices); 16-bit formats are stored in 2 bytes,
// 24-bit ones in 3 and 32-bit ones in 4 (the top byte unused).
struct PixelFormat
{
    uint32_t mBitCount = 32;
    uint32_t mRedMask = 0x00FF0000;
    uint32_t mGreenMask = 0x0000FF00;
    uint32_t mBlueMask = 0x000000FF;

    uint32_t BytesPerPixel() const { return (mBitCount + 7) / 8; }

    static PixelFormat Xrgb32() { return {32, 0x00FF0000, 0x0000FF00, 0x000000FF}; }
    static PixelFormat Rgb24() { return {24, 0x00FF0000, 0x0000FF00, 0x000000FF}; }
    static PixelFormat Rgb565() { return {16, 0xF800, 0x07E0, 0x001F}; }
    static PixelFormat Rgb555() { return {16, 0x7C00, 0x03E0, 0x001F}; }
    static PixelFormat Indexed8() { return {8, 0, 0, 0}; }

    friend bool operator==(const PixelFormat& a, const PixelFormat& b)
    {
        return a.mBitCount == b.mBitCount && a.mRedMask == b.mRedMask && a.mGreenMask == b.mGreenMask &&
               a.mBlueMask == b.mBlueMask;
    }
    friend bool operator!=(const PixelFormat& a, const PixelFormat& b) { return !(a == b); }
};

// A rectangle by its edges: columns left .. right - 1, rows top .. bottom - 1.
struct SurfaceRect
{
    int32_t mLeft = 0;
    int32_t mTop = 0;
    int32_t mRight = 0;
    int32_t mBottom = 0;

    int32_t Width() const { return mRight - mLeft; }
    int32_t Height() const { return mBottom - mTop; }
};

// Surface capabilities, asked for at creation and reported by GetInfo.
enum SurfaceCaps : uint32_t
{
    kSurfacePrimary = 0x0001,       // the visible screen
    kSurfaceFlip = 0x0002,          // part of a flipping chain
    kSurfaceComplex = 0x0004,       // made together with attached surfaces
    kSurfaceOffscreenPlain = 0x0008,
    kSurfaceSystemMemory = 0x0010,
    kSurfaceVideoMemory = 0x0020,
    kSurface3DDevice = 0x0040,      // may be a target of the 3-D device
    kSurfaceBackBuffer = 0x0080,    // set on the back buffer of a flipping chain
};

// What CreateSurface is asked for. A size of 0 means "not given" (the primary
// surface takes the screen's size); mHasFormat selects mFormat instead of the
// display's format for an off-screen surface.
struct SurfaceDesc
{
    uint32_t mCaps = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    uint32_t mBackBufferCount = 0;
    bool mHasFormat = false;
    PixelFormat mFormat;
};

// A surface's description.
struct SurfaceInfo
{
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    int32_t mPitch = 0;       // bytes from one row to the next
    uint32_t mCaps = 0;
    PixelFormat mFormat;
};

// What a lock hands out: the first byte of the surface, the row pitch in bytes
// and the layout. Valid until the matching Unlock.
struct SurfaceLock
{
    void* mBits = nullptr;
    int32_t mPitch = 0;
    int32_t mWidth = 0;
    int32_t mHeight = 0;
    PixelFormat mFormat;
};

enum LockFlags : uint32_t
{
    kLockWait = 0x1,       // wait while the surface is busy (always the case here)
    kLockReadOnly = 0x2,
    kLockWriteOnly = 0x4,
};

enum BltFlags : uint32_t
{
    kBltWait = 0x1,         // wait while a surface is busy (always the case here)
    kBltKeySrc = 0x2,       // skip source pixels that match the source's colour key
    kBltArithStretch = 0x4, // a quality hint for stretching; stretching samples the nearest pixel
};

// A colour key: the inclusive range of pixel values (in the surface's format)
// that a keyed blit skips.
struct ColorKey
{
    uint32_t mLow = 0;
    uint32_t mHigh = 0;
};

class DisplayDevice;
class Clipper;
enum class DisplayOp;

// The shared reference count of the display objects.
class DisplayObject
{
public:
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    // Adds a reference; returns the new count.
    uint32_t AddRef();
    // Drops a reference and destroys the object with the last one; returns
    // the new count.
    uint32_t Release();

protected:
    DisplayObject() = default;
    virtual ~DisplayObject() = default;

private:
    std::atomic<uint32_t> mReferences{1};
};

class Surface : public DisplayObject
{
public:
    DisplayDevice* GetDevice() const { return mDevice; }
    int32_t GetWidth() const { return mWidth; }
    int32_t GetHeight() const { return mHeight; }
    int32_t GetPitch() const { return mPitch; }
    uint32_t GetCaps() const { return mCaps; }
    const PixelFormat& GetFormat() const { return mFormat; }
    DisplayResult GetInfo(SurfaceInfo& theInfo) const;

    // Locks the whole surface for direct access. A surface is locked once at a
    // time: a second lock before the unlock fails with kDisplayErrSurfaceBusy.
    // A lost surface cannot be locked.
    DisplayResult Lock(SurfaceLock& theLock, uint32_t theFlags = kLockWait);
    DisplayResult Unlock();
    bool IsLocked() const { return mLocked; }

    // Sets (or with null clears) the source colour key.
    DisplayResult SetColorKey(const ColorKey* theKey);
    // kDisplayErrNoColorKey when none is set.
    DisplayResult GetColorKey(ColorKey& theKey) const;

    // Copies theSourceRect of theSource (whole surface when null) into
    // theDestRect of this surface (whole surface when null), stretching when
    // the sizes differ. Both surfaces must have the same pixel format and
    // neither may be locked or lost. The rectangles must lie within their
    // surfaces, except that a surface with a clipper clips the destination
    // (and the matching part of the source) to its clip area. A source may be
    // this surface itself.
    DisplayResult Blt(const SurfaceRect* theDestRect, Surface* theSource, const SurfaceRect* theSourceRect,
                      uint32_t theFlags);
    // Fills theDestRect (whole surface when null) with one pixel value.
    DisplayResult Fill(const SurfaceRect* theDestRect, uint32_t theValue);

    // Primary of a flipping chain: exchanges the pictures of the primary and
    // its back buffer and shows the new primary picture.
    DisplayResult Flip(uint32_t theFlags = kLockWait);
    // The back buffer attached to a flipping primary, with a reference added.
    DisplayResult GetAttachedBackBuffer(Surface*& theSurface);

    // Attaches a clipper (null detaches); the surface holds a reference.
    DisplayResult SetClipper(Clipper* theClipper);
    Clipper* GetClipper() const { return mClipper; }

    // kDisplayErrSurfaceLost while the surface is lost (after a display mode
    // change or a loss of the display), else kDisplayOk.
    DisplayResult IsLost() const;
    // Makes a lost surface usable again; its picture is undefined.
    DisplayResult Restore();

private:
    friend class DisplayDevice;
    Surface(DisplayDevice* theDevice, int32_t theWidth, int32_t theHeight, const PixelFormat& theFormat,
            uint32_t theCaps);
    ~Surface() override;

    uint8_t* Row(int32_t theY) { return mMemory.data() + size_t(theY) * size_t(mPitch); }
    const uint8_t* Row(int32_t theY) const { return mMemory.data() + size_t(theY) * size_t(mPitch); }
    void Changed();
    // The injected failure of theOp, or lost, or busy (when theOrLocked is
    // locked too); kDisplayOk when the surface can be used.
    DisplayResult CheckUsable(DisplayOp theOp, const Surface* theOther = nullptr) const;

    DisplayDevice* mDevice;
    int32_t mWidth;
    int32_t mHeight;
    int32_t mPitch;
    PixelFormat mFormat;
    uint32_t mCaps;
    ZeroedBytes mMemory;
    bool mLocked = false;
    uint32_t mLockFlags = 0;
    bool mLost = false;
    bool mHasKey = false;
    ColorKey mKey;
    Surface* mBackBuffer = nullptr;  // owned reference, flipping primary only
    Clipper* mClipper = nullptr;     // owned reference
};

} // namespace Vorn::Platform
