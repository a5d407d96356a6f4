// The decoded-sound cache: the file's layout, the round trip over two
// managers, staleness, archive sources, refused names, and the MP3 and AU
// sources that feed it.
#include <gtest/gtest.h>

#include <filesystem>

#include "SoundTestSupport.h"
#include "framework/core/PakInterface.h"
#include "framework/core/PakWriter.h"
#include "framework/sound/DSoundManager.h"
#include "framework/sound/SoundCache.h"
#include "framework/sound/SoundReaders.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/SoundBuffer.h"
#include "support/TestSupport.h"

using namespace Vorn;
using namespace SoundTest;
namespace fs = std::filesystem;

namespace
{

// Reads a little-endian 32-bit value at the byte offset; thePos + 3 must lie inside the string.
uint32_t Get32(const std::string& theFile, size_t thePos)
{
    return uint32_t(uint8_t(theFile[thePos])) | uint32_t(uint8_t(theFile[thePos + 1])) << 8 |
           uint32_t(uint8_t(theFile[thePos + 2])) << 16 | uint32_t(uint8_t(theFile[thePos + 3])) << 24;
}

// Each test gets its own program folder and mixer, and cache files land under
// data/cached/<name>.wav inside that folder.
class SoundCacheTest : public testing::Test
{
protected:
    void CopyFixture(const std::string& theFixture, const std::string& theTo)
    {
        // copy_file does not create folders, so the parent is made first. Overwriting lets a test
        // replace a file it copied earlier.
        fs::create_directories(fs::path(mFolder.Path(theTo)).parent_path());
        fs::copy_file(VornTest::Fixture(theFixture), mFolder.Path(theTo), fs::copy_options::overwrite_existing);
    }
    std::string CacheFile(const std::string& theName) { return mFolder.Read("data/cached/" + theName + ".wav"); }
    bool CacheExists(const std::string& theName) { return fs::exists(mFolder.Path("data/cached/" + theName + ".wav")); }
    // The samples a fresh manager loads for the name.
    std::vector<uint8_t> LoadIn(DSoundManager& theManager, const std::string& theName)
    {
        // A negative id means the load failed. The empty vector returned then is what tests check
        // for failure; otherwise the buffer's bytes are copied out.
        int anId = theManager.LoadSoundByName(theName);
        if (anId < 0)
            return {};
        Platform::SoundBuffer* aBuffer = theManager.GetBuffer(anId);
        return std::vector<uint8_t>(aBuffer->GetSamples(), aBuffer->GetSamples() + aBuffer->GetByteLength());
    }

    ProgramFolder mFolder;
    Platform::Mixer mMixer;
};

} // namespace

