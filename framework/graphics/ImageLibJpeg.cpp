// JPEG reader and writer over libjpeg. The reader takes its bytes from the
// image source in blocks; grey, RGB and CMYK files come out as opaque
// 0xAARRGGBB words.
#include <csetjmp>
#include <cstdio>
// libjpeg's headers expect size_t and FILE to be declared first.
#include <jpeglib.h>
#include <jerror.h>

#include "framework/core/Common.h"
#include "framework/graphics/ImageLibSource.h"
#include "platform/os/Files.h"

namespace Vorn::ImageLib
{

namespace
{

// The number of bytes requested from the source on each refill.
constexpr size_t kJpegBlockSize = 4096;
// A progressive file can repeat scans over the whole picture; more than this
// many is taken as hostile.
constexpr int kMaxJpegScans = 500;

// mPub is the first member, so libjpeg's err pointer can be cast back to reach mJump.
struct JpegErrorManager
{
    jpeg_error_mgr mPub;
    jmp_buf mJump;
};

// Sends libjpeg's warning and error texts to DebugPrint.
void JpegOutputMessage(j_common_ptr theInfo)
{
    char text[JMSG_LENGTH_MAX];
    (*theInfo->err->format_message)(theInfo, text);
    DebugPrint(L"JPEG: %s\n", text);
}

void JpegErrorExit(j_common_ptr theInfo)
{
    (*theInfo->err->output_message)(theInfo);
    // A libjpeg error exit must not return. It jumps to the target last stored in mJump: the one
    // set by ReadJpegBody or WriteJpegBody during the body, or by DecodeJpeg or WriteJpeg during
    // creation.
    longjmp(reinterpret_cast<JpegErrorManager*>(theInfo->err)->mJump, 1);
}

void JpegProgress(j_common_ptr theInfo)
{
    // Raising an error here ends the decode through JpegErrorExit once the scan count passes
    // kMaxJpegScans; the code chosen only selects the message text.
    if (theInfo->is_decompressor &&
        reinterpret_cast<j_decompress_ptr>(theInfo)->input_scan_number > kMaxJpegScans)
        ERREXIT(theInfo, JERR_NOT_COMPILED);
}

// mPub comes first so theInfo->src can be cast back to this struct, and mBuffer is refilled in
// place on each call.
struct JpegSourceManager
{
    jpeg_source_mgr mPub;
    ImageSource* mSource;
    bool mStartOfFile;
    JOCTET mBuffer[kJpegBlockSize];
};

void JpegInitSource(j_decompress_ptr theInfo)
{
    reinterpret_cast<JpegSourceManager*>(theInfo->src)->mStartOfFile = true;
}

// Returns TRUE or leaves through the error exit, so libjpeg never suspends, and each
// jpeg_read_scanlines call gets its row.
boolean JpegFillInputBuffer(j_decompress_ptr theInfo)
{
    auto* manager = reinterpret_cast<JpegSourceManager*>(theInfo->src);
    size_t count = manager->mSource->Read(manager->mBuffer, kJpegBlockSize);
    if (count == 0)
    {
        // An empty source at the very first fill is an error; an early end after that only warns.
        if (manager->mStartOfFile)
            ERREXIT(theInfo, JERR_INPUT_EMPTY);
        // The data ended early: end the picture here with a fake end marker.
        WARNMS(theInfo, JWRN_JPEG_EOF);
        manager->mBuffer[0] = 0xFF;
        manager->mBuffer[1] = JPEG_EOI;
        count = 2;
    }
    manager->mPub.next_input_byte = manager->mBuffer;
    manager->mPub.bytes_in_buffer = count;
    manager->mStartOfFile = false;
    return TRUE;
}

void JpegSkipInputData(j_decompress_ptr theInfo, long theCount)
{
    jpeg_source_mgr* source = theInfo->src;
    if (theCount <= 0)
        return;
    // fill_input_buffer either supplies bytes or jumps out, so the loop ends. With 10 bytes
    // buffered and a skip of 4100, one 4096-byte refill follows and 4090 of those bytes are passed
    // over.
    while (theCount > long(source->bytes_in_buffer))
    {
        theCount -= long(source->bytes_in_buffer);
        (*source->fill_input_buffer)(theInfo);
    }
    source->next_input_byte += theCount;
    source->bytes_in_buffer -= size_t(theCount);
}

void JpegTermSource(j_decompress_ptr) {}

// What survives a jump back from a libjpeg error.
struct JpegReadState
{
    jpeg_decompress_struct mInfo;
    JpegErrorManager mError;
    jpeg_progress_mgr mProgress;
    JpegSourceManager mSource;
    Image* mImage = nullptr;
};

inline uint32_t Opaque(uint32_t theRed, uint32_t theGreen, uint32_t theBlue)
{
    return 0xFF000000 | theRed << 16 | theGreen << 8 | theBlue;
}

// Holds no object with a destructor, since an error jumps out of it.
bool ReadJpegBody(JpegReadState* theState)
{
    j_decompress_ptr info = &theState->mInfo;
    // This replaces DecodeJpeg's jump target. From here an error returns false, and DecodeJpeg
    // frees any picture already made.
    if (setjmp(theState->mError.mJump))
        return false;

    jpeg_read_header(info, TRUE);
    // The limits are checked after the header and before any pixel memory is taken.
    if (info->image_width > unsigned(kMaxImageSide) || info->image_height > unsigned(kMaxImageSide) ||
        size_t(info->image_width) * info->image_height > kMaxImagePixels)
        return false;
    // Asking for CMYK output makes libjpeg convert YCCK as well, so both arrive as four
    // components.
    if (info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK)
        info->out_color_space = JCS_CMYK;
    jpeg_start_decompress(info);

    int components = info->output_components;
    bool inverted = info->saw_Adobe_marker;   // Adobe writes CMYK inverted
    if (components != 1 && components != 3 && components != 4)
        return false;
    // The picture is kept in theState so DecodeJpeg can free it after a jump.
    theState->mImage = CreateImage(int(info->output_width), int(info->output_height), false);
    if (!theState->mImage)
        return false;

    const size_t width = info->output_width;
    // The row buffer comes from libjpeg's image pool and is freed with the decompressor, so a jump
    // leaks nothing.
    JSAMPARRAY row = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                                JDIMENSION(width * size_t(components)), 1);
    while (info->output_scanline < info->output_height)
    {
        // output_scanline still names the row about to be read, because jpeg_read_scanlines
        // advances it.
        uint32_t* out = theState->mImage->mBits + size_t(info->output_scanline) * width;
        if (jpeg_read_scanlines(info, row, 1) != 1)
            return false;
        const JSAMPLE* in = row[0];
        if (components == 1)
        {
            for (size_t x = 0; x < width; ++x)
                out[x] = Opaque(in[x], in[x], in[x]);
        }
        else if (components == 3)
        {
            for (size_t x = 0; x < width; ++x, in += 3)
                out[x] = Opaque(in[0], in[1], in[2]);
        }
        else
        {
            for (size_t x = 0; x < width; ++x, in += 4)
            {
                uint32_t c = in[0], m = in[1], y = in[2], k = in[3];
                // Without an Adobe marker each channel is inverted first; either way each colour
                // is channel × k / 255. With the marker, c 0, m 255, y 255 and k 255 give red 0,
                // green 255 and blue 255.
                if (!inverted)
                {
                    c = 255 - c;
                    m = 255 - m;
                    y = 255 - y;
                    k = 255 - k;
                }
                out[x] = Opaque(c * k / 255, m * k / 255, y * k / 255);
            }
        }
    }
    jpeg_finish_decompress(info);
    return true;
}

struct JpegWriteState
{
    jpeg_compress_struct mInfo;
    JpegErrorManager mError;
};

bool WriteJpegBody(JpegWriteState* theState, FILE* theFile, const Image* theImage)
{
    j_compress_ptr info = &theState->mInfo;
    // Any libjpeg error during the write lands here and returns false.
    if (setjmp(theState->mError.mJump))
        return false;

    // libjpeg writes into the already open file and leaves closing it to WriteJpeg.
    jpeg_stdio_dest(info, theFile);
    info->image_width = JDIMENSION(theImage->mWidth);
    info->image_height = JDIMENSION(theImage->mHeight);
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    jpeg_set_defaults(info);
    // TRUE keeps the quantisation tables within baseline limits.
    jpeg_set_quality(info, 80, TRUE);
    jpeg_start_compress(info, TRUE);

    const size_t width = size_t(theImage->mWidth);
    JSAMPARRAY row = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                                JDIMENSION(width * 3), 1);
    while (info->next_scanline < info->image_height)
    {
        const uint32_t* in = theImage->mBits + size_t(info->next_scanline) * width;
        JSAMPLE* out = row[0];
        for (size_t x = 0; x < width; ++x, out += 3)
        {
            // Each JSAMPLE cast keeps the low byte of the shifted word: red from bits 16–23, green
            // from 8–15 and blue from 0–7. The alpha is not written.
            out[0] = JSAMPLE(in[x] >> 16);
            out[1] = JSAMPLE(in[x] >> 8);
            out[2] = JSAMPLE(in[x]);
        }
        jpeg_write_scanlines(info, row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

} // namespace

Image* DecodeJpeg(ImageSource& theSource)
{
    // Large (the source block buffer): kept off the stack.
    auto* state = new JpegReadState();
    // The error manager is linked before creation, so an error in jpeg_create_decompress reaches
    // the jump below.
    state->mInfo.err = jpeg_std_error(&state->mError.mPub);
    state->mError.mPub.error_exit = JpegErrorExit;
    state->mError.mPub.output_message = JpegOutputMessage;
    // This target covers creation only; ReadJpegBody installs its own for the decode.
    if (setjmp(state->mError.mJump))
    {
        jpeg_destroy_decompress(&state->mInfo);
        delete state;
        return nullptr;
    }
    jpeg_create_decompress(&state->mInfo);

    // libjpeg calls the monitor during decompression, where JpegProgress checks the scan count.
    state->mProgress.progress_monitor = JpegProgress;
    state->mInfo.progress = &state->mProgress;

    JpegSourceManager& source = state->mSource;
    source.mSource = &theSource;
    source.mStartOfFile = true;
    source.mPub.init_source = JpegInitSource;
    source.mPub.fill_input_buffer = JpegFillInputBuffer;
    source.mPub.skip_input_data = JpegSkipInputData;
    source.mPub.resync_to_restart = jpeg_resync_to_restart;
    source.mPub.term_source = JpegTermSource;
    source.mPub.bytes_in_buffer = 0;
    source.mPub.next_input_byte = nullptr;
    state->mInfo.src = &source.mPub;

    bool ok = ReadJpegBody(state);
    // Destroying frees libjpeg's memory, including the row buffer, on success and failure alike.
    jpeg_destroy_decompress(&state->mInfo);
    Image* image = state->mImage;
    delete state;
    if (!ok)
    {
        delete image;
        return nullptr;
    }
    return image;
}

bool WriteJpeg(const std::string& thePath, const Image& theImage)
{
    // Missing pixels and sides outside 1 to 65500 are refused before the file is opened.
    if (!theImage.mBits || theImage.mWidth <= 0 || theImage.mHeight <= 0 || theImage.mWidth > 65500 ||
        theImage.mHeight > 65500)
        return false;
    FILE* file = Platform::OpenFile(thePath, "wb");
    if (!file)
        return false;

    auto* state = new JpegWriteState();
    state->mInfo.err = jpeg_std_error(&state->mError.mPub);
    state->mError.mPub.error_exit = JpegErrorExit;
    state->mError.mPub.output_message = JpegOutputMessage;
    // Declared volatile so its value can be relied on after a longjmp back into this frame.
    volatile bool ok = false;
    if (!setjmp(state->mError.mJump))
    {
        jpeg_create_compress(&state->mInfo);
        ok = WriteJpegBody(state, file, &theImage);
    }
    jpeg_destroy_compress(&state->mInfo);
    delete state;
    // Each call runs before ok in its &&, so the file is flushed and closed even after a failed
    // write, and a failed flush or close also makes the result false.
    ok = (std::fflush(file) == 0) && ok;
    ok = (std::fclose(file) == 0) && ok;
    return ok;
}

} // namespace Vorn::ImageLib
