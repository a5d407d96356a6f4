// artgen: the pictures of the main menu: the menu frame over the store (a
// shaded band behind the title at the top, the panel along the bottom with
// the player's name plate), the options and quit buttons, the title's
// capitals one picture each, so the title wave can light them one by one,
// and the keeper's speech bubbles. Also the store's events: the clutter of
// the tutorial scene (broken chairs and tables, streamers, old posters, a
// cobweb, the brush; the chairs and tables with collision pictures that
// take clicks in their gaps) and the purchase-progress panel with its cups.
#include <cmath>
#include <string>
#include <vector>

#include "tools/artgen/ArtGen.h"

namespace Vorn::ArtGen
{

namespace
{

constexpr const char* kFolder = "images/interface/main_menu/";
// The title's capitals and the size of each letter's picture.
constexpr const char* kTitle = "ZELK";
constexpr int kLetterWidth = 150;
constexpr int kLetterHeight = 140;
constexpr int kSubtitleWidth = 500;
constexpr int kSubtitleHeight = 80;

Pixel Rgb(float r, float g, float b, float a = 1) { return Pixel{r, g, b, a}; }

Pixel Gold() { return Rgb(0.95f, 0.78f, 0.3f); }

// A small five-armed starfish, centred.
void Starfish(Canvas& c, float cx, float cy, float r, const Pixel& p)
{
    for (int i = 0; i < 5; i++)
    {
        float a = -1.5708f + i * 1.2566f;
        StoreCapsule(c, cx, cy, cx + r * std::cos(a), cy + r * std::sin(a), r * 0.22f, p);
    }
    StoreEllipse(c, cx, cy, r * 0.3f, r * 0.3f, Rgb(1, 0.8f, 0.6f, 0.8f), 0);
}

Canvas Frame()
{
    Canvas c(1024, 768);
    // A darker band behind the title, fading into the store.
    StoreGradient(c, 0, 0, 1024, 210, Rgb(0.02f, 0.08f, 0.2f, 0.6f), Rgb(0.02f, 0.08f, 0.2f, 0));
    // The side edges.
    StoreGradient(c, 0, 210, 1024, 652, Rgb(0.02f, 0.08f, 0.2f, 0), Rgb(0.02f, 0.08f, 0.2f, 0.25f));
    // The bottom panel with its gold rim.
    StoreRoundRect(c, -30, 648, 1054, 800, 46, Rgb(0.35f, 0.24f, 0.08f), 0);
    StoreRoundRect(c, -30, 651, 1054, 800, 44, Gold(), 0.5f);
    StoreRoundRect(c, -30, 657, 1054, 800, 40, Rgb(0.07f, 0.32f, 0.45f), 0.6f);
    StoreRoundRect(c, -20, 661, 1044, 690, 20, Rgb(1, 1, 1, 0.1f), 0);
    // Sand-coloured specks and bubbles on the panel.
    for (int i = 0; i < 40; i++)
    {
        float x = 20 + static_cast<float>((i * 397) % 990);
        float y = 700 + static_cast<float>((i * 131) % 60);
        StoreEllipse(c, x, y, 2.2f, 2.2f, Rgb(0.7f, 0.9f, 1.0f, 0.18f), 0);
    }
    // The player's name plate.
    StoreRoundRect(c, 336, 686, 764, 747, 22, Rgb(0.35f, 0.24f, 0.08f), 0);
    StoreRoundRect(c, 338, 688, 762, 745, 20, Gold(), 0.5f);
    StoreRoundRect(c, 343, 693, 757, 740, 16, Rgb(0.03f, 0.14f, 0.24f), 0.3f);
    StoreRoundRect(c, 350, 695, 750, 712, 8, Rgb(1, 1, 1, 0.07f), 0);
    Starfish(c, 318, 716, 13, Rgb(0.98f, 0.5f, 0.3f));
    Starfish(c, 782, 716, 13, Rgb(0.98f, 0.5f, 0.3f));
    StoreGlow(c, 512, 660, 260, Rgb(0.6f, 0.95f, 1.0f, 0.12f));
    return c;
}

// The options and quit buttons: a pill on the right of the picture, whose
// left part stays clear of the play button beside the options button.
Canvas MenuButton(int theState)
{
    Canvas aPill = StorePill(132, 44, Rgb(0.16f, 0.5f, 0.68f), theState);
    Canvas c(180, 46);
    for (int y = 0; y < aPill.Height(); y++)
        for (int x = 0; x < aPill.Width(); x++)
            c.At(x + 44, y + 1) = aPill.At(x, y);
    return c;
}

// A capital stands in the top of its picture: its outline and drop shadow
// end at row 133 (row 139 of the menu), so they stay clear of the subtitle
// below even while the title wave swells the letter.
Canvas Letter(char theLetter)
{
    Canvas c(kLetterWidth, kLetterHeight);
    StoreGlow(c, kLetterWidth / 2.0f, 64, 66, Rgb(0.7f, 0.95f, 1.0f, 0.25f));
    TitleLettering(c, std::string(1, theLetter), kLetterWidth / 2.0f, 18, 92, 20, Rgb(1.0f, 0.80f, 0.22f),
                   Rgb(0.30f, 0.12f, 0.05f));
    return c;
}

// The subtitle's letters start at row 20 of its picture (row 148 of the
// menu), a band of water below the capitals above.
Canvas Subtitle()
{
    Canvas c(kSubtitleWidth, kSubtitleHeight);
    TitleLettering(c, "THE REEF SHOP", kSubtitleWidth / 2.0f, 26, 38, 7, Rgb(0.85f, 0.97f, 1.0f),
                   Rgb(0.05f, 0.20f, 0.40f));
    return c;
}

// The keeper's speech bubbles for the idle tips and the guides. A phrase is
// written from 10 pixels inside the picture across all but 20 of its width,
// its lines centred on the picture's height with the first baseline 3
// pixels lower; in the dialogs font that puts the middle of the letters
// about 16 pixels above the picture's middle. So the body fills the width
// with a thin rim and has its middle there (a picture of 150 rows: rows 1
// to 117, middle 59), and the tail hangs below the body's foot: from theBase
// across the foot to its tip (theTip, theTipY), toward the keeper. Rows
// below the tail and above the body stay clear.
struct BubbleShape
{
    int mWidth = 300;
    int mHeight = 150;
    float mTop = 1;
    float mFoot = 117;
    float mBase = 150;
    float mTip = 150;
    float mTipY = 144; // the middle of the tail's last round; it reaches 2 lower
};

Canvas SpeechBubble(const BubbleShape& theShape)
{
    const float w = static_cast<float>(theShape.mWidth), aTop = theShape.mTop, aFoot = theShape.mFoot;
    const float aBase = theShape.mBase, aTip = theShape.mTip;
    const Pixel aRim = Rgb(0.35f, 0.24f, 0.08f), aWater = Rgb(0.05f, 0.24f, 0.38f);
    Canvas c(theShape.mWidth, theShape.mHeight);
    StoreRoundRect(c, 2, aTop + 4, w, aFoot + 3, 14, Rgb(0, 0, 0, 0.3f), 0);
    const float aRimDrop = theShape.mTipY - (aFoot - 6), aWaterDrop = theShape.mTipY - 4 - (aFoot - 8);
    for (float t = 0; t <= 1; t += 0.01f)
        StoreEllipse(c, aBase + (aTip - aBase) * t, aFoot - 6 + aRimDrop * t, 15 * (1 - t) + 2, 9 * (1 - t) + 2, aRim,
                     0);
    StoreRoundRect(c, 0, aTop, w - 2, aFoot, 14, aRim, 0);
    StoreRoundRect(c, 1, aTop + 1, w - 3, aFoot - 1, 13, Gold(), 0.5f);
    for (float t = 0; t <= 1; t += 0.01f)
        StoreEllipse(c, aBase + (aTip - aBase) * 0.9f * t, aFoot - 8 + aWaterDrop * t, 12 * (1 - t), 7 * (1 - t),
                     aWater, 0);
    StoreRoundRect(c, 3, aTop + 3, w - 5, aFoot - 3, 11, aWater, 0.35f);
    StoreRoundRect(c, 12, aTop + 6, w - 14, aTop + 30, 9, Rgb(1, 1, 1, 0.08f), 0);
    return c;
}

// A bubble of 300 x 150 whose tail leaves the foot at theBase and ends at
// theTip in its last rows.
Canvas SpeechBubble(float theBase, float theTip)
{
    BubbleShape aShape;
    aShape.mBase = theBase;
    aShape.mTip = theTip;
    return SpeechBubble(aShape);
}

// The main menu's tips. The keeper stands either behind the central table,
// his cap just below the subtitle, or (before the table is bought) at the
// bottom right, where the menu puts the tip at (580, 430) itself. So the
// bubble is wide and low (three lines across 420 pixels, body rows 44 to
// 122), fits between the subtitle and his cap, and its short tail ends
// 175 pixels from its left edge and 135 below its top: on his cap in both
// places (the tips' files stand it at 338 163 for the table).
Canvas TipBubble()
{
    BubbleShape aShape;
    aShape.mWidth = 440;
    aShape.mHeight = 198;
    aShape.mTop = 44;
    aShape.mFoot = 122;
    aShape.mBase = 184;
    aShape.mTip = 175;
    aShape.mTipY = 133;
    return SpeechBubble(aShape);
}

// The store's idle phrases, the keeper's words after a level and the trophy
// hint, with the keeper behind the central table: the bubble stands over
// him, below the coral lamp and left of the letter's path from the top right
// corner to the middle, and its tail drops almost straight onto his cap,
// 173 pixels from the bubble's left edge (the files stand it at 340 152).
Canvas KeeperBubble() { return SpeechBubble(180, 173); }

// The central-table guide after the first won level: the bubble stands
// above the keeper, who waits apart at the bottom right with his head below
// the left half of the bubble, so the tail leaves the body's foot a little
// left of its middle and reaches down, leaning left, toward his face.
Canvas KeeperBubbleBelow() { return SpeechBubble(136, 128); }

// The first visit's tour (and the reminder before the first level is won):
// the keeper stands at the bottom right with the floor free to his right,
// while the wall above him holds what the tour clears away. So the bubble
// stands beside and just above his head, its left edge over his left
// shoulder, and the short tail leaves the body's foot left of its middle
// and ends just over his cap.
Canvas KeeperBubbleBeside() { return SpeechBubble(96, 60); }

// --- the tutorial's clutter and the progress panel --------------------------

Pixel Wood() { return Rgb(0.5f, 0.32f, 0.16f); }

Canvas BrokenChair(int theSeed)
{
    Canvas c(90, 110);
    Pixel w = theSeed == 2 ? Rgb(0.45f, 0.36f, 0.3f) : Wood();
    StoreCapsule(c, 20, 10, 24, 70, 5, w);          // back post
    StoreCapsule(c, 56, 14 + theSeed * 4, 52, 70, 5, w);
    StoreRoundRect(c, 18, 16, 60, 30, 4, w, 0.4f);  // back rail
    StoreRoundRect(c, 10, 62, 78, 74, 4, w, 0.4f);  // seat
    StoreCapsule(c, 16, 74, 12, 104, 4, w);
    StoreCapsule(c, 72, 74, 84 - theSeed * 6, 100, 4, w); // a leg askew
    StoreCapsule(c, 46, 74, 40, 92, 4, w);          // a leg broken short
    return c;
}

Canvas BrokenTable(int theSeed)
{
    Canvas c(150, 100);
    StoreRoundRect(c, 6, 20 + theSeed * 4, 144, 36, 6, Wood(), 0.4f);
    StoreCapsule(c, 20, 34, 16, 94, 5, Wood());
    StoreCapsule(c, 130, 34, 140, 80, 5, Wood());
    StoreCapsule(c, 70, 30, 96, 8, 3, Rgb(0.6f, 0.42f, 0.22f)); // a split plank
    return c;
}

Canvas Serpantin(int theSeed)
{
    Canvas c(70, 160);
    Pixel aColours[] = {Rgb(0.95f, 0.35f, 0.4f), Rgb(0.35f, 0.8f, 0.45f), Rgb(0.95f, 0.8f, 0.25f)};
    Pixel p = aColours[theSeed % 3];
    for (int i = 0; i < 60; i++)
    {
        float t = static_cast<float>(i) / 60, u = static_cast<float>(i + 1) / 60;
        StoreCapsule(c, 35 + 22 * std::sin(t * 14 + static_cast<float>(theSeed)), 6 + t * 148,
                     35 + 22 * std::sin(u * 14 + static_cast<float>(theSeed)), 6 + u * 148, 3.5f, p);
    }
    return c;
}

Canvas Plakat(int theSeed)
{
    Canvas c(110, 140);
    StoreRoundRect(c, 6, 6, 104, 134, 4, Rgb(0.82f, 0.76f, 0.6f), 0.2f);
    StoreRoundRect(c, 16, 18, 94, 70, 3, theSeed == 1 ? Rgb(0.4f, 0.55f, 0.7f) : Rgb(0.7f, 0.45f, 0.35f), 0);
    for (int i = 0; i < 4; i++)
        StoreRoundRect(c, 18, 82 + i * 12, 92 - (i % 2) * 20, 87 + i * 12, 2, Rgb(0.4f, 0.35f, 0.3f, 0.6f), 0);
    StoreEllipse(c, 55, 10, 4, 4, Rgb(0.7f, 0.7f, 0.75f), 0.5f); // the pin
    return c;
}

Canvas Cobweb()
{
    Canvas c(120, 120);
    Pixel p = Rgb(0.9f, 0.92f, 0.95f, 0.55f);
    for (int i = 0; i < 7; i++)
    {
        float a = static_cast<float>(i) * 0.26f;
        StoreCapsule(c, 2, 2, 2 + 115 * std::cos(a), 2 + 115 * std::sin(a), 0.8f, p);
    }
    for (int r = 25; r <= 105; r += 20)
        for (int i = 0; i < 6; i++)
        {
            float a0 = static_cast<float>(i) * 0.26f, a1 = a0 + 0.26f;
            StoreCapsule(c, 2 + r * std::cos(a0), 2 + r * std::sin(a0), 2 + (r - 4) * std::cos(a1),
                         2 + (r - 4) * std::sin(a1), 0.7f, p);
        }
    return c;
}

Canvas Brush()
{
    Canvas c(110, 140);
    StoreCapsule(c, 78, 6, 44, 92, 5, Wood());
    StoreRoundRect(c, 16, 88, 78, 104, 5, Rgb(0.75f, 0.2f, 0.2f), 0.4f);
    for (int i = 0; i < 14; i++)
        StoreCapsule(c, 20 + i * 4.2f, 102, 14 + i * 5.4f, 134, 1.6f, Rgb(0.95f, 0.82f, 0.35f));
    return c;
}

// The purchase-progress panel slides down from the top edge to y 0: a whole
// plaque, its bar's trough where the bar is drawn (17 to 299 across, 6 to 22
// down), and room on the right for the cup.
Canvas ProgressBackground()
{
    Canvas c(352, 50);
    StoreRoundRect(c, 0, 0, 352, 50, 14, Rgb(0.35f, 0.24f, 0.08f), 0);
    StoreRoundRect(c, 2, 2, 350, 48, 12, Gold(), 0.5f);
    StoreRoundRect(c, 5, 5, 347, 45, 10, Rgb(0.05f, 0.24f, 0.38f), 0.35f);
    StoreRoundRect(c, 12, 3, 304, 25, 8, Rgb(0.02f, 0.1f, 0.18f), 0);
    return c;
}

Canvas ProgressLine(int thePiece)
{
    int w = thePiece == 1 ? 4 : 10;
    Canvas c(w, 16);
    float x0 = thePiece == 0 ? 0 : -12, x1 = thePiece == 2 ? static_cast<float>(w) : static_cast<float>(w) + 12;
    StoreRoundRect(c, x0, 0, x1, 16, 7, Rgb(0.3f, 0.85f, 0.5f), 0.6f);
    StoreRoundRect(c, x0 + 2, 2, x1 - 2, 6, 2, Rgb(1, 1, 1, 0.35f), 0);
    return c;
}

// The cups of the panel: coral (6), pearl (7) and the golden trident's (8);
// complete, the last one shines. The panel draws its cup centred 14 pixels
// below its top edge: the cup stands in the lower right of a larger picture,
// so that it sits on the plaque beside the bar rather than over the top edge.
Canvas ProgressCup(int theCup, bool isComplete)
{
    Canvas c(64, 64);
    const float ox = 16, oy = 19;
    Pixel p = theCup == 6 ? Rgb(0.95f, 0.5f, 0.45f) : theCup == 7 ? Rgb(0.85f, 0.88f, 0.95f) : Gold();
    if (isComplete)
        StoreGlow(c, ox + 22, oy + 20, 22, Rgb(1, 1, 0.7f, 0.6f));
    StoreEllipse(c, ox + 22, oy + 14, 13, 11, p, 0.5f);
    StoreRoundRect(c, ox + 19, oy + 22, ox + 25, oy + 34, 2, p, 0.4f);
    StoreRoundRect(c, ox + 12, oy + 33, ox + 32, oy + 40, 3, p, 0.4f);
    StoreCapsule(c, ox + 9, oy + 10, ox + 6, oy + 18, 2, p);
    StoreCapsule(c, ox + 35, oy + 10, ox + 38, oy + 18, 2, p);
    return c;
}

} // namespace

std::vector<GeneratedFile> MainMenuFiles()
{
    std::string f = kFolder;
    std::vector<GeneratedFile> aFiles = {
        {f + "background_main_menu.png", 1024, 768, true},
        {f + "button.png", 180, 46, true},
        {f + "button_over.png", 180, 46, true},
        {f + "button_clicked.png", 180, 46, true},
        {f + "subtitle.png", kSubtitleWidth, kSubtitleHeight, true},
        {f + "tip_bubble.png", 440, 198, true},
        {"images/store/keeper_bubble.png", 300, 150, true},
        {"images/store/keeper_bubble_below.png", 300, 150, true},
        {"images/store/keeper_bubble_beside.png", 300, 150, true},
        {"images/store/tutorial/chair_1.png", 90, 110, true},
        {"images/store/tutorial/chair_2.png", 90, 110, true},
        {"images/store/tutorial/chair_3.png", 90, 110, true},
        {"images/store/tutorial/table_1.png", 150, 100, true},
        {"images/store/tutorial/table_2.png", 150, 100, true},
        {"images/store/tutorial/chair_1_colide.png", 90, 110, true},
        {"images/store/tutorial/chair_2_colide.png", 90, 110, true},
        {"images/store/tutorial/chair_3_colide.png", 90, 110, true},
        {"images/store/tutorial/table_1_colide.png", 150, 100, true},
        {"images/store/tutorial/table_2_colide.png", 150, 100, true},
        {"images/store/tutorial/serpantin_1.png", 70, 160, true},
        {"images/store/tutorial/serpantin_2.png", 70, 160, true},
        {"images/store/tutorial/serpantin_3.png", 70, 160, true},
        {"images/store/tutorial/plakat_1.png", 110, 140, true},
        {"images/store/tutorial/plakat_2.png", 110, 140, true},
        {"images/store/tutorial/cobweb_disable_with_plakats.png", 120, 120, true},
        {"images/store/tutorial/brush.png", 110, 140, true},
        {"images/store/progress/progress_background.png", 352, 50, true},
        {"images/store/progress/progress_line_left.png", 10, 16, true},
        {"images/store/progress/progress_line_middle.png", 4, 16, true},
        {"images/store/progress/progress_line_right.png", 10, 16, true},
        {"images/store/progress/progress_cup_6.png", 64, 64, true},
        {"images/store/progress/progress_cup_7.png", 64, 64, true},
        {"images/store/progress/progress_cup_8.png", 64, 64, true},
        {"images/store/progress/progress_cup_8_complete.png", 64, 64, true},
    };
    // Scene objects take their names from their pictures: "letter_01", ...
    for (int i = 1; kTitle[i - 1] != 0; i++)
        aFiles.push_back({f + (i < 10 ? "letter_0" : "letter_") + std::to_string(i) + ".png", kLetterWidth,
                          kLetterHeight, true});
    return aFiles;
}

std::vector<std::function<Canvas()>> MainMenuPainters()
{
    std::vector<std::function<Canvas()>> aPainters = {
        Frame,
        [] { return MenuButton(0); },
        [] { return MenuButton(1); },
        [] { return MenuButton(2); },
        Subtitle,
        TipBubble,
        KeeperBubble,
        KeeperBubbleBelow,
        KeeperBubbleBeside,
        [] { return BrokenChair(0); },
        [] { return BrokenChair(1); },
        [] { return BrokenChair(2); },
        [] { return BrokenTable(0); },
        [] { return BrokenTable(1); },
        [] { return ClickShape(BrokenChair(0), false, 0, 0.1f); },
        [] { return ClickShape(BrokenChair(1), false, 0, 0.1f); },
        [] { return ClickShape(BrokenChair(2), false, 0, 0.1f); },
        [] { return ClickShape(BrokenTable(0), false, 0, 0.1f); },
        [] { return ClickShape(BrokenTable(1), false, 0, 0.1f); },
        [] { return Serpantin(0); },
        [] { return Serpantin(1); },
        [] { return Serpantin(2); },
        [] { return Plakat(0); },
        [] { return Plakat(1); },
        Cobweb,
        Brush,
        ProgressBackground,
        [] { return ProgressLine(0); },
        [] { return ProgressLine(1); },
        [] { return ProgressLine(2); },
        [] { return ProgressCup(6, false); },
        [] { return ProgressCup(7, false); },
        [] { return ProgressCup(8, false); },
        [] { return ProgressCup(8, true); },
    };
    for (const char* p = kTitle; *p != 0; p++)
    {
        char aLetter = *p;
        aPainters.push_back([aLetter] { return Letter(aLetter); });
    }
    return aPainters;
}

} // namespace Vorn::ArtGen