TEST_F(SoundCacheTest, LayoutOfTheFile)
{
    Platform::PcmFormat aFormat;
    aFormat.mChannels = 2;
    aFormat.mSampleRate = 44100;
    aFormat.mBitsPerSample = 16;
    const uint8_t kData[] = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<uint8_t> aFile = BuildCachedWav(aFormat, kData, 8, "sounds/scat_selected.ogg", 0x0123456789ABCDEFull, 0x5A);
    std::string s(aFile.begin(), aFile.end());
    ASSERT_EQ(s.size(), 95u + 8); // 71 + 24 + D
    EXPECT_EQ(s.substr(0, 4), "RIFF");
    // The RIFF size counts everything after its first 8 bytes: 103 - 8 = 95.
    EXPECT_EQ(Get32(s, 4), 87u + 8);
    EXPECT_EQ(s.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(Get32(s, 16), 16u);
    EXPECT_EQ(Get32(s, 24), 44100u);
    // The byte rate is 44100 x 2 channels x 2 bytes = 176400.
    EXPECT_EQ(Get32(s, 28), 176400u);
    EXPECT_EQ(s.substr(36, 4), "dep ");
    // The 34 bytes of the "dep " chunk are two bytes before the name, the 24-byte name, and the
    // 8-byte time. The time's low word is at 70 and its high word at 74.
    EXPECT_EQ(Get32(s, 40), 34u);
    EXPECT_EQ(s.substr(46, 24), "sounds/scat_selected.ogg");
    EXPECT_EQ(Get32(s, 70), 0x89ABCDEFu);
    EXPECT_EQ(Get32(s, 74), 0x01234567u);
    EXPECT_EQ(s.substr(78, 4), "xor ");
    // The "xor " chunk holds just the one key byte at 86, so "data" starts at 87, with its samples
    // from 95.
    EXPECT_EQ(Get32(s, 82), 1u);
    EXPECT_EQ(uint8_t(s[86]), 0x5A);
    EXPECT_EQ(s.substr(87, 4), "data");
    EXPECT_EQ(Get32(s, 91), 8u);
    // Each stored sample byte is XORed with the key, so 1 is stored as 1 ^ 0x5A.
    EXPECT_EQ(uint8_t(s[95]), 1 ^ 0x5A);
}

TEST_F(SoundCacheTest, SecondRunLoadsTheCacheInsteadOfTheSource)
{
    CopyFixture("sounds/chime_stereo_44100.ogg", "sounds/scat_selected.ogg");
    std::vector<uint8_t> aDecoded;
    {
        // Each manager sits in its own scope, so the second load goes through a fresh manager.
        DSoundManager aFirst(mMixer, false);
        aDecoded = LoadIn(aFirst, "sounds/scat_selected");
        ASSERT_FALSE(aDecoded.empty());
    }
    std::string aCache = CacheFile("sounds/scat_selected");
    // The name is 24 characters, as in the layout test, so the fixed part is again 95 bytes ahead
    // of the decoded samples.
    ASSERT_EQ(aCache.size(), 95u + aDecoded.size());
    EXPECT_EQ(Get32(aCache, 4), 87u + aDecoded.size());
    EXPECT_EQ(Get32(aCache, 40), 34u);
    uint64_t aTime = Platform::GetFileWriteTime("sounds/scat_selected.ogg");
    // Offset 70 holds the low 32 bits of the source's write time.
    EXPECT_EQ(Get32(aCache, 70), uint32_t(aTime));
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(mFolder.Path("data/cached/sounds")), fs::directory_iterator()), 1);

    // Ruin the source but keep its time: only the cache can give the sound.
    auto aStamp = fs::last_write_time(mFolder.Path("sounds/scat_selected.ogg"));
    mFolder.Write("sounds/scat_selected.ogg", "not ogg any more");
    fs::last_write_time(mFolder.Path("sounds/scat_selected.ogg"), aStamp);
    DSoundManager aSecond(mMixer, false);
    EXPECT_EQ(LoadIn(aSecond, "sounds/scat_selected"), aDecoded);
}

TEST_F(SoundCacheTest, ChangedSourceTimeMakesTheCacheStale)
{
    CopyFixture("sounds/chime_stereo_44100.ogg", "sounds/s.ogg");
    {
        DSoundManager aFirst(mMixer, false);
        ASSERT_FALSE(LoadIn(aFirst, "sounds/s").empty());
    }
    std::string aBefore = CacheFile("sounds/s");
    auto aStamp = fs::last_write_time(mFolder.Path("sounds/s.ogg"));
    // An hour's shift makes the stored time stale, so the sound is decoded again and the cache
    // rewritten. The file keeps the same size and differs in the stored time.
    fs::last_write_time(mFolder.Path("sounds/s.ogg"), aStamp + std::chrono::hours(1));
    DSoundManager aSecond(mMixer, false);
    ASSERT_FALSE(LoadIn(aSecond, "sounds/s").empty()); // decoded again
    std::string anAfter = CacheFile("sounds/s");
    EXPECT_EQ(anAfter.size(), aBefore.size());
    uint64_t aNewTime = Platform::GetFileWriteTime("sounds/s.ogg");
    EXPECT_EQ(Get32(anAfter, 58) | uint64_t(Get32(anAfter, 62)) << 32, aNewTime); // "dep " time, n = 12
    EXPECT_NE(anAfter, aBefore);
}

