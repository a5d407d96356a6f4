// Image fonts: layer choice by point size and tags, scaling, metrics,
// kerning, colour transform, draw order and long strings.
#include <gtest/gtest.h>

#include <thread>

#include "FontTestFiles.h"
#include "GraphicsTestRecorder.h"
#include "framework/graphics/ImageFont.h"
#include "framework/graphics/MemoryImage.h"

using namespace Vorn;
using VornTest::RecordingImage;

namespace
{
struct FontFixture : testing::Test
{
    VornTest::FontFolder mFolder;

    std::unique_ptr<ImageFont> Make(const std::string& theExtra)
    {
        std::string aPath = mFolder.Write("font.txt", std::string(VornTest::kBasicDescriptor) + theExtra);
        // The cast gives nullptr the VornAppBase* type, so the call resolves to the constructor
        // taking that pointer; the font loads with no application object.
        return std::make_unique<ImageFont>(static_cast<VornAppBase*>(nullptr), aPath);
    }
};

// Returns a copy of the recorded call strings, so comparisons read as the list of draws in order.
std::vector<std::string> Blits(const RecordingImage& theImage)
{
    return theImage.mCalls;
}
} // namespace

TEST_F(FontFixture, MetricsWidthsAndCopies)
{
    auto f = Make("");
    EXPECT_EQ(f->GetAscent(), 8);
    EXPECT_EQ(f->GetHeight(), 10);
    EXPECT_EQ(f->GetDescent(), 2);
    EXPECT_EQ(f->GetAscentPadding(), 1);
    EXPECT_EQ(f->GetLineSpacing(), 12);
    EXPECT_EQ(f->GetPointSize(), 12);
    EXPECT_EQ(f->GetDefaultPointSize(), 12);
    EXPECT_EQ(f->GetStringWidth(L"AB"), 16);
    EXPECT_EQ(f->GetStringWidth(L"AxB"), 16); // no record: width 0
    EXPECT_EQ(f->GetCharWidth(L'V'), 8);
    // Defines come back as the descriptor's text; a name the descriptor never defines gives an
    // empty string.
    EXPECT_EQ(f->GetDefine("chars"), L"(A, B, V)");
    EXPECT_EQ(f->GetDefine("none"), L"");

    // The duplicate shares the loaded font data (reference count 2), and it still measures and
    // reports metrics after the original is destroyed, so the shared data outlives its first
    // owner.
    std::unique_ptr<Font> aCopy(f->Duplicate());
    EXPECT_EQ(f->mFontData->mRefCount, 2);
    f.reset();
    EXPECT_EQ(aCopy->GetStringWidth(L"AB"), 16);
    EXPECT_EQ(aCopy->GetAscent(), 8);
}

TEST_F(FontFixture, FailedDescriptorMeasuresAndDrawsNothing)
{
    // An unknown command makes the descriptor fail to load; the font then measures everything as
    // 0.
    auto f = Make("Bogus;\n");
    EXPECT_FALSE(f->mFontData->mInitialized);
    EXPECT_EQ(f->GetHeight(), 0);
    EXPECT_EQ(f->GetStringWidth(L"AB"), 0);
    RecordingImage anImage(100, 100);
    Graphics g(&anImage);
    // Starting at -1 shows that the draw writes 0 rather than leaving the width untouched.
    int aWidth = -1;
    f->DrawStringDetailed(&g, 0, 20, L"AB", gColorWhite, g.mClipRect, nullptr, &aWidth);
    EXPECT_EQ(aWidth, 0);
    EXPECT_TRUE(anImage.mCalls.empty());
}

