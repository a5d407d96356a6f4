// The image readers over byte ranges: each format's main forms, its rejects,
// and broken or hostile files, which must give no image.
#include <gtest/gtest.h>

#include <memory>
#include <zlib.h>

#include "framework/graphics/ImageLib.h"
#include "ImageLibTestUtil.h"

// Fixture specs are written with designated initializers naming only the
// fields that differ from the defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

using namespace Vorn;
using namespace ImageLibTest;
using ImageLib::Format;

namespace
{

using ImagePtr = std::unique_ptr<ImageLib::Image>;

// A null result from DecodeMemory means no image; the unique_ptr frees any image returned.
ImagePtr Decode(Format theFormat, const Bytes& theBytes)
{
    return ImagePtr(ImageLib::DecodeMemory(theFormat, theBytes.data(), theBytes.size()));
}

uint32_t Pixel(const ImagePtr& theImage, int theX, int theY)
{
    // Rows are stored one after another; the index is widened to size_t before the multiply, so
    // large sizes do not overflow int.
    return theImage->GetBits()[size_t(theY) * theImage->GetWidth() + theX];
}

// Every truncation of theBytes short of the whole gives no image, for cuts
// at every byte up to theDenseLimit and every theStep bytes beyond.
void ExpectTruncationsFail(Format theFormat, const Bytes& theBytes, size_t theDenseLimit = 64, size_t theStep = 7)
{
    // Cuts run from 0 (empty input) by single bytes below theDenseLimit, then by theStep; the loop
    // stops before the full size, so the whole file is never tested here.
    for (size_t cut = 0; cut < theBytes.size(); cut += (cut < theDenseLimit ? 1 : theStep))
    {
        Bytes part(theBytes.begin(), theBytes.begin() + long(cut));
        EXPECT_EQ(Decode(theFormat, part), nullptr) << "cut at " << cut << " of " << theBytes.size();
    }
}

// Each pixel packs alpha x * 40, red y * 50, green x * 7 + y and blue 0x33, so in small images
// each position has its own value and misplaced pixels show.
std::vector<uint32_t> Pattern(int theWidth, int theHeight)
{
    std::vector<uint32_t> pixels;
    for (int y = 0; y < theHeight; ++y)
        for (int x = 0; x < theWidth; ++x)
            pixels.push_back(uint32_t(x * 40) << 24 | uint32_t(y * 50) << 16 | uint32_t(x * 7 + y) << 8 | 0x33);
    return pixels;
}

} // namespace

// ---------------------------------------------------------------------------
// TGA

TEST(ImageLibTga, ReadsTopDownPixelsAsTheyLie)
{
    std::vector<uint32_t> pixels = Pattern(3, 2);
    TgaSpec spec;
    spec.mWidth = 3;
    spec.mHeight = 2;
    spec.mId = "an image id";
    ImagePtr image = Decode(Format::Tga, MakeTga(spec, pixels));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetWidth(), 3);
    EXPECT_EQ(image->GetHeight(), 2);
    // Pixels must come out in the order they were written, top row first, with no flip.
    EXPECT_EQ(std::vector<uint32_t>(image->GetBits(), image->GetBits() + 6), pixels);
}

TEST(ImageLibTga, SkipsADeclaredColourMap)
{
    std::vector<uint32_t> pixels = Pattern(2, 2);
    TgaSpec spec;
    spec.mWidth = 2;
    spec.mHeight = 2;
    // With a colour map length of 5 declared, the pixels must still come out unchanged.
    spec.mColorMapLength = 5;
    ImagePtr image = Decode(Format::Tga, MakeTga(spec, pixels));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(image->GetBits(), image->GetBits() + 4), pixels);
}

