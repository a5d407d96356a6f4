#pragma once
// The software image: a picture held in main memory as 32-bit 0xAARRGGBB
// words, which every drawing operation reads and writes directly. Besides the
// plain pixels it can hold the same picture as a 256-colour palette with one
// index byte per pixel, a premultiplied copy in the display's pixel format,
// and two run-length tables that let blitters skip transparent or black runs;
// the derived forms are built on demand and thrown away when the pixels
// change. The display's surface image derives from it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "framework/core/Rect.h"
#include "framework/graphics/Image.h"
#include "framework/graphics/MemoryImageSet.h"
#include "framework/graphics/NativeFormat.h"

namespace Vorn
{

class ImageTexture; // the 3-D display's texture pieces of an image
namespace ImageLib
{
class Image; // a decoded picture
}

// The fixed word written after the last pixel of every pixel buffer.
constexpr uint32_t MEMORYCHECK_ID = 0x4BEEFADE;

// Largest accepted width or height, and largest pixel count, of a software
// image: sizes beyond these (or negative ones) give an empty image, so that
// no byte count can overflow.
constexpr int32_t MAX_IMAGE_DIMENSION = 32768;
constexpr size_t MAX_IMAGE_PIXELS = size_t(1) << 28;

// True when a picture of this size may be held (both at least 0, within the
// limits above).
bool IsValidImageSize(int64_t theWidth, int64_t theHeight);

// The saturation table: entry i is min(i, 255), for i in 0..511, so that
// gAdd8BitMaxTable[d + s] adds two channel values with saturation.
constexpr std::array<uint8_t, 512> MakeSaturationTable()
{
    std::array<uint8_t, 512> aTable{};
    for (int i = 0; i < 512; i++)
        aTable[size_t(i)] = uint8_t(i < 255 ? i : 255);
    return aTable;
}
inline constexpr std::array<uint8_t, 512> gAdd8BitMaxTable = MakeSaturationTable();

class MemoryImage : public Image
{
public:
    uint32_t* mBits = nullptr;            // width x height pixels + guard word; owned
    int32_t mBitsChangedCount = 0;        // +1 on every pixel change
    ImageTexture* mD3DData = nullptr;     // owned by the 3-D display
    uint32_t mD3DFlags = 0;               // texture hints for the 3-D display
    uint32_t* mColorTable = nullptr;      // 256 ARGB palette entries; owned
    uint8_t* mColorIndices = nullptr;     // width x height indices; owned, present with the palette
    bool mForcedMode = false;             // the two flags below are no longer recomputed
    bool mHasTrans = false;               // some pixel has alpha 0
    bool mHasAlpha = false;               // some pixel has an alpha other than 0 and 255
    bool mIsVolatile = false;             // pixels change often: surface blitters read the pixels
    bool mPurgeBits = false;              // PurgePixels was asked for
    bool mWantPal = false;                // the last Palettize succeeded
    uint32_t* mNativeAlphaData = nullptr; // premultiplied, display format; owned
    uint8_t* mRLAlphaData = nullptr;      // run bytes over the alpha class; owned
    uint8_t* mRLAdditiveData = nullptr;   // run bytes over "colour is black"; owned
    uint32_t* mAdditiveColors = nullptr;  // each pixel's colour times its alpha, >> 8, alpha 0; owned
    bool mBitsChanged = false;            // needs commit
    MemoryImageSet* mApp = nullptr;       // the application whose image set holds this image

    MemoryImage();
    explicit MemoryImage(MemoryImageSet* theApp);
    MemoryImage(const MemoryImage& theMemoryImage);
    ~MemoryImage() override;

