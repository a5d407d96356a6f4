/*
 * Produces test image files as byte vectors. TGA and GIF headers and data are assembled by hand,
 * while PNG, JPEG and JPEG 2000 go through libpng, libjpeg and openjpeg writing to memory. MakeGif
 * reorders rows for interlacing when asked and passes the indices to LzwEncode, which returns the
 * finished data sub-blocks. The openjpeg maker's three stream callbacks share one J2kWriteTarget,
 * whose buffer and cursor they update in turn. MakePng and MakeJ2k return an empty vector when
 * their encoder fails, and WriteBytes and TempFolder put results on disk in a folder that
 * disappears with its object.
 */
#pragma once
// Fixture makers for the image reader tests: each builds a small file of one
// format in memory, byte by byte or through the format's own encoder library,
// so the tests need no committed pictures.
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <jpeglib.h>
#include <openjpeg.h>
#include <png.h>

namespace ImageLibTest
{

using Bytes = std::vector<uint8_t>;

// Writes the value low byte first, the way TGA and GIF headers store 16-bit fields: 0x0203 becomes
// 03 02, and bits above 16 are dropped.
inline void Put16(Bytes& theOut, unsigned theValue)
{
    theOut.push_back(uint8_t(theValue));
    theOut.push_back(uint8_t(theValue >> 8));
}

// A TGA file: header fields as given, then the ID bytes, then raw pixel words
// (B, G, R, A bytes each).
struct TgaSpec
{
    int mWidth = 0;
    int mHeight = 0;
    int mBitsPerPixel = 32;
    int mDescriptor = 0x28;
    int mImageType = 2;
    std::string mId;
    int mColorMapLength = 0;   // a colour map of 24-bit entries when non-zero
};

// The 18-byte header goes out field by field: ID length, colour-map flag, image type, map start,
// map length, map entry size, x and y origin, width, height, depth and descriptor.
inline Bytes MakeTga(const TgaSpec& theSpec, const std::vector<uint32_t>& thePixels)
{
    Bytes out;
    out.push_back(uint8_t(theSpec.mId.size()));
    out.push_back(theSpec.mColorMapLength ? 1 : 0);
    out.push_back(uint8_t(theSpec.mImageType));
    Put16(out, 0);
    Put16(out, unsigned(theSpec.mColorMapLength));
    out.push_back(theSpec.mColorMapLength ? 24 : 0);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, unsigned(theSpec.mWidth));
    Put16(out, unsigned(theSpec.mHeight));
    out.push_back(uint8_t(theSpec.mBitsPerPixel));
    out.push_back(uint8_t(theSpec.mDescriptor));
    out.insert(out.end(), theSpec.mId.begin(), theSpec.mId.end());
    // Map entries are filler bytes counting up from 0xC0, three per entry; the count wraps past
    // 0xFF for maps of 22 entries or more.
    for (int i = 0; i < theSpec.mColorMapLength * 3; ++i)
        out.push_back(uint8_t(0xC0 + i));
    // Each pixel becomes four bytes, low byte first, whatever mBitsPerPixel declares, so
    // 0xAARRGGBB is written as B, G, R, A.
    for (uint32_t pixel : thePixels)
        for (int shift = 0; shift < 32; shift += 8)
            out.push_back(uint8_t(pixel >> shift));
    return out;
}