TEST(ImageLibTga, ExpandsRunLengthPackets)
{
    // A run of three 0x11223344 then two raw pixels; the packets cross the row end.
    Bytes file = MakeTga({.mWidth = 5, .mHeight = 1, .mImageType = 10}, {});
    // A packet header with the high bit set is a run of (low bits + 1) pixels: 0x82 repeats one
    // pixel 3 times. 0x01 is a raw packet of 2 pixels. Pixel bytes read little-endian, so 44 33 22
    // 11 gives 0x11223344.
    const uint8_t packets[] = {0x82, 0x44, 0x33, 0x22, 0x11, 0x01, 1, 2, 3, 4, 5, 6, 7, 8};
    file.insert(file.end(), packets, packets + sizeof(packets));
    ImagePtr image = Decode(Format::Tga, file);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(Pixel(image, 0, 0), 0x11223344u);
    EXPECT_EQ(Pixel(image, 2, 0), 0x11223344u);
    // Bytes 1, 2, 3, 4 of the raw packet read little-endian as 0x04030201.
    EXPECT_EQ(Pixel(image, 3, 0), 0x04030201u);
    EXPECT_EQ(Pixel(image, 4, 0), 0x08070605u);

    // Packets that stop short of the last pixel.
    file.resize(file.size() - 4);
    EXPECT_EQ(Decode(Format::Tga, file), nullptr);
}

