// The WAV, AU and Ogg readers: formats taken and refused, chunk walking,
// scrambled data, and sizes bounded by the file.
#include <gtest/gtest.h>

#include "SoundTestSupport.h"
#include "framework/sound/SoundReaders.h"
#include "support/TestSupport.h"

using namespace Vorn;
using namespace SoundTest;

namespace
{

// Turns a file built as a string into bytes and returns what ParseWav makes of them. AuFile does
// the same with ParseAu.
bool Wav(const std::string& theFile, DecodedSound& theSound)
{
    std::vector<uint8_t> aBytes = Bytes(theFile);
    return ParseWav(aBytes.data(), aBytes.size(), theSound);
}

bool AuFile(const std::string& theFile, DecodedSound& theSound)
{
    std::vector<uint8_t> aBytes = Bytes(theFile);
    return ParseAu(aBytes.data(), aBytes.size(), theSound);
}

} // namespace

// Each row is a whole WAV image. On success the format fields and the raw data bytes must match,
// so the data chunk comes through byte for byte.
TEST(WavReader, ChunkWalking)
{
    const std::string kData = Samples16({1, -2, 3, -4});
    struct Row
    {
        const char* mName;
        std::string mFile;
        bool mOk;
        int mChannels;
        uint32_t mRate;
        int mBits;
    } const kRows[] = {
        {"plain", Riff(Fmt(1, 2, 44100, 16) + Chunk("data", kData)), true, 2, 44100, 16},
        {"data before fmt takes the defaults", Riff(Chunk("data", kData) + Fmt(1, 2, 44100, 8)), true, 1, 22050, 16},
        {"format tag 3 fails", Riff(Fmt(3, 1, 44100, 16) + Chunk("data", kData)), false, 0, 0, 0},
        {"a list chunk is skipped", Riff(Chunk("LIST", "INFOabcd") + Fmt(1, 1, 8000, 8) + Chunk("data", kData)), true, 1,
         8000, 8},
        {"odd chunk, next id follows at once", Riff(Chunk("junk", "abc") + Fmt(1, 1, 11025, 16) + Chunk("data", kData)),
         true, 1, 11025, 16},
        {"odd chunk, zero pad byte skipped",
         Riff(Chunk("junk", "abc") + std::string(1, '\0') + Fmt(1, 1, 11025, 16) + Chunk("data", kData)), true, 1, 11025,
         16},
        {"no data chunk", Riff(Fmt(1, 1, 11025, 16)), false, 0, 0, 0},
        {"three channels", Riff(Fmt(1, 3, 11025, 16) + Chunk("data", kData)), false, 0, 0, 0},
        {"24 bits", Riff(Fmt(1, 1, 11025, 24) + Chunk("data", kData)), false, 0, 0, 0},
        {"99 Hz", Riff(Fmt(1, 1, 99, 16) + Chunk("data", kData)), false, 0, 0, 0},
        {"100 Hz", Riff(Fmt(1, 1, 100, 16) + Chunk("data", kData)), true, 1, 100, 16},
        {"100001 Hz", Riff(Fmt(1, 1, 100001, 16) + Chunk("data", kData)), false, 0, 0, 0},
        {"not RIFF", "RIFX" + Riff(Fmt(1, 1, 100, 16) + Chunk("data", kData)).substr(4), false, 0, 0, 0},
        {"not WAVE", Riff("").substr(0, 8) + "AVI " + Fmt(1, 1, 100, 16) + Chunk("data", kData), false, 0, 0, 0},
        {"truncated fmt", Riff(Fmt(1, 1, 22050, 16).substr(0, 14)), false, 0, 0, 0},
        {"empty", "", false, 0, 0, 0},
    };
    for (const Row& aRow : kRows)
    {
        // In the "data before fmt" row, the later fmt is never applied: the result keeps 1
        // channel, 22050 Hz and 16 bits, although that fmt says 2, 44100 and 8. The odd-chunk rows
        // show a three-byte chunk is accepted both with and without a zero pad byte after it. 100
        // Hz is accepted, while 99 Hz and 100001 Hz are refused.
        SCOPED_TRACE(aRow.mName);
        DecodedSound aSound;
        ASSERT_EQ(Wav(aRow.mFile, aSound), aRow.mOk);
        if (!aRow.mOk)
            continue;
        EXPECT_EQ(aSound.mFormat.mChannels, aRow.mChannels);
        EXPECT_EQ(aSound.mFormat.mSampleRate, aRow.mRate);
        EXPECT_EQ(aSound.mFormat.mBitsPerSample, aRow.mBits);
        EXPECT_EQ(std::string(aSound.mSamples.begin(), aSound.mSamples.end()), kData);
    }
}

