// The 3-D screen on the recording device: what the texture pieces, the blits,
// the shapes and the textured triangles send to the device, call by call.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "framework/core/Matrix.h"
#include "framework/display/D3DInterface.h"
#include "framework/display/DDImage.h"
#include "framework/display/DDInterface.h"
#include "framework/graphics/Graphics.h"
#include "platform/video/Device3DRecorder.h"
#include "DisplayTestSupport.h"

using namespace Vorn;
using namespace Vorn::Platform;

namespace
{

class D3DScreenTest : public VornTest::MemoryDisplayTest
{
protected:
    void SetUp() override
    {
        MemoryDisplayTest::SetUp();
        Start(Device3DCaps{1, 1, 1024, 1024, 0, kTextureA8R8G8B8 | kTextureA4R4G4B4 | kTextureR5G6B5});
    }

    void TearDown() override
    {
        for (DDImage* anImage : mImages)
            delete anImage;
        mImages.clear();
        MemoryDisplayTest::TearDown();
    }

    void Start(const Device3DCaps& theCaps)
    {
        DDInterface* aDisplay = Make(MemoryDisplayConfig(), 320, 240);
        aDisplay->m3DDeviceMaker = [this, theCaps](int32_t w, int32_t h, std::string*) {
            auto aDevice = std::make_unique<Device3DRecorder>(w, h);
            aDevice->mCaps = theCaps;
            mDevice = aDevice.get();
            return std::unique_ptr<Device3D>(std::move(aDevice));
        };
        aDisplay->mIs3D = true;
        ASSERT_EQ(aDisplay->Init(nullptr, true), kDDResultOk) << aDisplay->mErrorString;
        ASSERT_NE(mDevice, nullptr);
        ASSERT_TRUE(aDisplay->GetScreenImage()->IsScreenIn3D());
        mDevice->mCalls.clear();
    }

    DDImage* MakeImage(int theWidth, int theHeight, uint32_t theColor = 0xFF336699)
    {
        std::vector<uint32_t> aPixels(size_t(theWidth) * theHeight, theColor);
        DDImage* anImage = new DDImage(mDisplay);
        anImage->SetPixels(aPixels.data(), theWidth, theHeight, true);
        mImages.push_back(anImage);
        return anImage;
    }

    DDImage* Screen() { return mDisplay->GetScreenImage(); }

    std::vector<DDImage*> mImages;
    Device3DRecorder* mDevice = nullptr;
};

void ExpectVertex(const Vertex3D& v, float x, float y, float u, float w)
{
    EXPECT_FLOAT_EQ(v.mX, x);
    EXPECT_FLOAT_EQ(v.mY, y);
    EXPECT_FLOAT_EQ(v.mU, u);
    EXPECT_FLOAT_EQ(v.mV, w);
}

TEST(TexturePieceSizeTest, TableAndLimits)
{
    const int32_t aTable[][2] = {{0, 1},     {1, 1},     {2, 2},     {3, 4},     {64, 64},   {65, 128},
                                 {100, 128}, {129, 128}, {191, 128}, {192, 256}, {300, 256}, {400, 128},
                                 {500, 512}, {600, 64},  {700, 128}, {768, 512}, {960, 1024}, {1000, 1024}};
    for (const auto& aRow : aTable)
    {
        SCOPED_TRACE(aRow[0]);
        EXPECT_EQ(D3DInterface::TexturePieceSizeFor(aRow[0]), aRow[1]);
    }

    struct Case
    {
        const char* mName;
        int32_t mMax, mMin, mAspect, mW, mH;
        uint32_t mFlags;
        bool mExact;
        int32_t mOutW, mOutH;
    };
    const Case aCases[] = {
        {"fixed 64 pieces whatever the input", 1024, 1, 65536, 500, 3, 2, false, 64, 64},
        {"aspect 1 squares a flat request", 256, 1, 1, 256, 32, 0, true, 256, 256},
        {"aspect 8 keeps it", 256, 1, 8, 256, 32, 0, true, 256, 32},
        {"at the maximum", 256, 1, 8, 300, 100, 0, false, 256, 128},
        {"minimum raises", 1024, 64, 65536, 1, 1, 0, true, 64, 64},
        {"power-of-two flag", 1024, 1, 65536, 600, 100, 1, false, 1024, 128},
    };
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mName);
        gMaxTextureWidth = gMaxTextureHeight = aCase.mMax;
        gMinTextureWidth = gMinTextureHeight = aCase.mMin;
        gMaxTextureAspectRatio = aCase.mAspect;
        int32_t w = aCase.mW, h = aCase.mH;
        D3DInterface::GetTexturePieceSize(w, h, aCase.mExact, aCase.mFlags);
        EXPECT_EQ(w, aCase.mOutW);
        EXPECT_EQ(h, aCase.mOutH);
    }

    gMaxTextureWidth = gMaxTextureHeight = 256;
    gMinTextureWidth = gMinTextureHeight = 1;
    gMaxTextureAspectRatio = 8;
    ImageTexture aGrid;
    aGrid.mWidth = 300;
    aGrid.mHeight = 100;
    aGrid.BuildPieceGrid(300, 100, 0);
    EXPECT_EQ(aGrid.mPieceWidth, 256);
    EXPECT_EQ(aGrid.mPieceHeight, 128);
    EXPECT_EQ(aGrid.mColumns, 2);
    EXPECT_EQ(aGrid.mRows, 1);
    EXPECT_EQ(aGrid.mPieces[1].mWidth, 64);
    EXPECT_EQ(aGrid.mPieces[1].mHeight, 128);
    EXPECT_FLOAT_EQ(aGrid.mUScale, 1.171875f);
    EXPECT_FLOAT_EQ(aGrid.mVScale, 0.78125f);
}