TEST(ImageLibTga, RejectsEverythingButTopDown32BitWithAlpha)
{
    struct Case
    {
        const char* mName;
        TgaSpec mSpec;
    };
    // Each case changes one field from a spec the reader accepts. Descriptor 0x08 declares 8 alpha
    // bits with the bottom-left origin; 0x20 is top-down with no alpha bits.
    const Case cases[] = {
        {"24 bits per pixel", {.mWidth = 2, .mHeight = 2, .mBitsPerPixel = 24}},
        {"bottom-left origin", {.mWidth = 2, .mHeight = 2, .mDescriptor = 0x08}},
        {"no alpha bits", {.mWidth = 2, .mHeight = 2, .mDescriptor = 0x20}},
        {"colour-mapped type", {.mWidth = 2, .mHeight = 2, .mImageType = 1}},
        {"grey type", {.mWidth = 2, .mHeight = 2, .mImageType = 3}},
        {"zero width", {.mWidth = 0, .mHeight = 2}},
        {"zero height", {.mWidth = 2, .mHeight = 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Decode(Format::Tga, MakeTga(c.mSpec, Pattern(2, 2))), nullptr) << c.mName;
}

TEST(ImageLibTga, TruncatedFilesGiveNoImage)
{
    TgaSpec spec;
    spec.mWidth = 4;
    spec.mHeight = 3;
    spec.mId = "id";
    // Every cut from the first byte to the last is tried.
    ExpectTruncationsFail(Format::Tga, MakeTga(spec, Pattern(4, 3)), 100, 1);
}

TEST(ImageLibTga, HugeDeclaredSizeIsRefusedWithoutAllocating)
{
    // 65535 x 65535 pixels of 4 bytes do not fit 32 bits; the file holds 8 bytes.
    Bytes file = MakeTga({.mWidth = 65535, .mHeight = 65535}, {1, 2});
    EXPECT_EQ(Decode(Format::Tga, file), nullptr);
    // Run-length data cannot grow past the size limit either.
    Bytes rle = MakeTga({.mWidth = 65535, .mHeight = 65535, .mImageType = 10}, {});
    for (int i = 0; i < 64; ++i)
        rle.insert(rle.end(), {0xFF, 1, 2, 3, 4});
    EXPECT_EQ(Decode(Format::Tga, rle), nullptr);
}

// ---------------------------------------------------------------------------
// GIF

namespace
{

// The colours are RGB only; ExpectIndices adds the opaque alpha.
const std::vector<uint32_t> kFourColors = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080};

// The index is (x + 2 * y) modulo the colour count, so neighbouring rows differ and a row placed
// wrongly shows.
std::vector<uint8_t> IndexPattern(int theWidth, int theHeight, int theColors)
{
    std::vector<uint8_t> indices;
    for (int y = 0; y < theHeight; ++y)
        for (int x = 0; x < theWidth; ++x)
            indices.push_back(uint8_t((x + 2 * y) % theColors));
    return indices;
}

// The default -1 never equals a uint8_t index, so with no transparent index given every pixel must
// be opaque.
void ExpectIndices(const ImagePtr& theImage, const std::vector<uint8_t>& theIndices,
                   const std::vector<uint32_t>& theTable, int theTransparent = -1)
{
    ASSERT_NE(theImage, nullptr);
    size_t count = size_t(theImage->GetWidth()) * theImage->GetHeight();
    ASSERT_EQ(count, theIndices.size());
    for (size_t i = 0; i < count; ++i)
    {
        // The transparent index must give 0 (clear black); the rest give their table colour with
        // alpha 0xFF.
        uint32_t expected = theIndices[i] == theTransparent ? 0 : 0xFF000000 | theTable[theIndices[i]];
        ASSERT_EQ(theImage->GetBits()[i], expected) << "pixel " << i;
    }
}

} // namespace

TEST(ImageLibGif, DecodesWithTheGlobalTable)
{
    std::vector<uint8_t> indices = IndexPattern(7, 5, 4);
    // A minimum code size of 2 covers the four colours.
    GifSpec spec{.mWidth = 7, .mHeight = 5, .mGlobalTable = kFourColors, .mMinCodeSize = 2};
    ImagePtr image = Decode(Format::Gif, MakeGif(spec, indices));
    ExpectIndices(image, indices, kFourColors);

    // GIF87a reads the same.
    Bytes file = MakeGif(spec, indices);
    // Byte 4 is the '9' of "89a"; setting it to '7' gives the GIF87a signature.
    file[4] = '7';
    ExpectIndices(Decode(Format::Gif, file), indices, kFourColors);
}

TEST(ImageLibGif, LocalTableTransparencyAndInterlace)
{
    std::vector<uint8_t> indices = IndexPattern(5, 11, 4);
    std::vector<uint32_t> local = {0x112233, 0x445566, 0x778899, 0xAABBCC};
    // The local table overrides the global one, index 2 is transparent, and with 11 rows every one
    // of the four interlace passes holds rows.
    GifSpec spec{.mWidth = 5, .mHeight = 11, .mGlobalTable = kFourColors, .mLocalTable = local,
                 .mTransparent = 2, .mInterlaced = true, .mMinCodeSize = 2};
    ExpectIndices(Decode(Format::Gif, MakeGif(spec, indices)), indices, local, 2);
}

TEST(ImageLibGif, SkipsExtensionsAndStrayBytesBeforeTheImage)
{
    std::vector<uint8_t> indices = IndexPattern(4, 4, 4);
    GifSpec spec{.mWidth = 4, .mHeight = 4, .mGlobalTable = kFourColors, .mMinCodeSize = 2};
    // Extension blocks start with 0x21 and a label (0xFE comment, 0xFF application) and end with a
    // zero-length sub-block; 0x00 and 0x17 after them are neither an extension nor an image.
    spec.mBeforeImage = {0x21, 0xFE, 3, 'a', 'b', 'c', 0,                                   // comment
                         0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0',
                         3, 1, 0, 0, 0,                                                     // application
                         0x00, 0x17};                                                      // stray bytes
    ExpectIndices(Decode(Format::Gif, MakeGif(spec, indices)), indices, kFourColors);
}

TEST(ImageLibGif, WithoutAnyColourTableIndicesAreOpaqueBlack)
{
    std::vector<uint8_t> indices = IndexPattern(3, 3, 4);
    // Without any table every index must decode to opaque black.
    ImagePtr image = Decode(Format::Gif, MakeGif({.mWidth = 3, .mHeight = 3, .mMinCodeSize = 2}, indices));
    ASSERT_NE(image, nullptr);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(image->GetBits()[i], 0xFF000000u);
}

TEST(ImageLibGif, IndicesBeyondASmallTableAreOpaqueBlack)
{
    // A two-entry table, but 8-bit codes holding index 200.
    std::vector<uint8_t> indices = {0, 1, 200, 1};
    std::vector<uint32_t> table = {0x102030, 0x405060};
    ImagePtr image = Decode(Format::Gif, MakeGif({.mWidth = 2, .mHeight = 2, .mGlobalTable = table}, indices));
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetBits()[0], 0xFF102030u);
    // Index 200 lies past the two entries, so it gives opaque black instead of reading past the
    // table.
    EXPECT_EQ(image->GetBits()[2], 0xFF000000u);
}

