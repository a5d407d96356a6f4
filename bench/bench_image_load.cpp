// Loading a 1024 x 768 PNG through the archive with the image reader, beside
// libpng decoding the same bytes from memory into the same ARGB layout.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <png.h>
#include <string>
#include <vector>

#include "framework/core/PakInterface.h"
#include "framework/core/PakWriter.h"
#include "framework/graphics/ImageLib.h"

using namespace Vorn;

namespace
{

// These dimensions size the generated picture and also give the decoded bytes counted per
// iteration, 1024 x 768 x 4.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// The same name stores the PNG in the archive and is later passed to LoadPng, so the two must
// match.
const char* const kEntryName = "bench_image_load/photo.png";

// mPng holds the encoded PNG bytes for the libpng run; mReady is set only once the archive was
// added and the whole file was read back.
struct Fixture
{
    std::vector<uint8_t> mPng;
    bool mReady = false;
};

// A picture with smooth gradients, some noise and a soft alpha edge, so it
// compresses like painted game art rather than like a flat fill.
std::unique_ptr<ImageLib::Image> MakePicture()
{
    std::unique_ptr<ImageLib::Image> image(ImageLib::CreateImage(kWidth, kHeight));
    uint32_t seed = 1;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            // Linear congruential step wrapping modulo 2^32; starting from seed 1 makes every run
            // build the same picture.
            seed = seed * 1103515245 + 12345;
            uint32_t noise = (seed >> 16) & 7;
            uint32_t r = (uint32_t(x) * 255 / kWidth + noise) & 0xFF;
            uint32_t g = (uint32_t(y) * 255 / kHeight + noise) & 0xFF;
            uint32_t b = (uint32_t((x ^ y) & 0x3F) + 96 + noise) & 0xFF;
            // Alpha ramps over the first 64 columns, e.g. x = 10 gives 40 and x = 63 gives 252,
            // then is opaque.
            uint32_t a = x < 64 ? uint32_t(x * 4) : 0xFF;
            image->GetBits()[size_t(y) * kWidth + x] = a << 24 | r << 16 | g << 8 | b;
        }
    return image;
}

const Fixture& GetFixture()
{
    // A function-local static, so both benchmarks share one archive and one byte copy, built on
    // the first call only.
    static Fixture fixture = [] {
        Fixture made;
        char pattern[] = "/tmp/vorn-bench-image-XXXXXX";
        // mkdtemp rewrites the XXXXXX in place, which is why the pattern is a writable array.
        const char* folder = mkdtemp(pattern);
        // Every failed step returns with mReady false, which both benchmarks turn into a skip.
        if (!folder || !gPakInterface)
            return made;
        std::string png = std::string(folder) + "/photo.png";
        std::string pak = std::string(folder) + "/bench.pak";
        if (!ImageLib::WritePng(png, *MakePicture()))
            return made;
        PakWriter writer;
        if (!writer.AddDiskFile(png, kEntryName) || !writer.Write(pak) || !gPakInterface->AddArchive(pak))
            return made;
        // The archive keeps its own mapping; the loose files can go.
        made.mPng.resize(std::filesystem::file_size(png));
        FILE* file = std::fopen(png.c_str(), "rb");
        // A short read leaves mReady false even though the archive was already added.
        made.mReady = file && std::fread(made.mPng.data(), 1, made.mPng.size(), file) == made.mPng.size();
        if (file)
            std::fclose(file);
        std::error_code ignored;
        // The error_code overload keeps a failed cleanup from throwing; the fixture stays usable.
        std::filesystem::remove_all(folder, ignored);
        return made;
    }();
    return fixture;
}

struct MemoryReader
{
    const uint8_t* mData;
    size_t mSize;
    size_t mPos;
};

// libpng read callback that serves bytes from the MemoryReader given to png_set_read_fn.
void ReadFromMemory(png_structp thePng, png_bytep theOut, png_size_t theCount)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(thePng));
    // Comparing the remaining count cannot overflow; png_error longjmps to the setjmp in
    // DecodeWithLibpng.
    if (reader->mSize - reader->mPos < theCount)
        png_error(thePng, "Read Error");
    std::memcpy(theOut, reader->mData + reader->mPos, theCount);
    reader->mPos += theCount;
}

// libpng alone: the same transformations into 0xAARRGGBB words.
uint32_t* DecodeWithLibpng(const std::vector<uint8_t>& thePng)
{
    MemoryReader reader = {thePng.data(), thePng.size(), 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // volatile keeps the pointer assigned after setjmp valid in the error branch; delete[] of
    // nullptr does nothing.
    uint32_t* volatile pixels = nullptr;
    if (setjmp(png_jmpbuf(png)))
    {
        png_destroy_read_struct(&png, &info, nullptr);
        delete[] pixels;
        return nullptr;
    }
    png_set_read_fn(png, &reader, ReadFromMemory);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    // Palette, low-depth grey and tRNS expand to 8 bits, 16-bit drops to 8, grey becomes RGB, and
    // a 0xFF filler follows; with BGR order, a little-endian read gives 0xAARRGGBB.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    // Adam7 gives 7 passes, otherwise 1; every pass reads all rows into the same buffer, refining
    // it.
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // After png_read_update_info each row is width x 4 bytes, one uint32_t per pixel.
    pixels = new uint32_t[size_t(width) * height];
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(pixels + size_t(y) * width), nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return pixels;
}

void PngLoadOurs(benchmark::State& theState)
{
    if (!GetFixture().mReady)
    {
        theState.SkipWithError("could not build the archive");
        return;
    }
    for (auto _ : theState)
    {
        ImageLib::Image* image = ImageLib::LoadPng(kEntryName);
        if (!image)
        {
            theState.SkipWithError("the reader failed");
            return;
        }
        benchmark::DoNotOptimize(image->GetBits());
        delete image;
    }
    // Counts decoded output rather than compressed input, with the same formula in both cases, so
    // their throughputs compare directly.
    theState.SetBytesProcessed(int64_t(theState.iterations()) * kWidth * kHeight * 4);
}

void PngLoadPeer(benchmark::State& theState)
{
    const Fixture& fixture = GetFixture();
    if (!fixture.mReady)
    {
        theState.SkipWithError("could not build the archive");
        return;
    }
    for (auto _ : theState)
    {
        // Decodes the in-memory copy, so no file or archive access is timed.
        uint32_t* pixels = DecodeWithLibpng(fixture.mPng);
        if (!pixels)
        {
            theState.SkipWithError("libpng failed");
            return;
        }
        benchmark::DoNotOptimize(pixels);
        delete[] pixels;
    }
    theState.SetBytesProcessed(int64_t(theState.iterations()) * kWidth * kHeight * 4);
}

} // namespace

// Names share a prefix so the two results sit side by side, reported in milliseconds.
BENCHMARK(PngLoadOurs)->Name("png_load_1024x768/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(PngLoadPeer)->Name("png_load_1024x768/peer")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
