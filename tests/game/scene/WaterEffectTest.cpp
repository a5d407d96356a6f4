// Water effects: the grid at rest, the wave of both modes against a
// reference computed here in double precision, the triangles of a draw, and
// the effects' own 15-bit generator.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/app/GameGlobals.h"
#include "game/scene/WaterEffect.h"
#include "RecordingImage.h"

namespace
{

using namespace Vorn;
using VornTest::RecordingImage;

// The same seed gives the same 1000 values, each within 0 to kSceneRandMax.
TEST(SceneRandTest, FifteenBitsAndTheSameSequenceForTheSameSeed)
{
    SeedSceneRand(42);
    std::vector<int> aFirst;
    for (int i = 0; i < 1000; i++)
    {
        int r = SceneRand();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, kSceneRandMax);
        aFirst.push_back(r);
    }
    SeedSceneRand(42);
    for (int i = 0; i < 1000; i++)
        ASSERT_EQ(SceneRand(), aFirst[static_cast<size_t>(i)]);
    // Spread over the range, not stuck in a corner of it.
    int aHigh = 0;
    for (int r : aFirst)
        aHigh += r > kSceneRandMax / 2;
    EXPECT_GT(aHigh, 400);
    EXPECT_LT(aHigh, 600);
}

class WaterEffectTest : public testing::Test
{
protected:
    // Records the first seven values from seed 7, then reseeds. An effect built next draws the
    // same seven values, which the tests compare against.
    void SetUp() override
    {
        mPicture.Create(110, 60);
        SeedSceneRand(7);
        for (int i = 0; i < 7; i++)
            mDraws.push_back(SceneRand());
        SeedSceneRand(7);
    }
    // The textured-triangle draws of a fresh effect on the picture at (x, y).
    std::vector<VornTest::TriangleDraw> DrawAt(float x, float y)
    {
        // 7 rows by 12 columns over the 110x60 picture, so the cells are 10 by 10.
        WaterEffect e(7, 12, &mPicture);
        e.SetPosition(x, y);
        RecordingImage aScreen(2048, 1536);
        Graphics g(&aScreen);
        e.Draw(&g);
        // The recording image keeps the textured triangle calls instead of pixels.
        return aScreen.mDraws;
    }
    MemoryImage mPicture;
    std::vector<int> mDraws;
};

TEST_F(WaterEffectTest, RowPhasesComeFromTheGeneratorAndTheGridRestsOnThePicture)
{
    WaterEffect e(7, 12, &mPicture);
    for (int i = 0; i < 7; i++)
        EXPECT_FLOAT_EQ(e.GetPhase(i), mDraws[static_cast<size_t>(i)] / 32767.0f * 100.0f + i - 50.0f);
    EXPECT_FLOAT_EQ(e.GetX(), 0);
    EXPECT_FLOAT_EQ(e.GetY(), 126);
    const MeshGrid& g = *e.GetGrid();
    // GetVertex takes column then row. Column 11 and row 6 give the bottom-right corner, with u
    // and v spanning 0 to 1 across the picture.
    EXPECT_FLOAT_EQ(g.GetVertex(11, 6).x, 110);
    EXPECT_FLOAT_EQ(g.GetVertex(11, 6).y, 60);
    EXPECT_FLOAT_EQ(g.GetVertex(3, 2).x, 30);
    EXPECT_FLOAT_EQ(g.GetVertex(3, 2).y, 20);
    EXPECT_FLOAT_EQ(g.GetVertex(3, 2).u, 30 / 110.0f);
    EXPECT_FLOAT_EQ(g.GetVertex(3, 2).v, 20 / 60.0f);
}

TEST_F(WaterEffectTest, BothModesAgainstTheReferenceWave)
{
    for (int aMode : {1, 2})
    {
        SCOPED_TRACE(aMode);
        // Reseeding gives both modes the same row phases.
        SeedSceneRand(7);
        WaterEffect e(7, 12, &mPicture);
        e.SetMode(aMode);
        double aTime = 0;
        // 137 steps of 0.01 make 1.37 seconds. The reference accumulates that time in double.
        for (int aStep = 0; aStep < 137; aStep++)
        {
            e.Update(0.01f);
            aTime += 0.01;
        }
        double aMaxDx = 0, aMaxDy = 0;
        for (int i = 0; i < 7; i++)
            for (int j = 0; j < 12; j++)
            {
                // The column term runs from -0.5 to 0.5 times 4π, so two full periods span the
                // width. Each row is shifted by its phase and the wave moves with time.
                double w = std::sin((j / 11.0 - 0.5) * 3.1415927 * 4 + e.GetPhase(i) - aTime);
                // Amplitude grows with the row index, so row 0 never moves. At row 6, mode 1 peaks
                // at 6 in x and 7.2 in y, and mode 2 at 3.0 in y only, which gives the bounds
                // checked below.
                double dx = aMode == 1 ? i * w : 0;
                double dy = aMode == 1 ? i * 1.2 * w : i * 0.5 * w;
                const TriVertex& v = e.GetGrid()->GetVertex(j, i);
                EXPECT_NEAR(v.x, j * 10.0 + dx, 2e-3) << j << "," << i;
                EXPECT_NEAR(v.y, i * 10.0 + dy, 2e-3) << j << "," << i;
                aMaxDx = std::max(aMaxDx, std::fabs(v.x - j * 10.0));
                aMaxDy = std::max(aMaxDy, std::fabs(v.y - i * 10.0));
                if (i == 0)
                {
                    // The top edge stays where it hangs.
                    EXPECT_FLOAT_EQ(v.x, j * 10.0f);
                    EXPECT_FLOAT_EQ(v.y, 0);
                }
            }
        EXPECT_LE(aMaxDx, aMode == 1 ? 6.0 + 1e-3 : 1e-6);
        EXPECT_LE(aMaxDy, aMode == 1 ? 7.2 + 1e-3 : 3.0 + 1e-3);
        // A peak above 1 shows the wave actually moved.
        EXPECT_GT(aMaxDy, 1.0);
    }
    // Another mode leaves the grid at rest.
    WaterEffect e(7, 12, &mPicture);
    e.SetMode(5);
    e.Update(1.0f);
    // Row 6 at rest lies at 6 * 10 = 60.
    EXPECT_FLOAT_EQ(e.GetGrid()->GetVertex(5, 6).y, 60);
}

