// The application's settings through the settings store: value names and
// types, subkeys, load and save, clamping of stored values, failed writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>

#include "AppTestSupport.h"
#include "platform/os/SettingsStore.h"
#include "support/ScratchFolder.h"

using namespace Vorn;
using Platform::SettingsResult;
using Platform::SettingsStore;
using VornTest::LoopApp;

namespace
{

// Members are built in declaration order: mFolder needs mScratch, and mStore needs mFolder, so
// reordering them breaks the store's path.
struct SettingsFixture : ::testing::Test
{
    ScratchFolder mScratch;
    std::string mFolder = mScratch.Root().string();
    SettingsStore mStore{mFolder + "/settings.reg"};
    LoopApp mApp;

    void SetUp() override
    {
        // With auto-flush on, writes reach settings.reg at once, which the save test relies on
        // when it rereads the file with a fresh store.
        mStore.SetAutoFlush(true);
        mApp.SetSettingsStore(&mStore);
        mApp.mRegKey = "ZELK";
    }
    void SetDword(const std::string& theName, uint32_t theValue)
    {
        // The app's values live under "SOFTWARE\\" followed by mRegKey, which is "SOFTWARE\\ZELK"
        // here.
        ASSERT_EQ(mStore.SetDword("SOFTWARE\\ZELK", theName, theValue), SettingsResult::Ok);
    }
    uint32_t GetDword(const std::string& theName)
    {
        // The 0xDEAD start value makes a failed read show up as a clearly wrong number besides the
        // failed result.
        uint32_t aValue = 0xDEAD;
        EXPECT_EQ(mStore.GetDword("SOFTWARE\\ZELK", theName, aValue), SettingsResult::Ok) << theName;
        return aValue;
    }
};

} // namespace

TEST_F(SettingsFixture, SaveWritesEveryValueAndLoadReadsThemBack)
{
    mApp.mMusicVolume = 0.29;
    mApp.mSfxVolume = 0.75;
    mApp.mMuteCount = 2;
    mApp.mAutoMuteCount = 1; // one mute of the player's own
    mApp.mIsWindowed = false;
    mApp.mPreferredX = -1;
    mApp.mPreferredY = 37;
    mApp.mCustomCursorsEnabled = true;
    mApp.mWaitForVSync = true;
    mApp.SaveSettings();
    EXPECT_FALSE(mApp.mSettingsSaveFailed);

    EXPECT_EQ(GetDword("MusicVolume"), 28u); // 0.29 x 100 truncated
    EXPECT_EQ(GetDword("SfxVolume"), 75u);
    // Only the player's own mutes are saved: the mute count 2 minus the one automatic mute gives
    // 1.
    EXPECT_EQ(GetDword("Muted"), 1u);
    // Full screen (mIsWindowed false) is stored as 1.
    EXPECT_EQ(GetDword("ScreenMode"), 1u);
    // -1 is stored as the DWORD 0xFFFFFFFF and read back as -1 by the next load.
    EXPECT_EQ(GetDword("PreferredX"), 0xFFFFFFFFu);
    EXPECT_EQ(GetDword("PreferredY"), 37u);
    EXPECT_EQ(GetDword("CustomCursors"), 1u);
    // The save marks the run as ended with 0. Loading sets InProgress to 1, as the end of this
    // test checks.
    EXPECT_EQ(GetDword("InProgress"), 0u);
    EXPECT_EQ(GetDword("WaitForVSync"), 1u);

    // A fresh store on the same file, as at the next start.
    SettingsStore aReread(mFolder + "/settings.reg");
    ASSERT_EQ(aReread.Load(), SettingsResult::Ok);
    LoopApp aNext;
    aNext.SetSettingsStore(&aReread);
    aNext.mRegKey = "ZELK";
    aNext.LoadSettings();
    EXPECT_TRUE(aNext.mSettingsLoaded);
    // The truncated 28 comes back as 0.28, not the 0.29 that was set.
    EXPECT_DOUBLE_EQ(aNext.mMusicVolume, 0.28);
    EXPECT_DOUBLE_EQ(aNext.mSfxVolume, 0.75);
    EXPECT_EQ(aNext.mMuteCount, 1);
    EXPECT_FALSE(aNext.mIsWindowed);
    EXPECT_EQ(aNext.mPreferredX, -1);
    EXPECT_EQ(aNext.mPreferredY, 37);
    EXPECT_TRUE(aNext.mCustomCursorsEnabled);
    EXPECT_TRUE(aNext.mWaitForVSync);
    uint32_t anInProgress = 0;
    EXPECT_EQ(aReread.GetDword("SOFTWARE\\ZELK", "InProgress", anInProgress), SettingsResult::Ok);
    EXPECT_EQ(anInProgress, 1u); // a run is in progress until the next save
}

