// GIF reader (GIF87a and GIF89a): the first image of the file, with the
// transparent index of a graphic-control extension.
#include <algorithm>
#include <vector>

#include "framework/graphics/ImageLibSource.h"

namespace Vorn::ImageLib
{

namespace
{

constexpr int kMaxCodes = 4096;
constexpr int kMaxCodeWidth = 12;
// Colour of an index the colour tables do not define.
constexpr uint32_t kMissingColor = 0xFF000000;

// Byte-at-a-time reading over a block buffer.
class ByteReader
{
public:
    explicit ByteReader(ImageSource& theSource) : mSource(theSource) {}

    // The next byte, or -1 at the end of the data.
    int Next()
    {
        if (mPos == mEnd)
        {
            mEnd = mSource.Read(mBuffer, sizeof(mBuffer));
            mPos = 0;
            if (mEnd == 0)
                return -1;
        }
        return mBuffer[mPos++];
    }

    // Bytes read from the source but not yet taken.
    size_t Buffered() const { return mEnd - mPos; }

    bool Read(uint8_t* theOut, size_t theCount)
    {
        for (size_t i = 0; i < theCount; ++i)
        {
            int byte = Next();
            if (byte < 0)
                return false;
            theOut[i] = static_cast<uint8_t>(byte);
        }
        return true;
    }

    // Skips data sub-blocks up to and including the empty terminator.
    bool SkipSubBlocks()
    {
        for (;;)
        {
            int length = Next();
            if (length < 0)
                return false;
            if (length == 0)
                return true;
            for (int i = 0; i < length; ++i)
                if (Next() < 0)
                    return false;
        }
    }

private:
    ImageSource& mSource;
    uint8_t mBuffer[4096];
    size_t mPos = 0;
    size_t mEnd = 0;
};

bool ReadColorTable(ByteReader& theReader, int thePacked, uint32_t* theTable)
{
    int entries = 1 << ((thePacked & 7) + 1);
    uint8_t rgb[256 * 3];
    if (!theReader.Read(rgb, size_t(entries) * 3))
        return false;
    std::fill_n(theTable, 256, kMissingColor);
    for (int i = 0; i < entries; ++i)
        theTable[i] = 0xFF000000 | uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
    return true;
}

// The rows in the order an interlaced image stores them.
std::vector<int> InterlacedRowOrder(int theHeight)
{
    static const int kStart[4] = {0, 4, 2, 1};
    static const int kStep[4] = {8, 8, 4, 2};
    std::vector<int> rows;
    rows.reserve(size_t(theHeight));
    for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < theHeight; y += kStep[pass])
            rows.push_back(y);
    return rows;
}

// LZW codes read least-significant bit first from the data sub-blocks.
class CodeReader
{
public:
    explicit CodeReader(ByteReader& theReader) : mReader(theReader) {}

    // The next code of theWidth bits, or -1 when the data ends.
    int Next(int theWidth)
    {
        while (mBitCount < theWidth)
        {
            if (mBlockLeft == 0)
            {
                if (mEnded)
                    return -1;
                int length = mReader.Next();
                if (length <= 0)
                {
                    mEnded = true;
                    return -1;
                }
                mBlockLeft = length;
            }
            int byte = mReader.Next();
            if (byte < 0)
            {
                mEnded = true;
                return -1;
            }
            --mBlockLeft;
            mBits |= uint32_t(byte) << mBitCount;
            mBitCount += 8;
        }
        int code = int(mBits & ((1u << theWidth) - 1));
        mBits >>= theWidth;
        mBitCount -= theWidth;
        return code;
    }

private:
    ByteReader& mReader;
    uint32_t mBits = 0;
    int mBitCount = 0;
    int mBlockLeft = 0;
    bool mEnded = false;
};

// Decodes the image data into palette indices; false when fewer than
// theCount indices came out.
bool DecodeLzw(ByteReader& theReader, int theMinCodeSize, uint8_t* theIndices, size_t theCount)
{
    const int clearCode = 1 << theMinCodeSize;
    const int endCode = clearCode + 1;
    std::vector<uint16_t> prefix(kMaxCodes);
    std::vector<uint8_t> suffix(kMaxCodes);
    std::vector<uint8_t> stack(kMaxCodes + 1);
    for (int i = 0; i < clearCode; ++i)
        suffix[size_t(i)] = static_cast<uint8_t>(i);

    CodeReader codes(theReader);
    int width = theMinCodeSize + 1;
    int next = clearCode + 2;
    int previous = -1;
    uint8_t firstOfPrevious = 0;
    size_t out = 0;

    while (out < theCount)
    {
        int code = codes.Next(width);
        if (code < 0 || code == endCode)
            break;
        if (code == clearCode)
        {
            width = theMinCodeSize + 1;
            next = clearCode + 2;
            previous = -1;
            continue;
        }
        if (code > next || (previous < 0 && code >= clearCode))
            break;   // a code the table cannot hold yet: corrupt data

        // Unwind the code's string onto the stack, last byte first.
        size_t depth = 0;
        int walk = code;
        if (code == next)
        {
            // The string of the previous code followed by its own first byte.
            stack[depth++] = firstOfPrevious;
            walk = previous;
        }
        while (walk >= clearCode)
        {
            stack[depth++] = suffix[size_t(walk)];
            walk = prefix[size_t(walk)];
        }
        stack[depth++] = static_cast<uint8_t>(walk);
        uint8_t first = static_cast<uint8_t>(walk);

        while (depth > 0 && out < theCount)
            theIndices[out++] = stack[--depth];

        // A full table keeps decoding at 12 bits without new entries until
        // the encoder sends a clear code.
        if (previous >= 0 && next < kMaxCodes)
        {
            prefix[size_t(next)] = static_cast<uint16_t>(previous);
            suffix[size_t(next)] = first;
            ++next;
            if (next == (1 << width) && width < kMaxCodeWidth)
                ++width;
        }
        previous = code;
        firstOfPrevious = first;
    }
    return out == theCount;
}

} // namespace

