// Scene object drawing into a software image (queues, collected and hidden
// objects, hover and blink overlays, scrolling, the previous image handed
// to the board, emitters) and the hit tests by rectangle, alpha mask,
// collision image, scale and angle, with the overlap test.
#include "SceneTestSupport.h"

#include <unistd.h>

#include <cstdlib>
#include <limits>

#include "game/app/EmitterPool.h"

namespace SceneTest
{
namespace
{

// Fixture that draws scene objects into a 32 by 32 software screen and reads single pixels back;
// each test starts from a cleared screen and uses the objects and pictures that SceneFixture
// builds.
class DrawFixture : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        // The screen must exist before Clear, which writes straight into its pixel buffer.
        mScreen.Create(32, 32);
        Clear();
    }
    void Clear()
    {
        // Every one of the 1024 pixels becomes opaque black, so any pixel that is not black
        // afterwards was drawn by the object under test.
        uint32_t* aBits = mScreen.GetPixels();
        for (int i = 0; i < 32 * 32; i++)
            aBits[i] = 0xFF000000;
    }
    uint32_t At(int x, int y)
    {
        // Starts at 0, which is what At returns if GetImagePixel leaves the value untouched.
        uint32_t aPixel = 0;
        GetImagePixel(&mScreen, x, y, aPixel);
        return aPixel;
    }
    // Colourised draws modulate by 255/256: a channel may come out one lower.
    static bool Near(uint32_t a, uint32_t b)
    {
        // Compares the four 8-bit channels one by one and allows each to differ by at most 2, so
        // 0xFFFE0000 still counts as 0xFFFF0000.
        for (int aShift = 0; aShift < 32; aShift += 8)
            if (std::abs(static_cast<int>((a >> aShift) & 0xFF) - static_cast<int>((b >> aShift) & 0xFF)) > 2)
                return false;
        return true;
    }
    // The board's order: queue by queue, list order within a queue.
    void DrawQueues(const std::vector<CDrawableObject*>& theObjects, float theFactor = 1.0f)
    {
        // One Graphics serves the whole pass, and the outer loop over queues means an object in a
        // higher queue is painted over one in a lower queue whatever their list order.
        Graphics g(&mScreen);
        for (int q = kFirstRenderQueue; q <= kLastRenderQueue; q++)
            for (CDrawableObject* anObject : theObjects)
                anObject->Draw(&g, q, theFactor);
    }
    // The 32 by 32 target for every draw in these tests.
    MemoryImage mScreen;
};

TEST_F(DrawFixture, DrawsAtItsQueueUnlessCollectedOrHidden)
{
    Picture("images/red", 4, 4, 0xFFFF0000);
    auto anObject = FromXml("<Object image=\"images/red\" pos=\"2 2\" render_queue=\"3\"/>");
    Graphics g(&mScreen);
    // The object sits in queue 3, so a draw for queue 1 must leave the screen black.
    anObject->Draw(&g, 1, 1.0f);
    EXPECT_PRED2(Near, At(3, 3), 0xFF000000u);
    anObject->Draw(&g, 3, 1.0f);
    // A 4 by 4 image at pos 2 2 covers pixels 2 to 5 on each axis, so (5, 5) is red and (6, 6) is
    // not.
    EXPECT_PRED2(Near, At(2, 2), 0xFFFF0000u);
    EXPECT_PRED2(Near, At(5, 5), 0xFFFF0000u);
    EXPECT_PRED2(Near, At(6, 6), 0xFF000000u);
    // Drawing an untinted object must leave image colourising off on the shared Graphics.
    EXPECT_FALSE(g.GetColorizeImages());

    Clear();
    // A collected object is skipped by Draw, while DrawPlain still paints it and leaves the
    // collected flag set.
    anObject->SetCollected(true);
    anObject->Draw(&g, 3, 1.0f);
    EXPECT_PRED2(Near, At(3, 3), 0xFF000000u);
    anObject->DrawPlain(&g);
    EXPECT_PRED2(Near, At(3, 3), 0xFFFF0000u);
    EXPECT_TRUE(anObject->IsCollected());

    Clear();
    // The object is never updated here, so its one-second hidden delay has not run down; it stays
    // hidden for the whole test.
    auto aHidden = FromXml("<Object image=\"images/red\" pos=\"2 2\" command=\"disable_first_n_seconds 1\"/>");
    DrawQueues({aHidden.get()});
    EXPECT_PRED2(Near, At(3, 3), 0xFF000000u);
    EXPECT_FALSE(aHidden->HitTestRect(3, 3)) << "still hidden: not hit either";
    auto aDisabled = FromXml("<Object image=\"images/red\" pos=\"2 2\" command=\"disable\"/>");
    DrawQueues({aDisabled.get()});
    EXPECT_PRED2(Near, At(3, 3), 0xFF000000u);
}

