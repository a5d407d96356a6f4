/*
 * Reads and writes a bit stream kept in a byte vector, with separate read and write bit positions
 * and a bit size. Bits are packed from the least significant bit of each byte. WriteNumBits and
 * WriteByte are the two primitives; shorts, longs, strings and byte runs are built from WriteByte,
 * and reads are built from ReadByte. The bit size is set by SetData and grows only through
 * RaiseBitSize after a write. Reads check the read position against the stored byte count rather
 * than the bit size.
 */
#include "framework/core/Buffer.h"

#include <algorithm>

namespace Vorn
{

void Buffer::Clear()
{
    mData.clear();
    mDataBitSize = 0;
    mReadBitPos = 0;
    mWriteBitPos = 0;
}

void Buffer::SetData(const uint8_t* theData, size_t theLength)
{
    if (theData && theLength > 0)
        mData.assign(theData, theData + theLength);
    else
        mData.clear();
    mDataBitSize = int64_t(mData.size()) * 8;
}

void Buffer::WriteNumBits(int theValue, int theNumBits)
{
    theNumBits = std::clamp(theNumBits, 0, 32);
    const uint32_t aValue = uint32_t(theValue);
    // Bits leave theValue least significant first, so writing 5 in 3 bits at position 0 sets bits
    // 0 and 2 of byte 0, giving 0b101.
    for (int i = 0; i < theNumBits; ++i)
    {
        // A zero byte is appended each time the position reaches a byte boundary. Bits are only
        // ORed in and are never cleared.
        if (mWriteBitPos % 8 == 0)
            mData.push_back(0);
        const size_t anIndex = size_t(mWriteBitPos / 8);
        if (anIndex >= mData.size())
            mData.resize(anIndex + 1, 0);
        if (aValue & (1u << i))
            mData[anIndex] |= uint8_t(1u << (mWriteBitPos % 8));
        ++mWriteBitPos;
    }
    RaiseBitSize();
}

void Buffer::WriteByte(uint8_t theByte)
{
    const int aShift = int(mWriteBitPos % 8);
    if (aShift == 0)
        mData.push_back(theByte);
    else if (size_t(mWriteBitPos / 8) + 1 == mData.size())
    {
        // With a shift of 3, the low 5 bits of theByte fill the top of the last stored byte, and
        // the high 3 bits start a new byte.
        mData.back() |= uint8_t(theByte << aShift);
        mData.push_back(uint8_t(theByte >> (8 - aShift)));
    }
    else
    {
        // The write position is not at the end of the stored bytes.
        WriteNumBits(theByte, 8);
        return;
    }
    mWriteBitPos += 8;
    RaiseBitSize();
}

void Buffer::WriteShort(int16_t theShort)
{
    const uint16_t aValue = uint16_t(theShort);
    WriteByte(uint8_t(aValue));
    WriteByte(uint8_t(aValue >> 8));
}

void Buffer::WriteLong(int32_t theLong)
{
    const uint32_t aValue = uint32_t(theLong);
    for (int i = 0; i < 4; ++i)
        WriteByte(uint8_t(aValue >> (8 * i)));
}

bool Buffer::WriteString(const std::string& theString)
{
    // 0xFFFF is the largest length the 16-bit prefix can hold, so the cast to uint16_t keeps it
    // exact.
    const size_t aLength = std::min(theString.size(), kMaxStringLength);
    WriteShort(int16_t(uint16_t(aLength)));
    WriteBytes(reinterpret_cast<const uint8_t*>(theString.data()), aLength);
    return aLength == theString.size();
}

void Buffer::WriteBytes(const uint8_t* theBytes, size_t theLength)
{
    if (!theBytes)
        return;
    // This fast path applies when the write position is byte-aligned at the end of the stored
    // bytes: the whole run is copied at once. Otherwise each byte goes through WriteByte.
    if (mWriteBitPos % 8 == 0 && size_t(mWriteBitPos / 8) == mData.size())
    {
        mData.insert(mData.end(), theBytes, theBytes + theLength);
        mWriteBitPos += int64_t(theLength) * 8;
        RaiseBitSize();
        return;
    }
    for (size_t i = 0; i < theLength; ++i)
        WriteByte(theBytes[i]);
}

int Buffer::ReadNumBits(int theNumBits, bool theSignExtend)
{
    theNumBits = std::clamp(theNumBits, 0, 32);
    uint32_t aResult = 0;
    bool aLastBit = false;
    for (int i = 0; i < theNumBits; ++i)
    {
        const size_t anIndex = size_t(mReadBitPos / 8);
        if (anIndex >= mData.size())
            break;
        aLastBit = (mData[anIndex] >> (mReadBitPos % 8)) & 1;
        ++mReadBitPos;
        if (aLastBit)
            aResult |= 1u << i;
    }
    // Reading 0b101 in 3 bits with sign extension sets bits 3 through 31, so the result is
    // 0xFFFFFFFD, which is -3.
    if (theSignExtend && aLastBit)
        for (int i = theNumBits; i < 32; ++i)
            aResult |= 1u << i;
    return int(aResult);
}

uint8_t Buffer::ReadByte()
{
    const int64_t aPos = mReadBitPos;
    // A position of 3 with 2 bytes stored gives (10)/8 = 1, which is less than 2, so bytes 0 and 1
    // are combined. A position of 8 with 1 byte stored gives 15/8 = 1, so the result is 0.
    if (uint64_t((aPos + 7) / 8) >= mData.size())
        return 0;
    const size_t anIndex = size_t(aPos / 8);
    const int aShift = int(aPos % 8);
    uint8_t aResult;
    if (aShift == 0)
        aResult = mData[anIndex];
    else
        aResult = uint8_t((mData[anIndex] >> aShift) | (mData[anIndex + 1] << (8 - aShift)));
    mReadBitPos += 8;
    return aResult;
}

int16_t Buffer::ReadShort()
{
    uint16_t aValue = ReadByte();
    aValue |= uint16_t(ReadByte() << 8);
    return int16_t(aValue);
}

int32_t Buffer::ReadLong()
{
    uint32_t aValue = 0;
    for (int i = 0; i < 4; ++i)
        aValue |= uint32_t(ReadByte()) << (8 * i);
    return int32_t(aValue);
}

std::string Buffer::ReadString()
{
    const size_t aLength = uint16_t(ReadShort());
    std::string aString(aLength, '\0');
    // Past the end, ReadByte gives 0, so a truncated string is padded with '\0' characters.
    for (size_t i = 0; i < aLength; ++i)
        aString[i] = char(ReadByte());
    return aString;
}

void Buffer::ReadBytes(size_t theLength, uint8_t* theDest)
{
    if (!theDest)
        return;
    for (size_t i = 0; i < theLength; ++i)
        theDest[i] = ReadByte();
}

} // namespace Vorn
