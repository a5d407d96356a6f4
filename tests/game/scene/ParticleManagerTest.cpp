// The particle manager and its emitters: loading and lookups, copies, the
// state machine with its rewinds, the emitter pool over the manager, and the
// drawing of particles (tint, scale, translation, draw modes) on a recording
// image.
#include <gtest/gtest.h>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/app/GameApp.h"
#include "game/app/GameGlobals.h"
#include "game/scene/ParticleManager.h"
#include "support/ScratchFolder.h"
#include "RecordingImage.h"

namespace
{

using namespace Vorn;
using VornTest::RecordingImage;

const char* kParticles = R"(<particles>
  <folder name="fx">
    <emitter name="Burst" duration="0.3" seed="3">
      <type texture="glow.png" rate="0" burst="5" max="50" life="0.5" speed="0"/>
    </emitter>
    <emitter name="late" duration="1" start="0.5" seed="4">
      <type texture="glow.png" rate="40" max="100" life="2" speed="10"/>
    </emitter>
  </folder>
  <emitter name="two_types" duration="1" loop="1">
    <type texture="glow.png" rate="100" max="100" life="1" speed="0" color_start="102030" color_end="102030" alpha_start="1" alpha_mid="1" alpha_end="1"/>
    <type texture="spark.png" frames="2" intensive="1" rate="100" max="100" life="1" speed="0"/>
  </emitter>
</particles>)";

// A picture the loader hands out: every pixel the same.
Image* MakePicture(int w, int h, uint32_t theColor)
{
    auto* anImage = new MemoryImage();
    anImage->Create(w, h);
    uint32_t* p = anImage->GetPixels();
    for (int i = 0; i < w * h; i++)
        p[i] = theColor;
    anImage->MarkPixelsChanged();
    return anImage;
}

class ParticleManagerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        gScale = 1.0f;
        mFolder.Write("fx.ptc", kParticles);
        mManager.mImageLoader = [this](const std::string& thePath) -> Image* {
            mLoaded.push_back(thePath);
            return MakePicture(thePath.find("spark") != std::string::npos ? 64 : 32, 32, 0xFFFFFFFF);
        };
        mManager.Configure(1, 0, false);
        ASSERT_EQ(mManager.OpenFile(mFolder.Path("fx.ptc")), -1);
        mManager.CreateAtlases("tex", 256, 256, 0, 0.1f);
        mManager.CloseFiles();
        mManager.StopAll();
    }
    void TearDown() override
    {
        gScale = 1.0f;
        gParticleGraphics = nullptr;
    }
    MP_Emitter* Copy(const std::string& theName)
    {
        return mManager.GetEmitter(mManager.Duplicate(mManager.FindEmitter(theName)));
    }

    ScratchFolder mFolder;
    MP_Manager mManager;
    std::vector<std::string> mLoaded;
};

TEST_F(ParticleManagerTest, LoadsEveryEmitterAndFindsThemWithoutRegardToCase)
{
    EXPECT_EQ(mManager.GetEmitterCount(), 3);
    EXPECT_EQ(mManager.FindEmitter("burst"), mManager.GetEmitter(0));
    EXPECT_EQ(mManager.FindEmitter("TWO_TYPES"), mManager.GetEmitter(2));
    EXPECT_EQ(mManager.FindEmitter("nothing"), nullptr);
    EXPECT_EQ(mManager.GetEmitter(-1), nullptr);
    EXPECT_EQ(mManager.GetEmitter(3), nullptr);
    for (int i = 0; i < 3; i++)
        EXPECT_EQ(mManager.GetEmitter(i)->GetState(), MP_Emitter::kStopped);

    // Copies are appended; the lookup still finds the file's own emitter.
    int anIndex = mManager.Duplicate(mManager.GetEmitter(0));
    EXPECT_EQ(anIndex, 3);
    EXPECT_EQ(mManager.GetEmitter(3)->GetName(), "Burst");
    EXPECT_EQ(mManager.FindEmitter("BURST"), mManager.GetEmitter(0));

    // One frame list per type, frames from the strip, textures loaded once
    // per frame from the atlas folder without their extension.
    EXPECT_EQ(mManager.GetFrameListCount(), 4);
    EXPECT_EQ(mManager.GetFrameList(3)->GetFrameCount(), 2);
    EXPECT_EQ(mManager.GetFrameList(4), nullptr);
    ASSERT_FALSE(mLoaded.empty());
    EXPECT_EQ(mLoaded[0], "tex/glow");
    EXPECT_EQ(mManager.GetAtlasCount(), 1);
}

TEST(ParticleManagerFileTest, AnUnreadableFileLeavesTheManagerEmpty)
{
    MP_Manager aManager;
    EXPECT_EQ(aManager.OpenFile("/nonexistent/particles.ptc"), -2);
    EXPECT_EQ(aManager.GetEmitterCount(), 0);
    EXPECT_EQ(aManager.FindEmitter("anything"), nullptr);
}