TEST_F(DrawFixture, QueueOrderAndListOrder)
{
    Picture("images/red", 8, 8, 0xFFFF0000);
    Picture("images/green", 8, 8, 0xFF00FF00);
    Picture("images/blue", 8, 8, 0xFF0000FF);
    // Red covers 0 to 7, green 4 to 11 and blue 6 to 13, so (5, 5) and (7, 7) lie in the red and
    // green overlap, (9, 9) in green and blue, and (10, 5) only in green.
    auto aRed = FromXml("<Object image=\"images/red\" pos=\"0 0\" render_queue=\"2\"/>");
    auto aGreen = FromXml("<Object image=\"images/green\" pos=\"4 4\" render_queue=\"1\"/>");
    auto aBlue = FromXml("<Object image=\"images/blue\" pos=\"6 6\" render_queue=\"1\"/>");
    auto aBottom = FromXml("<Object image=\"images/blue\" pos=\"0 0\" render_queue=\"-255\"/>");
    DrawQueues({aRed.get(), aGreen.get(), aBlue.get(), aBottom.get()});
    EXPECT_PRED2(Near, At(5, 5), 0xFFFF0000u) << "the higher queue is on top though earlier in the list";
    EXPECT_PRED2(Near, At(7, 7), 0xFFFF0000u);
    EXPECT_PRED2(Near, At(9, 9), 0xFF0000FFu) << "same queue: the later object is on top";
    EXPECT_PRED2(Near, At(10, 5), 0xFF00FF00u);
    EXPECT_PRED2(Near, At(1, 1), 0xFFFF0000u) << "queue -255 is drawn first";
}

TEST_F(DrawFixture, AlphaFactorAndColour)
{
    Picture("images/white", 4, 4, 0xFFFFFFFF);
    // A white image tinted with the colour attribute should come out as that colour, within Near's
    // rounding.
    auto aTinted = FromXml("<Object image=\"images/white\" pos=\"0 0\" color=\"255 0 0 255\"/>");
    DrawQueues({aTinted.get()});
    EXPECT_PRED2(Near, At(1, 1), 0xFFFF0000u);
    Clear();
    auto aPlain = FromXml("<Object image=\"images/white\" pos=\"0 0\"/>");
    // The factor passed to Draw scales the object's alpha: white at half strength over black gives
    // about 127 in each channel.
    DrawQueues({aPlain.get()}, 0.5f);
    uint32_t aPixel = At(1, 1);
    EXPECT_NEAR(static_cast<int>(aPixel & 0xFF), 127, 2);
}

TEST_F(DrawFixture, HoverAndBlinkOverlays)
{
    Picture("images/red", 8, 8, 0xFFFF0000);
    Picture("images/red_over", 8, 8, 0xFF0000FF);
    auto anObject = FromXml("<Object image=\"images/red\" pos=\"0 0\"/>");
    // Steps with its last argument true counts as hovered; the hover alpha rises 10 per such
    // update (see HoverAlphaRisesAndFalls), so 26 updates take it from 0 to the full 255 and the
    // blue _over image covers the red one.
    Steps(*anObject, 26, true);
    DrawQueues({anObject.get()});
    EXPECT_PRED2(Near, At(3, 3), 0xFF0000FFu);
    Clear();
    // With hover highlighting off, the same fully hovered object shows its plain image.
    anObject->SetHoverHighlight(false);
    DrawQueues({anObject.get()});
    EXPECT_PRED2(Near, At(3, 3), 0xFFFF0000u);

}

