// JPEG 2000 reader over openjpeg: ".j2k" codestreams and ".jp2" files, read
// through the image source with stream callbacks. Pictures come out opaque.
#include <algorithm>
#include <cstdlib>
#include <openjpeg.h>

#include "framework/graphics/ImageLibSource.h"

namespace Vorn
{

// Holds the address of kModuleTag while the decoder is on and null otherwise; DecodeJ2K checks it
// before each decode.
std::atomic<J2KModuleHandle> gJ2KModule{nullptr};

namespace ImageLib
{

namespace
{

// The decoder needs openjpeg 2 or later.
constexpr int kMinimumMajorVersion = 2;
// The buffer size handed to opj_stream_create for reads through the callbacks below.
constexpr size_t kStreamBlockSize = 64 * 1024;
// Only its address matters: it gives gJ2KModule a non-null handle.
const char kModuleTag = 0;

// Installed for info, warning and error messages so that openjpeg prints nothing.
void J2kSilentMessage(const char*, void*) {}

OPJ_SIZE_T J2kRead(void* theBuffer, OPJ_SIZE_T theCount, void* theUser)
{
    size_t count = static_cast<ImageSource*>(theUser)->Read(theBuffer, theCount);
    // openjpeg reads (OPJ_SIZE_T)-1 as the end of the stream, so a read that yields nothing is
    // reported that way.
    return count > 0 ? count : OPJ_SIZE_T(-1);
}

OPJ_BOOL J2kSeek(OPJ_OFF_T theOffset, void* theUser)
{
    return theOffset >= 0 && static_cast<ImageSource*>(theUser)->Seek(uint64_t(theOffset));
}

OPJ_OFF_T J2kSkip(OPJ_OFF_T theCount, void* theUser)
{
    auto* source = static_cast<ImageSource*>(theUser);
    // A skip is a seek relative to Tell. A target before the start or past the end returns -1;
    // otherwise the whole count is reported as skipped.
    int64_t target = int64_t(source->Tell()) + theCount;
    if (target < 0 || !source->Seek(uint64_t(target)))
        return OPJ_OFF_T(-1);
    return theCount;
}

// An 8-bit value of a component sample at the picture's pixel (x, y).
struct ComponentReader
{
    const opj_image_comp_t* mComp;
    int mShift = 0;       // right shift for precisions above 8
    int mMax = 255;       // largest value for precisions below 8
    int mOffset = 0;      // added to signed samples