TEST_F(ParticleManagerTest, StartingAStoppedCopyRewindsItAndARunningOneGoesOn)
{
    MP_Emitter* e = Copy("late");
    ASSERT_EQ(e->GetState(), MP_Emitter::kStopped); // copies take the source's state
    e->SetState(MP_Emitter::kRunning);
    EXPECT_TRUE(e->IsFirstUpdatePending());
    e->Update(10); // the first update rewinds: part-way in, then one step
    EXPECT_FALSE(e->IsFirstUpdatePending());
    EXPECT_NEAR(e->GetHandle()->GetTime(), 0.51f, 0.001f);

    for (int i = 0; i < 10; i++)
        e->Update(10);
    float aTime = e->GetHandle()->GetTime();
    e->SetState(MP_Emitter::kRunning); // already running: nothing
    EXPECT_EQ(e->GetHandle()->GetTime(), aTime);

    e->SetState(MP_Emitter::kStopped);
    EXPECT_EQ(e->GetHandle()->GetLiveCount(), 0);
    e->SetState(MP_Emitter::kRunning); // stopped and updated before: back to the start offset
    EXPECT_NEAR(e->GetHandle()->GetTime(), 0.5f, 0.001f);
    EXPECT_GT(e->GetHandle()->GetLiveCount(), 0);
}

TEST_F(ParticleManagerTest, InterruptedEmittersFinishTheirParticlesAndStopOnTheirOwn)
{
    MP_Emitter* e = Copy("two_types");
    e->SetState(MP_Emitter::kRunning);
    for (int i = 0; i < 20; i++)
        e->Update(10);
    int aLive = e->GetHandle()->GetLiveCount();
    ASSERT_GT(aLive, 0);
    e->SetState(MP_Emitter::kInterrupted);
    EXPECT_TRUE(e->GetHandle()->IsInterrupt());
    e->Update(10);
    EXPECT_LE(e->GetHandle()->GetLiveCount(), aLive);
    // Stopping an interrupted emitter does not end its effect at once.
    e->SetState(MP_Emitter::kStopped);
    EXPECT_GT(e->GetHandle()->GetLiveCount(), 0);

    MP_Emitter* f = Copy("Burst");
    f->SetState(MP_Emitter::kRunning);
    int aSteps = 0;
    while (f->GetState() != MP_Emitter::kStopped && aSteps < 500)
    {
        mManager.UpdateAll(10);
        aSteps++;
    }
    EXPECT_GE(aSteps, 45); // the burst lives half a second
    EXPECT_LE(aSteps, 60);
}

TEST_F(ParticleManagerTest, ThePoolReusesGivenBackCopiesUnderAnySpelling)
{
    CGameApp anApp;
    CEmitterPool& aPool = anApp.GetEmitterPool();
    aPool.SetSource(mManager.GetPoolSource());
    MP_Emitter* a = anApp.AcquireEmitter("Late");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, mManager.FindEmitter("late")); // a copy, never the file's own
    EXPECT_FALSE(a->GetHandle()->HasStartOffset()); // pooled copies start from the beginning
    EXPECT_TRUE(anApp.IsPooledEmitter(a));
    MP_Emitter* b = anApp.AcquireEmitter("late");
    EXPECT_NE(a, b);
    anApp.ReleaseEmitter(a);
    anApp.ReleaseEmitter(a); // once
    EXPECT_EQ(aPool.GetFree().size(), 1u);
    EXPECT_EQ(anApp.AcquireEmitter("LATE"), a);
    EXPECT_EQ(anApp.AcquireEmitter("unknown"), nullptr);
    EXPECT_EQ(mManager.GetEmitterCount(), 5);
    aPool.Clear();
    aPool.SetSource(nullptr);
}