Image* DecodeGif(ImageSource& theSource)
{
    ByteReader reader(theSource);
    uint8_t screen[13];
    if (!reader.Read(screen, sizeof(screen)))
        return nullptr;
    if (screen[0] != 'G' || screen[1] != 'I' || screen[2] != 'F' || screen[3] != '8' ||
        (screen[4] != '7' && screen[4] != '9'))
        return nullptr;

    uint32_t globalTable[256];
    std::fill_n(globalTable, 256, kMissingColor);
    if ((screen[10] & 0x80) && !ReadColorTable(reader, screen[10], globalTable))
        return nullptr;

    int transparent = -1;
    for (;;)
    {
        int block = reader.Next();
        if (block < 0 || block == 0x3B)
            return nullptr;   // no image before the end
        if (block == 0x21)
        {
            int label = reader.Next();
            if (label < 0)
                return nullptr;
            if (label == 0xF9)
            {
                // Graphic control: packed byte, delay (2), transparent index.
                std::vector<uint8_t> data;
                for (;;)
                {
                    int length = reader.Next();
                    if (length < 0)
                        return nullptr;
                    if (length == 0)
                        break;
                    size_t at = data.size();
                    data.resize(at + size_t(length));
                    if (!reader.Read(data.data() + at, size_t(length)))
                        return nullptr;
                }
                if (data.size() >= 4)
                    transparent = (data[0] & 1) ? data[3] : -1;
            }
            else if (!reader.SkipSubBlocks())
                return nullptr;
        }
        else if (block == 0x2C)
            break;
        // Any other byte is ignored.
    }

    uint8_t descriptor[9];
    if (!reader.Read(descriptor, sizeof(descriptor)))
        return nullptr;
    int width = descriptor[4] | descriptor[5] << 8;
    int height = descriptor[6] | descriptor[7] << 8;
    int packed = descriptor[8];
    if (width == 0 || height == 0)
        return nullptr;

    uint32_t localTable[256];
    const uint32_t* table = globalTable;
    if (packed & 0x80)
    {
        if (!ReadColorTable(reader, packed, localTable))
            return nullptr;
        table = localTable;
    }

    int minCodeSize = reader.Next();
    if (minCodeSize < 1 || minCodeSize > 8)
        return nullptr;

    size_t count = size_t(width) * size_t(height);
    if (count > kMaxImagePixels)
        return nullptr;
    // Every code takes at least minCodeSize + 1 bits and gives at most 4096
    // indices: data too short for the picture is refused before allocating.
    uint64_t maxCodes = (theSource.Remaining() + reader.Buffered()) * 8 / uint64_t(minCodeSize + 1);
    if (maxCodes * kMaxCodes < count)
        return nullptr;
    std::vector<uint8_t> indices(count);
    if (!DecodeLzw(reader, minCodeSize, indices.data(), count))
        return nullptr;
    Image* image = CreateImage(width, height, false);
    if (!image)
        return nullptr;

    uint32_t colors[256];
    std::copy_n(table, 256, colors);
    if (transparent >= 0)
        colors[transparent] = 0;

    std::vector<int> rowOrder;
    if (packed & 0x40)
        rowOrder = InterlacedRowOrder(height);
    for (int i = 0; i < height; ++i)
    {
        int y = rowOrder.empty() ? i : rowOrder[size_t(i)];
        const uint8_t* in = indices.data() + size_t(i) * size_t(width);
        uint32_t* row = image->mBits + size_t(y) * size_t(width);
        for (int x = 0; x < width; ++x)
            row[x] = colors[in[x]];
    }
    return image;
}

} // namespace Vorn::ImageLib