TEST(ImageLibGif, KeepsDecodingAtTwelveBitsWhenTheTableFills)
{
    // Noise fills the 4096-entry table long before the end; the encoder then
    // carries on at 12 bits without a clear code, as GIF allows.
    const int width = 200, height = 120;
    std::vector<uint32_t> table(256);
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = uint32_t(i * 0x010203);
    std::vector<uint8_t> indices;
    uint32_t seed = 12345;
    for (int i = 0; i < width * height; ++i)
    {
        // A linear congruential sequence; taking bits from 16 up, modulo 16, gives indices 0 to
        // 15.
        seed = seed * 1103515245 + 12345;
        indices.push_back(uint8_t((seed >> 16) % 16));
    }
    GifSpec spec{.mWidth = width, .mHeight = height, .mGlobalTable = table};
    // The same indices must decode with mDeferClear both true and false.
    spec.mDeferClear = true;
    ExpectIndices(Decode(Format::Gif, MakeGif(spec, indices)), indices, table);
    spec.mDeferClear = false;
    ExpectIndices(Decode(Format::Gif, MakeGif(spec, indices)), indices, table);
}

TEST(ImageLibGif, BrokenFilesGiveNoImage)
{
    std::vector<uint8_t> indices = IndexPattern(6, 6, 4);
    GifSpec spec{.mWidth = 6, .mHeight = 6, .mGlobalTable = kFourColors, .mMinCodeSize = 2};
    Bytes good = MakeGif(spec, indices);

    // The header and screen descriptor take 13 bytes and the global table of four colours 12, so
    // the trailer comes right where the first image would start.
    Bytes trailerFirst(good.begin(), good.begin() + 13 + 12);
    trailerFirst.push_back(0x3B);
    EXPECT_EQ(Decode(Format::Gif, trailerFirst), nullptr);

    Bytes signature = good;
    // "GIF98" is no known signature.
    signature[3] = '9';
    signature[4] = '8';
    EXPECT_EQ(Decode(Format::Gif, signature), nullptr);

    EXPECT_EQ(Decode(Format::Gif, MakeGif({.mWidth = 0, .mHeight = 4, .mMinCodeSize = 2}, {})), nullptr);

    // A code the table does not hold yet, right after the clear code.
    Bytes badCode(good.begin(), good.begin() + 13 + 12 + 10);
    // With minimum code size 2 the clear code is 4 and codes start 3 bits wide; reading bits from
    // the lowest, 0x3C gives 4 and then 7.
    badCode.insert(badCode.end(), {2, 2, 0x3C, 0x00, 0});   // clear (4), then code 7 of a 3-bit table
    badCode.push_back(0x3B);
    EXPECT_EQ(Decode(Format::Gif, badCode), nullptr);

    // Minimum code sizes outside 1..8.
    for (uint8_t size : {0, 9, 12})
    {
        Bytes file = good;
        // This byte, right after the image descriptor, is the minimum code size.
        file[13 + 12 + 10] = size;
        EXPECT_EQ(Decode(Format::Gif, file), nullptr) << int(size);
    }

    // Cut anywhere before the last data byte (which may hold just the end
    // code): no image. Without only the block terminator and the trailer
    // every pixel is there, and the picture stands.
    ExpectTruncationsFail(Format::Gif, Bytes(good.begin(), good.end() - 3), good.size(), 1);
    // Dropping the trailer alone, or the trailer and the last block terminator, still gives every
    // pixel.
    for (size_t drop : {1, 2})
        ExpectIndices(Decode(Format::Gif, Bytes(good.begin(), good.end() - long(drop))), indices, kFourColors);
}

TEST(ImageLibGif, HugeDeclaredSizeIsRefused)
{
    Bytes file = MakeGif({.mWidth = 65535, .mHeight = 65535, .mMinCodeSize = 2}, {0, 1, 2, 3});
    EXPECT_EQ(Decode(Format::Gif, file), nullptr);
}

// ---------------------------------------------------------------------------
// PNG

