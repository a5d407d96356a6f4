// The particle library: the file reader's rules, the simulation's
// determinism per seed, starting part-way, looping, interruption, position
// modes, and the atlas packing.
#include <gtest/gtest.h>

#include <cstring>

#include "framework/particles/ParticleAtlas.h"
#include "framework/particles/ParticleEmitter.h"
#include "framework/particles/ParticleFile.h"
#include "framework/particles/ParticleRaster.h"

#include <cmath>
#include <vector>

namespace
{

using namespace Vorn;

const char* kFile = R"(<particles>
  <emitter name="Root_One" duration="1" seed="5">
    <type texture="glow.png" rate="100" max="300" life="0.5" speed="40" spread="360"/>
  </emitter>
  <folder name="a">
    <folder name="b">
      <emitter name="deep" duration="0.5" start="0.3" seed="9">
        <type texture="sub/spark.png" frames="4" frame_rate="10" rate="50" burst="10" life="1" speed="30"/>
        <type texture="dot.png" intensive="1" rate="20" life="0.4"/>
      </emitter>
    </folder>
    <emitter name="looped" duration="0.2" loop="1">
      <type texture="dot.png" rate="100" life="0.1"/>
    </emitter>
  </folder>
</particles>)";

// Depth-first search in file order: an entry's own emitter is checked before its folder is
// searched, so the first match wins and nullptr comes back only when no folder at any depth holds
// the name.
std::shared_ptr<ParticleEffectDef> FindEffect(const ParticleFolder& theFolder, const std::string& theName)
{
    for (const auto& anEntry : theFolder.mEntries)
    {
        if (anEntry.mEmitter && anEntry.mEmitter->mName == theName)
            return anEntry.mEmitter;
        if (anEntry.mFolder)
            if (auto aFound = FindEffect(*anEntry.mFolder, theName))
                return aFound;
    }
    return nullptr;
}

class ParticleLibraryTest : public testing::Test
{
protected:
    // ASSERT_TRUE inside SetUp ends the test at once if kFile fails to parse, so every fixture
    // test below can rely on the three emitters existing.
    void SetUp() override { ASSERT_TRUE(mFile.Parse(kFile, std::strlen(kFile))); }
    // Returns nullptr for a name not in the file, which is why tests that need the effect ASSERT
    // on it before use.
    std::shared_ptr<ParticleEffectDef> Effect(const std::string& theName) { return FindEffect(mFile.GetRoot(), theName); }
    ParticleFile mFile;
};

TEST_F(ParticleLibraryTest, FoldersAndEmittersKeepFileOrder)
{
    // The count covers emitters at every depth: one at the root, one in a/b and one in a.
    EXPECT_EQ(mFile.GetEmitterCount(), 3);
    const ParticleFolder& aRoot = mFile.GetRoot();
    // Two root entries: the emitter Root_One and folder a, kept in the order the file gives them.
    ASSERT_EQ(aRoot.mEntries.size(), 2u);
    EXPECT_EQ(aRoot.mEntries[0].mName, "Root_One");
    ASSERT_TRUE(aRoot.mEntries[1].mFolder);
    // Inside folder a, folder b comes first and the emitter looped second, as written.
    EXPECT_EQ(aRoot.mEntries[1].mFolder->mEntries[0].mName, "b");
    EXPECT_EQ(aRoot.mEntries[1].mFolder->mEntries[1].mName, "looped");
    auto aDeep = Effect("deep");
    ASSERT_TRUE(aDeep);
    ASSERT_EQ(aDeep->mTypes.size(), 2u);
    EXPECT_EQ(aDeep->mTypes[0].mFrames, 4);
    EXPECT_TRUE(aDeep->mTypes[1].mIntensive);
    // The start attribute is read as seconds; the same 0.3 is checked later against 30 steps of 10
    // ms.
    EXPECT_FLOAT_EQ(aDeep->mStart, 0.3f);
}