    // Drawing (software).
    void FillRect(const Rect& theRect, const Color& theColor, int theDrawMode) override;
    void ClearRect(const Rect& theRect) override;
    void DrawLine(double theStartX, double theStartY, double theEndX, double theEndY, const Color& theColor,
                  int theDrawMode) override;
    void DrawLineSmooth(double theStartX, double theStartY, double theEndX, double theEndY, const Color& theColor,
                        int theDrawMode) override;
    void FillSpansWithCoverage(const Span* theSpans, int theSpanCount, const Color& theColor, int theDrawMode,
                               const uint8_t* theCoverage, int theCoverX, int theCoverY, int theCoverPitch,
                               int theCoverHeight) override;
    void Blit(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor,
              int theDrawMode) override;
    void BlitFloat(Image* theImage, float theX, float theY, const Rect& theSrcRect, const Rect& theClipRect,
                   const Color& theColor, int theDrawMode) override;
    void BlitRotated(Image* theImage, float theX, float theY, const Rect& theSrcRect, const Rect& theClipRect,
                     const Color& theColor, int theDrawMode, double theRot, float theRotCenterX,
                     float theRotCenterY) override;
    void BlitStretched(Image* theImage, const Rect& theDestRect, const Rect& theSrcRect, const Rect& theClipRect,
                       const Color& theColor, int theDrawMode, bool fastStretch) override;
    void BlitTransformed(Image* theImage, float theX, float theY, const Matrix3x3& theTransform,
                         const Rect& theClipRect, const Color& theColor, int theDrawMode, const Rect& theSrcRect,
                         bool linearBlend) override;
    void DrawTexturedTriangles(Image* theTexture, const TriVertex theVertices[][3], int theNumTriangles,
                               const Rect& theClipRect, const Color& theColor, int theDrawMode, float tx, float ty,
                               bool linearBlend) override;
    // The plain and stretched blits of the source section turned left to
    // right: the section's right column lands on the left.
    void BlitMirrored(Image* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor,
                      int theDrawMode) override;
    void BlitStretchedMirrored(Image* theImage, const Rect& theDestRect, const Rect& theSrcRect,
                               const Rect& theClipRect, const Color& theColor, int theDrawMode,
                               bool fastStretch) override;

    // Derived forms and storage.
    virtual uint32_t* GetNativeAlphaData(NativeDisplay* theNative);
    virtual uint8_t* GetRunAlphaData();
    virtual uint8_t* GetRunAdditiveData(NativeDisplay* theNative);
    // What each pixel adds in the additive blit, (c x a) >> 8 per colour
    // channel with alpha 0, made on first use and dropped with the other
    // derived data when the pixels change; null for a palettized image or
    // one without readable pixels. theRowSpans, when given, receives for
    // each row two columns, the first pixel that adds something and the
    // one after the last (both 0 for a row that adds nothing), kept in the
    // same block after the adds and the guard word.
    const uint32_t* GetAdditiveColors(const uint32_t** theRowSpans = nullptr);
    virtual void PurgePixels();
    virtual void DiscardDerivedData();
    virtual void ReleaseTexture();
    virtual void DiscardDerivedAndTexture();
    virtual void ReapplyStorageMode();
    virtual void MarkPixelsChanged();
    virtual void CommitPixels();
    virtual void DiscardNativeAlpha();
    virtual void Clear();
    virtual void SetPixels(const uint32_t* theBits, int theWidth, int theHeight, bool commitBits);
    // SetPixels from a decoded picture, taking its pixel array instead of
    // copying it where the picture allows (ImageLib::Image::ReleaseBits);
    // the picture is left empty then.
    void TakePicture(ImageLib::Image& thePicture, bool commitBits);
    virtual void Create(int theWidth, int theHeight);
    virtual uint32_t* GetPixels();
    virtual void SetImageMode(bool hasTrans, bool hasAlpha);
    virtual void SetVolatile(bool isVolatile);
    virtual bool Palettize();

    // Sets the palette-wanted flag without palettizing.
    void SetWantsPalette(bool wantsPalette) { mWantPal = wantsPalette; }