TEST_F(FontFixture, KerningAndSpacingAgreeInMeasureAndDraw)
{
    // Spacing 1 and a kerning pair AV of -2: measuring "AV" gives 8 + 8 + 1 - 2 = 15.
    auto f = Make("LayerSetSpacing Face 1;\nLayerSetKerningPairs Face ('AV') (-2);\n");
    EXPECT_EQ(f->GetStringWidth(L"AV"), 8 + 8 - 1);
    // With V after A the pair applies: 8 + 1 - 2 = 7. A after V has no pair, so 8 + 1 = 9.
    EXPECT_EQ(f->GetCharWidthKerned(L'V', L'A'), 7);
    EXPECT_EQ(f->GetCharWidthKerned(L'A', L'V'), 9);
    RecordingImage anImage(100, 100);
    Graphics g(&anImage);
    int aWidth = 0;
    std::vector<Rect> anAreas;
    f->DrawStringDetailed(&g, 10, 20, L"AV", gColorWhite, g.mClipRect, &anAreas, &aWidth);
    EXPECT_EQ(aWidth, 15);
    // The second glyph starts at 10 + 8 + 1 - 2 = 17. The top 12 is the baseline 20 less the
    // ascent 8, and the source cell x 16 is V's place in the strip.
    EXPECT_EQ(anAreas, (std::vector<Rect>{Rect(10, 12, 8, 10), Rect(17, 12, 8, 10)}));
    EXPECT_EQ(anImage.mCalls, (std::vector<std::string>{"Blit 10,12 (0,0,8,10) #FFFFFFFF m0",
                                                        "Blit 17,12 (16,0,8,10) #FFFFFFFF m0"}));
}

TEST_F(FontFixture, ShadowLayerDrawsUnderEveryFaceGlyph)
{
    // Shadow copies Face, draws before it (base order -1), is shifted by (1, 1) and multiplied to
    // black; Face draws in mode 1.
    auto f = Make("CreateLayerFrom Shadow Face;\nLayerSetBaseOrder Shadow -1;\nLayerSetOffset Shadow (1 1);\n"
                  "LayerSetColorMult Shadow (0 0 0 1);\nLayerSetDrawMode Face 1;\n");
    RecordingImage anImage(100, 100);
    Graphics g(&anImage);
    g.SetColor(gColorWhite);
    f->DrawString(&g, 0, 20, L"AB", gColorWhite, g.mClipRect);
    // Every shadow glyph is blitted before any face glyph, one row and column lower and in mode 0,
    // while the face glyphs use mode 1.
    EXPECT_EQ(Blits(anImage), (std::vector<std::string>{"Blit 1,13 (0,0,8,10) #FF000000 m0", "Blit 9,13 (8,0,8,10) #FF000000 m0",
                                                        "Blit 0,12 (0,0,8,10) #FFFFFFFF m1",
                                                        "Blit 8,12 (8,0,8,10) #FFFFFFFF m1"}));
    // The context's colour, colourising and draw mode are restored.
    EXPECT_EQ(g.GetColor(), gColorWhite);
    EXPECT_FALSE(g.GetColorizeImages());
    EXPECT_EQ(g.GetDrawMode(), 0);
}

TEST_F(FontFixture, ColourMultiplyAndAddStayInRange)
{
    // Alpha is multiplied by 0.502; red gets 0.3922 of full added, and green loses all of it.
    auto f = Make("LayerSetColorMult Face (1 1 1 0.502);\nLayerSetColorAdd Face (0.3922 -1 0 0);\n");
    RecordingImage anImage(100, 100);
    Graphics g(&anImage);
    // From 200,100,50,255: alpha 255 * 0.502 gives 0x80; red 200 + 100 goes past 255 and is
    // capped; green 100 - 255 is held at 0; blue stays 0x32.
    f->DrawString(&g, 0, 20, L"A", Color(200, 100, 50, 255), g.mClipRect);
    // Red saturates at 255; green would go below 0 and is held at 0.
    EXPECT_EQ(anImage.mCalls, (std::vector<std::string>{"Blit 0,12 (0,0,8,10) #80FF0032 m0"}));
}