// GIF LZW data sub-blocks (with the minimum code size byte first and the
// terminator last). When the table fills, a normal encoder sends a clear
// code; with theDeferClear it keeps coding at 12 bits without new entries.
inline Bytes LzwEncode(const std::vector<uint8_t>& theIndices, int theMinCodeSize, bool theDeferClear = false)
{
    // With theMinCodeSize 2 the clear code is 4, the end code 5 and the first new entry 6, and
    // codes start three bits wide.
    const int clearCode = 1 << theMinCodeSize;
    const int endCode = clearCode + 1;
    Bytes data;
    uint32_t bits = 0;
    int bitCount = 0;
    int width = theMinCodeSize + 1;
    // Codes are packed low bit first. Whole bytes leave as soon as they fill, so fewer than eight
    // bits stay pending and a 12-bit code always fits in the 32-bit buffer.
    auto emit = [&](int theCode) {
        bits |= uint32_t(theCode) << bitCount;
        bitCount += width;
        while (bitCount >= 8)
        {
            data.push_back(uint8_t(bits));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    // Each key is the current string's code and the next index; its value is the code of the
    // longer string.
    std::map<std::pair<int, int>, int> table;
    int next = clearCode + 2;
    emit(clearCode);
    // An empty input leaves prefix at -1, so only the clear and end codes are written.
    int prefix = theIndices.empty() ? -1 : theIndices[0];
    for (size_t i = 1; i < theIndices.size(); ++i)
    {
        int k = theIndices[i];
        auto found = table.find({prefix, k});
        if (found != table.end())
        {
            prefix = found->second;
            continue;
        }
        // The string cannot grow, so its code is written. While codes remain below 4096, the
        // string plus k gets the next code.
        emit(prefix);
        if (next < 4096)
        {
            table[{prefix, k}] = next++;
            // Width grows once code 1 << width has been assigned: with three-bit codes, assigning
            // code 8 makes next 9 and the width four.
            if (next > (1 << width) && width < 12)
                ++width;
        }
        else if (!theDeferClear)
        {
            // When the table is full, a clear code goes out at the current 12-bit width and the
            // table, next code and width start over. With theDeferClear nothing happens here, and
            // later codes stay 12 bits wide with no new entries.
            emit(clearCode);
            table.clear();
            next = clearCode + 2;
            width = theMinCodeSize + 1;
        }
        prefix = k;
    }
    // The last pending string still needs its code before the end code.
    if (prefix >= 0)
        emit(prefix);
    emit(endCode);
    // Leftover bits become one final, partly filled byte whose high bits are zero.
    if (bitCount > 0)
        data.push_back(uint8_t(bits));

    Bytes out;
    out.push_back(uint8_t(theMinCodeSize));
    // Data is split into sub-blocks of at most 255 bytes, each preceded by its length byte: 600
    // bytes become blocks of 255, 255 and 90, followed by the zero terminator.
    for (size_t at = 0; at < data.size(); at += 255)
    {
        size_t length = std::min<size_t>(255, data.size() - at);
        out.push_back(uint8_t(length));
        out.insert(out.end(), data.begin() + long(at), data.begin() + long(at + length));
    }
    out.push_back(0);
    return out;
}

struct GifSpec
{
    int mWidth = 0;
    int mHeight = 0;
    std::vector<uint32_t> mGlobalTable;   // RGB; none when empty (size a power of two)
    std::vector<uint32_t> mLocalTable;
    // Index of the transparent colour; a negative value writes no control extension.
    int mTransparent = -1;
    bool mInterlaced = false;
    int mMinCodeSize = 8;
    bool mDeferClear = false;
    Bytes mBeforeImage;   // extra blocks placed before the image
};

inline void PutTable(Bytes& theOut, const std::vector<uint32_t>& theTable)
{
    // Each 0xRRGGBB entry is written as red, green, blue bytes.
    for (uint32_t color : theTable)
    {
        theOut.push_back(uint8_t(color >> 16));
        theOut.push_back(uint8_t(color >> 8));
        theOut.push_back(uint8_t(color));
    }
}

// Finds the size field n for which a table holds 2 << n entries: 2 entries give 0, 4 give 1 and
// 256 give 7. A count that is not a power of two rounds up, so 3 gives 1.
inline int TableBits(size_t theEntries)
{
    int bits = 0;
    while ((size_t(2) << bits) < theEntries)
        ++bits;
    return bits;
}

// A GIF file of one image; theRows are the indices in display order (they
// are stored in interlaced order when asked).
inline Bytes MakeGif(const GifSpec& theSpec, const std::vector<uint8_t>& theIndices)
{
    // Logical screen size, then the packed byte with the global-table flag 0x80 and its size
    // field, then a background index of 0 and an aspect byte of 0.
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(out, unsigned(theSpec.mWidth));
    Put16(out, unsigned(theSpec.mHeight));
    out.push_back(theSpec.mGlobalTable.empty() ? 0 : uint8_t(0x80 | TableBits(theSpec.mGlobalTable.size())));
    out.push_back(0);
    out.push_back(0);
    PutTable(out, theSpec.mGlobalTable);
    // Extra blocks go after the global table and before the control extension and image
    // descriptor.
    out.insert(out.end(), theSpec.mBeforeImage.begin(), theSpec.mBeforeImage.end());
    if (theSpec.mTransparent >= 0)
    {
        // Graphic control extension: introducer 0x21 0xF9, four data bytes holding transparency
        // flag 1, a zero delay and the transparent index, then the terminator.
        const uint8_t control[] = {0x21, 0xF9, 4, 1, 0, 0, uint8_t(theSpec.mTransparent), 0};
        out.insert(out.end(), control, control + sizeof(control));
    }
    // The image descriptor places the image at the origin at full size. Its packed byte uses 0x40
    // for interlacing and 0x80 plus a size field for a local table.
    out.push_back(0x2C);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, unsigned(theSpec.mWidth));
    Put16(out, unsigned(theSpec.mHeight));
    uint8_t packed = theSpec.mInterlaced ? 0x40 : 0;
    if (!theSpec.mLocalTable.empty())
        packed = uint8_t(packed | 0x80 | TableBits(theSpec.mLocalTable.size()));
    out.push_back(packed);
    PutTable(out, theSpec.mLocalTable);

    std::vector<uint8_t> stored = theIndices;
    if (theSpec.mInterlaced)
    {
        stored.clear();
        // Rows are reordered into the four interlace passes: every eighth row from 0, every eighth
        // from 4, every fourth from 2, then the odd rows. A picture five rows high is stored as
        // rows 0, 4, 2, 1, 3.
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = start[pass]; y < theSpec.mHeight; y += step[pass])
                stored.insert(stored.end(), theIndices.begin() + long(y) * theSpec.mWidth,
                              theIndices.begin() + long(y + 1) * theSpec.mWidth);
    }
    // The LZW data follows the descriptor or the local table, and 0x3B ends the file.
    Bytes lzw = LzwEncode(stored, theSpec.mMinCodeSize, theSpec.mDeferClear);
    out.insert(out.end(), lzw.begin(), lzw.end());
    out.push_back(0x3B);
    return out;
}

