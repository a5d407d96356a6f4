#pragma once
// A growable stream of bits and bytes. Bit position p is bit p % 8 (from the
// least significant) of byte p / 8; multi-byte numbers are stored least
// significant byte first; a string is a 16-bit length and that many bytes.
// Values of any width may be written at any bit position. Reads past the
// stored bytes never fail: they give 0 (see each operation).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vorn
{

class Buffer
{
public:
    // The longest string WriteString stores whole.
    static constexpr size_t kMaxStringLength = 0xFFFF;

    Buffer() = default;
    virtual ~Buffer() = default;
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;

    // Removes all bytes; every position back to 0.
    void Clear();
    // Read position back to 0.
    void SeekFront() { mReadBitPos = 0; }
    // The bytes become a copy of theData; bit size = 8 * theLength; the read
    // and write positions stay where they are.
    void SetData(const uint8_t* theData, size_t theLength);
    void SetData(const std::vector<uint8_t>& theData) { SetData(theData.data(), theData.size()); }

    // The theNumBits low bits of theValue (0..32 bits).
    void WriteNumBits(int theValue, int theNumBits);
    void WriteByte(uint8_t theByte);
    void WriteBoolean(bool theBool) { WriteByte(theBool ? 1 : 0); }
    void WriteShort(int16_t theShort);
    void WriteLong(int32_t theLong);
    // A 16-bit length, then the bytes. A text longer than kMaxStringLength is
    // cut to that length (the length written matches what follows) and the
    // result is false.
    bool WriteString(const std::string& theString);
    void WriteBytes(const uint8_t* theBytes, size_t theLength);

    // theNumBits bits (0..32), sign-extended from the last bit taken when
    // asked; stops at the end of the stored bytes.
    int ReadNumBits(int theNumBits, bool theSignExtend);
    // 0, without moving, when the stored bytes hold fewer than 8 more bits.
    uint8_t ReadByte();
    bool ReadBoolean() { return ReadByte() != 0; }
    int16_t ReadShort();
    int32_t ReadLong();
    // The 16-bit length is read unsigned (0..65535); a missing length gives "".
    std::string ReadString();
    void ReadBytes(size_t theLength, uint8_t* theDest);

    // The first byte, or null when there are none.
    const uint8_t* GetData() const { return mData.empty() ? nullptr : mData.data(); }
    // (bit size + 7) / 8.
    size_t GetDataLen() const { return size_t((mDataBitSize + 7) / 8); }
    bool AtEnd() const { return mReadBitPos >= mDataBitSize; }

    int64_t GetDataBitSize() const { return mDataBitSize; }
    int64_t GetReadBitPos() const { return mReadBitPos; }
    int64_t GetWriteBitPos() const { return mWriteBitPos; }

private:
    void RaiseBitSize()
    {
        if (mWriteBitPos > mDataBitSize)
            mDataBitSize = mWriteBitPos;
    }

    std::vector<uint8_t> mData;
    int64_t mDataBitSize = 0;
    int64_t mReadBitPos = 0;
    int64_t mWriteBitPos = 0;
};

} // namespace Vorn
