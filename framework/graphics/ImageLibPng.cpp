// PNG reader and writers over libpng. Every colour type and bit depth comes
// out as 8-bit BGRA rows (0xAARRGGBB words): palettes and low bit depths are
// expanded, 16-bit channels reduced, grey turned into RGB, transparency
// chunks into alpha, and interlaced files assembled over their passes.
#include <bit>
#include <csetjmp>
#include <cstdio>
#include <png.h>

#include "framework/core/Common.h"
#include "framework/graphics/ImageLibSource.h"
#include "platform/os/Files.h"

static_assert(std::endian::native == std::endian::little, "BGRA bytes make 0xAARRGGBB words");

namespace Vorn::ImageLib
{

namespace
{

void PngSilentError(png_structp thePng, png_const_charp)
{
    png_longjmp(thePng, 1);
}

void PngSilentWarning(png_structp, png_const_charp) {}

void PngRead(png_structp thePng, png_bytep theData, png_size_t theLength)
{
    auto* source = static_cast<ImageSource*>(png_get_io_ptr(thePng));
    if (source->Read(theData, theLength) != theLength)
        png_error(thePng, "Read Error");
}

// What survives a jump back from a libpng error.
struct PngReadState
{
    png_structp mPng = nullptr;
    png_infop mInfo = nullptr;
    Image* mImage = nullptr;
};

// Reads the file into theState->mImage; false on any libpng error. Holds no
// object with a destructor, since an error jumps out of it.
bool ReadPngBody(PngReadState* theState, ImageSource* theSource)
{
    png_structp png = theState->mPng;
    png_infop info = theState->mInfo;
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_set_read_fn(png, theSource, PngRead);
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    if (size_t(width) * size_t(height) > kMaxImagePixels)
        return false;
    // Deflate packs at most about 1032 bytes into one: a stream too short
    // to hold the pixels is refused before the picture is allocated.
    uint64_t pixelBytes = uint64_t(png_get_rowbytes(png, info)) * height;
    if (theSource->Remaining() * 1100 < pixelBytes)
        return false;

    png_set_expand(png);   // palette to RGB, low bit depths to 8, transparency chunks to alpha
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (!(colorType & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        return false;   // a layout the transformations did not bring to 4 bytes per pixel

    theState->mImage = CreateImage(int(width), int(height), false);
    if (!theState->mImage)
        return false;
    uint32_t* bits = theState->mImage->mBits;
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(bits + size_t(y) * width), nullptr);
    png_read_end(png, nullptr);
    return true;
}

// What survives a jump back from a libpng error while writing.
struct PngWriteState
{
    png_structp mPng = nullptr;
    png_infop mInfo = nullptr;
};

bool WritePngBody(PngWriteState* theState, FILE* theFile, const Image* theImage)
{
    png_structp png = theState->mPng;
    png_infop info = theState->mInfo;
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_init_io(png, theFile);
    png_set_IHDR(png, info, png_uint_32(theImage->mWidth), png_uint_32(theImage->mHeight), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_color_8 significant = {};
    significant.red = significant.green = significant.blue = significant.alpha = 8;
    png_set_sBIT(png, info, &significant);
    png_write_info(png, info);
    png_set_bgr(png);
    for (int y = 0; y < theImage->mHeight; ++y)
        png_write_row(png, reinterpret_cast<png_const_bytep>(theImage->mBits + size_t(y) * size_t(theImage->mWidth)));
    png_write_end(png, info);
    return true;
}

bool WritePngFile(const std::string& thePath, const Image& theImage)
{
    if (!theImage.mBits || theImage.mWidth <= 0 || theImage.mHeight <= 0)
        return false;
    FILE* file = Platform::OpenFile(thePath, "wb");
    if (!file)
        return false;
    PngWriteState state;
    state.mPng = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngSilentError, PngSilentWarning);
    if (state.mPng)
        state.mInfo = png_create_info_struct(state.mPng);
    bool ok = state.mPng && state.mInfo && WritePngBody(&state, file, &theImage);
    if (state.mPng)
        png_destroy_write_struct(&state.mPng, state.mInfo ? &state.mInfo : nullptr);
    ok = (std::fflush(file) == 0) && ok;
    ok = (std::fclose(file) == 0) && ok;
    return ok;
}

} // namespace

Image* DecodePng(ImageSource& theSource)
{
    PngReadState state;
    state.mPng = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngSilentError, PngSilentWarning);
    if (!state.mPng)
        return nullptr;
    state.mInfo = png_create_info_struct(state.mPng);
    bool ok = state.mInfo && ReadPngBody(&state, &theSource);
    png_destroy_read_struct(&state.mPng, state.mInfo ? &state.mInfo : nullptr, nullptr);
    if (!ok)
    {
        delete state.mImage;
        return nullptr;
    }
    return state.mImage;
}

bool WritePng(const std::string& thePath, const Image& theImage)
{
    return WritePngFile(thePath, theImage);
}

bool WritePngW(const std::wstring& thePath, const Image& theImage)
{
    std::string path = WStringToString(thePath);
    if (path.empty())
        return false;
    return WritePngFile(path, theImage);
}

} // namespace Vorn::ImageLib