    // Nearest-sample stretch of theSrcRect (already clipped by
    // ComputeStretchSource) into theClippedDest. A colour other than white
    // tints the samples as it tints the plain blit.
    void BlitStretchedFast(MemoryImage* theImage, const Rect& theDestRect, const Rect& theClippedDest,
                           const RectD& theSrcRect, const Color& theColor);
    // Area-averaging two-pass stretch of theSrcRect of theImage into
    // theClippedDest of theDest; a colour other than white tints the result
    // as it tints the plain blit.
    static void BlitStretchedSmooth(MemoryImage* theDest, MemoryImage* theImage, const Rect& theClippedDest,
                                    const RectD& theSrcRect, const Color& theColor = gColorWhite);

    // Pixel count as a size_t (0 for an empty image).
    size_t GetPixelCount() const { return size_t(mWidth) * size_t(mHeight); }

protected:
    // The software blits of the plain slot, exposed to the display's
    // software fall-backs.
    void NormalBlit(MemoryImage* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor);
    void AdditiveBlit(MemoryImage* theImage, int theX, int theY, const Rect& theSrcRect, const Color& theColor);
    void DrawLineNormal(double theStartX, double theStartY, double theEndX, double theEndY, const Color& theColor);
    void DrawLineAdditive(double theStartX, double theStartY, double theEndX, double theEndY, const Color& theColor);
    void DrawLineAntiAliased(double theStartX, double theStartY, double theEndX, double theEndY,
                             const Color& theColor);

    // The pixels a drawing operation writes, fetched with GetPixels. A
    // surface image may have none (its surface cannot be read), and a source
    // image may have none to read: then the answer is false and the operation
    // draws nothing and marks no change. theSource may be null.
    bool GetDrawPixels(uint32_t*& theBits, MemoryImage* theSource = nullptr);

    // Fetches the destination pixels and cuts a blit to both images; false
    // when either image has no pixels (see GetDrawPixels), or (after marking
    // the change) when nothing is left to draw.
    bool PrepareBlit(MemoryImage* theImage, int& theX, int& theY, Rect& theSrcRect, uint32_t*& theBits);

    // An unregistered copy of the pixels and flags, to read from while
    // drawing the image onto itself.
    std::unique_ptr<MemoryImage> DetachedCopy();
    // An unregistered copy of the rows of theSrcRect (cut to theImage) with
    // each row turned end for end, and the image's flags; theMirroredRect is
    // theSrcRect in the copy's coordinates (it may reach outside the copy
    // where theSrcRect reached outside the image). Null when nothing of the
    // section can be read.
    static std::unique_ptr<MemoryImage> MirroredCopy(MemoryImage* theImage, const Rect& theSrcRect,
                                                     Rect& theMirroredRect);

    // Frees every buffer that holds the picture or a form derived from it.
    void FreeAllBuffers();
    // A new pixel buffer of the current size with the guard word written;
    // null (and the image emptied) when it cannot be had.
    uint32_t* AllocateBits();

private:
    void Init(MemoryImageSet* theApp);
    // Fills mAdditiveColors (see GetAdditiveColors); leaves it null when it
    // cannot be made.
    void MakeAdditiveColors();
};

// Builds a palette of at most 256 colours, indices in order of first
// appearance; false at the 257th distinct colour.
bool BuildPalette(const uint32_t* theBits, uint8_t* theIndices, int theWidth, int theHeight, uint32_t* thePalette);

// Geometry shared with the display's own resampling blits.
bool ComputeRotatedBounds(float theX, float theY, const Rect& theSrcRect, const Rect& theClipRect, double theRot,
                          float theRotCenterX, float theRotCenterY, RectD& theBounds);
bool ComputeStretchSource(const Rect& theDestRect, const Rect& theSrcRect, const Rect& theClipRect,
                          Rect& theClippedDest, RectD& theSrcRectD);
bool ComputeMirroredStretchSource(const Rect& theDestRect, const Rect& theSrcRect, const Rect& theClipRect,
                                  Rect& theClippedDest, RectD& theSrcRectD);

} // namespace Vorn
