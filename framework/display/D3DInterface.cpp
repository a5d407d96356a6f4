// The display's 3-D back end: device start-up, scenes, texture pieces of
// images and the drawing operations of the 3-D screen.
#include "framework/display/D3DInterface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "framework/core/Common.h"
#include "framework/core/Matrix.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/MemoryImage.h"

namespace Vorn
{

using namespace Platform;

// Text of the last failed device step, as "step: error". CheckD3DError and Init set it; Init,
// InitWithDevice and Flush clear it.
std::string gD3DErrorText;
// BeginDraw sets this when the device refuses to begin a scene and clears it when a scene begins.
std::atomic<bool> gD3DSceneStartFailed{false};
// Another name for the same flag: a reference, not a second atomic, so both names always read the
// same value.
std::atomic<bool>& gD3DSceneFailed = gD3DSceneStartFailed;

// Texture limits used by GetTexturePieceSize. They stay at 64 with aspect 1 until InitDevice reads
// the device's caps; the constructor puts them back to these values.
int32_t gMinTextureWidth = 64;
int32_t gMinTextureHeight = 64;
int32_t gMaxTextureWidth = 64;
int32_t gMaxTextureHeight = 64;
int32_t gMaxTextureAspectRatio = 1;
// Bitmask of the three texel formats the device reported. InitDevice filters it, and
// CreateTextures checks it when choosing a format.
uint32_t gSupportedTextureFormats = 0;
// The filter state last set on the device, so SetLinearFilter can skip calls that would change
// nothing. BeginDraw resets it to point filtering.
bool gLinearFilterOn = false;

namespace
{

// Smallest power of two at or above theValue, found by doubling from 1. Zero or a negative value
// gives 1; 100 gives 128.
int32_t NextPowerOfTwo(int32_t theValue)
{
    int32_t aPower = 1;
    while (aPower < theValue)
        aPower <<= 1;
    return aPower;
}

// True only for a positive value with a single bit set.
bool IsPowerOfTwo(int32_t theValue) { return theValue > 0 && (theValue & (theValue - 1)) == 0; }

// Width or height of a texture piece for each image size from 0 to 1023, built once on first use.
// The first rule: if the next power of two b wastes at most 64 texels, b is used and the image
// fits in one piece. Otherwise c is halved from b/2 until the leftover i % c is under 64 or is
// itself a power of two. Example: 700 gives b = 1024 (waste 324). Then 700 % 512 = 188, 700 % 256
// = 188, and 700 % 128 = 60, which is under 64, so 128 is used. 300 gives 256 (leftover 44), and
// 200 gives 256.
const std::vector<int32_t>& PieceSizeTable()
{
    static const std::vector<int32_t> aTable = [] {
        std::vector<int32_t> aSizes(1024);
        for (int32_t i = 0; i < 1024; ++i)
        {
            int32_t b = NextPowerOfTwo(std::max(1, i));
            if (b - i <= 64)
            {
                aSizes[size_t(i)] = b;
                continue;
            }
            int32_t c = b / 2;
            while (c > 1 && i % c >= 64 && !IsPowerOfTwo(i % c))
                c /= 2;
            aSizes[size_t(i)] = c;
        }
        return aSizes;
    }();
    return aTable;
}

// Picks the clipping axis: 0 is x, 1 is y, 2 is u, and any other value is v.
float Component(const Vertex3D& theVertex, int theComponent)
{
    switch (theComponent)
    {
    case 0:
        return theVertex.mX;
    case 1:
        return theVertex.mY;
    case 2:
        return theVertex.mU;
    default:
        return theVertex.mV;
    }
}

// One texel of the image in the texture's format.
void WriteTexel(uint8_t* theOut, uint32_t theFormat, uint32_t p)
{
    // p holds alpha in its top byte, then red, green and blue. A4R4G4B4 keeps the top four bits of
    // each channel, and R5G6B5 drops alpha and keeps 5, 6 and 5 bits. Example: 0xFF8040C0 becomes
    // 0xF84C in A4R4G4B4. Any other format writes nothing. The bytes go out in host order through
    // memcpy.
    uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    switch (theFormat)
    {
    case kTextureA8R8G8B8:
        std::memcpy(theOut, &p, 4);
        break;
    case kTextureA4R4G4B4:
    {
        uint16_t t = uint16_t(((a >> 4) << 12) | ((r >> 4) << 8) | ((g >> 4) << 4) | (b >> 4));
        std::memcpy(theOut, &t, 2);
        break;
    }
    case kTextureR5G6B5:
    {
        uint16_t t = uint16_t(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        std::memcpy(theOut, &t, 2);
        break;
    }
    default:
        break;
    }
}

// Turns a stored texel back into a 32-bit ARGB pixel. Each field is moved to the top of its byte
// and the low bits are left at zero. Alpha always comes back as 0xFF; the A4R4G4B4 alpha nibble is
// not read. Example: 0xF84C gives 0xFF8040C0. An unknown format gives 0.
uint32_t ReadTexel(const uint8_t* theIn, uint32_t theFormat)
{
    switch (theFormat)
    {
    case kTextureA8R8G8B8:
    {
        uint32_t p;
        std::memcpy(&p, theIn, 4);
        return p;
    }
    case kTextureA4R4G4B4:
    {
        uint16_t t;
        std::memcpy(&t, theIn, 2);
        return 0xFF000000u | (uint32_t((t >> 8) & 0xF) << 20) | (uint32_t((t >> 4) & 0xF) << 12) |
               (uint32_t(t & 0xF) << 4);
    }
    case kTextureR5G6B5:
    {
        uint16_t t;
        std::memcpy(&t, theIn, 2);
        return 0xFF000000u | (uint32_t(t >> 11) << 19) | (uint32_t((t >> 5) & 0x3F) << 10) | (uint32_t(t & 0x1F) << 3);
    }
    default:
        return 0;
    }
}

} // namespace

// Builds the 32-bit ARGB value through repeated multiplication by 256. Example: alpha 255, red
// 128, green 64, blue 192 give 0xFF8040C0.
uint32_t PackColor(const Color& theColor)
{
    return ((uint32_t(theColor.mAlpha) * 256 + uint32_t(theColor.mRed)) * 256 + uint32_t(theColor.mGreen)) * 256 +
           uint32_t(theColor.mBlue);
}

// ---------------------------------------------------------------------------
// Vertex lists and clipping

void VertexList::Reserve(size_t theCount)
{
    // Only ever grows. The first mSize vertices are copied from Data() into the new array, which
    // then becomes mHeap. A count at or below the current capacity does nothing.
    if (theCount <= mCapacity)
        return;
    std::unique_ptr<Vertex3D[]> aHeap(new Vertex3D[theCount]);
    std::copy(Data(), Data() + mSize, aHeap.get());
    mHeap = std::move(aHeap);
    mCapacity = theCount;
}

void VertexList::PushBack(const Vertex3D& theVertex)
{
    // A full list doubles its capacity before the vertex is written.
    if (mSize == mCapacity)
        Reserve(mCapacity * 2);
    Data()[mSize++] = theVertex;
}

// Interpolates position and texture coordinates linearly at t and takes every other field from a.
// The colour is blended per byte only when the two colours differ; each byte is truncated and
// clamped to 0..255. Example: t = 0.5 between alpha 0x00 and 0xFF gives 127.
Vertex3D InterpolateVertex(const Vertex3D& a, const Vertex3D& b, float t)
{
    Vertex3D aVertex = a;
    aVertex.mX = a.mX + t * (b.mX - a.mX);
    aVertex.mY = a.mY + t * (b.mY - a.mY);
    aVertex.mU = a.mU + t * (b.mU - a.mU);
    aVertex.mV = a.mV + t * (b.mV - a.mV);
    if (a.mDiffuse != b.mDiffuse)
    {
        uint32_t aColor = 0;
        for (int aShift = 0; aShift < 32; aShift += 8)
        {
            int32_t p = int32_t((a.mDiffuse >> aShift) & 0xFF);
            int32_t c = int32_t((b.mDiffuse >> aShift) & 0xFF);
            int32_t v = int32_t(float(p) + t * float(c - p));
            aColor |= uint32_t(std::clamp(v, 0, 255)) << aShift;
        }
        aVertex.mDiffuse = aColor;
    }
    return aVertex;
}

// One clipping pass against a single bound on one vertex component. With isLower, points with
// component >= theBound are kept; otherwise points strictly below it are kept. theOut is cleared
// first, so theIn and theOut must be different lists, and callers alternate two of them. Input
// with fewer than two vertices gives an empty output.
void ClipPolygonPass(VertexList& theIn, VertexList& theOut, int theComponent, float theBound, bool isLower)
{
    theOut.Clear();
    size_t aCount = theIn.Size();
    if (aCount < 2)
        return;
    auto anInside = [&](const Vertex3D& v) {
        float c = Component(v, theComponent);
        return isLower ? c >= theBound : c < theBound;
    };
    // Starting from the last vertex makes the first edge the one that closes the polygon, so every
    // edge is tested once.
    const Vertex3D* aPrevious = &theIn[aCount - 1];
    for (size_t i = 0; i < aCount; ++i)
    {
        const Vertex3D& aCurrent = theIn[i];
        bool aPrevIn = anInside(*aPrevious);
        bool aCurIn = anInside(aCurrent);
        // The edge crosses the bound, so a new vertex is added where it meets it. Example:
        // previous u = -0.5, current u = 0.5 and bound 0 give t = 0.5. Here c never equals p,
        // because one end is inside and the other is not.
        if (aPrevIn != aCurIn)
        {
            float p = Component(*aPrevious, theComponent);
            float c = Component(aCurrent, theComponent);
            theOut.PushBack(InterpolateVertex(*aPrevious, aCurrent, (theBound - p) / (c - p)));
        }
        if (aCurIn)
            theOut.PushBack(aCurrent);
        aPrevious = &aCurrent;
    }
}

// ---------------------------------------------------------------------------
// Piece sizes

int32_t D3DInterface::TexturePieceSizeFor(int32_t theDimension)
{
    // Sizes outside the table are clamped first: a negative size uses entry 0, and 2000 uses entry
    // 1023, which is 1024.
    return PieceSizeTable()[size_t(std::clamp(theDimension, 0, 1023))];
}

// theWidth and theHeight are both input and output. With the fixed-64 flag, pieces are always
// 64x64. Otherwise a size at or above the maximum becomes the maximum. exact or the power-of-two
// flag rounds up to a power of two; other sizes go through the table. The result is then raised to
// the minimum.
void D3DInterface::GetTexturePieceSize(int32_t& theWidth, int32_t& theHeight, bool exact, uint32_t theFlags)
{
    if (theFlags & D3DIMAGEFLAG_FIXED_64_PIECES)
    {
        theWidth = 64;
        theHeight = 64;
        return;
    }
    auto aSize = [&](int32_t theValue, int32_t theMax) {
        if (theValue >= theMax)
            return theMax;
        if (exact || (theFlags & D3DIMAGEFLAG_USE_POW2_PIECES))
            return NextPowerOfTwo(theValue);
        return TexturePieceSizeFor(theValue);
    };
    int32_t w = std::max(aSize(theWidth, gMaxTextureWidth), gMinTextureWidth);
    int32_t h = std::max(aSize(theHeight, gMaxTextureHeight), gMinTextureHeight);
    // The shorter side is doubled until the ratio fits gMaxTextureAspectRatio. Example: with the
    // default ratio of 1, 256x64 becomes 256x256. The 65536 that InitDevice uses when no ratio is
    // reported leaves sizes as they are.
    int64_t anAspect = gMaxTextureAspectRatio;
    if (h < w && w > anAspect * h)
        while (anAspect * h < w)
            h *= 2;
    else if (w < h && h > anAspect * w)
        while (anAspect * w < h)
            w *= 2;
    theWidth = w;
    theHeight = h;
}

// ---------------------------------------------------------------------------
// Image textures

void ImageTexture::BuildPieceGrid(int32_t theWidth, int32_t theHeight, uint32_t theFlags)
{
    // The base piece size comes from the table, so it can be smaller than the image and pieces
    // tile it. The last column and row are sized to their leftover with exact power-of-two
    // rounding, and the corner takes the right column's width and the bottom row's height. Example
    // with caps up to 1024: a 700x100 image gets 128x128 pieces; the leftover 700 % 128 = 60 makes
    // 64-wide last pieces. That gives 6 columns and 1 row, and a 64x128 corner. mUScale is then
    // 700/128 ≈ 5.47.
    mPieceWidth = theWidth;
    mPieceHeight = theHeight;
    D3DInterface::GetTexturePieceSize(mPieceWidth, mPieceHeight, false, theFlags);
    int32_t aRightW = mPieceWidth, aRightH = mPieceHeight;
    if (theWidth % mPieceWidth > 0)
    {
        aRightW = theWidth % mPieceWidth;
        aRightH = mPieceHeight;
        D3DInterface::GetTexturePieceSize(aRightW, aRightH, true, theFlags);
    }
    int32_t aBottomW = mPieceWidth, aBottomH = mPieceHeight;
    if (theHeight % mPieceHeight > 0)
    {
        aBottomW = mPieceWidth;
        aBottomH = theHeight % mPieceHeight;
        D3DInterface::GetTexturePieceSize(aBottomW, aBottomH, true, theFlags);
    }
    int32_t aCornerW = aRightW, aCornerH = aBottomH;
    D3DInterface::GetTexturePieceSize(aCornerW, aCornerH, true, theFlags);

    mColumns = (theWidth + mPieceWidth - 1) / mPieceWidth;
    mRows = (theHeight + mPieceHeight - 1) / mPieceHeight;
    mPieces.clear();
    mPieces.resize(size_t(mColumns) * size_t(mRows));
    for (int32_t r = 0; r < mRows; ++r)
        for (int32_t c = 0; c < mColumns; ++c)
        {
            TexturePiece& aPiece = mPieces[size_t(r) * size_t(mColumns) + size_t(c)];
            bool aLastColumn = c == mColumns - 1, aLastRow = r == mRows - 1;
            aPiece.mWidth = aLastRow && aLastColumn ? aCornerW : aLastColumn ? aRightW : aLastRow ? aBottomW : mPieceWidth;
            aPiece.mHeight = aLastRow && aLastColumn ? aCornerH : aLastColumn ? aRightH : aLastRow ? aBottomH : mPieceHeight;
        }
    // These map a 0..1 coordinate over the whole image to base-piece units: the whole part is the
    // column or row index, and the fraction is the position inside that piece. DrawTriangles
    // relies on this.
    mUScale = float(theWidth) / float(mPieceWidth);
    mVScale = float(theHeight) / float(mPieceHeight);
}

// mFormat 0 means the textures were never built or the last build failed. Otherwise the textures
// are reused while size, bits change count and flags all match the image.
bool ImageTexture::CheckCreateTextures(D3DInterface* theInterface, MemoryImage* theImage)
{
    if (mFormat != 0 && mWidth == theImage->mWidth && mHeight == theImage->mHeight &&
        mBitsChangedCount == theImage->mBitsChangedCount && mImageFlags == theImage->mD3DFlags)
        return true;
    return CreateTextures(theInterface, theImage);
}

bool ImageTexture::CreateTextures(D3DInterface* theInterface, MemoryImage* theImage)
{
    Device3D* aDevice = theInterface->GetDevice();
    if (aDevice == nullptr || theImage->mWidth <= 0 || theImage->mHeight <= 0)
        return false;
    // The pixel pointer is read again after CommitPixels, so the copy uses the pointer as it
    // stands after that call.
    const uint32_t* aBits = theImage->GetPixels();
    theImage->CommitPixels();
    aBits = theImage->GetPixels();
    if (aBits == nullptr)
        return false;

    uint32_t aFormat = kTextureA8R8G8B8;
    uint32_t aFlags = theImage->mD3DFlags;
    // Images with neither alpha nor transparency use R5G6B5 when the device has it and the image's
    // flags do not forbid it. Otherwise A8R8G8B8 is used, unless A4R4G4B4 is preferred and
    // available, or A8R8G8B8 is not supported at all.
    if (!theImage->mHasAlpha && !theImage->mHasTrans && (gSupportedTextureFormats & kTextureR5G6B5) &&
        !(aFlags & D3DIMAGEFLAG_NO_R5G6B5))
        aFormat = kTextureR5G6B5;
    if (aFormat == kTextureA8R8G8B8)
    {
        if (aFlags & D3DIMAGEFLAG_PREFER_A4R4G4B4)
        {
            if ((gSupportedTextureFormats & kTextureA4R4G4B4) || !(gSupportedTextureFormats & kTextureA8R8G8B8))
                aFormat = kTextureA4R4G4B4;
        }
        else if (!(gSupportedTextureFormats & kTextureA8R8G8B8))
            aFormat = kTextureA4R4G4B4;
    }

    // The grid and all textures are rebuilt only when size, format or flags changed, or there are
    // no pieces. Otherwise the existing textures keep their place and only their texels are
    // uploaded again.
    bool aCreate = false;
    if (mWidth != theImage->mWidth || mHeight != theImage->mHeight || mFormat != aFormat || mImageFlags != aFlags ||
        mPieces.empty())
    {
        mPieces.clear();
        mFormat = aFormat;
        mImageFlags = aFlags;
        BuildPieceGrid(theImage->mWidth, theImage->mHeight, aFlags);
        aCreate = true;
    }
    mTexMemSize = 0;
    uint32_t aBytes = TextureBytesPerTexel(aFormat);
    std::vector<uint8_t> aTexels;
    for (int32_t r = 0; r < mRows; ++r)
        for (int32_t c = 0; c < mColumns; ++c)
        {
            TexturePiece& aPiece = mPieces[size_t(r) * size_t(mColumns) + size_t(c)];
            if (aCreate || aPiece.mTexture == nullptr)
            {
                aDevice->SetTexture(nullptr);
                // On failure mFormat is set to 0, so the next CheckCreateTextures builds again and
                // CreateImageTexture returns false. The image's size and change count are not
                // recorded.
                if (DisplayFailed(aDevice->CreateTexture(aPiece.mWidth, aPiece.mHeight, aFormat, aPiece.mTexture)))
                {
                    mFormat = 0;
                    return false;
                }
            }
            // Counts each piece's full texture area, including the padding outside the image.
            mTexMemSize += uint64_t(aPiece.mWidth) * uint64_t(aPiece.mHeight) * aBytes;
            // The image's part of the piece, with its last column and row
            // repeated once so that filtering at the edge finds the same texel.
            int32_t x = c * mPieceWidth, y = r * mPieceHeight;
            // Only the part of the piece that lies inside the image is copied. The buffer is
            // zero-filled first, so texels past the repeated edge stay zero. Example: a 64-wide
            // last piece over 60 image columns gets columns 0..59 from the image, a copy of column
            // 59 at 60, and zero at 61..63.
            int32_t aCopyW = std::min(aPiece.mWidth, theImage->mWidth - x);
            int32_t aCopyH = std::min(aPiece.mHeight, theImage->mHeight - y);
            size_t aPitch = size_t(aPiece.mWidth) * aBytes;
            aTexels.assign(aPitch * size_t(aPiece.mHeight), 0);
            for (int32_t row = 0; row < aCopyH; ++row)
            {
                uint8_t* anOut = aTexels.data() + aPitch * size_t(row);
                const uint32_t* anIn = aBits + size_t(y + row) * size_t(theImage->mWidth) + size_t(x);
                for (int32_t col = 0; col < aCopyW; ++col)
                    WriteTexel(anOut + size_t(col) * aBytes, aFormat, anIn[col]);
                if (aCopyW < aPiece.mWidth && aCopyW > 0)
                    WriteTexel(anOut + size_t(aCopyW) * aBytes, aFormat, anIn[aCopyW - 1]);
            }
            // The last row copied, which already carries its repeated column, is duplicated into
            // the next row.
            if (aCopyH < aPiece.mHeight && aCopyH > 0)
                std::memcpy(aTexels.data() + aPitch * size_t(aCopyH), aTexels.data() + aPitch * size_t(aCopyH - 1),
                            aPitch);
            // An upload error is reported and recorded in gD3DErrorText, but it does not stop the
            // loop or change the result.
            theInterface->CheckD3DError("Lock Texture",
                                        aDevice->UploadTexture(aPiece.mTexture.get(), aTexels.data(), int32_t(aPitch)));
        }
    // Size and change count are recorded only after every piece was created, which is what
    // CheckCreateTextures compares.
    mWidth = theImage->mWidth;
    mHeight = theImage->mHeight;
    mBitsChangedCount = theImage->mBitsChangedCount;
    return true;
}

// Finds the piece holding (x, y), clamped to the grid. It returns in theWidth and theHeight how
// much of the wanted run fits inside that piece's part of the image, never less than 1. u and v
// are measured against the piece's full texture size, which may be larger than its image part.
// Example with 128-wide pieces: x = 130 and a wanted width of 500 give column 1, left 2 and width
// 126. That makes u1 = 2/128 and u2 = 1.
Texture3D* ImageTexture::GetPieceTexture(int32_t x, int32_t y, int32_t theWantWidth, int32_t theWantHeight,
                                         int32_t& theWidth, int32_t& theHeight, float& u1, float& v1, float& u2,
                                         float& v2)
{
    int32_t aColumn = std::clamp(x / mPieceWidth, 0, mColumns - 1);
    int32_t aRow = std::clamp(y / mPieceHeight, 0, mRows - 1);
    TexturePiece& aPiece = mPieces[size_t(aRow) * size_t(mColumns) + size_t(aColumn)];
    int32_t aLeft = x - aColumn * mPieceWidth;
    int32_t aTop = y - aRow * mPieceHeight;
    int32_t aRegionW = std::min(mPieceWidth, mWidth - aColumn * mPieceWidth);
    int32_t aRegionH = std::min(mPieceHeight, mHeight - aRow * mPieceHeight);
    theWidth = std::max(1, std::min(theWantWidth, aRegionW - aLeft));
    theHeight = std::max(1, std::min(theWantHeight, aRegionH - aTop));
    u1 = float(aLeft) / float(aPiece.mWidth);
    v1 = float(aTop) / float(aPiece.mHeight);
    u2 = float(aLeft + theWidth) / float(aPiece.mWidth);
    v2 = float(aTop + theHeight) / float(aPiece.mHeight);
    return aPiece.mTexture.get();
}

// Walks the source rectangle in horizontal bands, one piece at a time. Parts in the same band
// report the same height because their pieces share a row, so the last h advances sy. h starts at
// 1, so a rectangle with no width still steps down row by row, making no calls. The offsets passed
// to thePart are relative to the rectangle's origin.
template <class PartFn>
void ImageTexture::ForEachPart(const Rect& theSrcRect, PartFn&& thePart)
{
    int32_t aRight = theSrcRect.mX + theSrcRect.mWidth, aBottom = theSrcRect.mY + theSrcRect.mHeight;
    for (int32_t sy = theSrcRect.mY; sy < aBottom;)
    {
        int32_t h = 1;
        for (int32_t sx = theSrcRect.mX; sx < aRight;)
        {
            int32_t w = 0;
            float u1, v1, u2, v2;
            Texture3D* aTexture = GetPieceTexture(sx, sy, aRight - sx, aBottom - sy, w, h, u1, v1, u2, v2);
            thePart(aTexture, float(sx - theSrcRect.mX), float(sy - theSrcRect.mY), float(w), float(h), u1, v1, u2, v2);
            sx += w;
        }
        sy += h;
    }
}

void ImageTexture::BltPieces(D3DInterface* theInterface, float x, float y, const Rect& theSrcRect, uint32_t theColor)
{
    ForEachPart(theSrcRect, [&](Texture3D* theTexture, float px, float py, float w, float h, float u1, float v1,
                                float u2, float v2) {
        // The half-texel shift lines texel centres up with pixel centres. The strip order is
        // top-left, bottom-left, top-right, bottom-right.
        float X = x + px - 0.5f, Y = y + py - 0.5f;
        Vertex3D aStrip[4] = {MakeVertex3D(X, Y, u1, v1, theColor), MakeVertex3D(X, Y + h, u1, v2, theColor),
                              MakeVertex3D(X + w, Y, u2, v1, theColor), MakeVertex3D(X + w, Y + h, u2, v2, theColor)};
        theInterface->SetTexture(theTexture, "SetTexture gTexture");
        theInterface->DrawPrimitive(Primitive3D::TriangleStrip, aStrip, 4, "DrawPrimitive (Tri) 1");
    });
}

void ImageTexture::BltTransformed(D3DInterface* theInterface, const Matrix3x3& theMatrix, const Rect& theSrcRect,
                                  const Rect* theClip, uint32_t theColor, float x, float y, bool centred)
{
    // When centred, the parts are placed around the rectangle's middle so the matrix turns or
    // scales about it, and the half-pixel shift is left out.
    float anOriginX = centred ? -float(theSrcRect.mWidth) / 2.0f : 0.0f;
    float anOriginY = centred ? -float(theSrcRect.mHeight) / 2.0f : 0.0f;
    float aShift = centred ? 0.0f : 0.5f;
    ForEachPart(theSrcRect, [&](Texture3D* theTexture, float px, float py, float w, float h, float u1, float v1,
                                float u2, float v2) {
        float lx = anOriginX + px, ly = anOriginY + py;
        const float aCorners[4][4] = {{lx, ly, u1, v1}, {lx, ly + h, u1, v2}, {lx + w, ly, u2, v1}, {lx + w, ly + h, u2, v2}};
        Vertex3D aQuad[4];
        bool anOutside = false;
        for (int i = 0; i < 4; ++i)
        {
            Vector2 aPoint(aCorners[i][0], aCorners[i][1]);
            theMatrix.TransformPoint(aPoint, aPoint);
            aQuad[i] = MakeVertex3D(aPoint.x + x - aShift, aPoint.y + y - aShift, aCorners[i][2], aCorners[i][3], theColor);
            // The clip test uses only the four corners, with right and bottom edges exclusive. A
            // quad whose corners are all inside is drawn without clipping.
            if (theClip != nullptr &&
                (aQuad[i].mX < float(theClip->mX) || aQuad[i].mX >= float(theClip->mX + theClip->mWidth) ||
                 aQuad[i].mY < float(theClip->mY) || aQuad[i].mY >= float(theClip->mY + theClip->mHeight)))
                anOutside = true;
        }
        theInterface->SetTexture(theTexture, "SetTexture gTexture");
        if (anOutside)
        {
            VertexList aPolygon;
            // Strip order zigzags, so the corners are reordered to run around the outline before
            // clipping. The clipped polygon is drawn as a fan.
            for (int i : {0, 1, 3, 2})
                aPolygon.PushBack(aQuad[i]);
            theInterface->DrawClippedPolygon(aPolygon, *theClip, "DrawPrimitive (Tri) 2");
        }
        else
            theInterface->DrawPrimitive(Primitive3D::TriangleStrip, aQuad, 4, "DrawPrimitive (Tri) 3");
    });
}

// Triangle texture coordinates are 0..1 over the whole image and are scaled into base-piece units.
// A vertex colour of 0 means theColor is used.
void ImageTexture::DrawTriangles(D3DInterface* theInterface, const TriVertex theVertices[][3], int theCount,
                                 uint32_t theColor, float theOffsetX, float theOffsetY)
{
    auto aVertex = [&](const TriVertex& t) {
        return MakeVertex3D(t.x + theOffsetX, t.y + theOffsetY, t.u * mUScale, t.v * mVScale,
                          t.color != 0 ? t.color : theColor);
    };
    // Both scales at or below 1 mean the image lies in the first piece, so triangles are sent
    // straight from it. They go in batches of 100 triangles, which is 300 vertices.
    if (mUScale <= 1.0f && mVScale <= 1.0f)
    {
        theInterface->SetTexture(mPieces[0].mTexture.get(), "SetTexture gTexture");
        VertexList aList;
        for (int aFirst = 0; aFirst < theCount; aFirst += 100)
        {
            int aBatch = std::min(100, theCount - aFirst);
            aList.Clear();
            aList.Reserve(size_t(aBatch) * 3);
            for (int t = 0; t < aBatch; ++t)
                for (int i = 0; i < 3; ++i)
                    aList.PushBack(aVertex(theVertices[aFirst + t][i]));
            theInterface->DrawPrimitive(Primitive3D::TriangleList, aList.Data(), int32_t(aList.Size()),
                                        "DrawPrimitive (TriList)");
        }
        return;
    }
    VertexList aPolygon, aScratch;
    for (int t = 0; t < theCount; ++t)
    {
        Vertex3D aTriangle[3];
        float aMinU = mUScale, aMaxU = 0, aMinV = mVScale, aMaxV = 0;
        for (int i = 0; i < 3; ++i)
        {
            aTriangle[i] = aVertex(theVertices[t][i]);
            aMinU = std::min(aMinU, aTriangle[i].mU);
            aMaxU = std::max(aMaxU, aTriangle[i].mU);
            aMinV = std::min(aMinV, aTriangle[i].mV);
            aMaxV = std::max(aMaxV, aTriangle[i].mV);
        }
        // The triangle's bounding box in piece units selects which pieces it can touch, clamped to
        // the grid.
        int32_t aFirstColumn = std::max(0, int32_t(std::floor(aMinU)));
        int32_t anEndColumn = std::min(mColumns, int32_t(std::ceil(aMaxU)));
        int32_t aFirstRow = std::max(0, int32_t(std::floor(aMinV)));
        int32_t anEndRow = std::min(mRows, int32_t(std::ceil(aMaxV)));
        for (int32_t i = aFirstRow; i < anEndRow; ++i)
            for (int32_t j = aFirstColumn; j < anEndColumn; ++j)
            {
                const TexturePiece& aPiece = mPieces[size_t(i) * size_t(mColumns) + size_t(j)];
                aPolygon.Clear();
                for (Vertex3D v : aTriangle)
                {
                    v.mU -= float(j);
                    v.mV -= float(i);
                    // In the last row or column, the piece's texture size can differ from the base
                    // size, so the fraction is rescaled to that texture. Example from the 700-wide
                    // image: u = 1 is 5.47 in piece units. In column 5 that is 0.47 × 128/64 ≈
                    // 0.94, which is 60 of the piece's 64 texels.
                    if (i == mRows - 1)
                        v.mV *= float(mPieces[0].mHeight) / float(aPiece.mHeight);
                    if (j == mColumns - 1)
                        v.mU *= float(mPieces[0].mWidth) / float(aPiece.mWidth);
                    aPolygon.PushBack(v);
                }
                // Four passes clip the triangle to u and v in [0, 1) of this piece; the passes
                // alternate between the two lists and end in aPolygon. The result is drawn as a
                // fan only when at least a triangle is left.
                ClipPolygonPass(aPolygon, aScratch, 2, 0.0f, true);
                ClipPolygonPass(aScratch, aPolygon, 3, 0.0f, true);
                ClipPolygonPass(aPolygon, aScratch, 2, 1.0f, false);
                ClipPolygonPass(aScratch, aPolygon, 3, 1.0f, false);
                if (aPolygon.Size() >= 3)
                {
                    theInterface->SetTexture(aPiece.mTexture.get(), "SetTexture gTexture");
                    theInterface->DrawPrimitive(Primitive3D::TriangleFan, aPolygon.Data(), int32_t(aPolygon.Size()),
                                                "DrawPrimitive (Tri) 4");
                }
            }
    }
}

// ---------------------------------------------------------------------------
// The device

D3DInterface::D3DInterface()
{
    // Resets the shared texture limits to the 64-texel defaults until InitDevice reads the
    // device's caps.
    gMinTextureWidth = 64;
    gMinTextureHeight = 64;
    gMaxTextureWidth = 64;
    gMaxTextureHeight = 64;
    gMaxTextureAspectRatio = 1;
}

D3DInterface::~D3DInterface()
{
    Cleanup();
}

// The target size comes from the display. Device creation errors are stored in gD3DErrorText with
// the step name in front.
bool D3DInterface::Init(DDInterface* theDisplay)
{
    gD3DErrorText.clear();
    mDDInterface = theDisplay;
    mWidth = theDisplay->mWidth;
    mHeight = theDisplay->mHeight;
    std::string anError;
    std::unique_ptr<Device3D> aDevice = CreateDevice3D(theDisplay->mDD, mWidth, mHeight, &anError);
    if (aDevice == nullptr)
    {
        gD3DErrorText = "CreateDevice IID_IDirect3DHALDevice: " + anError;
        return false;
    }
    mDevice = std::move(aDevice);
    return InitDevice();
}

// The caller hands over the device, and the target size is read from it rather than from the
// display.
bool D3DInterface::InitWithDevice(DDInterface* theDisplay, std::unique_ptr<Device3D> theDevice)
{
    gD3DErrorText.clear();
    mDDInterface = theDisplay;
    mDevice = std::move(theDevice);
    if (mDevice == nullptr)
    {
        gD3DErrorText = "CreateDevice IID_IDirect3DHALDevice: no device";
        return false;
    }
    mWidth = mDevice->GetTargetWidth();
    mHeight = mDevice->GetTargetHeight();
    return InitDevice();
}

bool D3DInterface::InitDevice()
{
    const Device3DCaps& aCaps = mDevice->GetCaps();
    gLinearFilterOn = false;
    // A device reporting no maximum width gets the 64-texel defaults.
    if (aCaps.mMaxTextureWidth == 0)
    {
        gMinTextureWidth = gMinTextureHeight = gMaxTextureWidth = gMaxTextureHeight = 64;
        gMaxTextureAspectRatio = 1;
    }
    else
    {
        // The maximum is capped at 1024 to match the range of PieceSizeTable. A minimum of 0
        // becomes 1, and an aspect of 0 becomes 65536.
        gMaxTextureWidth = std::min(aCaps.mMaxTextureWidth, 1024);
        gMaxTextureHeight = std::min(aCaps.mMaxTextureHeight, 1024);
        gMinTextureWidth = std::max(aCaps.mMinTextureWidth, 1);
        gMinTextureHeight = std::max(aCaps.mMinTextureHeight, 1);
        gMaxTextureAspectRatio = aCaps.mMaxTextureAspect == 0 ? 65536 : aCaps.mMaxTextureAspect;
    }
    // Only the three formats this file can write are kept.
    gSupportedTextureFormats = aCaps.mTextureFormats & (kTextureA8R8G8B8 | kTextureA4R4G4B4 | kTextureR5G6B5);
    mSceneBegun = false;
    // A test scene is begun, cleared and ended, stopping at the first step that fails. On failure
    // the device is dropped, so BeginDraw and Present return false afterwards.
    if (CheckD3DError("BeginScene", mDevice->BeginScene()) || CheckD3DError("Clear", mDevice->Clear(0xFF000000)) ||
        CheckD3DError("EndScene", mDevice->EndScene()))
    {
        mDevice.reset();
        return false;
    }
    return true;
}

// Returns true when the step failed, which is a negative result. It records the text, prints the
// device's own detail when there is any, and passes the text to the display.
bool D3DInterface::CheckD3DError(const char* theStep, DisplayResult theResult)
{
    if (theResult >= 0)
        return false;
    gD3DErrorText = std::string(theStep) + ": " + GetDirectXErrorString(theResult);
    if (mDevice != nullptr && !mDevice->GetLastError().empty())
        DebugPrint(L"3-D: %s (%s)\n", gD3DErrorText.c_str(), mDevice->GetLastError().c_str());
    if (mDDInterface != nullptr)
        mDDInterface->WriteRuntimeError(gD3DErrorText);
    return true;
}

bool D3DInterface::BeginDraw()
{
    // Nothing is drawn without a device or while the application is minimized.
    if (mDevice == nullptr || (mDDInterface != nullptr && mDDInterface->IsApplicationMinimized()))
        return false;
    // A scene stays open across draw calls until Flush ends it.
    if (mSceneBegun)
        return true;
    if (DisplayFailed(mDevice->BeginScene()))
    {
        gD3DSceneStartFailed = true;
        return false;
    }
    gD3DSceneStartFailed = false;
    // Each new scene starts with alpha blending and point filtering. gLinearFilterOn is reset to
    // match, so the next SetLinearFilter call is not skipped.
    CheckD3DError("SetRenderState", mDevice->SetBlend(Blend3D::SrcAlpha, Blend3D::InvSrcAlpha));
    CheckD3DError("SetTextureStageState Point", mDevice->SetLinearFilter(false));
    mSceneBegun = true;
    gLinearFilterOn = false;
    return true;
}

void D3DInterface::Flush()
{
    if (!mSceneBegun)
        return;
    // The EndScene result is not checked, and the error text is cleared.
    if (mDevice != nullptr)
        mDevice->EndScene();
    mSceneBegun = false;
    gD3DErrorText.clear();
}

bool D3DInterface::Present()
{
    if (mDevice == nullptr)
        return false;
    return !CheckD3DError("Present", mDevice->Present());
}

void D3DInterface::SetDrawMode(int theDrawMode)
{
    // DRAWMODE_NORMAL blends with inverse source alpha; any other mode adds the source onto the
    // target. mDevice is not checked here, so callers call BeginDraw first.
    CheckD3DError("SetRenderState DESTBLEND",
                  mDevice->SetBlend(Blend3D::SrcAlpha, theDrawMode == DRAWMODE_NORMAL ? Blend3D::InvSrcAlpha : Blend3D::One));
}

void D3DInterface::SetLinearFilter(bool isLinear)
{
    // Skips the device call when the filter is already in the wanted state.
    if (isLinear == gLinearFilterOn)
        return;
    CheckD3DError(isLinear ? "SetTextureStageState LINEAR" : "SetTextureStageState Point",
                  mDevice->SetLinearFilter(isLinear));
    gLinearFilterOn = isLinear;
}

void D3DInterface::SetTexture(Texture3D* theTexture, const char* theStep)
{
    CheckD3DError(theStep, mDevice->SetTexture(theTexture));
}

void D3DInterface::DrawPrimitive(Primitive3D thePrimitive, Vertex3D* theVertices, int32_t theCount,
                                 const char* theStep)
{
    CheckD3DError(theStep, mDevice->DrawPrimitive(thePrimitive, theVertices, theCount));
}

// Four passes clip to the rectangle, with right and bottom edges exclusive. They alternate with a
// scratch list and end back in thePolygon, so the caller's polygon is overwritten. The result is
// drawn as a fan when more than two vertices are left.
void D3DInterface::DrawClippedPolygon(VertexList& thePolygon, const Rect& theClip, const char* theStep)
{
    VertexList aScratch;
    ClipPolygonPass(thePolygon, aScratch, 0, float(theClip.mX), true);
    ClipPolygonPass(aScratch, thePolygon, 1, float(theClip.mY), true);
    ClipPolygonPass(thePolygon, aScratch, 0, float(theClip.mX + theClip.mWidth), false);
    ClipPolygonPass(aScratch, thePolygon, 1, float(theClip.mY + theClip.mHeight), false);
    if (thePolygon.Size() > 2)
        DrawPrimitive(Primitive3D::TriangleFan, thePolygon.Data(), int32_t(thePolygon.Size()), theStep);
}

// The first use gives the image its ImageTexture and records the image in mImageSet. When a
// display is present, this happens under its recursive lock.
bool D3DInterface::CreateImageTexture(MemoryImage* theImage)
{
    if (theImage == nullptr || mDevice == nullptr)
        return false;
    bool aCreated = false;
    if (theImage->mD3DData == nullptr)
    {
        theImage->mD3DData = new ImageTexture();
        aCreated = true;
        if (mDDInterface != nullptr)
        {
            std::lock_guard<std::recursive_mutex> aLock(mDDInterface->GetCritSect());
            mImageSet.insert(theImage);
        }
        else
            mImageSet.insert(theImage);
    }
    // The pixels are purged only after a successful first build. The result also needs a nonzero
    // format, which a failed build clears.
    bool aPurge = theImage->mPurgeBits;
    bool aResult = theImage->mD3DData->CheckCreateTextures(this, theImage);
    if (aCreated && aPurge && aResult)
        theImage->PurgePixels();
    return aResult && theImage->mD3DData->mFormat != 0;
}

// Reads the textures back into the image's pixels. This works only while the textures match the
// image's size and change count and the image still has pixel memory. Padding texels are skipped.
// A missing or short texture returns false, and pieces already written stay written.
bool D3DInterface::CopyTextureToPixels(MemoryImage* theImage)
{
    ImageTexture* aData = theImage != nullptr ? theImage->mD3DData : nullptr;
    if (aData == nullptr || aData->mBitsChangedCount != theImage->mBitsChangedCount || aData->mFormat == 0 ||
        theImage->mBits == nullptr || aData->mWidth != theImage->mWidth || aData->mHeight != theImage->mHeight)
        return false;
    uint32_t aBytes = TextureBytesPerTexel(aData->mFormat);
    for (int32_t r = 0; r < aData->mRows; ++r)
        for (int32_t c = 0; c < aData->mColumns; ++c)
        {
            const TexturePiece& aPiece = aData->mPieces[size_t(r) * size_t(aData->mColumns) + size_t(c)];
            if (aPiece.mTexture == nullptr)
                return false;
            const std::vector<uint8_t>& aTexels = aPiece.mTexture->GetTexels();
            int32_t x = c * aData->mPieceWidth, y = r * aData->mPieceHeight;
            int32_t w = std::min(aPiece.mWidth, theImage->mWidth - x);
            int32_t h = std::min(aPiece.mHeight, theImage->mHeight - y);
            size_t aPitch = size_t(aPiece.mWidth) * aBytes;
            if (aTexels.size() < aPitch * size_t(aPiece.mHeight))
                return false;
            for (int32_t row = 0; row < h; ++row)
                for (int32_t col = 0; col < w; ++col)
                    theImage->mBits[size_t(y + row) * size_t(theImage->mWidth) + size_t(x + col)] =
                        ReadTexel(aTexels.data() + aPitch * size_t(row) + size_t(col) * aBytes, aData->mFormat);
        }
    return true;
}

// Deletes the image's texture data and removes the image from mImageSet, under the display's lock
// when a display is present.
void D3DInterface::RemoveTextureData(MemoryImage* theImage)
{
    if (theImage == nullptr || theImage->mD3DData == nullptr)
        return;
    delete theImage->mD3DData;
    theImage->mD3DData = nullptr;
    if (mDDInterface != nullptr)
    {
        std::lock_guard<std::recursive_mutex> aLock(mDDInterface->GetCritSect());
        mImageSet.erase(theImage);
    }
    else
        mImageSet.erase(theImage);
}

// Ends any open scene, then deletes the texture data of every recorded image and clears the set
// before the device is released.
void D3DInterface::Cleanup()
{
    Flush();
    for (MemoryImage* anImage : mImageSet)
    {
        delete anImage->mD3DData;
        anImage->mD3DData = nullptr;
    }
    mImageSet.clear();
    mDevice.reset();
}

// ---------------------------------------------------------------------------
// Drawing

void D3DInterface::Blt(Image* theImage, float x, float y, const Rect& theSrcRect, const Color& theColor,
                       int theDrawMode, bool linear)
{
    // An image that is not a MemoryImage casts to null, CreateImageTexture then returns false and
    // nothing is drawn. BeginDraw comes first so that a scene is open and the device exists.
    MemoryImage* anImage = dynamic_cast<MemoryImage*>(theImage);
    if (!BeginDraw() || !CreateImageTexture(anImage))
        return;
    SetDrawMode(theDrawMode);
    SetLinearFilter(linear);
    anImage->mD3DData->BltPieces(this, x, y, theSrcRect, PackColor(theColor));
}

void D3DInterface::BltTransformed(Image* theImage, const Rect* theClip, const Color& theColor, int theDrawMode,
                                  const Rect& theSrcRect, const Matrix3x3& theTransform, bool linear, float x, float y,
                                  bool centred)
{
    MemoryImage* anImage = dynamic_cast<MemoryImage*>(theImage);
    if (!BeginDraw() || !CreateImageTexture(anImage))
        return;
    SetDrawMode(theDrawMode);
    SetLinearFilter(linear);
    anImage->mD3DData->BltTransformed(this, theTransform, theSrcRect, theClip, PackColor(theColor), x, y, centred);
}

void D3DInterface::BltClipF(Image* theImage, float x, float y, const Rect& theSrcRect, const Rect& theClip,
                            const Color& theColor, int theDrawMode)
{
    // A plain translation through BltTransformed, so that the clip applies. Linear filtering is
    // always used.
    Matrix3x3 aMatrix;
    aMatrix.LoadIdentity();
    aMatrix.Translate(x, y);
    BltTransformed(theImage, &theClip, theColor, theDrawMode, theSrcRect, aMatrix, true, 0, 0, false);
}

void D3DInterface::BltMirror(Image* theImage, float x, float y, const Rect& theSrcRect, const Color& theColor,
                             int theDrawMode)
{
    // The matrix calls translate by minus the width, mirror x, and move to (x, y). Point filtering
    // is used.
    Matrix3x3 aMatrix;
    aMatrix.LoadIdentity();
    aMatrix.Translate(-float(theSrcRect.mWidth), 0);
    aMatrix.Scale(-1, 1);
    aMatrix.Translate(x, y);
    BltTransformed(theImage, nullptr, theColor, theDrawMode, theSrcRect, aMatrix, false, 0, 0, false);
}

void D3DInterface::StretchBlt(Image* theImage, const Rect& theDestRect, const Rect& theSrcRect, const Rect* theClip,
                              const Color& theColor, int theDrawMode, bool fastStretch, bool mirror)
{
    // An empty source would divide by zero in the scale factors.
    if (theSrcRect.mWidth <= 0 || theSrcRect.mHeight <= 0)
        return;
    float sx = float(theDestRect.mWidth) / float(theSrcRect.mWidth);
    float sy = float(theDestRect.mHeight) / float(theSrcRect.mHeight);
    Matrix3x3 aMatrix;
    aMatrix.LoadIdentity();
    if (mirror)
    {
        aMatrix.Translate(-float(theSrcRect.mWidth), 0);
        aMatrix.Scale(-sx, sy);
    }
    else
        aMatrix.Scale(sx, sy);
    aMatrix.Translate(float(theDestRect.mX), float(theDestRect.mY));
    // fastStretch turns off linear filtering.
    BltTransformed(theImage, theClip, theColor, theDrawMode, theSrcRect, aMatrix, !fastStretch, 0, 0, false);
}

void D3DInterface::BltRotated(Image* theImage, float x, float y, const Rect* theClip, const Color& theColor,
                              int theDrawMode, double theRot, float theCentreX, float theCentreY,
                              const Rect& theSrcRect)
{
    // Moves the centre to the origin, rotates, then moves it back plus (x, y), so the image turns
    // about (theCentreX, theCentreY).
    Matrix3x3 aMatrix;
    aMatrix.LoadIdentity();
    aMatrix.Translate(-theCentreX, -theCentreY);
    aMatrix.Rotate(float(theRot));
    aMatrix.Translate(theCentreX + x, theCentreY + y);
    BltTransformed(theImage, theClip, theColor, theDrawMode, theSrcRect, aMatrix, true, 0, 0, false);
}

void D3DInterface::DrawTrianglesTex(const TriVertex theVertices[][3], int theCount, const Color& theColor,
                                    int theDrawMode, Image* theTexture, float tx, float ty, bool linear,
                                    const Rect* theClip)
{
    MemoryImage* anImage = dynamic_cast<MemoryImage*>(theTexture);
    if (theCount <= 0 || !BeginDraw() || !CreateImageTexture(anImage))
        return;
    SetDrawMode(theDrawMode);
    SetLinearFilter(linear);
    // The device's clip rectangle is set only around this draw and removed again after it.
    // SurfaceRect takes right and bottom edges rather than a width and height.
    if (theClip != nullptr)
    {
        SurfaceRect aClip{theClip->mX, theClip->mY, theClip->mX + theClip->mWidth, theClip->mY + theClip->mHeight};
        CheckD3DError("SetClipRect", mDevice->SetClipRect(&aClip));
    }
    anImage->mD3DData->DrawTriangles(this, theVertices, theCount, PackColor(theColor), tx, ty);
    if (theClip != nullptr)
        CheckD3DError("SetClipRect", mDevice->SetClipRect(nullptr));
}

void D3DInterface::DrawLine(double x1, double y1, double x2, double y2, const Color& theColor, int theDrawMode)
{
    if (!BeginDraw())
        return;
    SetDrawMode(theDrawMode);
    SetTexture(nullptr, "SetTexture NULL");
    uint32_t aColor = PackColor(theColor);
    // The third point adds a half-pixel segment past (x2, y2), so the end point is covered as
    // well.
    Vertex3D aLine[3] = {MakeVertex3D(float(x1), float(y1), 0, 0, aColor), MakeVertex3D(float(x2), float(y2), 0, 0, aColor),
                         MakeVertex3D(float(x2 + 0.5), float(y2 + 0.5), 0, 0, aColor)};
    DrawPrimitive(Primitive3D::LineStrip, aLine, 3, "DrawPrimitive (Line)");
}

void D3DInterface::FillRect(const Rect& theRect, const Color& theColor, int theDrawMode)
{
    if (!BeginDraw())
        return;
    SetDrawMode(theDrawMode);
    SetTexture(nullptr, "SetTexture NULL");
    uint32_t aColor = PackColor(theColor);
    // Same half-pixel shift and strip order as the image quads.
    float x = float(theRect.mX) - 0.5f, y = float(theRect.mY) - 0.5f;
    float w = float(theRect.mWidth), h = float(theRect.mHeight);
    Vertex3D aStrip[4] = {MakeVertex3D(x, y, 0, 0, aColor), MakeVertex3D(x, y + h, 0, 0, aColor),
                          MakeVertex3D(x + w, y, 0, 0, aColor), MakeVertex3D(x + w, y + h, 0, 0, aColor)};
    DrawPrimitive(Primitive3D::TriangleStrip, aStrip, 4, "DrawPrimitive (Rect)");
}

void D3DInterface::FillPoly(const PolygonVertex* thePoints, int theCount, const Rect* theClip, const Color& theColor,
                            int theDrawMode, int tx, int ty)
{
    // Fewer than three points make no area. The points are offset by (tx, ty) and drawn as a fan,
    // which covers a convex outline. Clipping works on the local list.
    if (theCount < 3 || !BeginDraw())
        return;
    SetDrawMode(theDrawMode);
    SetTexture(nullptr, "SetTexture NULL");
    uint32_t aColor = PackColor(theColor);
    VertexList aPolygon;
    aPolygon.Reserve(size_t(theCount));
    for (int i = 0; i < theCount; ++i)
        aPolygon.PushBack(MakeVertex3D(thePoints[i].mX + float(tx), thePoints[i].mY + float(ty), 0, 0, aColor));
    if (theClip != nullptr)
        DrawClippedPolygon(aPolygon, *theClip, "DrawPrimitive (Tri) 2");
    else
        DrawPrimitive(Primitive3D::TriangleFan, aPolygon.Data(), int32_t(aPolygon.Size()), "DrawPrimitive (FillPoly)");
}

} // namespace Vorn