TEST_F(FontFixture, PointRangeAndTagsChooseLayers)
{
    // Face serves only point sizes 10 to 20 and never while the tag bold is set; Bold serves only
    // with that tag and has just A, 20 wide.
    auto f = Make("LayerPointRange Face 10 20;\n"
                  "CreateLayer Bold;\nLayerSetImage Bold 'glyphs.png';\nLayerSetImageMap Bold ('A') ((0 0 8 10));\n"
                  "LayerSetCharWidths Bold ('A') (20);\nLayerRequireTags Bold ('bold');\n"
                  "LayerExcludeTags Face ('bold');\n");
    EXPECT_EQ(f->GetCharWidth(L'A'), 8);
    f->SetPointSize(21);
    // At 21 no layer matches, so A has no width.
    EXPECT_EQ(f->GetCharWidth(L'A'), 0);
    f->SetPointSize(20);
    EXPECT_EQ(f->GetCharWidth(L'A'), 8);
    EXPECT_TRUE(f->AddTag("bold"));
    // Tags compare without case: "BOLD" is already there, so the second add returns false, and
    // HasTag("Bold") finds it.
    EXPECT_FALSE(f->AddTag("BOLD"));
    EXPECT_TRUE(f->HasTag("Bold"));
    EXPECT_EQ(f->GetCharWidth(L'A'), 20);
    // B has no record in the Bold layer, so the glyph measures 0 while the tag is set.
    EXPECT_EQ(f->GetCharWidth(L'B'), 0);
    EXPECT_TRUE(f->RemoveTag("Bold"));
    // The second removal finds nothing and returns false; Face is chosen again.
    EXPECT_FALSE(f->RemoveTag("bold"));
    EXPECT_EQ(f->GetCharWidth(L'A'), 8);
}

TEST_F(FontFixture, ScalingReRendersGlyphsAndShrinksMetricsAtNextUse)
{
    auto f = Make("LayerSetKerningPairs Face ('AB') (4);\n");
    // Keeps the unscaled image pointer to show that scaling replaces it with a new image owned by
    // the layer.
    Image* anOwnImage = f->mActiveLayerList.front().mScaledImage;
    // Values after scaling by 0.78125 are truncated: widths 8 become 6, the kerning 4 becomes 3 (6
    // + 6 + 3 = 15), the ascent becomes 6, and the height 10 (7.8125) becomes 7.
    f->SetScale(0.78125);
    EXPECT_EQ(f->GetAscent(), 8); // not prepared yet
    EXPECT_EQ(f->GetStringWidth(L"AB"), 6 + 6 + 3);
    EXPECT_EQ(f->GetAscent(), 6);
    EXPECT_EQ(f->GetHeight(), 7);
    const ActiveFontLayer& anActive = f->mActiveLayerList.front();
    EXPECT_TRUE(anActive.mOwnsImage);
    EXPECT_NE(anActive.mScaledImage, anOwnImage);
    // The re-rendered strip is three glyphs of 6 wide, 18 in all, and 7 high; B's cell starts at x
    // 6.
    EXPECT_EQ(anActive.mScaledImage->mWidth, 18);
    EXPECT_EQ(anActive.mScaledImage->mHeight, 7);
    EXPECT_EQ(*anActive.GetGlyphRect(L'B'), Rect(6, 0, 6, 7));
    // The glyphs are resampled copies of the strip's cells.
    MemoryImage* aScaled = static_cast<MemoryImage*>(anActive.mScaledImage);
    // The row stride is the scaled width 18, so this reads x 8, y 3, a pixel inside B's resampled
    // cell.
    uint32_t aPixel = aScaled->GetPixels()[3 * 18 + 8];
    EXPECT_NEAR(int(aPixel & 0xFF), 60, 2);

    // Copies of a prepared, scaled font own their own image.
    ImageFont aCopy(*f);
    EXPECT_NE(aCopy.mActiveLayerList.front().mScaledImage, anActive.mScaledImage);
    EXPECT_EQ(aCopy.GetStringWidth(L"AB"), 15);

    // A layer drawn for one point size scales with the font's point size.
    auto aSized = Make("LayerSetPointSize Face 12;\n");
    aSized->SetPointSize(24);
    EXPECT_EQ(aSized->GetCharWidth(L'A'), 16);
    EXPECT_EQ(aSized->GetAscent(), 16);
}