TEST_F(D3DScreenTest, BlitCutsTheImageIntoPieceStrips)
{
    Start(Device3DCaps{1, 1, 256, 256, 8, kTextureA8R8G8B8 | kTextureR5G6B5});
    DDImage* anImage = MakeImage(300, 100);
    Screen()->Blit(anImage, 10, 20, Rect(0, 0, 300, 100), gColorWhite, DRAWMODE_NORMAL);
    // Draws() keeps only the draw calls; a 300-pixel-wide image against 256-wide pieces needs two
    // strips, each a four-vertex strip of one piece.
    std::vector<Recorded3DCall> aDraws = mDevice->Draws();
    ASSERT_EQ(aDraws.size(), 2u);
    EXPECT_EQ(aDraws[0].mPrimitive, Primitive3D::TriangleStrip);
    ASSERT_EQ(aDraws[0].mVertices.size(), 4u);
    // Every corner is shifted up and left by half a pixel, so (10, 20) becomes (9.5, 19.5); v
    // reaches 100 / 128 = 0.78125 because 100 rows fill a 128-row piece.
    ExpectVertex(aDraws[0].mVertices[0], 9.5f, 19.5f, 0, 0);
    ExpectVertex(aDraws[0].mVertices[1], 9.5f, 119.5f, 0, 0.78125f);
    ExpectVertex(aDraws[0].mVertices[2], 265.5f, 19.5f, 1, 0);
    ExpectVertex(aDraws[0].mVertices[3], 265.5f, 119.5f, 1, 0.78125f);
    // The second strip covers the remaining 44 columns, x from 266 to 310, and its u ends at 44 /
    // 64 = 0.6875 inside a 64-wide piece.
    ExpectVertex(aDraws[1].mVertices[0], 265.5f, 19.5f, 0, 0);
    ExpectVertex(aDraws[1].mVertices[3], 309.5f, 119.5f, 0.6875f, 0.78125f);
    // Each piece is its own texture, so the two draws must bind different ones.
    EXPECT_NE(aDraws[0].mTexture, aDraws[1].mTexture);
    // Opaque pictures go up as 5-6-5 unless the image says otherwise.
    int aTextures = 0;
    for (const Recorded3DCall& aCall : mDevice->mCalls)
        if (aCall.mKind == Recorded3DCall::CreateTexture)
        {
            ++aTextures;
            EXPECT_EQ(aCall.mValue, uint32_t(kTextureR5G6B5));
        }
    EXPECT_EQ(aTextures, 2);
    for (const Recorded3DCall& aDraw : aDraws)
    {
        EXPECT_EQ(aDraw.mSource, Blend3D::SrcAlpha);
        EXPECT_EQ(aDraw.mDest, Blend3D::InvSrcAlpha);
        EXPECT_FALSE(aDraw.mLinear);
        EXPECT_EQ(aDraw.mVertices[0].mDiffuse, 0xFFFFFFFFu);
    }

    // Additive and colourised: the blend factors and the packed colour.
    mDevice->mCalls.clear();
    // The same image is reused; its pieces already exist, so only the draw is new.
    Screen()->Blit(anImage, 0, 0, Rect(0, 0, 10, 10), Color(10, 20, 30, 40), DRAWMODE_ADDITIVE);
    aDraws = mDevice->Draws();
    ASSERT_EQ(aDraws.size(), 1u);
    EXPECT_EQ(aDraws[0].mDest, Blend3D::One);
    // The colour packs as alpha, red, green, blue: 40, 10, 20, 30 give 0x28, 0x0A, 0x14, 0x1E.
    EXPECT_EQ(aDraws[0].mVertices[0].mDiffuse, 0x280A141Eu);
}

