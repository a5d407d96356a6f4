// The bit stream over bytes of any content: reads stay within the stored
// bytes, and values written at any bit position read back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/core/Buffer.h"

using namespace Vorn;

namespace
{

// abort ends the run, so the fuzzer records the input as a failure.
void Check(bool theCondition)
{
    if (!theCondition)
        abort();
}

// Takes bytes from the input, 0 once it is used up.
class Script
{
public:
    Script(const uint8_t* theData, size_t theSize) : mData(theData), mSize(theSize) {}
    bool Done() const { return mPos >= mSize; }
    // Assembles the bytes little-endian: Take(2) over 0x01 0x02 gives 0x0201. Past the end each
    // byte counts as 0, and Done turns true once every byte has been used.
    uint32_t Take(int theBytes)
    {
        uint32_t aValue = 0;
        for (int i = 0; i < theBytes; ++i)
            aValue |= uint32_t(mPos < mSize ? mData[mPos++] : 0) << (8 * i);
        return aValue;
    }

private:
    const uint8_t* mData;
    size_t mSize;
    size_t mPos = 0;
};

struct Written
{
    int mKind;
    uint32_t mValue;
    int mBits;
    std::string mText;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* theData, size_t theSize)
{
    // Reading the input itself as a stream.
    Buffer anInput;
    anInput.SetData(theData, theSize);
    // The operations are chosen from the same bytes the buffer reads as data.
    Script aReads(theData, theSize);
    const int64_t aLimit = int64_t(theSize) * 8;
    for (int i = 0; i < 4096 && !aReads.Done(); ++i)
    {
        switch (aReads.Take(1) % 8)
        {
        // The bit count runs from -4 to 35, so counts below zero and above 32 are tried too.
        case 0: anInput.ReadNumBits(int(aReads.Take(1) % 40) - 4, aReads.Take(1) & 1); break;
        case 1: anInput.ReadByte(); break;
        case 2: anInput.ReadShort(); break;
        case 3: anInput.ReadLong(); break;
        case 4: Check(anInput.ReadString().size() <= Buffer::kMaxStringLength); break;
        // The count is 0 to 63, which fits the 64-byte array.
        case 5: { uint8_t aBytes[64]; anInput.ReadBytes(aReads.Take(1) % 64, aBytes); break; }
        case 6: anInput.ReadBoolean(); break;
        // Seeks back only when the next byte is zero.
        case 7: if (aReads.Take(1) == 0) anInput.SeekFront(); break;
        }
        // The read position, in bits, must never pass the bits stored, whatever was asked.
        Check(anInput.GetReadBitPos() <= aLimit);
    }
    Check(anInput.GetDataLen() == theSize);

    // Writing values chosen by the input, then reading them back.
    Buffer aStream;
    Script aWrites(theData, theSize);
    std::vector<Written> aLog;
    for (int i = 0; i < 512 && !aWrites.Done(); ++i)
    {
        // The kind is 0 to 5, followed by a 4-byte value that every kind takes from.
        Written anItem{int(aWrites.Take(1) % 6), aWrites.Take(4), 0, {}};
        switch (anItem.mKind)
        {
        case 0:
            // 0 to 32 bits, both ends included.
            anItem.mBits = int(aWrites.Take(1) % 33);
            aStream.WriteNumBits(int(anItem.mValue), anItem.mBits);
            break;
        case 1: aStream.WriteByte(uint8_t(anItem.mValue)); break;
        case 2: aStream.WriteShort(int16_t(anItem.mValue)); break;
        case 3: aStream.WriteLong(int32_t(anItem.mValue)); break;
        case 4:
            // Length is value % 300 and each character is the value's second byte. For example,
            // 0x4142 gives 206 copies of 0x41.
            anItem.mText.assign(anItem.mValue % 300, char(anItem.mValue >> 8));
            aStream.WriteString(anItem.mText);
            break;
        case 5: aStream.WriteBoolean(anItem.mValue & 1); break;
        }
        aLog.push_back(anItem);
    }
    // Reads back in the order written, each with its own kind and bit count.
    for (const Written& anItem : aLog)
    {
        switch (anItem.mKind)
        {
        case 0:
        {
            // 1u << 32 is undefined, so 32 bits gets the full mask directly. Five bits gives 0x1F
            // and zero bits gives 0, so only the low bits are compared.
            const uint32_t aMask = anItem.mBits == 32 ? 0xFFFFFFFFu : ((1u << anItem.mBits) - 1);
            Check((uint32_t(aStream.ReadNumBits(anItem.mBits, false)) & aMask) == (anItem.mValue & aMask));
            break;
        }
        case 1: Check(aStream.ReadByte() == uint8_t(anItem.mValue)); break;
        case 2: Check(aStream.ReadShort() == int16_t(anItem.mValue)); break;
        case 3: Check(aStream.ReadLong() == int32_t(anItem.mValue)); break;
        case 4: Check(aStream.ReadString() == anItem.mText); break;
        case 5: Check(aStream.ReadBoolean() == bool(anItem.mValue & 1)); break;
        }
    }
    // Once every value has been read back, nothing written may be left over.
    Check(aStream.AtEnd());
    return 0;
}
