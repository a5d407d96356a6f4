// The image layer's entries into the triangle rasterizer.
#include <gtest/gtest.h>

#include <vector>

#include "framework/core/Matrix.h"
#include "framework/graphics/ImageRaster.h"
#include "framework/graphics/MemoryImage.h"

using namespace Vorn;

TEST(ImageRaster, StripEntryCommitsTheTextureEvenWhenItDrawsNothing)
{
    MemoryImage aTexture;
    std::vector<uint32_t> aPixels = {0x80FFFFFF, 0x00000000};
    // Half-transparent white beside a fully transparent pixel, so the commit must report both the
    // alpha and the transparency flags.
    aTexture.SetPixels(aPixels.data(), 2, 1, false);
    ASSERT_TRUE(aTexture.mBitsChanged);
    std::vector<uint32_t> aDest(16, 0xFF000000);
    // Two vertices form no triangle, so the strip draws nothing yet still has to commit the
    // texture.
    TriVertex aVertices[2] = {TriVertex(0, 0, 0, 0), TriVertex(4, 4, 1, 1)};
    RasterizeTriangleStrip(Rect(0, 0, 4, 4), gColorWhite, aVertices, 2, &aTexture, aDest.data(), 16, RasterFormat8888,
                           false, false);
    EXPECT_FALSE(aTexture.mBitsChanged);
    EXPECT_TRUE(aTexture.mHasAlpha);
    EXPECT_TRUE(aTexture.mHasTrans);
    EXPECT_EQ(aDest, std::vector<uint32_t>(16, 0xFF000000));
}

TEST(ImageRaster, TransformedImageNeedsASoftwareSource)
{
    // A plain Image has no software pixels to sample, so the draw must leave the destination
    // untouched.
    Image aPlain;
    aPlain.mWidth = 4;
    aPlain.mHeight = 4;
    std::vector<uint32_t> aDest(64, 0xFF000000);
    Matrix3x3 aMatrix;
    aMatrix.LoadIdentity();
    // The pitch is in bytes: 8 pixels of 4 bytes give 32, as 4 pixels gave 16 above.
    RasterizeTransformedImage(Rect(0, 0, 4, 4), &aPlain, 4, 4, aMatrix, Rect(0, 0, 8, 8), gColorWhite, aDest.data(),
                              32, RasterFormat8888, false);
    EXPECT_EQ(aDest, std::vector<uint32_t>(64, 0xFF000000));

    // A rotated quarter turn of an opaque 4 x 4 picture covers its own
    // footprint again around the same centre.
    MemoryImage aSource;
    std::vector<uint32_t> aWhite(16, 0xFFFFFFFF);
    aSource.SetPixels(aWhite.data(), 4, 4, true);
    aMatrix.Rotate(1.5707964f);
    RasterizeTransformedImage(Rect(0, 0, 4, 4), &aSource, 4, 4, aMatrix, Rect(0, 0, 8, 8), gColorWhite, aDest.data(),
                              32, RasterFormat8888, false);
    int aWhiteCount = 0;
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
        {
            // The 4 x 4 picture centred on (4, 4) covers columns and rows 2 through 5; nothing may
            // land outside that square.
            bool inside = x >= 2 && x < 6 && y >= 2 && y < 6;
            if (!inside)
            {
                EXPECT_EQ(aDest[size_t(y * 8 + x)], 0xFF000000u) << x << "," << y;
            }
            aWhiteCount += aDest[size_t(y * 8 + x)] == 0xFFFFFFFFu;
        }
    // At least 12 of the 16 inside pixels must be white, which leaves room for edge pixels lost to
    // rounding in the rotation.
    EXPECT_GE(aWhiteCount, 12);
}

TEST(ImageRaster, TexturedTrianglesWithoutASoftwareTextureDrawVertexColours)
{
    Image aPlain;
    std::vector<uint32_t> aDest(64, 0xFF000000);
    // One red triangle covering the upper-left half of the 8 x 8 destination.
    TriVertex aTriangles[1][3] = {
        {TriVertex(0, 0, 0, 0, 0xFFFF0000), TriVertex(8, 0, 1, 0, 0xFFFF0000), TriVertex(0, 8, 0, 1, 0xFFFF0000)}};
    RasterizeTexturedTriangles(&aPlain, 1, aTriangles, Rect(0, 0, 8, 8), gColorWhite, aDest.data(), 32,
                               RasterFormat8888, 0.5f, 0.5f, false);
    EXPECT_EQ(aDest[size_t(1 * 8 + 1)], 0xFFFF0000u);
    // (7, 7) lies beyond the edge x + y = 8, so it keeps the black background.
    EXPECT_EQ(aDest[size_t(7 * 8 + 7)], 0xFF000000u);
}
