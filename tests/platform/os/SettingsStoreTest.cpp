/*
 * Tests a settings store kept as a text file under a scratch folder: values of every kind are
 * written, flushed and read back by a second store on the same path, and names are matched without
 * regard to case. Other tests feed the loader hand-written or damaged files and check what it
 * keeps and that it reports Corrupt. Further tests push it past its bounds on names, sizes, path
 * length, keys and values, and check that failed writes are reported. Each test gets a fresh
 * scratch folder from the fixture, so tests never see each other's files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/Files.h"
#include "platform/os/SettingsStore.h"
#include "support/ScratchFolder.h"

using namespace Vorn::Platform;
namespace fs = std::filesystem;

namespace
{

// The fixture gives every test its own folder. The store file's path is built but not created, so
// a store that loads before anything is written sees NotFound.
class SettingsStoreTest : public testing::Test
{
protected:
    std::string ReadFile() const { return mScratch.Read("vorn/settings.reg"); }
    void WriteFile(const std::string& theText) const { mScratch.Write("vorn/settings.reg", theText); }

    ScratchFolder mScratch;
    // mRoot and mPath are set from mScratch, so mScratch must stay declared above them: members
    // are built in declaration order.
    const fs::path mRoot = mScratch.Root();
    const std::string mPath = mScratch.Path("vorn/settings.reg");
};

} // namespace

TEST_F(SettingsStoreTest, ValuesSurviveAFlushAndLoad)
{
    // The value mixes a quote, a percent sign, a backslash, a newline, a tab and control bytes. An
    // embedded NUL is appended after the counted part, so the file format's escaping has to carry
    // all of them and keep the full length.
    const std::string aTricky = std::string("quote\" percent% back\\slash\nline\ttab\xC3\xA9\x01", 35) + '\0' + "end";
    const std::vector<uint8_t> aBlob = {0x00, 0xFF, 0x10, 0x22};
    {
        SettingsStore aStore(mPath);
        EXPECT_EQ(aStore.Load(), SettingsResult::NotFound);
        EXPECT_FALSE(aStore.IsDirty());
        EXPECT_EQ(aStore.SetDword("SOFTWARE\\ZELK", "MusicVolume", 28), SettingsResult::Ok);
        // uint32_t(-1) is 0xFFFFFFFF; it is read back below as int32_t -1, so all 32 bits must
        // survive.
        EXPECT_EQ(aStore.SetDword("SOFTWARE\\ZELK", "PreferredX", uint32_t(-1)), SettingsResult::Ok);
        // Forward slashes are taken as separators too: the key is later listed as Test3D under
        // SOFTWARE\ZELK.
        EXPECT_EQ(aStore.SetString("SOFTWARE/ZELK/Test3D", "RuntimeError", aTricky), SettingsResult::Ok);
        EXPECT_EQ(aStore.SetString("SOFTWARE\\ZELK", "Empty", ""), SettingsResult::Ok);
        // A name with quotes, spaces and an equals sign checks that names are escaped as well as
        // values.
        EXPECT_EQ(aStore.SetBinary("SOFTWARE\\ZELK", "Blob \"x\" = y", aBlob.data(), aBlob.size()), SettingsResult::Ok);
        const uint8_t aMulti[] = {'a', 0, 0};
        // Type 7 is not a type with a Set method of its own; it and its three raw bytes must come
        // back exactly as given.
        EXPECT_EQ(aStore.SetValue("SOFTWARE\\ZELK", "Multi", 7, aMulti, 3), SettingsResult::Ok);
        // A value with an empty name, given the dword type but only 3 bytes, is stored as it is:
        // GetValue below returns all 3 bytes.
        EXPECT_EQ(aStore.SetValue("SOFTWARE\\ZELK", "", SettingsStore::kTypeDword, "\x01\x02\x03", 3),
                  SettingsResult::Ok);
        // Opening with create set makes a key with no values, and that key must still be in the
        // file after the flush.
        ASSERT_NE(aStore.OpenKey("Other\\Empty Key", true).GetPath(), "");
        EXPECT_TRUE(aStore.IsDirty());
        ASSERT_EQ(aStore.Flush(), SettingsResult::Ok);
        EXPECT_FALSE(aStore.IsDirty());
    }

    SettingsStore aStore(mPath);
    ASSERT_EQ(aStore.Load(), SettingsResult::Ok) << ReadFile();
    uint32_t aDword = 0;
    // Key and value names are matched without regard to case.
    EXPECT_EQ(aStore.GetDword("software\\zelk", "MUSICVOLUME", aDword), SettingsResult::Ok);
    EXPECT_EQ(aDword, 28u);
    // A trailing separator on a key path is ignored.
    EXPECT_EQ(aStore.GetDword("SOFTWARE\\ZELK\\", "PreferredX", aDword), SettingsResult::Ok);
    EXPECT_EQ(int32_t(aDword), -1);
    std::string aString;
    EXPECT_EQ(aStore.GetString("Software\\Zelk\\test3d", "runtimeerror", aString), SettingsResult::Ok);
    EXPECT_EQ(aString, aTricky);
    EXPECT_EQ(aStore.GetString("SOFTWARE\\ZELK", "Empty", aString), SettingsResult::Ok);
    EXPECT_EQ(aString, "");
    std::vector<uint8_t> aBytes;
    EXPECT_EQ(aStore.GetBinary("SOFTWARE\\ZELK", "blob \"x\" = Y", aBytes), SettingsResult::Ok);
    EXPECT_EQ(aBytes, aBlob);
    uint32_t aType = 0;
    EXPECT_EQ(aStore.GetValue("SOFTWARE\\ZELK", "multi", aType, aBytes), SettingsResult::Ok);
    EXPECT_EQ(aType, 7u);
    EXPECT_EQ(aBytes, (std::vector<uint8_t>{'a', 0, 0}));
    EXPECT_EQ(aStore.GetValue("SOFTWARE\\ZELK", "", aType, aBytes), SettingsResult::Ok);
    EXPECT_EQ(aType, SettingsStore::kTypeDword);
    EXPECT_EQ(aBytes.size(), 3u);

    // Names keep the case they were made with.
    EXPECT_EQ(aStore.GetSubkeyNames("software"), std::vector<std::string>{"ZELK"});
    EXPECT_EQ(aStore.GetSubkeyNames("SOFTWARE\\zelk"), std::vector<std::string>{"Test3D"});
    // Other was made after SOFTWARE yet is listed first, so subkeys come back in name order, not
    // in the order they were made.
    EXPECT_EQ(aStore.GetSubkeyNames(""), (std::vector<std::string>{"Other", "SOFTWARE"}));
    EXPECT_TRUE(aStore.KeyExists("other\\empty key"));
    // Six values: MusicVolume, PreferredX, Empty, the blob, Multi and the empty name, which counts
    // like any other.
    EXPECT_EQ(aStore.GetValueNames("SOFTWARE\\ZELK").size(), 6u);
}

TEST_F(SettingsStoreTest, WrongTypesAndMissingValuesAreErrors)
{
    SettingsStore aStore(mPath);
    // MusicVolume is deliberately a string here, so the typed getters below meet a value of
    // another kind.
    aStore.SetString("SOFTWARE\\ZELK", "MusicVolume", "50");
    aStore.SetDword("SOFTWARE\\ZELK", "Muted", 1);
    // A dword-typed value with only 2 bytes does not pass as a dword.
    aStore.SetValue("SOFTWARE\\ZELK", "Short", SettingsStore::kTypeDword, "\x01\x02", 2);
    aStore.SetBinary("SOFTWARE\\ZELK", "Bytes", "ab", 2);

    uint32_t aDword = 77;
    std::string aString = "kept";
    std::vector<uint8_t> aBytes = {9};
    // On every WrongType the getter leaves its output as it was; the values 77, "kept" and {9}
    // were set beforehand to show this.
    EXPECT_EQ(aStore.GetDword("SOFTWARE\\ZELK", "MusicVolume", aDword), SettingsResult::WrongType);
    EXPECT_EQ(aStore.GetDword("SOFTWARE\\ZELK", "Short", aDword), SettingsResult::WrongType);
    EXPECT_EQ(aStore.GetDword("SOFTWARE\\ZELK", "Bytes", aDword), SettingsResult::WrongType);
    EXPECT_EQ(aDword, 77u) << "the output is untouched";
    EXPECT_EQ(aStore.GetString("SOFTWARE\\ZELK", "Muted", aString), SettingsResult::WrongType);
    EXPECT_EQ(aStore.GetString("SOFTWARE\\ZELK", "Bytes", aString), SettingsResult::WrongType);
    EXPECT_EQ(aString, "kept");
    EXPECT_EQ(aStore.GetBinary("SOFTWARE\\ZELK", "MusicVolume", aBytes), SettingsResult::WrongType);
    EXPECT_EQ(aBytes, std::vector<uint8_t>{9});

    EXPECT_EQ(aStore.GetDword("SOFTWARE\\ZELK", "Missing", aDword), SettingsResult::NotFound);
    EXPECT_EQ(aStore.GetDword("SOFTWARE\\NONE", "Muted", aDword), SettingsResult::NotFound);
    // An empty key path is refused as a bad name, not reported as missing.
    EXPECT_EQ(aStore.GetDword("", "Muted", aDword), SettingsResult::BadName);
    // A path made only of separators names no key.
    EXPECT_EQ(aStore.SetDword("\\/", "Muted", 1), SettingsResult::BadName);
    EXPECT_EQ(aStore.SetString("K", std::string(SettingsStore::kMaxNameLength + 1, 'n'), "v"), SettingsResult::BadName);
    // The size check comes before the data is read, so a null pointer with an oversize length is
    // only refused.
    EXPECT_EQ(aStore.SetBinary("K", "big", nullptr, SettingsStore::kMaxValueSize + 1), SettingsResult::BadName);
    // None of the refused Set calls on K left the key K behind.
    EXPECT_FALSE(aStore.KeyExists("K"));

    // A handle reads the same way; a key that is not there gives an invalid handle.
    SettingsKey aKey = aStore.OpenKey("software\\zelk");
    ASSERT_TRUE(aKey.IsValid());
    EXPECT_EQ(aKey.GetDword("muted", aDword), SettingsResult::Ok);
    EXPECT_EQ(aDword, 1u);
    EXPECT_EQ(aKey.GetDword("MusicVolume", aDword), SettingsResult::WrongType);
    // Opening without create never makes the key; the handle that comes back is invalid and
    // refuses both reads and writes with NotFound.
    SettingsKey aMissing = aStore.OpenKey("software\\zelk\\nothing");
    EXPECT_FALSE(aMissing.IsValid());
    EXPECT_EQ(aMissing.GetDword("muted", aDword), SettingsResult::NotFound);
    EXPECT_EQ(aMissing.SetDword("muted", 1), SettingsResult::NotFound);
}

TEST_F(SettingsStoreTest, DeletingValuesAndKeys)
{
    SettingsStore aStore(mPath);
    aStore.SetDword("SOFTWARE\\ZELK", "A", 1);
    aStore.SetDword("SOFTWARE\\ZELK\\Test3D", "B", 2);
    aStore.SetDword("SOFTWARE\\ZELK\\Test3D\\Deep", "C", 3);
    aStore.SetDword("SOFTWARE\\ZELKX", "D", 4);

    // Deleting a value matches its name without regard to case. A second delete finds nothing.
    EXPECT_EQ(aStore.DeleteValue("SOFTWARE\\ZELK", "a"), SettingsResult::Ok);
    EXPECT_EQ(aStore.DeleteValue("SOFTWARE\\ZELK", "a"), SettingsResult::NotFound);
    EXPECT_TRUE(aStore.KeyExists("SOFTWARE\\ZELK")) << "a key outlives its values";

    // DeleteKey removes the whole subtree, Deep included. ZELKX shows that a shared prefix is not
    // enough: a key is below another only when a separator follows the prefix.
    EXPECT_EQ(aStore.DeleteKey("software\\zelk\\test3d"), SettingsResult::Ok);
    EXPECT_FALSE(aStore.KeyExists("SOFTWARE\\ZELK\\Test3D\\Deep"));
    EXPECT_TRUE(aStore.KeyExists("SOFTWARE\\ZELK"));
    EXPECT_TRUE(aStore.KeyExists("SOFTWARE\\ZELKX")) << "only keys below the deleted one go";
    EXPECT_EQ(aStore.DeleteKey("software\\zelk\\test3d"), SettingsResult::NotFound);

    // The flush and reload show that the deletions reach the file and are not only held in memory.
    ASSERT_EQ(aStore.Flush(), SettingsResult::Ok);
    SettingsStore aReloaded(mPath);
    ASSERT_EQ(aReloaded.Load(), SettingsResult::Ok);
    uint32_t aDword = 0;
    EXPECT_EQ(aReloaded.GetDword("SOFTWARE\\ZELKX", "D", aDword), SettingsResult::Ok);
    EXPECT_EQ(aReloaded.GetDword("SOFTWARE\\ZELK\\Test3D", "B", aDword), SettingsResult::NotFound);
}

TEST_F(SettingsStoreTest, AFailedWriteIsReportedAndTheOldFileStays)
{
    SettingsStore aStore(mPath);
    aStore.SetDword("SOFTWARE\\ZELK", "Muted", 1);
    ASSERT_EQ(aStore.Flush(), SettingsResult::Ok);
    const std::string anOld = ReadFile();

    // The store's folder replaced by a file: nothing can be written there.
    SettingsStore aBlocked((mRoot / "vorn/settings.reg/inner.reg").string());
    aBlocked.SetDword("SOFTWARE\\ZELK", "Muted", 0);
    EXPECT_EQ(aBlocked.Flush(), SettingsResult::IoError);
    EXPECT_TRUE(aBlocked.IsDirty()) << "a failed write is not taken for a saved store";
    // With auto-flush on, each Set writes at once, so the failed write shows up in the Set's own
    // result.
    aBlocked.SetAutoFlush(true);
    EXPECT_EQ(aBlocked.SetDword("SOFTWARE\\ZELK", "Muted", 2), SettingsResult::IoError);
    // The blocked store never touched the real file.
    EXPECT_EQ(ReadFile(), anOld);

    // With auto-flush every change reaches the file at once.
    aStore.SetAutoFlush(true);
    EXPECT_EQ(aStore.SetDword("SOFTWARE\\ZELK", "Muted", 0), SettingsResult::Ok);
    SettingsStore aReader(mPath);
    ASSERT_EQ(aReader.Load(), SettingsResult::Ok);
    uint32_t aDword = 9;
    EXPECT_EQ(aReader.GetDword("SOFTWARE\\ZELK", "Muted", aDword), SettingsResult::Ok);
    EXPECT_EQ(aDword, 0u);
    // No temporary file is left beside it.
    size_t aCount = 0;
    // Only one regular file is counted, so any temporary file used to replace the store file has
    // been renamed or removed.
    for (const auto& anEntry : fs::directory_iterator(mRoot / "vorn"))
        aCount += anEntry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(aCount, 1u);
}

TEST_F(SettingsStoreTest, DamagedFilesKeepWhatCanBeRead)
{
    // Lines end in a mix of CRLF and LF. A value before any key, bad dword text (non-hex or more
    // than 8 digits), a bad string, a bad escape, an odd-length binary, a bad or unknown type, a
    // garbage line and an empty key name are all skipped, one line at a time.
    WriteFile("; settings\r\n"
              "\"Orphan\"=dword:00000001\n"                 // before any key
              "[SOFTWARE\\ZELK]\r\n"
              "\"Good\"=dword:0000002a\r\n"
              "\"BadHex\"=dword:xyz\n"
              "\"TooLong\"=dword:123456789\n"
              "\"Unclosed=string:\"a\"\n"
              "\"BadEscape\"=string:\"%zz\"\n"
              "\"OddBinary\"=binary:abc\n"
              "\"BadType\"=hex(99999999999):00\n"
              "\"Unknown\"=float:1.5\n"
              "garbage line\n"
              "[]\n"
              "\"AfterBadKey\"=dword:00000001\n"
              "[SOFTWARE\\ZELK\\Test3D]\n"
              "\"Text\"=string:\"ok%25\"\n"
              "\"NoNewlineAtEnd\"=binary:00ff");
    SettingsStore aStore(mPath);
    // Load reports Corrupt, yet everything it could read stays in the store.
    EXPECT_EQ(aStore.Load(), SettingsResult::Corrupt);
    uint32_t aDword = 0;
    EXPECT_EQ(aStore.GetDword("SOFTWARE\\ZELK", "Good", aDword), SettingsResult::Ok);
    EXPECT_EQ(aDword, 42u);
    // Only Good is left under ZELK. AfterBadKey follows the empty key header "[]", so it is
    // dropped rather than added to ZELK.
    EXPECT_EQ(aStore.GetValueNames("SOFTWARE\\ZELK"), std::vector<std::string>{"Good"});
    std::string aText;
    EXPECT_EQ(aStore.GetString("SOFTWARE\\ZELK\\Test3D", "Text", aText), SettingsResult::Ok);
    // %25 in a string stands for a single percent sign.
    EXPECT_EQ(aText, "ok%");
    std::vector<uint8_t> aBytes;
    EXPECT_EQ(aStore.GetBinary("SOFTWARE\\ZELK\\Test3D", "NoNewlineAtEnd", aBytes), SettingsResult::Ok);
    // The last line has no newline at the end and is still read.
    EXPECT_EQ(aBytes, (std::vector<uint8_t>{0x00, 0xFF}));

    // A load replaces whatever the store held.
    aStore.SetDword("Extra", "X", 1);
    // An empty file loads as Ok with no keys at all.
    WriteFile("");
    EXPECT_EQ(aStore.Load(), SettingsResult::Ok);
    EXPECT_FALSE(aStore.KeyExists("Extra"));
    EXPECT_FALSE(aStore.KeyExists("SOFTWARE"));
}

TEST_F(SettingsStoreTest, KeyPathsAndTheNumberOfKeysAreBounded)
{
    // Every key above a key is a key of its own, so a deep path costs the
    // square of its length: a short damaged file must not fill the memory.
    std::string aDeep;
    // 5000 "a\" parts make a path of 10000 characters with 5000 levels.
    for (int i = 0; i < 5000; ++i)
        aDeep += "a\\";
    // A path of exactly kMaxKeyPathLength characters is allowed; one more part pushes it over.
    const std::string aLongest(SettingsStore::kMaxKeyPathLength, 'k');

    SettingsStore aStore(mPath);
    EXPECT_EQ(aStore.SetDword(aDeep, "X", 1), SettingsResult::BadName);
    // Even creating a key refuses the deep path, and key a, its first part, is not left behind.
    EXPECT_FALSE(aStore.OpenKey(aDeep, true).IsValid());
    EXPECT_FALSE(aStore.KeyExists("a"));
    EXPECT_EQ(aStore.SetDword(aLongest, "X", 1), SettingsResult::Ok);
    EXPECT_EQ(aStore.SetDword(aLongest + "\\b", "X", 1), SettingsResult::BadName);

    // A file with a deep key and more keys than the store holds: the values
    // of the deep key are dropped, the keys that fit are kept.
    std::string aText = "[" + aDeep + "]\n\"Lost\"=dword:00000001\n[SOFTWARE\\ZELK]\n\"Kept\"=dword:00000002\n";
    // kMaxKeys + 10 one-level keys are offered, more than the store can hold.
    for (size_t i = 0; i < SettingsStore::kMaxKeys + 10; ++i)
        aText += "[k" + std::to_string(i) + "]\n";
    WriteFile(aText);
    // The deep header is refused, so Lost has no key to go in. SOFTWARE and ZELK come next in the
    // file and get in before the k-keys use up the room.
    EXPECT_EQ(aStore.Load(), SettingsResult::Corrupt);
    uint32_t aDword = 0;
    EXPECT_EQ(aStore.GetDword("SOFTWARE\\ZELK", "Kept", aDword), SettingsResult::Ok);
    EXPECT_EQ(aDword, 2u);
    EXPECT_FALSE(aStore.KeyExists("a"));
    // SOFTWARE, SOFTWARE\ZELK and as many k-keys as there is room for.
    EXPECT_EQ(aStore.GetSubkeyNames("").size(), SettingsStore::kMaxKeys - 1);
    EXPECT_TRUE(aStore.KeyExists("k0"));
    EXPECT_FALSE(aStore.KeyExists("k" + std::to_string(SettingsStore::kMaxKeys)));
    // When the store is full a new key is refused as a bad name, but a key that exists still takes
    // values.
    EXPECT_EQ(aStore.SetDword("NewKey", "X", 1), SettingsResult::BadName);
    EXPECT_EQ(aStore.SetDword("k0", "X", 1), SettingsResult::Ok) << "existing keys still take values";
}

TEST_F(SettingsStoreTest, ValuesPerKeyAndInTheStoreAreBounded)
{
    // A hostile file of many tiny values: each key keeps as many as it has
    // room for, the store as many as it holds, and the rest are dropped.
    const size_t kPerKey = SettingsStore::kMaxValuesPerKey;
    // Each key keeps at most kPerKey values, so kMaxValues / kPerKey keys are needed to fill the
    // store. Two more keys make sure the offered values go past the bound even though each key is
    // capped.
    const size_t kKeysNeeded = SettingsStore::kMaxValues / kPerKey + 2;
    std::string aText = "[SOFTWARE\\ZELK]\n\"Kept\"=dword:00000002\n";
    for (size_t k = 0; k < kKeysNeeded; ++k)
    {
        aText += "[many" + std::to_string(k) + "]\n";
        // kPerKey + 5 values per key, so each key also runs past its own bound.
        for (size_t v = 0; v < kPerKey + 5; ++v)
            aText += "\"v" + std::to_string(v) + "\"=dword:1\n";
    }
    // A later line for a name the full key already has still replaces it.
    aText += "[many0]\n\"v0\"=dword:7\n";
    WriteFile(aText);

    SettingsStore aStore(mPath);
    EXPECT_EQ(aStore.Load(), SettingsResult::Corrupt);
    uint32_t aDword = 0;
    EXPECT_EQ(aStore.GetDword("SOFTWARE\\ZELK", "Kept", aDword), SettingsResult::Ok);
    EXPECT_EQ(aStore.GetDword("many0", "v0", aDword), SettingsResult::Ok);
    EXPECT_EQ(aDword, 7u);
    size_t aTotal = aStore.GetValueNames("SOFTWARE\\ZELK").size();
    for (size_t k = 0; k < kKeysNeeded; ++k)
    {
        const size_t aCount = aStore.GetValueNames("many" + std::to_string(k)).size();
        EXPECT_LE(aCount, kPerKey) << k;
        aTotal += aCount;
    }
    EXPECT_EQ(aStore.GetValueNames("many0").size(), kPerKey);
    // Kept plus all the capped keys add up to exactly kMaxValues, so the store filled to its bound
    // and no further.
    EXPECT_EQ(aTotal, SettingsStore::kMaxValues);

    // A full store refuses new values, takes changes of existing ones, and
    // has room again once values go.
    EXPECT_EQ(aStore.SetDword("SOFTWARE\\ZELK", "New", 1), SettingsResult::BadName);
    // Changing an existing value (matched as kept, ignoring case) needs no new room.
    EXPECT_EQ(aStore.SetDword("SOFTWARE\\ZELK", "kept", 3), SettingsResult::Ok);
    EXPECT_EQ(aStore.DeleteValue("many0", "v1"), SettingsResult::Ok);
    // Deleting one value frees one place, so exactly one new value fits.
    EXPECT_EQ(aStore.SetDword("SOFTWARE\\ZELK", "New", 1), SettingsResult::Ok);
    EXPECT_EQ(aStore.SetDword("SOFTWARE\\ZELK", "Newer", 1), SettingsResult::BadName);
    // Deleting a key frees the places of all its values.
    EXPECT_EQ(aStore.DeleteKey("many1"), SettingsResult::Ok);
    EXPECT_EQ(aStore.SetDword("SOFTWARE\\ZELK", "Newer", 1), SettingsResult::Ok);

    // One key alone stops at its own bound.
    SettingsStore aFresh(mScratch.Path("other/settings.reg"));
    for (size_t v = 0; v < kPerKey; ++v)
        ASSERT_EQ(aFresh.SetDword("k", "v" + std::to_string(v), 1), SettingsResult::Ok);
    EXPECT_EQ(aFresh.SetDword("k", "one more", 1), SettingsResult::BadName);
    // The bound is per key: another key in the same store still takes the value.
    EXPECT_EQ(aFresh.SetDword("k2", "one more", 1), SettingsResult::Ok);
}

TEST_F(SettingsStoreTest, DefaultFileLivesInTheConfigFolder)
{
    // The default path is the user config folder, then the given folder name, then settings.reg.
    EXPECT_EQ(SettingsStore::DefaultFilePath("vorn"), GetUserConfigFolder() + "/vorn/settings.reg");
    // Results can be turned into their enumerator names, for messages.
    EXPECT_STREQ(SettingsResultName(SettingsResult::WrongType), "WrongType");
}