TEST_F(FontFixture, CharacterMapAppliesToMeasureAndDraw)
{
    // a and b map to A and B, so "ab" measures as "AB" and drawing b blits B's cell at source x 8.
    auto f = Make("SetCharMap ('a' 'b') ('A' 'B');\n");
    EXPECT_EQ(f->GetStringWidth(L"ab"), 16);
    RecordingImage anImage(100, 100);
    Graphics g(&anImage);
    f->DrawString(&g, 0, 20, L"b", gColorWhite, g.mClipRect);
    EXPECT_EQ(anImage.mCalls, (std::vector<std::string>{"Blit 0,12 (8,0,8,10) #FFFFFFFF m0"}));
}

TEST_F(FontFixture, LongStringsAreDrawnAndMeasuredWhole)
{
    auto f = Make("CreateLayerFrom Shadow Face;\n");
    std::wstring aText(3000, L'A'); // 6000 glyph commands: more than the pool's first size
    RecordingImage anImage(100, 100);
    Graphics g(&anImage);
    std::vector<Rect> anAreas;
    int aWidth = 0;
    // The shadow has no offset, so both layers give equal areas for a glyph: 6000 areas for 3000
    // characters, the last at 2999 * 8.
    f->DrawStringDetailed(&g, 0, 20, aText, gColorWhite, g.mClipRect, &anAreas, &aWidth);
    EXPECT_EQ(aWidth, 3000 * 8);
    EXPECT_EQ(aWidth, f->GetStringWidth(aText));
    EXPECT_EQ(anAreas.size(), 6000u);
    EXPECT_EQ(anAreas.back(), Rect(2999 * 8, 12, 8, 10));
}

TEST_F(FontFixture, FloatDrawingKeepsOnlyTheFirstFraction)
{
    auto f = Make("");
    RecordingImage anImage(100, 100);
    Graphics g(&anImage);
    std::vector<Rect> anAreas;
    int aWidth = 0;
    // The draw starts at x 0.5 and y 20.25.
    f->DrawStringDetailedFloat(&g, 0.5f, 20.25f, L"AB", gColorWhite, g.mClipRect, &anAreas, &aWidth);
    EXPECT_EQ(aWidth, 15); // trunc(16 - 0.5)
    EXPECT_EQ(anImage.mCalls, (std::vector<std::string>{"BlitFloat 0.5,12.25 (0,0,8,10) clip(0,0,100,100)",
                                                        "BlitFloat 8,12.25 (8,0,8,10) clip(0,0,100,100)"}));
    // Only the first glyph keeps the fraction of x; the second blits at 8, not 8.5, and the areas
    // are whole-pixel rects.
    EXPECT_EQ(anAreas[1], Rect(8, 12, 8, 10));
}

TEST_F(FontFixture, ConcurrentDrawingGivesTheSamePictures)
{
    auto f = Make("CreateLayerFrom Shadow Face;\nLayerSetBaseOrder Shadow -1;\nLayerSetOffset Shadow (1 1);\n"
                  "LayerSetColorMult Shadow (0 0 0 1);\n");
    // Each call draws the same string 50 times on its own image, at x offsets cycling through 0 to
    // 6.
    auto aDraw = [&](MemoryImage& theImage) {
        Graphics g(&theImage);
        for (int i = 0; i < 50; i++)
            f->DrawString(&g, i % 7, 20, L"ABVAB", Color(200, 50, 50), g.mClipRect);
    };
    MemoryImage aReference(nullptr), a(nullptr), b(nullptr);
    for (MemoryImage* anImage : {&aReference, &a, &b})
        anImage->Create(60, 30);
    // The reference is drawn on this thread first; two threads then draw at once with the same
    // font, and both pictures must match it pixel for pixel.
    aDraw(aReference);
    std::thread t1([&] { aDraw(a); });
    std::thread t2([&] { aDraw(b); });
    t1.join();
    t2.join();
    EXPECT_TRUE(std::equal(a.GetPixels(), a.GetPixels() + 60 * 30, aReference.GetPixels()));
    EXPECT_TRUE(std::equal(b.GetPixels(), b.GetPixels() + 60 * 30, aReference.GetPixels()));
}