TEST_F(DrawFixture, OverlaysOfFewerCelsAreReadWithinThemselves)
{
    // A four-cel sheet at its last cel, with a hover sheet of two cels (green,
    // blue): the hover is drawn from its own last cel, never from outside it.
    Picture("images/sheet", 32, 8, 0xFFFF0000, 4, 1);
    // The hover sheet is 16 wide in two cels of 8: the loop paints cel 0 green, and cel 1 keeps
    // the blue fill.
    MemoryImage* anOver = Picture("images/sheet_over", 16, 8, 0xFF0000FF, 2, 1);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            anOver->GetPixels()[x + y * 16] = 0xFF00FF00;
    auto anObject = FromXml("<Object image=\"images/sheet\" pos=\"0 0\"/>");
    // Cel 3 exists only in the main sheet; the hover sheet must fall back to its own last cel, cel
    // 1, which is blue.
    anObject->SetFrame(3, true);
    anObject->SetFrameLoopOnly(false);
    Steps(*anObject, 26, true);
    DrawQueues({anObject.get()});
    EXPECT_PRED2(Near, At(3, 3), 0xFF0000FFu);
}

TEST_F(DrawFixture, ScrollingIsDrawnUnscaledAtTheTopLeft)
{
    // Columns 0 to 3 stay red and columns 4 to 7 are painted green.
    MemoryImage* aStripes = Picture("images/stripes", 8, 4, 0xFFFF0000);
    for (int y = 0; y < 4; y++)
        for (int x = 4; x < 8; x++)
            aStripes->GetPixels()[x + y * 8] = 0xFF00FF00;
    // Scale and angle are set so the test can show the scrolling path ignores both.
    auto anObject = FromXml("<Object image=\"images/stripes\" pos=\"4 4\" scale=\"2 2\" angle=\"45\"/>");
    // An offset of half the width moves the green right half to the left, so with the image drawn
    // from pos 4 4 over pixels 4 to 11, (5, 5) is green, (10, 5) red and (13, 5) still black.
    anObject->SetScrollOffset(0.5f, 0);
    DrawQueues({anObject.get()});
    EXPECT_PRED2(Near, At(5, 5), 0xFF00FF00u) << "the right half wraps to the left";
    EXPECT_PRED2(Near, At(10, 5), 0xFFFF0000u);
    EXPECT_PRED2(Near, At(13, 5), 0xFF000000u) << "not scaled";
}

TEST_F(DrawFixture, PreviousImageMayBeDrawnByTheBoard)
{
    Picture("images/room/a", 8, 8, 0xFFFF0000);
    Picture("images/room/b", 8, 8, 0xFF00FF00);
    Picture("images/room/b_over", 8, 8, 0xFF0000FF);
    auto anObject = FromXml("<Object image=\"images/room/a\" pos=\"0 0\"/>");
    // The short name "b" resolves beside the current image, in images/room; the change keeps "a"
    // as the previous image that the board is asked about below.
    ASSERT_TRUE(anObject->ChangeImage("b", true, false, true, 0, true));
    Steps(*anObject, 26, true);
    std::vector<std::string> aScenes;
    // The board hook receives the previous image's name; returning true tells the object that the
    // board drew that scene itself.
    GetSceneObjectLinks().mDrawStoreItemScene = [&](CBaseBoard*, Graphics*, const std::string& theName, float) {
        aScenes.push_back(theName);
        return true;
    };
    DrawQueues({anObject.get()});
    EXPECT_EQ(aScenes, std::vector<std::string>{"a"});
    EXPECT_NE(At(3, 3), 0xFF0000FFu) << "the board drew the scene: no hover image this frame";
    // The hook captures the local aScenes by reference, so it must be cleared before the test ends
    // or a later draw would call it with a dead vector.
    GetSceneObjectLinks().mDrawStoreItemScene = nullptr;
    Clear();
    DrawQueues({anObject.get()});
    // Without the hook the object draws its own layers, and after 26 hovered updates the blue
    // hover image is on top.
    EXPECT_PRED2(Near, At(3, 3), 0xFF0000FFu);
}