TEST(WavReader, DataSizeIsCheckedAgainstTheFile)
{
    std::string aFile = Riff(Fmt(1, 1, 22050, 16) + Chunk("data", Samples16({1, 2, 3, 4})));
    DecodedSound aSound;
    EXPECT_TRUE(Wav(aFile, aSound));
    // Dropping the last byte leaves the declared 8 bytes of data one byte short.
    EXPECT_FALSE(Wav(aFile.substr(0, aFile.size() - 1), aSound)); // one byte short
    std::string aHuge = Riff(Fmt(1, 1, 22050, 16)) + "data";
    // Put32 appends the size field after "data". A size of 0xFFFFFFF0 with only four bytes behind
    // it must be refused.
    Put32(aHuge, 0xFFFFFFF0u);
    EXPECT_FALSE(Wav(aHuge + "abcd", aSound));
}

TEST(WavReader, ScrambleByteAndSourceCheck)
{
    std::string aPlain = Samples16({0x1234, 0x0F0F});
    std::string aScrambled = aPlain;
    for (char& c : aScrambled)
        c = char(c ^ 0x5A);
    DecodedSound aSound;
    // A one-byte "xor " chunk gives a key applied to every data byte, so data scrambled with 0x5A
    // reads back as the plain samples.
    ASSERT_TRUE(Wav(Riff(Fmt(1, 1, 22050, 16) + Chunk("xor ", "\x5A") + Chunk("data", aScrambled)), aSound));
    EXPECT_EQ(std::string(aSound.mSamples.begin(), aSound.mSamples.end()), aPlain);

    // A "dep " chunk naming a file that does not exist holds only with time 0.
    auto Dep = [](const std::string& theName, uint64_t theTime) {
        std::string o;
        Put16(o, uint32_t(theName.size()));
        o += theName;
        Put32(o, uint32_t(theTime));
        Put32(o, uint32_t(theTime >> 32));
        return Chunk("dep ", o);
    };
    const std::string aMissing = "/nonexistent/vorn/sound.ogg";
    EXPECT_TRUE(Wav(Riff(Fmt(1, 1, 22050, 16) + Dep(aMissing, 0) + Chunk("data", aPlain)), aSound));
    EXPECT_FALSE(Wav(Riff(Fmt(1, 1, 22050, 16) + Dep(aMissing, 1) + Chunk("data", aPlain)), aSound));
    // Both 1 and 1 << 32 fail, so the high half of the time is checked as well as the low half.
    EXPECT_FALSE(Wav(Riff(Fmt(1, 1, 22050, 16) + Dep(aMissing, uint64_t(1) << 32) + Chunk("data", aPlain)), aSound));
}

TEST(AuReader, MuLawValues)
{
    struct Row
    {
        uint8_t mByte;
        int16_t mValue;
    } const kRows[] = {{0xFF, 0}, {0x80, 31616}, {0x00, -31616}, {0x7F, 0}, {0xFE, 8}, {0x7E, -8}, {0xEF, 128}};
    for (const Row& aRow : kRows)
        EXPECT_EQ(MuLawToLinear(aRow.mByte), aRow.mValue) << int(aRow.mByte);
}

