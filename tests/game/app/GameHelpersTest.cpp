// The shared helpers' curves, steps, angles, paths and weighted choice.
#include <gtest/gtest.h>

#include "game/app/GameHelpers.h"

namespace
{

using namespace Vorn;

TEST(GameHelpersTest, ClampTestsTheUpperBoundFirst)
{
    // With a lower bound of 10 above an upper bound of 0, the value 5 comes out as 0, so the upper
    // bound is the one that wins.
    EXPECT_EQ(Clamp(5, 10, 0), 0);
    EXPECT_EQ(Clamp(-1, 0, 1), 0);
    EXPECT_EQ(Clamp(0.5f, 0, 1), 0.5f);
    EXPECT_EQ(MinF(1, 2), 1);
    EXPECT_EQ(MaxF(1, 2), 2);
}

TEST(GameHelpersTest, PopScale)
{
    // Over a duration of 0.8, the plain pop grows from 0, reaches 1.1 at 0.64 and settles to 1 at
    // the end. The reversed pop runs mirrored: it starts at 1, reaches 1.1 at 0.16 and ends at 0.
    EXPECT_FLOAT_EQ(PopScale(0, 0.8f, false), 0);
    EXPECT_NEAR(PopScale(0.64f, 0.8f, false), 1.1f, 1e-5);
    EXPECT_NEAR(PopScale(0.8f, 0.8f, false), 1.0f, 1e-5);
    EXPECT_NEAR(PopScale(0, 0.8f, true), 1.0f, 1e-5);
    EXPECT_NEAR(PopScale(0.16f, 0.8f, true), 1.1f, 1e-5);
    EXPECT_FLOAT_EQ(PopScale(0.8f, 0.8f, true), 0);
    // Only ids 450 through 454 count as button letters.
    EXPECT_FALSE(IsButtonLetter(449));
    EXPECT_TRUE(IsButtonLetter(450));
    EXPECT_TRUE(IsButtonLetter(454));
    EXPECT_FALSE(IsButtonLetter(455));
}

TEST(GameHelpersTest, StepsTowardValuesAndPoints)
{
    float v = 0;
    // Approach reports true only on the step that reaches the target: 0 goes to 0.4, then 0.8,
    // then to 1 capped. Turning toward -1 from 1 by 0.5 then gives 0.5.
    EXPECT_FALSE(Approach(v, 1, 0.4f));
    EXPECT_FLOAT_EQ(v, 0.4f);
    EXPECT_FALSE(Approach(v, 1, 0.4f));
    EXPECT_TRUE(Approach(v, 1, 0.4f));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(Approach(v, -1, 0.5f));
    EXPECT_FLOAT_EQ(v, 0.5f);

    Vector2 p{0, 0};
    // The target lies 5 away along the 3-4-5 direction, so a 2.5 step lands at (1.5, 2). The
    // second step covers the remaining 2.5 exactly and returns true.
    EXPECT_FALSE(MoveToward(p, 3, 4, 2.5f));
    EXPECT_FLOAT_EQ(p.x, 1.5f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    EXPECT_TRUE(MoveToward(p, 3, 4, 2.5f));
    EXPECT_EQ(p.x, 3);
    Vector2 aZero{0, 0};
    EXPECT_EQ(Normalized(aZero).x, 0);
    EXPECT_FLOAT_EQ(Normalized(Vector2{0, -2}).y, -1);
}

TEST(GameHelpersTest, AnglesTurnTheShorterWay)
{
    EXPECT_NEAR(WrapAngle(-0.5f), kTwoPi - 0.5f, 1e-5);
    EXPECT_NEAR(WrapAngle(kTwoPi + 1), 1, 1e-5);
    // A step of 10 moves 0.1 here. Going from 0.1 to 0.0 shows the turn crosses zero instead of
    // going up. A step of 30 covers the whole short way and lands exactly on 6.2.
    EXPECT_NEAR(RotateAngleToward(0.1f, 6.2f, 10), 0.0f, 1e-5);
    EXPECT_FLOAT_EQ(RotateAngleToward(0.1f, 6.2f, 30), 6.2f);
    EXPECT_NEAR(RotateAngleToward(1.0f, 2.0f, 10), 1.1f, 1e-5);
    EXPECT_NEAR(AngleDistance(1, 2) + AngleDistanceBack(1, 2), kTwoPi, 1e-5);
}

TEST(GameHelpersTest, PathsAndLists)
{
    // Comparison ignores letter case and slash direction, and ToBackslashPath also lowercases.
    EXPECT_TRUE(PathsEqual("Data/Levels/Store.XML", "data\\levels\\store.xml"));
    EXPECT_FALSE(PathsEqual("data/levels/a.xml", "data/levels/b.xml"));
    EXPECT_EQ(ToBackslashPath("A/b\\C"), "a\\b\\c");
    std::vector<std::string> aList = {"a", "b", "a"};
    // The first match wins, and an absent name gives -1.
    EXPECT_EQ(IndexOfString(aList, "a"), 0);
    EXPECT_EQ(IndexOfString(aList, "b"), 1);
    EXPECT_EQ(IndexOfString(aList, "c"), -1);
}

TEST(GameHelpersTest, WeightedChoiceFollowsTheRanges)
{
    CWeightedList anEmpty;
    EXPECT_EQ(anEmpty.Pick(), "");
    CWeightedList aList;
    aList.Add("one", 1);
    aList.Add("three", 3);
    EXPECT_FLOAT_EQ(aList.GetTotalWeight(), 4);
    // Three quarters of the range give the second name; the end gives the last.
    int aSecond = 0;
    // The 400 points run evenly from 0 to just below 4. "one" owns [0, 1) and "three" owns [1, 4],
    // so points 100 to 399 give 300.
    for (int i = 0; i < 400; i++)
        aSecond += aList.PickAt(4.0f * i / 400) == "three" ? 1 : 0;
    EXPECT_EQ(aSecond, 300);
    EXPECT_EQ(aList.PickAt(4.0f), "three");
    EXPECT_EQ(aList.PickAt(0.0f), "one");
    aList.Add("late", 4);
    // The total becomes 8, and 5.0 falls inside the new name's range of 4 to 8.
    EXPECT_EQ(aList.PickAt(5.0f), "late"); // ranges rebuilt after Add
    for (int i = 0; i < 50; i++)
        EXPECT_NE(aList.Pick(), "");
}

} // namespace