TEST_F(WaterEffectTest, OneDrawOf132TrianglesAtThePosition)
{
    auto aDraws = DrawAt(300, 200);
    ASSERT_EQ(aDraws.size(), 1u);
    const auto& d = aDraws[0];
    EXPECT_EQ(d.mTexture, &mPicture);
    // 11 by 6 cells make 66 cells, and two triangles each make 132 triangles of three vertices.
    ASSERT_EQ(d.mVertices.size(), 132u * 3);
    // The first cell: (0,0), (1,0), (0,1), then (0,1), (1,0), (1,1).
    float aExpected[6][2] = {{300, 200}, {310, 200}, {300, 210}, {300, 210}, {310, 200}, {310, 210}};
    for (int k = 0; k < 6; k++)
    {
        EXPECT_FLOAT_EQ(d.mVertices[static_cast<size_t>(k)].x, aExpected[k][0]);
        EXPECT_FLOAT_EQ(d.mVertices[static_cast<size_t>(k)].y, aExpected[k][1]);
        EXPECT_EQ(d.mVertices[static_cast<size_t>(k)].color, 0xFFFFFFFFu);
    }
    // The last vertex is the bottom-right corner of the picture.
    EXPECT_FLOAT_EQ(d.mVertices.back().x, 410);
    EXPECT_FLOAT_EQ(d.mVertices.back().u, 1);
    EXPECT_FLOAT_EQ(d.mVertices.back().v, 1);
}

TEST_F(WaterEffectTest, TheMeshIsDrawnAtTheWindowScale)
{
    // Position and picture are design pixels: at a scale of 0.75 the picture
    // at (300, 200) lands at (225, 150), 0.75 times its size, like every
    // other scene picture.
    struct Restore
    {
        // The destructor restores the scale even when an ASSERT leaves the test early.
        ~Restore() { gScale = 1.0f; }
    } aRestore;
    for (float aScale : {1.0f, 0.75f, 2.0f})
    {
        SCOPED_TRACE(aScale);
        gScale = aScale;
        auto aDraws = DrawAt(300, 200);
        ASSERT_EQ(aDraws.size(), 1u);
        const auto& v = aDraws[0].mVertices;
        ASSERT_EQ(v.size(), 132u * 3);
        EXPECT_FLOAT_EQ(v[0].x, 300 * aScale);
        EXPECT_FLOAT_EQ(v[0].y, 200 * aScale);
        EXPECT_FLOAT_EQ(v[1].x, 310 * aScale);
        EXPECT_FLOAT_EQ(v.back().x, 410 * aScale);
        // 200 plus the picture's height of 60 gives 260, scaled.
        EXPECT_FLOAT_EQ(v.back().y, 260 * aScale);
        EXPECT_FLOAT_EQ(v.back().u, 1);
    }
}

TEST_F(WaterEffectTest, WithoutAPictureNothingIsDrawn)
{
    // Updates still run with no picture, but Draw records nothing.
    WaterEffect e(7, 12, nullptr);
    e.SetMode(2);
    for (int i = 0; i < 10; i++)
        e.Update(0.01f);
    RecordingImage aScreen(1024, 768);
    Graphics g(&aScreen);
    e.Draw(&g);
    EXPECT_TRUE(aScreen.mDraws.empty());
    MeshGrid aGrid(12, 7);
    // Column 12 is one past the last of 12 columns.
    aGrid.SetVertexOffset(12, 0, 5, 5); // outside: ignored
    aGrid.SetVertexOffset(-1, 3, 5, 5);
    aGrid.SetVertexOffset(2, 3, 5, 5);
    EXPECT_FLOAT_EQ(aGrid.GetVertex(2, 3).x, 5);
}

} // namespace
