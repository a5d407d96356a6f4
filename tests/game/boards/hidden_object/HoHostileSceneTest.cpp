// Hidden-object scenes with absurd data: reserves far out of range, saved
// numbers that are not numbers, very many objects switched off by name; and
// a quit request raised while the scene loads.
#include <cmath>

#include "HoTestSupport.h"

#include "framework/graphics/MemoryImage.h"
#include "platform/window/Window.h"

namespace HoTest
{
namespace
{

class HoHostileSceneTest : public HoFixture
{
protected:
    void DrawBoard()
    {
        MemoryImage aScreen;
        aScreen.Create(256, 192);
        Graphics g(&aScreen);
        mBoard->Draw(&g);
    }

    // theCount objects named o0, o1, ... (their pictures need not exist).
    static std::string ManyObjects(int theCount)
    {
        std::string anObjects;
        for (int i = 0; i < theCount; i++)
            anObjects += "<Object image=\"images/o" + std::to_string(i) + "\" pos=\"1 1\"/>";
        return anObjects;
    }
};

TEST_F(HoHostileSceneTest, ReservesOutOfRangeAreHeldToWhatTheHudPrints)
{
    const std::pair<const char*, float> kCases[] = {
        {"2147483647", kMaxLevelQuantity},
        {"99999999999999999999", kMaxLevelQuantity},
        {"1e30", 1},
        {"-3", 0},
        {"nan", 0},
        {"250", 250},
    };
    for (const auto& [aValue, aMax] : kCases)
    {
        SCOPED_TRACE(aValue);
        WriteScene(std::string("max_oxygen=\"") + aValue + "\"", Thing("shell", 10, 10), "<e image_name=\"shell\"/>");
        Make();
        EXPECT_EQ(mBoard->GetMaxOxygen(), aMax);
        EXPECT_EQ(mBoard->GetOxygen(), aMax);
        Ticks(100);
        DrawBoard();
    }
}

TEST_F(HoHostileSceneTest, SavedNumbersThatAreNotNumbersRestoreAsTheSceneDefaults)
{
    MakeProfile();
    WriteScene("max_oxygen=\"80\"", Thing("shell", 10, 10), "<e image_name=\"shell\"/>");
    CHoBoardInfo anInfo;
    anInfo.mXml = kScenePath;
    anInfo.mOxygen = NAN;
    anInfo.mPlayTime = INFINITY;
    anInfo.mTimeFromUseHint = NAN;
    mApp->GetCurrentProfile()->SetHoBoardInfo(anInfo);
    ASSERT_NE(mApp->GetCurrentProfile()->FindHoBoardInfo(kScenePath), nullptr);
    Make();
    EXPECT_EQ(mBoard->GetOxygen(), 80);
    EXPECT_EQ(mBoard->GetPlayTime(), kMaxLevelQuantity);
    Ticks(100);
    DrawBoard();
}

TEST_F(HoHostileSceneTest, ManyNamesSwitchOffTheFirstObjectOfEachName)
{
    // The scene is indexed once: 6,000 names over 2,000 objects cost no
    // search of the scene per name. (Each object's own load looks its
    // picture up on disk, so the objects stay fewer than the names; the XML
    // reader takes a value of at most 64 KiB, so the names are short.)
    constexpr int kCount = 2000;
    constexpr int kNames = 6000;
    std::string aNames;
    for (int i = kCount - 1; i >= 0; i -= 2)
        aNames += " o" + std::to_string(i);
    for (int i = 0; i < kNames - kCount / 2; i++)
        aNames += " m" + std::to_string(i);
    aNames += " o1 o1";
    // A second object named o1 stays on: only the first of a name is meant.
    WriteScene("objects_to_disable=\"" + aNames + "\"", ManyObjects(kCount) + "<Object image=\"images/o1\" pos=\"5 5\"/>",
               "");
    Make();
    const auto& anObjects = mBoard->GetObjects();
    ASSERT_EQ(anObjects.size(), static_cast<size_t>(kCount + 1));
    int aDisabled = 0;
    for (int i = 0; i < kCount; i++)
    {
        bool isOff = !anObjects[static_cast<size_t>(i)]->IsEnabled();
        EXPECT_EQ(isOff, i % 2 == 1) << i;
        aDisabled += isOff ? 1 : 0;
    }
    EXPECT_EQ(aDisabled, kCount / 2);
    EXPECT_TRUE(anObjects.back()->IsEnabled());
}

TEST_F(HoHostileSceneTest, AQuitRequestDuringTheLoadEndsIt)
{
    struct Reset
    {
        ~Reset()
        {
            SetLoadCheckHook(nullptr);
            NoteQuitSignalForTest(false);
        }
    } aReset;
    std::string aList;
    for (int i = 0; i < 50; i++)
        aList += "<e image_name=\"o" + std::to_string(i) + "\"/>";
    std::string aNames;
    for (int i = 0; i < 300; i++)
        aNames += " o" + std::to_string(i);
    WriteScene("objects_to_disable=\"" + aNames + "\"", ManyObjects(300), aList);

    // Raised while the names are switched off: neither the rest of them nor
    // the object list is read.
    int aChecks = 0;
    SetLoadCheckHook([&aChecks] {
        if (++aChecks == 300 + 10)
            NoteQuitSignalForTest(true);
    });
    Make();
    EXPECT_EQ(mBoard->GetObjects().size(), 300u);
    int aDisabled = 0;
    for (CDrawableObject* anObject : mBoard->GetObjects())
        aDisabled += anObject->IsEnabled() ? 0 : 1;
    EXPECT_GT(aDisabled, 0);
    EXPECT_LT(aDisabled, 300);
    EXPECT_TRUE(mBoard->GetEntries().empty());
    Ticks(5);
    DrawBoard();

    // Raised at once: the background scene stops before its first object.
    mBoard.reset();
    NoteQuitSignalForTest(false);
    aChecks = 0;
    SetLoadCheckHook([&aChecks] {
        if (++aChecks == 1)
            NoteQuitSignalForTest(true);
    });
    Make();
    EXPECT_TRUE(mBoard->GetObjects().empty());
    EXPECT_TRUE(mBoard->GetEntries().empty());

    // No request: the whole scene.
    mBoard.reset();
    NoteQuitSignalForTest(false);
    SetLoadCheckHook(nullptr);
    Make();
    EXPECT_EQ(mBoard->GetObjects().size(), 300u);
    EXPECT_EQ(mBoard->GetEntries().size(), 50u);
}

} // namespace
} // namespace HoTest
