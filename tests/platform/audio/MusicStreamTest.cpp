// Music streams: the mixed output against Tremor's own decode of the file,
// volume, looping across the seam, playing out, position and refusals.
#include <gtest/gtest.h>

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "support/ScratchFolder.h"
#include "support/TestSupport.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/MusicStream.h"

using namespace Vorn::Platform;

namespace
{

// VornTest::Fixture turns these relative names into the paths of the fixture files.
const std::string kStereo = VornTest::Fixture("sounds/chime_stereo_44100.ogg");
const std::string kMono = VornTest::Fixture("sounds/tone_mono_22050.ogg");

// The whole file decoded straight with Tremor, as interleaved samples.
std::vector<int16_t> DecodeWithTremor(const std::string& thePath)
{
    // Returns an empty vector when the file cannot be opened or read as Vorbis, which the callers'
    // size and length checks then catch.
    std::vector<int16_t> aSamples;
    FILE* aFile = std::fopen(thePath.c_str(), "rb");
    OggVorbis_File aVorbis;
    if (aFile == nullptr || ov_open(aFile, &aVorbis, nullptr, 0) < 0)
        return aSamples;
    char aChunk[4096];
    int aBitstream = 0;
    long aGot = 0;
    // ov_read returns the number of bytes it wrote, as interleaved 16-bit samples; 0 at the end of
    // the stream or a negative error ends the loop.
    while ((aGot = ov_read(&aVorbis, aChunk, sizeof(aChunk), &aBitstream)) > 0)
        aSamples.insert(aSamples.end(), reinterpret_cast<int16_t*>(aChunk), reinterpret_cast<int16_t*>(aChunk + aGot));
    ov_clear(&aVorbis);
    return aSamples;
}

std::vector<int16_t> Pull(Mixer& theMixer, int theFrames)
{
    // Unlike the mixer test's Render, the output starts at zero here, since these checks compare
    // against decoded data and silence.
    std::vector<int16_t> anOut(size_t(theFrames) * 2);
    theMixer.Render(anOut.data(), theFrames);
    return anOut;
}

} // namespace

// The mixed output of the first 8000 frames must equal Tremor's decode scaled by the stream gain:
// volume 1.0 is gain 65536 and 0.5 is exactly 32768, each applied with >> 16.
TEST(MusicStream, FullVolumeMatchesTheDecoderAndHalfVolumeHalves)
{
    std::vector<int16_t> aReference = DecodeWithTremor(kStereo);
    ASSERT_GT(aReference.size(), 20000u);
    for (float aVolume : {1.0f, 0.5f})
    {
        SCOPED_TRACE(aVolume);
        Mixer aMixer;
        std::string anError;
        auto aStream = MusicStream::Open(aMixer, kStereo, anError);
        ASSERT_TRUE(aStream) << anError;
        // GetLength counts stereo frames, so it is half the interleaved sample count.
        EXPECT_EQ(aStream->GetLength(), int(aReference.size() / 2));
        aStream->SetVolume(aVolume);
        aStream->Play();
        std::vector<int16_t> anOut = Pull(aMixer, 8000);
        int32_t aGain = aVolume == 1.0f ? 65536 : 32768;
        for (size_t i = 0; i < anOut.size(); i++)
            ASSERT_EQ(anOut[i], (int32_t(aReference[i]) * aGain) >> 16) << i;
        // Stream positions count source frames, not bytes.
        EXPECT_EQ(aStream->GetPosition(), 8000);
    }
}

// A repeating stream seeked to 100 frames before its end must continue from frame 0 without a gap,
// and a one-shot stream must play its last frames and then stop.
TEST(MusicStream, RepeatingCrossesTheSeamAndOneShotPlaysOut)
{
    std::vector<int16_t> aReference = DecodeWithTremor(kStereo);
    const int aLength = int(aReference.size() / 2);
    Mixer aMixer;
    std::string anError;
    auto aStream = MusicStream::Open(aMixer, kStereo, anError);
    ASSERT_TRUE(aStream) << anError;
    aStream->SetRepeat(true);
    aStream->Play();
    aStream->SetPosition(aLength - 100);
    // FillRing is called after the seek so the ring that Render reads already holds data decoded
    // from the new position.
    aStream->FillRing();
    std::vector<int16_t> anOut = Pull(aMixer, 300);
    for (int i = 0; i < 300; i++)
    {
        // Output frame i maps to source frame (length - 100 + i) mod length, so after 300 frames
        // the stream stands at frame 200 of the next pass.
        int aFrame = (aLength - 100 + i) % aLength;
        ASSERT_EQ(anOut[2 * size_t(i)], aReference[2 * size_t(aFrame)]) << i;
    }
    EXPECT_EQ(aStream->GetPosition(), 200);
    EXPECT_TRUE(aStream->IsPlaying());

    aStream->SetRepeat(false);
    aStream->SetPosition(aLength - 50);
    aStream->FillRing();
    anOut = Pull(aMixer, 200);
    // Fifty frames remain from here; frame 60 lies past the end, so it is silence and the stream
    // has stopped.
    EXPECT_EQ(anOut[0], aReference[2 * size_t(aLength - 50)]);
    EXPECT_EQ(anOut[2 * 60], 0);
    EXPECT_FALSE(aStream->IsPlaying());
}

