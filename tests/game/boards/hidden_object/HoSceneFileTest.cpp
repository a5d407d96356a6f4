// The scene file and the object list: attributes and their defaults, the
// background scene, objects switched off, relative side files, numbered
// names, duplicates, missing and damaged files, and the readers' bounds.
#include "HoTestSupport.h"

#include "game/app/GameTexts.h"

namespace HoTest
{
namespace
{

class HoSceneFileTest : public HoFixture
{
};

// The scene attributes are read straight onto the board, and the side files named in the scene
// file are found in its folder.
TEST_F(HoSceneFileTest, TheSceneFileSetsTheBoardAndItsSideFilesAreReadFromItsFolder)
{
    // The stats picture is registered first, so stats_dialog_image resolves to this very image, as
    // the comparison below expects.
    Picture("images/stats", 10, 10);
    // objects_to_disable holds a double space, an unknown name and lamp twice, yet only lamp ends
    // up disabled. The Other element adds nothing, and only the first Help block's single message
    // is read.
    WriteScene(
        "chief_dialog_after_win=\"data/dialogs/chief.xml\" letter_text_id_after_win=\"451\" max_oxygen=\"120.5\" "
        "stats_dialog_text_id=\"77\" stats_dialog_image=\"images/stats\" objects_to_disable=\"lamp  nothing lamp\"",
        Thing("lamp", 100, 100) + Thing("cup", 200, 100), "<e image_name=\"cup\"/>",
        "<rect_zone name=\"z\" rect=\"0 0 10 10\"/>",
        "<Other/><Help><m text_id=\"5\" start_time=\"2\"/></Help><Help><m text_id=\"6\"/></Help>");
    CHoBoard& aBoard = Make();
    EXPECT_EQ(aBoard.GetChiefDialogAfterWin(), "data/dialogs/chief.xml");
    EXPECT_EQ(aBoard.GetLetterTextIdAfterWin(), 451);
    EXPECT_EQ(aBoard.GetMaxOxygen(), 120); // read as atoi reads it
    EXPECT_EQ(aBoard.GetOxygen(), 120);
    EXPECT_EQ(aBoard.GetStatsDialogTextId(), 77);
    EXPECT_EQ(aBoard.GetStatsDialogImage(), mApp->GetImage("images/stats"));
    ASSERT_EQ(aBoard.GetObjects().size(), 2u);
    EXPECT_FALSE(Object("lamp")->IsEnabled());
    EXPECT_TRUE(Object("cup")->IsEnabled());
    ASSERT_EQ(aBoard.GetEntries().size(), 1u);
    ASSERT_EQ(aBoard.GetZones().size(), 1u);
    ASSERT_EQ(aBoard.GetHintMessages().size(), 1u);
    EXPECT_EQ(aBoard.GetHintMessages()[0].mTextId, 5);
}

// Three scene files that give nothing usable: none at all, an unclosed tag, and a scene element
// without attributes. Each must leave the same defaults.
TEST_F(HoSceneFileTest, DefaultsForAnEmptyOrUnreadableSceneFile)
{
    struct Case
    {
        const char* mName;
        const char* mFile; // null: no file at all
    } aCases[] = {
        {"missing", nullptr},
        {"malformed", "<scene level_type=\"ho\" background=\"x.xml\""},
        {"bare", "<scene/>"},
    };
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mName);
        // Drops the board from the previous case, so Make reads the scene file as this case leaves
        // it.
        mBoard.reset();
        if (aCase.mFile != nullptr)
            mFolder.Write(kScenePath, aCase.mFile);
        else
            std::remove(mFolder.Path(kScenePath).c_str());
        CHoBoard& aBoard = Make();
        EXPECT_EQ(aBoard.GetOxygen(), 100);
        EXPECT_EQ(aBoard.GetMaxOxygen(), 100);
        EXPECT_EQ(aBoard.GetStatsDialogTextId(), 0); // no text from the file: id 0, no text
        EXPECT_EQ(aBoard.GetStatsDialogImage(), nullptr);
        EXPECT_EQ(aBoard.GetLetterTextIdAfterWin(), -1);
        EXPECT_TRUE(aBoard.GetChiefDialogAfterWin().empty());
        EXPECT_TRUE(aBoard.GetObjects().empty());
        EXPECT_TRUE(aBoard.GetEntries().empty());
        EXPECT_TRUE(aBoard.GetZones().empty());
    }
}

