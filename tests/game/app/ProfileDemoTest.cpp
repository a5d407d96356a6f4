// The players' file and a demo: a recording passes the file as it found it
// through the event stream, and a replay reads those bytes in place of the
// file, whatever the player's file says by then; a block no recording can
// have written ends the replay with the error.
#include <gtest/gtest.h>

#include <unistd.h>

#include "support/ScratchFolder.h"
#include "framework/app/DemoFile.h"
#include "framework/app/VornAppBase.h"
#include "framework/core/Buffer.h"
#include "framework/core/Common.h"
#include "game/app/GameSettings.h"
#include "game/app/PlayerProfile.h"
#include "game/app/UserManager.h"
#include "game/app/XmlNode.h"
#include "platform/os/Files.h"
#include "platform/window/MessageBox.h"

namespace
{

using namespace Vorn;

const char kPlayers[] = "<?xml version=\"1.0\" encoding=\"windows-1251\" standalone=\"no\" ?>\n"
                        "<root active_user=\"79 114 108 97 \"><user money=\"75\" level=\"2\" "
                        "name_symbols=\"79 114 108 97 \" /></root>\n";
const char kPlayedOn[] = "<root active_user=\"66 \"><user money=\"999\" level=\"7\" name_symbols=\"66 \" /></root>";

class ProfileDemoTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ResetGameSettings();
        mBefore = GetAppDataFolder();
        SetMessageBoxSink([this](const MessageBoxRequest& theBox) {
            mBoxes.push_back(theBox.mText);
            return static_cast<int>(VID_OK);
        });
    }
    void TearDown() override
    {
        SetMessageBoxSink(nullptr);
        SetAppDataFolder(mBefore);
        ResetGameSettings();
    }

    // The per-user data folder of the run: the player's, or a replay's own.
    std::string Use(const std::string& theName)
    {
        std::string aFolder = mFolder.Path(theName) + "/";
        Platform::CreateFolders(aFolder);
        SetAppDataFolder(StringToWString(aFolder));
        return aFolder;
    }

    // Records the players' file of the player's folder as the game's start
    // reads it; the stream's bytes.
    std::vector<uint8_t> Record()
    {
        Use("player");
        VornAppBase anApp;
        anApp.mRecordingDemo = true;
        anApp.mDemoActive = true;
        {
            CUserManager aPlayers;
            mRecordedNames.clear();
            for (int i = 0; i < aPlayers.GetProfileCount(); i++)
                mRecordedNames.push_back(aPlayers.GetProfileAt(i)->mName);
            mRecordedBlocked = aPlayers.IsSaveBlocked();
            mRecordedAside = !aPlayers.GetKeptAsidePath().empty();
        }
        return std::vector<uint8_t>(anApp.mDemoBuffer.GetData(),
                                    anApp.mDemoBuffer.GetData() + anApp.mDemoBuffer.GetDataLen());
    }

    // The one data block of a recorded stream.
    static std::vector<uint8_t> Block(const std::vector<uint8_t>& theStream)
    {
        std::vector<DemoEvent> anEvents;
        std::vector<uint8_t> anAnswers;
        std::string aWhy;
        EXPECT_TRUE(DecodeDemoEvents(theStream.data(), theStream.size(), 0, anEvents, anAnswers, aWhy)) << aWhy;
        if (anEvents.size() != 1 || anEvents[0].mCode != kDemoSyncData)
        {
            ADD_FAILURE() << "the stream holds " << anEvents.size() << " events, not one data block";
            return {};
        }
        return anEvents[0].mData;
    }

    // A stream holding one data block at step 0, as a recorder writes it.
    static std::vector<uint8_t> StreamOf(const std::vector<uint8_t>& theBlock)
    {
        Buffer aStream;
        int32_t aLast = 0;
        WriteDemoHeader(aStream, aLast, 0);
        DemoEvent anEvent;
        anEvent.mCode = kDemoSyncData;
        anEvent.mData = theBlock;
        WriteDemoBody(aStream, anEvent);
        return std::vector<uint8_t>(aStream.GetData(), aStream.GetData() + aStream.GetDataLen());
    }

    struct Replayed
    {
        std::vector<std::wstring> mNames;
        bool mBlocked = false;
        bool mAside = false;
        bool mFailed = false;
        std::string mError;
    };

    // Replays a stream in a replay folder of its own, as a replay's start
    // reads the players' file.
    Replayed Replay(const std::vector<uint8_t>& theStream)
    {
        DemoFileContents aContents;
        aContents.mVersionText = "1.0";
        aContents.mEvents = theStream;
        std::vector<uint8_t> aFile = BuildDemoFile(aContents);
        Replayed aResult;
        VornAppBase anApp;
        anApp.mProductVersion = "1.0";
        std::string anError;
        EXPECT_TRUE(anApp.LoadDemoBytes(aFile.data(), aFile.size(), anError)) << anError;
        anApp.mPlayingDemo = true;
        anApp.mDemoActive = true;
        Use("player/_replay");
        {
            CUserManager aPlayers;
            for (int i = 0; i < aPlayers.GetProfileCount(); i++)
                aResult.mNames.push_back(aPlayers.GetProfileAt(i)->mName);
            aResult.mBlocked = aPlayers.IsSaveBlocked();
            aResult.mAside = !aPlayers.GetKeptAsidePath().empty();
        }
        aResult.mFailed = anApp.mDemoFailed;
        aResult.mError = anApp.mDemoError;
        return aResult;
    }

    ScratchFolder mFolder;
    std::wstring mBefore;
    std::vector<std::wstring> mBoxes;
    std::vector<std::wstring> mRecordedNames;
    bool mRecordedBlocked = false;
    bool mRecordedAside = false;
};