TEST(AuReader, HeaderAndSizes)
{
    const std::string kData("\x00\x80\xFF\x7F", 4);
    struct Row
    {
        const char* mName;
        std::string mFile;
        bool mOk;
        int mBits;
        size_t mLength;
    } const kRows[] = {
        {"mu-law", Au(24, 4, 1, 8000, 1, kData), true, 16, 8},
        {"linear 8-bit", Au(24, 4, 2, 8000, 1, kData), true, 8, 4},
        {"16-bit linear fails", Au(24, 4, 3, 8000, 1, kData), false, 0, 0},
        {"annotation skipped", Au(32, 4, 1, 8000, 1, kData), true, 16, 8},
        {"unknown size runs to the end", Au(24, 0xFFFFFFFFu, 2, 8000, 1, kData), true, 8, 4},
        {"size past the end", Au(24, 5, 2, 8000, 1, kData), false, 0, 0},
        {"doubling wraps 32 bits", Au(24, 0x80000002u, 1, 8000, 1, kData), false, 0, 0},
        {"offset inside the header", Au(8, 4, 2, 8000, 1, kData), false, 0, 0},
        {"offset past the end", Au(4000, 4, 2, 8000, 1, kData), false, 0, 0},
        {"three channels", Au(24, 4, 2, 8000, 3, kData), false, 0, 0},
        {"rate 0", Au(24, 4, 2, 0, 1, kData), false, 0, 0},
        {"bad magic", "snd." + Au(24, 4, 2, 8000, 1, kData).substr(4), false, 0, 0},
        {"short header", Au(24, 4, 2, 8000, 1, kData).substr(0, 20), false, 0, 0},
    };
    // Encoding 1 widens each byte to a 16-bit sample, turning 4 bytes into 8, while encoding 2
    // keeps 8 bits. Size 0xFFFFFFFF reads to the end of the file. 0x80000002 doubles to a 32-bit
    // value of 4, which must still be refused. Offset 8 lies inside the 24-byte header, and offset
    // 4000 gets no padding from Au, so it points past the file.
    for (const Row& aRow : kRows)
    {
        SCOPED_TRACE(aRow.mName);
        DecodedSound aSound;
        ASSERT_EQ(AuFile(aRow.mFile, aSound), aRow.mOk);
        if (!aRow.mOk)
            continue;
        EXPECT_EQ(aSound.mFormat.mBitsPerSample, aRow.mBits);
        EXPECT_EQ(aSound.mSamples.size(), aRow.mLength);
    }
    DecodedSound aLinear;
    ASSERT_TRUE(AuFile(Au(24, 4, 2, 8000, 1, kData), aLinear));
    // 8-bit linear bytes come back with the top bit flipped: 0x00 becomes 0x80 and 0xFF becomes
    // 0x7F.
    EXPECT_EQ(aLinear.mSamples, (std::vector<uint8_t>{0x80, 0x00, 0x7F, 0xFF})); // top bit flipped
    DecodedSound aMuLaw;
    ASSERT_TRUE(AuFile(Au(24, 4, 1, 8000, 1, kData), aMuLaw));
    // The second input byte, 0x80, becomes 31616, stored little-endian in bytes 2 and 3.
    EXPECT_EQ(aMuLaw.mSamples[2], uint8_t(31616 & 0xFF));
    EXPECT_EQ(aMuLaw.mSamples[3], uint8_t(31616 >> 8));
}

// The fixture must decode to 16-bit stereo at 44100 Hz, while cut, header-only, foreign and empty
// inputs are refused.
TEST(OggReader, DecodesAndRefusesBrokenFiles)
{
    std::vector<uint8_t> aFile;
    ASSERT_TRUE(Platform::ReadWholeFile(VornTest::Fixture("sounds/chime_stereo_44100.ogg"), aFile));
    DecodedSound aSound;
    ASSERT_TRUE(DecodeOgg(aFile.data(), aFile.size(), aSound));
    EXPECT_EQ(aSound.mFormat.mChannels, 2);
    EXPECT_EQ(aSound.mFormat.mBitsPerSample, 16);
    EXPECT_EQ(aSound.mFormat.mSampleRate, 44100u);
    // 44100 frames × 2 channels × 2 bytes = 176400 bytes, 4 bytes a frame.
    EXPECT_EQ(aSound.mSamples.size(), 44100u * 4); // one second

    struct Row
    {
        const char* mName;
        std::vector<uint8_t> mBytes;
    } const kRows[] = {
        {"cut in half", std::vector<uint8_t>(aFile.begin(), aFile.begin() + long(aFile.size() / 2))},
        {"headers only", std::vector<uint8_t>(aFile.begin(), aFile.begin() + 200)},
        {"not Ogg", Bytes(std::string(4000, 'x'))},
        {"empty", {}},
    };
    for (const Row& aRow : kRows)
    {
        SCOPED_TRACE(aRow.mName);
        DecodedSound aBroken;
        EXPECT_FALSE(DecodeOgg(aRow.mBytes.data(), aRow.mBytes.size(), aBroken));
    }
}