TEST_F(D3DScreenTest, ChangedPixelsAreUploadedAgainIntoTheSameTextures)
{
    DDImage* anImage = MakeImage(8, 8, 0xFFFFFFFF);
    // The flag keeps the white 8 x 8 picture out of the 5-6-5 format so that a read-back returns
    // its pixels unchanged.
    anImage->mD3DFlags = D3DIMAGEFLAG_NO_R5G6B5;
    Screen()->Blit(anImage, 0, 0, Rect(0, 0, 8, 8), gColorWhite, DRAWMODE_NORMAL);
    mDevice->mCalls.clear();
    anImage->GetPixels()[0] = 0xFF000000;
    // Marking the change flags the existing textures as out of date without touching the device.
    anImage->MarkPixelsChanged();
    // Right after a change the textures are behind: nothing to read back.
    EXPECT_FALSE(mDisplay->CopyTextureToPixels(anImage));
    Screen()->Blit(anImage, 0, 0, Rect(0, 0, 8, 8), gColorWhite, DRAWMODE_NORMAL);
    int aCreates = 0, anUploads = 0;
    for (const Recorded3DCall& aCall : mDevice->mCalls)
    {
        aCreates += aCall.mKind == Recorded3DCall::CreateTexture;
        anUploads += aCall.mKind == Recorded3DCall::Upload;
    }
    // The second blit must reuse the textures made by the first and only upload the new pixels,
    // once for the single piece.
    EXPECT_EQ(aCreates, 0);
    EXPECT_EQ(anUploads, 1);
    EXPECT_TRUE(mDisplay->CopyTextureToPixels(anImage));
}

TEST_F(D3DScreenTest, TexturesReadBackPerFormat)
{
    struct Case
    {
        const char* mName;
        uint32_t mFlags;
        uint32_t mPixel;
        uint32_t mBack;
    };
    const Case aCases[] = {
        {"5-6-5 white keeps the low bits clear", 0, 0xFFFFFFFF, 0xFFF8FCF8},
        {"32-bit unchanged", D3DIMAGEFLAG_NO_R5G6B5, 0xFF123456, 0xFF123456},
        {"4-4-4-4 nibbles, alpha not read", D3DIMAGEFLAG_NO_R5G6B5 | D3DIMAGEFLAG_PREFER_A4R4G4B4, 0xFF12F456,
         0xFF10F050},
    };
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mName);
        // A height of 70 does not fit a power-of-two piece exactly, so the last pixel checked lies
        // near the edge of the texture data.
        DDImage* anImage = MakeImage(3, 70, aCase.mPixel);
        anImage->mD3DFlags = aCase.mFlags;
        Screen()->Blit(anImage, 0, 0, Rect(0, 0, 3, 70), gColorWhite, DRAWMODE_NORMAL);
        // Zeroing the memory pixels first proves that the read-back wrote them rather than leaving
        // the original colour.
        std::fill(anImage->mBits, anImage->mBits + 3 * 70, 0u);
        ASSERT_TRUE(mDisplay->CopyTextureToPixels(anImage));
        // 5-6-5 keeps the top 5, 6 and 5 bits of red, green and blue, so 0xFF reads back as 0xF8,
        // 0xFC and 0xF8; 4-4-4-4 keeps the top nibble, so 0x12, 0xF4 and 0x56 become 0x10, 0xF0
        // and 0x50.
        EXPECT_EQ(anImage->mBits[0], aCase.mBack);
        EXPECT_EQ(anImage->mBits[3 * 70 - 1], aCase.mBack);
    }
}