TEST_F(SoundCacheTest, CacheCutShortIsRewritten)
{
    CopyFixture("sounds/chime_stereo_44100.ogg", "sounds/s.ogg");
    {
        DSoundManager aFirst(mMixer, false);
        ASSERT_FALSE(LoadIn(aFirst, "sounds/s").empty());
    }
    std::string aWhole = CacheFile("sounds/s");
    // A cache 100 bytes short is refused, decoded again and rewritten byte for byte as before.
    mFolder.Write("data/cached/sounds/s.wav", aWhole.substr(0, aWhole.size() - 100));
    DSoundManager aSecond(mMixer, false);
    ASSERT_FALSE(LoadIn(aSecond, "sounds/s").empty());
    EXPECT_EQ(CacheFile("sounds/s"), aWhole);
}

TEST_F(SoundCacheTest, NamesThatWouldLeaveTheCacheAreNotCached)
{
    CopyFixture("sounds/chime_stereo_44100.ogg", "inner/s.ogg");
    CopyFixture("sounds/chime_stereo_44100.ogg", "ab.ogg");
    DSoundManager aManager(mMixer, false);
    struct Row
    {
        const char* mName;
    } const kRows[] = {{"inner/../inner/s"}, {"ab"}};
    for (const Row& aRow : kRows)
    {
        SCOPED_TRACE(aRow.mName);
        // Each refused name gets an empty cache path yet still loads, so the refusal only stops
        // caching.
        EXPECT_TRUE(GetSoundCachePath(aRow.mName).empty());
        EXPECT_GE(aManager.LoadSoundByName(aRow.mName), 0);
    }
    std::string anAbsolute = mFolder.Path("inner/s");
    EXPECT_TRUE(GetSoundCachePath(anAbsolute).empty());
    EXPECT_TRUE(GetSoundCachePath("\\inner\\s").empty());
    EXPECT_TRUE(GetSoundCachePath("c:inner").empty());
    EXPECT_TRUE(GetSoundCachePath("x/../../escape").empty());
    EXPECT_GE(aManager.LoadSoundByName(anAbsolute), 0);
    // None of these loads creates even the cache folder, while a plain relative name does get a
    // path.
    EXPECT_FALSE(fs::exists(mFolder.Path("data/cached")));
    EXPECT_FALSE(GetSoundCachePath("inner/s").empty());
}

TEST_F(SoundCacheTest, WavSourcesAreNotCachedAndAFailedWriteIsReported)
{
    mFolder.Write("sounds/w.wav", Wav16(1, 22050, {1, 2, 3}));
    DSoundManager aManager(mMixer, false);
    EXPECT_GE(aManager.LoadSoundByName("sounds/w"), 0);
    // WAV sources load directly and leave no cache file.
    EXPECT_FALSE(CacheExists("sounds/w"));

    CopyFixture("sounds/chime_stereo_44100.ogg", "sounds/o.ogg");
    int anId = aManager.LoadSoundByName("sounds/o");
    ASSERT_GE(anId, 0);
    // A folder where the file should go: the write fails and says so.
    fs::remove(mFolder.Path("data/cached/sounds/o.wav"));
    fs::create_directories(mFolder.Path("data/cached/sounds/o.wav"));
    EXPECT_FALSE(aManager.WriteCachedWav(GetSoundCachePath("sounds/o"), anId, "sounds/o.ogg"));
    EXPECT_FALSE(aManager.WriteCachedWav(L"", anId, "sounds/o.ogg"));
    EXPECT_FALSE(aManager.WriteCachedWav(GetSoundCachePath("sounds/p"), 256, "sounds/o.ogg"));
}

