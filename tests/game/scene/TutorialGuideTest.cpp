// The tutorial guide with a current player: the file's attributes, each
// phrase's wait, show and fade step by step, clicks and skips, the arrow,
// and drawing with and without a picture.
#include "SceneTestSupport.h"

#include "framework/graphics/ImageFont.h"
#include "game/app/GameTexts.h"
#include "game/app/PlayerProfile.h"
#include "game/scene/TutorialGuide.h"

namespace SceneTest
{
namespace
{

// Fixture for guides that have a current player. It also provides the two arrow pictures and the
// guide picture, so guides that name them find them.
class GuideFixture : public SceneFixture
{
protected:
    void SetUp() override
    {
        // The base setup runs first. The profile made next is what the guide checks;
        // GuideWithoutAPlayerIsDoneAtOnce shows that without one no phrases load.
        SceneFixture::SetUp();
        MakeProfile();
        Picture("images/store/arrow/left_up", 40, 20, 0xFF00FF00, 2, 1);
        Picture("images/store/arrow/right_down", 40, 20, 0xFF0000FF, 2, 1);
        Picture("images/guide", 200, 100, 0xFFFF0000);
    }
    // Every call overwrites the same file and builds the guide from it at once, so each guide
    // reads the text written just before it. For example, Guide("", "<p/>") writes "<guide
    // ><phrases><p/></phrases></guide>".
    std::unique_ptr<CTutorialGuide> Guide(const std::string& theRoot, const std::string& thePhrases)
    {
        mFolder.Write("data/dialogs/tutorial_dialogs/g.xml",
                      "<guide " + theRoot + "><phrases>" + thePhrases + "</phrases></guide>");
        return std::make_unique<CTutorialGuide>("data/dialogs/tutorial_dialogs/g.xml");
    }
    // Steps until the guide's current phrase index moves past theIndex.
    static int StepsToEnd(CTutorialGuide& theGuide, int theIndex)
    {
        // Counting starts at 1, so the result is the number of Update calls made, including the
        // one that moved the index. It gives -1 if the index has not moved after 99999 updates.
        for (int i = 1; i < 100000; i++)
        {
            theGuide.Update();
            if (theGuide.GetCurrentPhraseIndex() > theIndex)
                return i;
        }
        return -1;
    }
};

// This uses the plain SceneFixture, so there is no profile. The guide loads nothing, reports done
// on its first Update, and Draw must still cope with an empty guide.
TEST_F(SceneFixture, GuideWithoutAPlayerIsDoneAtOnce)
{
    mFolder.Write("g.xml", "<guide need_mini_game=\"x\"><phrases><p/></phrases></guide>");
    CTutorialGuide aGuide("g.xml");
    EXPECT_EQ(aGuide.GetPhraseCount(), 0);
    EXPECT_TRUE(aGuide.Update());
    MemoryImage aScreen;
    aScreen.Create(8, 8);
    Graphics g(&aScreen);
    aGuide.Draw(&g);
}

TEST_F(GuideFixture, RootAttributes)
{
    // Given pos "100.7 50", the guide keeps x as 100, so a fractional part is dropped.
    // show_to_fish both adds the fish to the profile and keeps its name, and the arrow starts in
    // the left_up direction with its picture found.
    auto aGuide = Guide("need_mini_game=\"contour\" pos=\"100.7 50\" image=\"images/guide\" show_to_fish=\"guppy\"",
                        "<p/><q/>");
    EXPECT_EQ(mApp->GetCurrentProfile()->GetFlag("need_minigame"), "contour");
    EXPECT_FLOAT_EQ(aGuide->GetPosition().x, 100);
    EXPECT_FLOAT_EQ(aGuide->GetPosition().y, 50);
    EXPECT_NE(aGuide->GetImage(), nullptr);
    EXPECT_EQ(aGuide->GetPhraseCount(), 2);
    EXPECT_TRUE(mApp->GetCurrentProfile()->HasAddedFish("guppy"));
    EXPECT_EQ(aGuide->GetFishToShow(), "guppy");
    EXPECT_EQ(aGuide->GetArrowDirection(), "left_up");
    EXPECT_NE(aGuide->GetArrowImage(), nullptr);

    // With link_to_point the fish is still added to the profile, but the guide forgets its name.
    // The expected position 323, 210 lies 23 and 10 past the linked point 300, 200.
    auto aLinked = Guide("show_to_fish=\"molly\" link_to_point=\"300 200\" pos=\"1 2 3\"", "");
    EXPECT_TRUE(mApp->GetCurrentProfile()->HasAddedFish("molly"));
    EXPECT_EQ(aLinked->GetFishToShow(), "") << "the arrow stays at the point";
    EXPECT_FLOAT_EQ(aLinked->GetArrowPos().x, 300);
    EXPECT_FLOAT_EQ(aLinked->GetPosition().x, 323) << "a pos of three items is ignored";
    EXPECT_FLOAT_EQ(aLinked->GetPosition().y, 210);

    // A file that cannot be read leaves no phrases, and the first Update reports done.
    auto aBroken = std::make_unique<CTutorialGuide>("data/none.xml");
    EXPECT_EQ(aBroken->GetPhraseCount(), 0);
    EXPECT_TRUE(aBroken->Update());
}

TEST_F(GuideFixture, PhraseWaitsShowsAndFades)
{
    // The rows imply 100 updates a second. The 2-second wait is 200 steps. The phrase alpha then
    // climbs about 0.03 a step and reaches 1 near step 234. The fade starts at step 500, five
    // seconds from the phrase's start, so show_time includes the wait.
    auto aGuide = Guide("image=\"images/guide\"", "<p dont_show_time=\"2\" show_time=\"5\"/><p show_time=\"1\"/>");
    // The rows: after that many updates, the phrase's alpha and the picture's.
    struct Row
    {
        int mStep;
        float mPhraseAlpha;
        // The picture's alpha lags the phrase's by one step: at step 201 the phrase has 0.03 and
        // the picture still 0.
        float mPictureAlpha;
    } aRows[] = {{100, 0, 0}, {200, 0, 0}, {201, 0.03f, 0}, {202, 0.06f, 0.03f}, {234, 1, 1}, {499, 1, 1}, {500, 0.97f, 1}};
    int aStep = 0;
    for (const Row& aRow : aRows)
    {
        SCOPED_TRACE(aRow.mStep);
        // aStep carries over between rows, so each row adds only the updates needed to reach its
        // step. Update stays false the whole time because the guide is not finished.
        for (; aStep < aRow.mStep; aStep++)
            EXPECT_FALSE(aGuide->Update());
        ASSERT_NE(aGuide->GetCurrentPhrase(), nullptr);
        // The 0.011 tolerance covers float rounding of the per-step alpha increments.
        EXPECT_NEAR(aGuide->GetCurrentPhrase()->mAlpha, aRow.mPhraseAlpha, 0.011f);
        EXPECT_NEAR(aGuide->GetAlpha(), aRow.mPictureAlpha, 0.011f);
    }
    // Done a third of a second after the show time.
    int aToEnd = StepsToEnd(*aGuide, 0);
    // A fade of about 0.03 a step from 1 to 0 takes about 33 updates, and the window allows one
    // either side.
    EXPECT_GE(aToEnd, 33);
    EXPECT_LE(aToEnd, 35);
    EXPECT_EQ(aGuide->GetCurrentPhraseIndex(), 1);
    EXPECT_FLOAT_EQ(aGuide->GetCurrentPhrase()->mTimer, 0) << "the next phrase starts afresh";
    StepsToEnd(*aGuide, 1);
    EXPECT_EQ(aGuide->GetCurrentPhrase(), nullptr);
    // The cap of 1000 keeps a guide that never finishes from hanging the test.
    int aFinished = 0;
    while (!aGuide->Update() && aFinished < 1000)
        aFinished++;
    EXPECT_LE(aFinished, 34) << "the picture fades out, then the guide reports done";
}

TEST_F(GuideFixture, ClicksAndSkips)
{
    // Phrase 0 never ends on its own. Phrase 1 ignores clicks as well. Phrase 2 waits 3 seconds
    // before showing. Phrase 3 is plain.
    auto aGuide = Guide("", "<p hide_by_time=\"0\" show_time=\"1\"/><p hide_by_time=\"0\" hide_by_click=\"0\" show_time=\"1\"/>"
                            "<p dont_show_time=\"3\"/><p/>");
    for (int i = 0; i < 500; i++)
        aGuide->Update();
    EXPECT_EQ(aGuide->GetCurrentPhraseIndex(), 0) << "hide_by_time 0 stays";
    EXPECT_FLOAT_EQ(aGuide->GetCurrentPhrase()->mAlpha, 1);
    // RestartPhraseTimer acts as a click here. Because phrase 0 has hide_by_time 0, only this
    // click lets it end.
    aGuide->RestartPhraseTimer();
    EXPECT_GT(StepsToEnd(*aGuide, 0), 0);

    aGuide->RestartPhraseTimer();
    for (int i = 0; i < 200; i++)
        aGuide->Update();
    EXPECT_EQ(aGuide->GetCurrentPhraseIndex(), 1) << "hide_by_click 0: a click does nothing";
    // Progress counts phrase 1 as done as soon as it is skipped, and it stays 2 once the fade
    // moves the index on.
    aGuide->SkipPhrase();
    EXPECT_EQ(aGuide->GetProgress(), 2) << "a skipped phrase counts as done while it fades";
    StepsToEnd(*aGuide, 1);
    EXPECT_EQ(aGuide->GetProgress(), 2);

    // This Update moves on to phrase 2. The click then sets the timer to the end of its 3-second
    // wait, so the next Update starts the phrase's alpha rising.
    aGuide->Update();
    aGuide->RestartPhraseTimer();
    EXPECT_FLOAT_EQ(aGuide->GetCurrentPhrase()->mTimer, 3) << "a click during the wait shows the phrase";
    aGuide->Update();
    EXPECT_GT(aGuide->GetCurrentPhrase()->mAlpha, 0);

    // With the index past the last phrase there is no current phrase, and both a click and a skip
    // must do nothing harmful.
    aGuide->SetPhraseIndex(10);
    EXPECT_EQ(aGuide->GetCurrentPhrase(), nullptr);
    aGuide->RestartPhraseTimer();
    aGuide->SkipPhrase();
}

TEST_F(GuideFixture, Arrow)
{
    // The phrases link the arrow to (0, 100), name an unknown direction, name right_down, and link
    // to a negative point, in that order.
    auto aGuide = Guide("", "<p link_to_point=\"0 100\"/><p arrow_name=\"down\"/><p arrow_name=\"right_down\"/>"
                            "<p link_to_point=\"-5 -5\"/>");
    // The first Update applies phrase 0's link point. Because x is 0, the arrow does not rise.
    aGuide->Update();
    EXPECT_FLOAT_EQ(aGuide->GetArrowPos().y, 100);
    for (int i = 0; i < 50; i++)
        aGuide->Update();
    EXPECT_FLOAT_EQ(aGuide->GetArrowAlpha(), 0) << "only positive coordinates raise the arrow";
    // A point with both coordinates positive lets the arrow rise to full alpha within 40 updates
    // and start advancing its frames.
    aGuide->SetArrowPos(50, 60);
    for (int i = 0; i < 40; i++)
        aGuide->Update();
    EXPECT_FLOAT_EQ(aGuide->GetArrowAlpha(), 1);
    EXPECT_GT(aGuide->GetArrowFrame(), 0);

    // Skip, wait for the index to move, then one more Update so the new phrase's arrow_name takes
    // effect.
    aGuide->SkipPhrase();
    StepsToEnd(*aGuide, 0);
    aGuide->Update();
    EXPECT_EQ(aGuide->GetArrowDirection(), "left_up") << "an unknown name keeps the direction";
    aGuide->SkipPhrase();
    StepsToEnd(*aGuide, 1);
    aGuide->Update();
    EXPECT_EQ(aGuide->GetArrowDirection(), "right_down");
    EXPECT_EQ(aGuide->GetArrowImage(), mApp->GetImage("images/store/arrow/right_down", false));

    aGuide->SkipPhrase();
    StepsToEnd(*aGuide, 2);
    aGuide->Update();
    // A negative link point starts the arrow hiding. After the hide finishes, its position reads
    // as -1.
    EXPECT_TRUE(aGuide->IsArrowHiding());
    for (int i = 0; i < 40; i++)
        aGuide->Update();
    EXPECT_FALSE(aGuide->IsArrowHiding());
    EXPECT_FLOAT_EQ(aGuide->GetArrowPos().x, -1);

    // From -1, meaning no arrow, the arrow jumps to the target and the call reports arrival.
    EXPECT_TRUE(aGuide->MoveArrowToward(100, 0, 30)) << "placed at once when there was no arrow";
    EXPECT_FLOAT_EQ(aGuide->GetArrowPos().x, 100);
    aGuide->SetArrowPos(0, 0);
    // From 0 the arrow moves at most 30 toward 100 and reports it is still short. Next, from 30,
    // the 1 left to 31 is within one step, so it arrives.
    EXPECT_FALSE(aGuide->MoveArrowToward(100, 0, 30));
    EXPECT_FLOAT_EQ(aGuide->GetArrowPos().x, 30);
    EXPECT_TRUE(aGuide->MoveArrowToward(31, 0, 30));
}

// Gives 400, 300 for "guppy" and -1, -1 for any other fish. It ignores the board.
Vector2 FindAt(CBaseBoard*, const std::string& theFish) { return theFish == "guppy" ? Vector2(400, 300) : Vector2(-1, -1); }

TEST_F(GuideFixture, PointsAtTheFishItem)
{
    auto aGuide = Guide("show_to_fish=\"guppy\"", "<p/>");
    // With no board the arrow keeps -1.
    aGuide->PointAtFish(nullptr);
    EXPECT_FLOAT_EQ(aGuide->GetArrowPos().x, -1);
    SetStoreFishItemPosFinder(&FindAt);
    // FindAt never reads its board argument, so the fixture pointer is only there to be non-null.
    aGuide->PointAtFish(reinterpret_cast<CBaseBoard*>(this));
    EXPECT_FLOAT_EQ(aGuide->GetArrowPos().x, 400);
    SetStoreFishItemPosFinder(nullptr);
    // Once the finder is cleared, PointAtFish sets the arrow back to -1 even though it was at 400.
    aGuide->PointAtFish(reinterpret_cast<CBaseBoard*>(this));
    EXPECT_FLOAT_EQ(aGuide->GetArrowPos().x, -1) << "not shown there";
}

TEST_F(GuideFixture, Drawing)
{
    MemoryImage aScreen;
    aScreen.Create(400, 300);
    Graphics g(&aScreen);
    // The guide picture is 200x100 red at (10, 20). The right_down arrow is blue and linked to
    // (300, 250).
    auto aGuide = Guide("image=\"images/guide\" pos=\"10 20\" link_to_point=\"300 250\"", "<p/>");
    aGuide->SetArrowDirection("right_down");
    for (int i = 0; i < 40; i++)
        aGuide->Update();
    aGuide->Draw(&g);
    uint32_t aPixel = 0;
    // (15, 25) lies inside the picture, so its red channel is high.
    GetImagePixel(&aScreen, 15, 25, aPixel);
    EXPECT_GT((aPixel >> 16) & 0xFF, 0xF0u) << "the picture at its top-left";
    // Blue just above and left of the link point, and nothing just past it, shows that the
    // right_down arrow's bottom-right corner sits on the point.
    GetImagePixel(&aScreen, 295, 245, aPixel);
    EXPECT_GT(aPixel & 0xFF, 0xF0u) << "a right_down arrow ends at its point";
    GetImagePixel(&aScreen, 305, 255, aPixel);
    EXPECT_EQ(aPixel, 0u);
    // Draw leaves colorizing off on the Graphics it was given.
    EXPECT_FALSE(g.GetColorizeImages());

    // Without a picture nothing but the text's place is kept.
    auto aBare = Guide("", "<p/>");
    // With no picture, Draw must still run without failing.
    aBare->Update();
    aBare->Draw(&g);
}

TEST_F(GuideFixture, PhraseTextIsCentredOnThePictureFromItsFirstFrame)
{
    // The line starts with id 700, which the phrase's text="700" looks up.
    mApp->GetTexts()->LoadText(L"700 Scene objects open, blink, fade and swim along their paths.\r\n");
    mFolder.Write("text_guide.xml", "<guide image=\"images/guide\" pos=\"0 0\"><phrases><p text=\"700\"/></phrases></guide>");
    // The path is made absolute before the current folder changes, because a relative path would
    // then resolve inside the content folder.
    std::string aGuidePath = mFolder.Path("text_guide.xml");
    ASSERT_TRUE(Platform::SetCurrentFolder(std::string(VORN_BINARY_DIR) + "/content"));
    mApp->mDialogsFont = new ImageFont(mApp.get(), "fonts/dialogsfont.txt");
    CTutorialGuide aGuide(aGuidePath);
    for (int i = 0; i < 40; i++)
        aGuide.Update();
    ASSERT_NE(aGuide.GetCurrentPhrase(), nullptr);
    EXPECT_EQ(aGuide.GetCurrentPhrase()->mText.substr(0, 5), L"Scene");
    MemoryImage aScreen;
    aScreen.Create(200, 100);
    Graphics g(&aScreen);
    aGuide.Draw(&g);
    int aHeight = aGuide.GetCurrentPhrase()->mTextHeight;
    // The phrase's text height is known after the first Draw.
    EXPECT_GT(aHeight, 19) << "wrapped over more than one line of 19";
    EXPECT_LT(aHeight, 100);
    // Measured before its first draw: the first frame stands where the next
    // ones do, centred, however many frames were drawn before.
    auto aBottomRowWithText = [&] {
        // The picture has no green, so a green channel above 0x80 can only be text. The scan runs
        // from the bottom row upward over columns 10 to 189.
        for (int y = 99; y >= 0; y--)
            for (int x = 10; x < 190; x++)
            {
                uint32_t aPixel = 0;
                GetImagePixel(&aScreen, x, y, aPixel);
                if (((aPixel >> 8) & 0xFF) > 0x80)
                    return y;
            }
        return -1;
    };
    int aFirstBottom = aBottomRowWithText();
    // The screen is drawn again and cleared before the third draw, so the second measurement sees
    // only the third frame's text.
    aGuide.Draw(&g);
    for (int i = 0; i < 200 * 100; i++)
        aScreen.GetPixels()[i] = 0;
    aGuide.Draw(&g);
    int aCentredBottom = aBottomRowWithText();
    EXPECT_GE(aFirstBottom, 0);
    EXPECT_EQ(aCentredBottom, aFirstBottom);
}

} // namespace
} // namespace SceneTest
