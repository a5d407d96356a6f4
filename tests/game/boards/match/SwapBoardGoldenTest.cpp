// The swap board drawn in software after its slide: stones, a lock, the hint
// arrows, a selection and the player's HUD; and a competition with both
// HUDs. Pictures are made in memory: each kind a plain coloured square with
// a white bar, the HUD panels and marks in flat colours.
#include "SwapTestSupport.h"

#include "framework/graphics/MemoryImage.h"
#include "game/app/ScreenFader.h"
#include "support/GoldenImage.h"

namespace
{

using namespace SwapTest;

// Builds every picture the board draws in memory before each test, so the golden images depend on
// no art files; each cell kind gets its own colour from kKinds.
class SwapBoardGoldenTest : public SwapFixture
{
protected:
    void SetUp() override
    {
        SwapFixture::SetUp();
        MakeProfile();
        const std::pair<const char*, uint32_t> kKinds[] = {
            {"a", 0xFFC03030}, {"b", 0xFF3060C0}, {"c", 0xFF30A040}, {"d", 0xFFC0A020}, {"e", 0xFF9040B0}, {"f", 0xFF20B0B0}};
        for (const auto& [aName, aColour] : kKinds)
        {
            // A 444 by 444 sheet is six by six tiles of 74 pixels; the loop below paints the same
            // square into every tile, so whichever tile the board picks looks alike.
            MemoryImage* aSheet = Picture(std::string("images/cells/") + aName, 444, 444, 0, 6, 6);
            for (int y = 0; y < 444; y++)
                for (int x = 0; x < 444; x++)
                {
                    // fx and fy are the place inside the current 74-pixel tile; only 10..63 on
                    // both axes is painted, a 54-pixel square with a border of 10 left at 0.
                    int fx = x % 74, fy = y % 74;
                    uint32_t p = 0;
                    // Inside that square the first eight columns (fx 10 to 17) form the white bar,
                    // and the rest takes the kind's colour; e.g. x = 84 gives fx = 10, which is
                    // white.
                    if (fx >= 10 && fx < 64 && fy >= 10 && fy < 64)
                        p = fx < 18 ? 0xFFFFFFFF : aColour;
                    aSheet->GetPixels()[y * 444 + x] = p;
                }
            // Follows the direct writes through GetPixels, so the drawn sheet shows them.
            aSheet->MarkPixelsChanged();
            Picture(std::string("images/cells/") + aName + "_icon", 40, 40, aColour);
        }
        // The lock sheet has the same tiling, but only a 4-pixel frame at each tile's edge is
        // painted, so a locked cell shows as an outline over its stone.
        MemoryImage* aLock = Picture("images/cells/lock", 444, 444, 0, 6, 6);
        for (int y = 0; y < 444; y++)
            for (int x = 0; x < 444; x++)
                if (x % 74 < 4 || x % 74 >= 70 || y % 74 < 4 || y % 74 >= 70)
                    aLock->GetPixels()[y * 444 + x] = 0xFF202020;
        aLock->MarkPixelsChanged();
        Picture("images/cells/stone_01", 74, 74, 0xFF807060);
        Picture("images/cells/stone_02", 74, 74, 0xFF605040);
        Picture("images/cells/empty", 74, 74, 0x60203040);
        Picture("images/cells/selection", 60, 60, 0x80FFFF80);
        Picture("images/cells/selection_2", 40, 40, 0x8080FFFF);
        Picture("images/hud/helper", 20, 12, 0xFFFFD020);
        Picture("images/hud/cells_back", 600, 600, 0x40102030);
        Picture("images/hud/hud_back", 200, 540, 0xFF104060);
        Picture("images/hud/hud_back_comp_left", 200, 470, 0xFF104060);
        Picture("images/hud/hud_back_comp_right", 200, 470, 0xFF602030);
        Picture("images/hud/complete", 30, 30, 0xFF30D040);
        Picture("images/hud/oxygen", 158, 20, 0xFF40C0FF);
        Picture("images/hud/hud", 1024, 40, 0xFF203040);
        Picture("images/hud/ribbon_gold", 150, 46, 0xFFE0B030);
        Picture("images/hud/window_time", 116, 34, 0xFF304050);
        Picture("images/hud/portrait", 172, 168, 0xFFE08040);
    }

    // Makes a fresh 1024 by 768 screen on each call and returns the member, so the picture
    // outlives the Graphics that drew it.
    MemoryImage& Draw()
    {
        mScreen.Create(1024, 768);
        Graphics g(&mScreen);
        mBoard->Draw(&g);
        return mScreen;
    }

    void Rows8(const std::vector<std::string>& theRows) { Grid(theRows); }

    MemoryImage mScreen;
};

TEST_F(SwapBoardGoldenTest, ALevelAfterItsSlide)
{
    ASSERT_NE(Open(Level("", "<FreeCells><stone x=\"0\" y=\"7\" health=\"4\"/><stone x=\"7\" y=\"7\" health=\"3\"/></FreeCells>",
                         "<LevelGoals><g name=\"a\" count=\"12\"/><g name=\"c\" count=\"2\"/></LevelGoals>")),
              nullptr);
    // A grid with one move (the hint): swapping (2,0) and (3,0) lines up e e e.
    Rows8({"eeaecdab", "cdabcdab", "abcdabcd", "cdLbcdab", "abcdabcd", "cdabcdab", "abcdabcd", ".bcdabc."});
    mManager->GetPlayerShown()["c"] = 2;
    mManager->GetPlayerShown()["a"] = 3;
    // Pins every health fade to its end state, 0 for the -1 entry and 1 for the rest, so the
    // picture does not hang on a fade's timing.
    for (auto& aFree : mManager->GetFreeCells())
        for (auto& anAlpha : aFree.healthAlphas)
            anAlpha.second = anAlpha.first == -1 ? 0.0f : 1.0f;
    mBoard->SetHudSlide(0);
    // With the help timer at 10 and 60 updates, the hint is showing by the time of the drawing, as
    // the assertion on the hint alpha checks.
    mManager->SetHelpTimer(10);
    for (int i = 0; i < 60; i++)
        mManager->Update(true);
    // The selection is made after the hint and given 20 cell updates, so its animation is at a
    // fixed point when drawn.
    mManager->SelectCell(mManager->GetCell(5, 3));
    for (int i = 0; i < 20; i++)
        mManager->UpdateCells();
    ASSERT_GT(mManager->GetHintAlpha(), 0);
    EXPECT_TRUE(VornTest::MatchesGolden("match/swap_board_software", Draw()));
}

TEST_F(SwapBoardGoldenTest, ACompetitionWithBothHuds)
{
    ASSERT_NE(Open(Level("", "", "<LevelGoals><g name=\"a\" count=\"9\"/><g name=\"b\" count=\"9\"/></LevelGoals><AiSettings/>",
                         "ai_image=\"images/hud/portrait\"")),
              nullptr);
    GridB0();
    mManager->GetPlayerShown()["a"] = 4;
    mManager->GetAiShown()["b"] = 9;
    // Distinct oxygen figures for the two sides let the golden image tell the player's HUD from
    // the opponent's.
    mBoard->SetOxygen(60);
    mBoard->SetAiOxygen(35);
    mBoard->SetHudSlide(0);
    EXPECT_TRUE(VornTest::MatchesGolden("match/swap_competition_software", Draw()));
}

} // namespace