TEST_F(D3DScreenTest, RotatedStretchedAndMirroredBlitsSendTheirMatrices)
{
    DDImage* anImage = MakeImage(40, 20);
    Rect aClip(0, 0, 320, 240);

    // A quarter turn about the picture's centre.
    Screen()->BlitRotated(anImage, 100, 50, Rect(0, 0, 40, 20), aClip, gColorWhite, DRAWMODE_NORMAL, M_PI / 2, 20, 10);
    std::vector<Recorded3DCall> aDraws = mDevice->Draws();
    ASSERT_EQ(aDraws.size(), 1u);
    // A rotated blit is expected to use linear filtering, unlike the plain blit.
    EXPECT_TRUE(aDraws[0].mLinear);
    EXPECT_EQ(aDraws[0].mPrimitive, Primitive3D::TriangleStrip);
    // Corner (0, 0) is 20 left, 10 up of the centre (120, 60); turned by a
    // quarter it lands at 10 left, 20 down of it, then the half pixel.
    EXPECT_NEAR(aDraws[0].mVertices[0].mX, 110 - 0.5f, 1e-4);
    EXPECT_NEAR(aDraws[0].mVertices[0].mY, 80 - 0.5f, 1e-4);

    // Stretched twice as wide, and mirrored: the left edge's texels go right.
    mDevice->mCalls.clear();
    // Per the expectations, a final flag of true gives point sampling and false gives linear
    // filtering.
    Screen()->BlitStretched(anImage, Rect(10, 10, 80, 20), Rect(0, 0, 40, 20), aClip, gColorWhite, DRAWMODE_NORMAL,
                            true);
    Screen()->BlitStretchedMirrored(anImage, Rect(10, 10, 80, 20), Rect(0, 0, 40, 20), aClip, gColorWhite,
                                    DRAWMODE_NORMAL, false);
    aDraws = mDevice->Draws();
    ASSERT_EQ(aDraws.size(), 2u);
    EXPECT_FALSE(aDraws[0].mLinear);
    // The 40 x 20 source lives in a 64 x 32 piece, so the far corner's texture coordinates are 40
    // / 64 and 20 / 32; the destination corner (90, 30) lands at (89.5, 29.5).
    ExpectVertex(aDraws[0].mVertices[0], 9.5f, 9.5f, 0, 0);
    ExpectVertex(aDraws[0].mVertices[3], 89.5f, 29.5f, 40.0f / 64, 20.0f / 32);
    EXPECT_TRUE(aDraws[1].mLinear);
    // Mirroring swaps the x positions and keeps the texture coordinates: u = 0 now sits at the
    // right edge, 89.5.
    ExpectVertex(aDraws[1].mVertices[0], 89.5f, 9.5f, 0, 0);
    ExpectVertex(aDraws[1].mVertices[3], 9.5f, 29.5f, 40.0f / 64, 20.0f / 32);

    // A corner exactly on the clip's right edge goes through the clipper (a
    // fan); one exactly on its left edge does not.
    mDevice->mCalls.clear();
    // Offset by half a pixel and then shifted back by the half-pixel rule, the image spans exactly
    // 0 to 40 by 0 to 20, which touches the clip's right and bottom edges.
    Screen()->BlitFloat(anImage, 0.5f, 0.5f, Rect(0, 0, 40, 20), Rect(0, 0, 40, 20), gColorWhite, DRAWMODE_NORMAL);
    // A clip one row taller still meets the image's right edge at 40, so this draw is clipped as
    // well.
    Screen()->BlitFloat(anImage, 0.5f, 0.5f, Rect(0, 0, 40, 20), Rect(0, 0, 40, 21), gColorWhite, DRAWMODE_NORMAL);
    aDraws = mDevice->Draws();
    ASSERT_EQ(aDraws.size(), 2u);
    EXPECT_EQ(aDraws[0].mPrimitive, Primitive3D::TriangleFan);
    EXPECT_EQ(aDraws[1].mPrimitive, Primitive3D::TriangleFan);
    for (const Vertex3D& v : aDraws[0].mVertices)
    {
        EXPECT_LE(v.mX, 40.0f);
        EXPECT_LE(v.mY, 20.0f);
    }
}

