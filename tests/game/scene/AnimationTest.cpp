// Keyframe animations: the reader's rules and limits, the cache, and the
// timing and easing of playback as tables of update steps.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "game/app/GameGlobals.h"
#include "game/scene/Animation.h"
#include "support/ScratchFolder.h"

namespace
{

using namespace Vorn;

class AnimationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        CAnimationCache::Shutdown();
        gScale = 1.0f;
    }
    void TearDown() override
    {
        CAnimationCache::Shutdown();
        gScale = 1.0f;
    }
    std::string Write(const std::string& theName, const std::string& theText)
    {
        mFolder.Write(theName, theText);
        return mFolder.Path(theName);
    }
    static void Steps(CAnimation& a, int n)
    {
        for (int i = 0; i < n; i++)
            a.Update();
    }
    static float X(const CAnimation& a)
    {
        float x, y;
        a.GetPosition(x, y);
        return x;
    }
    ScratchFolder mFolder;
};

// Three keys at x 0, 0.5 and 1, one key per second.
const char* kThreeKeys = "2\n1\n0 0\n0.5 0\n1 0\n";

TEST_F(AnimationTest, ForwardOnceHoldsTheFirstKeyThenEasesAndJumpsToTheLast)
{
    // The file starts with the last key index (2, so three keys) and the speed in keys per second
    // (1), then one line per key.
    CAnimation a(Write("a.anm", kThreeKeys));
    a.SetLooped(false);
    ASSERT_EQ(a.GetKeyCount(), 3);
    // In the first pass the segment from time 1 to 2 eases from key 0 to key 1, so step 150 (time
    // 1.5) gives half of 0.5, that is 0.25, and step 199 gives 0.99 × 0.5 = 0.495; before time 1
    // key 0 simply holds.
    struct Row
    {
        int mSteps;       // update steps from the start
        float mX;
        bool mFinished;
    } aRows[] = {{0, 0, false},    {50, 0, false},   {99, 0, false},    {100, 0, false},
                 {150, 0.25f, false}, {199, 0.495f, false},
                 // The float time reaches the clamp one step after 2.0 s.
                 {201, 1, true}, {260, 1, true}};
    // Each row runs only the steps since the previous row, so the rows must stay in rising order
    // of mSteps.
    int aDone = 0;
    for (const Row& r : aRows)
    {
        Steps(a, r.mSteps - aDone);
        aDone = r.mSteps;
        SCOPED_TRACE(r.mSteps);
        // The tolerance of 0.002 absorbs float drift in the time, which grows by a small step on
        // every update.
        EXPECT_NEAR(X(a), r.mX, 0.002f);
        EXPECT_EQ(a.IsFinished(), r.mFinished);
    }
    // At the end scale, angle and alpha stay with the middle key.
    float sx, sy;
    a.GetScale(sx, sy);
    EXPECT_FLOAT_EQ(sx, 1);
    EXPECT_FLOAT_EQ(a.GetAlpha(), 1);
}

TEST_F(AnimationTest, LoopedRunsFromTheLastKeyBackToTheFirstAfterItsFirstPass)
{
    // Looping is on by default, so the time runs up to 3 (the key count) before it wraps, one
    // segment longer than when played once.
    CAnimation a(Write("a.anm", kThreeKeys));
    ASSERT_TRUE(a.IsLooped());
    Steps(a, 50);
    EXPECT_NEAR(X(a), 0, 1e-4f); // first pass: key 0 holds
    Steps(a, 251);                // time just past 3.0 wraps to 0
    EXPECT_FALSE(a.IsFirstPass());
    // At time 0.01 after the wrap the segment runs from key 2 (x 1) to key 0 (x 0), so x is 1 −
    // 0.01 = 0.99.
    EXPECT_NEAR(X(a), 0.99f, 0.002f); // from key 2 back toward key 0
    Steps(a, 49);                 // time 0.5: half-way
    EXPECT_NEAR(X(a), 0.5f, 0.002f);
    EXPECT_FALSE(a.IsFinished());
}