// The fonts the build renders into the program folder load without a
// descriptor error and draw their text.
TEST(GeneratedFonts, LoadAndDraw)
{
    const char* aNames[] = {"simpleFont", "noMoneyFont", "hudFont", "hudTaskFont", "hoFont", "dialogsfont",
                            "itemsDescHeaderFont", "lettersfont", "comixFont", "trophyRoomHeaderFont"};
    std::string aFolder = std::string(VORN_BINARY_DIR) + "/content/fonts/";
    // Builds that do not render the fonts skip the test instead of failing.
    if (!std::filesystem::exists(aFolder + "hudFont.txt"))
        GTEST_SKIP() << "the image fonts are not rendered in this build";
    MemoryImage aPreview(nullptr);
    // Each font gets a band 40 pixels high in the preview; the baseline of row n is 30 + 40 * n.
    aPreview.Create(640, 10 * 40);
    Graphics g(&aPreview);
    int aRow = 0;
    for (const char* aName : aNames)
    {
        ImageFont aFont(static_cast<VornAppBase*>(nullptr), aFolder + aName + ".txt");
        // On failure the font's last descriptor error report is printed with its name.
        ASSERT_TRUE(aFont.mFontData->mInitialized) << aName << ": " << aFont.mFontData->mLastErrorReport;
        EXPECT_GT(aFont.GetStringWidth(L"Pearls: 1,250 \xE9t\xE9"), 50) << aName;
        EXPECT_GT(aFont.GetHeight(), 10) << aName;
        g.SetFont(&aFont);
        g.SetColor(Color(255, 210, 60));
        g.DrawString(L"The quick brown fish: 1,250 pearls! AV Wa", 4, 30 + 40 * aRow++);
    }
    // Only when VORN_FONT_PREVIEW names a path is the preview copied into an ImageLib image and
    // written there as PNG.
    if (const char* anOut = std::getenv("VORN_FONT_PREVIEW"))
    {
        std::unique_ptr<ImageLib::Image> aPicture(ImageLib::CreateImage(aPreview.mWidth, aPreview.mHeight));
        std::copy_n(aPreview.GetPixels(), aPreview.GetPixelCount(), aPicture->GetBits());
        ImageLib::WritePng(anOut, *aPicture);
    }
}

