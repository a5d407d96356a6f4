#pragma once
// Inside the image readers: the byte source each decoder reads from (an open
// pak-routed file or a range of memory), and the decoders themselves.
#include <cstddef>
#include <cstdint>

#include "framework/graphics/ImageLib.h"

namespace Vorn::ImageLib
{

class ImageSource
{
public:
    virtual ~ImageSource() = default;
    // Up to theCount bytes; fewer only at the end of the data or on an error.
    virtual size_t Read(void* theBuffer, size_t theCount) = 0;
    // To an absolute offset; false when it cannot be reached.
    virtual bool Seek(uint64_t theOffset) = 0;
    virtual uint64_t Tell() = 0;
    // Total length in bytes.
    virtual uint64_t Size() = 0;

    // Reads exactly theCount bytes; false when fewer came.
    bool ReadExact(void* theBuffer, size_t theCount) { return Read(theBuffer, theCount) == theCount; }
    uint64_t Remaining()
    {
        uint64_t size = Size(), pos = Tell();
        return pos < size ? size - pos : 0;
    }
};

class MemorySource final : public ImageSource
{
public:
    MemorySource(const void* theData, size_t theSize)
        : mData(static_cast<const uint8_t*>(theData)), mSize(theData ? theSize : 0) {}

    size_t Read(void* theBuffer, size_t theCount) override;
    bool Seek(uint64_t theOffset) override;
    uint64_t Tell() override { return mPos; }
    uint64_t Size() override { return mSize; }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

// The decoders; each reads from the source's current position.
Image* DecodeTga(ImageSource& theSource);
Image* DecodeJpeg(ImageSource& theSource);
Image* DecodePng(ImageSource& theSource);
Image* DecodeGif(ImageSource& theSource);
Image* DecodeJ2K(ImageSource& theSource);

// Opens thePath with PakOpenFile, runs the decoder over it and closes the
// file again; null when the file cannot be opened or decoding fails.
Image* LoadWith(const std::string& thePath, Image* (*theDecoder)(ImageSource&));

} // namespace Vorn::ImageLib
