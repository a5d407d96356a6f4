// The SDL 3-D device on SDL's software renderer: the display's pixel
// centres land on the same pixels, blends and read-back, textures that
// outlive their device, and the render context's ownership.
#include <gtest/gtest.h>

#include <vector>

#include "platform/video/Device3D.h"
#include "platform/video/RenderContext.h"

using namespace Vorn::Platform;

namespace
{

// Builds a vertex whose colour defaults to opaque white, so textured quads show their texels
// unchanged.
Vertex3D V(float x, float y, float u, float v, uint32_t theColor = 0xFFFFFFFF)
{
    return MakeVertex3D(x, y, u, v, theColor);
}

// Reads the whole target into one uint32 per pixel, row by row, width times height entries; a
// failed read is recorded as a test failure but the vector is still returned.
std::vector<uint32_t> Read(Device3D& theDevice)
{
    std::vector<uint32_t> aPixels(size_t(theDevice.GetTargetWidth()) * theDevice.GetTargetHeight());
    SurfaceRect aWhole{0, 0, theDevice.GetTargetWidth(), theDevice.GetTargetHeight()};
    EXPECT_EQ(theDevice.ReadPixels(aWhole, aPixels.data()), kDisplayOk) << theDevice.GetLastError();
    return aPixels;
}

TEST(Device3DTest, QuadsAtHalfPixelsCoverWholePixels)
{
    std::string anError;
    std::unique_ptr<Device3D> aDevice = CreateSoftwareDevice3D(16, 16, &anError);
    ASSERT_NE(aDevice, nullptr) << anError;
    ASSERT_EQ(aDevice->BeginScene(), kDisplayOk);
    ASSERT_EQ(aDevice->Clear(0xFF000000), kDisplayOk);

    std::unique_ptr<Texture3D> aTexture;
    // A 2 by 2 texture, uploaded below with a pitch of 8 bytes, two texels of 4 bytes per row.
    ASSERT_EQ(aDevice->CreateTexture(2, 2, kTextureA8R8G8B8, aTexture), kDisplayOk);
    const uint32_t aTexels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x80FFFFFF};
    ASSERT_EQ(aDevice->UploadTexture(aTexture.get(), aTexels, 8), kDisplayOk);
    // 16 matches 2 by 2 texels of 4 bytes each.
    EXPECT_EQ(aTexture->GetTexels().size(), 16u);

    // Texels (0..1, 0..1) onto pixels 4 and 5 of rows 6 and 7.
    aDevice->SetTexture(aTexture.get());
    // Pixel centres sit at integer coordinates, so the span from 3.5 to 5.5 holds the centres of
    // pixels 4 and 5 and nothing else; the strip order top-left, bottom-left, top-right,
    // bottom-right makes two triangles covering the square.
    Vertex3D aQuad[4] = {V(3.5f, 5.5f, 0, 0), V(3.5f, 7.5f, 0, 1), V(5.5f, 5.5f, 1, 0), V(5.5f, 7.5f, 1, 1)};
    ASSERT_EQ(aDevice->DrawPrimitive(Primitive3D::TriangleStrip, aQuad, 4), kDisplayOk) << aDevice->GetLastError();
    // An untextured fill of pixel column 10, rows 0..2, half transparent.
    aDevice->SetTexture(nullptr);
    // From -0.5 to 2.5 vertically covers the centres of rows 0, 1 and 2, and from 9.5 to 10.5 only
    // column 10.
    Vertex3D aFill[4] = {V(9.5f, -0.5f, 0, 0, 0x80FFFFFF), V(9.5f, 2.5f, 0, 0, 0x80FFFFFF),
                         V(10.5f, -0.5f, 0, 0, 0x80FFFFFF), V(10.5f, 2.5f, 0, 0, 0x80FFFFFF)};
    ASSERT_EQ(aDevice->DrawPrimitive(Primitive3D::TriangleStrip, aFill, 4), kDisplayOk);
    ASSERT_EQ(aDevice->EndScene(), kDisplayOk);

    std::vector<uint32_t> aPixels = Read(*aDevice);
    // Alpha is forced to full so comparisons ignore whatever alpha the read-back carries.
    auto At = [&](int x, int y) { return aPixels[size_t(y) * 16 + size_t(x)] | 0xFF000000u; };
    EXPECT_EQ(At(4, 6), 0xFFFF0000u);
    EXPECT_EQ(At(5, 6), 0xFF00FF00u);
    EXPECT_EQ(At(4, 7), 0xFF0000FFu);
    // Half-transparent white over black.
    EXPECT_NEAR(int(At(5, 7) & 0xFF), 128, 2);
    // Neighbours on every side stay black, showing neither quad spreads past its pixels.
    EXPECT_EQ(At(3, 6), 0xFF000000u);
    EXPECT_EQ(At(6, 6), 0xFF000000u);
    EXPECT_EQ(At(4, 8), 0xFF000000u);
    EXPECT_NEAR(int(At(10, 2) & 0xFF), 128, 2);
    EXPECT_EQ(At(10, 3), 0xFF000000u);
    EXPECT_EQ(At(9, 0), 0xFF000000u);