TEST_F(D3DScreenTest, TexturedTrianglesGoInBatchesInsideTheClip)
{
    DDImage* anImage = MakeImage(64, 64);
    std::vector<TriVertex> aCorners;
    // 250 copies of one right triangle, two of whose corners carry a colour of 0.
    std::vector<TriVertex[3]> aTriangles(250);
    for (int i = 0; i < 250; ++i)
    {
        aTriangles[size_t(i)][0] = TriVertex(0, 0, 0, 0, 0);
        aTriangles[size_t(i)][1] = TriVertex(10, 0, 1, 0, 0xFF00FF00);
        aTriangles[size_t(i)][2] = TriVertex(0, 10, 0, 1, 0);
    }
    Rect aClip(5, 6, 70, 80);
    // The trailing arguments shift every vertex by (2, 3); the bool is passed as true.
    Screen()->DrawTexturedTriangles(anImage, aTriangles.data(), 250, aClip, Color(255, 0, 0, 128), DRAWMODE_NORMAL, 2,
                                    3, true);
    std::vector<Recorded3DCall> aDraws = mDevice->Draws();
    // 750 vertices go out 300 at a time, that is 100 triangles per draw, so the batches hold 300,
    // 300 and 150.
    ASSERT_EQ(aDraws.size(), 3u);
    const size_t aSizes[] = {300, 300, 150};
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(aDraws[i].mPrimitive, Primitive3D::TriangleList);
        EXPECT_EQ(aDraws[i].mVertices.size(), aSizes[i]);
        EXPECT_TRUE(aDraws[i].mClipped);
        EXPECT_EQ(aDraws[i].mClip.mLeft, 5);
        // The clip's bottom is its top plus its height: 6 + 80 = 86.
        EXPECT_EQ(aDraws[i].mClip.mBottom, 86);
    }
    // Uncoloured vertices take the draw colour, coloured ones keep theirs.
    EXPECT_EQ(aDraws[0].mVertices[0].mDiffuse, 0x80FF0000u);
    EXPECT_EQ(aDraws[0].mVertices[1].mDiffuse, 0xFF00FF00u);
    // The corner (10, 0) moves by the (2, 3) offset to (12, 3); no half-pixel shift applies to
    // these vertices.
    ExpectVertex(aDraws[0].mVertices[1], 12, 3, 1, 0);
    // The clip goes again after the draw.
    EXPECT_EQ(mDevice->mCalls.back().mKind, Recorded3DCall::SetClip);
    EXPECT_FALSE(mDevice->mCalls.back().mClipped);
}

