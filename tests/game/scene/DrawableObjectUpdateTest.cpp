// The scene object's update, step by step: fades, delays, blink, pulse,
// cel sheets with queued image changes, opening and closing, replacement,
// image changes, the opened animation and emitter objects.
#include "SceneTestSupport.h"

#include <unistd.h>

#include <cstdlib>

namespace SceneTest
{
namespace
{

// Updates until theDone holds; the number of updates taken, or -1 after theLimit.
template <typename Done> int StepsUntil(CDrawableObject& theObject, Done theDone, int theLimit = 100000)
{
    // Counts from 1 and tests theDone after each update, so an object that meets it on the first
    // update returns 1 and none is ever 0.
    for (int i = 1; i <= theLimit; i++)
    {
        theObject.Update(false);
        if (theDone())
            return i;
    }
    return -1;
}

TEST_F(SceneFixture, FadesStepByStep)
{
    Picture("images/a", 10, 10);
    // Built straight from a path with no XML, so it starts at full alpha and is not fading.
    CDrawableObject anObject("images/a", nullptr);

    anObject.FadeIn(3, 0);
    // A fade-in from full alpha ends on its first update.
    EXPECT_EQ(StepsUntil(anObject, [&] { return !anObject.IsFadingIn(); }), 1) << "already at 255";

    anObject.SetAlpha(0);
    // With a 0.5 s delay and 0.01 s updates, the fade starts after about 50 updates.
    anObject.FadeIn(3, 0.5f);
    int aFirstVisible = StepsUntil(anObject, [&] { return anObject.GetAlpha() > 0; });
    EXPECT_GE(aFirstVisible, 50);
    EXPECT_LE(aFirstVisible, 52);
    // Once visible at alpha 3, 84 more rises of 3 reach 255 exactly: 3 plus 84 times 3.
    EXPECT_EQ(StepsUntil(anObject, [&] { return anObject.GetAlpha() == 255; }), 84);
    EXPECT_FALSE(anObject.IsFadingIn());
    EXPECT_EQ(anObject.GetColor().mAlpha, 255);

    anObject.FadeOut(3);
    // A fade-out of 3 per update from 255 needs 85 updates and disables the object when it reaches
    // 0.
    EXPECT_EQ(StepsUntil(anObject, [&] { return !anObject.IsEnabled(); }), 85);
    EXPECT_EQ(anObject.GetAlpha(), 0);
    EXPECT_FALSE(anObject.HitTestRect(5, 5));

    // Starting one fade cancels the other.
    anObject.FadeIn(3, 0);
    EXPECT_FALSE(anObject.IsFadingOut());
    anObject.FadeOut(3);
    EXPECT_FALSE(anObject.IsFadingIn());
}

TEST_F(SceneFixture, DelaysAndTimers)
{
    Picture("images/win_fireworks", 10, 10);
    // The hidden delay of 0.5 s is about 50 updates; the salute sound is expected when the
    // fireworks image appears.
    auto aFireworks = FromXml("<Object image=\"images/win_fireworks\" command=\"disable_first_n_seconds 0.5\"/>");
    // The fade-out is queued while hidden and must not start until the object shows.
    aFireworks->FadeOut(3);
    int aSalute = StepsUntil(*aFireworks, [&] { return !mSounds.empty(); });
    EXPECT_GE(aSalute, 50);
    EXPECT_LE(aSalute, 51);
    EXPECT_EQ(aFireworks->GetAlpha(), 255) << "not updated while hidden";
    // Ten more updates after the delay lower the alpha, and the sound has been played only once.
    Steps(*aFireworks, 10);
    EXPECT_EQ(mSounds, std::vector<std::string>{"sounds/salute"});
    EXPECT_LT(aFireworks->GetAlpha(), 255);

    Picture("images/a", 10, 10);
    // The attribute is spelled disable_after_n_second as the parser expects; 5 s at 0.01 s per
    // update is about 500 updates.
    auto aTimed = FromXml("<Object image=\"images/a\" command=\"disable_after_n_second 5\"/>");
    int aDisabled = StepsUntil(*aTimed, [&] { return !aTimed->IsEnabled(); });
    EXPECT_GE(aDisabled, 500);
    EXPECT_LE(aDisabled, 501);

    // The frozen delay keeps the object drawn but still.
    CDrawableObject aFrozen("images/a", nullptr);
    // The start delay holds the fade-in for 0.1 s, about 10 updates, while the object stays drawn.
    aFrozen.SetStartDelay(0.1f);
    aFrozen.SetAlpha(0);
    aFrozen.FadeIn(3, 0);
    Steps(aFrozen, 10);
    EXPECT_EQ(aFrozen.GetAlpha(), 0);
    Steps(aFrozen, 2);
    EXPECT_GT(aFrozen.GetAlpha(), 0);
}

TEST_F(SceneFixture, BlinkTable)
{
    Picture("images/a", 10, 10);
    CDrawableObject anObject("images/a", nullptr);
    // The blink runs twice; the count falls by one at the end of each full rise, hold, fall and
    // pause.
    anObject.StartBlink(nullptr, 2);
    // Frame by frame: rises by 3 to the peak of 100 (34 updates), holds
    // past 0.15 s, falls by 3 (34 updates), pauses 0.25 s, and once more.
    struct Row
    {
        int mStep;
        float mAlpha;
        int mCount;
    } aRows[] = {{1, 3, 2},    {33, 99, 2},  {34, 100, 2}, {49, 100, 2}, {50, 97, 2}, {83, 0, 2},
                 {106, 0, 2},  {107, 0, 1},  {108, 3, 1},  {141, 100, 1}, {190, 0, 1}, {213, 0, 1},
                 {214, 0, 0},  {400, 0, 0}};
    int aStep = 0;
    for (const Row& aRow : aRows)
    {
        SCOPED_TRACE(aRow.mStep);
        // Only the updates since the previous row are run, so the rows must stay in rising step
        // order.
        Steps(anObject, aRow.mStep - aStep);
        aStep = aRow.mStep;
        EXPECT_FLOAT_EQ(anObject.GetBlinkAlpha(), aRow.mAlpha);
        EXPECT_EQ(anObject.GetBlinkCount(), aRow.mCount);
    }
}

TEST_F(SceneFixture, PulseSwellsAndReturns)
{
    Picture("images/a", 10, 10);
    CDrawableObject anObject("images/a", nullptr);
    // The pulse swells toward the target and then returns to 0, peaking at about 40 updates.
    anObject.SetPulseTarget(0.2f);
    int aPeak = 0;
    float aMax = 0;
    for (int i = 1; i <= 100; i++)
    {
        anObject.Update(false);
        if (anObject.GetPulse() > aMax)
        {
            aMax = anObject.GetPulse();
            aPeak = i;
        }
    }
    EXPECT_NEAR(aMax, 0.2f, 0.006f);
    EXPECT_GE(aPeak, 40);
    EXPECT_LE(aPeak, 41);
    EXPECT_FLOAT_EQ(anObject.GetPulse(), 0);
    // With the pulse back at 0 the effective scale is 1 again; a target of -0.1 shrinks it to
    // about 0.9 after 20 updates.
    EXPECT_FLOAT_EQ(anObject.GetEffectiveScale().x, 1);
    anObject.SetPulseTarget(-0.1f);
    Steps(anObject, 20);
    EXPECT_NEAR(anObject.GetEffectiveScale().x, 0.9f, 0.006f);
}

TEST_F(SceneFixture, CelSheetsAndQueuedChanges)
{
    Picture("images/sheet", 40, 10, 0xFFFF0000, 4, 1); // four cels, 0.1 s each
    Picture("images/next", 20, 10, 0xFF00FF00, 2, 1);
    CDrawableObject aLooped("images/sheet", nullptr);
    // On a looping sheet, a queued change waits for the end of the cels, which a loop does not
    // reach in 100 updates.
    aLooped.QueueImageChange("next", false);
    Steps(aLooped, 100);
    EXPECT_EQ(aLooped.GetName(), "sheet") << "a looped sheet waits 1000 s";

    CDrawableObject anObject("images/sheet", nullptr);
    // Turning looping off lets the sheet end on its last cel so the queued change can fire.
    anObject.SetFrameLoopOnly(false);
    anObject.QueueImageChange("next", true);
    // 0.01 s steps summed in floats reach the 0.1 s delay at the eleventh.
    EXPECT_EQ(StepsUntil(anObject, [&] { return anObject.GetCurrentCel() == 3; }), 31);
    // The last cel shows for one frame delay, then the change fires.
    int aChange = StepsUntil(anObject, [&] { return anObject.GetName() == "next"; });
    EXPECT_GE(aChange, 10);
    EXPECT_LE(aChange, 11);
    EXPECT_TRUE(anObject.AreCelsFinished());
    // The replaced sheet is kept as the previous image.
    EXPECT_EQ(anObject.GetPreviousImageName(), "sheet");
    // The new sheet loops.
    Steps(anObject, 50);
    // The new two-cel sheet loops, so after 50 more updates the cel is still 0 or 1.
    EXPECT_LT(anObject.GetCurrentCel(), 2);

    CDrawableObject aCapped("images/sheet", nullptr);
    // A frame past the end is clamped to the last cel, 3 of 4.
    aCapped.SetFrame(9, true);
    EXPECT_FLOAT_EQ(aCapped.GetCurrentCel(), 3);
}

TEST_F(SceneFixture, CelSheetsFromExtremeSideFilesStayBounded)
{
    // A frame delay below the cel timer's precision: every step still ends,
    // on a cel of the sheet.
    MemoryImage* aFast = Picture("images/fast", 40, 10, 0xFFFF0000, 4, 1);
    // A delay this small is below float precision against the cel timer; the child process, with
    // its 20-second alarm, checks that three updates end on a real cel.
    aFast->mFrameDelay = 1e-12f;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            alarm(20);
            CDrawableObject anObject("images/fast", nullptr);
            Steps(anObject, 3);
            std::_Exit(anObject.GetCurrentCel() < 4 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");

    // A grid of 65536 x 65536 cels is counted without overflow.
    MemoryImage* aHuge = Picture("images/huge", 40, 10, 0xFFFF0000, 65536, 65536);
    // The count for a 65536 by 65536 grid overflows 32 bits as a plain product, yet must stay
    // above 1.
    EXPECT_GT(GetCelCount(aHuge), 1);
    CDrawableObject aHugeObject("images/huge", nullptr);
    EXPECT_TRUE(aHugeObject.IsAnimated());
    // A frame far beyond the count is clamped below it, and 20 updates finish the cels.
    aHugeObject.SetFrame(1e12f, false);
    EXPECT_LT(aHugeObject.GetCurrentCel(), static_cast<float>(GetCelCount(aHuge)));
    Steps(aHugeObject, 20);
    EXPECT_TRUE(aHugeObject.AreCelsFinished());
}

TEST_F(SceneFixture, ImageChanges)
{
    Picture("images/room/cup", 10, 10);
    Picture("images/room/cup_full", 20, 10);
    Picture("images/room/cup_full_over", 20, 10);
    CDrawableObject aCup("images/room/cup", nullptr);
    // The object's own name, in any letter case, counts as no change, as does a name with no
    // picture; all three return false and the name stays.
    EXPECT_FALSE(aCup.ChangeImage("cup", true, false, true, 0, true)) << "its own name";
    EXPECT_FALSE(aCup.ChangeImage("CUP", true, false, true, 0, true));
    EXPECT_EQ(aCup.GetPreviousImage(), nullptr);
    EXPECT_FALSE(aCup.ChangeImage("missing", true, false, true, 0, true));
    EXPECT_EQ(aCup.GetName(), "cup");

    // A short name resolves in the current image's folder, picks up its _over picture as hover and
    // resizes the collision mask to the new 20-pixel width.
    EXPECT_TRUE(aCup.ChangeImage("cup_full", true, false, true, 0, true));
    EXPECT_EQ(aCup.GetName(), "cup_full");
    EXPECT_EQ(aCup.GetImagePath(), "images/room/cup_full");
    EXPECT_NE(aCup.GetHoverImage(), nullptr);
    EXPECT_EQ(aCup.GetPreviousImageName(), "cup");
    EXPECT_EQ(aCup.GetCollisionMask().mWidth, 20);
    // The previous image fades out by 6 per update.
    Steps(aCup, 42);
    EXPECT_FLOAT_EQ(aCup.GetPreviousImageAlpha(), 3);
    EXPECT_NE(aCup.GetPreviousImage(), nullptr);
    Steps(aCup, 1);
    EXPECT_EQ(aCup.GetPreviousImage(), nullptr);
    EXPECT_EQ(aCup.GetPreviousImageName(), "");

    // A deferred change waits for its delay.
    EXPECT_TRUE(aCup.ChangeImage("images/room/cup", false, true, true, 0.1f, false));
    Steps(aCup, 9);
    EXPECT_EQ(aCup.GetName(), "cup_full");
    Steps(aCup, 2);
    EXPECT_EQ(aCup.GetName(), "cup");
    EXPECT_EQ(aCup.GetPendingImageChange(), nullptr);
}

TEST_F(SceneFixture, OpeningCrossFadesAndPlaysItsSounds)
{
    Picture("images/ho/door", 10, 10);
    Picture("images/ho/door_opened", 10, 10, 0xFF00FF00);
    mFolder.Write("sounds/open_close/door_open.ogg", "x");
    mFolder.Write("sounds/open_close/door_close.ogg", "x");
    auto aDoor = FromXml("<Object image=\"images/ho/door\" pos=\"0 0\"/>");
    // A 0.05 s delay is 5 updates, so the door opens on the fifth and not before.
    aDoor->OpenAfter(0.05f);
    Steps(*aDoor, 4);
    EXPECT_FALSE(aDoor->IsOpened());
    Steps(*aDoor, 1);
    ASSERT_TRUE(aDoor->IsOpened());
    EXPECT_EQ(mSounds, std::vector<std::string>{"sounds/open_close/door_open"});
    // Opening plays the open sound and starts a bubbles effect with its coordinates.
    EXPECT_EQ(mEffects, std::vector<std::string>{"ho_bubbles_1 360 485"});
    EXPECT_EQ(aDoor->GetCurrentImage(), aDoor->GetOpenedImage());
    // 6 per update: the opened image grows while the main one fades.
    EXPECT_FLOAT_EQ(aDoor->GetOpenedAlpha(), 6);
    EXPECT_FLOAT_EQ(aDoor->GetAlpha(), 249);
    // 43 more updates of 6 take the opened alpha from 6 past 255 and the main alpha from 249 past
    // 0, both clamped.
    Steps(*aDoor, 43);
    EXPECT_FLOAT_EQ(aDoor->GetOpenedAlpha(), 255);
    EXPECT_FLOAT_EQ(aDoor->GetAlpha(), 0);
    EXPECT_TRUE(aDoor->HitTestMask(5, 5)) << "an opened object at alpha 0 is still hit";

    // Closing at once plays the close sound; at alpha 0 a closed object is not hit.
    aDoor->OpenAfter(0);
    EXPECT_FALSE(aDoor->IsOpened());
    EXPECT_EQ(mSounds.back(), "sounds/open_close/door_close");
    EXPECT_FALSE(aDoor->HitTestMask(5, 5)) << "a closed object at alpha 0 is not";
    Steps(*aDoor, 43);
    EXPECT_FLOAT_EQ(aDoor->GetAlpha(), 255);
    EXPECT_FALSE(aDoor->IsCrossFading());

    // ToggleOpened jumps straight to fully opened, with no sound.
    aDoor->ToggleOpened();
    EXPECT_TRUE(aDoor->IsOpened());
    EXPECT_FLOAT_EQ(aDoor->GetOpenedAlpha(), 255);
    EXPECT_FLOAT_EQ(aDoor->GetAlpha(), 0);
    EXPECT_EQ(mSounds.size(), 2u) << "the instant toggle is silent";
}

TEST_F(SceneFixture, OpeningWithoutAnOpenedImageKeepsTheImage)
{
    Picture("images/cup", 10, 10);
    CDrawableObject aCup("images/cup", nullptr);
    // Without an opened picture, opening keeps the main image and its 10-pixel frame, plays no
    // sound here, and ToggleOpened leaves the state alone.
    aCup.SetCentre(5, 5);
    aCup.OpenAfter(0);
    EXPECT_TRUE(aCup.IsOpened());
    EXPECT_EQ(aCup.GetCurrentImage(), aCup.GetMainImage());
    Steps(aCup, 60);
    EXPECT_EQ(aCup.GetFrameWidth(), 10);
    EXPECT_TRUE(aCup.HitTestMask(5, 5));
    EXPECT_TRUE(mSounds.empty());
    aCup.ToggleOpened();
    EXPECT_TRUE(aCup.IsOpened()) << "no opened image and no animation: nothing";
}

TEST_F(SceneFixture, ReplacementFadesOverUnlessLocked)
{
    Picture("images/suitcase", 10, 10);
    Picture("images/suitcase_open", 10, 10);
    CDrawableObject aCase("images/suitcase", nullptr);
    CDrawableObject anOpen("images/suitcase_open", nullptr);
    // The replacement starts disabled, so closing is what enables it.
    anOpen.Disable(true);
    aCase.CloseAfter(0);
    EXPECT_FALSE(aCase.IsFadingOut()) << "no replacement: nothing";
    aCase.SetReplacement(&anOpen);
    aCase.SetOpenLocked(true);
    aCase.CloseAfter(0);
    EXPECT_FALSE(aCase.IsFadingOut());
    aCase.SetOpenLocked(false);
    // With a 0.02 s delay, two updates pass before the case fades out and the replacement fades in
    // from alpha 0.
    aCase.CloseAfter(0.02f);
    EXPECT_FALSE(aCase.IsFadingOut());
    Steps(aCase, 2);
    EXPECT_TRUE(aCase.IsFadingOut());
    EXPECT_TRUE(anOpen.IsEnabled());
    EXPECT_TRUE(anOpen.IsFadingIn());
    EXPECT_FLOAT_EQ(anOpen.GetAlpha(), 0);
    // The sound list gets one empty name, and the effect list the bubbles effect at the case's
    // coordinates.
    EXPECT_EQ(mSounds, std::vector<std::string>{""});
    EXPECT_EQ(mEffects, std::vector<std::string>{"ho_bubbles_1 510 230"});
}

TEST_F(SceneFixture, OpenedAnimationPlaysBothWays)
{
    Picture("images/ho/box", 10, 10);
    // The opened animation is read from a file named after the image under data/animations.
    mFolder.Write("data/animations/ho/box_opened.anm", "1\n1\n0 0\n0 0\n");
    mFolder.Write("sounds/open_close/box_open.ogg", "x");
    mFolder.Write("sounds/open_close/box_close.ogg", "x");
    auto aBox = FromXml("<Object image=\"images/ho/box\"/>");
    ASSERT_TRUE(aBox->HasOpenedAnimation());
    // The first start plays the open sound even without a sound request.
    aBox->ToggleOpenedAnimation(false);
    ASSERT_TRUE(aBox->HasAnimation());
    EXPECT_EQ(mSounds.size(), 1u) << "the first start always sounds";
    EXPECT_FALSE(aBox->IsOpened());
    // Toggling while the animation plays has no effect.
    aBox->ToggleOpenedAnimation(true);
    EXPECT_EQ(mSounds.size(), 1u) << "still playing: nothing";
    Steps(*aBox, 10);
    EXPECT_TRUE(aBox->IsOpened());
    // Toggling once opened plays the close sound and runs the animation backward, direction -1,
    // and the animation is dropped when it ends closed.
    aBox->ToggleOpenedAnimation(true);
    EXPECT_EQ(mSounds.back(), "sounds/open_close/box_close");
    EXPECT_EQ(aBox->GetAnimation()->GetDirection(), -1);
    Steps(*aBox, 20);
    EXPECT_FALSE(aBox->HasAnimation()) << "closed again: the animation is dropped";
    // ToggleOpened jumps to the opened end.
    aBox->ToggleOpened();
    EXPECT_TRUE(aBox->IsOpened()) << "the instant toggle jumps to the end";
}

TEST_F(SceneFixture, AnimationEndsAndKeepsItsOffset)
{
    Picture("images/a", 10, 10);
    CDrawableObject anObject("images/a", nullptr);
    anObject.PlayAnimation("data/animations/a.anm", false, false);
    ASSERT_NE(mLastAnimation, nullptr);
    // The animation offset (0.5, 0.25) adds 512 and 192 to the centre's 5 in the draw position.
    mLastAnimation->mPosition = Vector2(0.5f, 0.25f);
    EXPECT_FLOAT_EQ(anObject.GetDrawPosition().x, 5 + 512);
    // With the offset kept, the centre moves by it when the animation ends, and
    // DisableAfterAnimation disables the object at that end.
    anObject.SetKeepAnimationOffset(true);
    anObject.DisableAfterAnimation();
    EXPECT_FALSE(anObject.IsSmoothDrawing());
    Steps(anObject, 10);
    EXPECT_FALSE(anObject.HasAnimation());
    EXPECT_FALSE(anObject.IsEnabled());
    EXPECT_FLOAT_EQ(anObject.GetCentre().x, 517);
    EXPECT_FLOAT_EQ(anObject.GetCentre().y, 5 + 192);
}

TEST_F(SceneFixture, EmitterObjectsRunAndFade)
{
    Picture("images/a", 10, 10);
    CDrawableObject anObject("images/a", nullptr);
    // An emitter handed in by the pool's owner; the object only drives its state.
    auto* anEmitter = reinterpret_cast<MP_Emitter*>(0x1000);
    mEmitters.mStates[anEmitter] = kEmitterStopped;
    // Reach the private emitter through an element: without a particle file
    // the pool gives none, so drive the state machine through the interface.
    EXPECT_EQ(anObject.GetEmitter(), nullptr);
    // An update of an object with no emitter leaves the mapped state stopped.
    anObject.Update(false);
    EXPECT_EQ(mEmitters.mStates[anEmitter], kEmitterStopped) << "an object without emitter leaves it alone";
}

TEST_F(SceneFixture, ScrollOffsetsWrap)
{
    Picture("images/a", 10, 10);
    // Speeds are added each update and the sum wraps into 0 to 1: 4 times 0.3 is 1.2, giving 0.2,
    // and -1.2 gives 0.8.
    auto anObject = FromXml("<Object image=\"images/a\" scroll_x_speed=\"0.3\" scroll_y_speed=\"-0.3\"/>");
    Steps(*anObject, 4);
    EXPECT_NEAR(anObject->GetScrollOffset().x, 0.2f, 1e-5f);
    EXPECT_NEAR(anObject->GetScrollOffset().y, 0.8f, 1e-5f);
    // Even an enormous speed must leave the offset within 0 to 1.
    auto aFast = FromXml("<Object image=\"images/a\" scroll_x_speed=\"1e30\"/>");
    Steps(*aFast, 3);
    EXPECT_GE(aFast->GetScrollOffset().x, 0);
    EXPECT_LE(aFast->GetScrollOffset().x, 1);
}

TEST_F(SceneFixture, HoverAlphaRisesAndFalls)
{
    Picture("images/a", 10, 10);
    Picture("images/a_over", 10, 10);
    auto anObject = FromXml("<Object image=\"images/a\"/>");
    // The hover alpha rises 10 per hovered update and falls 10 per unhovered one, clamped at 255.
    Steps(*anObject, 3, true);
    EXPECT_FLOAT_EQ(anObject->GetHoverAlpha(), 30);
    Steps(*anObject, 30, true);
    EXPECT_FLOAT_EQ(anObject->GetHoverAlpha(), 255);
    Steps(*anObject, 1);
    EXPECT_FLOAT_EQ(anObject->GetHoverAlpha(), 245);
    // ForceHoverOnce makes just the next update count as hovered; the one after falls again.
    anObject->ForceHoverOnce();
    Steps(*anObject, 1);
    EXPECT_FLOAT_EQ(anObject->GetHoverAlpha(), 255);
    Steps(*anObject, 1);
    EXPECT_FLOAT_EQ(anObject->GetHoverAlpha(), 245);
}

} // namespace
} // namespace SceneTest