TEST_F(AnimationTest, BackwardPassesEachKeyAtItsIndex)
{
    CAnimation a(Write("a.anm", kThreeKeys));
    a.SetLooped(false);
    // SeekToEnd puts the time on the last key index, 2 for a three-key file played once, and
    // Reverse turns the direction to −1 without moving the time.
    a.SeekToEnd();
    a.Reverse();
    EXPECT_EQ(a.GetDirection(), -1);
    EXPECT_FLOAT_EQ(a.GetTime(), 2);
    EXPECT_NEAR(X(a), 1, 1e-5f);
    // Going back, time 1 shows key 1 (x 0.5) and time 0.5 lies half-way between keys 0 and 1 (x
    // 0.25), unlike the forward first pass, where key 0 holds until time 1.
    Steps(a, 100);
    EXPECT_NEAR(X(a), 0.5f, 0.002f);
    Steps(a, 50);
    EXPECT_NEAR(X(a), 0.25f, 0.002f);
    // 210 steps back would reach −0.1; the time is clamped at 0 and the animation then counts as
    // finished.
    Steps(a, 60);
    EXPECT_FLOAT_EQ(a.GetTime(), 0);
    EXPECT_TRUE(a.IsFinished());
    EXPECT_NEAR(X(a), 0, 1e-5f);
}

TEST_F(AnimationTest, KeyLinesTakeTheirItemsByCount)
{
    // Five key lines (last index 4) at speed 10; items fill x, y, angle, scale x, scale y and
    // alpha in that order, and the scale only takes effect when both of its items are present.
    std::string aPath = Write("k.anm", "4\n10\n0.1 0.2 90\n0 0 0 3\n0 0 0 2 3\n0 0 0 2 3 0.5 9 9\n\t7\n");
    FILE* aFile = std::fopen(aPath.c_str(), "rb");
    ASSERT_NE(aFile, nullptr);
    CAnimationData aData;
    EXPECT_TRUE(ParseAnimation(aFile, aData));
    std::fclose(aFile);
    EXPECT_FLOAT_EQ(aData.mSpeed, 10);
    ASSERT_EQ(aData.mKeys.size(), 5u);
    struct Row
    {
        float mX, mY, mAngle, mScaleX, mScaleY, mAlpha;
    } aRows[] = {{0.1f, 0.2f, 270, 1, 1, 1}, // angle negated and normalised
                 {0, 0, 0, 1, 1, 1},         // four items: the fourth is ignored
                 {0, 0, 0, 2, 3, 1},
                 {0, 0, 0, 2, 3, 0.5f},      // items past the sixth ignored
                 {0, 7, 0, 1, 1, 1}};        // a tab is four spaces: an empty first item
    for (size_t i = 0; i < 5; i++)
    {
        SCOPED_TRACE(i);
        const CAnimationKey& k = aData.mKeys[i];
        const Row& r = aRows[i];
        EXPECT_FLOAT_EQ(k.mX, r.mX);
        EXPECT_FLOAT_EQ(k.mY, r.mY);
        EXPECT_FLOAT_EQ(k.mAngle, r.mAngle);
        EXPECT_FLOAT_EQ(k.mScaleX, r.mScaleX);
        EXPECT_FLOAT_EQ(k.mScaleY, r.mScaleY);
        EXPECT_FLOAT_EQ(k.mAlpha, r.mAlpha);
    }
    // No triangle count line follows the keys, so the data holds no mesh.
    EXPECT_EQ(aData.mTriangleCount, 0);
}