    int At(uint32_t theX, uint32_t theY, uint32_t theImageX0, uint32_t theImageY0) const
    {
        // Maps the picture pixel into the component's subsampled grid and clamps at its edges:
        // with image x0 = 0, dx = 2 and component x0 = 0, pixel 5 reads sample 2.
        int64_t cx = int64_t((theImageX0 + theX) / mComp->dx) - int64_t(mComp->x0);
        int64_t cy = int64_t((theImageY0 + theY) / mComp->dy) - int64_t(mComp->y0);
        cx = std::clamp<int64_t>(cx, 0, int64_t(mComp->w) - 1);
        cy = std::clamp<int64_t>(cy, 0, int64_t(mComp->h) - 1);
        int64_t v = int64_t(mComp->data[size_t(cy) * mComp->w + size_t(cx)]) + mOffset;
        // For example, a 12-bit 4095 shifts right by 4 to 255, and a 4-bit 7 scales to 7 × 255 /
        // 15 = 119. A signed 8-bit −128 first gains offset 128 and becomes 0.
        if (mShift > 0)
            v >>= mShift;
        else if (mMax != 255)
            v = v * 255 / mMax;
        return int(std::clamp<int64_t>(v, 0, 255));
    }
};

bool MakeReader(const opj_image_comp_t& theComp, ComponentReader& theReader)
{
    // A missing or empty component, zero subsampling or a precision outside 1 to 31 is refused, so
    // At never divides by zero or shifts past 31 bits.
    if (!theComp.data || theComp.w == 0 || theComp.h == 0 || theComp.dx == 0 || theComp.dy == 0 ||
        theComp.prec < 1 || theComp.prec > 31)
        return false;
    theReader.mComp = &theComp;
    theReader.mOffset = theComp.sgnd ? int(1u << (theComp.prec - 1)) : 0;
    if (theComp.prec > 8)
        theReader.mShift = int(theComp.prec) - 8;
    else
        theReader.mMax = int((1u << theComp.prec) - 1);
    return true;
}

inline int Clamp255(int theValue)
{
    return std::clamp(theValue, 0, 255);
}

Image* ConvertImage(const opj_image_t& theImage)
{
    uint32_t width = theImage.x1 - theImage.x0;
    uint32_t height = theImage.y1 - theImage.y0;
    if (theImage.numcomps == 0 || !theImage.comps)
        return nullptr;
    // With one or two components only the first is read, as grey; with four or more, the fourth
    // and later are ignored.
    bool color = theImage.numcomps >= 3;
    ComponentReader readers[3];
    for (uint32_t i = 0; i < (color ? 3u : 1u); ++i)
        if (!MakeReader(theImage.comps[i], readers[i]))
            return nullptr;

    // DecodeJ2K has already kept both sides within kMaxImageSide, so the int casts hold.
    Image* image = CreateImage(int(width), int(height), false);
    if (!image)
        return nullptr;
    bool ycc = color && theImage.color_space == OPJ_CLRSPC_SYCC;
    for (uint32_t y = 0; y < height; ++y)
    {
        uint32_t* row = image->mBits + size_t(y) * width;
        for (uint32_t x = 0; x < width; ++x)
        {
            int r = readers[0].At(x, y, theImage.x0, theImage.y0);
            int g = r, b = r;
            if (color)
            {
                g = readers[1].At(x, y, theImage.x0, theImage.y0);
                b = readers[2].At(x, y, theImage.x0, theImage.y0);
                if (ycc)
                {
                    // Y, Cb, Cr to R, G, B in 16.16 fixed point.
                    int luma = r, cb = g - 128, cr = b - 128;
                    // The coefficients are 16.16 fixed point, with +32768 for rounding. Since
                    // 91881 / 65536 ≈ 1.402, Y 100 with Cr 228 gives red 100 + 140 = 240.
                    r = Clamp255(luma + ((91881 * cr + 32768) >> 16));
                    g = Clamp255(luma - ((22554 * cb + 46802 * cr + 32768) >> 16));
                    b = Clamp255(luma + ((116130 * cb + 32768) >> 16));
                }
            }
            row[x] = 0xFF000000 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
        }
    }
    return image;
}

// The codec a file needs, from its first bytes; false for neither form.
bool DetectFormat(ImageSource& theSource, OPJ_CODEC_FORMAT& theFormat)
{
    static const uint8_t kJp2Signature[12] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    static const uint8_t kCodestreamStart[4] = {0xFF, 0x4F, 0xFF, 0x51};
    uint64_t start = theSource.Tell();
    uint8_t head[12] = {};
    size_t count = theSource.Read(head, sizeof(head));
    // The peeked bytes are given back by seeking to the start, so openjpeg reads the data from the
    // same first byte. A failed seek rejects the file.
    if (!theSource.Seek(start))
        return false;
    if (count >= 12 && std::equal(head, head + 12, kJp2Signature))
        theFormat = OPJ_CODEC_JP2;
    else if (count >= 4 && std::equal(head, head + 4, kCodestreamStart))
        theFormat = OPJ_CODEC_J2K;
    else
        return false;
    return true;
}

} // namespace

Image* DecodeJ2K(ImageSource& theSource)
{
    // The module check comes first, so a switched-off decoder reads nothing.
    if (!gJ2KModule.load())
        return nullptr;
    OPJ_CODEC_FORMAT format;
    if (!DetectFormat(theSource, format))
        return nullptr;

    opj_codec_t* codec = opj_create_decompress(format);
    if (!codec)
        return nullptr;
    opj_set_info_handler(codec, J2kSilentMessage, nullptr);
    opj_set_warning_handler(codec, J2kSilentMessage, nullptr);
    opj_set_error_handler(codec, J2kSilentMessage, nullptr);
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    parameters.cp_reduce = 0;   // full resolution
    opj_stream_t* stream = nullptr;
    opj_image_t* decoded = nullptr;
    Image* image = nullptr;

    // Strict mode makes a truncated codestream fail instead of giving a partial picture.
    if (opj_setup_decoder(codec, &parameters) && opj_decoder_set_strict_mode(codec, OPJ_TRUE) &&
        (stream = opj_stream_create(kStreamBlockSize, OPJ_TRUE)) != nullptr)
    {
        // No free function is passed, so the source stays the caller's. The length given is what
        // remains from the current position.
        opj_stream_set_user_data(stream, &theSource, nullptr);
        opj_stream_set_user_data_length(stream, theSource.Remaining());
        opj_stream_set_read_function(stream, J2kRead);
        opj_stream_set_skip_function(stream, J2kSkip);
        opj_stream_set_seek_function(stream, J2kSeek);
        if (opj_read_header(stream, codec, &decoded) && decoded && decoded->x1 > decoded->x0 &&
            decoded->y1 > decoded->y0)
        {
            uint64_t width = decoded->x1 - decoded->x0;
            uint64_t height = decoded->y1 - decoded->y0;
            // The size is checked after the header and before opj_decode, so an oversized picture
            // is refused before its samples are decoded.
            bool fits = width <= uint64_t(kMaxImageSide) && height <= uint64_t(kMaxImageSide) &&
                        width * height <= kMaxImagePixels;
            if (fits && opj_decode(codec, stream, decoded) && opj_end_decompress(codec, stream))
                image = ConvertImage(*decoded);
        }
    }
    // Cleanup runs on every path and frees the decoded image, the stream and the codec, each only
    // if it was made.
    if (decoded)
        opj_image_destroy(decoded);
    if (stream)
        opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    return image;
}

void LoadJ2KModule()
{
    const char* version = opj_version();
    // atoi reads the leading major number of the version string; an older library leaves the
    // decoder off.
    if (version && std::atoi(version) >= kMinimumMajorVersion)
        gJ2KModule.store(&kModuleTag);
}

void FreeJ2KModule()
{
    gJ2KModule.store(nullptr);
}

} // namespace ImageLib
} // namespace Vorn