namespace
{

// mSample gives channel c of the pixel written at x, y; mExpected gives the ARGB value the reader
// must return there.
struct PngCase
{
    const char* mName;
    PngSpec mSpec;
    unsigned (*mSample)(int x, int y, int c);
    uint32_t (*mExpected)(int x, int y);
};

unsigned RgbaSample(int x, int y, int c)
{
    // Red x * 30, green y * 40, blue 0x99 and alpha x * 10 + y, each kept to one byte.
    const unsigned v[4] = {unsigned(x * 30) & 0xFF, unsigned(y * 40) & 0xFF, 0x99, unsigned(x * 10 + y) & 0xFF};
    return v[c];
}
uint32_t RgbaExpected(int x, int y)
{
    return RgbaSample(x, y, 3) << 24 | RgbaSample(x, y, 0) << 16 | RgbaSample(x, y, 1) << 8 | 0x99;
}

unsigned Rgba16Sample(int x, int y, int c)
{
    // Multiplying by 257 repeats the byte (v * 257 = v << 8 | v), so reducing 16 bits to 8 must
    // give the 8-bit value back.
    return RgbaSample(x, y, c) * 257;
}

unsigned RgbSample(int x, int y, int c)
{
    return RgbaSample(x, y, c);
}
uint32_t RgbExpected(int x, int y)
{
    // Without an alpha channel the pixel must come out opaque.
    return 0xFF000000 | (RgbaExpected(x, y) & 0xFFFFFF);
}

unsigned GraySample(int x, int y, int)
{
    return unsigned(x * 20 + y);
}
uint32_t GrayExpected(int x, int y)
{
    // The grey value is repeated into red, green and blue.
    return 0xFF000000 | uint32_t(x * 20 + y) * 0x010101;
}

unsigned GrayAlphaSample(int x, int y, int c)
{
    return c == 0 ? unsigned(x * 20 + y) : unsigned(y * 30);
}
uint32_t GrayAlphaExpected(int x, int y)
{
    return uint32_t(y * 30) << 24 | uint32_t(x * 20 + y) * 0x010101;
}

unsigned Gray2Sample(int x, int y, int)
{
    return unsigned(x + y) % 4;
}
uint32_t Gray2Expected(int x, int y)
{
    // The 2-bit values 0 to 3 scale by 0x55 to fill a byte: 3 * 0x55 = 0xFF.
    return 0xFF000000 | uint32_t((x + y) % 4 * 0x55) * 0x010101;
}

unsigned GrayTrnsSample(int x, int, int)
{
    return unsigned(x * 30);
}
uint32_t GrayTrnsExpected(int x, int)
{
    // At x 2 the sample is 60, the tRNS grey, so that pixel gets alpha 0 but keeps its colour
    // 0x3C; the others are opaque.
    return x == 2 ? 0x003C3C3C : 0xFF000000 | uint32_t(x * 30) * 0x010101;
}

unsigned PaletteSample(int x, int y, int)
{
    return unsigned(x + y) % 3;
}
uint32_t PaletteExpected(int x, int y)
{
    // The alphas come from the tRNS entries 0xFF, 0x80 and 0x00 of the palette.
    const uint32_t colors[3] = {0xFF102030, 0x80405060, 0x00708090};
    return colors[(x + y) % 3];
}

// A 4-bit palette with three entries, each with its own alpha.
const PngSpec kPalette = {.mWidth = 9, .mHeight = 7, .mColorType = PNG_COLOR_TYPE_PALETTE, .mBitDepth = 4,
                          .mPalette = {{0x10, 0x20, 0x30}, {0x40, 0x50, 0x60}, {0x70, 0x80, 0x90}},
                          .mPaletteAlpha = {0xFF, 0x80, 0x00}};

} // namespace

TEST(ImageLibPng, EveryColourTypeAndDepthComesOutAsArgb)
{
    const PngCase cases[] = {
        {"RGBA 8", {.mWidth = 9, .mHeight = 7}, RgbaSample, RgbaExpected},
        {"RGBA 16", {.mWidth = 9, .mHeight = 7, .mBitDepth = 16}, Rgba16Sample, RgbaExpected},
        {"RGBA 16 interlaced", {.mWidth = 9, .mHeight = 7, .mBitDepth = 16, .mInterlaced = true}, Rgba16Sample,
         RgbaExpected},
        {"RGBA 8 interlaced", {.mWidth = 9, .mHeight = 7, .mInterlaced = true}, RgbaSample, RgbaExpected},
        {"RGB 8", {.mWidth = 9, .mHeight = 7, .mColorType = PNG_COLOR_TYPE_RGB}, RgbSample, RgbExpected},
        {"grey 8", {.mWidth = 9, .mHeight = 7, .mColorType = PNG_COLOR_TYPE_GRAY}, GraySample, GrayExpected},
        {"grey 2", {.mWidth = 9, .mHeight = 7, .mColorType = PNG_COLOR_TYPE_GRAY, .mBitDepth = 2}, Gray2Sample,
         Gray2Expected},
        {"grey with tRNS", {.mWidth = 5, .mHeight = 3, .mColorType = PNG_COLOR_TYPE_GRAY, .mTransparentGray = 60},
         GrayTrnsSample, GrayTrnsExpected},
        {"grey alpha 8", {.mWidth = 9, .mHeight = 7, .mColorType = PNG_COLOR_TYPE_GRAY_ALPHA}, GrayAlphaSample,
         GrayAlphaExpected},
        {"palette 4 with tRNS", kPalette, PaletteSample, PaletteExpected},
    };
    for (const PngCase& c : cases)
    {
        SCOPED_TRACE(c.mName);
        Bytes file = MakePng(c.mSpec, c.mSample);
        ASSERT_FALSE(file.empty());
        ImagePtr image = Decode(Format::Png, file);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->GetWidth(), c.mSpec.mWidth);
        ASSERT_EQ(image->GetHeight(), c.mSpec.mHeight);
        for (int y = 0; y < c.mSpec.mHeight; ++y)
            for (int x = 0; x < c.mSpec.mWidth; ++x)
                ASSERT_EQ(Pixel(image, x, y), c.mExpected(x, y)) << x << "," << y;
    }
}

