#pragma once
// Image files: readers that turn TGA, JPEG, PNG, GIF and JPEG 2000 files into
// plain decoded pictures of 32-bit 0xAARRGGBB words, writers for PNG and JPEG,
// and GetImage, which finds a picture by trying the known extensions and can
// merge a separate greyscale alpha file into it.
//
// Every reader opens its file through the pak-routed file functions, so a
// picture can come from "main.pak" as well as from a loose file. A reader
// that meets a broken, truncated or oversized file returns null; it never
// reads or writes outside its buffers.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Vorn
{

namespace ImageLib
{

// A decoded picture: width × height words 0xAARRGGBB, rows top to bottom.
// The destructor deletes the pixel array; code that lends its own pixels to a
// picture (to write them out) sets mBits back to null before deleting it.
// A picture made by CreateImage has one spare word after its pixels
// (mSpareWord), so a display image can take the array as it stands
// (ReleaseBits) instead of copying it.
class Image
{
public:
    Image() = default;
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int GetWidth() const { return mWidth; }
    int GetHeight() const { return mHeight; }
    uint32_t* GetBits() const { return mBits; }
    // Hands the pixel array (new[], width × height + 1 words) to the caller
    // and leaves the picture empty; null for a picture without a spare word.
    uint32_t* ReleaseBits();

    int32_t mWidth = 0;
    int32_t mHeight = 0;
    uint32_t* mBits = nullptr;   // owned, allocated with new[]
    bool mSpareWord = false;     // mBits holds width × height + 1 words
};

// Largest picture any reader accepts: each side at most kMaxImageSide pixels
// and at most kMaxImagePixels pixels in all (256 MB of pixels).
constexpr int kMaxImageSide = 16384;
constexpr size_t kMaxImagePixels = size_t(1) << 26;

// A picture of the given size, its pixels zeroed unless theZeroed is false
// (for a reader that writes every pixel); null when a side is not positive,
// the size passes the limits above, or memory runs out.
Image* CreateImage(int theWidth, int theHeight, bool theZeroed = true);

// Loads a picture by path: with an extension of the table (".tga", ".jpg",
// ".png", ".gif", ".j2k", ".jp2", any case) only that reader is tried, without
// one every extension in that order. With theLookForAlpha, the picture
// dir + "_" + name, else path + "_", becomes the alpha of the colour picture
// (its blue byte), or, without a colour picture, a picture of
// gAlphaImageColor with that alpha. Null when nothing could be read. The
// caller owns the result.
Image* GetImage(const std::string& thePath, bool theLookForAlpha = true);

// The readers. Each opens the file with PakOpenFile and closes it before it
// returns; null on any failure.
Image* LoadTga(const std::string& thePath);
Image* LoadJpeg(const std::string& thePath);
Image* LoadPng(const std::string& thePath);
Image* LoadGif(const std::string& thePath);
Image* LoadJ2K(const std::string& thePath);

// The writers write with the C library (not through the archive). WriteJpeg
// drops the alpha and writes quality 80; WritePng writes 8-bit RGBA. False
// when the file cannot be opened or written.
bool WriteJpeg(const std::string& thePath, const Image& theImage);
bool WritePng(const std::string& thePath, const Image& theImage);
bool WritePngW(const std::wstring& thePath, const Image& theImage);

// The JPEG 2000 decoder is switched on by LoadJ2KModule (the application
// constructor calls it) and off by FreeJ2KModule; while it is off LoadJ2K
// fails at once.
void LoadJ2KModule();
void FreeJ2KModule();

// The same decoders over a byte range in memory (fuzzing, benchmarks and
// tests); null on any failure.
enum class Format
{
    Tga,
    Jpeg,
    Png,
    Gif,
    J2K
};
Image* DecodeMemory(Format theFormat, const void* theData, size_t theSize);

} // namespace ImageLib

// The RGB colour given to a picture that exists only as an alpha file;
// 0xFFFFFF (white) unless a loader sets it for one load.
extern std::atomic<uint32_t> gAlphaImageColor;

// Handle of the JPEG 2000 decoder while it is switched on, else null.
using J2KModuleHandle = const void*;
extern std::atomic<J2KModuleHandle> gJ2KModule;

} // namespace Vorn