TEST_F(ProfileDemoTest, AReplayReadsThePlayersFileTheRecordingRead)
{
    const std::string aDamaged = "<root><user name_symbols=\"65 \">";
    const struct
    {
        const char* mName;
        const char* mFile; // null: no players' file
        std::string mBytes;
        std::vector<uint8_t> mBlock;
        size_t mPlayers;
    } kCases[] = {
        {"a player", "profiles.xml", kPlayers, {}, 1},
        // An absent file replays as absent: a first byte 0 and nothing else.
        {"no players' file", nullptr, "", {0}, 0},
        // A damaged file is carried as it is: the replay finds it damaged
        // too, and keeps it aside in its own folder.
        {"a damaged file", "profiles.xml", aDamaged, {}, 0},
    };
    for (const auto& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        std::string aPlayer = Use("player");
        DeleteDirectoryTree(aPlayer);
        Platform::CreateFolders(aPlayer);
        if (aCase.mFile != nullptr)
            mFolder.Write(std::string("player/") + aCase.mFile, aCase.mBytes);
        std::vector<uint8_t> aStream = Record();
        std::vector<uint8_t> anExpected = aCase.mBlock;
        if (aCase.mFile != nullptr)
        {
            anExpected = {1};
            anExpected.insert(anExpected.end(), aCase.mBytes.begin(), aCase.mBytes.end());
        }
        EXPECT_EQ(Block(aStream), anExpected);
        EXPECT_EQ(mRecordedNames.size(), aCase.mPlayers);

        // The player has played on since: the replay still starts where the
        // recording started, and leaves the player's file alone.
        mFolder.Write("player/profiles.xml", kPlayedOn);
        mBoxes.clear();
        Replayed aReplayed = Replay(aStream);
        EXPECT_FALSE(aReplayed.mFailed) << aReplayed.mError;
        EXPECT_EQ(aReplayed.mNames, mRecordedNames);
        EXPECT_EQ(aReplayed.mBlocked, mRecordedBlocked);
        EXPECT_EQ(aReplayed.mAside, mRecordedAside);
        EXPECT_EQ(mFolder.Read("player/profiles.xml"), kPlayedOn);
    }
}

TEST_F(ProfileDemoTest, AFilePastTheReadersSizeReplaysAsRefusedToo)
{
    std::string aPlayer = Use("player");
    mFolder.Write("player/profiles.xml", "");
    ASSERT_EQ(truncate((aPlayer + "profiles.xml").c_str(), off_t(kMaxXmlFileBytes) + 1), 0);
    std::vector<uint8_t> aStream = Record();
    // Not carried: the block says the file was there and could not be read.
    EXPECT_EQ(Block(aStream), std::vector<uint8_t>{2});
    EXPECT_TRUE(mRecordedAside);
    Replayed aReplayed = Replay(aStream);
    EXPECT_FALSE(aReplayed.mFailed) << aReplayed.mError;
    EXPECT_TRUE(aReplayed.mNames.empty());
    EXPECT_TRUE(aReplayed.mAside);
    EXPECT_FALSE(aReplayed.mBlocked);
}

TEST_F(ProfileDemoTest, ABlockNoRecordingWritesEndsTheReplayWithTheError)
{
    std::vector<uint8_t> aTooLarge(kMaxXmlFileBytes + 2, ' ');
    aTooLarge[0] = 1;
    const struct
    {
        const char* mName;
        std::vector<uint8_t> mBlock;
    } kCases[] = {
        {"an empty block", {}},
        {"an unknown first byte", {3, '<', '/', '>'}},
        {"an absent file with bytes", {0, 'x'}},
        {"an unreadable file with bytes", {2, 'x'}},
        {"bytes past the readers' size", aTooLarge},
    };
    for (const auto& aCase : kCases)
    {
        SCOPED_TRACE(aCase.mName);
        Replayed aReplayed = Replay(StreamOf(aCase.mBlock));
        EXPECT_TRUE(aReplayed.mFailed);
        EXPECT_EQ(aReplayed.mError, "Invalid demo file.");
        EXPECT_TRUE(aReplayed.mNames.empty());
        // Nothing reached the player's folder.
        EXPECT_FALSE(Platform::FileExists(mFolder.Path("player/profiles.xml")));
    }
}

} // namespace