TEST(ImageLibPng, WideSixteenBitInterlacedFileStaysInsideItsPixels)
{
    // 16-bit RGBA is 8 bytes a pixel before reduction: a reader that kept it
    // would write twice the array. Under the address sanitizer this shows.
    PngSpec spec{.mWidth = 257, .mHeight = 33, .mBitDepth = 16, .mInterlaced = true};
    ImagePtr image = Decode(Format::Png, MakePng(spec, Rgba16Sample));
    ASSERT_NE(image, nullptr);
    // The last pixel of the last row must still be right.
    EXPECT_EQ(Pixel(image, 256, 32), RgbaExpected(256, 32));
}

TEST(ImageLibPng, BrokenFilesGiveNoImage)
{
    Bytes good = MakePng({.mWidth = 16, .mHeight = 16}, RgbaSample);
    // Every cut up to byte 80, then every third byte.
    ExpectTruncationsFail(Format::Png, good, 80, 3);

    Bytes corrupt = good;
    corrupt[good.size() / 2] ^= 0x5A;   // a CRC or inflate failure
    EXPECT_EQ(Decode(Format::Png, corrupt), nullptr);

    Bytes signature = good;
    // Byte 1 of the signature is 'P'; changing it makes the file no PNG.
    signature[1] = 'Q';
    EXPECT_EQ(Decode(Format::Png, signature), nullptr);
}

TEST(ImageLibPng, HugeDeclaredSizeIsRefused)
{
    // A header claiming 20000 x 20000 pixels (and one claiming 16000 x 16000,
    // within the side limit but past the pixel limit) over a tiny stream.
    for (int side : {20000, 16000})
    {
        Bytes file = MakePng({.mWidth = 4, .mHeight = 4, .mColorType = PNG_COLOR_TYPE_GRAY}, GraySample);
        // Patch the IHDR size and its CRC.
        for (int i = 0; i < 2; ++i)
        {
            // IHDR data starts at 16, after the 8-byte signature and the chunk's length and type;
            // width and height are 4 bytes big-endian, and both sizes fit the low two bytes.
            file[16 + i * 4 + 2] = uint8_t(side >> 8);
            file[16 + i * 4 + 3] = uint8_t(side);
        }
        // The chunk CRC covers the type and 13 data bytes, 17 from offset 12, and is stored
        // big-endian at 29, so only the size check can reject the file.
        uLong sum = crc32(0, file.data() + 12, 17);
        for (int i = 0; i < 4; ++i)
            file[29 + i] = uint8_t(sum >> (24 - 8 * i));
        EXPECT_EQ(Decode(Format::Png, file), nullptr) << side;
    }
}

// ---------------------------------------------------------------------------
// JPEG

namespace
{

unsigned JpegRgb(int x, int y, int c)
{
    return c == 0 ? unsigned(x * 16) : c == 1 ? unsigned(y * 16) : 0x80;
}

// Alpha must match exactly; colour channels may differ by theTolerance, since JPEG is lossy.
void ExpectNear(uint32_t theActual, uint32_t theExpected, int theTolerance)
{
    EXPECT_EQ(theActual >> 24, theExpected >> 24);
    for (int shift = 0; shift < 24; shift += 8)
        EXPECT_NEAR(int((theActual >> shift) & 0xFF), int((theExpected >> shift) & 0xFF), theTolerance)
            << std::hex << theActual << " vs " << theExpected;
}

} // namespace

