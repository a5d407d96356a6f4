// A few frames of particles drawn in software (the memory image's textured
// triangles) against golden pictures: a spark burst with a rotating star
// type over a dark sea, at three moments of its life.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/graphics/Graphics.h"
#include "framework/graphics/MemoryImage.h"
#include "game/app/GameGlobals.h"
#include "game/scene/ParticleManager.h"
#include "support/GoldenImage.h"
#include "support/ScratchFolder.h"

namespace
{

using namespace Vorn;

// Fixed seeds make every run emit the same particles, so the drawn frames can be compared with
// stored pictures pixel for pixel.
const char* kBurst = R"(<particles>
  <emitter name="burst" duration="0.4" seed="17">
    <type texture="disc.png" frame_width="16" frame_height="16" rate="60" burst="25" max="100" life="1.2"
          life_var="0.3" speed="70" speed_var="30" spread="360" gravity_y="40" size_start="14" size_end="4"
          color_start="FFE080" color_end="FF4020" alpha_start="1" alpha_mid="0.9" alpha_end="0"/>
    <type texture="ring.png" frame_width="16" frame_height="16" intensive="1" rate="20" max="40" life="0.8" speed="40"
          spread="360" spin="120" angle_var="45" size_start="10" size_end="18"
          color_start="80E0FF" color_end="2060FF" alpha_start="0.8" alpha_mid="0.6" alpha_end="0"/>
  </emitter>
</particles>)";

// 16 x 16 pictures: a soft disc, a square ring (its turn shows).
Image* PaintTexture(bool theRing)
{
    auto* anImage = new MemoryImage();
    anImage->Create(16, 16);
    uint32_t* p = anImage->GetPixels();
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++)
        {
            // Distances are measured from the middle of the 16 x 16 grid, 7.5 on each axis.
            float dx = x - 7.5f, dy = y - 7.5f;
            uint32_t a;
            if (theRing)
                a = (std::max(std::fabs(dx), std::fabs(dy)) > 5.0f) ? 255 : 0;
            else
                a = static_cast<uint32_t>(std::max(0.0f, 255.0f * (1.0f - std::sqrt(dx * dx + dy * dy) / 8.0f)));
            p[y * 16 + x] = a << 24 | 0xFFFFFF;
        }
    // Pixels were written directly, so the image is told they changed.
    anImage->MarkPixelsChanged();
    return anImage;
}

TEST(ParticleGoldenTest, BurstFramesDrawnInSoftware)
{
    gScale = 1.0f;
    ScratchFolder aFolder;
    aFolder.Write("burst.ptc", kBurst);
    MP_Manager aManager;
    // Textures are painted in memory instead of read from files; any path containing "ring" gets
    // the ring.
    aManager.mImageLoader = [](const std::string& thePath) { return PaintTexture(thePath.find("ring") != std::string::npos); };
    // Atlases are memory images so the software triangle drawing can sample them.
    aManager.mAtlasMaker = [] { return new MemoryImage(); };
    aManager.Configure(1, 0, false);
    ASSERT_EQ(aManager.OpenFile(aFolder.Path("burst.ptc")), -1);
    aManager.CreateAtlases("particles", 64, 64, 1, 0.1f);
    // Everything is stopped first, so only the running copy below produces particles.
    aManager.StopAll();
    MP_Emitter* e = aManager.GetEmitter(aManager.Duplicate(aManager.FindEmitter("burst")));
    e->SetState(MP_Emitter::kRunning);
    e->SetPosition(128, 90, 0);

    MemoryImage aScreen;
    aScreen.Create(256, 192);
    int aStep = 0;
    // aStep carries over between frames, so the pictures come after 8, 30 and 70 updates of 10 ms
    // in all. The last, at 700 ms, falls after the 0.4 s emission has ended.
    for (int aFrame : {8, 30, 70})
    {
        SCOPED_TRACE(aFrame);
        for (; aStep < aFrame; aStep++)
            aManager.UpdateAll(10);
        uint32_t* p = aScreen.GetPixels();
        // Each frame starts from the same opaque dark background so earlier frames leave no trace.
        for (int i = 0; i < 256 * 192; i++)
            p[i] = 0xFF0A2A44;
        aScreen.MarkPixelsChanged();
        Graphics g(&aScreen);
        g.Translate(20, 20); // particles ignore the caller's translation
        // Render draws through this global; it is cleared afterwards so it never points at a
        // Graphics that has gone out of scope.
        gParticleGraphics = &g;
        // Render returns how many particles it drew, and any frame here must draw some.
        EXPECT_GT(e->Render(-1), 0);
        gParticleGraphics = nullptr;
        EXPECT_TRUE(VornTest::MatchesGolden("scene/particles_burst_" + std::to_string(aFrame), 256, 192,
                                            aScreen.GetPixels()));
    }
}

} // namespace