class FakeSource : public EmitterSource
{
public:
    // Only the template answers to "bubbles"; every duplicate reports another name.
    std::string GetEmitterName(MP_Emitter* e) override { return e == mTemplate ? "bubbles" : "copy"; }
    MP_Emitter* FindEmitter(const std::string& theName) override { return theName == "bubbles" ? mTemplate : nullptr; }
    // Each duplicate is the address of the next slot in mCopies; the pointers serve only as
    // distinct keys and are never read through.
    MP_Emitter* Duplicate(MP_Emitter*) override { return reinterpret_cast<MP_Emitter*>(&mCopies[mCount++]); }
    void Rewind(MP_Emitter*) override {}
    // The template's address is a slot of mCopies, kept apart from the slots that Duplicate hands
    // out.
    MP_Emitter* mTemplate = reinterpret_cast<MP_Emitter*>(&mCopies[9]);
    char mCopies[10] = {};
    int mCount = 0;
};

TEST_F(DrawFixture, EmitterObjects)
{
    FakeSource aSource;
    // The pool gets its emitters from this fake for the rest of the test, and the source is
    // removed again at the end because aSource is a local.
    mApp->GetEmitterPool().SetSource(&aSource);
    Picture("images/ps", 4, 4);
    MP_Emitter* anEmitter = nullptr;
    {
        // An image path to a particle file makes the object take an emitter from the pool instead
        // of a picture.
        auto aBubbles = FromXml("<Object image=\"particles/bubbles.emt\" pos=\"10 10\" color=\"255 0 0 255\"/>");
        anEmitter = aBubbles->GetEmitter();
        ASSERT_NE(anEmitter, nullptr);
        // The emitter is placed at the object's centre: pos 10 plus half of a 4-pixel width gives
        // 12.
        EXPECT_FLOAT_EQ(mEmitters.mPositions[anEmitter].x, 12);
        // An update with the emitter stopped must start it again.
        aBubbles->Update(false);
        EXPECT_EQ(mEmitters.mStates[anEmitter], kEmitterRunning) << "a stopped emitter starts again";
        DrawQueues({aBubbles.get()});
        ASSERT_EQ(mEmitters.mRenders.size(), 1u);
        // The colour attribute passes its tint to the emitter's render as opaque red.
        EXPECT_EQ(static_cast<uint32_t>(mEmitters.mRenders[0].second), 0xFFFF0000u);
        aBubbles->SetEmitterTinted(false);
        DrawQueues({aBubbles.get()});
        // With tinting off, the render is passed -1 for the colour.
        EXPECT_EQ(mEmitters.mRenders[1].second, -1);

        // Disabled without stopping: the living particles go on, the alpha falls by 3.
        aBubbles->Disable(false);
        // Disable(false) interrupts the emitter instead of stopping it, so live particles keep
        // going while the object fades 3 per update: 255 minus 2 times 3 is 249.
        EXPECT_EQ(mEmitters.mStates[anEmitter], kEmitterInterrupted);
        Steps(*aBubbles, 2);
        EXPECT_FLOAT_EQ(aBubbles->GetAlpha(), 249);
        DrawQueues({aBubbles.get()});
        EXPECT_EQ(mEmitters.mRenders.size(), 3u) << "once a pass, not once for every queue";
        // Forcing the stopped state by hand shows that a stopped emitter is not rendered at all.
        mEmitters.mStates[anEmitter] = kEmitterStopped;
        DrawQueues({aBubbles.get()});
        EXPECT_EQ(mEmitters.mRenders.size(), 3u) << "stopped: nothing to draw";
        // The emitter belongs to the pool, which is what lets the object's destructor return it.
        EXPECT_TRUE(mApp->IsPooledEmitter(anEmitter));
    }
    // Deleting the object gives the emitter back, stopped.
    EXPECT_EQ(mApp->GetEmitterPool().GetFree().size(), 1u);
    EXPECT_EQ(mEmitters.mStates[anEmitter], kEmitterStopped);
    mApp->GetEmitterPool().SetSource(nullptr);
}