TEST(ImageLibJpeg, DecodesRgbGreyAndCmyk)
{
    ImagePtr rgb = Decode(Format::Jpeg, MakeJpeg(16, 16, JCS_RGB, 3, JpegRgb));
    ASSERT_NE(rgb, nullptr);
    ASSERT_EQ(rgb->GetWidth(), 16);
    // At x 8, y 4 the samples are red 8 * 16 = 0x80, green 4 * 16 = 0x40 and blue 0x80.
    ExpectNear(Pixel(rgb, 8, 4), 0xFF804080, 6);

    ImagePtr grey = Decode(Format::Jpeg, MakeJpeg(8, 8, JCS_GRAYSCALE, 1, [](int, int, int) { return 0x64u; }));
    ASSERT_NE(grey, nullptr);
    ExpectNear(Pixel(grey, 3, 3), 0xFF646464, 2);

    // 0x40 cyan, no magenta or yellow, 0x20 black. libjpeg marks CMYK files
    // with an Adobe marker, whose convention stores every ink inverted.
    ImagePtr cmyk = Decode(Format::Jpeg, MakeJpeg(8, 8, JCS_CMYK, 4, [](int, int, int c) {
        const unsigned v[4] = {0x40, 0, 0, 0x20};
        return 255 - v[c];
    }));
    ASSERT_NE(cmyk, nullptr);
    // Each channel is (255 - ink) * (255 - black) / 255: red from cyan 0x40, and green and blue
    // from no ink, giving k.
    uint32_t k = 255 - 0x20;
    ExpectNear(Pixel(cmyk, 2, 2), 0xFF000000 | ((255 - 0x40) * k / 255) << 16 | (255 * k / 255) << 8 | (255 * k / 255), 3);

    // The same picture encoded progressively must decode the same.
    ImagePtr progressive = Decode(Format::Jpeg, MakeJpeg(16, 16, JCS_RGB, 3, JpegRgb, true));
    ASSERT_NE(progressive, nullptr);
    ExpectNear(Pixel(progressive, 8, 4), 0xFF804080, 6);
}

TEST(ImageLibJpeg, DataEndingInsideTheScanGivesThePartlyDecodedPicture)
{
    // The reader ends a file that stops early with an end marker of its own,
    // so the rows it had are kept and the rest is filled by the decoder.
    Bytes file = MakeJpeg(64, 64, JCS_RGB, 3, JpegRgb);
    // Cutting 200 bytes ends the data inside the scan.
    file.resize(file.size() - 200);
    ImagePtr image = Decode(Format::Jpeg, file);
    ASSERT_NE(image, nullptr);
    ExpectNear(Pixel(image, 8, 4), 0xFF804080, 6);
}

TEST(ImageLibJpeg, BrokenHeadersGiveNoImage)
{
    Bytes file = MakeJpeg(16, 16, JCS_RGB, 3, JpegRgb);
    // Every cut before the first scan's data (the headers and tables).
    size_t scanStart = 0;
    // Looks for the start-of-scan marker FF DA.
    for (size_t i = 0; i + 1 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xDA)
        {
            scanStart = i;
            break;
        }
    ASSERT_GT(scanStart, 0u);
    ExpectTruncationsFail(Format::Jpeg, Bytes(file.begin(), file.begin() + long(scanStart)), scanStart, 1);

    // Empty input gives no image.
    EXPECT_EQ(Decode(Format::Jpeg, Bytes{}), nullptr);
    Bytes notJpeg = file;
    // A JPEG must start with 0xFF.
    notJpeg[0] = 0x00;
    EXPECT_EQ(Decode(Format::Jpeg, notJpeg), nullptr);
}

TEST(ImageLibJpeg, HugeDeclaredSizeIsRefused)
{
    Bytes file = MakeJpeg(8, 8, JCS_RGB, 3, JpegRgb);
    // The frame header (FFC0): length (2), precision (1), height (2), width (2).
    for (size_t i = 0; i + 8 < file.size(); ++i)
        if (file[i] == 0xFF && file[i + 1] == 0xC0)
        {
            // Height and width are both set to 0xFF00 (65280), each as two big-endian bytes after
            // the length and precision.
            file[i + 5] = 0xFF;
            file[i + 6] = 0x00;
            file[i + 7] = 0xFF;
            file[i + 8] = 0x00;
            break;
        }
    EXPECT_EQ(Decode(Format::Jpeg, file), nullptr);
}