TEST(ParticleFileTest, BrokenFilesAreRefusedWholeWithAReason)
{
    struct Case
    {
        const char* mName;
        std::string mText;
    } aCases[] = {
        {"not XML", "<particles><emitter"},
        {"wrong root", "<effects/>"},
        {"parent folder in texture", R"(<particles><emitter name="e"><type texture="../secret.png"/></emitter></particles>)"},
        {"absolute texture", R"(<particles><emitter name="e"><type texture="/etc/x.png"/></emitter></particles>)"},
        {"no texture", R"(<particles><emitter name="e"><type rate="1"/></emitter></particles>)"},
        {"emitter without name", R"(<particles><emitter><type texture="a.png"/></emitter></particles>)"},
        {"rate not finite", R"(<particles><emitter name="e"><type texture="a.png" rate="inf"/></emitter></particles>)"},
        {"too many frames", R"(<particles><emitter name="e"><type texture="a.png" frames="65"/></emitter></particles>)"},
        {"negative life", R"(<particles><emitter name="e"><type texture="a.png" life="-1"/></emitter></particles>)"},
        {"bad colour", R"(<particles><emitter name="e"><type texture="a.png" color_start="XYZ"/></emitter></particles>)"},
        {"deep folders", "<particles>" + std::string(30 * 22, ' ') + "</particles>"},
    };
    // Deep folders: 20 nested folder elements.
    std::string aDeep = "<particles>";
    for (int i = 0; i < 20; i++)
        aDeep += "<folder name=\"f\">";
    for (int i = 0; i < 20; i++)
        aDeep += "</folder>";
    aDeep += "</particles>";
    // Index 10 is the "deep folders" case; its text becomes the twenty nested folder elements
    // built just above.
    aCases[10].mText = aDeep;
    for (const Case& aCase : aCases)
    {
        SCOPED_TRACE(aCase.mName);
        ParticleFile aFile;
        std::string anError;
        // Every case must fail and also fill the error string, so a refusal always carries a
        // reason.
        EXPECT_FALSE(aFile.Parse(aCase.mText.data(), aCase.mText.size(), &anError));
        EXPECT_FALSE(anError.empty());
        // After a failed parse the file holds no emitters and no entries, so nothing from a
        // half-read file is kept.
        EXPECT_EQ(aFile.GetEmitterCount(), 0);
        EXPECT_TRUE(aFile.GetRoot().mEntries.empty());
    }
    std::string aTooMany = "<particles><emitter name=\"e\">";
    // The loop runs kParticleMaxTypes + 1 times because of <=, one type more than the limit.
    for (int i = 0; i <= kParticleMaxTypes; i++)
        aTooMany += "<type texture=\"a.png\"/>";
    aTooMany += "</emitter></particles>";
    ParticleFile aFile;
    EXPECT_FALSE(aFile.Parse(aTooMany.data(), aTooMany.size()));
}

TEST(ParticleFileTest, TextureNamesStayInsideTheirFolder)
{
    // Relative names with subfolders, dashes and underscores pass, and so does a name without an
    // extension.
    for (const char* aGood : {"a.png", "sub/b-c_d.png", "x"})
        EXPECT_TRUE(IsSafeTextureName(aGood)) << aGood;
    // Refused: empty, any parent step, leading or trailing slash, doubled slash, a dot folder,
    // backslash, space and a colon.
    for (const char* aBad : {"", "../a.png", "a/../../b", "/a", "a/", "a//b", "./a", "a\\b", "a b", "c:x"})
        EXPECT_FALSE(IsSafeTextureName(aBad)) << aBad;
}

// Every particle of both emitters, field by field.
void ExpectSameParticles(const ParticleEmitter& a, const ParticleEmitter& b)
{
    // ASSERT on the counts stops the comparison before indexing a shorter list out of range.
    ASSERT_EQ(a.GetTypeCount(), b.GetTypeCount());
    for (int t = 0; t < a.GetTypeCount(); t++)
    {
        const auto& pa = a.GetParticles(t);
        const auto& pb = b.GetParticles(t);
        ASSERT_EQ(pa.size(), pb.size());
        for (size_t i = 0; i < pa.size(); i++)
        {
            // Exact equality, not EXPECT_NEAR: a given seed and step sequence must reproduce every
            // bit.
            EXPECT_EQ(pa[i].mX, pb[i].mX);
            EXPECT_EQ(pa[i].mY, pb[i].mY);
            EXPECT_EQ(pa[i].mColor, pb[i].mColor);
            EXPECT_EQ(pa[i].mFrame, pb[i].mFrame);
        }
    }
}