TEST_F(D3DScreenTest, ShapesAndClipping)
{
    Screen()->DrawLine(0, 0, 10, 0, Color(1, 2, 3), DRAWMODE_NORMAL);
    std::vector<Recorded3DCall> aDraws = mDevice->Draws();
    ASSERT_EQ(aDraws.size(), 1u);
    // A line is sent untextured, shown by texture -1, with three vertices; the last one is the end
    // point (10, 0) moved by half a pixel.
    EXPECT_EQ(aDraws[0].mPrimitive, Primitive3D::LineStrip);
    EXPECT_EQ(aDraws[0].mTexture, -1);
    ASSERT_EQ(aDraws[0].mVertices.size(), 3u);
    ExpectVertex(aDraws[0].mVertices[2], 10.5f, 0.5f, 0, 0);

    mDevice->mCalls.clear();
    Screen()->FillRect(Rect(2, 3, 4, 5), Color(9, 9, 9), DRAWMODE_NORMAL);
    aDraws = mDevice->Draws();
    ASSERT_EQ(aDraws.size(), 1u);
    // The rectangle (2, 3, 4, 5) spans x from 2 to 6 and y from 3 to 8; its corners less half a
    // pixel are (1.5, 2.5) and (5.5, 7.5).
    ExpectVertex(aDraws[0].mVertices[0], 1.5f, 2.5f, 0, 0);
    ExpectVertex(aDraws[0].mVertices[3], 5.5f, 7.5f, 0, 0);

    mDevice->mCalls.clear();
    PolygonVertex aPoints[3] = {{0, 0}, {10, 0}, {0, 10}};
    // Two points do not make a polygon, so nothing is drawn.
    Screen()->FillPolygon(aPoints, 2, Rect(0, 0, 320, 240), Color(1, 1, 1), DRAWMODE_NORMAL, 0, 0);
    EXPECT_TRUE(mDevice->Draws().empty());
    // With the clip at 5 x 5 and the offset (1, 1), the clipped fan keeps x between 1 and 5 and y
    // at most 5.
    Screen()->FillPolygon(aPoints, 3, Rect(0, 0, 5, 5), Color(1, 1, 1), DRAWMODE_NORMAL, 1, 1);
    aDraws = mDevice->Draws();
    ASSERT_EQ(aDraws.size(), 1u);
    EXPECT_EQ(aDraws[0].mPrimitive, Primitive3D::TriangleFan);
    for (const Vertex3D& v : aDraws[0].mVertices)
    {
        EXPECT_GE(v.mX, 1.0f);
        EXPECT_LE(v.mX, 5.0f);
        EXPECT_LE(v.mY, 5.0f);
    }

    Vertex3D a, b;
    a.mDiffuse = 0xFF000000;
    b.mDiffuse = 0xFF0000FF;
    // Halfway between blue 0x00 and 0xFF gives 127.5, which becomes 0x7F.
    EXPECT_EQ(InterpolateVertex(a, b, 0.5f).mDiffuse, 0xFF00007Fu);
}

TEST_F(D3DScreenTest, CoverageSpansAreCopiedNotMoved)
{
    // Each span lists y first, then x, then the length, which is why mY reads 10 and mX reads 20.
    Span aSpans[2] = {{10, 20, 5}, {11, 18, 9}};
    std::vector<uint8_t> aCoverage(64 * 64, 255);
    Screen()->FillSpansWithCoverage(aSpans, 2, Color(255, 0, 0), DRAWMODE_NORMAL, aCoverage.data(), 0, 0, 64, 64);
    // The spans must come back as they went in, so callers can use the same array again.
    EXPECT_EQ(aSpans[0].mX, 20);
    EXPECT_EQ(aSpans[0].mY, 10);
    EXPECT_EQ(aSpans[1].mX, 18);
    std::vector<Recorded3DCall> aDraws = mDevice->Draws();
    ASSERT_EQ(aDraws.size(), 1u);
    // The draw begins at the smallest x (18, from the second span) and the smallest y (10, from
    // the first), each less half a pixel.
    ExpectVertex(aDraws[0].mVertices[0], 17.5f, 9.5f, 0, 0);

    // Spans far outside the coverage's rows draw nothing and read nothing.
    mDevice->mCalls.clear();
    // A y of 100000 lies far outside the 64 rows of coverage, so no coverage byte may be read for
    // it.
    Span aFar[1] = {{100000, 0, 3}};
    Screen()->FillSpansWithCoverage(aFar, 1, Color(255, 0, 0), DRAWMODE_NORMAL, aCoverage.data(), 0, 0, 64, 64);
    EXPECT_TRUE(mDevice->Draws().empty());
}