TEST_F(ParticleManagerTest, RenderingTintsScalesAndIgnoresTheTranslation)
{
    MP_Emitter* e = Copy("two_types");
    e->SetState(MP_Emitter::kRunning);
    e->SetPosition(1000, 700, 0);
    e->Update(10);
    int aGlows = static_cast<int>(e->GetHandle()->GetParticles(0).size());
    int aSparks = static_cast<int>(e->GetHandle()->GetParticles(1).size());
    ASSERT_GT(aGlows, 0);

    RecordingImage aScreen(1024, 768);
    Graphics g(&aScreen);
    g.Translate(33, 44);
    gParticleGraphics = &g;
    gScale = 0.75f;

    struct Case
    {
        int32_t mTint;
        uint32_t mAlpha; // of the glow particles (opaque)
    } aCases[] = {{-1, 255}, {static_cast<int32_t>(0x80FFFFFF), 128}, {0x01000000, 1}};
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.mTint);
        aScreen.mDraws.clear();
        EXPECT_EQ(e->Render(c.mTint), aGlows + aSparks);
        ASSERT_EQ(aScreen.mDraws.size(), 2u); // one batch per type: the sparks (last type) first
        const auto& aSparkDraw = aScreen.mDraws[0];
        const auto& aGlowDraw = aScreen.mDraws[1];
        EXPECT_EQ(aSparkDraw.mDrawMode, DRAWMODE_ADDITIVE);
        EXPECT_EQ(aGlowDraw.mDrawMode, DRAWMODE_NORMAL);
        EXPECT_EQ(aGlowDraw.mTransX, 0);
        EXPECT_EQ(aGlowDraw.mTransY, 0);
        ASSERT_EQ(aGlowDraw.mVertices.size(), static_cast<size_t>(aGlows) * 6);
        const TriVertex& v = aGlowDraw.mVertices[0];
        EXPECT_EQ(v.color, c.mAlpha << 24 | 0x102030);
        // The particle stands at design (1000, 700): window (750, 525).
        const Particle& p = e->GetHandle()->GetParticles(0)[0];
        EXPECT_NEAR(v.x, (p.mX - p.mSize / 2) * 0.75f, 1e-3f);
        EXPECT_NEAR(v.y, (p.mY - p.mSize / 2) * 0.75f, 1e-3f);
        EXPECT_NEAR(p.mX, 1000, 1);
    }
    // The caller's translation and a normal draw mode are back.
    EXPECT_EQ(g.mTransX, 33);
    EXPECT_EQ(g.mTransY, 44);
    EXPECT_EQ(g.GetDrawMode(), DRAWMODE_NORMAL);

    // A fully transparent tint draws nothing (a zero colour would mean none).
    aScreen.mDraws.clear();
    e->Render(0x00FFFFFF);
    for (const auto& d : aScreen.mDraws)
        EXPECT_TRUE(d.mVertices.empty());

    // Stopped: nothing, and 0.
    e->SetState(MP_Emitter::kStopped);
    aScreen.mDraws.clear();
    EXPECT_EQ(e->Render(-1), 0);
    EXPECT_TRUE(aScreen.mDraws.empty());
}

// A frame of a strip is scaled into its atlas rectangle from its own part of
// the picture; a picture narrower than its frame count ends at its last
// column instead of reading past its pixels.
TEST(MP_AtlasTest, FramesComeFromTheirPartOfTheStrip)
{
    struct Case
    {
        int mPictureWidth, mFrames, mFrame;
        int mExpectedColumn; // of the picture, for both atlas pixels
    };
    const Case kCases[] = {
        {8, 4, 0, 0}, {8, 4, 2, 4}, {8, 4, 3, 6}, // two columns per frame: the first of each
        {2, 4, 1, 1},                             // narrower than its frames: one column each
        {2, 4, 3, 1}, {1, 4, 3, 0},               // past the picture: its last column
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.mPictureWidth << " wide, frame " << c.mFrame << " of " << c.mFrames);
        MP_Manager aManager;
        aManager.mImageLoader = [&](const std::string&) -> Image* {
            // One row; column k holds 0xFF000000 + k + 1.
            auto* aPicture = new MemoryImage();
            aPicture->Create(c.mPictureWidth, 1);
            for (int k = 0; k < c.mPictureWidth; k++)
                aPicture->GetPixels()[k] = 0xFF000000u + static_cast<uint32_t>(k) + 1;
            aPicture->MarkPixelsChanged();
            return aPicture;
        };
        MP_Atlas_WRAP anAtlas(&aManager, 4, 1, new MemoryImage());
        ParticleTexture aTexture;
        aTexture.mFile = "strip.png";
        aTexture.mFrames = c.mFrames;
        aTexture.mFrame = c.mFrame;
        aTexture.mFrameWidth = 1;
        aTexture.mFrameHeight = 1;
        aTexture.mLeft = 0.5f; // atlas column 2
        aTexture.mRight = 0.75f;
        aTexture.mBottom = 1;
        anAtlas.LoadTexture(aTexture, MP_String(""));
        const uint32_t* p = static_cast<MemoryImage*>(anAtlas.GetImage())->GetPixels();
        EXPECT_EQ(p[2], 0xFF000000u + static_cast<uint32_t>(c.mExpectedColumn) + 1);
        EXPECT_EQ(p[1], 0u);
        EXPECT_EQ(p[3], 0u);
    }
}

TEST(MP_StringTest, CharactersAndTrailingSlashes)
{
    MP_String s;
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(s.CharAt(0), 0);
    s.AddTrailingSlash();
    EXPECT_TRUE(s.IsEmpty());
    s = "abc";
    EXPECT_EQ(s.CharAt(-5), 'a');
    EXPECT_EQ(s.CharAt(9), 'c');
    s.AddTrailingSlash();
    EXPECT_STREQ(s.c_str(), "abc/");
    s.AddTrailingSlash();
    EXPECT_STREQ(s.c_str(), "abc/");
    MP_String t("x\\");
    t.AddTrailingSlash();
    EXPECT_EQ(t.GetLength(), 2);
}

} // namespace