TEST_F(SceneFixture, HitTestTable)
{
    // 20 x 10, solid but for a transparent column at x = 3 and a column of
    // alpha 15 at x = 4 and 16 at x = 5.
    MemoryImage* anImage = Picture("images/hit", 20, 10, 0xFFFFFFFF);
    // Column 3 is fully transparent, column 4 has alpha 15 and column 5 alpha 16, so the mask
    // threshold falls between 15 and 16.
    for (int y = 0; y < 10; y++)
    {
        anImage->GetPixels()[3 + y * 20] = 0;
        anImage->GetPixels()[4 + y * 20] = 0x0FFFFFFF;
        anImage->GetPixels()[5 + y * 20] = 0x10FFFFFF;
    }
    struct Case
    {
        const char* mName;
        const char* mAttributes;
        int x, y;
        // mRect is the expected result of the bounding-rectangle test and mMask that of the
        // alpha-mask test.
        bool mRect, mMask;
    } aCases[] = {
        {"inside", "", 10, 5, true, true},
        {"left edge is outside", "", 0, 5, false, false},
        {"top edge is outside", "", 10, 0, false, false},
        {"one pixel in", "", 1, 1, true, true},
        {"right edge", "", 20, 5, false, false},
        {"transparent pixel", "", 3, 5, true, false},
        {"alpha 15", "", 4, 5, true, false},
        {"alpha 16", "", 5, 5, true, true},
        {"scaled by 2 reaches twice as far", "scale=\"2 2\"", 29, 14, true, true},
        {"scaled by 2, outside", "scale=\"2 2\"", 31, 5, false, false},
        {"rotated 90 degrees: tall", "angle=\"90\"", 10, 13, true, true},
        {"rotated 90 degrees: not wide", "angle=\"90\"", 18, 5, false, false},
        {"scale 0 misses", "scale=\"0 0\"", 10, 5, false, false},
        {"not collidable", "colladable=\"0\"", 10, 5, false, false},
        {"disabled", "command=\"disable\"", 10, 5, false, false},
        {"alpha 0", "color=\"255 255 255 0\"", 10, 5, false, false},
        {"hidden delay", "command=\"disable_first_n_seconds 1\"", 10, 5, false, false},
    };
    // Each case builds a fresh object, so no case's attributes carry over to the next.
    for (const Case& c : aCases)
    {
        SCOPED_TRACE(c.mName);
        // The attributes are spliced into the same element each time; an empty string gives the
        // plain 20 by 10 object at pos 0 0.
        auto anObject = FromXml(std::string("<Object image=\"images/hit\" pos=\"0 0\" ") + c.mAttributes + "/>");
        EXPECT_EQ(anObject->HitTestRect(c.x, c.y), c.mRect);
        EXPECT_EQ(anObject->HitTestMask(c.x, c.y), c.mMask);
    }
    auto aFading = FromXml("<Object image=\"images/hit\" pos=\"0 0\"/>");
    // Starting a fade-out is enough to stop hits, before any update has run.
    aFading->FadeOut(3);
    EXPECT_FALSE(aFading->HitTestRect(10, 5));
    auto aHigh = FromXml("<Object image=\"images/hit\" pos=\"0 0\"/>");
    // Queue 255 is beyond what the board draws, and a hit test follows drawing: it misses at 255
    // and hits at 254.
    aHigh->SetRenderQueue(255);
    EXPECT_FALSE(aHigh->HitTestRect(10, 5)) << "never drawn, so never hit";
    aHigh->SetRenderQueue(254);
    EXPECT_TRUE(aHigh->HitTestRect(10, 5));
}

