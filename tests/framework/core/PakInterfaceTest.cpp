/*
 * Exercises PakInterface, which serves each file either from an entry of an added archive or from
 * the disk. Tests reach it both through the global gPakInterface and through the C-style Pak*
 * functions. Each fixture test builds archives with PakWriter in a fresh scratch folder, made the
 * current folder, then opens, reads, seeks and searches by name. A handle's mRecord or mFile shows
 * which source answered the open. Names match through NormalizePath keys, an archive added later
 * replaces entries with the same key, and a damaged or unusable archive must leave the existing
 * records as they were.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/core/Buffer.h"
#include "framework/core/PakInterface.h"
#include "framework/core/PakWriter.h"
#include "platform/os/Files.h"
#include "support/ScratchFolder.h"

using namespace Vorn;
namespace fs = std::filesystem;

namespace
{

// Reads in 7-byte chunks so that reads end at uneven offsets. It stops at the first read that
// returns zero.
std::vector<uint8_t> ReadAll(PakFileHandle* theFile)
{
    std::vector<uint8_t> aData;
    uint8_t aChunk[7];
    size_t aRead;
    while ((aRead = PakRead(aChunk, 1, sizeof(aChunk), theFile)) > 0)
        aData.insert(aData.end(), aChunk, aChunk + aRead);
    return aData;
}

std::string AsText(const std::vector<uint8_t>& theData) { return std::string(theData.begin(), theData.end()); }

// Collects names in the order the search yields them. An invalid first handle means no match, and
// a search that was started must close successfully.
std::vector<std::string> ListNames(const std::string& thePattern)
{
    std::vector<std::string> aNames;
    FindData aData;
    FindHandle aSearch = PakFindFirstFile(thePattern, &aData);
    if (aSearch == kInvalidFindHandle)
        return aNames;
    do
        aNames.push_back(aData.mFileName);
    while (PakFindNextFile(aSearch, &aData));
    EXPECT_TRUE(PakFindCloseFile(aSearch));
    return aNames;
}

// Runs each test in a fresh folder (the current folder while it runs) with a
// fresh published interface.
class PakTest : public testing::Test
{
protected:
    // Changes into the scratch folder before resetting, so every relative archive or disk path a
    // test uses lands inside it. TearDown restores the old folder the same way.
    void SetUp() override
    {
        mOldFolder = fs::current_path();
        fs::current_path(mFolder);
        ResetInterface();
    }

    void TearDown() override
    {
        fs::current_path(mOldFolder);
        ResetInterface();
    }

    // Takes an absolute path under the scratch folder and passes the scratch helper the part
    // relative to its root.
    void WriteDiskFile(const fs::path& thePath, const std::string& theData) const
    {
        mScratch.Write(fs::relative(thePath, mFolder).string(), theData);
    }

    // Replaces the global with a fresh interface, which must become what GetSharedPakInterface
    // returns, because tests mix the global with the free Pak* functions. ASSERT inside this
    // helper ends only the helper, not the calling test.
    static void ResetInterface()
    {
        delete gPakInterface;
        gPakInterface = new PakInterface();
        ASSERT_EQ(GetSharedPakInterface(), gPakInterface);
    }

    // The sample archive used by most tests.
    static PakWriter SampleWriter()
    {
        PakWriter aWriter;
        // The names mix backslashes, slashes and letter case so that lookups can be checked
        // against every form. Only Fish.png gets an explicit file time, and empty.bin is a
        // zero-length entry.
        aWriter.AddFile("images\\Fish.png", std::string("FISHDATA"), 0x01D0000012345678ull);
        aWriter.AddFile("images/sub/Crab.png", std::string("crab"));
        aWriter.AddFile("images\\b.jpg", std::string("jpeg"));
        aWriter.AddFile("images\\a.PNG", std::string("apng"));
        aWriter.AddFile("data\\text.txt", std::string("one\r\ntwo\r\n\r\nlast"));
        aWriter.AddFile("data\\ten.bin", std::string("0123456789"));
        aWriter.AddFile("data\\empty.bin", std::string());
        aWriter.AddFile("readme", std::string("no extension"));
        return aWriter;
    }

    void WriteSample(const std::string& thePath = "main.pak")
    {
        PakWriter aWriter = SampleWriter();
        ASSERT_TRUE(aWriter.Write(thePath)) << aWriter.GetError();
    }

    ScratchFolder mScratch;
    // Initialised from mScratch, which is declared above it; members are initialised in
    // declaration order.
    const fs::path mFolder = mScratch.Root();
    fs::path mOldFolder;
};

} // namespace

TEST(PakNormalizePath, Table)
{
    // Keys are upper case with backslashes. Runs of separators collapse, and a name followed by ..
    // is removed together with that name. A leading . or .., a . in the middle, and a leading
    // separator are all kept.
    struct Case { const char* path; const char* key; } cases[] = {
        {"images/Fish.PNG", "IMAGES\\FISH.PNG"},
        {"IMAGES\\fish.png", "IMAGES\\FISH.PNG"},
        {"images//fish.png", "IMAGES\\FISH.PNG"},
        {"images\\/\\fish.png", "IMAGES\\FISH.PNG"},
        {"images/sub/../fish.png", "IMAGES\\FISH.PNG"},
        {"sub/../fish.png", "FISH.PNG"},
        {"\\sub\\..\\fish.png", "\\FISH.PNG"},
        {"a/b/c/../../d", "A\\D"},
        {"./images/fish.png", ".\\IMAGES\\FISH.PNG"},
        {"../fish.png", "..\\FISH.PNG"},
        {"images/./fish.png", "IMAGES\\.\\FISH.PNG"},
        {"a.b/c..d", "A.B\\C..D"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PakInterface::NormalizePath(c.path), c.key) << c.path;

    // Any length.
    std::string aLong;
    // 100 segments of 7 characters plus "x.png" gives 705 characters. Nothing collapses, so the
    // key must keep the full length, with no cap on its size.
    for (int i = 0; i < 100; ++i)
        aLong += "folder/";
    aLong += "x.png";
    std::string aKey = PakInterface::NormalizePath(aLong);
    EXPECT_EQ(aKey.size(), aLong.size());
    EXPECT_EQ(aKey.substr(aKey.size() - 12), "FOLDER\\X.PNG");
}

TEST_F(PakTest, ArchiveEntriesReadUnderEveryFormOfTheirName)
{
    WriteSample();
    ASSERT_TRUE(gPakInterface->AddArchive("main.pak"));
    // The archive's own record plus eight entries.
    EXPECT_EQ(gPakInterface->GetRecords().size(), 9u);

    // An absolute path inside the current folder also reaches the archive entry, unlike an
    // absolute path outside it.
    const std::string anAbsolute = (mFolder / "images/fish.png").string();
    for (const std::string& aPath :
         {std::string("images/Fish.PNG"), std::string("IMAGES\\fish.png"), std::string("images//fish.png"),
          std::string("images/sub/../fish.png"), anAbsolute})
    {
        PakFileHandle* aFile = PakOpenFile(aPath);
        ASSERT_NE(aFile, nullptr) << aPath;
        // A non-null mRecord shows that the archive served the open, not the disk.
        EXPECT_NE(aFile->mRecord, nullptr) << aPath;
        EXPECT_EQ(AsText(ReadAll(aFile)), "FISHDATA") << aPath;
        EXPECT_EQ(PakCloseFile(aFile), 0);
    }
    const PakRecord* aRecord = gPakInterface->FindRecord("images/fish.png");
    ASSERT_NE(aRecord, nullptr);
    // The record keeps the name exactly as written into the archive, even though the lookup went
    // through the normalized key.
    EXPECT_EQ(aRecord->mFileName, "images\\Fish.png");
    EXPECT_EQ(aRecord->mFileTime, 0x01D0000012345678ull);

    // The dot component stays, so this name is not in the archive.
    EXPECT_EQ(PakOpenFile("./images/fish.png"), nullptr);
    // An absolute path outside the current folder goes to the disk.
    EXPECT_EQ(PakOpenFile("/nonexistent-folder/images/fish.png"), nullptr);
}

TEST_F(PakTest, ARemovedArchiveTakesOnlyItsOwnRecords)
{
    WriteSample();
    WriteSample("second.pak");
    ASSERT_TRUE(gPakInterface->AddArchive("main.pak"));
    ASSERT_TRUE(gPakInterface->AddArchive("second.pak"));
    EXPECT_EQ(gPakInterface->GetRecords().size(), 10u); // both selves, the entries once
    EXPECT_FALSE(gPakInterface->RemoveArchive("missing.pak"));

    // The second gave every entry last: removing it leaves the first's self.
    EXPECT_TRUE(gPakInterface->RemoveArchive("second.pak"));
    // Only one record is left. The shared keys belonged to the second archive, which added them
    // last, so removing it drops them even though the first archive also had them.
    EXPECT_EQ(gPakInterface->GetRecords().size(), 1u);
    EXPECT_EQ(gPakInterface->FindRecord("images/fish.png"), nullptr);
    EXPECT_FALSE(gPakInterface->RemoveArchive("second.pak"));

    // Added again, then the first removed: the second's entries stay readable.
    ASSERT_TRUE(gPakInterface->AddArchive("second.pak"));
    // Nine records: the second archive's own record plus its eight entries.
    EXPECT_TRUE(gPakInterface->RemoveArchive("main.pak"));
    EXPECT_EQ(gPakInterface->GetRecords().size(), 9u);
    PakFileHandle* aFile = PakOpenFile("images/fish.png");
    ASSERT_NE(aFile, nullptr);
    EXPECT_EQ(AsText(ReadAll(aFile)), "FISHDATA");
    EXPECT_EQ(PakCloseFile(aFile), 0);
}

TEST_F(PakTest, ModesAndTheDiskFallback)
{
    WriteSample();
    ASSERT_TRUE(gPakInterface->AddArchive("main.pak"));
    // The disk copy sits under "Images", a different case from the archive key, so it is not the
    // file read in the read-only modes.
    WriteDiskFile(mFolder / "Images/Fish.png", "DISK");
    WriteDiskFile(mFolder / "loose/Only.TXT", "loose file");

    // A name only on the disk, found in any case.
    PakFileHandle* aLoose = PakOpenFile("LOOSE\\only.txt");
    ASSERT_NE(aLoose, nullptr);
    // A null mRecord means the disk served the open.
    EXPECT_EQ(aLoose->mRecord, nullptr);
    EXPECT_EQ(AsText(ReadAll(aLoose)), "loose file");
    PakCloseFile(aLoose);

    // Read-only modes, in any letter case, go to the archive. A mode with '+' or 'w' goes to the
    // disk, which here finds the "DISK" copy despite the case difference in its folder name.
    struct Case { const char* mode; bool archive; } cases[] = {
        {"r", true}, {"rb", true}, {"RT", true}, {"rB", true}, {"rb+", false}, {"r+", false}, {"wb", false},
    };
    for (const Case& c : cases)
    {
        if (!c.archive && c.mode[0] == 'w')
            continue;   // checked below, it would truncate the file
        PakFileHandle* aFile = gPakInterface->OpenFile("images/fish.png", c.mode);
        ASSERT_NE(aFile, nullptr) << c.mode;
        EXPECT_EQ(aFile->mRecord != nullptr, c.archive) << c.mode;
        EXPECT_EQ(aFile->mFile != nullptr, !c.archive) << c.mode;
        gPakInterface->CloseFile(aFile);
    }
    // Opening for writing returns a disk handle whose mFile is an ordinary C stream.
    PakFileHandle* aWrite = gPakInterface->OpenFile("images/new.bin", "wb");
    ASSERT_NE(aWrite, nullptr);
    EXPECT_EQ(aWrite->mRecord, nullptr);
    fputs("written", aWrite->mFile);
    gPakInterface->CloseFile(aWrite);
    // Written into the existing folder "Images", not a new "images".
    EXPECT_TRUE(fs::exists(mFolder / "Images/new.bin"));

    EXPECT_EQ(PakOpenFile("missing/file.png"), nullptr);
    EXPECT_EQ(PakOpenFile("loose"), nullptr) << "a folder is not a file";
}

TEST_F(PakTest, ReadSeekTellAndEof)
{
    WriteSample();
    ASSERT_TRUE(gPakInterface->AddArchive("main.pak"));
    PakFileHandle* aFile = PakOpenFile("data/ten.bin");
    ASSERT_NE(aFile, nullptr);

    char aBuffer[16] = {};
    // 3 elements of 4 bytes with 10 bytes left: 10 bytes copied, 2 whole elements.
    EXPECT_EQ(PakRead(aBuffer, 4, 3, aFile), 2u);
    EXPECT_EQ(std::string(aBuffer, 10), "0123456789");
    // The position advances by the 10 bytes actually copied, not by whole elements, and the end
    // flag is set.
    EXPECT_EQ(PakTell(aFile), 10);
    EXPECT_NE(PakEof(aFile), 0);
    EXPECT_EQ(PakRead(aBuffer, 1, 4, aFile), 0u);

    // Every seek returns 0, and positions are clamped into 0..10. Starting from 5, an offset of
    // -100 lands at 0. After the previous case leaves the position at 10, the unknown origin 99
    // leaves it there. 0x7FFFFFFF reaches 10 from either origin.
    struct Case { int32_t offset; int origin; int expected; } cases[] = {
        {-5, SEEK_SET, 0}, {3, SEEK_SET, 3}, {2, SEEK_CUR, 5}, {-100, SEEK_CUR, 0},
        {0, SEEK_END, 10}, {-4, SEEK_END, 6}, {50, SEEK_END, 10}, {7, 99, 10},
        {int32_t(0x7FFFFFFF), SEEK_SET, 10}, {int32_t(0x7FFFFFFF), SEEK_END, 10},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(PakSeek(aFile, c.offset, c.origin), 0);
        EXPECT_EQ(PakTell(aFile), c.expected) << c.offset << " " << c.origin;
    }
    PakSeek(aFile, 6, SEEK_SET);
    // Seeking back from the end clears the end flag.
    EXPECT_EQ(PakEof(aFile), 0);
    EXPECT_EQ(PakRead(aBuffer, 1, 3, aFile), 3u);
    EXPECT_EQ(std::string(aBuffer, 3), "678");
    // Zero-size elements copy nothing and leave the position at 9, right after "678".
    EXPECT_EQ(PakRead(aBuffer, 0, 3, aFile), 0u);
    EXPECT_EQ(PakTell(aFile), 9);
    PakCloseFile(aFile);

    PakFileHandle* anEmpty = PakOpenFile("data/empty.bin");
    ASSERT_NE(anEmpty, nullptr);
    EXPECT_NE(PakEof(anEmpty), 0);
    // GetChar returns -1 when there is nothing left, here on an empty entry.
    EXPECT_EQ(gPakInterface->GetChar(anEmpty), -1);
    PakCloseFile(anEmpty);
}

TEST_F(PakTest, CharactersAndLines)
{
    WriteSample();
    ASSERT_TRUE(gPakInterface->AddArchive("main.pak"));
    PakInterface& aPak = *gPakInterface;

    PakFileHandle* aFile = PakOpenFile("data/text.txt");
    ASSERT_NE(aFile, nullptr);
    std::string aChars;
    // Archive reads drop every carriage return, so the CRLF text reads with LF only.
    for (int c; (c = aPak.GetChar(aFile)) != -1;)
        aChars += char(c);
    EXPECT_EQ(aChars, "one\ntwo\n\nlast");

    aPak.Seek(aFile, 0, SEEK_SET);
    EXPECT_EQ(aPak.GetChar(aFile), 'o');
    // On an archive handle, UngetChar returns its argument and steps the position back. The next
    // read gives the stored 'o', not the 'x'.
    EXPECT_EQ(aPak.UngetChar('x', aFile), 'x');
    EXPECT_EQ(aPak.GetChar(aFile), 'o') << "the pushed-back character is not stored";
    aPak.Seek(aFile, 0, SEEK_SET);
    // At position 0 there is nothing to step back over, so the position stays 0.
    EXPECT_EQ(aPak.UngetChar('x', aFile), 'x');
    EXPECT_EQ(aPak.Tell(aFile), 0);

    aPak.Seek(aFile, 0, SEEK_SET);
    char aLine[64];
    std::vector<std::string> aLines;
    // Like fgets, ReadLine keeps each newline, and the final line has none.
    while (aPak.ReadLine(aLine, sizeof(aLine), aFile))
        aLines.push_back(aLine);
    EXPECT_EQ(aLines, (std::vector<std::string>{"one\n", "two\n", "\n", "last"}));

    // A small buffer splits a line; size 1 stores only the terminator.
    aPak.Seek(aFile, 0, SEEK_SET);
    // Size 3 holds two characters plus the terminator, so the first line comes back as "on" and
    // then "e\n".
    ASSERT_NE(aPak.ReadLine(aLine, 3, aFile), nullptr);
    EXPECT_STREQ(aLine, "on");
    ASSERT_NE(aPak.ReadLine(aLine, 3, aFile), nullptr);
    EXPECT_STREQ(aLine, "e\n");
    ASSERT_NE(aPak.ReadLine(aLine, 1, aFile), nullptr);
    EXPECT_STREQ(aLine, "");

    wchar_t aWide[4] = {L'a', 0};
    EXPECT_EQ(aPak.ReadLineWide(aWide, 4, aFile), aWide);
    EXPECT_EQ(aWide[0], L'a');
    aPak.CloseFile(aFile);

    // Disk files keep the C library's behaviour.
    WriteDiskFile(mFolder / "disk.txt", "a\r\nb");
    PakFileHandle* aDisk = PakOpenFile("disk.txt");
    ASSERT_NE(aDisk, nullptr);
    EXPECT_EQ(aPak.GetChar(aDisk), 'a');
    // On the disk, the carriage return is kept, and a pushed-back 'Q' is read before the rest of
    // the line.
    EXPECT_EQ(aPak.GetChar(aDisk), '\r');
    EXPECT_EQ(aPak.UngetChar('Q', aDisk), 'Q');
    EXPECT_EQ(aPak.GetChar(aDisk), 'Q');
    ASSERT_NE(aPak.ReadLine(aLine, sizeof(aLine), aDisk), nullptr);
    EXPECT_STREQ(aLine, "\n");
    aPak.CloseFile(aDisk);
}

TEST_F(PakTest, SearchListsTheArchiveInKeyOrderThenTheDisk)
{
    WriteSample();
    ASSERT_TRUE(gPakInterface->AddArchive("main.pak"));
    // Disk matches come after all archive matches, so a name present in both places, like
    // Fish.png, is listed twice.
    WriteDiskFile(mFolder / "images/disk.png", "d");
    WriteDiskFile(mFolder / "images/Fish.png", "dup");
    WriteDiskFile(mFolder / "images/notes", "n");

    // A '*' also spans backslashes, so the sub-folder's Crab.png matches. Extensions compare
    // without case, so a.PNG matches "*.png". Within the archive, names follow key order, which
    // puts EMPTY.BIN before TEN.BIN.
    struct Case { const char* pattern; std::vector<std::string> names; } cases[] = {
        // Archive keys: IMAGES\A.PNG, IMAGES\B.JPG, IMAGES\FISH.PNG, IMAGES\SUB\CRAB.PNG.
        {"images\\*.png", {"a.PNG", "Fish.png", "Crab.png", "Fish.png", "disk.png"}},
        {"images/*", {"a.PNG", "b.jpg", "Fish.png", "Crab.png", "Fish.png", "disk.png", "notes"}},
        {"images\\*.*", {"a.PNG", "b.jpg", "Fish.png", "Crab.png", "Fish.png", "disk.png", "notes"}},
        {"images\\f*", {"Fish.png", "Fish.png"}},
        // No '*': the disk only.
        {"images\\fish.png", {"Fish.png"}},
        {"data\\*.bin", {"empty.bin", "ten.bin"}},
        {"nothing\\*", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListNames(c.pattern), c.names) << c.pattern;

    // Sizes, times and the folder bit of archive matches.
    FindData aData;
    FindHandle aSearch = PakFindFirstFile("images\\*.png", &aData);
    ASSERT_NE(aSearch, kInvalidFindHandle);
    // The first match is a.PNG, 4 bytes, flagged as a plain file.
    EXPECT_EQ(aData.mFileSizeLow, 4u);
    EXPECT_EQ(aData.mFileAttributes, 0u);
    ASSERT_TRUE(PakFindNextFile(aSearch, &aData));
    // The second match is Fish.png, 8 bytes. Its stored file time fills both the write time and
    // the creation time.
    EXPECT_EQ(aData.mFileSizeLow, 8u);
    EXPECT_EQ(aData.mLastWriteTime, 0x01D0000012345678ull);
    EXPECT_EQ(aData.mCreationTime, aData.mLastWriteTime);
    PakFindCloseFile(aSearch);

    // The folder bit: the key's last characters, as many as the pattern has
    // after its '*', hold a backslash.
    aSearch = PakFindFirstFile("images\\*\\crab.png", &aData);
    ASSERT_NE(aSearch, kInvalidFindHandle);
    EXPECT_STREQ(aData.mFileName, "Crab.png");
    // After the '*' comes "\crab.png", 9 characters. The last 9 characters of IMAGES\SUB\CRAB.PNG
    // are "\CRAB.PNG", which begins with a backslash, so the folder bit is set.
    EXPECT_EQ(aData.mFileAttributes, Platform::kFileAttributeDirectory);
    EXPECT_FALSE(PakFindNextFile(aSearch, &aData));
    EXPECT_FALSE(PakFindNextFile(aSearch, &aData)) << "a finished search stays finished";
    PakFindCloseFile(aSearch);
}

TEST_F(PakTest, MalformedArchivesAreIgnored)
{
    WriteSample("good.pak");
    std::vector<uint8_t> aGood;
    // The good archive yields the 9 records that every damaged case below must leave untouched.
    ASSERT_TRUE(Platform::ReadWholeFile("good.pak", aGood));
    ASSERT_TRUE(gPakInterface->AddArchive("good.pak"));

    // A second archive that would replace images\Fish.png, damaged in
    // various ways: nothing of it may be used.
    PakWriter aWriter;
    aWriter.AddFile("images\\Fish.png", std::string("REPLACED"));
    aWriter.AddFile("other.txt", std::string("0123456789"));
    std::vector<uint8_t> anImage;
    ASSERT_TRUE(aWriter.Build(anImage));

    // Builds a little-endian 32-bit field with each byte XORed with kPakScrambleByte, the form in
    // which these tests write directory fields.
    auto aScrambled = [](uint32_t theValue) {
        std::vector<uint8_t> aBytes;
        for (int i = 0; i < 4; ++i)
            aBytes.push_back(uint8_t(theValue >> (8 * i)) ^ kPakScrambleByte);
        return aBytes;
    };
    // Offset of the second entry's size field: header 8, entry 1 is
    // 1 + 1 + 15 + 4 + 8 = 29 bytes, then flags, length and 9 name bytes.
    const size_t aSecondSize = 8 + 29 + 2 + 9;

    struct Case { const char* what; std::vector<uint8_t> image; } cases[] = {
        {"data cut short", std::vector<uint8_t>(anImage.begin(), anImage.end() - 1)},
        {"directory cut short", std::vector<uint8_t>(anImage.begin(), anImage.begin() + 20)},
        {"header only", std::vector<uint8_t>(anImage.begin(), anImage.begin() + 6)},
        {"empty file", {}},
        {"size past the end", anImage},
        {"size near 4 GiB", anImage},
        {"version 1", anImage},
        {"not scrambled", anImage},
    };
    // These patches refer to cases by index, so the table order matters. Case 4 gets a size of
    // 1000, past the end of the file; case 5 a size near 4 GiB; case 6 a version of 1 at offset 4.
    // Case 7 gets every byte XORed back.
    std::copy_n(aScrambled(1000).begin(), 4, cases[4].image.begin() + aSecondSize);
    std::copy_n(aScrambled(0xFFFFFFF0u).begin(), 4, cases[5].image.begin() + aSecondSize);
    std::copy_n(aScrambled(1).begin(), 4, cases[6].image.begin() + 4);
    for (uint8_t& b : cases[7].image)
        b ^= kPakScrambleByte;

    for (const Case& c : cases)
    {
        {
            // The stream's scope ends before AddArchive runs, so the bytes are written out and the
            // file is closed before it is read.
            std::ofstream anOut("bad.pak", std::ios::binary | std::ios::trunc);
            anOut.write(reinterpret_cast<const char*>(c.image.data()), std::streamsize(c.image.size()));
        }
        EXPECT_FALSE(gPakInterface->AddArchive("bad.pak")) << c.what;
        // Still nine records: nothing from the damaged archive was kept, not even its own record.
        EXPECT_EQ(gPakInterface->GetRecords().size(), 9u) << c.what;
        EXPECT_EQ(gPakInterface->FindRecord("bad.pak"), nullptr) << c.what;
        EXPECT_EQ(gPakInterface->FindRecord("other.txt"), nullptr) << c.what;
        PakFileHandle* aFile = PakOpenFile("images/fish.png");
        ASSERT_NE(aFile, nullptr);
        EXPECT_EQ(AsText(ReadAll(aFile)), "FISHDATA") << c.what;
        PakCloseFile(aFile);
    }

    // A missing archive is refused as well; the disk serves every name.
    EXPECT_FALSE(gPakInterface->AddArchive("missing.pak"));
    WriteDiskFile(mFolder / "other.txt", "from disk");
    PakFileHandle* aFile = PakOpenFile("other.txt");
    ASSERT_NE(aFile, nullptr);
    EXPECT_EQ(AsText(ReadAll(aFile)), "from disk");
    PakCloseFile(aFile);
}

TEST_F(PakTest, LaterArchivesReplaceEntriesAndAnyArchivePathWorks)
{
    WriteSample();
    PakWriter aWriter;
    aWriter.AddFile("images\\FISH.PNG", std::string("second"));
    fs::create_directories(mFolder / "sub");
    ASSERT_TRUE(aWriter.Write("sub/second.pak"));

    ASSERT_TRUE(gPakInterface->AddArchive("main.pak"));
    // The archive path is found on the disk despite its different case. The later archive's entry
    // replaces FISH.PNG.
    ASSERT_TRUE(gPakInterface->AddArchive("SUB/Second.pak"));
    PakFileHandle* aFile = PakOpenFile("images/fish.png");
    ASSERT_NE(aFile, nullptr);
    EXPECT_EQ(AsText(ReadAll(aFile)), "second");
    PakCloseFile(aFile);

    // The archive itself reads back descrambled under its own name.
    Buffer aBuffer;
    ASSERT_TRUE(ReadFileToBuffer("sub/second.pak", aBuffer));
    // These first four bytes equal kPakMagic only after descrambling; the unscrambled case above
    // shows a raw magic number is refused.
    EXPECT_EQ(aBuffer.ReadLong(), int32_t(kPakMagic));
}

TEST_F(PakTest, ReadFileToBuffer)
{
    WriteSample();
    ASSERT_TRUE(gPakInterface->AddArchive("main.pak"));
    WriteDiskFile(mFolder / "empty.txt", "");

    Buffer aBuffer;
    ASSERT_TRUE(ReadFileToBuffer("data/ten.bin", aBuffer));
    EXPECT_EQ(aBuffer.GetDataLen(), 10u);
    EXPECT_EQ(aBuffer.ReadByte(), '0');

    // Each successful read replaces what the buffer held. An empty disk file leaves no data
    // pointer at all.
    aBuffer.WriteByte(1);
    ASSERT_TRUE(ReadFileToBuffer("empty.txt", aBuffer));
    EXPECT_EQ(aBuffer.GetDataLen(), 0u);
    EXPECT_EQ(aBuffer.GetData(), nullptr);
    ASSERT_TRUE(ReadFileToBuffer("data/empty.bin", aBuffer));
    EXPECT_EQ(aBuffer.GetDataLen(), 0u);

    aBuffer.WriteByte(7);
    EXPECT_FALSE(ReadFileToBuffer("missing.bin", aBuffer));
    EXPECT_EQ(aBuffer.GetDataLen(), 1u) << "untouched when the file cannot be opened";
}

TEST_F(PakTest, WithoutAPublishedInterfaceEverythingComesFromTheDisk)
{
    WriteSample();
    ASSERT_TRUE(gPakInterface->AddArchive("main.pak"));
    WriteDiskFile(mFolder / "Images/Loose.PNG", "loose");
    // Once the global is deleted and set to null, the shared pointer follows it, and the Pak*
    // functions go straight to the disk.
    delete gPakInterface;
    gPakInterface = nullptr;
    ASSERT_EQ(GetSharedPakInterface(), nullptr);

    EXPECT_EQ(PakOpenFile("images/fish.png"), nullptr) << "archive entries are gone";
    PakFileHandle* aFile = PakOpenFile("images\\loose.png");
    ASSERT_NE(aFile, nullptr);
    EXPECT_EQ(aFile->mRecord, nullptr);
    // Disk handles seek, tell and report the end the same way archive handles do. From position 1
    // in "loose", 3 elements of 2 leave 4 bytes: 2 whole elements, and the end is reached.
    EXPECT_EQ(PakSeek(aFile, 0, SEEK_END), 0);
    EXPECT_EQ(PakTell(aFile), 5);
    EXPECT_EQ(PakSeek(aFile, 1, SEEK_SET), 0);
    char aBuffer[8] = {};
    EXPECT_EQ(PakRead(aBuffer, 2, 3, aFile), 2u);
    EXPECT_EQ(std::string(aBuffer, 4), "oose");
    EXPECT_NE(PakEof(aFile), 0) << "the short read reached the end";
    EXPECT_EQ(PakSeek(aFile, 0, SEEK_SET), 0);
    EXPECT_EQ(PakEof(aFile), 0);
    EXPECT_EQ(PakCloseFile(aFile), 0);
    // Closing a null handle returns -1, not 0.
    EXPECT_EQ(PakCloseFile(nullptr), -1);

    EXPECT_EQ(ListNames("IMAGES/*.*"), std::vector<std::string>{"Loose.PNG"});

    // A new interface publishes itself again.
    gPakInterface = new PakInterface();
    EXPECT_EQ(GetSharedPakInterface(), gPakInterface);
    PakInterface aSecond;
    EXPECT_EQ(GetSharedPakInterface(), gPakInterface) << "the first interface keeps the slot";
}

TEST_F(PakTest, WideOpensReadTheDisk)
{
    WriteSample();
    ASSERT_TRUE(gPakInterface->AddArchive("main.pak"));
    WriteDiskFile(mFolder / "cached/Ünïcode.wav", "wave");
    // U+00DC, U+00EF as UTF-16 units.
    std::wstring aPath = L"cached/\x00DCn\x00EF" L"code.wav";
    // A wide name opens the disk file despite the non-ASCII characters in it.
    PakFileHandle* aFile = PakOpenFileWide(aPath);
    ASSERT_NE(aFile, nullptr);
    EXPECT_EQ(aFile->mRecord, nullptr);
    EXPECT_EQ(AsText(ReadAll(aFile)), "wave");
    PakCloseFile(aFile);
    EXPECT_EQ(PakOpenFileWide(L"images/fish.png"), nullptr) << "wide opens never read the archive";
}

TEST_F(PakTest, ReadsOfAnyShapeAgreeAcrossTheEntryBuffer)
{
    // An entry larger than a handle's buffer, read in pieces that start and
    // end on both sides of the buffer's edges, with seeks between them.
    std::string aBig(3 * PakFileHandle::kBufferSize + 123, '\0');
    // A fixed linear congruential sequence gives each position its own byte, so a piece read from
    // the wrong place fails the comparison.
    uint32_t aSeed = 7;
    for (char& c : aBig)
    {
        aSeed = aSeed * 1103515245u + 12345u;
        c = char(aSeed >> 24);
    }
    PakWriter aWriter;
    aWriter.AddFile("small.bin", std::string("abc"));
    aWriter.AddFile("big.bin", aBig);
    ASSERT_TRUE(aWriter.Write("main.pak"));
    ASSERT_TRUE(gPakInterface->AddArchive("main.pak"));

    // Chunk sizes sit one below, equal to and five above the buffer size. The last is larger than
    // the whole entry, which must then come back in a single call.
    const size_t kSizes[] = {1, 7, 4096, size_t(PakFileHandle::kBufferSize) - 1, size_t(PakFileHandle::kBufferSize),
                             size_t(PakFileHandle::kBufferSize) + 5, aBig.size() + 10};
    for (size_t aChunk : kSizes)
    {
        SCOPED_TRACE(aChunk);
        PakFileHandle* aFile = PakOpenFile("big.bin");
        ASSERT_NE(aFile, nullptr);
        std::string aRead;
        std::vector<char> aPiece(aChunk);
        while (size_t aCount = PakRead(aPiece.data(), 1, aChunk, aFile))
            aRead.append(aPiece.data(), aCount);
        EXPECT_TRUE(aRead == aBig);
        EXPECT_NE(PakEof(aFile), 0);

        // Back into the buffered part, then past it.
        const int32_t aPositions[] = {5, PakFileHandle::kBufferSize - 2, 1, 2 * PakFileHandle::kBufferSize + 9};
        for (int32_t aPos : aPositions)
        {
            PakSeek(aFile, aPos, SEEK_SET);
            // Each read returns the whole chunk unless fewer bytes remain after the position.
            const size_t aWant = std::min<size_t>(aChunk, aBig.size() - size_t(aPos));
            ASSERT_EQ(PakRead(aPiece.data(), 1, aChunk, aFile), aWant);
            EXPECT_TRUE(std::equal(aPiece.begin(), aPiece.begin() + long(aWant), aBig.begin() + aPos)) << aPos;
        }
        PakCloseFile(aFile);
    }

    // Characters across a buffer edge, and a step back over it.
    PakFileHandle* aFile = gPakInterface->OpenFile("big.bin", "rb");
    ASSERT_NE(aFile, nullptr);
    gPakInterface->Seek(aFile, PakFileHandle::kBufferSize - 1, SEEK_SET);
    std::string aChars;
    for (int i = 0; i < 3; ++i)
    {
        int c;
        // Byte 13 is skipped on both sides, because archive character reads drop carriage returns.
        while ((c = gPakInterface->GetChar(aFile)) == 13)
        {
        }
        aChars += char(c);
        if (i == 1)
            gPakInterface->UngetChar(c, aFile), gPakInterface->GetChar(aFile);
    }
    std::string anExpected;
    for (size_t i = size_t(PakFileHandle::kBufferSize) - 1; anExpected.size() < 3; ++i)
        if (aBig[i] != 13)
            anExpected += aBig[i];
    EXPECT_EQ(aChars, anExpected);
    gPakInterface->CloseFile(aFile);
}

TEST_F(PakTest, AnArchiveCutShorterOrReplacedWhileOpenNeverCrashes)
{
    const std::string aBig(200000, 'b');
    PakWriter aWriter;
    aWriter.AddFile("first.txt", std::string("line one\nline two\n"));
    aWriter.AddFile("big.bin", aBig);
    aWriter.AddFile("last.txt", std::string("the end"));
    ASSERT_TRUE(aWriter.Write("main.pak"));
    ASSERT_TRUE(gPakInterface->AddArchive("main.pak"));
    const PakRecord* aBigRecord = gPakInterface->FindRecord("big.bin");
    ASSERT_NE(aBigRecord, nullptr);

    PakFileHandle* aReading = PakOpenFile("big.bin");
    ASSERT_NE(aReading, nullptr);
    char aFirst[1000];
    ASSERT_EQ(PakRead(aFirst, 1, sizeof(aFirst), aReading), sizeof(aFirst));

    // Cut in the middle of big.bin, as an update that rewrites the file in
    // place would for a moment.
    ASSERT_EQ(truncate("main.pak", aBigRecord->mStartPos + 100000), 0);

    std::vector<char> aRest(aBig.size());
    const size_t aGot = PakRead(aRest.data(), 1, aRest.size(), aReading);
    // Fewer than the remaining 199000 bytes arrive, because the entry now ends where the cut file
    // ends, 100000 bytes into it.
    EXPECT_LT(aGot, aRest.size() - sizeof(aFirst));
    EXPECT_NE(PakEof(aReading), 0) << "the entry ends where the archive now ends";
    EXPECT_EQ(PakRead(aRest.data(), 1, 10, aReading), 0u);
    PakCloseFile(aReading);

    // Entries wholly past the cut read nothing; a loop until the end stops.
    for (const char* aName : {"last.txt", "big.bin"})
    {
        // last.txt lies wholly past the cut, and big.bin is moved to 150000, also past it. GetChar
        // must return -1 at once and ReadLine must stop. The cap of 100000 keeps an endless
        // ReadLine from hanging the test.
        PakFileHandle* aFile = gPakInterface->OpenFile(aName, "rb");
        ASSERT_NE(aFile, nullptr);
        if (std::string(aName) == "big.bin")
            gPakInterface->Seek(aFile, 150000, SEEK_SET);
        int aChars = 0;
        while (gPakInterface->GetChar(aFile) != -1)
            ++aChars;
        EXPECT_EQ(aChars, 0) << aName;
        gPakInterface->Seek(aFile, 0, SEEK_SET);
        char aLine[64];
        int aLines = 0;
        while (gPakInterface->ReadLine(aLine, sizeof(aLine), aFile) && aLines < 100000)
            ++aLines;
        EXPECT_LT(aLines, 100000) << aName;
        EXPECT_NE(gPakInterface->IsEof(aFile), 0) << aName;
        gPakInterface->CloseFile(aFile);
    }

    // Entries before the cut still read whole.
    Buffer aBuffer;
    ASSERT_TRUE(ReadFileToBuffer("first.txt", aBuffer));
    // first.txt lies before the cut, so all 18 of its bytes still read.
    EXPECT_EQ(aBuffer.GetDataLen(), 18u);

    // Replacing the file by a rename (how an update should install it): the
    // open archive keeps reading the file it opened.
    ResetInterface();
    ASSERT_TRUE(aWriter.Write("main.pak"));
    ASSERT_TRUE(gPakInterface->AddArchive("main.pak"));
    PakWriter aNewer;
    aNewer.AddFile("other.txt", std::string("newer archive"));
    ASSERT_TRUE(aNewer.Write("main.pak"));
    // last.txt is not in the newer file, so this successful read comes from the archive opened
    // before the replacement.
    ASSERT_TRUE(ReadFileToBuffer("last.txt", aBuffer));
    EXPECT_EQ(std::string(aBuffer.GetData(), aBuffer.GetData() + aBuffer.GetDataLen()), "the end");
}

TEST_F(PakTest, AProgramArchiveThatCannotBeUsedIsReportedOnceWithItsReason)
{
    PakWriter aWriter = SampleWriter();
    std::vector<uint8_t> aGood;
    ASSERT_TRUE(aWriter.Build(aGood));
    // Entry 3 ("images\b.jpg") made to claim more data than the file holds:
    // its size field follows the first two entries and its own name.
    std::vector<uint8_t> aPastEnd = aGood;
    // Each entry takes 2 bytes, then its name, then 12 more bytes. The first two names are 15 and
    // 19 characters long, and entry 3 adds its 2 bytes and 12-byte name: 8 + 29 + 33 + 14 = 84.
    const size_t aThirdSize = 8 + (2 + 15 + 12) + (2 + 19 + 12) + 2 + 12;
    for (int i = 0; i < 4; ++i)
        aPastEnd[aThirdSize + size_t(i)] = uint8_t(0x7FFFFF00u >> (8 * i)) ^ kPakScrambleByte;
    std::vector<uint8_t> aVersion1 = aGood;
    // Byte 4 is the version field, stored scrambled like the other bytes.
    aVersion1[4] = 1 ^ kPakScrambleByte;

    struct Case
    {
        const char* what;
        std::vector<uint8_t> image;
        const char* message;    // "" when nothing is said
    } cases[] = {
        {"whole", aGood, ""},
        {"entry past the end", aPastEnd,
         "main.pak: directory entry 3 points past the end of the file; reading files from the disk\n"},
        {"directory cut", std::vector<uint8_t>(aGood.begin(), aGood.begin() + 30),
         "main.pak: directory entry 1 is cut off by the end of the file; reading files from the disk\n"},
        {"header cut", std::vector<uint8_t>(aGood.begin(), aGood.begin() + 6),
         "main.pak: the header is cut off by the end of the file; reading files from the disk\n"},
        {"not an archive", std::vector<uint8_t>(100, 'x'),
         "main.pak: not an archive (wrong magic number); reading files from the disk\n"},
        {"version 1", aVersion1, "main.pak: unsupported archive version; reading files from the disk\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh interface, so records from an earlier success do not carry
        // over.
        ResetInterface();
        {
            std::ofstream anOut("main.pak", std::ios::binary | std::ios::trunc);
            anOut.write(reinterpret_cast<const char*>(c.image.data()), std::streamsize(c.image.size()));
        }
        testing::internal::CaptureStderr();
        const bool anAdded = gPakInterface->AddArchiveOrReport("main.pak");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message);
        // AddArchiveOrReport succeeds exactly when it prints nothing. Each failure prints one line
        // with the file name and the reason.
        EXPECT_EQ(anAdded, c.message[0] == 0);
    }

    // No archive at all is no fault: nothing is said.
    ResetInterface();
    fs::remove("main.pak");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(gPakInterface->AddArchiveOrReport("main.pak"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(PakTest, ANamedPipeOrFolderIsRefusedWithoutWaiting)
{
    // A FIFO is not a regular file, so adding it as an archive must be refused without blocking.
    ASSERT_EQ(mkfifo("main.pak", 0600), 0);
    fs::create_directory("folder.pak");
    // Opening a pipe for reading waits for a writer: run it aside, so a
    // regression fails here instead of hanging the suite.
    auto anAttempt = std::async(std::launch::async, [] {
        testing::internal::CaptureStderr();
        const bool anAdded = gPakInterface->AddArchiveOrReport("main.pak");
        return std::make_pair(anAdded, testing::internal::GetCapturedStderr());
    });
    if (anAttempt.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
    {
        int aWriter = open("main.pak", O_WRONLY | O_NONBLOCK);   // lets the blocked open go on
        anAttempt.wait();
        close(aWriter);
        FAIL() << "opening a named pipe as the archive blocked";
    }
    auto [anAdded, aMessage] = anAttempt.get();
    EXPECT_FALSE(anAdded);
    EXPECT_EQ(aMessage, "main.pak: not a regular file; reading files from the disk\n");

    std::string aReason;
    // The optional reason is filled with the same text that AddArchiveOrReport prints.
    EXPECT_FALSE(gPakInterface->AddArchive("folder.pak", &aReason));
    EXPECT_EQ(aReason, "not a regular file");
    // Neither refused path leaves any record, not even the archive's own.
    EXPECT_TRUE(gPakInterface->GetRecords().empty());
}