TEST_F(AnimationTest, AnglesTurnTheShortWay)
{
    // NormalizeAngle maps into 0 to 360 with 360 itself kept: −90 becomes 270 and 725 becomes 5, a
    // huge finite value is reduced like its fmod by 360, and infinity gives 0.
    EXPECT_FLOAT_EQ(NormalizeAngle(-90), 270);
    EXPECT_FLOAT_EQ(NormalizeAngle(360), 360);
    EXPECT_FLOAT_EQ(NormalizeAngle(725), 5);
    EXPECT_FLOAT_EQ(NormalizeAngle(1e30f), NormalizeAngle(std::fmod(1e30f, 360.0f)));
    EXPECT_FLOAT_EQ(NormalizeAngle(std::numeric_limits<float>::infinity()), 0);
    struct Row
    {
        float a, b, mShortest;
    } aRows[] = {{350, 10, 20}, {10, 350, -20}, {0, 180, 180}, {90, 0, -90}, {0, 90, 90}};
    for (const Row& r : aRows)
        EXPECT_FLOAT_EQ(ShortestAngleDelta(r.a, r.b), r.mShortest) << r.a << " -> " << r.b;

    // Keys at 10 and 350 in the file (stored 350 and 10): half-way is 0 or 360.
    CAnimation a(Write("t.anm", "1\n1\n0 0 10\n0 0 -10\n"));
    // Speed 1 and two keys: 150 steps is time 1.5, the middle of the first-pass segment from key 0
    // to key 1, a turn of +20 from 350.
    Steps(a, 150);
    float anAngle = a.GetAngle();
    EXPECT_TRUE(std::fabs(anAngle - 360) < 0.2f || std::fabs(anAngle) < 0.2f) << anAngle;
}

TEST_F(AnimationTest, TheCacheIsKeyedByTheBackslashPathAndMissingFilesAreRetried)
{
    std::string aPath = Write("sub/c.anm", kThreeKeys);
    std::string aSlashed = aPath;
    std::string aBackslashed = aPath;
    // Every forward slash is replaced to build the form the cache stores.
    for (char& c : aBackslashed)
        if (c == '/')
            c = '\\';
    CAnimation a(aSlashed);
    EXPECT_EQ(CAnimationCache::GetCount(), 1);
    // The animation reports the backslash form even when built from the slashed path, and both
    // forms share one cache entry.
    EXPECT_EQ(a.GetPath(), aBackslashed);
    CAnimation b(aBackslashed);
    EXPECT_EQ(CAnimationCache::GetCount(), 1);

    // A later change of the file is not read again.
    Write("sub/c.anm", "0\n5\n0.9 0.9\n");
    // The entry still holds the three keys read first, so c gets 3 keys, not the single key of the
    // new text.
    CAnimation c(aPath);
    EXPECT_EQ(c.GetKeyCount(), 3);

    std::string aMissing = mFolder.Path("missing.anm");
    // A file that cannot be opened gives no keys and adds no entry, so the count stays 1 and the
    // same path is read again once the file exists.
    CAnimation d(aMissing);
    EXPECT_EQ(d.GetKeyCount(), 0);
    EXPECT_EQ(CAnimationCache::GetCount(), 1);
    Write("missing.anm", kThreeKeys);
    CAnimation e(aMissing);
    EXPECT_EQ(e.GetKeyCount(), 3);
    EXPECT_EQ(CAnimationCache::GetCount(), 2);
}

TEST_F(AnimationTest, WithoutKeysNothingMovesAndItCountsAsFinished)
{
    // The path is never written, so this animation has no keys.
    CAnimation a(mFolder.Path("none.anm"));
    float x, y, sx, sy;
    a.GetPosition(x, y);
    a.GetScale(sx, sy);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(sx, 0);
    EXPECT_EQ(a.GetAlpha(), 1);
    EXPECT_EQ(a.GetAngle(), 0);
    // Without keys Update leaves the time at 0, and IsFinished already holds.
    a.Update();
    EXPECT_EQ(a.GetTime(), 0);
    EXPECT_TRUE(a.IsFinished());
}

// 301 keys of a 2000-triangle mesh: 1.8 million points.
std::string MeshOverLimit()
{
    std::string aText = "300\n5\n";
    for (int i = 0; i < 301; i++)
        aText += "0 0\n";
    return aText + "2000\n";
}

