/*
 * Tests a bit-stream buffer that packs values at any bit position, filling each byte from its
 * least significant bit up and storing multi-byte numbers least significant byte first. The tests
 * write mixed-width values, read them back in the same order through a separate read position, and
 * compare raw bytes where the layout matters. Strings carry a 16-bit unsigned length in front, so
 * overlong text is cut and the stream stays aligned. Reads past the stored bytes give zero or
 * empty results without moving the position. SetData, Clear and SeekFront are checked for what
 * they do to the data and to both positions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/Buffer.h"

using namespace Vorn;

namespace
{

// Copies the stored bytes into a vector so whole buffers compare with EXPECT_EQ. A buffer with
// nothing written returns a null data pointer, as the empty-buffer test shows, so that case gives
// an empty vector instead of a range built from null.
std::vector<uint8_t> Bytes(const Buffer& theBuffer)
{
    const uint8_t* aData = theBuffer.GetData();
    return aData ? std::vector<uint8_t>(aData, aData + theBuffer.GetDataLen()) : std::vector<uint8_t>();
}

} // namespace

// The 3-bit 5 (101) fills bits 0 to 2 of byte 0, and the byte 0xFF then fills bits 3 to 10. That
// gives byte 0 = 11111101 = 0xFD and byte 1 = 00000111 = 0x07: 11 bits in 2 bytes.
TEST(Buffer, BitLayoutOfMixedWidthWrites)
{
    Buffer aBuffer;
    aBuffer.WriteNumBits(5, 3);
    aBuffer.WriteByte(0xFF);
    EXPECT_EQ(Bytes(aBuffer), (std::vector<uint8_t>{0xFD, 0x07}));
    EXPECT_EQ(aBuffer.GetDataBitSize(), 11);
    EXPECT_EQ(aBuffer.GetDataLen(), 2u);
    EXPECT_EQ(aBuffer.ReadNumBits(3, false), 5);
    EXPECT_EQ(aBuffer.ReadByte(), 0xFF);
    EXPECT_TRUE(aBuffer.AtEnd());

    // The third byte does not exist: 0, and the position stays at 11.
    EXPECT_EQ(aBuffer.ReadByte(), 0);
    EXPECT_EQ(aBuffer.GetReadBitPos(), 11);

    // Multi-byte values are least significant byte first.
    Buffer aNumbers;
    aNumbers.WriteShort(0x1234);
    aNumbers.WriteLong(0x0A0B0C0D);
    aNumbers.WriteBoolean(true);
    EXPECT_EQ(Bytes(aNumbers), (std::vector<uint8_t>{0x34, 0x12, 0x0D, 0x0C, 0x0B, 0x0A, 0x01}));
    // Bits above the width are ignored.
    Buffer aMasked;
    // Only the low 4 bits of 0xFF are kept, giving 0x0F. The next 4 zero bits fill the high half,
    // so the byte stays 0x0F.
    aMasked.WriteNumBits(0xFF, 4);
    aMasked.WriteNumBits(0, 4);
    EXPECT_EQ(Bytes(aMasked), (std::vector<uint8_t>{0x0F}));
}

TEST(Buffer, SignExtensionFollowsTheLastBitTaken)
{
    // The top bit of the width decides the sign. For example, 100 read as 3 signed bits is -4, but
    // 4 when read unsigned. 0x8000 read as 16 signed bits is -32768. A full 32-bit value is
    // returned as it stands.
    struct Case { int bits; int width; bool sign; int expected; } cases[] = {
        {0b111, 3, true, -1},
        {0b001, 3, true, 1},
        {0b100, 3, true, -4},
        {0b100, 3, false, 4},
        {0x7FFF, 16, true, 0x7FFF},
        {0x8000, 16, true, -32768},
        {int(0x80000000u), 32, true, int(0x80000000u)},
    };
    for (const Case& c : cases)
    {
        Buffer aBuffer;
        aBuffer.WriteNumBits(c.bits, c.width);
        EXPECT_EQ(aBuffer.ReadNumBits(c.width, c.sign), c.expected) << c.bits << "/" << c.width;
    }
}

TEST(Buffer, ValuesRoundTripAtEveryBitOffset)
{
    // The leading field of 0 to 7 bits moves every later value off byte boundaries, so each one is
    // read across two bytes at least once.
    for (int anOffset = 0; anOffset < 8; ++anOffset)
    {
        Buffer aBuffer;
        aBuffer.WriteNumBits(0x55, anOffset);
        aBuffer.WriteByte(0xA7);
        aBuffer.WriteShort(-2);
        aBuffer.WriteLong(-123456789);
        aBuffer.WriteBoolean(false);
        aBuffer.WriteBoolean(true);
        aBuffer.WriteString("deep water");
        aBuffer.WriteString("");
        const uint8_t aRaw[3] = {1, 0x80, 0xFF};
        aBuffer.WriteBytes(aRaw, 3);
        aBuffer.WriteNumBits(0x1ABCD, 17);

        // Only the low anOffset bits of 0x55 were stored. For example, offset 3 keeps 101 = 5, and
        // offset 0 stores and reads nothing, giving 0.
        EXPECT_EQ(aBuffer.ReadNumBits(anOffset, false), 0x55 & ((1 << anOffset) - 1));
        EXPECT_EQ(aBuffer.ReadByte(), 0xA7) << anOffset;
        EXPECT_EQ(aBuffer.ReadShort(), -2) << anOffset;
        EXPECT_EQ(aBuffer.ReadLong(), -123456789) << anOffset;
        EXPECT_FALSE(aBuffer.ReadBoolean());
        EXPECT_TRUE(aBuffer.ReadBoolean());
        EXPECT_EQ(aBuffer.ReadString(), "deep water") << anOffset;
        EXPECT_EQ(aBuffer.ReadString(), "");
        uint8_t aBack[3] = {};
        aBuffer.ReadBytes(3, aBack);
        EXPECT_EQ(std::vector<uint8_t>(aBack, aBack + 3), std::vector<uint8_t>(aRaw, aRaw + 3)) << anOffset;
        EXPECT_EQ(aBuffer.ReadNumBits(17, false), 0x1ABCD) << anOffset;
        EXPECT_TRUE(aBuffer.AtEnd());
        // The stored length is the bit size rounded up to whole bytes. For example, 13 bits need 2
        // bytes.
        EXPECT_EQ(aBuffer.GetDataLen(), size_t((aBuffer.GetDataBitSize() + 7) / 8));
    }
}

// A byte write at any bit offset must produce the same bytes and the same bit size as eight bits
// written with WriteNumBits.
TEST(Buffer, WriteByteMatchesEightSingleBits)
{
    for (int anOffset = 0; anOffset < 8; ++anOffset)
        for (int aValue : {0x00, 0x01, 0x80, 0xA5, 0xFF})
        {
            Buffer aBytes;
            Buffer aBits;
            aBytes.WriteNumBits(0x2D, anOffset);
            aBits.WriteNumBits(0x2D, anOffset);
            aBytes.WriteByte(uint8_t(aValue));
            aBits.WriteNumBits(aValue, 8);
            EXPECT_EQ(Bytes(aBytes), Bytes(aBits)) << anOffset << " " << aValue;
            EXPECT_EQ(aBytes.GetDataBitSize(), aBits.GetDataBitSize());
        }
}

TEST(Buffer, LongStringsKeepTheStreamInStep)
{
    // Lengths from 32768 up read back whole: the length is unsigned.
    std::string aLong(40000, 'x');
    // A different last character shows that the tail of a 40000-character string is not lost.
    aLong[39999] = 'y';
    // Longer than the 16-bit length can say: cut, with the length to match.
    std::string aTooLong(70000, 'z');
    // Offset 3 runs the same check on a stream that is not byte-aligned.
    for (int anOffset : {0, 3})
    {
        Buffer aBuffer;
        aBuffer.WriteNumBits(0, anOffset);
        EXPECT_TRUE(aBuffer.WriteString(aLong));
        // The 70000 characters are more than a 16-bit length can hold. WriteString reports false
        // but still writes kMaxStringLength characters with a matching length. The long written
        // after it then shows whether reading stays in step.
        EXPECT_FALSE(aBuffer.WriteString(aTooLong));
        aBuffer.WriteLong(0x600DF00D);
        aBuffer.ReadNumBits(anOffset, false);
        EXPECT_EQ(aBuffer.ReadString(), aLong);
        EXPECT_EQ(aBuffer.ReadString(), std::string(Buffer::kMaxStringLength, 'z'));
        EXPECT_EQ(aBuffer.ReadLong(), 0x600DF00D) << "stream out of step at offset " << anOffset;
        EXPECT_TRUE(aBuffer.AtEnd());
    }
}

TEST(Buffer, ReadsPastTheEndGiveZeroAndEmpty)
{
    Buffer anEmpty;
    EXPECT_EQ(anEmpty.GetData(), nullptr);
    EXPECT_EQ(anEmpty.GetDataLen(), 0u);
    EXPECT_TRUE(anEmpty.AtEnd());
    EXPECT_EQ(anEmpty.ReadByte(), 0);
    EXPECT_EQ(anEmpty.ReadLong(), 0);
    EXPECT_EQ(anEmpty.ReadString(), "");
    EXPECT_EQ(anEmpty.ReadNumBits(12, true), 0);
    EXPECT_EQ(anEmpty.GetReadBitPos(), 0);

    // A string whose length promises more bytes than are stored stays bounded.
    Buffer aShort;
    aShort.WriteShort(5);
    aShort.WriteByte('a');
    EXPECT_EQ(aShort.ReadString(), std::string("a\0\0\0\0", 5));

    // Bits are taken while bytes exist, whatever the bit size says.
    Buffer aBits;
    aBits.WriteNumBits(0b101, 3);
    EXPECT_EQ(aBits.ReadNumBits(8, false), 0b101);
    EXPECT_EQ(aBits.GetReadBitPos(), 8);
}

TEST(Buffer, SetDataClearAndSeekFront)
{
    Buffer aBuffer;
    const uint8_t aData[4] = {0x78, 0x56, 0x34, 0x12};
    // SetData takes 4 bytes as 32 bits of data. AtEnd stays false through the first 31 single-bit
    // reads and turns true only after bit 32.
    aBuffer.SetData(aData, 4);
    EXPECT_EQ(aBuffer.GetDataBitSize(), 32);
    for (int i = 0; i < 31; ++i)
    {
        EXPECT_FALSE(aBuffer.AtEnd()) << i;
        aBuffer.ReadNumBits(1, false);
    }
    EXPECT_FALSE(aBuffer.AtEnd());
    aBuffer.ReadNumBits(1, false);
    EXPECT_TRUE(aBuffer.AtEnd());
    aBuffer.SeekFront();
    // The bytes 78 56 34 12, read least significant first, give 0x12345678.
    EXPECT_EQ(aBuffer.ReadLong(), 0x12345678);

    // SetData keeps both positions.
    aBuffer.SetData(aData, 2);
    EXPECT_EQ(aBuffer.GetReadBitPos(), 32);
    EXPECT_EQ(aBuffer.GetDataLen(), 2u);

    // Clear drops the data and resets both positions to 0, so the next write starts a new first
    // byte.
    aBuffer.Clear();
    EXPECT_EQ(aBuffer.GetData(), nullptr);
    EXPECT_EQ(aBuffer.GetReadBitPos(), 0);
    EXPECT_EQ(aBuffer.GetWriteBitPos(), 0);
    aBuffer.WriteByte(9);
    EXPECT_EQ(Bytes(aBuffer), std::vector<uint8_t>{9});
}