TEST_F(ParticleLibraryTest, TheSameSeedAndStepsGiveTheSameParticles)
{
    ParticleEmitter a(Effect("Root_One")), b(Effect("Root_One"));
    a.SetPosition(100, 50);
    b.SetPosition(100, 50);
    // Uneven step lengths, including a long 120 ms one, so the sameness does not depend on regular
    // steps.
    for (double aMs : {16.0, 7.0, 33.0, 120.0, 1.0})
    {
        a.Update(aMs);
        b.Update(aMs);
    }
    EXPECT_GT(a.GetLiveCount(), 10);
    ExpectSameParticles(a, b);
    // The random generators must also end in the same state, so later draws will match as well.
    EXPECT_EQ(a.GetRandomState(), b.GetRandomState());

    // Another salt (a copy of the pool) draws its own particles.
    auto c = a.Duplicate(3);
    // Both copies start from a's pool; only the salt differs, 3 against 4.
    auto d = a.Duplicate(4);
    for (int i = 0; i < 10; i++)
    {
        c->Update(10);
        d->Update(10);
    }
    ASSERT_EQ(c->GetLiveCount(), d->GetLiveCount());
    // Same number of live particles but a different position for the first one, so the salt
    // changes the draws and not the emission count.
    EXPECT_NE(c->GetParticles(0)[0].mX, d->GetParticles(0)[0].mX);
}

TEST_F(ParticleLibraryTest, StartingPartWayIsSimulatedAndKeptInMemory)
{
    ParticleEmitter a(Effect("deep")), b(Effect("deep"));
    ASSERT_TRUE(a.HasStartOffset());
    // Jumps to the 0.3 s start of "deep"; after this call a saved start state exists.
    a.ToStartOffset(true);
    EXPECT_TRUE(a.HasStartState());
    EXPECT_NEAR(a.GetTime(), 0.3f, 0.001f);
    // The same as 30 plain fixed steps from the beginning.
    b.Restart();
    for (int i = 0; i < 30; i++)
        b.Update(10);
    ExpectSameParticles(a, b);

    // A rewind with the kept state restores it exactly, at the new place.
    for (int i = 0; i < 20; i++)
        a.Update(10);
    a.SetPosition(40, 0);
    // Rewinding with the saved state brings back the particles of the 0.3 s mark, shifted by the
    // new position: x grows by 40 and y stays put.
    a.ToStartOffset(true);
    ASSERT_EQ(a.GetLiveCount(), b.GetLiveCount());
    EXPECT_FLOAT_EQ(a.GetParticles(0)[0].mX, b.GetParticles(0)[0].mX + 40);
    EXPECT_FLOAT_EQ(a.GetParticles(0)[0].mY, b.GetParticles(0)[0].mY);

    // A start offset of 0 is a plain restart.
    a.SetStartOffset(0);
    EXPECT_FALSE(a.HasStartState());
    EXPECT_EQ(a.GetTime(), 0);
    EXPECT_EQ(a.GetLiveCount(), 0);
}

TEST_F(ParticleLibraryTest, OnceLoopInterruptAndStop)
{
    // Played once: it emits for its duration, then finishes when the last
    // particle has died.
    ParticleEmitter aOnce(Effect("looped"));
    // kLoopOnce overrides the file's loop="1" for this emitter.
    aOnce.SetLoopMode(ParticleEmitter::kLoopOnce);
    int aSteps = 0;
    // Update returns false once the emitter has finished; the 1000-step cap keeps a broken emitter
    // from hanging the test.
    while (aOnce.Update(10) && aSteps < 1000)
        aSteps++;
    // Worked bounds: a 0.2 s duration is 20 steps of 10 ms, and particles living 0.1 s last about
    // 10 more, so the count falls between 20 and 32.
    EXPECT_GE(aSteps, 20);
    EXPECT_LE(aSteps, 32);
    EXPECT_FALSE(aOnce.InInterval());
    // A finished emitter stays finished: one more Update still returns false.
    EXPECT_FALSE(aOnce.Update(10));

    // The file's own looping goes on.
    ParticleEmitter aLoop(Effect("looped"));
    // 200 steps is 2 s, ten times the duration, and the looping emitter never reports finishing.
    for (int i = 0; i < 200; i++)
        ASSERT_TRUE(aLoop.Update(10));
    EXPECT_GT(aLoop.GetLiveCount(), 0);

    // Interrupted: no new particles, the living ones finish.
    aLoop.SetInterrupt(true);
    int aLive = aLoop.GetLiveCount();
    aLoop.Update(10);
    // Interruption emits nothing new, so the live count can only fall.
    EXPECT_LE(aLoop.GetLiveCount(), aLive);
    int aMore = 0;
    while (aLoop.Update(10) && aMore < 100)
        aMore++;
    // With 0.1 s lives the last particles die within about 10 steps of 10 ms.
    EXPECT_LT(aMore, 12);
    EXPECT_EQ(aLoop.GetLiveCount(), 0);

    ParticleEmitter aStopped(Effect("Root_One"));
    aStopped.Update(50);
    // Stop removes living particles at once and leaves the emission interval, unlike SetInterrupt.
    aStopped.Stop();
    EXPECT_EQ(aStopped.GetLiveCount(), 0);
    EXPECT_FALSE(aStopped.InInterval());
    // Restart re-enters the interval after a Stop.
    aStopped.Restart();
    EXPECT_TRUE(aStopped.InInterval());
}