// A PNG of the given colour type and depth. theSample(x, y, channel) gives
// each stored sample; palette and transparency chunks as given.
struct PngSpec
{
    int mWidth = 0;
    int mHeight = 0;
    int mColorType = PNG_COLOR_TYPE_RGB_ALPHA;
    int mBitDepth = 8;
    bool mInterlaced = false;
    std::vector<png_color> mPalette;
    std::vector<uint8_t> mPaletteAlpha;   // tRNS for palette images
    // Grey value declared transparent; a negative value writes no grey tRNS chunk.
    int mTransparentGray = -1;            // tRNS for grey images
};

// png_set_write_fn registers the output vector as the io pointer, so everything libpng writes is
// appended to it.
inline void PngWriteToVector(png_structp thePng, png_bytep theData, png_size_t theLength)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(thePng));
    out->insert(out->end(), theData, theData + theLength);
}

// Output goes to memory, so a flush has nothing to do.
inline void PngNoFlush(png_structp) {}

template <typename Sample>
Bytes MakePng(const PngSpec& theSpec, Sample theSample)
{
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // No error handlers are given, so libpng longjmps here on an error. The write structs are then
    // freed and an empty vector is returned.
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, PngWriteToVector, PngNoFlush);
    png_set_IHDR(png, info, png_uint_32(theSpec.mWidth), png_uint_32(theSpec.mHeight), theSpec.mBitDepth,
                 theSpec.mColorType, theSpec.mInterlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!theSpec.mPalette.empty())
        png_set_PLTE(png, info, theSpec.mPalette.data(), int(theSpec.mPalette.size()));
    if (!theSpec.mPaletteAlpha.empty())
        png_set_tRNS(png, info, theSpec.mPaletteAlpha.data(), int(theSpec.mPaletteAlpha.size()), nullptr);
    if (theSpec.mTransparentGray >= 0)
    {
        png_color_16 gray = {};
        gray.gray = png_uint_16(theSpec.mTransparentGray);
        png_set_tRNS(png, info, nullptr, 0, &gray);
    }
    png_write_info(png, info);
    // png_set_packing lets each sample below eight bits be given in a whole byte, and png_set_swap
    // takes 16-bit samples low byte first.
    if (theSpec.mBitDepth < 8)
        png_set_packing(png);
    if (theSpec.mBitDepth == 16)
        png_set_swap(png);   // samples below are stored host order (little-endian)

    // The channel count follows the colour type: 4 for RGBA, 3 for RGB, 2 for grey with alpha, 1
    // for grey or palette.
    int channels = png_get_channels(png, info);
    int bytesPerSample = theSpec.mBitDepth == 16 ? 2 : 1;
    // All rows share one buffer with one or two bytes per sample, even below eight bits, and each
    // row gets a pointer for png_write_image.
    std::vector<uint8_t> rows(size_t(theSpec.mHeight) * theSpec.mWidth * channels * bytesPerSample);
    std::vector<png_bytep> pointers(size_t(theSpec.mHeight));
    for (int y = 0; y < theSpec.mHeight; ++y)
    {
        uint8_t* row = rows.data() + size_t(y) * theSpec.mWidth * channels * bytesPerSample;
        pointers[size_t(y)] = row;
        for (int x = 0; x < theSpec.mWidth; ++x)
            for (int c = 0; c < channels; ++c)
            {
                // Only the low byte of each sample is kept at depths up to 8; at 16 bits the high
                // byte follows it.
                unsigned v = theSample(x, y, c);
                uint8_t* at = row + (size_t(x) * channels + c) * bytesPerSample;
                at[0] = uint8_t(v);
                if (bytesPerSample == 2)
                    at[1] = uint8_t(v >> 8);
            }
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A JPEG of the given colour space through libjpeg (quality 95):
// theSample(x, y, component).
template <typename Sample>
Bytes MakeJpeg(int theWidth, int theHeight, J_COLOR_SPACE theSpace, int theComponents, Sample theSample,
               bool theProgressive = false)
{
    // The standard libjpeg error manager ends the process on a fatal error, so this maker has no
    // failure return.
    jpeg_compress_struct info;
    jpeg_error_mgr error;
    info.err = jpeg_std_error(&error);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer and sets buffer and size when compression
    // finishes. The buffer is released with std::free after it is copied.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(theWidth);
    info.image_height = JDIMENSION(theHeight);
    info.input_components = theComponents;
    info.in_color_space = theSpace;
    // jpeg_set_defaults reads in_color_space, so the colour space must be set before this call.
    jpeg_set_defaults(&info);
    // TRUE forces baseline-compatible quantisation tables.
    jpeg_set_quality(&info, 95, TRUE);
    if (theProgressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(size_t(theWidth) * theComponents);
    // Scanlines are written one at a time, and next_scanline gives the row y to fill.
    while (info.next_scanline < info.image_height)
    {
        int y = int(info.next_scanline);
        for (int x = 0; x < theWidth; ++x)
            for (int c = 0; c < theComponents; ++c)
                row[size_t(x) * theComponents + c] = JSAMPLE(theSample(x, y, c));
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// JPEG 2000 through openjpeg's encoder: a ".j2k" codestream or a ".jp2"
// file, lossless, with theComponents components of theSample(x, y, c).
struct J2kWriteTarget
{
    // Bytes written so far. mPos is the stream's cursor: skip and seek move it, and each write
    // starts from it.
    Bytes mBytes;
    size_t mPos = 0;
};

inline OPJ_SIZE_T J2kWriteBytes(void* theBuffer, OPJ_SIZE_T theCount, void* theUser)
{
    auto* target = static_cast<J2kWriteTarget*>(theUser);
    // A write past the end grows the buffer first, so 5 bytes at position 10 of a 12-byte buffer
    // make it 15 bytes long. A gap left by skipping past the end reads as zero.
    if (target->mBytes.size() < target->mPos + theCount)
        target->mBytes.resize(target->mPos + theCount);
    std::memcpy(target->mBytes.data() + target->mPos, theBuffer, theCount);
    target->mPos += theCount;
    return theCount;
}

inline OPJ_OFF_T J2kSkipBytes(OPJ_OFF_T theCount, void* theUser)
{
    auto* target = static_cast<J2kWriteTarget*>(theUser);
    // Skipping only moves the cursor and always reports the full count.
    target->mPos += size_t(theCount);
    return theCount;
}

inline OPJ_BOOL J2kSeekBytes(OPJ_OFF_T thePos, void* theUser)
{
    // Seeking sets the cursor to an absolute position and always succeeds.
    static_cast<J2kWriteTarget*>(theUser)->mPos = size_t(thePos);
    return OPJ_TRUE;
}

template <typename Sample>
Bytes MakeJ2k(int theWidth, int theHeight, int theComponents, bool theJp2, Sample theSample)
{
    // Every component is full resolution, eight-bit and unsigned, so samples are expected to lie
    // in 0 to 255.
    std::vector<opj_image_cmptparm_t> parameters(static_cast<size_t>(theComponents));
    for (auto& p : parameters)
    {
        std::memset(&p, 0, sizeof(p));
        p.dx = p.dy = 1;
        p.w = OPJ_UINT32(theWidth);
        p.h = OPJ_UINT32(theHeight);
        p.prec = 8;
        p.sgnd = 0;
    }
    opj_image_t* image = opj_image_create(OPJ_UINT32(theComponents), parameters.data(),
                                          theComponents >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
    image->x0 = image->y0 = 0;
    image->x1 = OPJ_UINT32(theWidth);
    image->y1 = OPJ_UINT32(theHeight);
    for (int c = 0; c < theComponents; ++c)
        for (int y = 0; y < theHeight; ++y)
            for (int x = 0; x < theWidth; ++x)
                image->comps[c].data[size_t(y) * theWidth + x] = OPJ_INT32(theSample(x, y, c));

    opj_cparameters_t encode;
    opj_set_default_encoder_parameters(&encode);
    encode.tcp_numlayers = 1;
    encode.tcp_rates[0] = 0;   // lossless
    encode.cp_disto_alloc = 1;
    encode.numresolution = 2;
    // theJp2 selects the JP2 file format; otherwise the output is a bare J2K codestream.
    opj_codec_t* codec = opj_create_compress(theJp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_setup_encoder(codec, &encode, image);
    J2kWriteTarget target;
    // OPJ_FALSE makes an output stream. target lives on the stack until after the stream is
    // destroyed, so no free function is passed.
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    opj_stream_set_user_data(stream, &target, nullptr);
    opj_stream_set_write_function(stream, J2kWriteBytes);
    opj_stream_set_skip_function(stream, J2kSkipBytes);
    opj_stream_set_seek_function(stream, J2kSeekBytes);
    // The three steps stop at the first failure, and any failure returns an empty vector once
    // everything is freed.
    bool ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream);
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return ok ? target.mBytes : Bytes();
}

inline bool WriteBytes(const std::filesystem::path& thePath, const Bytes& theBytes)
{
    // Missing parent folders are created first, and the result reflects the stream state after the
    // write.
    std::filesystem::create_directories(thePath.parent_path());
    std::ofstream out(thePath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(theBytes.data()), std::streamsize(theBytes.size()));
    return bool(out);
}

// A fresh empty folder, removed with the object.
class TempFolder
{
public:
    TempFolder()
    {
        // mkdtemp replaces the X characters in place, which needs a writable array; if it fails,
        // mPath stays empty.
        char pattern[] = "/tmp/vorn-imagelib-XXXXXX";
        if (const char* made = mkdtemp(pattern))
            mPath = made;
    }
    ~TempFolder()
    {
        // The error_code overload keeps the destructor from throwing if removal fails.
        std::error_code ignored;
        if (!mPath.empty())
            std::filesystem::remove_all(mPath, ignored);
    }
    // Returns a string, so results can be concatenated with suffixes such as ".png".
    std::string operator/(const std::string& theName) const { return (mPath / theName).string(); }
    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

} // namespace ImageLibTest