TEST_F(D3DScreenTest, AFailingCallSwitchesThreeDOffAtThePresent)
{
    DDImage* anImage = MakeImage(4, 4);
    Screen()->Blit(anImage, 0, 0, Rect(0, 0, 4, 4), gColorWhite, DRAWMODE_NORMAL);
    // A good frame is presented once, which proves the device works before the failure.
    EXPECT_TRUE(mDisplay->Redraw(nullptr));
    EXPECT_EQ(mDevice->mPresents, 1);
    // Only the next draw call is made to fail.
    mDevice->InjectFailure(Recorded3DCall::Draw, 1);
    Screen()->Blit(anImage, 0, 0, Rect(0, 0, 4, 4), gColorWhite, DRAWMODE_NORMAL);
    // The global error text must start with the name of the failed call, its primitive and its
    // count.
    EXPECT_EQ(gD3DErrorText.rfind("DrawPrimitive (Tri) 1: ", 0), 0u) << gD3DErrorText;
    // The failure shows up only at the next present, which then turns 3-D off on the display.
    EXPECT_FALSE(mDisplay->Redraw(nullptr));
    EXPECT_FALSE(mDisplay->mIs3D);
    // gD3DErrorText is global, so it is cleared to keep it out of the other tests.
    gD3DErrorText.clear();
}

} // namespace

namespace
{

TEST_F(D3DScreenTest, InThreeDOffScreenImagesDrawInMemoryButCursorAreasInTheirSurfaces)
{
    DDImage* aSource = MakeImage(4, 4, 0xFF00FF00);
    DDImage* anOffScreen = MakeImage(8, 8, 0xFF000000);
    // In 3-D an off-screen image starts with a surface of its own.
    ASSERT_NE(anOffScreen->GetSurface(), nullptr);
    anOffScreen->Blit(aSource, 0, 0, Rect(0, 0, 4, 4), gColorWhite, DRAWMODE_NORMAL);
    EXPECT_EQ(anOffScreen->mSurface, nullptr); // drawn in memory, the surface dropped
    EXPECT_EQ(anOffScreen->GetPixels()[0], 0xFF00FF00u);

    // The cursor area image is owned by the display, not by mImages, so it is never deleted here.
    DDImage* aCursorArea = mDisplay->mNewCursorAreaImage;
    Surface* aSurface = aCursorArea->mSurface;
    aCursorArea->Blit(aSource, 0, 0, Rect(0, 0, 4, 4), gColorWhite, DRAWMODE_NORMAL);
    EXPECT_EQ(aCursorArea->mSurface, aSurface);
    EXPECT_EQ(aCursorArea->mBits, nullptr); // drawn into the surface
    EXPECT_EQ(aCursorArea->GetPixels()[0] & 0xFFFFFF, 0x00FF00u);
    // Neither blit reaches the 3-D device; both are drawn in software.
    EXPECT_TRUE(mDevice->Draws().empty());
}

TEST_F(D3DScreenTest, TheScreenImageOutlivesEveryReinitialisation)
{
    // Holders of the screen image (the widget manager, a drawing context)
    // keep a valid image through a switch to 2-D and back.
    DDImage* aScreen = Screen();
    Graphics g(aScreen);
    mDisplay->mIs3D = false;
    ASSERT_EQ(mDisplay->Init(nullptr, true), kDDResultOk);
    // Init must refill the same screen object rather than make a new one, so g and other holders
    // stay valid.
    EXPECT_EQ(mDisplay->GetScreenImage(), aScreen);
    // In 2-D the screen image draws into the display's draw surface.
    EXPECT_EQ(aScreen->mSurface, mDisplay->mDrawSurface);
    EXPECT_FALSE(aScreen->IsScreenIn3D());
    g.FillRect(0, 0, 4, 4);
    mDisplay->mIs3D = true;
    ASSERT_EQ(mDisplay->Init(nullptr, true), kDDResultOk);
    EXPECT_EQ(mDisplay->GetScreenImage(), aScreen);
    EXPECT_TRUE(aScreen->IsScreenIn3D());
    // Between a clean-up and the next start it has no surface, and drawing
    // into it is harmless.
    mDisplay->Cleanup();
    EXPECT_EQ(aScreen->mSurface, nullptr);
    g.FillRect(0, 0, 4, 4);
}

} // namespace