TEST_F(ParticleLibraryTest, PositionModeCarriesTheLivingParticles)
{
    ParticleEmitter aTrail(Effect("Root_One")), aCarried(Effect("Root_One"));
    // With position mode on, moving the emitter moves its living particles with it.
    aCarried.SetPositionMode(true);
    aTrail.Update(50);
    aCarried.Update(50);
    float x0 = aTrail.GetParticles(0)[0].mX;
    aTrail.SetPosition(200, 0);
    aCarried.SetPosition(200, 0);
    // Exact equality: in the default mode, moving the emitter leaves particles already emitted
    // where they were.
    EXPECT_EQ(aTrail.GetParticles(0)[0].mX, x0);
    EXPECT_EQ(aCarried.GetParticles(0)[0].mX, x0 + 200);
}

TEST_F(ParticleLibraryTest, ParticlesAgeThroughTheirColourAlphaAndSize)
{
    // A hand-made effect: one burst particle with no rate and no speed, so its ageing alone
    // changes what is drawn.
    auto anEffect = std::make_shared<ParticleEffectDef>();
    anEffect->mDuration = 0.01f;
    ParticleTypeDef t;
    t.mTexture = "a.png";
    t.mRate = 0;
    t.mBurst = 1;
    t.mLife = 1;
    t.mSpeed = 0;
    t.mSizeStart = 20;
    t.mSizeEnd = 0;
    t.mColorStart = 0xFF0000;
    t.mColorEnd = 0x0000FF;
    t.mAlphaStart = 0;
    t.mAlphaMid = 1;
    t.mAlphaEnd = 0;
    anEffect->mTypes.push_back(t);
    ParticleEmitter e(anEffect);
    e.Update(10);
    ASSERT_EQ(e.GetLiveCount(), 1);
    // Advance the particle to half its life.
    float anAge = e.GetParticles(0)[0].mAge;
    // Update takes milliseconds while mAge is in seconds; the age already reached in the first
    // step is subtracted so the particle lands at exactly 0.5 of its one-second life.
    e.Update((0.5 - anAge) * 1000.0);
    const Particle& p = e.GetParticles(0)[0];
    EXPECT_NEAR(p.mAge, 0.5f, 1e-4f);
    // Size runs linearly from 20 to 0, so at half its life it is 10.
    EXPECT_NEAR(p.mSize, 10.0f, 0.01f);
    // Alpha 0 to 1 to 0 peaks at the middle of the life, which is 255 in the top byte.
    EXPECT_EQ(p.mColor >> 24, 255u);             // alpha at its middle value
    // Halfway between red 0xFF0000 and blue 0x0000FF, both red and blue are near 128.
    EXPECT_NEAR(static_cast<int>((p.mColor >> 16) & 0xFF), 128, 1);
    EXPECT_NEAR(static_cast<int>(p.mColor & 0xFF), 128, 1);

    float c[8];
    // Size 10 gives corners 5 pixels from the centre; c holds four x,y pairs, top-left first.
    ParticleEmitter::GetCorners(p, c);
    EXPECT_FLOAT_EQ(c[0], p.mX - 5);
    EXPECT_FLOAT_EQ(c[1], p.mY - 5);
    EXPECT_FLOAT_EQ(c[4], p.mX + 5);
    EXPECT_FLOAT_EQ(c[5], p.mY + 5);
    Particle aTurned = p;
    aTurned.mAngle = 90;
    ParticleEmitter::GetCorners(aTurned, c);
    // A quarter turn takes the top-left corner to the top-right.
    EXPECT_NEAR(c[0], p.mX + 5, 1e-4f);
    // The turned top-left corner keeps y - 5; the earlier check moved its x to + 5.
    EXPECT_NEAR(c[1], p.mY - 5, 1e-4f);
}