TEST_F(AnimationTest, BrokenAndOversizedFilesAreRefused)
{
    struct Case
    {
        const char* mName;
        std::string mText;
        int mKeys;        // -1: refused (no keys, not cached)
        bool mMesh;
    } aCases[] = {
        {"mesh without keys", "-1\n5\n2\n0 0\n", -1, false},
        {"too many keys", "100000\n5\n", -1, false},
        {"too many triangles", "0\n5\n0 0\n99999\n", -1, false},
        {"mesh points over the limit", MeshOverLimit(), -1, false},
        {"zero triangles", "0\n5\n0 0\n0\n", 1, false},
        {"negative keys", "-3\n5\n", 0, false},
        {"short file", "5\n", 6, false},
        {"huge speed", "1\n1e30\n0 0\n1 1\n", 2, false},
        {"huge values", "1\n5\n1e30 -1e30 1e30 1e30 -1e30 1e7\n1 1 0 1 1 -5\n", 2, false},
        {"negative speed", "51\n-1\n2\n", 52, false},
        {"one triangle", "0\n5\n0.5 0.5\n1\n0 0\n1 0\n0 1\n0 0\n0.5 0\n0 0.5\n", 1, true},
    };
    // Each case empties the cache first, since all cases write the same x.anm and a cached entry
    // from the previous case would be returned without reading the new text; the cache count then
    // tells whether the file was accepted.
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mName);
        CAnimationCache::Shutdown();
        CAnimation a(Write("x.anm", aCase.mText));
        // A short file still gets its declared count: "5" gives 6 keys and "51" gives 52, while a
        // negative count gives an accepted file with no keys.
        EXPECT_EQ(a.GetKeyCount(), aCase.mKeys < 0 ? 0 : aCase.mKeys);
        EXPECT_EQ(CAnimationCache::GetCount(), aCase.mKeys < 0 ? 0 : 1);
        EXPECT_EQ(a.HasMesh(), aCase.mMesh);
        // Each file runs 300 steps played once and then 300 steps looped, and the time must stay
        // between 0 and the key count (at least 1) at every step, even at a speed of 1e30 or −1.
        for (int aLooped = 0; aLooped < 2; aLooped++)
        {
            a.SetLooped(aLooped != 0);
            for (int i = 0; i < 300; i++)
            {
                a.Update(); // never loops without end, never leaves its keys
                ASSERT_GE(a.GetTime(), 0);
                ASSERT_LE(a.GetTime(), std::max(a.GetKeyCount(), 1));
            }
        }
        float x, y;
        a.GetPosition(x, y);
        // x must stay finite after the run even with 1e30 in the keys.
        EXPECT_TRUE(std::isfinite(x));
        // Every value sampled from the keys is within its range.
        EXPECT_GE(a.GetAlpha(), 0.0f);
        EXPECT_LE(a.GetAlpha(), 1.0f);
        EXPECT_LE(std::fabs(x), 100000.0f);
        EXPECT_LE(std::fabs(y), 100000.0f);
    }
}

TEST_F(AnimationTest, MeshVerticesReverseTheWindingAndFollowTheKeys)
{
    // gScale 0.5 halves every vertex coordinate after the offset is added.
    gScale = 0.5f;
    // Two keys at speed 1 and one triangle; the three lines after the triangle count are the
    // texture points, then three point lines per key, key 0 at half size and key 1 at full size.
    CAnimation a(Write("m.anm", "1\n1\n0 0\n0 0\n1\n0 0\n1 0\n0 1\n0 0\n0.5 0\n0 0.5\n0 0\n1 0\n0 1\n"));
    ASSERT_TRUE(a.HasMesh());
    ASSERT_EQ(a.GetTriangleCount(), 1);
    a.SetOffset(100, 10);
    a.SetColor(Color(10, 20, 30, 40));
    Steps(a, 150); // half-way from key 0 to key 1
    const TriVertex* v = a.GetVertices()[0];
    // Slot 2 holds file point 0, slot 0 file point 2.
    EXPECT_FLOAT_EQ(v[2].u, 0);
    EXPECT_FLOAT_EQ(v[1].u, 1);
    EXPECT_FLOAT_EQ(v[0].v, 1);
    // File point 1 at time 1.5 is half-way from x 0.5 to 1, so 0.75; times 1024 plus the offset
    // 100 is 868, halved 434.
    EXPECT_NEAR(v[1].x, (0.75f * 1024 + 100) * 0.5f, 0.5f);
    // File point 2 is half-way from y 0.5 to 1, so 0.75; times 768 plus 10 is 586, halved 293.
    EXPECT_NEAR(v[0].y, (0.75f * 768 + 10) * 0.5f, 0.5f);
    // The colour is packed with alpha (40, 0x28) in the top byte, then red 10, green 20 and blue
    // 30.
    EXPECT_EQ(v[0].color, 0x280A141Eu);
}

} // namespace