    // The texture outlives its device: nothing is touched twice.
    aDevice.reset();
    aTexture.reset();
}

TEST(Device3DTest, BlendFactorsAndRefusals)
{
    std::unique_ptr<Device3D> aDevice = CreateSoftwareDevice3D(8, 8);
    ASSERT_NE(aDevice, nullptr);
    ASSERT_EQ(aDevice->BeginScene(), kDisplayOk);
    // Every channel starts at 0x40, so an additive draw of 0x40 should end at 0x80.
    aDevice->Clear(0xFF404040);
    // Additive with an opaque source, the only additive the software
    // renderer has: 0x40 + 0x40.
    aDevice->SetBlend(Blend3D::One, Blend3D::One);
    Vertex3D aQuad[4] = {V(-0.5f, -0.5f, 0, 0, 0xFF404040), V(-0.5f, 7.5f, 0, 0, 0xFF404040),
                         V(7.5f, -0.5f, 0, 0, 0xFF404040), V(7.5f, 7.5f, 0, 0, 0xFF404040)};
    ASSERT_EQ(aDevice->DrawPrimitive(Primitive3D::TriangleStrip, aQuad, 4), kDisplayOk);
    // A blend the software renderer cannot compose is refused, with a reason.
    aDevice->SetBlend(Blend3D::Zero, Blend3D::SrcAlpha);
    // A refused draw leaves the target as it was, which the read below confirms with 0x808080
    // still in place.
    EXPECT_EQ(aDevice->DrawPrimitive(Primitive3D::TriangleStrip, aQuad, 4), kDisplayErrUnsupported);
    EXPECT_FALSE(aDevice->GetLastError().empty());
    aDevice->EndScene();
    std::vector<uint32_t> aPixels = Read(*aDevice);
    // Index 9 is the pixel at column 1, row 1 of the 8-wide target.
    EXPECT_EQ(aPixels[9] & 0xFFFFFF, 0x808080u);

    std::unique_ptr<Texture3D> aTexture;
    // The refused palette format leaves the out pointer null.
    EXPECT_EQ(aDevice->CreateTexture(4, 4, kTexturePalette8, aTexture), kDisplayErrInvalidPixelFormat);
    EXPECT_EQ(aTexture, nullptr);
    // A zero width is rejected as invalid parameters rather than as a format error.
    EXPECT_EQ(aDevice->CreateTexture(0, 4, kTextureA8R8G8B8, aTexture), kDisplayErrInvalidParams);
}

TEST(Device3DTest, AdapterReportsTheRendererAndItsMemory)
{
    std::unique_ptr<Device3D> aDevice = CreateSoftwareDevice3D(8, 8);
    ASSERT_NE(aDevice, nullptr);
    Adapter3DInfo anInfo = aDevice->GetAdapterInfo();
    EXPECT_EQ(anInfo.mDescription, "SDL software renderer");
    EXPECT_EQ(anInfo.mDriver, "software");
    EXPECT_TRUE(anInfo.mVideoMemoryKnown);
    EXPECT_GT(anInfo.mVideoMemory, 0u);
    // The software renderer reports no driver year.
    EXPECT_EQ(anInfo.mDriverYear, 0);
    // The same renderer gives the same identity.
    std::unique_ptr<Device3D> anOther = CreateSoftwareDevice3D(8, 8);
    // Two devices on the same renderer give equal identifiers, so the identity can be compared
    // across devices.
    EXPECT_EQ(anOther->GetAdapterInfo().mIdentifier, anInfo.mIdentifier);
}

TEST(RenderContextTest, TexturesGoBeforeTheRendererAndFailuresAreCounted)
{
    std::shared_ptr<RenderContext> aContext = RenderContext::CreateSoftware(8, 8);
    ASSERT_NE(aContext, nullptr);
    std::unique_ptr<RenderTexture> aTexture = aContext->CreateTexture(SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 4, 4);
    ASSERT_NE(aTexture, nullptr);
    ASSERT_NE(aTexture->Get(), nullptr);
    // Dropping the context's textures empties each RenderTexture and marks it lost, while the
    // wrapper object itself lives on.
    aContext->DropTextures();
    EXPECT_EQ(aTexture->Get(), nullptr);
    EXPECT_TRUE(aTexture->mLost);
    std::string anError;
    // A negative width fails, returns null and fills the error text.
    EXPECT_EQ(aContext->CreateTexture(SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, -1, 4, &anError), nullptr);
    EXPECT_FALSE(anError.empty());
    // Each report adds one to the failure count, and the last message is kept as the last error.
    aContext->ReportFailure("upload: test");
    aContext->ReportFailure("upload: test");
    EXPECT_EQ(aContext->GetFailureCount(), 2);
    EXPECT_EQ(aContext->GetLastError(), "upload: test");
    // The context may go first; its texture then holds nothing.
    std::unique_ptr<RenderTexture> aLate = aContext->CreateTexture(SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 4, 4);
    // Destroying the context first leaves the late texture empty instead of holding a dead handle.
    aContext.reset();
    EXPECT_EQ(aLate->Get(), nullptr);
}

} // namespace