// Software drawing composes a text once and blits it afterwards; the
// picture matches drawing glyph by glyph (up to rounding of the blends),
// and the composed pictures are dropped when the font changes.
TEST_F(FontFixture, ComposedTextMatchesGlyphByGlyphDrawing)
{
    // A half-transparent black shadow offset by (2, 1) overlaps the face glyphs, so blending order
    // and rounding show in the picture.
    auto f = Make("CreateLayerFrom Shadow Face;\nLayerSetBaseOrder Shadow -1;\nLayerSetOffset Shadow (2 1);\n"
                  "LayerSetColorMult Shadow (0 0 0 0.5);\n");
    std::vector<uint32_t> aScreen(80 * 30);
    // The background is derived from each pixel index, giving varied opaque colours that make
    // blend differences visible.
    for (size_t i = 0; i < aScreen.size(); i++)
        aScreen[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8 & 0xFFFFFF);
    MemoryImage aComposed(nullptr), aByGlyph(nullptr);
    // Both images take the same starting pixels, 80 by 30.
    aComposed.SetPixels(aScreen.data(), 80, 30, true);
    aByGlyph.SetPixels(aScreen.data(), 80, 30, true);

    Graphics g(&aComposed);
    int aFirst = 0, aSecond = 0;
    f->DrawStringDetailed(&g, 3, 20, L"ABVA", Color(250, 120, 40, 200), g.mClipRect, nullptr, &aFirst);
    // The first draw composes the string once, leaving one composed picture in the font.
    EXPECT_EQ(f->GetComposedStringCount(), 1u);
    g.SetClipRectXYWH(0, 0, 80, 30);
    f->DrawStringDetailed(&g, 40, 26, L"ABVA", Color(250, 120, 40, 200), g.mClipRect, nullptr, &aSecond);
    EXPECT_EQ(f->GetComposedStringCount(), 1u); // the second draw reused it
    // Four glyphs of 8 give 32 for both draws.
    EXPECT_EQ(aFirst, 32);
    EXPECT_EQ(aSecond, 32);

    // Glyph by glyph: through a Graphics on an image the composer does not take.
    struct PlainImage : RecordingImage
    {
        // The target memory image that PlainImage forwards to.
        MemoryImage* mTarget;
        explicit PlainImage(MemoryImage* theTarget) : RecordingImage(80, 30), mTarget(theTarget) {}
        // Forwards each glyph blit to the memory image, so the font draws glyph by glyph instead
        // of through a composed picture.
        void Blit(Image* s, int x, int y, const Rect& r, const Color& c, int m) override
        {
            mTarget->Blit(s, x, y, r, c, m);
        }
    } aPlain(&aByGlyph);
    Graphics gp(&aPlain);
    f->DrawString(&gp, 3, 20, L"ABVA", Color(250, 120, 40, 200), gp.mClipRect);
    f->DrawString(&gp, 40, 26, L"ABVA", Color(250, 120, 40, 200), gp.mClipRect);

    // The largest difference over every pixel and all four bytes of each; blends may round
    // differently by up to 3.
    int aLargest = 0;
    for (int i = 0; i < 80 * 30; i++)
        for (int aShift = 0; aShift < 32; aShift += 8)
            aLargest = std::max(aLargest, std::abs(int(aComposed.GetPixels()[i] >> aShift & 0xFF) -
                                                   int(aByGlyph.GetPixels()[i] >> aShift & 0xFF)));
    EXPECT_LE(aLargest, 3);
    EXPECT_FALSE(std::equal(aScreen.begin(), aScreen.end(), aComposed.GetPixels())); // something was drawn

    // Changing the scale drops every composed picture, and A now measures 16.
    f->SetScale(2.0);
    EXPECT_EQ(f->GetStringWidth(L"A"), 16);
    EXPECT_EQ(f->GetComposedStringCount(), 0u);
}

TEST_F(FontFixture, ComposedTextAtTheEndsOfTheIntRangeDrawsNothing)
{
    // Positions a wrapped text with far-out line spacing hands on, after the
    // text was composed off the image: glyph by glyph or the composed
    // picture reused, nothing lands on the image.
    auto f = Make("CreateLayerFrom Shadow Face;\nLayerSetBaseOrder Shadow -1;\nLayerSetOffset Shadow (2 1);\n");
    // A single colour everywhere, so any pixel written at all shows as a change.
    std::vector<uint32_t> aScreen(80 * 30, 0xFF204060u);
    MemoryImage anImage(nullptr);
    anImage.SetPixels(aScreen.data(), 80, 30, true);
    Graphics g(&anImage);
    const struct
    {
        int mX;
        int mY;
    } kPlaces[] = {{-500, 20},      {3, INT32_MIN},        {INT32_MIN, 20},
                   {INT32_MAX - 4, 20}, {3, INT32_MAX}, {INT32_MIN, INT32_MIN}, {1000000000, -1000000000}};
    // Each far-out position, drawn glyph by glyph or through the reused composed picture, must
    // leave every pixel as it was.
    for (const auto& aPlace : kPlaces)
    {
        f->DrawString(&g, aPlace.mX, aPlace.mY, L"ABVA", gColorWhite, g.mClipRect);
        EXPECT_TRUE(std::equal(aScreen.begin(), aScreen.end(), anImage.GetPixels())) << aPlace.mX << "," << aPlace.mY;
    }
    // The same text and colour at every place keep a single composed picture.
    EXPECT_EQ(f->GetComposedStringCount(), 1u);
}