// An entry's names are image_name, then image_name_1, _2 and so on up to the first missing number.
// They go into a set, so equal names merge, and names are kept in file order.
TEST_F(HoSceneFileTest, EntriesTakeTheirNamesInFileOrder)
{
    // Texts load as lines of an id and its text: draw_name 1100 shows as Anchor and 1101 as Old
    // boot, while 999 has no line.
    mApp->GetTexts()->LoadText(L"1100 Anchor\n1101 Old boot\n");
    WriteScene("", "", R"(
        <a draw_name="1100" image_name="anchor"/>
        <b image_name="x" image_name_1="y" image_name_3="z"/>
        <c image_name_1="one" image_name_2="two"/>
        <d image_name="same" image_name_1="same" image_name_2="other"/>
        <e draw_name="1101"/>
        <f draw_name="999"/>)");
    CHoBoard& aBoard = Make();
    const std::vector<CHiddenObjectEntry>& e = aBoard.GetEntries();
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].mDisplayName, L"Anchor");
    EXPECT_EQ(e[0].mNamesToFind, (std::set<std::string>{"anchor"}));
    EXPECT_TRUE(e[1].mDisplayName.empty());
    EXPECT_EQ(e[1].mNamesToFind, (std::set<std::string>{"x", "y"})) << "numbering stops at the first gap";
    EXPECT_EQ(e[2].mNamesToFind, (std::set<std::string>{"one", "two"}));
    EXPECT_EQ(e[3].mNamesToFind, (std::set<std::string>{"other", "same"})) << "equal names count once";
    EXPECT_TRUE(e[4].mNamesToFind.empty());
    EXPECT_EQ(e[4].mDisplayName, L"Old boot");
    EXPECT_TRUE(e[5].mDisplayName.empty()) << "an id without a text";
    // However it is read, each entry starts with nothing found and not completed.
    for (const CHiddenObjectEntry& anEntry : e)
    {
        EXPECT_TRUE(anEntry.mFoundNames.empty());
        EXPECT_FALSE(anEntry.mAllFound);
        EXPECT_FALSE(anEntry.mCompleted);
        EXPECT_EQ(anEntry.mCompletedTime, 0);
    }
}

// A list file that does not exist, and one whose root element is never closed, both leave the
// board with no entries.
TEST_F(HoSceneFileTest, AMissingOrDamagedListLeavesTheListEmpty)
{
    WriteScene("hiden_objects=\"no_such_list.xml\"", Thing("cup", 10, 10), "");
    EXPECT_TRUE(Make().GetEntries().empty());
    mFolder.Write("data/levels/ho_boards/test/list.xml", "<list><e image_name=\"cup\"/>");
    WriteScene("hiden_objects=\"list.xml\"", Thing("cup", 10, 10), "");
    mFolder.Write("data/levels/ho_boards/test/list.xml", "<list><e image_name=\"cup\"/>");
    EXPECT_TRUE(Make().GetEntries().empty());
}

// Each reader stops at its limit: twenty more entries, names and zones than the maxima are
// written, and the surplus is dropped.
TEST_F(HoSceneFileTest, TheReadersAreBounded)
{
    std::string aList;
    for (int i = 0; i < kMaxHiddenObjectEntries + 20; i++)
        aList += "<e image_name=\"n" + std::to_string(i) + "\"/>";
    std::string aNames;
    for (int k = 1; k <= kMaxNamesPerEntry + 20; k++)
        aNames += " image_name_" + std::to_string(k) + "=\"m" + std::to_string(k) + "\"";
    // The over-long name list goes on the first entry, so that entry survives the cut of surplus
    // entries and its names can be counted.
    aList = "<first" + aNames + "/>" + aList;
    std::string aZones;
    for (int i = 0; i < kMaxZonesPerFile + 20; i++)
        aZones += "<rect_zone name=\"z" + std::to_string(i) + "\" rect=\"1 2 3 4\"/>";
    // A negative oxygen reserve reads as 0, and a letter id beyond the int range ends at
    // 2147483647.
    WriteScene("max_oxygen=\"-40\" letter_text_id_after_win=\"99999999999999999999\"", "", aList, aZones);
    CHoBoard& aBoard = Make();
    ASSERT_EQ(aBoard.GetEntries().size(), static_cast<size_t>(kMaxHiddenObjectEntries));
    EXPECT_EQ(aBoard.GetEntries()[0].mNamesToFind.size(), static_cast<size_t>(kMaxNamesPerEntry));
    EXPECT_EQ(aBoard.GetZones().size(), static_cast<size_t>(kMaxZonesPerFile));
    EXPECT_EQ(aBoard.GetMaxOxygen(), 0) << "a reserve below nothing is none";
    EXPECT_EQ(aBoard.GetLetterTextIdAfterWin(), 2147483647);
}

} // namespace
} // namespace HoTest