TEST_F(ParticleLibraryTest, AtlasPackingGivesEveryFrameItsOwnPlace)
{
    std::vector<std::shared_ptr<ParticleEffectDef>> anEffects = {Effect("Root_One"), Effect("deep"), Effect("looped")};
    // Packs every type of the three effects into 64 x 64 atlases and writes each type's atlas
    // number and frame rectangles; the return value is the atlas count.
    int anAtlases = PackParticleAtlases(anEffects, 64, 64, 0);
    // The glow takes a quarter of the first atlas; the spark's four frames
    // must stay together, so they fill a second; the dot starts a third.
    EXPECT_EQ(anAtlases, 3);
    EXPECT_EQ(anEffects[0]->mTypes[0].mAtlas, 0);
    EXPECT_EQ(anEffects[1]->mTypes[0].mAtlas, 1);
    EXPECT_EQ(anEffects[1]->mTypes[1].mAtlas, 2);
    const ParticleTypeDef& aSpark = anEffects[1]->mTypes[0];
    // Sixteen entries for the spark's four frames.
    ASSERT_EQ(aSpark.mFrameRects.size(), 16u);
    // Dots share one place (same strip, same frame size).
    EXPECT_EQ(anEffects[1]->mTypes[1].mFrameRects, anEffects[2]->mTypes[0].mFrameRects);
    EXPECT_EQ(anEffects[1]->mTypes[1].mAtlas, anEffects[2]->mTypes[0].mAtlas);
    // No two frames of one atlas overlap.
    struct Placed
    {
        int mAtlas;
        float l, t, r, b;
    };
    // Every frame drawn, as texture coordinates with its atlas, for the pairwise overlap check.
    std::vector<Placed> aAll;
    for (const auto& anEffect : anEffects)
        for (size_t ti = 0; ti < anEffect->mTypes.size(); ti++)
            for (int f = 0; f < anEffect->mTypes[ti].mFrames; f++)
            {
                ParticleTexture x = GetParticleTexture(anEffect->mTypes[ti], f);
                EXPECT_LE(x.mRight, 1.0f);
                EXPECT_LE(x.mBottom, 1.0f);
                // The third effect's dot shares its place with the second effect's dot, so adding
                // it would count as overlapping itself.
                if (anEffect == anEffects[2])
                    continue; // the shared dot is counted once
                aAll.push_back({anEffect->mTypes[ti].mAtlas, x.mLeft, x.mTop, x.mRight, x.mBottom});
            }
    for (size_t i = 0; i < aAll.size(); i++)
        for (size_t j = i + 1; j < aAll.size(); j++)
        {
            const Placed &a = aAll[i], &b = aAll[j];
            // Edges are treated as half-open: frames that only touch, where one's right equals the
            // other's left, still count as apart.
            bool isApart = a.mAtlas != b.mAtlas || a.r <= b.l || b.r <= a.l || a.b <= b.t || b.b <= a.t;
            EXPECT_TRUE(isApart) << i << " " << j;
        }
}

} // namespace