// A 22050 Hz mono stream rendered at the mixer rate advances half a source frame per output frame,
// so 2000 output frames consume 1000 source frames.
TEST(MusicStream, OtherRatesAreResampledToTheMixer)
{
    std::vector<int16_t> aReference = DecodeWithTremor(kMono); // 22050 Hz mono
    Mixer aMixer;
    std::string anError;
    auto aStream = MusicStream::Open(aMixer, kMono, anError);
    ASSERT_TRUE(aStream) << anError;
    EXPECT_EQ(aStream->GetSampleRate(), 22050u);
    aStream->Play();
    std::vector<int16_t> anOut = Pull(aMixer, 2000);
    // Every second output frame lands on a source frame, the ones between
    // lie between their neighbours; both channels carry the mono signal.
    for (int i = 0; i < 999; i++)
    {
        ASSERT_EQ(anOut[2 * size_t(2 * i)], aReference[size_t(i)]) << i;
        ASSERT_EQ(anOut[2 * size_t(2 * i) + 1], aReference[size_t(i)]) << i;
        int16_t aMiddle = anOut[2 * size_t(2 * i + 1)];
        ASSERT_GE(aMiddle, std::min(aReference[size_t(i)], aReference[size_t(i) + 1])) << i;
        ASSERT_LE(aMiddle, std::max(aReference[size_t(i)], aReference[size_t(i) + 1])) << i;
    }
    EXPECT_EQ(aStream->GetPosition(), 1000);
}

// Stop silences the output but keeps the position: it stays at 500 through a further 500 rendered
// frames.
TEST(MusicStream, StoppedStreamIsSilentAndKeepsItsPlace)
{
    Mixer aMixer;
    std::string anError;
    auto aStream = MusicStream::Open(aMixer, kStereo, anError);
    ASSERT_TRUE(aStream) << anError;
    aStream->Play();
    Pull(aMixer, 500);
    aStream->Stop();
    std::vector<int16_t> anOut = Pull(aMixer, 500);
    for (int16_t s : anOut)
        ASSERT_EQ(s, 0);
    EXPECT_EQ(aStream->GetPosition(), 500);
}

// A missing file and 5000 bytes that are not Ogg must both be refused, each with a non-empty error
// message.
TEST(MusicStream, FilesThatCannotStreamAreRefused)
{
    ScratchFolder aFolder;
    aFolder.Write("noise.ogg", std::string(5000, 'x'));
    Mixer aMixer;
    for (const std::string& aPath : {aFolder.Path("missing.ogg"), aFolder.Path("noise.ogg")})
    {
        SCOPED_TRACE(aPath);
        std::string anError;
        EXPECT_FALSE(MusicStream::Open(aMixer, aPath, anError));
        EXPECT_FALSE(anError.empty());
    }
}

// A song of zero frames, even with repeat set, produces only silence and ends.
TEST(MusicStream, ASongWithoutSamplesPlaysOutEvenWhenRepeating)
{
    Mixer aMixer;
    std::string anError;
    auto aStream = MusicStream::Open(aMixer, VornTest::Fixture("sounds/empty_stereo_44100.ogg"), anError);
    ASSERT_TRUE(aStream) << anError;
    EXPECT_EQ(aStream->GetLength(), 0);
    aStream->SetRepeat(true);
    aStream->Play(); // returns: the decoder does not wrap round an empty song for ever
    aStream->FillRing();
    std::vector<int16_t> anOut = Pull(aMixer, 500);
    for (int16_t s : anOut)
        ASSERT_EQ(s, 0);
    EXPECT_FALSE(aStream->IsPlaying());
}
