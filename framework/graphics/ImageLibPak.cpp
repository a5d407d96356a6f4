// The readers by path: each decoder over a pak-routed file, so every picture
// is found in "main.pak" or on the disk alike.
#include <climits>
#include <cstdio>

#include "framework/core/PakInterface.h"
#include "framework/graphics/ImageLibSource.h"

namespace Vorn::ImageLib
{

namespace
{

// An ImageSource over an open pak handle that it does not own. LoadWith opens and closes the
// handle, and this class only moves its position. The length is measured once here, so Size and
// the Seek bound stay fixed while the file is read.
class PakSource final : public ImageSource
{
public:
    explicit PakSource(PakFileHandle* theFile) : mFile(theFile)
    {
        // The length, taken once: the end's position, then back to the start.
        int start = PakTell(mFile);
        // When the position cannot be told or the end cannot be reached, mSize stays 0.
        if (start >= 0 && PakSeek(mFile, 0, SEEK_END) == 0)
        {
            int end = PakTell(mFile);
            mSize = end > 0 ? uint64_t(end) : 0;
        }
        // Goes back to where the handle was. A failed tell (negative) rewinds to 0 instead.
        PakSeek(mFile, start > 0 ? start : 0, SEEK_SET);
    }

    size_t Read(void* theBuffer, size_t theCount) override
    {
        return theCount == 0 ? 0 : PakRead(theBuffer, 1, theCount, mFile);
    }

    bool Seek(uint64_t theOffset) override
    {
        // PakSeek takes a 32-bit offset, so larger offsets are refused before the cast. The tell
        // afterwards confirms that the handle really landed there.
        if (theOffset > mSize || theOffset > uint64_t(INT32_MAX))
            return false;
        return PakSeek(mFile, int32_t(theOffset), SEEK_SET) == 0 && PakTell(mFile) == int(theOffset);
    }

    uint64_t Tell() override
    {
        int position = PakTell(mFile);
        // A failed tell (negative) reads as offset 0.
        return position > 0 ? uint64_t(position) : 0;
    }

    uint64_t Size() override { return mSize; }

private:
    PakFileHandle* mFile;
    uint64_t mSize = 0;
};

} // namespace

Image* LoadWith(const std::string& thePath, Image* (*theDecoder)(ImageSource&))
{
    PakFileHandle* file = PakOpenFile(thePath);
    if (!file)
        return nullptr;
    Image* image = nullptr;
    {
        // The source lives in an inner scope, so it is gone before the handle is closed below.
        PakSource source(file);
        image = theDecoder(source);
    }
    PakCloseFile(file);
    return image;
}

Image* LoadTga(const std::string& thePath)
{
    // Each Load function binds one decoder to LoadWith.
    return LoadWith(thePath, DecodeTga);
}

Image* LoadJpeg(const std::string& thePath)
{
    return LoadWith(thePath, DecodeJpeg);
}

Image* LoadPng(const std::string& thePath)
{
    return LoadWith(thePath, DecodePng);
}

Image* LoadGif(const std::string& thePath)
{
    return LoadWith(thePath, DecodeGif);
}

Image* LoadJ2K(const std::string& thePath)
{
    return LoadWith(thePath, DecodeJ2K);
}

} // namespace Vorn::ImageLib