TEST_F(SceneFixture, HitTestsOnCelSheets)
{
    // Two by two cels of 10 x 10; cel 3 is the bottom right.
    MemoryImage* aSheet = Picture("images/sheet", 20, 20, 0xFFFFFFFF, 2, 2);
    // In a 2 by 2 grid of 10 by 10 cels, sheet pixel (15, 15) is pixel (5, 5) of cel 3, the
    // bottom-right cel.
    aSheet->GetPixels()[15 + 15 * 20] = 0;
    // The opened sheet is a single row of two cels, so it has no cel 3.
    Picture("images/sheet_opened", 20, 10, 0xFFFFFFFF, 2, 1);
    auto anObject = FromXml("<Object image=\"images/sheet\" pos=\"0 0\"/>");
    anObject->SetFrame(3, true);
    // The centre is (5, 5); the cel's own pixel (5, 5) is the sheet's (15, 15).
    EXPECT_TRUE(anObject->HitTestRect(5, 5));
    EXPECT_FALSE(anObject->HitTestMask(5, 5));
    // Pixel (4, 4) of cel 3 is opaque, so the mask hits beside the cleared pixel.
    EXPECT_TRUE(anObject->HitTestMask(4, 4));
    // Opened, the opened image has one row: cel 3's row is past its mask.
    anObject->ToggleOpened();
    EXPECT_TRUE(anObject->HitTestRect(4, 4));
    EXPECT_FALSE(anObject->HitTestMask(4, 4));
    // Cel 1 is in the opened sheet's only row, so its mask hits again.
    anObject->SetFrame(1, true);
    EXPECT_TRUE(anObject->HitTestMask(4, 4));
}

TEST_F(SceneFixture, OverlapsSampleTheCommonRectangle)
{
    // The loop clears a 6 by 6 hole from 2 to 7, leaving a 2-pixel solid ring.
    MemoryImage* aRing = Picture("images/ring", 10, 10, 0xFFFFFFFF);
    for (int y = 2; y < 8; y++)
        for (int x = 2; x < 8; x++)
            aRing->GetPixels()[x + y * 10] = 0;
    Picture("images/dot", 2, 2, 0xFFFFFFFF);
    auto aRingObject = FromXml("<Object image=\"images/ring\" pos=\"0 0\"/>");
    // The 2 by 2 dot at 4 4 covers pixels 4 and 5, inside the hole.
    auto aDot = FromXml("<Object image=\"images/dot\" pos=\"4 4\"/>");
    EXPECT_FALSE(aRingObject->Overlaps(*aDot, 1)) << "inside the hole";
    // At 0 4 the dot lies over the ring's solid left columns 0 and 1.
    aDot->SetPosition(0, 4);
    EXPECT_TRUE(aRingObject->Overlaps(*aDot, 1));
    EXPECT_TRUE(aDot->Overlaps(*aRingObject, 0)) << "a step of 0 samples every pixel";
    // The one sample of the largest step lies on the frames' edge, which is
    // not inside; the walk past it, far from the origin, must end at once.
    aRingObject->SetPosition(30000, 30000);
    aDot->SetPosition(30000, 30004);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The call runs in a child process, where the alarm ends a hang after 20 seconds, and exit
    // code 0 requires the call to end and report no overlap.
    EXPECT_EXIT(
        {
            alarm(20);
            std::_Exit(aRingObject->Overlaps(*aDot, std::numeric_limits<int>::max()) ? 1 : 0);
        },
        testing::ExitedWithCode(0), "");
    // Frames 20 apart share no pixels; the frame rect's left edge is the position just set.
    aDot->SetPosition(20, 20);
    EXPECT_FALSE(aRingObject->Overlaps(*aDot, 1));
    EXPECT_EQ(aDot->GetFrameRect().mX, 20);
}

} // namespace
} // namespace SceneTest