TEST_F(SoundCacheTest, ArchiveSourceKeepsTheArchiveTime)
{
    // The test needs the global archive interface to exist.
    ASSERT_NE(gPakInterface, nullptr);
    std::vector<uint8_t> anOgg;
    ASSERT_TRUE(Platform::ReadWholeFile(VornTest::Fixture("sounds/chime_stereo_44100.ogg"), anOgg));
    const Platform::FileTime kTime = 0x01D0000012345678ull;
    PakWriter aWriter;
    ASSERT_TRUE(aWriter.AddFile("sounds/cache_test_packed.ogg", anOgg, kTime));
    ASSERT_TRUE(aWriter.Write(mFolder.Path("test.pak")));
    ASSERT_TRUE(gPakInterface->AddArchive(mFolder.Path("test.pak")));
    // For a file inside an archive, the source time is the one recorded in the archive, not a
    // file-system time.
    EXPECT_EQ(GetSourceWriteTime("sounds/cache_test_packed.ogg"), kTime);
    {
        DSoundManager aFirst(mMixer, false);
        ASSERT_FALSE(LoadIn(aFirst, "sounds/cache_test_packed").empty());
    }
    std::string aCache = CacheFile("sounds/cache_test_packed");
    const size_t n = std::string("sounds/cache_test_packed.ogg").size();
    // The time sits right after the name, at 46 + n.
    EXPECT_EQ(Get32(aCache, 46 + n) | uint64_t(Get32(aCache, 50 + n)) << 32, kTime);
    DecodedSound aSound;
    std::vector<uint8_t> aBytes(aCache.begin(), aCache.end());
    EXPECT_TRUE(ParseWav(aBytes.data(), aBytes.size(), aSound)); // valid while the archive holds that time
}

TEST_F(SoundCacheTest, AuSourceIsDecodedAndCached)
{
    std::string aData("\x00\x80\xFF\x7F", 4);
    mFolder.Write("sounds/u.au", Au(24, 4, 1, 8000, 1, aData));
    DSoundManager aManager(mMixer, false);
    int anId = aManager.LoadSoundByName("sounds/u");
    ASSERT_GE(anId, 0);
    // Four data bytes give 8 bytes of samples, two per input byte.
    EXPECT_EQ(aManager.GetSoundSize(anId), 8u);
    EXPECT_TRUE(CacheExists("sounds/u"));
}

TEST_F(SoundCacheTest, Mp3OnlyWithTheDecoderSwitchedOn)
{
    CopyFixture("sounds/tone_mono_22050.mp3", "sounds/m.mp3");
    {
        DSoundManager anOff(mMixer, false);
        // With the decoder off, both loading by name and LoadMp3 fail.
        EXPECT_EQ(anOff.LoadSoundByName("sounds/m"), -1);
        EXPECT_FALSE(anOff.LoadMp3(3, "sounds/m.mp3"));
    }
    DSoundManager anOn(mMixer, true);
    int anId = anOn.LoadSoundByName("sounds/m");
    ASSERT_GE(anId, 0);
    const Platform::SoundBuffer* aBuffer = anOn.GetBuffer(anId);
    EXPECT_EQ(aBuffer->GetFormat().mChannels, 1);
    EXPECT_EQ(aBuffer->GetFormat().mBitsPerSample, 16);
    EXPECT_EQ(aBuffer->GetFormat().mSampleRate, 22050u);
    // A quarter of a second, give or take the encoder's padding.
    EXPECT_GE(aBuffer->GetByteLength(), 2u * 22050 / 4);
    // 22050 / 4 is 5512 samples of 2 bytes. The bounds run from 11025 bytes up to 2 x (5512 +
    // 3000) = 17024.
    EXPECT_LE(aBuffer->GetByteLength(), 2u * (22050 / 4 + 3000));
    EXPECT_TRUE(CacheExists("sounds/m"));
    // The "dep " chunk's size is the name length plus 10: 12 + 10 = 22 here, as 24 + 10 = 34 in
    // the layout test.
    EXPECT_EQ(Get32(CacheFile("sounds/m"), 40), uint32_t(std::string("sounds/m.mp3").size() + 10));
}
