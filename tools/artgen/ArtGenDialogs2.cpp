// artgen: the pictures of the result and player dialogs: the level result
// with its continue button's panel and three cups, the competition won and
// lost, the player list with its buttons, selected line and thumb, the new
// player dialog with its OK button and its two big mode buttons, and the
// delete player dialog with its buttons.
#include <cmath>
#include <string>

#include "tools/artgen/ArtGen.h"
#include "tools/artgen/ArtGenDialogArt.h"

namespace Vorn::ArtGen
{

namespace
{

using namespace DialogArt;

// A value row: a recessed well across the dialog.
void Rows(Canvas& c, const float* theTops, int theCount, float x0, float x1, float theHeight)
{
    // Draws one well per entry of theTops, each theHeight tall and spanning x0 to x1; theCount
    // must not exceed the array's length, and a count of zero draws nothing.
    for (int i = 0; i < theCount; i++)
        Well(c, x0, theTops[i], x1, theTops[i] + theHeight);
}

// Soft light rays falling from the top, behind a cup.
void CupHalo(Canvas& c, float cx, float cy, float r)
{
    // Two faint discs, at r and at 0.7 r, each add alpha 0.10, so the glow is densest near the
    // centre.
    Disc(c, cx, cy, r, r, Col(1.0f, 0.92f, 0.55f, 0.10f));
    Disc(c, cx, cy, r * 0.7f, r * 0.7f, Col(1.0f, 0.95f, 0.65f, 0.10f));
    for (int i = 0; i < 12; i++)
    {
        // Twelve steps of 0.5236 radians add up to about 6.283, one full turn, so the rays are
        // spread evenly round the centre; each ray is a thin wedge 0.16 radians wide that reaches
        // out to r.
        float a = i * 0.5236f;
        Triangle(c, cx, cy, cx + r * std::cos(a - 0.08f), cy + r * std::sin(a - 0.08f), cx + r * std::cos(a + 0.08f),
                 cy + r * std::sin(a + 0.08f), Col(1.0f, 0.95f, 0.7f, 0.10f));
    }
}

// A starfish of five arms.
void Starfish(Canvas& c, float x, float y, float r, const Pixel& p)
{
    for (int i = 0; i < 5; i++)
    {
        // Five steps of 1.2566 radians make one turn; the −1.5708 start points the first arm
        // straight up (y grows downward), and the extra 0.2 tilts the whole star a little.
        float a = i * 1.2566f - 1.5708f + 0.2f;
        Stroke(c, x, y, x + r * std::cos(a), y + r * std::sin(a), r * 0.45f, p);
    }
    // The lighter centre disc covers the point where the five strokes meet.
    Disc(c, x, y, r * 0.35f, r * 0.35f, Shade(p, 1.1f));
}

// A frond of kelp rising from the bottom edge.
void Kelp(Canvas& c, float x, float theBottom, float theHeight, float thePhase)
{
    const int kSegments = 10;
    // Each of the ten segments runs from fraction t0 to t1 of the height and sways sideways by up
    // to 5 pixels on a sine shifted by thePhase, so fronds with different phases do not sway
    // alike.
    for (int k = 0; k < kSegments; k++)
    {
        float t0 = float(k) / kSegments, t1 = float(k + 1) / kSegments;
        // The width tapers with t0, from 7 pixels at the root to 3.4 on the last segment.
        Stroke(c, x + 5 * std::sin(t0 * 6 + thePhase), theBottom - t0 * theHeight, x + 5 * std::sin(t1 * 6 + thePhase),
               theBottom - t1 * theHeight, 7 - 4 * t0, Col(0.18f, 0.58f, 0.34f, 0.85f));
    }
}

// --- the level result and the competition ---------------------------------------------

constexpr int kStatsW = 370, kStatsH = 440;

Canvas StatsBackground()
{
    Canvas c(kStatsW, kStatsH);
    Panel(c, 0, 0, kStatsW, kStatsH, 34, 91);
    // Tops of the four value rows, each 28 tall; the 2-pixel rule at y 166 falls in the gap
    // between the third row (133 to 161) and the fourth (172 to 200).
    const float kTops[] = {70, 102, 133, 172};
    Rows(c, kTops, 4, 30, kStatsW - 30, 28);
    Stroke(c, 40, 166, kStatsW - 40, 166, 2, Col(0.55f, 0.85f, 0.95f, 0.6f));
    // The halo is centred on the dialog's width at y 290, behind where the cup is shown.
    CupHalo(c, kStatsW / 2.0f, 290, 90);
    Kelp(c, 24, kStatsH - 10, 90, 0.5f);
    Kelp(c, kStatsW - 26, kStatsH - 10, 70, 2.0f);
    Starfish(c, kStatsW - 52, kStatsH - 90, 14, Col(0.98f, 0.55f, 0.30f));
    return c;
}

constexpr int kCompW = 345, kCompH = 345;

Canvas CompetitionWonBackground()
{
    Canvas c(kCompW, kCompH);
    Panel(c, 0, 0, kCompW, kCompH, 32, 92);
    const float kTops[] = {84};
    Rows(c, kTops, 1, 24, kCompW - 24, 30);
    CupHalo(c, kCompW / 2.0f, 203, 80);
    // Laurel leaves either side of the cup.
    for (int side = -1; side <= 1; side += 2)
        for (int i = 0; i < 7; i++)
        {
            // Seven leaves per side, with a running from 1.2 to 2.52; side flips x so the two
            // sides mirror, and ly climbs from about 228 to about 146, curving round the halo's
            // centre at 203.
            float a = 1.2f + i * 0.22f;
            float lx = kCompW / 2.0f + side * 78 * std::sin(a), ly = 203 + 70 * std::cos(a);
            Disc(c, lx, ly, 8, 4.5f, Col(0.95f, 0.80f, 0.30f, 0.85f));
        }
    Kelp(c, 22, kCompH - 8, 60, 1.0f);
    Kelp(c, kCompW - 22, kCompH - 8, 74, 3.0f);
    return c;
}

constexpr int kLoseW = 380, kLoseH = 350;

Canvas CompetitionLostBackground()
{
    Canvas c(kLoseW, kLoseH);
    Panel(c, 0, 0, kLoseW, kLoseH, 32, 93);
    Well(c, 16, 66, kLoseW - 16, 176);
    // A sandy pedestal where the consolation cup stands.
    Disc(c, kLoseW / 2.0f, 276, 62, 12, Col(0.85f, 0.74f, 0.50f, 0.9f));
    // A smaller, lighter disc 3 pixels higher lies over the first and gives the pedestal a top
    // face.
    Disc(c, kLoseW / 2.0f, 273, 54, 8, Col(0.93f, 0.84f, 0.60f, 0.9f));
    Starfish(c, 46, kLoseH - 96, 13, Col(0.95f, 0.50f, 0.35f));
    Kelp(c, kLoseW - 30, kLoseH - 8, 80, 0.3f);
    return c;
}

// --- the players ---------------------------------------------------------------------------

constexpr int kListW = 310, kListH = 370;

Canvas PlayerListBackground()
{
    Canvas c(kListW, kListH);
    Panel(c, 0, 0, kListW, kListH, 30, 94);
    Well(c, 18, 62, 250, 232);
    // The groove the thumb runs in.
    RoundRect(c, kListW - 48, 70, kListW - 34, 222, 7, Col(0.02f, 0.10f, 0.22f, 0.6f));
    return c;
}

Canvas SelectLine()
{
    Canvas c(221, 22);
    RoundRect(c, 4, 1, 217, 21, 10, [](float x, float) {
        // t is the distance from the middle column as a fraction of half the width, so alpha is
        // 0.45 at the centre and falls as 1 − t²; for example, x 55 gives t of about 0.5 and alpha
        // of about 0.34.
        float t = std::fabs(x - 110.5f) / 110.5f;
        return Col(0.25f, 0.80f, 0.92f, 0.45f * (1 - t * t));
    });
    // A faint white band along the top of the line gives it a sheen.
    RoundRect(c, 10, 2, 211, 8, 4, Col(1, 1, 1, 0.15f));
    return c;
}

// The 22 x 30 size of the knob matches the size given for the slider entry below.
Canvas Thumb() { return Knob(22, 30, 9, Col(0.55f, 0.95f, 1.0f), Col(0.15f, 0.55f, 0.80f), 8, 8, 3, 3, 0.7f); }

constexpr int kNewW = 380, kNewH = 410;

Canvas NewPlayerBackground()
{
    Canvas c(kNewW, kNewH);
    Panel(c, 0, 0, kNewW, kNewH, 34, 95);
    // The name's slate.
    Well(c, 70, 74, kNewW - 70, 112);
    Starfish(c, 40, 96, 12, Col(0.98f, 0.60f, 0.30f));
    Starfish(c, kNewW - 40, 92, 10, Col(0.95f, 0.45f, 0.50f));
    return c;
}

// A big rounded button; the hovered picture is the lit one that marks the
// chosen mode.
Canvas BigButton(ButtonState theState)
{
    const int w = 300, h = 90;
    Canvas c(w, h);
    // The down picture moves every layer 1 pixel lower and uses a darker base than normal; the
    // over picture uses a lighter base and a gold rim in place of the pale blue one.
    float aShift = theState == kDown ? 1.0f : 0.0f;
    Pixel aBase = theState == kOver ? Col(0.20f, 0.62f, 0.82f) : Col(0.08f, 0.32f, 0.52f);
    if (theState == kDown)
        aBase = Col(0.06f, 0.26f, 0.44f);
    // The layers are drawn in order: a shadow 2 pixels lower, the rim, the face inset by 3 pixels
    // and mixed from 1.2 down to 0.8 of the base, then a faint gloss over its upper part.
    RoundRect(c, 2, 3 + aShift, w - 2, h - 1 + aShift, 18, Col(0, 0, 0, 0.35f));
    RoundRect(c, 2, 1 + aShift, w - 2, h - 3 + aShift, 18,
              theState == kOver ? Col(0.98f, 0.88f, 0.45f) : Col(0.45f, 0.75f, 0.88f));
    RoundRect(c, 5, 4 + aShift, w - 5, h - 6 + aShift, 15, [&](float, float y) {
        return Mix(Shade(aBase, 1.2f), Shade(aBase, 0.8f), Sat((y - 4) / (h - 10)));
    });
    RoundRect(c, 12, 7 + aShift, w - 12, h * 0.38f + aShift, 10, Col(1, 1, 1, 0.12f));
    return c;
}

constexpr int kDeleteW = 400, kDeleteH = 205;

Canvas DeletePlayerBackground()
{
    Canvas c(kDeleteW, kDeleteH);
    Panel(c, 0, 0, kDeleteW, kDeleteH, 30, 96);
    Well(c, 60, 82, kDeleteW - 60, 114);
    return c;
}

// --- the list -----------------------------------------------------------------------------

ArtList Entries()
{
    // Paths are given without an extension; the size passed with each painter repeats the canvas
    // size that painter makes, so the two must change together.
    ArtList e;
    const std::string kStats = "images/interface/stats_screen/";
    e.Add(kStats + "statsscreen_background", kStatsW, kStatsH, StatsBackground);
    e.Add(kStats + "gold_cup", kCupW, kCupH, [] { return Cup(6, kGold); });
    e.Add(kStats + "silver_cup", kCupW, kCupH, [] { return Cup(6, kSilver); });
    e.Add(kStats + "complete_cup", kCupW, kCupH, [] { return Cup(7, kPearl); });
    e.Add("images/interface/comp_stats_screen/comp_stats_screen", kCompW, kCompH, CompetitionWonBackground);
    e.Add("images/interface/comp_lose_screen/comp_lose_screen", kLoseW, kLoseH, CompetitionLostBackground);

    const std::string kList = "images/interface/user_manager_dialog/";
    e.Add(kList + "change_player", kListW, kListH, PlayerListBackground);
    e.AddButton(kList + "button_new_player", 200, 38, Col(0.20f, 0.60f, 0.75f), false, false);
    e.Add(kList + "select_line", 221, 22, SelectLine);
    e.Add(kList + "slider", 22, 30, Thumb);

    const std::string kNew = "images/interface/create_user_dialog/";
    e.Add(kNew + "new_player", kNewW, kNewH, NewPlayerBackground);
    e.AddButton(kNew + "button_ok", 140, 44, Col(0.25f, 0.75f, 0.35f), false, true);
    // The three big button pictures differ only in the state they pass to BigButton.
    e.Add(kNew + "button_big", 300, 90, [] { return BigButton(kNormal); });
    e.Add(kNew + "button_big_over", 300, 90, [] { return BigButton(kOver); });
    e.Add(kNew + "button_big_down", 300, 90, [] { return BigButton(kDown); });

    const std::string kDelete = "images/interface/delete_player_dialog/";
    e.Add(kDelete + "delete_player", kDeleteW, kDeleteH, DeletePlayerBackground);
    e.AddButton(kDelete + "button_yes", 140, 44, Col(0.85f, 0.40f, 0.35f), false, false);
    return e;
}

} // namespace

// Each call builds the entry list anew; Dialogs2Painters builds it in the same way.
std::vector<GeneratedFile> Dialogs2Files() { return Entries().Files(); }

std::vector<std::function<Canvas()>> Dialogs2Painters() { return Entries().Painters(); }

} // namespace Vorn::ArtGen