// ---------------------------------------------------------------------------
// JPEG 2000

namespace
{

class ImageLibJ2k : public testing::Test
{
protected:
    // Loading the module in both SetUp and TearDown starts each test with the decoder on and
    // leaves it on, even after a test frees it.
    void SetUp() override { ImageLib::LoadJ2KModule(); }
    void TearDown() override { ImageLib::LoadJ2KModule(); }
};

unsigned J2kRgb(int x, int y, int c)
{
    return c == 0 ? unsigned(x * 20) : c == 1 ? unsigned(y * 20) : unsigned(x + y);
}

} // namespace

TEST_F(ImageLibJ2k, DecodesCodestreamsAndJp2FilesOpaque)
{
    // Both a bare codestream and the JP2 file form must decode.
    for (bool jp2 : {false, true})
    {
        SCOPED_TRACE(jp2 ? "jp2" : "j2k");
        Bytes file = MakeJ2k(10, 6, 3, jp2, J2kRgb);
        ASSERT_FALSE(file.empty());
        ImagePtr image = Decode(Format::J2K, file);
        ASSERT_NE(image, nullptr);
        ASSERT_EQ(image->GetWidth(), 10);
        ASSERT_EQ(image->GetHeight(), 6);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(Pixel(image, x, y),
                          0xFF000000 | J2kRgb(x, y, 0) << 16 | J2kRgb(x, y, 1) << 8 | J2kRgb(x, y, 2));
    }
    ImagePtr grey = Decode(Format::J2K, MakeJ2k(4, 4, 1, false, [](int x, int, int) { return unsigned(x * 50); }));
    ASSERT_NE(grey, nullptr);
    // At x 3 the grey is 150 (0x96), repeated into every colour channel with full alpha.
    EXPECT_EQ(Pixel(grey, 3, 1), 0xFF969696u);
}

TEST_F(ImageLibJ2k, FailsAtOnceWhileTheDecoderIsSwitchedOff)
{
    Bytes file = MakeJ2k(4, 4, 3, false, J2kRgb);
    // While the module is freed, gJ2KModule is null and decoding fails at once; loading it again
    // brings decoding back for the same bytes.
    ImageLib::FreeJ2KModule();
    EXPECT_EQ(gJ2KModule.load(), nullptr);
    EXPECT_EQ(Decode(Format::J2K, file), nullptr);
    ImageLib::LoadJ2KModule();
    EXPECT_NE(gJ2KModule.load(), nullptr);
    EXPECT_NE(Decode(Format::J2K, file), nullptr);
}

TEST_F(ImageLibJ2k, BrokenFilesGiveNoImage)
{
    for (bool jp2 : {false, true})
    {
        SCOPED_TRACE(jp2 ? "jp2" : "j2k");
        ExpectTruncationsFail(Format::J2K, MakeJ2k(12, 12, 3, jp2, J2kRgb), 100, 5);
    }
    // Bytes of neither form give no image.
    EXPECT_EQ(Decode(Format::J2K, Bytes{'n', 'o', 't', ' ', 'j', 'p', 'e', 'g', ' ', '2', 'k', '!'}), nullptr);
}

TEST_F(ImageLibJ2k, HugeDeclaredSizeIsRefused)
{
    // The size marker right after the codestream start: image and tile
    // width and height (4 bytes each, big-endian) set to 60000.
    Bytes file = MakeJ2k(8, 8, 3, false, J2kRgb);
    ASSERT_GT(file.size(), 32u);
    // The codestream starts with FF 4F, then the size marker FF 51 at byte 2.
    ASSERT_EQ(file[2], 0xFF);
    ASSERT_EQ(file[3], 0x51);
    // In the size marker, 8 and 12 hold the image width and height and 24 and 28 the tile width
    // and height; each becomes 0x0000EA60, which is 60000.
    for (size_t at : {8, 12, 24, 28})
    {
        file[at] = 0;
        file[at + 1] = 0;
        file[at + 2] = 0xEA;
        file[at + 3] = 0x60;
    }
    EXPECT_EQ(Decode(Format::J2K, file), nullptr);
}
