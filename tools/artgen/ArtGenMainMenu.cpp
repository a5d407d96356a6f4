// artgen: the pictures of the main menu: the menu frame over the store (a
// shaded band behind the title at the top, the panel along the bottom with
// the player's name plate), the options and quit buttons, and the title's
// capitals one picture each, so the title wave can light them one by one.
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

Canvas Letter(char theLetter)
{
    Canvas c(kLetterWidth, kLetterHeight);
    StoreGlow(c, kLetterWidth / 2.0f, 70, 70, Rgb(0.7f, 0.95f, 1.0f, 0.25f));
    TitleLettering(c, std::string(1, theLetter), kLetterWidth / 2.0f, 22, 96, 21, Rgb(1.0f, 0.80f, 0.22f),
                   Rgb(0.30f, 0.12f, 0.05f));
    return c;
}

Canvas Subtitle()
{
    Canvas c(500, 64);
    TitleLettering(c, "THE REEF SHOP", 250, 12, 38, 7, Rgb(0.85f, 0.97f, 1.0f), Rgb(0.05f, 0.20f, 0.40f));
    return c;
}

// The keeper's speech bubble for the idle tips, its tail pointing down to
// the keeper below it.
Canvas TipBubble()
{
    Canvas c(300, 150);
    StoreRoundRect(c, 2, 4, 298, 128, 24, Rgb(0, 0, 0, 0.3f), 0);
    for (float t = 0; t <= 1; t += 0.02f)
        StoreEllipse(c, 196 + 28 * t, 118 + 28 * t, 17 * (1 - t) + 2, 12 * (1 - t) + 2, Rgb(0.35f, 0.24f, 0.08f), 0);
    StoreRoundRect(c, 0, 0, 296, 124, 24, Rgb(0.35f, 0.24f, 0.08f), 0);
    StoreRoundRect(c, 2, 2, 294, 122, 22, Gold(), 0.5f);
    for (float t = 0; t <= 1; t += 0.02f)
        StoreEllipse(c, 196 + 26 * t, 116 + 26 * t, 14 * (1 - t), 10 * (1 - t), Rgb(0.05f, 0.24f, 0.38f), 0);
    StoreRoundRect(c, 6, 6, 290, 118, 18, Rgb(0.05f, 0.24f, 0.38f), 0.35f);
    StoreRoundRect(c, 14, 9, 282, 40, 12, Rgb(1, 1, 1, 0.08f), 0);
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
        {f + "subtitle.png", 500, 64, true},
        {f + "tip_bubble.png", 300, 150, true},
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
    };
    for (const char* p = kTitle; *p != 0; p++)
    {
        char aLetter = *p;
        aPainters.push_back([aLetter] { return Letter(aLetter); });
    }
    return aPainters;
}

} // namespace Vorn::ArtGen