TEST_F(SettingsFixture, WrongTypesAreIgnoredAndOutOfRangeValuesClamped)
{
    // MusicVolume is stored as text and is not used. SfxVolume 1000 is clamped to 1.0. Muted -5 is
    // clamped to 0, and ScreenMode 7 counts as full screen.
    ASSERT_EQ(mStore.SetString("SOFTWARE\\ZELK", "MusicVolume", "80"), SettingsResult::Ok);
    SetDword("SfxVolume", 1000);
    SetDword("Muted", static_cast<uint32_t>(-5));
    SetDword("ScreenMode", 7);
    SetDword("CustomCursors", 0);
    mApp.LoadSettings();
    EXPECT_DOUBLE_EQ(mApp.mMusicVolume, 0.5); // a text value keeps the default
    EXPECT_DOUBLE_EQ(mApp.mSfxVolume, 1.0);
    EXPECT_EQ(mApp.mMuteCount, 0);
    EXPECT_FALSE(mApp.IsMuted());
    EXPECT_FALSE(mApp.mIsWindowed); // any non-zero mode is full screen

    // A too-large mute count is clamped to 1, so a single unmute clears it.
    SetDword("Muted", 40000);
    mApp.LoadSettings();
    EXPECT_EQ(mApp.mMuteCount, 1);
    mApp.Unmute(false);
    EXPECT_FALSE(mApp.IsMuted()); // one unmute undoes the player's mute
}

TEST_F(SettingsFixture, ValueNamesWithABackslashNameASubkey)
{
    // The part before the backslash becomes a subkey: the value Driver is stored under
    // "SOFTWARE\\ZELK\\Test3D".
    EXPECT_TRUE(mApp.RegistryWriteString("Test3D\\Driver", "soft"));
    std::string aText;
    EXPECT_EQ(mStore.GetString("SOFTWARE\\ZELK\\Test3D", "Driver", aText), SettingsResult::Ok);
    EXPECT_EQ(aText, "soft");
    std::string aRead;
    EXPECT_TRUE(mApp.RegistryReadString("Test3D\\Driver", &aRead));
    EXPECT_EQ(aRead, "soft");

    // Integers are 4-byte DWORDs; a boolean is one read as an integer.
    EXPECT_TRUE(mApp.RegistryWriteBoolean("Is3D", true));
    bool aBool = false;
    EXPECT_TRUE(mApp.RegistryReadBoolean("Is3D", &aBool));
    EXPECT_TRUE(aBool);
    int anInt = 12345;
    EXPECT_FALSE(mApp.RegistryReadInteger("Test3D\\Driver", &anInt)); // a string is no integer
    EXPECT_EQ(anInt, 12345);
    mApp.RegistryEraseValue("Is3D");
    EXPECT_FALSE(mApp.RegistryReadBoolean("Is3D", &aBool));

    // A buffer too small for the value is a failed read.
    uint8_t aSmall[2];
    uint32_t aType = 0;
    uint32_t aLength = sizeof(aSmall);
    EXPECT_FALSE(mApp.RegistryRead("Test3D\\Driver", &aType, aSmall, &aLength));
    EXPECT_EQ(aLength, 4u);
}

// With no key, reads and writes fail. LoadSettings still marks the settings as loaded, but writes
// nothing under SOFTWARE, not even InProgress.
TEST_F(SettingsFixture, EmptyRegistryKeyFailsEveryOperation)
{
    mApp.mRegKey.clear();
    EXPECT_FALSE(mApp.RegistryWriteInteger("MusicVolume", 10));
    int anInt = 0;
    EXPECT_FALSE(mApp.RegistryReadInteger("MusicVolume", &anInt));
    mApp.LoadSettings();
    EXPECT_TRUE(mApp.mSettingsLoaded);
    EXPECT_TRUE(mStore.GetValueNames("SOFTWARE").empty());
}

// A "RegistryKey" string set before loading replaces mRegKey. The InProgress mark then goes under
// "SOFTWARE\\OTHER".
TEST_F(SettingsFixture, StringTableMayReplaceTheRegistryKey)
{
    mApp.SetString("RegistryKey", L"OTHER");
    mApp.LoadSettings();
    EXPECT_EQ(mApp.mRegKey, "OTHER");
    uint32_t aValue = 0;
    EXPECT_EQ(mStore.GetDword("SOFTWARE\\OTHER", "InProgress", aValue), SettingsResult::Ok);
}

// As a screensaver, the load reads values but leaves InProgress at the 0 set here.
TEST_F(SettingsFixture, ScreensaverModeReadsButDoesNotMarkTheRunInProgress)
{
    SetDword("InProgress", 0);
    mApp.mIsScreenSaver = true;
    mApp.LoadSettings();
    EXPECT_EQ(GetDword("InProgress"), 0u);
}

// A plain file named "blocker" sits where the store needs a folder, so the folder cannot be made.
// The write returns false and SaveSettings sets mSettingsSaveFailed.
TEST(Settings, AFailedWriteIsReportedNotTakenForSuccess)
{
    ScratchFolder aScratch;
    std::string aFolder = aScratch.Root().string();
    // The store's folder would have to be made where a file is.
    std::string aBlocker = aFolder + "/blocker";
    FILE* aFile = std::fopen(aBlocker.c_str(), "w");
    ASSERT_NE(aFile, nullptr);
    std::fclose(aFile);
    SettingsStore aStore(aBlocker + "/sub/settings.reg");
    aStore.SetAutoFlush(true);
    LoopApp anApp;
    anApp.SetSettingsStore(&aStore);
    anApp.mRegKey = "ZELK";
    EXPECT_FALSE(anApp.RegistryWriteInteger("MusicVolume", 50));
    anApp.SaveSettings();
    EXPECT_TRUE(anApp.mSettingsSaveFailed);
}