namespace
{

using namespace Vorn;

// A 4 x 4 texture with a different opaque colour in each texel.
std::vector<uint32_t> Texels4()
{
    std::vector<uint32_t> t(16);
    for (uint32_t i = 0; i < 16; i++)
        t[i] = 0xFF000000u | (i * 16) << 16 | (255 - i * 16) << 8 | i;
    return t;
}

// A square quad covering the whole texture, with x, y its top-left corner before turning.
ParticleQuad Square(float x, float y, float theSide, float theTurns, uint32_t theColor)
{
    // Corners (left, top), (right, top), (right, bottom), (left, bottom),
    // turned a quarter clockwise theTurns times about the centre.
    float h = theSide / 2, cx = x + h, cy = y + h;
    float px[4] = {-h, h, h, -h}, py[4] = {-h, -h, h, h};
    ParticleQuad q{};
    for (int k = 0; k < 4; k++)
    {
        float ax = px[k], ay = py[k];
        // Each pass maps (ax, ay) to (-ay, ax); with y pointing down, (-h, -h) at the top left
        // goes to (h, -h) at the top right, a clockwise quarter turn.
        for (int n = 0; n < theTurns; n++)
        {
            float t = ax;
            ax = -ay;
            ay = t;
        }
        q.mX[k] = cx + ax;
        q.mY[k] = cy + ay;
    }
    // Texture coordinates cover the whole texture, 0 to 1.
    q.mLeft = 0, q.mTop = 0, q.mRight = 1, q.mBottom = 1;
    q.mColor = theColor;
    return q;
}

TEST(ParticleRasterTest, QuadsTakeTheNearestTexelTurnedBlendedOrAdded)
{
    std::vector<uint32_t> aTexels = Texels4();
    ParticleTexels aTexture{aTexels.data(), 4, 4};
    struct Case
    {
        const char* mName;
        int mTurns;
        bool mAdditive;
        uint32_t mBackground;
    } aCases[] = {{"plain", 0, false, 0xFF000000}, {"quarter turn", 1, false, 0xFF000000},
                  {"added", 0, true, 0xFF646464}};
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.mName);
        std::vector<uint32_t> aPixels(8 * 8, c.mBackground);
        ParticleTarget aTarget{aPixels.data(), 8, 8, 0, 0, 8, 8};
        // A 4-pixel square at (2, 2) over a 4 x 4 texture, one texel per pixel, tinted white so
        // texels pass unchanged.
        ParticleQuad q = Square(2, 2, 4, static_cast<float>(c.mTurns), 0xFFFFFFFF);
        DrawParticleQuads(aTarget, aTexture, &q, 1, c.mAdditive);
        for (int y = 0; y < 8; y++)
            for (int x = 0; x < 8; x++)
            {
                uint32_t aPixel = aPixels[static_cast<size_t>(y * 8 + x)];
                // Pixels 2 to 5 on each axis are covered; all the rest must keep the background.
                if (x < 2 || x >= 6 || y < 2 || y >= 6)
                {
                    EXPECT_EQ(aPixel, c.mBackground) << x << "," << y;
                    continue;
                }
                int tx = x - 2, ty = y - 2;
                // Reverses the clockwise turn: the pixel's row becomes the texel column, and its
                // column counts texel rows from the bottom.
                if (c.mTurns == 1) // turned clockwise: the texture's left column is on top
                {
                    int t = tx;
                    tx = ty;
                    ty = 3 - t;
                }
                uint32_t aTexel = aTexels[static_cast<size_t>(ty * 4 + tx)];
                uint32_t anExpected = aTexel;
                if (c.mAdditive)
                {
                    // Each channel adds 100 (0x64) from the background and saturates at 255, while
                    // alpha stays full.
                    auto aAdd = [&](int s) { return std::min(255u, ((aTexel >> s) & 0xFF) + 100u) << s; };
                    anExpected = 0xFF000000u | aAdd(16) | aAdd(8) | aAdd(0);
                }
                EXPECT_EQ(aPixel, anExpected) << x << "," << y;
            }
    }
}

TEST(ParticleRasterTest, ColourAlphaClipAndBrokenQuads)
{
    std::vector<uint32_t> aTexels(16, 0xFFFFFFFF);
    ParticleTexels aTexture{aTexels.data(), 4, 4};
    std::vector<uint32_t> aPixels(8 * 8, 0xFF000000);
    // Only the left half of the quad lies inside the clip.
    ParticleTarget aTarget{aPixels.data(), 8, 8, 0, 0, 4, 8};
    ParticleQuad q = Square(2, 2, 4, 0, 0x80FF0000); // half-transparent red
    DrawParticleQuads(aTarget, aTexture, &q, 1, false);
    // Half-transparent red over black with white texels gives red 0x80, and the pixel stays
    // opaque.
    EXPECT_EQ(aPixels[3 * 8 + 3], 0xFF800000u);
    EXPECT_EQ(aPixels[3 * 8 + 4], 0xFF000000u); // outside the clip
    // Nothing from quads that are not numbers, far away, or flat.
    std::vector<uint32_t> aBefore = aPixels;
    // A quad with NaN corners, one far outside at an enormous size, and one with side 0.
    ParticleQuad aBad[3] = {Square(2, 2, 4, 0, 0xFFFFFFFF), Square(-1e30f, 1e30f, 1e20f, 0, 0xFFFFFFFF),
                            Square(2, 2, 0, 0, 0xFFFFFFFF)};
    aBad[0].mX[1] = std::nanf("");
    aBad[0].mX[2] = std::nanf("");
    DrawParticleQuads(aTarget, aTexture, aBad, 3, true);
    // Drawn additively, none of the three may change a single pixel.
    EXPECT_EQ(aPixels, aBefore);
}

} // namespace
